// Test control of the class-library stand-in. Tests and tools use it; the system never
// includes it.
#pragma once

#include <stddef.h>

#include <string>
#include <vector>

// The process's command line as the framework reads it; argument 0 is the program.
// main() of platform_mfc_main sets it from its arguments (UTF-8).
void mfcSimSetCommandLine(const std::vector<std::u16string>& arguments);
std::vector<std::u16string> mfcSimCommandLine();
// Forgets the command line, every window object's attachment and the temporary objects,
// and starts the application object (when there is one) over as AfxWinInit does with an
// empty command line: its names come again from the resources registered now.
void mfcSimReset();
// Temporary window objects alive now, and objects attached to windows.
size_t mfcSimTemporaryCount();
size_t mfcSimAttachedCount();
