// Mapping between Windows paths and host paths (internal; not for the system).
//
// The host root is shown as drive Z:
// /home/u/kz/editor is Z:\home\u\kz\editor. File calls map every path through here.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

// Windows path -> host path. "Z:\a\b" -> "/a/b"; a path without a drive stays relative
// (or rooted) with '\' turned into '/'. Empty on failure, with the last error set:
// ERROR_PATH_NOT_FOUND for other drives (not mapped yet), UNC and device paths, and an
// empty path; ERROR_INVALID_PARAMETER for NULL; ERROR_NO_UNICODE_TRANSLATION for
// unpaired surrogates. A "\\?\" prefix is accepted and dropped.
std::string win32PathToHost(LPCWSTR windowsPath);

// Host path -> Windows path: absolute paths land on Z:, relative ones stay relative.
// Empty on failure: ERROR_PATH_NOT_FOUND for an empty path,
// ERROR_NO_UNICODE_TRANSLATION for a name that is not UTF-8.
std::u16string win32PathFromHost(std::string_view hostPath);
