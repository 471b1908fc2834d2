// The GDI renderer: executes the current context's display list once into the back
// buffer (each viewport through a transparent layer), shows it and frees the nodes.
#include "dl_context.h"

#include "mem.h"
#include "os_window.h"

#include <stdio.h>
#include <string.h>

#include <vector>

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace {

// Replays the current context's display list as drawing. osGDIEnd walks the nodes and hands them
// to execute, which updates a RenderState that lives for one frame, gathers vertices in two static
// arrays and calls a draw function when a primitive ends. Shapes go into a layer bitmap, and
// composite puts that layer on the back buffer when the next viewport starts or the list ends. The
// flags layerStale, layerOpaque and backFillPending put off clearing and filling, so code that
// writes to the layer needs freshLayer first and must drop layerOpaque if it can leave a pixel
// that is not opaque.
const int kMaxVertices = 4410000;

struct Vertex {
    int32_t x, y;
};
struct TexCoord {
    float u, v;
};

// Allocated once; each call clears only what the previous call used.
Vertex* vertices = nullptr;
// Paired with vertices by index, though the two are counted separately.
TexCoord* texCoords = nullptr;
// High-water marks in elements: they grow during one osGDIEnd call and tell the next one how much
// to zero.
int usedVertices = 0, usedTexCoords = 0;

// Built anew by each osGDIEnd, so colour, matrices and texturing start from these defaults every
// frame. selected points into this same object (mv or p), so a copy would go on writing to the
// original's matrices.
struct RenderState {
    DlContext* c;
    int vertexCount = 0, texCoordCount = 0;
    int mode = kDlPoints;
    uint8_t color[4] = {0, 0, 0, 0};
    uint8_t clearColor[4] = {0, 0, 0, 0};
    bool texturing = false;
    // Nonzero means vertices are in window coordinates, so lines and rectangles subtract the
    // layer's left and top.
    int windowSpace = 1;
    float mv[16], p[16];
    float* selected;
    float m[16];
    // Kept apart from m: the angle never enters m, and sx and sy only help drawRectangle choose
    // its path.
    float sx = 1, sy = 1, angle = 0;
    float t[16];
    int rasterX = 0, rasterY = 0, rasterAdvance = 0;
    int layers = 0;
    int viewHeight = 0;
    bool layerStale = false;       // the viewport's region still holds the previous layer
    bool layerOpaque = false;      // every pixel of the region is opaque
    bool backFillPending = false;  // a clear's fill of the back buffer, not yet done
    uint8_t backFill[3] = {0, 0, 0};
    RECT backFillRect = {0, 0, 0, 0};
};

// Turns bytes stored as red, green, blue, alpha into 0xAARRGGBB: {200, 60, 60, 255} gives
// 0xFFC83C3C.
ARGB argb(const uint8_t* c) {
    return ((ARGB)c[3] << 24) | ((ARGB)c[0] << 16) | ((ARGB)c[1] << 8) | c[2];
}

// index counts four-byte slots whatever T is, so the pointer at index 6 starts at byte 24. Copying
// with memcpy avoids any need for alignment.
template <class T>
T operand(const DlNode* n, int index) {
    T v;
    memcpy(&v, const_cast<DlNode*>(n)->operands() + index * 4, sizeof v);
    return v;
}

// The composite reads only the viewport's region at the layer's top left, so only that
// region is made transparent, and only once something is drawn into it.
void freshLayer(RenderState& s) {
    DlContext* c = s.c;
    if (!s.layerStale) return;
    s.layerStale = false;
    if (!c->layerBits) return;
    const int dibWidth = c->layerInfo.bmiHeader.biWidth,
              dibHeight = c->layerInfo.bmiHeader.biHeight;
    const int w = c->layer.width < dibWidth ? c->layer.width : dibWidth;
    const int h = c->layer.height < dibHeight ? c->layer.height : dibHeight;
    if (w <= 0 || h <= 0) return;
    // Bottom-up: the region's rows are the last h rows in memory.
    uint32_t* first = c->layerBits + (size_t)(dibHeight - h) * dibWidth;
    // Full-width rows lie end to end, so one memset does; a narrower region has to skip the rest
    // of each row. In a 200 x 150 bitmap, a 60 x 50 region starts at pixel (150 - 50) * 200 =
    // 20000.
    if (w == dibWidth) {
        memset(first, 0, (size_t)w * h * 4);
        return;
    }
    for (int r = 0; r < h; ++r) memset(first + (size_t)r * dibWidth, 0, (size_t)w * 4);
}

// A clear's fill of the back buffer is left out when an opaque layer covers it.
void flushBackFill(RenderState& s, bool covered) {
    DlContext* c = s.c;
    if (!s.backFillPending) return;
    s.backFillPending = false;
    if (covered) return;
    // The brush has no alpha, so the back buffer takes the full colour even when the clear's alpha
    // was 0.
    HBRUSH gdiBrush = CreateSolidBrush(RGB(s.backFill[0], s.backFill[1], s.backFill[2]));
    HGDIOBJ old = SelectObject(c->backDc, c->backBitmap);
    FillRect(c->backDc, &s.backFillRect, gdiBrush);
    if (old) SelectObject(c->backDc, old);
    DeleteObject(gdiBrush);
}

void composite(RenderState& s) {
    DlContext* c = s.c;
    // The blend fails as a whole when the region reaches past the layer.
    const bool fits = c->layer.width <= c->layerInfo.bmiHeader.biWidth &&
                      c->layer.height <= c->layerInfo.bmiHeader.biHeight;
    // A stale layer still shows the previous viewport's pixels, so it cannot stand in for the
    // fill.
    const bool covers = fits && s.layerOpaque && !s.layerStale;
    // The fill lies under the layer, so it has to be done before the blend.
    flushBackFill(s, covers);
    if (s.layerStale) return;  // nothing was drawn: the layer is transparent
    HGDIOBJ oldLayer = SelectObject(c->layerDc, c->layerBitmap);
    HGDIOBJ oldBack = SelectObject(c->backDc, c->backBitmap);
    if (covers && c->layer.width > 0 && c->layer.height > 0) {
        // Opaque over anything is the layer itself.
        StretchBlt(c->backDc, c->layer.left, c->layer.top, c->layer.width, c->layer.height,
                   c->layerDc, 0, 0, c->layer.width, c->layer.height, SRCCOPY);
    } else {
        // With AC_SRC_ALPHA the result is source + back * (1 - alpha), so a coloured pixel whose
        // alpha is 0 is added to what lies below.
        BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        AlphaBlend(c->backDc, c->layer.left, c->layer.top, c->layer.width, c->layer.height,
                   c->layerDc, 0, 0, c->layer.width, c->layer.height, blend);
    }
    if (oldLayer) SelectObject(c->layerDc, oldLayer);
    if (oldBack) SelectObject(c->backDc, oldBack);
}

// Works on two targets: the layer gets the colour with its alpha at once, the back buffer gets it
// without alpha when flushBackFill runs.
void clear(RenderState& s) {
    DlContext* c = s.c;
    // An opaque fill covers the whole region, whatever it held.
    const bool opaque = s.clearColor[3] == 255;
    // A see-through fill would let the previous layer show, so its pixels must go first.
    if (!opaque) freshLayer(s);
    bool filled = false;
    GpSolidFill* brush = nullptr;
    if (c->graphics && GdipCreateSolidFill(argb(s.clearColor), &brush) == Ok) {
        filled =
            GdipFillRectangleI(c->graphics, brush, 0, 0, c->layer.width, c->layer.height) == Ok;
        GdipDeleteBrush(brush);
    }
    // Only a fill that succeeded can replace the wipe; after a failed one the old pixels are still
    // there and freshLayer removes them.
    if (opaque && filled) {
        s.layerStale = false;
        s.layerOpaque = true;
    } else {
        freshLayer(s);
    }
    // The back buffer's fill waits for the composite: a layer that stays opaque hides it.
    // A later clear of the same region replaces it whole.
    s.backFillPending = true;
    memcpy(s.backFill, s.clearColor, 3);
    s.backFillRect = {c->layer.left, c->layer.top, c->layer.right, c->layer.bottom};
}

// Writes a one-bit picture straight into the layer's memory: set bits take the current colour,
// clear bits leave the layer alone. rasterAdvance then grows by the whole part of xa, so the next
// bitmap lands beside this one until a new raster position resets it.
void drawBitmap(RenderState& s, const DlNode* n) {
    DlContext* c = s.c;
    if (!c->layerBits) return;
    freshLayer(s);
    const int w = operand<int32_t>(n, 0), h = operand<int32_t>(n, 1);
    const float xo = operand<float>(n, 2), yo = operand<float>(n, 3), xa = operand<float>(n, 4);
    const uint8_t* rows = operand<const uint8_t*>(n, 6);
    // An empty picture draws nothing but still advances.
    if (!rows || w <= 0 || h <= 0) {
        s.rasterAdvance += (int)xa;
        return;
    }
    const int dibWidth = c->layerInfo.bmiHeader.biWidth,
              dibHeight = c->layerInfo.bmiHeader.biHeight;
    const int64_t total = (int64_t)dibWidth * dibHeight;
    // Rows fill whole bytes with the leftmost pixel in the top bit: a width of 12 takes 2 bytes,
    // and column 9 is bit 0x40 of the second.
    const int stride = (w + 7) / 8 > 0 ? (w + 7) / 8 : 1;
    // Pixels are replaced, not blended, so a lower alpha makes an opaque layer see-through.
    if (s.color[3] != 255) s.layerOpaque = false;
    const uint32_t pixel = ((uint32_t)s.color[3] << 24) | ((uint32_t)s.color[0] << 16) |
                           ((uint32_t)s.color[1] << 8) | s.color[2];
    for (int r = 0; r < h; ++r)
        for (int col = 0; col < w; ++col) {
            if (!(rows[r * stride + col / 8] & (0x80 >> (col % 8)))) continue;
            const int row = (int)(((float)(r - s.rasterY + dibHeight)) - yo);
            const int x = (int)(((float)(col + s.rasterAdvance + s.rasterX)) - xo);
            const int64_t index = (int64_t)row * dibWidth + x;
            if (index >= 0 && index < total) c->layerBits[index] = pixel;
        }
    s.rasterAdvance += (int)xa;
}

// Each prepended step acts before the earlier ones, so a point is moved by (-cx, -cy), turned,
// then moved back. The world transform is replaced, and the caller has to reset it after drawing.
void rotateAbout(GpGraphics* g, float angle, int cx, int cy) {
    GpMatrix* m = nullptr;
    if (GdipCreateMatrix(&m) != Ok) return;
    GdipTranslateMatrix(m, (REAL)cx, (REAL)cy, MatrixOrderPrepend);
    GdipRotateMatrix(m, angle, MatrixOrderPrepend);
    GdipTranslateMatrix(m, (REAL)-cx, (REAL)-cy, MatrixOrderPrepend);
    GdipSetWorldTransform(g, m);
    GdipDeleteMatrix(m);
}

// Draws a single box around all vertices of the primitive, however many quads they form. It is
// filled with a brush, copied by GDI, or drawn by GDI+ with or without a tint; the angle is
// applied to the finished box, not to its vertices.
void drawRectangle(RenderState& s) {
    DlContext* c = s.c;
    if (s.vertexCount < 4) {
        printf("osGDIEnd(): eDL_END = 'nVtx' is less than 4\n");
        return;
    }
    osMatrixMultiply(s.t, s.m, s.mv);
    int minX = 0, maxX = 0, minY = 0, maxY = 0;
    float uL = 0, uR = 0, vT = 0, vB = 0;
    for (int i = 0; i < s.vertexCount; ++i) {
        float x, y;
        osMatrixTransform(s.t, (float)vertices[i].x, (float)vertices[i].y, &x, &y);
        const TexCoord tc = texCoords[i];
        // The first vertex sets all edges; keeping the zeros would stretch the box to the origin.
        if (i == 0) {
            minX = maxX = (int)x;
            minY = maxY = (int)y;
            uL = uR = tc.u;
            vT = vB = tc.v;
            continue;
        }
        // An edge takes its texture coordinate from the vertex that moved it. Quads spanning 10 to
        // 20 and 30 to 40 give minX 10, maxX 40 and w 30.
        if (x < minX) minX = (int)x, uL = tc.u;
        if (x > maxX) maxX = (int)x, uR = tc.u;
        if (y < minY) minY = (int)y, vT = tc.v;
        if (y > maxY) maxY = (int)y, vB = tc.v;
    }
    int x = minX, y = minY, w = maxX - minX, h = maxY - minY;
    if (s.windowSpace) {
        x -= c->layer.left;
        y -= c->layer.top;
    }
    if (!c->graphics) return;
    DlTexture* tex = c->bound;
    if (!s.texturing || !tex) {
        GpSolidFill* brush = nullptr;
        if (GdipCreateSolidFill(argb(s.color), &brush) == Ok) {
            GdipFillRectangleI(c->graphics, brush, x, y, w, h);
            GdipDeleteBrush(brush);
        }
        return;
    }
    if (!tex->bits || !tex->image) return;
    const float tw = (float)tex->width, th = (float)tex->height;
    // Judged by the last scale and angle, not by m, so it can stay true after a push or pop has
    // reset m.
    const bool transformed = s.angle != 0 || s.sx != 1 || s.sy != 1;
    float srcX = tw * uL, srcY = th * vT, srcW = tw * uR - tw * uL, srcH = th * vB - th * vT;
    if (!tex->hasAlpha && !transformed) {
        // A 2 x 1 texture used from 0 to 1 gives isw 2 and ish 1; in a box 20 wide each texel then
        // covers 10 pixels. The current colour plays no part in this copy.
        int isx = (int)srcX, isy = (int)srcY, isw = (int)(tw * uR - tw * uL),
            ish = (int)(th * vB - th * vT);
        int dy = y;
        if (s.windowSpace) {
            // A box at y 20 with h 10 is copied to rows 21 to 30.
            dy = y + 1;
            if (isy > ish) isy -= 1;
        }
        s.layerOpaque = false;  // the texture's pixels are copied as they are
        HDC temp = CreateCompatibleDC(c->layerDc);
        HGDIOBJ oldTex = SelectObject(temp, tex->dib);
        HGDIOBJ oldLayer = SelectObject(c->layerDc, c->layerBitmap);
        StretchBlt(c->layerDc, x, dy, w, h, temp, isx, isy, isw, ish, SRCCOPY);
        if (oldLayer) SelectObject(c->layerDc, oldLayer);
        if (oldTex) SelectObject(temp, oldTex);
        DeleteDC(temp);
        return;
    }
    // Taken before y and h are adjusted below, so the turn is about the centre of the original
    // box.
    const int cx = x + w / 2, cy = y + h / 2;
    if (!tex->hasAlpha) {
        if (s.windowSpace) rotateAbout(c->graphics, s.angle, cx, cy);
        GdipDrawImageRectRect(c->graphics, tex->image, (REAL)x, (REAL)y, (REAL)w, (REAL)h, srcX,
                              srcY, srcW, srcH, UnitPixel, nullptr, nullptr, nullptr);
        if (s.windowSpace) GdipResetWorldTransform(c->graphics);
        return;
    }
    GpImageAttributes* attributes = nullptr;
    if (GdipCreateImageAttributes(&attributes) != Ok) return;
    // The key range is a single value, opaque black, which is drawn as transparent.
    GdipSetImageAttributesColorKeys(attributes, ColorAdjustTypeDefault, TRUE, 0xFF000000,
                                    0xFF000000);
    ColorMatrix tint = {};
    // The diagonal scales each channel by the current colour: an alpha of 128 gives 128 / 255,
    // about 0.5.
    for (int i = 0; i < 4; ++i) tint.m[i][i] = s.color[i] / 255.0f;
    tint.m[4][4] = 1.0f;
    GdipSetImageAttributesColorMatrix(attributes, ColorAdjustTypeDefault, TRUE, &tint, nullptr,
                                      ColorMatrixFlagsDefault);
    const bool rotate = s.windowSpace || transformed;
    if (rotate) rotateAbout(c->graphics, s.angle, cx, cy);
    // Adds a row on top and takes one texture row less: y 30, h 10, srcH 8 become 29, 11, 7.
    if (s.windowSpace && transformed) {
        y -= 1;
        h += 1;
        srcH -= 1;
    }
    GdipDrawImageRectRect(c->graphics, tex->image, (REAL)x, (REAL)y, (REAL)w, (REAL)h, srcX, srcY,
                          srcW, srcH, UnitPixel, attributes, nullptr, nullptr);
    if (rotate) GdipResetWorldTransform(c->graphics);
    GdipDisposeImageAttributes(attributes);
}

// Uses only the offset in s.t, so with mv at identity a scale has no effect: x 0 and 50 translated
// by 10 become 10 and 60 at any scale.
void drawLines(RenderState& s, bool loop) {
    DlContext* c = s.c;
    osMatrixMultiply(s.t, s.m, s.mv);
    if (!c->graphics || s.vertexCount < 2) return;
    GpPen* pen = nullptr;
    // Alpha is forced to 255, so lines cannot spoil an opaque layer and layerOpaque stays as it
    // is.
    const uint8_t opaque[4] = {s.color[0], s.color[1], s.color[2], 255};
    if (GdipCreatePen1(argb(opaque), 1, UnitWorld, &pen) != Ok) return;
    const float ox = s.windowSpace ? (float)c->layer.left : 0,
                oy = s.windowSpace ? (float)c->layer.top : 0;
    auto point = [&](int i, float* x, float* y) {
        *x = vertices[i].x + s.t[12] - ox;
        *y = vertices[i].y + s.t[13] - oy;
    };
    float x1, y1, x2, y2;
    for (int i = 0; i + 1 < s.vertexCount; ++i) {
        point(i, &x1, &y1);
        point(i + 1, &x2, &y2);
        GdipDrawLine(c->graphics, pen, x1, y1, x2, y2);
    }
    if (loop) {
        point(s.vertexCount - 1, &x1, &y1);
        point(0, &x2, &y2);
        GdipDrawLine(c->graphics, pen, x1, y1, x2, y2);
    }
    GdipDeletePen(pen);
}

void drawPoints(RenderState& s) {
    DlContext* c = s.c;
    s.layerOpaque = false;  // points are written without alpha
    HGDIOBJ old = SelectObject(c->layerDc, c->layerBitmap);
    for (int i = 0; i < s.vertexCount; ++i)
        SetPixel(c->layerDc, (int)(vertices[i].x + s.t[12] - c->layer.left),
                 (int)(vertices[i].y + s.t[13] - c->layer.top),
                 RGB(s.color[0], s.color[1], s.color[2]));
    if (old) SelectObject(c->layerDc, old);
}

void execute(RenderState& s, const DlNode* n) {
    DlContext* c = s.c;
    switch (n->opcode) {
    case eDL_VIEWPORT: {
        // composite reads c->layer, so it must run before the new rectangle overwrites it.
        if (s.layers > 0) composite(s);
        flushBackFill(s, false);  // a clear before the first viewport
        const int x = operand<int32_t>(n, 0), y = operand<int32_t>(n, 1);
        const int w = operand<int32_t>(n, 4), h = operand<int32_t>(n, 5);
        // Viewports count y from the bottom, layers from the top. In a view 150 high, y 0 and h 50
        // give top 100 and bottom 150.
        c->layer = {x, s.viewHeight - (y + h), x + w, s.viewHeight - y, w, h};
        s.layerStale = true;
        s.layerOpaque = false;
        ++s.layers;
        break;
    }
    case eDL_BEGIN:
        s.mode = operand<int32_t>(n, 0);
        s.vertexCount = s.texCoordCount = 0;
        break;
    case eDL_VERTEX:
        // Vertices past the limit are dropped, which keeps writes inside the array.
        if (s.vertexCount < kMaxVertices) {
            vertices[s.vertexCount++] = {operand<int32_t>(n, 0), operand<int32_t>(n, 1)};
            if (s.vertexCount > usedVertices) usedVertices = s.vertexCount;
        }
        break;
    case eDL_TEXCOORD:
        if (s.texCoordCount < kMaxVertices) {
            texCoords[s.texCoordCount++] = {operand<float>(n, 0), operand<float>(n, 1)};
            if (s.texCoordCount > usedTexCoords) usedTexCoords = s.texCoordCount;
        }
        break;
    case eDL_COLOR: memcpy(s.color, const_cast<DlNode*>(n)->operands(), 4); break;
    case eDL_CLEARCOLOR: memcpy(s.clearColor, const_cast<DlNode*>(n)->operands(), 4); break;
    case eDL_CLEAR: clear(s); break;
    // Held in the context, so unlike RenderState it is not reset when a frame starts.
    case eDL_BINDTEXTURE: c->bound = operand<DlTexture*>(n, 0); break;
    case eDL_TRANSLATE:
        // Added unscaled, and a scale leaves these two elements alone, so the order of translate
        // and scale does not matter.
        s.m[12] += (float)operand<int32_t>(n, 0);
        s.m[13] += (float)operand<int32_t>(n, 1);
        break;
    // Replaces the angle: 30 then 40 leaves 40. Push and pop do not reset it.
    case eDL_ROTATE: s.angle = operand<float>(n, 0); break;
    case eDL_SCALE: {
        const float x = operand<float>(n, 0), y = operand<float>(n, 1);
        s.sx = x;
        s.sy = y;
        // m gathers the product while sx and sy keep the last factors: scaling by 2 then 3 leaves
        // m[0] at 6 and sx at 3.
        for (int i = 0; i < 3; ++i) {
            s.m[i] *= x;
            s.m[4 + i] *= y;
        }
        break;
    }
    case eDL_RASTERPOS:
        s.rasterX = operand<int32_t>(n, 0);
        s.rasterY = operand<int32_t>(n, 1);
        s.rasterAdvance = 0;
        break;
    case eDL_BITMAP: drawBitmap(s, n); break;
    case eDL_MATRIXMODE: {
        const int mode = operand<int32_t>(n, 0);
        if (mode == kDlModelView)
            s.selected = s.mv;
        else if (mode == kDlProjection)
            s.selected = s.p;
        break;
    }
    case eDL_LOADIDENTITY: osMatrixIdentity(s.selected); break;
    case eDL_LOADMATRIX:
        memcpy(s.selected, const_cast<DlNode*>(n)->operands(), 16 * sizeof(float));
        break;
    case eDL_ORTHO: {
        const float l = operand<float>(n, 0), r = operand<float>(n, 1), b = operand<float>(n, 2);
        const float t = operand<float>(n, 3), zn = operand<float>(n, 4), zf = operand<float>(n, 5);
        // Replaces the selected matrix instead of multiplying into it. With l 0 and r 200, m[0] is
        // 0.01 and m[12] is -1, so x 0 to 200 maps to -1 to 1; zn to zf maps to 0 to 1.
        float* m = s.selected;
        memset(m, 0, 16 * sizeof(float));
        m[0] = 2 / (r - l);
        m[5] = 2 / (t - b);
        m[10] = 1 / (zf - zn);
        m[12] = (l + r) / (l - r);
        m[13] = (t + b) / (b - t);
        m[14] = zn / (zn - zf);
        m[15] = 1;
        break;
    }
    case eDL_PUSHMATRIX:
    case eDL_POPMATRIX:
        osMatrixIdentity(s.m);  // no matrix stack: both start the model transform afresh
        break;
    case eDL_ENABLE:
    case eDL_DISABLE:
        if (operand<int32_t>(n, 0) == kDlTexture2D) s.texturing = n->opcode == eDL_ENABLE;
        break;
    case eDL_VIEWSPACE: s.windowSpace = operand<int32_t>(n, 0); break;
    case eDL_END:
        // The draw functions do not check layerStale themselves, so the wipe has to come first.
        freshLayer(s);
        if (s.mode == kDlPoints)
            drawPoints(s);
        else if (s.mode == kDlLineStrip)
            drawLines(s, false);
        else if (s.mode == kDlLineLoop)
            drawLines(s, true);
        else
            drawRectangle(s);
        break;
    default: break;
    }
}

// Each array takes 4410000 * 8 = 35280000 bytes. One that could not be had is tried again at the
// next frame.
bool ensureArrays() {
    if (!vertices) vertices = (Vertex*)memCalloc(sizeof(Vertex) * kMaxVertices, "DlVertex");
    if (!texCoords) texCoords = (TexCoord*)memCalloc(sizeof(TexCoord) * kMaxVertices, "DlTexCoord");
    return vertices && texCoords;
}

}  // namespace

// Null pointers make the next osGDIEnd allocate again, and zero marks keep it from clearing more
// than was used since.
void osGDIReleaseArrays() {
    if (vertices) memFree(vertices);
    if (texCoords) memFree(texCoords);
    vertices = nullptr;
    texCoords = nullptr;
    usedVertices = usedTexCoords = 0;
}

void osGDIEnd() {
    DlContext* c = dlCurrentContext;
    if (!c) return;
    std::vector<void*> nodes;
    // Collected before anything is freed, because each node holds the link to the next and the
    // batch free wants an array.
    for (uint32_t at = c->firstNode; at != kZliNone; at = dlNodeAt(at)->next)
        nodes.push_back(dlNodeAt(at));
    if (ensureArrays()) {
        memset(vertices, 0, sizeof(Vertex) * usedVertices);
        // drawRectangle reads a texture coordinate for every vertex, given or not, so last frame's
        // values must not linger.
        memset(texCoords, 0, sizeof(TexCoord) * usedTexCoords);
        usedVertices = usedTexCoords = 0;
        RenderState s;
        s.c = c;
        osMatrixIdentity(s.mv);
        osMatrixIdentity(s.p);
        osMatrixIdentity(s.m);
        osMatrixIdentity(s.t);
        s.selected = s.mv;
        CosWinWin32* window = c->window;
        // One nonzero size is enough to fix the view, and both are then used. Such a frame stays
        // in the back buffer and is not shown.
        const bool fixed = window && (window->fixedViewWidth || window->fixedViewHeight);
        if (fixed) {
            c->view = {0,
                       0,
                       window->fixedViewWidth,
                       window->fixedViewHeight,
                       window->fixedViewWidth,
                       window->fixedViewHeight};
        } else {
            // Stays zero without a window handle, which makes the view empty.
            RECT client = {0, 0, 0, 0};
            if (window && window->hwnd) GetClientRect(window->hwnd, &client);
            c->view = {0, 0, client.right, client.bottom, client.right, client.bottom};
        }
        s.viewHeight = c->view.height;
        for (void* p : nodes) {
            const DlNode* n = static_cast<const DlNode*>(p);
            if (n->opcode >= eDL_VIEWPORT && n->opcode <= eDL_VIEWSPACE) execute(s, n);
        }
        // No viewport follows the last layer, so it is put down here.
        if (s.layers > 0) composite(s);
        flushBackFill(s, false);
        if (!fixed && c->backBits) {
            const int w = c->backInfo.bmiHeader.biWidth, h = c->backInfo.bmiHeader.biHeight;
            StretchDIBits(c->windowDc, 0, 0, w, h, 0, 0, w, h, c->backBits, &c->backInfo,
                          DIB_RGB_COLORS, SRCCOPY);
        }
    }
    // Runs even when the arrays could not be allocated, so an undrawn frame still gives its nodes
    // back and the next list starts empty.
    zliHeapFreeMany(nodes.data(), nodes.size());
    c->firstNode = c->lastNode = kZliNone;
}
