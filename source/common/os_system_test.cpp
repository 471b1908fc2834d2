/*
 * Runs the system object, its windows and the rectangle and path helpers against a simulated Win32
 * desktop. The clock is virtual, and monitors, Windows version and message-box answers are set by
 * the tests, so results can be compared exactly. Fixture tests begin with a reset desktop and an
 * initialised system, and end with their windows destroyed before term. The rectangle and path
 * tests need none of this and stand outside the fixture.
 */
#include "os_system.h"

#include "app_state.h"
#include "dl_context.h"
#include "os_window.h"

#include <win32_sim.h>

#include <gtest/gtest.h>

namespace {

class OsSystem : public ::testing::Test {
protected:
    void SetUp() override {
        win32SimResetDesktop();
        win32SimUseVirtualClock(true, 5000);
        system.init();
    }
    void TearDown() override {
        if (system.windowManager()) {
            // A copy of the list, because destroyWindow erases from the original while the loop
            // runs.
            const std::vector<CosWinI*> open = system.windowManager()->windows();
            for (CosWinI* w : open) system.destroyWindow(w);
        }
        system.term();
        win32SimResetDesktop();
        win32SimUseVirtualClock(false);
    }
    CosWinWin32* open(int classIndex, int contextType = kContextNone) {
        return system.createWindow(TEXT("w"), 10, 10, 300, 200, 100, 80, 1600, 1000, 0, contextType,
                                   0, 0, classIndex, 0);
    }
    CosSystemWin32 system;
};

TEST_F(OsSystem, TimeKeepsCountingPastTheTickWrap) {
    // Starts 50 ms short of the highest 32-bit tick, so the 100 ms step crosses the wrap and the
    // raw counter falls to 49.
    win32SimUseVirtualClock(true, 0xFFFFFFFFull - 50);
    CosSystemWin32 fresh;
    const uint64_t before = fresh.getTime();
    win32SimAdvanceMs(100);
    const uint64_t after = fresh.getTime();
    EXPECT_EQ(after - before, 100u);
    EXPECT_GT(after, 0xFFFFFFFFull);
}

TEST_F(OsSystem, PumpWaitsOnlyWhenAsked) {
    const uint64_t t0 = win32SimNowUs();
    EXPECT_EQ(system.pumpMessages(0), 0);
    // The 1000 microseconds are the one Sleep(1) that every pump begins with.
    EXPECT_EQ(win32SimNowUs() - t0, 1000u);
    CosWinWin32* w = open(0);
    // Takes out whatever creating the window left in the queue, so that the last pump has the
    // posted message to find.
    system.pumpMessages(0);
    PostMessageW(w->hwnd, WM_USER, 0, 0);
    // The message has to be posted beforehand: on an empty queue a waiting pump would not return.
    EXPECT_EQ(system.pumpMessages(1), 1);
}

TEST_F(OsSystem, ManagersAndWindowList) {
    // Never initialised, so it has neither a window list nor an event queue.
    CosSystemWin32 bare;
    EXPECT_EQ(bare.addEventConsumer(nullptr), 0);
    EXPECT_EQ(bare.flushEvents(), 0);
    EXPECT_EQ(bare.createWindow(TEXT("x"), 0, 0, 10, 10, 1, 1, 10, 10, 0, 0, 0, 0, 0, 0), nullptr);
    CosWinWin32* w = open(kOsWaveWindowClass);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(system.hasWindow(w), 1);
    EXPECT_EQ(FindWindowW(kOsWindowClassNames[kOsWaveWindowClass], nullptr), w->hwnd);
    // Index 7 is one past the last window class.
    EXPECT_EQ(system.createWindow(TEXT("x"), 0, 0, 10, 10, 1, 1, 10, 10, 0, 0, 0, 0, 7, 0),
              nullptr);
    system.setCurrentWindow(w);
    EXPECT_EQ(system.getCurrentWindow(), w);
    EXPECT_EQ(system.destroyWindow(w), 1);
    // Destroying the current window must also empty the slot, or it would keep a deleted pointer.
    EXPECT_EQ(system.getCurrentWindow(), nullptr);
    EXPECT_EQ(FindWindowW(kOsWindowClassNames[kOsWaveWindowClass], nullptr), nullptr);
}

// At namespace scope because watchSessionEnd takes a plain function pointer, which can carry no
// state of its own.
int sessionEnds = 0;
void countSessionEnd() { ++sessionEnds; }

// The end of the session reaches the program through its hidden window, with no window of
// its own open; a session that goes on after all ends nothing.
TEST_F(OsSystem, SessionEndRunsTheProgramsEndWithoutAQuestion) {
    sessionEnds = 0;
    ASSERT_EQ(system.watchSessionEnd(countSessionEnd), 1);
    HWND hidden = FindWindowW(kOsSessionWindowClass, nullptr);
    ASSERT_NE(hidden, nullptr);
    EXPECT_FALSE(IsWindowVisible(hidden));
    EXPECT_EQ(SendMessageW(hidden, WM_QUERYENDSESSION, 0, 0), TRUE);
    // FALSE says that the session was not ended after all, so the count must stay at 0.
    SendMessageW(hidden, WM_ENDSESSION, FALSE, 0);
    EXPECT_EQ(sessionEnds, 0);
    SendMessageW(hidden, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
    EXPECT_EQ(sessionEnds, 1);
    EXPECT_EQ(system.watchSessionEnd(countSessionEnd), 1);  // still the one window
    system.term();
    EXPECT_FALSE(IsWindow(hidden));
    system.init();
}

TEST_F(OsSystem, ScreenSizeIsTheLargestMonitorNextToThePrimary) {
    // The second monitor begins at x = 1920, exactly where the probe past the primary's right edge
    // looks.
    const RECT two[] = {{0, 0, 1920, 1080}, {1920, 0, 1920 + 2560, 1440}};
    win32SimSetMonitors(two, 2);
    int w = 0, h = 0;
    system.getScreenSize(&w, &h);
    EXPECT_EQ(w, 2560);
    EXPECT_EQ(h, 1440);
}

TEST_F(OsSystem, ShellOpenGoesToTheShell) {
    win32SimClearShellCalls();
    EXPECT_EQ(system.shellOpen(TEXT("Z:\\doc\\help.pdf")), 1);
    auto calls = win32SimShellCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].file, u"Z:\\doc\\help.pdf");
    // shellOpen passes no operation, and the simulation records that as an empty string.
    EXPECT_EQ(calls[0].operation, u"");
    EXPECT_EQ(calls[0].show, SW_SHOWNORMAL);

    // A relative document path is opened under the program folder, not the current one.
    WCHAR saved[kPathUnits];
    // baseFolder is shared by the whole program, so the old value is put back right after the
    // call.
    wcscpy(saved, baseFolder);
    wcscpy(baseFolder, TEXT("Z:\\opt\\kz\\"));
    system.shellOpen(TEXT("document\\help_en.pdf"));
    wcscpy(baseFolder, saved);
    EXPECT_EQ(win32SimShellCalls().back().file, u"Z:\\opt\\kz\\document\\help_en.pdf");
}

TEST_F(OsSystem, WindowGeometryFollowsTheRequestedClientSize) {
    CosWinWin32* w = open(0);
    CosRect client, outer;
    w->getClientRect(&client);
    w->getWindowRect(&outer);
    EXPECT_EQ(client.width(), 300);
    EXPECT_EQ(client.height(), 200);
    // The caption height covers everything above the client area, so the outer height adds it once
    // plus a single frame at the bottom, while the width adds a frame on both sides.
    int caption = 0, frame = 0;
    w->getCaptionHeight(&caption);
    w->getFrameWidth(&frame);
    EXPECT_EQ(outer.width(), 300 + 2 * frame);
    EXPECT_EQ(outer.height(), 200 + caption + frame);
    // The maximum track size is the outer size for the maximum client size.
    EXPECT_EQ(w->maxTrackWidth, 1600 + 2 * frame);
    int sx = 0, sy = 0;
    w->clientToScreen(&sx, &sy, 0, 0);
    EXPECT_EQ(sx, outer.left + frame);
    EXPECT_EQ(sy, outer.top + caption);
    EXPECT_EQ(w->moveTo(outer.left, outer.top), 1);
    EXPECT_EQ(w->setClientWidth(310), 1);
    w->getClientRect(&client);
    EXPECT_EQ(client.width(), 310);
    // The tracking sizes of the window hold for every resize.
    w->setClientSize(20, 20);
    w->getWindowRect(&outer);
    // The minimum of 100 by 80 given in open() is an outer size, unlike the maximum, which is
    // given for the client area and grows by the frame.
    EXPECT_EQ(outer.width(), 100);
    EXPECT_EQ(outer.height(), 80);
    w->setClientSize(5000, 5000);
    w->getWindowRect(&outer);
    EXPECT_EQ(outer.width(), w->maxTrackWidth);
}

TEST_F(OsSystem, WindowsVersionFlags) {
    appFlags = 0;
    open(0);
    EXPECT_EQ(appFlags & 0x30000, 0u);
    win32SimSetWindowsVersion(6, 0);
    open(0);
    EXPECT_EQ(appFlags & 0x30000, 0x20000u);
    win32SimSetWindowsVersion(5, 1);
    open(0);
    // appFlags is not cleared between these windows, so this looks at one bit and leaves aside
    // what the previous window set.
    EXPECT_EQ(appFlags & 0x10000, 0x10000u);
    win32SimSetWindowsVersion(10, 0);
    appFlags = 0;
}

TEST_F(OsSystem, ClassFiveWindowStaysOnTop) {
    CosWinWin32* top = open(kOsTopmostWindowClass);
    CosWinWin32* other = open(0);
    ASSERT_TRUE(top && other);
    // The other window was opened later and would otherwise be in front.
    EXPECT_EQ(win32SimTopLevelWindows().front(), top->hwnd);
    top->setClientSize(200, 100);
    // A resize must not cost the window its place on top.
    EXPECT_EQ(win32SimTopLevelWindows().front(), top->hwnd);
}

TEST_F(OsSystem, ContextTypeSwitches) {
    CosWinWin32* w = open(0, kContextDisplayList);
    ASSERT_NE(w->context, nullptr);
    EXPECT_NE(w->bitmapPrinter, nullptr);
    EXPECT_EQ(dlCurrentContext, w->context);
    // Asking for the type already in use succeeds as well.
    EXPECT_EQ(w->setContextType(kContextDisplayList), 1);
    EXPECT_EQ(w->setContextType(kContextNone), 1);
    EXPECT_EQ(w->context, nullptr);
    // The global pointer has to be cleared along with the context, or it would point to one that
    // is gone.
    EXPECT_EQ(dlCurrentContext, nullptr);
    EXPECT_EQ(w->setContextType(kContextDisplayList), 1);
    EXPECT_NE(w->context, nullptr);
}

TEST_F(OsSystem, MessageBoxAnswers) {
    CosWinWin32* w = open(0);
    // Type 0 has OK, type 1 yes and no, type 2 also cancel. Results depend on the answer: OK 1,
    // yes 2, no 3, cancel 4.
    const struct {
        int type;
        int answer;
        int result;
    } cases[] = {{0, IDOK, 1},  {1, IDYES, 2}, {1, IDNO, 3},
                 {2, IDYES, 2}, {2, IDNO, 3},  {2, IDCANCEL, 4}};
    for (const auto& c : cases) {
        win32SimScriptMessageBox(c.answer);
        EXPECT_EQ(w->messageBox(nullptr, TEXT("text"), c.type), c.result);
    }
    // A null caption is shown as a single space.
    EXPECT_EQ(win32SimLastMessageBox().caption, u" ");
    EXPECT_EQ(win32SimLastMessageBox().text, u"text");
    // An unknown type gives 0, which none of the real answers uses.
    EXPECT_EQ(w->messageBox(TEXT("c"), TEXT("t"), 5), 0);
}

TEST_F(OsSystem, ShowStates) {
    CosWinWin32* w = open(0);
    EXPECT_EQ(w->setShowState(1), 1);
    WINDOWPLACEMENT p = {};
    p.length = sizeof p;
    GetWindowPlacement(w->hwnd, &p);
    EXPECT_EQ(p.showCmd, (UINT)SW_SHOWMAXIMIZED);
    // State 3 is checked by its rectangle, which starts at the left edge and is 1920 wide.
    EXPECT_EQ(w->setShowState(3), 1);
    CosRect outer;
    w->getWindowRect(&outer);
    EXPECT_EQ(outer.left, 0);
    EXPECT_EQ(outer.width(), 1920);
    EXPECT_EQ(w->setShowState(0), 1);
    GetWindowPlacement(w->hwnd, &p);
    EXPECT_EQ(p.showCmd, (UINT)SW_SHOWNORMAL);
}

TEST(OsRect, Operations) {
    CosRect r;
    r.set(0, 0, 4, 10);
    // The width of 4 cannot lose 3 on both sides and collapses to its middle; the height of 10
    // can, and shrinks.
    r.inflate(-3);
    EXPECT_EQ(r.left, 2);
    EXPECT_EQ(r.right, 2);
    EXPECT_EQ(r.top, 3);
    EXPECT_EQ(r.bottom, 7);
    r.setCentred(10, 10, 5, 4);
    EXPECT_EQ(r.left, 8);
    EXPECT_EQ(r.top, 8);
    EXPECT_EQ(r.right, 13);
    CosRect inner;
    // r is now 8,8,13,12, so all four corners of inner lie within it.
    inner.set(9, 9, 10, 10);
    EXPECT_EQ(r.relation(inner), 2);
    CosRect outer;
    outer.set(0, 0, 100, 100);
    EXPECT_EQ(r.relation(outer), 1);
    CosRect apart;
    apart.set(50, 50, 60, 60);
    EXPECT_EQ(r.relation(apart), 0);
    EXPECT_EQ(r.clip(&outer), 1);
    EXPECT_EQ(outer.left, 8);
    // The first clip made outer equal to r, so a second one has nothing left to trim.
    EXPECT_EQ(r.clip(&outer), 0);
}

TEST(OsFolderPath, Cases) {
    // The third case already ends in "\" and still gets another, since a path with a folder part
    // is extended without looking at its last character.
    const struct {
        const char16_t* in;
        const char16_t* out;
    } cases[] = {{u"C:\\a\\b.k3e", u"C:\\a\\b.k3e\\"},
                 {u"C:b.k3e", u"C:"},
                 {u"C:\\a\\", u"C:\\a\\\\"},
                 {u"name", u"name\\"}};
    for (const auto& c : cases) {
        WCHAR path[kPathUnits];
        wcscpy(path, c.in);
        osFolderPath(path);
        // The first three characters of the input name the failing case; they are plain ASCII, so
        // narrowing them loses nothing.
        EXPECT_EQ(std::u16string(path), std::u16string(c.out)) << std::string(c.in, c.in + 3);
    }
}

}  // namespace
