/*
 * Keeps sprites in one fixed pool and places, tests and draws them. A sprite's x and y are the
 * offset of its centre from its parent's centre, and wemSpriteAbsPos adds these up the parent
 * chain for hit tests and drawing alike; a parent's scale and angle do not reach its children.
 * Drawing moves the matrix to the sprite's centre and issues corners around the origin. Both
 * managers are reached through global pointers, so they have to be set and created before a sprite
 * can get a picture.
 */
#include "wem_sprite.h"

#include "os_draw.h"
#include "mem.h"

#include <new>

CwemSpriteMng* wemCurSpriteMng = nullptr;

namespace {

const int kTexture2D = 3553;
const int kModelView = 5888;

// Ancestors deeper than this can only be a loop made by mistake; it ends the walk.
const int kMaxDepth = 64;

void vertex(float x, float y, float u, float v) {
    // A vertex takes the texture coordinate that is current when it is issued, so this call comes
    // first.
    osGDITexCoord2f(u, v);
    osGDIVertex2f(x, y);
}

void placeAndTint(const CwemSprite* s) {
    const WemPoint p = wemSpriteAbsPos(s);
    // The matrix calls act on the corners in reverse order: scale, turn about the centre, then
    // move. The position is cut to a whole pixel, so 10.9 draws at 10.
    osGDITranslatef((float)(int)(p.x + s->offsetX), (float)(int)(p.y + s->offsetY), 0.0f);
    osGDIRotatef(s->angle, 0.0f, 0.0f, 1.0f);
    osGDIScalef(s->scaleX, s->scaleY, 1.0f);
    const WemColor c = wemSpriteTint(s);
    osGDIColor4f(c.r, c.g, c.b, c.a);
}

void clearSprite(CwemSprite* s) {
    s->texture = nullptr;
    s->inUse = 0;
    s->visible = 0;
    s->parent = nullptr;
}

}  // namespace

CwemSprite::~CwemSprite() { clearSprite(this); }

CwemSpriteMng::~CwemSpriteMng() {
    if (!created) return;
    // The sprites were built by placement new inside a block from memCalloc, so their destructors
    // are run by hand before the block is freed.
    for (unsigned i = 0; i < capacity; ++i) pool[i].~CwemSprite();
    memFree(pool);
    pool = nullptr;
    created = 0;
    loadedCount = 0;
    capacity = 0;
}

void CwemSpriteMng::create(unsigned count) {
    if (created || pool) return;
    void* block = memCalloc(sizeof(CwemSprite) * count, "sprMng");
    if (!block) return;
    pool = static_cast<CwemSprite*>(block);
    for (unsigned i = 0; i < count; ++i) new (&pool[i]) CwemSprite();
    capacity = count;
    created = 1;
}

int wemSpriteAlloc(CwemTexObj* texture) {
    CwemSpriteMng* mng = wemCurSpriteMng;
    if (!mng || !mng->created || mng->capacity == 0) return -1;
    unsigned i = 0;
    while (i < mng->capacity && mng->pool[i].inUse) ++i;
    if (i == mng->capacity) i = 0;
    CwemSprite& s = mng->pool[i];
    // A slot still in use here means that the pool was full and slot 0 is taken over. The count
    // goes down and then up again, so it ends unchanged.
    if (s.inUse) {
        clearSprite(&s);
        --mng->loadedCount;
    }
    s.texture = texture;
    s.inUse = 1;
    s.visible = 1;
    if (texture) {
        s.width = texture->imageWidth;
        s.height = texture->imageHeight;
    }
    ++mng->loadedCount;
    return (int)i;
}

CwemTexObj* wemTexture(int picture) {
    CwemTexMng* mng = wemCurTexMng;
    if (!mng || !mng->created || picture < 0 || (unsigned)picture >= mng->capacity) return nullptr;
    CwemTexObj* t = &mng->pool[picture];
    return t->inUse ? t : nullptr;
}

CwemSprite* wemSpriteNew(int picture) {
    const int i = wemSpriteAlloc(wemTexture(picture));
    return i < 0 ? nullptr : &wemCurSpriteMng->pool[i];
}

WemPoint wemSpriteAbsPos(const CwemSprite* s) {
    WemPoint p = {0.0f, 0.0f};
    for (int depth = 0; s && depth < kMaxDepth; s = s->parent, ++depth) {
        p.x += s->x;
        p.y += s->y;
    }
    return p;
}

WemColor wemSpriteTint(const CwemSprite* s) {
    WemColor c = {s->tintR, s->tintG, s->tintB, s->tintA};
    // The walk stops at the first sprite that does not inherit. An alpha of 0.5 under a parent of
    // 0.5 gives 0.25.
    for (int depth = 0; s->parent && s->inheritTint == 1 && depth < kMaxDepth; ++depth) {
        s = s->parent;
        c.r *= s->tintR;
        c.g *= s->tintG;
        c.b *= s->tintB;
        c.a *= s->tintA;
    }
    return c;
}

int wemSpriteVisible(const CwemSprite* s) {
    const int own = s->visible;
    for (int depth = 0; s && depth < kMaxDepth; s = s->parent, ++depth)
        if (!s->visible) return 0;
    return own;
}

void wemSpriteTint(CwemSprite* s, const WemColor& c) {
    if (!s) return;
    s->tintR = c.r;
    s->tintG = c.g;
    s->tintB = c.b;
    s->tintA = c.a;
}

void wemSpriteSetPos(CwemSprite* s, float x, float y) {
    s->x = x;
    s->y = y;
    const WemPoint p = wemSpriteAbsPos(s);
    s->left = p.x - s->width / 2;
    s->top = p.y - s->height / 2;
}

void wemSpriteSetTopLeft(CwemSprite* s, float x, float y) {
    const WemPoint p = s->parent ? wemSpriteAbsPos(s->parent) : WemPoint{0.0f, 0.0f};
    // With the parent at 100 and a width of 40, a left edge wanted at 120 gives x = 120 - 100 + 20
    // = 40, so the centre lands on 140.
    s->x = x - p.x + s->width / 2;
    s->y = y - p.y + s->height / 2;
}

int wemSpriteHitTest(const CwemSprite* s, float x, float y) {
    if (!s || !s->inUse) return 0;
    const WemPoint c = wemSpriteAbsPos(s);
    const float hw = s->cropX * s->width / 2, hh = s->cropY * s->height / 2;
    // The edges themselves do not count: a sprite 10 wide at 100 is hit between 95 and 105, and
    // one of zero size is never hit.
    return x > c.x - hw && x < c.x + hw && y > c.y - hh && y < c.y + hh;
}

int wemSpriteInWindow(const CwemSprite* s, int windowWidth, int windowHeight) {
    if (!s || !s->inUse) return 0;
    const WemPoint c = wemSpriteAbsPos(s);
    const float hw = s->cropX * s->width / 2, hh = s->cropY * s->height / 2;
    return c.x - hw > 30 && c.y - hh > 75 && c.x + hw < windowWidth - 20 && c.y + hh < windowHeight;
}

int wemSpriteInRect(const CwemSprite* s, int w, int h, float x, float y) {
    if (!s || !s->inUse) return 0;
    const WemPoint c = wemSpriteAbsPos(s);
    // The 10 adds 5 on each side, so a sprite 20 wide needs more than 15 between its centre and
    // either side of the rectangle.
    const float hw = (s->cropX * s->width * s->scaleX + 10) / 2;
    const float hh = s->cropY * s->height * s->scaleY / 2;
    return x < c.x - hw && x + w > c.x + hw && y < c.y - hh && y + h > c.y + hh;
}

void wemSpriteDraw(const CwemSprite* s) {
    if (!s || !s->texture) return;
    const CwemTexObj* t = s->texture;
    osGDIBindTexture(t->texture);
    osGDIMatrixMode(kModelView);
    osGDIPushMatrix();
    placeAndTint(s);
    osGDIBegin(7);
    // The picture may fill only part of its texture: 48 of 64 pixels across gives U = 0.75.
    const float U = t->texWidth ? (float)t->imageWidth / t->texWidth : 1.0f;
    const float V = t->texHeight ? (float)t->imageHeight / t->texHeight : 1.0f;
    if (s->cornerMode != 1) {
        const float hw = (float)(int)(s->width / 2 + 0.5f), hh = (float)(int)(s->height / 2 + 0.5f);
        const float vt = s->flipV ? 0.0f : V, vb = s->flipV ? V : 0.0f;
        vertex(-hw, -hh, 0, vt);
        vertex(hw, -hh, U, vt);
        vertex(hw, hh, U, vb);
        vertex(-hw, hh, 0, vb);
    } else {
        // With a crop of 0.5 and a width of 100 each quad is 25 wide and takes an outer quarter of
        // the picture, 0 to U/4 or 3U/4 to U. The corners keep their size and the middle is left
        // out.
        const float cw = (float)(int)(s->width * s->cropX / 2);
        const float ch = (float)(int)(s->height * s->cropY / 2);
        const float ua = U * s->cropX / 2, ub = U * (1 - s->cropX / 2);
        const float va = V * s->cropY / 2, vb = V * (1 - s->cropY / 2);
        // Each corner is a primitive of its own: the renderer draws a primitive as one
        // rectangle, which would show the whole picture squeezed instead of its corners.
        const float quads[4][4][4] = {
            {{-cw, -ch, 0, V}, {0, -ch, ua, V}, {0, 0, ua, vb}, {-cw, 0, 0, vb}},
            {{0, -ch, ub, V}, {cw, -ch, U, V}, {cw, 0, U, vb}, {0, 0, ub, vb}},
            {{0, 0, ub, va}, {cw, 0, U, va}, {cw, ch, U, 0}, {0, ch, ub, 0}},
            {{-cw, 0, 0, va}, {0, 0, ua, va}, {0, ch, ua, 0}, {-cw, ch, 0, 0}},
        };
        for (int q = 0; q < 4; ++q) {
            if (q > 0) {
                osGDIEndPrim();
                osGDIBegin(7);
            }
            for (const float* v : quads[q]) vertex(v[0], v[1], v[2], v[3]);
        }
    }
    osGDIEndPrim();
    osGDIPopMatrix();
}

void wemSpriteDrawPlain(const CwemSprite* s) {
    if (!s) return;
    osGDIMatrixMode(kModelView);
    osGDIPushMatrix();
    // The rectangle is filled with the tint alone; with texturing on, the bound picture would
    // show. It is switched back on at the end because wemSpriteDraw does not enable it itself.
    osGDIDisable(kTexture2D);
    placeAndTint(s);
    const float hw = (float)(int)(s->width / 2), hh = (float)(int)(s->height / 2);
    osGDIBegin(7);
    osGDIVertex2f(-hw, -hh);
    osGDIVertex2f(hw, -hh);
    osGDIVertex2f(hw, hh);
    osGDIVertex2f(-hw, hh);
    osGDIEndPrim();
    osGDIPopMatrix();
    osGDIEnable(kTexture2D);
}
