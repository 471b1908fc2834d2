/*
 * Turns a picture into an 18-byte header and tightly packed rows, and reads such bytes back after
 * checking the header against the byte count. The encoder walks the rows bottom up unless the
 * picture is upturned, while the decoder assumes bottom-up order. The header has no mark for
 * upturned, so such a picture decodes upside down and the flag in the output keeps the caller's
 * value.
 */
#include "tga_file.h"

namespace pic {

std::vector<uint8_t> tgaEncode(const Image& im) {
    const size_t bpp = im.depth == 24 ? 3 : 4;
    std::vector<uint8_t> t(18, 0);
    t[2] = 2;  // uncompressed true colour
    t[12] = (uint8_t)im.width;
    t[13] = (uint8_t)(im.width >> 8);
    t[14] = (uint8_t)im.height;
    t[15] = (uint8_t)(im.height >> 8);
    t[16] = (uint8_t)(bpp * 8);
    t[17] = bpp == 4 ? 8 : 0;  // alpha bits; origin at the lower left
    t.reserve(18 + (size_t)im.width * im.height * bpp);
    // Stored bottom row first, or top row first for a drawing that reads the rows the
    // other way; the header keeps the bottom-left origin either way.
    for (int row = 0; row < im.height; ++row) {
        const int y = im.upturned ? row : im.height - 1 - row;
        for (int x = 0; x < im.width; ++x) {
            uint32_t p = im.at(x, y);
            // Low byte first turns 0xAARRGGBB into B, G, R, A: 0xFFFF0000 is stored as 0, 0, 255,
            // 255.
            t.push_back((uint8_t)p);
            t.push_back((uint8_t)(p >> 8));
            t.push_back((uint8_t)(p >> 16));
            if (bpp == 4) t.push_back((uint8_t)(p >> 24));
        }
    }
    return t;
}

bool tgaDecode(const std::vector<uint8_t>& b, Image* out, std::string* error) {
    if (b.size() < 18) {
        *error = "shorter than a TGA header";
        return false;
    }
    if (b[0] != 0 || b[1] != 0 || b[2] != 2) {
        *error = "not an uncompressed true-colour TGA without id and colour map";
        return false;
    }
    const int w = b[12] | b[13] << 8, h = b[14] | b[15] << 8, depth = b[16];
    if (depth != 24 && depth != 32) {
        *error = "depth " + std::to_string(depth) + " (24 or 32 expected)";
        return false;
    }
    if (b[17] & 0x20) {
        *error = "rows stored from the top";
        return false;
    }
    // Widened before multiplying, because two 16-bit sides can overflow an int. A 4x3 picture at
    // depth 32 needs 18 + 48 = 66 bytes, and even one trailing byte is refused.
    const size_t bpp = (size_t)depth / 8, need = 18 + (size_t)w * (size_t)h * bpp;
    if (w == 0 || h == 0 || b.size() != need) {
        *error = "size " + std::to_string(w) + "x" + std::to_string(h) + " needs " +
                 std::to_string(need) + " bytes, the picture has " + std::to_string(b.size());
        return false;
    }
    // Nothing is written to the output until the checks have passed, so a refused picture leaves
    // it untouched.
    out->width = w;
    out->height = h;
    out->depth = depth;
    out->pixels.assign((size_t)w * h, 0);
    const uint8_t* p = b.data() + 18;
    for (int row = 0; row < h; ++row) {
        const int y = h - 1 - row;
        for (int x = 0; x < w; ++x, p += bpp) {
            uint32_t a = bpp == 4 ? p[3] : 255;
            out->pixels[(size_t)y * w + x] = a << 24 | (uint32_t)p[2] << 16 | p[1] << 8 | p[0];
        }
    }
    return true;
}

}  // namespace pic
