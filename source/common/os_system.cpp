/*
 * Keeps the list of open windows and the event queue, and wraps the Win32 calls for windows,
 * messages, keys, time and the shell. init has to make both managers first; until then
 * createWindow returns null and the queue calls return 0. pumpMessages hands OS messages to the
 * window procedures, while dispatchEvents and flushEvents work on the event manager's own queue. A
 * window enters the list once createWindow finds it valid, and destroyWindow takes it out again
 * before deleting it.
 */
#include "os_system.h"

#include "app_state.h"
#include "mem.h"
#include "os_event.h"
#include "os_window.h"

#include <stdio.h>
#include <time.h>

#include <algorithm>
#include <new>

CosSystemI* appSystem = nullptr;

// Indexed by createWindow's class index, so the order must fit kOsWaveWindowClass (entry 2) and
// kOsTopmostWindowClass (entry 4).
const WCHAR* const kOsWindowClassNames[kOsWindowClassCount] = {
    TEXT("WindowClass1"), TEXT("WindowClass2"), TEXT("WindowClass3"), TEXT("WindowClass4"),
    TEXT("WindowClass5"), TEXT("WindowClass6"), TEXT("WindowClass7")};
const WCHAR kOsSessionWindowClass[] = TEXT("SessionWindow");

// --- CosWinMgr ------------------------------------------------------------------

int CosWinMgr::add(CosWinI* window) {
    // Refusing duplicates means a single remove takes a window out of the list for good.
    if (!window || contains(window)) return 0;
    windows_.push_back(window);
    return 1;
}

int CosWinMgr::remove(CosWinI* window) {
    auto it = std::find(windows_.begin(), windows_.end(), window);
    if (it == windows_.end()) return 0;
    windows_.erase(it);
    return 1;
}

int CosWinMgr::contains(const CosWinI* window) const {
    return std::find(windows_.begin(), windows_.end(), window) != windows_.end() ? 1 : 0;
}

// --- CosRect ----------------------------------------------------------------------

void CosRect::inflate(int d) {
    if (d >= 0) {
        left -= d;
        top -= d;
        right += d;
        bottom += d;
        return;
    }
    // An axis too short to lose d at both ends collapses to its middle instead of turning inside
    // out. With d = -3, 0..4 is not longer than 6 and becomes 2..2, while 0..10 becomes 3..7.
    const int in = -d;
    if (right - left <= 2 * in) {
        left = right = left + (right - left) / 2;
    } else {
        left += in;
        right -= in;
    }
    if (bottom - top <= 2 * in) {
        top = bottom = top + (bottom - top) / 2;
    } else {
        top += in;
        bottom -= in;
    }
}

// Empty rectangles are not skipped: uniting a fresh 0,0,0,0 with 5,5,9,9 gives 0,0,9,9.
void CosRect::unite(const CosRect& o) {
    left = std::min(left, o.left);
    top = std::min(top, o.top);
    right = std::max(right, o.right);
    bottom = std::max(bottom, o.bottom);
}

void CosRect::include(int x, int y) {
    left = std::min(left, x);
    top = std::min(top, y);
    right = std::max(right, x);
    bottom = std::max(bottom, y);
}

void CosRect::setCentred(int cx, int cy, int w, int h) {
    // For an odd size the extra unit falls right of or below the centre: cx 10 with w 5 gives
    // 8..13.
    top = cy - (h >> 1);
    left = cx - (w >> 1);
    right = left + w;
    bottom = top + h;
}

void CosRect::moveCentreTo(int cx, int cy) {
    // The size is read before the edges move, because width() and height() are computed from them.
    const int w = width(), h = height();
    left = cx - w / 2;
    top = cy - h / 2;
    right = left + w;
    bottom = top + h;
}

int CosRect::relation(const CosRect& o) const {
    // Counts the corners of o that lie inside, edges included: four give 2, one to three give 1.
    const int inside = contains(o.left, o.top) + contains(o.right, o.top) +
                       contains(o.left, o.bottom) + contains(o.right, o.bottom);
    if (inside == 4) return 2;
    if (inside > 0) return 1;
    // A rectangle that surrounds this one has no corner inside it, so it needs a test of its own:
    // 0,0,100,100 around 8,8,13,12 gives 1.
    if (o.left < left && o.top < top && o.right > right && o.bottom > bottom) return 1;
    return 0;
}

int CosRect::clip(CosRect* o) const {
    // This rectangle is the limit and o is the one trimmed; the result tells whether o changed. If
    // the two lie apart, o comes out unordered: 50..60 clipped to 8..13 has left 50 and right 13,
    // which isOrdered reports.
    const CosRect before = *o;
    o->left = std::max(o->left, left);
    o->top = std::max(o->top, top);
    o->right = std::min(o->right, right);
    o->bottom = std::min(o->bottom, bottom);
    return before.left != o->left || before.top != o->top || before.right != o->right ||
           before.bottom != o->bottom;
}

// --- CosSystem ----------------------------------------------------------------------

CosSystem::~CosSystem() {
    delete eventMgr_;
    eventMgr_ = nullptr;
    delete winMgr_;
    winMgr_ = nullptr;
}

int CosSystem::init() {
    // Makes just what is absent, so a second call keeps the managers in use, and one after term or
    // a failed allocation fills the gaps.
    if (!winMgr_) winMgr_ = new (std::nothrow) CosWinMgr;
    if (!eventMgr_) eventMgr_ = new (std::nothrow) CosEventMgr;
    return winMgr_ && eventMgr_ ? 1 : 0;
}

int CosSystem::term() {
    // The list holds plain pointers, so deleting it does not delete the windows in it. They have
    // to go through destroyWindow before this, since that returns 0 once the list is gone.
    delete eventMgr_;
    eventMgr_ = nullptr;
    delete winMgr_;
    winMgr_ = nullptr;
    return 1;
}

int CosSystem::destroyWindow(CosWinI* window) {
    // The pointer is looked up by address before anything is read through it, so null or a window
    // already destroyed just gives 0.
    if (!winMgr_ || !winMgr_->contains(window)) return 0;
    // The event manager, the list and the current slot let go of the window while it still exists;
    // deleting it first would leave them with a dangling pointer.
    if (eventMgr_) eventMgr_->removeWindowEvents(static_cast<CosWinWin32*>(window));
    winMgr_->remove(window);
    if (current_ == window) current_ = nullptr;
    delete window;
    return 1;
}

int CosSystem::addEventConsumer(CosEventConsumerI* consumer) {
    return eventMgr_ ? eventMgr_->addConsumer(consumer) : 0;
}

int CosSystem::dispatchEvents() { return eventMgr_ ? eventMgr_->dispatch() : 0; }

int CosSystem::flushEvents() {
    if (!eventMgr_) return 0;
    // Every round sleeps at least once, so this takes some 100 ms or more and gives late messages
    // time to arrive before the queue is flushed.
    for (int i = 0; i < 100; ++i) pumpMessages(0);
    eventMgr_->flush();
    return 1;
}

int CosSystem::isModifierDown(int bit, int* down) {
    sosModifierKeys now;
    readModifierKeys(&now);
    // A bit outside 0 to 6 reads as not down.
    if (down) *down = now.get(bit);
    return 1;
}

int CosSystem::hasWindow(const CosWinI* window) { return winMgr_ ? winMgr_->contains(window) : 0; }

// --- CosSystemWin32 ---------------------------------------------------------------

namespace {

// The process may be ended as soon as the end-session message returns: the program ends
// itself here, with nothing left to ask the user.
LRESULT CALLBACK sessionWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // This includes WM_QUERYENDSESSION, which DefWindowProcW answers with TRUE, so the window does
    // not hold up the end of the session.
    if (message != WM_ENDSESSION) return DefWindowProcW(hwnd, message, wParam, lParam);
    CosSystemWin32* system =
        reinterpret_cast<CosSystemWin32*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // wParam is FALSE when the session goes on after all. The stored pointer is null while the
    // window is being created and again once term has cleared it.
    if (wParam && system && system->sessionEnd) system->sessionEnd();
    return 0;
}

}  // namespace

int CosSystemWin32::watchSessionEnd(void (*end)()) {
    // Set ahead of the early return, so a later call replaces the function while the one hidden
    // window stays.
    sessionEnd = end;
    if (sessionWindow_) return 1;
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = sessionWindowProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kOsSessionWindowClass;
    RegisterClassExW(&wc);  // a class that exists already is fine
    // Top-level, for the end-session messages go to top-level windows only; never shown.
    sessionWindow_ = CreateWindowExW(0, kOsSessionWindowClass, TEXT(""), WS_POPUP, 0, 0, 0, 0,
                                     nullptr, nullptr, wc.hInstance, nullptr);
    if (!sessionWindow_) return 0;
    SetWindowLongPtrW(sessionWindow_, GWLP_USERDATA, (LONG_PTR)this);
    return 1;
}

int CosSystemWin32::term() {
    if (sessionWindow_) {
        // The window forgets this object before it is destroyed, so its procedure can no longer
        // reach it.
        SetWindowLongPtrW(sessionWindow_, GWLP_USERDATA, 0);
        DestroyWindow(sessionWindow_);
        sessionWindow_ = nullptr;
    }
    sessionEnd = nullptr;
    return CosSystem::term();
}

CosWinWin32* CosSystemWin32::createWindow(LPCWSTR title, int x, int y, int width, int height,
                                          int minTrackWidth, int minTrackHeight, int maxClientWidth,
                                          int maxClientHeight, int showState, int contextType,
                                          int pixelFormatOption, int menuType, int classIndex,
                                          int popup) {
    if (classIndex < 0 || classIndex >= kOsWindowClassCount || !winMgr_) return nullptr;
    HINSTANCE instance = GetModuleHandleW(nullptr);
    windowClass_ = {};
    windowClass_.cbSize = sizeof(windowClass_);
    // CS_DBLCLKS is needed to get double-click messages at all; the two redraw styles repaint the
    // whole client area when its size changes.
    windowClass_.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    windowClass_.lpfnWndProc = windowProc;
    windowClass_.hInstance = instance;
    windowClass_.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(105));
    // Falls back to the system's icon when the program's resources hold no such icon.
    if (!windowClass_.hIcon) windowClass_.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
    windowClass_.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass_.hbrBackground = (HBRUSH)GetStockObject(BLACK_BRUSH);
    windowClass_.lpszClassName = kOsWindowClassNames[classIndex];
    RegisterClassExW(&windowClass_);  // a class that exists already is fine

    CosWinWin32* window = new (std::nothrow) CosWinWin32(
        this, title, x, y, width, height, minTrackWidth, minTrackHeight, maxClientWidth,
        maxClientHeight, showState, contextType, pixelFormatOption, menuType, classIndex, popup);
    if (!window) return nullptr;
    // A constructor cannot return a failure, so isValid reports it. A window that failed is
    // deleted here and never enters the list.
    if (!window->isValid()) {
        delete window;
        return nullptr;
    }
    winMgr_->add(window);
    return window;
}

int CosSystemWin32::pumpMessages(int wait) {
    // Gives up the processor on every call, so a loop that pumps without waiting does not spin.
    Sleep(1);
    int dispatched = 0;
    for (;;) {
        MSG msg;
        // With wait set, an empty queue is looked at again after 1 ms, and the call returns only
        // after dispatching at least one message.
        if (wait && !PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) Sleep(1);
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
            dispatched = 1;
        }
        if (!wait || dispatched) break;
    }
    return dispatched;
}

int CosSystemWin32::shellOpen(LPCWSTR path) {
    if (!path) return 1;
    // A relative path would depend on the current folder: documents are opened from
    // under the program folder.
    const bool absolute = (path[0] && path[1] == ':') || path[0] == '\\';
    // The two parts are joined as they are, so baseFolder must end in a separator. A drive letter
    // or a leading "\" (network paths too) leaves the path alone. If the result does not fit,
    // nothing is opened, yet 1 is returned.
    if (!absolute && baseFolder[0]) {
        static WCHAR full[kPathUnits];
        if (swprintf(full, kPathUnits, TEXT("%ls%ls"), baseFolder, path) < 0) return 1;
        path = full;
    }
    ShellExecuteW(nullptr, nullptr, path, nullptr, nullptr, SW_SHOWNORMAL);
    return 1;
}

void CosSystemWin32::getScreenSize(int* outWidth, int* outHeight) {
    int width = GetSystemMetrics(SM_CXSCREEN);
    int height = GetSystemMetrics(SM_CYSCREEN);
    // Looks up the monitor nearest to a point and raises the two maxima. They are captured by
    // reference, so a larger neighbour also lengthens the loops below, and width and height may
    // come from different monitors.
    auto probe = [&](int px, int py) {
        HMONITOR monitor = MonitorFromPoint(POINT{px, py}, MONITOR_DEFAULTTONEAREST);
        MONITORINFO info = {};
        info.cbSize = sizeof(info);
        if (!monitor || !GetMonitorInfoW(monitor, &info)) return;
        width = std::max<int>(width, info.rcMonitor.right - info.rcMonitor.left);
        height = std::max<int>(height, info.rcMonitor.bottom - info.rcMonitor.top);
    };
    // Walks one unit outside the left, right, top and bottom edges. With 1920x1080 and a 2560x1440
    // monitor to its right, the point (1920, 0) finds the neighbour and the size becomes
    // 2560x1440.
    for (int py = 0; py <= height; ++py) probe(-1, py);
    for (int py = 0; py <= height; ++py) probe(width, py);
    for (int px = 0; px <= width; ++px) probe(px, -1);
    for (int px = 0; px <= width; ++px) probe(px, height);
    if (outWidth) *outWidth = width;
    if (outHeight) *outHeight = height;
}

int CosSystemWin32::setCursorPos(int x, int y) { return SetCursorPos(x, y) ? 1 : 0; }

int CosSystemWin32::getCursorPos(int* x, int* y) {
    POINT p = {0, 0};
    GetCursorPos(&p);
    if (x) *x = p.x;
    if (y) *y = p.y;
    return 1;
}

uint64_t CosSystemWin32::getTime() {
    const uint32_t tick = GetTickCount();
    // A tick below the last one means the counter wrapped: after 4294967245 a reading of 49
    // returns 4294967345, which is 100 more. A wrap is noticed only if calls come less than one
    // full counter period apart.
    if (tick < lastTick_) tickHigh_ += 0x100000000ull;
    lastTick_ = tick;
    return tickHigh_ + tick;
}

sosLocalTime* CosSystemWin32::getLocalTime(sosLocalTime* out) {
    if (!out) return out;
    SYSTEMTIME t;
    GetLocalTime(&t);
    *out = {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
    return out;
}

int CosSystemWin32::readModifierKeys(sosModifierKeys* out) {
    if (!out) return 1;
    // The high bit means down; the mask leaves out the low bit, which is the toggle state.
    auto down = [](int vk) { return (GetKeyState(vk) & 0xFF00) != 0; };
    if (leftRightKnown && leftRightTested) {
        out->set(kModLeftShift, down(VK_LSHIFT));
        out->set(kModRightShift, down(VK_RSHIFT));
        out->set(kModLeftAlt, down(VK_LMENU));
        out->set(kModRightAlt, down(VK_RMENU));
        out->set(kModLeftCtrl, down(VK_LCONTROL));
        out->set(kModRightCtrl, down(VK_RCONTROL));
    } else {
        // Without known left and right keys, both bits of a pair follow the common key, so either
        // side's test succeeds.
        const int shift = down(VK_SHIFT), alt = down(VK_MENU), ctrl = down(VK_CONTROL);
        out->set(kModLeftShift, shift);
        out->set(kModRightShift, shift);
        out->set(kModLeftAlt, alt);
        out->set(kModRightAlt, alt);
        out->set(kModLeftCtrl, ctrl);
        out->set(kModRightCtrl, ctrl);
    }
    return 1;
}

// --- Free functions ---------------------------------------------------------------

void osFolderPath(LPWSTR path) {
    static WCHAR drive[kPathUnits], dir[kPathUnits], name[kPathUnits], ext[kPathUnits];
    if (!path) return;
    // Ends the text inside the buffer before the split reads it.
    path[kPathUnits - 1] = 0;
    _wsplitpath(path, drive, dir, name, ext);
    // Anything with a folder part gets a "\" added, so its last part counts as a folder too:
    // "C:\a\b.k3e" becomes "C:\a\b.k3e\". Without a folder part, a bare "name" becomes "name\",
    // but "C:b.k3e" has an extension and is cut to "C:".
    if (dir[0] != 0 || (name[0] != 0 && ext[0] == 0)) {
        const size_t n = wcslen(path);
        if (n + 1 < (size_t)kPathUnits) {
            path[n] = '\\';
            path[n + 1] = 0;
        }
        _wsplitpath(path, drive, dir, name, ext);
    }
    swprintf(path, kPathUnits, TEXT("%ls%ls"), drive, dir);
}

namespace {

CosRect* newRect(CosWinI* window, bool client) {
    void* memory = memCalloc(sizeof(CosRect), nullptr);
    if (!memory) return nullptr;
    // The memory comes from memCalloc because the caller releases it with memFree. The object must
    // still be constructed in it, since the virtual methods need their table pointer. A null
    // window leaves the four edges at 0.
    CosRect* rect = new (memory) CosRect;
    if (window) {
        if (client)
            window->getClientRect(rect);
        else
            window->getWindowRect(rect);
    }
    return rect;
}

}  // namespace

CosRect* newWindowRect(CosWinI* window) { return newRect(window, false); }
CosRect* newClientRect(CosWinI* window) { return newRect(window, true); }

void rectValues(const CosRect* rect, int* left, int* top, int* right, int* bottom) {
    if (!rect) return;
    if (left) *left = rect->left;
    if (top) *top = rect->top;
    if (right) *right = rect->right;
    if (bottom) *bottom = rect->bottom;
}
