/*
 * Drives the simulated controls and dialogs in three ways: by messages to a bare trackbar, by
 * scripted modal dialogs and by modeless ones. A script has to be queued before DialogBoxParamW,
 * which returns only when the dialog has ended; the checks then read what the dialog procedure
 * recorded and the state that win32SimDialogClosed kept. Most tests share dialog 102, and
 * panelProc writes to one global record, so the fixture renews the desktop, the clock, the
 * resources and that record before each test.
 */
#include <windows.h>
#include <commctrl.h>
#include <win32_resource.h>
#include <win32_sim.h>

#include <gtest/gtest.h>

#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <string>
#include <vector>

namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kLabel = kChild | SS_LEFT;
constexpr DWORD kNumber = kChild | SS_CENTER;

// A settings dialog laid out as a driver panel would be.
constexpr Win32ResControl kPanel[] = {
    {u"Button", 1038, u"Audio Buffer Size", kChild | BS_GROUPBOX, 0, 7, 7, 266, 58},
    {u"Static", 1045, u"Min.", kLabel, 0, 14, 22, 20, 8},
    {u"msctls_trackbar32", 1013, u"", kChild | WS_TABSTOP | TBS_BOTTOM, 0, 34, 18, 206, 18},
    {u"Static", 1042, u"Max.", kChild | SS_RIGHT, 0, 244, 22, 22, 8},
    {u"Static", 1050, u"1", kNumber, 0, 40, 38, 8, 8},
    {u"Static", 1051, u"2", kNumber, 0, 60, 38, 8, 8},
    {u"Static", 1052, u"3", kNumber, 0, 80, 38, 8, 8},
    {u"Static", 1053, u"4", kNumber, 0, 100, 38, 8, 8},
    {u"Static", 1054, u"5", kNumber, 0, 120, 38, 8, 8},
    {u"Static", 1055, u"6", kNumber, 0, 140, 38, 8, 8},
    {u"Static", 1056, u"7", kNumber, 0, 160, 38, 8, 8},
    {u"Static", 1057, u"8", kNumber, 0, 180, 38, 8, 8},
    {u"Static", 1058, u"9", kNumber, 0, 200, 38, 8, 8},
    {u"Static", 1059, u"10", kNumber, 0, 220, 38, 10, 8},
    {u"Static", 1060, u"11", kNumber, 0, 236, 38, 10, 8},
    {u"Static", 1061, u"^", kNumber, 0, 120, 48, 8, 8},
    {u"Button", 1037, u"ASIO Setting", kChild | BS_GROUPBOX, 0, 7, 70, 266, 56},
    {u"Static", 1046, u"ASIO Buffer Size: --- samples", kLabel, 0, 14, 82, 150, 8},
    {u"Button", 1028, u"Use Smaller ASIO Buffer Size", kChild | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 14,
     94, 150, 10},
    {u"Static", 1034, u"ASIO Technology by\nthe maker of the interface", kLabel, 0, 14, 106, 150,
     18},
    {u"Button", 1000, u"Light Load", WS_CHILD | WS_DISABLED | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 180,
     94, 80, 10},
    {u"Button", 1035, u"Show \"README\"", kChild | WS_DISABLED | WS_TABSTOP, 0, 7, 134, 70, 14},
    {u"Button", IDOK, u"OK", kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 113, 134, 50, 14},
    {u"Button", IDCANCEL, u"Cancel", kChild | WS_TABSTOP, 0, 168, 134, 50, 14},
    {u"Button", 1044, u"&Apply", kChild | WS_DISABLED | WS_TABSTOP, 0, 223, 134, 50, 14},
};
// The number of controls is computed from kPanel, so a row can be added there alone. The style
// leaves out WS_VISIBLE, and ModelessDialogAndItsKeys relies on that.
constexpr Win32ResDialog kDialogs[] = {
    {102, 0x0409, u"KZ-03 Driver Settings",
     DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 0, 280, 155,
     u"MS Shell Dlg", 8, kPanel, static_cast<int>(sizeof kPanel / sizeof kPanel[0])},
};
constexpr Win32ResModule kModule = {kDialogs, 1, nullptr, 0, nullptr, 0};

// What panelProc saw, kept for the checks that run after the dialog is gone.
struct Seen {
    HWND dialog = nullptr;
    int timers = 0;
    std::vector<std::pair<int, int>> scrolls;  // code, position
    // The lParam of the last WM_HSCROLL, which names the trackbar that sent it.
    LPARAM scrollFrom = 0;
    std::vector<int> commands;
    // -1 means that 1028 was never clicked, which differs from both BST_UNCHECKED (0) and
    // BST_CHECKED (1).
    int checkedAtClick = -1;
};
// A dialog procedure is a plain function and cannot capture, so it shares its record with the
// tests through this global.
Seen seen;

INT_PTR CALLBACK panelProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        seen.dialog = dialog;
        HWND bar = GetDlgItem(dialog, 1013);
        SendMessageW(bar, TBM_SETRANGE, TRUE, MAKELONG(0, 8));
        SendMessageW(bar, TBM_SETPOS, TRUE, 5);
        SendMessageW(bar, TBM_CLEARTICS, TRUE, 0);
        // Every position gets a tic, both ends included, so the tic with index i has the value i.
        // centre and the capture step below pass a position as the index and depend on this.
        for (int i = 0; i <= 8; ++i) SendMessageW(bar, TBM_SETTIC, 0, i);
        // Each number centred under its tic, as the panel lays them out.
        RECT barRect;
        GetWindowRect(bar, &barRect);
        // GetWindowRect answers in screen coordinates, while MoveWindow takes those of the
        // dialog's client area, so the corner is converted first.
        POINT origin = {barRect.left, barRect.top};
        ScreenToClient(dialog, &origin);
        // Moves a label sideways only: its middle goes to the tic, while its height on the dialog
        // and its size stay. TBM_GETTICPOS counts from the trackbar's left edge, hence the added
        // origin.
        auto centre = [&](HWND label, int tic) {
            RECT r;
            GetWindowRect(label, &r);
            POINT p = {r.left, r.top};
            ScreenToClient(dialog, &p);
            const int x = origin.x + static_cast<int>(SendMessageW(bar, TBM_GETTICPOS, tic, 0));
            MoveWindow(label, x - (r.right - r.left) / 2, p.y, r.right - r.left, r.bottom - r.top,
                       TRUE);
        };
        // There are eleven number labels, 1050 to 1060, but only nine positions, so the last two,
        // 1059 and 1060, are hidden.
        for (int i = 0; i <= 10; ++i) {
            if (i <= 8)
                centre(GetDlgItem(dialog, 1050 + i), i);
            else
                ShowWindow(GetDlgItem(dialog, 1050 + i), SW_HIDE);
        }
        centre(GetDlgItem(dialog, 1061), 5);  // the "^" marks position 5
        SetTimer(dialog, 1, 330, nullptr);
        return TRUE;
    }
    case WM_TIMER:
        if (wParam == 1) ++seen.timers;
        return TRUE;
    case WM_HSCROLL:
        seen.scrolls.push_back({LOWORD(wParam), HIWORD(wParam)});
        seen.scrollFrom = lParam;
        // The Apply button starts disabled in the template; its state after closing shows that a
        // scroll message arrived.
        EnableWindow(GetDlgItem(dialog, 1044), TRUE);
        return TRUE;
    case WM_COMMAND:
        seen.commands.push_back(LOWORD(wParam));
        // Read inside the handler, because the point is what the parent can see at the moment it
        // is told of the click.
        if (LOWORD(wParam) == 1028)
            seen.checkedAtClick = static_cast<int>(IsDlgButtonChecked(dialog, 1028));
        // Both buttons end the dialog, and their id becomes the result of DialogBoxParamW. The
        // timer is stopped while the window still exists.
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            KillTimer(dialog, 1);
            EndDialog(dialog, LOWORD(wParam));
        }
        return TRUE;
    default: return FALSE;
    }
}

class Controls : public testing::Test {
protected:
    void SetUp() override {
        win32SimResetDesktop();
        win32SimUseVirtualClock(true, 1000);
        win32RegisterResources(&kModule);
        // ICC_WIN95_CLASSES includes the bar classes; without this call the trackbar class would
        // not be registered, and both the panel and makeTrackbar need it.
        INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_WIN95_CLASSES};
        InitCommonControlsEx(&icc);
        // The global outlives a test, so counts and lists from the one before must go.
        seen = Seen();
    }
    void TearDown() override { win32SimUseVirtualClock(false); }
};

// A child window needs a parent, so a plain host window is made for the trackbar. From the second
// call on the class already exists and RegisterClassW fails, which does not matter, as the host is
// then made from the existing class.
HWND makeTrackbar(DWORD style, int width) {
    WNDCLASSW c = {};
    c.lpfnWndProc = DefWindowProcW;
    c.lpszClassName = u"KzHost";
    RegisterClassW(&c);
    HWND host = CreateWindowExW(0, u"KzHost", u"", WS_POPUP | WS_VISIBLE, 0, 0, 400, 100, nullptr,
                                nullptr, nullptr, nullptr);
    return CreateWindowExW(0, TRACKBAR_CLASSW, u"", WS_CHILD | WS_VISIBLE | style, 0, 0, width, 30,
                           host, nullptr, nullptr, nullptr);
}

TEST_F(Controls, TrackbarRangePositionAndTics) {
    HWND bar = makeTrackbar(0, 226);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(SendMessageW(bar, TBM_GETRANGEMIN, 0, 0), 0);
    EXPECT_EQ(SendMessageW(bar, TBM_GETRANGEMAX, 0, 0), 100);
    SendMessageW(bar, TBM_SETRANGE, TRUE, MAKELONG(0, 8));
    // Values beyond an end stop at that end: -3 gives 0 and 9 gives 8.
    const struct {
        int set;
        int want;
    } positions[] = {{5, 5}, {-3, 0}, {9, 8}, {8, 8}};
    for (const auto& p : positions) {
        SendMessageW(bar, TBM_SETPOS, TRUE, p.set);
        EXPECT_EQ(SendMessageW(bar, TBM_GETPOS, 0, 0), p.want) << p.set;
    }
    SendMessageW(bar, TBM_SETRANGEMAX, TRUE, 4);  // the position follows the range
    EXPECT_EQ(SendMessageW(bar, TBM_GETPOS, 0, 0), 4);
    // The position is 4 here and lies within 2 to 4, so only the end moves.
    SendMessageW(bar, TBM_SETRANGEMIN, TRUE, 2);
    EXPECT_EQ(SendMessageW(bar, TBM_GETRANGEMIN, 0, 0), 2);
    SendMessageW(bar, TBM_SETRANGE, TRUE, MAKELONG(0, 8));

    // Only the ends count until tics are set; a tic outside the range is refused.
    EXPECT_EQ(SendMessageW(bar, TBM_GETNUMTICS, 0, 0), 2);
    EXPECT_EQ(SendMessageW(bar, TBM_GETTICPOS, 0, 0), -1);
    EXPECT_FALSE(SendMessageW(bar, TBM_SETTIC, 0, 9));
    // Given out of order, so that the index checks below show the sorting. The five tics and the
    // two ends make 7.
    for (int v : {8, 0, 4, 2, 6}) EXPECT_TRUE(SendMessageW(bar, TBM_SETTIC, 0, v));
    EXPECT_EQ(SendMessageW(bar, TBM_GETNUMTICS, 0, 0), 7);
    EXPECT_EQ(SendMessageW(bar, TBM_GETTIC, 1, 0), 2);  // kept in order
    EXPECT_EQ(SendMessageW(bar, TBM_GETTIC, 5, 0), -1);
    // Tic centres run evenly from one end of the channel to the other.
    const int first = static_cast<int>(SendMessageW(bar, TBM_GETTICPOS, 0, 0));
    const int last = static_cast<int>(SendMessageW(bar, TBM_GETTICPOS, 4, 0));
    const int middle = static_cast<int>(SendMessageW(bar, TBM_GETTICPOS, 2, 0));
    EXPECT_GT(first, 0);
    EXPECT_LT(last, 226);
    EXPECT_NEAR(middle, (first + last) / 2, 1);
    // Five tics have the indices 0 to 4, so 5 is the first one past the end.
    EXPECT_EQ(SendMessageW(bar, TBM_GETTICPOS, 5, 0), -1);
    SendMessageW(bar, TBM_CLEARTICS, TRUE, 0);
    EXPECT_EQ(SendMessageW(bar, TBM_GETNUMTICS, 0, 0), 2);

    // With TBS_NOTICKS not even the two ends are counted.
    HWND none = makeTrackbar(TBS_NOTICKS, 100);
    EXPECT_EQ(SendMessageW(none, TBM_GETNUMTICS, 0, 0), 0);
}

TEST_F(Controls, PanelDialogRunsItsScript) {
    std::vector<uint32_t> px;
    int pw = 0, ph = 0;
    HWND bar = nullptr;
    int ticAt[9] = {};
    RECT boxes[5] = {};  // 1000 (hidden), 1028 (check), 1035 (disabled), IDOK, the "^" label
    const std::string folder = std::string(getenv("KZ_TEST_TMP") ? getenv("KZ_TEST_TMP") : "/tmp");
    mkdir(folder.c_str(), 0700);
    const std::string png = folder + "/panel-dialog.png";
    // Runs as a step of the script while the dialog is still open, since its windows cannot be
    // asked for places or pixels once DialogBoxParamW has returned. The places are converted to
    // the dialog's client area, and the checks below use them as places in px.
    auto capture = [&] {
        HWND d = seen.dialog;
        bar = GetDlgItem(d, 1013);
        POINT o = {0, 0};
        MapWindowPoints(bar, d, &o, 1);
        for (int i = 0; i <= 8; ++i)
            ticAt[i] = o.x + static_cast<int>(SendMessageW(bar, TBM_GETTICPOS, i, 0));
        const int ids[5] = {1000, 1028, 1035, IDOK, 1061};
        for (int i = 0; i < 5; ++i) {
            GetWindowRect(GetDlgItem(d, ids[i]), &boxes[i]);
            // A RECT is two points in a row, so one call converts both corners.
            MapWindowPoints(nullptr, d, reinterpret_cast<POINT*>(&boxes[i]), 2);
        }
        // A failed ASSERT leaves only this lambda, not the test; the check of pw further down
        // stops the test if no picture was taken.
        ASSERT_TRUE(win32SimWindowPixels(d, &px, &pw, &ph));
        ASSERT_TRUE(win32SimWritePng(d, png.c_str()));
    };
    // The wait comes first, so the timer runs before anything else happens. The clicks on the
    // hidden and the disabled button must leave no trace in seen.commands. The capture follows the
    // slide and the clicks, so the picture shows their effect, and OK comes last because it ends
    // the dialog.
    win32SimScriptDialog(102, {{Win32SimDialogStep::Wait, 0, 400, u""},
                               {Win32SimDialogStep::Slide, 1013, 8, u""},
                               {Win32SimDialogStep::Click, 1028, 0, u""},
                               {Win32SimDialogStep::Click, 1000, 0, u""},  // hidden: a user cannot
                               {Win32SimDialogStep::Click, 1035, 0, u""},  // disabled
                               {Win32SimDialogStep::Call, 0, 0, u"", capture},
                               {Win32SimDialogStep::Click, IDOK, 0, u""}});
    const std::string shown = folder + "/shown";
    mkdir(shown.c_str(), 0700);
    // Set for this one dialog and taken back right after it, so that later windows write no
    // pictures there.
    win32SimSetPngFolder(shown.c_str());
    EXPECT_EQ(
        DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(102), nullptr, panelProc, 0),
        IDOK);
    win32SimSetPngFolder(nullptr);
    // Presenting wrote the dialog's picture into the folder as it was shown.
    bool written = false;
    // #32770 is the window class of dialogs, and the file names begin with it. If the folder
    // cannot be opened, written stays false and the test fails.
    if (DIR* dir = opendir(shown.c_str())) {
        while (dirent* e = readdir(dir)) written |= std::string(e->d_name).rfind("#32770-", 0) == 0;
        closedir(dir);
    }
    EXPECT_TRUE(written);

    EXPECT_EQ(seen.timers, 1);  // 400 ms of a 330 ms timer
    // One slide is reported as three messages: the thumb moving, the thumb let go, and the end of
    // the drag, which carries no position.
    const std::vector<std::pair<int, int>> drag = {
        {TB_THUMBTRACK, 8}, {TB_THUMBPOSITION, 8}, {TB_ENDTRACK, 0}};
    EXPECT_EQ(seen.scrolls, drag);
    EXPECT_EQ(seen.scrollFrom, reinterpret_cast<LPARAM>(bar));
    EXPECT_EQ(seen.checkedAtClick, BST_CHECKED);  // toggled before the parent heard of it
    // Just the two clicks that a user could make: 1000 and 1035 sent nothing.
    EXPECT_EQ(seen.commands, (std::vector<int>{1028, IDOK}));
    const Win32SimDialogState closed = win32SimDialogClosed();
    EXPECT_EQ(closed.control(1013)->position, 8);
    EXPECT_EQ(closed.control(1028)->checked, BST_CHECKED);
    EXPECT_EQ(closed.control(1044)->style & WS_DISABLED, 0u);  // enabled by the slide
    // Hidden by panelProc, as there is no tenth position.
    EXPECT_EQ(closed.control(1059)->style & WS_VISIBLE, 0u);

    // The picture: what a person sees of each control.
    ASSERT_GT(pw, 0);
    // Counts the pixels of a box that satisfy pred. The box is cut to the picture first, so a
    // control that reaches over the edge does not read outside px, which holds the rows one after
    // another, pw pixels each.
    auto count = [&](const RECT& r, auto pred) {
        int n = 0;
        for (int y = std::max<LONG>(0, r.top); y < std::min<LONG>(ph, r.bottom); ++y)
            for (int x = std::max<LONG>(0, r.left); x < std::min<LONG>(pw, r.right); ++x)
                n += pred(px[y * pw + x]);
        return n;
    };
    auto black = [](uint32_t p) { return p == 0x000000u; };
    auto grey = [](uint32_t p) { return p == 0xA0A0A0u; };
    auto notBackground = [](uint32_t p) { return p != 0xF0F0F0u; };
    EXPECT_EQ(count(boxes[0], notBackground), 0);  // hidden: not drawn at all
    // Only the 13 columns at the left are counted, since the black text of the label beside them
    // would also pass.
    EXPECT_GT(count(RECT{boxes[1].left, boxes[1].top, boxes[1].left + 13, boxes[1].bottom}, black),
              6);                          // the tick
    EXPECT_EQ(count(boxes[2], black), 0);  // disabled: greyed text
    // The grey count is needed too: without it a button with no text at all would pass the check
    // for black.
    EXPECT_GT(count(boxes[2], grey), 10);
    EXPECT_GT(count(boxes[3], black), 10);
    // A tic mark below the channel at every position, and the "^" under tic 5.
    RECT barRect;
    GetWindowRect(bar, &barRect);
    for (int i = 0; i <= 8; ++i) {
        // A strip one pixel wide over the full height, so the mark must stand exactly at the place
        // that TBM_GETTICPOS gave.
        RECT column = {ticAt[i], 0, ticAt[i] + 1, ph};
        EXPECT_GT(count(column, [](uint32_t p) { return p == 0x707070u; }), 2) << i;
    }
    EXPECT_NEAR((boxes[4].left + boxes[4].right) / 2, ticAt[5], 1);
    struct stat st;
    ASSERT_EQ(stat(png.c_str(), &st), 0);
    EXPECT_GT(st.st_size, 2000);  // a real picture, not a blank one
}

TEST_F(Controls, ButtonsOfEachKind) {
    // Automatic radio buttons clear the others of their group only.
    static constexpr Win32ResControl radios[] = {
        {u"Button", 11, u"A", kChild | WS_GROUP | BS_AUTORADIOBUTTON, 0, 0, 0, 40, 10},
        {u"Button", 12, u"B", kChild | BS_AUTORADIOBUTTON, 0, 0, 12, 40, 10},
        {u"Button", 21, u"C", kChild | WS_GROUP | BS_AUTORADIOBUTTON, 0, 50, 0, 40, 10},
        {u"Button", 22, u"D", kChild | BS_CHECKBOX, 0, 50, 12, 40, 10},
        {u"Button", 23, u"E", kChild | BS_AUTO3STATE, 0, 50, 24, 40, 10},
    };
    // The tables are static because a constexpr table can hold the address of another one only if
    // that one has static storage.
    static constexpr Win32ResDialog dialog[] = {
        {200, 0, u"Kinds", WS_POPUP | WS_CAPTION, 0, 0, 0, 100, 40, nullptr, 0, radios, 5}};
    static constexpr Win32ResModule module = {dialog, 1, nullptr, 0, nullptr, 0};
    win32RegisterResources(&module);
    // 11 is checked and then cleared again by 12, while 21 starts a group of its own and keeps its
    // mark. The two clicks on 23 take it from 0 over 1 to 2. The dialog has no OK button, so the
    // last step ends it with 3.
    win32SimScriptDialog(
        200, {{Win32SimDialogStep::Click, 21, 0, u""},
              {Win32SimDialogStep::Click, 11, 0, u""},
              {Win32SimDialogStep::Click, 12, 0, u""},
              {Win32SimDialogStep::Click, 22, 0, u""},  // not automatic: stays clear
              {Win32SimDialogStep::Click, 23, 0, u""},
              {Win32SimDialogStep::Click, 23, 0, u""},
              {Win32SimDialogStep::Call, 0, 0, u"", [] { EndDialog(GetActiveWindow(), 3); }}});
    // The procedure answers FALSE to everything, so the marks are the work of the buttons alone.
    EXPECT_EQ(DialogBoxParamW(
                  nullptr, MAKEINTRESOURCEW(200), nullptr,
                  [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0),
              3);
    const Win32SimDialogState s = win32SimDialogClosed();
    EXPECT_EQ(s.control(11)->checked, BST_UNCHECKED);
    EXPECT_EQ(s.control(12)->checked, BST_CHECKED);
    EXPECT_EQ(s.control(21)->checked, BST_CHECKED);  // another group
    EXPECT_EQ(s.control(22)->checked, BST_UNCHECKED);
    EXPECT_EQ(s.control(23)->checked, BST_INDETERMINATE);
}

// The modal loop has to stop at WM_QUIT without swallowing it: the dialog answers IDCANCEL though
// nobody called EndDialog, and the message with its exit code 4 is still there for the caller's
// own loop.
TEST_F(Controls, AQuitEndsTheModalLoopAndStaysForTheOuterOne) {
    win32SimScriptDialog(102, {{Win32SimDialogStep::Call, 0, 0, u"", [] { PostQuitMessage(4); }}});
    EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCEW(102), nullptr, panelProc, 0), IDCANCEL);
    MSG m;
    ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, UINT{WM_QUIT});
    EXPECT_EQ(m.wParam, WPARAM{4});
    EXPECT_TRUE(win32SimTopLevelWindows().empty());
}

TEST_F(Controls, ModelessDialogAndItsKeys) {
    // Static, so that the lambda can use it without a capture and still convert to a dialog
    // procedure. It outlives the test, so it is cleared first.
    static std::vector<int> commands;
    commands.clear();
    HWND d = CreateDialogParamW(
        nullptr, MAKEINTRESOURCEW(102), nullptr,
        [](HWND, UINT m, WPARAM w, LPARAM) -> INT_PTR {
            if (m == WM_COMMAND) commands.push_back(LOWORD(w));
            return m == WM_INITDIALOG || m == WM_COMMAND;
        },
        0);
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(IsWindowVisible(d));  // the template has no WS_VISIBLE
    ShowWindow(d, SW_SHOW);
    HICON icon = LoadIconW(nullptr, IDI_APPLICATION);
    // WM_SETICON answers with the icon it replaces, and there was none.
    EXPECT_EQ(SendMessageW(d, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon)), 0);
    EXPECT_EQ(SendMessageW(d, WM_GETICON, ICON_BIG, 0), reinterpret_cast<LRESULT>(icon));
    // DM_GETDEFID puts a flag in the high word, so only the low word is compared.
    EXPECT_EQ(LOWORD(SendMessageW(d, DM_GETDEFID, 0, 0)), IDOK);
    SendMessageW(d, DM_SETDEFID, IDCANCEL, 0);
    EXPECT_EQ(LOWORD(SendMessageW(d, DM_GETDEFID, 0, 0)), IDCANCEL);
    // Naming another default also takes the default style away from the old button.
    EXPECT_EQ(GetWindowLongW(GetDlgItem(d, IDOK), GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON);
    // Put back, because the Enter key below must give IDOK.
    SendMessageW(d, DM_SETDEFID, IDOK, 0);
    // Enter is the default button, Escape is Cancel; other messages are dispatched.
    SetFocus(GetDlgItem(d, 1028));
    for (int vk : {VK_RETURN, VK_ESCAPE}) {
        win32SimKey(vk, true);
        win32SimKey(vk, false);
    }
    MSG m;
    // IsDialogMessageW gets each message first; one that it has handled must not be dispatched as
    // well.
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE))
        if (!IsDialogMessageW(d, &m)) DispatchMessageW(&m);
    EXPECT_EQ(commands, (std::vector<int>{IDOK, IDCANCEL}));
    EXPECT_TRUE(DestroyWindow(d));
}

TEST_F(Controls, DialogItemNumbers) {
    HWND d = CreateDialogParamW(
        nullptr, MAKEINTRESOURCEW(102), nullptr,
        [](HWND, UINT m, WPARAM, LPARAM) -> INT_PTR { return m == WM_INITDIALOG; }, 0);
    ASSERT_NE(d, nullptr);
    struct Case {
        std::u16string text;
        BOOL isSigned;
        UINT value;
        BOOL translated;
    };
    // The limits are met from both sides: 4294967295 is the largest UINT and one more fails, while
    // 2147483648 is one too many for a signed value and -2147483648 just fits. Blanks around a
    // number are allowed, a minus sign only when isSigned is set.
    const Case cases[] = {
        {u"42", FALSE, 42, TRUE},
        {u"  -17 ", TRUE, static_cast<UINT>(-17), TRUE},
        {u"-17", FALSE, 0, FALSE},
        {u"4294967295", FALSE, 4294967295u, TRUE},
        {u"4294967296", FALSE, 0, FALSE},
        {u"2147483648", TRUE, 0, FALSE},
        {u"-2147483648", TRUE, 0x80000000u, TRUE},
        {u"12x", FALSE, 0, FALSE},
        {u"", FALSE, 0, FALSE},
        {u"7" + std::u16string(80, u' ') + u"x", FALSE, 0, FALSE},  // the end counts, however far
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(SetDlgItemTextW(d, 1046, c.text.c_str()));
        // Neither TRUE nor FALSE, so the comparison fails if the call leaves the variable
        // untouched.
        BOOL translated = -1;
        EXPECT_EQ(GetDlgItemInt(d, 1046, &translated, c.isSigned), c.value) << c.text.size();
        EXPECT_EQ(translated, c.translated) << c.text.size();
    }
    ASSERT_TRUE(SetDlgItemInt(d, 1046, static_cast<UINT>(-5), TRUE));
    // The pointer for the success flag may be null.
    EXPECT_EQ(static_cast<int>(GetDlgItemInt(d, 1046, nullptr, TRUE)), -5);
    EXPECT_TRUE(DestroyWindow(d));
}

// The procedure answers TRUE to every message, those of the destruction included, and the font
// must still be freed. Its handle is fetched beforehand, as the button that knows it goes with the
// dialog.
TEST_F(Controls, TheDialogFontGoesWithTheDialogWhateverItsProcedureAnswers) {
    HWND d = CreateDialogParamW(
        nullptr, MAKEINTRESOURCEW(102), nullptr,
        [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return TRUE; }, 0);
    ASSERT_NE(d, nullptr);
    HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageW(GetDlgItem(d, IDOK), WM_GETFONT, 0, 0));
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(DestroyWindow(d));
    EXPECT_FALSE(DeleteObject(font));  // already deleted with the dialog
}

}  // namespace
