// Printer device contexts: documents written as PDF files with cairo.
#include "win32_print.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <stdio.h>
#include <stdlib.h>

#include <mutex>
#include <string>

namespace {

// Backs a printer DC with a cairo PDF surface. win32PrintCreateDc builds the DC, StartDocW opens
// the PDF, and StartPage opens a page that win32PrintImage and win32PrintText can draw on; both
// refuse to draw outside a page. EndPage emits the page, and EndDoc closes the PDF and adds its
// record to the shared list that win32SimPrintJobs reads. Drawing goes through beginDeviceUnits,
// so callers work in printer dots. A document's font faces stay cached in its job until
// releaseDocument.
struct Jobs {
    std::mutex lock;
    std::vector<Win32SimPrintJob> done;
    std::string folder;
    int counter = 0;
};

// Created on first use and not deleted, so it can still be reached while other statics are being
// destroyed at exit.
Jobs& jobs() {
    static Jobs* j = new Jobs;
    return *j;
}

// A folder set by win32SimSetPrintFolder wins, then the first of the two variables that exists,
// then /tmp.
std::string printFolder() {
    Jobs& j = jobs();
    if (!j.folder.empty()) return j.folder;
    for (const char* name : {"KZ_WIN32_PRINT_DIR", "KZ_TEST_TMP"})
        if (const char* v = getenv(name)) return v;
    return "/tmp";
}

// Returns null both for an unknown handle and for a DC without a printer; through out,
// GetDeviceCaps can tell the two apart.
Win32PrintJob* jobOf(HDC hdc, Win32Dc** out = nullptr) {
    Win32Dc* dc = win32GdiDc(hdc);
    if (out) *out = dc;
    return dc && dc->printer ? dc->printer.get() : nullptr;
}

// PDF points per printer dot: at 300 dots per inch this is 0.24, so 2480 dots make 595.2 points.
double pointScale(const Win32PrintJob* j) { return 72.0 / j->dpi; }

// Device units: printer dots from the printable area's corner, as on a real printer.
cairo_t* beginDeviceUnits(Win32PrintJob* j) {
    cairo_t* cr = static_cast<cairo_t*>(j->cr);
    cairo_save(cr);
    // Scaling comes before the translation so that the offset counts in dots: 50 dots become 12
    // points. In the other order the origin would move by 50 points. The caller must balance the
    // save above with cairo_restore.
    cairo_scale(cr, pointScale(j), pointScale(j));
    cairo_translate(cr, j->offsetX, j->offsetY);
    return cr;
}

// The faces documents print with, apart from the desktop's: FreeType faces are not shared
// between threads, and a PDF surface resizes the faces it embeds.
struct PrintFonts {
    std::mutex lock;
    FT_Library library = nullptr;
};

PrintFonts& printFonts() {
    static PrintFonts* f = [] {
        auto* x = new PrintFonts;
        if (FT_Init_FreeType(&x->library) != 0) x->library = nullptr;
        return x;
    }();
    return *f;
}

// Ties an open face to the owner of its bytes; keep is empty when the face was opened from a file.
struct PrintFace {
    FT_Face face;
    std::shared_ptr<void> keep;
};
// cairo identifies user data by the address of the key, so its contents don't matter.
const cairo_user_data_key_t kPrintFaceKey = {};

// cairo calls this when the last reference to the font face goes, which may be later than
// releaseDocument. It takes the font lock, which is not recursive, so no caller may hold it. The
// bytes are released by the delete, after the face that reads them is closed.
void dropPrintFace(void* data) {
    auto* p = static_cast<PrintFace*>(data);
    {
        std::lock_guard<std::mutex> guard(printFonts().lock);
        FT_Done_Face(p->face);
    }
    delete p;
}

// The document's face for the DC's font, opened on first use; null when there is none.
cairo_font_face_t* documentFont(HDC hdc, Win32PrintJob* j, int* pixels) {
    Win32FontSource source;
    if (!win32FontSource(hdc, &source)) return nullptr;
    *pixels = source.pixels;
    char memoryKey[32];
    // The address is a sound key because the cached face keeps the bytes alive, so no other font
    // can take that address while the entry exists. The size is not in the key: cairo sets it for
    // each text, and one face serves them all.
    snprintf(memoryKey, sizeof memoryKey, "memory:%p", static_cast<const void*>(source.bytes));
    const std::string key = source.bytes ? std::string(memoryKey) : source.file;
    auto found = j->fonts.find(key);
    if (found != j->fonts.end()) return static_cast<cairo_font_face_t*>(found->second);
    PrintFonts& all = printFonts();
    FT_Face face = nullptr;
    {
        std::lock_guard<std::mutex> guard(all.lock);
        if (!all.library) return nullptr;
        const FT_Error error = source.bytes
                                   ? FT_New_Memory_Face(all.library, source.bytes,
                                                        static_cast<FT_Long>(source.size), 0, &face)
                                   : FT_New_Face(all.library, source.file.c_str(), 0, &face);
        if (error != 0) return nullptr;
    }
    cairo_font_face_t* ft = cairo_ft_font_face_create_for_ft_face(face, 0);
    auto* owned = new PrintFace{face, source.keep};
    // From here cairo owns the face and closes it through dropPrintFace. If attaching fails,
    // nothing would close it, so both halves are released by hand.
    if (cairo_font_face_set_user_data(ft, &kPrintFaceKey, owned, dropPrintFace) !=
        CAIRO_STATUS_SUCCESS) {
        cairo_font_face_destroy(ft);
        dropPrintFace(owned);
        return nullptr;
    }
    j->fonts[key] = ft;
    return ft;
}

// The context goes first, then finishing the surface writes out the rest of the PDF, and the job's
// own references to the faces go last. With no document open it does nothing, so the destructor
// can call it after EndDoc.
void releaseDocument(Win32PrintJob* j) {
    if (j->cr) cairo_destroy(static_cast<cairo_t*>(j->cr));
    if (j->surface) {
        cairo_surface_finish(static_cast<cairo_surface_t*>(j->surface));
        cairo_surface_destroy(static_cast<cairo_surface_t*>(j->surface));
    }
    j->cr = j->surface = nullptr;
    for (auto& f : j->fonts) cairo_font_face_destroy(static_cast<cairo_font_face_t*>(f.second));
    j->fonts.clear();
}

}  // namespace

// A printer DC deleted with its document open: the document is dropped, unfinished.
Win32PrintJob::~Win32PrintJob() { releaseDocument(this); }

HDC win32PrintCreateDc(bool landscape) {
    auto* dc = new Win32Dc;
    dc->printer = std::make_shared<Win32PrintJob>();
    Win32PrintJob& j = *dc->printer;
    j.landscape = landscape;
    // A4 at 300 dots per inch with a 4 mm unprintable margin.
    j.physicalWidth = landscape ? 3508 : 2480;
    j.physicalHeight = landscape ? 2480 : 3508;
    j.offsetX = j.offsetY = 50;
    dc->brush = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    return static_cast<HDC>(win32GdiInsert(dc));
}

bool win32PrintImage(Win32Dc* dc, int x, int y, int w, int h, const Win32Pixels& src, int sx,
                     int sy, int sw, int sh) {
    Win32PrintJob* j = dc->printer.get();
    if (!j->inPage || !j->cr || sw <= 0 || sh <= 0 || w <= 0 || h <= 0) return false;
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, sw, sh);
    uint32_t* px = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(image));
    // cairo gives the row length in bytes, while px steps in 32-bit pixels.
    const int stride = cairo_image_surface_get_stride(image) / 4;
    for (int yy = 0; yy < sh; ++yy)
        for (int xx = 0; xx < sw; ++xx) {
            const int X = sx + xx, Y = sy + yy;
            // Parts of the source rectangle outside the picture print white; the mask clears the
            // top byte, which RGB24 doesn't use.
            px[yy * stride + xx] = (X >= 0 && Y >= 0 && X < src.width && Y < src.height)
                                       ? src.row(Y)[X] & 0xFFFFFF
                                       : 0xFFFFFF;
        }
    // The pixels were written behind cairo's back, so it must be told before it uses the image.
    cairo_surface_mark_dirty(image);
    cairo_t* cr = beginDeviceUnits(j);
    cairo_translate(cr, x, y);
    // Maps source pixels to the target size: 40 pixels across 400 dots gives a factor of 10.
    cairo_scale(cr, static_cast<double>(w) / sw, static_cast<double>(h) / sh);
    cairo_set_source_surface(cr, image, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(image);
    j->record.pages.back().images.push_back({x, y, w, h, sw, sh});
    return true;
}

bool win32PrintText(HDC hdc, Win32Dc* dc, int x, int y, LPCWSTR text, int count) {
    Win32PrintJob* j = dc->printer.get();
    if (!j->inPage || !j->cr) return false;
    std::string utf8;
    std::u16string wide(text, text + count);
    for (size_t i = 0; i < wide.size(); ++i) {
        uint32_t c = wide[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < wide.size())
            c = 0x10000 + ((c - 0xD800) << 10) + (wide[++i] - 0xDC00);
        // UTF-8 by length class: U+00E9 takes two bytes, 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9.
        if (c < 0x80)
            utf8 += static_cast<char>(c);
        else if (c < 0x800)
            utf8 += {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
        else if (c < 0x10000)
            utf8 +=
                {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                 static_cast<char>(0x80 | (c & 0x3F))};
        else
            utf8 +=
                {static_cast<char>(0xF0 | (c >> 18)), static_cast<char>(0x80 | ((c >> 12) & 0x3F)),
                 static_cast<char>(0x80 | ((c >> 6) & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
    }
    // Stays 12 only when the DC's font has no source. If just opening the document's face fails,
    // the font's own size is already set, and cairo draws with its default face.
    int height = 12;
    cairo_font_face_t* font = documentFont(hdc, j, &height);
    cairo_t* cr = beginDeviceUnits(j);
    if (font) cairo_set_font_face(cr, font);
    cairo_set_font_size(cr, height);
    cairo_set_source_rgb(cr, GetRValue(dc->textColor) / 255.0, GetGValue(dc->textColor) / 255.0,
                         GetBValue(dc->textColor) / 255.0);
    cairo_font_extents_t fe;
    cairo_font_extents(cr, &fe);
    // y is the top of the line, but cairo places text by its baseline, hence the added ascent.
    cairo_move_to(cr, x, y + fe.ascent);
    cairo_show_text(cr, utf8.c_str());
    cairo_restore(cr);
    j->record.pages.back().texts.push_back({x, y, wide});
    return true;
}

extern "C" {

int WINAPI GetDeviceCaps(HDC hdc, int index) {
    Win32Dc* dc = nullptr;
    Win32PrintJob* j = jobOf(hdc, &dc);
    if (!dc) return 0;
    if (!j) {
        // Without a printer, the size is that of the DC's pixels if it has any, otherwise that of
        // the screen.
        Win32Pixels p;
        const bool has = win32GdiPixels(hdc, &p);
        switch (index) {
        case HORZRES: return has ? p.width : GetSystemMetrics(SM_CXSCREEN);
        case VERTRES: return has ? p.height : GetSystemMetrics(SM_CYSCREEN);
        case BITSPIXEL: return 32;
        case PLANES: return 1;
        case LOGPIXELSX:
        case LOGPIXELSY: return 96;
        default: return 0;
        }
    }
    switch (index) {
    // The printable width has a margin on both sides: 2480 - 2 * 50 = 2380 dots.
    case HORZRES: return j->physicalWidth - 2 * j->offsetX;
    case VERTRES: return j->physicalHeight - 2 * j->offsetY;
    // Whole millimetres at 25.4 to the inch, kept in integers by the factor 10: a height of 3508
    // dots gives 3508 * 254 / 3000 = 297.
    case HORZSIZE: return j->physicalWidth * 254 / (j->dpi * 10);
    case VERTSIZE: return j->physicalHeight * 254 / (j->dpi * 10);
    case BITSPIXEL: return 24;
    case PLANES: return 1;
    case LOGPIXELSX:
    case LOGPIXELSY: return j->dpi;
    case PHYSICALWIDTH: return j->physicalWidth;
    case PHYSICALHEIGHT: return j->physicalHeight;
    case PHYSICALOFFSETX: return j->offsetX;
    case PHYSICALOFFSETY: return j->offsetY;
    default: return 0;
    }
}

int WINAPI StartDocW(HDC hdc, const DOCINFOW* info) {
    Win32PrintJob* j = jobOf(hdc);
    // An open surface means a document is already under way on this DC; a second one is refused
    // until EndDoc.
    if (!j || !info || j->surface) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    Jobs& all = jobs();
    std::string name;
    // Spaces, control characters, slashes and non-ASCII units become underscores, so "a b/c" gives
    // "a_b_c" and the name can't add a folder to the path.
    for (const WCHAR* c = info->lpszDocName; c && *c; ++c)
        name += (*c < 128 && *c > 32 && *c != '/') ? static_cast<char>(*c) : '_';
    if (name.empty()) name = "document";
    int n;
    {
        std::lock_guard<std::mutex> guard(all.lock);
        // The number is both the job id returned and the file suffix, so two documents of the same
        // name get different files within a process. It is used up even if creating the PDF fails.
        n = ++all.counter;
    }
    j->record = {};
    j->record.document = info->lpszDocName ? info->lpszDocName : u"";
    j->record.path = printFolder() + "/" + name + "-" + std::to_string(n) + ".pdf";
    j->record.physicalWidth = j->physicalWidth;
    j->record.physicalHeight = j->physicalHeight;
    cairo_surface_t* s =
        cairo_pdf_surface_create(j->record.path.c_str(), j->physicalWidth * pointScale(j),
                                 j->physicalHeight * pointScale(j));
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        // The job's surface is still null here, so StartDocW can be tried again on the same DC.
        cairo_surface_destroy(s);
        SetLastError(ERROR_ACCESS_DENIED);
        return 0;
    }
    j->surface = s;
    j->cr = cairo_create(s);
    return n;
}

int WINAPI StartPage(HDC hdc) {
    Win32PrintJob* j = jobOf(hdc);
    if (!j || !j->surface || j->inPage) return 0;
    j->inPage = true;
    // Each PDF page has its entry in the record; the drawing functions append to the last one and
    // rely on it being there.
    j->record.pages.emplace_back();
    return 1;
}

int WINAPI EndPage(HDC hdc) {
    Win32PrintJob* j = jobOf(hdc);
    if (!j || !j->inPage) return 0;
    cairo_show_page(static_cast<cairo_t*>(j->cr));
    j->inPage = false;
    return 1;
}

int WINAPI EndDoc(HDC hdc) {
    Win32PrintJob* j = jobOf(hdc);
    if (!j || !j->surface) return 0;
    // Closes a page left open, which also clears inPage; otherwise StartPage would refuse the
    // first page of the DC's next document.
    if (j->inPage) EndPage(hdc);
    releaseDocument(j);
    Jobs& all = jobs();
    std::lock_guard<std::mutex> guard(all.lock);
    // Added after the surface is finished, so a listed job's PDF has already been written out.
    all.done.push_back(j->record);
    return 1;
}

}  // extern "C"

// Null clears the setting, and printFolder goes back to the environment.
void win32SimSetPrintFolder(const char* folder) { jobs().folder = folder ? folder : ""; }

// Returns a copy made under the lock, so later jobs don't change what the caller holds.
std::vector<Win32SimPrintJob> win32SimPrintJobs() {
    Jobs& all = jobs();
    std::lock_guard<std::mutex> guard(all.lock);
    return all.done;
}

// Forgets the records only: the PDF files stay and the counter goes on.
void win32SimClearPrintJobs() {
    Jobs& all = jobs();
    std::lock_guard<std::mutex> guard(all.lock);
    all.done.clear();
}
