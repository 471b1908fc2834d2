// The display-list backend of the drawing calls (os_draw.h): each call is recorded as a
// node of the current drawing context and drawn by the GDI renderer at the end of the
// frame. Nodes, contexts and texture records come from a separate 64 MiB node heap.
#pragma once

#include "os_draw.h"

#include <windows.h>
#include <gdiplus.h>
#include <stdint.h>

class CosWinWin32;

// --- Node heap ------------------------------------------------------------------------
// A chain of nodes, each a 12-byte header {next, extent, in use} and its data. The header
// holds offsets into the region, so it keeps the 32-bit layout on the 64-bit build.
const uint32_t kZliHeapSize = 64u * 1024 * 1024;
struct ZliNodeHeader {
    uint32_t next;    // offset of the next node, or kZliNone
    uint32_t extent;  // bytes including this header
    uint32_t inUse;
};
const uint32_t kZliNone = 0xFFFFFFFF;
static_assert(sizeof(ZliNodeHeader) == 12, "the chain keeps its 12-byte headers");

void* zliHeapMalloc(size_t size);
void zliHeapFree(void* p);
// Frees several blocks and merges the chain once (the renderer's end of frame).
void zliHeapFreeMany(void* const* blocks, size_t count);
// Bytes in use and the rover's offset (for inspection).
uint32_t zliHeapInUse();
uint32_t zliHeapRoverOffset();

// --- Display list ------------------------------------------------------------------------
enum DlOpcode : uint32_t {
    eDL_VIEWPORT = 1,
    eDL_BEGIN,
    eDL_VERTEX,
    eDL_CLEAR,
    eDL_CLEARCOLOR,
    eDL_COLOR,
    eDL_BINDTEXTURE,
    eDL_TRANSLATE,
    eDL_ROTATE,
    eDL_SCALE,
    eDL_TEXCOORD,
    eDL_RASTERPOS,
    eDL_END,
    eDL_MATRIXMODE,
    eDL_LOADIDENTITY,
    eDL_LOADMATRIX,
    eDL_ORTHO,
    eDL_PUSHMATRIX,
    eDL_POPMATRIX,
    eDL_ENABLE,
    eDL_DISABLE,
    eDL_BITMAP,
    eDL_VIEWSPACE,
};

// One recorded call: list links as heap offsets, the opcode, then its operands (pointer
// operands are copied in with memcpy, so no operand needs more than 4-byte alignment).
struct DlNode {
    uint32_t next;
    uint32_t prev;
    uint32_t opcode;
    uint8_t* operands() { return reinterpret_cast<uint8_t*>(this + 1); }
};
static_assert(sizeof(DlNode) == 12, "compact node header");

struct DlTexture;

struct DlRect {
    int left, top, right, bottom, width, height;
};

struct DlContext {
    HDC windowDc;
    CosWinWin32* window;
    HDC backDc;
    HBITMAP backBitmap;
    BITMAPINFO backInfo;
    uint32_t* backBits;
    DlRect view;
    HDC layerDc;
    HBITMAP layerBitmap;
    BITMAPINFO layerInfo;
    uint32_t* layerBits;
    Gdiplus::GpBitmap* layerImage;
    Gdiplus::GpGraphics* graphics;
    DlRect layer;
    uint32_t firstNode, lastNode;  // heap offsets, kZliNone when empty
    DlTexture* firstTexture;
    DlTexture* lastTexture;
    DlTexture* bound;
    int uploadFormat;  // DlUploadFormat
};

struct DlTexture {
    DlTexture* next;
    DlTexture* prev;
    DlContext* owner;
    HBITMAP dib;
    BITMAPINFO info;
    uint32_t* bits;
    int width, height;
    int hasAlpha;
    const void* source;
    Gdiplus::GpBitmap* image;
};

extern DlContext* dlCurrentContext;
void dlMakeCurrent(DlContext* context);
DlNode* dlNodeAt(uint32_t offset);

DlContext* osGDICreateContext(HDC windowDc, CosWinWin32* window);
void osGDIDestroyContext(DlContext* context);
// Renders the current context's list into its back buffer, shows it and frees the nodes.
void osGDIEnd();
// Frees the renderer's vertex and texture-coordinate arrays; the next frame makes them again.
void osGDIReleaseArrays();
