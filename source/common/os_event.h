// OS events: what the shared window procedure makes of window messages, the event
// queue of the system object, and its consumers.
#pragma once

#include <windows.h>
#include <stdint.h>

#include <deque>
#include <vector>

class CosWinWin32;
class CosSystemWin32;

enum CosEventKind : int {
    kEvCursor = 1,
    kEvButtonDown = 2,
    kEvButtonUp = 3,
    kEvButtonDouble = 4,
    kEvWheel = 5,
    kEvKeyDown = 8,
    kEvKeyUp = 9,
    kEvClose = 15,
    kEvActivate = 16,
    kEvDeactivate = 17,
    kEvPaint = 18,
    kEvResize = 19,
    kEvMove = 20,
    kEvMenuFirst = 21,
    kEvMidiSettingClosed = 42,
    kEvAudioSettingClosed = 52,
    kEvMenuLast = 57,
    kEvCommentClosed = 58,
};

// Menu command identifiers; a command reaches the application as the event kind of its number.
enum CosMenuCommand : int {
    kMenuOpenPatch = 26,
    kMenuSavePatch = 27,
    kMenuOpenActionList = 28,
    kMenuSaveActionList = 29,
    kMenuExportActionListText = 30,
    kMenuPrintSynth = 31,
    kMenuPrintActionList = 32,
    kMenuPrintActionListText = 33,
    kMenuExit = 34,
    kMenuViewOption1 = 37,  // the four view options of appFlags, in bit order
    kMenuViewOption2 = 38,
    kMenuViewOption3 = 39,
    kMenuViewOption4 = 40,
    kMenuMidiSetting = 41,
    kMenuSystem = 43,
    kMenuSetting = 44,
    kMenuHelpDocument = 45,
    kMenuAbout = 46,
    kMenuReserved47 = 47,  // no menu holds it
    kMenuWaveFile = 48,    // the wave viewer's File pop-up
    kMenuAudioSetting = 51,
    kMenuWaveHelpDocument = 53,
    kMenuWaveAbout = 54,
    kMenuReserved55 = 55,  // no menu holds it
    kMenuWaveClose = 56,
    kMenuCloseWaveViewer = 57,
};

class CosEventI {
public:
    virtual ~CosEventI() {}
    virtual int getKind() const = 0;
    virtual uint64_t getTime() const = 0;
    virtual CosWinWin32* getWindow() const = 0;
    virtual const int32_t* getData() const = 0;
};

struct CosEvent : public CosEventI {
    CosEvent(int kind, uint64_t time, CosWinWin32* window)
        : kind(kind), time(time), window(window) {}
    int getKind() const override { return kind; }
    uint64_t getTime() const override { return time; }
    CosWinWin32* getWindow() const override { return window; }
    const int32_t* getData() const override { return data; }

    int32_t kind;
    uint64_t time;
    CosWinWin32* window;
    const int32_t* data = nullptr;
};

// x, y: the pointer in screen pixels when the event was made.
struct CosEventCursor : public CosEvent {
    CosEventCursor(uint64_t time, CosWinWin32* window, int x, int y)
        : CosEvent(kEvCursor, time, window) {
        words[0] = x;
        words[1] = y;
        data = words;
    }
    int32_t words[2];
};

// 0 left, 1 middle, 2 right.
struct CosEventButton : public CosEvent {
    CosEventButton(int kind, uint64_t time, CosWinWin32* window, int button)
        : CosEvent(kind, time, window) {
        words[0] = button;
        data = words;
    }
    int32_t words[1];
};

// +1 away from the user, -1 towards.
struct CosEventWheel : public CosEvent {
    CosEventWheel(uint64_t time, CosWinWin32* window, int direction)
        : CosEvent(kEvWheel, time, window) {
        words[0] = direction;
        data = words;
    }
    int32_t words[1];
};

struct CosEventKey : public CosEvent {
    CosEventKey(int kind, uint64_t time, CosWinWin32* window, int keyCode, int character)
        : CosEvent(kind, time, window) {
        words[0] = keyCode;
        words[1] = character;
        data = words;
    }
    int32_t words[2];
};

class CosEventConsumerI {
public:
    virtual ~CosEventConsumerI() {}
    // Non-zero when the consumer handled the event.
    virtual int consume(CosEvent* event) = 0;
};

typedef int (*CosEventCallback)(const CosEvent* event, void* user);

class CosEventConsumerWin32 : public CosEventConsumerI {
public:
    CosEventConsumerWin32(CosEventCallback callback, void* user)
        : callback_(callback), user_(user) {}
    int consume(CosEvent* event) override;

private:
    CosEventCallback callback_;
    void* user_;
};

class CosEventMgr {
public:
    ~CosEventMgr();
    int append(CosEvent* event);
    void removeWindowEvents(const CosWinWin32* window);
    // 1 when events were dispatched and no consumer handled any of them.
    int dispatch();
    // Keeps kinds 0, 1 and 16 to 20 in their order; deletes the rest.
    void flush();
    int addConsumer(CosEventConsumerI* consumer);
    size_t count() const { return queue_.size(); }

private:
    std::vector<CosEventConsumerI*> consumers_;
    std::deque<CosEvent*> queue_;
};

// The window procedure of every window class.
LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Queues an event of the kind for the window under the drop rule.
void postWindowEvent(CosSystemWin32* system, CosWinWin32* window, int kind);
// Queues a key event for every modifier whose state changed since the last reading.
void sendModifierEvents(CosSystemWin32* system, CosWinWin32* window);
// The event layer's key code of a virtual key, or -1 for keys without one.
int osKeyCode(int virtualKey, int extended);
