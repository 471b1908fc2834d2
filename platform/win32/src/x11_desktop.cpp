// The X11 desktop: with a display, each visible top-level window is an X window that shows
// its client picture (the window manager draws the frame and caption), and the user's
// pointer, keys, close box and focus come back through the same input path as the test
// control's. A display that refuses us, goes away or closes a window leaves the headless
// desktop, which is always there underneath.
#include "win32_desktop.h"
#include "win32_handles.h"
#include "win32_text.h"

#include <commctrl.h>
#include <win32_sim.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <map>
#include <set>

namespace {

// What the X server was last told about one top-level window. win32X11Sync compares it with the
// desktop's state and sends only the differences.
struct XWin {
    Window window = 0;
    bool mapped = false;    // what we asked for
    bool viewable = false;  // as the server last told us
    // The picture must be sent again. Painting, exposure, mapping and resizing set it, and
    // flushPictures clears it once the window is viewable.
    bool dirty = false;
    RECT placed = {};  // client rectangle (screen) the X window has
    std::u16string title;
    // Tells "no title sent yet" from an empty title, so an empty one is still sent once.
    bool titled = false;
    // The published values are 0 to 3, so -1 makes the first sync write the property.
    int publishedState = -1;  // the state property other programs read
};

struct X11 {
    int state = 0;  // 0 not tried yet, 1 on the display, -1 headless
    Display* dpy = nullptr;
    Visual* visual = nullptr;
    Window root = 0;
    GC gc = nullptr;
    Atom wmProtocols = 0, wmDelete = 0, netWmName = 0, utf8String = 0, motifHints = 0;
    // Other programs of ours find a window by these, and ask things of it by a client message.
    Atom kzClass = 0, kzState = 0, kzRequest = 0, netActiveWindow = 0;
    // displayGone clears this map from inside an Xlib call, so references into it may dangle
    // afterwards. Check live() or look the window up again after such calls.
    std::map<HWND, XWin> windows;
    std::set<HWND> lost;  // closed by the server: they stay headless
    // Set on FocusOut and settled after the queued events are handled, so focus passing between
    // two of our windows does not deactivate the desktop.
    bool pendingDeactivate = false;
    HWND pressed = nullptr;  // the control the left button went down on
    DWORD thread = 0;        // the UI thread: Xlib and this state are used from it only
};

X11& x() {
    static X11* s = new X11;  // never destroyed: windows may outlive static destruction
    return *s;
}

bool hostIsLsbFirst() {
    const uint32_t probe = 1;
    return *reinterpret_cast<const unsigned char*>(&probe) == 1;
}

// Xlib's default error handler ends the process. This one lets a failed request pass and the
// program go on.
int quietError(Display*, XErrorEvent*) { return 0; }  // a window the server already dropped
// When this returns, Xlib calls the exit handler set in connect, which is displayGone, instead of
// ending the process.
int quietIoError(Display*) { return 0; }

// Can run inside any Xlib call that finds the connection broken, which is why callers test live()
// again after such calls.
void displayGone(Display*, void*) {
    X11& s = x();
    if (s.state > 0) fprintf(stderr, "win32 desktop: the X display went away; going on headless\n");
    // The connection is dead: Xlib must not be called on it again.
    s.state = -1;
    s.windows.clear();
}

// put sends 0x00RRGGBB pixels of 32 bits without converting them, so the visual must have these
// exact masks and depth 24 must be stored in 32 bits.
bool usableVisual(Display* d, int screen) {
    Visual* v = DefaultVisual(d, screen);
    if (DefaultDepth(d, screen) != 24 || v->c_class != TrueColor || v->red_mask != 0xFF0000 ||
        v->green_mask != 0xFF00 || v->blue_mask != 0xFF)
        return false;
    int count = 0;
    XPixmapFormatValues* formats = XListPixmapFormats(d, &count);
    bool ok = false;
    for (int i = 0; i < count; ++i)
        if (formats[i].depth == 24) ok = formats[i].bits_per_pixel == 32;
    if (formats) XFree(formats);
    return ok;
}

// Tries the display once and remembers the outcome, so later calls cost nothing and a failed
// attempt is not repeated.
bool connect() {
    X11& s = x();
    if (s.state) return s.state > 0;
    // Set before the checks, so each early return below leaves the program headless for good.
    s.state = -1;
    if (getenv("KZ_WIN32_HEADLESS")) return false;
    const char* force = getenv("KZ_WIN32_X11");
    // With KZ_TEST_TMP set, the display is used only if KZ_WIN32_X11 is exactly "1", so tests open
    // no windows by default.
    if (getenv("KZ_TEST_TMP") && !(force && strcmp(force, "1") == 0)) return false;
    const char* name = getenv("DISPLAY");
    if (!name || !*name) return false;
    XSetErrorHandler(quietError);
    XSetIOErrorHandler(quietIoError);
    Display* d = XOpenDisplay(nullptr);
    if (!d) return false;
    const int screen = DefaultScreen(d);
    if (!usableVisual(d, screen)) {
        fprintf(stderr,
                "win32 desktop: the display has no 24-bit true-colour visual; staying headless\n");
        XCloseDisplay(d);
        return false;
    }
    // This handler belongs to one display, so unlike the two above it can be set only after
    // opening.
    XSetIOErrorExitHandler(d, displayGone, nullptr);
    s.dpy = d;
    s.visual = DefaultVisual(d, screen);
    s.root = RootWindow(d, screen);
    s.gc = DefaultGC(d, screen);
    s.wmProtocols = XInternAtom(d, "WM_PROTOCOLS", False);
    s.wmDelete = XInternAtom(d, "WM_DELETE_WINDOW", False);
    s.netWmName = XInternAtom(d, "_NET_WM_NAME", False);
    s.utf8String = XInternAtom(d, "UTF8_STRING", False);
    s.motifHints = XInternAtom(d, "_MOTIF_WM_HINTS", False);
    s.kzClass = XInternAtom(d, "_KZ_WIN32_CLASS", False);
    s.kzState = XInternAtom(d, "_KZ_WIN32_STATE", False);
    s.kzRequest = XInternAtom(d, "_KZ_WIN32_REQUEST", False);
    s.netActiveWindow = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
    // The first thread to connect owns the display. On other threads live() is false, which keeps
    // them out of Xlib.
    s.thread = win32CurrentThreadId();
    s.state = 1;
    return true;
}

// True only on the UI thread with a working connection. It does not try to connect.
bool live() { return x().state > 0 && x().thread == win32CurrentThreadId(); }

// Only WS_CHILD rules a window out, so owned popups and dialogs count as top-level. Null and
// unknown handles give null.
Win32WindowState* topLevelState(HWND hwnd) {
    Win32WindowState* w = hwnd ? win32WindowState(hwnd) : nullptr;
    return w && !(w->style & WS_CHILD) ? w : nullptr;
}

// Null means the X window is not ours, which also covers the case where nothing has the focus.
HWND windowOf(Window window) {
    for (const auto& [h, xw] : x().windows)
        if (xw.window == window) return h;
    return nullptr;
}

void setTitle(XWin& xw, const std::u16string& title) {
    X11& s = x();
    std::string utf8;
    win32Utf16ToUtf8(title, &utf8);
    XChangeProperty(s.dpy, xw.window, s.netWmName, s.utf8String, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(utf8.data()),
                    static_cast<int>(utf8.size()));
    // WM_NAME is Latin-1; anything past it shows as '?' to managers that read only that.
    std::string latin;
    // One byte per UTF-16 unit: 0xE9 is kept, while a character stored as a surrogate pair becomes
    // two '?'.
    for (char16_t c : title) latin += c < 0x100 ? static_cast<char>(c) : '?';
    XStoreName(s.dpy, xw.window, latin.c_str());
    xw.title = title;
    xw.titled = true;
}

// Tells the window manager the wanted place and size. It must be called again whenever the client
// rectangle changes.
void setSizeHints(Window window, const Win32WindowState* w, const RECT& c) {
    XSizeHints* hints = XAllocSizeHints();
    if (!hints) return;
    hints->flags = USPosition | PPosition | USSize | PSize | PWinGravity;
    hints->x = c.left;
    hints->y = c.top;
    // X refuses a width or height of zero, so an empty client area becomes one pixel.
    hints->width = std::max<int>(1, c.right - c.left);
    hints->height = std::max<int>(1, c.bottom - c.top);
    hints->win_gravity = StaticGravity;  // our coordinates are the client's, not the frame's
    // Without a sizing border, the minimum and maximum are both set to the current size, which
    // asks the window manager not to resize it.
    if (!(w->style & WS_THICKFRAME)) {
        hints->flags |= PMinSize | PMaxSize;
        hints->min_width = hints->max_width = hints->width;
        hints->min_height = hints->max_height = hints->height;
    }
    XSetWMNormalHints(x().dpy, window, hints);
    XFree(hints);
}

// Creates the X window and its properties but does not show it. win32X11Sync maps it afterwards,
// so the window manager finds the hints in place when it first sees the window.
void create(HWND hwnd, Win32WindowState* w, XWin& xw, const RECT& c) {
    X11& s = x();
    XSetWindowAttributes a = {};
    a.background_pixel = 0xF0F0F0;
    a.event_mask = ExposureMask | StructureNotifyMask | PointerMotionMask | ButtonPressMask |
                   ButtonReleaseMask | KeyPressMask | KeyReleaseMask | FocusChangeMask;
    // Keeps the old picture at the top left during a resize, until the new one is sent.
    a.bit_gravity = NorthWestGravity;
    xw.window = XCreateWindow(s.dpy, s.root, c.left, c.top, std::max<int>(1, c.right - c.left),
                              std::max<int>(1, c.bottom - c.top), 0, 24, InputOutput, s.visual,
                              CWBackPixel | CWEventMask | CWBitGravity, &a);
    // Recorded at once, so the sync that called this finds no difference and sends no move.
    xw.placed = c;
    // Asks for a message when the user closes the window. Without it a window manager would
    // typically cut the whole connection.
    XSetWMProtocols(s.dpy, xw.window, &s.wmDelete, 1);
    setSizeHints(xw.window, w, c);
    Win32WindowInfo info;
    win32WindowGetInfo(hwnd, &info);
    std::string cls = "Kz";
    win32Utf16ToUtf8(info.className, &cls);
    XClassHint classHint = {const_cast<char*>("kz03"), cls.data()};
    XSetClassHint(s.dpy, xw.window, &classHint);
    std::string className;
    win32Utf16ToUtf8(info.className, &className);
    // This property marks the window as one of ours: collect in another process looks for it and
    // reads the class name from it.
    XChangeProperty(s.dpy, xw.window, s.kzClass, s.utf8String, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(className.data()),
                    static_cast<int>(className.size()));
    XWMHints wmHints = {};
    wmHints.flags = InputHint | StateHint;
    wmHints.input = True;
    wmHints.initial_state = NormalState;
    XSetWMHints(s.dpy, xw.window, &wmHints);
    // The link can be made only if the owner already has an X window, so an owner without one is
    // skipped.
    if (Win32WindowState* owner = topLevelState(w->parent)) {
        auto it = s.windows.find(owner->hwnd);
        if (it != s.windows.end()) XSetTransientForHint(s.dpy, xw.window, it->second.window);
    }
    if (!(w->style & WS_CAPTION)) {
        // A popup without a caption has no frame on the platform either.
        const unsigned long motif[5] = {2 /* decorations */, 0, 0, 0, 0};
        // Xlib takes 32-bit properties as an array of long, even where long has 64 bits, hence the
        // element type.
        XChangeProperty(s.dpy, xw.window, s.motifHints, s.motifHints, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(motif), 5);
    }
}

// The composed client picture goes to the X window.
void put(HWND hwnd, XWin& xw) {
    X11& s = x();
    std::vector<uint32_t> px;
    int width = 0, height = 0;
    // A window without a picture or with an empty client area sends nothing.
    if (!win32SimWindowPixels(hwnd, &px, &width, &height) || width <= 0 || height <= 0) return;
    // The image uses the vector's memory without copying it. Rows have no padding: 100 pixels take
    // 400 bytes.
    XImage* image =
        XCreateImage(s.dpy, s.visual, 24, ZPixmap, 0, reinterpret_cast<char*>(px.data()),
                     static_cast<unsigned>(width), static_cast<unsigned>(height), 32, width * 4);
    if (!image) return;
    image->byte_order = hostIsLsbFirst() ? LSBFirst : MSBFirst;  // Xlib swaps for the server
    XPutImage(s.dpy, xw.window, s.gc, image, 0, 0, 0, 0, static_cast<unsigned>(width),
              static_cast<unsigned>(height));
    // XDestroyImage would otherwise free memory that belongs to the vector.
    image->data = nullptr;  // the pixels are ours
    XDestroyImage(image);
}

// Handles are collected first and looked up again one by one, because sending a picture can end
// the connection and clear the map being walked.
void flushPictures() {
    std::vector<HWND> due;
    for (auto& [h, xw] : x().windows)
        if (xw.dirty && xw.viewable) due.push_back(h);
    for (HWND h : due) {
        if (!live()) return;
        auto it = x().windows.find(h);
        if (it == x().windows.end()) continue;
        // Cleared before drawing, so a change marked while the picture is made is kept for the
        // next flush.
        it->second.dirty = false;
        put(h, it->second);
    }
}

// Event positions are relative to the client area. With the client at (100, 50), an event at (5,
// 7) gives (105, 57).
POINT screenPoint(HWND hwnd, int ex, int ey) {
    Win32WindowState* w = win32WindowState(hwnd);
    const RECT c = w ? win32ClientScreenRect(w) : RECT{};
    return {c.left + ex, c.top + ey};
}

// A button event usually repeats the last motion's position, so an unchanged point sends no second
// move.
void moveTo(POINT p) {
    const POINT now = win32Desktop().cursor;
    if (now.x != p.x || now.y != p.y) win32SimMouseMoveTo(p.x, p.y);
}

// Uses the unshifted symbol, because a virtual key names the key and not the character: Shift+1 on
// a US layout still gives 1.
unsigned long keysymOf(XKeyEvent* e) {
    const KeySym plain = XLookupKeysym(e, 0);
    const KeySym shifted = XLookupKeysym(e, 1);
    // With NumLock on the keypad gives its digits (the second level).
    if ((e->state & Mod2Mask) &&
        ((shifted >= XK_KP_0 && shifted <= XK_KP_9) || shifted == XK_KP_Decimal))
        return shifted;
    return plain;
}

// The user moved or sized the window through the window manager.
void configured(HWND hwnd, XWin& xw, int width, int height) {
    X11& s = x();
    Win32WindowState* w = win32WindowState(hwnd);
    if (!w) return;
    int rx = 0, ry = 0;
    Window child;
    // Under a window manager the event's own position may be relative to the frame, so the server
    // is asked where the client area lies on the screen.
    if (!XTranslateCoordinates(s.dpy, xw.window, s.root, 0, 0, &rx, &ry, &child) || !live()) return;
    const RECT c = win32ClientScreenRect(w);
    const bool moved = rx != c.left || ry != c.top;
    // A new size counts only for windows with a sizing border. For others the odd size is still
    // recorded in placed, so the next sync sees the difference and puts the size back.
    const bool sized =
        (w->style & WS_THICKFRAME) && (width != c.right - c.left || height != c.bottom - c.top);
    // Recorded before SetWindowPos, so a sync that follows finds the X window in place and does
    // not send the user's move back to the server.
    xw.placed = {rx, ry, rx + width, ry + height};
    if (!moved && !sized) return;
    const RECT r = w->rect;
    // The frame's thickness is kept by adding only the client's change. For a 216 wide window with
    // a 200 wide client, an X width of 250 gives 216 + 50 = 266.
    const int cx = (r.right - r.left) + (sized ? width - (c.right - c.left) : 0);
    const int cy = (r.bottom - r.top) + (sized ? height - (c.bottom - c.top) : 0);
    SetWindowPos(hwnd, nullptr, r.left + rx - c.left, r.top + ry - c.top, cx, cy,
                 SWP_NOZORDER | SWP_NOACTIVATE | (sized ? 0 : SWP_NOSIZE));
}

// A modal dialog owned by the window, to which the focus belongs while it is up.
HWND enabledOwned(HWND owner) {
    for (HWND h : win32Desktop().zorder) {
        Win32WindowState* o = win32WindowState(h);
        if (o && o->parent == owner && (o->style & WS_VISIBLE) && o->enabled) return h;
    }
    return nullptr;
}

// The stock control under a screen point of a top-level window: the one a user's click
// works on (group boxes only frame others).
HWND controlAt(HWND top, POINT p) {
    // Windows come in creation order and the last match is kept, so of two overlapping controls
    // the later one gets the click.
    HWND found = nullptr;
    for (HWND h : win32WindowAll()) {
        Win32WindowState* c = win32WindowState(h);
        if (!c || !(c->style & WS_CHILD) || !c->control || !c->enabled || win32TopLevel(h) != top ||
            !IsWindowVisible(h))
            continue;
        if (c->control == kControlButton && (c->style & BS_TYPEMASK) == BS_GROUPBOX) continue;
        if (c->control == kControlStatic) continue;
        const RECT r = win32ClientScreenRect(c);
        // The right and bottom edges are outside, so controls that touch do not both claim the
        // shared edge.
        if (p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom) found = h;
    }
    return found;
}

// A press or drag on a trackbar moves it to the value nearest the pointer, as the
// scripted Slide does.
void slide(HWND control, POINT p, bool end) {
    // Does nothing for other kinds of control, so leftButton can pass whatever was pressed.
    Win32WindowState* c = win32WindowState(control);
    if (!c || c->control != kControlTrackbar) return;
    const RECT r = win32ClientScreenRect(c);
    const bool vertical = (c->style & TBS_VERT) != 0;
    const int at = vertical ? p.y - r.top : p.x - r.left;
    int best = c->rangeMin, bestDistance = 1 << 30;
    // Limits the search to about 4096 tries: a range of 0 to 100 steps by 1, a range of 0 to 10000
    // by 2.
    const int step = std::max(1, (c->rangeMax - c->rangeMin) / 4096);
    for (int v = c->rangeMin; v <= c->rangeMax; v += step) {
        const int d = abs(win32TrackbarPixel(c, v) - at);
        // On equal distance the lower value stays, as it was tried first.
        if (d < bestDistance) {
            best = v;
            bestDistance = d;
        }
    }
    // A drag within the same value sends nothing. A release goes on even then, because the parent
    // needs the closing notifications.
    if (best == c->position && !end) return;
    SendMessageW(control, TBM_SETPOS, TRUE, best);
    // Reads the position back, so the parent is told what the control holds and not what was asked
    // for.
    const int pos = static_cast<int>(SendMessageW(control, TBM_GETPOS, 0, 0));
    const UINT scroll = vertical ? WM_VSCROLL : WM_HSCROLL;
    HWND parent = GetParent(control);
    const LPARAM from = reinterpret_cast<LPARAM>(control);
    SendMessageW(parent, scroll, MAKEWPARAM(TB_THUMBTRACK, pos), from);
    // The end of a drag sends the final position first and then the end of tracking.
    if (end) {
        SendMessageW(parent, scroll, MAKEWPARAM(TB_THUMBPOSITION, pos), from);
        SendMessageW(parent, scroll, MAKEWPARAM(TB_ENDTRACK, 0), from);
    }
}

// What the left button does to the stock controls, which take no mouse input of their
// own: a press and release on one button clicks it, a trackbar follows the pointer.
void leftButton(HWND top, POINT p, bool down) {
    X11& s = x();
    HWND control = controlAt(top, p);
    if (down) {
        s.pressed = control;
        // Pressing a trackbar moves it at once. Other controls wait for the release.
        if (control) slide(control, p, false);
        return;
    }
    HWND pressed = s.pressed;
    s.pressed = nullptr;
    // The control may have been destroyed while the button was down, in which case the release
    // does nothing.
    Win32WindowState* c = pressed ? win32WindowState(pressed) : nullptr;
    if (!c) return;
    // A trackbar finishes its drag wherever the pointer is now, but a button needs the release
    // over itself. Its click is posted, so it runs from the message loop and not inside the
    // handling of this X event.
    if (c->control == kControlTrackbar)
        slide(pressed, p, true);
    else if (c->control == kControlButton && control == pressed)
        win32QueuePost(win32CurrentThreadId(), {pressed, BM_CLICK, 0, 0});
}

// Turns one X event into desktop input. Events for windows no longer in the map are dropped, such
// as those still queued after win32X11Forget.
void handle(XEvent& e) {
    X11& s = x();
    HWND hwnd = windowOf(e.xany.window);
    if (!hwnd) return;
    auto find = [&]() -> XWin* {
        auto it = s.windows.find(hwnd);
        return it == s.windows.end() ? nullptr : &it->second;
    };
    XWin* xw = find();
    Win32WindowState* w = win32WindowState(hwnd);
    if (!xw || !w) return;
    switch (e.type) {
    case Expose:
        // The count is the number of Expose events still to follow, so a series of them leads to
        // one redraw.
        if (e.xexpose.count == 0) xw->dirty = true;
        break;
    // Drawing to an unmapped window is lost, so the picture is sent once the server reports the
    // window as mapped.
    case MapNotify: xw->viewable = xw->dirty = true; break;
    case UnmapNotify: xw->viewable = false; break;
    case ConfigureNotify: configured(hwnd, *xw, e.xconfigure.width, e.xconfigure.height); break;
    case DestroyNotify:
        // Not ours to destroy (that erases the entry first): the window goes on headless.
        fprintf(stderr, "win32 desktop: the X server closed a window; it goes on headless\n");
        s.windows.erase(hwnd);
        // Remembered so that win32X11Sync does not create the window again.
        s.lost.insert(hwnd);
        break;
    case MotionNotify: {
        // Skips to the newest queued motion, so a slow program does not lag behind the pointer.
        // The loop overwrites e, so the position must be read after it.
        while (XCheckTypedWindowEvent(s.dpy, e.xany.window, MotionNotify, &e)) {}
        const POINT p = screenPoint(hwnd, e.xmotion.x, e.xmotion.y);
        moveTo(p);
        // Follows the control that was pressed, even when the pointer has left it.
        if ((e.xmotion.state & Button1Mask) && s.pressed) slide(s.pressed, p, false);
        break;
    }
    case ButtonPress:
    case ButtonRelease: {
        const POINT p = screenPoint(hwnd, e.xbutton.x, e.xbutton.y);
        moveTo(p);
        const bool down = e.type == ButtonPress;
        const unsigned b = e.xbutton.button;
        // X numbers the left, middle and right buttons 1, 2 and 3, and they are passed on as 0, 1
        // and 2.
        if (b >= 1 && b <= 3) win32SimMouseButton(b == 1 ? 0 : b == 2 ? 1 : 2, down);
        // A disabled window's controls get no clicks. Wheel steps arrive as presses of buttons 4
        // and 5, each with a release, so only the press counts and one notch gives one
        // WHEEL_DELTA.
        if (b == 1 && w->enabled)
            leftButton(hwnd, p, down);
        else if ((b == 4 || b == 5) && down)
            win32SimMouseWheel(b == 4 ? WHEEL_DELTA : -WHEEL_DELTA);
        break;
    }
    case KeyPress:
    case KeyRelease: {
        bool extended = false;
        const int vk = win32X11KeyToVk(keysymOf(&e.xkey), &extended);
        // Keys without a virtual key are dropped.
        if (!vk) break;
        if (extended)
            win32SimKeyExtended(vk, e.type == KeyPress);
        else
            win32SimKey(vk, e.type == KeyPress);
        break;
    }
    case ClientMessage:
        // Requests written by win32X11ForeignSend in another process: kind, message, wParam and
        // lParam, in that order. lParam is read as signed, so -2 arrives as -2.
        if (e.xclient.message_type == s.kzRequest && e.xclient.format == 32) {
            // Values cross as 32 bits, as between the 32-bit programs.
            const long* l = e.xclient.data.l;
            win32ForeignDeliver(hwnd, static_cast<uint32_t>(l[0]), static_cast<uint32_t>(l[1]),
                                static_cast<uint32_t>(l[2]), static_cast<int32_t>(l[3]));
            break;
        }
        // A disabled window, such as one behind a modal dialog, ignores its close box.
        if (e.xclient.message_type == s.wmProtocols &&
            static_cast<Atom>(e.xclient.data.l[0]) == s.wmDelete && w->enabled)
            win32SimCloseBox(hwnd);
        break;
    case FocusIn:
        // Grabs move the focus only for a moment, and NotifyPointer only reports where the pointer
        // is. Neither changes which window is active.
        if (e.xfocus.mode == NotifyGrab || e.xfocus.mode == NotifyUngrab ||
            e.xfocus.detail == NotifyPointer)
            break;
        // One of our windows has the focus again, so a deactivation noted earlier no longer
        // applies.
        s.pendingDeactivate = false;
        if (!w->enabled) {
            // A modal dialog is up: it takes the focus, as a click on its owner gives it.
            HWND dialog = enabledOwned(hwnd);
            auto it = dialog ? s.windows.find(dialog) : s.windows.end();
            // Giving the focus to a window that is not viewable is an error in X, so such a dialog
            // is left alone.
            if (it != s.windows.end() && it->second.viewable) {
                XRaiseWindow(s.dpy, it->second.window);
                XSetInputFocus(s.dpy, it->second.window, RevertToParent, CurrentTime);
            }
            break;
        }
        // Skipped when the desktop has already made the window active, so it is not activated
        // twice.
        if (win32Desktop().active != hwnd) win32Activate(hwnd, WA_CLICKACTIVE);
        break;
    case FocusOut:
        if (e.xfocus.mode == NotifyGrab || e.xfocus.mode == NotifyUngrab ||
            e.xfocus.detail == NotifyInferior || e.xfocus.detail == NotifyPointer)
            break;
        // Only noted here, because the FocusIn that tells where the focus went may still be
        // queued.
        if (win32Desktop().active == hwnd) s.pendingDeactivate = true;
        break;
    default: break;
    }
}

// The focus left for another program (not one of our windows): the desktop deactivates.
void settleFocus() {
    X11& s = x();
    if (!s.pendingDeactivate || !live()) return;
    s.pendingDeactivate = false;
    Window focus = 0;
    int revert = 0;
    // Asks the server who has the focus now instead of relying on the order of events.
    XGetInputFocus(s.dpy, &focus, &revert);
    // Focus on one of our windows brings its own FocusIn, so nothing is deactivated here.
    if (!live() || windowOf(focus)) return;
    if (win32Desktop().active) win32Activate(nullptr, WA_INACTIVE);
}

}  // namespace

// May open the display on first use, while the drawing and pumping functions only use a connection
// that already exists.
bool win32X11Active() { return connect() && live(); }

bool win32X11Screen(RECT* screen) {
    if (!connect() || !live()) return false;
    const int n = DefaultScreen(x().dpy);
    *screen = {0, 0, DisplayWidth(x().dpy, n), DisplayHeight(x().dpy, n)};
    return true;
}

// Brings the X window in line with the desktop's state. It can be called after any change, since
// steps with nothing new send no request of their own. Children and windows in lost are skipped.
void win32X11Sync(HWND hwnd) {
    Win32WindowState* w = topLevelState(hwnd);
    if (!w || !connect() || !live() || x().lost.count(hwnd)) return;
    X11& s = x();
    const bool minimized = w->showCmd == SW_SHOWMINIMIZED;
    const bool visible = (w->style & WS_VISIBLE) && !w->destroying;
    auto it = s.windows.find(hwnd);
    if (it == s.windows.end()) {
        // A window gets its X window when it is first visible, and keeps it while hidden later.
        if (!visible) return;
        it = s.windows.emplace(hwnd, XWin{}).first;
        create(hwnd, w, it->second, win32ClientScreenRect(w));
    }
    XWin& xw = it->second;
    const RECT c = win32ClientScreenRect(w);
    // A minimized window is not moved, so the X window keeps its last normal place for when it is
    // restored.
    if (!minimized && (c.left != xw.placed.left || c.top != xw.placed.top ||
                       c.right != xw.placed.right || c.bottom != xw.placed.bottom)) {
        // The hints go first: for a window of fixed size the old minimum and maximum would
        // contradict the new size.
        setSizeHints(xw.window, w, c);
        XMoveResizeWindow(s.dpy, xw.window, c.left, c.top, std::max<int>(1, c.right - c.left),
                          std::max<int>(1, c.bottom - c.top));
        xw.placed = c;
        xw.dirty = true;
    }
    Win32WindowInfo info;
    if (win32WindowGetInfo(hwnd, &info) && (!xw.titled || info.title != xw.title))
        setTitle(xw, info.title);
    // Bit 1 is visible and bit 2 is minimized, so a minimized window publishes 3. collect reads
    // the same bits in other processes.
    const int published = (visible ? 1 : 0) | (minimized ? 2 : 0);
    if (published != xw.publishedState) {
        const long value = published;
        XChangeProperty(s.dpy, xw.window, s.kzState, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&value), 1);
        xw.publishedState = published;
    }
    if (visible && minimized) {
        XIconifyWindow(s.dpy, xw.window, DefaultScreen(s.dpy));
        // Counted as unmapped, so restoring takes the XMapRaised branch below, which also ends the
        // iconic state.
        xw.mapped = false;
    } else if (visible && !xw.mapped) {
        XMapRaised(s.dpy, xw.window);
        xw.mapped = true;
    } else if (!visible && xw.mapped) {
        XUnmapWindow(s.dpy, xw.window);
        xw.mapped = false;
    }
    // Xlib buffers requests, so without this the change could wait until the next pump.
    XFlush(s.dpy);
}

// Called when a window goes away. On a thread that does not own the display it does nothing.
void win32X11Forget(HWND hwnd) {
    X11& s = x();
    if (s.thread != win32CurrentThreadId()) return;
    s.lost.erase(hwnd);  // the handle may come back for a new window
    auto it = s.windows.find(hwnd);
    if (it == s.windows.end() || !live()) return;
    const Window window = it->second.window;
    // Erased before the X window is destroyed, so the DestroyNotify that follows finds no entry
    // and is not taken for a closing by the server.
    s.windows.erase(it);
    XDestroyWindow(s.dpy, window);
    if (live()) XFlush(s.dpy);
}

// Only marks the picture, so many paints between two pumps cost one transfer.
void win32X11Present(HWND hwnd) {
    if (!live()) return;
    auto it = x().windows.find(hwnd);
    if (it != x().windows.end()) it->second.dirty = true;
}

// Sends waiting pictures, handles the queued events, settles the focus and then sends what the
// events changed. The focus step must follow the loop, because a later event may cancel the
// deactivation.
void win32X11Pump() {
    X11& s = x();
    if (!live()) return;
    flushPictures();
    while (live() && XPending(s.dpy) > 0) {
        XEvent e;
        XNextEvent(s.dpy, &e);
        // If the connection broke while reading, e holds no valid event.
        if (!live()) break;
        handle(e);
    }
    settleFocus();
    if (!live()) return;
    flushPictures();
    if (live()) XFlush(s.dpy);
}

// False means there is no usable display, so the caller has to wait in another way. True covers
// both an event and a timeout, so the caller should pump and look again.
bool win32X11Wait(int ms) {
    X11& s = x();
    if (!live()) return false;
    // Events that Xlib has already read would not wake poll, so they are checked first. XPending
    // also sends buffered requests before the wait.
    if (XPending(s.dpy) > 0 || !live()) return true;
    pollfd p = {ConnectionNumber(s.dpy), POLLIN, 0};
    poll(&p, 1, ms);
    return true;
}

// Also true while the window is hidden or minimized, since its entry stays in the map.
bool win32X11Shows(HWND hwnd) { return live() && x().windows.count(hwnd) != 0; }

// Needs no display. Letters, digits, function keys and keypad digits are computed from their
// ranges, and the rest come from the table.
int win32X11KeyToVk(unsigned long keysym, bool* extended) {
    struct Key {
        unsigned long sym;
        int vk;
        // Tells apart keys that share a virtual key: the main Return has false, the keypad's Enter
        // has true.
        bool extended;
    };
    static constexpr Key keys[] = {
        {XK_BackSpace, VK_BACK, false},
        {XK_Tab, VK_TAB, false},
        {XK_ISO_Left_Tab, VK_TAB, false},
        {XK_Return, VK_RETURN, false},
        {XK_Escape, VK_ESCAPE, false},
        {XK_space, VK_SPACE, false},
        {XK_Pause, VK_PAUSE, false},
        {XK_Caps_Lock, VK_CAPITAL, false},
        {XK_Num_Lock, VK_NUMLOCK, true},
        {XK_Left, VK_LEFT, true},
        {XK_Up, VK_UP, true},
        {XK_Right, VK_RIGHT, true},
        {XK_Down, VK_DOWN, true},
        {XK_Home, VK_HOME, true},
        {XK_End, VK_END, true},
        {XK_Prior, VK_PRIOR, true},
        {XK_Next, VK_NEXT, true},
        {XK_Insert, VK_INSERT, true},
        {XK_Delete, VK_DELETE, true},
        {XK_Shift_L, VK_LSHIFT, false},
        {XK_Shift_R, VK_RSHIFT, false},
        {XK_Control_L, VK_LCONTROL, false},
        {XK_Control_R, VK_RCONTROL, false},
        {XK_Alt_L, VK_LMENU, false},
        {XK_Alt_R, VK_RMENU, false},
        {XK_ISO_Level3_Shift, VK_RMENU, false},
        // The keypad: digits with NumLock, else the keys printed on them (not extended).
        {XK_KP_Decimal, VK_DECIMAL, false},
        {XK_KP_Add, VK_ADD, false},
        {XK_KP_Subtract, VK_SUBTRACT, false},
        {XK_KP_Multiply, VK_MULTIPLY, false},
        {XK_KP_Divide, VK_DIVIDE, true},
        {XK_KP_Enter, VK_RETURN, true},
        {XK_KP_Home, VK_HOME, false},
        {XK_KP_End, VK_END, false},
        {XK_KP_Prior, VK_PRIOR, false},
        {XK_KP_Next, VK_NEXT, false},
        {XK_KP_Left, VK_LEFT, false},
        {XK_KP_Up, VK_UP, false},
        {XK_KP_Right, VK_RIGHT, false},
        {XK_KP_Down, VK_DOWN, false},
        {XK_KP_Insert, VK_INSERT, false},
        {XK_KP_Delete, VK_DELETE, false},
        {XK_KP_Begin, VK_CLEAR, false},
        // The US layout's punctuation keys.
        {XK_semicolon, VK_OEM_1, false},
        {XK_equal, VK_OEM_PLUS, false},
        {XK_comma, VK_OEM_COMMA, false},
        {XK_minus, VK_OEM_MINUS, false},
        {XK_period, VK_OEM_PERIOD, false},
        {XK_slash, VK_OEM_2, false},
        {XK_grave, VK_OEM_3, false},
        {XK_bracketleft, VK_OEM_4, false},
        {XK_backslash, VK_OEM_5, false},
        {XK_bracketright, VK_OEM_6, false},
        {XK_apostrophe, VK_OEM_7, false},
        {XK_less, VK_OEM_102, false},
    };
    bool ext = false;
    int vk = 0;
    // Virtual keys for letters are the ASCII capitals, so both a and A give 0x41. In the same way
    // the keypad's 5 becomes VK_NUMPAD0 + 5.
    if (keysym >= XK_a && keysym <= XK_z)
        vk = static_cast<int>('A' + (keysym - XK_a));
    else if (keysym >= XK_A && keysym <= XK_Z)
        vk = static_cast<int>('A' + (keysym - XK_A));
    else if (keysym >= XK_0 && keysym <= XK_9)
        vk = static_cast<int>('0' + (keysym - XK_0));
    else if (keysym >= XK_F1 && keysym <= XK_F12)
        vk = static_cast<int>(VK_F1 + (keysym - XK_F1));
    else if (keysym >= XK_KP_0 && keysym <= XK_KP_9)
        vk = static_cast<int>(VK_NUMPAD0 + (keysym - XK_KP_0));
    else
        for (const Key& k : keys)
            if (k.sym == keysym) {
                vk = k.vk;
                ext = k.extended;
                break;
            }
    // The pointer may be null. An unknown symbol returns 0 with extended false.
    if (extended) *extended = ext;
    return vk;
}

namespace {

// Reads a UTF-8 property of another window. It gives false when the property is missing, has
// another type or is not valid UTF-8.
bool textProperty(Window w, Atom name, std::u16string* out) {
    X11& s = x();
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // The length counts 32-bit units, so 4096 reads at most 16384 bytes.
    if (XGetWindowProperty(s.dpy, w, name, 0, 4096, False, s.utf8String, &type, &format, &count,
                           &after, &data) != Success ||
        !data) {
        return false;
    }
    const bool ok = type == s.utf8String && format == 8 &&
                    win32Utf8ToUtf16({reinterpret_cast<char*>(data), count}, out);
    XFree(data);
    return ok;
}

// Gives 0 when the property is missing or malformed, which collect takes as neither visible nor
// minimized.
long stateProperty(Window w) {
    X11& s = x();
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    long value = 0;
    if (XGetWindowProperty(s.dpy, w, s.kzState, 0, 1, False, XA_CARDINAL, &type, &format, &count,
                           &after, &data) == Success &&
        data) {
        // Xlib hands back 32-bit items as long, matching how win32X11Sync writes them.
        if (type == XA_CARDINAL && format == 32 && count == 1)
            value = *reinterpret_cast<long*>(data);
        XFree(data);
    }
    return value;
}

// Our windows are the root's children, or a window manager's frames hold them.
void collect(Window parent, int depth, std::vector<Win32ForeignEntry>* out) {
    X11& s = x();
    Window root = 0, up = 0, *children = nullptr;
    unsigned count = 0;
    // A window may vanish during the walk. The query then fails and that branch is skipped.
    if (!XQueryTree(s.dpy, parent, &root, &up, &children, &count) || !live()) return;
    for (unsigned i = 0; i < count && live(); ++i) {
        const Window w = children[i];
        Win32ForeignEntry e;
        if (textProperty(w, s.kzClass, &e.className)) {
            // Skipped without looking inside, since the registry already searches this process's
            // windows.
            if (windowOf(w)) continue;  // one of ours
            textProperty(w, s.netWmName, &e.title);
            const long state = stateProperty(w);
            e.backEnd = 1;
            e.key[0] = w;
            e.visible = state & 1;
            e.minimized = state & 2;
            out->push_back(std::move(e));
        } else if (depth < 3) {
            // The root's children are read at depth 0 and the last level at depth 3, so windows
            // are found up to four levels below the root.
            collect(w, depth + 1, out);
        }
    }
    if (children) XFree(children);
}

}  // namespace

bool win32X11ForeignList(std::vector<Win32ForeignEntry>* out) {
    if (!live()) return false;
    // Newest first, as FindWindowW searches from the top.
    std::vector<Win32ForeignEntry> found;
    collect(x().root, 0, &found);
    // XQueryTree lists children from bottom to top, so reading the result backwards puts the
    // topmost first.
    out->insert(out->end(), found.rbegin(), found.rend());
    return true;
}

// True means the request was sent, not that the other program acted on it. If the window has just
// gone, the server's error arrives later and quietError drops it.
bool win32X11ForeignSend(uint64_t window, uint32_t kind, uint32_t message, uint64_t wParam,
                         int64_t lParam) {
    X11& s = x();
    if (!live()) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    XEvent e = {};
    e.xclient.type = ClientMessage;
    e.xclient.window = static_cast<Window>(window);
    e.xclient.message_type = s.kzRequest;
    e.xclient.format = 32;
    e.xclient.data.l[0] = kind;
    e.xclient.data.l[1] = message;
    // Both parameters are cut to 32 bits, wParam unsigned and lParam signed, which matches how
    // handle reads them.
    e.xclient.data.l[2] = static_cast<long>(static_cast<uint32_t>(wParam));
    e.xclient.data.l[3] = static_cast<long>(static_cast<int32_t>(lParam));
    // With an empty event mask, X delivers the event to the client that created the window.
    const Status sent = XSendEvent(s.dpy, static_cast<Window>(window), False, NoEventMask, &e);
    if (live()) XFlush(s.dpy);
    if (!sent || !live()) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    return true;
}

void win32X11Raise(HWND hwnd) {
    X11& s = x();
    if (!live()) return;
    auto it = s.windows.find(hwnd);
    // Hidden and minimized windows both have mapped false, so they are left as they are.
    if (it == s.windows.end() || !it->second.mapped) return;
    const Window w = it->second.window;
    XRaiseWindow(s.dpy, w);
    // A window manager moves the focus when asked; without one the focus is set directly.
    XEvent e = {};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = s.netActiveWindow;
    e.xclient.format = 32;
    e.xclient.data.l[0] = 2;  // asked for by the user, through another program
    e.xclient.data.l[1] = CurrentTime;
    // Sent to the root with these masks because that is where a window manager listens for such
    // requests.
    XSendEvent(s.dpy, s.root, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    // X allows the focus only on a viewable window, so one that is still being mapped is skipped.
    if (it->second.viewable) XSetInputFocus(s.dpy, w, RevertToParent, CurrentTime);
    if (live()) XFlush(s.dpy);
}

// --- Test control -------------------------------------------------------------------

bool win32SimX11Active() { return connect(); }

// Gives 0 when headless, on another thread, or for a window that has no X window.
unsigned long win32SimX11Window(HWND hwnd) {
    if (!live()) return 0;
    auto it = x().windows.find(hwnd);
    return it == x().windows.end() ? 0 : it->second.window;
}
