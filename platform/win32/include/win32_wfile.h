// Wide C run-time file calls and the kernel32 file-attribute calls the system makes on
// WCHAR paths. Paths are Windows paths, mapped to host paths in every call (Z: is the
// host root); modes are the run time's ("rb", "wb", "r+", "w", ...).
#pragma once

#include <stdio.h>

#include <windef.h>

#define FILE_ATTRIBUTE_READONLY 0x00000001
#define FILE_ATTRIBUTE_HIDDEN 0x00000002
#define FILE_ATTRIBUTE_SYSTEM 0x00000004
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020
#define FILE_ATTRIBUTE_NORMAL 0x00000080
#define INVALID_FILE_ATTRIBUTES ((DWORD)-1)

// NULL with errno set when the file cannot be opened (ENOENT, EACCES, EINVAL, ...).
FILE* _wfopen(const WCHAR* filename, const WCHAR* mode);
// 0, or -1 with errno EEXIST or ENOENT.
int _wmkdir(const WCHAR* dirname);
// 0, or -1 with errno set.
int _wremove(const WCHAR* filename);

extern "C" {

// INVALID_FILE_ATTRIBUTES with the last error set when the path does not exist. As
// on the platform, a file without write permission for its owner reports READONLY.
DWORD WINAPI GetFileAttributesW(LPCWSTR lpFileName);

}  // extern "C"

#define GetFileAttributes GetFileAttributesW
