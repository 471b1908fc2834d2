// The drawing calls, shaped like OpenGL 1.x. The program links one backend: the display
// list drawn by the GDI renderer (dl_*) or OpenGL itself (gl_*). Callers see only these
// calls; the backend's records stay opaque.
#pragma once

#include <stddef.h>
#include <stdint.h>

struct DlTexture;

// The values callers pass, numbered as OpenGL 1.x numbers them.
enum DlPrimitive : int {
    kDlPoints = 0,
    kDlLineLoop = 2,
    kDlLineStrip = 3,
    kDlQuads = 7,
    kDlPolygon = 9,
};
enum DlMatrixMode : int { kDlModelView = 5888, kDlProjection = 5889 };
enum DlCapability : int {
    kDlLineSmooth = 2848,
    kDlLighting = 2896,
    kDlDepthTest = 2929,
    kDlAlphaTest = 3008,
    kDlBlend = 3042,
    kDlScissorTest = 3089,
    kDlTexture2D = 3553,
};
// The pixels osGDITexImage is given: 3-byte RGB or 4-byte RGBA.
enum DlUploadFormat : int { kDlUploadRgb = 1, kDlUploadRgba = 4 };

// A picture uploaded as a texture: what the texture record keeps of it. The pixel buffer
// is the backend's layout of the picture (memAlloc'd, owned by the record).
struct OsTexImage {
    const void* picture = nullptr;
    uint8_t* pixels = nullptr;
    uint16_t imageWidth = 0;
    uint16_t imageHeight = 0;
    uint16_t texWidth = 0;  // what the backend stores: the picture's size or more
    uint16_t texHeight = 0;
    int format = 0;  // 6407 three bytes a pixel, 6408 four
    int internalFormat = 0;
};

// True while a drawing context is current.
int osGDIHasContext();
// The texture bound in the current context; null without one.
DlTexture* osGDIBoundTexture();
void osGDISetUploadFormat(int format);
// The format osGDITexImage takes; 0 without a context.
int osGDIUploadFormat();

void osGDIGenTexture(DlTexture** texture);
void osGDIDeleteTexture(DlTexture** texture);
void osGDIBindTexture(DlTexture* texture);
// Uploads width x height pixels of the upload format to the bound texture.
void osGDITexImage(int width, int height, const void* pixels);
// Decodes a TGA picture of size bytes (24 or 32 bits, checked) into image and uploads it
// to the texture; 1 when taken, 0 for a refused picture (image unchanged).
int osGDITexPicture(DlTexture* texture, const void* picture, size_t size, OsTexImage* image);
// The texture-coordinate extents of two glyph sheets from their picture sizes {sheet width,
// sheet height, symbols width, symbols height}: how much of each texture the picture covers.
void osGDIFontExtents(const int sizes[4], float extents[4]);

void osGDIViewport(int x, int y, int width, int height);
void osGDIBegin(int mode);
void osGDIVertex2f(float x, float y);
void osGDIVertex2i(int x, int y);
void osGDIClear();
void osGDIClearColor(float r, float g, float b, float a);
void osGDIColor4ub(uint8_t r, uint8_t g, uint8_t b, uint8_t a);
void osGDIColor4f(float r, float g, float b, float a);
void osGDIColor3f(float r, float g, float b);
void osGDITranslatef(float x, float y, float z);
void osGDIRotatef(float angle, float x, float y, float z);
void osGDIScalef(float x, float y, float z);
void osGDITexCoord2f(float u, float v);
void osGDIRasterPos2f(float x, float y);
void osGDIEndPrim();
void osGDIMatrixMode(int mode);
void osGDILoadIdentity();
void osGDILoadMatrixf(const float* matrix);
void osGDIOrtho(double left, double right, double bottom, double top, double zNear, double zFar);
void osGDIPushMatrix();
void osGDIPopMatrix();
void osGDIEnable(int capability);
void osGDIDisable(int capability);
// 1-bit rows, (width + 7) / 8 bytes each, bottom row first.
void osGDIBitmap(int width, int height, float xOrigin, float yOrigin, float xAdvance,
                 float yAdvance, const uint8_t* rows);
// Whether later primitives are placed in window pixels (1) or in the layer (0); only the
// display list tells the two apart.
void osGDIViewSpace(int windowSpace);

void osMatrixIdentity(float* m);
// T[4i+j] = sum over k of M[4i+k] * MV[4k+j].
void osMatrixMultiply(float* t, const float* m, const float* mv);
void osMatrixTransform(const float* t, float x, float y, float* outX, float* outY);
