// The program's registered resource tables (internal; not for the system).
#pragma once

#include <win32_resource.h>

#include <cstdint>
#include <vector>

// The module handle GetModuleHandleW(NULL) gives: the program itself.
#define WIN32_PROGRAM_MODULE ((HMODULE)(uintptr_t)0x400000)

// True when the handle names the program (NULL does too); else false with
// ERROR_RESOURCE_DATA_NOT_FOUND set.
bool win32ResourceModuleOk(HINSTANCE instance);
// A resource name: MAKEINTRESOURCE(id), or "#id" as the platform also accepts.
bool win32ResourceId(LPCWSTR name, UINT* id);
// The entry of that id in the user-interface language's order; null (with
// ERROR_RESOURCE_NAME_NOT_FOUND) when no table has it.
const Win32ResDialog* win32FindDialog(int id);
const Win32ResString* win32FindString(UINT id);
const Win32ResIcon* win32FindIcon(int id);
// An icon's pixels (top-down 0xAARRGGBB); false for a handle that is no icon.
bool win32IconPixels(HICON icon, int* width, int* height, const uint32_t** pixels);
// Draws the icon scaled to the box with its alpha onto top-down 0x00RRGGBB pixels.
void win32IconPaint(HICON icon, uint32_t* pixels, int width, int height, int x, int y, int cx,
                    int cy);
