// The system's controls: buttons (push, default, check, radio, group), statics, edit
// fields, drop-down lists and the trackbar, with their messages and notifications.
// Controls keep no pixels of their own (control_paint.cpp draws them).
#include "win32_desktop.h"

#include <commctrl.h>

#include <algorithm>
#include <atomic>

namespace {

Win32WindowState* state(HWND h) { return h ? win32WindowState(h) : nullptr; }

std::atomic<bool> gTrackbarsRegistered{false};

// The message is sent, not posted: the parent's handler has run when this returns and may have
// destroyed the control, so callers must not touch the control's state afterwards. The id goes in
// the low word and the code in the high word.
void notifyParent(HWND control, int code) {
    Win32WindowState* c = state(control);
    if (!c || !c->parent) return;
    SendMessageW(c->parent, WM_COMMAND, MAKEWPARAM(static_cast<int>(c->id), code),
                 reinterpret_cast<LPARAM>(control));
}

DWORD buttonType(const Win32WindowState* w) { return w->style & BS_TYPEMASK; }

// An automatic radio button checks itself and clears the others of its group (from
// the WS_GROUP control before it to the next WS_GROUP control).
void checkRadioInGroup(HWND control) {
    Win32WindowState* c = state(control);
    if (!c || !c->parent) return;
    std::vector<HWND> siblings;
    for (HWND h : win32WindowAll()) {
        Win32WindowState* o = state(h);
        if (o && o->parent == c->parent && (o->style & WS_CHILD)) siblings.push_back(h);
    }
    auto me = std::find(siblings.begin(), siblings.end(), control);
    // Walking back stops at a control with WS_GROUP, which may be the button itself; walking
    // forward starts one past it, so its own WS_GROUP does not end its group. With A (WS_GROUP), B
    // and C (WS_GROUP) in that order, a click on B covers A and B, and a click on C leaves both
    // alone.
    auto first = me;
    while (first != siblings.begin() && !(state(*first)->style & WS_GROUP)) --first;
    auto last = me + 1;
    while (last != siblings.end() && !(state(*last)->style & WS_GROUP)) ++last;
    for (auto it = first; it != last; ++it) {
        Win32WindowState* o = state(*it);
        if (o->control != kControlButton || buttonType(o) != BS_AUTORADIOBUTTON) continue;
        const int want = *it == control ? BST_CHECKED : BST_UNCHECKED;
        if (o->checked != want) {
            o->checked = want;
            win32ControlChanged(*it);
        }
    }
}

// What a user's click does to the button before its parent hears of it.
void click(HWND hwnd) {
    Win32WindowState* w = state(hwnd);
    if (!w || !w->enabled) return;
    switch (buttonType(w)) {
    case BS_AUTOCHECKBOX:
        w->checked = w->checked == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
        win32ControlChanged(hwnd);
        break;
    case BS_AUTO3STATE:
        // Runs 0, 1, 2, 0: clear, checked, indeterminate, clear.
        w->checked = (w->checked + 1) % 3;
        win32ControlChanged(hwnd);
        break;
    case BS_AUTORADIOBUTTON: checkRadioInGroup(hwnd); break;
    // A check box or radio button that is not automatic keeps its mark; changing it is up to the
    // parent when BN_CLICKED arrives.
    default: break;
    }
    notifyParent(hwnd, BN_CLICKED);
}

// Handles what the controls treat alike: each procedure hands over the messages it has no case
// for, and the rest goes on to DefWindowProcW. w must be the state of hwnd and not null.
LRESULT common(HWND hwnd, Win32WindowState* w, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: {
        // Controls are drawn over their window's picture when it is shown, so one paint
        // shows every control of the window that waits for one.
        HWND top = win32TopLevel(hwnd);
        for (HWND h : win32WindowAll()) {
            Win32WindowState* o = state(h);
            if (o && o->control != kControlNone && win32TopLevel(h) == top) o->invalid = false;
        }
        win32PresentWindow(top);
        return 0;
    }
    case WM_SETFONT:
        w->font = reinterpret_cast<HFONT>(wParam);
        if (LOWORD(lParam)) win32ControlChanged(hwnd);
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(w->font);
    case WM_SETTEXT: {
        const LRESULT r = DefWindowProcW(hwnd, message, wParam, lParam);
        win32ControlChanged(hwnd);
        return r;
    }
    case WM_ENABLE: win32ControlChanged(hwnd); return 0;
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

LRESULT CALLBACK buttonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Win32WindowState* w = state(hwnd);
    if (!w) return 0;
    switch (message) {
    // The kind is set during creation because win32ControlChanged ignores a window whose kind is
    // still kControlNone. TRUE lets the creation go on.
    case WM_NCCREATE: w->control = kControlButton; return TRUE;
    case BM_SETCHECK: {
        const DWORD t = buttonType(w);
        int value = static_cast<int>(wParam);
        // Only the three-state kinds can show the third state; for the others it counts as
        // checked.
        if (value == BST_INDETERMINATE && t != BS_3STATE && t != BS_AUTO3STATE) value = BST_CHECKED;
        if (w->checked != value) {
            w->checked = value;
            win32ControlChanged(hwnd);
        }
        return 0;
    }
    case BM_GETCHECK: return w->checked;
    case BM_GETSTATE: return w->checked;
    case BM_SETSTYLE:
        // Only the low word, which holds the button's own style bits, is replaced; WS_CHILD,
        // WS_VISIBLE and WS_GROUP sit in the high word and stay.
        w->style = (w->style & ~0xFFFFu) | LOWORD(wParam);
        if (LOWORD(lParam)) win32ControlChanged(hwnd);
        return 0;
    // Goes the same way as a user's click, so a disabled button ignores it.
    case BM_CLICK: click(hwnd); return 0;
    default: return common(hwnd, w, message, wParam, lParam);
    }
}

LRESULT CALLBACK staticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Win32WindowState* w = state(hwnd);
    if (!w) return 0;
    switch (message) {
    case WM_NCCREATE: w->control = kControlStatic; return TRUE;
    case STM_SETICON:
    case STM_SETIMAGE: {
        // STM_SETIMAGE carries the kind of image in wParam and the handle in lParam, STM_SETICON
        // the handle in wParam. Images other than icons are turned away with 0. The replaced icon
        // is returned and not destroyed, so it stays the caller's to free.
        if (message == STM_SETIMAGE && wParam != IMAGE_ICON) return 0;
        HICON old = w->iconBig;
        w->iconBig =
            reinterpret_cast<HICON>(message == STM_SETICON ? wParam : static_cast<WPARAM>(lParam));
        win32ControlChanged(hwnd);
        return reinterpret_cast<LRESULT>(old);
    }
    case STM_GETICON: return reinterpret_cast<LRESULT>(w->iconBig);
    default: return common(hwnd, w, message, wParam, lParam);
    }
}

LRESULT CALLBACK listProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Win32WindowState* w = state(hwnd);
    if (!w) return 0;
    switch (message) {
    case WM_NCCREATE:
        w->control = w->cls.name == u"Edit" ? kControlEdit : kControlCombo;
        return TRUE;
    case CB_ADDSTRING:
        if (!lParam) return CB_ERR;
        // The text is copied, so the caller's buffer may go. Items stay in the order in which they
        // were added.
        w->items.push_back(reinterpret_cast<LPCWSTR>(lParam));
        return static_cast<LRESULT>(w->items.size() - 1);
    case CB_RESETCONTENT:
        w->items.clear();
        w->selection = -1;
        win32ControlChanged(hwnd);
        return TRUE;
    case CB_GETCOUNT: return static_cast<LRESULT>(w->items.size());
    case CB_SETCURSEL:
        win32ControlChanged(hwnd);
        // An index of -1 clears the selection and still answers CB_ERR, as does one past the end.
        if (static_cast<int>(wParam) < 0 || wParam >= w->items.size()) {
            w->selection = -1;
            return CB_ERR;
        }
        w->selection = static_cast<int>(wParam);
        return w->selection;
    case CB_GETCURSEL: return w->selection;
    case CB_GETLBTEXTLEN:
        return wParam < w->items.size() ? static_cast<LRESULT>(w->items[wParam].size()) : CB_ERR;
    case CB_GETLBTEXT: {
        if (wParam >= w->items.size() || !lParam) return CB_ERR;
        const std::u16string& t = w->items[wParam];
        // The caller's buffer must hold the text and its terminator, one more than CB_GETLBTEXTLEN
        // answers.
        std::copy(t.begin(), t.end(), reinterpret_cast<LPWSTR>(lParam));
        reinterpret_cast<LPWSTR>(lParam)[t.size()] = 0;
        return static_cast<LRESULT>(t.size());
    }
    case EM_LIMITTEXT: w->textLimit = wParam ? static_cast<int>(wParam) : 0x7FFFFFFE; return 0;
    case EM_GETLIMITTEXT: return w->textLimit;
    case BM_SETCHECK: w->checked = static_cast<int>(wParam); return 0;
    case BM_GETCHECK: return w->checked;
    default: return common(hwnd, w, message, wParam, lParam);
    }
}

void clampPosition(Win32WindowState* w) {
    // std::clamp needs a lower bound that is not above the upper one. With a range of 10 to 4 the
    // upper bound becomes 10, and so does the position.
    w->position = std::clamp(w->position, w->rangeMin, std::max(w->rangeMin, w->rangeMax));
}

// Rebuilds the list from the range and the frequency, so tics set by hand are dropped; without
// TBS_AUTOTICKS the list is left as it is. The ends are not listed: 0 to 8 with a frequency of 2
// gives 2, 4 and 6.
void autoTics(Win32WindowState* w) {
    if (!(w->style & TBS_AUTOTICKS)) return;
    w->tics.clear();
    const int step = std::max(1, w->ticFreq);
    for (long v = static_cast<long>(w->rangeMin) + step; v < w->rangeMax; v += step)
        w->tics.push_back(static_cast<int>(v));
}

LRESULT CALLBACK trackbarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Win32WindowState* w = state(hwnd);
    if (!w) return 0;
    auto changed = [&](bool redraw) {
        if (redraw) win32ControlChanged(hwnd);
    };
    switch (message) {
    case WM_NCCREATE:
        w->control = kControlTrackbar;
        autoTics(w);
        return TRUE;
    case TBM_GETPOS: return w->position;
    case TBM_SETPOS:
        w->position = static_cast<int>(lParam);
        clampPosition(w);
        changed(wParam != 0);
        return 0;
    case TBM_GETRANGEMIN: return w->rangeMin;
    case TBM_GETRANGEMAX: return w->rangeMax;
    case TBM_SETRANGE:
        // Each end is a signed 16-bit word, so the cast to short keeps negative ends: 0xFFF6 is
        // -10. The page becomes a fifth of the range, 20 for 0 to 100 and never below 1, and
        // replaces a size set earlier.
        w->rangeMin = static_cast<short>(LOWORD(lParam));
        w->rangeMax = static_cast<short>(HIWORD(lParam));
        w->pageSize = std::max(1, (w->rangeMax - w->rangeMin) / 5);
        clampPosition(w);
        autoTics(w);
        changed(wParam != 0);
        return 0;
    case TBM_SETRANGEMIN:
        w->rangeMin = static_cast<int>(lParam);
        clampPosition(w);
        autoTics(w);
        changed(wParam != 0);
        return 0;
    case TBM_SETRANGEMAX:
        w->rangeMax = static_cast<int>(lParam);
        clampPosition(w);
        autoTics(w);
        changed(wParam != 0);
        return 0;
    case TBM_SETTIC: {
        const int v = static_cast<int>(lParam);
        if (v < w->rangeMin || v > w->rangeMax) return FALSE;
        // Inserted in order, so TBM_GETTIC counts from the lowest; a value set twice is listed
        // twice.
        w->tics.insert(std::upper_bound(w->tics.begin(), w->tics.end(), v), v);
        win32ControlChanged(hwnd);
        return TRUE;
    }
    case TBM_CLEARTICS:
        w->tics.clear();
        changed(wParam != 0);
        return 0;
    case TBM_GETNUMTICS:
        // The two ends count even when nothing is listed, while TBM_GETTIC reaches listed tics
        // only.
        return (w->style & TBS_NOTICKS) ? 0 : static_cast<LRESULT>(w->tics.size() + 2);
    case TBM_GETTIC: return wParam < w->tics.size() ? w->tics[wParam] : -1;
    case TBM_GETTICPOS:
        return wParam < w->tics.size() ? win32TrackbarPixel(w, w->tics[wParam]) : -1;
    case TBM_SETTICFREQ:
        w->ticFreq = std::max(1, static_cast<int>(wParam));
        autoTics(w);
        win32ControlChanged(hwnd);
        return 0;
    case TBM_SETPAGESIZE: {
        const int old = w->pageSize;
        w->pageSize = static_cast<int>(lParam);
        return old;
    }
    case TBM_GETPAGESIZE: return w->pageSize;
    case TBM_SETLINESIZE: {
        const int old = w->lineSize;
        w->lineSize = static_cast<int>(lParam);
        return old;
    }
    case TBM_GETLINESIZE: return w->lineSize;
    default: return common(hwnd, w, message, wParam, lParam);
    }
}

}  // namespace

// The value is held to the range and scaled with half a span added, which rounds to the nearest
// pixel. In a client area 226 wide the channel runs from 13 to 212, so 5 in a range of 0 to 8
// gives 13 + (5 * 199 + 4) / 8 = 137. An empty range, or a window too short for both margins,
// gives 13.
int win32TrackbarPixel(Win32WindowState* w, int value) {
    RECT c;
    GetClientRect(w->hwnd, &c);
    const int length = (w->style & TBS_VERT) ? c.bottom : c.right;
    // The channel runs from one thumb's half width plus a margin to the same before the end.
    const int first = 13, last = std::max(first, length - 1 - 13);
    if (w->rangeMax <= w->rangeMin) return first;
    const long span = static_cast<long>(w->rangeMax) - w->rangeMin;
    const long offset = std::clamp<long>(static_cast<long>(value) - w->rangeMin, 0, span);
    return first + static_cast<int>((offset * (last - first) + span / 2) / span);
}

// May be called repeatedly: the trackbar class joins on the first call after its flag is set.
void win32EnsureSystemClasses() {
    struct Kind {
        const char16_t* name;
        WNDPROC proc;
    };
    const Kind kinds[] = {{u"Button", buttonProc},
                          {u"Static", staticProc},
                          {u"Edit", listProc},
                          {u"ComboBox", listProc},
                          {u"msctls_trackbar32", trackbarProc}};
    for (const Kind& k : kinds) {
        if (k.proc == trackbarProc && !gTrackbarsRegistered) continue;
        WNDCLASSW c = {};
        c.lpfnWndProc = k.proc;
        c.lpszClassName = k.name;
        // The refusal of an existing class would leave an error that the caller did not cause, so
        // the caller's own is put back.
        const DWORD error = GetLastError();
        RegisterClassW(&c);  // a class that exists is refused harmlessly
        SetLastError(error);
    }
}

// Only marks the control: the flag stays until a WM_PAINT clears it, so several changes in a row
// need one paint.
void win32ControlChanged(HWND hwnd) {
    Win32WindowState* w = state(hwnd);
    if (w && w->control != kControlNone) w->invalid = true;
}

extern "C" {

BOOL WINAPI InitCommonControlsEx(const INITCOMMONCONTROLSEX* icc) {
    if (!icc || icc->dwSize != sizeof(INITCOMMONCONTROLSEX)) return FALSE;
    // The flag must be set before the classes are registered, or the trackbar would be skipped. It
    // is never cleared, so a later call without ICC_BAR_CLASSES takes nothing away.
    if (icc->dwICC & ICC_BAR_CLASSES) gTrackbarsRegistered = true;
    win32EnsureSystemClasses();
    return TRUE;
}

}  // extern "C"
