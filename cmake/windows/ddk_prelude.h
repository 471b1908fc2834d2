// Read before every source of the kernel driver in the cross build: what mingw-w64's DDK
// headers leave out or declare twice when a driver is written in C++.
#pragma once

// wdm.h defines these itself; intrin.h must not define them first.
#define __INTRINSIC_DEFINED_InterlockedBitTestAndSet
#define __INTRINSIC_DEFINED_InterlockedBitTestAndReset
// The kernel-mode COM interfaces of punknown.h and portcls.h use these without defining them.
#ifndef DECLSPEC_NOVTABLE
#define DECLSPEC_NOVTABLE
#endif
#ifndef DECLSPEC_NOTHROW
#define DECLSPEC_NOTHROW
#endif
// ksmedia.h names the user-mode TCHAR in one record, and portcls.h names the real-time
// audio records only by pointer, without declaring them.
typedef wchar_t TCHAR;
typedef struct KSRTAUDIO_HWLATENCY_ KSRTAUDIO_HWLATENCY;
typedef struct KSRTAUDIO_HWREGISTER_ KSRTAUDIO_HWREGISTER;
// The wide-text macro the system writes its literals with; the DDK has it in user mode only.
#ifndef TEXT
#define TEXT(quote) L##quote
#endif
// A page-priority flag of later DDKs (no-execute system mappings).
#define MdlMappingNoExecute 0x40000000
// GCC has no structured exception handling: a guarded section runs its body and never its
// handler, so a probe of a bad caller range is not caught in this build (see the README).
// The formatter would split the macro from its parameter.
// clang-format off
#define __try if (1)
#define __except(filter) else if (0)
// clang-format on

#include <wdm.h>

// Later DDKs take the page priority with its flags as a ULONG; this one takes the bare enum.
inline PVOID MmMapLockedPagesSpecifyCache(PMDL Mdl, KPROCESSOR_MODE AccessMode,
                                          MEMORY_CACHING_TYPE CacheType, PVOID BaseAddress,
                                          ULONG BugCheckOnFailure, ULONG Priority) {
    return MmMapLockedPagesSpecifyCache(Mdl, AccessMode, CacheType, BaseAddress, BugCheckOnFailure,
                                        (MM_PAGE_PRIORITY)Priority);
}
