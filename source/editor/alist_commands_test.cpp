/*
 * Runs the save, export, open and new-list commands against real files in a scratch folder, and
 * checks return codes, files on disk and document state. The fixture keeps that folder in two
 * spellings, a host path for POSIX calls and a Z: path with backslashes for the commands, and puts
 * a fresh list in the current slot. A test then calls a command and looks at both sides: which
 * file exists or kept its content, and whether the modified flag, file name and recent-files entry
 * changed or stayed.
 */
#include "alist_commands.h"

#include "alist_file.h"
#include "alist_replay.h"
#include "user_settings.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

namespace {

struct AlistCommandTest : ::testing::Test {
    std::string host;
    std::u16string win;

    void SetUp() override {
        const char* t = getenv("KZ_TEST_TMP");
        // The process id in the name keeps test processes running at the same time out of each
        // other's folder.
        host = std::string(t ? t : "/tmp") + "/alist_" + std::to_string(getpid());
        system(("rm -rf '" + host + "' && mkdir -p '" + host + "'").c_str());
        win = u"Z:";
        for (char c : host) win += c == '/' ? u'\\' : (char16_t)c;
        win += u'\\';
        rukFileNodes = {nullptr, nullptr};
        // Zeroed settings make recentFiles[0] an empty string, the baseline for checking that a
        // failed save adds no entry.
        memset(&userSettings, 0, sizeof userSettings);
        alistSetCurrent(alistNew());
    }
    void TearDown() override {
        alistContextReset();
        while (rukFileNodes.head) rukNodeFree((rukNode*)rukFileNodes.head, &rukFileNodes);
        system(("rm -rf '" + host + "'").c_str());
    }
    bool exists(const std::string& name) { return access((host + "/" + name).c_str(), F_OK) == 0; }
};

TEST_F(AlistCommandTest, SaveWritesK3aOrText) {
    ASSERT_EQ(appSaveActionListAs((win + u"take.k3a").c_str(), 0), 0);
    EXPECT_TRUE(exists("take.k3a"));
    EXPECT_FALSE(exists("take.k3a.k3a"));
    EXPECT_EQ(std::u16string(userSettings.recentFiles[0]), win + u"take.k3a");
    ASSERT_EQ(appSaveActionListAs((win + u"notes.txt").c_str(), 1),
              0);  // the window's ".txt" is a text export
    EXPECT_TRUE(exists("notes.txt"));
    ASSERT_EQ(appSaveActionListAs((win + u"menu.txt").c_str(), 0),
              0);                     // the menu always writes ".k3a"
    EXPECT_TRUE(exists("menu.k3a"));  // the name without its extension
    ASSERT_EQ(appExportActionListTextAs((win + u"list.txt").c_str()), 0);
    EXPECT_TRUE(exists("list.txt"));
}

TEST_F(AlistCommandTest, FailedSavesChangeNothing) {
    sAlist* doc = alistCurrentDoc;
    doc->modified = 1;
    std::ofstream(host + "/ro.k3a") << "old";
    // The mode bits stop an ordinary user from opening the file for writing. Root is not bound by
    // them, so this case needs an unprivileged account.
    chmod((host + "/ro.k3a").c_str(), 0444);
    EXPECT_EQ(appSaveActionListAs((win + u"ro").c_str(), 0), -2);
    EXPECT_EQ(appSaveActionListAs((win + u"missing\\x").c_str(), 1), -2);  // cannot be created
    EXPECT_EQ(appSaveActionListAs((win + u"it's").c_str(), 0), -2);
    EXPECT_EQ(appSaveActionListAs(u"it's.txt", 1), -2);
    // The refused names must not leave a file called by the bare extension in the working
    // directory.
    EXPECT_EQ(access(".k3a", F_OK), -1);
    EXPECT_EQ(access(".txt", F_OK), -1);
    std::ofstream(host + "/ro.txt") << "old";
    chmod((host + "/ro.txt").c_str(), 0444);
    EXPECT_EQ(appExportActionListTextAs((win + u"ro.txt").c_str()), -1);
    std::string text;
    std::getline(std::ifstream(host + "/ro.txt"), text);
    EXPECT_EQ(text, "old");
    EXPECT_EQ(std::u16string(userSettings.recentFiles[0]), u"");
    EXPECT_EQ(alistCurrentDoc, doc);
    EXPECT_EQ(doc->modified, 1);
}

TEST_F(AlistCommandTest, SavedListReadsBackAndAFailedWriteIsNoSave) {
    sAlist* doc = alistCurrentDoc;
    AlistI* g = alistNewGroup(doc, kCatCommon, 237, nullptr, nullptr);
    AlistI* p = alistNewChild(g, kAlistPart, 237, nullptr, nullptr, kCatCommon, 0, -1);
    // Value 90 with previous value 12 is stored as two records, 12 and then 90, which the
    // read-back below finds as first and newest.
    alistNewChild(p, kAlistStep, 237, nullptr, nullptr, kCatCommon, 90, 12);
    ASSERT_EQ(appSaveActionListAs((win + u"take").c_str(), 0), 0);
    EXPECT_EQ(doc->modified, 0);
    EXPECT_EQ(std::u16string(doc->fileName), u"take");
    baseFolder[0] = 0;
    rukNode* node = rukNodeOpenFile(u"rb", (win + u"take.k3a").c_str());
    ASSERT_NE(node, nullptr);
    sAlist* back = alistReadFile(rukNodeFile(node));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(std::u16string(back->fileName), u"take");
    AlistI* step = alistFirst(alistFirst(alistFirst(back->items)->children)->children);
    EXPECT_EQ(alistFirstValue(step)->value, 12);
    EXPECT_EQ(alistNewestValue(step)->value, 90);
    alistFree(back);

    doc->modified = 1;
    userSettings.recentFiles[0][0] = 0;
    // The Linux device /dev/full opens normally and fails when data is written, so this reaches a
    // failure that comes after a successful open.
    ASSERT_EQ(symlink("/dev/full", (host + "/full.k3a").c_str()), 0);  // no room on the device
    EXPECT_EQ(appSaveActionListAs((win + u"full").c_str(), 1), -2);
    EXPECT_EQ(doc->modified, 1);
    EXPECT_EQ(std::u16string(doc->fileName), u"take");
    EXPECT_EQ(std::u16string(userSettings.recentFiles[0]), u"");
}

TEST_F(AlistCommandTest, NewListAsksOnlyWhenModified) {
    sAlist* doc = alistCurrentDoc;
    doc->modified = 1;
    // The result is 0 here and also when the list is replaced below, so the pointer comparison is
    // what tells the two apart.
    EXPECT_EQ(appNewActionList(2), 0);  // no window yet: nobody answers, the list stays
    EXPECT_EQ(alistCurrentDoc, doc);
    doc->modified = 0;
    EXPECT_EQ(appNewActionList(2), 0);
    EXPECT_NE(alistCurrentDoc, doc);
    EXPECT_EQ(std::u16string(alistCurrentDoc->fileName), u"Untitle");

    alistSetCurrent(alistNew());
    sAlist* keep = alistCurrentDoc;
    // The slot is emptied by hand and refilled from keep, so that TearDown can still free the
    // list.
    alistCurrentDoc = nullptr;
    EXPECT_EQ(appSaveActionList(0), -1);  // no current list: a box, nothing else
    EXPECT_EQ(appExportActionListText(1), -1);
    alistCurrentDoc = keep;
    EXPECT_EQ(appSaveActionList(0), -1);  // the dialog answers cancelled
    EXPECT_EQ(appOpenActionList(), -1);
}

}  // namespace
