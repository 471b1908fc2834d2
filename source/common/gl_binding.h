// The OpenGL backend of the drawing calls (os_draw.h) and the window's context operations
// of type 1: what the OpenGL build of the toolkit draws with.
#pragma once

#include "os_draw.h"

#include <windows.h>

// A texture of the OpenGL backend: its texture name.
struct DlTexture {
    unsigned int name;  // a GLuint
};

// The backend's state: the first rendering context made (every later one shares its
// display lists and textures), the pixel-format request all windows share, and the
// drawing calls' own state.
struct GlBinding {
    HGLRC first = nullptr;
    PIXELFORMATDESCRIPTOR request = {};
    DlTexture* bound = nullptr;
    int uploadFormat = kDlUploadRgba;
};
extern GlBinding glBinding;
// Back to the state at start (tests).
void glBindingReset();

// The pixel format of the device context closest to the request: double-buffered, drawing
// to a window with OpenGL, scored by colour and depth bits. 0 when none fits.
int osChoosePixelFormat(HDC dc, const PIXELFORMATDESCRIPTOR* request);

// The smallest power of two not below size (1 for 0).
int glPaddedSize(int size);
// Builds the record's pixel buffer from a TGA picture of 24 or 32 bits: rows in stored
// order at the start of rows of the padded width, the padding zero, red first. 0 for
// another depth, a picture too large to pad, or a failed allocation (record unchanged).
int glTextureImage(const void* picture, OsTexImage* image);
// glTextureImage, then the buffer uploaded as level 0 of the texture name.
int glTextureUpload(DlTexture* texture, OsTexImage* image, const void* picture);
// Each extent is size / glPaddedSize(size).
void glFontExtents(const int sizes[4], float extents[4]);
