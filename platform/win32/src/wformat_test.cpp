/*
 * Checks the wide printf family on 16-bit text by comparing formatted output with literal expected
 * strings. Most cases go through F, which turns a negative result into a marker string, so success
 * and failure are compared the same way. The table tests build their cases first and then pass
 * them to check. The last test calls swprintf directly, because it needs to choose the count and
 * look at the buffer after a failure.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <limits.h>
#include <stdint.h>

#include <string>

namespace {

const std::u16string kFailed = u"<failed>";

// Formats through vswprintf into a roomy buffer; a -1 shows as kFailed.
std::u16string F(const WCHAR* format, ...) {
    WCHAR buf[256];
    va_list ap;
    va_start(ap, format);
    const int n = vswprintf(buf, 256, format, ap);
    va_end(ap);
    if (n < 0) return kFailed;
    // The returned length excludes the terminator. A mismatch is recorded but does not stop the
    // test, so the text is still returned and compared.
    EXPECT_EQ(static_cast<size_t>(n), std::u16string(buf).size());
    return buf;
}

// F runs while the array is initialised, so every call in a table has finished before the first
// comparison.
struct Case {
    std::u16string got;
    std::u16string want;
};

void check(const Case* cases, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        // All cases share one EXPECT_EQ line, so the index is what identifies a failing row.
        SCOPED_TRACE(i);
        EXPECT_EQ(cases[i].got, cases[i].want);
    }
}

TEST(WideFormat, Integers) {
    const LONG minusOne = -1;
    const DWORD allBits = 0xFFFFFFFF;
    // A negative * width means left-justify, and a negative * precision counts as none. The h and
    // hh sizes keep the low bits: 261 - 256 gives 5, and 65535 as a signed short gives -1.
    const Case cases[] = {
        {F(u"100%% %d|%i", 42, -7), u"100% 42|-7"},
        {F(u"%d", INT_MIN), u"-2147483648"},
        {F(u"%u %x %X %o", 4294967295u, 0xBEEFu, 0xBEEFu, 8u), u"4294967295 beef BEEF 10"},
        {F(u"%#x %#X %#x %#o", 255u, 255u, 0u, 8u), u"0xff 0XFF 0 010"},
        {F(u"[%5d][%-5d][%05d][%+d][% d]", 42, 42, 42, 42, 42), u"[   42][42   ][00042][+42][ 42]"},
        {F(u"[%05d][%-05d][%.3d][%8.3d][%.0d]", -42, 42, 42, 42, 0),
         u"[-0042][42   ][042][     042][]"},
        {F(u"[%*d][%*d][%.*d][%.*d]", 5, 42, -5, 42, 3, 7, -1, 7), u"[   42][42   ][007][7]"},
        {F(u"%#010x", 255u), u"0x000000ff"},
        // long is the target's 32-bit long: %ld takes a LONG, %lu a DWORD.
        {F(u"%ld %lu %lx", minusOne, allBits, allBits), u"-1 4294967295 ffffffff"},
        {F(u"%lld %llu", LLONG_MIN, ULLONG_MAX), u"-9223372036854775808 18446744073709551615"},
        {F(u"%hd %hhu %hu", 65535, 261, 65536 + 7), u"-1 5 7"},
        {F(u"%zu %zx", SIZE_MAX, size_t{0xAB}),
         SIZE_MAX == UINT64_MAX ? u"18446744073709551615 ab" : u"4294967295 ab"},
        {F(u"%I64d %I64X %I32u", -5ll, 0x1122334455ull, 7u), u"-5 1122334455 7"},
    };
    check(cases, std::size(cases));
}

TEST(WideFormat, CharactersAndStrings) {
    const WCHAR* nullWide = nullptr;
    const char* nullNarrow = nullptr;
    const Case cases[] = {
        {F(u"%c%c|%3c|%-3c|", u'\u03A9', u'x', u'y', u'z'), u"\u03A9x|  y|z  |"},
        {F(u"%hc%lc%wc", 'a', u'b', u'c'), u"abc"},
        {F(u"%ls|%ws|%.2ls|%-6ls|%6ls", u"wide", u"w", u"wide", u"ab", u"ab"),
         u"wide|w|wi|ab    |    ab"},
        {F(u"%s|%hs|%.3s", "narr\xC3\xA9", "h", "abcdef"), u"narr\u00E9|h|abc"},
        {F(u"%ls %s", nullWide, nullNarrow), u"(null) (null)"},
        {F(u"[%.1ls]", u"\U0001F600x"), u"[]"},  // precision never splits a pair
        {F(u"%s", "\xC3"), kFailed},             // invalid UTF-8
    };
    check(cases, std::size(cases));
}

TEST(WideFormat, PointersAndFloats) {
    // The expected pointer has two digits per byte: with 8-byte pointers, 12 zeros and then 12AB.
    std::u16string pointer(2 * sizeof(void*) - 4, u'0');
    pointer += u"12AB";
    // 2.25 is exact in binary, so one decimal is a tie and goes to the even digit, 2.2.
    const Case cases[] = {
        {F(u"%p", reinterpret_cast<void*>(0x12AB)), pointer},
        {F(u"%f|%.2f|%08.3f|%-7.1f|", 1.5, 3.14159, -1.5, 2.25),
         u"1.500000|3.14|-001.500|2.2    |"},
        {F(u"%e %g %G", 12345.678, 0.0001, 1e20), u"1.234568e+04 0.0001 1E+20"},
        {F(u"%.*f", 1, 9.99), u"10.0"},
    };
    check(cases, std::size(cases));
}

TEST(WideFormat, RejectedFormats) {
    int counter = 0;
    EXPECT_EQ(F(u"%y", 1), kFailed);
    EXPECT_EQ(F(u"%n", &counter), kFailed);
    EXPECT_EQ(F(u"trailing %"), kFailed);
    EXPECT_EQ(F(u"%S", u"x"), kFailed);
    WCHAR buf[4] = u"old";
    EXPECT_EQ(swprintf(nullptr, 4, u"x"), -1);
    EXPECT_EQ(swprintf(buf, 4, nullptr), -1);
}

TEST(WideFormat, CountLimitsOutput) {
    WCHAR buf[8];
    // The count includes the terminator: hello needs 6 units, hello! needs 7.
    const struct {
        size_t count;
        const WCHAR* text;
        int result;
        std::u16string content;
    } cases[] = {
        {6, u"hello", 5, u"hello"},
        {6, u"hello!", -1, u"hello"},  // no room for the terminator: cut at count-1
        {1, u"x", -1, u""},
        {1, u"", 0, u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::u16string(c.text)));
        // Refilling removes the previous case's text, so matching content must come from this
        // call.
        for (WCHAR& u : buf) u = u'#';
        EXPECT_EQ(swprintf(buf, c.count, u"%ls", c.text), c.result);
        EXPECT_EQ(std::u16string(buf), c.content);
    }
    for (WCHAR& u : buf) u = u'#';
    buf[7] = 0;
    EXPECT_EQ(swprintf(buf, 0, u"x"), -1);
    EXPECT_EQ(buf[0], u'#');  // count 0: nothing written
}

}  // namespace
