// MessageBoxW on the X11 desktop: a small modal window of the stand-in's own controls (the
// text and the buttons the type asks for) that waits for the user's answer.
#include "win32_desktop.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

struct Button {
    int id;
    const char16_t* text;
};

// Lives on the stack of win32X11MessageBox and is shared with boxProc through the window's user
// data. An answer of 0 means none yet and keeps the loop running; the button ids start at 1.
struct Box {
    int answer = 0;
    int cancel = 0;  // what the close box and Escape answer; 0 when the type has no way out
    int defaultId = IDOK;
};

constexpr UINT kTypeMask = 0xF;
constexpr UINT kDefaultMask = 0xF00;
constexpr const char16_t* kClass = u"KzX11MessageBox";

// The order is both the layout from left to right and the index used for the default button. The
// list is never empty, which the caller relies on when it takes size() - 1 and back().
std::vector<Button> buttonsOf(UINT type) {
    switch (type & kTypeMask) {
    case MB_OKCANCEL: return {{IDOK, u"OK"}, {IDCANCEL, u"Cancel"}};
    case MB_ABORTRETRYIGNORE:
        return {{IDABORT, u"&Abort"}, {IDRETRY, u"&Retry"}, {IDIGNORE, u"&Ignore"}};
    case MB_YESNOCANCEL: return {{IDYES, u"&Yes"}, {IDNO, u"&No"}, {IDCANCEL, u"Cancel"}};
    case MB_YESNO: return {{IDYES, u"&Yes"}, {IDNO, u"&No"}};
    case MB_RETRYCANCEL: return {{IDRETRY, u"&Retry"}, {IDCANCEL, u"Cancel"}};
    default: return {{IDOK, u"OK"}};
    }
}

// Null until the caller stores the pointer after creation, so messages that arrive during
// CreateWindowExW find no box.
Box* boxOf(HWND hwnd) { return reinterpret_cast<Box*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)); }

// Only records the answer; the loop in win32X11MessageBox sees it and does the closing.
LRESULT CALLBACK boxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Box* box = boxOf(hwnd);
    switch (message) {
    case WM_COMMAND:
        // Each button is created with its answer as its control id, so the low word is the answer
        // itself.
        if (box && HIWORD(wParam) == BN_CLICKED) box->answer = LOWORD(wParam);
        return 0;
    case WM_CLOSE:
        // A Yes/No or Abort/Retry/Ignore box has no cancel value, so closing it does nothing and
        // the box stays.
        if (box && box->cancel) box->answer = box->cancel;
        return 0;  // never destroyed under the loop's feet
    case WM_KEYDOWN:
        if (box && wParam == VK_ESCAPE && box->cancel) box->answer = box->cancel;
        if (box && wParam == VK_RETURN) box->answer = box->defaultId;
        return 0;
    case WM_PAINT: {
        // The background is written straight into the window's pixels, at the size they have after
        // win32SyncPixels.
        if (Win32WindowState* w = win32WindowState(hwnd)) {
            win32SyncPixels(w);
            std::fill(w->pixels.begin(), w->pixels.end(), 0xF0F0F0u);
        }
        PAINTSTRUCT ps;
        // Nothing is drawn between the two calls, but they mark the window as painted; without
        // them WM_PAINT would keep coming.
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

// Measures the text without wrapping: the width of the widest line and the sum of the heights.
// Each line counts at least 13, so two lines make 26 or more, and an empty line still takes up
// room.
SIZE textSize(HFONT font, const std::u16string& text) {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE total = {0, 0};
    size_t start = 0;
    for (;;) {
        const size_t nl = text.find(u'\n', start);
        std::u16string line =
            text.substr(start, nl == std::u16string::npos ? std::u16string::npos : nl - start);
        // Text with CR LF line ends would otherwise have the CR measured as a character.
        if (!line.empty() && line.back() == u'\r') line.pop_back();
        SIZE s = {0, 13};
        GetTextExtentPoint32W(dc, line.c_str(), static_cast<int>(line.size()), &s);
        total.cx = std::max(total.cx, s.cx);
        total.cy += std::max<LONG>(s.cy, 13);
        if (nl == std::u16string::npos) break;
        start = nl + 1;
    }
    // The font belongs to the caller, so it is taken out of the DC before the DC goes.
    SelectObject(dc, old);
    DeleteDC(dc);
    return total;
}

}  // namespace

// Runs the box's own message loop and returns true with *answer set. False means that no answer
// was obtained here and *answer is untouched, so the caller must find one another way.
bool win32X11MessageBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type, int* answer) {
    if (!win32X11Active() || !answer) return false;
    WNDCLASSW wc = {};
    wc.lpfnWndProc = boxProc;
    wc.lpszClassName = kClass;
    RegisterClassW(&wc);  // fails harmlessly once it exists
    // Disabling a child would leave the rest of its window usable, so the top level window is
    // taken.
    if (owner) owner = win32TopLevel(owner);
    if (owner && !win32WindowState(owner)) owner = nullptr;

    const std::vector<Button> buttons = buttonsOf(type);
    Box box;
    for (const Button& b : buttons)
        if (b.id == IDCANCEL) box.cancel = IDCANCEL;
    if ((type & kTypeMask) == MB_OK) box.cancel = IDOK;
    // The default button is a zero-based index, limited to the buttons present: MB_DEFBUTTON3 on a
    // Yes/No box gives 2, cut to 1, which is No.
    const size_t def = std::min<size_t>((type & kDefaultMask) >> 8, buttons.size() - 1);
    box.defaultId = buttons[def].id;

    HFONT font =
        CreateFontW(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"MS Shell Dlg");
    const std::u16string message = text ? text : u"";
    const SIZE t = textSize(font, message);
    constexpr int kMargin = 12, kButtonW = 75, kButtonH = 23, kGap = 7;
    const int buttonsW =
        static_cast<int>(buttons.size()) * kButtonW + (static_cast<int>(buttons.size()) - 1) * kGap;
    // Three buttons take 3 * 75 + 2 * 7 = 239, so with a shorter text the client area is 263 wide.
    // Text counts for at most 640.
    const int clientW = std::max<int>(std::min<int>(t.cx, 640), buttonsW) + 2 * kMargin;
    const int textH = std::min<int>(t.cy, 480);
    const int clientH = kMargin + textH + kMargin + kButtonH + kMargin;
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    RECT r = {0, 0, clientW, clientH};
    AdjustWindowRect(&r, style, FALSE);
    const int w = r.right - r.left, h = r.bottom - r.top;
    // Centred over the owner if there is one, otherwise on the first monitor.
    RECT area = win32Desktop().monitors[0];
    if (Win32WindowState* o = owner ? win32WindowState(owner) : nullptr) area = o->rect;
    HWND hwnd = CreateWindowExW(0, kClass, caption ? caption : u"Error", style,
                                (area.left + area.right - w) / 2, (area.top + area.bottom - h) / 2,
                                w, h, owner, nullptr, nullptr, nullptr);
    if (!hwnd) {
        DeleteObject(font);
        return false;
    }
    // Must be in place before the loop starts, since boxProc can record no answer without it.
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&box));
    HWND label =
        CreateWindowExW(0, u"STATIC", message.c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT, kMargin,
                        kMargin, clientW - 2 * kMargin, textH, hwnd, nullptr, nullptr, nullptr);
    SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    // The row is aligned to the right margin. In the 263 wide box the buttons start at 12, 94 and
    // 176, and the last ends at 251.
    int bx = clientW - kMargin - buttonsW;
    for (const Button& b : buttons) {
        const DWORD kind = b.id == box.defaultId ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
        HWND button =
            CreateWindowExW(0, u"BUTTON", b.text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | kind, bx,
                            clientH - kMargin - kButtonH, kButtonW, kButtonH, hwnd,
                            reinterpret_cast<HMENU>(static_cast<intptr_t>(b.id)), nullptr, nullptr);
        SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        bx += kButtonW + kGap;
    }

    // Remembered so that an owner that was already disabled stays so afterwards.
    const bool ownerWasEnabled = owner && IsWindowEnabled(owner);
    if (owner) EnableWindow(owner, FALSE);
    ShowWindow(hwnd, SW_SHOW);
    bool quit = false;
    int quitCode = 0;
    // The second condition ends the loop if something else destroys the box, for instance along
    // with its owner.
    while (box.answer == 0 && IsWindow(hwnd)) {
        MSG msg;
        if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                // The quit is for the loop outside: the box ends as its close box would.
                quit = true;
                quitCode = static_cast<int>(msg.wParam);
                break;
            }
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
            continue;
        }
        if (!win32X11Shows(hwnd)) break;  // the display went away: the scripted path answers
        win32X11Wait(20);
    }
    const int result = box.answer ? box.answer : box.cancel;
    // A quit counts as answered, while a lost display or a destroyed box does not. On a quit a
    // Yes/No box has no cancel value, so the last button, No, is reported.
    const bool answered = box.answer != 0 || quit;
    // Enabled before the box is destroyed, because a disabled owner could not take the activation
    // back.
    if (owner && ownerWasEnabled) EnableWindow(owner, TRUE);
    if (IsWindow(hwnd)) DestroyWindow(hwnd);
    // The label and the buttons use this font, so it goes only after they are destroyed.
    DeleteObject(font);
    if (owner && IsWindow(owner)) SetActiveWindow(owner);
    // Posted again once the box is gone, so that the outer loop gets the quit with its original
    // code.
    if (quit) PostQuitMessage(quitCode);
    if (!answered) return false;
    *answer = result ? result : buttons.back().id;
    return true;
}
