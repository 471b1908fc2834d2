// Dialog boxes, common dialogs, OS fonts, printing and sound through a test window.
#include "app_state.h"
#include "dl_context.h"
#include "os_dialog.h"
#include "os_font.h"
#include "os_sound.h"
#include "os_system.h"
#include "os_window.h"
#include "sim_desktop_test_support.h"

#include <win32_sim.h>

#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <memory>
#include <string>

namespace {

using Step = Win32SimDialogStep;

// The result of mkdir is ignored, so a folder that already exists will do. It makes one level; the
// parent has to be there.
std::string tempDir() {
    const char* dir = getenv("KZ_TEST_TMP");
    std::string d = dir ? dir : "/tmp";
    mkdir(d.c_str(), 0755);
    return d;
}

// Turns "/tmp/a" into "Z:\tmp\a", the form in which the simulated Windows calls take host files.
// Characters are widened one by one, which is right for ASCII paths.
std::u16string windowsPath(const std::string& host) {
    std::u16string out = u"Z:";
    for (char c : host) out += c == '/' ? u'\\' : (char16_t)c;
    return out;
}

// Event callback of the fixture: user points to its kinds vector, and of each event just the kind
// is kept, in order of arrival.
int collect(const CosEvent* event, void* user) {
    static_cast<std::vector<int>*>(user)->push_back(event->getKind());
    return 0;
}

// Gives each test a fresh desktop, a started system with a recording event consumer, and one
// display list window to open dialogs, fonts and print jobs from.
class OsServices : public simtest::Desktop {
protected:
    void SetUp() override {
        freshDesktop();
        // Strict mode applies to the tests by default, so they script their dialogs beforehand;
        // one test switches it off.
        win32SimSetStrictDialogs(true);
        system.init();
        system.addEventConsumer(&consumer);
        appSystem = &system;
        window = system.createWindow(TEXT("services"), 10, 10, 320, 240, 50, 50, 1011, 837, 0,
                                     kContextDisplayList, 0, 0, 0, 0);
        ASSERT_NE(window, nullptr);
        // Drains what creating the window queued, so that a test's first events() call reports its
        // own events.
        events();
    }
    void TearDown() override {
        // The windows go first, while the system they were created by is still running.
        closeAllWindows();
        endSystem();
    }
    // The queued events, without the owner's deactivation and activation around a dialog.
    std::vector<int> events() {
        // Messages are pumped before dispatching, so events that a message raises reach collect in
        // the same call. Clearing kinds afterwards makes each call return what came since the one
        // before.
        system.pumpMessages(0);
        system.dispatchEvents();
        std::vector<int> out;
        for (int k : kinds)
            if (k != kEvActivate && k != kEvDeactivate) out.push_back(k);
        kinds.clear();
        return out;
    }
    // Declared before the consumer that holds its address, so it is destroyed after it.
    std::vector<int> kinds;
    CosEventConsumerWin32 consumer{collect, &kinds};
    CosWinWin32* window = nullptr;
};

// Input and output take different ways here: the saved input name is found in its list, while the
// saved output name is not and the user picks another entry.
TEST_F(OsServices, MidiSettingListsPortsAndTracksTheChoice) {
    auto d = std::make_unique<midiSettingData>();
    *d = {};
    d->inputCount = 2;
    wcscpy(d->inputs[0], TEXT("KZ-03"));
    wcscpy(d->inputs[1], TEXT("Port 2"));
    d->inputUnconnected[0] = 1;
    wcscpy(d->savedInput, TEXT("KZ-03"));
    d->outputCount = 2;
    wcscpy(d->outputs[0], TEXT("Out A"));
    wcscpy(d->outputs[1], TEXT("Out B"));
    wcscpy(d->savedOutput, TEXT("Nowhere"));
    d->savedOutputIndex = 5;
    // The script is queued before the call because dialogBox returns after the dialog has closed.
    // Kind 0 opens dialog 102, kind 1 dialog 103 and kind 2 dialog 101.
    win32SimScriptDialog(102, {{Step::Select, 1003, 1, u""}, {Step::Click, IDOK, 0, u""}});
    EXPECT_EQ(window->dialogBox(0, d.get()), 1);
    const Win32SimDialogState opened = win32SimDialogOpened();
    ASSERT_NE(opened.control(1002), nullptr);
    // The suffix marks a port flagged as unconnected. It is for display: the saved name "KZ-03"
    // still matches entry 0.
    EXPECT_EQ(opened.control(1002)->items,
              (std::vector<std::u16string>{u"KZ-03 (Unconnect)", u"Port 2"}));
    EXPECT_EQ(opened.control(1002)->selection, 0);
    EXPECT_EQ(opened.control(1003)->selection, 0);  // no match: entry 0 shown
    EXPECT_EQ(d->savedInputIndex, 0);
    EXPECT_EQ(d->inputSelection, 0);
    EXPECT_EQ(d->outputSelection, 1);  // the confirmed choice replaced the preset 5
    EXPECT_EQ(d->ok, 1);
    EXPECT_EQ(events(), std::vector<int>{kEvMidiSettingClosed});
}

TEST_F(OsServices, MidiSettingUnmatchedNameKeepsThePresetIndexAndCancelStillReports) {
    auto d = std::make_unique<midiSettingData>();
    *d = {};
    d->inputCount = 1;
    wcscpy(d->inputs[0], TEXT("Port 1"));
    wcscpy(d->savedInput, TEXT("Gone"));
    // Index 3 lies outside the one-entry list on purpose: it has to come back unchanged when the
    // name is not found.
    d->savedInputIndex = 3;
    // Set beforehand so that the 0 expected after the cancel proves that the dialog wrote it.
    d->ok = 1;
    win32SimScriptDialog(102, {{Step::Click, IDCANCEL, 0, u""}});
    window->dialogBox(0, d.get());
    EXPECT_EQ(d->inputSelection, 3);
    EXPECT_EQ(d->ok, 0);
    EXPECT_EQ(events(), std::vector<int>{kEvMidiSettingClosed});
    // Without a record both lists say so.
    win32SimScriptDialog(102, {{Step::CloseBox, 0, 0, u""}});
    window->dialogBox(0, nullptr);
    EXPECT_EQ(win32SimDialogOpened().control(1003)->items,
              std::vector<std::u16string>{u"Non Device"});
    // Kind 7 has no dialog, so nothing is scripted for it and the call reports 0.
    EXPECT_EQ(window->dialogBox(7, nullptr), 0);
}

// Covers the two driver kinds, chosen with the radio buttons 1003 and 1004, where the device list
// has to follow the button.
TEST_F(OsServices, AudioSettingSwitchesDriverKinds) {
    auto d = std::make_unique<audioSettingData>();
    *d = {};
    d->count[0] = 2;
    wcscpy(d->devices[0][0], TEXT("Line In"));
    wcscpy(d->devices[0][1], TEXT("KZ-03 Audio"));
    // Shorter than the device's name "KZ-03 Audio", yet it has to select that entry.
    wcscpy(d->saved[0], TEXT("KZ-03"));
    // No kind is stored yet; opening the dialog has to settle on kind 0 and check its button.
    d->storedKind = -1;
    win32SimScriptDialog(
        103,
        {{Step::Click, 1004, 0, u""}, {Step::Click, 1003, 0, u""}, {Step::CloseBox, 0, 0, u""}});
    window->dialogBox(1, d.get());
    const Win32SimDialogState opened = win32SimDialogOpened();
    EXPECT_EQ(opened.control(1002)->selection, 1);
    EXPECT_EQ(opened.control(1003)->checked, 1);
    EXPECT_EQ(d->selection[0], 1);
    EXPECT_EQ(d->storedKind, 0);
    // The state at closing shows the list after a switch to the other kind and back: devices and
    // selection are restored.
    const Win32SimDialogState closed = win32SimDialogClosed();
    EXPECT_EQ(closed.control(1002)->items,
              (std::vector<std::u16string>{u"Line In", u"KZ-03 Audio"}));
    EXPECT_EQ(closed.control(1002)->selection, 1);
    EXPECT_EQ(d->currentKind, 0);
    EXPECT_EQ(d->ok, 0);
    EXPECT_EQ(events(), std::vector<int>{kEvAudioSettingClosed});

    // The same record is used again. Kind 1 has no devices, so its list shows the placeholder, but
    // the choice of the kind is still confirmed.
    win32SimScriptDialog(103, {{Step::Click, 1004, 0, u""}, {Step::Click, IDOK, 0, u""}});
    window->dialogBox(1, d.get());
    EXPECT_EQ(win32SimDialogClosed().control(1002)->items,
              std::vector<std::u16string>{u"Non Device"});
    EXPECT_EQ(d->currentKind, 1);
    EXPECT_EQ(d->ok, 1);
}

TEST_F(OsServices, CommentIsLimitedToItsRecord) {
    auto d = std::make_unique<commentData>();
    *d = {};
    wcscpy(d->comment, TEXT("first"));
    // 200 characters exceed the limit of 127 that the edit control gets, so the result stops there
    // and leaves room for a terminator in a record of 128.
    const std::u16string longText(200, u'x');
    win32SimScriptDialog(101, {{Step::Type, 1001, 0, longText}, {Step::Click, IDOK, 0, u""}});
    window->dialogBox(2, d.get());
    EXPECT_EQ(win32SimDialogOpened().control(1001)->text, u"first");
    EXPECT_EQ(win32SimDialogOpened().control(1001)->textLimit, 127);
    EXPECT_EQ(wcslen(d->result), 127u);
    EXPECT_EQ(d->ok, 1);
    EXPECT_EQ(events(), std::vector<int>{kEvCommentClosed});
    win32SimScriptDialog(101, {{Step::CloseBox, 0, 0, u""}});
    window->dialogBox(2, d.get());
    // The record still held the 1 of the first run, so closing by the box must have reset it.
    EXPECT_EQ(d->ok, 0);
    EXPECT_EQ(events(), std::vector<int>{kEvCommentClosed});
}

TEST_F(OsServices, UnscriptedDialogIsAnsweredAsCancelledOutsideStrictMode) {
    win32SimSetStrictDialogs(false);
    // The count runs on across tests, so the check is on the difference.
    const int before = win32SimUnscriptedCount();
    auto d = std::make_unique<commentData>();
    *d = {};
    d->ok = 1;
    window->dialogBox(2, d.get());
    EXPECT_EQ(d->ok, 0);
    EXPECT_EQ(win32SimUnscriptedCount(), before + 1);
    win32SimSetStrictDialogs(true);
}

TEST_F(OsServices, SaveDialogTakesANewName) {
    const std::string folder = tempDir();
    // A name that does not exist yet, which a save dialog has to accept; that is why the
    // must-exist flag is expected to be absent below.
    const std::u16string name = windowsPath(folder) + u"\\new patch.k3e";
    win32SimScriptFileDialog(Win32SimDialogKind::Save, true, name);
    WCHAR buffer[260];
    EXPECT_EQ(window->saveFileDialog(buffer, 260, TEXT("patch"), "k3e", "k3a",
                                     windowsPath(folder).c_str()),
              1);
    EXPECT_EQ(std::u16string(buffer), name);
    const Win32SimFileDialogCall call = win32SimLastFileDialog();
    EXPECT_EQ(call.flags & OFN_FILEMUSTEXIST, 0u);
    EXPECT_NE(call.flags & OFN_OVERWRITEPROMPT, 0u);
    EXPECT_NE(call.flags & OFN_PATHMUSTEXIST, 0u);
    // The filter holds pairs of label and pattern, one pair for each of the two extensions. The
    // first extension is also the default one.
    EXPECT_EQ(call.filter,
              (std::vector<std::u16string>{u"k3e(*.k3e)", u"*.k3e", u"k3a(*.k3a)", u"*.k3a"}));
    EXPECT_EQ(call.defaultExtension, u"k3e");
    EXPECT_EQ(call.initialName, u"patch");
}

TEST_F(OsServices, OpenDialogWantsAnExistingFile) {
    const std::string folder = tempDir();
    // Two answers are queued for one call: the missing file is refused and the dialog stays open,
    // then the second answer cancels it and the call returns 0.
    win32SimScriptFileDialog(Win32SimDialogKind::Open, true,
                             windowsPath(folder) + u"\\missing.k3a");
    win32SimScriptFileDialog(Win32SimDialogKind::Open, false);
    WCHAR buffer[260] = TEXT("junk");
    EXPECT_EQ(window->openFileDialog(buffer, 260, "k3a", nullptr), 0);
    EXPECT_EQ(win32SimLastFileDialog().filter,
              (std::vector<std::u16string>{u"k3a (*.k3a)", u"*.k3a"}));
    // The folder itself serves as a path that exists. Without an extension the filter falls back
    // to a label for all files.
    win32SimScriptFileDialog(Win32SimDialogKind::Open, true, windowsPath(folder));
    EXPECT_EQ(window->openFileDialog(buffer, 260, nullptr, nullptr), 1);
    EXPECT_EQ(win32SimLastFileDialog().filter[0],
              u"\u3059\u3079\u3066\u306e\u30d5\u30a1\u30a4\u30eb(*.*)");
}

TEST_F(OsServices, FolderDialogNeedsRoomForThePath) {
    win32SimScriptFileDialog(Win32SimDialogKind::Folder, true, u"Z:\\tmp\\abc");
    WCHAR buffer[32] = TEXT("keep");
    // The path needs 11 units with its terminator. With 10 the call fails and must leave the
    // buffer as it was.
    EXPECT_EQ(window->folderDialog(buffer, 10, TEXT("Z:\\tmp\\")),
              0);  // 10 units for 10 characters
    EXPECT_EQ(std::u16string(buffer), u"keep");
    // An answer is used up by the dialog that takes it, even when the call then fails, so it is
    // queued again.
    win32SimScriptFileDialog(Win32SimDialogKind::Folder, true, u"Z:\\tmp\\abc");
    EXPECT_EQ(window->folderDialog(buffer, 11, nullptr), 1);
    EXPECT_EQ(std::u16string(buffer), u"Z:\\tmp\\abc");
    win32SimScriptFileDialog(Win32SimDialogKind::Folder, false);
    EXPECT_EQ(window->folderDialog(buffer, 32, nullptr), 0);
}

TEST_F(OsServices, FontLinesAndPictures) {
    // The empty middle line is dropped, which gives two lines and a height of 2 * 12 = 24.
    CosFontWin32* two = window->createFont(TEXT("A\n\nB"), 12);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->lineCount, 2);
    EXPECT_EQ(two->getHeight(), 24);
    EXPECT_EQ(two->getWidth() % 32, 0);
    EXPECT_GT(two->getWidth(), 0);
    CosFontWin32* wide = window->createFont(TEXT("A line wide enough to pass 32 pixels"), 16);
    EXPECT_GE(wide->getWidth(), 64);
    CosFontWin32* empty = window->createFont(TEXT(""), 12);
    // drawText records into the current context, and dlCurrentContext is read right after this.
    window->makeCurrent();
    // An unchanged firstNode shows that drawing an empty font adds nothing to the display list.
    const uint32_t first = dlCurrentContext->firstNode;
    EXPECT_EQ(empty->drawText(5, 5), 0);
    EXPECT_EQ(dlCurrentContext->firstNode, first);

    osGDIViewport(0, 0, 320, 240);
    // White ink on a black ground, so that each non-zero pixel below counts as ink.
    osGDIClearColor(0, 0, 0, 1);
    osGDIClear();
    osGDIColor4ub(255, 255, 255, 255);
    EXPECT_EQ(two->drawText(20, 30), 1);
    // The pixels are read from the window, so the recorded drawing has to be presented first.
    window->swapBuffers();
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    win32SimWindowPixels(window->hwnd, &px, &w, &h);
    // The first line's ink lies above its bottom row, 30 + 12 + 2; none lies left of x.
    int inkFirst = 0, inkLeft = 0;
    for (int y = 30; y <= 44; ++y)
        for (int x = 0; x < w; ++x)
            if (px[(size_t)y * w + x]) (x < 20 ? inkLeft : inkFirst)++;
    EXPECT_GT(inkFirst, 10);
    EXPECT_EQ(inkLeft, 0);
    const std::string png = tempDir() + "/os_font.png";
    EXPECT_TRUE(win32SimWritePng(window->hwnd, png.c_str()));
    window->deleteFont(two);
    window->deleteFont(wide);
    window->deleteFont(empty);
    EXPECT_EQ(window->deleteFont(nullptr), 0);
}

// Prints one wide window on tall and on wide paper, so that both the turned and the unturned way
// through the fitting are taken.
TEST_F(OsServices, PrintingAWindowFitsThePaper) {
    win32SimClearPrintJobs();
    window->setFixedViewSize(1011, 837);
    CosWinWin32* synth = system.createWindow(TEXT("synth"), 0, 0, 1011, 837, 50, 50, 1011, 837, 0,
                                             kContextDisplayList, 0, 0, 1, 0);
    win32SimScriptPrintDialog(true, false);
    EXPECT_EQ(synth->printWindow(), 1);
    win32SimScriptPrintDialog(true, true);
    EXPECT_EQ(synth->printWindow(), 1);
    auto jobs = win32SimPrintJobs();
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(jobs[0].document, u"ORVA PRINT");
    ASSERT_EQ(jobs[0].pages.size(), 1u);
    const auto portrait = jobs[0].pages[0].images.at(0);
    EXPECT_EQ(portrait.sourceWidth, 837);  // turned a quarter
    EXPECT_EQ(portrait.width, 2380);       // the printable width
    // The expected size multiplies before it divides, like the printing code, so both truncate
    // 2874.77 to 2874.
    EXPECT_EQ(portrait.height, 2380 * 1011 / 837);
    const auto landscape = jobs[1].pages[0].images.at(0);
    EXPECT_EQ(landscape.sourceWidth, 1011);
    EXPECT_EQ(landscape.height, 2380);
    EXPECT_EQ(landscape.width, 2380 * 1011 / 837);
    // Here the height is the limit: 2874 of 3408 dots are used across, which leaves 267 on each
    // side.
    EXPECT_EQ(landscape.x, (3408 - landscape.width) / 2);
    EXPECT_EQ(landscape.y, 0);
    struct stat st;
    // The simulated printer writes each job to a file; the size check shows that it holds more
    // than an empty page.
    EXPECT_EQ(stat(jobs[1].path.c_str(), &st), 0);
    EXPECT_GT(st.st_size, 1000);

    // A declined dialog yields no DC: the message goes to standard output and printWindow reports
    // 0.
    win32SimScriptPrintDialog(false);
    testing::internal::CaptureStdout();
    EXPECT_EQ(synth->printWindow(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Print Handle is NULL\n");
}

TEST_F(OsServices, PrintingTextBreaksPages) {
    win32SimClearPrintJobs();
    win32SimScriptPrintDialog(true);
    // The two bytes c3 b6 have to arrive as the one character U+00F6, which shows that the text is
    // decoded as UTF-8 before it is drawn.
    EXPECT_EQ(window->printText("one\ntw\xc3\xb6\nthree\nfour"), 1);
    std::string many;
    // 69 lines are one more than a page holds, so the last one has to open a second page.
    for (int i = 1; i <= 69; ++i) many += "line " + std::to_string(i) + "\n";
    win32SimScriptPrintDialog(true);
    EXPECT_EQ(window->printText(many.c_str()), 1);
    auto jobs = win32SimPrintJobs();
    ASSERT_EQ(jobs.size(), 2u);
    ASSERT_EQ(jobs[0].pages.size(), 1u);
    ASSERT_EQ(jobs[0].pages[0].texts.size(), 3u);  // the line without a line feed is not printed
    EXPECT_EQ(jobs[0].pages[0].texts[1].text, u"tw\u00f6");
    EXPECT_EQ(jobs[0].pages[0].texts[1].x, 50);
    // 300 dots per inch: lines of 50 dots, (3508 - 100) / 50 = 68 to a page.
    ASSERT_EQ(jobs[1].pages.size(), 2u);
    EXPECT_EQ(jobs[1].pages[0].texts.size(), 68u);
    ASSERT_EQ(jobs[1].pages[1].texts.size(), 1u);
    // The line count starts over on a new page, so its first line is back at the top.
    EXPECT_EQ(jobs[1].pages[1].texts[0].y, 0);
    EXPECT_EQ(jobs[1].pages[1].texts[0].text, u"line 69");
    EXPECT_EQ(jobs[1].pages[0].texts[1].y, 50);

    // A text that fills its last page exactly ends there, without an empty sheet.
    std::string full;
    for (int i = 1; i <= 68; ++i) full += "x\n";
    win32SimScriptPrintDialog(true);
    window->printText(full.c_str());
    EXPECT_EQ(win32SimPrintJobs().back().pages.size(), 1u);
}

// Needs no window, so it runs outside the fixture.
TEST(OsSound, PlaysWaveFilesAndStopsOnlyLoops) {
    const std::string path = tempDir() + "/startup.wav";
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    // Just the start of a wave header: enough for the simulation to accept the file, with no sound
    // data in it.
    fwrite("RIFF\x24\0\0\0WAVEfmt ", 1, 16, f);
    fclose(f);
    CosSoundWin32 sound;
    const size_t before = win32SimSoundCalls().size();
    // play returns 0 for a missing file and for a good one alike, so the recorded call is what
    // tells them apart.
    EXPECT_EQ(sound.play(TEXT("Z:\\nowhere\\missing.wav"), 0), 0);
    EXPECT_FALSE(win32SimSoundCalls().back().played);
    EXPECT_EQ(sound.play(windowsPath(path).c_str(), 0), 0);
    EXPECT_TRUE(win32SimSoundCalls().back().played);
    EXPECT_EQ(win32SimSoundCalls().back().flags, (DWORD)(SND_FILENAME | SND_ASYNC));
    sound.stop();
    // Two plays make two calls; stop added none, because the sound was not looping.
    EXPECT_EQ(win32SimSoundCalls().size(), before + 2);  // not stopped
    // The 1 asks for a loop, which stop has to end, and the looping mark is cleared with it.
    sound.play(windowsPath(path).c_str(), 1);
    EXPECT_EQ(win32SimSoundPlaying(), windowsPath(path));
    sound.stop();
    EXPECT_EQ(win32SimSoundPlaying(), u"");
    EXPECT_EQ(sound.looping, 0);
}

}  // namespace
