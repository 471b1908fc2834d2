// Module handles.
#pragma once

#include <windef.h>

extern "C" {
// Looks up a module that is already loaded; a NULL name means the program's own executable.
HMODULE WINAPI GetModuleHandleW(LPCWSTR lpModuleName);
}

#define GetModuleHandle GetModuleHandleW
