/*
 * Answers the Windows pixel-format calls from a fixed table of four formats and pairs each format
 * with an EGL config to render it. The shared GlState holds the display, the configs and a record
 * for each window that took a format. Display and configs are set up once, on the first request
 * for the display; the format calls need only the table and the window records. Each call that
 * takes a DC first resolves it to a live window, which also clears out records of destroyed
 * windows.
 */
#include "pixel_format.h"

#include "opengl_sim.h"

#include <EGL/eglext.h>

#include <string.h>

#include <vector>

namespace {

const DWORD kWindowGl = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;

// What llvmpipe renders: 8-bit channels in blue-green-red-alpha order.
constexpr GlFormat kFormats[kGlFormatCount] = {
    {kWindowGl | PFD_DOUBLEBUFFER | PFD_SWAP_EXCHANGE, 32, 8, 16, 8, 8, 8, 0, 8, 24, 24, 8},
    {kWindowGl | PFD_DOUBLEBUFFER | PFD_SWAP_EXCHANGE, 32, 8, 16, 8, 8, 8, 0, 8, 24, 16, 0},
    {kWindowGl | PFD_DOUBLEBUFFER | PFD_SWAP_EXCHANGE, 24, 8, 16, 8, 8, 8, 0, 0, 0, 24, 8},
    {kWindowGl | PFD_SUPPORT_GDI, 32, 8, 16, 8, 8, 8, 0, 8, 24, 24, 8},
};

EGLint attrib(EGLDisplay d, EGLConfig c, EGLint name) {
    EGLint v = 0;
    eglGetConfigAttrib(d, c, name, &v);
    return v;
}

// The config of each format: its channels exactly, at least its depth and stencil.
void chooseConfigs(GlState& s) {
    const EGLint want[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                           EGL_NONE};
    EGLint count = 0;
    // The first call only counts; with no config at all, configOk stays false and wglCreateContext
    // refuses every format.
    if (!eglChooseConfig(s.display, want, nullptr, 0, &count) || count <= 0) return;
    std::vector<EGLConfig> all((size_t)count);
    eglChooseConfig(s.display, want, all.data(), count, &count);
    for (int f = 1; f <= kGlFormatCount; ++f) {
        const GlFormat& g = kFormats[f - 1];
        for (EGLConfig c : all) {
            // EGL takes requested sizes as minimums, so the exact channel match is made by hand:
            // format 3 wants alpha 0 and passes over a config with 8 alpha bits. Depth and stencil
            // may be larger, so format 2, with 16 depth bits, can settle on a 24-bit config.
            if (attrib(s.display, c, EGL_RED_SIZE) != g.redBits ||
                attrib(s.display, c, EGL_GREEN_SIZE) != g.greenBits ||
                attrib(s.display, c, EGL_BLUE_SIZE) != g.blueBits ||
                attrib(s.display, c, EGL_ALPHA_SIZE) != g.alphaBits ||
                attrib(s.display, c, EGL_DEPTH_SIZE) < g.depthBits ||
                attrib(s.display, c, EGL_STENCIL_SIZE) < g.stencilBits)
                continue;
            s.configs[f] = c;
            s.configOk[f] = true;
            break;
        }
    }
}

}  // namespace

// Numbers start at 1 and are not checked here, so the caller must have tested the range.
const GlFormat& glFormat(int index) { return kFormats[index - 1]; }

void glFormatDescribe(int index, PIXELFORMATDESCRIPTOR* out) {
    const GlFormat& g = glFormat(index);
    memset(out, 0, sizeof *out);
    out->nSize = sizeof *out;
    out->nVersion = 1;
    out->dwFlags = g.flags;
    out->iPixelType = PFD_TYPE_RGBA;
    out->cColorBits = g.colorBits;
    out->cRedBits = g.redBits;
    out->cRedShift = g.redShift;
    out->cGreenBits = g.greenBits;
    out->cGreenShift = g.greenShift;
    out->cBlueBits = g.blueBits;
    out->cBlueShift = g.blueShift;
    out->cAlphaBits = g.alphaBits;
    out->cAlphaShift = g.alphaShift;
    out->cDepthBits = g.depthBits;
    out->cStencilBits = g.stencilBits;
    out->iLayerType = PFD_MAIN_PLANE;
}

GlState& glState() {
    static GlState state;
    return state;
}

EGLDisplay glDisplay() {
    GlState& s = glState();
    if (s.tried) return s.display;
    // Set before the attempt, so a failure is remembered too: later calls return EGL_NO_DISPLAY
    // without trying again.
    s.tried = 1;
    // Off-screen rendering needs no window system: Mesa's surfaceless platform where it
    // has one, else the default display.
    EGLDisplay d = EGL_NO_DISPLAY;
    auto platformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (platformDisplay)
        d = platformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (d == EGL_NO_DISPLAY || !eglInitialize(d, &major, &minor)) {
        d = eglGetDisplay(EGL_DEFAULT_DISPLAY);
        if (d == EGL_NO_DISPLAY || !eglInitialize(d, &major, &minor)) return EGL_NO_DISPLAY;
    }
    // Stored before chooseConfigs runs, since that reads the display from the state.
    s.display = d;
    chooseConfigs(s);
    return s.display;
}

HWND glWindowOf(HDC hdc) {
    GlState& s = glState();
    for (auto it = s.windows.begin(); it != s.windows.end();) {
        if (IsWindow(it->first)) {
            ++it;
            continue;
        }
        // The pbuffer goes first, because its handle is lost with the record.
        glDropSurface(it->second);
        it = s.windows.erase(it);
    }
    HWND hwnd = hdc ? WindowFromDC(hdc) : nullptr;
    if (!hwnd || !IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return hwnd;
}

// Keeps the format, so the window can get a new pbuffer later; on a window without a surface it
// destroys nothing.
void glDropSurface(GlWindow& w) {
    if (w.surface != EGL_NO_SURFACE) eglDestroySurface(glState().display, w.surface);
    w.surface = EGL_NO_SURFACE;
    w.width = w.height = 0;
}

extern "C" {

int WINAPI ChoosePixelFormat(HDC hdc, const PIXELFORMATDESCRIPTOR* ppfd) {
    if (!glWindowOf(hdc)) return 0;
    if (!ppfd) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // What the request needs must be there; among those the closest colour and depth
    // win, then the double-buffer and stereo wishes.
    const DWORD needed = ppfd->dwFlags & (PFD_DRAW_TO_WINDOW | PFD_DRAW_TO_BITMAP |
                                          PFD_SUPPORT_GDI | PFD_SUPPORT_OPENGL);
    // A format must score above 0 to win, and a tie keeps the lower number. A double-buffered
    // request for 32 colour and 24 depth bits scores 1000, 984, 968 and 500 for formats 1 to 4, so
    // 1 is returned.
    int best = 0, bestScore = 0;
    for (int f = 1; f <= kGlFormatCount; ++f) {
        const GlFormat& g = kFormats[f - 1];
        if ((g.flags & needed) != needed) continue;
        int score = 1000;
        if (!(ppfd->dwFlags & PFD_DOUBLEBUFFER_DONTCARE) &&
            ((ppfd->dwFlags & PFD_DOUBLEBUFFER) != 0) != ((g.flags & PFD_DOUBLEBUFFER) != 0))
            score -= 500;
        score -= 4 * (ppfd->cColorBits > g.colorBits ? ppfd->cColorBits - g.colorBits
                                                     : g.colorBits - ppfd->cColorBits);
        if (!(ppfd->dwFlags & PFD_DEPTH_DONTCARE))
            score -= 2 * (ppfd->cDepthBits > g.depthBits ? ppfd->cDepthBits - g.depthBits
                                                         : g.depthBits - ppfd->cDepthBits);
        if (ppfd->cAlphaBits && !g.alphaBits) score -= 50;
        if (ppfd->cStencilBits && g.stencilBits < ppfd->cStencilBits) score -= 20;
        if (score > bestScore) best = f, bestScore = score;
    }
    return best;
}

BOOL WINAPI SetPixelFormat(HDC hdc, int format, const PIXELFORMATDESCRIPTOR*) {
    HWND hwnd = glWindowOf(hdc);
    if (!hwnd) return FALSE;
    // Indexing creates a record with format 0 for a window not seen before; a refused number
    // erases it again, so the map keeps only windows that have a format.
    GlWindow& w = glState().windows[hwnd];
    // A window takes one pixel format for its whole life.
    if (format < 1 || format > kGlFormatCount || (w.format && w.format != format)) {
        if (!w.format) glState().windows.erase(hwnd);
        SetLastError(ERROR_INVALID_PIXEL_FORMAT);
        return FALSE;
    }
    w.format = format;
    return TRUE;
}

int WINAPI GetPixelFormat(HDC hdc) {
    HWND hwnd = glWindowOf(hdc);
    if (!hwnd) return 0;
    auto it = glState().windows.find(hwnd);
    if (it == glState().windows.end()) {
        SetLastError(ERROR_INVALID_PIXEL_FORMAT);
        return 0;
    }
    return it->second.format;
}

int WINAPI DescribePixelFormat(HDC hdc, int iPixelFormat, UINT nBytes,
                               LPPIXELFORMATDESCRIPTOR ppfd) {
    if (!glWindowOf(hdc)) return 0;
    // Tested before the number, so a caller can ask for the count with any number, 0 included.
    if (!ppfd) return kGlFormatCount;
    if (iPixelFormat < 1 || iPixelFormat > kGlFormatCount) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    PIXELFORMATDESCRIPTOR d;
    glFormatDescribe(iPixelFormat, &d);
    // A short buffer gets only the leading bytes that fit.
    memcpy(ppfd, &d, nBytes < sizeof d ? nBytes : sizeof d);
    return kGlFormatCount;
}

}  // extern "C"

bool glSimAvailable() { return glDisplay() != EGL_NO_DISPLAY; }
