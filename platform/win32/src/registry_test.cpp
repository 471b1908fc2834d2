/*
 * Exercises the registry first through the Windows calls, then through the store's own functions
 * with a file behind it. The fixture starts every test detached from any file and with an empty
 * store. The file tests attach a file, write keys and values, attach it again to force a fresh
 * load and compare what comes back. They detach before they remove their directory.
 */
#include <windows.h>

#include "win32_registry_store.h"
#include "win32_sim.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <string>

namespace {

const WCHAR kKey[] = u"Software\\Velmora\\ORVA SYNTHESIZER TIMBRELUX";

struct RegistryTest : ::testing::Test {
    void SetUp() override {
        // The file is detached before the reset, so the reset clears memory only and cannot reach
        // a file that an earlier test left attached.
        win32SimRegistryUseFile(nullptr);
        win32reg::reset();
    }
};

TEST_F(RegistryTest, CreateSetQueryEnumDelete) {
    HKEY k = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, KEY_READ, &k), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(k, nullptr);
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k,
                              &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, (DWORD)REG_CREATED_NEW_KEY);
    // Value sizes are in bytes and include the terminator: 12 characters and the null make 26
    // bytes.
    const WCHAR dir[] = u"Z:\\opt\\wave\\";
    ASSERT_EQ(RegSetValueExW(k, u"InstallDir", 0, REG_SZ, (const BYTE*)dir, sizeof dir),
              ERROR_SUCCESS);
    RegCloseKey(k);
    // The first close made the handle unknown, so a second close is reported as an error.
    EXPECT_EQ(RegCloseKey(k), ERROR_INVALID_HANDLE);

    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"software\\velmora\\orva synthesizer timbrelux", 0,
                            KEY_READ, &k),
              ERROR_SUCCESS);
    DWORD type = 0, size = 0;
    // A null data pointer asks for the type and size alone, which is how a caller learns how much
    // to allocate.
    EXPECT_EQ(RegQueryValueExW(k, u"InstallDir", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, (DWORD)REG_SZ);
    EXPECT_EQ(size, (DWORD)sizeof dir);
    WCHAR small[4];
    // The size goes in as the room available and comes out as the room needed, so it is set again
    // before each read. Here 8 bytes are offered and 26 reported.
    size = sizeof small;
    EXPECT_EQ(RegQueryValueExW(k, u"InstallDir", nullptr, nullptr, (BYTE*)small, &size),
              ERROR_MORE_DATA);
    EXPECT_EQ(size, (DWORD)sizeof dir);
    WCHAR back[64];
    size = sizeof back;
    EXPECT_EQ(RegQueryValueExW(k, u"InstallDir", nullptr, nullptr, (BYTE*)back, &size),
              ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(back), dir);
    EXPECT_EQ(RegQueryValueExW(k, u"Missing", nullptr, nullptr, nullptr, &size),
              ERROR_FILE_NOT_FOUND);
    DWORD one = 1;
    EXPECT_EQ(RegSetValueExW(k, u"x", 0, REG_DWORD, (const BYTE*)&one, 4),
              ERROR_ACCESS_DENIED);  // read only
    RegCloseKey(k);

    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Velmora", 0, KEY_ALL_ACCESS, &k),
              ERROR_SUCCESS);
    WCHAR name[64];
    // For names the count is in characters, going in with room for the terminator and coming out
    // without it: 4 + 1 + 11 + 1 + 9 = 26. Each call may change it, so it is set again every time.
    DWORD n = 64;
    EXPECT_EQ(RegEnumKeyExW(k, 0, name, &n, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(name), u"ORVA SYNTHESIZER TIMBRELUX");
    EXPECT_EQ(n, 26u);
    n = 5;
    EXPECT_EQ(RegEnumKeyExW(k, 0, name, &n, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
    n = 64;
    // The key has a single subkey, so index 1 is already past the end.
    EXPECT_EQ(RegEnumKeyExW(k, 1, name, &n, nullptr, nullptr, nullptr, nullptr),
              ERROR_NO_MORE_ITEMS);
    EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"Software"), ERROR_ACCESS_DENIED);  // has sub-keys
    EXPECT_EQ(RegDeleteKeyW(k, u"ORVA SYNTHESIZER TIMBRELUX"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyW(k, u"ORVA SYNTHESIZER TIMBRELUX"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegSetValueExW(k, u"v", 0, REG_DWORD, (const BYTE*)&one, 4), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueW(k, u"v"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueW(k, u"v"), ERROR_FILE_NOT_FOUND);
    RegCloseKey(k);
    EXPECT_EQ(RegQueryValueExW((HKEY)(uintptr_t)0x1234567, u"v", nullptr, nullptr, nullptr, &size),
              ERROR_INVALID_HANDLE);
}

TEST_F(RegistryTest, FileBackedStoreSurvivesAndSkipsDamage) {
    const char* t = getenv("KZ_TEST_TMP");
    // The process id keeps runs at the same time apart, and the unlink below removes a file left
    // by an earlier run with the same id.
    std::string dir = std::string(t ? t : "/tmp") + "/reg_" + std::to_string(getpid());
    system(("mkdir -p '" + dir + "'").c_str());
    std::string file = dir + "/registry";
    unlink(file.c_str());
    win32SimRegistryUseFile(file.c_str());
    win32reg::Value v;
    v.type = REG_SZ;
    // The spaces in the names and the line feed in the data would break a file split into lines
    // and words if they were written raw.
    v.data = {'a', 0, '\n', 0, 0, 0};  // a line break inside the data
    ASSERT_TRUE(win32reg::createKey(u"HKEY_CURRENT_USER\\Software\\A b\\C"));
    ASSERT_TRUE(win32reg::setValue(u"HKEY_CURRENT_USER\\Software\\A b\\C", u"N a m e", v));

    win32SimRegistryUseFile(nullptr);
    win32reg::reset();  // memory only: the file keeps its keys
    // Memory is shown to be empty here, so what is found after attaching the file again must have
    // come from the file.
    EXPECT_FALSE(win32reg::keyExists(u"HKEY_CURRENT_USER\\Software\\A b\\C"));
    FILE* f = fopen(file.c_str(), "a");
    // One line of no known form and two malformed ones follow the good records, which must still
    // load.
    fputs("garbage line\nK zz\nV 00 1\n", f);
    fclose(f);
    win32SimRegistryUseFile(file.c_str());
    win32reg::Value back;
    ASSERT_TRUE(win32reg::getValue(u"HKEY_CURRENT_USER\\Software\\A b\\C", u"n a m e", &back));
    EXPECT_EQ(back.type, (uint32_t)REG_SZ);
    EXPECT_EQ(back.data, v.data);
    EXPECT_EQ(win32reg::valueNames(u"HKEY_CURRENT_USER\\Software\\A b\\C").at(0), u"N a m e");
    win32SimRegistryUseFile(nullptr);
    system(("rm -rf '" + dir + "'").c_str());
}

// A value the platform holds (up to a megabyte) is read back whole from the file, and a key
// beyond the platform's limits (names of 255 units, 512 levels) is refused, not stored.
TEST_F(RegistryTest, FileBackedStoreKeepsLargeValuesAndRefusesKeysPastTheLimits) {
    const char* t = getenv("KZ_TEST_TMP");
    std::string dir = std::string(t ? t : "/tmp") + "/reg_large_" + std::to_string(getpid());
    system(("mkdir -p '" + dir + "'").c_str());
    std::string file = dir + "/registry";
    unlink(file.c_str());
    win32SimRegistryUseFile(file.c_str());
    const std::u16string key = u"HKEY_CURRENT_USER\\Software\\Large";
    ASSERT_TRUE(win32reg::createKey(key));
    win32reg::Value big;
    big.type = REG_BINARY;
    // Since 7 is odd, the low byte of i * 7 passes through all 256 values, so zeros and line
    // breaks are among the data.
    for (int i = 0; i < 100000; ++i) big.data.push_back(static_cast<uint8_t>(i * 7));
    ASSERT_TRUE(win32reg::setValue(key, u"blob", big));
    // A small value written after the large one shows that loading carries on correctly past a
    // very long record.
    ASSERT_TRUE(win32reg::setValue(key, u"after", {REG_DWORD, {1, 2, 3, 4}}));

    std::u16string name(255, u'n');
    EXPECT_TRUE(win32reg::createKey(key + u"\\" + name));
    EXPECT_FALSE(win32reg::createKey(key + u"\\" + name + u"n"));
    std::u16string deep = u"HKEY_CURRENT_USER";
    // The hive counts as the first level, so the 511 names added here reach exactly 512 and one
    // more is refused.
    for (int level = 1; level < 512; ++level) deep += u"\\d";
    EXPECT_TRUE(win32reg::createKey(deep));
    EXPECT_FALSE(win32reg::createKey(deep + u"\\d"));

    win32SimRegistryUseFile(file.c_str());  // reads the file afresh
    win32reg::Value back;
    ASSERT_TRUE(win32reg::getValue(key, u"blob", &back));
    EXPECT_EQ(back.type, (uint32_t)REG_BINARY);
    EXPECT_TRUE(back.data == big.data);
    ASSERT_TRUE(win32reg::getValue(key, u"after", &back));
    EXPECT_EQ(back.data, (std::vector<uint8_t>{1, 2, 3, 4}));
    // Values are listed in the order they were written, not alphabetically, and that order
    // survives the reload.
    EXPECT_EQ(win32reg::valueNames(key), (std::vector<std::u16string>{u"blob", u"after"}));
    EXPECT_TRUE(win32reg::keyExists(deep));
    win32SimRegistryUseFile(nullptr);
    win32reg::reset();
    system(("rm -rf '" + dir + "'").c_str());
}

}  // namespace
