// Core Foundation strings (UTF-8 inside).
#pragma once

#include <CoreFoundation/CFBase.h>
#include <stdarg.h>

#ifdef __cplusplus
extern "C" {
#endif

// Declares text objects, their encodings and the calls that build, compare and read them as C
// strings. Create calls return a reference the caller must release, whereas CFSTR yields a
// constant that the caller does not own.
typedef UInt32 CFStringEncoding;
enum {
    kCFStringEncodingMacRoman = 0,
    kCFStringEncodingASCII = 0x0600,
    kCFStringEncodingUTF8 = 0x08000100,
};
typedef CFOptionFlags CFStringCompareFlags;

CFTypeID CFStringGetTypeID(void);
CFStringRef __CFStringMakeConstantString(const char* cStr);
// The empty literals on both sides make this compile only for a string literal, not for a char
// pointer.
#define CFSTR(cStr) __CFStringMakeConstantString("" cStr "")

CFStringRef CFStringCreateWithCString(CFAllocatorRef alloc, const char* cStr,
                                      CFStringEncoding encoding);
CFStringRef CFStringCreateWithFormat(CFAllocatorRef alloc, CFTypeRef formatOptions,
                                     CFStringRef format, ...);
CFStringRef CFStringCreateCopy(CFAllocatorRef alloc, CFStringRef theString);
CFIndex CFStringGetLength(CFStringRef theString);
Boolean CFStringGetCString(CFStringRef theString, char* buffer, CFIndex bufferSize,
                           CFStringEncoding encoding);
// May return null even for a valid string, so callers need CFStringGetCString as a fallback.
const char* CFStringGetCStringPtr(CFStringRef theString, CFStringEncoding encoding);
CFComparisonResult CFStringCompare(CFStringRef a, CFStringRef b, CFStringCompareFlags flags);

#ifdef __cplusplus
}
#endif
