// Dialog boxes: templates from the program's resource tables, the dialog class, the
// modal loop driven by the test-control script, and the dialog item calls.
#include "win32_desktop.h"
#include "win32_resources.h"

#include <commctrl.h>
#include <win32_sim.h>

#include <algorithm>
#include <deque>

namespace {

// Only names that win32ResourceId turns into a number can match; for others the error is set here.
// Both creating calls take null as failure and return before any window exists.
const Win32ResDialog* findTemplate(HINSTANCE inst, LPCWSTR name) {
    UINT id = 0;
    if (!win32ResourceId(name, &id)) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    if (!win32ResourceModuleOk(inst)) return nullptr;
    return win32FindDialog(static_cast<int>(id));
}

// Dialog units: "MS Shell Dlg" at 8 points has base units of 6 by 13 pixels; other
// sizes scale with the point size. A unit is a quarter of the width, an eighth of the
// height. The state keeps 6 x size and 13 x size.
int unitsX(int baseX, int x) { return x * baseX / 32; }
// Multiplying before dividing keeps the precision; the result is cut toward zero. At 8 points the
// bases are 48 and 104, so 4 units across give 4 * 48 / 32 = 6 pixels and 8 units down give 8 *
// 104 / 64 = 13.
int unitsY(int baseY, int y) { return y * baseY / 64; }

// The steps for one opening of one template, used up from the front.
struct Script {
    int templateId;
    std::deque<Win32SimDialogStep> steps;
};

// Scripts wait here in the order they were queued until a dialog with their template id opens;
// then they move to running. The two snapshots are copies and outlive their windows.
struct DialogState {
    std::deque<Script> scripts;
    Win32SimDialogState opened, closed;
    // Keyed by window, so a dialog opened from within another one follows its own script.
    std::vector<std::pair<HWND, Script>> running;
};

// Allocated once and not deleted, so it stays usable while other static objects are destroyed at
// exit.
DialogState& dialogs() {
    static DialogState* d = new DialogState;
    return *d;
}

// Null also means that the window is gone, so callers look the state up again after any call that
// can run the program's code.
Win32WindowState* state(HWND h) { return h ? win32WindowState(h) : nullptr; }

std::u16string textOf(HWND h) {
    Win32WindowInfo info;
    return win32WindowGetInfo(h, &info) ? info.title : u"";
}

// The sync comes first because the fill covers only as many pixels as the buffer then holds.
void paintBackground(Win32WindowState* w) {
    win32SyncPixels(w);
    std::fill(w->pixels.begin(), w->pixels.end(), 0xF0F0F0u);
}

// Finds the first direct child that is a default push button. The button type is a number in the
// low style bits, not a flag, so it is compared under BS_TYPEMASK.
HWND defaultButton(HWND dialog) {
    for (HWND h : win32WindowAll()) {
        Win32WindowState* c = state(h);
        if (c && c->parent == dialog && c->control == kControlButton &&
            (c->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
            return h;
    }
    return nullptr;
}

// The dialog procedure gets each message first, and a nonzero answer normally ends the matter.
// Zero, or no procedure yet, leads to the defaults in the switch.
LRESULT CALLBACK dialogFrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Win32WindowState* w = state(hwnd);
    // dlgProc stays null until the window and its controls are built, so messages from that time
    // reach only the defaults.
    if (w && w->dlgProc && message != WM_NCCREATE) {
        const INT_PTR handled = w->dlgProc(hwnd, message, wParam, lParam);
        // These messages take the procedure's value itself as their result.
        const bool direct = message == WM_QUERYDRAGICON || message == WM_INITDIALOG ||
                            (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC);
        // Whatever it answers, the dialog's own font goes with the window.
        if (handled && message != WM_NCDESTROY) return direct ? handled : TRUE;
    }
    switch (message) {
    // Posted, not sent, so the command arrives through the queue after this returns. Without a
    // Cancel button it still goes out, with a null control handle.
    case WM_CLOSE:
        // As the platform does: the close box is the Cancel button.
        PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(hwnd, IDCANCEL)));
        return 0;
    // BeginPaint and EndPaint validate the window; without them WM_PAINT would keep coming back.
    case WM_PAINT: {
        if (w) paintBackground(w);
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    // Any kind but ICON_SMALL goes to the big slot. The former icon is returned, so its owner can
    // still dispose of it.
    case WM_SETICON: {
        if (!w) return 0;
        HICON& slot = wParam == ICON_SMALL ? w->iconSmall : w->iconBig;
        HICON old = slot;
        slot = reinterpret_cast<HICON>(lParam);
        return reinterpret_cast<LRESULT>(old);
    }
    case WM_GETICON:
        return w ? reinterpret_cast<LRESULT>(wParam == ICON_SMALL ? w->iconSmall : w->iconBig) : 0;
    case WM_GETFONT: return w ? reinterpret_cast<LRESULT>(w->font) : 0;
    // The id is in the low word and the marker in the high one: default button 1 gives 0x534B0001.
    // Zero means there is no default button.
    case DM_GETDEFID: {
        HWND b = defaultButton(hwnd);
        return b ? MAKELONG(GetDlgCtrlID(b), 0x534B /* DC_HASDEFID */) : 0;
    }
    case DM_SETDEFID: {
        // The old default button becomes a plain one, the new one the default.
        if (HWND old = defaultButton(hwnd)) SendMessageW(old, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
        HWND b = GetDlgItem(hwnd, static_cast<int>(wParam));
        // The style is read after the old default was demoted, so naming the current default
        // button finds a plain one and promotes it again.
        Win32WindowState* bs = state(b);
        if (bs && bs->control == kControlButton && (bs->style & BS_TYPEMASK) == BS_PUSHBUTTON)
            SendMessageW(b, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
        return TRUE;
    }
    // The children are gone by this point, so no control still uses the shared font. Clearing the
    // field prevents a second delete.
    case WM_NCDESTROY:
        if (w && w->ownsFont && w->font) {
            DeleteObject(w->font);
            w->font = nullptr;
        }
        return 0;
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

// Runs before every dialog. From the second time on the registration fails because the class
// exists, so the caller's last error is put back.
void ensureClasses() {
    win32EnsureSystemClasses();
    WNDCLASSW c = {};
    c.lpfnWndProc = dialogFrameProc;
    c.lpszClassName = u"#32770";
    const DWORD error = GetLastError();
    RegisterClassW(&c);
    SetLastError(error);
}

// Copies everything by value, so the result can be read after the window is destroyed. Only direct
// children are listed, not controls inside other controls.
Win32SimDialogState snapshot(HWND dialog) {
    Win32SimDialogState s;
    Win32WindowState* d = state(dialog);
    s.templateId = d ? d->dialogTemplate : 0;
    s.caption = textOf(dialog);
    GetWindowRect(dialog, &s.rect);
    for (HWND h : win32WindowAll()) {
        Win32WindowState* c = state(h);
        if (!c || c->parent != dialog || !(c->style & WS_CHILD)) continue;
        Win32WindowInfo info;
        win32WindowGetInfo(h, &info);
        Win32SimDialogControl control = {static_cast<int>(c->id),
                                         info.className,
                                         info.title,
                                         c->items,
                                         c->selection,
                                         c->checked,
                                         c->textLimit};
        // The disabled bit is rebuilt from the live enabled flag, whatever the stored style says.
        control.style = (c->style & ~WS_DISABLED) | (c->enabled ? 0 : WS_DISABLED);
        control.position = c->position;
        s.controls.push_back(control);
    }
    return s;
}

// Sent, not posted: the dialog procedure has finished with the notification when this returns, and
// may have ended the dialog by then.
void notify(HWND dialog, HWND control, int code) {
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), code),
                 reinterpret_cast<LPARAM>(control));
}

// What a user can reach: a control that is shown and enabled.
bool usable(HWND control) {
    return state(control) && IsWindowVisible(control) && IsWindowEnabled(control);
}

// Carries out one scripted action as the messages a user's action would cause. Steps whose control
// is missing or unfit are dropped without an error.
void runStep(HWND dialog, const Win32SimDialogStep& step) {
    HWND control = GetDlgItem(dialog, step.control);
    Win32WindowState* c = state(control);
    switch (step.action) {
    case Win32SimDialogStep::Select:
        if (!c) return;
        // CB_SETCURSEL does not notify the parent, so the two notifications of a user's choice
        // follow by hand, the acceptance before the change.
        SendMessageW(control, CB_SETCURSEL, step.index, 0);
        notify(dialog, control, CBN_SELENDOK);
        notify(dialog, control, CBN_SELCHANGE);
        return;
    case Win32SimDialogStep::Click:
        if (!usable(control)) return;
        // A button reports BN_CLICKED itself in answer to BM_CLICK; other controls have the
        // notification sent for them.
        if (c->control == kControlButton)
            SendMessageW(control, BM_CLICK, 0, 0);
        else
            notify(dialog, control, BN_CLICKED);
        return;
    case Win32SimDialogStep::Type: {
        if (!c) return;
        std::u16string text = step.text;
        // Setting the text from code is not bound by the typing limit, so the cut is made here:
        // with a limit of 3, "12345" becomes "123".
        if (static_cast<int>(text.size()) > c->textLimit) text.resize(c->textLimit);
        SetWindowTextW(control, text.c_str());
        notify(dialog, control, EN_CHANGE);
        return;
    }
    // Takes the route of the title bar's close box, so a procedure that handles WM_SYSCOMMAND or
    // WM_CLOSE sees it.
    case Win32SimDialogStep::CloseBox: SendMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0); return;
    case Win32SimDialogStep::Slide: {
        if (!usable(control) || c->control != kControlTrackbar) return;
        SendMessageW(control, TBM_SETPOS, TRUE, step.index);
        // Read back because the trackbar keeps the position within its range: with a range of 0 to
        // 100, a step to 150 must report 100.
        const int pos = static_cast<int>(SendMessageW(control, TBM_GETPOS, 0, 0));
        const UINT scroll = (c->style & TBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
        HWND parent = GetParent(control);
        const LPARAM from = reinterpret_cast<LPARAM>(control);
        // A drag in the order the parent expects: moving, released, finished. The last message
        // carries no position.
        SendMessageW(parent, scroll, MAKEWPARAM(TB_THUMBTRACK, pos), from);
        SendMessageW(parent, scroll, MAKEWPARAM(TB_THUMBPOSITION, pos), from);
        SendMessageW(parent, scroll, MAKEWPARAM(TB_ENDTRACK, 0), from);
        return;
    }
    case Win32SimDialogStep::Wait:
        // A negative count must not reach the casts below: -1 would become 0xFFFFFFFF, which Sleep
        // takes as forever.
        if (step.index <= 0) return;
        // A virtual clock is moved forward instead, so the wait costs no real time.
        if (win32SimClockIsVirtual())
            win32SimAdvanceMs(static_cast<uint64_t>(step.index));
        else
            Sleep(static_cast<DWORD>(step.index));
        return;
    case Win32SimDialogStep::Call:
        if (step.call) step.call();
        return;
    }
}

// A template may name the predefined classes by their ordinals.
LPCWSTR controlClass(LPCWSTR name) {
    if (!name) return u"Static";
    if (!IS_INTRESOURCE(name)) return name;
    switch (reinterpret_cast<uintptr_t>(name)) {
    case 0x0080: return u"Button";
    case 0x0081: return u"Edit";
    case 0x0082: return u"Static";
    case 0x0083: return u"ListBox";
    case 0x0084: return u"ScrollBar";
    case 0x0085: return u"ComboBox";
    // Unknown ordinals pass through unchanged, and creating the control then decides whether they
    // are valid.
    default: return name;
    }
}

// Makes the dialog window and its controls from the template; null on failure, with
// the last error set and nothing left behind.
HWND createFromTemplate(const Win32ResDialog* t, HWND owner, HWND* firstControl) {
    ensureClasses();
    // Face and size count only together; if either is missing, the dialog is laid out and drawn
    // with the 8 point default.
    const bool hasFont = t->fontFace && t->fontSize > 0;
    const int points = hasFont ? t->fontSize : 8;
    // The window starts hidden whatever the template says, so WM_INITDIALOG can change it before
    // it is seen; the callers show it afterwards. The frame bit must be in before AdjustWindowRect
    // measures the borders.
    const DWORD style = (t->style & ~WS_VISIBLE) | (t->style & DS_MODALFRAME ? WS_DLGFRAME : 0);
    const int baseX = 6 * points, baseY = 13 * points;
    // The template gives the size of the client area; AdjustWindowRect widens it to the outer
    // size, moving left and top below zero, hence the differences below.
    RECT r = {0, 0, unitsX(baseX, t->cx), unitsY(baseY, t->cy)};
    AdjustWindowRect(&r, style, FALSE);
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (owner) owner = win32TopLevel(owner);
    // The dialog is centred on its owner, or on the screen without one. With an owner from 100 to
    // 500 and a width of 200, left is (600 - 200) / 2 = 200, leaving 100 pixels on either side.
    RECT area = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (owner) GetWindowRect(owner, &area);
    HWND dialog =
        CreateWindowExW(t->exStyle, u"#32770", t->caption ? t->caption : u"", style,
                        (area.left + area.right - w) / 2, (area.top + area.bottom - h) / 2, w, h,
                        owner, nullptr, nullptr, nullptr);
    Win32WindowState* ds = state(dialog);
    if (!ds) return nullptr;
    // A template id other than zero is what marks a window as a dialog for EndDialog and
    // MapDialogRect.
    ds->dialogTemplate = t->id;
    // Kept so that MapDialogRect converts with the same bases as the controls below.
    ds->baseX = baseX;
    ds->baseY = baseY;
    ds->dlgProc = nullptr;
    // Points to pixels at 96 per inch, rounded to the nearest: 8 points give (768 + 36) / 72 = 11.
    // The minus sign asks CreateFontW for character height, not cell height.
    const int pixels = -(points * 96 + 36) / 72;
    ds->font = CreateFontW(pixels, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0,
                           hasFont ? t->fontFace : u"MS Shell Dlg");
    // Hands the font to the window, which deletes it at WM_NCDESTROY. The controls only borrow it.
    ds->ownsFont = true;
    paintBackground(ds);
    *firstControl = nullptr;
    for (int i = 0; i < t->controlCount && t->controls; ++i) {
        const Win32ResControl& c = t->controls[i];
        HWND ctl = CreateWindowExW(
            c.exStyle, controlClass(c.className), c.text ? c.text : u"", c.style | WS_CHILD,
            unitsX(baseX, c.x), unitsY(baseY, c.y), unitsX(baseX, c.cx), unitsY(baseY, c.cy),
            dialog, reinterpret_cast<HMENU>(static_cast<intptr_t>(c.id)), nullptr, nullptr);
        if (!ctl) {
            // With this style a control that cannot be created is left out and the rest of the
            // dialog is still built.
            if (t->style & DS_NOFAILCREATE) continue;
            // Saved first, because destroying the half-built dialog may overwrite the error.
            const DWORD error = GetLastError();
            DestroyWindow(dialog);
            SetLastError(error ? error : ERROR_CANNOT_FIND_WND_CLASS);
            return nullptr;
        }
        SendMessageW(ctl, WM_SETFONT, reinterpret_cast<WPARAM>(ds->font), FALSE);
        Win32WindowState* cs = state(ctl);
        // For an icon control the text names a resource and is not a caption. Both "5" and "#5"
        // are looked up as "#5", the form for numbered resources.
        if (cs && cs->control == kControlStatic && (c.style & SS_TYPEMASK) == SS_ICON && c.text &&
            c.text[0]) {
            const std::u16string name =
                c.text[0] == u'#' ? std::u16string(c.text) : u"#" + std::u16string(c.text);
            if (HICON icon = LoadIconW(WIN32_PROGRAM_MODULE, name.c_str()))
                SendMessageW(ctl, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
        }
        // Becomes the wParam of WM_INITDIALOG. Controls with id 0 or -1, such as plain labels, are
        // passed over.
        if (!*firstControl && c.id > 0) *firstControl = ctl;
    }
    return dialog;
}

}  // namespace

// Called when the queue is empty. Runs at most one step, so the messages it causes are handled
// before the next one. True means the loop should go on; false means that nobody will answer.
bool win32ModalIdle(HWND dialog) {
    DialogState& d = dialogs();
    for (auto& r : d.running) {
        if (r.first != dialog) continue;
        if (r.second.steps.empty()) break;
        // Copied and removed before it runs: the step may open another dialog, which adds to
        // running and can move its elements, so r must not be used afterwards.
        Win32SimDialogStep step = r.second.steps.front();
        r.second.steps.pop_front();
        runStep(dialog, step);
        return true;
    }
    // On a display the user answers the dialog: the loop waits for them.
    if (win32X11Shows(dialog)) {
        win32X11Wait(20);
        return true;
    }
    // In strict mode this aborts the process; otherwise the caller cancels the dialog.
    win32SimUnscripted("DialogBoxParamW");
    return false;
}

extern "C" {

// Creates the dialog, runs its messages and script until it ends, then destroys it. Returns the
// value given to EndDialog, IDCANCEL if it went away without one, or -1 if it could not be
// created.
INT_PTR WINAPI DialogBoxParamW(HINSTANCE inst, LPCWSTR name, HWND owner, DLGPROC proc,
                               LPARAM param) {
    const Win32ResDialog* t = proc ? findTemplate(inst, name) : nullptr;
    if (!t) {
        if (!proc) SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    if (owner && !state(owner)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return -1;
    }
    if (owner) owner = win32TopLevel(owner);
    HWND firstControl = nullptr;
    HWND dialog = createFromTemplate(t, owner, &firstControl);
    Win32WindowState* ds = state(dialog);
    if (!ds) return -1;
    DialogState& d = dialogs();
    // Without a matching script the steps stay empty. The oldest match is taken: with scripts
    // queued for 5, 7 and 5, opening template 7 leaves both for 5 in place.
    Script script = {t->id, {}};
    for (auto it = d.scripts.begin(); it != d.scripts.end(); ++it)
        if (it->templateId == t->id) {
            script = *it;
            d.scripts.erase(it);
            break;
        }
    d.running.push_back({dialog, script});
    // Set before WM_INITDIALOG, so messages the procedure causes while initialising come back to
    // it.
    ds->dlgProc = proc;
    proc(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(firstControl), param);
    // A dialog that ends while it initialises is never shown, so it is not the one opened
    // (a dialog it opened meanwhile stays that).
    if (state(dialog) && !state(dialog)->dialogEnded) d.opened = snapshot(dialog);
    // Remembered so that an owner that was already disabled, for instance by an outer dialog, is
    // not enabled at the end.
    const bool ownerWasEnabled = owner && IsWindowEnabled(owner);
    if (owner) EnableWindow(owner, FALSE);
    if (state(dialog) && !state(dialog)->dialogEnded) ShowWindow(dialog, SW_SHOW);
    // The state is fetched anew each time because any message may have destroyed the window.
    while (state(dialog) && !state(dialog)->dialogEnded) {
        MSG msg;
        // No window filter: other windows of the thread, the owner among them, get their messages
        // while the dialog is open.
        if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                // The quit is for the loop outside; it ends this dialog and goes on to it.
                PostQuitMessage(static_cast<int>(msg.wParam));
                break;
            }
            if (!IsDialogMessageW(dialog, &msg)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
            continue;
        }
        if (!win32ModalIdle(dialog)) {
            // Answered as cancelled: the close box, and if the procedure ignores it, the end.
            SendMessageW(dialog, WM_CLOSE, 0, 0);
            // The default WM_CLOSE only posts the Cancel command, so the dialog's queue is emptied
            // before judging whether it ended.
            MSG m;
            while (PeekMessageW(&m, dialog, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
            if (state(dialog) && !state(dialog)->dialogEnded) EndDialog(dialog, IDCANCEL);
        }
    }
    // Read before DestroyWindow, which takes the state with it. A loop left by WM_QUIT has no
    // result either and counts as cancelled.
    INT_PTR result = state(dialog)
                         ? (state(dialog)->dialogEnded ? state(dialog)->dialogResult : IDCANCEL)
                         : IDCANCEL;
    if (state(dialog)) d.closed = snapshot(dialog);
    // Looked up again by handle, since dialogs opened meanwhile may have shifted the entries.
    for (auto it = d.running.begin(); it != d.running.end(); ++it)
        if (it->first == dialog) {
            d.running.erase(it);
            break;
        }
    // Comes before the dialog is destroyed, so there is an enabled window to take the activation.
    if (owner && ownerWasEnabled) EnableWindow(owner, TRUE);
    // The procedure still sees WM_DESTROY, as on the platform.
    if (state(dialog)) DestroyWindow(dialog);
    if (owner && state(owner)) SetActiveWindow(owner);
    return result;
}

// The modeless form: it returns at once, takes no script and leaves the owner enabled. The
// caller's own message loop drives it.
HWND WINAPI CreateDialogParamW(HINSTANCE inst, LPCWSTR name, HWND owner, DLGPROC proc,
                               LPARAM param) {
    const Win32ResDialog* t = proc ? findTemplate(inst, name) : nullptr;
    if (!t) {
        if (!proc) SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    HWND firstControl = nullptr;
    HWND dialog = createFromTemplate(t, owner, &firstControl);
    Win32WindowState* ds = state(dialog);
    if (!ds) return nullptr;
    ds->dlgProc = proc;
    proc(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(firstControl), param);
    // The template's visible bit was held back at creation and is honoured only now. The procedure
    // may also have destroyed the window, which gives null.
    if (state(dialog) && (t->style & WS_VISIBLE)) ShowWindow(dialog, SW_SHOW);
    return state(dialog) ? dialog : nullptr;
}

// TRUE means the message is finished, dispatch included, so the caller must not dispatch it again.
BOOL WINAPI IsDialogMessageW(HWND dialog, LPMSG msg) {
    if (!msg || !state(dialog) || !win32WindowFilterAccepts(dialog, msg->hwnd)) return FALSE;
    if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE)) {
        // Enter is the default button, Escape the Cancel button.
        const int id = msg->wParam == VK_ESCAPE ? IDCANCEL : [&] {
            HWND b = defaultButton(dialog);
            // Without a default button Enter still sends IDOK.
            return b ? GetDlgCtrlID(b) : IDOK;
        }();
        HWND button = GetDlgItem(dialog, id);
        // A disabled button swallows its key. A missing one does not: the command goes out with a
        // null handle, so Escape works without a Cancel button.
        if (button && !IsWindowEnabled(button)) return TRUE;
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                     reinterpret_cast<LPARAM>(button));
        return TRUE;
    }
    TranslateMessage(msg);
    DispatchMessageW(msg);
    return TRUE;
}

// Only marks the dialog and stores the result. The window lives until the loop in DialogBoxParamW
// sees the mark, so the procedure can go on using it after this call.
BOOL WINAPI EndDialog(HWND dialog, INT_PTR result) {
    Win32WindowState* w = state(dialog);
    if (!w || w->dialogTemplate == 0) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    w->dialogEnded = true;
    w->dialogResult = result;
    return TRUE;
}

// Searches direct children only and returns the first if several share an id. A miss sets the last
// error.
HWND WINAPI GetDlgItem(HWND dialog, int id) {
    if (!state(dialog)) return nullptr;
    for (HWND h : win32WindowAll()) {
        Win32WindowState* c = state(h);
        if (c && c->parent == dialog && (c->style & WS_CHILD) && c->id == id) return h;
    }
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
}

int WINAPI GetDlgCtrlID(HWND hwnd) {
    Win32WindowState* w = state(hwnd);
    return w && (w->style & WS_CHILD) ? static_cast<int>(w->id) : 0;
}

// Zero can be the control's own answer or mean that there is no such control.
LRESULT WINAPI SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam,
                                   LPARAM lParam) {
    HWND control = GetDlgItem(dialog, id);
    return control ? SendMessageW(control, message, wParam, lParam) : 0;
}

BOOL WINAPI SetDlgItemTextW(HWND dialog, int id, LPCWSTR text) {
    HWND control = GetDlgItem(dialog, id);
    return control ? SetWindowTextW(control, text) : FALSE;
}

UINT WINAPI GetDlgItemTextW(HWND dialog, int id, LPWSTR out, int max) {
    HWND control = GetDlgItem(dialog, id);
    if (!control) {
        // The caller's buffer becomes an empty string, so it can be read even when the control is
        // missing.
        if (out && max > 0) out[0] = 0;
        return 0;
    }
    return static_cast<UINT>(GetWindowTextW(control, out, max));
}

UINT WINAPI GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
    // Cleared first, so each early return below reports failure; the returned 0 alone cannot tell
    // that from a real zero.
    if (translated) *translated = FALSE;
    // All of the text: what a shorter buffer would cut off may make it no number.
    std::u16string text(
        static_cast<size_t>(std::max(0, GetWindowTextLengthW(GetDlgItem(dialog, id)))) + 1, u'\0');
    if (!GetDlgItemTextW(dialog, id, text.data(), static_cast<int>(text.size()))) return 0;
    const WCHAR* p = text.c_str();
    while (*p == u' ') ++p;
    bool negative = false;
    if (isSigned && *p == u'-') {
        negative = true;
        ++p;
    }
    if (*p < u'0' || *p > u'9') return 0;
    unsigned long long v = 0;
    for (; *p >= u'0' && *p <= u'9'; ++p) {
        v = v * 10 + (*p - u'0');
        // Checked after every digit, so v cannot overflow 64 bits. The signed limit is one above
        // the largest int to let "-2147483648" through.
        if (v > (isSigned ? 0x80000000ull : 0xFFFFFFFFull)) return 0;
    }
    while (*p == u' ') ++p;
    // Anything but spaces after the digits spoils the number, and 2147483648 without a minus sign
    // is refused here.
    if (*p || (isSigned && !negative && v > 0x7FFFFFFF)) return 0;
    if (translated) *translated = TRUE;
    // A negative value comes back as its bit pattern: "-5" gives 0xFFFFFFFB, which the caller
    // casts to int.
    return negative ? static_cast<UINT>(-static_cast<long long>(v)) : static_cast<UINT>(v);
}

// The same bits give different text: 0xFFFFFFFF is written as "-1" when signed and as "4294967295"
// when not.
BOOL WINAPI SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
    const std::string digits =
        isSigned ? std::to_string(static_cast<int>(value)) : std::to_string(value);
    const std::u16string text(digits.begin(), digits.end());
    return SetDlgItemTextW(dialog, id, text.c_str());
}

// Converts dialog units to pixels in place. At 10 points the bases are 60 and 130, so a right edge
// of 50 becomes 3000 / 32 = 93.
BOOL WINAPI MapDialogRect(HWND dialog, LPRECT r) {
    Win32WindowState* d = state(dialog);
    if (!d || d->dialogTemplate == 0 || !r) {
        SetLastError(d ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    r->left = unitsX(d->baseX, r->left);
    r->right = unitsX(d->baseX, r->right);
    r->top = unitsY(d->baseY, r->top);
    r->bottom = unitsY(d->baseY, r->bottom);
    return TRUE;
}

BOOL WINAPI CheckDlgButton(HWND dialog, int id, UINT check) {
    HWND control = GetDlgItem(dialog, id);
    if (!control) return FALSE;
    SendMessageW(control, BM_SETCHECK, check, 0);
    return TRUE;
}

// Gaps in the id range are skipped. If check lies outside the range, all buttons found are
// cleared.
BOOL WINAPI CheckRadioButton(HWND dialog, int first, int last, int check) {
    bool found = false;
    for (int id = first; id <= last; ++id)
        if (GetDlgItem(dialog, id)) {
            CheckDlgButton(dialog, id, id == check ? BST_CHECKED : BST_UNCHECKED);
            found = true;
        }
    return found ? TRUE : FALSE;
}

UINT WINAPI IsDlgButtonChecked(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    return control ? static_cast<UINT>(SendMessageW(control, BM_GETCHECK, 0, 0)) : 0;
}

}  // extern "C"

// Each call serves one opening of the template; a dialog opened twice needs two scripts, used in
// the order queued.
void win32SimScriptDialog(int templateId, const std::vector<Win32SimDialogStep>& steps) {
    dialogs().scripts.push_back(
        {templateId, std::deque<Win32SimDialogStep>(steps.begin(), steps.end())});
}

Win32SimDialogState win32SimDialogOpened() { return dialogs().opened; }
// Taken after the loop ends but before the window is destroyed, so it shows the controls as they
// were left.
Win32SimDialogState win32SimDialogClosed() { return dialogs().closed; }
