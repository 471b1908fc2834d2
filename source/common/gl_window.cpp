// The window's context operations of the OpenGL build: a window of context type 1 draws
// through its own rendering context, shared with the first one made.
#include "gl_binding.h"
#include "mem.h"
#include "os_window.h"

#include <GL/gl.h>

int osChoosePixelFormat(HDC dc, const PIXELFORMATDESCRIPTOR* request) {
    if (!dc || !request) return 0;
    PIXELFORMATDESCRIPTOR d = {};
    const int count = DescribePixelFormat(dc, 1, sizeof d, &d);
    const DWORD needed = PFD_DOUBLEBUFFER | PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;
    int best = 0;
    long bestScore = 0;
    for (int i = 1; i <= count; ++i) {
        if (!DescribePixelFormat(dc, i, sizeof d, &d)) continue;
        if ((d.dwFlags & needed) != needed || d.iPixelType != PFD_TYPE_RGBA) continue;
        // Closest colour depth first, then depth bits; the extra bits asked for decide a tie.
        const long colour = d.cColorBits > request->cColorBits ? d.cColorBits - request->cColorBits
                                                               : request->cColorBits - d.cColorBits;
        const long depth = d.cDepthBits > request->cDepthBits ? d.cDepthBits - request->cDepthBits
                                                              : request->cDepthBits - d.cDepthBits;
        const DWORD extra = request->dwFlags & ~needed & d.dwFlags;
        const long score = 100000 - colour * 1000 - depth * 10 + (extra ? 1 : 0);
        if (score > bestScore) best = i, bestScore = score;
    }
    return best;
}

namespace {
void initRequest(PIXELFORMATDESCRIPTOR* r) {
    if (r->nSize) return;
    r->nSize = sizeof *r;
    r->nVersion = 1;
    r->dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    r->iPixelType = PFD_TYPE_RGBA;
    r->cColorBits = 32;
    r->cDepthBits = 24;
    r->iLayerType = PFD_MAIN_PLANE;
}
}  // namespace

namespace {
// What the back buffer holds once swapped is not defined: a window that can print its
// picture reads the frame before it goes.
void keepFrame(CosWinWin32* w) {
    RECT client = {0, 0, 0, 0};
    GetClientRect(w->hwnd, &client);
    const int width = client.right, height = client.bottom;
    if (width <= 0 || height <= 0) return;
    BITMAPINFOHEADER& h = w->glFrameInfo.bmiHeader;
    if (!w->glFrame || h.biWidth != width || h.biHeight != height) {
        memFree(w->glFrame);
        w->glFrame = static_cast<uint32_t*>(memAlloc((size_t)width * height * 4, "glFrame"));
        if (!w->glFrame) return;
        h = {};
        h.biSize = sizeof h;
        h.biWidth = width;
        h.biHeight = height;  // bottom-up, as OpenGL reads its rows
        h.biPlanes = 1;
        h.biBitCount = 32;
        h.biCompression = BI_RGB;
    }
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width, height, GL_BGRA_EXT, GL_UNSIGNED_BYTE, w->glFrame);
}
}  // namespace

int CosWinWin32::swapBuffers() {
    if (contextType != kContextOpenGL) return 1;
    if (bitmapPrinter && glContext) keepFrame(this);
    return SwapBuffers(dc) ? 1 : 0;
}

int CosWinWin32::makeCurrent() {
    if (contextType != kContextOpenGL) return 1;
    if (!dc || !glContext) return 0;
    return wglMakeCurrent(dc, glContext) ? 1 : 0;
}

int CosWinWin32::createContext(int kind) {
    if (kind == kContextNone) return 1;
    if (kind != kContextOpenGL) return 0;
    PIXELFORMATDESCRIPTOR& request = glBinding.request;
    initRequest(&request);
    // The request is shared by every window: the extra bit is set, never added up.
    if (pixelFormatOption) request.dwFlags |= PFD_STEREO;
    const int format = osChoosePixelFormat(dc, &request);
    if (!format || !SetPixelFormat(dc, format, &request)) return 0;
    PIXELFORMATDESCRIPTOR chosen = {};
    DescribePixelFormat(dc, format, sizeof chosen, &chosen);
    HGLRC context = wglCreateContext(dc);
    if (!context) return 0;
    if (glBinding.first)
        wglShareLists(glBinding.first, context);
    else
        glBinding.first = context;
    glContext = context;
    if (!wglMakeCurrent(dc, context)) return 0;
    // Pictures are laid over what is drawn by their alpha, as the toolkit's blending
    // switch expects; nothing of the toolkit sets the function itself.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    return 1;
}

int CosWinWin32::deleteContext() {
    if (contextType == kContextNone) return 1;
    if (contextType != kContextOpenGL || !glContext) return 0;
    wglDeleteContext(glContext);
    if (glContext == glBinding.first) glBinding.first = nullptr;
    glContext = nullptr;
    memFree(glFrame);
    glFrame = nullptr;
    return 1;
}

int osWindowPicture(CosWinWin32* window, const BITMAPINFO** info, const uint32_t** bits) {
    if (!window || !window->glFrame) return 0;
    *info = &window->glFrameInfo;
    *bits = window->glFrame;
    return 1;
}
