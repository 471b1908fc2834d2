// Test-only: the headless desktop a window test runs on, with the system as the
// application's, and its end.
#pragma once

#include "os_system.h"
#include "os_window.h"

#include <win32_sim.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace simtest {

class Desktop : public ::testing::Test {
protected:
    // A fresh desktop on a virtual clock, before the system starts.
    static void freshDesktop() {
        win32SimResetDesktop();
        win32SimUseVirtualClock(true, 1000);
    }
    void startSystem() {
        system.init();
        appSystem = &system;
    }
    void closeAllWindows() {
        if (!system.windowManager()) return;
        const std::vector<CosWinI*> open = system.windowManager()->windows();
        for (CosWinI* w : open) system.destroyWindow(w);
    }
    // The system ended and the desktop fresh again, on the real clock.
    void endSystem() {
        system.term();
        appSystem = nullptr;
        win32SimResetDesktop();
        win32SimUseVirtualClock(false);
    }

    CosSystemWin32 system;
};

// A host folder as a Windows path on drive Z:, ending in a backslash.
inline std::u16string zFolder(const std::string& folder) {
    std::u16string out = u"Z:";
    for (char c : folder) out.push_back(c == '/' ? u'\\' : (char16_t)(unsigned char)c);
    if (out.back() != u'\\') out.push_back(u'\\');
    return out;
}

}  // namespace simtest
