// User32 windows of the headless desktop: classes, creation and destruction, placement
// with our non-client rule, show states, activation, capture and focus.
#include "win32_desktop.h"

#include <win32_sim.h>

#include <algorithm>

namespace {

// Set internally by SetWindowPos when the client area did not move or change size.
constexpr UINT kNoClientSize = 0x0800;
constexpr UINT kNoClientMove = 0x1000;

Win32WindowState* state(HWND hwnd) { return hwnd ? win32WindowState(hwnd) : nullptr; }

Win32Class* findClass(LPCWSTR name) {
    Win32Desktop& d = win32Desktop();
    for (Win32Class& c : d.classes) {
        if (reinterpret_cast<uintptr_t>(name) <= 0xFFFF) {
            if (c.atom == reinterpret_cast<uintptr_t>(name)) return &c;
        } else if (c.name.size() == std::char_traits<char16_t>::length(name)) {
            bool same = true;
            for (size_t i = 0; i < c.name.size() && same; ++i) {
                char16_t a = c.name[i], b = name[i];
                if (a >= u'a' && a <= u'z') a -= 0x20;
                if (b >= u'a' && b <= u'z') b -= 0x20;
                same = a == b;
            }
            if (same) return &c;
        }
    }
    return nullptr;
}

ATOM addClass(Win32Class c) {
    if (c.name.empty() || !c.proc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (findClass(c.name.c_str())) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    static ATOM next = 0xC000;
    c.atom = next++;
    win32Desktop().classes.push_back(c);
    return c.atom;
}

bool isTopLevel(Win32WindowState* w) { return !(w->style & WS_CHILD); }
bool isVisible(Win32WindowState* w) { return (w->style & WS_VISIBLE) != 0; }

RECT clientRectOf(Win32WindowState* w) {
    if (w->showCmd == SW_SHOWMINIMIZED && isTopLevel(w)) return {0, 0, 0, 0};
    int fx, fy, cap, menu;
    win32NonClient(w->style, w->menu != nullptr, &fx, &fy, &cap, &menu);
    RECT r = {0, 0, (w->rect.right - w->rect.left) - 2 * fx,
              (w->rect.bottom - w->rect.top) - 2 * fy - cap - menu};
    if (r.right < 0) r.right = 0;
    if (r.bottom < 0) r.bottom = 0;
    return r;
}

void zorderRemove(HWND hwnd) {
    auto& z = win32Desktop().zorder;
    z.erase(std::remove(z.begin(), z.end(), hwnd), z.end());
}

// Puts the window at the top of its band (topmost windows above the others).
void zorderTop(Win32WindowState* w) {
    auto& z = win32Desktop().zorder;
    zorderRemove(w->hwnd);
    auto it = z.begin();
    if (!(w->exStyle & WS_EX_TOPMOST)) {
        while (it != z.end()) {
            Win32WindowState* o = state(*it);
            if (!o || !(o->exStyle & WS_EX_TOPMOST)) break;
            ++it;
        }
    }
    z.insert(it, w->hwnd);
}

void zorderAfter(Win32WindowState* w, HWND after) {
    auto& z = win32Desktop().zorder;
    zorderRemove(w->hwnd);
    auto it = std::find(z.begin(), z.end(), after);
    z.insert(it == z.end() ? z.end() : it + 1, w->hwnd);
}

void getMinMax(Win32WindowState* w, MINMAXINFO* mmi) {
    const RECT& m = win32Desktop().monitors[0];
    int fx, fy, cap, menu;
    win32NonClient(w->style, w->menu != nullptr, &fx, &fy, &cap, &menu);
    *mmi = {};
    mmi->ptMaxSize = {m.right - m.left + 2 * fx, m.bottom - m.top + 2 * fy};
    mmi->ptMaxPosition = {-fx, -fy};
    mmi->ptMinTrackSize = {112 + 2 * fx, cap + 2 * fy};
    mmi->ptMaxTrackSize = {GetSystemMetrics(SM_CXSCREEN) + 2 * fx + 12,
                           GetSystemMetrics(SM_CYSCREEN) + 2 * fy + 12};
    win32Send(w->hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(mmi));
}

HWND nextToActivate(HWND leaving) {
    for (HWND h : win32Desktop().zorder) {
        Win32WindowState* o = state(h);
        if (h != leaving && o && isVisible(o) && !o->destroying && o->enabled) return h;
    }
    return nullptr;
}

}  // namespace

Win32Desktop& win32Desktop() {
    static Win32Desktop* desktop = [] {
        auto* d = new Win32Desktop;
        RECT screen;
        if (win32X11Screen(&screen)) d->monitors = {screen};  // the display is the monitor
        return d;
    }();
    return *desktop;
}

HWND win32TopLevel(HWND hwnd) {
    Win32WindowState* w = state(hwnd);
    while (w && w->parent && !isTopLevel(w)) w = state(w->parent);
    return w ? w->hwnd : nullptr;
}

void win32NonClient(DWORD style, bool menu, int* frameX, int* frameY, int* caption, int* menuBar) {
    int frame = 0;
    if (style & WS_THICKFRAME)
        frame = 4;
    else if (style & WS_DLGFRAME)
        frame = 3;
    else if (style & WS_BORDER)
        frame = 1;
    *frameX = *frameY = frame;
    *caption = (style & WS_CAPTION) == WS_CAPTION ? 19 : 0;
    *menuBar = menu && !(style & WS_CHILD) ? 19 : 0;
}

RECT win32ClientScreenRect(Win32WindowState* w) {
    int fx, fy, cap, menu;
    win32NonClient(w->style, w->menu != nullptr, &fx, &fy, &cap, &menu);
    RECT c = clientRectOf(w);
    POINT origin = {w->rect.left + fx, w->rect.top + fy + cap + menu};
    if (!isTopLevel(w) && w->parent) {
        Win32WindowState* p = state(w->parent);
        if (p) {
            RECT pc = win32ClientScreenRect(p);
            origin.x += pc.left;
            origin.y += pc.top;
        }
    }
    return {origin.x, origin.y, origin.x + c.right, origin.y + c.bottom};
}

void win32SyncPixels(Win32WindowState* w) {
    RECT c = clientRectOf(w);
    if (c.right == w->pixelWidth && c.bottom == w->pixelHeight) return;
    std::vector<uint32_t> grown(static_cast<size_t>(c.right) * c.bottom, 0);
    for (int y = 0; y < std::min<int>(c.bottom, w->pixelHeight); ++y)
        for (int x = 0; x < std::min<int>(c.right, w->pixelWidth); ++x)
            grown[static_cast<size_t>(y) * c.right + x] =
                w->pixels[static_cast<size_t>(y) * w->pixelWidth + x];
    w->pixels.swap(grown);
    w->pixelWidth = c.right;
    w->pixelHeight = c.bottom;
}

LRESULT win32Send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Win32WindowState* w = state(hwnd);
    if (!w || !w->proc) return 0;
    return w->proc(hwnd, message, wParam, lParam);
}

void win32Activate(HWND hwnd, WORD how) {
    Win32Desktop& d = win32Desktop();
    HWND old = d.active;
    if (old == hwnd) return;
    if (!old && hwnd) win32Send(hwnd, WM_ACTIVATEAPP, TRUE, 0);
    if (old && state(old)) {
        win32Send(old, WM_NCACTIVATE, FALSE, 0);
        win32Send(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), reinterpret_cast<LPARAM>(hwnd));
    }
    d.active = hwnd;
    Win32WindowState* w = state(hwnd);
    if (!w) {
        if (old && state(old)) win32Send(old, WM_ACTIVATEAPP, FALSE, 0);
        SetFocus(nullptr);
        return;
    }
    zorderTop(w);
    win32Send(hwnd, WM_NCACTIVATE, TRUE, 0);
    win32Send(hwnd, WM_ACTIVATE, MAKEWPARAM(how, 0), reinterpret_cast<LPARAM>(old));
    if (d.active == hwnd) SetFocus(hwnd);
}

extern "C" {

ATOM WINAPI RegisterClassExW(const WNDCLASSEXW* c) {
    if (!c || c->cbSize != sizeof(WNDCLASSEXW) || !c->lpszClassName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (reinterpret_cast<uintptr_t>(c->lpszClassName) <= 0xFFFF) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return addClass(
        {c->lpszClassName, 0, c->style, c->lpfnWndProc, c->hCursor, c->hbrBackground, c->hIcon});
}

ATOM WINAPI RegisterClassW(const WNDCLASSW* c) {
    if (!c || !c->lpszClassName || reinterpret_cast<uintptr_t>(c->lpszClassName) <= 0xFFFF) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return addClass(
        {c->lpszClassName, 0, c->style, c->lpfnWndProc, c->hCursor, c->hbrBackground, c->hIcon});
}

HWND WINAPI CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR title, DWORD style, int x,
                            int y, int width, int height, HWND parent, HMENU menu, HINSTANCE inst,
                            LPVOID param) {
    Win32Class* cls = className ? findClass(className) : nullptr;
    if (!cls && className) {
        // The system's classes always exist; a desktop reset may have dropped them.
        win32EnsureSystemClasses();
        cls = findClass(className);
    }
    if (!cls) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    if ((style & WS_CHILD) && !state(parent)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if (x == CW_USEDEFAULT) x = y = 26;
    if (width == CW_USEDEFAULT) {
        width = 800;
        height = 600;
    }
    auto* w = new Win32WindowState;
    w->cls = *cls;
    w->proc = cls->proc;
    w->style = style & ~WS_VISIBLE;
    w->enabled = !(style & WS_DISABLED);
    if (!(style & (WS_POPUP | WS_CHILD))) w->style |= WS_CLIPSIBLINGS | WS_CAPTION;
    w->exStyle = exStyle;
    w->parent = parent;
    w->rect = {x, y, x + std::max(width, 0), y + std::max(height, 0)};
    w->normalRect = w->rect;
    if (style & WS_CHILD)
        w->id = reinterpret_cast<LONG_PTR>(menu);
    else
        w->menu = menu;
    Win32WindowInfo info;
    info.className = cls->name;
    info.classAtom = cls->atom;
    info.title = title ? title : u"";
    info.parent = (style & WS_CHILD) ? parent : nullptr;
    info.ui = w;
    HWND hwnd = win32WindowRegister(info);
    w->hwnd = hwnd;
    if (isTopLevel(w)) {
        zorderTop(w);
        win32SessionEndArm();
    }

    CREATESTRUCTW cs = {
        param, inst,      menu,   parent, height, width, y, x, static_cast<LONG>(style),
        title, className, exStyle};
    if (isTopLevel(w) && !(style & WS_POPUP)) {
        MINMAXINFO mmi;
        getMinMax(w, &mmi);
    }
    if (!win32Send(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
        DestroyWindow(hwnd);
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    RECT calc = w->rect;
    win32Send(hwnd, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&calc));
    if (win32Send(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    if (!state(hwnd)) return nullptr;  // destroyed by its own procedure
    win32SyncPixels(w);
    RECT c = clientRectOf(w);
    RECT s = win32ClientScreenRect(w);
    win32Send(hwnd, WM_SIZE, 0, MAKELPARAM(c.right, c.bottom));
    POINT origin = {s.left, s.top};
    if (!isTopLevel(w)) {
        Win32WindowState* p = state(parent);
        RECT pc = p ? win32ClientScreenRect(p) : RECT{};
        origin = {s.left - pc.left, s.top - pc.top};
    }
    win32Send(hwnd, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));
    if (style & WS_VISIBLE) ShowWindow(hwnd, (style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED : SW_SHOW);
    if (state(hwnd) && isTopLevel(w)) win32ForeignChanged();
    return hwnd;
}

BOOL WINAPI DestroyWindow(HWND hwnd) {
    Win32WindowState* w = state(hwnd);
    if (!w) {
        SetLastError(win32ForeignIs(hwnd) ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (w->destroying) return TRUE;
    Win32Desktop& d = win32Desktop();
    if (isVisible(w))
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    w->destroying = true;
    if (d.active == hwnd) win32Activate(nextToActivate(hwnd), WA_ACTIVE);
    if (d.capture == hwnd) ReleaseCapture();
    win32Send(hwnd, WM_DESTROY, 0, 0);
    for (HWND child : win32WindowAll()) {
        Win32WindowState* c = state(child);
        if (c && c->parent == hwnd && (c->style & WS_CHILD)) DestroyWindow(child);
    }
    if (d.focus == hwnd) d.focus = nullptr;
    win32TimersDropWindow(hwnd);
    win32Send(hwnd, WM_NCDESTROY, 0, 0);
    if (w->menu) DestroyMenu(w->menu);
    if (w->dc) ReleaseDC(hwnd, w->dc);
    zorderRemove(hwnd);
    win32QueueDropWindow(hwnd);
    for (auto it = d.input.begin(); it != d.input.end();)
        it = it->msg.hwnd == hwnd ? d.input.erase(it) : it + 1;
    win32X11Forget(hwnd);
    win32WindowUnregister(hwnd);
    const bool topLevel = isTopLevel(w);
    delete w;
    if (topLevel) win32ForeignChanged();
    return TRUE;
}

BOOL WINAPI IsWindow(HWND hwnd) {
    Win32ForeignEntry e;
    return state(hwnd) || win32ForeignInfo(hwnd, &e) ? TRUE : FALSE;
}

BOOL WINAPI IsWindowVisible(HWND hwnd) {
    Win32ForeignEntry e;
    if (!state(hwnd) && win32ForeignInfo(hwnd, &e)) return e.visible ? TRUE : FALSE;
    for (Win32WindowState* w = state(hwnd); w; w = isTopLevel(w) ? nullptr : state(w->parent))
        if (!isVisible(w)) return FALSE;
    return state(hwnd) ? TRUE : FALSE;
}

BOOL WINAPI SetWindowPos(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags) {
    Win32WindowState* w = state(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    WINDOWPOS wp = {hwnd, after, x, y, cx, cy, flags};
    if (flags & SWP_NOMOVE) {
        wp.x = w->rect.left;
        wp.y = w->rect.top;
    }
    if (flags & SWP_NOSIZE) {
        wp.cx = w->rect.right - w->rect.left;
        wp.cy = w->rect.bottom - w->rect.top;
    }
    win32Send(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
    const RECT oldClient = win32ClientScreenRect(w);
    const bool wasVisible = isVisible(w);
    w->rect = {wp.x, wp.y, wp.x + std::max(wp.cx, 0), wp.y + std::max(wp.cy, 0)};
    if (w->showCmd == SW_SHOWNORMAL) w->normalRect = w->rect;
    if (!(wp.flags & SWP_NOZORDER) && isTopLevel(w)) {
        if (after == HWND_TOPMOST)
            w->exStyle |= WS_EX_TOPMOST;
        else if (after == HWND_NOTOPMOST)
            w->exStyle &= ~WS_EX_TOPMOST;
        if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST)
            zorderTop(w);
        else if (after == HWND_BOTTOM) {
            zorderRemove(hwnd);
            win32Desktop().zorder.push_back(hwnd);
        } else if (state(after))
            zorderAfter(w, after);
    }
    if (wp.flags & SWP_SHOWWINDOW) w->style |= WS_VISIBLE;
    if (wp.flags & SWP_HIDEWINDOW) w->style &= ~WS_VISIBLE;
    win32SyncPixels(w);
    const RECT newClient = win32ClientScreenRect(w);
    UINT done = wp.flags;
    if (newClient.right - newClient.left == oldClient.right - oldClient.left &&
        newClient.bottom - newClient.top == oldClient.bottom - oldClient.top)
        done |= kNoClientSize;
    else
        w->invalid = true;
    if (newClient.left == oldClient.left && newClient.top == oldClient.top) done |= kNoClientMove;
    if (!wasVisible && isVisible(w)) w->invalid = true;
    wp.flags = done;
    win32Send(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
    if (isTopLevel(w) && !wasVisible && isVisible(w) && !(flags & SWP_NOACTIVATE))
        win32Activate(hwnd, WA_ACTIVE);
    if (isTopLevel(w) && wasVisible && !isVisible(w) && win32Desktop().active == hwnd)
        win32Activate(nextToActivate(hwnd), WA_ACTIVE);
    if (state(hwnd) && isTopLevel(w)) {
        win32X11Sync(hwnd);
        win32ForeignChanged();
    }
    return TRUE;
}

BOOL WINAPI MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
    return SetWindowPos(hwnd, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL WINAPI ShowWindow(HWND hwnd, int cmd) {
    Win32WindowState* w = state(hwnd);
    if (!w) {
        // Another process's window: its own thread shows it; the answer is how it was.
        Win32ForeignEntry e;
        if (win32ForeignInfo(hwnd, &e)) {
            if (cmd < SW_HIDE || cmd > SW_FORCEMINIMIZE) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return FALSE;
            }
            if (!win32ForeignRequest(hwnd, kForeignShow, static_cast<uint32_t>(cmd), 0, 0))
                return FALSE;
            return e.visible ? TRUE : FALSE;
        }
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    const BOOL was = isVisible(w) ? TRUE : FALSE;
    const UINT z = SWP_NOZORDER;
    switch (cmd) {
    case SW_HIDE:
        if (!was) return FALSE;
        win32Send(hwnd, WM_SHOWWINDOW, FALSE, 0);
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | z);
        // What the child covered shows its parent again.
        if (!isTopLevel(w) && state(w->parent)) state(w->parent)->invalid = true;
        return was;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE: {
        if (!was) win32Send(hwnd, WM_SHOWWINDOW, TRUE, 0);
        if (w->showCmd == SW_SHOWNORMAL) w->normalRect = w->rect;
        w->showCmd = SW_SHOWMINIMIZED;
        w->style = (w->style | WS_MINIMIZE) & ~WS_MAXIMIZE;
        SetWindowPos(hwnd, nullptr, -32000, -32000, 160, 28,
                     SWP_SHOWWINDOW | z | (cmd == SW_SHOWMINIMIZED ? 0 : SWP_NOACTIVATE));
        win32Send(hwnd, WM_SIZE, 1 /* SIZE_MINIMIZED */, 0);
        return was;
    }
    case SW_SHOWMAXIMIZED: {
        if (!was) win32Send(hwnd, WM_SHOWWINDOW, TRUE, 0);
        if (w->showCmd == SW_SHOWNORMAL) w->normalRect = w->rect;
        w->showCmd = SW_SHOWMAXIMIZED;
        w->style = (w->style | WS_MAXIMIZE) & ~WS_MINIMIZE;
        MINMAXINFO mmi;
        getMinMax(w, &mmi);
        POINT pos = mmi.ptMaxPosition;
        if (w->maxPosition.x != -1 || w->maxPosition.y != -1) pos = w->maxPosition;
        SetWindowPos(hwnd, nullptr, pos.x, pos.y, mmi.ptMaxSize.x, mmi.ptMaxSize.y,
                     SWP_SHOWWINDOW | z | SWP_FRAMECHANGED);
        return was;
    }
    default: {
        if (!was) win32Send(hwnd, WM_SHOWWINDOW, TRUE, 0);
        const bool restore = cmd != SW_SHOW && cmd != SW_SHOWNA && w->showCmd != SW_SHOWNORMAL;
        UINT flags = SWP_SHOWWINDOW | z;
        if (cmd == SW_SHOWNA || cmd == SW_SHOWNOACTIVATE) flags |= SWP_NOACTIVATE;
        if (restore) {
            w->showCmd = SW_SHOWNORMAL;
            w->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
            const RECT& r = w->normalRect;
            SetWindowPos(hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, flags);
        } else {
            SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, flags | SWP_NOSIZE | SWP_NOMOVE);
        }
        return was;
    }
    }
}

BOOL WINAPI UpdateWindow(HWND hwnd) {
    Win32WindowState* w = state(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (w->invalid && isVisible(w)) win32Send(hwnd, WM_PAINT, 0, 0);
    return TRUE;
}

BOOL WINAPI GetWindowRect(HWND hwnd, LPRECT out) {
    Win32WindowState* w = state(hwnd);
    if (!w || !out) {
        SetLastError(w ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    *out = w->rect;
    if (!isTopLevel(w)) {
        RECT pc = state(w->parent) ? win32ClientScreenRect(state(w->parent)) : RECT{};
        out->left += pc.left;
        out->right += pc.left;
        out->top += pc.top;
        out->bottom += pc.top;
    }
    return TRUE;
}

BOOL WINAPI GetClientRect(HWND hwnd, LPRECT out) {
    Win32WindowState* w = state(hwnd);
    if (!w || !out) {
        SetLastError(w ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    *out = clientRectOf(w);
    return TRUE;
}

BOOL WINAPI AdjustWindowRectEx(LPRECT r, DWORD style, BOOL menu, DWORD) {
    if (!r) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    int fx, fy, cap, bar;
    win32NonClient(style, menu != FALSE, &fx, &fy, &cap, &bar);
    r->left -= fx;
    r->right += fx;
    r->top -= fy + cap + bar;
    r->bottom += fy;
    return TRUE;
}

BOOL WINAPI AdjustWindowRect(LPRECT r, DWORD style, BOOL menu) {
    return AdjustWindowRectEx(r, style, menu, 0);
}

BOOL WINAPI ScreenToClient(HWND hwnd, LPPOINT p) {
    Win32WindowState* w = state(hwnd);
    if (!w || !p) return FALSE;
    RECT c = win32ClientScreenRect(w);
    p->x -= c.left;
    p->y -= c.top;
    return TRUE;
}

BOOL WINAPI ClientToScreen(HWND hwnd, LPPOINT p) {
    Win32WindowState* w = state(hwnd);
    if (!w || !p) return FALSE;
    RECT c = win32ClientScreenRect(w);
    p->x += c.left;
    p->y += c.top;
    return TRUE;
}

BOOL WINAPI GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* p) {
    Win32WindowState* w = state(hwnd);
    if (!w || !p) {
        SetLastError(w ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    p->length = sizeof(WINDOWPLACEMENT);
    p->flags = 0;
    p->showCmd = isVisible(w) ? w->showCmd : SW_HIDE;
    p->ptMinPosition = {-1, -1};
    p->ptMaxPosition = w->maxPosition;
    p->rcNormalPosition = w->showCmd == SW_SHOWNORMAL ? w->rect : w->normalRect;
    return TRUE;
}

BOOL WINAPI SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* p) {
    Win32WindowState* w = state(hwnd);
    if (!w || !p || p->length != sizeof(WINDOWPLACEMENT)) {
        SetLastError(w ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    w->normalRect = p->rcNormalPosition;
    w->maxPosition = p->ptMaxPosition;
    if (w->showCmd == SW_SHOWNORMAL && p->showCmd != SW_SHOWNORMAL) w->rect = w->normalRect;
    if (p->showCmd == SW_HIDE) {
        ShowWindow(hwnd, SW_HIDE);
        return TRUE;
    }
    if (p->showCmd == SW_SHOWNORMAL || p->showCmd == SW_RESTORE) w->showCmd = SW_SHOWMAXIMIZED;
    ShowWindow(hwnd, p->showCmd);
    return TRUE;
}

LONG_PTR WINAPI SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value) {
    Win32WindowState* w = state(hwnd);
    if (!w) {
        SetLastError(win32ForeignIs(hwnd) ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    LONG_PTR old = 0;
    SetLastError(0);
    switch (index) {
    case GWLP_USERDATA:
        old = w->userData;
        w->userData = value;
        break;
    case GWLP_WNDPROC:
        old = reinterpret_cast<LONG_PTR>(w->proc);
        w->proc = reinterpret_cast<WNDPROC>(value);
        break;
    case GWLP_ID:
        old = w->id;
        w->id = value;
        break;
    case GWL_STYLE:
        old = w->style;
        w->style = static_cast<DWORD>(value);
        break;
    case GWL_EXSTYLE:
        old = w->exStyle;
        w->exStyle = static_cast<DWORD>(value);
        break;
    default: SetLastError(ERROR_INVALID_INDEX); return 0;
    }
    return old;
}

LONG_PTR WINAPI GetWindowLongPtrW(HWND hwnd, int index) {
    Win32WindowState* w = state(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    switch (index) {
    case GWLP_USERDATA: return w->userData;
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_ID: return w->id;
    case GWL_STYLE: return static_cast<LONG>(w->style);
    case GWL_EXSTYLE: return static_cast<LONG>(w->exStyle);
    default: SetLastError(ERROR_INVALID_INDEX); return 0;
    }
}

LONG WINAPI GetWindowLongW(HWND hwnd, int index) {
    return static_cast<LONG>(GetWindowLongPtrW(hwnd, index));
}

BOOL WINAPI SetWindowTextW(HWND hwnd, LPCWSTR text) {
    if (!state(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (!win32WindowSetTitle(hwnd, text ? text : u"")) return FALSE;
    win32ControlChanged(hwnd);
    win32X11Sync(hwnd);
    if (isTopLevel(state(hwnd))) win32ForeignChanged();
    return TRUE;
}

int WINAPI GetWindowTextW(HWND hwnd, LPWSTR out, int max) {
    Win32WindowInfo info;
    if (!out || max <= 0) return 0;
    if (!win32WindowGetInfo(hwnd, &info)) {
        // Another process's window answers with the caption it published.
        Win32ForeignEntry e;
        if (win32ForeignInfo(hwnd, &e)) {
            info.title = std::move(e.title);
        } else {
            out[0] = 0;
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
    }
    const int n = std::min<int>(static_cast<int>(info.title.size()), max - 1);
    std::copy(info.title.begin(), info.title.begin() + n, out);
    out[n] = 0;
    return n;
}

int WINAPI GetWindowTextLengthW(HWND hwnd) {
    Win32WindowInfo info;
    if (win32WindowGetInfo(hwnd, &info)) return static_cast<int>(info.title.size());
    Win32ForeignEntry e;
    return win32ForeignInfo(hwnd, &e) ? static_cast<int>(e.title.size()) : 0;
}

HWND WINAPI GetParent(HWND hwnd) {
    Win32WindowState* w = state(hwnd);
    return w ? w->parent : nullptr;
}

BOOL WINAPI InvalidateRect(HWND hwnd, const RECT*, BOOL) {
    Win32WindowState* w = state(hwnd);
    if (!w) return hwnd ? FALSE : TRUE;
    w->invalid = true;
    return TRUE;
}

BOOL WINAPI ValidateRect(HWND hwnd, const RECT*) {
    Win32WindowState* w = state(hwnd);
    if (!w) return hwnd ? FALSE : TRUE;
    w->invalid = false;
    return TRUE;
}

HDC WINAPI BeginPaint(HWND hwnd, LPPAINTSTRUCT ps) {
    Win32WindowState* w = state(hwnd);
    if (!w || !ps) return nullptr;
    *ps = {};
    ps->rcPaint = clientRectOf(w);
    w->invalid = false;
    ps->hdc = GetDC(hwnd);
    return ps->hdc;
}

BOOL WINAPI EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
    if (!ps) return FALSE;
    ReleaseDC(hwnd, ps->hdc);
    // A paint that drew nothing through GDI (a dialog and its controls) is shown too.
    if (state(hwnd)) win32PresentWindow(win32TopLevel(hwnd));
    return TRUE;
}

HWND WINAPI SetCapture(HWND hwnd) {
    Win32Desktop& d = win32Desktop();
    HWND old = d.capture;
    if (!state(hwnd)) return old;
    d.capture = hwnd;
    if (old && old != hwnd) win32Send(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
    return old;
}

BOOL WINAPI ReleaseCapture(void) {
    Win32Desktop& d = win32Desktop();
    HWND old = d.capture;
    d.capture = nullptr;
    if (old) win32Send(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND WINAPI GetCapture(void) { return win32Desktop().capture; }

HWND WINAPI SetFocus(HWND hwnd) {
    Win32Desktop& d = win32Desktop();
    HWND old = d.focus;
    if (hwnd && !state(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if (old == hwnd) return old;
    d.focus = hwnd;
    if (old && state(old)) win32Send(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    if (hwnd) win32Send(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    return old;
}

HWND WINAPI GetFocus(void) { return win32Desktop().focus; }

HWND WINAPI SetActiveWindow(HWND hwnd) {
    HWND old = win32Desktop().active;
    Win32WindowState* w = state(hwnd);
    if (!w || !isTopLevel(w)) return nullptr;
    win32Activate(hwnd, WA_ACTIVE);
    return old;
}

HWND WINAPI GetActiveWindow(void) { return win32Desktop().active; }

BOOL WINAPI SetForegroundWindow(HWND hwnd) {
    Win32WindowState* w = state(win32TopLevel(hwnd));
    if (!w && win32ForeignIs(hwnd))
        return win32ForeignRequest(hwnd, kForeignForeground, 0, 0, 0) ? TRUE : FALSE;
    if (!w) return FALSE;
    win32Activate(w->hwnd, WA_ACTIVE);
    return TRUE;
}

HWND WINAPI GetForegroundWindow(void) { return win32Desktop().active; }

BOOL WINAPI EnumWindows(WNDENUMPROC proc, LPARAM param) {
    if (!proc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // A copy: the callback may create, raise or destroy windows.
    const std::vector<HWND> windows = win32Desktop().zorder;
    for (HWND h : windows) {
        Win32WindowState* w = state(h);
        if (!w || w->destroying) continue;
        if (!proc(h, param)) return FALSE;
    }
    // Below ours, the windows of the desktop's other programs.
    for (HWND h : win32ForeignAll())
        if (!proc(h, param)) return FALSE;
    return TRUE;
}

BOOL WINAPI BringWindowToTop(HWND hwnd) {
    Win32WindowState* w = state(hwnd);
    if (!w && win32ForeignIs(hwnd))
        return win32ForeignRequest(hwnd, kForeignForeground, 0, 0, 0) ? TRUE : FALSE;
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (!isTopLevel(w)) return TRUE;  // siblings keep no order of their own here
    // A shown top-level window is activated as well, as the platform does.
    if (isVisible(w) && w->enabled) win32Activate(hwnd, WA_ACTIVE);
    zorderTop(w);
    return TRUE;
}

BOOL WINAPI IsIconic(HWND hwnd) {
    Win32WindowState* w = state(hwnd);
    Win32ForeignEntry e;
    if (!w && win32ForeignInfo(hwnd, &e)) return e.minimized ? TRUE : FALSE;
    return w && (w->style & WS_MINIMIZE) ? TRUE : FALSE;
}

BOOL WINAPI IsZoomed(HWND hwnd) {
    Win32WindowState* w = state(hwnd);
    return w && (w->style & WS_MAXIMIZE) ? TRUE : FALSE;
}

int WINAPI MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
    POINT a = {0, 0}, b = {0, 0};
    if ((from && !ClientToScreen(from, &a)) || (to && !ClientToScreen(to, &b))) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    const LONG dx = a.x - b.x, dy = a.y - b.y;
    for (UINT i = 0; points && i < count; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    SetLastError(ERROR_SUCCESS);
    return MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy));
}

BOOL WINAPI EnableWindow(HWND hwnd, BOOL enable) {
    Win32WindowState* w = state(hwnd);
    if (!w) return FALSE;
    const BOOL wasDisabled = w->enabled ? FALSE : TRUE;
    w->enabled = enable != FALSE;
    if (w->enabled)
        w->style &= ~WS_DISABLED;
    else
        w->style |= WS_DISABLED;
    // The window hears of a change, as on the platform; a control repaints on it.
    if (wasDisabled != (w->enabled ? FALSE : TRUE))
        win32Send(hwnd, WM_ENABLE, w->enabled ? TRUE : FALSE, 0);
    return wasDisabled;
}

BOOL WINAPI IsWindowEnabled(HWND hwnd) {
    Win32WindowState* w = state(hwnd);
    return w && w->enabled ? TRUE : FALSE;
}

}  // extern "C"

// --- Test control -------------------------------------------------------------------

std::vector<HWND> win32SimTopLevelWindows() { return win32Desktop().zorder; }

bool win32SimSetMonitors(const RECT* rects, int count) {
    if (!rects || count < 1) return false;
    win32Desktop().monitors.assign(rects, rects + count);
    return true;
}

void win32SimResetDesktop() {
    for (HWND h : win32WindowAll())
        if (win32WindowState(h) && !(win32WindowState(h)->style & WS_CHILD)) DestroyWindow(h);
    Win32Desktop& d = win32Desktop();
    d.monitors = {{0, 0, 1920, 1080}};
    d.input.clear();
    d.quit = false;
    std::fill(std::begin(d.keys), std::end(d.keys), 0);
    std::fill(std::begin(d.asyncKeys), std::end(d.asyncKeys), 0);
    d.sidedModifiers = true;
    d.capture = d.focus = d.active = nullptr;
    d.cursor = {0, 0};
    d.cursorCount = 0;
    d.lastClickMessage = 0;
    d.classes.clear();
    win32TimersClear();
}
