/*
 * Builds icon files in memory and checks what rcReadIcon makes of them: which image it picks, the
 * row order, the alpha, and the reason it gives for damaged input. Writers for bitmap and PNG
 * images feed a directory writer, and colours come from a function of x and y, so a test can
 * compute the pixel it expects at an index. One test goes through rcCompile with an in-memory file
 * reader, and another reads an icon from the source tree.
 */
#include "icon.h"

#include <png.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

namespace {

using PixelFn = std::function<uint32_t(int x, int y)>;

// Low byte first. Bits above the lowest 16 fall away in the casts, so le32 can pass its whole
// value for the low half.
std::string le16(uint32_t v) { return {static_cast<char>(v), static_cast<char>(v >> 8)}; }
std::string le32(uint32_t v) { return le16(v) + le16(v >> 16); }

// An icon image as the platform stores it: a bitmap header, the rows bottom-up, then the mask.
std::string bmp(int w, int h, int bits, const PixelFn& px,
                const std::function<bool(int, int)>& clear = nullptr) {
    // The height field counts the rows of the mask as well: a 16 by 16 image is written with a
    // height of 32.
    std::string out = le32(40) + le32(w) + le32(2 * h) + le16(1) + le16(bits) + le32(0) + le32(0) +
                      le32(0) + le32(0) + le32(0) + le32(0);
    for (int y = h - 1; y >= 0; --y) {
        // A 24-bit pixel is the first three bytes of the little-endian value: blue, green, red,
        // with the alpha dropped.
        std::string row;
        for (int x = 0; x < w; ++x)
            row += bits == 32 ? le32(px(x, y)) : le32(px(x, y)).substr(0, 3);
        while (row.size() % 4) row += '\0';
        out += row;
    }
    for (int y = h - 1; y >= 0; --y) {
        // The mask has one bit per pixel, the leftmost in the high bit, and rows padded to 32
        // bits: 16 pixels take (16 + 31) / 32 * 4 = 4 bytes.
        std::string row((w + 31) / 32 * 4, '\0');
        for (int x = 0; x < w; ++x)
            if (clear && clear(x, y))
                row[x / 8] = static_cast<char>(row[x / 8] | (0x80 >> (x % 8)));
        out += row;
    }
    return out;
}

std::string png(int w, int h, const PixelFn& px) {
    std::vector<unsigned char> argb;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t p = px(x, y);
            // PNG_FORMAT_ARGB wants bytes in memory order, alpha first, so the value is taken
            // apart by shifts, whatever the machine's byte order.
            argb.insert(argb.end(),
                        {static_cast<unsigned char>(p >> 24), static_cast<unsigned char>(p >> 16),
                         static_cast<unsigned char>(p >> 8), static_cast<unsigned char>(p)});
        }
    png_image image;
    memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = w;
    image.height = h;
    image.format = PNG_FORMAT_ARGB;
    png_alloc_size_t size = 0;
    // With a null buffer libpng only reports the size it needs; the second call writes, and `size`
    // then holds the bytes really used.
    EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, argb.data(), 0, nullptr));
    std::string out(size, '\0');
    EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, argb.data(), 0, nullptr));
    out.resize(size);
    return out;
}

struct Image {
    int w, h, bits;
    std::string data;
};

std::string ico(const std::vector<Image>& images) {
    std::string out = le16(0) + le16(1) + le16(images.size());
    // Image data begins after the 6-byte header and one 16-byte entry per image: at 54 for three
    // images.
    size_t offset = 6 + 16 * images.size();
    for (const Image& i : images) {
        out += std::string{static_cast<char>(i.w & 0xFF), static_cast<char>(i.h & 0xFF), 0, 0} +
               le16(1) + le16(i.bits) + le32(i.data.size()) + le32(offset);
        offset += i.data.size();
    }
    for (const Image& i : images) out += i.data;
    return out;
}

// Green is y and blue is x, so a flipped or transposed image shows at once. The alpha is not zero,
// which keeps the mask out of play.
uint32_t gradient(int x, int y) { return 0x80000000u | y << 8 | x; }

TEST(RcIcon, TakesThe32By32ImageTopDown) {
    // The wanted image stands between a smaller and a larger one, so picking the first, the last
    // or the largest would fail.
    const std::string file =
        ico({{16, 16, 32, bmp(16, 16, 32, [](int, int) { return 0xFFFF0000u; })},
             {32, 32, 32, bmp(32, 32, 32, gradient)},
             {48, 48, 32, png(48, 48, [](int, int) { return 0xFF00FF00u; })}});
    RcIcon icon;
    std::string error;
    ASSERT_TRUE(rcReadIcon(file, &icon, &error)) << error;
    ASSERT_EQ(icon.width, 32);
    ASSERT_EQ(icon.height, 32);
    ASSERT_EQ(icon.pixels.size(), 1024u);
    EXPECT_EQ(icon.pixels[0], gradient(0, 0));
    // The index is y * 32 + x: column 31 of row 5 is pixel 191.
    EXPECT_EQ(icon.pixels[5 * 32 + 31], gradient(31, 5));
    EXPECT_EQ(icon.pixels[31 * 32 + 2], gradient(2, 31));
}

TEST(RcIcon, WithoutA32By32ImageTakesTheLargestAndReadsPng) {
    // Pixels with an odd x + y are translucent and must come back unscaled by their alpha. Index
    // 47 * 48 + 46 is (46, 47), whose sum 93 is odd.
    const PixelFn px = [](int x, int y) { return (x + y) % 2 ? 0x40102030u : 0x00000000u; };
    const std::string file = ico({{16, 16, 32, bmp(16, 16, 32, gradient)},
                                  {48, 48, 32, png(48, 48, px)},
                                  {24, 24, 32, bmp(24, 24, 32, gradient)}});
    RcIcon icon;
    std::string error;
    ASSERT_TRUE(rcReadIcon(file, &icon, &error)) << error;
    ASSERT_EQ(icon.width, 48);
    EXPECT_EQ(icon.pixels[1], 0x40102030u);
    EXPECT_EQ(icon.pixels[0], 0u);
    EXPECT_EQ(icon.pixels[47 * 48 + 46], 0x40102030u);
}

TEST(RcIcon, ImagesWithoutAlphaTakeTheMask) {
    const auto leftHalf = [](int x, int) { return x < 8; };
    // Neither depth yields alpha: 24-bit pixels have no byte for it, and the 32-bit ones here all
    // carry 0.
    for (int bits : {24, 32}) {
        SCOPED_TRACE(bits);
        RcIcon icon;
        std::string error;
        ASSERT_TRUE(
            rcReadIcon(ico({{16, 16, bits,
                             bmp(
                                 16, 16, bits, [](int, int) { return 0x00123456u; }, leftHalf)}}),
                       &icon, &error))
            << error;
        EXPECT_EQ(icon.pixels[3], 0u);
        EXPECT_EQ(icon.pixels[15 * 16 + 12], 0xFF123456u);
    }
}

TEST(RcIcon, DamagedFilesAreRefusedWithAReason) {
    const std::string good = bmp(16, 16, 32, gradient);
    std::string outside = ico({{16, 16, 32, good}});
    outside[6 + 15] = 0x7F;  // the image's offset points far past the end
    std::string deep = good;
    deep[14] = 16;  // 16-bit colour
    std::string huge = good;
    // Bytes 4 to 7 of the bitmap header hold the width.
    huge.replace(4, 4, le32(100000));
    const std::pair<std::string, const char*> cases[] = {
        {"", "not an icon file"},
        {le16(0) + le16(2) + le16(1), "not an icon file"},
        {le16(0) + le16(1) + le16(0), "damaged icon directory"},
        {le16(0) + le16(1) + le16(3) + std::string(16, '\0'), "damaged icon directory"},
        {outside, "icon image 0 lies outside the file"},
        {ico({{16, 16, 32, good.substr(0, 30)}}), "damaged bitmap header"},
        {ico({{16, 16, 32, good.substr(0, 500)}}), "bitmap data cut short"},
        {ico({{16, 16, 16, deep}}), "unsupported bitmap depth 16"},
        {ico({{16, 16, 32, huge}}), "bad bitmap size"},
        {ico({{16, 16, 32, png(16, 16, gradient).substr(0, 40)}}), "damaged PNG image"},
    };
    for (const auto& [file, reason] : cases) {
        SCOPED_TRACE(reason);
        RcIcon icon;
        // A marker that must survive the failed read, as the header promises.
        icon.width = 7;
        std::string error;
        EXPECT_FALSE(rcReadIcon(file, &icon, &error));
        // Searching backwards from position 0 is a prefix test, so a message may go on after the
        // reason.
        EXPECT_EQ(error.rfind(reason, 0), 0u) << error;
        EXPECT_EQ(icon.width, 7);
    }
    // A 32 by 32 image it cannot read gives way to one it can.
    RcIcon icon;
    std::string error;
    ASSERT_TRUE(rcReadIcon(ico({{32, 32, 16, deep}, {16, 16, 32, good}}), &icon, &error)) << error;
    EXPECT_EQ(icon.width, 16);
}

TEST(RcIcon, ScriptIconsAreReadRelativeToTheScript) {
    // Four backslashes in this literal are two in the script; the lexer reads them as one, and the
    // parser turns that into a slash.
    std::map<std::string, std::string> files = {
        {"dir/main.rc",
         "LANGUAGE LANG_ENGLISH, SUBLANG_ENGLISH_US\n105 ICON DISCARDABLE \"res\\\\app.ico\"\n"},
        {"dir/res/app.ico", ico({{32, 32, 32, bmp(32, 32, 32, gradient)}})}};
    RcOptions o;
    o.readFile = [&](const std::string& path, std::string* out) {
        if (!files.count(path)) return false;
        *out = files[path];
        return true;
    };
    const RcScript s = rcCompile("dir/main.rc", o);
    ASSERT_EQ(s.icons.size(), 1u);
    EXPECT_EQ(s.icons[0].id, 105);
    EXPECT_EQ(s.icons[0].language, 0x0409);
    EXPECT_EQ(s.icons[0].width, 32);
    EXPECT_EQ(s.icons[0].pixels[32 + 1], gradient(1, 1));
    EXPECT_EQ(s.dependencies, std::vector<std::string>{"dir/res/app.ico"});
}

TEST(RcIcon, ThePanelIconIsAKOnTransparent) {
    std::ifstream f(KZ_SOURCE_DIR "/drivers/windows/tools/res/panel.ico", std::ios::binary);
    ASSERT_TRUE(f);
    std::stringstream s;
    s << f.rdbuf();
    RcIcon icon;
    std::string error;
    ASSERT_TRUE(rcReadIcon(s.str(), &icon, &error)) << error;
    ASSERT_EQ(icon.width, 32);
    ASSERT_EQ(icon.height, 32);
    EXPECT_EQ(icon.pixels[0] >> 24, 0u);
    EXPECT_EQ(icon.pixels[31 * 32 + 31] >> 24, 0u);
    int opaque = 0;
    for (uint32_t p : icon.pixels)
        if (p >> 24 == 0xFF) {
            ++opaque;
            EXPECT_LT(p & 0xFF0000, 0x600000u);  // dark blue: little red
            EXPECT_GT(p & 0xFF, (p >> 16) & 0xFF);
        }
    // Without this count, an icon with no opaque pixel would pass the loop above untested.
    EXPECT_GT(opaque, 100);
}

}  // namespace
