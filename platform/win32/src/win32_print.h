// Printer documents of the stand-in (internal): a printer DC draws into a PDF file with
// cairo and records what each page received for the test-control API.
#pragma once

#include "win32_gdi.h"

#include <win32_sim.h>

struct Win32PrintJob {
    bool landscape = false;
    int dpi = 300;
    int physicalWidth = 0, physicalHeight = 0, offsetX = 0, offsetY = 0;
    void* surface = nullptr;  // cairo PDF surface while a document is open
    void* cr = nullptr;
    bool inPage = false;
    Win32SimPrintJob record;
    std::vector<std::shared_ptr<void>> faces;  // the PDF needs its fonts until it is finished
};

// The FreeType face of the DC's font (kept alive by the result) and its pixel size.
std::shared_ptr<void> win32FontFace(HDC hdc, int* pixels);

bool win32PrintText(HDC hdc, Win32Dc* dc, int x, int y, LPCWSTR text, int count);
bool win32PrintImage(Win32Dc* dc, int x, int y, int w, int h, const Win32Pixels& source, int sx,
                     int sy, int sw, int sh);
// A printer DC for the scripted printer.
HDC win32PrintCreateDc(bool landscape);
