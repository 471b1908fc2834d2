// Named-object helpers of the Win32 stand-in (internal; not for the system).
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

// Folder holding the lock files of named objects: $KZ_WIN32_RUNTIME_DIR, else
// $XDG_RUNTIME_DIR/kz-win32, else /tmp/kz-win32-<uid>; created 0700 when missing.
// Empty on failure, with the last error set.
std::string win32RuntimeDir();

// File-name stem for a named object: [A-Za-z0-9_-] kept, every other UTF-16 unit written
// as %XXXX, so no name can reach outside the folder; long names end in a hash.
std::string win32ObjectFileStem(std::u16string_view name);
