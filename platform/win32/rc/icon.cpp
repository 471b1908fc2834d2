#include "icon.h"

#include <png.h>

#include <algorithm>
#include <cstring>

namespace {

// Icons are small; anything beyond this is a damaged or hostile file.
constexpr int kMaxSide = 1024;

uint32_t u16at(const std::string& b, size_t at) {
    return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8;
}
uint32_t u32at(const std::string& b, size_t at) { return u16at(b, at) | u16at(b, at + 2) << 16; }

struct Entry {
    int width, height, bits;
    size_t offset, size;
};

bool decodePng(const unsigned char* data, size_t size, RcIcon* out, std::string* error) {
    png_image image;
    memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size)) {
        *error = std::string("damaged PNG image: ") + image.message;
        return false;
    }
    if (image.width < 1 || image.height < 1 || image.width > kMaxSide || image.height > kMaxSide) {
        png_image_free(&image);
        *error = "PNG image too large";
        return false;
    }
    image.format = PNG_FORMAT_ARGB;
    std::vector<unsigned char> rgba(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
        *error = std::string("damaged PNG image: ") + image.message;
        png_image_free(&image);
        return false;
    }
    out->width = static_cast<int>(image.width);
    out->height = static_cast<int>(image.height);
    out->pixels.resize(static_cast<size_t>(out->width) * out->height);
    for (size_t i = 0; i < out->pixels.size(); ++i) {
        const unsigned char* p = &rgba[i * 4];
        out->pixels[i] = static_cast<uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
    }
    return true;
}

bool decodeBmp(const std::string& file, const Entry& e, RcIcon* out, std::string* error) {
    const size_t base = e.offset;
    const size_t end = e.offset + e.size;
    if (e.size < 40 || u32at(file, base) < 40 || u32at(file, base) > e.size) {
        *error = "damaged bitmap header";
        return false;
    }
    const size_t headerSize = u32at(file, base);
    const int32_t width = static_cast<int32_t>(u32at(file, base + 4));
    const int32_t rawHeight = static_cast<int32_t>(u32at(file, base + 8));
    const int bits = static_cast<int>(u16at(file, base + 14));
    const uint32_t compression = u32at(file, base + 16);
    const uint32_t colorsUsed = u32at(file, base + 32);
    // The height counts the colour image and the transparency mask below it.
    const int64_t height = (rawHeight < 0 ? -static_cast<int64_t>(rawHeight) : rawHeight) / 2;
    if (width < 1 || width > kMaxSide || height < 1 || height > kMaxSide) {
        *error = "bad bitmap size";
        return false;
    }
    if (compression != 0) {
        *error = "compressed bitmaps are not supported";
        return false;
    }
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) {
        *error = "unsupported bitmap depth " + std::to_string(bits);
        return false;
    }
    size_t paletteCount = bits <= 8 ? (1u << bits) : 0;
    if (bits <= 8 && colorsUsed != 0) {
        if (colorsUsed > paletteCount) {
            *error = "bad palette size";
            return false;
        }
        paletteCount = colorsUsed;
    }
    const size_t palette = base + headerSize;
    const size_t pixels = palette + paletteCount * 4;
    const size_t stride = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
    const size_t maskStride = ((static_cast<size_t>(width) + 31) / 32) * 4;
    const size_t mask = pixels + stride * height;
    const bool hasMask = mask + maskStride * height <= end;
    if (mask > end || (bits != 32 && !hasMask)) {
        *error = "bitmap data cut short";
        return false;
    }
    const int w = width, h = static_cast<int>(height);
    std::vector<uint32_t> px(static_cast<size_t>(w) * h);
    bool anyAlpha = false;
    for (int row = 0; row < h; ++row) {
        // Bottom-up unless the height is negative.
        const int srcRow = rawHeight > 0 ? h - 1 - row : row;
        const size_t line = pixels + stride * srcRow;
        for (int x = 0; x < w; ++x) {
            uint32_t argb;
            if (bits == 32) {
                const size_t p = line + x * 4;
                argb = u32at(file, p);
                anyAlpha = anyAlpha || (argb >> 24) != 0;
            } else if (bits == 24) {
                const size_t p = line + x * 3;
                argb = 0xFF000000u | static_cast<unsigned char>(file[p + 2]) << 16 |
                       static_cast<unsigned char>(file[p + 1]) << 8 |
                       static_cast<unsigned char>(file[p]);
            } else {
                const size_t bit = static_cast<size_t>(x) * bits;
                const unsigned char byte = static_cast<unsigned char>(file[line + bit / 8]);
                const unsigned index = (byte >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
                if (index >= paletteCount) {
                    *error = "colour index outside the palette";
                    return false;
                }
                argb = 0xFF000000u | (u32at(file, palette + index * 4) & 0xFFFFFF);
            }
            px[static_cast<size_t>(row) * w + x] = argb;
        }
    }
    // Images without alpha take their transparency from the mask.
    if ((bits != 32 || !anyAlpha) && hasMask) {
        for (int row = 0; row < h; ++row) {
            const int srcRow = rawHeight > 0 ? h - 1 - row : row;
            for (int x = 0; x < w; ++x) {
                const unsigned char byte =
                    static_cast<unsigned char>(file[mask + maskStride * srcRow + x / 8]);
                uint32_t& p = px[static_cast<size_t>(row) * w + x];
                p = (byte >> (7 - x % 8)) & 1 ? 0 : (p | 0xFF000000u);
            }
        }
    }
    out->width = w;
    out->height = h;
    out->pixels = std::move(px);
    return true;
}

}  // namespace

bool rcReadIcon(const std::string& file, RcIcon* icon, std::string* error) {
    if (file.size() < 6 || u16at(file, 0) != 0 || u16at(file, 2) != 1) {
        *error = "not an icon file";
        return false;
    }
    const size_t count = u16at(file, 4);
    if (count == 0 || 6 + count * 16 > file.size()) {
        *error = "damaged icon directory";
        return false;
    }
    std::vector<Entry> entries;
    for (size_t i = 0; i < count; ++i) {
        const size_t at = 6 + i * 16;
        Entry e;
        e.width = static_cast<unsigned char>(file[at]) ? static_cast<unsigned char>(file[at]) : 256;
        e.height = static_cast<unsigned char>(file[at + 1])
                       ? static_cast<unsigned char>(file[at + 1])
                       : 256;
        e.bits = static_cast<int>(u16at(file, at + 6));
        e.size = u32at(file, at + 8);
        e.offset = u32at(file, at + 12);
        if (e.offset > file.size() || e.size > file.size() - e.offset) {
            *error = "icon image " + std::to_string(i) + " lies outside the file";
            return false;
        }
        entries.push_back(e);
    }
    // The 32 by 32 image first, then the largest; the deepest colour breaks ties.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        const bool a32 = a.width == 32 && a.height == 32, b32 = b.width == 32 && b.height == 32;
        if (a32 != b32) return a32;
        if (a.width * a.height != b.width * b.height)
            return a.width * a.height > b.width * b.height;
        return a.bits > b.bits;
    });
    std::string firstError;
    for (const Entry& e : entries) {
        RcIcon decoded;
        std::string why;
        const auto* data = reinterpret_cast<const unsigned char*>(file.data() + e.offset);
        const bool ok = e.size >= 8 && memcmp(data, "\x89PNG\r\n\x1a\n", 8) == 0
                            ? decodePng(data, e.size, &decoded, &why)
                            : decodeBmp(file, e, &decoded, &why);
        if (ok) {
            icon->width = decoded.width;
            icon->height = decoded.height;
            icon->pixels = std::move(decoded.pixels);
            return true;
        }
        if (firstError.empty()) firstError = why;
    }
    *error = firstError;
    return false;
}
