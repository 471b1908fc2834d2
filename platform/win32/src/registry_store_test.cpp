/*
 * Checks creating, reading, listing and deleting keys and values directly on the store, starting
 * from reset(). Its one test builds a path below a hive and works on it step by step, so each
 * check relies on the state left by those before it. Lookups use a different case from the one
 * stored, while the listings must give back the spelling first used.
 */
#include "win32_registry_store.h"

#include <gtest/gtest.h>

namespace {

using namespace win32reg;

TEST(RegistryStoreTest, KeysValuesAndCase) {
    reset();
    bool created = false;
    ASSERT_TRUE(createKey(u"HKEY_LOCAL_MACHINE\\Software\\Maker\\App", &created));
    EXPECT_TRUE(created);
    ASSERT_TRUE(createKey(u"hkey_local_machine\\SOFTWARE\\maker\\app", &created));
    EXPECT_FALSE(created);
    EXPECT_TRUE(keyExists(u"HKEY_LOCAL_MACHINE\\Software"));
    // The doubled backslash leaves an empty name between the hive and x, which is refused just as
    // the wholly empty path is.
    EXPECT_FALSE(createKey(u"HKEY_LOCAL_MACHINE\\\\x"));
    EXPECT_FALSE(createKey(u""));

    Value v;
    v.type = 1;
    v.data = {'C', 0, 0, 0};
    EXPECT_TRUE(setValue(u"HKEY_LOCAL_MACHINE\\Software\\Maker\\App", u"InstallDir", v));
    EXPECT_FALSE(setValue(u"HKEY_LOCAL_MACHINE\\Missing", u"x", v));
    Value got;
    ASSERT_TRUE(getValue(u"HKEY_LOCAL_MACHINE\\software\\maker\\APP", u"installdir", &got));
    EXPECT_EQ(got.type, 1u);
    EXPECT_EQ(got.data, v.data);
    EXPECT_EQ(valueNames(u"HKEY_LOCAL_MACHINE\\Software\\Maker\\App"),
              std::vector<std::u16string>{u"InstallDir"});
    EXPECT_EQ(subkeyNames(u"HKEY_LOCAL_MACHINE\\Software"), std::vector<std::u16string>{u"Maker"});

    EXPECT_FALSE(deleteKey(u"HKEY_LOCAL_MACHINE\\Software"));  // has subkeys
    EXPECT_TRUE(deleteValue(u"HKEY_LOCAL_MACHINE\\Software\\Maker\\App", u"InstallDir"));
    EXPECT_FALSE(getValue(u"HKEY_LOCAL_MACHINE\\Software\\Maker\\App", u"InstallDir", &got));
    EXPECT_TRUE(deleteTree(u"HKEY_LOCAL_MACHINE\\Software"));
    EXPECT_FALSE(keyExists(u"HKEY_LOCAL_MACHINE\\Software\\Maker"));
    EXPECT_TRUE(keyExists(u"HKEY_LOCAL_MACHINE"));
}

}  // namespace
