/*
 * Checks how the settings file is loaded, mended, replaced by defaults and saved, by comparing its
 * raw bytes with the global userSettings and the low four bits of appFlags. The fixture points
 * XDG_DATA_HOME at a scratch folder, so each test starts with no file. The tests that patch fields
 * first let userSettingsLoad write a valid file, change a copy at body offsets, write it back and
 * load again. Since userSettings and appFlags outlive a test, several tests first give them wrong
 * values, so that a pass proves the load wrote them.
 */
#include "user_settings.h"

#include "link_manager.h"
#include "ruk_file.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

typedef std::vector<uint8_t> Bytes;

struct UserSettingsTest : ::testing::Test {
    std::string root, file;

    void SetUp() override {
        const char* t = getenv("KZ_TEST_TMP");
        // The process id keeps test processes that run side by side out of each other's files.
        root = std::string(t ? t : "/tmp") + "/user_" + std::to_string(getpid());
        system(("rm -rf '" + root + "' && mkdir -p '" + root + "'").c_str());
        setenv("XDG_DATA_HOME", root.c_str(), 1);
        file = root + "/Velmora/ORVA SYNTHESIZER TIMBRELUX/user";
        rukFileNodes = {nullptr, nullptr};
    }
    void TearDown() override {
        while (rukFileNodes.head) rukNodeFree((rukNode*)rukFileNodes.head, &rukFileNodes);
        unsetenv("XDG_DATA_HOME");
        system(("rm -rf '" + root + "'").c_str());
    }
    Bytes read() { return read(file); }
    // A file that cannot be opened reads as an empty vector, which is how AMissingFileIsNoDamage
    // tells that no copy was made.
    static Bytes read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    void write(const Bytes& b) {
        userSettingsPath();  // makes the folders
        std::ofstream(file, std::ios::binary)
            .write((const char*)b.data(), (std::streamsize)b.size());
    }
    // Offsets count from the body, after 4 bytes of magic and 4 of version: at(b, 828) reads bytes
    // 836 to 839, so b must hold at least bodyOffset + 12 bytes.
    static int32_t at(const Bytes& b, uint32_t bodyOffset) {
        return (int32_t)le32(&b[8 + bodyOffset]);
    }
    static void set(Bytes& b, uint32_t bodyOffset, int32_t v) {
        putLe32(&b[8 + bodyOffset], (uint32_t)v);
    }
};

TEST_F(UserSettingsTest, MissingFileGetsDefaults) {
    EXPECT_EQ(std::u16string(userSettingsPath()).substr(0, 2), u"Z:");
    appFlags = 0;
    EXPECT_EQ(userSettingsLoad(), 0);
    Bytes b = read();
    ASSERT_EQ(b.size(), kUserFileBytes);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "user");
    EXPECT_EQ(le32(&b[4]), 4u);
    EXPECT_EQ(at(b, 0), 1);     // default placement
    EXPECT_EQ(at(b, 20), 1);    // view option 1
    EXPECT_EQ(at(b, 548), 1);   // wave placement
    EXPECT_EQ(at(b, 568), -1);  // no audio driver
    EXPECT_EQ(at(b, 828), 1);   // navigator at start
    EXPECT_EQ(appFlags & 0x0F, 0x0Fu);
    EXPECT_EQ(userSettings.audioDriverKind, -1);
}

TEST_F(UserSettingsTest, InvalidFilesAreReplacedByDefaults) {
    struct Case {
        const char* what;
        int version;
        size_t size;
        const char* magic;
    } cases[] = {{"version 3", 3, kUserFileBytes, "user"},
                 {"version 5", 5, kUserFileBytes, "user"},
                 {"wrong magic", 4, kUserFileBytes, "usex"},
                 {"shorter than its body", 4, 1000, "user"},
                 {"header only", 4, 8, "user"},
                 {"empty", 4, 0, "user"}};
    for (const Case& c : cases) {
        // The buffer is built at full length and cut last, because set writes at byte 836. The
        // short cases that keep 8 bytes or more thus have a correct magic and version, and only
        // their length is wrong.
        Bytes b(kUserFileBytes, 0);
        memcpy(b.data(), c.magic, 4);
        putLe32(&b[4], (uint32_t)c.version);
        set(b, 828, 7);
        b.resize(c.size);
        write(b);
        // A 7 in both the file and memory shows that the default 1 comes neither from the rejected
        // file nor from what was there before.
        userSettings.navigatorAtStart = 7;
        testing::internal::CaptureStderr();
        userSettingsLoad();
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("damaged"), std::string::npos) << c.what;
        EXPECT_NE(said.find("user.damaged"), std::string::npos) << c.what;
        EXPECT_EQ(read(file + ".damaged"), b) << c.what;  // what it held is kept
        EXPECT_EQ(userSettings.navigatorAtStart, 1) << c.what;
        Bytes back = read();
        ASSERT_EQ(back.size(), kUserFileBytes) << c.what;
        EXPECT_EQ(le32(&back[4]), 4u) << c.what;
        EXPECT_EQ(at(back, 828), 1) << c.what;
    }
}

TEST_F(UserSettingsTest, AMissingFileIsNoDamage) {
    testing::internal::CaptureStderr();
    userSettingsLoad();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(read(file + ".damaged").empty());
}

TEST_F(UserSettingsTest, NoApplicationDataFolderStillGivesTheDefaults) {
    // A plain file where the folder should be: the folder can be neither found nor made.
    std::ofstream(root + "/plain") << "x";
    setenv("XDG_DATA_HOME", (root + "/plain/data").c_str(), 1);
    ASSERT_EQ(std::u16string(userSettingsPath()), u"");
    // Stale values that the load must overwrite although it has no file to read or write.
    userSettings.navigatorAtStart = 7;
    userSettings.audioDriverKind = 1;
    userSettings.windowRect[0] = 55;
    appAddRecentFile(u"Z:\\stale.k3e");
    appFlags = 0;
    EXPECT_EQ(userSettingsLoad(), 0);
    EXPECT_EQ(userSettings.navigatorAtStart, 1);
    EXPECT_EQ(userSettings.audioDriverKind, -1);
    EXPECT_EQ(userSettings.windowRect[0], 0);
    EXPECT_EQ(std::u16string(userSettings.recentFiles[0]), u"");
    EXPECT_EQ(appFlags & 0x0F, 0x0Fu);
}

TEST_F(UserSettingsTest, LoadReadsFieldsAndMendsThem) {
    // With no file yet, the load writes the defaults, which gives a valid image to patch.
    userSettingsLoad();
    Bytes b = read();
    set(b, 0, 0);
    set(b, 4, 10), set(b, 8, 20), set(b, 12, 1010), set(b, 16, 850);
    set(b, 20, 0), set(b, 24, 1), set(b, 28, 0), set(b, 32, 1);
    // All 64 slots hold a letter, the last at offset 288, so the next text at 292 follows without
    // a zero between them; the reader has to stop by count.
    for (uint32_t i = 0; i < 64; ++i) set(b, 36 + 4 * i, 'A' + (int)(i % 26));  // unterminated
    set(b, 292, 'K'), set(b, 296, 0x10000 | 'Z');  // the upper bits of a slot mean nothing
    set(b, 568, 7);
    for (uint32_t i = 0; i < 2048; ++i) set(b, 832 + 4 * i, 'f');  // unterminated folder
    write(b);
    appFlags = 0x0F;
    userSettingsLoad();
    EXPECT_EQ(userSettings.defaultPlacement, 0);
    EXPECT_EQ(userSettings.windowRect[2], 1010);
    // View option i is bit i: the values 0, 1, 0, 1 give 2 + 8 = 0x0A, and the bits of options 0
    // and 2 are cleared from the earlier 0x0F.
    EXPECT_EQ(appFlags & 0x0F, 0x0Au);
    EXPECT_EQ(std::u16string(userSettings.midiInName).size(), 64u);
    EXPECT_EQ(std::u16string(userSettings.midiOutName), u"KZ");
    EXPECT_EQ(userSettings.audioDriverKind, -1);  // 7 names no driver
    // The last unit is given up for the terminator, unlike the names, which have a 65th unit for
    // it.
    EXPECT_EQ(std::u16string(userSettings.lastFolder).size(), (size_t)kPathUnits - 1);

    for (int32_t kind : {-1, 0, 1, 2, -2, 0x7FFFFFFF}) {
        set(b, 568, kind);
        write(b);
        userSettingsLoad();
        EXPECT_EQ(userSettings.audioDriverKind, kind >= -1 && kind <= 1 ? kind : -1) << kind;
    }
}

TEST_F(UserSettingsTest, SaveKeepsTheWaveViewersBytesAndRecentFilesSurvive) {
    userSettingsLoad();
    Bytes b = read();
    // Each slot gets its own value, so a shifted or partly copied range would show. At 568 this is
    // no valid driver kind: memory gets -1 while the file must keep the raw number.
    for (uint32_t o = 548; o < 828; o += 4)
        set(b, o, (int32_t)(0x5A5A0000u + o));  // the wave viewer's
    write(b);
    userSettingsLoad();
    userSettings.windowRect[0] = 123;
    userSetMidiOutName(u"KZ-03 OUT");
    userSettings.audioDriverKind = 1;  // the editor does not write this one
    appAddRecentFile(u"Z:\\a.k3a");
    appAddRecentFile(u"Z:\\b.k3a");
    appFlags = 0x05;
    userSettingsSave();

    Bytes back = read();
    ASSERT_EQ(back.size(), kUserFileBytes);
    for (uint32_t o = 548; o < 828; o += 4) ASSERT_EQ(at(back, o), (int32_t)(0x5A5A0000u + o)) << o;
    EXPECT_EQ(at(back, 4), 123);
    EXPECT_EQ(at(back, 292), 'K');
    EXPECT_EQ(at(back, 20), 1);
    EXPECT_EQ(at(back, 24), 0);

    // Wiped so that what follows can only come from the file.
    memset(&userSettings, 0, sizeof userSettings);
    userSettingsLoad();  // a restart
    EXPECT_EQ(std::u16string(userSettings.recentFiles[0]), u"Z:\\b.k3a");
    EXPECT_EQ(std::u16string(userSettings.recentFiles[1]), u"Z:\\a.k3a");
    EXPECT_EQ(std::u16string(userSettings.midiOutName), u"KZ-03 OUT");
    EXPECT_EQ(appFlags & 0x0F, 0x05u);
}

TEST_F(UserSettingsTest, RecentFilesAndNames) {
    memset(&userSettings, 0, sizeof userSettings);
    for (int i = 0; i < 10; ++i)
        appAddRecentFile((u"f" + std::u16string(1, (char16_t)(u'0' + i))).c_str());
    EXPECT_EQ(std::u16string(userSettings.recentFiles[0]), u"f9");
    // The list runs from f9 down to f0, so f7 sits at index 2; only f9 and f8 move down one place.
    appAddRecentFile(u"f7");  // third: becomes first, nine others stay
    EXPECT_EQ(std::u16string(userSettings.recentFiles[0]), u"f7");
    EXPECT_EQ(std::u16string(userSettings.recentFiles[1]), u"f9");
    EXPECT_EQ(std::u16string(userSettings.recentFiles[2]), u"f8");
    EXPECT_EQ(std::u16string(userSettings.recentFiles[9]), u"f0");
    appAddRecentFile(u"new");  // an eleventh: the oldest falls off
    EXPECT_EQ(std::u16string(userSettings.recentFiles[9]), u"f1");
    appRemoveRecentFile(0);
    EXPECT_EQ(std::u16string(userSettings.recentFiles[0]), u"f7");
    EXPECT_EQ(std::u16string(userSettings.recentFiles[9]), u"");
    appRemoveRecentFile(10);

    userSetMidiInName(std::u16string(80, u'n').c_str());
    EXPECT_EQ(std::u16string(userSettings.midiInName), std::u16string(64, u'n'));
    setenv("XDG_DOCUMENTS_DIR", (root + "/docs").c_str(), 1);
    // Copied before the variable is unset, so the checks do not hang on how long the returned
    // pointer stays good.
    std::u16string docs = appDocumentsFolder();
    unsetenv("XDG_DOCUMENTS_DIR");
    ASSERT_FALSE(docs.empty());
    EXPECT_EQ(docs.back(), u'\\');
}

}  // namespace
