// The screen base class, the object manager that holds captured widgets, and the guard
// that makes a screen's managers current.
#pragma once

#include "wem_input.h"
#include "wem_sprite.h"
#include "wem_tex.h"

class CwemUIObjBase;
class CwemObjectMng;

constexpr int kDesignWidth = 1011;
constexpr int kDesignHeight = 837;

class CwemUI {
public:
    virtual ~CwemUI() {}
    virtual int open() { return 0; }
    virtual void close() {}
    virtual void onEvent(int id, int, int) { drawPending = id == kEvShown ? 1 : 0; }
    virtual void draw() {}
    virtual void refreshAll() {}
    virtual void onWidgetReleased(CwemUIObjBase*) {}
    virtual void onWidgetRedraw(CwemUIObjBase*) {}
    virtual void onWidgetCaptured(CwemUIObjBase*) {}

    void setViewport();
    // Folds one event into the live record (pointer, press point, held buttons and keys,
    // window size) and returns the record handed to widgets and frames.
    InputState foldEvent(int id, int arg, int ch);

    int drawPending = 0;
    int inputUsed = 0;
    int width = kDesignWidth;
    int height = kDesignHeight;
    int built = 0;
    WemInputRecord input = {};
    unsigned flags = 0;
    int pendingAction = -1;
};

const int kObjSlots = 10;

class CwemObjectMng {
public:
    virtual ~CwemObjectMng() {}
    int count = 0;
    CwemUIObjBase* slots[kObjSlots] = {};
    CwemUI* screen = nullptr;
};

extern CwemObjectMng* wemCurObjMng;

int wemObjCapture(CwemUIObjBase* widget);

// A screen's texture, sprite and object pools: made where missing (with the given counts)
// and released together. Open returns 0 when a pool could not be made.
struct WemScreenPools {
    CwemTexMng*& tex;
    CwemSpriteMng*& sprites;
    CwemObjectMng*& objects;
};
int wemPoolsOpen(WemScreenPools pools, CwemUI* screen, unsigned textures, unsigned spriteCount);
void wemPoolsRelease(WemScreenPools pools);
int wemObjDispatch(InputState in);
void wemObjClear();

// Makes a screen's three managers current for one operation and restores the previous
// ones when it ends.
class WemCurrentScope {
public:
    WemCurrentScope(CwemTexMng* tex, CwemSpriteMng* sprites, CwemObjectMng* objects)
        : tex_(wemCurTexMng), sprites_(wemCurSpriteMng), objects_(wemCurObjMng) {
        wemCurTexMng = tex;
        wemCurSpriteMng = sprites;
        wemCurObjMng = objects;
    }
    ~WemCurrentScope() {
        wemCurTexMng = tex_;
        wemCurSpriteMng = sprites_;
        wemCurObjMng = objects_;
    }
    WemCurrentScope(const WemCurrentScope&) = delete;
    WemCurrentScope& operator=(const WemCurrentScope&) = delete;

private:
    CwemTexMng* tex_;
    CwemSpriteMng* sprites_;
    CwemObjectMng* objects_;
};
