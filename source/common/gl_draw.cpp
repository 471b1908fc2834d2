// The drawing calls straight onto OpenGL 1.x.
#include "gl_binding.h"

#include <GL/gl.h>

// One state serves the whole process, not one per rendering context.
GlBinding glBinding;

// Only the remembered state is dropped: no texture or rendering context is deleted. The
// pixel-format request goes back to zeros too, so the next createContext fills it in again.
void glBindingReset() { glBinding = GlBinding(); }

int osGDIHasContext() { return wglGetCurrentContext() != nullptr; }
// With no context current the answer is null, though the stored pointer stays and is reported
// again once a context is current.
DlTexture* osGDIBoundTexture() { return osGDIHasContext() ? glBinding.bound : nullptr; }
// This makes no OpenGL call; osGDITexImage reads the value at its next upload, where anything but
// kDlUploadRgb means RGBA.
void osGDISetUploadFormat(int format) { glBinding.uploadFormat = format; }
int osGDIUploadFormat() { return osGDIHasContext() ? glBinding.uploadFormat : 0; }

void osGDIViewport(int x, int y, int width, int height) { glViewport(x, y, width, height); }
// Modes here, and capabilities further down, are passed on as they are, so callers must use
// OpenGL's own numbers.
void osGDIBegin(int mode) { glBegin((GLenum)mode); }
void osGDIVertex2f(float x, float y) { glVertex2f(x, y); }
void osGDIVertex2i(int x, int y) { glVertex2i(x, y); }
void osGDIClear() { glClear(GL_COLOR_BUFFER_BIT); }
void osGDIClearColor(float r, float g, float b, float a) { glClearColor(r, g, b, a); }
void osGDIColor4ub(uint8_t r, uint8_t g, uint8_t b, uint8_t a) { glColor4ub(r, g, b, a); }
void osGDIColor4f(float r, float g, float b, float a) { glColor4f(r, g, b, a); }
void osGDIColor3f(float r, float g, float b) { glColor3f(r, g, b); }
void osGDITranslatef(float x, float y, float z) { glTranslatef(x, y, z); }
void osGDIRotatef(float angle, float x, float y, float z) { glRotatef(angle, x, y, z); }
void osGDIScalef(float x, float y, float z) { glScalef(x, y, z); }
void osGDITexCoord2f(float u, float v) { glTexCoord2f(u, v); }
void osGDIRasterPos2f(float x, float y) { glRasterPos2f(x, y); }
void osGDIEndPrim() { glEnd(); }
void osGDIMatrixMode(int mode) { glMatrixMode((GLenum)mode); }
void osGDILoadIdentity() { glLoadIdentity(); }
void osGDILoadMatrixf(const float* matrix) {
    // A null matrix leaves the current one in place.
    if (matrix) glLoadMatrixf(matrix);
}
void osGDIOrtho(double left, double right, double bottom, double top, double zNear, double zFar) {
    glOrtho(left, right, bottom, top, zNear, zFar);
}
void osGDIPushMatrix() { glPushMatrix(); }
void osGDIPopMatrix() { glPopMatrix(); }
void osGDIEnable(int capability) { glEnable((GLenum)capability); }
void osGDIDisable(int capability) { glDisable((GLenum)capability); }

void osGDIBitmap(int width, int height, float xOrigin, float yOrigin, float xAdvance,
                 float yAdvance, const uint8_t* rows) {
    // Rows are whole bytes wide, without further alignment. Text is ink of the current
    // colour: the bound texture must not tint it.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The state is read first so that texturing comes back only if it was on. OpenGL does not
    // allow this query between osGDIBegin and osGDIEndPrim.
    const GLboolean textured = glIsEnabled(GL_TEXTURE_2D);
    if (textured) glDisable(GL_TEXTURE_2D);
    // Only set bits leave ink, but the raster position moves either way; a blank 1 x 1 bitmap thus
    // serves as a pure pen move. The stored upload format plays no part here.
    glBitmap(width, height, xOrigin, yOrigin, xAdvance, yAdvance, rows);
    if (textured) glEnable(GL_TEXTURE_2D);
}

// Window and layer space are one in OpenGL.
void osGDIViewSpace(int) {}
