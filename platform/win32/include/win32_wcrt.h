// Wide C run-time functions on WCHAR (UTF-16) strings.
//
// On the target these come from the C run-time with wchar_t being 16 bits. The host's
// wchar_t is 32 bits, so here they are C++ overloads taking char16_t; they sit next to the
// host C library's wchar_t versions, which keep working for anything that uses them.
// Multibyte text is UTF-8.
#pragma once

#include <stdarg.h>
#include <stddef.h>
#include <type_traits>
#include <winnt.h>

// Buffer sizes _wsplitpath assumes for its outputs, terminator included.
#define _MAX_PATH 260
#define _MAX_DRIVE 3
#define _MAX_DIR 256
#define _MAX_FNAME 256
#define _MAX_EXT 256

size_t wcslen(const WCHAR* s);
WCHAR* wcscpy(WCHAR* dst, const WCHAR* src);
WCHAR* wcsncpy(WCHAR* dst, const WCHAR* src, size_t count);
WCHAR* wcscat(WCHAR* dst, const WCHAR* src);
int wcscmp(const WCHAR* a, const WCHAR* b);
int wcsncmp(const WCHAR* a, const WCHAR* b, size_t count);
const WCHAR* wcschr(const WCHAR* s, WCHAR c);
WCHAR* wcschr(WCHAR* s, WCHAR c);
const WCHAR* wcsrchr(const WCHAR* s, WCHAR c);
WCHAR* wcsrchr(WCHAR* s, WCHAR c);

// Narrow comparison without regard to case, as the C run-time's (ASCII letters fold to
// lower case before comparing).
int _stricmp(const char* a, const char* b);

// Standard form with a count. Returns the units written without the terminator, or -1
// when the text does not fit (the buffer then holds count-1 units and a terminator).
// %s and %hs take a narrow (UTF-8) string, %ls and %ws a WCHAR string, %c a WCHAR.
int swprintf(WCHAR* buffer, size_t count, const WCHAR* format, ...);
int vswprintf(WCHAR* buffer, size_t count, const WCHAR* format, va_list args);

void _wsplitpath(const WCHAR* path, WCHAR* drive, WCHAR* dir, WCHAR* fname, WCHAR* ext);

// UTF-8 <-> UTF-16. dst NULL returns the length needed (without terminator);
// invalid input returns (size_t)-1.
size_t mbstowcs(WCHAR* dst, const char* src, size_t count);
size_t mbstowcs(decltype(nullptr) dst, const char* src, size_t count);
size_t wcstombs(char* dst, const WCHAR* src, size_t count);

// mbstowcs(NULL, ...) would be ambiguous between the WCHAR and the host's wchar_t
// overload (NULL is an integer constant here); this takes the literal exactly.
template <class NullConstant, std::enable_if_t<std::is_integral_v<NullConstant>, int> = 0>
inline size_t mbstowcs(NullConstant dst, const char* src, size_t count) {
    if (dst != 0) return static_cast<size_t>(-1);
    return mbstowcs(nullptr, src, count);
}
