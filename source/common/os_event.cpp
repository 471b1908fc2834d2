#include "os_event.h"

#include "app_state.h"
#include "os_system.h"
#include "os_window.h"

#include <new>

namespace {

// Virtual key to key code, for the keys that are one range or one value.
struct KeyRange {
    int first;
    int last;
    int code;  // code of `first`; the rest follow in order
};
constexpr KeyRange kKeyRanges[] = {
    {8, 8, 0},       {9, 9, 1},       {19, 19, 272},   {27, 27, 27},    {32, 32, 32},
    {33, 34, 277},   {35, 35, 276},   {36, 36, 275},   {37, 37, 267},   {38, 38, 269},
    {39, 39, 268},   {40, 40, 270},   {44, 44, 271},   {45, 46, 273},   {48, 57, 48},
    {65, 90, 65},    {96, 105, 279},  {106, 106, 293}, {107, 107, 291}, {109, 109, 292},
    {110, 110, 289}, {111, 111, 294}, {112, 135, 295}, {186, 186, 59},  {187, 187, 61},
    {188, 188, 44},  {189, 189, 45},  {190, 190, 46},  {191, 191, 47},  {192, 192, 96},
    {219, 219, 91},  {220, 220, 92},  {221, 221, 93},  {222, 222, 39},  {226, 226, 263},
};

// Commands in the menu range that the window procedure passes on without an event: the
// dialog-closed kinds are made by the dialogs themselves.
constexpr int kPassedOnCommands[] = {kEvMidiSettingClosed, kMenuReserved47, kMenuWaveFile,
                                     kEvAudioSettingClosed, kMenuReserved55};

bool makesEvent(int command) {
    if (command < kEvMenuFirst || command > kEvMenuLast) return false;
    for (int passed : kPassedOnCommands)
        if (command == passed) return false;
    return true;
}

CosWinWin32* windowOf(HWND hwnd) {
    return reinterpret_cast<CosWinWin32*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

// Queues the event unless a bulk transfer runs; either way the event is taken over.
void queueEvent(CosSystemWin32* system, CosEvent* event) {
    CosEventMgr* manager = system ? system->eventManager() : nullptr;
    if (!(appFlags & kAppBulkTransfer) && manager && manager->append(event)) return;
    delete event;
}

// The character message the key stroke queued. The two character ranges are peeked apart:
// between them lie the key messages of the strokes that follow, which must stay queued.
int characterOfKey(HWND hwnd) {
    MSG msg;
    if (PeekMessageW(&msg, hwnd, WM_CHAR, WM_DEADCHAR, PM_REMOVE) ||
        PeekMessageW(&msg, hwnd, WM_SYSCHAR, WM_SYSDEADCHAR, PM_REMOVE))
        return (int)(msg.wParam & 0xFF);
    return 0;
}

}  // namespace

int osKeyCode(int vk, int extended) {
    if (vk == 13) return extended ? 290 : 13;
    for (const KeyRange& r : kKeyRanges)
        if (vk >= r.first && vk <= r.last) return r.code + (vk - r.first);
    return -1;
}

// --- Consumers and the event manager ----------------------------------------------

int CosEventConsumerWin32::consume(CosEvent* event) {
    return callback_ && callback_(event, user_) != 0 ? 1 : 0;
}

CosEventMgr::~CosEventMgr() {
    for (CosEvent* e : queue_) delete e;
    queue_.clear();
}

int CosEventMgr::append(CosEvent* event) {
    if (!event || queue_.size() >= queue_.max_size()) return 0;
    queue_.push_back(event);
    return 1;
}

void CosEventMgr::removeWindowEvents(const CosWinWin32* window) {
    for (auto it = queue_.begin(); it != queue_.end();) {
        if ((*it)->window == window) {
            delete *it;
            it = queue_.erase(it);
        } else {
            ++it;
        }
    }
}

int CosEventMgr::dispatch() {
    int dispatched = 0, handled = 0;
    while (!queue_.empty()) {
        CosEvent* event = queue_.front();
        queue_.pop_front();
        dispatched = 1;
        for (CosEventConsumerI* consumer : consumers_)
            if (consumer->consume(event)) handled = 1;
        delete event;
    }
    return dispatched && !handled ? 1 : 0;
}

void CosEventMgr::flush() {
    for (auto it = queue_.begin(); it != queue_.end();) {
        const int kind = (*it)->kind;
        if (kind == 0 || kind == kEvCursor || (kind >= kEvActivate && kind <= kEvMove)) {
            ++it;
        } else {
            delete *it;
            it = queue_.erase(it);
        }
    }
}

int CosEventMgr::addConsumer(CosEventConsumerI* consumer) {
    if (!consumer) return 0;
    consumers_.push_back(consumer);
    return 1;
}

// --- Posting ---------------------------------------------------------------------------

void postWindowEvent(CosSystemWin32* system, CosWinWin32* window, int kind) {
    if (!system) return;
    CosEvent* event = new (std::nothrow) CosEvent(kind, system->getTime(), window);
    if (event) queueEvent(system, event);
}

void sendModifierEvents(CosSystemWin32* system, CosWinWin32* window) {
    if (!system) return;
    sosModifierKeys now;
    system->readModifierKeys(&now);
    for (int bit = 0; bit <= 6; ++bit) {
        const int state = now.get(bit);
        if (state == system->keys.get(bit)) continue;
        CosEvent* event = new (std::nothrow) CosEventKey(
            state ? kEvKeyDown : kEvKeyUp, system->getTime(), window, kModifierKeyCodes[bit], 0);
        if (event) queueEvent(system, event);
    }
    for (int bit = 0; bit <= 6; ++bit) system->keys.set(bit, now.get(bit));
}

// --- The window procedure -------------------------------------------------------------

LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    CosWinWin32* window = windowOf(hwnd);
    if (!window) return DefWindowProcW(hwnd, message, wParam, lParam);
    CosSystemWin32* system = window->system;
    const uint64_t now = system ? system->getTime() : 0;
    CosEvent* event = nullptr;
    bool made = false;  // the message maps to an event (which may have failed to allocate)

    switch (message) {
    case WM_MOVE:
        event = new (std::nothrow) CosEvent(kEvMove, now, window);
        made = true;
        break;
    case WM_SIZE:
        window->captureReset();
        event = new (std::nothrow) CosEvent(kEvResize, now, window);
        made = true;
        break;
    case WM_ACTIVATE:
        event =
            new (std::nothrow) CosEvent(LOWORD(wParam) ? kEvActivate : kEvDeactivate, now, window);
        made = true;
        break;
    case WM_PAINT:
        ValidateRect(hwnd, nullptr);
        event = new (std::nothrow) CosEvent(kEvPaint, now, window);
        made = true;
        break;
    case WM_CLOSE:
        event = new (std::nothrow) CosEvent(kEvClose, now, window);
        made = true;
        break;
    case WM_SETCURSOR:
        if (LOWORD(lParam) == HTCLIENT) {
            window->applyCursor(window->getCursor());
            return 0;
        }
        while (ShowCursor(TRUE) < 0) {}
        SetCursor(LoadCursorW(nullptr, IDC_ARROW));
        return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_GETMINMAXINFO: {
        MINMAXINFO* info = reinterpret_cast<MINMAXINFO*>(lParam);
        if (info) {
            info->ptMinTrackSize = {window->minTrackWidth, window->minTrackHeight};
            info->ptMaxTrackSize = {window->maxTrackWidth, window->maxTrackHeight};
        }
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP: {
        const bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
        const int vk = (int)wParam;
        if (vk >= VK_SHIFT && vk <= VK_MENU) {
            if (down && system && !system->leftRightTested) {
                static constexpr int sides[3][2] = {
                    {VK_LSHIFT, VK_RSHIFT}, {VK_LCONTROL, VK_RCONTROL}, {VK_LMENU, VK_RMENU}};
                const int* pair = sides[vk - VK_SHIFT];
                system->leftRightKnown =
                    ((GetKeyState(pair[0]) & 0xFF00) || (GetKeyState(pair[1]) & 0xFF00)) ? 1 : 0;
                system->leftRightTested = 1;
            }
            sendModifierEvents(system, window);
            return 0;
        }
        const int code = osKeyCode(vk, (lParam >> 24) & 1);
        if (code < 0) break;
        // Only a key-down queues a character.
        const int character = down ? characterOfKey(hwnd) : 0;
        event = new (std::nothrow)
            CosEventKey(down ? kEvKeyDown : kEvKeyUp, now, window, code, character);
        made = true;
        break;
    }
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        if (!makesEvent(id)) break;
        if (id >= kMenuViewOption1 && id <= kMenuViewOption4) {
            HMENU menu = GetMenu(hwnd);
            const UINT state = GetMenuState(menu, id, MF_BYCOMMAND);
            if (state != (UINT)-1)
                CheckMenuItem(menu, id,
                              MF_BYCOMMAND | ((state & MF_CHECKED) ? MF_UNCHECKED : MF_CHECKED));
        }
        event = new (std::nothrow) CosEvent(id, now, window);
        made = true;
        break;
    }
    case WM_MOUSEMOVE: {
        int x = 0, y = 0;
        if (system) system->getCursorPos(&x, &y);
        event = new (std::nothrow) CosEventCursor(now, window, x, y);
        made = true;
        break;
    }
    case WM_LBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_LBUTTONUP:
    case WM_MBUTTONUP:
    case WM_RBUTTONUP: {
        const int button =
            (message == WM_LBUTTONDOWN || message == WM_LBUTTONUP || message == WM_LBUTTONDBLCLK)
                ? 0
            : (message == WM_MBUTTONDOWN || message == WM_MBUTTONUP || message == WM_MBUTTONDBLCLK)
                ? 1
                : 2;
        const bool up =
            message == WM_LBUTTONUP || message == WM_MBUTTONUP || message == WM_RBUTTONUP;
        const bool dbl = message == WM_LBUTTONDBLCLK || message == WM_MBUTTONDBLCLK ||
                         message == WM_RBUTTONDBLCLK;
        // A double click is a press too: it is followed by its own button-up.
        if (up)
            window->captureButtonUp();
        else
            window->captureButtonDown();
        event = new (std::nothrow) CosEventButton(up    ? kEvButtonUp
                                                  : dbl ? kEvButtonDouble
                                                        : kEvButtonDown,
                                                  now, window, button);
        made = true;
        break;
    }
    case WM_CAPTURECHANGED: window->captureReset(); break;
    case WM_MOUSEWHEEL:
        event = new (std::nothrow)
            CosEventWheel(now, window, GET_WHEEL_DELTA_WPARAM(wParam) > 0 ? 1 : -1);
        made = true;
        break;
    default: break;
    }
    if (made && event) {
        queueEvent(system, event);
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}
