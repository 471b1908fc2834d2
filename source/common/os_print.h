// Printing: a picture of a window's back buffer and plain text, one job each, through
// the print dialog, as the document "ORVA PRINT".
#pragma once

#include <windows.h>

class CosPrinterI {
public:
    explicit CosPrinterI(HWND owner) : owner(owner) {}
    virtual ~CosPrinterI() {}
    HWND owner;
};

class CosPrinterWin32 : public CosPrinterI {
public:
    using CosPrinterI::CosPrinterI;
};

class CosPrinterTextWin32 : public CosPrinterI {
public:
    using CosPrinterI::CosPrinterI;
};

// The print dialog's printer DC, or null when cancelled.
HDC askPrinter(HWND owner);
// One picture on one page, fitted and turned to the paper; 0, or -1 without a printer.
int printBitmap(HWND owner, const BITMAPINFO* info, const void* pixels);
// The top-left width x height part of a bottom-up 32-bit back buffer.
int printBackBuffer(HWND owner, const BITMAPINFO* info, const void* pixels, int width, int height);
// UTF-8 text lines, each ended by a line feed; bytes after the last one are not printed.
int printTextDocument(HWND owner, const char* text);
