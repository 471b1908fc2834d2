// Test control of the Win32 stand-in's program starts and system folder. Tests and
// tools use it; the system never includes it.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

// WinExec only records its command lines (nothing is run); it answers `result`
// (above 31 is success; the default is 33).
struct Win32SimExec {
    std::string commandLine;
    unsigned show;
};
std::vector<Win32SimExec> win32SimExecCalls();
void win32SimExecReset(unsigned result = 33);

// The host folder that GetSystemDirectory names (as a Z: path); the default is
// $KZ_WIN32_SYSTEM_DIR, else the running program's folder.
void win32SimSetSystemDirectory(const std::string& hostPath);
