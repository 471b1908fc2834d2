// GDI fonts and text, rendered with FreeType. Faces come from fonts registered with
// AddFontMemResourceEx (found by family name) or, for any other name, from the
// desktop's own fonts (DejaVu), as the platform substitutes a face it has.
#include "win32_gdi.h"
#include "win32_print.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Resolves GDI font handles to FreeType faces and uses them to measure and draw text. faceOf is
// the centre: on a font's first use it picks a registered memory font or a DejaVu file, sizes it
// and caches it in the font object, where win32TextRun, GetTextMetricsW and win32FontSource find
// it. TextOutW sends printer DCs to win32PrintText and draws the others into their pixels. One
// mutex guards the library, the registered fonts and glyph loading; since faceOf takes it too, it
// must not be called with the lock held.
struct MemoryFont {
    std::vector<unsigned char> data;
    std::string family;  // lower case
};

struct Fonts {
    std::mutex lock;
    FT_Library library = nullptr;
    // Registered fonts by the handle that AddFontMemResourceEx returned.
    std::map<uintptr_t, std::vector<std::shared_ptr<MemoryFont>>> registered;
    uintptr_t next = 0x70010;
};

Fonts& fonts() {
    static Fonts* f = [] {
        auto* x = new Fonts;
        if (FT_Init_FreeType(&x->library) != 0) x->library = nullptr;
        return x;
    }();
    return *f;
}

// Folds ASCII letters only; the result doesn't depend on the locale.
std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return s;
}

// Units outside ASCII become '?', and a null pointer gives an empty string.
std::string narrow(const WCHAR* w) {
    std::string out;
    for (; w && *w; ++w) out += *w < 128 ? static_cast<char>(*w) : '?';
    return out;
}

const char* systemFace(const LOGFONTW& lf) {
    // The low two bits hold the pitch and the high four the family; either one can ask for the
    // monospaced face. VARIABLE_PITCH | FF_SWISS gets DejaVuSans.
    const bool fixed =
        (lf.lfPitchAndFamily & 3) == FIXED_PITCH || (lf.lfPitchAndFamily & 0xF0) == FF_MODERN;
    return fixed ? "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"
                 : "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}

// The face of a font at its size; null when no face can be had.
FT_Face faceOf(HFONT handle) {
    Win32Font* f = static_cast<Win32Font*>(win32GdiLookup(handle, Win32GdiKind::Font));
    // A null or unknown handle falls back to the stock system font.
    if (!f)
        f = static_cast<Win32Font*>(
            win32GdiLookup(GetStockObject(SYSTEM_FONT), Win32GdiKind::Font));
    if (!f) return nullptr;
    // Choice and size are settled on first use: a font registered afterwards doesn't change a font
    // object that already has its face.
    if (f->face) return static_cast<FT_Face>(f->face.get());
    Fonts& all = fonts();
    std::lock_guard<std::mutex> guard(all.lock);
    if (!all.library) return nullptr;
    FT_Face face = nullptr;
    const std::string wanted = lower(narrow(f->log.lfFaceName));
    std::shared_ptr<MemoryFont> keep;
    for (auto& r : all.registered)
        for (auto& m : r.second)
            if (!wanted.empty() && m->family == wanted) keep = m;
    if (keep && FT_New_Memory_Face(all.library, keep->data.data(),
                                   static_cast<FT_Long>(keep->data.size()), 0, &face) == 0) {
        f->memory = keep;
    } else {
        // Reached when no family matched or when the registered bytes failed to open; both end
        // with a desktop face.
        face = nullptr;
        f->file = systemFace(f->log);
        if (FT_New_Face(all.library, f->file.c_str(), 0, &face) != 0) face = nullptr;
    }
    if (!face) return nullptr;
    const LONG h = f->log.lfHeight;
    // A negative height asks for the em size, zero means 12 pixels, and a positive one starts as
    // the em size and is corrected below.
    int pixels = h < 0 ? -h : h == 0 ? 12 : h;
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixels));
    if (h > 0 && face->size->metrics.height > 0) {
        // A positive height is the cell height: ascent plus descent.
        const long cell = (face->size->metrics.ascender - face->size->metrics.descender) >> 6;
        // Scales the em size so that the cell gets the requested height. If 20 pixels gave a cell
        // of 24, the new size is 20 * 20 / 24 = 16; the minimum of 1 keeps tiny fonts from
        // reaching size 0.
        if (cell > 0)
            FT_Set_Pixel_Sizes(face, 0,
                               static_cast<FT_UInt>(std::max<long>(1, pixels * pixels / cell)));
    }
    // The size FreeType really set, after the cell correction; printing uses it through
    // win32FontSource.
    f->pixels = static_cast<int>(face->size->metrics.y_ppem);
    // The memory font's bytes live as long as the face.
    f->face =
        std::shared_ptr<void>(face, [keep](void* p) { FT_Done_Face(static_cast<FT_Face>(p)); });
    return face;
}

// Null only for an unknown DC; a DC with no font selected uses the stock system font.
HFONT fontOf(HDC hdc) {
    Win32Dc* dc = win32GdiDc(hdc);
    if (!dc) return nullptr;
    return dc->font ? dc->font : static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
}

std::u16string fromUtf8(const char* s, int n) {
    std::u16string out;
    for (int i = 0; i < n;) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        uint32_t cp = 0xFFFD;
        // The lead byte's high bits give the length: 110 means 2, 1110 means 3, 11110 means 4. A
        // stray continuation byte counts as 1 and becomes U+FFFD, as does a sequence cut off by
        // the end of the text.
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        if (i + len > n) len = 1;
        if (len == 1)
            cp = c < 0x80 ? c : 0xFFFD;
        else {
            // Keeps the payload bits of the lead byte: for length 3 the mask is 0x7F >> 3 = 0x0F.
            cp = c & (0x7F >> len);
            bool ok = true;
            for (int k = 1; k < len; ++k) {
                const unsigned char d = static_cast<unsigned char>(s[i + k]);
                ok = ok && (d >> 6) == 2;
                cp = (cp << 6) | (d & 0x3F);
            }
            // Only one byte is skipped after a broken sequence, so a valid character right behind
            // the bad lead byte is still read.
            if (!ok) {
                cp = 0xFFFD;
                len = 1;
            }
        }
        if (cp >= 0x10000) {
            // Splits into a surrogate pair: U+1F600 leaves 0xF600, which gives 0xD83D and 0xDE00.
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
        i += len;
    }
    return out;
}

// Reads one character and moves *i past it, by two units for a surrogate pair and by one
// otherwise. *i must be below n. A surrogate without its partner is returned as it stands.
uint32_t codePointAt(LPCWSTR s, int n, int* i) {
    uint32_t c = s[*i];
    if (c >= 0xD800 && c < 0xDC00 && *i + 1 < n && s[*i + 1] >= 0xDC00 && s[*i + 1] < 0xE000) {
        c = 0x10000 + ((c - 0xD800) << 10) + (s[*i + 1] - 0xDC00);
        ++*i;
    }
    ++*i;
    return c;
}

}  // namespace

bool win32FontSource(HDC hdc, Win32FontSource* out) {
    HFONT h = fontOf(hdc);
    // Must come first: faceOf is what fills in the memory, file and pixels fields read below.
    if (!faceOf(h)) return false;
    Win32Font* f = static_cast<Win32Font*>(win32GdiLookup(h, Win32GdiKind::Font));
    // The same fallback as in faceOf, so the source describes the face that was actually opened.
    if (!f)
        f = static_cast<Win32Font*>(
            win32GdiLookup(GetStockObject(SYSTEM_FONT), Win32GdiKind::Font));
    if (!f || !out) return false;
    *out = {};
    if (f->memory) {
        const MemoryFont* m = static_cast<const MemoryFont*>(f->memory.get());
        // Shares ownership of the bytes, so they outlast both the font object and its registration
        // for as long as the caller holds keep.
        out->keep = f->memory;
        out->bytes = m->data.data();
        out->size = m->data.size();
    } else {
        out->file = f->file;
    }
    out->pixels = f->pixels;
    return true;
}

// Measures and, with a target, draws the text; the target gets the pixels in the text
// colour on a background of the background colour when the mode is opaque.
bool win32TextRun(HDC hdc, LPCWSTR text, int count, SIZE* size, const Win32Pixels* target, int x,
                  int y, COLORREF color, COLORREF background, bool opaque) {
    // Looked up before the lock is taken below, because faceOf locks the same non-recursive mutex.
    FT_Face face = faceOf(fontOf(hdc));
    if (!face) {
        if (size) *size = {0, 0};
        return false;
    }
    // FreeType's metrics are in 1/64 pixel, hence the shifts by 6; the descender is negative, so
    // subtracting it adds the depth below the baseline.
    const int ascent = static_cast<int>(face->size->metrics.ascender >> 6);
    const int height =
        static_cast<int>((face->size->metrics.ascender - face->size->metrics.descender) >> 6);
    long width = 0;
    std::lock_guard<std::mutex> guard(fonts().lock);
    // The first pass only measures. The second needs that width to fill the background before any
    // glyph is drawn over it.
    for (int pass = 0; pass < (target ? 2 : 1); ++pass) {
        long pen = 0;
        if (pass == 1 && opaque) {
            const uint32_t bg = (GetRValue(background) << 16) | (GetGValue(background) << 8) |
                                GetBValue(background);
            for (int yy = std::max(0, y); yy < std::min(target->height, y + height); ++yy)
                for (int xx = std::max(0, x); xx < std::min<long>(target->width, x + width); ++xx)
                    target->row(yy)[xx] = bg;
        }
        // A COLORREF keeps red in its low byte, the pixels keep it in bits 16 to 23: RGB(255, 0,
        // 0) is 0x0000FF and becomes 0xFF0000.
        const uint32_t ink = (GetRValue(color) << 16) | (GetGValue(color) << 8) | GetBValue(color);
        for (int i = 0; i < count;) {
            const uint32_t cp = codePointAt(text, count, &i);
            // A character that fails to load is left out and takes no width, the same in both
            // passes.
            if (FT_Load_Char(
                    face, cp,
                    pass == 1 ? FT_LOAD_RENDER | FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_MONO) != 0)
                continue;
            if (pass == 1) {
                const FT_Bitmap& b = face->glyph->bitmap;
                const int left = x + static_cast<int>(pen) + face->glyph->bitmap_left;
                // y is the top of the line; the baseline lies ascent below it, and bitmap_top
                // counts upwards from the baseline.
                const int top = y + ascent - face->glyph->bitmap_top;
                for (unsigned r = 0; r < b.rows; ++r)
                    for (unsigned c = 0; c < b.width; ++c) {
                        // Mono bitmaps pack eight pixels to a byte, leftmost in the high bit:
                        // column 10 is byte 1, mask 0x80 >> 2 = 0x20. Rows are pitch bytes apart.
                        const bool on = b.pixel_mode == FT_PIXEL_MODE_MONO
                                            ? (b.buffer[r * b.pitch + c / 8] & (0x80 >> (c % 8)))
                                            : b.buffer[r * b.pitch + c] > 127;
                        const int px = left + static_cast<int>(c), py = top + static_cast<int>(r);
                        if (on && px >= 0 && py >= 0 && px < target->width && py < target->height)
                            target->row(py)[px] = ink;
                    }
            }
            pen += face->glyph->advance.x >> 6;
        }
        width = pen;
    }
    if (size) *size = {static_cast<LONG>(width), height};
    return true;
}

extern "C" {

HANDLE WINAPI AddFontMemResourceEx(PVOID data, DWORD size, PVOID reserved, DWORD* count) {
    if (!data || size == 0 || reserved || !count) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    Fonts& all = fonts();
    std::lock_guard<std::mutex> guard(all.lock);
    if (!all.library) return nullptr;
    auto font = std::make_shared<MemoryFont>();
    // The bytes are copied because faces are opened from them later, when the caller may have
    // freed its own buffer.
    font->data.assign(static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + size);
    FT_Face face = nullptr;
    // Opened only to check the data and read the family name; faceOf opens its own face for each
    // font object.
    if (FT_New_Memory_Face(all.library, font->data.data(), static_cast<FT_Long>(size), 0, &face) !=
        0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    font->family = lower(face->family_name ? face->family_name : "");
    FT_Done_Face(face);
    const uintptr_t h = all.next;
    all.next += 4;
    all.registered[h].push_back(font);
    *count = 1;
    return reinterpret_cast<HANDLE>(h);
}

BOOL WINAPI RemoveFontMemResourceEx(HANDLE h) {
    Fonts& all = fonts();
    std::lock_guard<std::mutex> guard(all.lock);
    // Stops new lookups by name. Fonts that already opened a face from these bytes share ownership
    // of them and go on working.
    return all.registered.erase(reinterpret_cast<uintptr_t>(h)) ? TRUE : FALSE;
}

HFONT WINAPI CreateFontIndirectW(const LOGFONTW* lf) {
    if (!lf) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto* f = new Win32Font;
    f->log = *lf;
    // Forces an end on the name, since narrow reads up to the first zero. No face is opened yet;
    // that waits for the first use.
    f->log.lfFaceName[LF_FACESIZE - 1] = 0;
    return static_cast<HFONT>(win32GdiInsert(f));
}

HFONT WINAPI CreateFontW(int height, int width, int escapement, int orientation, int weight,
                         DWORD italic, DWORD underline, DWORD strikeOut, DWORD charSet,
                         DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                         DWORD pitchAndFamily, LPCWSTR face) {
    LOGFONTW lf = {};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = static_cast<BYTE>(italic);
    lf.lfUnderline = static_cast<BYTE>(underline);
    lf.lfStrikeOut = static_cast<BYTE>(strikeOut);
    lf.lfCharSet = static_cast<BYTE>(charSet);
    lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
    lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
    lf.lfQuality = static_cast<BYTE>(quality);
    lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
    // Copies at most LF_FACESIZE - 1 units; the zeroed structure supplies the terminator.
    for (int i = 0; face && face[i] && i < LF_FACESIZE - 1; ++i) lf.lfFaceName[i] = face[i];
    return CreateFontIndirectW(&lf);
}

BOOL WINAPI GetTextExtentPoint32W(HDC hdc, LPCWSTR text, int count, LPSIZE size) {
    if (!win32GdiDc(hdc) || !size || count < 0 || (count > 0 && !text)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Without a target only the measuring pass runs, so the DC needs no pixels and this works for
    // printer DCs too.
    return win32TextRun(hdc, text, count, size, nullptr, 0, 0, 0, 0, false) ? TRUE : FALSE;
}

BOOL WINAPI TextOutW(HDC hdc, int x, int y, LPCWSTR text, int count) {
    Win32Dc* dc = win32GdiDc(hdc);
    if (!dc || count < 0 || (count > 0 && !text)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Printer DCs branch off before the pixel lookup: their text goes into the PDF.
    if (dc->printer) return win32PrintText(hdc, dc, x, y, text, count) ? TRUE : FALSE;
    Win32Pixels target;
    if (!win32GdiPixels(hdc, &target)) return FALSE;
    const bool ok = win32TextRun(hdc, text, count, nullptr, &target, x, y, dc->textColor,
                                 dc->bkColor, dc->bkMode == OPAQUE);
    win32GdiDrew(hdc);
    return ok ? TRUE : FALSE;
}

// The stand-in's multibyte text is UTF-8.
BOOL WINAPI TextOutA(HDC hdc, int x, int y, LPCSTR text, int count) {
    if (count < 0 || (count > 0 && !text)) return FALSE;
    const std::u16string wide = fromUtf8(text, count);
    // The length is recounted in UTF-16 units, as it can differ from the byte count: "é" is two
    // bytes but one unit.
    return TextOutW(hdc, x, y, wide.c_str(), static_cast<int>(wide.size()));
}

BOOL WINAPI GetTextMetricsW(HDC hdc, LPTEXTMETRICW tm) {
    if (!win32GdiDc(hdc) || !tm) return FALSE;
    FT_Face face = faceOf(fontOf(hdc));
    // Cleared before the face is checked, so the caller gets zeros, not stale values, when there
    // is no face.
    memset(tm, 0, sizeof *tm);
    if (!face) return FALSE;
    tm->tmAscent = static_cast<LONG>(face->size->metrics.ascender >> 6);
    // Turns FreeType's negative descender into GDI's positive one: -5 becomes 5.
    tm->tmDescent = static_cast<LONG>(-(face->size->metrics.descender >> 6));
    tm->tmHeight = tm->tmAscent + tm->tmDescent;
    // A positive height asked for that cell height exactly.
    Win32Font* f = static_cast<Win32Font*>(win32GdiLookup(fontOf(hdc), Win32GdiKind::Font));
    // The integer scaling in faceOf may miss the requested cell by a little, so the height asked
    // for is reported instead; ascent plus descent can then differ from it.
    if (f && f->log.lfHeight > 0) tm->tmHeight = f->log.lfHeight;
    tm->tmAveCharWidth = static_cast<LONG>(face->size->metrics.max_advance >> 6);
    tm->tmMaxCharWidth = tm->tmAveCharWidth;
    tm->tmWeight = FW_NORMAL;
    return TRUE;
}

COLORREF WINAPI SetTextColor(HDC hdc, COLORREF color) {
    Win32Dc* dc = win32GdiDc(hdc);
    if (!dc) return CLR_INVALID;
    const COLORREF old = dc->textColor;
    dc->textColor = color;
    return old;
}

// TextOutW uses this colour only while the background mode is OPAQUE.
COLORREF WINAPI SetBkColor(HDC hdc, COLORREF color) {
    Win32Dc* dc = win32GdiDc(hdc);
    if (!dc) return CLR_INVALID;
    const COLORREF old = dc->bkColor;
    dc->bkColor = color;
    return old;
}

int WINAPI SetBkMode(HDC hdc, int mode) {
    Win32Dc* dc = win32GdiDc(hdc);
    // A rejected mode leaves the DC unchanged; 0 is neither of the two modes, so it can't be
    // mistaken for the old one.
    if (!dc || (mode != OPAQUE && mode != TRANSPARENT)) return 0;
    const int old = dc->bkMode;
    dc->bkMode = mode;
    return old;
}

}  // extern "C"
