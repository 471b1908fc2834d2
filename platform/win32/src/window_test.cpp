/*
 * Checks window lookup and message posting through FindWindowW and PostMessageW, with the internal
 * helpers setting up windows and reading queues. Registry and queues are shared by the whole
 * process, so each test unregisters its windows at the end. The lookup test also expects to start
 * with no window registered. Messages are read straight from a queue by thread id, so no message
 * loop is needed.
 */
#include <windows.h>

#include "win32_window.h"
#include "win32_handles.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// Programs are built with these numbers, so a wrong value in the header stops the build.
static_assert(WM_NULL == 0x0000 && WM_CREATE == 0x0001 && WM_DESTROY == 0x0002 &&
              WM_MOVE == 0x0003 && WM_SIZE == 0x0005 && WM_ACTIVATE == 0x0006 &&
              WM_PAINT == 0x000F && WM_CLOSE == 0x0010 && WM_QUIT == 0x0012 && WM_USER == 0x0400);

// Makes a small integer look like a string pointer, the way MAKEINTATOM does.
LPCWSTR atom(uintptr_t value) { return reinterpret_cast<LPCWSTR>(value); }

TEST(WindowLookup, SearchesTopLevelWindowsByClassAndTitle) {
    EXPECT_EQ(FindWindowW(nullptr, nullptr), nullptr);  // no windows yet
    EXPECT_EQ(FindWindowW(u"KzEditor", nullptr), nullptr);

    HWND editor = win32WindowRegister({u"KzEditor", 0xC001, u"KZ-03 Editor"});
    HWND wave = win32WindowRegister({u"KzWave", 0, u"Wave \u00C9dit"});
    HWND child = win32WindowRegister({u"KzEditor", 0, u"panel", editor});
    ASSERT_TRUE(editor && wave && child);

    const struct {
        LPCWSTR className;
        LPCWSTR title;
        HWND want;
    } cases[] = {
        {u"KzEditor", nullptr, editor},
        {u"kzeditor", u"kz-03 EDITOR", editor},  // both compare without case
        {nullptr, u"WAVE \u00E9DIT", wave},
        {u"KzEditor", u"Wave \u00C9dit", nullptr},
        {nullptr, nullptr, wave},      // the newest window is on top
        {nullptr, u"panel", nullptr},  // child windows are not searched
        {atom(0xC001), nullptr, editor},
        {atom(5), nullptr, nullptr},  // an unknown atom is never dereferenced
        {u"", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        // The pointer difference is the row's index, which names the failing case in the output.
        SCOPED_TRACE(testing::Message() << (&c - cases));
        EXPECT_EQ(FindWindowW(c.className, c.title), c.want);
    }

    EXPECT_TRUE(win32WindowSetTitle(editor, u"Renamed"));
    EXPECT_EQ(FindWindowW(nullptr, u"Renamed"), editor);
    EXPECT_TRUE(win32WindowUnregister(wave));
    EXPECT_FALSE(win32WindowUnregister(wave));
    EXPECT_EQ(FindWindowW(u"KzWave", nullptr), nullptr);
    win32WindowUnregister(editor);
    win32WindowUnregister(child);
}

TEST(PostedMessages, GoesToTheQueueOfTheWindowsThread) {
    SetLastError(0);
    // 0x4242 lies below the first handle given out, 0x10010, so no registered window has it.
    EXPECT_FALSE(PostMessageW(reinterpret_cast<HWND>(0x4242), WM_CLOSE, 0, 0));
    EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_WINDOW_HANDLE});

    const DWORD uiThread = 777001;  // a thread id no real thread has
    HWND hwnd = win32WindowRegister({u"KzEditor", 0, u"Editor", nullptr, uiThread});
    // Posting from another thread shows that the window's thread id picks the queue, not the
    // caller's. The join makes sure the message is there before it is taken, and -2 checks that
    // lParam keeps its sign.
    std::thread([hwnd] { EXPECT_TRUE(PostMessageW(hwnd, WM_CLOSE, 1, -2)); }).join();
    Win32PostedMessage m{};
    ASSERT_TRUE(win32QueueTake(uiThread, &m));
    EXPECT_EQ(m.hwnd, hwnd);
    EXPECT_EQ(m.message, UINT{WM_CLOSE});
    EXPECT_EQ(m.wParam, 1u);
    EXPECT_EQ(m.lParam, -2);
    EXPECT_FALSE(win32QueueTake(uiThread, &m));

    // No window: the calling thread's own queue.
    EXPECT_TRUE(PostMessageW(nullptr, WM_USER + 1, 0, 0));
    ASSERT_TRUE(win32QueueTake(win32CurrentThreadId(), &m));
    EXPECT_EQ(m.hwnd, nullptr);
    EXPECT_EQ(m.message, UINT{WM_USER + 1});

    // A queue holds a bounded number of posted messages.
    int posted = 0;
    while (PostMessageW(hwnd, WM_NULL, 0, 0) && posted < 20000) ++posted;
    // The refused post is not counted, so the total equals the limit. The bound of 20000 ends the
    // loop even if no post is refused.
    EXPECT_EQ(posted, 10000);
    EXPECT_EQ(GetLastError(), DWORD{ERROR_NOT_ENOUGH_QUOTA});
    // Unregistering leaves queued messages behind, so the queue is emptied first.
    while (win32QueueTake(uiThread, &m)) {}
    win32WindowUnregister(hwnd);
}

}  // namespace
