#include "os_event.h"

#include "app_state.h"
#include "os_system.h"
#include "os_window.h"

#include <win32_sim.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Seen {
    int kind;
    int a;
    int b;
    CosWinWin32* window;
};

int collect(const CosEvent* event, void* user) {
    const int32_t* d = event->getData();
    static_cast<std::vector<Seen>*>(user)->push_back(
        {event->getKind(), d ? d[0] : 0,
         d && event->getKind() != kEvButtonDown && event->getKind() != kEvButtonUp &&
                 event->getKind() != kEvButtonDouble && event->getKind() != kEvWheel
             ? d[1]
             : 0,
         event->getWindow()});
    return 0;
}

class OsEvents : public ::testing::Test {
protected:
    void SetUp() override {
        win32SimResetDesktop();
        win32SimUseVirtualClock(true, 1000);
        appFlags = 0;
        system.init();
        system.addEventConsumer(&consumer);
        window = open(0);
        ASSERT_NE(window, nullptr);
        settle();
    }
    void TearDown() override {
        if (system.windowManager()) {
            const std::vector<CosWinI*> open = system.windowManager()->windows();
            for (CosWinI* w : open) system.destroyWindow(w);
        }
        system.term();
        win32SimResetDesktop();
        win32SimUseVirtualClock(false);
        appFlags = 0;
    }
    CosWinWin32* open(int menuType, int classIndex = 0) {
        return system.createWindow(TEXT("test"), 100, 100, 320, 240, 100, 80, 1600, 1000, 0,
                                   kContextNone, 0, menuType, classIndex, 0);
    }
    // Pumps and dispatches what is waiting, then forgets it.
    void settle() {
        system.pumpMessages(0);
        system.dispatchEvents();
        seen.clear();
    }
    std::vector<Seen> run() {
        system.pumpMessages(0);
        system.dispatchEvents();
        std::vector<Seen> out = seen;
        seen.clear();
        return out;
    }
    std::vector<int> kinds(const std::vector<Seen>& events) {
        std::vector<int> out;
        for (const Seen& s : events) out.push_back(s.kind);
        return out;
    }
    void clickAt(int x, int y) {
        win32SimMouseMoveTo(x, y);
        win32SimMouseButton(0, true);
        win32SimMouseButton(0, false);
    }

    CosSystemWin32 system;
    std::vector<Seen> seen;
    CosEventConsumerWin32 consumer{collect, &seen};
    CosWinWin32* window = nullptr;
};

TEST_F(OsEvents, SidedModifierKeysGiveOneEventPerSide) {
    win32SimKey(VK_RCONTROL, true);
    win32SimKey(VK_RCONTROL, false);
    std::vector<Seen> events = run();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, kEvKeyDown);
    EXPECT_EQ(events[0].a, 259);
    EXPECT_EQ(events[1].kind, kEvKeyUp);
    EXPECT_EQ(events[1].a, 259);
    EXPECT_EQ(system.leftRightKnown, 1);
}

TEST_F(OsEvents, GenericModifierKeysSetBothSides) {
    win32SimSetSidedModifiers(false);
    win32SimKey(VK_RCONTROL, true);
    std::vector<Seen> down = run();
    EXPECT_EQ(system.leftRightKnown, 0);
    EXPECT_EQ(system.leftRightTested, 1);
    ASSERT_EQ(down.size(), 2u);
    EXPECT_EQ(down[0].a, 258);
    EXPECT_EQ(down[1].a, 259);
    win32SimKey(VK_RCONTROL, false);
    std::vector<Seen> up = run();
    ASSERT_EQ(up.size(), 2u);
    EXPECT_EQ(up[0].kind, kEvKeyUp);
    EXPECT_EQ(up[1].kind, kEvKeyUp);

    // A generic Shift reading sets both bits.
    win32SimKey(VK_LSHIFT, true);
    run();
    int left = 0, right = 0;
    system.isModifierDown(kModLeftShift, &left);
    system.isModifierDown(kModRightShift, &right);
    EXPECT_EQ(left, 1);
    EXPECT_EQ(right, 1);
    win32SimKey(VK_LSHIFT, false);
}

TEST_F(OsEvents, KeysCarryTheirCodeAndCharacter) {
    const struct {
        int vk;
        bool extended;
        int code;
        int character;
    } cases[] = {
        {'A', false, 65, 97},
        {VK_RETURN, false, 13, 13},
        {VK_RETURN, true, 290, 13},
        {VK_F1, false, 295, 0},
        {VK_NUMPAD0 + 5, false, 284, '5'},
        {VK_OEM_4, false, 91, '['},
        {VK_LEFT, false, 267, 0},
        {VK_BACK, false, 0, 8},
    };
    for (const auto& c : cases) {
        if (c.extended)
            win32SimKeyExtended(c.vk, true);
        else
            win32SimKey(c.vk, true);
        win32SimKey(c.vk, false);
        std::vector<Seen> events = run();
        ASSERT_EQ(events.size(), 2u) << c.vk;
        EXPECT_EQ(events[0].kind, kEvKeyDown);
        EXPECT_EQ(events[0].a, c.code) << c.vk;
        EXPECT_EQ(events[0].b, c.character) << c.vk;
        EXPECT_EQ(events[1].kind, kEvKeyUp);
        MSG msg;
        EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_CHAR, WM_SYSDEADCHAR, PM_NOREMOVE));
    }
    // A key without a code makes no event.
    win32SimKey(VK_CAPITAL, true);
    win32SimKey(VK_CAPITAL, false);
    EXPECT_TRUE(run().empty());
}

// Every stroke is queued before the pump, as when the program was busy: a key's character
// message must not be confused with the messages of the strokes that follow it.
TEST_F(OsEvents, AltChordsKeepEveryStrokeWhenQueuedBeforeThePump) {
    const struct {
        int vk;
        int code;
        int character;
    } cases[] = {
        {VK_F4, 298, 0},  // Alt+F4 is a key and does not close
        {'S', 83, 's'},
    };
    for (const auto& c : cases) {
        win32SimKey(VK_LMENU, true);
        win32SimKey(c.vk, true);
        win32SimKey(c.vk, false);
        win32SimKey(VK_LMENU, false);
        std::vector<Seen> events = run();
        ASSERT_EQ(events.size(), 4u) << c.vk;
        const int leftAlt = kModifierKeyCodes[kModLeftAlt];
        const Seen expected[4] = {{kEvKeyDown, leftAlt, 0, window},
                                  {kEvKeyDown, c.code, c.character, window},
                                  {kEvKeyUp, c.code, 0, window},
                                  {kEvKeyUp, leftAlt, 0, window}};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(events[i].kind, expected[i].kind) << c.vk << " event " << i;
            EXPECT_EQ(events[i].a, expected[i].a) << c.vk << " event " << i;
            EXPECT_EQ(events[i].b, expected[i].b) << c.vk << " event " << i;
        }
        int altDown = 1;
        system.isModifierDown(kModLeftAlt, &altDown);
        EXPECT_EQ(altDown, 0) << c.vk;
        MSG msg;
        EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) << c.vk;
        EXPECT_TRUE(IsWindow(window->hwnd));
        EXPECT_EQ(system.hasWindow(window), 1);
    }
}

TEST_F(OsEvents, CloseBoxQueuesCloseWithoutDestroying) {
    win32SimCloseBox(window->hwnd);
    EXPECT_EQ(kinds(run()), std::vector<int>{kEvClose});
    EXPECT_TRUE(IsWindow(window->hwnd));
}

TEST_F(OsEvents, MenuCommandsAndCheckMarks) {
    CosWinWin32* synth = open(1);
    settle();
    UINT flags = 0;
    ASSERT_TRUE(win32SimMenuItem(synth->hwnd, kMenuViewOption2, nullptr, &flags));
    const bool wasChecked = flags & MF_CHECKED;
    ASSERT_TRUE(win32SimMenuCommand(synth->hwnd, kMenuViewOption2));
    std::vector<Seen> events = run();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, kMenuViewOption2);
    EXPECT_EQ(events[0].window, synth);
    win32SimMenuItem(synth->hwnd, kMenuViewOption2, nullptr, &flags);
    EXPECT_NE((flags & MF_CHECKED) != 0, wasChecked);

    // The dialog-closed kinds and the reserved ones are passed on without an event;
    // commands outside the menu range too.
    for (int passed :
         std::initializer_list<int>{kEvMidiSettingClosed, kMenuReserved47, kMenuWaveFile,
                                    kEvAudioSettingClosed, kMenuReserved55, kEvMenuLast + 3})
        PostMessageW(synth->hwnd, WM_COMMAND, passed, 0);
    EXPECT_TRUE(run().empty());
    postWindowEvent(&system, synth, kEvMidiSettingClosed);
    EXPECT_EQ(kinds(run()), std::vector<int>{kEvMidiSettingClosed});

    // Group A items grey out; a greyed item cannot be picked.
    synth->enableMenuGroupA(0);
    EXPECT_FALSE(win32SimMenuCommand(synth->hwnd, kMenuOpenPatch));
    synth->enableMenuGroupA(1);
    EXPECT_TRUE(win32SimMenuCommand(synth->hwnd, kMenuOpenPatch));
    EXPECT_EQ(kinds(run()), std::vector<int>{kMenuOpenPatch});
    // Index 2 is the fourth view option, which no menu holds.
    EXPECT_EQ(synth->checkMenuItem(2, 1), 0);
    EXPECT_EQ(synth->checkMenuItem(0, 1), 1);
}

TEST_F(OsEvents, MouseButtonsWheelAndCursor) {
    RECT client;
    GetClientRect(window->hwnd, &client);
    POINT inside = {10, 10};
    ClientToScreen(window->hwnd, &inside);
    win32SimMouseMoveTo(inside.x, inside.y);
    win32SimMouseButton(2, true);
    win32SimMouseButton(2, false);
    win32SimMouseWheel(-120);
    win32SimMouseWheel(240);
    std::vector<Seen> events = run();
    ASSERT_EQ(kinds(events),
              (std::vector<int>{kEvCursor, kEvButtonDown, kEvButtonUp, kEvWheel, kEvWheel}));
    EXPECT_EQ(events[0].a, inside.x);
    EXPECT_EQ(events[0].b, inside.y);
    EXPECT_EQ(events[1].a, 2);
    EXPECT_EQ(events[3].a, -1);
    EXPECT_EQ(events[4].a, 1);
}

TEST_F(OsEvents, DoubleClickCountsAsAPressSoCaptureIsReleased) {
    POINT p = {20, 20};
    ClientToScreen(window->hwnd, &p);
    win32SimMouseMoveTo(p.x, p.y);
    win32SimMouseButton(0, true);
    win32SimMouseButton(0, false);
    win32SimAdvanceMs(100);
    win32SimMouseButton(0, true);  // within the double-click time: a double click
    win32SimMouseButton(0, false);
    std::vector<Seen> events = run();
    EXPECT_EQ(kinds(events), (std::vector<int>{kEvCursor, kEvButtonDown, kEvButtonUp,
                                               kEvButtonDouble, kEvButtonUp}));
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(window->buttonsHeld, 0);
    // The count did not go negative: the next press captures and its release frees.
    win32SimAdvanceMs(1000);
    win32SimMouseButton(0, true);
    run();
    EXPECT_EQ(GetCapture(), window->hwnd);
    win32SimMouseButton(0, false);
    run();
    EXPECT_EQ(GetCapture(), nullptr);
    // A stray release does not push the count below 0.
    PostMessageW(window->hwnd, WM_LBUTTONUP, 0, 0);
    run();
    EXPECT_EQ(window->buttonsHeld, 0);
}

TEST_F(OsEvents, SizeMoveActivateAndPaint) {
    window->setClientSize(400, 300);
    window->moveTo(50, 60);
    std::vector<int> k = kinds(run());
    EXPECT_NE(std::find(k.begin(), k.end(), kEvResize), k.end());
    EXPECT_NE(std::find(k.begin(), k.end(), kEvMove), k.end());
    // Same size again: nothing moves or resizes.
    EXPECT_EQ(window->setClientSize(400, 300), 1);
    EXPECT_TRUE(run().empty());

    CosWinWin32* second = open(0);
    std::vector<Seen> events = run();
    bool firstDeactivated = false, secondActivated = false;
    for (const Seen& s : events) {
        firstDeactivated = firstDeactivated || (s.kind == kEvDeactivate && s.window == window);
        secondActivated = secondActivated || (s.kind == kEvActivate && s.window == second);
    }
    EXPECT_TRUE(firstDeactivated);
    EXPECT_TRUE(secondActivated);

    InvalidateRect(window->hwnd, nullptr, FALSE);
    EXPECT_EQ(kinds(run()), std::vector<int>{kEvPaint});
    EXPECT_TRUE(run().empty());  // validated by the paint
}

TEST_F(OsEvents, BulkTransferDropsEverythingAndFlushKeepsWindowState) {
    POINT p = {30, 30};
    ClientToScreen(window->hwnd, &p);
    appFlags |= kAppBulkTransfer;
    win32SimMouseMoveTo(p.x, p.y);
    win32SimKey('B', true);
    win32SimCloseBox(window->hwnd);
    run();
    EXPECT_EQ(system.eventManager()->count(), 0u);

    // A backlog left in the queue when the transfer ends: the flush keeps cursor and paint.
    win32SimMouseMoveTo(p.x + 1, p.y);
    win32SimMouseButton(0, true);
    win32SimMouseButton(0, false);
    win32SimKey('C', true);
    InvalidateRect(window->hwnd, nullptr, FALSE);
    appFlags &= ~kAppBulkTransfer;
    EXPECT_EQ(system.flushEvents(), 1);
    system.dispatchEvents();
    EXPECT_EQ(kinds(seen), (std::vector<int>{kEvCursor, kEvPaint}));
}

TEST_F(OsEvents, DispatchTellsWhetherNobodyHandled) {
    EXPECT_EQ(system.dispatchEvents(), 0);  // nothing to dispatch
    postWindowEvent(&system, window, kEvPaint);
    EXPECT_EQ(system.dispatchEvents(), 1);  // dispatched, nobody handled
    CosEventConsumerWin32 handler([](const CosEvent*, void*) { return 1; }, nullptr);
    system.addEventConsumer(&handler);
    postWindowEvent(&system, window, kEvPaint);
    EXPECT_EQ(system.dispatchEvents(), 0);
}

TEST_F(OsEvents, DestroyedWindowLosesItsQueuedEvents) {
    CosWinWin32* second = open(0);
    run();
    postWindowEvent(&system, second, kEvPaint);
    postWindowEvent(&system, window, kEvPaint);
    EXPECT_EQ(system.destroyWindow(second), 1);
    EXPECT_EQ(system.destroyWindow(second), 0);
    system.dispatchEvents();
    ASSERT_FALSE(seen.empty());
    for (const Seen& s : seen) EXPECT_EQ(s.window, window);
}

}  // namespace
