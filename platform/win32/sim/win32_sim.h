// Test control of the Win32 stand-in. Tests, tools and other stand-ins use it;
// the system never includes it.
#pragma once

#include <stdint.h>

#include <string>

// --- Clock -------------------------------------------------------------------------
// One clock serves GetTickCount, GetTickCount64, Sleep and every later clock call. It
// counts microseconds. Real mode reads CLOCK_MONOTONIC. Virtual mode only moves when a
// test advances it, and Sleep(n) then advances it by n ms and returns at once.

// Switches virtual mode on (starting at startMs) or back to the real clock.
void win32SimUseVirtualClock(bool on, uint64_t startMs = 0);
bool win32SimClockIsVirtual();
// Advance the virtual clock; no effect in real mode.
void win32SimAdvanceMs(uint64_t ms);
void win32SimAdvanceUs(uint64_t us);
// Current time of the stand-in clock in microseconds (virtual or real).
uint64_t win32SimNowUs();
// Sleep at microsecond grain: advances the virtual clock, or really sleeps.
void win32SimSleepUs(uint64_t us);

// --- GDI+ --------------------------------------------------------------------------
// True while at least one GdiplusStartup has not been matched by GdiplusShutdown.
bool win32SimGdiplusStarted();

// --- Locale, registry, user folders -----------------------------------------------
// The locale GetUserDefaultLCID answers; 0 goes back to the LANG environment.
void win32SimSetUserDefaultLCID(uint32_t lcid);
// The registry store keeps its keys in memory under test (KZ_TEST_TMP set) and in
// "$XDG_CONFIG_HOME/kz03-win32/registry" for programs. A test may name a file of its
// own (loaded at once, written after every change) or pass NULL for memory only.
void win32SimRegistryUseFile(const char* hostPath);

// --- Module --------------------------------------------------------------------------
// The Windows path GetModuleFileNameW reports for the program, as if it ran from another
// folder; an empty path goes back to the real one.
void win32SimSetModulePath(const std::u16string& windowsPath);
#include <win32_sim_desktop.h>
