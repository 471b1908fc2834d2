// Where the editor's bitmap fonts take each pixel of a glyph quad from a sheet: the cell
// rectangle the font names in texture coordinates, sampled nearest-neighbour by the
// renderer, which reads v = 1 as the picture's top row. The sheets are laid out through
// this, and the contact sheet draws its samples through it.
#pragma once

#include <math.h>

namespace pic {

// A cell as the font cuts it: left and top in pixels of the shown picture (y down), and
// its size, which may reach past the picture.
struct Cut {
    double x, y, w, h;
};

// The cell between texture coordinates (u0, v0) and (u1, v1), in the renderer's float
// arithmetic: source x = width x u, source y = height x v counted from the bottom.
inline Cut texCut(int sw, int sh, float u0, float v0, float u1, float v1) {
    const float x0 = (float)sw * u0, x1 = (float)sw * u1;
    const float y0 = (float)sh * v0, y1 = (float)sh * v1;
    return Cut{x0, sh - y0, x1 - x0, y0 - y1};
}

// The ASCII cut of glyph g (code - 32) on a sheet of sw x sh, for a font of `size`: 16 x 6
// cells, 0.1818 of the sheet tall, 0.02 lower at sizes 6 and 7.
inline Cut asciiCut(int sw, int sh, int size, int g) {
    const int col = g % 16, row = g / 16;
    const float t = (size == 6 || size == 7) ? 0.98f : 1.0f;
    return texCut(sw, sh, 1.0f * col / 16, 1.0f * (t - row / 6.0f), 1.0f * (col + 1) / 16,
                  1.0f * (t - row / 6.0f - 0.18181819f));
}

// Symbol n of the 8 x 3 symbol sheet: 0 to 7 from the lower half of the first row's
// cells, the others whole cells.
inline Cut symbolCut(int sw, int sh, int n) {
    const int col = n % 8, row = n / 8;
    const float u0 = 1.0f * col / 8, u1 = 1.0f * (col + 1) / 8;
    if (n < 8) return texCut(sw, sh, u0, 5.0f / 6 - row / 3.0f, u1, 2.0f / 3 - row / 3.0f);
    return texCut(sw, sh, u0, 1 - row / 3.0f, u1, 2.0f / 3 - row / 3.0f);
}

// Cell i of a CwemFont2 grid of cols x rows.
inline Cut gridCut(int sw, int sh, int cols, int rows, int i) {
    const int col = i % cols, row = i / cols;
    return texCut(sw, sh, 1.0f * col / cols, 1.0f * (1 - (float)row / rows),
                  1.0f * (col + 1) / cols, 1.0f * (1 - (float)(row + 1) / rows));
}

// The picture pixel shown at pixel (x, y) of a quad of qw x qh drawn from `cut`; false
// when it lies off the picture of sw x sh.
inline bool cutPixel(const Cut& c, int sw, int sh, int qw, int qh, int x, int y, int* px, int* py) {
    const double sx = c.x + (x + 0.5) * c.w / qw;
    // The renderer samples the upright image from the bottom: image row floor(sh - y).
    const double from = sh - (c.y + (y + 0.5) * c.h / qh);
    *px = (int)floor(sx);
    *py = sh - 1 - (int)floor(from);
    return *px >= 0 && *px < sw && *py >= 0 && *py < sh;
}

}  // namespace pic
