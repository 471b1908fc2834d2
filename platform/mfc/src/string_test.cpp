// CString: formatting as the platform's wide printf reads it, replacing, resource strings,
// and the edges of the substring calls.
#include <afxwin.h>

#include <win32_resource.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// A copy makes the test macros compare characters and not pointers.
std::u16string str(const CString& s) { return std::u16string(static_cast<LPCTSTR>(s)); }

// Longer than the 256 units that formatting and loading try first, so it forces their second
// round. It must stand before kStrings, which takes its pointer during initialization.
const std::u16string kLong(300, u'x');

const Win32ResString kStrings[] = {
    {0x0409, 300, u"Level %d"},
    {0x0409, 301, kLong.c_str()},
    {0x0409, 302, u""},
};

void registerStrings() {
    // The 3 is the number of entries in kStrings and must change with them. Being static, the
    // table outlives this call.
    static const Win32ResModule module = {nullptr, 0, kStrings, 3, nullptr, 0};
    win32RegisterResources(&module);
}

TEST(CStringFormat, FollowsThePlatformsWidePrintf) {
    const CString name(TEXT("KZ-03"));
    struct Case {
        std::u16string expected;
        CString actual;
    };
    // The arguments travel on through "...", so a CString has to be cast to its pointer before it
    // is passed in.
    auto fmt = [](LPCTSTR f, auto... args) {
        CString s;
        s.Format(f, args...);
        return s;
    };
    const Case cases[] = {
        {u"velmoraco. ", fmt(TEXT("velmoraco.%s"), TEXT(" "))},  // %s is TCHAR text
        {u"KZ-03/KZ", fmt(TEXT("%s/%.2s"), static_cast<LPCTSTR>(name), static_cast<LPCTSTR>(name))},
        {u"narrow", fmt(TEXT("%S"), "narrow")},  // %S is the other width
        {u"wide", fmt(TEXT("%ls"), TEXT("wide"))},
        {u"  42|-7|ff|4294967295|100%",
         fmt(TEXT("%4d|%d|%x|%u|%d%%"), 42, -7, 255, 0xFFFFFFFFu, 100)},
        {u"\\\\.\\Kxwm1103001", fmt(TEXT("\\\\.\\%s00%d"), TEXT("Kxwm1103"), 1)},
        {u"A", fmt(TEXT("%c"), static_cast<int>(u'A'))},
    };
    for (const Case& c : cases) EXPECT_EQ(c.expected, str(c.actual));
}

TEST(CStringFormat, LongResultsAndBadFormats) {
    CString s;
    // 600 characters do not fit the first 256 units, but do fit the 1024 of the second try.
    s.Format(TEXT("%s%s"), kLong.c_str(), kLong.c_str());
    EXPECT_EQ(600, s.GetLength());
    s.AppendFormat(TEXT("%d"), 7);
    EXPECT_EQ(601, s.GetLength());
    // A conversion the formatter refuses leaves an empty string, never garbage.
    s.Format(TEXT("%n"), nullptr);
    EXPECT_TRUE(s.IsEmpty());
    // A null format is refused before any formatting, and Format then clears the string.
    s.Format(nullptr);
    EXPECT_TRUE(s.IsEmpty());
}

TEST(CStringReplace, ReturnsTheCountAndNeverRescans) {
    struct Case {
        const char16_t* text;
        const char16_t* from;
        const char16_t* to;
        int count;
        const char16_t* result;
    } cases[] = {
        {u"__MODEL__ Driver __VERSION__", u"__MODEL__", u"KZ-03", 1, u"KZ-03 Driver __VERSION__"},
        {u"aaa", u"aa", u"b", 1, u"ba"},
        {u"abab", u"a", u"aa", 2, u"aabaab"},  // the new text is not searched again
        {u"abc", u"", u"x", 0, u"abc"},
        {u"abc", u"b", u"", 1, u"ac"},
        {u"abc", u"z", u"x", 0, u"abc"},
        {u"", u"a", u"b", 0, u""},
    };
    // Both the count and the text are checked, since either could be wrong alone.
    for (const Case& c : cases) {
        CString s(c.text);
        EXPECT_EQ(c.count, s.Replace(c.from, c.to));
        EXPECT_EQ(std::u16string(c.result), str(s));
    }
    CString self(TEXT("ab"));
    // The 'a' of "ab" gives way to "ab" and the old 'b' follows, which makes "abb". This works
    // because Replace copies both texts before it changes anything.
    EXPECT_EQ(1, self.Replace(TEXT("a"), self));  // the new text is the string itself
    EXPECT_EQ(u"abb", str(self));
    CString chars(TEXT("a\\b\\c"));
    EXPECT_EQ(2, chars.Remove(u'\\'));
    EXPECT_EQ(u"abc", str(chars));
}

TEST(CStringLoad, ReadsTheProgramsStrings) {
    registerStrings();
    CString s(TEXT("kept"));
    EXPECT_TRUE(s.LoadString(300));
    EXPECT_EQ(u"Level %d", str(s));
    EXPECT_TRUE(s.LoadString(301));  // longer than a first guess of room
    EXPECT_EQ(kLong, str(s));
    // Known text is put back so that the two failing loads below can be seen to leave it alone.
    s = TEXT("kept");
    EXPECT_FALSE(s.LoadString(999));
    EXPECT_FALSE(s.LoadString(302));  // empty counts as missing
    EXPECT_EQ(u"kept", str(s));
    // The constructor takes the small pointer value for an id and loads the string.
    const CString byId(MAKEINTRESOURCE(300));
    EXPECT_EQ(u"Level %d", str(byId));
}

TEST(CStringParts, EdgesAreClampedNotOverrun) {
    const CString s(TEXT("DrvConfig"));
    EXPECT_EQ(u"Drv", str(s.Left(3)));
    EXPECT_EQ(u"DrvConfig", str(s.Left(50)));
    EXPECT_EQ(u"", str(s.Left(-1)));
    EXPECT_EQ(u"Config", str(s.Mid(3)));
    EXPECT_EQ(u"Co", str(s.Mid(3, 2)));
    EXPECT_EQ(u"", str(s.Mid(20)));
    // The negative start becomes 0 and the count stays 3, so the result is the first three
    // characters.
    EXPECT_EQ(u"Drv", str(s.Mid(-5, 3)));
    EXPECT_EQ(u"fig", str(s.Right(3)));
    EXPECT_EQ(3, s.Find(TEXT("Con")));
    // "Con" begins at 3, so a search from 4 must miss it.
    EXPECT_EQ(-1, s.Find(TEXT("Con"), 4));
    // Index 9 is the length; the search for one character refuses it, while an empty text could
    // still be found there.
    EXPECT_EQ(-1, s.Find(u'D', 9));
    EXPECT_EQ(-1, s.Find(u'D', -1));
    EXPECT_EQ(0, s.Find(TEXT("")));
    EXPECT_EQ(u'D', s[0]);
    // One past the last character reads as zero.
    EXPECT_EQ(0, s.GetAt(9));
    EXPECT_EQ(6, s.ReverseFind(u'f'));
}

TEST(CStringCompare, CaseAndOrder) {
    const CString s(TEXT("DrvConfig"));
    EXPECT_TRUE(s == TEXT("DrvConfig"));
    EXPECT_FALSE(s == TEXT("drvconfig"));
    EXPECT_NE(0, s.Compare(TEXT("drvconfig")));
    EXPECT_EQ(0, s.CompareNoCase(TEXT("DRVCONFIG")));
    // A prefix sorts before the longer text.
    EXPECT_LT(CString(TEXT("ab")).Compare(TEXT("abc")), 0);
    // Folding makes this 'b' against 'a'. By plain code units 'b' is also the greater.
    EXPECT_GT(CString(TEXT("b")).CompareNoCase(TEXT("A")), 0);
    CString path(TEXT("z:\\kz\\\u00e9t\u00e9\\kxdp1103.exe"));
    // The accented letter takes the Latin-1 step: 0xE9 less 32 is 0xC9.
    EXPECT_EQ(u"Z:\\KZ\\\u00c9T\u00c9\\KXDP1103.EXE", str(path.MakeUpper()));
    EXPECT_EQ(0, path.CompareNoCase(TEXT("z:\\kz\\\u00e9t\u00e9\\kxdp1103.exe")));
}

TEST(CStringBuild, ConcatenationBuffersAndNarrowText) {
    CString s = CString(TEXT("a")) + TEXT("b") + u'c';
    s += TEXT("d");
    s = TEXT("<") + s + TEXT(">");
    EXPECT_EQ(u"<abcd>", str(s));
    // The six characters grow to ten. The zero written at index 1 then ends the text when
    // ReleaseBuffer measures it.
    LPTSTR buffer = s.GetBuffer(10);
    buffer[0] = u'X';
    buffer[1] = 0;
    s.ReleaseBuffer();
    EXPECT_EQ(u"X", str(s));
    // Indexes 1 and 2 are still zero here, so only the explicit length of 4 keeps the '!' in the
    // string; measuring would stop after the 'X'.
    s.GetBuffer(4)[3] = u'!';
    s.ReleaseBuffer(4);
    EXPECT_EQ(4, s.GetLength());
    // UTF-8 in, with a damaged byte standing for itself as U+FFFD.
    EXPECT_EQ(u"\u00e9\uFFFDz", str(CString("\xc3\xa9\xffz")));
    // Two bytes of a sequence of three: each gives a U+FFFD of its own.
    EXPECT_EQ(u"\uFFFD\uFFFD", str(CString("\xe2\x82")));  // cut short
    CString empty(static_cast<LPCTSTR>(nullptr));
    EXPECT_TRUE(empty.IsEmpty());
    // Even a string made from null hands out a pointer to a readable terminator.
    EXPECT_EQ(0, static_cast<LPCTSTR>(empty)[0]);
}

}  // namespace
