/*
 * Turns TGA bytes into textures kept in a fixed pool. wemTexLoad checks the picture, picks a slot,
 * has a renderer texture generated and then decodes and uploads into it. Callers refer to pictures
 * by slot index, and wemCurTexMng must point to a created pool before anything loads.
 */
#include "wem_tex.h"

#include "os_draw.h"
#include "tga_picture.h"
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

}  // namespace

int wemTexDecodeTga(const void* picture, size_t size, CwemTexObj* tex) {
    return tex ? tgaDecodeReversed(picture, size, tex) : 0;
}

CwemTexObj::~CwemTexObj() {
    releasePixels(this);
    if (inUse == 1) osGDIDeleteTexture(&texture);
}

int CwemTexObj::load(const void* pic, size_t size) {
    if (!pic) return 0;
    return osGDITexPicture(texture, pic, size, this);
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
    // The block is raw memory, so each object is constructed in place. The manager's destructor
    // therefore runs each object's destructor by hand before freeing the block.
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
    // A full pool gives up slot 0, so a sprite still pointing to that object then refers to the
    // new picture.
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

// Needs an empty pool: if slot 0 is taken and others are free, entry 0 lands elsewhere and the
// result is 0. Entries loaded before a failure keep their slots.
int wemTexLoadPack(int last) {
    for (int n = 0; n <= last; ++n)
        if (wemTexLoad(appGetPackEntry(n), appGetPackEntrySize(n)) != n) return 0;
    return 1;
}
