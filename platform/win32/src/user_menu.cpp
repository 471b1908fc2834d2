// Menus, cursors and message boxes of the headless desktop.
#include "win32_desktop.h"
#include "win32_handles.h"

#include <win32_sim.h>

#include <stdio.h>
#include <stdlib.h>

#include <deque>
#include <map>

namespace {

// One menu entry; the flags tell how to read id, so test MF_POPUP before using it.
struct MenuItem {
    UINT flags;
    UINT_PTR id;  // the command, or the pop-up's handle
    std::u16string text;
};

struct Menus {
    // Keyed by handle value; a handle is valid exactly while it has an entry here.
    std::map<uintptr_t, std::vector<MenuItem>> menus;
    uintptr_t next = 0x30010;
    std::deque<int> messageBoxAnswers;
    Win32SimMessageBox lastBox;
    int unscripted = 0;
    int strict = -1;  // -1: decided by the environment
};

Menus& m() {
    static Menus* instance = new Menus;
    return *instance;
}

// The pointer holds until this menu is destroyed, but pointers to its items only until another
// item is appended.
std::vector<MenuItem>* menu(HMENU h) {
    auto it = m().menus.find(reinterpret_cast<uintptr_t>(h));
    return it == m().menus.end() ? nullptr : &it->second;
}

// The item by command (searching pop-ups too) or by position.
MenuItem* findItem(HMENU h, UINT id, UINT flags) {
    std::vector<MenuItem>* items = menu(h);
    if (!items) return nullptr;
    // A position counts within this menu alone; pop-ups are not searched.
    if (flags & MF_BYPOSITION) return id < items->size() ? &(*items)[id] : nullptr;
    for (MenuItem& i : *items) {
        // A pop-up's id is a handle, so it is kept out of the comparison and cannot be mistaken
        // for a command.
        if (!(i.flags & MF_POPUP) && i.id == id) return &i;
        if (i.flags & MF_POPUP)
            if (MenuItem* sub = findItem(reinterpret_cast<HMENU>(i.id), id, flags)) return sub;
    }
    return nullptr;
}

HMENU newMenu() {
    const uintptr_t h = m().next;
    m().next += 4;
    // Indexing creates the empty entry that makes the handle valid. Handles go up by 4 and are not
    // reused: 0x30010, then 0x30014.
    m().menus[h];
    return reinterpret_cast<HMENU>(h);
}

// Stock cursors are their resource numbers; custom ones come from CreateCursor later.
bool isStockCursor(uintptr_t id) {
    return (id >= 32512 && id <= 32516) || (id >= 32640 && id <= 32651);
}

}  // namespace

// Counts and reports a modal box that nobody answers. In strict mode it does not return; otherwise
// the caller picks a cancelling answer.
void win32SimUnscripted(const char* what) {
    Menus& s = m();
    ++s.unscripted;
    fprintf(stderr, "win32 desktop: %s has no scripted answer\n", what);
    // A setting made by the test wins over the environment variable.
    const bool strict = s.strict >= 0 ? s.strict != 0 : getenv("KZ_TEST_TMP") != nullptr;
    if (strict) {
        fprintf(stderr, "win32 desktop: an unscripted modal dialog fails the test\n");
        abort();
    }
}

extern "C" {

HMENU WINAPI CreateMenu(void) { return newMenu(); }
HMENU WINAPI CreatePopupMenu(void) { return newMenu(); }

BOOL WINAPI DestroyMenu(HMENU h) {
    std::vector<MenuItem>* items = menu(h);
    if (!items) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    // Erasing the menu frees its items, so the pop-ups to destroy are taken from a copy.
    std::vector<MenuItem> copy = *items;
    m().menus.erase(reinterpret_cast<uintptr_t>(h));
    for (const MenuItem& i : copy)
        if (i.flags & MF_POPUP) DestroyMenu(reinterpret_cast<HMENU>(i.id));
    // Windows that still show this menu are detached, so none keeps a dead handle.
    for (HWND w : win32WindowAll())
        if (Win32WindowState* s = win32WindowState(w))
            if (s->menu == h) s->menu = nullptr;
    return TRUE;
}

// A pop-up must already exist as a menu when it is attached. Text given for a separator is
// dropped.
BOOL WINAPI AppendMenuW(HMENU h, UINT flags, UINT_PTR id, LPCWSTR text) {
    std::vector<MenuItem>* items = menu(h);
    if (!items || ((flags & MF_POPUP) && !menu(reinterpret_cast<HMENU>(id)))) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    items->push_back({flags, id, (text && !(flags & MF_SEPARATOR)) ? text : u""});
    return TRUE;
}

BOOL WINAPI SetMenu(HWND hwnd, HMENU h) {
    Win32WindowState* w = win32WindowState(hwnd);
    if (!w || (h && !menu(h))) {
        SetLastError(w ? ERROR_INVALID_MENU_HANDLE : ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // The outer rectangle stays; the client area loses or gains the menu bar.
    const bool had = w->menu != nullptr;
    // The former menu is only replaced, not destroyed; it stays with the caller.
    w->menu = h;
    // Swapping one menu for another leaves the bar in place, so the frame is recalculated only
    // when the bar appears or goes.
    if (had != (h != nullptr))
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    return TRUE;
}

HMENU WINAPI GetMenu(HWND hwnd) {
    Win32WindowState* w = win32WindowState(hwnd);
    return w ? w->menu : nullptr;
}

UINT WINAPI GetMenuState(HMENU h, UINT id, UINT flags) {
    MenuItem* i = findItem(h, id, flags);
    // All bits set means no such item, which differs from 0, a plain enabled one.
    if (!i) return static_cast<UINT>(-1);
    return i->flags & (MF_CHECKED | MF_GRAYED | MF_DISABLED | MF_POPUP | MF_SEPARATOR);
}

// The check argument carries both the lookup mode and the new state. The former state is returned,
// or -1 if the item is missing.
DWORD WINAPI CheckMenuItem(HMENU h, UINT id, UINT check) {
    MenuItem* i = findItem(h, id, check);
    if (!i) return static_cast<DWORD>(-1);
    const DWORD old = i->flags & MF_CHECKED;
    i->flags = (i->flags & ~MF_CHECKED) | (check & MF_CHECKED);
    return old;
}

// Works like CheckMenuItem; -1 for a missing item is also nonzero, so compare the result with -1
// before reading it as a state.
BOOL WINAPI EnableMenuItem(HMENU h, UINT id, UINT enable) {
    MenuItem* i = findItem(h, id, enable);
    if (!i) return -1;
    const BOOL old = static_cast<BOOL>(i->flags & (MF_GRAYED | MF_DISABLED));
    i->flags = (i->flags & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
    return old;
}

HCURSOR WINAPI LoadCursorW(HINSTANCE inst, LPCWSTR name) {
    const uintptr_t id = reinterpret_cast<uintptr_t>(name);
    // Only the stock cursors exist here, and they are asked for with a null instance.
    if (inst || !isStockCursor(id)) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<HCURSOR>(id);
}

BOOL WINAPI DestroyCursor(HCURSOR c) {
    if (!c) return FALSE;
    return TRUE;  // stock cursors are shared; destroying one does nothing
}

HCURSOR WINAPI SetCursor(HCURSOR c) {
    Win32Desktop& d = win32Desktop();
    HCURSOR old = d.cursorShape;
    d.cursorShape = c;
    return old;
}

// Shows and hides add up, so two hides need two shows to get back to the same count.
int WINAPI ShowCursor(BOOL show) {
    Win32Desktop& d = win32Desktop();
    d.cursorCount += show ? 1 : -1;
    return d.cursorCount;
}

BOOL WINAPI SetCursorPos(int x, int y) {
    win32SimMouseMoveTo(x, y);
    return TRUE;
}

int WINAPI MessageBoxW(HWND hwnd, LPCWSTR text, LPCWSTR caption, UINT type) {
    Menus& s = m();
    // Recorded before any answer is sought, so the box can be inspected however it was answered.
    s.lastBox = {hwnd, text ? text : u"", caption ? caption : u"Error", type};
    // A scripted answer comes first, then a user at a display; only then does the box count as
    // unscripted.
    if (s.messageBoxAnswers.empty()) {
        int answer = 0;
        if (win32X11MessageBox(hwnd, text, caption, type, &answer)) return answer;
        win32SimUnscripted("MessageBoxW");
        const UINT buttons = type & 0xF;
        // The answer must be a button the box has: a Yes/No box has no Cancel, so it gets IDNO.
        return buttons == MB_OK ? IDOK : buttons == MB_YESNO ? IDNO : IDCANCEL;
    }
    const int answer = s.messageBoxAnswers.front();
    s.messageBoxAnswers.pop_front();
    return answer;
}

}  // extern "C"

// Picks a menu item as a user would: a greyed or disabled one is refused. The command is posted,
// so it takes effect when the message loop next runs.
bool win32SimMenuCommand(HWND hwnd, UINT id) {
    Win32WindowState* w = win32WindowState(hwnd);
    if (!w || !w->menu) return false;
    MenuItem* i = findItem(w->menu, id, MF_BYCOMMAND);
    if (!i || (i->flags & (MF_GRAYED | MF_DISABLED))) return false;
    return win32QueuePost(win32CurrentThreadId(), {hwnd, WM_COMMAND, MAKEWPARAM(id, 0), 0});
}

// Either output may be null; both are left untouched when the item is not found.
bool win32SimMenuItem(HWND hwnd, UINT id, std::u16string* text, UINT* flags) {
    Win32WindowState* w = win32WindowState(hwnd);
    MenuItem* i = w && w->menu ? findItem(w->menu, id, MF_BYCOMMAND) : nullptr;
    if (!i) return false;
    if (text) *text = i->text;
    if (flags) *flags = i->flags;
    return true;
}

// Each answer serves one message box, in the order queued.
void win32SimScriptMessageBox(int answer) { m().messageBoxAnswers.push_back(answer); }
Win32SimMessageBox win32SimLastMessageBox() { return m().lastBox; }
int win32SimUnscriptedCount() { return m().unscripted; }
void win32SimSetStrictDialogs(bool strict) { m().strict = strict ? 1 : 0; }
