// The stand-in's pixel formats and its per-window and per-context records (internal).
#pragma once

#include <windows.h>

#include <EGL/egl.h>

#include <map>
#include <memory>

struct GlFormat {
    DWORD flags;
    BYTE colorBits, redBits, redShift, greenBits, greenShift, blueBits, blueShift, alphaBits,
        alphaShift, depthBits, stencilBits;
};

// Formats 1 to kGlFormatCount (the number DescribePixelFormat gives).
const int kGlFormatCount = 4;
const GlFormat& glFormat(int index);
void glFormatDescribe(int index, PIXELFORMATDESCRIPTOR* out);

// A window that was given a pixel format: its pbuffer, sized to the client area when a
// context is made current on it, and the last context drawn with (to read it back).
struct GlWindow {
    int format = 0;
    EGLSurface surface = EGL_NO_SURFACE;
    int width = 0, height = 0;
    HGLRC lastContext = nullptr;
};

struct GlContext {
    int format = 0;
    EGLContext egl = EGL_NO_CONTEXT;
    bool used = false;  // made current once: it may own objects
};

struct GlState {
    int tried = 0;
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLConfig configs[kGlFormatCount + 1] = {};
    bool configOk[kGlFormatCount + 1] = {};
    std::map<HWND, GlWindow> windows;
    std::map<HGLRC, std::unique_ptr<GlContext>> contexts;
    uintptr_t nextHandle = 0x4C0000;
};

// Main-thread use, as the window system's.
GlState& glState();
// The EGL display, set up on first use; EGL_NO_DISPLAY when Mesa gives none.
EGLDisplay glDisplay();
// The window behind a window DC, with stale windows dropped; null (ERROR_INVALID_HANDLE
// set) for anything else.
HWND glWindowOf(HDC hdc);
void glDropSurface(GlWindow& w);
