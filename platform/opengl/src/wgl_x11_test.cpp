// On a real display (DISPLAY; the X11 path forced with KZ_WIN32_X11=1) the X window of a
// window shows what OpenGL drew once SwapBuffers presents it; skipped without a display.
#include <windows.h>

#include "opengl_sim.h"

#include <win32_sim.h>
#include <win32_sim_desktop.h>

#include <GL/gl.h>
#include <gtest/gtest.h>  // before Xlib, whose None and Bool macros it would trip on

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <stdlib.h>
#include <unistd.h>

namespace {

TEST(WglOnX11, TheXWindowShowsTheSwappedFrame) {
    const char* display = getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no display";
    setenv("KZ_WIN32_X11", "1", 1);
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) GTEST_SKIP() << "the display does not open";
    if (!win32SimX11Active()) {
        XCloseDisplay(dpy);
        GTEST_SKIP() << "the display has no visual the desktop takes";
    }
    ASSERT_TRUE(glSimAvailable());
    WNDCLASSW c = {};
    c.lpfnWndProc = DefWindowProcW;
    c.lpszClassName = TEXT("KzGlX11");
    RegisterClassW(&c);
    HWND hwnd = CreateWindowExW(0, TEXT("KzGlX11"), TEXT("gl"), WS_POPUP, 50, 50, 64, 32, nullptr,
                                nullptr, nullptr, nullptr);
    ShowWindow(hwnd, SW_SHOW);
    HDC dc = GetDC(hwnd);
    ASSERT_TRUE(SetPixelFormat(dc, 1, nullptr));
    HGLRC rc = wglCreateContext(dc);
    ASSERT_TRUE(wglMakeCurrent(dc, rc));
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    ASSERT_TRUE(SwapBuffers(dc));

    const Window xw = win32SimX11Window(hwnd);
    ASSERT_NE(xw, 0u);
    unsigned long pixel = 0;
    for (int t = 0; t < 600 && (pixel & 0xFFFFFF) != 0x00FF00; ++t) {
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
        XSync(dpy, False);
        if (XImage* image = XGetImage(dpy, xw, 0, 0, 64, 32, AllPlanes, ZPixmap)) {
            pixel = XGetPixel(image, 40, 20);
            XDestroyImage(image);
        }
        usleep(5000);
    }
    EXPECT_EQ(pixel & 0xFFFFFF, 0x00FF00u);
    glSimReset();
    DestroyWindow(hwnd);
    win32SimResetDesktop();
    XCloseDisplay(dpy);
}

}  // namespace
