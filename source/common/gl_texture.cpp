/*
 * Turns TGA pictures into OpenGL textures and looks after the texture records. A picture passes a
 * header check, is copied into a zeroed buffer with power-of-two sides, has red and blue swapped
 * and is uploaded as level 0; raw pixels go directly to the bound texture. glBinding.bound mirrors
 * OpenGL's own binding, so the bind, upload and delete calls have to change both together.
 */
#include "gl_binding.h"

#include "mem.h"
#include "tga_picture.h"

#include <GL/gl.h>
#include <string.h>

namespace {
// The next power of two, 65536, no longer fits 16 bits, so a side of 32769 is refused.
const int kLargestPadded = 32768;  // what the record's 16-bit sizes hold

// Pictures are drawn pixel for pixel and never repeat.
void nearestClamped() {
    // These settings belong to the bound texture, so the caller must bind first. OpenGL's default
    // minifying filter expects mipmaps, and a texture with level 0 alone would not be drawn with
    // it.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
}
}  // namespace

int glPaddedSize(int size) {
    // For example, 200 gives 256, 256 stays 256, and 0 gives 1.
    int padded = 1;
    while (padded < size) padded <<= 1;
    return padded;
}

int glTextureImage(const void* picture, OsTexImage* image) {
    if (!picture || !image) return 0;
    uint16_t width, height;
    size_t bpp;
    if (!tgaHeader(picture, &width, &height, &bpp)) return 0;
    const int paddedW = glPaddedSize(width), paddedH = glPaddedSize(height);
    if (paddedW > kLargestPadded || paddedH > kLargestPadded) return 0;
    // A 100 x 50 picture of 3 bytes a pixel has rows of 300 bytes; padded to 128 x 64 its stride
    // is 384 and the buffer 24576 bytes.
    const size_t row = width * bpp, stride = paddedW * bpp, bytes = stride * paddedH;
    uint8_t* pixels = static_cast<uint8_t*>(memCalloc(bytes, "GlTexImage"));
    if (!pixels) return 0;
    const uint8_t* src = static_cast<const uint8_t*>(picture) + kTgaPictureHeader;
    for (size_t r = 0; r < height; ++r) memcpy(pixels + r * stride, src + r * row, row);
    // The padding is swapped along with the picture, which changes nothing because it is all zero.
    tgaSwapRedBlue(pixels, bytes, bpp);
    // The old buffer goes only after the last step that can fail. The record owns its pixels but
    // merely points at the picture.
    if (image->pixels) memFree(image->pixels);
    image->pixels = pixels;
    image->picture = picture;
    image->imageWidth = width;
    image->imageHeight = height;
    image->texWidth = (uint16_t)paddedW;
    image->texHeight = (uint16_t)paddedH;
    image->format = image->internalFormat = bpp == 3 ? GL_RGB : GL_RGBA;
    return 1;
}

int glTextureUpload(DlTexture* texture, OsTexImage* image, const void* picture) {
    if (!picture || !glTextureImage(picture, image)) return 0;
    glBindTexture(GL_TEXTURE_2D, texture ? texture->name : 0);
    // RGB rows need not be a multiple of 4 bytes: a padded width of 2 makes 6, and the default
    // alignment would skip 2 bytes after each row.
    glPixelStorei(GL_UNPACK_ALIGNMENT, image->format == GL_RGBA ? 4 : 1);
    glTexImage2D(GL_TEXTURE_2D, 0, image->internalFormat, image->texWidth, image->texHeight, 0,
                 image->format, GL_UNSIGNED_BYTE, image->pixels);
    nearestClamped();
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glBindTexture(GL_TEXTURE_2D, 0);
    // Nothing is bound after an upload, so osGDITexImage does nothing until the next
    // osGDIBindTexture.
    glBinding.bound = nullptr;
    return 1;
}

void glFontExtents(const int sizes[4], float extents[4]) {
    // A size of 200 gives 200 / 256 = 0.78125, the part of the padded side that the picture fills.
    for (int i = 0; i < 4; ++i) extents[i] = (float)sizes[i] / (float)glPaddedSize(sizes[i]);
}

// --- The texture calls of os_draw.h ----------------------------------------------------------

int osGDITexPicture(DlTexture* texture, const void* picture, size_t size, OsTexImage* image) {
    // The header is checked against the entry's size first: a damaged one would have the
    // copy read past the picture.
    uint16_t w, h;
    size_t bpp;
    if (!tgaCheck(picture, size, &w, &h, &bpp)) return 0;
    return glTextureUpload(texture, image, picture);
}

void osGDIFontExtents(const int sizes[4], float extents[4]) { glFontExtents(sizes, extents); }

void osGDIGenTexture(DlTexture** texture) {
    if (!texture) return;
    *texture = nullptr;
    // The output is already null here, so every early return leaves the caller with null.
    if (!osGDIHasContext()) return;
    DlTexture* t = static_cast<DlTexture*>(memCalloc(sizeof(DlTexture), "GlTexture"));
    if (!t) return;
    GLuint name = 0;
    glGenTextures(1, &name);
    t->name = name;
    *texture = t;
}

void osGDIDeleteTexture(DlTexture** texture) {
    if (!texture || !*texture) return;
    DlTexture* t = *texture;
    if (osGDIHasContext()) {
        const GLuint name = t->name;
        glDeleteTextures(1, &name);
    }
    // The remembered pointer must go before the record is freed, or later calls would use freed
    // memory.
    if (glBinding.bound == t) glBinding.bound = nullptr;
    memFree(t);
    *texture = nullptr;
}

void osGDIBindTexture(DlTexture* texture) {
    // The pointer itself is kept, so a bound record must stay alive until it is unbound or deleted
    // through osGDIDeleteTexture.
    glBinding.bound = texture;
    glBindTexture(GL_TEXTURE_2D, texture ? texture->name : 0);
}

void osGDITexImage(int width, int height, const void* pixels) {
    // Without this test the pixels would land in OpenGL's default texture, name 0.
    if (!glBinding.bound || width <= 0 || height <= 0) return;
    const GLenum format = glBinding.uploadFormat == kDlUploadRgb ? GL_RGB : GL_RGBA;
    glPixelStorei(GL_UNPACK_ALIGNMENT, format == GL_RGBA ? 4 : 1);
    glTexImage2D(GL_TEXTURE_2D, 0, format, width, height, 0, format, GL_UNSIGNED_BYTE, pixels);
    nearestClamped();
}
