// The OS system object: the program's door to the platform for what is not tied to one
// window (window classes and creation, the window list, the OS event queue, the message
// pump, modifier keys, the shell, screen size, pointer and time), with its companions.
#pragma once

#include <windows.h>
#include <stdint.h>

#include <vector>

class CosWinI;
class CosWinWin32;
class CosEventMgr;
class CosEventConsumerI;

// Seven modifier bits in one byte; the top bit is kept by every operation.
class sosModifierKeys {
public:
    virtual ~sosModifierKeys() {}
    virtual void clear() { bits = (uint8_t)(bits & 0x80); }
    virtual int equals(const sosModifierKeys& other) const {
        return ((bits ^ other.bits) & 0x7F) == 0;
    }
    virtual void set(int bit, int state) {
        if (bit < 0 || bit > 6) return;
        bits = (uint8_t)(state ? bits | (1u << bit) : bits & ~(1u << bit));
    }
    virtual int get(int bit) const { return bit >= 0 && bit <= 6 ? (bits >> bit) & 1 : 0; }
    uint8_t bits = 0;
};

// Modifier bits and the key codes the event layer gives them.
enum : int {
    kModLeftShift,
    kModRightShift,
    kModLeftAlt,
    kModRightAlt,
    kModLeftCtrl,
    kModRightCtrl,
    kModSpare
};
constexpr int kModifierKeyCodes[7] = {256, 257, 260, 261, 258, 259, 262};

// Window classes by createWindow's class index.
enum : int {
    kOsWindowClassCount = 7,
    kOsWaveWindowClass = 2,     // the wave viewer's window, which the editor finds by its class
    kOsTopmostWindowClass = 4,  // windows of this class stay above the others
};
extern const WCHAR* const kOsWindowClassNames[kOsWindowClassCount];
// The hidden window that hears of the end of the session.
extern const WCHAR kOsSessionWindowClass[];

class CosWinMgr {
public:
    virtual ~CosWinMgr() {}
    // Nothing in the program designates a window.
    virtual CosWinI* designated() { return nullptr; }
    int add(CosWinI* window);
    int remove(CosWinI* window);
    int contains(const CosWinI* window) const;
    const std::vector<CosWinI*>& windows() const { return windows_; }

private:
    std::vector<CosWinI*> windows_;
};

// left, top, right, bottom; right and bottom exclusive. No virtual destructor: its owner
// resets and frees it.
class CosRect {
public:
    virtual void set(int l, int t, int r, int b) {
        left = l;
        top = t;
        right = r;
        bottom = b;
    }
    virtual void inflate(int d);
    virtual void unite(const CosRect& other);
    virtual void include(int x, int y);
    virtual void setCentred(int cx, int cy, int w, int h);
    virtual void moveCentreTo(int cx, int cy);
    virtual int width() const { return right - left; }
    virtual int height() const { return bottom - top; }
    virtual int isEmpty() const { return width() == 0 || height() == 0; }
    virtual int isOrdered() const { return right >= left && bottom >= top; }
    virtual int contains(int x, int y) const {
        return left <= x && x <= right && top <= y && y <= bottom;
    }
    virtual int relation(const CosRect& other) const;
    virtual int clip(CosRect* other) const;
    int left = 0, top = 0, right = 0, bottom = 0;
};

struct sosLocalTime {
    int year, month, day, hour, minute, second;
};

class CosSystemI {
public:
    virtual CosWinWin32* createWindow(LPCWSTR title, int x, int y, int width, int height,
                                      int minTrackWidth, int minTrackHeight, int maxClientWidth,
                                      int maxClientHeight, int showState, int contextType,
                                      int pixelFormatOption, int menuType, int classIndex,
                                      int popup) = 0;
    virtual int destroyWindow(CosWinI* window) = 0;
    virtual int addEventConsumer(CosEventConsumerI* consumer) = 0;
    virtual int pumpMessages(int wait) = 0;
    virtual int dispatchEvents() = 0;
    virtual int flushEvents() = 0;
    virtual int isModifierDown(int bit, int* down) = 0;
    virtual int shellOpen(LPCWSTR path) = 0;
    virtual void getScreenSize(int* width, int* height) = 0;
    virtual int hasWindow(const CosWinI* window) = 0;
    virtual int setCursorPos(int x, int y) = 0;
    virtual int getCursorPos(int* x, int* y) = 0;
    virtual uint64_t getTime() = 0;
    virtual sosLocalTime* getLocalTime(sosLocalTime* out) = 0;
    virtual ~CosSystemI() {}
    virtual int init() = 0;
    virtual int term() = 0;
    virtual int readModifierKeys(sosModifierKeys* keys) = 0;
    // The window the window loops are working on (a slot the application sets).
    virtual void setCurrentWindow(CosWinI* window) = 0;
    virtual CosWinI* getCurrentWindow() = 0;
};

// The platform-independent part: the window list and the event queue.
class CosSystem : public CosSystemI {
public:
    ~CosSystem() override;
    int destroyWindow(CosWinI* window) override;
    int addEventConsumer(CosEventConsumerI* consumer) override;
    int dispatchEvents() override;
    int flushEvents() override;
    int isModifierDown(int bit, int* down) override;
    int hasWindow(const CosWinI* window) override;
    int init() override;
    int term() override;
    void setCurrentWindow(CosWinI* window) override { current_ = window; }
    CosWinI* getCurrentWindow() override { return current_; }

    CosEventMgr* eventManager() { return eventMgr_; }
    CosWinMgr* windowManager() { return winMgr_; }

protected:
    CosWinMgr* winMgr_ = nullptr;
    CosEventMgr* eventMgr_ = nullptr;
    CosWinI* current_ = nullptr;
};

class CosSystemWin32 : public CosSystem {
public:
    CosWinWin32* createWindow(LPCWSTR title, int x, int y, int width, int height, int minTrackWidth,
                              int minTrackHeight, int maxClientWidth, int maxClientHeight,
                              int showState, int contextType, int pixelFormatOption, int menuType,
                              int classIndex, int popup) override;
    int pumpMessages(int wait) override;
    int shellOpen(LPCWSTR path) override;
    void getScreenSize(int* width, int* height) override;
    int setCursorPos(int x, int y) override;
    int getCursorPos(int* x, int* y) override;
    // Milliseconds of the tick counter extended past its 32-bit wrap, so that elapsed
    // times stay right after ~49.7 days of uptime.
    uint64_t getTime() override;
    sosLocalTime* getLocalTime(sosLocalTime* out) override;
    int readModifierKeys(sosModifierKeys* keys) override;

    int term() override;
    // Runs the program's orderly end (which does not return) when the user's session ends.
    // A hidden top-level window hears of it, whatever windows the program shows.
    int watchSessionEnd(void (*end)());

    void (*sessionEnd)() = nullptr;
    sosModifierKeys keys;
    int leftRightKnown = 0;
    int leftRightTested = 0;

private:
    WNDCLASSEXW windowClass_ = {};
    HWND sessionWindow_ = nullptr;
    uint32_t lastTick_ = 0;
    uint64_t tickHigh_ = 0;
};

// Rewrites a path (in a buffer of 2048 units) into its folder, with a trailing "\".
void osFolderPath(LPWSTR path);
// A tracked rectangle filled from the window; the caller frees it with memFree.
CosRect* newWindowRect(CosWinI* window);
CosRect* newClientRect(CosWinI* window);
void rectValues(const CosRect* rect, int* left, int* top, int* right, int* bottom);

// The one system object of the program, null until start-up makes it.
extern CosSystemI* appSystem;

#include "os_event.h"
