// Textures: TGA pictures of the resource pack decoded and uploaded to the drawing backend,
// kept in a fixed pool per screen.
#pragma once

#include "os_draw.h"

#include <stddef.h>
#include <stdint.h>

enum : int {
    kTexFormatRGB = 6407,   // three bytes a pixel
    kTexFormatRGBA = 6408,  // four bytes a pixel
};
const size_t kTgaHeaderSize = 18;

// One texture. A picture is refused (and the object left without pixels) when its header
// names a depth other than 24 or 32 or more pixels than the picture holds.
class CwemTexObj : public OsTexImage {
public:
    virtual ~CwemTexObj();

    // Decodes and uploads; the object must hold a renderer texture already. 1 when
    // the picture was taken, 0 for a null or refused one.
    int load(const void* picture, size_t size);

    int inUse = 0;
    DlTexture* texture = nullptr;
};

class CwemTexMng {
public:
    virtual ~CwemTexMng();
    // Allocates the pool once; a second call does nothing.
    void create(unsigned count);

    int created = 0;
    CwemTexObj* pool = nullptr;
    int loadedCount = 0;
    unsigned capacity = 0;
};

extern CwemTexMng* wemCurTexMng;

// Loads a picture of size bytes into the current pool: the slot index, -1 for a null or
// refused picture (which takes no slot).
int wemTexLoad(const void* picture, size_t size);
// Loads pack entries 0 to last into the current pool in order, so that an entry's number
// is its slot index. 0 when an entry is missing or refused (the screen cannot be built).
int wemTexLoadPack(int last);
// Decodes a picture into the object's fields and pixel buffer in the display list's
// layout; 1 when taken.
int wemTexDecodeTga(const void* picture, size_t size, CwemTexObj* tex);
