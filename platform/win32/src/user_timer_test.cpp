#include <windows.h>
#include <win32_sim.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<WPARAM> gTimerMessages;
std::vector<UINT_PTR> gProcCalls;

LRESULT CALLBACK recordProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER) gTimerMessages.push_back(wParam);
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

void CALLBACK timerProc(HWND, UINT, UINT_PTR id, DWORD) { gProcCalls.push_back(id); }

class Timers : public testing::Test {
protected:
    void SetUp() override {
        win32SimResetDesktop();
        win32SimUseVirtualClock(true, 5000);
        gTimerMessages.clear();
        gProcCalls.clear();
        WNDCLASSW c = {};
        c.lpfnWndProc = recordProc;
        c.lpszClassName = u"KzTimerHost";
        RegisterClassW(&c);
    }
    void TearDown() override { win32SimUseVirtualClock(false); }
    HWND make(DWORD style = WS_POPUP) {
        return CreateWindowExW(0, u"KzTimerHost", u"", style, 0, 0, 100, 100, nullptr, nullptr,
                               nullptr, nullptr);
    }
    // Everything the queue has now, dispatched.
    void drain() {
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
    }
};

TEST_F(Timers, FireWhenDueOnTheVirtualClock) {
    HWND w = make();
    EXPECT_EQ(SetTimer(w, 7, 100, nullptr), UINT_PTR{7});
    drain();
    win32SimAdvanceMs(99);
    drain();
    EXPECT_TRUE(gTimerMessages.empty());
    win32SimAdvanceMs(1);
    MSG m;
    ASSERT_TRUE(
        PeekMessageW(&m, w, WM_TIMER, WM_TIMER, PM_NOREMOVE));  // looking starts no new interval
    drain();
    EXPECT_EQ(gTimerMessages, std::vector<WPARAM>{7});
    drain();
    EXPECT_EQ(gTimerMessages.size(), 1u);  // not again before the next interval
    win32SimAdvanceMs(250);
    drain();
    EXPECT_EQ(gTimerMessages.size(), 2u);  // late timers do not pile up

    // Setting it again restarts it with the new interval; killing it stops it.
    EXPECT_EQ(SetTimer(w, 7, 1000, nullptr), UINT_PTR{7});
    win32SimAdvanceMs(500);
    drain();
    EXPECT_EQ(gTimerMessages.size(), 2u);
    EXPECT_TRUE(KillTimer(w, 7));
    EXPECT_FALSE(KillTimer(w, 7));
    win32SimAdvanceMs(5000);
    drain();
    EXPECT_EQ(gTimerMessages.size(), 2u);
}

TEST_F(Timers, GetMessageWaitsForTheNextTimer) {
    // An idle loop on the virtual clock: the wait itself moves time until the timer fires.
    HWND w = make();
    SetTimer(w, 1, 330, nullptr);
    drain();
    const DWORD start = GetTickCount();
    MSG m;
    ASSERT_EQ(GetMessageW(&m, nullptr, 0, 0), TRUE);
    EXPECT_EQ(m.message, UINT{WM_TIMER});
    EXPECT_EQ(m.hwnd, w);
    EXPECT_GE(GetTickCount() - start, 330u);
}

TEST_F(Timers, ProceduresWindowlessTimersAndDestroyedWindows) {
    HWND w = make();
    SetTimer(w, 3, 50, timerProc);
    const UINT_PTR loose = SetTimer(nullptr, 0, 50, timerProc);
    EXPECT_NE(loose, UINT_PTR{0});
    EXPECT_NE(SetTimer(nullptr, 0, 50, timerProc), loose);  // each gets its own id
    EXPECT_EQ(SetTimer(reinterpret_cast<HWND>(0x9990), 1, 50, nullptr), UINT_PTR{0});
    EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_WINDOW_HANDLE});
    win32SimAdvanceMs(50);
    drain();
    EXPECT_EQ(gProcCalls.size(), 3u);
    EXPECT_TRUE(gTimerMessages.empty());  // the procedure answers, not the window

    // A WM_TIMER that names a procedure no timer has is given to the window instead.
    PostMessageW(w, WM_TIMER, 99, reinterpret_cast<LPARAM>(&timerProc) + 1);
    drain();
    EXPECT_EQ(gTimerMessages, std::vector<WPARAM>{99});

    DestroyWindow(w);
    KillTimer(nullptr, loose);
    gProcCalls.clear();
    win32SimAdvanceMs(50);
    drain();
    EXPECT_EQ(gProcCalls.size(), 1u);  // only the other windowless one is left
}

LRESULT CALLBACK plainProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    return DefWindowProcW(h, m, w, l);
}

TEST(TopLevelWindows, EnumerateInZOrderAndRaise) {
    win32SimResetDesktop();
    WNDCLASSW c = {};
    c.lpfnWndProc = plainProc;
    c.lpszClassName = u"KzEnum";
    RegisterClassW(&c);
    auto make = [](LPCWSTR title) {
        return CreateWindowExW(0, u"KzEnum", title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100,
                               100, nullptr, nullptr, nullptr, nullptr);
    };
    HWND a = make(u"KZ-03 Driver Settings");
    HWND b = make(u"Other");
    HWND hidden = CreateWindowExW(0, u"KzEnum", u"Hidden", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                  nullptr, nullptr);
    HWND child = CreateWindowExW(0, u"KzEnum", u"Child", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, a,
                                 nullptr, nullptr, nullptr);
    ASSERT_TRUE(a && b && hidden && child);
    static std::vector<HWND> order;
    auto all = [](HWND h, LPARAM) -> BOOL {
        order.push_back(h);
        return TRUE;
    };
    order.clear();
    EXPECT_TRUE(EnumWindows(all, 0));
    EXPECT_EQ(order,
              (std::vector<HWND>{hidden, b, a}));  // top-level only, hidden ones too, topmost first

    EXPECT_TRUE(BringWindowToTop(a));
    EXPECT_EQ(GetForegroundWindow(), a);
    order.clear();
    EXPECT_FALSE(EnumWindows(
        [](HWND h, LPARAM) -> BOOL {
            order.push_back(h);
            return FALSE;  // the first answer stops the walk
        },
        0));
    EXPECT_EQ(order, std::vector<HWND>{a});
    EXPECT_FALSE(EnumWindows(nullptr, 0));

    EXPECT_FALSE(IsIconic(b));
    ShowWindow(b, SW_MINIMIZE);
    EXPECT_TRUE(IsIconic(b));
    ShowWindow(b, SW_RESTORE);
    EXPECT_FALSE(IsIconic(b));
    EXPECT_FALSE(BringWindowToTop(reinterpret_cast<HWND>(0x9990)));
    win32SimResetDesktop();
}

}  // namespace
