// The X11 desktop against a real display: runs only where one is (DISPLAY), forcing the
// X11 path in this test program with KZ_WIN32_X11=1; skipped otherwise.
#include <windows.h>
#include <win32_sim.h>

#include "win32_desktop.h"

#include <gtest/gtest.h>  // before Xlib, whose None and Bool macros it would trip on

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <stdlib.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Holds the messages pumpUntil took off the queue, oldest first. A message sent straight to the
// window procedure, such as the WM_PAINT from UpdateWindow, does not show up here. Pointers handed
// out by seen() point into this vector, so a later pump or clear() can leave them dangling.
std::vector<MSG> gSeen;

// Gives the tests a picture with known colours: red on the left, blue on the right. Everything
// else goes to DefWindowProcW, and the close box test relies on that, because the default answer
// to WM_CLOSE is to destroy the window.
LRESULT CALLBACK paintProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT c;
        GetClientRect(hwnd, &c);
        HBRUSH red = CreateSolidBrush(RGB(200, 30, 40)), blue = CreateSolidBrush(RGB(20, 60, 220));
        // Right and bottom edges are exclusive in a RECT, so the halves meet at c.right / 2
        // without gap or overlap. An odd width gives the spare column to blue: 301 splits into 0
        // to 149 and 150 to 300.
        RECT left = {0, 0, c.right / 2, c.bottom}, right = {c.right / 2, 0, c.right, c.bottom};
        FillRect(dc, &left, red);
        FillRect(dc, &right, blue);
        DeleteObject(red);
        DeleteObject(blue);
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

class X11DesktopTest : public ::testing::Test {
protected:
    // A skip in here keeps the test body from running, but TearDown still runs, which is why it
    // has to cope with a display that was never opened.
    void SetUp() override {
        const char* display = getenv("DISPLAY");
        if (!display || !*display) GTEST_SKIP() << "no display";
        setenv("KZ_WIN32_X11", "1", 1);  // before the stand-in's first look at the display
        dpy_ = XOpenDisplay(nullptr);
        if (!dpy_) GTEST_SKIP() << "the display does not open";
        if (!win32SimX11Active()) GTEST_SKIP() << "the display has no visual the desktop takes";
        gSeen.clear();
        WNDCLASSW wc = {};
        wc.lpfnWndProc = paintProc;
        wc.lpszClassName = u"KzX11Test";
        // The result is ignored, so a class that is still registered from an earlier test does no
        // harm.
        RegisterClassW(&wc);
    }
    void TearDown() override {
        win32SimResetDesktop();
        if (dpy_) XCloseDisplay(dpy_);
    }

    // The rectangle is the outer one, caption included, so the client area is smaller and starts
    // further down than 100, 80. UpdateWindow paints before this returns, so the window's pixels
    // can be read without pumping first.
    HWND shown(LPCWSTR title, DWORD style = WS_OVERLAPPED | WS_SYSMENU) {
        HWND h = CreateWindowExW(0, u"KzX11Test", title, style, 100, 80, 300, 200, nullptr, nullptr,
                                 nullptr, nullptr);
        ShowWindow(h, SW_SHOW);
        UpdateWindow(h);
        return h;
    }

    // Runs the message loop (as the program's would) until the condition holds.
    bool pumpUntil(const std::function<bool()>& done, int ms = 3000) {
        // Only the sleeps are counted, so ms is a lower bound on the real wait: 3000 means at most
        // 600 rounds of 5 ms plus the time spent on messages. The condition is checked after the
        // queue has been drained.
        for (int t = 0; t < ms; t += 5) {
            MSG m;
            while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
                gSeen.push_back(m);
                TranslateMessage(&m);
                DispatchMessageW(&m);
            }
            // Waits until the server has handled the test's own requests, so that the condition
            // sees their effect. False keeps any events queued on this connection.
            XSync(dpy_, False);
            if (done()) return true;
            usleep(5000);
        }
        return false;
    }

    // Finds the oldest match. When nothing matches, *out is left as it was.
    bool seen(UINT message, const MSG** out = nullptr) {
        for (const MSG& m : gSeen)
            if (m.message == message) {
                if (out) *out = &m;
                return true;
            }
        return false;
    }

    // Returns the raw bytes of a property, or an empty string when it is absent or cannot be read.
    // Callers waiting for a title can therefore simply compare and try again.
    std::string property(Window w, const char* name) {
        Atom type;
        int format;
        unsigned long count, after;
        unsigned char* data = nullptr;
        // The length of 1024 is in 32-bit units, which allows up to 4096 bytes.
        if (XGetWindowProperty(dpy_, w, XInternAtom(dpy_, name, False), 0, 1024, False,
                               AnyPropertyType, &type, &format, &count, &after, &data) != Success ||
            !data)
            return "";
        // The count is in items of the property's format, which equals bytes only for 8-bit data
        // such as the titles read here.
        std::string s(reinterpret_cast<char*>(data), count);
        XFree(data);
        return s;
    }

    // Gives -1 when the window's attributes cannot be read, which the tests take to mean that the
    // window is gone. That differs from IsUnmapped, which is 0 and means a hidden window that
    // still exists.
    int mapState(Window w) {
        XWindowAttributes a;
        return XGetWindowAttributes(dpy_, w, &a) ? a.map_state : -1;
    }

    // Works on its own copy of the event, so the caller can send the same one again. The server
    // passes it to the clients that selected the mask on this window; with an empty mask it goes
    // to the client that created the window.
    void send(Window w, XEvent e, long mask) {
        e.xany.display = dpy_;
        e.xany.window = w;
        XSendEvent(dpy_, w, False, mask, &e);
        XFlush(dpy_);
    }

    // Serves for MotionNotify as well, because the members set here lie at the same places in the
    // motion event. Its is_hint shares the place of button, so button 0 makes an ordinary motion
    // and not a hint.
    XEvent button(int type, unsigned b, int x, int y) {
        XEvent e = {};
        e.type = type;
        e.xbutton.button = b;
        e.xbutton.x = x;
        e.xbutton.y = y;
        e.xbutton.same_screen = True;
        return e;
    }

    // The keycode is looked up in the server's own keyboard map, so the desktop has to turn it
    // back into the same keysym. No modifiers are set.
    XEvent key(int type, KeySym sym) {
        XEvent e = {};
        e.type = type;
        e.xkey.keycode = XKeysymToKeycode(dpy_, sym);
        e.xkey.same_screen = True;
        return e;
    }

    // The test's own connection, apart from the one the desktop uses. It stays null when SetUp
    // skips before opening it.
    Display* dpy_ = nullptr;
};

TEST_F(X11DesktopTest, TheXWindowShowsThePictureTitleAndPlaceOfTheWindow) {
    HWND h = shown(u"Pegel \u00FC \u266A");
    const Window xw = win32SimX11Window(h);
    ASSERT_NE(xw, 0u);
    std::vector<uint32_t> want;
    int width = 0, height = 0;
    ASSERT_TRUE(win32SimWindowPixels(h, &want, &width, &height));
    ASSERT_GT(width, 10);
    // 200, 30 and 40 are C8, 1E and 28 in hex. The pixels hold red in the high byte, the reverse
    // of a COLORREF. Index 5 is on the top row, well inside the red half of a window about 300
    // wide.
    ASSERT_EQ(want[5], 0xC81E28u);  // the picture is what the procedure painted
    // Reading an image of a window not yet viewable is an X error that ends the program.
    ASSERT_TRUE(pumpUntil([&] { return mapState(xw) == IsViewable; }));

    std::vector<uint32_t> got;
    // The desktop draws over its own connection, so the picture may arrive late; each round reads
    // the whole image again. The last attempt stays in got for the failure message.
    ASSERT_TRUE(pumpUntil([&] {
        XImage* image = XGetImage(dpy_, xw, 0, 0, width, height, AllPlanes, ZPixmap);
        if (!image) return false;
        got.assign(want.size(), 0);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) got[y * width + x] = XGetPixel(image, x, y) & 0xFFFFFF;
        XDestroyImage(image);
        return got == want;
    })) << "first pixel "
        << std::hex << (got.empty() ? 0 : got[0]);

    // Placed at the client rectangle (no window manager moves it here).
    RECT client;
    GetClientRect(h, &client);
    POINT origin = {0, 0};
    ClientToScreen(h, &origin);
    int rx = 0, ry = 0;
    Window child;
    // Maps the X window's top left corner to the root window. It must equal the client origin and
    // not the outer corner, since the X window covers just the client area.
    XTranslateCoordinates(dpy_, xw, DefaultRootWindow(dpy_), 0, 0, &rx, &ry, &child);
    EXPECT_EQ(rx, origin.x);
    EXPECT_EQ(ry, origin.y);
    EXPECT_EQ(client.right, width);
    // This property is UTF-8, so U+00FC becomes C3 BC and U+266A becomes E2 99 AA. The older
    // WM_NAME below is Latin-1: the first character fits as FC, the second has no code there and
    // turns into a question mark.
    EXPECT_EQ(property(xw, "_NET_WM_NAME"), "Pegel \xC3\xBC \xE2\x99\xAA");
    EXPECT_EQ(property(xw, "WM_NAME"), "Pegel \xFC ?");

    // The desktop's requests go on a connection of its own: the server may take the test's
    // first, so each change is waited for.
    SetWindowTextW(h, u"Renamed");
    ShowWindow(h, SW_HIDE);
    EXPECT_TRUE(pumpUntil([&] { return property(xw, "_NET_WM_NAME") == "Renamed"; }));
    EXPECT_TRUE(pumpUntil([&] { return mapState(xw) == IsUnmapped; }));
    // The same X window has to come back: hiding unmaps it but does not destroy it, so xw is still
    // valid here.
    ShowWindow(h, SW_SHOW);
    EXPECT_TRUE(pumpUntil([&] { return mapState(xw) == IsViewable; }));
    DestroyWindow(h);
    EXPECT_TRUE(pumpUntil([&] { return mapState(xw) == -1; }));  // gone with its window
}

TEST_F(X11DesktopTest, PointerKeysAndCloseBoxFromTheDisplayArriveAsMessages) {
    HWND h = shown(u"Input");
    const Window xw = win32SimX11Window(h);
    ASSERT_NE(xw, 0u);
    ASSERT_TRUE(pumpUntil([&] { return mapState(xw) == IsViewable; }));
    POINT origin = {0, 0};
    ClientToScreen(h, &origin);

    // One event to send and the message it must turn into. The event is a function so that it is
    // built just before it is sent.
    struct Case {
        const char* what;
        std::function<XEvent()> event;
        long mask;
        UINT message;
        WPARAM wParam;  // compared when not ~0
        LPARAM lParam;  // compared when not -1
    };
    // The rows depend on their order. The right and middle buttons are pressed and never released,
    // so the wheel row expects both of their flags, 0x02 and 0x10, below a high word of 120. The
    // left button is released again and must not appear. Moving or removing a button row changes
    // that expected value.
    const Case cases[] = {
        {"motion",
         [&] {
             XEvent e = button(MotionNotify, 0, 30, 40);
             return e;
         },
         PointerMotionMask, WM_MOUSEMOVE, ~WPARAM{0}, MAKELPARAM(30, 40)},
        {"left down", [&] { return button(ButtonPress, 1, 10, 12); }, ButtonPressMask,
         WM_LBUTTONDOWN, ~WPARAM{0}, MAKELPARAM(10, 12)},
        {"left up", [&] { return button(ButtonRelease, 1, 10, 12); }, ButtonReleaseMask,
         WM_LBUTTONUP, ~WPARAM{0}, MAKELPARAM(10, 12)},
        {"right down", [&] { return button(ButtonPress, 3, 11, 13); }, ButtonPressMask,
         WM_RBUTTONDOWN, ~WPARAM{0}, MAKELPARAM(11, 13)},
        {"middle down", [&] { return button(ButtonPress, 2, 11, 13); }, ButtonPressMask,
         WM_MBUTTONDOWN, ~WPARAM{0}, -1},
        {"wheel up", [&] { return button(ButtonPress, 4, 11, 13); }, ButtonPressMask, WM_MOUSEWHEEL,
         MAKEWPARAM(MK_RBUTTON | MK_MBUTTON, WHEEL_DELTA), -1},
        {"F5", [&] { return key(KeyPress, XK_F5); }, KeyPressMask, WM_KEYDOWN, VK_F1 + 4, -1},
        {"F5 up", [&] { return key(KeyRelease, XK_F5); }, KeyReleaseMask, WM_KEYUP, VK_F1 + 4, -1},
        {"Home", [&] { return key(KeyPress, XK_Home); }, KeyPressMask, WM_KEYDOWN, VK_HOME, -1},
    };
    for (const Case& c : cases) {
        // Clearing first keeps a row from matching an earlier one's message: F5 and Home both wait
        // for WM_KEYDOWN. After the loop only the messages since Home was sent remain, which the
        // extended key check below needs.
        gSeen.clear();
        send(xw, c.event(), c.mask);
        const MSG* m = nullptr;
        ASSERT_TRUE(pumpUntil([&] { return seen(c.message, &m); })) << c.what;
        EXPECT_EQ(m->hwnd, h) << c.what;
        if (c.wParam != ~WPARAM{0}) {
            EXPECT_EQ(m->wParam, c.wParam) << c.what;
        }
        if (c.lParam != -1) {
            EXPECT_EQ(m->lParam, c.lParam) << c.what;
        }
    }
    POINT cursor;
    GetCursorPos(&cursor);
    // The wheel row was the last one with a position, at 11, 13 in the client area; the key rows
    // leave the cursor alone.
    EXPECT_EQ(cursor.x, origin.x + 11);  // screen coordinates of the last pointer event
    EXPECT_EQ(cursor.y, origin.y + 13);
    const MSG* home = nullptr;
    ASSERT_TRUE(seen(WM_KEYDOWN, &home));
    EXPECT_TRUE(home->lParam & (1 << 24)) << "Home off the keypad is an extended key";

    // The window manager's close box closes the window as the caption's would.
    XEvent close = {};
    close.type = ClientMessage;
    close.xclient.message_type = XInternAtom(dpy_, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    // The protocol asked for travels as an atom in the first data item. The message is sent with
    // an empty mask, so it reaches the client that owns the window whatever events that client
    // selected.
    close.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy_, "WM_DELETE_WINDOW", False));
    send(xw, close, NoEventMask);
    EXPECT_TRUE(pumpUntil([&] { return !IsWindow(h); }));
    EXPECT_TRUE(pumpUntil([&] { return mapState(xw) == -1; }));
}

TEST_F(X11DesktopTest, FocusFromTheDisplayActivatesAndDeactivatesAsAClickWould) {
    HWND a = shown(u"A");
    HWND b = shown(u"B");
    // The window shown last is active, so the focus event for the first one has a visible effect.
    ASSERT_EQ(GetActiveWindow(), b);
    const Window xa = win32SimX11Window(a);
    ASSERT_TRUE(pumpUntil([&] { return mapState(xa) == IsViewable; }));
    gSeen.clear();
    XEvent in = {};
    in.type = FocusIn;
    // Normal and nonlinear describe a plain move of the focus between unrelated windows, as
    // opposed to one caused by a grab.
    in.xfocus.mode = NotifyNormal;
    in.xfocus.detail = NotifyNonlinear;
    send(xa, in, FocusChangeMask);
    ASSERT_TRUE(pumpUntil([&] { return GetActiveWindow() == a; }));
    EXPECT_EQ(GetFocus(), a);

    // The focus goes to another program: nothing of ours stays active.
    XSetInputFocus(dpy_, PointerRoot, RevertToPointerRoot, CurrentTime);
    XEvent out = in;
    out.type = FocusOut;
    send(xa, out, FocusChangeMask);
    EXPECT_TRUE(pumpUntil([&] { return GetActiveWindow() == nullptr; }));
    // A window disabled under a modal loop is not activated by the focus.
    EnableWindow(a, FALSE);
    send(xa, in, FocusChangeMask);
    // Nothing is supposed to happen, so there is no condition to wait for. The pump runs for about
    // 100 ms to give a wrong activation time to show up, and its result is ignored.
    pumpUntil([] { return false; }, 100);
    EXPECT_EQ(GetActiveWindow(), nullptr);
}

// A click on one of the box's buttons, sent from a timer inside the box's own loop.
Display* gClickDisplay = nullptr;
// The id of the button to click. It is a global because a timer procedure has no parameter for the
// caller's own data.
int gClickButton = 0;
// The timer keeps firing until the box, its button and a viewable X window are all there; until
// then each tick returns and the next one tries again.
void CALLBACK clickInBox(HWND, UINT, UINT_PTR id, DWORD) {
    HWND box = FindWindowW(u"KzX11MessageBox", nullptr);
    HWND button = box ? GetDlgItem(box, gClickButton) : nullptr;
    const Window xw = box ? win32SimX11Window(box) : 0;
    XWindowAttributes a;
    if (!button || !xw || !XGetWindowAttributes(gClickDisplay, xw, &a) || a.map_state != IsViewable)
        return;
    // Stopped before the click, so each box gets exactly one.
    KillTimer(nullptr, id);
    RECT r;
    GetWindowRect(button, &r);
    POINT p = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    // The event goes to the box's X window, whose coordinates are those of the box's client area,
    // so the button's centre is converted from the screen to the box and not to the button.
    ScreenToClient(box, &p);
    // Both halves are needed, since a push button reports its click on the release.
    for (int type : {ButtonPress, ButtonRelease}) {
        XEvent e = {};
        e.type = type;
        e.xbutton.display = gClickDisplay;
        e.xbutton.window = xw;
        e.xbutton.button = 1;
        e.xbutton.x = p.x;
        e.xbutton.y = p.y;
        XSendEvent(gClickDisplay, xw, False,
                   type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &e);
    }
    // The requests would otherwise wait in this connection's buffer while the box's loop keeps
    // running.
    XFlush(gClickDisplay);
}

TEST_F(X11DesktopTest, AMessageBoxOnTheDisplayReturnsTheButtonTheUserClicks) {
    HWND owner = shown(u"Owner");
    gClickDisplay = dpy_;
    // Takes the middle, the last and the first button, so an answer that was always the default
    // would fail.
    for (int answer : {IDNO, IDCANCEL, IDYES}) {
        gClickButton = answer;
        // A timer without a window is dispatched by whichever loop is running, here the one inside
        // MessageBoxW, which does not return until the click arrives.
        ASSERT_NE(SetTimer(nullptr, 0, 20, clickInBox), 0u);
        EXPECT_EQ(MessageBoxW(owner, u"Save the changes?\nThey are lost otherwise.", u"Editor",
                              MB_YESNOCANCEL),
                  answer);
        EXPECT_EQ(FindWindowW(u"KzX11MessageBox", nullptr), nullptr);
        EXPECT_TRUE(IsWindowEnabled(owner));
    }
    EXPECT_EQ(win32SimLastMessageBox().text, u"Save the changes?\nThey are lost otherwise.");
    // A scripted answer still comes first, and shows nothing.
    win32SimScriptMessageBox(IDOK);
    // No timer is set for this box, so nothing would click it if it were shown.
    EXPECT_EQ(MessageBoxW(owner, u"Done", u"Editor", MB_OKCANCEL), IDOK);
    // The three clicked boxes had no script either, and they must not be counted.
    EXPECT_EQ(win32SimUnscriptedCount(), 0);
}

TEST_F(X11DesktopTest, ADisplayThatGoesAwayLeavesTheHeadlessDesktop) {
    HWND h = shown(u"Lost");
    const Window xw = win32SimX11Window(h);
    ASSERT_NE(xw, 0u);
    ASSERT_TRUE(pumpUntil([&] { return mapState(xw) == IsViewable; }));
    XKillClient(dpy_, xw);  // the server drops the stand-in's connection
    XSync(dpy_, False);
    // The desktop notices the loss while messages are pumped, so this has to be waited for.
    ASSERT_TRUE(pumpUntil([&] { return !win32SimX11Active(); }));
    EXPECT_EQ(win32SimX11Window(h), 0u);
    // The program goes on: its window, messages and dialogs work as on the headless desktop.
    EXPECT_TRUE(IsWindow(h));
    InvalidateRect(h, nullptr, FALSE);
    UpdateWindow(h);
    std::vector<uint32_t> px;
    int w = 0, hh = 0;
    ASSERT_TRUE(win32SimWindowPixels(h, &px, &w, &hh));
    EXPECT_EQ(px[0], 0xC81E28u);
    // No answer is scripted for the next box, so strictness is lifted for that one call and then
    // restored.
    win32SimSetStrictDialogs(false);
    EXPECT_EQ(MessageBoxW(h, u"Gone?", u"Editor", MB_YESNO), IDNO);  // the headless answer
    win32SimSetStrictDialogs(true);
    EXPECT_TRUE(DestroyWindow(h));
}

// Needs no display, as the mapping is called directly with a keysym; that is why it stands outside
// the fixture.
TEST(X11KeyMap, KeysymsBecomeTheVirtualKeysOfTheSameKeys) {
    const struct {
        unsigned long sym;
        // 0 means that the key has no virtual key.
        int vk;
        // Tells apart keys that share a code: Home in the cursor block is extended and Home on the
        // keypad is not, while for Return it is the keypad's key that is extended.
        bool extended;
    } cases[] = {
        {XK_a, 'A', false},
        {XK_Z, 'Z', false},
        {XK_0, '0', false},
        {XK_9, '9', false},
        {XK_F1, VK_F1, false},
        {XK_F12, VK_F1 + 11, false},
        {XK_Left, VK_LEFT, true},
        {XK_Next, VK_NEXT, true},
        {XK_Insert, VK_INSERT, true},
        {XK_Delete, VK_DELETE, true},
        {XK_BackSpace, VK_BACK, false},
        {XK_ISO_Left_Tab, VK_TAB, false},
        {XK_Return, VK_RETURN, false},
        {XK_KP_Enter, VK_RETURN, true},
        {XK_Escape, VK_ESCAPE, false},
        {XK_space, VK_SPACE, false},
        {XK_Shift_R, VK_RSHIFT, false},
        {XK_Control_R, VK_RCONTROL, false},
        {XK_Alt_L, VK_LMENU, false},
        {XK_KP_0, VK_NUMPAD0, false},
        {XK_KP_9, VK_NUMPAD9, false},
        {XK_KP_Home, VK_HOME, false},
        {XK_KP_Divide, VK_DIVIDE, true},
        {XK_KP_Decimal, VK_DECIMAL, false},
        {XK_semicolon, VK_OEM_1, false},
        // Keys the platform has no code for here stay unmapped.
        {XK_F13, 0, false},
        {XK_udiaeresis, 0, false},
        {0, 0, false},
    };
    for (const auto& c : cases) {
        // Starts from the opposite of the expected value, so the check fails if the function
        // leaves the flag unwritten, even for an unmapped key.
        bool extended = !c.extended;
        EXPECT_EQ(win32X11KeyToVk(c.sym, &extended), c.vk) << std::hex << c.sym;
        EXPECT_EQ(extended, c.extended) << std::hex << c.sym;
    }
}

TEST(X11Desktop, TestProgramsStayHeadlessUnlessForced) {
    // The fixture's SetUp sets this variable for the whole process, so this test is also skipped
    // when a fixture test got that far earlier in the same run.
    if (getenv("KZ_WIN32_X11")) GTEST_SKIP() << "forced on";
    EXPECT_FALSE(win32SimX11Active());  // KZ_TEST_TMP is set for every test program
}

}  // namespace
