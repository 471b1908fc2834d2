#include "wem_tex.h"

#include "app_state.h"
#include "dl_context.h"
#include "link_manager.h"
#include "mem.h"

#include <string.h>

#include <new>

CwemTexMng* wemCurTexMng = nullptr;

namespace {

void releasePixels(CwemTexObj* tex) {
    if (tex->pixels) memFree(tex->pixels);
    tex->pixels = nullptr;
}

uint16_t field16(const uint8_t* header, int at) {
    uint16_t v;
    memcpy(&v, header + at, 2);
    return v;
}

// Reads and checks the header: only the two depths the pictures are drawn in, and no more
// pixels than the entry holds (a damaged header would have the copy read past it).
int tgaCheck(const void* picture, size_t size, uint16_t* width, uint16_t* height, size_t* bpp);

}  // namespace

void wemTgaSwapHeader(uint8_t* header) {
    if (!appHostBigEndian) return;
    for (int at = 8; at <= 14; at += 2) {
        const uint8_t t = header[at];
        header[at] = header[at + 1];
        header[at + 1] = t;
    }
}

namespace {
int tgaCheck(const void* picture, size_t size, uint16_t* width, uint16_t* height, size_t* bpp) {
    if (!picture || size < kTgaHeaderSize) return 0;
    uint8_t header[kTgaHeaderSize];
    memcpy(header, picture, sizeof header);
    wemTgaSwapHeader(header);
    *width = field16(header, 12);
    *height = field16(header, 14);
    const uint8_t depth = header[16];
    if (depth != 24 && depth != 32) return 0;
    *bpp = depth == 24 ? 3 : 4;
    const size_t bytes = (size_t)*width * *height * *bpp;
    return bytes != 0 && bytes <= size - kTgaHeaderSize;
}
}  // namespace

int wemTexDecodeTga(const void* picture, size_t size, CwemTexObj* tex) {
    uint16_t width, height;
    size_t bpp;
    if (!tex || !tgaCheck(picture, size, &width, &height, &bpp)) return 0;
    const size_t row = (size_t)width * bpp, bytes = row * height;
    uint8_t* pixels = static_cast<uint8_t*>(memCalloc(bytes, nullptr));
    if (!pixels) return 0;

    releasePixels(tex);
    tex->picture = picture;
    tex->imageWidth = width;
    tex->imageHeight = height;
    tex->format = tex->internalFormat = bpp == 3 ? kTexFormatRGB : kTexFormatRGBA;
    const uint8_t* src = static_cast<const uint8_t*>(picture) + kTgaHeaderSize;
    for (size_t i = 0; i < height; ++i) memcpy(pixels + (height - 1 - i) * row, src + i * row, row);
    for (size_t p = 0; p < bytes; p += bpp) {
        const uint8_t t = pixels[p];
        pixels[p] = pixels[p + 2];
        pixels[p + 2] = t;
    }
    tex->pixels = pixels;
    tex->texWidth = width;
    tex->texHeight = height;
    return 1;
}

CwemTexObj::~CwemTexObj() {
    releasePixels(this);
    if (inUse == 1) osGDIDeleteTexture(&texture);
}

int CwemTexObj::load(const void* pic, size_t size) {
    if (!pic || !wemTexDecodeTga(pic, size, this)) return 0;
    osGDIBindTexture(texture);
    dlSetUploadFormat(format == kTexFormatRGBA ? 4 : 1);
    if (dlCurrentContext && dlCurrentContext->bound) osGDITexImage(texWidth, texHeight, pixels);
    osGDIBindTexture(nullptr);
    return 1;
}

CwemTexMng::~CwemTexMng() {
    if (!created) return;
    for (unsigned i = 0; i < capacity; ++i) pool[i].~CwemTexObj();
    memFree(pool);
    pool = nullptr;
    created = 0;
    loadedCount = 0;
    capacity = 0;
}

void CwemTexMng::create(unsigned count) {
    if (created || pool) return;
    void* block = memCalloc(sizeof(CwemTexObj) * count, "texMng");
    if (!block) return;
    pool = static_cast<CwemTexObj*>(block);
    for (unsigned i = 0; i < count; ++i) new (&pool[i]) CwemTexObj();
    capacity = count;
    created = 1;
}

int wemTexLoad(const void* picture, size_t size) {
    CwemTexMng* mng = wemCurTexMng;
    if (!picture || !mng || !mng->created || mng->capacity == 0) return -1;
    // Checked before a slot is given up, so that a refused picture costs nothing.
    uint16_t w, h;
    size_t bpp;
    if (!tgaCheck(picture, size, &w, &h, &bpp)) return -1;
    unsigned slot = 0;
    while (slot < mng->capacity && mng->pool[slot].inUse) ++slot;
    if (slot == mng->capacity) slot = 0;
    CwemTexObj& tex = mng->pool[slot];
    if (tex.inUse) {
        releasePixels(&tex);
        osGDIDeleteTexture(&tex.texture);
        tex.inUse = 0;
        --mng->loadedCount;
    }
    osGDIGenTexture(&tex.texture);
    tex.load(picture, size);
    tex.inUse = 1;
    ++mng->loadedCount;
    return (int)slot;
}

int wemTexLoadPack(int last) {
    for (int n = 0; n <= last; ++n)
        if (wemTexLoad(appGetPackEntry(n), appGetPackEntrySize(n)) != n) return 0;
    return 1;
}
