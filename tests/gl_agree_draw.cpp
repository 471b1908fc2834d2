/*
 * Draws one fixed screen into a simulated window and carries the picture between programs as a raw
 * file. agreeDraw sets up desktop, system, window and screen itself and points the global
 * appSystem at a local object, clearing it before that object goes. The file holds two native
 * 32-bit sizes, then four bytes a pixel.
 */
#include "gl_agree_draw.h"

#include "app_state.h"
#include "os_system.h"
#include "os_window.h"
#include "sim_desktop_test_support.h"
#include "test_screen.h"

#include <win32_sim_desktop.h>

#include <stdio.h>

bool agreeDraw(const char* binFolder, int contextType, const char* png, AgreePicture* out) {
    win32SimResetDesktop();
    if (!guiDemoLoadPack((LPCWSTR)simtest::zFolder(binFolder).c_str())) return false;
    CosSystemWin32 system;
    system.init();
    appSystem = &system;
    CosWinWin32* window =
        system.createWindow(TEXT("agree"), 0, 0, kDesignWidth, kDesignHeight, 0, 0, kDesignWidth,
                            kDesignHeight, 0, contextType, 0, 0, 0, 0);
    bool ok = window && window->makeCurrent() == 1;
    if (ok) {
        CwemUIGuiTest screen;
        ok = screen.open() == 1;
        if (ok) {
            // The position goes in before the button, since the press and release events carry no
            // coordinates.
            screen.onEvent(kEvPointerX, (int)kGuiTestList.x, 0);
            screen.onEvent(kEvPointerY, (int)kGuiTestList.y, 0);
            screen.onEvent(kEvLeftButton, kArgPress, 0);
            screen.onEvent(kEvLeftButton, kArgRelease, 0);
            screen.draw();
            ok = window->swapBuffers() == 1 &&
                 win32SimWindowPixels(window->hwnd, &out->pixels, &out->width, &out->height);
            if (ok && png) ok = win32SimWritePng(window->hwnd, png);
            screen.close();
        }
    }
    if (window) system.destroyWindow(window);
    system.term();
    appSystem = nullptr;
    return ok;
}

bool agreeWriteRaw(const char* path, const AgreePicture& p) {
    FILE* f = fopen(path, "wb");
    if (!f) return false;
    const int32_t size[2] = {p.width, p.height};
    bool ok = fwrite(size, sizeof size, 1, f) == 1 &&
              fwrite(p.pixels.data(), 4, p.pixels.size(), f) == p.pixels.size();
    // fclose stands first so that the file is closed even after a failed write; an error on
    // closing also gives false.
    return fclose(f) == 0 && ok;
}

bool agreeReadRaw(const char* path, AgreePicture* p) {
    FILE* f = fopen(path, "rb");
    if (!f) return false;
    int32_t size[2] = {};
    // Checked before the resize: 8192 a side limits the pixels to 256 MiB, whatever the file says.
    bool ok = fread(size, sizeof size, 1, f) == 1 && size[0] > 0 && size[1] > 0 &&
              size[0] <= 8192 && size[1] <= 8192;
    if (ok) {
        p->width = size[0];
        p->height = size[1];
        p->pixels.resize((size_t)size[0] * size[1]);
        ok = fread(p->pixels.data(), 4, p->pixels.size(), f) == p->pixels.size();
    }
    fclose(f);
    return ok;
}
