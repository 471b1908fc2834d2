// Draws described pictures with cairo (shapes, gradients, text) and FreeType
// (the 1-bit glyphs of the glyph sheets).
#pragma once

#include "picture_desc.h"

#include <stdint.h>

#include <string>
#include <vector>

namespace pic {

// A finished picture: top row first, 0xAARRGGBB not premultiplied. Alpha is
// 0 or 255 only: the editor's upload keeps no partial alpha.
struct Image {
    int width = 0, height = 0;
    int depth = 32;         // 24 or 32 in the pack
    bool upturned = false;  // stored top row first (pixels stay as shown)
    std::vector<uint32_t> pixels;
    uint32_t at(int x, int y) const { return pixels[(size_t)y * width + x]; }
};

class Painter {
public:
    explicit Painter(std::string fontFolder);
    ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    // Draws one described picture. On error returns false with "file:line: what".
    bool draw(const Description& desc, const PictureDesc& p, Image* out, std::string* error);

    // The stand-in for a picture nobody has drawn yet: small and neutral.
    static Image placeholder();

    // The FreeType face of a font file of the font folder, loaded once; null
    // when it cannot be opened.
    void* face(const std::string& file);

private:
    struct Impl;
    Impl* impl_;
};

}  // namespace pic
