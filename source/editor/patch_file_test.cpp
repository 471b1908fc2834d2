/*
 * Checks the patch reader on bytes built in memory, then the save and load commands on real files.
 * The command tests share a fixture that makes a scratch folder per process and resets the title
 * and modified mark. Refusal tests first plant known values in the globals, then require them
 * unchanged afterwards, because the commands work directly on that shared state.
 */
#include "patch_file.h"

#include "app_main.h"
#include "link_manager.h"
#include "ruk_file.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

typedef std::vector<uint8_t> Bytes;

// Each cell holds its index modulo 100, so a misplaced read shows up as a wrong value. The three
// key follow cells are then overwritten with one value of the caller's choice.
Bytes patchBytes(int32_t version, int32_t keyFollow, char fourth = 0) {
    Bytes b(kPatchFileBytes, 0);
    memcpy(b.data(), "k3e", 3);
    b[3] = (uint8_t)fourth;
    putLe32(&b[4], (uint32_t)version);
    for (int i = 0; i < kParamCells; ++i) putLe32(&b[8 + 4 * i], (uint32_t)(i % 100));
    for (int cell : {50, 97, 144}) putLe32(&b[8 + 4 * cell], (uint32_t)keyFollow);
    return b;
}

TEST(SettingFileReadTest, VersionsTagsAndLengths) {
    ParamImage image{};
    Bytes v4 = patchBytes(4, 105);
    ASSERT_EQ(settingFileRead(&image, v4.data(), (uint32_t)v4.size()), 0);
    // 105 / 10 gives 10. Cell 51, right beside a scaled cell, must keep its 51.
    EXPECT_EQ(image.cells[50], 10);
    EXPECT_EQ(image.cells[144], 10);
    EXPECT_EQ(image.cells[51], 51);
    // Both shadows must follow the cells just read, which patchBytes filled with their own
    // indexes.
    EXPECT_EQ(monoSwShadow, 6);
    EXPECT_EQ(tone1FilterModeShadow, 46);

    Bytes v5 = patchBytes(5, 105, 'x');  // the fourth byte does not count
    ASSERT_EQ(settingFileRead(&image, v5.data(), (uint32_t)v5.size()), 0);
    EXPECT_EQ(image.cells[97], 105);

    // The image now holds the version 5 data; each refused case below must leave it byte for byte
    // the same.
    ParamImage before = image;
    struct Case {
        const char* what;
        Bytes bytes;
    } bad[] = {{"version 3", patchBytes(3, 1)},
               {"negative version", patchBytes(-1, 1)},
               {"wrong tag",
                [] {
                    Bytes b = patchBytes(5, 1);
                    // Only the third tag byte differs, which is the last one the reader compares.
                    b[2] = 'a';
                    return b;
                }()},
               {"one byte short",
                [] {
                    Bytes b = patchBytes(5, 1);
                    // 3059 bytes with a valid tag and version, so only the length check can refuse
                    // it.
                    b.pop_back();
                    return b;
                }()},
               {"header only", [] {
                    Bytes b = patchBytes(5, 1);
                    b.resize(8);
                    return b;
                }()}};
    for (const Case& c : bad) {
        EXPECT_EQ(settingFileRead(&image, c.bytes.data(), (uint32_t)c.bytes.size()), -1) << c.what;
        EXPECT_EQ(memcmp(&image, &before, sizeof image), 0) << c.what;
    }
    EXPECT_EQ(settingFileRead(&image, nullptr, 0), -1);
}

struct PatchCommandTest : ::testing::Test {
    // The same folder in two spellings: host for the shell and streams, win for the code under
    // test. "/tmp/patch_7" becomes "Z:\tmp\patch_7\".
    std::string host;
    std::u16string win;

    void SetUp() override {
        const char* t = getenv("KZ_TEST_TMP");
        host = std::string(t ? t : "/tmp") + "/patch_" + std::to_string(getpid());
        system(("rm -rf '" + host + "' && mkdir -p '" + host + "'").c_str());
        win = u"Z:";
        for (char c : host) win += c == '/' ? u'\\' : (char16_t)c;
        win += u'\\';
        rukFileNodes = {nullptr, nullptr};
        wcscpy(documentTitle, u"Untitle");
        patchModified = 0;
    }
    void TearDown() override {
        while (rukFileNodes.head) rukNodeFree((rukNode*)rukFileNodes.head, &rukFileNodes);
        system(("chmod -R u+w '" + host + "'; rm -rf '" + host + "'").c_str());
    }
    Bytes read(const std::string& name) {
        std::ifstream in(host + "/" + name, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Counts hidden entries too, so a stray ".k3e" would be seen. The helper's own output file is
    // filtered out, and -1 remains when no count can be read.
    int files() {
        std::string out = host + "/.count";
        system(("ls -A '" + host + "' | grep -v '^.count$' | wc -l > '" + out + "'").c_str());
        std::ifstream in(out);
        int n = -1;
        in >> n;
        return n;
    }
};

TEST_F(PatchCommandTest, SaveAndLoadRoundTrip) {
    // Runs from -700 upward in steps of 3, so negative cells make the trip as well and no two
    // cells are alike.
    for (int i = 0; i < kParamCells; ++i) paramImageCurrent.cells[i] = i * 3 - 700;
    monoSwShadow = 1;  // what the user set; the screen forced the cell to 0
    paramImageCurrent.cells[6] = 0;
    tone1FilterModeShadow = paramImageCurrent.cells[46];
    // What the file should hold: the live image, but with the shadow's 1 in cell 6 instead of the
    // forced 0.
    ParamImage saved = paramImageCurrent;
    saved.cells[6] = 1;
    patchModified = 1;
    ASSERT_EQ(appSaveSettingFileAs((win + u"My Patch.k3e").c_str()), 0);  // no doubled extension
    EXPECT_EQ(std::u16string(documentTitle), u"My Patch");
    EXPECT_EQ(patchModified, 0);
    Bytes first = read("My Patch.k3e");
    ASSERT_EQ(first.size(), kPatchFileBytes);
    EXPECT_EQ(le32(&first[4]), 5u);
    EXPECT_EQ((int32_t)le32(&first[8 + 4 * 6]), 1);

    // Wiped, along with the title, so that the checks below can pass only on what the load brings
    // back.
    paramImageCurrent = ParamImage{};
    wcscpy(documentTitle, u"other");
    ASSERT_EQ(appLoadSettingFile((win + u"My Patch.k3e").c_str()), 0);
    EXPECT_EQ(memcmp(&paramImageCurrent, &saved, sizeof saved), 0);
    EXPECT_EQ(std::u16string(documentTitle), u"My Patch");
    ASSERT_EQ(appSaveSettingFileAs((win + u"again").c_str()), 0);
    // The second save matches only if the load restored the shadows as well as the image, since
    // the writer takes cells 6 and 46 from them.
    EXPECT_EQ(read("again.k3e"), first);  // byte-identical
}

TEST_F(PatchCommandTest, RefusedSavesWriteAndChangeNothing) {
    // Marks that a refused save must not touch; they are checked after all the refusals.
    wcscpy(documentTitle, u"Keep");
    patchModified = 1;
    EXPECT_EQ(appSaveSettingFileAs((win + u"it's.k3e").c_str()), -2);  // the splitter refuses it
    EXPECT_EQ(appSaveSettingFileAs(u"it's.k3e"), -2);
    EXPECT_EQ(appSaveSettingFileAs((win + u"sub\\").c_str()), -2);       // no name at all
    EXPECT_EQ(appSaveSettingFileAs((win + u"missing\\x").c_str()), -2);  // cannot be created
    EXPECT_EQ(files(), 0);
    EXPECT_EQ(access(".k3e", F_OK), -1);  // nothing in the current folder either

    std::ofstream(host + "/ro.k3e") << "old";
    // Made read-only after its content is in place; the save must be refused and "old" must
    // survive.
    chmod((host + "/ro.k3e").c_str(), 0444);
    EXPECT_EQ(appSaveSettingFileAs((win + u"ro").c_str()), -2);
    Bytes ro = read("ro.k3e");
    EXPECT_EQ(std::string(ro.begin(), ro.end()), "old");
    EXPECT_EQ(std::u16string(documentTitle), u"Keep");
    EXPECT_EQ(patchModified, 1);
}

TEST_F(PatchCommandTest, FailedLoadsChangeNothing) {
    paramImageCurrent.cells[0] = 77;
    wcscpy(documentTitle, u"Keep");
    patchModified = 1;
    std::ofstream(host + "/short.k3e") << "k3e";
    // Full length with a good tag, so this file fails on its version alone, while "short.k3e"
    // fails on its length.
    Bytes old = patchBytes(3, 1);
    std::ofstream(host + "/old.k3e", std::ios::binary)
        .write((const char*)old.data(), (std::streamsize)old.size());
    for (const char16_t* name : {u"missing.k3e", u"short.k3e", u"old.k3e"})
        EXPECT_EQ(appLoadSettingFile((win + name).c_str()), -2);
    // Refused by the splitter before any file is opened, unlike the three names above.
    EXPECT_EQ(appLoadSettingFile(u"Z:\\it's\\x.k3e"), -2);
    EXPECT_EQ(paramImageCurrent.cells[0], 77);
    EXPECT_EQ(std::u16string(documentTitle), u"Keep");
    EXPECT_EQ(patchModified, 1);
}

TEST_F(PatchCommandTest, TitleText) {
    WCHAR t[64];
    wcscpy(documentTitle, u"Bass");
    patchModified = 1;
    appDocumentTitleText(t, 64);
    EXPECT_EQ(std::u16string(t), u"Bass *");
    patchModified = 0;
    appDocumentTitleText(t, 64);
    EXPECT_EQ(std::u16string(t), u"Bass");
    documentTitle[0] = 0;
    // The modified mark is set on purpose: an empty title must still give an empty text.
    patchModified = 1;
    appDocumentTitleText(t, 64);
    EXPECT_EQ(std::u16string(t), u"");
    EXPECT_EQ(appSaveSettingFile(), -1);  // no window yet: the dialog answers cancelled
    EXPECT_EQ(appOpenSettingFile(), -1);
}

}  // namespace
