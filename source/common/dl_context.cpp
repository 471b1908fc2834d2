/*
 * Records drawing calls as linked nodes in a private heap, and manages the contexts and textures
 * those calls work on. A drawing call goes through record(), which takes a heap block and appends
 * it to the current context's list; osGDIEnd() later draws the list and frees its nodes. Texture
 * uploads instead act at once, on the texture bound in the current context. A context must be made
 * current first, as without one drawing calls record nothing. Contexts and texture records share
 * the heap with the nodes but stay until they are destroyed.
 */
#include "dl_context.h"

#include "os_system.h"
#include "tga_picture.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

// One pointer for the whole process, with no lock around it or the heap, so calls from several
// threads need outside ordering.
DlContext* dlCurrentContext = nullptr;

// --- Node heap ------------------------------------------------------------------------

namespace {

struct ZliHeap {
    uint8_t* base = nullptr;
    // Offset of the node where the next search starts. It must name a node still on the chain,
    // since zliHeapMalloc() follows the links from here.
    uint32_t rover = 0;
    // Sum of the extents of the blocks in use, headers included.
    uint32_t inUse = 0;
    ZliHeap() {
        base = static_cast<uint8_t*>(calloc(1, kZliHeapSize));
        if (!base) return;
        ZliNodeHeader* first = header(0);
        first->next = kZliNone;
        first->extent = kZliHeapSize - sizeof(ZliNodeHeader);
        first->inUse = 0;
    }
    ZliNodeHeader* header(uint32_t offset) {
        return reinterpret_cast<ZliNodeHeader*>(base + offset);
    }
} heap;

// Marks a block free; false for a pointer that is not a live block of the region.
bool release(void* p) {
    if (!heap.base || !p) return false;
    const uintptr_t at = reinterpret_cast<uintptr_t>(p),
                    start = reinterpret_cast<uintptr_t>(heap.base);
    // The smallest valid address is the data of the first node, 12 bytes into the region. The
    // range test must come before the header is read, as the header lies 12 bytes below the
    // pointer.
    if (at < start + sizeof(ZliNodeHeader) || at >= start + kZliHeapSize || (at - start) % 4 != 0)
        return false;
    ZliNodeHeader* h = heap.header(static_cast<uint32_t>(at - start - sizeof(ZliNodeHeader)));
    if (h->inUse != 1) return false;
    h->inUse = 0;
    heap.inUse -= h->extent;
    return true;
}

// Joins each free block with the free blocks right after it, in one walk from the region's start.
// Afterwards no two neighbours on the chain are both free.
void mergeChain() {
    for (uint32_t at = 0; at != kZliNone;) {
        ZliNodeHeader* h = heap.header(at);
        if (!h->inUse) {
            while (h->next != kZliNone && !heap.header(h->next)->inUse) {
                ZliNodeHeader* next = heap.header(h->next);
                h->extent += next->extent;
                // The absorbed node leaves the chain, so a rover on it moves back to the block
                // that now covers it.
                if (heap.rover == h->next) heap.rover = at;
                h->next = next->next;
            }
        }
        at = h->next;
    }
}

}  // namespace

void* zliHeapMalloc(size_t size) {
    // The size limit also keeps the cast to 32 bits and the rounding below from overflowing.
    if (!heap.base || size > kZliHeapSize) {
        printf("zliHeapMalloc() = Heap was not able to be secured.\n");
        return nullptr;
    }
    const uint32_t n = (static_cast<uint32_t>(size) + 3u) & ~3u;
    // First fit from the rover to the end of the chain, with no wrap to the start. Free space
    // before the rover comes into reach again when a merge moves the rover back.
    for (uint32_t at = heap.rover; at != kZliNone; at = heap.header(at)->next) {
        ZliNodeHeader* h = heap.header(at);
        if (h->inUse || h->extent < sizeof(ZliNodeHeader) + n) continue;
        heap.rover = at;
        const uint32_t rest = h->extent - static_cast<uint32_t>(sizeof(ZliNodeHeader)) - n;
        // What is left becomes a free node of its own if it can hold a header. A request for 5
        // bytes is rounded to 8 and takes 20 with its header, so the new node starts 20 bytes
        // further on.
        if (rest >= sizeof(ZliNodeHeader)) {
            const uint32_t split = at + static_cast<uint32_t>(sizeof(ZliNodeHeader)) + n;
            ZliNodeHeader* s = heap.header(split);
            s->next = h->next;
            s->extent = rest;
            s->inUse = 0;
            h->next = split;
        }
        h->inUse = 1;
        h->extent = static_cast<uint32_t>(sizeof(ZliNodeHeader)) + n;
        heap.inUse += h->extent;
        return heap.base + at + sizeof(ZliNodeHeader);
    }
    printf("zliHeapMalloc() = Heap was not able to be secured.\n");
    return nullptr;
}

void zliHeapFree(void* p) {
    // A pointer that release() rejects leaves the chain untouched and skips the walk.
    if (release(p)) mergeChain();
}

void zliHeapFreeMany(void* const* blocks, size_t count) {
    bool any = false;
    // release() has to stand on the left: with the operands swapped, the first success would
    // short-circuit the rest and leave those blocks in use.
    for (size_t i = 0; i < count; ++i) any = release(blocks[i]) || any;
    if (any) mergeChain();
}

uint32_t zliHeapInUse() { return heap.inUse; }
uint32_t zliHeapRoverOffset() { return heap.rover; }

// --- Recording --------------------------------------------------------------------------

DlNode* dlNodeAt(uint32_t offset) {
    return offset == kZliNone ? nullptr : reinterpret_cast<DlNode*>(heap.base + offset);
}

namespace {

uint32_t offsetOf(const void* p) {
    return static_cast<uint32_t>(static_cast<const uint8_t*>(p) - heap.base);
}

// Appends a node with the operand bytes to the current context; dropped without heap.
void record(uint32_t opcode, const void* operands, size_t size) {
    DlContext* c = dlCurrentContext;
    if (!c) return;
    DlNode* node = static_cast<DlNode*>(zliHeapMalloc(sizeof(DlNode) + size));
    // A full heap loses this one call; the list stays intact and later calls are still tried.
    if (!node) return;
    node->opcode = opcode;
    node->next = kZliNone;
    node->prev = c->lastNode;
    if (size) memcpy(node->operands(), operands, size);
    const uint32_t at = offsetOf(node);
    // Links are heap offsets, so "no node" is kZliNone; 0 is a valid offset.
    if (c->lastNode == kZliNone)
        c->firstNode = at;
    else
        dlNodeAt(c->lastNode)->next = at;
    c->lastNode = at;
}

// Truncates and does not clamp: 1.0 gives 255 and 0.5 gives 127. The input is expected between 0
// and 1.
uint8_t toByte(float v) { return static_cast<uint8_t>(static_cast<int>(v * 255.0f)); }

// At 32 bits a pixel the rows need no padding, so pixel x of stored row y is at index y * width +
// x.
void initDib(BITMAPINFO* info, int width, int height) {
    memset(info, 0, sizeof(*info));
    info->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info->bmiHeader.biWidth = width;
    info->bmiHeader.biHeight = height;  // positive: bottom-up
    info->bmiHeader.biPlanes = 1;
    info->bmiHeader.biBitCount = 32;
    info->bmiHeader.biCompression = BI_RGB;
}

void freeTextureParts(DlTexture* t) {
    if (t->image) GdipDisposeImage(t->image);
    if (t->dib) DeleteObject(t->dib);
    t->image = nullptr;
    t->dib = nullptr;
    // The pixels belong to the DIB section and went with it, so the pointer is only cleared.
    t->bits = nullptr;
}

// Takes the texture out of its owner's list while its links are still valid, so it must run before
// the record is freed. A texture without an owner is left as it is.
void unlinkTexture(DlTexture* t) {
    DlContext* c = t->owner;
    if (!c) return;
    if (t->prev)
        t->prev->next = t->next;
    else
        c->firstTexture = t->next;
    if (t->next)
        t->next->prev = t->prev;
    else
        c->lastTexture = t->prev;
    // Otherwise a later osGDITexImage() would write to a freed record.
    if (c->bound == t) c->bound = nullptr;
    t->next = t->prev = nullptr;
    t->owner = nullptr;
}

}  // namespace

// Contexts and texture records hold pointers: on the 64-bit build they sit at the next
// 8-byte boundary inside their node (the heap itself aligns to 4).
void* dlRecordAlloc(size_t size) {
    // The 4 spare bytes leave room to move up to the boundary. With the region on an 8-byte
    // boundary, the first block's data is at offset 12, so the record starts at 16.
    uint8_t* raw = static_cast<uint8_t*>(zliHeapMalloc(size + 4));
    if (!raw || reinterpret_cast<uintptr_t>(raw) % alignof(void*) == 0) return raw;
    memset(raw, 0, 4);  // reads as "not in use" where a header would be
    return raw + 4;
}

void dlRecordFree(void* p) {
    if (!p) return;
    // For a record that was moved up, the in-use word is looked for in the 4 bytes zeroed by
    // dlRecordAlloc(), so release() refuses it and the block's real start, 4 bytes lower, is freed
    // instead.
    if (release(p))
        mergeChain();
    else
        zliHeapFree(static_cast<uint8_t*>(p) - 4);
}

void dlMakeCurrent(DlContext* context) { dlCurrentContext = context; }

int osGDIHasContext() { return dlCurrentContext != nullptr; }
DlTexture* osGDIBoundTexture() { return dlCurrentContext ? dlCurrentContext->bound : nullptr; }
int osGDIUploadFormat() { return dlCurrentContext ? dlCurrentContext->uploadFormat : 0; }

void osGDISetUploadFormat(int format) {
    if (dlCurrentContext) dlCurrentContext->uploadFormat = format;
}

void osGDIViewport(int x, int y, int width, int height) {
    // Both corners and the size, in the order of DlRect: 10, 20, 100, 50 is stored as 10, 20, 110,
    // 70, 100, 50.
    const int32_t v[6] = {x, y, x + width, y + height, width, height};
    record(eDL_VIEWPORT, v, sizeof v);
}
void osGDIBegin(int mode) {
    const int32_t v = mode;
    record(eDL_BEGIN, &v, sizeof v);
}
void osGDIVertex2i(int x, int y) {
    const int32_t v[2] = {x, y};
    record(eDL_VERTEX, v, sizeof v);
}
// The fraction is cut toward zero: 3.9 becomes 3 and -0.5 becomes 0.
void osGDIVertex2f(float x, float y) { osGDIVertex2i(static_cast<int>(x), static_cast<int>(y)); }
void osGDIClear() { record(eDL_CLEAR, nullptr, 0); }
void osGDIClearColor(float r, float g, float b, float a) {
    const uint8_t v[4] = {toByte(r), toByte(g), toByte(b), toByte(a)};
    record(eDL_CLEARCOLOR, v, sizeof v);
}
void osGDIColor4ub(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    const uint8_t v[4] = {r, g, b, a};
    record(eDL_COLOR, v, sizeof v);
}
void osGDIColor4f(float r, float g, float b, float a) {
    osGDIColor4ub(toByte(r), toByte(g), toByte(b), toByte(a));
}
void osGDIColor3f(float r, float g, float b) {
    osGDIColor4ub(toByte(r), toByte(g), toByte(b), 255);
}
void osGDIBindTexture(DlTexture* texture) {
    // Bound at once for uploads, and recorded as well so that the list has the change in its place
    // among the drawing calls. The node holds the pointer, not the texture.
    if (dlCurrentContext) dlCurrentContext->bound = texture;
    record(eDL_BINDTEXTURE, &texture, sizeof texture);
}
void osGDITranslatef(float x, float y, float) {
    // Whole pixels only; the third coordinate is dropped.
    const int32_t v[2] = {static_cast<int32_t>(x), static_cast<int32_t>(y)};
    record(eDL_TRANSLATE, v, sizeof v);
}
void osGDIRotatef(float angle, float x, float y, float z) {
    const float v[4] = {angle, x, y, z};
    record(eDL_ROTATE, v, sizeof v);
}
void osGDIScalef(float x, float y, float z) {
    const float v[4] = {x, y, z, 1.0f};
    record(eDL_SCALE, v, sizeof v);
}
void osGDITexCoord2f(float u, float v) {
    const float w[2] = {u, v};
    record(eDL_TEXCOORD, w, sizeof w);
}
void osGDIRasterPos2f(float x, float y) {
    const int32_t v[2] = {static_cast<int32_t>(x), static_cast<int32_t>(y)};
    record(eDL_RASTERPOS, v, sizeof v);
}
void osGDIEndPrim() { record(eDL_END, nullptr, 0); }
void osGDIMatrixMode(int mode) {
    const int32_t v = mode;
    record(eDL_MATRIXMODE, &v, sizeof v);
}
void osGDILoadIdentity() { record(eDL_LOADIDENTITY, nullptr, 0); }
void osGDILoadMatrixf(const float* m) {
    // The matrix is copied, so the caller may reuse its array after the call. A null pointer
    // records sixteen zeros.
    float v[16] = {};
    if (m) memcpy(v, m, sizeof v);
    record(eDL_LOADMATRIX, v, sizeof v);
}
void osGDIOrtho(double l, double r, double b, double t, double n, double f) {
    const float v[6] = {static_cast<float>(l), static_cast<float>(r), static_cast<float>(b),
                        static_cast<float>(t), static_cast<float>(n), static_cast<float>(f)};
    record(eDL_ORTHO, v, sizeof v);
}
void osGDIPushMatrix() { record(eDL_PUSHMATRIX, nullptr, 0); }
void osGDIPopMatrix() { record(eDL_POPMATRIX, nullptr, 0); }
void osGDIEnable(int capability) {
    const int32_t v = capability;
    record(eDL_ENABLE, &v, sizeof v);
}
void osGDIDisable(int capability) {
    const int32_t v = capability;
    record(eDL_DISABLE, &v, sizeof v);
}
void osGDIBitmap(int width, int height, float xOrigin, float yOrigin, float xAdvance,
                 float yAdvance, const uint8_t* rows) {
    // Size at byte 0, origin and advance at 8, the pointer at 24. Only the address of the rows is
    // recorded, so they have to outlive the node.
    uint8_t v[6 * 4 + sizeof rows];
    const int32_t size[2] = {width, height};
    const float origin[4] = {xOrigin, yOrigin, xAdvance, yAdvance};
    memcpy(v, size, 8);
    memcpy(v + 8, origin, 16);
    memcpy(v + 24, &rows, sizeof rows);
    record(eDL_BITMAP, v, sizeof v);
}
void osGDIViewSpace(int windowSpace) {
    const int32_t v = windowSpace;
    record(eDL_VIEWSPACE, &v, sizeof v);
}

// --- Contexts and textures -----------------------------------------------------------------

namespace {
// Counts contexts from creation to destruction; the last one to go releases the renderer's arrays.
int liveContexts = 0;
}  // namespace

// Returns null only if the record cannot be allocated. If a bitmap or GDI+ step fails, the context
// is still returned with those members null. The new context is not made current here.
DlContext* osGDICreateContext(HDC windowDc, CosWinWin32* window) {
    DlContext* c = static_cast<DlContext*>(dlRecordAlloc(sizeof(DlContext)));
    if (!c) return nullptr;
    ++liveContexts;
    // Heap blocks are reused without clearing, and teardown relies on null for what was never
    // created.
    memset(c, 0, sizeof *c);
    c->windowDc = windowDc;
    c->window = window;
    c->firstNode = c->lastNode = kZliNone;
    c->uploadFormat = kDlUploadRgba;
    c->backDc = CreateCompatibleDC(windowDc);
    int width = 0, height = 0;
    if (appSystem) appSystem->getScreenSize(&width, &height);
    // Both buffers are made once, at the screen's size or at least 1011 by 837. A screen of 800 by
    // 600, or no appSystem, gives 1011 by 837.
    if (width < 1011) width = 1011;
    if (height < 837) height = 837;
    initDib(&c->backInfo, width, height);
    void* bits = nullptr;
    c->backBitmap = CreateDIBSection(c->backDc, &c->backInfo, DIB_RGB_COLORS, &bits, nullptr, 0);
    c->backBits = static_cast<uint32_t*>(bits);
    if (c->backBits) memset(c->backBits, 0, (size_t)width * height * 4);
    c->layerDc = CreateCompatibleDC(windowDc);
    c->layerInfo = c->backInfo;
    bits = nullptr;
    c->layerBitmap = CreateDIBSection(c->layerDc, &c->layerInfo, DIB_RGB_COLORS, &bits, nullptr, 0);
    c->layerBits = static_cast<uint32_t*>(bits);
    if (c->layerBits) {
        memset(c->layerBits, 0, (size_t)width * height * 4);
        // GDI+ must draw into the layer's own pixels, as premultiplied ARGB for the
        // composite's AlphaBlend: a bitmap made from a DIB is an opaque copy of it, so the
        // bitmap is laid over the bits instead (top row last in a bottom-up DIB).
        const INT stride = width * 4;
        BYTE* topRow = reinterpret_cast<BYTE*>(c->layerBits) + (size_t)(height - 1) * stride;
        if (GdipCreateBitmapFromScan0(width, height, -stride, PixelFormat32bppPARGB, topRow,
                                      &c->layerImage) == Ok &&
            GdipGetImageGraphicsContext(c->layerImage, &c->graphics) == Ok) {
            GdipSetSmoothingMode(c->graphics, SmoothingModeNone);
            GdipSetInterpolationMode(c->graphics, InterpolationModeNearestNeighbor);
        }
    }
    return c;
}

void osGDIDestroyContext(DlContext* c) {
    if (!c) return;
    // What the context still holds goes with it: its recorded nodes and its textures.
    for (uint32_t at = c->firstNode; at != kZliNone;) {
        DlNode* n = dlNodeAt(at);
        // The link is read before the node is freed, because its memory may not be used
        // afterwards.
        at = n->next;
        zliHeapFree(n);
    }
    while (DlTexture* t = c->firstTexture) {
        // Unlinking moves firstTexture on, which is what ends this loop.
        unlinkTexture(t);
        freeTextureParts(t);
        dlRecordFree(t);
    }
    // Reverse order of creation: the graphics object draws into the layer image, and that image
    // lies over the pixels of the layer bitmap.
    if (c->graphics) GdipDeleteGraphics(c->graphics);
    if (c->layerImage) GdipDisposeImage(c->layerImage);
    if (c->layerBitmap) DeleteObject(c->layerBitmap);
    if (c->layerDc) DeleteDC(c->layerDc);
    if (c->backBitmap) DeleteObject(c->backBitmap);
    if (c->backDc) DeleteDC(c->backDc);
    if (dlCurrentContext == c) dlCurrentContext = nullptr;
    dlRecordFree(c);
    // The renderer's scratch arrays serve every window; they go with the last one, so
    // that the exit's leak report stays empty.
    if (--liveContexts == 0) osGDIReleaseArrays();
}

void osGDIGenTexture(DlTexture** texture) {
    if (!texture) return;
    *texture = nullptr;
    DlContext* c = dlCurrentContext;
    if (!c) return;
    DlTexture* t = static_cast<DlTexture*>(dlRecordAlloc(sizeof(DlTexture)));
    if (!t) return;
    memset(t, 0, sizeof *t);
    t->owner = c;
    t->prev = c->lastTexture;
    if (c->lastTexture)
        c->lastTexture->next = t;
    else
        c->firstTexture = t;
    c->lastTexture = t;
    *texture = t;
}

// Works through the texture's owner, so that context need not be current. The caller's pointer is
// cleared, which makes a second call harmless.
void osGDIDeleteTexture(DlTexture** texture) {
    if (!texture || !*texture) return;
    DlTexture* t = *texture;
    freeTextureParts(t);
    unlinkTexture(t);
    dlRecordFree(t);
    *texture = nullptr;
}

// Replaces the bound texture's pixels. The source rows are copied in order into a bottom-up DIB,
// so the first source row is the bottom one.
void osGDITexImage(int width, int height, const void* pixels) {
    DlContext* c = dlCurrentContext;
    DlTexture* t = c ? c->bound : nullptr;
    if (!t || width <= 0 || height <= 0) return;
    // Releases the previous upload, so that a texture can be filled repeatedly without leaking its
    // bitmaps.
    freeTextureParts(t);
    t->width = width;
    t->height = height;
    t->source = pixels;
    initDib(&t->info, width, height);
    void* bits = nullptr;
    t->dib = CreateDIBSection(c->backDc, &t->info, DIB_RGB_COLORS, &bits, nullptr, 0);
    t->bits = static_cast<uint32_t*>(bits);
    if (!t->bits) return;
    const uint8_t* src = static_cast<const uint8_t*>(pixels);
    const size_t count = (size_t)width * height;
    if (c->uploadFormat == kDlUploadRgb) {
        t->hasAlpha = 0;
        // Three bytes in the order red, green, blue: 10 20 30 in hex becomes 0xFF102030. Null
        // pixels skip the loop.
        for (size_t i = 0; src && i < count; ++i, src += 3)
            t->bits[i] = 0xFF000000u | ((uint32_t)src[0] << 16) | ((uint32_t)src[1] << 8) | src[2];
    } else if (c->uploadFormat == kDlUploadRgba) {
        t->hasAlpha = 1;
        for (size_t i = 0; src && i < count; ++i, src += 4) {
            // Alpha is reduced to on or off: up to 15 the pixel becomes 0, the colour key, and
            // from 16 on it is fully opaque.
            if (src[3] <= 15) {
                t->bits[i] = 0;
            } else if (src[0] == 0 && src[1] == 0 && src[2] == 0) {
                t->bits[i] = 0xFF010101u;  // kept visible past the black colour key
            } else {
                t->bits[i] =
                    0xFF000000u | ((uint32_t)src[0] << 16) | ((uint32_t)src[1] << 8) | src[2];
            }
        }
    }
    // Comes after the fill, because the GDI+ bitmap is a copy of the pixels as they are now.
    GdipCreateBitmapFromGdiDib(&t->info, t->bits, &t->image);
}

int osGDITexPicture(DlTexture* texture, const void* picture, size_t size, OsTexImage* image) {
    // A picture that cannot be decoded returns 0 before the binding or the upload format changes.
    if (!tgaDecodeReversed(picture, size, image)) return 0;
    osGDIBindTexture(texture);
    osGDISetUploadFormat(image->format == 6408 ? kDlUploadRgba : kDlUploadRgb);
    // Nothing is bound without a context or with a null texture; the upload is then skipped and
    // the result is still 1.
    if (osGDIBoundTexture()) osGDITexImage(image->texWidth, image->texHeight, image->pixels);
    // Leaves no texture bound, whatever was bound before; the chosen upload format stays set.
    osGDIBindTexture(nullptr);
    return 1;
}

// The renderer's textures are the pictures' own size.
void osGDIFontExtents(const int*, float extents[4]) {
    for (int i = 0; i < 4; ++i) extents[i] = 1.0f;
}
