// Rendering contexts over EGL. A context is made on EGL when it is first made current or
// shared, so that wglShareLists can still put a fresh context into another's share group.
#include "pixel_format.h"

#include "opengl_sim.h"

#include <GL/gl.h>

#include <vector>

namespace {

thread_local HGLRC currentContext = nullptr;
thread_local HDC currentDc = nullptr;

GlContext* lookup(HGLRC h) {
    auto& all = glState().contexts;
    auto it = h ? all.find(h) : all.end();
    if (it == all.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return it->second.get();
}

bool realize(GlContext* c, EGLContext shareWith) {
    if (c->egl != EGL_NO_CONTEXT) return true;
    GlState& s = glState();
    if (!s.configOk[c->format]) return false;
    eglBindAPI(EGL_OPENGL_API);
    c->egl = eglCreateContext(s.display, s.configs[c->format], shareWith, nullptr);
    return c->egl != EGL_NO_CONTEXT;
}

void releaseCurrent() {
    if (glState().display != EGL_NO_DISPLAY)
        eglMakeCurrent(glState().display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    currentContext = nullptr;
    currentDc = nullptr;
}

// The window's pbuffer at its client size (at least one pixel).
bool fitSurface(HWND hwnd, GlWindow& w) {
    RECT client = {};
    GetClientRect(hwnd, &client);
    const int width = client.right > 0 ? client.right : 1;
    const int height = client.bottom > 0 ? client.bottom : 1;
    if (w.surface != EGL_NO_SURFACE && w.width == width && w.height == height) return true;
    glDropSurface(w);
    const EGLint size[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    GlState& s = glState();
    w.surface = eglCreatePbufferSurface(s.display, s.configs[w.format], size);
    if (w.surface == EGL_NO_SURFACE) return false;
    w.width = width;
    w.height = height;
    return true;
}

}  // namespace

extern "C" {

HGLRC WINAPI wglCreateContext(HDC hdc) {
    HWND hwnd = glWindowOf(hdc);
    if (!hwnd) return nullptr;
    GlState& s = glState();
    auto it = s.windows.find(hwnd);
    if (it == s.windows.end() || !it->second.format) {
        SetLastError(ERROR_INVALID_PIXEL_FORMAT);
        return nullptr;
    }
    if (glDisplay() == EGL_NO_DISPLAY || !s.configOk[it->second.format]) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    auto c = std::make_unique<GlContext>();
    c->format = it->second.format;
    HGLRC h = reinterpret_cast<HGLRC>(s.nextHandle += 4);
    s.contexts[h] = std::move(c);
    return h;
}

BOOL WINAPI wglDeleteContext(HGLRC hglrc) {
    GlContext* c = lookup(hglrc);
    if (!c) return FALSE;
    GlState& s = glState();
    if (currentContext == hglrc) releaseCurrent();
    // A window's pbuffer goes with the last context that drew into it; the next context
    // made current there makes a new one.
    for (auto& [hwnd, w] : s.windows)
        if (w.lastContext == hglrc) {
            w.lastContext = nullptr;
            glDropSurface(w);
        }
    if (c->egl != EGL_NO_CONTEXT) eglDestroyContext(s.display, c->egl);
    s.contexts.erase(hglrc);
    return TRUE;
}

BOOL WINAPI wglShareLists(HGLRC hglrc1, HGLRC hglrc2) {
    GlContext* first = lookup(hglrc1);
    GlContext* second = first ? lookup(hglrc2) : nullptr;
    if (!first || !second) return FALSE;
    if (first->format != second->format) {
        SetLastError(ERROR_INVALID_PIXEL_FORMAT);
        return FALSE;
    }
    // The second context must not have made objects of its own yet.
    if (second->used || first == second) {
        SetLastError(ERROR_BUSY);
        return FALSE;
    }
    if (!realize(first, EGL_NO_CONTEXT)) return FALSE;
    if (second->egl != EGL_NO_CONTEXT) {
        eglDestroyContext(glState().display, second->egl);
        second->egl = EGL_NO_CONTEXT;
    }
    return realize(second, first->egl) ? TRUE : FALSE;
}

BOOL WINAPI wglMakeCurrent(HDC hdc, HGLRC hglrc) {
    if (!hglrc) {
        releaseCurrent();
        return TRUE;
    }
    GlContext* c = lookup(hglrc);
    if (!c) return FALSE;
    HWND hwnd = glWindowOf(hdc);
    if (!hwnd) return FALSE;
    GlState& s = glState();
    auto it = s.windows.find(hwnd);
    if (it == s.windows.end() || it->second.format != c->format) {
        SetLastError(ERROR_INVALID_PIXEL_FORMAT);
        return FALSE;
    }
    GlWindow& w = it->second;
    if (!realize(c, EGL_NO_CONTEXT) || !fitSurface(hwnd, w) ||
        !eglMakeCurrent(s.display, w.surface, w.surface, c->egl)) {
        SetLastError(ERROR_INVALID_OPERATION);
        return FALSE;
    }
    c->used = true;
    w.lastContext = hglrc;
    currentContext = hglrc;
    currentDc = hdc;
    return TRUE;
}

HGLRC WINAPI wglGetCurrentContext(void) { return currentContext; }
HDC WINAPI wglGetCurrentDC(void) { return currentDc; }

BOOL WINAPI SwapBuffers(HDC hdc) {
    HWND hwnd = glWindowOf(hdc);
    if (!hwnd) return FALSE;
    GlState& s = glState();
    auto it = s.windows.find(hwnd);
    if (it == s.windows.end() || !it->second.format) {
        SetLastError(ERROR_INVALID_PIXEL_FORMAT);
        return FALSE;
    }
    GlWindow& w = it->second;
    GlContext* drew = w.lastContext ? lookup(w.lastContext) : nullptr;
    if (!drew || w.surface == EGL_NO_SURFACE) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // The pixels are read with the context that drew them, the caller's own coming back.
    const EGLContext was = eglGetCurrentContext();
    const EGLSurface wasDraw = eglGetCurrentSurface(EGL_DRAW),
                     wasRead = eglGetCurrentSurface(EGL_READ);
    const bool borrowed = was != drew->egl || wasDraw != w.surface;
    if (borrowed && !eglMakeCurrent(s.display, w.surface, w.surface, drew->egl)) return FALSE;
    std::vector<uint32_t> pixels((size_t)w.width * w.height);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, w.width, w.height, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
    if (borrowed) eglMakeCurrent(s.display, wasDraw, wasRead, was);
    for (uint32_t& p : pixels) p &= 0x00FFFFFF;
    // Rows come bottom row first, as a bottom-up DIB holds them.
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = w.width;
    info.bmiHeader.biHeight = w.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return StretchDIBits(hdc, 0, 0, w.width, w.height, 0, 0, w.width, w.height, pixels.data(),
                         &info, DIB_RGB_COLORS, SRCCOPY) > 0
               ? TRUE
               : FALSE;
}

}  // extern "C"

void glSimReset() {
    GlState& s = glState();
    if (currentContext) releaseCurrent();
    for (auto& [h, c] : s.contexts)
        if (c->egl != EGL_NO_CONTEXT) eglDestroyContext(s.display, c->egl);
    s.contexts.clear();
    for (auto& [hwnd, w] : s.windows) glDropSurface(w);
    s.windows.clear();
}

int glSimContextCount() { return (int)glState().contexts.size(); }

// Under LeakSanitizer: Mesa's software driver loses one small block of its own per process
// once text is drawn with glBitmap after a textured primitive; it is no block of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:swrast_dri.so\n"; }
