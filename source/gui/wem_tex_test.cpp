/*
 * Follows a picture from raw TGA bytes to the screen: decoding into the pixel buffer, uploading
 * through the pool, refusing damaged headers and showing upright as a sprite. Pictures are built
 * in memory by the support helper from a function of x and y. Tests that load use the fixture's
 * current pool of 256 slots, while the decoder tests work on an object of their own.
 */
#include "wem_tex.h"

#include "app_state.h"
#include "gui_test_support.h"
#include "tga_picture.h"
#include "wem_widget.h"

using namespace guitest;

namespace {

class Textures : public Screen {};

// Each pixel encodes its own place, red from x and green from y, so a swapped row, column or
// channel shows up in the bytes. Pixel 2, 1 is 21 20 33 FF.
uint32_t rgba(int x, int y) {
    return (uint32_t)(0x10 * x + 1) << 24 | (uint32_t)(0x20 * y) << 16 | 0x33FF;
}

TEST_F(Textures, RgbPictureIsFlippedAndSwapped) {
    const Bytes pic = tga(3, 2, 24, rgba);  // file row 0 is the image's bottom row (y 1)
    CwemTexObj tex;
    ASSERT_EQ(wemTexDecodeTga(pic.data(), pic.size(), &tex), 1);
    EXPECT_EQ(tex.format, kTexFormatRGB);
    EXPECT_EQ(tex.internalFormat, kTexFormatRGB);
    EXPECT_EQ(tex.imageWidth, 3);
    EXPECT_EQ(tex.texHeight, 2);
    // Buffer row 0 is the file's second row (image row 0), R G B in order.
    const uint8_t row0[] = {0x01, 0x00, 0x33, 0x11, 0x00, 0x33, 0x21, 0x00, 0x33};
    const uint8_t row1[] = {0x01, 0x20, 0x33, 0x11, 0x20, 0x33, 0x21, 0x20, 0x33};
    EXPECT_EQ(memcmp(tex.pixels, row0, 9), 0);
    EXPECT_EQ(memcmp(tex.pixels + 9, row1, 9), 0);
    // The object keeps the caller's pointer to the picture, not a copy of the bytes.
    EXPECT_EQ(tex.picture, pic.data());
}

TEST_F(Textures, RgbaPictureUploadsFourBytesAPixel) {
    const int slot = load(tga(2, 2, 32, rgba));
    ASSERT_EQ(slot, 0);
    const CwemTexObj& tex = texMng->pool[0];
    EXPECT_EQ(tex.format, kTexFormatRGBA);
    EXPECT_EQ(dlCurrentContext->uploadFormat, 4);
    ASSERT_NE(tex.texture, nullptr);
    EXPECT_EQ(tex.texture->width, 2);
    EXPECT_EQ(tex.texture->hasAlpha, 1);
    EXPECT_EQ(dlCurrentContext->bound, nullptr);  // unbound after the upload
    load(tga(2, 2, 24, rgba));
    EXPECT_EQ(dlCurrentContext->uploadFormat, 1);
}

TEST_F(Textures, DamagedHeadersAreRefused) {
    // The good picture takes 18 + 4 x 4 x 4 = 82 bytes, so dropping a single one already makes it
    // too short for its header.
    Bytes good = tga(4, 4, 32, rgba);
    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;
    } cases[] = {
        {"depth 16", [](Bytes& b) { b[16] = 16; }},
        {"depth 8", [](Bytes& b) { b[16] = 8; }},
        {"one byte short", [](Bytes& b) { b.pop_back(); }},
        {"header only", [](Bytes& b) { b.resize(18); }},
        {"shorter than a header", [](Bytes& b) { b.resize(10); }},
        {"zero width", [](Bytes& b) { b[12] = b[13] = 0; }},
        {"huge size", [](Bytes& b) { b[12] = b[13] = b[14] = b[15] = 0xFF; }},
    };
    // Each case damages a fresh copy and tries both ways in: the decoder, which must leave no
    // pixels behind, and the pool, which must answer -1.
    for (const Case& c : cases) {
        Bytes b = good;
        c.damage(b);
        CwemTexObj tex;
        EXPECT_EQ(wemTexDecodeTga(b.data(), b.size(), &tex), 0) << c.what;
        EXPECT_EQ(tex.pixels, nullptr) << c.what;
        EXPECT_EQ(load(b), -1) << c.what;
    }
    EXPECT_EQ(texMng->loadedCount, 0);  // a refused picture takes no slot
    EXPECT_EQ(wemTexLoad(nullptr, 100), -1);
    EXPECT_EQ(load(good), 0);
}

TEST_F(Textures, SlotsAndAFullPool) {
    const Bytes pic = tga(2, 2, 24, rgba);
    EXPECT_EQ(load(pic), 0);
    EXPECT_EQ(load(pic), 1);  // the same picture twice takes two slots
    for (int i = 2; i < 256; ++i) ASSERT_EQ(load(pic), i);
    EXPECT_EQ(texMng->loadedCount, 256);
    DlTexture* before = texMng->pool[0].texture;
    // The new picture is 5 wide instead of 2, so the width read back proves that slot 0 was really
    // replaced. One picture leaves and one enters, which keeps the count at 256.
    EXPECT_EQ(load(tga(5, 1, 32, rgba)), 0);  // full: slot 0 is reused
    EXPECT_EQ(texMng->loadedCount, 256);
    EXPECT_EQ(texMng->pool[0].imageWidth, 5);
    EXPECT_NE(texMng->pool[0].texture, nullptr);
    (void)before;
}

TEST_F(Textures, PoolIsCreatedOnce) {
    CwemTexMng m;
    m.create(3);
    CwemTexObj* pool = m.pool;
    m.create(9);
    EXPECT_EQ(m.pool, pool);
    EXPECT_EQ(m.capacity, 3u);
    EXPECT_EQ(m.created, 1);
}

TEST_F(Textures, HeaderSwapOnlyOnABigEndianHost) {
    uint8_t h[18] = {};
    h[12] = 0x02;
    h[13] = 0x01;
    // A second two-byte field, to show that the swap is not limited to the width: its byte moves
    // from 8 to 9.
    h[8] = 0xAA;
    tgaSwapHeader(h);
    EXPECT_EQ(h[12], 0x02);  // little-endian host: unchanged
    appHostBigEndian = 1;
    tgaSwapHeader(h);
    // The flag is global, so it has to be put back before any other test decodes a picture.
    appHostBigEndian = 0;
    EXPECT_EQ(h[12], 0x01);  // read as 0x0102 = 258 by a big-endian host
    EXPECT_EQ(h[13], 0x02);
    EXPECT_EQ(h[9], 0xAA);
}

// A refused entry yields -1, which matches no entry number, so the load stops there.
TEST_F(Textures, PackWithoutPicturesCannotBeLoaded) { EXPECT_EQ(wemTexLoadPack(3), 0); }

// The whole path: a picture red on top, blue below, drawn as a sprite.
TEST_F(Textures, PictureShowsUprightInTheWindow) {
    const int slot =
        load(tga(8, 8, 32, [](int, int y) { return y < 4 ? 0xFF0000FFu : 0x0000FFFFu; }));
    CwemSprite* s = wemSpriteNew(slot);
    ASSERT_NE(s, nullptr);
    wemSpriteSetPos(s, 100, 100);
    screen.setViewport();
    wemSetDrawState();
    wemSpriteDraw(s);
    present();
    // The 8 x 8 picture covers 96 to 104, so 97 lies in its upper, red half and 102 in its lower,
    // blue half.
    EXPECT_EQ(at(100, 97), 0xFF0000u);
    EXPECT_EQ(at(100, 102), 0x0000FFu);
}

}  // namespace
