// The system includes the standard headers and <windows.h> together; both sets must work.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

#include <windows.h>
#include <tchar.h>

#include <gtest/gtest.h>

#include <string>
#include <type_traits>

namespace {

// These hold whatever the host's own long is: on 64-bit Linux it has 8 bytes, so LONG cannot
// simply be long there.
static_assert(sizeof(DWORD) == 4 && sizeof(LONG) == 4 && sizeof(ULONG) == 4);
static_assert(sizeof(BOOL) == 4 && sizeof(WORD) == 2 && sizeof(BYTE) == 1);
// Integers that carry pointers must be as wide as a pointer, or a round trip through them would
// cut the address.
static_assert(sizeof(ULONG_PTR) == sizeof(void*) && sizeof(LONG_PTR) == sizeof(void*));
static_assert(sizeof(WPARAM) == sizeof(void*) && sizeof(LPARAM) == sizeof(void*) &&
              sizeof(LRESULT) == sizeof(void*));
// A type distinct from wchar_t is what lets the WCHAR overloads stand beside the host's wide
// functions.
static_assert(std::is_same_v<WCHAR, char16_t>);
// The extent is 3 because the literal's terminator counts.
static_assert(std::is_same_v<decltype(TEXT("ab")), const char16_t (&)[3]>);
static_assert(std::is_same_v<decltype(_T("ab")), const char16_t (&)[3]>);
// Distinct handle types make the compiler refuse a window where a module is expected.
static_assert(!std::is_same_v<HWND, HINSTANCE>);
static_assert(MAX_PATH == 260 && INFINITE == 0xFFFFFFFFu);
static_assert(ERROR_FILE_NOT_FOUND == 2 && ERROR_INVALID_HANDLE == 6 &&
              ERROR_NOT_ENOUGH_MEMORY == 8 && ERROR_INVALID_PARAMETER == 87 &&
              ERROR_INSUFFICIENT_BUFFER == 122 && ERROR_ALREADY_EXISTS == 183 &&
              ERROR_NOT_OWNER == 288 && ERROR_INVALID_WINDOW_HANDLE == 1400);

// Turns a null pointer into visible text, so a failed comparison prints it instead of reading
// through null.
std::u16string str(const WCHAR* s) { return s ? std::u16string(s) : u"<null>"; }

// The argument type alone picks the function: L"" and wchar_t buffers reach the host's, TEXT
// literals the WCHAR overload.
TEST(WideStrings, HostWideFunctionsStillWork) {
    EXPECT_EQ(wcslen(L"abc"), 3u);
    EXPECT_EQ(wcslen(TEXT("abcd")), 4u);
    wchar_t host[8];
    EXPECT_EQ(mbstowcs(host, "xy", 8), 2u);
}

// 0xFFFF against 'a' is the telling case: as a signed 16-bit value it would be -1 and sort first.
TEST(WideStrings, CompareAsUnsignedUnits) {
    const struct {
        const WCHAR* a;
        const WCHAR* b;
        int sign;
    } cases[] = {
        {u"", u"", 0},       {u"abc", u"abc", 0}, {u"abc", u"abd", -1},
        {u"ab", u"abc", -1}, {u"b", u"abc", 1},   {u"\xFFFF", u"a", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(str(c.a) + u" vs " + str(c.b)));
        const int r = wcscmp(c.a, c.b);
        // Reduced to -1, 0 or 1, since callers may rely on the sign only. The swapped call below
        // must give the opposite sign.
        EXPECT_EQ((r > 0) - (r < 0), c.sign);
        const int back = wcscmp(c.b, c.a);
        EXPECT_EQ((back > 0) - (back < 0), -c.sign);
    }
    EXPECT_EQ(wcsncmp(u"abcX", u"abcY", 3), 0);
    EXPECT_LT(wcsncmp(u"abcX", u"abcY", 4), 0);
    EXPECT_EQ(wcsncmp(u"a", u"a", 10), 0);  // stops at the terminator
}

TEST(NarrowStrings, CompareWithoutCaseFoldsOnlyAsciiLetters) {
    EXPECT_EQ(_stricmp("Z:\\Dir\\Kxas.DLL", "z:\\dir\\kxas.dll"), 0);
    EXPECT_LT(_stricmp("abc", "ABD"), 0);
    EXPECT_GT(_stricmp("abc", "AB"), 0);
    EXPECT_LT(_stricmp("[", "a"), 0);  // '[' sits between the cases: it sorts before letters
    // The two strings differ only in the second byte, 0x84 against 0xA4; neither is an ASCII
    // letter, so no folding hides the difference.
    EXPECT_NE(_stricmp("\xC3\x84", "\xC3\xA4"), 0);  // UTF-8 letters keep their case
}

TEST(WideStrings, CopyConcatenateAndSearch) {
    WCHAR buf[16];
    EXPECT_EQ(wcscpy(buf, u"dir"), buf);
    EXPECT_EQ(wcscat(buf, u"\\file"), buf);
    EXPECT_EQ(str(buf), u"dir\\file");

    const WCHAR* path = u"a\\b\\c";
    EXPECT_EQ(wcschr(path, u'\\'), path + 1);
    EXPECT_EQ(wcsrchr(path, u'\\'), path + 3);
    EXPECT_EQ(wcschr(path, u'x'), nullptr);
    EXPECT_EQ(wcsrchr(path, u'x'), nullptr);
    EXPECT_EQ(wcschr(path, 0), path + 5);  // the terminator is part of the string
    // A non-const buffer selects the overload that returns a writable pointer; the write below
    // cuts buf at the separator.
    WCHAR* mutablePtr = wcsrchr(buf, u'\\');
    ASSERT_NE(mutablePtr, nullptr);
    *mutablePtr = 0;
    EXPECT_EQ(str(buf), u"dir");
}

TEST(WideStrings, NcopyPadsAndMayLeaveNoTerminator) {
    WCHAR buf[6];
    // The filler shows which units were written; the sixth lies beyond count and must survive both
    // calls.
    for (WCHAR& c : buf) c = u'#';
    wcsncpy(buf, u"ab", 5);
    // Both strings are built with an explicit length, as the embedded zeros would otherwise end
    // them early.
    EXPECT_EQ(std::u16string(buf, 6), std::u16string(u"ab\0\0\0#", 6));
    for (WCHAR& c : buf) c = u'#';
    wcsncpy(buf, u"abcdefgh", 5);
    EXPECT_EQ(std::u16string(buf, 6), u"abcde#");
}

// One path and its expected parts. In each case below, drive, dir, fname and ext joined together
// give the path back, so no character is lost or doubled.
struct Split {
    const WCHAR* path;
    const WCHAR* drive;
    const WCHAR* dir;
    const WCHAR* fname;
    const WCHAR* ext;
};

TEST(SplitPath, Components) {
    const Split cases[] = {
        {u"C:\\dir\\sub\\file.txt", u"C:", u"\\dir\\sub\\", u"file", u".txt"},
        {u"file", u"", u"", u"file", u""},
        {u"C:file.tar.gz", u"C:", u"", u"file.tar", u".gz"},
        {u"/usr/lib/", u"", u"/usr/lib/", u"", u""},
        {u"dir.d\\name", u"", u"dir.d\\", u"name", u""},
        {u"a/b\\c.x", u"", u"a/b\\", u"c", u".x"},
        {u"\\\\server\\share\\f.", u"", u"\\\\server\\share\\", u"f", u"."},
        {u"D:\\.hidden", u"D:", u"\\", u"", u".hidden"},
        {u"", u"", u"", u"", u""},
    };
    for (const Split& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::u16string(c.path)));
        // Sized by the same constants that _wsplitpath checks against; smaller arrays could be
        // overrun.
        WCHAR drive[_MAX_DRIVE], dir[_MAX_DIR], fname[_MAX_FNAME], ext[_MAX_EXT];
        _wsplitpath(c.path, drive, dir, fname, ext);
        EXPECT_EQ(str(drive), c.drive);
        EXPECT_EQ(str(dir), c.dir);
        EXPECT_EQ(str(fname), c.fname);
        EXPECT_EQ(str(ext), c.ext);
    }
}

TEST(SplitPath, NullOutputsAndBadInput) {
    WCHAR drive[_MAX_DRIVE], fname[_MAX_FNAME];
    _wsplitpath(u"C:\\x\\name.ext", drive, nullptr, fname, nullptr);
    EXPECT_EQ(str(drive), u"C:");
    EXPECT_EQ(str(fname), u"name");

    // A component longer than its documented buffer leaves every output empty.
    const std::u16string longName = u"C:\\" + std::u16string(300, u'n') + u".e";
    WCHAR dir[_MAX_DIR], ext[_MAX_EXT];
    // The 300-unit name is the only part that is too long, yet drive and ext must come back empty
    // too. drive and fname still hold text from the first call, so this also proves they are
    // cleared.
    _wsplitpath(longName.c_str(), drive, dir, fname, ext);
    EXPECT_EQ(str(drive), u"");
    EXPECT_EQ(str(fname), u"");
    EXPECT_EQ(str(ext), u"");

    _wsplitpath(nullptr, drive, dir, fname, ext);
    EXPECT_EQ(str(dir), u"");
}

// a, e-acute, euro sign, and U+1F600 (a surrogate pair).
const char kUtf8[] = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
// Must spell the same text as kUtf8: 1 + 2 + 3 + 4 = 10 bytes there, 1 + 1 + 1 + 2 = 5 units here.
// The counts expected below rest on this.
const char16_t kUtf16[] = u"a\u00E9\u20AC\U0001F600";

TEST(MultiByte, Utf8ToUtf16) {
    // NULL, nullptr and a literal 0 must all compile without ambiguity between the overloads, and
    // all of them measure.
    EXPECT_EQ(mbstowcs(NULL, kUtf8, 0), 5u);
    EXPECT_EQ(mbstowcs(nullptr, kUtf8, 0), 5u);
    EXPECT_EQ(mbstowcs(0, "", 0), 0u);

    WCHAR buf[8];
    EXPECT_EQ(mbstowcs(buf, kUtf8, 8), 5u);
    EXPECT_EQ(str(buf), kUtf16);

    for (WCHAR& c : buf) c = u'#';
    EXPECT_EQ(mbstowcs(buf, kUtf8, 3), 3u);  // full: no terminator
    EXPECT_EQ(buf[3], u'#');
    EXPECT_EQ(mbstowcs(buf, kUtf8, 4), 3u);  // the pair does not fit: not split
    EXPECT_EQ(buf[3], u'#');
}

TEST(MultiByte, InvalidUtf8IsRejected) {
    // In order: an overlong NUL, the surrogate U+D800, a value of 0x110000, a sequence cut by the
    // terminator, a stray continuation byte, a byte that is never a lead, and a lead with nothing
    // after it.
    const char* bad[] = {"\xC0\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "ok\xE2\x82", "\x80",
                         "\xFF",     "\xC3"};
    for (const char* s : bad) {
        SCOPED_TRACE(testing::PrintToString(std::string(s)));
        WCHAR buf[8];
        EXPECT_EQ(mbstowcs(buf, s, 8), static_cast<size_t>(-1));
        // Measuring validates as well, so a caller learns of bad input before it allocates.
        EXPECT_EQ(mbstowcs(NULL, s, 0), static_cast<size_t>(-1));
    }
    EXPECT_EQ(mbstowcs(NULL, nullptr, 0), static_cast<size_t>(-1));
}

TEST(MultiByte, Utf16ToUtf8) {
    EXPECT_EQ(wcstombs(nullptr, kUtf16, 0), strlen(kUtf8));
    char buf[16];
    EXPECT_EQ(wcstombs(buf, kUtf16, sizeof buf), strlen(kUtf8));
    EXPECT_STREQ(buf, kUtf8);

    memset(buf, '#', sizeof buf);
    EXPECT_EQ(wcstombs(buf, kUtf16, 2), 1u);  // e-acute needs two bytes: stop before it
    EXPECT_EQ(buf[1], '#');

    // A high half at the end, a high half before an ordinary unit, a lone low half, and a pair in
    // the wrong order.
    const char16_t* bad[] = {u"\xD800", u"x\xD800y", u"\xDC00", u"\xDE00\xD83D"};
    for (const char16_t* s : bad) {
        EXPECT_EQ(wcstombs(nullptr, s, 0), static_cast<size_t>(-1));
        EXPECT_EQ(wcstombs(buf, s, sizeof buf), static_cast<size_t>(-1));
    }
}

}  // namespace
