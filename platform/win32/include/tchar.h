// Generic-text mappings; the build is always wide.
#pragma once

#include <winnt.h>
#include <win32_wcrt.h>

typedef WCHAR _TCHAR;
#define _T(x) KZ_WIN32_WIDE_(x)
#define _TEXT(x) KZ_WIN32_WIDE_(x)
#define _tcslen wcslen
#define _tcscpy wcscpy
#define _tcsncpy wcsncpy
#define _tcscmp wcscmp
#define _tcsncmp wcsncmp
