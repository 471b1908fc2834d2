/*
 * Checks the lookup, the cache and the table against a simulated user locale. The cache is static
 * and outlives a test, so each lookup that should reach the locale is preceded by
 * languageCodeSet(nullptr), except the one that proves a failed lookup left nothing cached.
 */
#include "os_language.h"

#include "win32_sim.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(LanguageCodeTest, LooksUpAndCaches) {
    struct Case {
        LCID lcid;
        std::u16string code;
    } cases[] = {{0x0411, u"ja"}, {0x0409, u"en-us"}, {0x2409, u"en"}, {0x0800, u"en"},
                 {0x0435, u"zu"}, {0x0812, u"ko"},    {0x0C0A, u"es"}};
    for (const Case& c : cases) {
        languageCodeSet(nullptr);
        win32SimSetUserDefaultLCID(c.lcid);
        EXPECT_EQ(std::u16string(languageCode()), c.code) << std::hex << c.lcid;
        // Moving the locale to German after the first call shows that the second answer comes from
        // the cache.
        win32SimSetUserDefaultLCID(0x0407);
        EXPECT_EQ(std::u16string(languageCode()), c.code);  // cached
    }
    languageCodeSet(nullptr);
    win32SimSetUserDefaultLCID(0x7777);
    EXPECT_EQ(std::u16string(languageCode()), u"");
    win32SimSetUserDefaultLCID(0x0407);
    EXPECT_EQ(std::u16string(languageCode()), u"de");  // no match was not cached
    languageCodeSet(u"en");
    EXPECT_EQ(std::u16string(languageCode()), u"en");
    // Leaves neither a cached code nor a changed locale to later tests.
    languageCodeSet(nullptr);
    win32SimSetUserDefaultLCID(0);
}

TEST(LanguageCodeTest, TableShape) {
    std::set<LCID> seen;
    for (const LanguageEntry& e : languageTable) {
        EXPECT_LE(std::u16string(e.code).size(), 7u);
        EXPECT_FALSE(std::u16string(e.code).empty());
        seen.insert(e.lcid);
    }
    EXPECT_EQ(seen.size(), 126u);  // every identifier once
    EXPECT_EQ(languageTable[0].lcid, 0x0800u);
    EXPECT_EQ(languageTable[125].lcid, 0x0435u);
}

}  // namespace
