/*
 * These tests drive the application windows against a simulated Win32, with time, message boxes,
 * printing and shell calls scripted or read back through the win32Sim functions. Two tests check
 * the key and menu tables directly; the rest build on a fixture that opens an editor session and
 * closes it afterwards. Input enters either as system events handed to appOnSystemEvent, which
 * updates the window's record and fills its queue, or as ids pushed straight into a queue. The
 * tests then drain the queue, or run the window's loop routine and look at the slots, requests,
 * settings and simulator. The exit tests at the end run the loop in a child process, because there
 * the loop ends the program.
 */
#include "app_events.h"
#include "app_main.h"
#include "app_windows.h"
#include "patch_file.h"
#include "user_settings.h"

#include "app_state.h"
#include "lang_strings.h"
#include "mem.h"
#include "os_event.h"
#include "os_language.h"
#include "os_sound.h"
#include "os_system.h"
#include "os_window.h"

#include "testing/editor_session_testing.h"

#include <gtest/gtest.h>
#include <win32_sim.h>

#include <stdio.h>
#include <stdlib.h>

#include <algorithm>

#include <string>
#include <vector>

namespace {

// The table is checked at both ends of its runs and just outside them, since a wrong bound shows
// there first. Inside a run the offset is constant: 65 to 90 give 97 to 122, which adds 32, and
// 279 to 288 give 150 to 159, which subtracts 129. An id of 0 means that the key has no event.
TEST(AppKeyTable, EdgesOfEveryRun) {
    struct Case {
        int code;
        uint16_t id;
    };
    const Case cases[] = {
        {-2, 0},    {-1, 171},  {0, 223},   {1, 219},   {2, 222},   {3, 0},     {12, 0},
        {13, 220},  {27, 218},  {32, 221},  {33, 0},    {39, 228},  {44, 227},  {45, 230},
        {46, 226},  {47, 232},  {48, 48},   {57, 57},   {58, 0},    {59, 225},  {60, 0},
        {61, 234},  {64, 0},    {65, 97},   {90, 122},  {91, 235},  {92, 233},  {93, 236},
        {94, 0},    {96, 229},  {97, 0},    {255, 0},   {256, 217}, {257, 216}, {258, 212},
        {259, 215}, {260, 213}, {261, 214}, {262, 172}, {263, 173}, {264, 211}, {265, 0},
        {266, 0},   {267, 137}, {268, 139}, {269, 140}, {270, 138}, {271, 0},   {272, 165},
        {273, 166}, {274, 224}, {275, 167}, {276, 170}, {277, 168}, {278, 169}, {279, 150},
        {288, 159}, {289, 199}, {290, 163}, {291, 164}, {292, 162}, {293, 160}, {294, 161},
        {295, 300}, {306, 311}, {307, 0},   {318, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(appKeyId(c.code), c.id) << "key code " << c.code;
}

// A routed kind arrives as kind + 979, so 21 gives 1000 and 56 gives 1035. The zeros matter as
// much: 35 would compute to 1014, but it lies in a gap and must yield no event.
TEST(AppMenuTable, RoutedKindsAndTheRest) {
    struct Case {
        int kind;
        uint16_t id;
    };
    const Case cases[] = {
        {20, 0},    {21, 1000}, {26, 1005}, {34, 1013}, {35, 0},    {37, 0},    {41, 0},
        {42, 0},    {43, 1022}, {44, 1023}, {45, 0},    {46, 1025}, {47, 1026}, {48, 0},
        {49, 1028}, {50, 1029}, {51, 0},    {53, 0},    {54, 1033}, {56, 1035}, {57, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(appMenuEventId(c.kind), c.id) << "kind " << c.kind;
}

// A popped queue entry in a form that gtest can compare and print, so that a whole sequence of
// events is checked in one expectation.
struct Ev {
    uint16_t id, arg;
    uint8_t ch;
    bool operator==(const Ev& o) const { return id == o.id && arg == o.arg && ch == o.ch; }
};
// The cast makes ch print as a number; as a uint8_t it would be written as a raw character, and 0
// would be invisible in a failure message.
std::ostream& operator<<(std::ostream& os, const Ev& e) {
    return os << "{" << e.id << "," << e.arg << "," << (int)e.ch << "}";
}

class AppWindowsTest : public editor_testing::EditorSession {
protected:
    // A failed assertion inside openSession only leaves that function, so the wrapper is needed to
    // stop here as well. The modified mark starts cleared; a test that wants the question about
    // unsaved changes has to set it.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(openSession());
        patchModified = 0;
    }
    void TearDown() override { closeSession(); }
    // A window of the synthesizer's slot, as its open routine would make it.
    sWin* openSynthRecord() {
        AppWindowSlot& s = appWindows.synth;
        s.queue = (EvQue*)memCalloc(sizeof(EvQue), "EvQue");
        // The height comes before the position and the width: this is a client area 400 wide and
        // 300 high at 40, 50, limited to between 100 x 100 and 1600 x 1000.
        s.win = appCreateWindow(TEXT("SYN"), 300, 40, 50, 400, 100, 100, 1600, 1000,
                                kContextDisplayList, 1, 1, 0);
        return s.win;
    }
    static CosWinWin32* os(sWin* w) { return static_cast<CosWinWin32*>(w->window); }
    // Fills in the target window, which is why the tests build their events with a null one. The
    // call goes directly to the handler, so nothing waits for a message pump and the result can be
    // read at once.
    void deliver(sWin* w, CosEvent&& event) {
        event.window = os(w);
        appOnSystemEvent(&event, nullptr);
    }
    void deliver(sWin* w, int kind) { deliver(w, CosEvent(kind, 0, nullptr)); }
    // Pops until the id is 0, the answer of an empty queue. The queue is therefore empty
    // afterwards, and a call whose result is ignored serves to discard earlier events.
    std::vector<Ev> drain(AppWindowSlot& s) {
        std::vector<Ev> out;
        for (;;) {
            uint16_t arg = 0;
            uint8_t ch = 0;
            uint16_t id = evQuePop(s.queue, &arg, &ch);
            if (!id) return out;
            out.push_back({id, arg, ch});
        }
    }
};

// The record and the window must point at each other, because an event carries only the window and
// the record is found through its user data.
TEST_F(AppWindowsTest, CreatedRecordOwnsItsWindow) {
    sWin* w = openSynthRecord();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ((sWin*)w->window->getUserData(), w);
    EXPECT_EQ(std::u16string(w->title), u"SYN");
    EXPECT_EQ(w->clientW, 400);
    EXPECT_EQ(w->clientH, 300);
    // The cursor starts at the middle of the window as requested: 40 + 400 / 2 = 240 and 50 + 300
    // / 2 = 200. The first real move is measured from there.
    EXPECT_EQ(w->cursorX, 40 + 200);
    EXPECT_EQ(w->cursorY, 50 + 150);
    EXPECT_EQ(w->tracking, 1);
    // The class index counts from 0 while the class names count from 1, so index 1 registers as
    // WindowClass2.
    EXPECT_EQ(FindWindowW(TEXT("WindowClass2"), TEXT("SYN")), os(w)->hwnd);

    // The caption is composed from the title kept in the record, not from the previous caption.
    // That is why a null document name brings back the plain "SYN" below.
    appSetWindowTitle(TEXT("Bass *"), w);
    WCHAR caption[128];
    GetWindowTextW(os(w)->hwnd, caption, 128);
    EXPECT_EQ(std::u16string(caption), u"SYN - Bass *");
    appSetWindowTitle(nullptr, w);
    GetWindowTextW(os(w)->hwnd, caption, 128);
    EXPECT_EQ(std::u16string(caption), u"SYN");

    // A class the system object does not have leaves nothing behind.
    EXPECT_EQ(appCreateWindow(TEXT("x"), 10, 0, 0, 10, 1, 1, 20, 20, 3, 0, 9, 0), nullptr);
    // Only the window opened at the start may remain; the failed creation must not add one to the
    // window manager's list.
    EXPECT_EQ(sys->windowManager()->windows().size(), 1u);
}

TEST_F(AppWindowsTest, MouseEventsAndTheBulkTransfer) {
    sWin* w = openSynthRecord();
    int sx = 0, sy = 0;
    w->window->clientToScreen(&sx, &sy, 0, 0);
    // Cursor events carry screen coordinates, while the queue reports client ones: adding the
    // client origin here makes 70 and 9 come out, as one event for each axis.
    deliver(w, CosEventCursor(0, nullptr, sx + 70, sy + 9));
    deliver(w, CosEventButton(kEvButtonDown, 0, nullptr, 0));
    deliver(w, CosEventButton(kEvButtonDown, 0, nullptr, 2));
    EXPECT_EQ(w->buttons, kWinButtonLeft | kWinButtonRight);
    deliver(w, CosEventButton(kEvButtonUp, 0, nullptr, 0));
    deliver(w, CosEventButton(kEvButtonDouble, 0, nullptr, 1));
    deliver(w, CosEventWheel(0, nullptr, 1));
    deliver(w, CosEventWheel(0, nullptr, 0));
    deliver(w, CosEventWheel(0, nullptr, -1));
    // For buttons the argument tells the action: 1 is down, 0 is up and 2 is a double click.
    // Button numbers 0, 1 and 2 are left, middle and right, whose ids are 1, 3 and 2. For the
    // wheel only a positive step counts as away, so both 0 and -1 give id 7.
    EXPECT_EQ(drain(appWindows.synth), (std::vector<Ev>{{4, 70, 0},
                                                        {5, 9, 0},
                                                        {1, 1, 0},
                                                        {2, 1, 0},
                                                        {1, 0, 0},
                                                        {3, 2, 0},
                                                        {6, 1, 0},
                                                        {7, 1, 0},
                                                        {7, 1, 0}}));
    // The left button was released, and the double click of the middle one sets no held bit, so
    // only the right button remains.
    EXPECT_EQ(w->buttons, kWinButtonRight);
    // The first move is taken against the starting position: 70 - 240 = -170, although one value
    // is a client coordinate and the other came from the requested screen position.
    EXPECT_EQ(w->deltaX, 70 - (40 + 200));
    EXPECT_EQ(w->prevY, 50 + 150);

    // Clicks during a bulk transfer reach no window; keys still do.
    appFlags |= kAppBulkTransfer;
    // The click must vanish while the key is queued, so exactly one event is expected. The flag is
    // cleared before the check so that it doesn't affect the steps that follow.
    deliver(w, CosEventButton(kEvButtonDown, 0, nullptr, 0));
    deliver(w, CosEventKey(kEvKeyDown, 0, nullptr, 65, 'a'));
    appFlags &= ~kAppBulkTransfer;
    EXPECT_EQ(drain(appWindows.synth), (std::vector<Ev>{{97, 1, 'a'}}));

    // Moves are reported only while the window tracks the cursor.
    deliver(w, kEvDeactivate);
    // Losing the focus queues events of its own, which have to go before an empty queue can prove
    // that the move was ignored.
    drain(appWindows.synth);
    deliver(w, CosEventCursor(0, nullptr, sx + 1, sy + 1));
    EXPECT_TRUE(drain(appWindows.synth).empty());
    deliver(w, kEvActivate);
    // Activation resets the stored cursor to 0, so the move to 1, 1 differs on both axes and
    // yields two events.
    EXPECT_EQ(w->cursorX, 0);
    deliver(w, CosEventCursor(0, nullptr, sx + 1, sy + 1));
    EXPECT_EQ(drain(appWindows.synth).size(), 2u);
}

TEST_F(AppWindowsTest, ModifiersAreReleasedWhenTheFocusGoes) {
    sWin* w = openSynthRecord();
    deliver(w, CosEventKey(kEvKeyDown, 0, nullptr, 259, 0));
    // One control key sets the whole group of control bits (0x30 | 0x80), not a bit for its own
    // side. The same holds for shift: 256 goes down below, and releasing 257, the other shift
    // code, clears both shift bits.
    EXPECT_EQ(w->modifiers, kWinModControl);
    deliver(w, CosEventKey(kEvKeyDown, 0, nullptr, 256, 0));
    deliver(w, CosEventKey(kEvKeyDown, 0, nullptr, 260, 0));
    deliver(w, CosEventKey(kEvKeyDown, 0, nullptr, 262, 0));
    EXPECT_EQ(w->modifiers, kWinModControl | kWinModShift | kWinModAlt | kWinModSeventh);
    deliver(w, CosEventKey(kEvKeyUp, 0, nullptr, 257, 0));
    EXPECT_EQ(w->modifiers, kWinModControl | kWinModAlt | kWinModSeventh);
    deliver(w, CosEventKey(kEvKeyDown, 0, nullptr, 271, 0));  // print screen: no id
    drain(appWindows.synth);
    deliver(w, kEvDeactivate);
    // The focus loss releases all six ids of key codes 256 to 261, whether or not the key was
    // down; 257 for instance was already up. Code 262 gets no release event, yet its bit is
    // cleared with the others. Without this, a key let go over another program would stay held
    // here.
    EXPECT_EQ(drain(appWindows.synth),
              (std::vector<Ev>{
                  {212, 0, 0}, {215, 0, 0}, {217, 0, 0}, {216, 0, 0}, {213, 0, 0}, {214, 0, 0}}));
    EXPECT_EQ(w->modifiers, 0u);
    EXPECT_EQ(w->tracking, 0);
}

TEST_F(AppWindowsTest, PaintGeometryAndWindowKinds) {
    sWin* w = openSynthRecord();
    deliver(w, kEvPaint);
    deliver(w, kEvPaint);
    // Two paints give one event: the first raises paintPending, and further paints are swallowed
    // until it is cleared. The test clears it by hand in place of the window's loop.
    EXPECT_EQ(drain(appWindows.synth), (std::vector<Ev>{{18, 1, 0}}));
    w->paintPending = 0;
    deliver(w, kEvPaint);
    EXPECT_EQ(drain(appWindows.synth).size(), 1u);

    os(w)->setClientSize(500, 350);
    deliver(w, kEvResize);
    deliver(w, kEvMove);
    deliver(w, kEvClose);
    EXPECT_EQ(drain(appWindows.synth), (std::vector<Ev>{{19, 1, 0}, {24, 1, 0}, {23, 1, 0}}));
    EXPECT_EQ(w->clientW, 500);
    EXPECT_EQ(w->clientX, 0);
    CosRect outer;
    w->window->getWindowRect(&outer);
    // The frame fields follow the outer rectangle, borders included, whereas clientW holds the
    // inner 500.
    EXPECT_EQ(w->frameW, outer.width());
    EXPECT_EQ(w->frameX, outer.left);

    // Minimised: no resize until it is restored.
    w->window->setShowState(2);
    drain(appWindows.synth);
    deliver(w, kEvResize);
    deliver(w, kEvMove);
    EXPECT_TRUE(drain(appWindows.synth).empty());
    w->window->setShowState(0);
    deliver(w, kEvResize);
    EXPECT_EQ(drain(appWindows.synth), (std::vector<Ev>{{19, 1, 0}}));

    // Menu commands and view options.
    appFlags = kAppViewOptions;
    deliver(w, kMenuExit);
    deliver(w, kMenuViewOption2);
    deliver(w, kMenuViewOption4);
    deliver(w, 6);  // no event of its own
    EXPECT_EQ(drain(appWindows.synth), (std::vector<Ev>{{1013, 1, 0}, {1017, 1, 0}, {1019, 1, 0}}));
    // With the whole group set at first, commands 2 and 4 each switch their own bit off and leave
    // options 1 and 3 standing. The flags change on delivery, before any loop has taken the
    // events.
    EXPECT_EQ(appFlags, (uint32_t)(kAppViewOption1 | kAppViewOption3));
}

TEST_F(AppWindowsTest, EventsNobodyOwnsAreConsumed) {
    sWin* w = openSynthRecord();
    // Three events without a destination follow: a kind beyond the routed ones, an event with no
    // window, and one for a window that has no record. Each must answer 1, meaning consumed,
    // without touching a record.
    CosEvent outside(59, 0, os(w));
    EXPECT_EQ(appOnSystemEvent(&outside, nullptr), 1);
    CosEvent none(kEvClose, 0, nullptr);
    EXPECT_EQ(appOnSystemEvent(&none, nullptr), 1);
    CosWinWin32* foreign =
        sys->createWindow(TEXT("f"), 0, 0, 100, 100, 1, 1, 200, 200, 0, 0, 0, 0, 0, 1);
    CosEvent unowned(kEvClose, 0, foreign);
    EXPECT_EQ(appOnSystemEvent(&unowned, nullptr), 1);
    // No slot holds this window, so closing the slots would not remove it.
    sys->destroyWindow(foreign);
    // With no sink the event is dropped before it reaches the queue, although the queue itself
    // exists.
    w->sink = nullptr;
    deliver(w, kEvClose);
    EXPECT_TRUE(drain(appWindows.synth).empty());
}

TEST_F(AppWindowsTest, HelpOpensTheDocumentUnderTheProgramFolder) {
    appSetBaseFolder();
    sWin* w = openSynthRecord();
    // Forgets earlier shell calls, so that the count of one below belongs to this command alone.
    win32SimClearShellCalls();
    deliver(w, kMenuHelpDocument);
    auto calls = win32SimShellCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].file, std::u16string(baseFolder) + u"document\\ORVA_SYNTHESIZER_TIMBRELUX_" +
                                 std::u16string(languageCode()) + u".pdf");
    // Without this check the path comparison would also pass with an empty base folder on both
    // sides.
    EXPECT_NE(baseFolder[0], 0);
}

// Unlike the deliver helper, this test goes the whole way: the simulator posts messages,
// pumpMessages turns them into system events and dispatchEvents hands those to the handler. Two
// windows are open to show that each event lands in the queue of its own window.
TEST_F(AppWindowsTest, RealInputReachesTheWindowUnderIt) {
    sWin* w = openSynthRecord();
    AppWindowSlot& other = appWindows.system;
    other.queue = (EvQue*)memCalloc(sizeof(EvQue), "EvQue");
    other.win = appCreateWindow(TEXT("SYS"), 100, 900, 600, 200, 10, 10, 500, 500,
                                kContextDisplayList, 0, 0, 0);
    ASSERT_TRUE(win32SimMenuCommand(os(w)->hwnd, kMenuSavePatch));
    win32SimCloseBox(os(other.win)->hwnd);
    sys->pumpMessages(0);
    sys->dispatchEvents();
    bool saved = false, closed = false;
    // Other events may be queued besides the expected one, so the loops search for the id instead
    // of comparing the whole sequence.
    for (const Ev& e : drain(appWindows.synth)) saved |= e.id == 1006;
    for (const Ev& e : drain(other)) closed |= e.id == 23;
    EXPECT_TRUE(saved);
    EXPECT_TRUE(closed);
}

// Messages prefer the navigator, then the action list, then the synthesizer window. Dialogs skip
// the action list: they go over the navigator or else the synthesizer window. The windows are
// opened in the order that makes each step of both choices visible.
TEST_F(AppWindowsTest, BoxesAppearOverTheRightWindow) {
    EXPECT_EQ(appDialogParent(), nullptr);
    EXPECT_EQ(appMessageBox(5, 0), 0);  // no action-list window: nobody sees it
    sWin* synth = openSynthRecord();
    EXPECT_EQ(appMessageParent(), synth);
    alistWindowOpen();
    ASSERT_NE(appWindows.alist.win, nullptr);
    EXPECT_EQ(appMessageParent(), appWindows.alist.win);
    EXPECT_EQ(appDialogParent(), synth);
    win32SimScriptMessageBox(IDYES);
    // The answers are the program's own codes, not the Windows ones: Yes comes back as 2 and OK as
    // 1, while 0 stands for a box that was not shown.
    EXPECT_EQ(appMessageBox(5, 1), 2);
    EXPECT_EQ(win32SimLastMessageBox().owner, os(appWindows.alist.win)->hwnd);
    naviWindowOpen();
    EXPECT_EQ(appMessageParent(), appWindows.navi.win);
    EXPECT_EQ(appDialogParent(), appWindows.navi.win);
    win32SimScriptMessageBox(IDOK);
    EXPECT_EQ(appMessageBox(5, 0), 1);
    EXPECT_EQ(win32SimLastMessageBox().owner, os(appWindows.navi.win)->hwnd);
}

TEST_F(AppWindowsTest, WindowsOpenWithTheirClassesAndPlaces) {
    titleWindowOpen();
    ASSERT_NE(appWindows.title.win, nullptr);
    EXPECT_NE(FindWindowW(TEXT("WindowClass1"), TEXT("ORVA SYNTHESIZER TIMBRELUX")), nullptr);
    EXPECT_EQ(appWindows.title.win->clientW, 493);
    titleWindowOpen();  // idempotent
    EXPECT_EQ(sys->windowManager()->windows().size(), 1u);

    // Closing the title window early opens the synthesizer window at once.
    win32SimCloseBox(os(appWindows.title.win)->hwnd);
    titleWindowLoop();
    EXPECT_EQ(appWindows.title.win, nullptr);
    ASSERT_NE(appWindows.synth.win, nullptr);
    EXPECT_EQ(FindWindowW(TEXT("WindowClass2"), TEXT("ORVA SYNTHESIZER TIMBRELUX")),
              os(appWindows.synth.win)->hwnd);
    EXPECT_EQ(appWindows.synth.win->clientW, 1011);

    sWin* s = appWindows.synth.win;
    synthWindowLoop();  // takes the first resize and move into the record
    int frame = 0, menu = 0;
    s->window->getFrameWidth(&frame);
    s->window->getMenuHeight(&menu);
    alistWindowOpen();
    CosRect outer;
    appWindows.alist.win->window->getWindowRect(&outer);
    // The action list sits against the right edge of the synthesizer window: the client width plus
    // a border on both sides gives the outer width. Its top is lowered by the menu height. The
    // loop above has to run first, because the sum uses the frame position kept in the record.
    EXPECT_EQ(outer.left, s->frameX + s->clientW + 2 * frame);
    EXPECT_EQ(outer.top, s->frameY + menu);
    // Its caption names the new list it holds.
    EXPECT_EQ(FindWindowW(TEXT("WindowClass4"), nullptr), os(appWindows.alist.win)->hwnd);
    WCHAR caption[128] = {};
    GetWindowTextW(os(appWindows.alist.win)->hwnd, caption, 128);
    // rfind with position 0 can only match at the very start, so this tests the prefix and leaves
    // the list's own name open.
    EXPECT_EQ(std::u16string(caption).rfind(u"ACTION LIST - ", 0), 0u);

    // The system and setting windows come and go with their menu commands.
    evQuePush(appWindows.synth.queue, 1022, 1, 0);
    evQuePush(appWindows.synth.queue, 1023, 1, 0);
    synthWindowLoop();
    EXPECT_NE(appWindows.system.win, nullptr);
    EXPECT_NE(appWindows.setting.win, nullptr);
    EXPECT_EQ(appWindows.system.win->window->getUserData(), (intptr_t)appWindows.system.win);
    evQuePush(appWindows.synth.queue, 1022, 1, 0);
    synthWindowLoop();
    systemWindowLoop();
    EXPECT_EQ(appWindows.system.win, nullptr);
    EXPECT_NE(appWindows.setting.win, nullptr);
}

TEST_F(AppWindowsTest, TheSynthesizerWindowComesBackWhereItWasLeft) {
    synthWindowOpen();
    sWin* s = appWindows.synth.win;
    ASSERT_NE(s, nullptr);
    s->window->moveTo(120, 80);
    s->window->setClientSize(800, 600);
    // The loop stores the new placement in the settings, as the checks before the close show.
    // Closing straight after the move would skip this step.
    synthWindowLoop();
    EXPECT_EQ(userSettings.defaultPlacement, 0);
    CosRect before;
    s->window->getWindowRect(&before);
    EXPECT_EQ(userSettings.windowRect[0], before.left);
    EXPECT_EQ(userSettings.windowRect[3], before.bottom);

    synthWindowClose();
    synthWindowOpen();
    CosRect after;
    appWindows.synth.win->window->getWindowRect(&after);
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.top, before.top);
    EXPECT_EQ(after.width(), before.width());
    EXPECT_EQ(after.height(), before.height());
}

TEST_F(AppWindowsTest, TitleHandsOverWhenItsAnimationEnds) {
    titleWindowOpen();
    titleWindowLoop();
    EXPECT_NE(appWindows.title.win, nullptr);
    // The clock is simulated, so the test passes 8001 ms without waiting. The loop run before this
    // shows that the title stays while its time has not passed.
    win32SimAdvanceMs(8001);
    titleWindowLoop();
    EXPECT_EQ(appWindows.title.win, nullptr);
    EXPECT_NE(appWindows.synth.win, nullptr);
}

// A close request is kept, not lost, while a bulk transfer runs: the window survives the first
// loop, and the same request closes it once the flag is clear. Only then does the request return
// to 0.
TEST_F(AppWindowsTest, NavigatorStaysWhileTheInstrumentSends) {
    naviWindowOpen();
    appRequests.naviCloseRequest = 1;
    appFlags |= kAppBulkTransfer;
    naviWindowLoop();
    EXPECT_NE(appWindows.navi.win, nullptr);
    appFlags &= ~kAppBulkTransfer;
    win32SimAdvanceMs(5000);
    naviWindowLoop();
    EXPECT_EQ(appWindows.navi.win, nullptr);
    EXPECT_EQ(appRequests.naviCloseRequest, 0);
}

TEST_F(AppWindowsTest, RequestsAreCarriedOutByTheLoops) {
    synthWindowOpen();
    sWin* synth = appWindows.synth.win;
    synth->window->setClientSize(700, 500);
    alistWindowOpen();
    // Both loops run once to take the events that opening and resizing left behind, so the steps
    // below start from settled windows.
    synthWindowLoop();
    alistWindowLoop();

    // An abandoned transfer is told once, over the synthesizer window.
    transferTimedOut = 1;
    win32SimScriptMessageBox(IDOK);
    synthWindowLoop();
    EXPECT_EQ(transferTimedOut, 0);
    EXPECT_EQ(win32SimLastMessageBox().owner, os(synth)->hwnd);
    EXPECT_EQ(win32SimLastMessageBox().text, std::u16string(getString(53)));

    // Nothing to print as text: said over the action-list window.
    evQuePush(appWindows.synth.queue, 1012, 1, 0);
    synthWindowLoop();
    win32SimScriptMessageBox(IDOK);
    alistWindowLoop();
    EXPECT_EQ(appRequests.alistPrintTextRequest, 0);
    EXPECT_EQ(win32SimLastMessageBox().owner, os(appWindows.alist.win)->hwnd);
    EXPECT_EQ(win32SimLastMessageBox().text, std::u16string(getString(63)));

    // The synthesizer window prints at its design size, then returns to its own.
    win32SimClearPrintJobs();
    win32SimScriptPrintDialog(true);
    evQuePush(appWindows.synth.queue, 1010, 1, 0);
    synthWindowLoop();
    auto jobs = win32SimPrintJobs();
    ASSERT_EQ(jobs.size(), 1u);
    ASSERT_FALSE(jobs[0].pages.empty());
    ASSERT_FALSE(jobs[0].pages[0].images.empty());
    // The printer may turn the picture to fit the page.
    const auto& image = jobs[0].pages[0].images[0];
    // The window is 700 x 500 at this point, yet the picture must measure 1011 x 837. Comparing
    // the larger and the smaller side accepts either orientation, and the zero fixedViewWidth
    // below shows that the print size was taken back.
    EXPECT_EQ(std::max(image.sourceWidth, image.sourceHeight), 1011);
    EXPECT_EQ(std::min(image.sourceWidth, image.sourceHeight), 837);
    EXPECT_EQ(os(synth)->fixedViewWidth, 0);
    EXPECT_EQ(appRequests.synthPrintRequest, 0);

    // The action list's close tells the synthesizer screen through command 10.
    commandQueue->count = 0;
    win32SimCloseBox(os(appWindows.alist.win)->hwnd);
    alistWindowLoop();
    EXPECT_EQ(appWindows.alist.win, nullptr);
    WemQueCmd cmd = {};
    ASSERT_EQ(wemQuePop(commandQueue, &cmd), 1);
    EXPECT_EQ(cmd.id, 10);
    EXPECT_EQ(cmd.a, 0);
}

TEST_F(AppWindowsTest, StartupSoundComesFromTheProgramFolder) {
    CosSoundI* sound = appPlayStartupSound();
    ASSERT_NE(sound, nullptr);
    auto calls = win32SimSoundCalls();
    ASSERT_FALSE(calls.empty());
    // The sound path joins the base folder with a forward slash, unlike the help document's path,
    // and the looping flag must be absent.
    EXPECT_EQ(calls.back().sound, std::u16string(baseFolder) + u"/resource/ORVA_StartUp.wav");
    EXPECT_EQ(calls.back().flags & SND_LOOP, 0u);
    delete sound;
}

// The end of the program, seen from a handler that runs as it exits.
int leakLines = 0;
// Installed as the memory module's output hook; it counts the lines and ignores their text.
void countLeak(const char*) { ++leakLines; }

// A box of our own first, so that a question asked later shows as the last box.
void markBoxes() {
    win32SimScriptMessageBox(IDOK);
    MessageBoxW(nullptr, TEXT("start"), nullptr, MB_OK);
    memSetOutputHook(countLeak);
}
// Runs as an exit handler and writes to stderr, because that is the stream an exit test matches
// its pattern against. Each UTF-16 unit is narrowed to a char, so only ASCII text comes through
// unchanged.
void reportLastBox() {
    std::u16string t = win32SimLastMessageBox().text;
    fprintf(stderr, "box:[%s] leaks:%d\n", std::string(t.begin(), t.end()).c_str(), leakLines);
}

// The grey state must both show and act: the flag appears on the item, and the simulator refuses
// its command until the group is enabled again.
TEST_F(AppWindowsTest, RecordingGreysTheFileItemsOfTheSynthesizerMenu) {
    synthWindowOpen();
    ASSERT_NE(appWindows.synth.win, nullptr);
    const HWND synth = hwndOf(appWindows.synth);
    std::u16string text;
    UINT flags = 0;
    ASSERT_TRUE(win32SimMenuItem(synth, kMenuOpenPatch, &text, &flags));
    EXPECT_EQ(flags & MF_GRAYED, 0u);
    appEnableSynthMenuGroupA(0);
    ASSERT_TRUE(win32SimMenuItem(synth, kMenuOpenPatch, &text, &flags));
    EXPECT_EQ(flags & MF_GRAYED, (UINT)MF_GRAYED);
    EXPECT_FALSE(win32SimMenuCommand(synth, kMenuOpenPatch));
    appEnableSynthMenuGroupA(1);
    ASSERT_TRUE(win32SimMenuItem(synth, kMenuOpenPatch, &text, &flags));
    EXPECT_EQ(flags & MF_GRAYED, 0u);
}

// The exit command leaves at once even with a modified patch. The last box is still the "start"
// one from markBoxes, which proves that no question was asked.
TEST_F(AppWindowsTest, ExitCommandEndsWithoutAQuestion) {
    synthWindowOpen();
    patchModified = 1;
    evQuePush(appWindows.synth.queue, 1013, 1, 0);
    EXPECT_EXIT(
        {
            markBoxes();
            atexit(reportLastBox);
            synthWindowLoop();
        },
        ::testing::ExitedWithCode(0), "box:\\[start\\] leaks:0");
}

// The first case closes a modified patch and answers No: the question names the document and the
// program still ends. The second raises a close request with nothing modified and must ask
// nothing. Each block runs in its own child process, so neither its exit nor its patchModified
// reaches the other.
TEST_F(AppWindowsTest, ClosingWithAModifiedPatchAsksFirst) {
    synthWindowOpen();
    wcscpy(documentTitle, TEXT("Lead"));
    EXPECT_EXIT(
        {
            patchModified = 1;
            markBoxes();
            win32SimScriptMessageBox(IDNO);
            atexit(reportLastBox);
            evQuePush(appWindows.synth.queue, kWinEvClose, 1, 0);
            synthWindowLoop();
        },
        ::testing::ExitedWithCode(0), "box:\\[.*\"Lead\".*\\] leaks:0");
    EXPECT_EXIT(
        {
            patchModified = 0;
            markBoxes();
            atexit(reportLastBox);
            appRequests.synthCloseRequest = 1;
            synthWindowLoop();
        },
        ::testing::ExitedWithCode(0), "box:\\[start\\] leaks:0");
}

}  // namespace
