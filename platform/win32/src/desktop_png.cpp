// Pictures of what windows show: the test-control read-back and PNG files, written on
// every present when a folder is named.
#include "win32_desktop.h"

#include <win32_sim.h>

#include <png.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <string>

namespace {

// Turns window pixels into 24-bit PNG files, on request or at each present while a folder is set.
// A window picture first tries the framed path, which draws an edge, caption and title around a
// captioned dialog's client pixels; when that declines, the client pixels are written alone. Both
// paths end in the same libpng writer. The folder string is shared by its setter and the present
// path, takes its first value from the environment on first use, and switches the automatic
// writing off while empty.
std::string& pngFolder() {
    static std::string* folder = [] {
        const char* env = getenv("KZ_WIN32_PNG_DIR");
        return new std::string(env ? env : "");
    }();
    return *folder;
}

}  // namespace

bool win32SimWritePngPixels(const uint32_t* pixels, int width, int height, const char* path) {
    if (!pixels || width <= 0 || height <= 0 || !path) return false;
    FILE* f = fopen(path, "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // A null info covers both failures, because png_destroy_write_struct accepts a null png.
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        fclose(f);
        return false;
    }
    std::vector<png_byte> row(static_cast<size_t>(width) * 3);
    // With no error handler given, libpng reports a failure by jumping back here, so this has to
    // precede the first write call. The row buffer is built above it, which keeps the jump from
    // skipping a destructor.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 1);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        const uint32_t* src = pixels + static_cast<size_t>(y) * width;
        for (int x = 0; x < width; ++x) {
            // The cast keeps the low byte of each shift: 0x2B5797 is stored as 2B, 57, 97.
            row[x * 3] = static_cast<png_byte>(src[x] >> 16);
            row[x * 3 + 1] = static_cast<png_byte>(src[x] >> 8);
            row[x * 3 + 2] = static_cast<png_byte>(src[x]);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Closing flushes buffered data, so a full disk may show up only here.
    return fclose(f) == 0;
}

bool win32SimWindowPixels(HWND hwnd, std::vector<uint32_t>* pixels, int* width, int* height) {
    Win32WindowState* w = win32WindowState(hwnd);
    if (!w || !pixels || !width || !height) return false;
    win32SyncPixels(w);
    *pixels = w->pixels;
    // Clears the top byte in the copy only, leaving 0x00RRGGBB; the window's own buffer is not
    // changed.
    for (uint32_t& p : *pixels) p &= 0xFFFFFF;
    *width = w->pixelWidth;
    *height = w->pixelHeight;
    if (!(w->style & WS_CHILD)) win32DrawControls(hwnd, pixels->data(), *width, *height);
    return true;
}

namespace {

// A dialog's picture with its frame and caption, so that a person sees its title.
bool framedDialog(HWND hwnd, std::vector<uint32_t>* out, int* width, int* height) {
    Win32WindowState* w = win32WindowState(hwnd);
    Win32WindowInfo info;
    // WS_CAPTION consists of two style bits, so a plain nonzero test would also accept a window
    // with just one of them.
    if (!w || w->dialogTemplate == 0 || (w->style & WS_CAPTION) != WS_CAPTION ||
        !win32WindowGetInfo(hwnd, &info))
        return false;
    std::vector<uint32_t> client;
    int cw = 0, ch = 0;
    if (!win32SimWindowPixels(hwnd, &client, &cw, &ch)) return false;
    const int fw = w->rect.right - w->rect.left, fh = w->rect.bottom - w->rect.top;
    const RECT c = win32ClientScreenRect(w);
    // Offset of the client area inside the window: a window at 100,50 with its client at 103,75
    // gives 3 and 25. The caption fills the oy rows above the client.
    const int ox = c.left - w->rect.left, oy = c.top - w->rect.top;
    // The client block must lie inside the frame, or the row copy at the end would write outside
    // the picture.
    if (fw <= 0 || fh <= 0 || fw > 8192 || fh > 8192 || ox < 0 || oy < 0 || ox + cw > fw ||
        oy + ch > fh)
        return false;
    out->assign(static_cast<size_t>(fw) * fh, 0xF0F0F0);
    const bool active = win32Desktop().active == hwnd;
    const uint32_t bar = active ? 0x2B5797 : 0x9AA6B4;
    for (int y = 0; y < oy; ++y)
        for (int x = 0; x < fw; ++x)
            (*out)[static_cast<size_t>(y) * fw + x] = y >= 1 ? bar : 0x505050;
    for (int y = 0; y < fh; ++y) {
        (*out)[static_cast<size_t>(y) * fw] = 0x505050;
        (*out)[static_cast<size_t>(y) * fw + fw - 1] = 0x505050;
    }
    for (int x = 0; x < fw; ++x) (*out)[static_cast<size_t>(fh - 1) * fw + x] = 0x505050;
    win32PaintText(out->data(), fw, oy, 8, (oy - 13) / 2 + 1, info.title, 0xFFFFFF);
    if (w->style & WS_SYSMENU) {
        // The close box: a small cross at the right of the caption.
        const int cx = fw - 14, cy = oy / 2;
        // Two crossing strokes, each two pixels wide and nine rows high. With fw = 200, cx is 186
        // and the cross spans columns 182 to 191.
        for (int d = -4; d <= 4; ++d)
            for (int t = 0; t < 2; ++t) {
                (*out)[static_cast<size_t>(cy + d) * fw + cx + d + t] = 0xFFFFFF;
                (*out)[static_cast<size_t>(cy + d) * fw + cx - d + t] = 0xFFFFFF;
            }
    }
    for (int y = 0; y < ch; ++y)
        std::copy_n(client.data() + static_cast<size_t>(y) * cw, cw,
                    out->data() + static_cast<size_t>(oy + y) * fw + ox);
    *width = fw;
    *height = fh;
    return true;
}

}  // namespace

bool win32SimWritePng(HWND hwnd, const char* path) {
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    // False also means the window is no captioned dialog, so the plain client picture is tried
    // next.
    if (framedDialog(hwnd, &px, &w, &h)) return win32SimWritePngPixels(px.data(), w, h, path);
    return win32SimWindowPixels(hwnd, &px, &w, &h) && win32SimWritePngPixels(px.data(), w, h, path);
}

void win32SimSetPngFolder(const char* folder) { pngFolder() = folder ? folder : ""; }

void win32PresentWindow(HWND hwnd) {
    win32X11Present(hwnd);
    const std::string& folder = pngFolder();
    if (folder.empty() || !hwnd) return;
    Win32WindowInfo info;
    if (!win32WindowGetInfo(hwnd, &info)) return;
    std::string name;
    // Spaces, control codes below them, codes from 128 up and '/' become '_', so a class name
    // cannot add a folder level: "My/Class" gives "My_Class".
    for (char16_t c : info.className)
        name += (c < 128 && c > 32 && c != '/') ? static_cast<char>(c) : '_';
    char suffix[32];
    // The handle in hex separates windows of one class. A window keeps its file name, so a new
    // present replaces its earlier picture.
    snprintf(suffix, sizeof suffix, "-%lx.png",
             static_cast<unsigned long>(reinterpret_cast<uintptr_t>(hwnd)));
    win32SimWritePng(hwnd, (folder + "/" + name + suffix).c_str());
}
