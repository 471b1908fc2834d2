/*
 * Splits a text into at most eight non-empty lines and paints each one once, at construction, into
 * a 1-bit picture that drawText later sends to the display list. The base constructor has to fill
 * lines and lineCount before the derived one can measure and paint them with GDI. A line that
 * could not be copied or painted keeps its slot with a null pointer, so later loops test for null
 * and the other lines stay in place.
 */
#include "os_font.h"

#include "os_draw.h"
#include "link_manager.h"
#include "mem.h"

#include <stdlib.h>
#include <string.h>

namespace {

bool fontRegistered = false;

void registerPackFont() {
    if (fontRegistered) return;
    // The flag goes up before the pack is read, so a missing font entry is not looked up again for
    // later fonts.
    fontRegistered = true;
    const void* data = appGetPackEntry(kPackFont);
    const uint32_t size = appGetPackEntrySize(kPackFont);
    if (!data || size == 0) return;  // the platform substitutes a face for the name
    DWORD count = 0;
    AddFontMemResourceEx(const_cast<void*>(data), size, nullptr, &count);
}

WCHAR* copyText(const WCHAR* from, size_t n) {
    WCHAR* t = (WCHAR*)memAlloc((n + 1) * sizeof(WCHAR), "CosFont");
    if (!t) return nullptr;
    memcpy(t, from, n * sizeof(WCHAR));
    t[n] = 0;
    return t;
}

}  // namespace

CosFontI::CosFontI(LPCWSTR source, float size) : lineHeight(size) {
    if (!source) source = TEXT("");
    text = copyText(source, wcslen(source));
    if (!text) return;
    // Lines past the eighth are left out.
    for (const WCHAR* p = text; *p && lineCount < kFontMaxLines;) {
        const WCHAR* end = p;
        while (*end && *end != '\n') ++end;
        // "A\n\nB" gives the two lines "A" and "B": an empty line takes neither a slot nor any
        // height.
        if (end > p) lines[lineCount++] = copyText(p, end - p);
        p = *end ? end + 1 : end;
    }
}

CosFontI::~CosFontI() {
    for (int i = 0; i < lineCount; ++i)
        if (lines[i]) memFree(lines[i]);
    if (text) memFree(text);
}

CosFontWin32::CosFontWin32(LPCWSTR source, float size, HDC deviceContext)
    : CosFontI(source, size), dc(deviceContext) {
    registerPackFont();
    font = CreateFontW(-(int)size, 0, 0, 0, FW_EXTRALIGHT, 0, 0, 0, SHIFTJIS_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH,
                       TEXT("TsukuGoPro-U"));
    for (int i = 0; i < lineCount; ++i) {
        Line& line = pictures[i];
        if (!dc || !font || !lines[i]) continue;
        HGDIOBJ old = SelectObject(dc, font);
        SIZE extent = {0, 0};
        const int length = (int)wcslen(lines[i]);
        GetTextExtentPoint32W(dc, lines[i], length, &extent);
        if (extent.cx > 0 && extent.cy > 0) {
            HBITMAP bitmap = CreateBitmap(extent.cx, extent.cy, 1, 1, nullptr);
            HDC memory = CreateCompatibleDC(dc);
            HGDIOBJ oldBitmap = SelectObject(memory, bitmap);
            HGDIOBJ oldFont = SelectObject(memory, font);
            SetTextColor(memory, RGB(255, 255, 255));
            SetBkColor(memory, RGB(0, 0, 0));
            // CreateBitmap without data leaves the bits undefined; opaque mode paints the cell
            // black around the white ink, so ink ends up as set bits.
            SetBkMode(memory, OPAQUE);
            TextOutW(memory, 0, 0, lines[i], length);
            // GetDIBits needs the bitmap selected into no DC, so it is taken out before the bits
            // are read.
            SelectObject(memory, oldFont);
            SelectObject(memory, oldBitmap);
            // DIB rows end on 32-bit boundaries: 33 pixels become 64, or 8 bytes a row.
            const int padded = ((extent.cx + 31) / 32) * 32;
            // GetDIBits writes two colour entries for a 1-bit picture, and BITMAPINFO has room for
            // one.
            struct {
                BITMAPINFOHEADER header;
                RGBQUAD colors[2];
            } info = {};
            info.header.biSize = sizeof(BITMAPINFOHEADER);
            info.header.biWidth = extent.cx;
            info.header.biHeight = extent.cy;  // bottom-up
            info.header.biPlanes = 1;
            info.header.biBitCount = 1;
            info.header.biCompression = BI_RGB;
            // Comes from calloc, so it is released with free and not with memFree.
            line.bits = (uint8_t*)calloc((size_t)padded / 8 * extent.cy, 1);
            if (line.bits && GetDIBits(memory, bitmap, 0, extent.cy, line.bits, (BITMAPINFO*)&info,
                                       DIB_RGB_COLORS) == extent.cy) {
                line.paddedWidth = padded;
                line.height = extent.cy;
            } else {
                free(line.bits);
                line.bits = nullptr;
            }
            DeleteDC(memory);
            DeleteObject(bitmap);
        }
        SelectObject(dc, old);
    }
}

CosFontWin32::~CosFontWin32() {
    if (font) DeleteObject(font);
    for (Line& line : pictures) free(line.bits);
}

int CosFontWin32::drawText(float x, float y) {
    if (lineCount == 0) return 0;
    osGDIRasterPos2f(0, 0);
    osGDISetUploadFormat(kDlUploadRgb);
    for (int i = 0; i < lineCount; ++i) {
        const Line& line = pictures[i];
        if (!line.bits || line.height == 0) continue;
        // With y 30 and lineHeight 12 two lines get the offsets 45 and 57; a skipped line leaves
        // its row blank.
        osGDIBitmap(line.paddedWidth, line.height, -x, y + lineHeight + 3 + i * lineHeight, 0, 0,
                    line.bits);
    }
    return 1;
}

int CosFontWin32::getWidth() { return lineCount > 0 ? pictures[0].paddedWidth : 0; }

int CosFontWin32::getHeight() { return (int)(lineCount * lineHeight); }
