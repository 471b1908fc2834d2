// Printer documents, checked on the pixels of the PDF they produce (rendered with pdftoppm).
#include <commdlg.h>
#include <windows.h>
#include <win32_sim.h>

#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

// 75 dots per inch: one pixel is four printer dots, the printable area starts at 12.5.
constexpr int kRenderDpi = 75;
constexpr int kDotsPerPixel = 300 / kRenderDpi;

struct Ink {
    int left = -1, top = -1, right = -1, bottom = -1;  // inclusive; -1 on a blank page
};

class PrinterPixels : public ::testing::Test {
protected:
    void SetUp() override {
        char dir[] = "/tmp/kz-print-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        folder = dir;
        win32SimSetPrintFolder(folder.c_str());
        win32SimClearPrintJobs();
    }
    void TearDown() override {
        win32SimSetPrintFolder(nullptr);
        win32SimClearPrintJobs();
        (void)system(("rm -rf '" + folder + "'").c_str());
    }

    static HDC printer() {
        win32SimScriptPrintDialog(true);
        PRINTDLGW pd = {};
        pd.lStructSize = sizeof(pd);
        pd.Flags = PD_RETURNDC;
        if (!PrintDlgW(&pd)) return nullptr;
        GlobalFree(pd.hDevMode);
        GlobalFree(pd.hDevNames);
        return pd.hDC;
    }
    static void startPage(HDC dc) {
        DOCINFOW info = {};
        info.cbSize = sizeof(info);
        info.lpszDocName = TEXT("pixels");
        ASSERT_GT(StartDocW(dc, &info), 0);
        ASSERT_EQ(StartPage(dc), 1);
    }
    // Ends the document and finds the dark pixels of its first page.
    Ink finish(HDC dc) {
        EndPage(dc);
        EndDoc(dc);
        DeleteDC(dc);
        const std::string pdf = win32SimPrintJobs().back().path;
        const std::string out = folder + "/page";
        const std::string cmd = "pdftoppm -gray -r " + std::to_string(kRenderDpi) +
                                " -f 1 -l 1 -singlefile '" + pdf + "' '" + out + "'";
        Ink ink;
        if (system(cmd.c_str()) != 0) {
            ADD_FAILURE() << "pdftoppm failed on " << pdf;
            return ink;
        }
        FILE* f = fopen((out + ".pgm").c_str(), "rb");
        int w = 0, h = 0, max = 0;
        if (!f || fscanf(f, "P5 %d %d %d", &w, &h, &max) != 3 || fgetc(f) == EOF) {
            ADD_FAILURE() << "no picture of " << pdf;
            if (f) fclose(f);
            return ink;
        }
        std::vector<unsigned char> px(static_cast<size_t>(w) * h);
        const bool read = fread(px.data(), 1, px.size(), f) == px.size();
        fclose(f);
        EXPECT_TRUE(read);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if (px[static_cast<size_t>(y) * w + x] >= 128) continue;
                if (ink.left < 0 || x < ink.left) ink.left = x;
                if (ink.right < x) ink.right = x;
                if (ink.top < 0) ink.top = y;
                ink.bottom = y;
            }
        return ink;
    }

    std::string folder;
};

TEST_F(PrinterPixels, PicturesStartAtThePrintableCorner) {
    HDC dc = printer();
    ASSERT_NE(dc, nullptr);
    const int offset = GetDeviceCaps(dc, PHYSICALOFFSETX);
    ASSERT_EQ(offset, GetDeviceCaps(dc, PHYSICALOFFSETY));
    startPage(dc);
    std::vector<uint32_t> black(40 * 40, 0);
    BITMAPINFO bmi = {};
    bmi.bmiHeader.biSize = sizeof(bmi.bmiHeader);
    bmi.bmiHeader.biWidth = 40;
    bmi.bmiHeader.biHeight = -40;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    ASSERT_EQ(StretchDIBits(dc, 0, 0, 400, 400, 0, 0, 40, 40, black.data(), &bmi, DIB_RGB_COLORS,
                            SRCCOPY),
              400);
    const Ink ink = finish(dc);
    // Device unit 0 is the physical offset on the paper: 12.5 pixels at this resolution.
    const int corner = offset / kDotsPerPixel;
    EXPECT_NEAR(ink.left, corner, 1);
    EXPECT_NEAR(ink.top, corner, 1);
    EXPECT_NEAR(ink.right, corner + 400 / kDotsPerPixel, 1);
    EXPECT_NEAR(ink.bottom, corner + 400 / kDotsPerPixel, 1);
}

// The same text in the same font, printed in two jobs in a row, lands on the same pixels:
// what one job's PDF does to its font must not change the next job's text.
TEST_F(PrinterPixels, TextStartsAtThePrintableCornerInEveryJob) {
    HFONT font =
        CreateFontW(-100, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, PROOF_QUALITY, VARIABLE_PITCH | FF_SWISS, TEXT("Arial"));
    ASSERT_NE(font, nullptr);
    Ink first;
    for (int job = 0; job < 3; ++job) {
        HDC dc = printer();
        ASSERT_NE(dc, nullptr);
        const int corner = GetDeviceCaps(dc, PHYSICALOFFSETX) / kDotsPerPixel;
        startPage(dc);
        HGDIOBJ old = SelectObject(dc, font);
        SetTextColor(dc, RGB(0, 0, 0));
        ASSERT_TRUE(TextOutW(dc, 0, 0, TEXT("HHHH"), 4));
        SelectObject(dc, old);
        const Ink ink = finish(dc);
        // Four capitals of a 100-dot font: a little right of the corner and below it by
        // the space above the capitals; about 73 dots high and 300 wide.
        EXPECT_GE(ink.left, corner) << "job " << job;
        EXPECT_LE(ink.left, corner + 20 / kDotsPerPixel) << "job " << job;
        EXPECT_GE(ink.top, corner + 10 / kDotsPerPixel) << "job " << job;
        EXPECT_LE(ink.top, corner + 30 / kDotsPerPixel) << "job " << job;
        EXPECT_NEAR(ink.bottom - ink.top, 73 / kDotsPerPixel, 2) << "job " << job;
        EXPECT_NEAR(ink.right - ink.left, 290 / kDotsPerPixel, 8) << "job " << job;
        if (job == 0) {
            first = ink;
        } else {
            EXPECT_EQ(ink.left, first.left) << "job " << job;
            EXPECT_EQ(ink.top, first.top) << "job " << job;
            EXPECT_EQ(ink.right, first.right) << "job " << job;
            EXPECT_EQ(ink.bottom, first.bottom) << "job " << job;
        }
    }
    DeleteObject(font);
}

}  // namespace
