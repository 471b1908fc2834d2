// guidemo [picture.png]: the toolkit's test screen on the headless desktop, with the knob
// turned and the choice list open, written to a PNG file (guidemo.png by default).
// guidemo --pictures <folder> <n>...: writes the pack's pictures n as TGA files.
#include "app_state.h"
#include "link_manager.h"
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

int writePictures(const char* folder, int count, char** numbers) {
    for (int i = 0; i < count; ++i) {
        const int n = atoi(numbers[i]);
        const void* data = appGetPackEntry(n);
        const uint32_t size = appGetPackEntrySize(n);
        if (!data || n < kPackFirstPicture || n > kPackLastPicture) {
            fprintf(stderr, "guidemo: the pack has no picture %s\n", numbers[i]);
            return 1;
        }
        const std::string path = std::string(folder) + "/picture-" + std::to_string(n) + ".tga";
        FILE* f = fopen(path.c_str(), "wb");
        const bool ok = f && fwrite(data, 1, size, f) == size;
        if (f) fclose(f);
        if (!ok) {
            fprintf(stderr, "guidemo: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}

int main(int argc, char** argv) {
    if (!guiDemoLoadPack((LPCWSTR)programFolder().c_str())) {
        fprintf(stderr, "guidemo: resource/pack.bin is missing beside the program\n");
        return 1;
    }
    if (argc > 2 && strcmp(argv[1], "--pictures") == 0)
        return writePictures(argv[2], argc - 3, argv + 3);
    const char* out = argc > 1 ? argv[1] : "guidemo.png";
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
