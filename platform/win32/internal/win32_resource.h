// A program's compiled resources: what the resource compiler stand-in (platform/win32/rc)
// makes of a .rc script. The generated source registers its table with the stand-in when
// the program starts; LoadStringW, LoadIconW and the dialog box calls read it. Only
// generated code includes this header.
#pragma once

#include <windows.h>

#include <stdint.h>

struct Win32ResControl {
    const char16_t*
        className;  // u"Button", u"Static", u"Edit", u"ComboBox", u"msctls_trackbar32"...
    int id;         // -1 for IDC_STATIC
    const char16_t* text;
    DWORD style;  // complete: WS_CHILD, WS_VISIBLE, WS_TABSTOP and the class styles
    DWORD exStyle;
    short x, y, cx, cy;  // dialog units
};

struct Win32ResDialog {
    int id;
    LANGID language;  // from the script's LANGUAGE statement in force, 0 = neutral
    const char16_t* caption;
    DWORD style;
    DWORD exStyle;
    short x, y, cx, cy;        // dialog units
    const char16_t* fontFace;  // null when the script names no FONT
    WORD fontSize;
    const Win32ResControl* controls;
    int controlCount;
};

struct Win32ResString {
    LANGID language;
    UINT id;
    const char16_t* text;
};

struct Win32ResIcon {
    int id;
    LANGID language;
    int width, height;
    const uint32_t* pixels;  // top-down 0xAARRGGBB
};

struct Win32ResModule {
    const Win32ResDialog* dialogs;
    int dialogCount;
    const Win32ResString* strings;
    int stringCount;
    const Win32ResIcon* icons;
    int iconCount;
};

// Adds the table to the program's own module (GetModuleHandleW(NULL)). Tables added later
// are searched first, so a test program may add one of its own.
void win32RegisterResources(const Win32ResModule* module);
