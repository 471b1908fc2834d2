/*
 * Checks the simulated FindFirstFileW family and GetModuleFileNameW against real files and a path
 * set by the test. The fixture builds a small folder tree on the host and turns its path into a
 * Windows one, which the search tests extend with patterns. One helper runs a whole search and
 * returns the names as a set, so the results do not depend on directory order. The module path
 * test changes state shared by the whole process and puts it back before it ends.
 */
#include <windows.h>
#include <win32_sim.h>

#include "win32_path.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <string>

namespace {

class FindFile : public testing::Test {
protected:
    void SetUp() override {
        const char* t = getenv("KZ_TEST_TMP");
        // The process id keeps test programs that run at the same time out of each other's folder.
        host_ = std::string(t && *t ? t : "/tmp") + "/find-" + std::to_string(getpid());
        mkdir(std::string(t && *t ? t : "/tmp").c_str(), 0700);
        mkdir(host_.c_str(), 0700);
        mkdir((host_ + "/Readme").c_str(), 0700);
        for (const char* name : {"Readme/Readme_EN.htm", "Readme/Readme_JP.htm", "notes.txt"}) {
            FILE* f = fopen((host_ + "/" + name).c_str(), "w");
            // Five bytes, the size that nFileSizeLow is checked against below.
            fputs("hello", f);
            fclose(f);
        }
        folder_ = win32PathFromHost(host_);
    }
    std::u16string folder_;
    std::string host_;
};

// Runs a search to its end and closes it. An empty set means that the first call found nothing,
// and the caller sees no error code.
std::set<std::u16string> names(const std::u16string& pattern) {
    std::set<std::u16string> out;
    WIN32_FIND_DATAW d;
    HANDLE h = FindFirstFileW(pattern.c_str(), &d);
    if (h == INVALID_HANDLE_VALUE) return out;
    do out.insert(d.cFileName);
    while (FindNextFileW(h, &d));
    // Read before FindClose, which could replace the last error.
    EXPECT_EQ(GetLastError(), DWORD{ERROR_NO_MORE_FILES});
    EXPECT_TRUE(FindClose(h));
    return out;
}

TEST_F(FindFile, FindsEntriesByPatternWithoutCase) {
    WIN32_FIND_DATAW d;
    HANDLE h = FindFirstFileW((folder_ + u"\\Readme\\readme_en.HTM").c_str(),
                              &d);  // the name without case
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(std::u16string(d.cFileName), u"Readme_EN.htm");
    EXPECT_EQ(d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
    EXPECT_EQ(d.nFileSizeLow, 5u);
    EXPECT_FALSE(FindNextFileW(h, &d));
    EXPECT_TRUE(FindClose(h));
    // The first close ended the handle, so a second one must fail rather than pass unnoticed.
    EXPECT_FALSE(FindClose(h));
    EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_HANDLE});

    h = FindFirstFileW((folder_ + u"\\Readme").c_str(), &d);  // a folder is found as one
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_NE(d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
    FindClose(h);

    EXPECT_EQ(names(folder_ + u"\\Readme\\*.htm"),
              (std::set<std::u16string>{u"Readme_EN.htm", u"Readme_JP.htm"}));
    // Each question mark stands for one character, here EN and JP.
    EXPECT_EQ(names(folder_ + u"\\Readme\\Readme_??.htm").size(), 2u);
    EXPECT_EQ(names(folder_ + u"\\*.*"),
              (std::set<std::u16string>{u".", u"..", u"Readme", u"notes.txt"}));
}

TEST_F(FindFile, MissingEntriesAndBadArguments) {
    const struct {
        std::u16string pattern;
        DWORD error;
    } cases[] = {
        {folder_ + u"\\Readme\\Readme_DE.htm", ERROR_FILE_NOT_FOUND},
        {folder_ + u"\\NoSuchFolder\\Readme_EN.htm", ERROR_PATH_NOT_FOUND},
        {folder_ + u"\\notes.txt\\x", ERROR_PATH_NOT_FOUND},  // a file is no folder
        {folder_ + u"\\Readme\\", ERROR_FILE_NOT_FOUND},      // nothing named
        {u"C:\\Program Files\\x.htm", ERROR_PATH_NOT_FOUND},  // only Z: is mapped
        {u"", ERROR_PATH_NOT_FOUND},
    };
    for (const auto& c : cases) {
        WIN32_FIND_DATAW d;
        // Cleared so that an error left by the previous case cannot pass for this one's.
        SetLastError(0);
        EXPECT_EQ(FindFirstFileW(c.pattern.c_str(), &d), INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), c.error);
    }
    EXPECT_EQ(FindFirstFileW(nullptr, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_PARAMETER});
    WIN32_FIND_DATAW d;
    EXPECT_FALSE(FindNextFileW(reinterpret_cast<HANDLE>(0x4444), &d));
    // A valid handle of another kind, where 0x4444 above is no handle from a search.
    HANDLE mutex = CreateMutexW(nullptr, FALSE, nullptr);
    EXPECT_FALSE(FindClose(mutex));  // not a search
    CloseHandle(mutex);
}

TEST(ModulePath, TestControlRunsTheProgramFromElsewhere) {
    WCHAR real[MAX_PATH];
    ASSERT_GT(GetModuleFileNameW(nullptr, real, MAX_PATH), 0u);
    // 22 characters, the length expected below without the terminator.
    win32SimSetModulePath(u"Z:\\opt\\kz\\Kxdp1103.exe");
    WCHAR path[MAX_PATH];
    EXPECT_EQ(GetModuleFileNameW(GetModuleHandleW(nullptr), path, MAX_PATH), 22u);
    EXPECT_EQ(std::u16string(path), u"Z:\\opt\\kz\\Kxdp1103.exe");
    WCHAR shortBuffer[4];
    // A path that does not fit returns the buffer size, 4, not the length needed.
    EXPECT_EQ(GetModuleFileNameW(nullptr, shortBuffer, 4), 4u);
    EXPECT_EQ(GetLastError(), DWORD{ERROR_INSUFFICIENT_BUFFER});
    // The empty path brings back the real one, which later tests in this process rely on.
    win32SimSetModulePath(u"");
    EXPECT_GT(GetModuleFileNameW(nullptr, path, MAX_PATH), 0u);
    EXPECT_EQ(std::u16string(path), std::u16string(real));
    EXPECT_EQ(GetModuleFileNameW(reinterpret_cast<HMODULE>(0x1234), path, MAX_PATH), 0u);
}

}  // namespace
