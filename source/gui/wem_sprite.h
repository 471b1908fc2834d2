// Sprites: textured rectangles in trees, positioned relative to their parents and drawn
// into the display list.
#pragma once

#include "wem_tex.h"

struct WemPoint {
    float x, y;
};
struct WemColor {
    float r, g, b, a;
};

class CwemSprite {
public:
    virtual ~CwemSprite();

    int inUse = 0;
    int visible = 0;
    CwemTexObj* texture = nullptr;
    CwemSprite* parent = nullptr;
    float x = 505.5f;  // the centre of the 1011 x 837 window
    float y = 418.5f;
    float width = 100.0f;
    float height = 100.0f;
    float angle = 0.0f;
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float tintR = 1.0f;
    float tintG = 1.0f;
    float tintB = 1.0f;
    float tintA = 1.0f;
    int inheritTint = 1;
    int cornerMode = 0;
    int flipV = 0;
    float cropX = 1.0f;
    float cropY = 1.0f;
    float left = 0.0f;
    float top = 0.0f;
};

class CwemSpriteMng {
public:
    virtual ~CwemSpriteMng();
    void create(unsigned count);

    int created = 0;
    CwemSprite* pool = nullptr;
    int loadedCount = 0;
    unsigned capacity = 0;
};

extern CwemSpriteMng* wemCurSpriteMng;

// Index of the sprite taken from the current pool; -1 when there is no pool.
int wemSpriteAlloc(CwemTexObj* texture);
// The sprite taken for a picture of the current texture pool (null picture: none), or null.
CwemSprite* wemSpriteNew(int picture);
CwemTexObj* wemTexture(int picture);

void wemSpriteDraw(const CwemSprite* s);
void wemSpriteDrawPlain(const CwemSprite* s);
void wemSpriteSetPos(CwemSprite* s, float x, float y);
// The sprite's tint, which its children inherit; nothing for no sprite.
void wemSpriteTint(CwemSprite* s, const WemColor& c);
void wemSpriteSetTopLeft(CwemSprite* s, float x, float y);
WemPoint wemSpriteAbsPos(const CwemSprite* s);
WemColor wemSpriteTint(const CwemSprite* s);
int wemSpriteVisible(const CwemSprite* s);
int wemSpriteHitTest(const CwemSprite* s, float x, float y);
int wemSpriteInWindow(const CwemSprite* s, int windowWidth, int windowHeight);
int wemSpriteInRect(const CwemSprite* s, int w, int h, float x, float y);
