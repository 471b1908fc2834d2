// GDI objects of the stand-in (internal; not for the system): bitmaps, brushes, fonts
// and device contexts, and the pixel views the blits work on.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

enum class Win32GdiKind { Bitmap, Brush, Font, Dc };

struct Win32GdiObject {
    explicit Win32GdiObject(Win32GdiKind k) : kind(k) {}
    virtual ~Win32GdiObject() = default;
    Win32GdiKind kind;
    bool stock = false;
};

struct Win32Bitmap : Win32GdiObject {
    Win32Bitmap() : Win32GdiObject(Win32GdiKind::Bitmap) {}
    ~Win32Bitmap() override {
        if (ownsBits) free(bits);
    }
    int width = 0;
    int height = 0;
    int bitCount = 32;  // 32, or 1 for monochrome bitmaps (kept as 32-bit pixels inside)
    bool bottomUp = false;
    bool ownsBits = true;
    uint32_t* bits = nullptr;  // width x height 32-bit pixels, memory row order
    HDC selectedInto = nullptr;
};

struct Win32Brush : Win32GdiObject {
    Win32Brush() : Win32GdiObject(Win32GdiKind::Brush) {}
    COLORREF color = 0;
    bool hollow = false;
};

struct Win32Font : Win32GdiObject {
    Win32Font() : Win32GdiObject(Win32GdiKind::Font) {}
    LOGFONTW log = {};
    std::shared_ptr<void> face;  // the FreeType face at the font's size, made on first use
    // Where the face came from (a registered memory font, else a file) and its pixel size,
    // for a printer that opens a face of its own.
    std::shared_ptr<void> memory;
    std::string file;
    int pixels = 0;
};

struct Win32PrintJob;  // printer documents (gdi_print.cpp)

struct Win32Dc : Win32GdiObject {
    Win32Dc() : Win32GdiObject(Win32GdiKind::Dc) {}
    HWND window = nullptr;  // a window's DC draws into what the window shows
    bool memory = false;
    HBITMAP bitmap = nullptr;  // memory DC: the selected bitmap
    HBRUSH brush = nullptr;
    HFONT font = nullptr;
    COLORREF textColor = 0;
    COLORREF bkColor = 0xFFFFFF;
    int bkMode = OPAQUE;
    std::shared_ptr<Win32PrintJob> printer;  // printer DC
};

// A view of 32-bit pixels in top-down logical rows.
struct Win32Pixels {
    uint32_t* bits = nullptr;
    int width = 0;
    int height = 0;
    bool bottomUp = false;
    uint32_t* row(int y) const {
        return bits + static_cast<size_t>(bottomUp ? height - 1 - y : y) * width;
    }
};

Win32GdiObject* win32GdiLookup(HGDIOBJ h, Win32GdiKind kind);
HGDIOBJ win32GdiInsert(Win32GdiObject* object);
Win32Dc* win32GdiDc(HDC hdc);
Win32Bitmap* win32GdiBitmap(HBITMAP h);
// The DC's drawing surface; false when it has none (a memory DC without a bitmap).
bool win32GdiPixels(HDC hdc, Win32Pixels* out);
// After drawing into a window's DC: the window shows it.
void win32GdiDrew(HDC hdc);
// Measures and, with a target, draws text in the DC's font (gdi_text.cpp); the target
// gets the text colour, on the background colour when opaque.
bool win32TextRun(HDC hdc, LPCWSTR text, int count, SIZE* size, const Win32Pixels* target, int x,
                  int y, COLORREF color, COLORREF background, bool opaque);

// Pixel memory that GDI bitmaps and the GDI+ bitmaps made over them share. Every write
// through GDI or GDI+ gives the memory a new generation, and GdiFlush (which a program
// calls before it touches a DIB section's bits itself) renews them all, so that what is
// cached from the pixels knows when it is stale without looking at them.
void win32PixelsWritten(const void* bits);
uint64_t win32PixelsGeneration(const void* bits);
void win32PixelsForget(const void* bits);
