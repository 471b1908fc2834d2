/*
 * Checks the module file name, the path mapping in both directions and process exit. The expected
 * program path is worked out here from the system link rather than through the mapping under test,
 * so an error in the mapping cannot hide itself. Mapping cases sit in tables, and failures are
 * checked by both the empty result and the last error.
 */
#include <windows.h>

#include "win32_path.h"

#include <gtest/gtest.h>

#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

namespace {

// Widens byte by byte, which is right for ASCII paths only.
std::u16string expectedProgramPath() {
    char buf[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf);
    std::u16string path = u"Z:";
    for (ssize_t i = 0; i < n; ++i) path += buf[i] == '/' ? u'\\' : static_cast<char16_t>(buf[i]);
    return path;
}

TEST(ModuleFileName, IsTheProgramOnDriveZ) {
    const std::u16string want = expectedProgramPath();
    ASSERT_LT(want.size(), size_t{MAX_PATH});  // the test tree has a plain ASCII path
    WCHAR buf[MAX_PATH];
    EXPECT_EQ(GetModuleFileNameW(nullptr, buf, MAX_PATH), want.size());
    EXPECT_EQ(std::u16string(buf), want);
    EXPECT_EQ(want.rfind(u"Z:\\", 0), 0u);
}

TEST(ModuleFileName, ShortBufferIsTruncatedAndTerminated) {
    const std::u16string want = expectedProgramPath();
    WCHAR buf[MAX_PATH];
    // The second size equals the path length and is still one too short, because the terminator
    // needs a unit. Both sizes must therefore cut the path to size - 1 units.
    for (DWORD size : {DWORD{5}, static_cast<DWORD>(want.size())}) {
        SetLastError(0);
        EXPECT_EQ(GetModuleFileNameW(nullptr, buf, size), size);
        EXPECT_EQ(GetLastError(), DWORD{ERROR_INSUFFICIENT_BUFFER});
        EXPECT_EQ(std::u16string(buf), want.substr(0, size - 1));
    }
    EXPECT_EQ(GetModuleFileNameW(nullptr, buf, 0), 0u);
    EXPECT_EQ(GetLastError(), DWORD{ERROR_INSUFFICIENT_BUFFER});
    // Any non-null handle other than the program's own is an unknown module.
    EXPECT_EQ(GetModuleFileNameW(reinterpret_cast<HMODULE>(0x1000), buf, MAX_PATH), 0u);
    EXPECT_EQ(GetLastError(), DWORD{ERROR_MOD_NOT_FOUND});
}

// Covers both separators, either case of the drive letter, drive-relative and rooted paths, and
// non-ASCII names. Doubled separators inside a path are kept, not merged.
TEST(PathMapping, WindowsToHost) {
    const struct {
        const WCHAR* windows;
        const char* host;
    } cases[] = {
        {u"Z:\\home\\u\\kz\\editor", "/home/u/kz/editor"},
        {u"z:/mixed\\seps", "/mixed/seps"},
        {u"Z:\\", "/"},
        {u"Z:", "."},
        {u"Z:rel\\x", "rel/x"},
        {u"rel\\x.txt", "rel/x.txt"},
        {u"\\rooted\\x", "/rooted/x"},
        {u"a\\\\b", "a//b"},
        {u"\\\\?\\Z:\\long", "/long"},
        {u"Z:\\\u65E5\u672C\\\u00E9", "/\xE6\x97\xA5\xE6\x9C\xAC/\xC3\xA9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host);
        EXPECT_EQ(win32PathToHost(c.windows), c.host);
    }
}

// The last case ends in half of a surrogate pair, which has no UTF-8 form.
TEST(PathMapping, UnmappedWindowsPathsFail) {
    const struct {
        const WCHAR* windows;
        DWORD error;
    } cases[] = {
        {u"C:\\Windows", ERROR_PATH_NOT_FOUND},
        {u"c:", ERROR_PATH_NOT_FOUND},
        {u"\\\\server\\share\\f", ERROR_PATH_NOT_FOUND},
        {u"", ERROR_PATH_NOT_FOUND},
        {nullptr, ERROR_INVALID_PARAMETER},
        {u"Z:\\bad\xD800", ERROR_NO_UNICODE_TRANSLATION},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        // Cleared each time so that an error left by the case before cannot pass for this one.
        SetLastError(0);
        EXPECT_EQ(win32PathToHost(c.windows), "");
        EXPECT_EQ(GetLastError(), c.error);
    }
}

TEST(PathMapping, HostToWindows) {
    const struct {
        const char* host;
        const WCHAR* windows;
    } cases[] = {
        {"/home/u/kz/editor", u"Z:\\home\\u\\kz\\editor"},
        {"/", u"Z:\\"},
        {"rel/x", u"rel\\x"},
        {"/\xC3\xA9", u"Z:\\\u00E9"},
    };
    // The table holds only paths that survive the round trip unchanged.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host);
        const std::u16string windows = win32PathFromHost(c.host);
        EXPECT_EQ(windows, c.windows);
        EXPECT_EQ(win32PathToHost(windows.c_str()), c.host);  // and back
    }
    EXPECT_EQ(win32PathFromHost(""), u"");
    EXPECT_EQ(GetLastError(), DWORD{ERROR_PATH_NOT_FOUND});
    EXPECT_EQ(win32PathFromHost("/bad\xFF"), u"");
    EXPECT_EQ(GetLastError(), DWORD{ERROR_NO_UNICODE_TRANSLATION});
}

// EXPECT_EXIT runs the block in a child process, so the exit does not end the test run. The text
// on stderr proves that the handler ran, and the status proves that the code was passed on.
TEST(ExitProcessDeathTest, RunsExitHandlers) {
    EXPECT_EXIT(
        {
            atexit([] { fputs("exit handler ran", stderr); });
            ExitProcess(3);
        },
        testing::ExitedWithCode(3), "exit handler ran");
}

}  // namespace
