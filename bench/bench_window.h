// What the drawing benchmarks share: the pack's pictures loaded from the build, the OS
// system object as the application's, and one display-list window of the design size,
// current for drawing.
#pragma once

#include "app_state.h"
#include "os_system.h"
#include "os_window.h"
#include "test_screen.h"

#include <win32_sim.h>

#include <string>

inline std::u16string benchPackFolder(const std::string& folder) {
    std::u16string out = u"Z:";
    for (char c : folder) out.push_back(c == '/' ? u'\\' : (char16_t)(unsigned char)c);
    out.push_back(u'\\');
    return out;
}

struct BenchWindow {
    explicit BenchWindow(const char* binFolder) {
        win32SimResetDesktop();
        guiDemoLoadPack((LPCWSTR)benchPackFolder(binFolder).c_str());
        system.init();
        appSystem = &system;
        window =
            system.createWindow(TEXT("bench"), 0, 0, kDesignWidth, kDesignHeight, 0, 0,
                                kDesignWidth, kDesignHeight, 0, kContextDisplayList, 0, 0, 0, 0);
        window->makeCurrent();
        appFlags |= 0x1;
    }
    ~BenchWindow() {
        system.destroyWindow(window);
        system.term();
        appSystem = nullptr;
    }
    BenchWindow(const BenchWindow&) = delete;
    BenchWindow& operator=(const BenchWindow&) = delete;

    CosSystemWin32 system;
    CosWinWin32* window = nullptr;
};
