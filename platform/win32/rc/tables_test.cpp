// The tables of testdata/tables.rc as the build compiled them into this program.
#include <commctrl.h>
#include <win32_resource.h>

#include "constants.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Filled during static initialisation, before any constructor of this file could run.
const Win32ResModule* gModules[4];
// Zero before any code runs, since neither variable has an initialiser to execute. A type with a
// constructor, such as std::vector, could be built after the registration and lose it.
int gModuleCount;

}  // namespace

// This program does not link the stand-in: the registration lands here.
void win32RegisterResources(const Win32ResModule* module) {
    // A fifth module would be neither stored nor counted, which keeps the write inside gModules.
    if (gModuleCount < 4) gModules[gModuleCount++] = module;
}

namespace {

// Nothing here calls the registration; the test only reads what win32RegisterResources() received
// before main. Counts are checked with ASSERT and values with EXPECT: a wrong count could make the
// indexing below read past an array, while a wrong value can be reported and the rest still
// checked.
TEST(RcTables, TheBuildRegistersTheScriptBeforeMain) {
    ASSERT_EQ(gModuleCount, 1);
    const Win32ResModule& m = *gModules[0];
    ASSERT_EQ(m.dialogCount, 2);
    const Win32ResDialog& d = m.dialogs[0];
    EXPECT_EQ(d.id, 201);
    EXPECT_EQ(d.language, 0);
    // Wrapping the pointer in std::u16string compares characters instead of addresses, but it
    // reads only to the first zero, so anything behind one would go unnoticed.
    EXPECT_EQ(std::u16string(d.caption), u"\u30b3\u30e1\u30f3\u30c8\u5165\u529b");
    EXPECT_EQ(d.style, 0x80C800C0u);
    EXPECT_EQ(std::u16string(d.fontFace), u"MS Shell Dlg");
    EXPECT_EQ(d.fontSize, 8);
    EXPECT_EQ(d.cx, 120);
    ASSERT_EQ(d.controlCount, 3);  // the #if branch of this build
    EXPECT_EQ(std::u16string(d.controls[0].className), u"Edit");
    EXPECT_EQ(d.controls[0].style, 0x50810080u);
    EXPECT_EQ(d.controls[1].id, 1);
    // 1002 is the value of IDC_SECOND in tables_ids.h: its body (IDC_FIELD + 1) expands to ( 1001
    // + 1 ), so it takes both a macro inside a macro and a sum to reach it.
    EXPECT_EQ(d.controls[2].id, 1002);
    EXPECT_EQ(std::u16string(d.controls[2].text), u"Second");
    EXPECT_EQ(d.controls[2].x, 60);
    // A dialog without controls has a null pointer and a count of 0, not a pointer to an empty
    // array, and one without a font has a null face. Code that walks the tables must go by the
    // count and test the face before making a string of it.
    EXPECT_EQ(m.dialogs[1].controls, nullptr);
    EXPECT_EQ(m.dialogs[1].controlCount, 0);
    EXPECT_EQ(m.dialogs[1].fontFace, nullptr);

    ASSERT_EQ(m.stringCount, 4);
    EXPECT_EQ(std::u16string(m.strings[0].text), u"Hello \"world\"\n");
    EXPECT_EQ(std::u16string(m.strings[1].text), u"\u65e5\u672c\u8a9e AB");
    EXPECT_EQ(m.strings[2].id, 12u);
    EXPECT_EQ(std::u16string(m.strings[2].text), u"\u00e9F");
    // The language belongs to each entry: this string and the icon expect 0x0411 where the first
    // dialog expects 0.
    EXPECT_EQ(m.strings[3].language, 0x0411);
    EXPECT_EQ(std::u16string(m.strings[3].text), u"\u3053\u3093\u306b\u3061\u306f");

    ASSERT_EQ(m.iconCount, 1);
    EXPECT_EQ(m.icons[0].id, 105);
    EXPECT_EQ(m.icons[0].language, 0x0411);
    EXPECT_EQ(m.icons[0].width, 32);
    EXPECT_EQ(m.icons[0].pixels[0], 0u);
    // Pixels lie row by row: 16 * 32 + 8 = 520 is column 8 of row 16, both counted from 0, with
    // the width of 32 checked above.
    EXPECT_EQ(m.icons[0].pixels[16 * 32 + 8], 0xFF1B2A6Bu);  // inside the stem
}

// kzrc knows the platform's constants without reading its headers; where the stand-in's
// headers define the same name, both must give the same value.
#define KZ_SHARED_CONSTANTS(X)                                                                                              \
    X(IDOK)                                                                                                                 \
    X(IDCANCEL) X(IDABORT) X(IDRETRY) X(IDIGNORE) X(IDYES) X(IDNO) X(WS_OVERLAPPED) X(WS_POPUP) X(                          \
        WS_CHILD) X(WS_MINIMIZE) X(WS_VISIBLE) X(WS_DISABLED) X(WS_CLIPSIBLINGS) X(WS_CLIPCHILDREN)                         \
        X(WS_MAXIMIZE) X(WS_CAPTION) X(WS_BORDER) X(WS_DLGFRAME) X(WS_VSCROLL) X(WS_HSCROLL) X(                             \
            WS_SYSMENU) X(WS_THICKFRAME) X(WS_GROUP) X(WS_TABSTOP) X(WS_MINIMIZEBOX)                                        \
            X(WS_MAXIMIZEBOX) X(WS_OVERLAPPEDWINDOW) X(WS_POPUPWINDOW) X(WS_EX_DLGMODALFRAME) X(                            \
                WS_EX_NOPARENTNOTIFY) X(WS_EX_TOPMOST) X(WS_EX_ACCEPTFILES) X(WS_EX_TRANSPARENT)                            \
                X(WS_EX_TOOLWINDOW) X(WS_EX_WINDOWEDGE) X(WS_EX_CLIENTEDGE) X(WS_EX_CONTEXTHELP) X(                         \
                    WS_EX_RIGHT) X(WS_EX_LEFT) X(WS_EX_LTRREADING) X(WS_EX_RIGHTSCROLLBAR)                                  \
                    X(WS_EX_CONTROLPARENT) X(WS_EX_STATICEDGE) X(WS_EX_APPWINDOW) X(DS_ABSALIGN) X(                         \
                        DS_SYSMODAL) X(DS_3DLOOK) X(DS_FIXEDSYS) X(DS_NOFAILCREATE) X(DS_LOCALEDIT)                         \
                        X(DS_SETFONT) X(DS_MODALFRAME) X(DS_NOIDLEMSG) X(DS_SETFOREGROUND) X(                               \
                            DS_CONTROL) X(DS_CENTER) X(DS_CENTERMOUSE) X(DS_CONTEXTHELP)                                    \
                            X(DS_SHELLFONT) X(SS_LEFT) X(SS_CENTER) X(SS_RIGHT) X(SS_ICON) X(                               \
                                SS_BLACKRECT) X(SS_GRAYRECT) X(SS_WHITERECT) X(SS_BLACKFRAME)                               \
                                X(SS_GRAYFRAME) X(SS_WHITEFRAME) X(SS_SIMPLE) X(SS_LEFTNOWORDWRAP) X(                       \
                                    SS_BITMAP) X(SS_ETCHEDHORZ) X(SS_ETCHEDVERT) X(SS_ETCHEDFRAME)                          \
                                    X(SS_TYPEMASK) X(SS_NOPREFIX) X(SS_NOTIFY) X(SS_CENTERIMAGE) X(                         \
                                        SS_SUNKEN) X(BS_PUSHBUTTON) X(BS_DEFPUSHBUTTON) X(BS_CHECKBOX)                      \
                                        X(BS_AUTOCHECKBOX) X(BS_RADIOBUTTON) X(BS_3STATE) X(                                \
                                            BS_AUTO3STATE) X(BS_GROUPBOX) X(BS_USERBUTTON)                                  \
                                            X(BS_AUTORADIOBUTTON) X(BS_OWNERDRAW) X(BS_TYPEMASK) X(BS_LEFTTEXT) X(          \
                                                BS_TEXT) X(BS_ICON) X(BS_BITMAP) X(BS_LEFT) X(BS_RIGHT) X(BS_CENTER)        \
                                                X(BS_TOP) X(BS_BOTTOM) X(BS_VCENTER) X(                                     \
                                                    BS_PUSHLIKE) X(BS_MULTILINE) X(BS_NOTIFY)                               \
                                                    X(BS_FLAT) X(ES_LEFT) X(ES_CENTER) X(ES_RIGHT) X(ES_MULTILINE) X(       \
                                                        ES_UPPERCASE) X(ES_LOWERCASE)                                       \
                                                        X(ES_PASSWORD) X(ES_AUTOVSCROLL) X(                                 \
                                                            ES_AUTOHSCROLL) X(ES_NOHIDESEL) X(ES_OEMCONVERT) X(ES_READONLY) \
                                                            X(ES_WANTRETURN) X(ES_NUMBER) X(                                \
                                                                CBS_SIMPLE) X(CBS_DROPDOWN) X(CBS_DROPDOWNLIST)             \
                                                                X(CBS_OWNERDRAWFIXED) X(CBS_AUTOHSCROLL) X(                 \
                                                                    CBS_OEMCONVERT) X(CBS_SORT)                             \
                                                                    X(CBS_HASSTRINGS) X(                                    \
                                                                        CBS_NOINTEGRALHEIGHT) X(CBS_DISABLENOSCROLL)        \
                                                                        X(TBS_AUTOTICKS) X(TBS_VERT) X(                     \
                                                                            TBS_HORZ) X(TBS_TOP)                            \
                                                                            X(TBS_BOTTOM) X(TBS_LEFT) X(                    \
                                                                                TBS_RIGHT) X(TBS_BOTH) X(TBS_NOTICKS)       \
                                                                                X(TBS_ENABLESELRANGE) X(                    \
                                                                                    TBS_FIXEDLENGTH)                        \
                                                                                    X(TBS_NOTHUMB) X(                       \
                                                                                        TBS_TOOLTIPS) X(LANG_NEUTRAL)       \
                                                                                        X(LANG_ENGLISH)                     \
                                                                                            X(LANG_JAPANESE)                \
                                                                                                X(SUBLANG_NEUTRAL)          \
                                                                                                    X(SUBLANG_DEFAULT)

// Walks the shared names and looks each one up in the compiler's table, so a constant that only
// the compiler knows is not noticed. A name added to KZ_SHARED_CONSTANTS must exist on both sides:
// missing from the headers it stops the build, missing from the table it fails the test.
TEST(RcTables, TheCompilersConstantsAgreeWithTheStandInHeaders) {
    // X makes a pair of each name: #name gives the text IDOK, because an operand of # is not
    // expanded, while the cast gives its value. A value with the top bit set turns negative in
    // int32_t, so 0x80000000 has to stand in the compiler's table as -2147483648.
    const RcConstant headers[] = {
#define X(name) {#name, static_cast<int32_t>(name)},
        KZ_SHARED_CONSTANTS(X)
#undef X
    };
    for (const RcConstant& h : headers) {
        // Names the constant in a failure message, which otherwise would show only h.value and
        // known->value.
        SCOPED_TRACE(h.name);
        const RcConstant* known = nullptr;
        // Compares with strcmp because the two tables hold separate pointers to their texts. The
        // search runs to the end, so with a repeated name the last entry is the one checked.
        for (int i = 0; i < kRcConstantCount; ++i)
            if (strcmp(kRcConstants[i].name, h.name) == 0) known = &kRcConstants[i];
        // Ends the whole test, since known is dereferenced next; names further down the list are
        // then not checked. A wrong value does not stop the loop, so one run can report several
        // mismatches.
        ASSERT_NE(known, nullptr);
        EXPECT_EQ(known->value, h.value);
    }
}

}  // namespace
