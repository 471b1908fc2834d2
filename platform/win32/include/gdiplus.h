// GDI+ subset: start-up and shut-down.
#pragma once

#include <windows.h>

// Declares the part of GDI+ used through the flat Gdip functions: start-up and shut-down, bitmaps,
// graphics, pens, solid fills, matrices and image attributes. GdiplusStartup gives a token that
// GdiplusShutdown takes back, and the drawing calls belong between the two. The flat calls report
// through their GpStatus result, so new objects come back through a pointer-to-pointer argument at
// the end of the list. A drawing goes from a bitmap to the graphics object obtained for it, which
// then receives the modes, the transform, and the pens, brushes or images to draw with.
#define WINGDIPAPI WINAPI

namespace Gdiplus {

// Ok is 0, so a plain nonzero test catches a failure. The numbers belong to the GDI+ interface and
// must keep their values.
enum Status {
    Ok = 0,
    GenericError = 1,
    InvalidParameter = 2,
    OutOfMemory = 3,
    ObjectBusy = 4,
    InsufficientBuffer = 5,
    NotImplemented = 6,
    Win32Error = 7,
    WrongState = 8,
    Aborted = 9,
    FileNotFound = 10,
    ValueOverflow = 11,
    AccessDenied = 12,
    UnknownImageFormat = 13,
    FontFamilyNotFound = 14,
    FontStyleNotFound = 15,
    NotTrueTypeFont = 16,
    UnsupportedGdiplusVersion = 17,
    GdiplusNotInitialized = 18,
    PropertyNotFound = 19,
    PropertyNotSupported = 20,
};

enum DebugEventLevel { DebugEventLevelFatal, DebugEventLevelWarning };

typedef VOID(WINAPI* DebugEventProc)(DebugEventLevel level, CHAR* message);
typedef Status(WINAPI* NotificationHookProc)(ULONG_PTR* token);
typedef VOID(WINAPI* NotificationUnhookProc)(ULONG_PTR token);

// A constructed object is ready to pass to GdiplusStartup, because the constructor fills in every
// field including the version.
struct GdiplusStartupInput {
    UINT32 GdiplusVersion;
    DebugEventProc DebugEventCallback;
    BOOL SuppressBackgroundThread;
    BOOL SuppressExternalCodecs;

    // With no arguments this gives version 1, no debug callback and both flags FALSE. The version
    // is not a parameter; a caller who needs another must assign the field afterwards.
    GdiplusStartupInput(DebugEventProc debugEventCallback = NULL,
                        BOOL suppressBackgroundThread = FALSE, BOOL suppressExternalCodecs = FALSE)
        : GdiplusVersion(1),
          DebugEventCallback(debugEventCallback),
          SuppressBackgroundThread(suppressBackgroundThread),
          SuppressExternalCodecs(suppressExternalCodecs) {}
};

struct GdiplusStartupOutput {
    // Filled in when SuppressBackgroundThread is set: the caller then runs the hooks itself.
    NotificationHookProc NotificationHook;
    // Takes by value the token that NotificationHook wrote through its pointer, so the hook has to
    // run first and its token has to be kept.
    NotificationUnhookProc NotificationUnhook;
};

// Must succeed before any other GDI+ call. The output may be NULL unless SuppressBackgroundThread
// is set in the input.
Status WINAPI GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input,
                             GdiplusStartupOutput* output);
// Delete all graphics, images, pens and brushes first: GDI+ objects must not be used or released
// after shut-down.
VOID WINAPI GdiplusShutdown(ULONG_PTR token);

// --- Flat API: graphics over bitmaps, pens, solid fills, matrices, image attributes ---

typedef float REAL;
// Alpha is in the top byte, then red, green and blue: 0xFF0000FF is opaque blue, and 0x000000FF is
// the same blue fully transparent.
typedef DWORD ARGB;

enum Unit { UnitWorld = 0, UnitDisplay = 1, UnitPixel = 2, UnitPoint = 3, UnitInch = 4 };
typedef Unit GpUnit;
enum SmoothingMode {
    SmoothingModeInvalid = -1,
    SmoothingModeDefault = 0,
    SmoothingModeHighSpeed = 1,
    SmoothingModeHighQuality = 2,
    SmoothingModeNone = 3,
    SmoothingModeAntiAlias = 4
};
enum InterpolationMode {
    InterpolationModeInvalid = -1,
    InterpolationModeDefault = 0,
    InterpolationModeLowQuality = 1,
    InterpolationModeHighQuality = 2,
    InterpolationModeBilinear = 3,
    InterpolationModeBicubic = 4,
    InterpolationModeNearestNeighbor = 5,
    InterpolationModeHighQualityBilinear = 6,
    InterpolationModeHighQualityBicubic = 7
};
// Decides on which side a new step joins the matrix. After a translation by 10, a scale by 2 with
// Append maps x = 1 to (1 + 10) * 2 = 22; with Prepend the scale acts first and gives 1 * 2 + 10 =
// 12.
enum MatrixOrder { MatrixOrderPrepend = 0, MatrixOrderAppend = 1 };
typedef MatrixOrder GpMatrixOrder;
enum ColorAdjustType {
    ColorAdjustTypeDefault = 0,
    ColorAdjustTypeBitmap = 1,
    ColorAdjustTypeBrush = 2,
    ColorAdjustTypePen = 3,
    ColorAdjustTypeText = 4
};
// The gray matrix of GdipSetImageAttributesColorMatrix counts only with AltGray; SkipGrays leaves
// gray shades unadjusted.
enum ColorMatrixFlags {
    ColorMatrixFlagsDefault = 0,
    ColorMatrixFlagsSkipGrays = 1,
    ColorMatrixFlagsAltGray = 2
};

// A colour is multiplied as the row (r, g, b, a, 1), so row 4 holds the offsets added to each
// channel and m[3][3] scales alpha. An identity matrix with m[3][3] = 0.5 draws an image at half
// its opacity.
struct ColorMatrix {
    REAL m[5][5];
};

// Pixel formats of bitmaps over caller memory: 32-bit, blue in the lowest byte.
typedef INT PixelFormat;
// Bits 8 to 15 of a format hold its bits per pixel: (0x00022009 >> 8) & 0xFF is 0x20, that is 32.
const PixelFormat PixelFormat32bppRGB = 0x00022009;    // the top byte is not used
const PixelFormat PixelFormat32bppARGB = 0x0026200A;   // straight alpha
// Colour channels are already multiplied by alpha: full red at alpha 0x80 is 0x80FF0000 in the
// straight format but 0x80800000 here. Mixing up the two formats gives wrong brightness at
// translucent pixels.
const PixelFormat PixelFormat32bppPARGB = 0x000E200B;  // premultiplied alpha

typedef Status GpStatus;
// Polled while an image is drawn; returning TRUE stops the drawing.
typedef BOOL(CALLBACK* DrawImageAbort)(VOID*);

// Opaque objects of the flat API.
class GpImage {
public:
    // Virtual, so that deleting through a GpImage pointer also runs the destructor of the derived
    // object.
    virtual ~GpImage() = default;
};
// Deriving from GpImage lets a bitmap go to GdipDisposeImage, GdipGetImageGraphicsContext and
// GdipDrawImageRectRect without a cast.
class GpBitmap : public GpImage {};
class GpGraphics {};
class GpBrush {
public:
    // Virtual for the same reason as in GpImage: GdipDeleteBrush receives only the base pointer of
    // a solid fill.
    virtual ~GpBrush() = default;
};
class GpSolidFill : public GpBrush {};
class GpPen {};
class GpMatrix {};
class GpImageAttributes {};

namespace DllExports {
extern "C" {

// The bitmap works on the caller's pixels, so gdiBitmapData has to outlive it.
GpStatus WINGDIPAPI GdipCreateBitmapFromGdiDib(const BITMAPINFO* gdiBitmapInfo, VOID* gdiBitmapData,
                                               GpBitmap** bitmap);
// The stride is the byte distance from one row to the next and must be a multiple of 4; a 32-bit
// image 10 pixels wide needs at least 40. The caller owns scan0 and may free it only after the
// bitmap is disposed of.
GpStatus WINGDIPAPI GdipCreateBitmapFromScan0(INT width, INT height, INT stride, PixelFormat format,
                                              BYTE* scan0, GpBitmap** bitmap);
GpStatus WINGDIPAPI GdipDisposeImage(GpImage* image);
// The graphics object draws into the image, so delete it before disposing of the image.
GpStatus WINGDIPAPI GdipGetImageGraphicsContext(GpImage* image, GpGraphics** graphics);
GpStatus WINGDIPAPI GdipDeleteGraphics(GpGraphics* graphics);
GpStatus WINGDIPAPI GdipSetSmoothingMode(GpGraphics* graphics, SmoothingMode smoothingMode);
GpStatus WINGDIPAPI GdipSetInterpolationMode(GpGraphics* graphics,
                                             InterpolationMode interpolationMode);

GpStatus WINGDIPAPI GdipCreatePen1(ARGB color, REAL width, GpUnit unit, GpPen** pen);
GpStatus WINGDIPAPI GdipDeletePen(GpPen* pen);
GpStatus WINGDIPAPI GdipDrawLine(GpGraphics* graphics, GpPen* pen, REAL x1, REAL y1, REAL x2,
                                 REAL y2);
GpStatus WINGDIPAPI GdipDrawLineI(GpGraphics* graphics, GpPen* pen, INT x1, INT y1, INT x2, INT y2);

GpStatus WINGDIPAPI GdipCreateSolidFill(ARGB color, GpSolidFill** brush);
GpStatus WINGDIPAPI GdipDeleteBrush(GpBrush* brush);
GpStatus WINGDIPAPI GdipFillRectangle(GpGraphics* graphics, GpBrush* brush, REAL x, REAL y,
                                      REAL width, REAL height);
GpStatus WINGDIPAPI GdipFillRectangleI(GpGraphics* graphics, GpBrush* brush, INT x, INT y,
                                       INT width, INT height);

GpStatus WINGDIPAPI GdipCreateMatrix(GpMatrix** matrix);
GpStatus WINGDIPAPI GdipDeleteMatrix(GpMatrix* matrix);
GpStatus WINGDIPAPI GdipTranslateMatrix(GpMatrix* matrix, REAL offsetX, REAL offsetY,
                                        GpMatrixOrder order);
// The angle is in degrees, not radians.
GpStatus WINGDIPAPI GdipRotateMatrix(GpMatrix* matrix, REAL angle, GpMatrixOrder order);
GpStatus WINGDIPAPI GdipScaleMatrix(GpMatrix* matrix, REAL scaleX, REAL scaleY,
                                    GpMatrixOrder order);
// Replaces the current transform instead of combining with it; GdipResetWorldTransform returns to
// the identity.
GpStatus WINGDIPAPI GdipSetWorldTransform(GpGraphics* graphics, GpMatrix* matrix);
GpStatus WINGDIPAPI GdipResetWorldTransform(GpGraphics* graphics);

GpStatus WINGDIPAPI GdipCreateImageAttributes(GpImageAttributes** imageattr);
GpStatus WINGDIPAPI GdipDisposeImageAttributes(GpImageAttributes* imageattr);
// Makes a colour transparent when each of its components lies between those of colorLow and
// colorHigh, both ends included.
GpStatus WINGDIPAPI GdipSetImageAttributesColorKeys(GpImageAttributes* imageattr,
                                                    ColorAdjustType type, BOOL enableFlag,
                                                    ARGB colorLow, ARGB colorHigh);
GpStatus WINGDIPAPI GdipSetImageAttributesColorMatrix(GpImageAttributes* imageattr,
                                                      ColorAdjustType type, BOOL enableFlag,
                                                      const ColorMatrix* colorMatrix,
                                                      const ColorMatrix* grayMatrix,
                                                      ColorMatrixFlags flags);
// Scales the source rectangle to the destination rectangle, so different sizes stretch the image.
// The source is measured in srcUnit, the destination in the units of the graphics. Attributes and
// callback may be NULL.
GpStatus WINGDIPAPI GdipDrawImageRectRect(GpGraphics* graphics, GpImage* image, REAL dstx,
                                          REAL dsty, REAL dstwidth, REAL dstheight, REAL srcx,
                                          REAL srcy, REAL srcwidth, REAL srcheight, GpUnit srcUnit,
                                          const GpImageAttributes* imageAttributes,
                                          DrawImageAbort callback, VOID* callbackData);

}  // extern "C"
}  // namespace DllExports

}  // namespace Gdiplus
