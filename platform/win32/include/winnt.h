// Character, string and handle types, and the TEXT() literal macro.
#pragma once

#include <basetsd.h>

#define VOID void
typedef char CHAR;
typedef short SHORT;
// LONG and ULONG are 32 bits on every Windows target; the host's long is 64.
typedef int LONG;
typedef unsigned char UCHAR;
typedef unsigned short USHORT;
typedef unsigned int ULONG;
typedef long long LONGLONG;
typedef unsigned long long ULONGLONG;
typedef unsigned char BOOLEAN;

// Wide text is UTF-16 everywhere, so WCHAR is char16_t rather than the host's wchar_t.
typedef char16_t WCHAR;
typedef WCHAR TCHAR;

typedef void* PVOID;
typedef void* HANDLE;
typedef HANDLE* PHANDLE;
typedef LONG* PLONG;
typedef ULONG* PULONG;

typedef CHAR* PSTR;
typedef CHAR* LPSTR;
typedef const CHAR* PCSTR;
typedef const CHAR* LPCSTR;
typedef WCHAR* PWSTR;
typedef WCHAR* LPWSTR;
typedef const WCHAR* PCWSTR;
typedef const WCHAR* LPCWSTR;
typedef TCHAR* LPTSTR;
typedef const TCHAR* LPCTSTR;

// TEXT("x") is u"x": the build is always a wide (UNICODE) build.
#define KZ_WIN32_WIDE_(quote) u##quote
#define TEXT(quote) KZ_WIN32_WIDE_(quote)

// Distinct pointer types per handle kind, so an HWND does not silently pass for an HINSTANCE.
#define DECLARE_HANDLE(name) \
    struct name##__ {        \
        int unused;          \
    };                       \
    typedef struct name##__* name
