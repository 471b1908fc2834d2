// Threads with priorities and waits on several objects, of the Win32 stand-in.
#pragma once

#include <windef.h>
#include <winbase.h>

// Starts threads, sets their priorities and waits on groups of handles. CreateThread runs a
// routine with one pointer argument, and the routine's return value becomes the exit code read by
// GetExitCodeThread.
typedef DWORD(WINAPI* LPTHREAD_START_ROUTINE)(LPVOID lpThreadParameter);

#define CREATE_SUSPENDED 0x00000004
// Reported as the exit code while a thread runs, so a thread should not itself return 259.
#define STILL_ACTIVE 259
#define MAXIMUM_WAIT_OBJECTS 64

#define THREAD_PRIORITY_IDLE (-15)
#define THREAD_PRIORITY_LOWEST (-2)
#define THREAD_PRIORITY_BELOW_NORMAL (-1)
#define THREAD_PRIORITY_NORMAL 0
#define THREAD_PRIORITY_ABOVE_NORMAL 1
#define THREAD_PRIORITY_HIGHEST 2
#define THREAD_PRIORITY_TIME_CRITICAL 15
#define THREAD_PRIORITY_ERROR_RETURN 0x7FFFFFFF

extern "C" {
HANDLE WINAPI CreateThread(LPSECURITY_ATTRIBUTES lpThreadAttributes, SIZE_T dwStackSize,
                           LPTHREAD_START_ROUTINE lpStartAddress, LPVOID lpParameter,
                           DWORD dwCreationFlags, LPDWORD lpThreadId);
BOOL WINAPI SetThreadPriority(HANDLE hThread, int nPriority);
int WINAPI GetThreadPriority(HANDLE hThread);
// Returns a pseudo handle that means the calling thread wherever it is used; handed to another
// thread, it names that one.
HANDLE WINAPI GetCurrentThread(void);
DWORD WINAPI GetCurrentThreadId(void);
BOOL WINAPI GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode);
// When waiting for one of several, the result gives the lowest index of the signalled handles.
// nCount may not exceed MAXIMUM_WAIT_OBJECTS.
DWORD WINAPI WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll,
                                    DWORD dwMilliseconds);
}
