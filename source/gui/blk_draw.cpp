/*
 * Turns areas and their blocks into osGDI drawing calls. blkAreaDraw sets a viewport for an area,
 * clears the background of some kinds, then walks the block list and passes each block to blkDraw,
 * which chooses the drawing by kind. Colour, bound texture and capabilities are shared state
 * between the helpers: wemInitDrawState sets the baseline of texturing on and blending off, and
 * blkEditDraw goes back to it after its untextured parts. blkWindowHeight has to be right before a
 * viewport is set, and block coordinates count from their area's corner.
 */
#include "blk_draw.h"

#include "blk_input.h"
#include "blk_registry.h"
#include "os_draw.h"
#include "fix_font.h"
#include "mem.h"
#include "wem_tex.h"

#include <string.h>

int blkWindowHeight = 0;

void wemInitDrawState() {
    static constexpr int kOff[] = {kGlBlend, kGlDepthTest, kGlAlphaTest, kGlLineSmooth,
                                   kGlLighting};
    for (int cap : kOff) osGDIDisable(cap);
    osGDIEnable(kGlTexture2D);
    osGDIEnable(kGlScissorTest);
    osGDIColor4f(0, 0, 0, 1);
}

// Leaves the matrix mode on model-view. Each pair of bounds must differ, since their differences
// are divisors.
void wemOrthoMatrix(float* out, float left, float right, float bottom, float top, float zNear,
                    float zFar) {
    osGDIMatrixMode(kGlProjection);
    osGDILoadIdentity();
    osGDIOrtho(left, right, bottom, top, zNear, zFar);
    // What the projection now holds, as OpenGL forms it.
    float m[16] = {};
    // For left 0, right 200, bottom 100, top 0 this gives m[0] = 0.01, m[5] = -0.02, m[12] = -1
    // and m[13] = 1, so the point (0, 0) lands on (-1, 1), the top-left corner.
    m[0] = 2 / (right - left);
    m[5] = 2 / (top - bottom);
    m[10] = -2 / (zFar - zNear);
    m[12] = -(right + left) / (right - left);
    m[13] = -(top + bottom) / (top - bottom);
    m[14] = -(zFar + zNear) / (zFar - zNear);
    m[15] = 1;
    if (out) memcpy(out, m, sizeof m);
    osGDIMatrixMode(kGlModelView);
}

void wemLoadProjection(const float* matrix) {
    osGDIMatrixMode(kGlProjection);
    osGDILoadMatrixf(matrix);
}

void wemLoadModelView() {
    osGDIMatrixMode(kGlModelView);
    osGDILoadIdentity();
}

void blkAreaViewport(int left, int top, int right, int bottom) {
    const int w = right - left, h = bottom - top;
    // OpenGL counts a viewport's y from the window's bottom edge, so the rectangle's lower edge is
    // subtracted from the window height.
    osGDIViewport(left, blkWindowHeight - bottom, w, h);
    float m[16];
    // An empty rectangle gets an extent of 1 here, which keeps the divisions in wemOrthoMatrix
    // away from zero.
    wemOrthoMatrix(m, 0, (float)(w ? w : 1), (float)(h ? h : 1), 0, 0, 1);
    wemLoadProjection(m);
    wemLoadModelView();
}

void wemDrawRectOutline(int left, int top, int right, int bottom) {
    osGDIBegin(kGlPolygon);
    osGDIVertex2i(left, top);
    osGDIVertex2i(left, bottom);
    osGDIVertex2i(right, bottom);
    osGDIVertex2i(right, top);
    osGDIEndPrim();
}

void wemDrawPictureQuad(const tex* p, int left, int top, int right, int bottom) {
    if (!p || !p->object) return;
    // White leaves the texture's own colours unscaled when they are modulated by the current
    // colour. It stays current after the call.
    osGDIColor3f(1, 1, 1);
    osGDIBindTexture(p->object->texture);
    osGDIBegin(kGlPolygon);
    osGDITexCoord2f(0, 0);
    osGDIVertex2i(left, top);
    // The far edge uses the picture's own u and v rather than 1.
    osGDITexCoord2f(0, p->v);
    osGDIVertex2i(left, bottom);
    osGDITexCoord2f(p->u, p->v);
    osGDIVertex2i(right, bottom);
    osGDITexCoord2f(p->u, 0);
    osGDIVertex2i(right, top);
    osGDIEndPrim();
}

void wemDrawPictureRect(BlkRect r, const tex* p) {
    wemDrawPictureQuad(p, r.left, r.top, r.right, r.bottom);
}

void wemDrawPicture(const tex* p, int x, int y) {
    if (!p || !p->object) return;
    const int w = (int)(unsigned)p->width, h = (int)(unsigned)p->height;
    osGDIColor3f(1, 1, 1);
    osGDIBindTexture(p->object->texture);
    osGDIBegin(kGlPolygon);
    osGDITexCoord2f(0, 0);
    // Texture row 0 goes to the lower edge here, whereas wemDrawPictureQuad puts it at the upper
    // one.
    osGDIVertex2i(x, y + h);
    osGDITexCoord2f(0, p->v);
    osGDIVertex2i(x, y);
    osGDITexCoord2f(p->u, p->v);
    osGDIVertex2i(x + w, y);
    osGDITexCoord2f(p->u, 0);
    osGDIVertex2i(x + w, y + h);
    osGDIEndPrim();
}

// --- Areas and blocks -------------------------------------------------------------------

void blkAreaDraw(area* a) {
    if (!a) return;
    // The overlay's comment is drawn on every pass, ahead of the dirty check, so it does not
    // depend on an invalidation.
    if (a->kind == kAreaOverlay) {
        blkAreaViewport(a->left, a->top, a->right, a->bottom);
        if (blkHost.commentDraw) blkHost.commentDraw();
    }
    if (!(a->flags & kAreaDirty)) return;
    // Cleared before drawing, so a callback that marks the area dirty again during the draw keeps
    // its request for the next pass.
    a->flags &= ~kAreaDirty;
    blkAreaViewport(a->left, a->top, a->right, a->bottom);
    if (a->kind <= kAreaBar) {
        osGDIClearColor(0.86f, 0.86f, 0.86f, 0);
        osGDIClear();
        if (a->kind == kAreaList && blkHost.viewDraw) blkHost.viewDraw(a);
    }
    // List order is paint order: a later block covers an earlier one where they overlap.
    for (const block* b = a->firstBlock; b; b = b->next) blkDraw(b);
}

void blkDraw(const block* b) {
    if (!b || !(b->flags & kBlockDrawn)) return;
    const BlkRect r = {b->left, b->top, b->right, b->bottom};
    switch (b->kind) {
    case kBlockButton:
        // A state outside 0 to 2 draws nothing, which also keeps the picture index in range.
        if (const butDat* d = static_cast<const butDat*>(b->data))
            if (d->state >= 0 && d->state <= 2) wemDrawPictureRect(r, d->picture[d->state]);
        break;
    case kBlockPicture:
        if (b->data) wemDrawPictureRect(r, static_cast<const texDat*>(b->data)->picture);
        break;
    case kBlockEdit: blkEditDraw(b); break;
    case kBlockCombo:
        if (b->data) wemDrawRectOutline(r.left, r.top, r.right, r.bottom);
        break;
    case kBlockScroll: blkScrollDraw(b); break;
    case kBlockSlider:
        if (b->data)
            wemDrawPictureQuad(static_cast<const sliDat*>(b->data)->knob, r.left, r.top, r.right,
                               r.bottom);
        break;
    default: break;
    }
}

void blkEditDraw(const block* b) {
    const edDat* d = b ? static_cast<const edDat*>(b->data) : nullptr;
    if (!d) return;
    wemDrawPictureRect({b->left, b->top, b->right, b->bottom}, d->background);
    if (!d->text) return;
    // The host's buffer is read no further than its maximum length.
    char shown[kBlkEditTextMax + 1];
    blkEditShownText(d, shown);
    const int length = (int)strlen(shown);
    const int W = b->right - b->left, H = b->bottom - b->top;
    // The width centres the text in the block; an empty text has width 0 and skips the text
    // drawing.
    const int w = fixFontTextWidth(shown);
    if (w > 0) {
        osGDIColor3f(1, 1, 1);
        // Texturing is off so that the characters take the plain colour and not a texel of the
        // background picture.
        osGDIDisable(kGlTexture2D);
        fixFontDrawText(shown, (float)(b->left + W / 2 + d->textOffsetX - w / 2),
                        (float)(b->top + 12 + (H - 12) / 2));
        osGDIEnable(kGlTexture2D);
    }
    if (!d->editing) return;
    const int base = b->left + W / 2 - w / 2 + d->textOffsetX;
    // The host can shorten its text between input and drawing, so both indices are clamped again
    // before they are measured.
    const int caret = d->caret < 0 ? 0 : d->caret > length ? length : d->caret;
    const int anchor = d->anchor < 0 ? 0 : d->anchor > length ? length : d->anchor;
    const int xc = base + fixFontTextWidthN(shown, caret);
    const int xa = base + fixFontTextWidthN(shown, anchor);
    // The band is centred 12 pixels below the block's top. With top 30 and height 20 it runs from
    // 42 - 4 = 38 to 42 + 4 = 46.
    const int yT = b->top + 12 - (H - 12) / 2, yB = b->top + 12 + (H - 12) / 2;
    osGDIDisable(kGlTexture2D);
    osGDIColor4f(0, 0, 0.5f, 0.6f);
    osGDIEnable(kGlBlend);
    osGDIEnable(kGlAlphaTest);
    osGDIBegin(kGlPolygon);
    osGDIVertex2i(xc, yB);
    osGDIVertex2i(xc, yT);
    // The extra pixel on the anchor side gives the caret a width of 1 when caret and anchor are
    // equal.
    osGDIVertex2i(xa + 1, yT);
    osGDIVertex2i(xa + 1, yB);
    osGDIEndPrim();
    osGDIEnable(kGlTexture2D);
    osGDIDisable(kGlBlend);
    osGDIDisable(kGlAlphaTest);
}

void blkScrollDraw(const block* b) {
    const scrDat* d = b && b->kind == kBlockScroll ? static_cast<const scrDat*>(b->data) : nullptr;
    if (!d || d->contentHeight <= d->viewHeight) return;
    const int L = blkScrollThumbLength(b), t = d->thumb;
    const tex* const* p = d->picture;
    // A missing cap counts as height 0, so the middle piece then reaches to that end of the thumb.
    const int h3 = p[3] ? p[3]->height : 0, h5 = p[5] ? p[5]->height : 0;
    wemDrawPictureQuad(p[1], b->right - kBlkScrollWidth, b->top, b->right, b->bottom);
    wemDrawPicture(p[0], b->left, b->top);
    // The bottom cap sits on the bar's last pixels, inside the viewport.
    wemDrawPicture(p[2], b->left, b->bottom - (p[2] ? p[2]->height : 0));
    wemDrawPictureQuad(p[4], b->left, b->top + t + h3, b->left + kBlkScrollWidth,
                       b->top + t + L - h5);
    wemDrawPicture(p[3], b->left, b->top + t + 1);
    wemDrawPicture(p[5], b->left, b->top + t + L - 10);
}

// --- Freeing ----------------------------------------------------------------------------

void blkFreeTreeData(area* a) {
    if (!a) return;
    for (block* b = a->firstBlock; b;) {
        // Read before the block is freed, because the link lives inside it.
        block* next = b->next;
        // The registry entries go first, so that none is left pointing at freed memory.
        blkRegForget(b);
        if (blkHost.listScrollBar == b) blkHost.listScrollBar = nullptr;
        if (b->data) memFree(b->data);
        memFree(b);
        b = next;
    }
    // The area itself survives with an empty list, so a second call finds nothing to free.
    a->firstBlock = a->lastBlock = nullptr;
}
