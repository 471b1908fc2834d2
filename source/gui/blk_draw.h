// Drawing of the block toolkit into the current display list, the drawing helpers it shares
// with the action-list panel, and freeing an area's blocks.
#pragma once

#include "blk_block.h"

// OpenGL capability and mode numbers the drawing records.
enum : int {
    kGlBlend = 3042,
    kGlDepthTest = 2929,
    kGlAlphaTest = 3008,
    kGlLineSmooth = 2848,
    kGlLighting = 2896,
    kGlTexture2D = 3553,
    kGlScissorTest = 3089,
    kGlPolygon = 9,
    kGlModelView = 5888,
    kGlProjection = 5889,
};

// The client height of the window being drawn; the host sets it before a draw pass.
extern int blkWindowHeight;

void wemInitDrawState();
// Records the projection steps and gives back the orthographic matrix they make.
void wemOrthoMatrix(float* out, float left, float right, float bottom, float top, float zNear,
                    float zFar);
void wemLoadProjection(const float* matrix);
void wemLoadModelView();
// A viewport on a window rectangle, y growing downward from its top-left corner inside.
void blkAreaViewport(int left, int top, int right, int bottom);

// One polygon in the current colour, no texture change.
void wemDrawRectOutline(int left, int top, int right, int bottom);
struct BlkRect {
    int left, top, right, bottom;
};
// The picture stretched over the rectangle.
void wemDrawPictureRect(BlkRect r, const tex* picture);
void wemDrawPictureQuad(const tex* picture, int left, int top, int right, int bottom);
// The picture at its own size, top-left corner at (x, y), rows in the opposite sense.
void wemDrawPicture(const tex* picture, int x, int y);

void blkAreaDraw(area* a);
void blkDraw(const block* b);
void blkEditDraw(const block* b);
void blkScrollDraw(const block* b);

// Frees an area's blocks with their kind data and their registry entries; what the kind
// data point to (pictures, texts, values) stays the host's.
void blkFreeTreeData(area* a);
