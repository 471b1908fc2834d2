/*
 * Checks a TGA picture held in memory and turns it into red-first pixels with its rows in reverse
 * order. tgaDecodeReversed goes through tgaCheck to tgaHeader, which swaps a local copy of the
 * header, so the source bytes are never written. The image is changed only after both the check
 * and the allocation have succeeded.
 */
#include "tga_picture.h"

#include "app_state.h"
#include "mem.h"

#include <string.h>

namespace {
uint16_t field16(const uint8_t* header, int at) {
    uint16_t v;
    memcpy(&v, header + at, 2);
    return v;
}
}  // namespace

void tgaSwapHeader(uint8_t* header) {
    if (!appHostBigEndian) return;
    for (int at = 8; at <= 14; at += 2) {
        const uint8_t t = header[at];
        header[at] = header[at + 1];
        header[at + 1] = t;
    }
}

int tgaHeader(const void* picture, uint16_t* width, uint16_t* height, size_t* bpp) {
    uint8_t header[kTgaPictureHeader];
    memcpy(header, picture, sizeof header);
    tgaSwapHeader(header);
    *width = field16(header, 12);
    *height = field16(header, 14);
    const uint8_t depth = header[16];
    // Width and height are already stored when a depth is refused, but bpp is not, so the results
    // count only after a 1.
    if (depth != 24 && depth != 32) return 0;
    *bpp = depth == 24 ? 3 : 4;
    return 1;
}

void tgaSwapRedBlue(uint8_t* pixels, size_t bytes, size_t bpp) {
    for (size_t p = 0; p + 2 < bytes; p += bpp) {
        const uint8_t t = pixels[p];
        pixels[p] = pixels[p + 2];
        pixels[p + 2] = t;
    }
}

int tgaCheck(const void* picture, size_t size, uint16_t* width, uint16_t* height, size_t* bpp) {
    if (!picture || size < kTgaPictureHeader) return 0;
    if (!tgaHeader(picture, width, height, bpp)) return 0;
    const size_t bytes = (size_t)*width * *height * *bpp;
    // An empty picture is refused. The subtraction cannot wrap, as size was checked above; a 2 by
    // 2 picture of 24 bits has 12 pixel bytes and needs a size of at least 30.
    return bytes != 0 && bytes <= size - kTgaPictureHeader;
}

int tgaDecodeReversed(const void* picture, size_t size, OsTexImage* image) {
    uint16_t width, height;
    size_t bpp;
    if (!image || !tgaCheck(picture, size, &width, &height, &bpp)) return 0;
    const size_t row = (size_t)width * bpp, bytes = row * height;
    uint8_t* pixels = static_cast<uint8_t*>(memCalloc(bytes, nullptr));
    if (!pixels) return 0;
    if (image->pixels) memFree(image->pixels);
    image->picture = picture;
    image->imageWidth = width;
    image->imageHeight = height;
    image->format = image->internalFormat = bpp == 3 ? 6407 : 6408;
    const uint8_t* src = static_cast<const uint8_t*>(picture) + kTgaPictureHeader;
    // With 3 rows, stored row 0 lands at offset 2 * row and row 2 at 0.
    for (size_t i = 0; i < height; ++i) memcpy(pixels + (height - 1 - i) * row, src + i * row, row);
    tgaSwapRedBlue(pixels, bytes, bpp);
    image->pixels = pixels;
    image->texWidth = width;
    image->texHeight = height;
    return 1;
}
