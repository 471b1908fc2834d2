// guidemo [picture.png]: the toolkit's test screen on the headless desktop, with the knob
// turned and the choice list open, written to a PNG file (guidemo.png by default).
#include "app_state.h"
#include "os_system.h"
#include "os_window.h"
#include "test_screen.h"

#include <win32_sim_desktop.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

namespace {

// The program's folder as the stand-in shows it (Z: for the Linux root), with a separator.
std::u16string programFolder() {
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    std::string folder = n > 0 ? std::string(path, (size_t)n) : std::string("./guidemo");
    folder.erase(folder.rfind('/') + 1);
    std::u16string out = u"Z:";
    for (char c : folder) out.push_back(c == '/' ? u'\\' : (char16_t)(unsigned char)c);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    const char* out = argc > 1 ? argv[1] : "guidemo.png";
    if (!guiDemoLoadPack((LPCWSTR)programFolder().c_str())) {
        fprintf(stderr, "guidemo: resource/pack.bin is missing beside the program\n");
        return 1;
    }
    CosSystemWin32 system;
    system.init();
    appSystem = &system;
    CosWinWin32* window =
        system.createWindow(TEXT("guidemo"), 0, 0, kDesignWidth, kDesignHeight, 0, 0, kDesignWidth,
                            kDesignHeight, 0, kContextDisplayList, 0, 0, 0, 0);
    if (!window) return 1;
    window->makeCurrent();
    appFlags |= kViewValueFields;
    paramImageCurrent.cells[toneBase(0) + toneCellOffset(kGuiTestKnob.paramId)] = 90;
    CwemUIGuiTest screen;
    if (!screen.open()) {
        fprintf(stderr, "guidemo: the pack's pictures cannot be loaded\n");
        return 1;
    }
    // Open the choice list and point at its third row.
    screen.onEvent(kEvPointerX, (int)kGuiTestList.x, 0);
    screen.onEvent(kEvPointerY, (int)kGuiTestList.y, 0);
    screen.onEvent(kEvLeftButton, kArgPress, 0);
    screen.onEvent(kEvLeftButton, kArgRelease, 0);
    screen.onEvent(kEvPointerY, (int)kGuiTestList.y + 38, 0);
    screen.draw();
    window->swapBuffers();
    const bool ok = win32SimWritePng(window->hwnd, out);
    screen.close();
    system.destroyWindow(window);
    system.term();
    appSystem = nullptr;
    if (!ok) {
        fprintf(stderr, "guidemo: cannot write %s\n", out);
        return 1;
    }
    printf("guidemo: wrote %s\n", out);
    return 0;
}
