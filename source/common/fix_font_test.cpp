/*
 * Checks the glyph tables, the measuring functions and the drawing calls of the fixed fonts. The
 * first two tests compare table entries and font 1's widths directly. The last one draws into a
 * display-list context of its own, walks the chain of recorded nodes and compares opcodes and pen
 * moves.
 */
#include "fix_font.h"

#include <gtest/gtest.h>

#include <string.h>

namespace {

TEST(FixFontTest, GlyphCoverage) {
    for (const FixFont* f : {&fixFont1, &fixFont2}) {
        // Exactly one code without a bitmap may move the pen, by 12; the drawing test below shows
        // that in font 1 it is the tab.
        int withoutBitmapAdvance12 = 0;
        for (int c = 0; c < 256; ++c) {
            const FixGlyph& g = f->glyphs[c];
            bool printable = (c >= 32 && c <= 126) || c >= 160;
            EXPECT_EQ(g.bitmapOffset >= 0, printable) << c;
            if (printable) {
                EXPECT_GT(g.advance, 0) << c;
                EXPECT_GE(g.width, 1) << c;
                EXPECT_LE(g.width, 16) << c;
            } else if (g.advance == 12) {
                ++withoutBitmapAdvance12;
            } else {
                EXPECT_EQ(g.advance, 0) << c;
            }
        }
        EXPECT_EQ(withoutBitmapAdvance12, 1);
    }
    EXPECT_GT(fixFont1.glyphs[(uint8_t)'M'].height, fixFont2.glyphs[(uint8_t)'M'].height);
}

TEST(FixFontTest, WidthAndHit) {
    const int a = fixFont1.glyphs[(uint8_t)'a'].advance;
    EXPECT_EQ(fixFontTextWidth("ab"), fixFontTextWidth("a") + fixFontTextWidth("b"));
    EXPECT_EQ(fixFontTextWidth("a\tb\x01"), fixFontTextWidth("ab"));  // control codes count nothing
    EXPECT_EQ(fixFontTextWidthN("abc", 2), fixFontTextWidth("ab"));
    EXPECT_EQ(fixFontTextWidth(""), 0);

    const char* t = "a\tbc";
    int w = fixFontTextWidth(t);
    EXPECT_EQ(fixFontCharAtX(t, 0), 0);
    EXPECT_EQ(fixFontCharAtX(t, a - 1), 0);
    EXPECT_EQ(fixFontCharAtX(t, a), 2);  // the tab covers nothing
    EXPECT_EQ(fixFontCharAtX(t, w - 1), 3);
    // w is one past the last covered pixel, so no glyph matches and the result is the length, 4.
    EXPECT_EQ(fixFontCharAtX(t, w), (int)strlen(t));
    EXPECT_EQ(fixFontCharAtX(t, -5), 0);
}

}  // namespace

#include "dl_context.h"

#include <vector>

namespace {

TEST(FixFontTest, DrawRecordsBitmapsAndRestoresTheFormat) {
    DlContext context{};
    // Both ends start at kZliNone, the same value that ends the walk below.
    context.firstNode = context.lastNode = kZliNone;
    // The value differs from the 1 that drawing sets, so a missing restore would show.
    context.uploadFormat = 4;
    DlContext* before = dlCurrentContext;
    dlMakeCurrent(&context);
    fixFontDrawText("A\tb", 10, 20);
    std::vector<uint32_t> opcodes;
    std::vector<float> moves;
    std::vector<void*> nodes;
    for (uint32_t at = context.firstNode; at != kZliNone;) {
        DlNode* n = dlNodeAt(at);
        opcodes.push_back(n->opcode);
        if (n->opcode == eDL_BITMAP) {
            float origin[4];
            memcpy(origin, n->operands() + 8, sizeof origin);
            moves.push_back(origin[2]);
        }
        // Nodes are only collected here, since the link to the next one is read from the node
        // itself; they are freed after the walk.
        nodes.push_back(n);
        at = n->next;
    }
    // The earlier context returns and the nodes are freed before ASSERT_EQ, which leaves the test
    // at once when it fails.
    dlMakeCurrent(before);
    for (void* n : nodes) zliHeapFree(n);
    ASSERT_EQ(opcodes, (std::vector<uint32_t>{eDL_RASTERPOS, eDL_BITMAP, eDL_BITMAP, eDL_BITMAP}));
    EXPECT_EQ(moves[0], fixFont1.glyphs[(uint8_t)'A'].advance);
    EXPECT_EQ(moves[1], 12);  // the tab: a blank 1 x 1 bitmap that moves the pen
    EXPECT_EQ(context.uploadFormat, 4);
    // Null text returns before any drawing call, so this needs no context.
    fixFontDrawText2(nullptr, 0, 0);
}

}  // namespace
