// The message queue of the headless desktop in the platform's order (posted messages,
// then input, then quit, then paint), default window processing, and the injected
// input of the test-control API.
#include "win32_desktop.h"
#include "win32_handles.h"

#include <win32_sim.h>

#include <stdio.h>
#include <algorithm>
#include <stdlib.h>

namespace {

Win32WindowState* state(HWND hwnd) { return hwnd ? win32WindowState(hwnd) : nullptr; }

// One Peek call's window and message range. It lives on PeekMessageW's stack and reaches
// acceptPosted as an untyped context pointer, so it must not be kept past that call.
struct Filter {
    HWND hwnd;
    UINT min;
    UINT max;
};

// Both bounds zero means no range at all; otherwise both ends are inclusive. With min 5 and max 9,
// message 9 passes and 10 does not.
bool inRange(const Filter& f, UINT message) {
    if (f.min == 0 && f.max == 0) return true;
    return message >= f.min && message <= f.max;
}

bool windowMatches(const Filter& f, HWND hwnd) { return win32WindowFilterAccepts(f.hwnd, hwnd); }

// A posted WM_QUIT gets past the message range but still has to match the window filter.
bool acceptPosted(const Win32PostedMessage& m, const void* context) {
    const Filter& f = *static_cast<const Filter*>(context);
    return (m.message == WM_QUIT || inRange(f, m.message)) && windowMatches(f, m.hwnd);
}

DWORD now() { return GetTickCount(); }

// Bit 0x80 means held and bit 0x01 is the toggle. From 0x00 a press gives 0x81, a repeated press
// leaves 0x81, the release gives 0x01, and the next press gives 0x80. Codes outside 1 to 255 are
// ignored, which also keeps the index inside the table.
void setKey(BYTE* keys, int vk, bool down) {
    if (vk <= 0 || vk > 255) return;
    if (down && !(keys[vk] & 0x80)) keys[vk] ^= 0x01;  // toggle on each press
    keys[vk] = static_cast<BYTE>((keys[vk] & 0x01) | (down ? 0x80 : 0));
}

// Reads the asynchronous state, so the flags describe the moment of injection. win32SimMouseButton
// updates that state before queueing, so a button-down message includes its own button and a
// button-up message does not.
WPARAM mouseKeys() {
    const BYTE* k = win32Desktop().asyncKeys;
    WPARAM w = 0;
    if (k[VK_LBUTTON] & 0x80) w |= MK_LBUTTON;
    if (k[VK_RBUTTON] & 0x80) w |= MK_RBUTTON;
    if (k[VK_MBUTTON] & 0x80) w |= MK_MBUTTON;
    if (k[VK_SHIFT] & 0x80) w |= MK_SHIFT;
    if (k[VK_CONTROL] & 0x80) w |= MK_CONTROL;
    return w;
}

// The visible top-level window under a screen point, in z-order.
HWND windowAt(POINT p) {
    for (HWND h : win32Desktop().zorder) {
        Win32WindowState* w = state(h);
        // A hidden or disabled window does not block the point; the search goes on to the next
        // window in z-order.
        if (!w || !(w->style & WS_VISIBLE) || !w->enabled) continue;
        // Right and bottom edges are exclusive, so a window at x 10 with width 200 covers 10 to
        // 209.
        if (p.x >= w->rect.left && p.x < w->rect.right && p.y >= w->rect.top &&
            p.y < w->rect.bottom)
            return h;
    }
    return nullptr;
}

// The client area is tested first because it lies inside the window rectangle. Whatever is left of
// that rectangle, borders included, counts as caption.
LRESULT hitTest(Win32WindowState* w, POINT p) {
    RECT c = win32ClientScreenRect(w);
    if (p.x >= c.left && p.x < c.right && p.y >= c.top && p.y < c.bottom) return HTCLIENT;
    if (p.x >= w->rect.left && p.x < w->rect.right && p.y >= w->rect.top && p.y < w->rect.bottom)
        return HTCAPTION;
    return HTNOWHERE;
}

void queueInput(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, int vk = 0,
                bool down = false) {
    Win32Desktop& d = win32Desktop();
    // Time and cursor position are stored now, so the message keeps the values of its injection
    // however late it is taken.
    d.input.push_back({{hwnd, message, wParam, lParam, now(), d.cursor}, vk, down});
}

void queueMouse(UINT message, WPARAM extra = 0) {
    Win32Desktop& d = win32Desktop();
    // A capturing window receives the mouse wherever the cursor is; otherwise the window under the
    // cursor does, and with neither the event is dropped.
    HWND target = d.capture ? d.capture : windowAt(d.cursor);
    if (!target) return;
    POINT p = d.cursor;
    ScreenToClient(target, &p);
    // The position is in client coordinates, packed into 16 bits each. Under capture it may be
    // negative: -5 travels as 0xFFFB and has to be read back as a signed short.
    queueInput(target, message, mouseKeys() | extra, MAKELPARAM(p.x, p.y));
}

// Called as a message leaves the input queue: key state, cursor and click activation.
void takeInput(const Win32InputMessage& input) {
    Win32Desktop& d = win32Desktop();
    // This is where the state behind GetKeyState follows the queue: win32SimKey changes asyncKeys
    // at injection, while d.keys changes when the message is removed. The side key is applied
    // separately because the message itself names the generic key.
    if (input.keyVk) setKey(d.keys, input.keyVk, input.keyDown);
    if (input.sideVk) setKey(d.keys, input.sideVk, input.sideDown);
    const MSG& m = input.msg;
    // The wheel is left out because it is aimed at the focus window rather than the one under the
    // cursor. Input to the capturing window causes neither activation nor a cursor update.
    if (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST && m.message != WM_MOUSEWHEEL &&
        d.capture != m.hwnd) {
        Win32WindowState* w = state(m.hwnd);
        // The window may have been destroyed while its input was waiting.
        if (!w) return;
        const bool down = m.message == WM_LBUTTONDOWN || m.message == WM_RBUTTONDOWN ||
                          m.message == WM_MBUTTONDOWN;
        // Activation is sent synchronously while the click is being removed, so the window is
        // activated before its caller sees the button message.
        if (down && d.active != m.hwnd) {
            win32Send(m.hwnd, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(m.hwnd),
                      MAKELPARAM(HTCLIENT, m.message));
            win32Activate(m.hwnd, WA_CLICKACTIVE);
        }
        win32Send(m.hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(m.hwnd),
                  MAKELPARAM(hitTest(w, m.pt), m.message));
    }
}

// The US layout's characters for a key stroke; 0 when the key makes none.
WCHAR keyChar(int vk, bool shift, bool ctrl, bool caps) {
    if (vk >= 'A' && vk <= 'Z') {
        // Ctrl with a letter gives the control codes 1 to 26, for example Ctrl+C gives 3.
        if (ctrl) return static_cast<WCHAR>(vk - 'A' + 1);
        // Shift and Caps Lock cancel each other, so the letter is upper case when exactly one is
        // on. Adding 32 turns an ASCII capital into its small letter.
        return static_cast<WCHAR>((shift != caps) ? vk : vk + 32);
    }
    // The string is indexed by digit and starts with the character for 0, so Shift+2 picks index
    // 2, the at sign.
    if (vk >= '0' && vk <= '9') return shift ? u")!@#$%^&*("[vk - '0'] : static_cast<WCHAR>(vk);
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return static_cast<WCHAR>('0' + vk - VK_NUMPAD0);
    struct Oem {
        int vk;
        char plain;
        char shifted;
    };
    static constexpr Oem oem[] = {
        {VK_OEM_1, ';', ':'},     {VK_OEM_PLUS, '=', '+'},   {VK_OEM_COMMA, ',', '<'},
        {VK_OEM_MINUS, '-', '_'}, {VK_OEM_PERIOD, '.', '>'}, {VK_OEM_2, '/', '?'},
        {VK_OEM_3, '`', '~'},     {VK_OEM_4, '[', '{'},      {VK_OEM_5, '\\', '|'},
        {VK_OEM_6, ']', '}'},     {VK_OEM_7, '\'', '"'},     {VK_OEM_102, '\\', '|'},
        {VK_MULTIPLY, '*', '*'},  {VK_ADD, '+', '+'},        {VK_SUBTRACT, '-', '-'},
        {VK_DECIMAL, '.', '.'},   {VK_DIVIDE, '/', '/'},     {VK_SPACE, ' ', ' '},
        {VK_RETURN, 13, 13},      {VK_BACK, 8, 8},           {VK_TAB, 9, 9},
        {VK_ESCAPE, 27, 27}};
    for (const Oem& o : oem)
        if (o.vk == vk) return static_cast<WCHAR>(shift ? o.shifted : o.plain);
    return 0;
}

int scanCode(int vk) {
    if (vk >= 'A' && vk <= 'Z') return 0x10 + (vk - 'A');  // not the real table; unique is enough
    return vk & 0x7F;
}

}  // namespace

// A null filter accepts everything, and -1 accepts only messages that have no window. Otherwise
// the walk climbs from hwnd through its parents, so a filter on a parent also accepts its
// children. It stops at the first window without WS_CHILD, so it does not go beyond a top-level
// window.
bool win32WindowFilterAccepts(HWND filter, HWND hwnd) {
    if (!filter) return true;
    if (filter == reinterpret_cast<HWND>(-1)) return hwnd == nullptr;
    for (HWND h = hwnd; h;
         h = state(h) && (state(h)->style & WS_CHILD) ? state(h)->parent : nullptr)
        if (h == filter) return true;
    return false;
}

extern "C" {

// Asks each source in turn and returns the first match, so the order of the blocks below is the
// message priority. Due timers come last, after paint.
BOOL WINAPI PeekMessageW(LPMSG msg, HWND hwnd, UINT min, UINT max, UINT flags) {
    if (!msg) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The value -1 is a filter and not a window, so it skips the handle check. GetMessageW
    // recognises a bad handle by the error code set here.
    if (hwnd && hwnd != reinterpret_cast<HWND>(-1) && !state(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    win32SessionEndPoll();
    win32X11Pump();  // the display's input joins the queue first
    win32ForeignPump();
    Win32Desktop& d = win32Desktop();
    const Filter f = {hwnd, min, max};
    const bool remove = (flags & PM_REMOVE) != 0;
    Win32PostedMessage p;
    // A posted message gets the time and cursor position of its retrieval, unlike input, which
    // keeps those of its injection.
    if (win32QueueFind(win32CurrentThreadId(), acceptPosted, &f, remove, &p)) {
        *msg = {p.hwnd, p.message, p.wParam, p.lParam, now(), d.cursor};
        return TRUE;
    }
    for (auto it = d.input.begin(); it != d.input.end(); ++it) {
        if (!inRange(f, it->msg.message) || !windowMatches(f, it->msg.hwnd)) continue;
        // The entry is copied because erasing it invalidates the iterator. It is erased before
        // takeInput runs, since that sends messages to window procedures, which may themselves
        // peek and must not find the same input again.
        const Win32InputMessage m = *it;
        *msg = m.msg;
        if (remove) {
            d.input.erase(it);
            takeInput(m);
        }
        return TRUE;
    }
    // Quit is a flag and not a queue entry, so it surfaces once no posted message or input
    // matches. It ignores both the range and the window filter, and a peek without PM_REMOVE
    // leaves it set.
    if (d.quit) {
        *msg = {nullptr, WM_QUIT, static_cast<WPARAM>(d.quitCode), 0, now(), d.cursor};
        if (remove) d.quit = false;
        return TRUE;
    }
    // WM_PAINT is made up from the window's invalid state and never stored. PM_REMOVE therefore
    // does not consume it: the same window is reported again until something validates it.
    if (inRange(f, WM_PAINT)) {
        for (HWND h : win32WindowAll()) {
            Win32WindowState* w = state(h);
            if (!w || !w->invalid || !IsWindowVisible(h) || !windowMatches(f, h)) continue;
            *msg = {h, WM_PAINT, 0, 0, now(), d.cursor};
            return TRUE;
        }
    }
    // The remove flag is handed on, so the timer code can tell a look from a real retrieval.
    if (inRange(f, WM_TIMER) && win32TimerDue(hwnd, remove, msg)) return TRUE;
    return FALSE;
}

BOOL WINAPI GetMessageW(LPMSG msg, HWND hwnd, UINT min, UINT max) {
    // A queue that nothing can fill would block forever; on the virtual clock a test that
    // waits a virtual minute for nothing gets the error answer instead of a hang.
    for (int idle = 0;; ++idle) {
        if (PeekMessageW(msg, hwnd, min, max, PM_REMOVE))
            return msg->message == WM_QUIT ? FALSE : TRUE;
        // PeekMessageW does not set this error for a null hwnd, so without a window an error left
        // by an earlier call must not end the wait.
        if (GetLastError() == ERROR_INVALID_WINDOW_HANDLE && hwnd) return -1;
        // The limit counts empty passes, not time. Passes 0 to 60000 go on waiting and the next
        // one gives up; with a one millisecond sleep in each, that is just over a virtual minute.
        if (win32SimClockIsVirtual() && idle > 60000) {
            fprintf(stderr, "win32 desktop: GetMessageW waits for a message that nothing sends\n");
            return -1;
        }
        if (!win32X11Wait(5)) Sleep(1);
    }
}

BOOL WINAPI WaitMessage(void) {
    for (int idle = 0;; ++idle) {
        MSG msg;
        // PM_NOREMOVE leaves the message in place for the caller's next peek, and leaves the key
        // state untouched as well.
        if (PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) return TRUE;
        if (win32SimClockIsVirtual() && idle > 60000) {
            fprintf(stderr, "win32 desktop: WaitMessage waits for a message that nothing sends\n");
            return FALSE;
        }
        if (!win32X11Wait(5)) Sleep(1);
    }
}

BOOL WINAPI TranslateMessage(const MSG* msg) {
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
    // Uses the state that follows the queue, so a Shift pressed or released later in the pending
    // input does not affect this character.
    const BYTE* k = win32Desktop().keys;
    const bool shift = k[VK_SHIFT] & 0x80, ctrl = k[VK_CONTROL] & 0x80, caps = k[VK_CAPITAL] & 1;
    // Ctrl is ignored while Alt is held, so Ctrl+Alt with a letter gives the letter and not a
    // control code.
    const WCHAR c =
        keyChar(static_cast<int>(msg->wParam), shift, ctrl && !(k[VK_MENU] & 0x80), caps);
    if (!c) return FALSE;
    const UINT charMessage = msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
    // Posted messages are served before input, so the character arrives ahead of the next key
    // stroke still waiting in the input queue.
    win32QueuePost(win32CurrentThreadId(), {msg->hwnd, charMessage, c, msg->lParam});
    return TRUE;
}

LRESULT WINAPI DispatchMessageW(const MSG* msg) {
    // A timer message whose procedure is not found falls through to the window procedure below.
    if (msg && msg->message == WM_TIMER && msg->lParam) {
        // Only a live timer's own procedure is called, never an address a message claims.
        if (TIMERPROC proc = win32TimerProc(msg->hwnd, msg->wParam, msg->lParam)) {
            proc(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
            return 0;
        }
    }
    // Messages posted to the thread have no window and end here, so a loop that wants them must
    // handle them before dispatching.
    if (!msg || !msg->hwnd) return 0;
    Win32WindowState* w = state(msg->hwnd);
    if (!w || !w->proc) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return w->proc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

// Every window lives on the one UI thread here, so a send is a direct call.
LRESULT WINAPI SendMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!state(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return win32Send(hwnd, message, wParam, lParam);
}

// Calling it twice leaves one pending quit, with the later code.
void WINAPI PostQuitMessage(int code) {
    win32Desktop().quit = true;
    win32Desktop().quitCode = code;
}

// Follow-up messages are sent back to the window's own procedure, not handled here directly, so a
// window can intercept each step. Alt+F4, for instance, runs through WM_SYSCOMMAND and WM_CLOSE
// before DestroyWindow.
LRESULT WINAPI DefWindowProcW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Win32WindowState* w = state(hwnd);
    if (!w) return 0;
    switch (message) {
    // Zero would make the window's creation fail.
    case WM_NCCREATE: return TRUE;
    case WM_WINDOWPOSCHANGING: {
        // Resizable and overlapped windows keep to their tracking sizes.
        WINDOWPOS* wp = reinterpret_cast<WINDOWPOS*>(lParam);
        // A maximized or minimized window, or a change that keeps the size, is not clamped.
        if (!wp || (wp->flags & SWP_NOSIZE) || w->showCmd != SW_SHOWNORMAL) return 0;
        if (!(w->style & WS_THICKFRAME) && (w->style & (WS_POPUP | WS_CHILD))) return 0;
        MINMAXINFO mmi = {};
        // These defaults limit nothing; they stand unless the window's own procedure changes them
        // in answer to the message below.
        mmi.ptMinTrackSize = {0, 0};
        mmi.ptMaxTrackSize = {0x7FFF, 0x7FFF};
        SendMessageW(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
        // The maximum is applied before the minimum, so the minimum wins if they conflict. A
        // maximum of zero or less is ignored. With limits 120 and 400, a width of 50 becomes 120
        // and 500 becomes 400.
        if (mmi.ptMaxTrackSize.x > 0) wp->cx = std::min<int>(wp->cx, mmi.ptMaxTrackSize.x);
        if (mmi.ptMaxTrackSize.y > 0) wp->cy = std::min<int>(wp->cy, mmi.ptMaxTrackSize.y);
        wp->cx = std::max<int>(wp->cx, mmi.ptMinTrackSize.x);
        wp->cy = std::max<int>(wp->cy, mmi.ptMinTrackSize.y);
        return 0;
    }
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_QUERYENDSESSION: return TRUE;
    case WM_SYSKEYDOWN:
        // Bit 29 says that Alt was held; win32SimKey sets it.
        if (wParam == VK_F4 && (lParam & (1 << 29))) SendMessageW(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits of a system command are reserved by the platform and must be masked
        // off before comparing.
        if ((wParam & 0xFFF0) == SC_CLOSE) SendMessageW(hwnd, WM_CLOSE, 0, 0);
        return 0;
    // The BeginPaint and EndPaint pair validates the window. Without it PeekMessageW would go on
    // returning WM_PAINT for a window that does no painting of its own.
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_NCHITTEST: {
        // Screen coordinates can be negative, so each half is sign-extended through short.
        POINT p = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        return hitTest(w, p);
    }
    case WM_SETCURSOR:
        if (LOWORD(lParam) == HTCLIENT && w->cls.cursor) {
            SetCursor(w->cls.cursor);
            return TRUE;
        }
        return FALSE;
    case WM_MOUSEACTIVATE: return 1;  // MA_ACTIVATE
    case WM_ERASEBKGND: return 1;
    case WM_SETTEXT: return SetWindowTextW(hwnd, reinterpret_cast<LPCWSTR>(lParam));
    case WM_GETTEXT:
        return GetWindowTextW(hwnd, reinterpret_cast<LPWSTR>(lParam), static_cast<int>(wParam));
    case WM_GETTEXTLENGTH: return GetWindowTextLengthW(hwnd);
    case WM_WINDOWPOSCHANGED: {
        const WINDOWPOS* wp = reinterpret_cast<const WINDOWPOS*>(lParam);
        RECT c;
        GetClientRect(hwnd, &c);
        // Flag bit 0x1000 suppresses WM_MOVE, and bit 0x0800 below suppresses WM_SIZE. The
        // position sent is that of the client area: relative to the parent's client area for a
        // child, in screen coordinates otherwise.
        if (wp && !(wp->flags & 0x1000)) {
            POINT o = {0, 0};
            ClientToScreen(hwnd, &o);
            if (w->style & WS_CHILD) ScreenToClient(w->parent, &o);
            SendMessageW(hwnd, WM_MOVE, 0, MAKELPARAM(o.x, o.y));
        }
        if (wp && !(wp->flags & 0x0800)) {
            WPARAM kind = w->showCmd == SW_SHOWMAXIMIZED   ? 2
                          : w->showCmd == SW_SHOWMINIMIZED ? 1
                                                           : 0;
            // The client rectangle starts at 0,0, so its right and bottom edges are the width and
            // height.
            SendMessageW(hwnd, WM_SIZE, kind, MAKELPARAM(c.right, c.bottom));
        }
        return 0;
    }
    default: return 0;
    }
}

SHORT WINAPI GetKeyState(int vk) {
    Win32Desktop& d = win32Desktop();
    if (vk <= 0 || vk > 255) return 0;
    // With sided modifiers switched off, the left and right codes read as up, while the generic
    // Shift, Ctrl and Alt codes still report.
    if (!d.sidedModifiers && vk >= VK_LSHIFT && vk <= VK_RMENU) return 0;
    const BYTE k = d.keys[vk];
    // A held key gives a negative value, so callers may test the sign as well as the top bit. Held
    // and toggled gives 0xFF81.
    return static_cast<SHORT>(((k & 0x80) ? 0xFF80 : 0) | (k & 0x01));
}

// Sees a key as soon as it is injected, before its message is taken from the queue. It reports
// only the held bit, with no toggle.
SHORT WINAPI GetAsyncKeyState(int vk) {
    Win32Desktop& d = win32Desktop();
    if (vk <= 0 || vk > 255) return 0;
    if (!d.sidedModifiers && vk >= VK_LSHIFT && vk <= VK_RMENU) return 0;
    return static_cast<SHORT>((d.asyncKeys[vk] & 0x80) ? 0x8000 : 0);
}

BOOL WINAPI GetCursorPos(LPPOINT p) {
    if (!p) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *p = win32Desktop().cursor;
    return TRUE;
}

UINT WINAPI GetDoubleClickTime(void) { return 500; }

int WINAPI GetSystemMetrics(int index) {
    // The first monitor is the primary one, and the list must hold at least one entry.
    const RECT& m = win32Desktop().monitors[0];
    switch (index) {
    case SM_CXSCREEN: return m.right - m.left;
    case SM_CYSCREEN: return m.bottom - m.top;
    case SM_CYCAPTION: return 19;
    case SM_CXICON:
    case SM_CYICON: return 32;
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 3;
    case SM_CYMENU: return 19;
    case SM_CXFRAME:
    case SM_CYFRAME: return 4;
    // win32SimMouseButton halves this, so a second click may be up to 2 pixels away in each
    // direction.
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return 4;
    case SM_CMONITORS: return static_cast<int>(win32Desktop().monitors.size());
    default: return 0;
    }
}

// Monitor handles are 1-based indices into the desktop's list.
HMONITOR WINAPI MonitorFromPoint(POINT pt, DWORD flags) {
    const auto& ms = win32Desktop().monitors;
    // -1 means that no monitor has been measured yet. On equal distances the earlier monitor wins,
    // because only a smaller distance replaces the best.
    long best = -1;
    size_t bestIndex = 0;
    for (size_t i = 0; i < ms.size(); ++i) {
        const RECT& r = ms[i];
        if (pt.x >= r.left && pt.x < r.right && pt.y >= r.top && pt.y < r.bottom)
            return reinterpret_cast<HMONITOR>(i + 1);
        // The right edge is exclusive, hence the extra 1: with right at 1920, a point at x 1920 is
        // one pixel outside. Squared distances are enough for comparing.
        const long dx = pt.x < r.left ? r.left - pt.x : pt.x >= r.right ? pt.x - r.right + 1 : 0;
        const long dy = pt.y < r.top ? r.top - pt.y : pt.y >= r.bottom ? pt.y - r.bottom + 1 : 0;
        const long dist = dx * dx + dy * dy;
        if (best < 0 || dist < best) {
            best = dist;
            bestIndex = i;
        }
    }
    if (flags == MONITOR_DEFAULTTONEAREST) return reinterpret_cast<HMONITOR>(bestIndex + 1);
    if (flags == MONITOR_DEFAULTTOPRIMARY) return reinterpret_cast<HMONITOR>(1);
    return nullptr;
}

BOOL WINAPI GetMonitorInfoW(HMONITOR monitor, LPMONITORINFO info) {
    const auto& ms = win32Desktop().monitors;
    const size_t i = reinterpret_cast<uintptr_t>(monitor);
    // Handle 0 is never valid since indices start at 1. A larger cbSize is accepted, but only the
    // MONITORINFO fields are filled in.
    if (!info || i == 0 || i > ms.size() || info->cbSize < sizeof(MONITORINFO)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The work area equals the whole monitor; no space is set aside for a task bar.
    info->rcMonitor = info->rcWork = ms[i - 1];
    info->dwFlags = i == 1 ? MONITORINFOF_PRIMARY : 0;
    return TRUE;
}

}  // extern "C"

// --- Test control: injected input ---------------------------------------------------

void win32SimMouseMoveTo(int x, int y) {
    // The cursor moves at once, even when no window is there to receive the message.
    win32Desktop().cursor = {x, y};
    queueMouse(WM_MOUSEMOVE);
}

void win32SimMouseButton(int button, bool down) {
    Win32Desktop& d = win32Desktop();
    // The three tables share one index: 0 is left, 1 is middle, 2 is right.
    static constexpr UINT downs[3] = {WM_LBUTTONDOWN, WM_MBUTTONDOWN, WM_RBUTTONDOWN};
    static constexpr UINT ups[3] = {WM_LBUTTONUP, WM_MBUTTONUP, WM_RBUTTONUP};
    static constexpr int vks[3] = {VK_LBUTTON, VK_MBUTTON, VK_RBUTTON};
    if (button < 0 || button > 2) return;
    setKey(d.asyncKeys, vks[button], down);
    if (!down) {
        queueMouse(ups[button]);
        return;
    }
    // Same choice of target as in queueMouse, so the click is remembered against the window that
    // will receive it.
    HWND target = d.capture ? d.capture : windowAt(d.cursor);
    Win32WindowState* w = state(target);
    UINT message = downs[button];
    const DWORD t = now();
    // A double click needs a class that asks for it, the same button and window, and a second
    // press close in time and place. Presses at 1000 and 1500 ms still pair up; 1501 is too late.
    if (w && (w->cls.style & CS_DBLCLKS) && d.lastClickMessage == message &&
        d.lastClickWindow == target && t - d.lastClickTime <= GetDoubleClickTime() &&
        abs(d.cursor.x - d.lastClickPoint.x) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
        abs(d.cursor.y - d.lastClickPoint.y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2) {
        message = downs[button] + 2;  // the double-click message of that button
        // Forgets the pair, so a third quick press counts as a new first click and not as another
        // double click.
        d.lastClickMessage = 0;
    } else {
        d.lastClickMessage = message;
        d.lastClickWindow = target;
        d.lastClickTime = t;
        d.lastClickPoint = d.cursor;
    }
    queueMouse(message);
}

void win32SimMouseWheel(int delta) {
    Win32Desktop& d = win32Desktop();
    HWND target = d.focus ? d.focus : d.active;
    if (!target) return;
    // The wheel carries the turn in the high word and screen coordinates, unlike the other mouse
    // messages, which use client coordinates.
    queueInput(target, WM_MOUSEWHEEL, MAKEWPARAM(mouseKeys(), static_cast<WORD>(delta)),
               MAKELPARAM(d.cursor.x, d.cursor.y));
}

// Updates the asynchronous state first and then queues the message, so the key counts as pressed
// even when there is no window to receive it.
void win32SimKey(int vk, bool down) {
    Win32Desktop& d = win32Desktop();
    if (vk <= 0 || vk > 255) return;
    int generic = vk;
    bool extended = false;
    // Messages name the generic modifier, while the state is also kept for each side. A plain
    // Shift, Ctrl or Alt is taken as the left one. Right Ctrl and right Alt are marked as extended
    // keys, right Shift is not.
    switch (vk) {
    case VK_LSHIFT:
    case VK_RSHIFT: generic = VK_SHIFT; break;
    case VK_LCONTROL: generic = VK_CONTROL; break;
    case VK_RCONTROL:
        generic = VK_CONTROL;
        extended = true;
        break;
    case VK_LMENU: generic = VK_MENU; break;
    case VK_RMENU:
        generic = VK_MENU;
        extended = true;
        break;
    case VK_SHIFT: vk = VK_LSHIFT; break;
    case VK_CONTROL: vk = VK_LCONTROL; break;
    case VK_MENU: vk = VK_LMENU; break;
    default: break;
    }
    // Must be read before setKey changes it: this is the previous state reported in bit 30.
    const bool wasDown = d.asyncKeys[generic] & 0x80;
    if (vk != generic) setKey(d.asyncKeys, vk, down);
    // The generic key is down while either side is.
    bool genericDown = down;
    if (vk != generic && !down) {
        // VK_LSHIFT is 0xA0 and VK_RSHIFT 0xA1, so flipping the last bit names the other side.
        // With both held, releasing the left one keeps the generic Shift down.
        const int other = vk ^ 1;  // the left and right codes differ in their last bit
        genericDown = d.asyncKeys[other] & 0x80;
    }
    setKey(d.asyncKeys, generic, genericDown);
    const bool alt = d.asyncKeys[VK_MENU] & 0x80;
    const bool ctrl = d.asyncKeys[VK_CONTROL] & 0x80;
    HWND target = d.focus ? d.focus : d.active;
    if (!target) return;
    UINT message;
    // Alt without Ctrl makes a system key; Ctrl+Alt stays an ordinary one. When Alt itself is
    // released it no longer counts as held, so the check for VK_MENU keeps that message a system
    // key too.
    if (down)
        message = ((alt && !ctrl) || generic == VK_MENU || generic == VK_F10) ? WM_SYSKEYDOWN
                                                                              : WM_KEYDOWN;
    else
        message = ((alt && !ctrl) || generic == VK_MENU) ? WM_SYSKEYUP : WM_KEYUP;
    // Repeat count 1 in the low word and the scan code from bit 16 up. For Q the scan code is
    // 0x20, which gives 0x00200001.
    LPARAM lp = 1 | (scanCode(generic) << 16);
    if (extended) lp |= 1 << 24;
    if (alt) lp |= 1 << 29;
    if (wasDown) lp |= 1 << 30;
    if (!down) lp |= (1u << 30) | (1u << 31);
    // Carries genericDown and not down, so that taking the message leaves the generic modifier
    // held while its other side is still pressed.
    Win32InputMessage m = {
        {target, message, static_cast<WPARAM>(generic), lp, now(), d.cursor}, generic, genericDown};
    if (vk != generic) {
        m.sideVk = vk;
        m.sideDown = down;
    }
    d.input.push_back(m);
}

void win32SimKeyExtended(int vk, bool down) {
    win32SimKey(vk, down);
    Win32Desktop& d = win32Desktop();
    if (!d.input.empty()) d.input.back().msg.lParam |= 1 << 24;
}

void win32SimSetSidedModifiers(bool reported) { win32Desktop().sidedModifiers = reported; }

bool win32SimMenuCommand(HWND hwnd, UINT id);  // user_menu.cpp

void win32SimCloseBox(HWND hwnd) {
    // Posted and not sent, so the window closes only when the message loop dispatches it, and the
    // window can still refuse on WM_CLOSE.
    win32QueuePost(win32CurrentThreadId(), {hwnd, WM_SYSCOMMAND, SC_CLOSE, 0});
}

// Counts input not yet removed; posted messages, a pending quit and paints are not included.
size_t win32SimInputPending() { return win32Desktop().input.size(); }
