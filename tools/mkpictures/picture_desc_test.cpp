/*
 * Checks the description parser, the drawing code behind it and the TGA encoder and decoder.
 * Descriptions go in as text, are parsed into a Description and then drawn by a Painter, so a test
 * can follow a word from its source line to a pixel. A mistake may surface at either stage, and
 * both report through one error string. The TGA test damages copies of a valid file.
 */
#include "picture_desc.h"
#include "picture_draw.h"
#include "tga_file.h"

#include <gtest/gtest.h>

namespace {

TEST(PictureDesc, WordsColoursAndMacros) {
    std::vector<std::string> w;
    // A lone # starts a comment while #aabbcc stays a word; quotes keep the blank in p="1 2" but
    // are dropped themselves.
    ASSERT_TRUE(pic::splitWords("text 1 2 \"A B\" p=\"1 2\" fill #aabbcc # note", &w));
    EXPECT_EQ(w, (std::vector<std::string>{"text", "1", "2", "A B", "p=1 2", "fill", "#aabbcc"}));
    EXPECT_FALSE(pic::splitWords("text \"open", &w));

    pic::Description d;
    std::string error;
    ASSERT_TRUE(
        pic::parseDescription("colour base #102030\ncolour same base\n"
                              "define dot x y c=base\n circle $x $y 1 fill $c\nend\n"
                              "picture 7 \"dot\"\n size 4 4\n use dot x=2 y=2\nend\n",
                              "a.pic", &d, &error))
        << error;
    pic::Rgba c;
    ASSERT_TRUE(pic::parseColour(d, "same", &c));
    EXPECT_EQ(c.g, 0x20);
    ASSERT_TRUE(pic::parseColour(d, "#01020380", &c));
    EXPECT_EQ(c.a, 0x80);
    EXPECT_FALSE(pic::parseColour(d, "#0102", &c));
    double v;
    // The drawing code casts parsed numbers to int, which is undefined for nan and for values
    // outside int, so such words must be refused first.
    for (const char* w : {"nan", "inf", "1e7", "3x", ""})
        EXPECT_FALSE(pic::parseNumber(w, &v)) << w;
    EXPECT_TRUE(pic::parseNumber("-2.5", &v));
    ASSERT_EQ(d.pictures.count(7), 1u);
    pic::Painter painter(KZ_PICTURE_FONTS);
    pic::Image im;
    ASSERT_TRUE(painter.draw(d, d.pictures[7], &im, &error)) << error;
    // The circle of radius 1 around (2, 2) covers about 79% of this pixel, an alpha near 200. That
    // passes draw's limit of 128, so the pixel comes out opaque in the full colour.
    EXPECT_EQ(im.at(2, 2), 0xFF102030u);
    EXPECT_EQ(im.at(0, 0), 0u);
}

struct Bad {
    const char* text;
    const char* message;  // what the error must say, after "bad.pic:LINE: "
};

// Mistakes in a description stop the build with the file, the line and the reason.
TEST(PictureDesc, MistakesAreReportedWithTheirLine) {
    // The case where m uses itself expects only the end of the message, since each level of `use`
    // lengthens the location in front of it.
    const Bad cases[] = {
        {"picture 397 \"x\"\nend\n", "bad.pic:1: expected: picture NUMBER"},
        {"picture 1e300 \"x\"\nend\n", "bad.pic:1: expected: picture NUMBER"},
        {"picture 1 \"x\"\n size 2 2\n ticks 0 0 1 2 0 9 1e12 stroke #ffffff\nend\n",
         "bad.pic:3: not a number: '1e12'"},
        {"picture 1 \"x\"\n size 2 2\nend\npicture 1 \"y\"\nend\n", "bad.pic:4: picture 1 is"},
        {"picture 1 \"x\"\n size 2 2\n", "bad.pic:1: block not closed"},
        {"colour a nothing\n", "bad.pic:1: unknown colour 'nothing'"},
        {"frobnicate\n", "bad.pic:1: unknown statement"},
        {"picture 1 \"x\"\n picture 2 \"y\"\nend\n", "bad.pic:2: 'picture' inside"},
        {"picture 1 \"x\"\n size 2 2\n rect 0 0 1 1 fill mauve\nend\n",
         "bad.pic:3: unknown colour 'mauve'"},
        {"picture 1 \"x\"\n size 2 2\n rect 0 0 1\nend\n", "bad.pic:3: 'rect' needs 4 numbers"},
        {"picture 1 \"x\"\n rect 0 0 1 1 fill #ffffff\nend\n", "bad.pic:1: picture 1 has no size"},
        {"picture 1 \"x\"\n size 2 2\n use nothing\nend\n", "bad.pic:3: no drawing named"},
        {"define m a\n rect 0 0 1 1 fill #ffffff\nend\npicture 1 \"x\"\n size 2 2\n use m\nend\n",
         "bad.pic:6: 'm' needs 'a'"},
        {"define m\n use m\nend\npicture 1 \"x\"\n size 2 2\n use m\nend\n", "nest too deep"},
        {"picture 1 \"x\"\n like 2\nend\npicture 2 \"y\"\n like 1\nend\n", "nests too deep"},
        {"picture 1 \"x\"\n size 2 2\n depth 16\nend\n", "bad.pic:3: depth is 24 or 32"},
        {"picture 1 \"x\"\n size 2 2\n upturned 1\nend\n", "bad.pic:3: expected: upturned"},
        {"picture 1 \"x\"\n size 2 2\n glyphs \"A\" cols 1 cell 2 2 font ../x.ttf px 2\nend\n",
         "bad.pic:3: cannot open font '../x.ttf'"},
    };
    pic::Painter painter(KZ_PICTURE_FONTS);
    for (const Bad& b : cases) {
        SCOPED_TRACE(b.text);
        pic::Description d;
        std::string error;
        bool ok = pic::parseDescription(b.text, "bad.pic", &d, &error);
        // Drawing starts only after a successful parse and stops at the first failure, so error
        // still holds that failure's message when compared.
        for (auto& p : d.pictures) {
            if (!ok) break;
            pic::Image im;
            ok = painter.draw(d, p.second, &im, &error);
        }
        EXPECT_FALSE(ok);
        EXPECT_NE(error.find(b.message), std::string::npos) << error;
    }
}

TEST(Tga, RefusesWhatThePackMustNotHold) {
    pic::Image im;
    im.width = 2;
    im.height = 1;
    im.pixels = {0xFF112233u, 0};
    const std::vector<uint8_t> good = pic::tgaEncode(im);
    pic::Image back;
    std::string error;
    ASSERT_TRUE(pic::tgaDecode(good, &back, &error)) << error;
    EXPECT_EQ(back.pixels, im.pixels);
    // Depth 24 stores no alpha, so the transparent second pixel must come back as opaque black.
    im.depth = 24;
    ASSERT_TRUE(pic::tgaDecode(pic::tgaEncode(im), &back, &error)) << error;
    EXPECT_EQ(back.pixels[1], 0xFF000000u);

    auto with = [&](size_t at, uint8_t v) {
        std::vector<uint8_t> b = good;
        b[at] = v;
        return b;
    };
    std::vector<uint8_t> shortOne(good.begin(), good.end() - 1);
    // In order: 16 bits per pixel, run-length type 10, a 4-byte ID field, a descriptor with the
    // top-left origin bit, a missing last byte, a width of 3 over data for two pixels, and a
    // header cut off after 10 of its 18 bytes.
    for (const auto& bad : {with(16, 16), with(2, 10), with(0, 4), with(17, 0x28), shortOne,
                            with(12, 3), std::vector<uint8_t>(good.begin(), good.begin() + 10)}) {
        EXPECT_FALSE(pic::tgaDecode(bad, &back, &error));
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
