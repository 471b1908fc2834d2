/*
 * Registers small tables of strings, icons and dialogs and checks what the Windows calls find in
 * them for different user languages. The fixture resets the desktop and registers the main table
 * before each test, and resets the language afterwards. Tables stay registered for the life of the
 * process, so the test without a table depends on running before the others. The dialog tests use
 * procedures that end the dialog themselves or a scripted click, then look at the result, at
 * statics or at what the simulation recorded.
 */
#include <windows.h>
#include <commctrl.h>
#include <win32_resource.h>
#include <win32_sim.h>

#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

namespace {

// The low ten bits are the primary language: 0x0409 and 0x0809 share 0x09, and 0x0407 and 0x0807
// share 0x07. The fallback cases below rest on these pairs.
constexpr LANGID kJapanese = 0x0411, kEnglishUs = 0x0409, kEnglishUk = 0x0809, kGerman = 0x0407,
                 kGermanSwiss = 0x0807, kFrench = 0x040C, kNeutral = 0x0000;

// String 1: Japanese and US English. 2: UK English and neutral. 3: French only.
// 4: German. 5: empty.
constexpr Win32ResString kStrings[] = {
    {kJapanese, 1, u"\u8a2d\u5b9a"},
    {kEnglishUs, 1, u"Settings"},
    {kEnglishUk, 2, u"Colour"},
    {kNeutral, 2, u"Neutral"},
    {kFrench, 3, u"R\u00e9glages"},
    {kGerman, 4, u"Einstellungen"},
    {kEnglishUs, 5, u""},
};

constexpr uint32_t kRed = 0xFFFF0000, kClear = 0x00000000;
constexpr uint32_t kIconPixels[4] = {kRed, kRed, kClear, kRed};  // 2 x 2, one clear corner
constexpr Win32ResIcon kIcons[] = {{128, kNeutral, 2, 2, kIconPixels}};

// One control here against three in the English version, so the control count also tells which
// template was used.
constexpr Win32ResControl kJapaneseControls[] = {
    {u"Button", 1, u"OK", WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON, 0, 10, 10, 40, 14}};
constexpr Win32ResControl kEnglishControls[] = {
    {u"Button", 1, u"OK", WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON, 0, 10, 10, 40, 14},
    {u"Button", 1028, u"Use &smaller buffer", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX,
     0, 10, 30, 80, 10},
    {u"Button", 1000, u"Light load", WS_CHILD | WS_DISABLED | BS_AUTOCHECKBOX, 0, 10, 42, 80, 10}};
// The only control is a trackbar, whose window class does not exist until the common controls are
// set up.
constexpr Win32ResControl kSliderControls[] = {
    {u"msctls_trackbar32", 1013, u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 4, 4, 100, 15}};
constexpr DWORD kDialogStyle = DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU;
// The last number of each entry is the length of its control array and must follow it. Dialog 136
// has a 16 point font where the others have 8, which the test of dialog units relies on.
constexpr Win32ResDialog kDialogs[] = {
    {102, kJapanese, u"\u30c9\u30e9\u30a4\u30d0\u8a2d\u5b9a", kDialogStyle, 0, 0, 0, 200, 100,
     u"MS Shell Dlg", 8, kJapaneseControls, 1},
    {102, kEnglishUs, u"Driver Settings", kDialogStyle, 0, 0, 0, 200, 100, u"MS Shell Dlg", 8,
     kEnglishControls, 3},
    {136, kEnglishUs, u"Large", kDialogStyle, 0, 0, 0, 100, 50, u"MS Shell Dlg", 16,
     kJapaneseControls, 1},
    {140, kEnglishUs, u"Slider", kDialogStyle, 0, 0, 0, 120, 30, u"MS Shell Dlg", 8,
     kSliderControls, 1},
};
// The counts are written by hand, so an entry added to one of the arrays is not found until its
// count here is raised.
constexpr Win32ResModule kModule = {kDialogs, 4, kStrings, 7, kIcons, 1};

// A later table replaces string 1 only.
constexpr Win32ResString kOverride[] = {{kGerman, 1, u"Einstellungen (Test)"}};
// Without dialogs or icons of its own, this module is passed over in those lookups and the older
// one answers.
constexpr Win32ResModule kOverrideModule = {nullptr, 0, kOverride, 1, nullptr, 0};

HMODULE program() { return GetModuleHandleW(nullptr); }

// The buffer has at least one element even for max 0 or less. The string is cut by the returned
// count and not at a terminator, so a wrong count shows up as a wrong string.
std::u16string load(UINT id, int max = 64) {
    std::vector<WCHAR> buffer(max > 0 ? max : 1, u'#');
    const int n = LoadStringW(program(), id, buffer.data(), max);
    return std::u16string(buffer.data(), n > 0 ? n : 0);
}

class Resources : public testing::Test {
protected:
    void SetUp() override {
        win32SimResetDesktop();
        // Registering again brings this table back to the front, so an override added by an
        // earlier test no longer hides its entries.
        win32RegisterResources(&kModule);
    }
    void TearDown() override { win32SimSetUserDefaultLCID(0); }
};

// Needs a process in which no table has been registered yet, since there is no way to remove one.
// The suite is defined ahead of the fixture's tests for that order. A failed load must also empty
// the buffer, so the x has to be gone.
TEST(ResourcesUnregistered, NothingIsFoundWithoutATable) {
    EXPECT_EQ(DialogBoxParamW(
                  GetModuleHandleW(nullptr), MAKEINTRESOURCEW(102), nullptr,
                  [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0),
              -1);
    EXPECT_EQ(GetLastError(), DWORD{ERROR_RESOURCE_NAME_NOT_FOUND});
    WCHAR text[8] = u"x";
    EXPECT_EQ(LoadStringW(nullptr, 1, text, 8), 0);
    EXPECT_EQ(text[0], 0);
    EXPECT_EQ(GetLastError(), DWORD{ERROR_RESOURCE_NAME_NOT_FOUND});
}

TEST_F(Resources, StringsFollowTheUserInterfaceLanguage) {
    const struct {
        LCID lcid;
        UINT id;
        const char16_t* want;
    } cases[] = {
        {kJapanese, 1, u"\u8a2d\u5b9a"},      // exact
        {kEnglishUs, 1, u"Settings"},         // exact
        {kEnglishUk, 1, u"Settings"},         // the same primary language
        {kGerman, 1, u"Settings"},            // no German, no neutral: US English
        {kEnglishUs, 2, u"Colour"},           // primary language before neutral
        {kJapanese, 2, u"Neutral"},           // neutral before US English
        {kJapanese, 3, u"R\u00e9glages"},     // nothing else: the first entry
        {kGermanSwiss, 4, u"Einstellungen"},  // Swiss German finds German
        {kEnglishUs, 5, u""},                 // an empty string loads as nothing
        {kEnglishUs, 6, u""},                 // no such string
    };
    for (const auto& c : cases) {
        // Names the language and the id in any failure, as all the cases share the same two
        // checks.
        SCOPED_TRACE(testing::Message() << std::hex << c.lcid << " " << c.id);
        win32SimSetUserDefaultLCID(c.lcid);
        EXPECT_EQ(GetUserDefaultUILanguage(), LANGIDFROMLCID(c.lcid));
        EXPECT_EQ(load(c.id), c.want);
    }
    // A table registered later answers first, for the ids it has.
    win32RegisterResources(&kOverrideModule);
    win32SimSetUserDefaultLCID(kEnglishUs);
    // The override has only a German text, yet an English user gets it: the newest table with the
    // id decides alone and falls back to its first entry. String 2 is not in it, so the older
    // table is asked.
    EXPECT_EQ(load(1), u"Einstellungen (Test)");
    EXPECT_EQ(load(2), u"Colour");
}

TEST_F(Resources, LoadStringBuffers) {
    win32SimSetUserDefaultLCID(kEnglishUs);
    EXPECT_EQ(load(1, 4), u"Set");  // cut to the buffer, terminated
    WCHAR one[1] = {u'#'};
    // There is room for the terminator only, so no character is copied and 0 is returned although
    // the string exists.
    EXPECT_EQ(LoadStringW(program(), 1, one, 1), 0);
    EXPECT_EQ(one[0], 0);
    // max 0: a read-only pointer to the text itself, and its length.
    LPCWSTR text = nullptr;
    // With max 0 the buffer argument is the address of the pointer to fill in, hence the cast. The
    // text is not copied, and the result is its full length of 8.
    EXPECT_EQ(LoadStringW(program(), 1, reinterpret_cast<LPWSTR>(&text), 0), 8);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::u16string(text, 8), u"Settings");
    // Errors: no buffer, a negative size, a module that is not the program.
    EXPECT_EQ(LoadStringW(program(), 1, nullptr, 10), 0);
    EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_PARAMETER});
    WCHAR buffer[16] = u"untouched";
    EXPECT_EQ(LoadStringW(program(), 1, buffer, -1), 0);
    EXPECT_EQ(std::u16string(buffer), u"untouched");
    // A foreign module still leaves an empty string in the buffer, whereas the negative size above
    // leaves the buffer alone.
    EXPECT_EQ(LoadStringW(reinterpret_cast<HINSTANCE>(0x12340000), 1, buffer, 16), 0);
    EXPECT_EQ(buffer[0], 0);
}

TEST_F(Resources, IconsLoadDrawAndDestroy) {
    HICON shared = LoadIconW(program(), MAKEINTRESOURCEW(128));
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(LoadIconW(program(), MAKEINTRESOURCEW(128)), shared);  // one shared icon
    EXPECT_EQ(LoadIconW(program(), u"#128"), shared);
    EXPECT_EQ(LoadIconW(program(), MAKEINTRESOURCEW(129)), nullptr);
    EXPECT_EQ(GetLastError(), DWORD{ERROR_RESOURCE_NAME_NOT_FOUND});
    EXPECT_EQ(LoadIconW(nullptr, IDI_APPLICATION), reinterpret_cast<HICON>(IDI_APPLICATION));
    EXPECT_EQ(LoadIconW(nullptr, MAKEINTRESOURCEW(128)), nullptr);  // a null module is the system's

    HICON big = static_cast<HICON>(
        LoadImageW(program(), MAKEINTRESOURCEW(128), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE));
    // Neither load asks for LR_SHARED, so each handle is separate and has to be destroyed by
    // itself.
    HICON small =
        static_cast<HICON>(LoadImageW(program(), MAKEINTRESOURCEW(128), IMAGE_ICON, 16, 16, 0));
    ASSERT_TRUE(big && small);
    EXPECT_NE(big, small);
    EXPECT_EQ(LoadImageW(program(), MAKEINTRESOURCEW(128), IMAGE_BITMAP, 0, 0, 0), nullptr);
    // A size far beyond any screen is an error, not a picture of billions of pixels.
    EXPECT_EQ(LoadImageW(program(), MAKEINTRESOURCEW(128), IMAGE_ICON, 70000, 70000, 0), nullptr);
    EXPECT_EQ(GetLastError(), DWORD{ERROR_NOT_ENOUGH_MEMORY});

    // DrawIcon draws at the system icon size (32), blending by alpha: the clear corner
    // (bottom left of the 2 x 2 picture) leaves what was there.
    BITMAPINFO info = {};
    // The negative height makes the bitmap top-down, so the pixel at column x and row y is bits[y
    // * 40 + x].
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), 40, -40, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    uint32_t* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP dib =
        CreateDIBSection(dc, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
    ASSERT_NE(dib, nullptr);
    SelectObject(dc, dib);
    std::fill(bits, bits + 40 * 40, 0x00112233u);
    // The icon covers 4 to 35 both ways. Its last row, 31, reads row 31 * 16 / 32 = 15 of the 16 x
    // 16 picture, which was made from row 15 * 2 / 16 = 1 of the table's picture, whose left pixel
    // is clear.
    EXPECT_TRUE(DrawIcon(dc, 4, 4, small));
    EXPECT_EQ(bits[4 * 40 + 4] & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(bits[35 * 40 + 35] & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(bits[35 * 40 + 4] & 0xFFFFFF, 0x112233u);   // the clear quarter
    EXPECT_EQ(bits[36 * 40 + 36] & 0xFFFFFF, 0x112233u);  // outside 32 x 32
    EXPECT_FALSE(DrawIcon(dc, 0, 0, reinterpret_cast<HICON>(0x4444)));

    EXPECT_TRUE(DestroyIcon(small));
    EXPECT_FALSE(DestroyIcon(small));  // gone
    EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_CURSOR_HANDLE});
    EXPECT_TRUE(DestroyIcon(shared));  // shared icons stay usable
    EXPECT_TRUE(DrawIcon(dc, 0, 0, shared));
    EXPECT_TRUE(DestroyIcon(big));
    // The DC goes first, because a bitmap cannot be deleted while it is selected into one.
    DeleteDC(dc);
    DeleteObject(dib);
}

// Ends the dialog during its initialisation, so DialogBoxParamW returns without waiting for input.
// The 7 sets a normal end apart from the -1 of a dialog that could not be made.
INT_PTR CALLBACK endAtOnce(HWND dialog, UINT message, WPARAM, LPARAM) {
    if (message == WM_INITDIALOG) EndDialog(dialog, 7);
    return message == WM_INITDIALOG;
}

TEST_F(Resources, DialogsComeFromTheTablesInTheUserLanguage) {
    win32SimSetUserDefaultLCID(kJapanese);
    EXPECT_EQ(DialogBoxParamW(program(), MAKEINTRESOURCEW(102), nullptr, endAtOnce, 0), 7);
    // The dialog has already ended, so its caption and controls are read from the state the
    // simulation kept.
    Win32SimDialogState opened = win32SimDialogClosed();
    EXPECT_EQ(opened.caption, u"\u30c9\u30e9\u30a4\u30d0\u8a2d\u5b9a");
    EXPECT_EQ(opened.controls.size(), 1u);

    win32SimSetUserDefaultLCID(kFrench);  // no French: US English
    EXPECT_EQ(DialogBoxParamW(program(), MAKEINTRESOURCEW(102), nullptr, endAtOnce, 0), 7);
    opened = win32SimDialogClosed();
    EXPECT_EQ(opened.caption, u"Driver Settings");
    ASSERT_EQ(opened.controls.size(), 3u);
    // Each control as its template line made it, with the complete style.
    const Win32SimDialogControl* light = opened.control(1000);
    ASSERT_NE(light, nullptr);
    // The mask takes in WS_VISIBLE to show that a control whose template leaves it out is not made
    // visible on the way.
    EXPECT_EQ(light->style & (WS_VISIBLE | WS_DISABLED | BS_TYPEMASK),
              DWORD{WS_DISABLED | BS_AUTOCHECKBOX});
    EXPECT_EQ(opened.control(1028)->style & (WS_VISIBLE | WS_TABSTOP),
              DWORD{WS_VISIBLE | WS_TABSTOP});

    // The fallback templates are gone once a table is registered.
    EXPECT_EQ(DialogBoxParamW(program(), MAKEINTRESOURCEW(103), nullptr, endAtOnce, 0), -1);
    EXPECT_EQ(GetLastError(), DWORD{ERROR_RESOURCE_NAME_NOT_FOUND});
    // The id exists in the tables, so this failure comes from the module handle alone.
    EXPECT_EQ(DialogBoxParamW(reinterpret_cast<HINSTANCE>(0x12340000), MAKEINTRESOURCEW(102),
                              nullptr, endAtOnce, 0),
              -1);
}

TEST_F(Resources, ADialogEndedWhileInitialisingIsNotTheOneOpened) {
    // The outer dialog opens another from its initialisation and ends there, unseen.
    win32SimScriptDialog(136, {{Win32SimDialogStep::Click, IDOK, 0, u""}});
    DialogBoxParamW(
        program(), MAKEINTRESOURCEW(102), nullptr,
        [](HWND d, UINT m, WPARAM, LPARAM) -> INT_PTR {
            if (m != WM_INITDIALOG) return FALSE;
            DialogBoxParamW(
                GetModuleHandleW(nullptr), MAKEINTRESOURCEW(136), d,
                [](HWND inner, UINT im, WPARAM w, LPARAM) -> INT_PTR {
                    if (im == WM_COMMAND && LOWORD(w) == IDOK) EndDialog(inner, IDOK);
                    return im == WM_COMMAND;
                },
                0);
            // Reached only after the inner dialog has closed, so the outer one is the last to
            // close without ever having been shown.
            EndDialog(d, IDCANCEL);
            return TRUE;
        },
        0);
    // Opened and closed are recorded separately: 102 ended during its initialisation, so 136
    // remains the last one opened.
    EXPECT_EQ(win32SimDialogOpened().templateId, 136);
    EXPECT_EQ(win32SimDialogClosed().templateId, 102);
}

TEST_F(Resources, DialogProcedureResultsAndTheEnd) {
    // A lambda used as a dialog procedure cannot capture, so results leave it through statics.
    // They are set again at the start so that a repeated run does not see old values.
    static LRESULT dragIcon;
    static int destroyed;
    dragIcon = 0;
    destroyed = 0;
    DialogBoxParamW(
        program(), MAKEINTRESOURCEW(102), nullptr,
        [](HWND d, UINT m, WPARAM, LPARAM) -> INT_PTR {
            // For most messages a dialog procedure's result only says whether it handled them, but
            // for this one it is the answer itself and must reach SendMessageW unchanged.
            if (m == WM_QUERYDRAGICON) return 0x1234;  // a value, not a yes
            // Counted before the filter below returns. Ending the dialog from its own
            // initialisation must still destroy it exactly once.
            if (m == WM_DESTROY) ++destroyed;
            if (m != WM_INITDIALOG) return FALSE;
            dragIcon = SendMessageW(d, WM_QUERYDRAGICON, 0, 0);
            EndDialog(d, IDOK);
            return TRUE;
        },
        0);
    EXPECT_EQ(dragIcon, 0x1234);
    EXPECT_EQ(destroyed, 1);
}

TEST_F(Resources, DialogUnitsFollowTheTemplateFont) {
    // "MS Shell Dlg" 8: 6 x 13 base units; at 16 points twice that.
    static RECT client8, client16, button16;
    DialogBoxParamW(
        program(), MAKEINTRESOURCEW(102), nullptr,
        [](HWND d, UINT m, WPARAM, LPARAM) -> INT_PTR {
            if (m != WM_INITDIALOG) return FALSE;
            GetClientRect(d, &client8);
            EndDialog(d, 1);
            return TRUE;
        },
        0);
    DialogBoxParamW(
        program(), MAKEINTRESOURCEW(136), nullptr,
        [](HWND d, UINT m, WPARAM, LPARAM) -> INT_PTR {
            if (m != WM_INITDIALOG) return FALSE;
            GetClientRect(d, &client16);
            GetClientRect(GetDlgItem(d, IDOK), &button16);
            // At 16 points the base units are 12 x 26, so left becomes 10 * 12 / 4 = 30 and bottom
            // 24 * 26 / 8 = 78.
            RECT r = {10, 10, 50, 24};
            MapDialogRect(d, &r);
            EXPECT_EQ(r.left, 30);
            EXPECT_EQ(r.bottom, 78);
            EndDialog(d, 1);
            return TRUE;
        },
        0);
    // A horizontal unit is a quarter of the base width and a vertical one an eighth of the base
    // height. The division drops the remainder: 100 * 13 / 8 is 162 and 14 * 26 / 8 is 45.
    EXPECT_EQ(client8.right, 200 * 6 / 4);
    EXPECT_EQ(client8.bottom, 100 * 13 / 8);
    EXPECT_EQ(client16.right, 100 * 12 / 4);
    EXPECT_EQ(client16.bottom, 50 * 26 / 8);
    EXPECT_EQ(button16.right, 40 * 12 / 4);
    EXPECT_EQ(button16.bottom, 14 * 26 / 8);
}

TEST_F(Resources, TrackbarsNeedTheCommonControls) {
    // As on the platform: the class is there only once the common controls are asked for.
    EXPECT_EQ(DialogBoxParamW(program(), MAKEINTRESOURCEW(140), nullptr, endAtOnce, 0), -1);
    EXPECT_EQ(GetLastError(), DWORD{ERROR_CANNOT_FIND_WND_CLASS});
    EXPECT_TRUE(win32SimTopLevelWindows().empty());  // nothing left behind
    // A structure size that does not match is refused, so this call must fail before the correct
    // one is tried.
    INITCOMMONCONTROLSEX bad = {sizeof(INITCOMMONCONTROLSEX) + 1, ICC_WIN95_CLASSES};
    EXPECT_FALSE(InitCommonControlsEx(&bad));
    INITCOMMONCONTROLSEX icc = {sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES};
    EXPECT_TRUE(InitCommonControlsEx(&icc));
    EXPECT_EQ(DialogBoxParamW(program(), MAKEINTRESOURCEW(140), nullptr, endAtOnce, 0), 7);
}

}  // namespace
