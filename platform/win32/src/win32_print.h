// Printer documents of the stand-in (internal): a printer DC draws into a PDF file with
// cairo and records what each page received for the test-control API.
#pragma once

#include "win32_gdi.h"

#include <win32_sim.h>

#include <map>
#include <string>

struct Win32PrintJob {
    ~Win32PrintJob();
    bool landscape = false;
    int dpi = 300;
    int physicalWidth = 0, physicalHeight = 0, offsetX = 0, offsetY = 0;
    void* surface = nullptr;  // cairo PDF surface while a document is open
    void* cr = nullptr;
    bool inPage = false;
    Win32SimPrintJob record;
    // The document's own font faces by source: the PDF sizes and reads them as it writes,
    // so they are never the faces the screen text uses.
    std::map<std::string, void*> fonts;
};

// Where the DC's font face comes from; false when no face can be had.
struct Win32FontSource {
    std::shared_ptr<void> keep;  // holds the memory font's bytes
    const unsigned char* bytes = nullptr;
    size_t size = 0;
    std::string file;  // when not a memory font
    int pixels = 0;    // the font's pixel size
};
bool win32FontSource(HDC hdc, Win32FontSource* out);

bool win32PrintText(HDC hdc, Win32Dc* dc, int x, int y, LPCWSTR text, int count);
bool win32PrintImage(Win32Dc* dc, int x, int y, int w, int h, const Win32Pixels& source, int sx,
                     int sy, int sw, int sh);
// A printer DC for the scripted printer.
HDC win32PrintCreateDc(bool landscape);
