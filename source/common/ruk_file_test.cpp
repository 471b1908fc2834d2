#include "ruk_file.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::u16string text(LPCWSTR s) { return std::u16string(s); }

TEST(RukPathSplitTest, Cases) {
    struct Case {
        std::u16string path;
        int result;
        std::u16string drive, dir, name, ext;
    } cases[] = {
        {u"C:\\a\\b\\file.name.k3e", 0, u"C:\\", u"a\\b\\", u"file.name", u".k3e"},
        {u"D:/x/y", 0, u"D:/", u"x/", u"y", u""},
        {u"Z:\\home\\u\\kz\\editor", 0, u"Z:\\", u"home\\u\\kz\\", u"editor", u""},
        {u"/home/u/p.K3E", 0, u"", u"/home/u/", u"p", u".K3E"},
        {u"abc..", 0, u"", u"", u"abc", u""},
        {u"a.b..", 0, u"", u"", u"a", u".b.."},
        {u"C:\\dir\\", 0, u"C:\\", u"dir\\", u"", u""},
        {u"a:b", -1, u"", u"", u"", u""},
        {u"C:\\it's\\x.k3e", -1, u"", u"", u"", u""},
        {u"C:\\a\\x?.k3e", -1, u"", u"", u"", u""},
        {u"", -1, u"", u"", u"", u""},
        {std::u16string(2048, u'a'), -1, u"", u"", u"", u""},
    };
    for (const Case& c : cases) {
        WCHAR drive[kPathUnits], dir[kPathUnits], name[kPathUnits], ext[kPathUnits];
        EXPECT_EQ(rukPathSplit(drive, dir, name, ext, c.path.c_str()), c.result);
        EXPECT_EQ(text(drive), c.drive);
        EXPECT_EQ(text(dir), c.dir);
        EXPECT_EQ(text(name), c.name);
        EXPECT_EQ(text(ext), c.ext);
    }
    WCHAR ext[kPathUnits];
    EXPECT_EQ(rukPathSplit(nullptr, nullptr, nullptr, ext, nullptr), -1);
    EXPECT_EQ(rukPathSplit(nullptr, nullptr, nullptr, ext, u"x.k3a"), 0);
    EXPECT_EQ(text(ext), u".k3a");
}

TEST(RukNameIsValidTest, ForbiddenCharacters) {
    EXPECT_EQ(rukNameIsValid(u"patch 1.k3e"), 1);
    for (char16_t c : std::u16string(u"\"'*/:<>?\\|")) {
        std::u16string name = u"a";
        name += c;
        EXPECT_EQ(rukNameIsValid(name.c_str()), 0) << (int)c;
    }
    EXPECT_EQ(rukNameIsValid(std::u16string(2048, u'a').c_str()), 1);
    EXPECT_EQ(rukNameIsValid(std::u16string(2049, u'a').c_str()), 0);
}

}  // namespace
