/*
 * Exercises the wide file calls, the shell folder lookup and the user locale against the real host
 * file system and environment. The file tests build a scratch folder, turn its host path into a Z:
 * path for the calls, and use the host path again to change or remove things behind their back.
 * Environment variables and the simulated locale are shared by the whole process, so the tests
 * that set them also reset them at the end.
 */
#include <windows.h>
#include <direct.h>
#include <shlobj.h>

#include "win32_sim.h"

#include <gtest/gtest.h>

#include <errno.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace {

// The name depends on the process id only, so every call in one run returns the same folder,
// emptied first; a second call would wipe what a test has already put there.
std::string tmpRoot() {
    const char* t = getenv("KZ_TEST_TMP");
    std::string dir = std::string(t ? t : "/tmp") + "/wfile_" + std::to_string(getpid());
    system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str());
    return dir;
}

// Maps /tmp/x to Z:\tmp\x. Each byte becomes one unit, so host paths must be ASCII.
std::u16string windowsPath(const std::string& host) {
    std::u16string w = u"Z:";
    for (char c : host) w += c == '/' ? u'\\' : (char16_t)c;
    return w;
}

TEST(WfileTest, OpenMakeAttributes) {
    std::string dir = tmpRoot();
    std::u16string w = windowsPath(dir);
    FILE* f = _wfopen((w + u"\\a.bin").c_str(), u"wb");
    ASSERT_NE(f, nullptr);
    fputs("ab", f);
    fclose(f);
    // Backslashes and a forward slash in one path must lead to the same file.
    f = _wfopen((w + u"/a.bin").c_str(), u"rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(fgetc(f), 'a');
    fclose(f);
    EXPECT_EQ(_wfopen((w + u"\\missing").c_str(), u"rb"), nullptr);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(_wfopen((w + u"\\a.bin").c_str(), u"rq"), nullptr);  // not a mode
    EXPECT_EQ(_wfopen(w.c_str(), u"rb"), nullptr);                 // a folder
    EXPECT_EQ(_wfopen(u"C:\\x", u"rb"), nullptr);                  // an unmapped drive

    EXPECT_EQ(_wmkdir((w + u"\\sub").c_str()), 0);
    EXPECT_EQ(_wmkdir((w + u"\\sub").c_str()), -1);
    EXPECT_EQ(errno, EEXIST);
    EXPECT_NE(GetFileAttributesW((w + u"\\sub").c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
    EXPECT_EQ(GetFileAttributesW((w + u"\\a.bin").c_str()) &
                  (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY),
              0u);
    chmod((dir + "/a.bin").c_str(), 0444);
    // The attribute comes from the owner's write bit, so this holds even when the tests run as
    // root.
    EXPECT_NE(GetFileAttributesW((w + u"\\a.bin").c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
    EXPECT_EQ(GetFileAttributesW((w + u"\\none").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
    // The file is still read-only; on the host, removal needs write permission on the folder and
    // not on the file.
    EXPECT_EQ(_wremove((w + u"\\a.bin").c_str()), 0);
    system(("rm -rf '" + dir + "'").c_str());
}

TEST(WfileTest, FolderPathsFollowXdg) {
    std::string dir = tmpRoot();
    setenv("XDG_DATA_HOME", (dir + "/data").c_str(), 1);
    // The trailing slash is deliberate: the path returned below must not keep it.
    setenv("XDG_DOCUMENTS_DIR", (dir + "/docs/").c_str(), 1);
    WCHAR path[MAX_PATH];
    ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, 0, path), S_OK);
    EXPECT_EQ(std::u16string(path), windowsPath(dir + "/data"));
    EXPECT_NE(GetFileAttributesW(path), INVALID_FILE_ATTRIBUTES);  // made on demand
    ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_PERSONAL | CSIDL_FLAG_CREATE, nullptr, 0, path),
              S_OK);
    EXPECT_EQ(std::u16string(path), windowsPath(dir + "/docs"));
    EXPECT_EQ(SHGetFolderPathW(nullptr, 0x0026, nullptr, 0, path), E_INVALIDARG);
    EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 0, nullptr), E_INVALIDARG);
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_DOCUMENTS_DIR");
    system(("rm -rf '" + dir + "'").c_str());
}

TEST(WfileTest, UserLocaleFromLang) {
    struct Case {
        const char* lang;
        LCID lcid;
    } cases[] = {{"ja_JP.UTF-8", 0x0411}, {"en_GB.UTF-8", 0x0809}, {"de_AT", 0x0C07},
                 {"fr_LU.UTF-8", 0x040C}, {"C.UTF-8", 0x0409},     {"", 0x0409}};
    for (const Case& c : cases) {
        setenv("LANG", c.lang, 1);
        EXPECT_EQ(GetUserDefaultLCID(), c.lcid) << c.lang;
    }
    // A value set here takes precedence over LANG; 0 drops it again, so the last check sees the
    // default for an unset LANG.
    win32SimSetUserDefaultLCID(0x0419);
    EXPECT_EQ(GetUserDefaultLCID(), 0x0419u);
    win32SimSetUserDefaultLCID(0);
    unsetenv("LANG");
    EXPECT_EQ(GetUserDefaultLCID(), 0x0409u);
}

}  // namespace
