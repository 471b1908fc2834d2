/*
 * Exercises rcCompile by feeding it resource scripts as strings and comparing the resulting
 * dialogs, controls, strings and dependencies, or the text of the RcError it throws. The tests
 * other than the last go through the Compiler helper, which stands in for the file system: a
 * script and its headers sit in a map, and a reader callback hands them out. Headers must
 * therefore be put in the map before a compile, and defines set before it too. Style values are
 * written as the full merged bit patterns, so a changed default shows up as a failed number. The
 * last test reads the editor's real script from disk and pins its dialogs field by field.
 */
#include "model.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Scripts and their headers live in memory; the script is "dir/main.rc".
struct Compiler {
    // Keyed by the path the compiler asks for, directory included, so a header beside the script
    // is "dir/resource.h". Entries survive between compiles, which lets one Compiler build several
    // scripts against the same headers.
    std::map<std::string, std::string> files;
    // Each entry is a bare name or "NAME=value". The list is copied into the options on each
    // compile, so a change takes effect at the next call.
    std::vector<std::string> defines;

    // Stores the script over the previous one and compiles it; headers already in the map stay. An
    // RcError passes through to the caller, which in a test expecting success makes that test
    // fail.
    RcScript compile(const std::string& script) {
        files["dir/main.rc"] = script;
        RcOptions o;
        o.defines = defines;
        // Searched when a quoted include is not beside the including file: "more.h" asked for from
        // dir/resource.h is found as inc/more.h.
        o.includeDirs = {"inc"};
        // Capturing this is enough because the options live just for this call, and so does the
        // reader's use of the map.
        o.readFile = [this](const std::string& path, std::string* out) {
            auto it = files.find(path);
            // False means the file cannot be opened, which the compiler turns into "cannot open
            // include file" for a quoted include; out is left untouched.
            if (it == files.end()) return false;
            *out = it->second;
            return true;
        };
        return rcCompile("dir/main.rc", o);
    }
    // Compiles for the message alone. A script that is wrongly accepted yields "no error", which
    // matches none of the expected texts, so the check fails and prints it. Exceptions other than
    // RcError are not caught and fail the test by themselves.
    std::string error(const std::string& script) {
        try {
            compile(script);
        } catch (const RcError& e) {
            return e.what();
        }
        return "no error";
    }
};

// The line breaks give the control statement a line of its own, the third, with the dialog's
// header and BEGIN above it.
std::string dialogAround(const std::string& control) {
    return "1 DIALOGEX 0, 0, 100, 50\nBEGIN\n  " + control + "\nEND\n";
}

// One statement and the control it must produce. Rows are filled by position, so the order of the
// members here is the order of the values in the table.
struct ControlCase {
    const char* statement;
    // The expected spelling is the canonical one: the row that writes the class as an unquoted,
    // lower-case button still expects "Button".
    std::u16string className;
    int id;
    // An icon named by number has its number stored as text with a hash, so ICON 105 gives "#105",
    // while ICON "APP" keeps the name.
    std::u16string text;
    // The style is the statement's default with the written flags added and the NOT flags removed.
    // CTEXT starts at 0x50020001 (child, visible, WS_GROUP, centred); SS_NOPREFIX adds 0x80 and
    // NOT WS_GROUP takes away 0x20000, leaving 0x50000081.
    uint32_t style, exStyle;
    int16_t x, y, cx, cy;
};

TEST(RcCompile, ControlStatementsGetThePlatformStyles) {
    // EDITTEXT shows both directions of the merge: its default 0x50810000 holds WS_BORDER and
    // WS_TABSTOP; NOT WS_BORDER clears 0x800000 and ES_NUMBER adds 0x2000, giving 0x50012000. An
    // ICON without a size gets 0 by 0. The 77 after the extended style in one PUSHBUTTON row must
    // be accepted, though its value is not compared.
    const ControlCase cases[] = {
        {"LTEXT \"Name:\", IDC_STATIC, 1, 2, 3, 4", u"Static", -1, u"Name:", 0x50020000, 0, 1, 2, 3,
         4},
        {"RTEXT \"r\", 5, 1, 2, 3, 4", u"Static", 5, u"r", 0x50020002, 0, 1, 2, 3, 4},
        {"CTEXT \"c\", 5, 1, 2, 3, 4, SS_NOPREFIX | NOT WS_GROUP", u"Static", 5, u"c", 0x50000081,
         0, 1, 2, 3, 4},
        {"PUSHBUTTON \"P\", 6, 1, 2, 3, 4", u"Button", 6, u"P", 0x50010000, 0, 1, 2, 3, 4},
        {"DEFPUSHBUTTON \"OK\", IDOK, 1, 2, 3, 4", u"Button", 1, u"OK", 0x50010001, 0, 1, 2, 3, 4},
        {"GROUPBOX \"G\", IDC_STATIC, 1, 2, 3, 4", u"Button", -1, u"G", 0x50000007, 0, 1, 2, 3, 4},
        {"CHECKBOX \"C\", 7, 1, 2, 3, 4", u"Button", 7, u"C", 0x50010002, 0, 1, 2, 3, 4},
        {"AUTOCHECKBOX \"C\", 7, 1, 2, 3, 4", u"Button", 7, u"C", 0x50010003, 0, 1, 2, 3, 4},
        {"RADIOBUTTON \"R\", 8, 1, 2, 3, 4", u"Button", 8, u"R", 0x50000004, 0, 1, 2, 3, 4},
        {"AUTORADIOBUTTON \"R\", 8, 1, 2, 3, 4, WS_GROUP | WS_TABSTOP", u"Button", 8, u"R",
         0x50030009, 0, 1, 2, 3, 4},
        {"EDITTEXT 9, 1, 2, 3, 4, ES_MULTILINE | ES_AUTOHSCROLL", u"Edit", 9, u"", 0x50810084, 0, 1,
         2, 3, 4},
        {"EDITTEXT 9, 1, 2, 3, 4, NOT WS_BORDER | ES_NUMBER", u"Edit", 9, u"", 0x50012000, 0, 1, 2,
         3, 4},
        {"COMBOBOX 10, 1, 2, 3, 4, CBS_DROPDOWNLIST | WS_VSCROLL", u"ComboBox", 10, u"", 0x50210003,
         0, 1, 2, 3, 4},
        {"ICON 105, 11, 5, 6", u"Static", 11, u"#105", 0x50000003, 0, 5, 6, 0, 0},
        {"ICON \"APP\", 11, 5, 6, 20, 20, SS_CENTERIMAGE", u"Static", 11, u"APP", 0x50000203, 0, 5,
         6, 20, 20},
        {"CONTROL \"\", 12, \"msctls_trackbar32\", TBS_AUTOTICKS | WS_TABSTOP, 1, 2, 3, 4",
         u"msctls_trackbar32", 12, u"", 0x50010001, 0, 1, 2, 3, 4},
        {"CONTROL \"x\", 13, button, BS_AUTORADIOBUTTON, 1, 2, 3, 4, WS_EX_STATICEDGE", u"Button",
         13, u"x", 0x50000009, 0x20000, 1, 2, 3, 4},
        {"CONTROL \"h\", 14, \"Static\", SS_LEFT | NOT WS_VISIBLE, 1, 2, 3, 4", u"Static", 14, u"h",
         0x40000000, 0, 1, 2, 3, 4},
        {"PUSHBUTTON \"P\", 15, 1, 2, 3, 4, WS_DISABLED, WS_EX_CLIENTEDGE, 77", u"Button", 15, u"P",
         0x58010000, 0x200, 1, 2, 3, 4},
        // Coordinates are expressions, any case of keyword is a keyword.
        {"pushbutton \"P\", 0x10, (2+3)*2, -1, 100/4, 1 << 3", u"Button", 16, u"P", 0x50010000, 0,
         10, -1, 25, 8},
    };
    for (const ControlCase& c : cases) {
        SCOPED_TRACE(c.statement);
        // A fresh compiler for each row keeps a row from depending on the ones before it.
        Compiler rc;
        const RcScript s = rc.compile(dialogAround(c.statement));
        // The two size checks must be ASSERTs because the lines after them index element 0. A
        // failure here leaves the whole test, so the remaining rows are not tried.
        ASSERT_EQ(s.dialogs.size(), 1u);
        ASSERT_EQ(s.dialogs[0].controls.size(), 1u);
        const RcControl& got = s.dialogs[0].controls[0];
        EXPECT_EQ(got.className, c.className);
        EXPECT_EQ(got.id, c.id);
        EXPECT_EQ(got.text, c.text);
        EXPECT_EQ(got.style, c.style);
        EXPECT_EQ(got.exStyle, c.exStyle);
        // Putting the four numbers in one vector makes a failure print the whole rectangle. The
        // outer parentheses are needed, or the commas in the braces would split the macro's
        // arguments.
        EXPECT_EQ((std::vector<int>{got.x, got.y, got.cx, got.cy}),
                  (std::vector<int>{c.x, c.y, c.cx, c.cy}));
    }
}

TEST(RcCompile, DialogStatementsAndTheFrameTheCompilerForms) {
    Compiler rc;
    // Three dialogs in one script, so the second and third also show that font, caption and style
    // do not leak from the dialog before. The first uses braces in place of BEGIN and END.
    const RcScript s = rc.compile(
        "101 DIALOGEX 10, 20, 142, 52\n"
        "STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU\n"
        "EXSTYLE WS_EX_TOOLWINDOW\n"
        "CAPTION \"Title\"\n"
        "FONT 8, \"MS Shell Dlg\", 400, 0, 0x1\n"
        "{\n  DEFPUSHBUTTON \"OK\", IDOK, 36, 36, 50, 14\n  PUSHBUTTON \"Cancel\", IDCANCEL, 90, "
        "36, 50, 14\n}\n"
        // No STYLE: the default frame; CAPTION adds the caption bar. No FONT: no DS_SETFONT.
        "102 DIALOG DISCARDABLE 0, 0, 50, 20\nCAPTION \"Plain\"\nBEGIN\nEND\n"
        "103 DIALOG 0, 0, 50, 20\nSTYLE WS_CHILD\nBEGIN\nEND\n");
    ASSERT_EQ(s.dialogs.size(), 3u);
    const RcDialog& d = s.dialogs[0];
    EXPECT_EQ(d.id, 101);
    EXPECT_EQ(d.caption, u"Title");
    // WS_POPUP 0x80000000, WS_CAPTION 0xC00000, WS_SYSMENU 0x80000 and DS_MODALFRAME 0x80 come
    // from the script, and the last 0x40 from the FONT statement.
    EXPECT_EQ(d.style, 0x80C800C0u);  // DS_SETFONT added for FONT
    EXPECT_EQ(d.exStyle, 0x80u);
    EXPECT_EQ((std::vector<int>{d.x, d.y, d.cx, d.cy}), (std::vector<int>{10, 20, 142, 52}));
    EXPECT_TRUE(d.hasFont);
    EXPECT_EQ(d.fontFace, u"MS Shell Dlg");
    EXPECT_EQ(d.fontSize, 8);
    ASSERT_EQ(d.controls.size(), 2u);
    EXPECT_EQ(d.controls[1].text, u"Cancel");
    // WS_POPUP 0x80000000 and WS_SYSMENU 0x80000 come from the default frame, and CAPTION brings
    // in WS_CAPTION, 0xC00000.
    EXPECT_EQ(s.dialogs[1].style, 0x80C80000u);
    EXPECT_FALSE(s.dialogs[1].hasFont);
    // A STYLE statement replaces the default frame instead of adding to it, so WS_CHILD stands
    // alone here without WS_POPUP or WS_SYSMENU.
    EXPECT_EQ(s.dialogs[2].style, 0x40000000u);
    EXPECT_EQ(s.dialogs[2].caption, u"");
}

TEST(RcCompile, HeadersDefinesAndConditionalBuilds) {
    Compiler rc;
    // The C declaration and the comment with a stray # must pass without producing a resource or
    // an error. IDC_NEVER sits behind an undefined symbol, so the script's #elif on it must come
    // out false.
    rc.files["dir/resource.h"] =
        "// ids\n#pragma once\n#define IDD_MAIN 101\n#define IDC_HEX 0x3E9\n#define IDC_PAREN "
        "(1000 + 2)\n"
        "#define IDC_SUM IDC_HEX+2\n#include \"more.h\"\n#ifdef APSTUDIO_INVOKED\n#define "
        "IDC_NEVER 1\n#endif\n"
        "int notAResource(void); /* ignored # here */\n";
    // The trailing comment must not become part of the macro, or IDS_MORE would not read as 7.
    rc.files["inc/more.h"] = "#define IDS_MORE 7 // found on the include path\n";
    // afxres.h and windows.h are not in the map, yet the script must compile. The #error sits in
    // an #if 0 block, so it must be passed over in both builds.
    const std::string script =
        "#include \"resource.h\"\n#include \"afxres.h\"\n#include <windows.h>\n#pragma "
        "code_page(65001)\n"
        "#define WIDE 60\n"
        "IDD_MAIN DIALOG 0, 0, WIDE, 20\nBEGIN\n"
        "  LTEXT \"a\", IDC_HEX, 0, 0, 1, 1\n  LTEXT \"b\", IDC_PAREN, 0, 0, 1, 1\n  LTEXT \"c\", "
        "IDC_SUM, 0, 0, 1, 1\n"
        "#if defined(KXDP_BUILD_1127) && LEVEL > 1\n  LTEXT \"1127\", 1127, 0, 0, 1, 1\n"
        "#elif defined IDC_NEVER\n  LTEXT \"never\", 1, 0, 0, 1, 1\n"
        "#else\n  LTEXT \"1103\", 1103, 0, 0, 1, 1\n#endif\n"
        "#ifndef KXDP_BUILD_1127\n#if 0\n#error nested inactive blocks stay quiet\n#else\n  LTEXT "
        "\"plain\", 2, 0,0,1,1\n"
        "#endif\n#endif\nEND\nSTRINGTABLE BEGIN IDS_MORE \"more\" END\n";
    const RcScript plain = rc.compile(script);
    ASSERT_EQ(plain.dialogs.size(), 1u);
    const auto& c = plain.dialogs[0].controls;
    // Three controls stand outside the conditionals. Without defines the #else branch adds 1103,
    // and the #ifndef block adds the one with id 2 from its inner #else.
    ASSERT_EQ(c.size(), 5u);
    EXPECT_EQ(plain.dialogs[0].id, 101);
    EXPECT_EQ(plain.dialogs[0].cx, 60);
    // IDC_HEX is 0x3E9, or 1001, and IDC_SUM expands to 0x3E9+2, or 1003. The order also shows
    // that controls keep their place in the script.
    EXPECT_EQ((std::vector<int>{c[0].id, c[1].id, c[2].id, c[3].id, c[4].id}),
              (std::vector<int>{1001, 1002, 1003, 1103, 2}));
    EXPECT_EQ(plain.strings.at(0).id, 7u);
    // Lists the headers read through the map, the nested one after the one that includes it. The
    // script itself and the two system headers are not listed.
    EXPECT_EQ(plain.dependencies, (std::vector<std::string>{"dir/resource.h", "inc/more.h"}));

    // The platform's constants can be taken back and given again.
    EXPECT_EQ(rc.compile("#undef IDOK\n#ifdef IDOK\n#error still\n#endif\n#define IDOK "
                         "9\nSTRINGTABLE BEGIN IDOK \"x\" END")
                  .strings.at(0)
                  .id,
              9u);

    // Both are needed for the first branch, which tests that the build symbol is defined and that
    // LEVEL is above 1.
    rc.defines = {"KXDP_BUILD_1127", "LEVEL=2"};
    const RcScript other = rc.compile(script);
    // The three fixed controls plus 1127. The #ifndef block is now inactive as a whole, so the
    // #else nested in it must not switch its control back on.
    ASSERT_EQ(other.dialogs[0].controls.size(), 4u);
    EXPECT_EQ(other.dialogs[0].controls[3].id, 1127);
}

TEST(RcCompile, StringTablesEscapesAndLanguages) {
    Compiler rc;
    // The backslashes are doubled for C++, so the compiler sees \t, \x41 and the like. In the
    // first entry a doubled quote stands for one quote, and the closing run of three is one such
    // pair plus the end of the string. A comma after the id is optional, as entry 2 shows. String
    // 1 appears three times without clashing because the language differs each time.
    const RcScript s = rc.compile(
        "STRINGTABLE\nBEGIN\n"
        "  1, \"tab\\there\\nnew \\\\ \\\"q\\\" \"\"dq\"\"\"\n"
        "  2 \"hex \\x41\\x7e octal \\101\"\n"
        "  3, L\"wide \\x263A\"\n"
        "  4, \"\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88 \xF0\x9F\x8E\xB9\"\n"
        "  5, \"\"\n"
        "END\n"
        "LANGUAGE LANG_JAPANESE, SUBLANG_DEFAULT\n"
        "STRINGTABLE BEGIN 1, \"ja\" END\n"
        "STRINGTABLE LANGUAGE LANG_GERMAN, SUBLANG_GERMAN BEGIN 1, \"de\" END\n"
        "STRINGTABLE BEGIN 2, \"ja again\" END\n"
        "1 DIALOG 0,0,1,1 LANGUAGE LANG_FRENCH, SUBLANG_FRENCH BEGIN END\n"
        "2 DIALOG 0,0,1,1 BEGIN END\n");
    // Five from the first table and one from each of the other three; the empty string counts as
    // an entry.
    ASSERT_EQ(s.strings.size(), 8u);
    EXPECT_EQ(s.strings[0].text, u"tab\there\nnew \\ \"q\" \"dq\"");
    EXPECT_EQ(s.strings[1].text, u"hex A~ octal A");
    // The L prefix lets \x take four hex digits, here for a single character.
    EXPECT_EQ(s.strings[2].text, u"wide \u263A");
    // The source bytes are UTF-8. The last character lies above U+FFFF and so takes a surrogate
    // pair in the UTF-16 text.
    EXPECT_EQ(s.strings[3].text, u"\u30C6\u30B9\u30C8 \U0001F3B9");
    EXPECT_EQ(s.strings[4].text, u"");
    EXPECT_EQ(s.strings[0].language, 0);
    // SUBLANG_DEFAULT is 1 and LANG_JAPANESE 0x11, so the id is 1 << 10 | 0x11 = 0x0411.
    EXPECT_EQ(s.strings[5].language, 0x0411);
    EXPECT_EQ(s.strings[6].language, 0x0407);  // the table's own LANGUAGE
    EXPECT_EQ(s.strings[7].language, 0x0411);  // ... does not outlast the table
    // The dialog's own LANGUAGE gives French to that dialog alone; the next one is back to the
    // script-wide Japanese.
    EXPECT_EQ(s.dialogs[0].language, 0x040C);
    EXPECT_EQ(s.dialogs[1].language, 0x0411);

    // The sublanguage sits above the low ten bits that hold the primary language. British English
    // is 2 << 10 | 0x09 = 0x0809, and neutral with SUBLANG_DEFAULT is 1 << 10 | 0 = 0x0400.
    const std::pair<const char*, uint16_t> langs[] = {
        {"LANG_NEUTRAL, SUBLANG_NEUTRAL", 0x0000},
        {"LANG_ENGLISH, SUBLANG_ENGLISH_US", 0x0409},
        {"LANG_ENGLISH, SUBLANG_ENGLISH_UK", 0x0809},
        {"LANG_JAPANESE, SUBLANG_JAPANESE_JAPAN", 0x0411},
        {"LANG_SPANISH, SUBLANG_SPANISH_MODERN", 0x0C0A},
        {"LANG_ITALIAN, SUBLANG_ITALIAN", 0x0410},
        {"LANG_DUTCH, SUBLANG_DUTCH", 0x0413},
        {"LANG_PORTUGUESE, SUBLANG_PORTUGUESE_BRAZILIAN", 0x0416},
        {"LANG_PORTUGUESE, SUBLANG_PORTUGUESE", 0x0816},
        {"LANG_NEUTRAL, SUBLANG_DEFAULT", 0x0400},
    };
    for (const auto& [text, id] : langs) {
        SCOPED_TRACE(text);
        EXPECT_EQ(rc.compile(std::string("LANGUAGE ") + text + "\nSTRINGTABLE BEGIN 1 \"x\" END")
                      .strings[0]
                      .language,
                  id);
    }
}

// Resource types that yield neither dialogs nor strings must be stepped over to their exact end.
// The dialog placed last proves it: a skip that stops early or runs too far would lose it or raise
// an error.
TEST(RcCompile, OtherResourcesAreSkippedWhole) {
    Compiler rc;
    // The blocks hold what a skipper could trip on: nested BEGIN and END, braces, values without
    // commas, a quoted #include, and \0 in strings, which a string table would refuse. Ids repeat
    // across types (1, 100), a type may be a number (400), and GUIDELINES shows that a skipped
    // resource may have a name that is not a number.
    const RcScript s = rc.compile(
        "1 TEXTINCLUDE\nBEGIN\n    \"resource.h\\0\"\nEND\n"
        "2 TEXTINCLUDE BEGIN \"#include \"\"afxres.h\"\"\\r\\n\" \"\\0\" END\n"
        "100 MENU\nBEGIN\n  POPUP \"&File\"\n  BEGIN\n    MENUITEM \"E&xit\", 1\n  END\nEND\n"
        "100 ACCELERATORS BEGIN \"A\", 1, VIRTKEY, CONTROL END\n"
        "VS_VERSION_INFO VERSIONINFO\n FILEVERSION 1,0,0,1\n FILEFLAGSMASK 0x3fL\n FILEOS "
        "0x40004L\n"
        "BEGIN\n BLOCK \"StringFileInfo\"\n BEGIN\n  BLOCK \"041104b0\"\n  BEGIN\n   VALUE "
        "\"FileVersion\", \"1.0\"\n"
        "  END\n END\n BLOCK \"VarFileInfo\" BEGIN VALUE \"Translation\", 0x411, 1200 END\nEND\n"
        "#ifdef APSTUDIO_INVOKED\nGUIDELINES DESIGNINFO\nBEGIN\n 101, DIALOG\n BEGIN\n  "
        "LEFTMARGIN, 7\n END\nEND\n#endif\n"
        "GUIDELINES DESIGNINFO { 101, DIALOG { BOTTOMMARGIN, 45 } }\n"
        "200 BITMAP \"res\\\\logo.bmp\"\n"
        "201 TOOLBAR 16, 15 BEGIN BUTTON 1 SEPARATOR END\n"
        "101 DLGINIT BEGIN 1002, 0x403, 6, 0 0x4b5a, \"\\000\" 0 END\n"
        "300 RCDATA DISCARDABLE { 1, 2, \"x\" }\n"
        "301 MYTYPE \"data.bin\"\n"
        "302 400 \"data.bin\"\n"
        "1 DIALOG 0, 0, 10, 10 BEGIN LTEXT \"after\", 1, 0, 0, 1, 1 END\n");
    ASSERT_EQ(s.dialogs.size(), 1u);
    EXPECT_EQ(s.dialogs[0].controls.at(0).text, u"after");
    EXPECT_TRUE(s.strings.empty());
}

TEST(RcCompile, ErrorsNameTheFileAndLine) {
    // Each expected text is a prefix, written up to where the case needs it. The circular macro
    // case stops after the opening quote, so it does not fix which of A and B is named. An
    // unclosed dialog or #if is reported at the line where it opened, not at the end of the
    // script. Several rows sit just past a limit of the format: 0x400 needs an eleventh bit for a
    // primary language, and 70000 does not fit in 16 bits.
    const std::pair<const char*, const char*> cases[] = {
        {"1 DIALOG 0,0,1,1\nBEGIN\n  BOGUS \"x\", 1, 0,0,1,1\nEND",
         "dir/main.rc:3: a control statement or END expected, found 'BOGUS'"},
        {"1 DIALOG 0,0,1,1\nBEGIN\n  LTEXT \"x\", IDC_NOPE, 0,0,1,1\nEND",
         "dir/main.rc:3: undefined symbol 'IDC_NOPE'"},
        {"STRINGTABLE BEGIN\n 1 \"open\nEND", "dir/main.rc:2: unterminated string"},
        {"1 DIALOG 0,0,1,1\nBEGIN\n  LTEXT \"x\", 1, 0,0,1,1\n",
         "dir/main.rc:1: dialog 1 without END"},
        {"\n#ifdef X\n1 DIALOG 0,0,1,1 BEGIN END\n", "dir/main.rc:2: #if without #endif"},
        {"#else\n", "dir/main.rc:1: #else without #if"},
        {"#if 1\n#else\n#else\n#endif", "dir/main.rc:3: #else after #else"},
        {"#include \"missing.h\"", "dir/main.rc:1: cannot open include file 'missing.h'"},
        {"#pragma code_page(932)", "dir/main.rc:1: only #pragma code_page(65001)"},
        {"#define F(x) x", "dir/main.rc:1: macros with parameters are not supported: F"},
        {"#define A B\n#define B A\n1 DIALOG 0,0,A,1 BEGIN END", "dir/main.rc:3: macro '"},
        {"STRINGTABLE BEGIN 1 \"a\" END\nSTRINGTABLE BEGIN\n 1 \"b\" END",
         "dir/main.rc:3: string 1 defined twice"},
        {"1 DIALOG 0,0,1,1 BEGIN END\n\n1 DIALOG 0,0,1,1 BEGIN END",
         "dir/main.rc:3: dialog 1 defined twice"},
        {"1 DIALOG 0,0,40000,1 BEGIN END", "dir/main.rc:1: width 40000 out of range"},
        {"STRINGTABLE BEGIN 1 \"a\\qb\" END", "dir/main.rc:1: unknown escape '\\q'"},
        {"STRINGTABLE BEGIN 1 \"a\\0b\" END", "dir/main.rc:1: text holds a NUL character"},
        {"STRINGTABLE BEGIN 70000 \"a\" END", "dir/main.rc:1: string id 70000 out of range"},
        {"STRINGTABLE BEGIN 1 \"\xC3\x28\" END", "dir/main.rc:1: string is not valid UTF-8"},
        {"IDD_UNDEFINED DIALOG 0,0,1,1 BEGIN END",
         "dir/main.rc:1: resource name 'IDD_UNDEFINED' is not a number"},
        {"1 DIALOG 0,0,1/0,1 BEGIN END", "dir/main.rc:1: division by zero"},
        {"1 DIALOG 0,0,1,1\nMENU 100\nBEGIN END",
         "dir/main.rc:2: dialog MENU statements are not supported"},
        {"1 DIALOG 0,0,1,1 FONT 8, \"x\", 400 BEGIN END",
         "dir/main.rc:1: a dialog statement or BEGIN expected, found ','"},
        {"/* a\n comment\n*/ 1 DIALOG 0,0,1,1 BEGIN LTEXT @ END",
         "dir/main.rc:3: unexpected character '@'"},
        {"/* never closed", "dir/main.rc:1: unterminated comment"},
        {"1 DIALOG 0,0,1,1 BEGIN LTEXT \"x\", 1, 0, 0, 1 END",
         "dir/main.rc:1: ',' expected, found 'END'"},
        {"1 DIALOG 0,0,1,1 BEGIN PUSHBUTTON \"x\", 1, 0, 0, 1, 1, NOT END",
         "dir/main.rc:1: undefined symbol 'END'"},
        {"1 DIALOG 0,0,NOT 1,1 BEGIN END", "dir/main.rc:1: NOT belongs in a style"},
        {"100 MENU BEGIN POPUP \"x\" BEGIN END", "dir/main.rc:1: block of MENU without END"},
        {"200 BITMAP res.bmp", "dir/main.rc:1: a file name or BEGIN after BITMAP expected"},
        {"1 ICON \"missing.ico\"", "dir/main.rc:1: cannot open icon file 'missing.ico'"},
        {"1 ICON \"bad.ico\"", "dir/main.rc:1: bad.ico: not an icon file"},
        {"#include \"broken.h\"", "dir/broken.h:2: #if without #endif"},
        {"#error stop here", "dir/main.rc:1: #error stop here"},
        {"1 DIALOG 0,0,1,1 BEGIN LTEXT 5, 1, 0,0,1,1 END", "dir/main.rc:1: control text expected"},
        {"1 DIALOG 0,0,1,1 BEGIN CONTROL \"x\", 1, Fancy, 0, 0,0,1,1 END",
         "dir/main.rc:1: a control class expected"},
        {"LANGUAGE 0x400, 0", "dir/main.rc:1: language 1024 out of range"},
        {"1 DIALOG 0,0,99999999999,1 BEGIN END",
         "dir/main.rc:1: number '99999999999' does not fit in 32 bits"},
        {"#if 1 +\n#endif", "dir/main.rc:1: expression expected"},
    };
    for (const auto& [script, expected] : cases) {
        SCOPED_TRACE(script);
        Compiler rc;
        // The file exists but its content is no icon, so this case gets past opening and fails on
        // the format, unlike missing.ico.
        rc.files["dir/bad.ico"] = "not an icon";
        rc.files["dir/broken.h"] = "#define OK 1\n#if OK\n";
        const std::string got = rc.error(script);
        // rfind with position 0 can match just at the start, so this is a starts-with test; it
        // returns npos when the prefix differs.
        EXPECT_EQ(got.rfind(expected, 0), 0u) << got;
    }
}

TEST(RcCompile, HostileScriptsAreRefusedNotObeyed) {
    Compiler rc;
    // Macros doubling on every level would reach 2^40 tokens.
    std::string growth = "#define M0 1\n";
    // Each macro adds two copies of the one before: M1 is 1+1, M2 is 1+1+1+1, and M40 would hold
    // 2^40 ones. The limit has to act during expansion, since the full result would not fit in
    // memory.
    for (int i = 1; i <= 40; ++i)
        growth += "#define M" + std::to_string(i) + " M" + std::to_string(i - 1) + "+M" +
                  std::to_string(i - 1) + "\n";
    EXPECT_NE(rc.error(growth + "1 DIALOG 0,0,M40,1 BEGIN END").find("too many tokens"),
              std::string::npos);
    // The parentheses are left open on purpose: the depth limit must be hit on the way in, before
    // the parser could notice that a closing one is missing.
    EXPECT_NE(rc.error("1 DIALOG 0,0," + std::string(5000, '(') + "1,1 BEGIN END")
                  .find("nested too deeply"),
              std::string::npos);
    // A run of unary minus signs nests as well, one operand inside the other, so it has to count
    // towards the same kind of limit.
    EXPECT_NE(rc.error("1 DIALOG 0,0," + std::string(5000, '-') + "1,1 BEGIN END")
                  .find("nested too deeply"),
              std::string::npos);
    // The reader finds this file each time it is asked, so nothing but the compiler's own include
    // depth ends the recursion.
    rc.files["dir/self.h"] = "#include \"self.h\"\n";
    EXPECT_NE(rc.error("#include \"self.h\"").find("nested too deeply"), std::string::npos);
}

// The editor's script gives the dialogs the stand-in used to hard-wire: same captions,
// ids, classes, class styles and positions, with what the compiler adds.
TEST(RcCompile, TheEditorScriptHoldsItsThreeDialogs) {
    // No reader, include directory or define is set here, so the script comes from the source
    // tree, which must be present when the test runs. An edit to a dialog in editor.rc has to be
    // matched in the table below.
    const RcScript s = rcCompile(KZ_SOURCE_DIR "/source/editor/editor.rc", RcOptions{});
    struct Expected {
        int id;
        std::u16string caption;
        int16_t cx, cy;
        // The rows fill RcControl by position: class, id, text, style, extended style, then the
        // rectangle. Reordering its members would change what these rows mean.
        std::vector<RcControl> controls;
    };
    // kChild is WS_CHILD and WS_VISIBLE together, kTab is WS_TABSTOP and kBorder is WS_BORDER. A
    // default push button is thus kChild | kTab | 0x1 = 0x50010001.
    constexpr uint32_t kChild = 0x50000000, kTab = 0x00010000, kBorder = 0x00800000;
    // The combo boxes are taller than their dialogs, 228 against 94, because a combo box's height
    // includes its drop-down list. Ids such as 1002 recur across dialogs, which is allowed since
    // an id has to be distinct just within its own dialog.
    const Expected dialogs[] = {
        {101,
         u"\u30b3\u30e1\u30f3\u30c8\u5165\u529b",
         142,
         52,
         {{u"Edit", 1001, u"", kChild | kTab | kBorder | 0x84, 0, 6, 6, 132, 24},
          {u"Button", 1, u"OK", kChild | kTab | 0x1, 0, 36, 36, 50, 14},
          {u"Button", 2, u"CANCEL", kChild | kTab, 0, 90, 36, 50, 14}}},
        {102,
         u"MIDI SETTING",
         178,
         94,
         {{u"Button", -1, u"Input", kChild | 0x7, 0, 6, 6, 168, 30},
          {u"ComboBox", 1002, u"", kChild | kTab | 0x3, 0, 12, 18, 156, 228},
          {u"Button", -1, u"Output", kChild | 0x7, 0, 6, 42, 168, 30},
          {u"ComboBox", 1003, u"", kChild | kTab | 0x3, 0, 12, 54, 156, 324},
          {u"Button", 1, u"OK", kChild | kTab | 0x1, 0, 72, 78, 50, 14},
          {u"Button", 2, u"CANCEL", kChild | kTab, 0, 126, 78, 50, 14}}},
        {103,
         u"AUDIO SETTING",
         178,
         94,
         {{u"Button", -1, u"Input", kChild | 0x7, 0, 6, 6, 168, 30},
          {u"ComboBox", 1002, u"", kChild | kTab | 0x3, 0, 12, 18, 156, 228},
          {u"Button", -1, u"Driver mode", kChild | 0x7, 0, 6, 42, 168, 30},
          {u"Button", 1003, u"MME", kChild | 0x9, 0, 42, 54, 31, 10},
          {u"Button", 1004, u"ASIO", kChild | 0x9, 0, 96, 54, 33, 10},
          {u"Button", 1, u"OK", kChild | kTab | 0x1, 0, 66, 78, 50, 14},
          {u"Button", 2, u"CANCEL", kChild | kTab, 0, 120, 78, 50, 14}}},
    };
    // The loop below indexes three dialogs, so a different count must end the test here.
    ASSERT_EQ(s.dialogs.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const RcDialog& d = s.dialogs[i];
        const Expected& e = dialogs[i];
        SCOPED_TRACE(e.id);
        EXPECT_EQ(d.id, e.id);
        EXPECT_EQ(d.caption, e.caption);
        // Zero is the language of a resource with no LANGUAGE statement in effect.
        EXPECT_EQ(d.language, 0);
        EXPECT_EQ(d.style, 0x80C800C0u);  // DS_MODALFRAME, popup, caption, system menu, DS_SETFONT
        EXPECT_EQ(d.fontFace, u"MS Shell Dlg");
        EXPECT_EQ(d.fontSize, 8);
        EXPECT_EQ((std::vector<int>{d.x, d.y, d.cx, d.cy}), (std::vector<int>{0, 0, e.cx, e.cy}));
        // Guards the indexing by k; a missing or extra control ends the test at this dialog, with
        // the trace naming its id.
        ASSERT_EQ(d.controls.size(), e.controls.size());
        for (size_t k = 0; k < e.controls.size(); ++k) {
            const RcControl &g = d.controls[k], &x = e.controls[k];
            SCOPED_TRACE(k);
            EXPECT_EQ(g.className, x.className);
            EXPECT_EQ(g.id, x.id);
            EXPECT_EQ(g.text, x.text);
            EXPECT_EQ(g.style, x.style);
            // None of the editor's controls has an extended style, so the check is against zero
            // rather than the row's field.
            EXPECT_EQ(g.exStyle, 0u);
            EXPECT_EQ((std::vector<int>{g.x, g.y, g.cx, g.cy}),
                      (std::vector<int>{x.x, x.y, x.cx, x.cy}));
        }
    }
}

}  // namespace
