/*
 * Runs print jobs through GDI: askPrinter supplies a printer DC, which the printing function that
 * asked for it deletes on each of its ways out. A back buffer part is first copied into a picture
 * of its own and then takes the same path as a whole bitmap, which is turned and scaled to the
 * paper. Text goes its own way, line by line, and opens pages as they are needed. The GDI order is
 * fixed: document, page, drawing, end of page, end of document, then the DC.
 */
#include "os_print.h"

#include "mem.h"

#include <stdio.h>
#include <string.h>

namespace {

const WCHAR* const kDocumentName = TEXT("ORVA PRINT");

void startDocument(HDC dc) {
    DOCINFOW doc = {};
    doc.cbSize = sizeof(doc);
    doc.lpszDocName = kDocumentName;
    StartDocW(dc, &doc);
}

// Rows of 32-bit pixels need no padding, so the pixels can be one plain array of width * height
// values.
BITMAPINFO dibInfo(int width, int height) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;  // bottom-up
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

}  // namespace

HDC askPrinter(HWND owner) {
    PRINTDLGW pd = {};
    pd.lStructSize = sizeof(pd);
    pd.hwndOwner = owner;
    pd.Flags = PD_RETURNDC | PD_HIDEPRINTTOFILE | PD_NOPAGENUMS | PD_NOSELECTION;
    pd.nCopies = 1;
    pd.nFromPage = pd.nToPage = pd.nMinPage = pd.nMaxPage = 1;
    if (!PrintDlgW(&pd)) return nullptr;
    // The dialog hands over both global handles to its caller. The DC does not depend on them and
    // stays usable.
    if (pd.hDevMode) GlobalFree(pd.hDevMode);
    if (pd.hDevNames) GlobalFree(pd.hDevNames);
    return pd.hDC;
}

int printBitmap(HWND owner, const BITMAPINFO* info, const void* pixels) {
    HDC dc = askPrinter(owner);
    if (!dc) {
        printf("Print Handle is NULL\n");
        return -1;
    }
    // The dialog has already been shown here, so 0 says that a printer was chosen and not that a
    // picture came out.
    if (!info || !pixels || info->bmiHeader.biWidth <= 0 || info->bmiHeader.biHeight <= 0) {
        DeleteDC(dc);
        return 0;
    }
    // The unprintable margin is taken off both sides: 2480 dots with an offset of 50 leave 2380.
    const int areaW = GetDeviceCaps(dc, PHYSICALWIDTH) - 2 * GetDeviceCaps(dc, PHYSICALOFFSETX);
    const int areaH = GetDeviceCaps(dc, PHYSICALHEIGHT) - 2 * GetDeviceCaps(dc, PHYSICALOFFSETY);
    int w = info->bmiHeader.biWidth, h = info->bmiHeader.biHeight;
    BITMAPINFO shown = *info;
    const void* bits = pixels;
    uint32_t* turned = nullptr;
    // Turns a wide picture for tall paper and the reverse; a square picture or a square area stays
    // as it is.
    if ((areaW < areaH && w > h) || (areaW > areaH && h > w)) {
        // A quarter turn counter-clockwise: screen pixel (x, y) goes to (y, w - 1 - x).
        turned = (uint32_t*)memAlloc((size_t)w * h * 4, "print");
        if (!turned) {
            DeleteDC(dc);
            return 0;
        }
        const uint32_t* src = static_cast<const uint32_t*>(pixels);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int nx = y, ny = w - 1 - x;  // the new picture is h wide and w high
                // Both pictures are bottom-up, hence the flipped rows. With w 3 and h 2 the top
                // right pixel (2, 0) is read at index 5 and written at 4, the left end of the new
                // top row.
                turned[(size_t)(w - 1 - ny) * h + nx] = src[(size_t)(h - 1 - y) * w + x];
            }
        shown = dibInfo(h, w);
        bits = turned;
        const int t = w;
        w = h;
        h = t;
    }
    // Fits the width first. A turned picture of 837 x 1011 on 2380 x 3408 dots becomes 2380 x 2874
    // and starts at y 267. The product is 64-bit because dots times pixels can pass the range of
    // int.
    int outW = areaW, outH = (int)((int64_t)areaW * h / w), x = 0, y = (areaH - outH) / 2;
    if (outH > areaH) {
        outH = areaH;
        outW = (int)((int64_t)areaH * w / h);
        x = (areaW - outW) / 2;
        y = 0;
    }
    startDocument(dc);
    StartPage(dc);
    StretchDIBits(dc, x, y, outW, outH, 0, 0, w, h, bits, &shown, DIB_RGB_COLORS, SRCCOPY);
    EndPage(dc);
    EndDoc(dc);
    DeleteDC(dc);
    if (turned) memFree(turned);
    return 0;
}

int printBackBuffer(HWND owner, const BITMAPINFO* info, const void* pixels, int width, int height) {
    if (!info || !pixels) return 0;
    const int bufferW = info->bmiHeader.biWidth, bufferH = info->bmiHeader.biHeight;
    // This also turns away top-down buffers, whose negative height is below any valid part.
    if (width <= 0 || height <= 0 || width > bufferW || height > bufferH) return 0;
    uint32_t* copy = (uint32_t*)memAlloc((size_t)width * height * 4, "print");
    if (!copy) return 0;
    // The top rows of a bottom-up buffer are the last rows in memory.
    const uint32_t* src = static_cast<const uint32_t*>(pixels);
    // For the top 240 rows of an 837-row buffer the copy starts at row 597 in memory and stays
    // bottom-up.
    for (int row = 0; row < height; ++row)
        memcpy(copy + (size_t)row * width, src + (size_t)(bufferH - height + row) * bufferW,
               (size_t)width * 4);
    const BITMAPINFO part = dibInfo(width, height);
    const int result = printBitmap(owner, &part, copy);
    memFree(copy);
    return result;
}

int printTextDocument(HWND owner, const char* text) {
    HDC dc = askPrinter(owner);
    if (!dc) {
        printf("Print Handle is NULL\n");
        return -1;
    }
    startDocument(dc);
    // A sixth of an inch: 300 dots per inch give lines of 50 dots.
    const int fontHeight = GetDeviceCaps(dc, LOGPIXELSX) * 100 / 600;
    HFONT font =
        CreateFontW(fontHeight, 0, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, PROOF_QUALITY, FIXED_PITCH | FF_MODERN, nullptr);
    HGDIOBJ oldFont = SelectObject(dc, font);
    int linesPerPage =
        fontHeight > 0
            ? (GetDeviceCaps(dc, PHYSICALHEIGHT) - 2 * GetDeviceCaps(dc, PHYSICALOFFSETY)) /
                  fontHeight
            : 0;
    if (linesPerPage < 1)
        linesPerPage = 1;  // a printer too small for a line still gets one per page
    // Measured after the font is selected, since the metrics describe the font now in the DC.
    TEXTMETRICW metrics = {};
    GetTextMetricsW(dc, &metrics);
    const int x = GetDeviceCaps(dc, PHYSICALOFFSETX);
    bool pageOpen = false;
    int line = 0;
    const char* start = text ? text : "";
    for (const char* p = start; *p; ++p) {
        if (*p != '\n') continue;
        // A page starts only when a line is there to print on it.
        if (!pageOpen) {
            StartPage(dc);
            pageOpen = true;
        }
        // The lines are UTF-8: decoded, they print with the wide call.
        const int bytes = (int)(p - start);
        WCHAR* wide = nullptr;
        // The first call counts the units and the second converts. An empty line skips both,
        // because a length of 0 is an error there, but still takes up its line on the page.
        int units = bytes > 0 ? MultiByteToWideChar(CP_UTF8, 0, start, bytes, nullptr, 0) : 0;
        if (units > 0) wide = (WCHAR*)memAlloc((size_t)units * sizeof(WCHAR), "print");
        if (wide && MultiByteToWideChar(CP_UTF8, 0, start, bytes, wide, units) == units)
            TextOutW(dc, x, metrics.tmHeight * line, wide, units);
        if (wide) memFree(wide);
        start = p + 1;
        // Closing the page here without opening the next keeps a text of exactly one page to one
        // sheet.
        if (++line >= linesPerPage) {
            EndPage(dc);
            pageOpen = false;
            line = 0;
        }
    }
    if (pageOpen) EndPage(dc);
    EndDoc(dc);
    // A font still selected in a DC can't be deleted, so the old one goes back first.
    SelectObject(dc, oldFont);
    DeleteObject(font);
    DeleteDC(dc);
    return 0;
}
