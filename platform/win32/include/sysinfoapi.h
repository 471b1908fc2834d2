// Local and system time.
#pragma once

#include <windef.h>

// Gives the local time as calendar fields and the system version; months count from 1, weekdays
// from Sunday as 0.
typedef struct _SYSTEMTIME {
    WORD wYear;
    WORD wMonth;
    WORD wDayOfWeek;
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
} SYSTEMTIME, *PSYSTEMTIME, *LPSYSTEMTIME;

extern "C" {
void WINAPI GetLocalTime(LPSYSTEMTIME lpSystemTime);
}

typedef struct _OSVERSIONINFOW {
    // Set this to sizeof(OSVERSIONINFOW) before calling GetVersionExW, which uses it to recognise
    // the structure.
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    WCHAR szCSDVersion[128];
} OSVERSIONINFOW, *LPOSVERSIONINFOW;

#define VER_PLATFORM_WIN32_NT 2

extern "C" {
BOOL WINAPI GetVersionExW(LPOSVERSIONINFOW lpVersionInformation);
}

#define GetVersionEx GetVersionExW
#define OSVERSIONINFO OSVERSIONINFOW
