// Start-up's resource loading against the pack and tables the build made.
#include "app_main.h"

#include "lang_strings.h"
#include "link_manager.h"
#include "os_language.h"
#include "ruk_file.h"

#include "win32_sim.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <string>

namespace {

// Turns each slash and adds the drive and a closing backslash: "/tmp/res_7" becomes
// "Z:\tmp\res_7\".
std::u16string windowsFolder(const std::string& host) {
    std::u16string w = u"Z:";
    for (char c : host) w += c == '/' ? u'\\' : (char16_t)c;
    return w + u"\\";
}

// Gives each test an empty scratch tree with the two subfolders that copy() writes into. Language
// code, simulated locale and loaded files are global, so TearDown resets them for the next test.
struct ResourcesTest : ::testing::Test {
    std::string tmp;
    void SetUp() override {
        const char* t = getenv("KZ_TEST_TMP");
        tmp = std::string(t ? t : "/tmp") + "/res_" + std::to_string(getpid());
        system(("rm -rf '" + tmp + "' && mkdir -p '" + tmp + "/resource' '" + tmp + "/language'")
                   .c_str());
        rukFileNodes = {nullptr, nullptr};
        languageCodeSet(nullptr);
    }
    void TearDown() override {
        appReleaseQueues();
        languageCodeSet(nullptr);
        win32SimSetUserDefaultLCID(0);
        system(("rm -rf '" + tmp + "'").c_str());
    }
    void useFolder(const std::string& host) { wcscpy(baseFolder, windowsFolder(host).c_str()); }
    // A copy of a built file, cut to `keep` bytes (all of it by default).
    void copy(const std::string& rel, long keep = -1) {
        std::string cmd = "cp '" KZ_BIN_DIR "/" + rel + "' '" + tmp + "/" + rel + "'";
        system(cmd.c_str());
        // The cut is made on the copy; the built file stays whole for the other tests.
        if (keep >= 0) truncate((tmp + "/" + rel).c_str(), keep);
    }
};

TEST_F(ResourcesTest, BuiltPackAndJapaneseTable) {
    // 0x0411 is the Windows locale id for Japanese.
    win32SimSetUserDefaultLCID(0x0411);
    useFolder(KZ_BIN_DIR);
    ASSERT_EQ(appLoadResources(), 0);
    EXPECT_EQ(std::u16string(languageCode()), u"ja");
    EXPECT_EQ(std::u16string(getString(10)), u"ファイル");
    const uint8_t* patch = (const uint8_t*)appGetPackEntry(kPackDefaultPatch);
    ASSERT_NE(patch, nullptr);
    EXPECT_EQ(std::string((const char*)patch, 3), "k3e");
    // 8 header bytes and 3052 bytes of cells, the least that settingFileRead accepts. The preset
    // checked next has just the 3052, the size of the cells without a header.
    EXPECT_EQ(appGetPackEntrySize(kPackDefaultPatch), 3060u);
    EXPECT_EQ(appGetPackEntrySize(kPackFirstPreset + 63), 3052u);
    EXPECT_GT(appGetFontEntrySize(), 10000u);
    for (int n = 0; n <= kPackLastPicture; ++n) {  // every picture a TGA the screens can read
        const uint8_t* p = (const uint8_t*)appGetPackEntry(n);
        ASSERT_NE(p, nullptr) << n;
        // TGA header fields: width at byte 12, height at 14, bits per pixel at 16; type 2 at byte
        // 2 is uncompressed true colour. The entry must be exactly the 18-byte header and the
        // pixels: 10 by 10 at 32 bits is 418 bytes.
        uint32_t w = le16(p + 12), h = le16(p + 14), depth = p[16];
        ASSERT_EQ(p[2], 2) << n;
        ASSERT_TRUE(depth == 24 || depth == 32) << n;
        ASSERT_EQ(appGetPackEntrySize(n), 18 + w * h * depth / 8) << n;
    }
    ASSERT_NE(rukNodeFile(rukFileNodeAt(1)), nullptr);
    // Compares pointers: the string table entry is the second node's own data, not a copy.
    EXPECT_EQ(appGetPackEntry(kPackStringTable), rukNodeFile(rukFileNodeAt(1))->data);
}

TEST_F(ResourcesTest, UnknownLanguageFallsBackToEnglish) {
    win32SimSetUserDefaultLCID(0x0409);  // "en-us": no table of its own
    useFolder(KZ_BIN_DIR);
    // The refusal of the first table is reported on stderr, and the text is compared in full, so
    // the capture has to start before the load.
    testing::internal::CaptureStderr();
    ASSERT_EQ(appLoadResources(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "language table language/STRING_TABLE_en-us.zar refused: missing\n");
    EXPECT_EQ(std::u16string(languageCode()), u"en");
    EXPECT_EQ(std::u16string(getString(10)), u"File");
    // An id outside the table gives the "DUMMY" text instead of null.
    EXPECT_EQ(std::u16string(getString(9999)), u"DUMMY");
}

// The scratch folder is filled step by step, from no pack to a cut pack to a good pack with
// damaged tables. Pack failures make the load fail and leave no file node; table failures do not
// stop it.
TEST_F(ResourcesTest, MissingOrDamagedFiles) {
    useFolder(tmp);
    EXPECT_EQ(appLoadResources(), -1);  // no pack
    EXPECT_EQ(rukFileNodes.head, nullptr);

    copy("resource/pack.bin", 3000);  // cut inside the index
    EXPECT_EQ(appLoadResources(), -1);
    EXPECT_EQ(rukFileNodes.head, nullptr);

    copy("resource/pack.bin");
    copy("language/STRING_TABLE_ja.zar", 100);  // damaged: falls back to "en"
    copy("language/STRING_TABLE_en.zar");
    win32SimSetUserDefaultLCID(0x0411);
    testing::internal::CaptureStderr();
    ASSERT_EQ(appLoadResources(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "language table language/STRING_TABLE_ja.zar refused: damaged\n");
    EXPECT_EQ(std::u16string(getString(10)), u"File");
    ASSERT_NE(rukNodeFile(rukFileNodeAt(1)), nullptr);
    EXPECT_EQ(appGetPackEntry(kPackStringTable), rukNodeFile(rukFileNodeAt(1))->data);
    // Released by hand because a second successful load follows in this same test, and TearDown
    // releases only once.
    appReleaseQueues();

    // Forgets the "en" that the fallback chose, so the Japanese table is tried first again, as the
    // expected messages require.
    languageCodeSet(nullptr);
    copy("language/STRING_TABLE_en.zar", 72 + 512 * 3);  // too short for its records
    testing::internal::CaptureStderr();
    ASSERT_EQ(appLoadResources(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "language table language/STRING_TABLE_ja.zar refused: damaged\n"
              "language table language/STRING_TABLE_en.zar refused: damaged\n");
    // With both tables refused the load still succeeds: strings turn into "DUMMY" while the pack's
    // pictures stay available.
    EXPECT_EQ(std::u16string(getString(10)), u"DUMMY");
    EXPECT_NE(appGetPackEntry(0), nullptr);
}

}  // namespace
