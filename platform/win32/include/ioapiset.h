// Device control and overlapped results of the Win32 stand-in.
#pragma once

#include <windef.h>
#include <winbase.h>

// Carries device requests that may finish later: DeviceIoControl starts one, hEvent signals its
// end and GetOverlappedResult collects the status and byte count. The OVERLAPPED and the buffers
// must stay in place until the request has completed, even after CancelIo.
typedef struct _OVERLAPPED {
    ULONG_PTR Internal;      // status of the request
    ULONG_PTR InternalHigh;  // bytes transferred
    union {
        struct {
            DWORD Offset;
            DWORD OffsetHigh;
        };
        PVOID Pointer;
    };
    HANDLE hEvent;
} OVERLAPPED, *LPOVERLAPPED;

extern "C" {
BOOL WINAPI DeviceIoControl(HANDLE hDevice, DWORD dwIoControlCode, LPVOID lpInBuffer,
                            DWORD nInBufferSize, LPVOID lpOutBuffer, DWORD nOutBufferSize,
                            LPDWORD lpBytesReturned, LPOVERLAPPED lpOverlapped);
// With bWait FALSE a request still running makes this fail with ERROR_IO_INCOMPLETE, which is not
// a failure of the request itself.
BOOL WINAPI GetOverlappedResult(HANDLE hFile, LPOVERLAPPED lpOverlapped,
                                LPDWORD lpNumberOfBytesTransferred, BOOL bWait);
BOOL WINAPI CancelIo(HANDLE hFile);
}
