// The COM-style interface shape of Core Foundation plug-ins.
#pragma once

#include <CoreFoundation/CFUUID.h>

// Gives plug-in interfaces their C layout: a struct that begins with IUNKNOWN_C_GUTS has a
// reserved pointer and three function pointers at its start, in that fixed order, so callers can
// use those without knowing the full interface.
typedef SInt32 HRESULT;
typedef UInt32 ULONG;
typedef void* LPVOID;
typedef CFUUIDBytes REFIID;

#define S_OK ((HRESULT)0x00000000L)
// The cast to a signed 32-bit type makes this negative, so a test for a result below 0 catches it.
#define E_NOINTERFACE ((HRESULT)0x80000004L)
#define E_UNEXPECTED ((HRESULT)0x8000FFFFL)

// 00000000-0000-0000-C000-000000000046
#define IUnknownUUID                                                                              \
    CFUUIDGetConstantUUIDWithBytes(kCFAllocatorSystemDefault, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, \
                                   0x00, 0x00, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46)

#define IUNKNOWN_C_GUTS                                                    \
    void* _reserved;                                                       \
    HRESULT (*QueryInterface)(void* thisPointer, REFIID iid, LPVOID* ppv); \
    ULONG (*AddRef)(void* thisPointer);                                    \
    ULONG (*Release)(void* thisPointer)
