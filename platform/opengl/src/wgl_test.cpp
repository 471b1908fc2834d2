#include <windows.h>

#include "opengl_sim.h"
#include "win32_sim_desktop.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

class Wgl : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(glSimAvailable()) << "Mesa gave no EGL display";
        WNDCLASSW c = {};
        c.lpfnWndProc = DefWindowProcW;
        c.lpszClassName = TEXT("KzGlTest");
        RegisterClassW(&c);
    }
    void TearDown() override {
        // Reset comes first, so the current context is released and the pbuffers dropped before
        // their windows are destroyed.
        glSimReset();
        for (HWND h : windows) DestroyWindow(h);
    }
    // A window of the client size with its DC, and the pixel format when asked.
    HDC window(int width, int height, int format = 1) {
        // The size asked for is the client area, which also sizes the pbuffer.
        RECT r = {0, 0, width, height};
        AdjustWindowRect(&r, WS_POPUP, FALSE);
        HWND h =
            CreateWindowExW(0, TEXT("KzGlTest"), TEXT("gl"), WS_POPUP | WS_VISIBLE, 0, 0,
                            r.right - r.left, r.bottom - r.top, nullptr, nullptr, nullptr, nullptr);
        windows.push_back(h);
        HDC dc = GetDC(h);
        if (format) {
            EXPECT_TRUE(SetPixelFormat(dc, format, nullptr));
        }
        return dc;
    }
    std::vector<HWND> windows;
};

// Alpha and stencil stay 0, so ChoosePixelFormat takes no points off for them.
PIXELFORMATDESCRIPTOR request(DWORD flags, BYTE colour, BYTE depth) {
    PIXELFORMATDESCRIPTOR p = {};
    p.nSize = sizeof p;
    p.nVersion = 1;
    p.dwFlags = flags;
    p.iPixelType = PFD_TYPE_RGBA;
    p.cColorBits = colour;
    p.cDepthBits = depth;
    return p;
}

TEST_F(Wgl, PixelFormatsAreDescribedChosenAndSetOncePerWindow) {
    HDC dc = window(16, 16, 0);
    const int count = DescribePixelFormat(dc, 0, 0, nullptr);
    ASSERT_GT(count, 1);
    PIXELFORMATDESCRIPTOR d;
    for (int i = 1; i <= count; ++i) {
        ASSERT_EQ(DescribePixelFormat(dc, i, sizeof d, &d), count);
        EXPECT_EQ(d.nSize, sizeof d);
        EXPECT_TRUE(d.dwFlags & PFD_SUPPORT_OPENGL);
    }
    EXPECT_EQ(DescribePixelFormat(dc, count + 1, sizeof d, &d), 0);
    EXPECT_EQ(sizeof(PIXELFORMATDESCRIPTOR), 40u);

    // This name hides the fixture's window() for the rest of the test, so the DC is made before
    // it.
    const DWORD window = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;
    const PIXELFORMATDESCRIPTOR dbl = request(window | PFD_DOUBLEBUFFER, 32, 24);
    const int chosen = ChoosePixelFormat(dc, &dbl);
    ASSERT_GT(chosen, 0);
    DescribePixelFormat(dc, chosen, sizeof d, &d);
    EXPECT_TRUE(d.dwFlags & PFD_DOUBLEBUFFER);
    EXPECT_EQ(d.cColorBits, 32);
    EXPECT_EQ(d.cDepthBits, 24);
    // Only format 4 carries PFD_SUPPORT_GDI, and it is single-buffered.
    const PIXELFORMATDESCRIPTOR single = request(window | PFD_SUPPORT_GDI, 32, 24);
    DescribePixelFormat(dc, ChoosePixelFormat(dc, &single), sizeof d, &d);
    EXPECT_FALSE(d.dwFlags & PFD_DOUBLEBUFFER);

    EXPECT_EQ(GetPixelFormat(dc), 0);
    EXPECT_TRUE(SetPixelFormat(dc, chosen, &dbl));
    EXPECT_EQ(GetPixelFormat(dc), chosen);
    EXPECT_TRUE(SetPixelFormat(dc, chosen, &dbl));  // the same again is no change
    SetLastError(0);
    // The request above chose 1, so 2 is tried: a valid number, refused only because the window
    // already has a format.
    EXPECT_FALSE(SetPixelFormat(dc, chosen == 1 ? 2 : 1, &dbl));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PIXEL_FORMAT);
    EXPECT_EQ(GetPixelFormat(dc), chosen);
}

TEST_F(Wgl, CallsFailAsThePlatformReportsIt) {
    HDC bare = window(8, 8, 0);
    HDC ready = window(8, 8, 1);
    HDC other = window(8, 8, 2);
    HDC memory = CreateCompatibleDC(nullptr);
    HGLRC rc = wglCreateContext(ready);
    ASSERT_NE(rc, nullptr);
    // The lambdas capture nothing, so they convert to a plain function pointer and get the DCs and
    // the context as arguments. The return type must be exactly BOOL, so it is spelled out where a
    // comparison would give bool.
    struct Call {
        const char* what;
        BOOL (*run)(HDC, HDC, HDC, HDC, HGLRC);
        DWORD error;
    };
    const Call calls[] = {
        {"context of no DC",
         [](HDC, HDC, HDC, HDC, HGLRC) -> BOOL { return wglCreateContext(nullptr) != nullptr; },
         ERROR_INVALID_HANDLE},
        {"context of a memory DC",
         [](HDC, HDC, HDC, HDC m, HGLRC) -> BOOL { return wglCreateContext(m) != nullptr; },
         ERROR_INVALID_HANDLE},
        {"pixel format 0",
         [](HDC b, HDC, HDC, HDC, HGLRC) { return SetPixelFormat(b, 0, nullptr); },
         ERROR_INVALID_PIXEL_FORMAT},
        {"current on a DC of another format",
         [](HDC, HDC, HDC o, HDC, HGLRC rc) { return wglMakeCurrent(o, rc); },
         ERROR_INVALID_PIXEL_FORMAT},
        {"current on a DC without format",
         [](HDC b, HDC, HDC, HDC, HGLRC rc) { return wglMakeCurrent(b, rc); },
         ERROR_INVALID_PIXEL_FORMAT},
        {"current with an unknown context",
         [](HDC, HDC r, HDC, HDC, HGLRC) {
             // Handles count up from 0x4C0000 in steps of 4, so this value matches no context
             // here.
             return wglMakeCurrent(r, reinterpret_cast<HGLRC>(0x1234));
         },
         ERROR_INVALID_HANDLE},
        {"delete an unknown context",
         [](HDC, HDC, HDC, HDC, HGLRC) {
             return wglDeleteContext(reinterpret_cast<HGLRC>(0x1234));
         },
         ERROR_INVALID_HANDLE},
        {"swap without pixel format", [](HDC b, HDC, HDC, HDC, HGLRC) { return SwapBuffers(b); },
         ERROR_INVALID_PIXEL_FORMAT},
        {"swap before any drawing", [](HDC, HDC r, HDC, HDC, HGLRC) { return SwapBuffers(r); },
         ERROR_INVALID_HANDLE},
        {"swap on no DC", [](HDC, HDC, HDC, HDC, HGLRC) { return SwapBuffers(nullptr); },
         ERROR_INVALID_HANDLE},
    };
    // All rows share the same windows and context, so each relies on the earlier calls having
    // changed nothing. Clearing the error first keeps an old code from passing for a new one.
    for (const Call& c : calls) {
        SetLastError(0);
        EXPECT_FALSE(c.run(bare, ready, other, memory, rc)) << c.what;
        EXPECT_EQ(GetLastError(), c.error) << c.what;
    }
    EXPECT_EQ(wglGetCurrentContext(), nullptr);  // no failed call made anything current
    DeleteDC(memory);
}

// A texture made in one context, looked up from another.
bool sharesTexture(HDC dc, HGLRC maker, HGLRC other) {
    EXPECT_TRUE(wglMakeCurrent(dc, maker));
    GLuint name = 0;
    glGenTextures(1, &name);
    // Generating only reserves the name; glIsTexture is true once it has been bound.
    glBindTexture(GL_TEXTURE_2D, name);
    const uint8_t pixel[4] = {1, 2, 3, 4};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_TRUE(wglMakeCurrent(dc, other));
    return glIsTexture(name) == GL_TRUE;
}

TEST_F(Wgl, SharedListsReachTexturesOfTheFirstContext) {
    HDC dc = window(8, 8);
    HGLRC first = wglCreateContext(dc), shared = wglCreateContext(dc), alone = wglCreateContext(dc);
    ASSERT_TRUE(first && shared && alone);
    ASSERT_TRUE(wglShareLists(first, shared));
    EXPECT_TRUE(sharesTexture(dc, first, shared));
    // This also makes alone current for the first time, which the next check relies on.
    EXPECT_FALSE(sharesTexture(dc, first, alone));
    // A context that was current may own objects already: it can no longer join.
    SetLastError(0);
    EXPECT_FALSE(wglShareLists(first, alone));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_BUSY);

    // Deleting the current context leaves none current.
    ASSERT_TRUE(wglMakeCurrent(dc, shared));
    EXPECT_EQ(wglGetCurrentContext(), shared);
    EXPECT_EQ(wglGetCurrentDC(), dc);
    EXPECT_TRUE(wglDeleteContext(shared));
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
    EXPECT_EQ(glSimContextCount(), 2);
    EXPECT_TRUE(wglMakeCurrent(nullptr, nullptr));
}

TEST_F(Wgl, SwapBuffersShowsWhatWasDrawnUpright) {
    HDC dc = window(20, 10);
    HWND hwnd = WindowFromDC(dc);
    HGLRC rc = wglCreateContext(dc);
    ASSERT_TRUE(wglMakeCurrent(dc, rc));
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // The top row of the window in red: OpenGL counts rows from the bottom.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 9, 20, 1);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    ASSERT_TRUE(SwapBuffers(dc));
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    ASSERT_TRUE(win32SimWindowPixels(hwnd, &pixels, &w, &h));
    ASSERT_EQ(w, 20);
    ASSERT_EQ(h, 10);
    // Indexes 0 and 19 are the ends of the top row, 20 starts the second and 199 is the last of 20
    // by 10 pixels; an upside-down copy would put the red at 180 to 199.
    EXPECT_EQ(pixels[0] & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(pixels[19] & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(pixels[20] & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(pixels[199] & 0xFFFFFF, 0x0000FFu);

    // Swapping a window whose context is not current borrows it and puts the caller's back.
    HDC second = window(4, 4);
    HGLRC rc2 = wglCreateContext(second);
    ASSERT_TRUE(wglMakeCurrent(second, rc2));
    EXPECT_TRUE(SwapBuffers(dc));
    EXPECT_EQ(wglGetCurrentContext(), rc2);
    GLint viewport[4];
    // A context's viewport starts at the size of the surface it is first made current on, so a
    // width of 4 shows that rc2 is current in EGL too, not only in the handle wglGetCurrentContext
    // returns; rc would give 20.
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 4);

    // A resized window draws at its new size from the next make-current.
    SetWindowPos(hwnd, nullptr, 0, 0, 30, 12, SWP_NOMOVE | SWP_NOZORDER);
    RECT client;
    GetClientRect(hwnd, &client);
    // The client size no longer matches the 20 by 10 pbuffer, so fitSurface replaces it and the
    // window has to be drawn anew.
    ASSERT_TRUE(wglMakeCurrent(dc, rc));
    glViewport(0, 0, client.right, client.bottom);
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    ASSERT_TRUE(SwapBuffers(dc));
    ASSERT_TRUE(win32SimWindowPixels(hwnd, &pixels, &w, &h));
    EXPECT_EQ(w, client.right);
    // The last pixel lies outside the old 20 by 10 area, so it is green only if the new size was
    // drawn and copied.
    EXPECT_EQ(pixels.back() & 0xFFFFFF, 0x00FF00u);
}
}  // namespace
