// The desktop's message order: creation, show, activation and destruction messages, and
// the queue's priorities (posted, then input, then quit, then paint) and filters.
#include <windows.h>
#include <win32_sim.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Points at the running test's list and is null between tests, when tracingProc records nothing.
std::vector<UINT>* trace = nullptr;

// Records before default processing runs, so a message that DefWindowProcW sends in turn appears
// after the one that caused it.
LRESULT CALLBACK tracingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (trace) trace->push_back(message);
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Gives each test a reset desktop on the virtual clock with one traced window class. Tests clear
// the messages list themselves to look at a single step.
class Desktop : public ::testing::Test {
protected:
    void SetUp() override {
        win32SimResetDesktop();
        win32SimUseVirtualClock(true, 100);
        WNDCLASSEXW c = {};
        c.cbSize = sizeof c;
        c.style = CS_DBLCLKS;
        c.lpfnWndProc = tracingProc;
        c.lpszClassName = u"Traced";
        ASSERT_NE(RegisterClassExW(&c), 0);
        // Set last, so recording starts only once the class is registered.
        trace = &messages;
    }
    void TearDown() override {
        // Recording stops before the reset, so nothing the reset sends can reach the list.
        trace = nullptr;
        win32SimResetDesktop();
        win32SimUseVirtualClock(false);
    }
    // The window covers x 10 to 209 and y 10 to 109, which puts the mouse position 50,50 used
    // below inside it.
    HWND make(DWORD style = WS_OVERLAPPEDWINDOW) {
        return CreateWindowExW(0, u"Traced", u"t", style, 10, 10, 200, 100, nullptr, nullptr,
                               nullptr, nullptr);
    }
    std::vector<UINT> messages;
};

TEST_F(Desktop, CreateShowAndDestroyInThePlatformsOrder) {
    HWND w = make();
    ASSERT_NE(w, nullptr);
    // The window is created hidden, so no show or activation message is expected yet.
    EXPECT_EQ(messages, (std::vector<UINT>{WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE,
                                           WM_SIZE, WM_MOVE}));
    messages.clear();
    ShowWindow(w, SW_SHOW);
    EXPECT_EQ(messages,
              (std::vector<UINT>{WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED,
                                 WM_ACTIVATEAPP, WM_NCACTIVATE, WM_ACTIVATE, WM_SETFOCUS}));
    EXPECT_EQ(GetForegroundWindow(), w);
    messages.clear();
    DestroyWindow(w);
    // Deactivation and loss of focus come before WM_DESTROY, while the handle still works;
    // WM_NCDESTROY is the last message.
    EXPECT_EQ(messages, (std::vector<UINT>{WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_NCACTIVATE,
                                           WM_ACTIVATE, WM_ACTIVATEAPP, WM_KILLFOCUS, WM_DESTROY,
                                           WM_NCDESTROY}));
    EXPECT_FALSE(IsWindow(w));
    EXPECT_EQ(GetForegroundWindow(), nullptr);
}

TEST_F(Desktop, EnablingSendsEnableOnlyOnAChange) {
    HWND w = make();
    messages.clear();
    // EnableWindow returns whether the window was disabled before the call, not whether it
    // succeeded. The second call changes nothing, so three calls leave just two WM_ENABLE
    // messages.
    EXPECT_FALSE(EnableWindow(w, FALSE));  // it was enabled
    EXPECT_TRUE(EnableWindow(w, FALSE));
    EXPECT_TRUE(EnableWindow(w, TRUE));
    EXPECT_EQ(messages, (std::vector<UINT>{WM_ENABLE, WM_ENABLE}));
    EXPECT_TRUE(IsWindowEnabled(w));
}

TEST_F(Desktop, ResizingSendsSizeThroughDefaultProcessing) {
    HWND w = make();
    messages.clear();
    SetWindowPos(w, nullptr, 0, 0, 300, 150, SWP_NOMOVE | SWP_NOZORDER);
    // Default processing sends WM_GETMINMAXINFO from inside WM_WINDOWPOSCHANGING and WM_SIZE from
    // inside WM_WINDOWPOSCHANGED. There is no WM_MOVE because SWP_NOMOVE keeps the position.
    EXPECT_EQ(messages, (std::vector<UINT>{WM_WINDOWPOSCHANGING, WM_GETMINMAXINFO,
                                           WM_WINDOWPOSCHANGED, WM_SIZE}));
    RECT c;
    GetClientRect(w, &c);
    // Growing the client rectangle by the frame must lead back to the requested 300 by 150, so
    // both calculations have to agree on the frame size.
    RECT outer = c;
    AdjustWindowRectEx(&outer, WS_OVERLAPPEDWINDOW, FALSE, 0);
    EXPECT_EQ(outer.right - outer.left, 300);
    EXPECT_EQ(outer.bottom - outer.top, 150);
}

TEST_F(Desktop, QueueOrderPostedInputQuitPaint) {
    HWND w = make(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    // Drains what creating and showing the window left behind, so only the messages below are
    // measured.
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
    // The events are raised in nearly the reverse of the expected order: paint, input, quit, then
    // the two posted ones. The result can therefore only come from the priorities and not from
    // arrival.
    InvalidateRect(w, nullptr, FALSE);
    win32SimMouseMoveTo(50, 50);
    PostQuitMessage(3);
    PostMessageW(w, WM_USER + 1, 0, 0);
    PostMessageW(w, WM_USER + 2, 0, 0);
    std::vector<UINT> order;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        order.push_back(m.message);
        if (m.message == WM_PAINT) {
            // Paint stays until validated, and comes only when nothing else waits.
            ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE));
            EXPECT_EQ(m.message, (UINT)WM_PAINT);
            // Without this the loop would never end, since removing a WM_PAINT does not clear the
            // invalid area.
            ValidateRect(w, nullptr);
        }
    }
    EXPECT_EQ(order,
              (std::vector<UINT>{WM_USER + 1, WM_USER + 2, WM_MOUSEMOVE, WM_QUIT, WM_PAINT}));
}

TEST_F(Desktop, PeekRangesAndWindowFilters) {
    HWND a = make(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    HWND b = make(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
    ValidateRect(a, nullptr);
    ValidateRect(b, nullptr);
    // The wParam values 1, 2 and 3 identify the messages in the checks below.
    PostMessageW(a, WM_USER, 1, 0);
    PostMessageW(b, WM_USER + 5, 2, 0);
    PostMessageW(nullptr, WM_USER + 9, 3, 0);
    // The range also admits the thread message, WM_USER + 9; the one for b is returned because it
    // was posted earlier.
    ASSERT_TRUE(PeekMessageW(&m, nullptr, WM_USER + 5, WM_USER + 9, PM_REMOVE));
    EXPECT_EQ(m.wParam, 2u);
    // Only the message without a window fits the filter -1, although the one for a was posted
    // before it.
    ASSERT_TRUE(PeekMessageW(&m, reinterpret_cast<HWND>(-1), 0, 0, PM_REMOVE));
    EXPECT_EQ(m.wParam, 3u);
    // The message for a is still waiting, but it must not show up under b's filter.
    EXPECT_FALSE(PeekMessageW(&m, b, 0, 0, PM_REMOVE));
    ASSERT_TRUE(PeekMessageW(&m, a, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.wParam, 1u);
    // This handle names no window, so the call fails with an error instead of just finding
    // nothing.
    EXPECT_FALSE(PeekMessageW(&m, reinterpret_cast<HWND>(0x1234), 0, 0, PM_REMOVE));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_WINDOW_HANDLE);
}

TEST_F(Desktop, TranslateQueuesTheCharacterAndKeyStateFollowsTheQueue) {
    HWND w = make(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
    // Both strokes are injected before any is taken, which lets the two kinds of key state differ.
    win32SimKey(VK_LSHIFT, true);
    win32SimKey('Q', true);
    EXPECT_EQ(GetAsyncKeyState(VK_SHIFT) & 0x8000, 0x8000);
    EXPECT_EQ(GetKeyState(VK_SHIFT) & 0x8000, 0);  // not taken yet
    ASSERT_TRUE(PeekMessageW(&m, w, 0, 0, PM_REMOVE));
    // The message names the generic Shift although the left one was pressed; taking it updates
    // both states.
    EXPECT_EQ(m.wParam, (WPARAM)VK_SHIFT);
    EXPECT_NE(GetKeyState(VK_SHIFT) & 0x8000, 0);
    EXPECT_NE(GetKeyState(VK_LSHIFT) & 0x8000, 0);
    ASSERT_TRUE(PeekMessageW(&m, w, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, (UINT)WM_KEYDOWN);
    EXPECT_TRUE(TranslateMessage(&m));
    // The range picks out the posted character. It is a capital because Shift had been taken from
    // the queue before the translation.
    ASSERT_TRUE(PeekMessageW(&m, w, WM_CHAR, WM_CHAR, PM_REMOVE));
    EXPECT_EQ(m.wParam, (WPARAM)'Q');
    win32SimSetSidedModifiers(false);
    // Left Shift is still held but no longer reported by side, while the generic code still shows
    // it.
    EXPECT_EQ(GetKeyState(VK_LSHIFT), 0);
    EXPECT_NE(GetKeyState(VK_SHIFT) & 0x8000, 0);
}

TEST_F(Desktop, AltF4ClosesThroughDefaultProcessing) {
    HWND w = make(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    win32SimKey(VK_LMENU, true);
    win32SimKey(VK_F4, true);
    MSG m;
    // The loop ends by itself: F4 arrives with the Alt bit set, default processing turns it into a
    // close, and the window is destroyed during dispatch.
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
    EXPECT_FALSE(IsWindow(w));
    // win32SimKey updates the key state before it looks for a target, so these releases take
    // effect although the window is gone.
    win32SimKey(VK_F4, false);
    win32SimKey(VK_LMENU, false);
}

TEST_F(Desktop, ErrorsForBadHandles) {
    HWND bogus = reinterpret_cast<HWND>(0x99990);
    RECT r;
    EXPECT_FALSE(GetWindowRect(bogus, &r));
    EXPECT_FALSE(DestroyWindow(bogus));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_WINDOW_HANDLE);
    EXPECT_EQ(SetWindowLongPtrW(bogus, GWLP_USERDATA, 1), 0);
    EXPECT_EQ(
        CreateWindowExW(0, u"NoSuchClass", u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr),
        nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_CANNOT_FIND_WND_CLASS);
    EXPECT_EQ(GetDC(bogus), nullptr);
    EXPECT_FALSE(DeleteObject(nullptr));
    EXPECT_EQ(SetPixel(nullptr, 0, 0, 0), CLR_INVALID);
    EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCEW(999), nullptr, nullptr, 0), -1);
    BITMAPINFO bad = {};
    bad.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bad.bmiHeader.biWidth = 4;
    bad.bmiHeader.biHeight = 4;
    bad.bmiHeader.biPlanes = 1;
    bad.bmiHeader.biBitCount = 24;
    // Starts out non-null, so the check below shows that a failed CreateDIBSection clears the
    // pointer.
    void* bits = &bad;
    EXPECT_EQ(CreateDIBSection(nullptr, &bad, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
    EXPECT_EQ(bits, nullptr);
}

TEST_F(Desktop, GdiDrawsIntoDibsAndWindows) {
    HWND w = make(WS_POPUP | WS_VISIBLE);
    HDC wdc = GetDC(w);
    HDC mem = CreateCompatibleDC(wdc);
    BITMAPINFO info = {};
    // A positive height means the rows are stored bottom-up: bits[0] to bits[3] are the lower row
    // and bits[4] to bits[7] the upper one.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), 4, 2, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    uint32_t* bits = nullptr;
    HBITMAP dib =
        CreateDIBSection(mem, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
    ASSERT_NE(dib, nullptr);
    HGDIOBJ old = SelectObject(mem, dib);
    EXPECT_EQ(DeleteObject(dib), FALSE);  // still selected
    SetPixel(mem, 0, 0, RGB(10, 20, 30));
    // RGB puts red in the lowest byte, whereas a 32-bit DIB pixel keeps blue there, so 10, 20, 30
    // is stored as 0x0A141E.
    EXPECT_EQ(bits[4], 0x000A141Eu);  // top-left is the first pixel of the last row
    HBRUSH brush = CreateSolidBrush(RGB(255, 0, 0));
    // Right and bottom are exclusive: the rectangle covers x 1 and 2 of the lower row, so bits[3]
    // stays black.
    RECT r = {1, 1, 3, 2};
    FillRect(mem, &r, brush);
    EXPECT_EQ(bits[1], 0x00FF0000u);
    EXPECT_EQ(bits[2], 0x00FF0000u);
    EXPECT_EQ(bits[3], 0u);
    // Doubles the 4 by 2 bitmap to 8 by 4, so each source pixel fills a 2 by 2 block. Window pixel
    // 2,2 therefore shows source pixel 1,1, which is red.
    StretchBlt(wdc, 0, 0, 8, 4, mem, 0, 0, 4, 2, SRCCOPY);
    std::vector<uint32_t> px;
    int pw = 0, ph = 0;
    ASSERT_TRUE(win32SimWindowPixels(w, &px, &pw, &ph));
    EXPECT_EQ(px[0], 0x0A141Eu);
    EXPECT_EQ(px[1], 0x0A141Eu);
    EXPECT_EQ(px[2 * pw + 2], 0xFF0000u);
    // Premultiplied source-over with per-pixel alpha.
    bits[4] = 0x80400000u;  // half-transparent dark red
    uint32_t under = 0x000000FFu;
    BITMAPINFO one = info;
    one.bmiHeader.biWidth = 1;
    one.bmiHeader.biHeight = 1;
    HDC dst = CreateCompatibleDC(wdc);
    uint32_t* dbits = nullptr;
    HBITMAP target =
        CreateDIBSection(dst, &one, DIB_RGB_COLORS, reinterpret_cast<void**>(&dbits), nullptr, 0);
    SelectObject(dst, target);
    *dbits = under;
    BLENDFUNCTION f = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    EXPECT_TRUE(AlphaBlend(dst, 0, 0, 1, 1, mem, 0, 0, 1, 1, f));
    // Blue keeps 255 * (255 - 128) / 255 = 127, or 0x7F. Red is already multiplied by its alpha,
    // so its 0x40 is added unchanged over zero.
    EXPECT_EQ(*dbits & 0xFF, 0x7Fu);
    EXPECT_EQ((*dbits >> 16) & 0xFF, 0x40u);
    // Columns 3 and 4 are requested, but the source is 4 pixels wide and ends at column 3.
    EXPECT_FALSE(AlphaBlend(dst, 0, 0, 1, 1, mem, 3, 0, 2, 1, f));  // outside the source
    // The old bitmap goes back first, because a bitmap that is still selected cannot be deleted.
    SelectObject(mem, old);
    DeleteObject(dib);
    DeleteObject(brush);
    DeleteDC(mem);
    // This bitmap was never deselected, so its device context has to go before it can be deleted.
    DeleteDC(dst);
    DeleteObject(target);
    ReleaseDC(w, wdc);
}

TEST_F(Desktop, WaitMessageReturnsOnceAMessageWaitsAndLeavesItThere) {
    HWND h = make();
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
    ASSERT_TRUE(PostMessageW(h, WM_USER + 7, 1, 2));
    EXPECT_TRUE(WaitMessage());
    ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_USER + 7u);
    // Nothing can come on the virtual clock: the wait ends in the error answer, not a hang.
    const DWORD before = GetTickCount();
    // Each empty pass sleeps one virtual millisecond, and the wait gives up after more than 60000
    // of them, so the clock must have moved by at least that much.
    EXPECT_FALSE(WaitMessage());
    EXPECT_GE(GetTickCount() - before, 60000u);
    DestroyWindow(h);
}

}  // namespace
