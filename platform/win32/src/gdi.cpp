// GDI of the headless desktop: device contexts, bitmaps and DIB sections, blits, brushes.
// GDI writes 0 into the alpha byte of 32-bit pixels it fills, as the platform does.
#include "win32_desktop.h"
#include "win32_gdi.h"
#include "win32_print.h"

#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace {

// Maps handles to objects for the whole process. The lock covers the map and the counter; stock
// holds the handles of stock objects already made, by their index.
struct Table {
    std::mutex lock;
    std::map<uintptr_t, Win32GdiObject*> objects;
    // Handles rise by 4 from here (0x50010, 0x50014, ...) and are not reused, so a stale handle
    // finds nothing instead of a newer object.
    uintptr_t next = 0x50010;
    HGDIOBJ stock[20] = {};
};

Table& table() {
    // Allocated and not freed, so handles can still be looked up while other statics are being
    // destroyed.
    static Table* t = new Table;
    return *t;
}

// A COLORREF keeps red in its low byte and a pixel keeps blue there, so the two swap: RGB(1, 2, 3)
// is 0x030201 and becomes the pixel 0x010203, with alpha 0.
uint32_t fromColorRef(COLORREF c) {
    return (static_cast<uint32_t>(GetRValue(c)) << 16) |
           (static_cast<uint32_t>(GetGValue(c)) << 8) | GetBValue(c);
}

// Whatever bitCount says, bits holds one 32-bit word per pixel; callers must allocate width *
// height words even for a monochrome bitmap.
HBITMAP newBitmap(int width, int height, int bitCount, bool bottomUp, uint32_t* bits, bool owns) {
    auto* b = new Win32Bitmap;
    b->width = width;
    b->height = height;
    b->bitCount = bitCount;
    b->bottomUp = bottomUp;
    b->bits = bits;
    b->ownsBits = owns;
    return static_cast<HBITMAP>(win32GdiInsert(b));
}

// The default bitmap of a memory DC: one monochrome pixel.
HBITMAP defaultBitmap() {
    // One bitmap serves every memory DC. The stock flag makes that possible: SelectObject does not
    // tie it to a DC, and DeleteObject leaves it alone.
    static HBITMAP h = [] {
        HBITMAP b = newBitmap(1, 1, 1, false, static_cast<uint32_t*>(calloc(1, 4)), true);
        win32GdiBitmap(b)->stock = true;
        return b;
    }();
    return h;
}

// Eight pixels of full alpha: opaque runs are found eight at a time and copied whole.
inline bool opaque8(const uint32_t* p) {
    // The AND keeps a bit only if all eight pixels have it, so a single alpha of 0x80 brings the
    // top byte down from 255 and the test fails.
    return ((p[0] & p[1] & p[2] & p[3] & p[4] & p[5] & p[6] & p[7]) >> 24) == 255;
}

// Eight empty pixels: the transparent runs of a layer are skipped eight at a time.
inline bool empty8(const uint32_t* p) {
    // Colour counts as well as alpha: a pixel with alpha 0 but some colour still adds to the
    // target when blended, so it must not be skipped.
    return (p[0] | p[1] | p[2] | p[3] | p[4] | p[5] | p[6] | p[7]) == 0;
}

// Records when pixel memory was last changed, so that something derived from the pixels can be
// recognised as stale. Writes and flushes draw from one counter, so a later event has a higher
// number.
struct Generations {
    std::mutex lock;
    std::unordered_map<const void*, uint64_t> written;
    uint64_t next = 1;
    uint64_t flushed = 0;  // every generation is at least this
};

Generations& generations() {
    static Generations* g = new Generations;
    return *g;
}

}  // namespace

// The key is the address of the bitmap's first word in memory, not that of the row or pixel
// changed; a stamp under another address would not be found by a query for the bitmap.
void win32PixelsWritten(const void* bits) {
    if (!bits) return;
    Generations& g = generations();
    std::lock_guard<std::mutex> guard(g.lock);
    g.written[bits] = g.next++;
}

uint64_t win32PixelsGeneration(const void* bits) {
    Generations& g = generations();
    std::lock_guard<std::mutex> guard(g.lock);
    auto it = g.written.find(bits);
    // The later of the memory's own stamp and the last flush. With a write at 1 and a flush at 2
    // this gives 2, and a further write gives 3; with neither it gives 0.
    return std::max(g.flushed, it == g.written.end() ? 0 : it->second);
}

// For memory that is about to go away: without it the map would keep an entry for each deleted
// bitmap that had been written.
void win32PixelsForget(const void* bits) {
    Generations& g = generations();
    std::lock_guard<std::mutex> guard(g.lock);
    g.written.erase(bits);
}

// The kind check is what makes the callers' static_casts valid. The lock ends with the call, so
// the pointer holds only until the object is deleted; a null handle finds nothing, as handles
// start above 0.
Win32GdiObject* win32GdiLookup(HGDIOBJ h, Win32GdiKind kind) {
    Table& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.objects.find(reinterpret_cast<uintptr_t>(h));
    if (it == t.objects.end() || it->second->kind != kind) return nullptr;
    return it->second;
}

// The table keeps the raw pointer until one of the delete or release calls erases it. This takes
// the table lock, which is not recursive, so it must not be called with that lock held.
HGDIOBJ win32GdiInsert(Win32GdiObject* object) {
    Table& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    const uintptr_t h = t.next;
    t.next += 4;
    t.objects[h] = object;
    return reinterpret_cast<HGDIOBJ>(h);
}

Win32Dc* win32GdiDc(HDC hdc) {
    return static_cast<Win32Dc*>(win32GdiLookup(hdc, Win32GdiKind::Dc));
}

Win32Bitmap* win32GdiBitmap(HBITMAP h) {
    return static_cast<Win32Bitmap*>(win32GdiLookup(h, Win32GdiKind::Bitmap));
}

// Gives the drawing calls one view of two kinds of target: a window's pixel buffer, stored top row
// first, or the bitmap selected into the DC. The pointer is borrowed, so fetch it anew for each
// drawing call.
bool win32GdiPixels(HDC hdc, Win32Pixels* out) {
    Win32Dc* dc = win32GdiDc(hdc);
    if (!dc) return false;
    if (dc->window) {
        Win32WindowState* w = win32WindowState(dc->window);
        if (!w) return false;
        // Must come before the pointer and sizes are read, so that they describe the buffer as the
        // sync leaves it.
        win32SyncPixels(w);
        *out = {w->pixels.data(), w->pixelWidth, w->pixelHeight, false};
        return out->width > 0 && out->height > 0;
    }
    Win32Bitmap* b = win32GdiBitmap(dc->bitmap);
    if (!b || !b->bits) return false;
    *out = {b->bits, b->width, b->height, b->bottomUp};
    return true;
}

// The closing step of a drawing call, after the pixels are written. A window DC presents the
// top-level window that holds it, while a bitmap only gets a new generation.
void win32GdiDrew(HDC hdc) {
    Win32Dc* dc = win32GdiDc(hdc);
    if (!dc) return;
    if (dc->window) {
        win32PresentWindow(win32TopLevel(dc->window));
    } else if (Win32Bitmap* b = win32GdiBitmap(dc->bitmap)) {
        win32PixelsWritten(b->bits);
    }
}

extern "C" {

// Each call makes a separate DC with its own handle, even for the same window, so each needs its
// own ReleaseDC.
HDC WINAPI GetDC(HWND hwnd) {
    Win32WindowState* w = win32WindowState(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    auto* dc = new Win32Dc;
    dc->window = hwnd;
    dc->brush = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    return static_cast<HDC>(win32GdiInsert(dc));
}

HWND WINAPI WindowFromDC(HDC hdc) {
    Win32Dc* dc = win32GdiDc(hdc);
    return dc ? dc->window : nullptr;
}

// Takes window DCs only and returns 0 for a memory DC, which belongs to DeleteDC. The window
// argument is ignored.
int WINAPI ReleaseDC(HWND, HDC hdc) {
    Win32Dc* dc = win32GdiDc(hdc);
    if (!dc || !dc->window) return 0;
    Table& t = table();
    {
        std::lock_guard<std::mutex> guard(t.lock);
        // The handle leaves the table before the object is freed, so no lookup can return the
        // freed DC.
        t.objects.erase(reinterpret_cast<uintptr_t>(hdc));
    }
    delete dc;
    return 1;
}

// The given DC is only checked, and null is accepted; nothing is copied from it. Until a bitmap is
// selected, drawing reaches just the shared one-pixel bitmap.
HDC WINAPI CreateCompatibleDC(HDC hdc) {
    if (hdc && !win32GdiDc(hdc)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    auto* dc = new Win32Dc;
    dc->memory = true;
    dc->bitmap = defaultBitmap();
    dc->brush = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    return static_cast<HDC>(win32GdiInsert(dc));
}

BOOL WINAPI DeleteDC(HDC hdc) {
    Win32Dc* dc = win32GdiDc(hdc);
    if (!dc || dc->window) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Unties the selected bitmap. Otherwise it would still name this DC, and could be neither
    // deleted nor selected into another one.
    if (Win32Bitmap* b = win32GdiBitmap(dc->bitmap))
        if (b->selectedInto == hdc) b->selectedInto = nullptr;
    Table& t = table();
    {
        std::lock_guard<std::mutex> guard(t.lock);
        t.objects.erase(reinterpret_cast<uintptr_t>(hdc));
    }
    delete dc;
    return TRUE;
}

// Finds the kind of object by trying a lookup for each, and returns the handle it replaces so the
// caller can put it back. Null means nothing was changed.
HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ h) {
    Win32Dc* dc = win32GdiDc(hdc);
    if (!dc || !h) return nullptr;
    if (Win32Bitmap* b = win32GdiBitmap(static_cast<HBITMAP>(h))) {
        // Bitmaps go into memory DCs only, and into one at a time; selecting a bitmap again into
        // the DC that already holds it is allowed.
        if (!dc->memory || (b->selectedInto && b->selectedInto != hdc)) return nullptr;
        HBITMAP old = dc->bitmap;
        // The old bitmap is untied before the new one is tied. If both are the same bitmap, the
        // reverse order would leave it selected but unmarked, and DeleteObject would then free it.
        if (Win32Bitmap* ob = win32GdiBitmap(old)) ob->selectedInto = nullptr;
        dc->bitmap = static_cast<HBITMAP>(h);
        if (!b->stock) b->selectedInto = hdc;
        return old;
    }
    if (win32GdiLookup(h, Win32GdiKind::Brush)) {
        HBRUSH old = dc->brush;
        dc->brush = static_cast<HBRUSH>(h);
        return old;
    }
    if (win32GdiLookup(h, Win32GdiKind::Font)) {
        // A DC whose font has not been set reports the system font, so the caller gets a real
        // handle to restore later.
        HFONT old = dc->font ? dc->font : static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
        dc->font = static_cast<HFONT>(h);
        return old;
    }
    return nullptr;
}

BOOL WINAPI DeleteObject(HGDIOBJ h) {
    Table& t = table();
    Win32GdiObject* o = nullptr;
    {
        std::lock_guard<std::mutex> guard(t.lock);
        auto it = t.objects.find(reinterpret_cast<uintptr_t>(h));
        // DCs are refused here because they have their own calls, which also untie the selected
        // bitmap.
        if (it == t.objects.end() || it->second->kind == Win32GdiKind::Dc) return FALSE;
        o = it->second;
        // Deleting a stock object reports success and does nothing, since its handle is shared and
        // cached.
        if (o->stock) return TRUE;
        // A bitmap still selected into a DC cannot be deleted.
        if (o->kind == Win32GdiKind::Bitmap && static_cast<Win32Bitmap*>(o)->selectedInto)
            return FALSE;
        t.objects.erase(it);
    }
    // Runs after the table lock is released, so the two locks are not nested, and before the
    // delete, while the address can still be read from the object.
    if (o->kind == Win32GdiKind::Bitmap) win32PixelsForget(static_cast<Win32Bitmap*>(o)->bits);
    delete o;
    return TRUE;
}

BOOL WINAPI GdiFlush(void) {
    // Nothing is batched here; what a flush promises is that the program may now read or
    // write the bits itself, so everything cached from pixel memory is let go.
    Generations& g = generations();
    std::lock_guard<std::mutex> guard(g.lock);
    // The new number is above every stamp given so far and acts as a floor for all memory, even
    // memory without a stamp: after a stamp of 5, a flush at 6 makes every address report 6.
    g.flushed = g.next++;
    return TRUE;
}

// Makes each stock object on first request and returns the same handle from then on. Indexes it
// does not provide, such as those of the pens, give null.
HGDIOBJ WINAPI GetStockObject(int i) {
    if (i < 0 || i >= 20) return nullptr;
    Table& t = table();
    if (t.stock[i]) return t.stock[i];
    Win32GdiObject* o = nullptr;
    // Indexed by the stock number, from WHITE_BRUSH (0) to BLACK_BRUSH (4), so the order matters.
    static constexpr COLORREF brushes[] = {0xFFFFFF, 0xC0C0C0, 0x808080, 0x404040, 0x000000};
    if (i <= BLACK_BRUSH) {
        auto* b = new Win32Brush;
        b->color = brushes[i];
        o = b;
    } else if (i == NULL_BRUSH) {
        auto* b = new Win32Brush;
        // FillRect takes a hollow brush as success and paints nothing.
        b->hollow = true;
        o = b;
    } else if (i == SYSTEM_FONT || i == DEFAULT_GUI_FONT) {
        auto* f = new Win32Font;
        f->log.lfHeight = -12;
        f->log.lfWeight = FW_NORMAL;
        o = f;
    } else {
        return nullptr;
    }
    o->stock = true;
    t.stock[i] = win32GdiInsert(o);
    return t.stock[i];
}

HBITMAP WINAPI CreateDIBSection(HDC, const BITMAPINFO* bmi, UINT usage, VOID** bits, HANDLE section,
                                DWORD) {
    // Cleared before any check, so the caller sees null bits on every failure.
    if (bits) *bits = nullptr;
    if (!bmi || usage != DIB_RGB_COLORS || section ||
        bmi->bmiHeader.biSize < sizeof(BITMAPINFOHEADER)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const BITMAPINFOHEADER& h = bmi->bmiHeader;
    // The sign of biHeight gives only the row order: -2 means two rows, top row first, and 2 means
    // two rows, bottom row first.
    const long height = h.biHeight < 0 ? -static_cast<long>(h.biHeight) : h.biHeight;
    // Only the 32-bit uncompressed layout is carried; other depths are refused.
    if (h.biWidth <= 0 || height == 0 || h.biPlanes != 1 || h.biBitCount != 32 ||
        h.biCompression != BI_RGB || static_cast<uint64_t>(h.biWidth) * height > (1u << 28)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Zeroed, so a new section starts as empty pixels. The size test above capped the area at 2^28
    // pixels, multiplied in 64 bits so that it could not wrap.
    auto* px = static_cast<uint32_t*>(calloc(static_cast<size_t>(h.biWidth) * height, 4));
    if (!px) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // The program gets the bitmap's own memory, not a copy. What it writes there is seen by
    // drawing calls but gets no stamp, which is why GdiFlush matters.
    if (bits) *bits = px;
    return newBitmap(h.biWidth, static_cast<int>(height), 32, h.biHeight > 0, px, true);
}

HBITMAP WINAPI CreateBitmap(int width, int height, UINT planes, UINT bitCount, const VOID* init) {
    if (width < 0 || height < 0 || planes != 1 || (bitCount != 1 && bitCount != 32) ||
        static_cast<uint64_t>(width) * height > (1u << 28)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // An empty size yields the shared one-pixel bitmap rather than an error; deleting that handle
    // is harmless because it is stock.
    if (width == 0 || height == 0) return defaultBitmap();
    auto* px = static_cast<uint32_t*>(calloc(static_cast<size_t>(width) * height, 4));
    if (!px) return nullptr;
    if (init) {
        if (bitCount == 32) {
            memcpy(px, init, static_cast<size_t>(width) * height * 4);
        } else {
            const BYTE* src = static_cast<const BYTE*>(init);
            // Width 16 takes 2 bytes a row and width 17 takes 4. The leftmost pixel is the high
            // bit of its byte, and a set bit becomes a white word.
            const int stride = ((width + 15) / 16) * 2;  // device bitmap rows are word-aligned
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    px[static_cast<size_t>(y) * width + x] =
                        (src[y * stride + x / 8] & (0x80 >> (x % 8))) ? 0xFFFFFF : 0;
        }
    }
    return newBitmap(width, height, static_cast<int>(bitCount), false, px, true);
}

// Works in three ways: a biBitCount of 0 fills in the header, a null out returns the number of
// lines available, and otherwise the rows are copied, as 32-bit pixels or packed to one bit.
int WINAPI GetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT lines, LPVOID out, LPBITMAPINFO bmi,
                     UINT usage) {
    Win32Bitmap* b = win32GdiBitmap(hbm);
    if (!win32GdiDc(hdc) || !b || !bmi || usage != DIB_RGB_COLORS ||
        bmi->bmiHeader.biSize < sizeof(BITMAPINFOHEADER)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    BITMAPINFOHEADER& h = bmi->bmiHeader;
    if (h.biBitCount == 0) {  // asks for the description only
        h.biWidth = b->width;
        h.biHeight = b->height;
        h.biPlanes = 1;
        h.biBitCount = static_cast<WORD>(b->bitCount);
        h.biCompression = BI_RGB;
        // Rows are padded to 4 bytes: 33 monochrome pixels need (33 + 31) / 32 * 4 = 8 bytes.
        h.biSizeImage = ((b->width * b->bitCount + 31) / 32) * 4 * b->height;
        return b->height;
    }
    if ((h.biBitCount != 1 && h.biBitCount != 32) || h.biWidth != b->width) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const bool bottomUp = h.biHeight > 0;
    const int height = bottomUp ? h.biHeight : -h.biHeight;
    if (height != b->height || start >= static_cast<UINT>(height)) return 0;
    // With height 10, start 8 and 5 lines asked for, 2 remain. The check above keeps start below
    // height, so the unsigned subtraction cannot wrap.
    lines = std::min<UINT>(lines, height - start);
    if (!out) return static_cast<int>(lines);
    Win32Pixels src = {b->bits, b->width, b->height, b->bottomUp};
    const int stride = ((b->width * h.biBitCount + 31) / 32) * 4;
    BYTE* dst = static_cast<BYTE*>(out);
    if (h.biBitCount == 1) {
        bmi->bmiColors[0] = {0, 0, 0, 0};
        // The colour table of a two-entry request has room for the second colour.
        RGBQUAD* colors = bmi->bmiColors;
        colors[1] = {255, 255, 255, 0};
    }
    for (UINT i = 0; i < lines; ++i) {
        const int scan = static_cast<int>(start + i);  // scan lines count from the bottom
        // y counts from the top of the picture: with height 4, scan 0 is y 3 in a bottom-up
        // request and y 0 in a top-down one. The bitmap's own row order is left to row().
        const int y = bottomUp ? height - 1 - scan : scan;
        const uint32_t* row = src.row(y);
        // Output begins at the start of the buffer whatever start is, so the caller needs room
        // only for the lines it asked for.
        BYTE* d = dst + static_cast<size_t>(i) * stride;
        if (h.biBitCount == 32) {
            memcpy(d, row, static_cast<size_t>(b->width) * 4);
        } else {
            // The bits are ORed in below, so the row must start at zero; this also clears the
            // padding. Any colour other than black sets the bit, and alpha is ignored.
            memset(d, 0, stride);
            for (int x = 0; x < b->width; ++x)
                if (row[x] & 0xFFFFFF) d[x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
        }
    }
    return static_cast<int>(lines);
}

// Copies by nearest pixel, without filtering. A negative extent runs left or up from its origin,
// and the image is mirrored on an axis where the signs of source and target differ.
BOOL WINAPI StretchBlt(HDC hdcDest, int xd, int yd, int wd, int hd, HDC hdcSrc, int xs, int ys,
                       int ws, int hs, DWORD rop) {
    Win32Pixels dst, src;
    if (rop != SRCCOPY || !win32GdiPixels(hdcDest, &dst) || !win32GdiPixels(hdcSrc, &src)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (wd == 0 || hd == 0 || ws == 0 || hs == 0) return TRUE;
    const int aw = abs(wd), ah = abs(hd);
    // The source column of each target column, worked out once for all rows; -1 where
    // either falls outside its bitmap.
    std::vector<int> columns(static_cast<size_t>(aw));
    int firstColumn = -1, lastColumn = -1;
    bool straight = true;  // the used columns map one to one, left to right
    for (int i = 0; i < aw; ++i) {
        // Runs left to right for either sign: xd 4 with wd -3 covers columns 1, 2 and 3.
        const int x = wd > 0 ? xd + i : xd + wd + i;
        // Four target columns over two source columns give 0, 0, 1, 1; two over four give 0, 2.
        // The product is taken in 64 bits so large extents do not overflow.
        const int si = static_cast<int>((static_cast<int64_t>(i) * abs(ws)) / aw);
        // Equal signs read the source left to right, differing signs from its far end: xs 0, ws 3
        // and wd -3 give source columns 2, 1, 0.
        const int sx = ((wd > 0) == (ws > 0)) ? (ws > 0 ? xs + si : xs + ws + si)
                                              : (ws > 0 ? xs + ws - 1 - si : xs - 1 - si);
        const bool inside = x >= 0 && x < dst.width && sx >= 0 && sx < src.width;
        columns[i] = inside ? sx : -1;
        if (!inside) continue;
        // Any repeat, skip or reversal ends the one-to-one mapping: stretched columns 0, 0, 1, 1
        // already fail at the second.
        if (firstColumn >= 0 && (i != lastColumn + 1 || sx != columns[lastColumn] + 1))
            straight = false;
        if (firstColumn < 0) firstColumn = i;
        lastColumn = i;
    }
    if (firstColumn < 0) {
        win32GdiDrew(hdcDest);
        return TRUE;
    }
    const int firstX = wd > 0 ? xd + firstColumn : xd + wd + firstColumn;
    const size_t run = static_cast<size_t>(lastColumn - firstColumn + 1);
    // memcpy must not get overlapping ranges, so a blit within one bitmap takes the pixel loop
    // instead.
    const bool sameBits = dst.bits == src.bits;
    for (int j = 0; j < ah; ++j) {
        const int y = hd > 0 ? yd + j : yd + hd + j;
        if (y < 0 || y >= dst.height) continue;
        const int sj = static_cast<int>((static_cast<int64_t>(j) * abs(hs)) / ah);
        // Same rule as for the columns, so a vertical flip only changes which source row is read.
        const int sy = ((hd > 0) == (hs > 0)) ? (hs > 0 ? ys + sj : ys + hs + sj)
                                              : (hs > 0 ? ys + hs - 1 - sj : ys - 1 - sj);
        if (sy < 0 || sy >= src.height) continue;
        uint32_t* drow = dst.row(y);
        const uint32_t* srow = src.row(sy);
        if (straight && !sameBits) {
            memcpy(drow + firstX, srow + columns[firstColumn], run * 4);
            continue;
        }
        for (int i = firstColumn; i <= lastColumn; ++i) {
            if (columns[i] < 0) continue;
            drow[wd > 0 ? xd + i : xd + wd + i] = srow[columns[i]];
        }
    }
    win32GdiDrew(hdcDest);
    return TRUE;
}

int WINAPI StretchDIBits(HDC hdc, int xd, int yd, int wd, int hd, int xs, int ys, int ws, int hs,
                         const VOID* bits, const BITMAPINFO* bmi, UINT usage, DWORD rop) {
    Win32Pixels dst;
    Win32Dc* dc = win32GdiDc(hdc);
    // A printer DC has no pixels to fetch: the condition below skips win32GdiPixels for it, dst
    // stays unset, and the image is handed on before dst would be used.
    const bool printer = dc && dc->printer;
    if (!bits || !bmi || usage != DIB_RGB_COLORS || rop != SRCCOPY ||
        (!printer && !win32GdiPixels(hdc, &dst)) || bmi->bmiHeader.biBitCount != 32 ||
        bmi->bmiHeader.biCompression != BI_RGB || bmi->bmiHeader.biWidth <= 0 ||
        bmi->bmiHeader.biHeight == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const BITMAPINFOHEADER& h = bmi->bmiHeader;
    const bool bottomUp = h.biHeight > 0;
    const int height = bottomUp ? h.biHeight : -h.biHeight;
    // The const is cast away only to fit the shared view type; the copying below just reads
    // through it.
    Win32Pixels src = {const_cast<uint32_t*>(static_cast<const uint32_t*>(bits)), h.biWidth, height,
                       bottomUp};
    if (wd <= 0 || hd <= 0 || ws <= 0 || hs <= 0) return 0;
    // For a bottom-up DIB the source origin is its lower-left corner.
    const int top = bottomUp ? height - ys - hs : ys;
    if (printer) return win32PrintImage(dc, xd, yd, wd, hd, src, xs, top, ws, hs) ? hd : 0;
    const bool oneToOne = wd == ws && hd == hs;
    for (int j = 0; j < hd; ++j) {
        const int y = yd + j;
        if (y < 0 || y >= dst.height) continue;
        // top is the first source row counted from the top: in a bottom-up DIB of height 10, ys 2
        // and hs 3 give 5, so rows 5 to 7 are used, which are 2 to 4 from the bottom.
        const int sy = top + (oneToOne ? j : static_cast<int>(static_cast<int64_t>(j) * hs / hd));
        if (sy < 0 || sy >= height) continue;
        uint32_t* drow = dst.row(y);
        const uint32_t* srow = src.row(sy);
        if (oneToOne) {
            // Clips to target and source together. With xd -1, wd 4, xs 0, a DIB 4 wide and a wide
            // enough target, x0 is 0 and x1 is 3, so three pixels are copied from source column 1
            // on.
            const int x0 = std::max(0, std::max(xd, xd - xs));
            const int x1 = std::min(dst.width, std::min(xd + wd, xd + (h.biWidth - xs)));
            if (x1 > x0) memcpy(drow + x0, srow + xs + (x0 - xd), static_cast<size_t>(x1 - x0) * 4);
            continue;
        }
        for (int i = 0; i < wd; ++i) {
            const int x = xd + i;
            const int sx = xs + static_cast<int>(static_cast<int64_t>(i) * ws / wd);
            if (x >= 0 && x < dst.width && sx >= 0 && sx < h.biWidth) drow[x] = srow[sx];
        }
    }
    win32GdiDrew(hdc);
    // The full height is returned even when part of it was clipped away.
    return hd;
}

// The source rectangle must lie wholly inside its bitmap, while the target one may be cut off.
// Negative extents are refused, so there is no mirroring here.
BOOL WINAPI AlphaBlend(HDC hdcDest, int xd, int yd, int wd, int hd, HDC hdcSrc, int xs, int ys,
                       int ws, int hs, BLENDFUNCTION f) {
    Win32Pixels dst, src;
    if (f.BlendOp != AC_SRC_OVER || wd < 0 || hd < 0 || ws < 0 || hs < 0 ||
        !win32GdiPixels(hdcDest, &dst) || !win32GdiPixels(hdcSrc, &src) || xs < 0 || ys < 0 ||
        xs + ws > src.width || ys + hs > src.height) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (wd == 0 || hd == 0 || ws == 0 || hs == 0) return TRUE;
    const uint32_t ca = f.SourceConstantAlpha;
    const bool perPixel = (f.AlphaFormat & AC_SRC_ALPHA) != 0;
    const bool oneToOne = wd == ws && hd == hs;
    if (oneToOne && perPixel && ca == 255) {
        // The compositing case of layered drawing: opaque pixels copy, empty ones skip.
        const int i0 = std::max(0, -xd), i1 = std::min(wd, dst.width - xd);
        for (int j = 0; j < hd; ++j) {
            const int y = yd + j;
            if (y < 0 || y >= dst.height || i1 <= i0) continue;
            // Both row pointers are shifted so that one index serves source and target. With xd
            // -2, i starts at 2, which is target column 0.
            const uint32_t* srow = src.row(ys + j) + xs;
            uint32_t* drow = dst.row(y) + xd;
            for (int i = i0; i < i1; ++i) {
                const uint32_t s = srow[i];
                const uint32_t sa = s >> 24;
                // The skip stops on the last pixel known to be empty, as the loop's own ++i moves
                // past it; the bound keeps the eight pixels looked at inside the clipped range.
                if (s == 0) {
                    while (i + 8 < i1 && empty8(srow + i + 1)) i += 8;
                } else if (sa == 255) {
                    // One past the run. A run of 17 from pixel 14 goes 15, 23, 31 in blocks of
                    // eight, and 17 pixels are copied; the loop for single pixels finishes runs
                    // that are not whole blocks.
                    int end = i + 1;
                    while (end + 8 <= i1 && opaque8(srow + end)) end += 8;
                    while (end < i1 && (srow[end] >> 24) == 255) ++end;
                    memmove(
                        drow + i, srow + i,
                        static_cast<size_t>(end - i) * 4);  // source and target may be one bitmap
                    i = end - 1;
                } else if (s != 0) {
                    // The source colour is already multiplied by its alpha, so it is added
                    // unscaled: 0x80400000 over 0x000000FF gives 0x8040007F, blue being (255 * 127
                    // + 127) / 255 = 127.
                    const uint32_t d = drow[i];
                    uint32_t out = 0;
                    for (int k = 0; k < 32; k += 8) {
                        const uint32_t v =
                            ((s >> k) & 0xFF) + (((d >> k) & 0xFF) * (255 - sa) + 127) / 255;
                        // A colour channel may be larger than its alpha allows. Without the clamp
                        // a sum such as 200 + 100 would carry into the next channel.
                        out |= std::min<uint32_t>(v, 255) << k;
                    }
                    drow[i] = out;
                }
            }
        }
        win32GdiDrew(hdcDest);
        return TRUE;
    }
    // The general path, for scaling, a constant alpha below 255 or a source whose alpha is
    // ignored. Only the target needs clipping, since j * hs / hd stays below hs.
    for (int j = 0; j < hd; ++j) {
        const int y = yd + j;
        if (y < 0 || y >= dst.height) continue;
        const uint32_t* srow =
            src.row(ys + (oneToOne ? j : static_cast<int>(static_cast<int64_t>(j) * hs / hd)));
        uint32_t* drow = dst.row(y);
        for (int i = 0; i < wd; ++i) {
            const int x = xd + i;
            if (x < 0 || x >= dst.width) continue;
            uint32_t s =
                srow[xs + (oneToOne ? i : static_cast<int>(static_cast<int64_t>(i) * ws / wd))];
            // These shortcuts hold only at full constant alpha; below that, even an opaque source
            // pixel must mix with the target.
            if (perPixel && ca == 255) {
                const uint32_t sa = s >> 24;
                if (sa == 0 && (s & 0xFFFFFF) == 0) continue;
                if (sa == 255) {
                    drow[x] = s;
                    continue;
                }
            }
            // Premultiplied source over: d = s*ca + d*(1 - sa*ca), each channel saturated.
            uint32_t sc[4], dc[4];
            for (int k = 0; k < 4; ++k) {
                sc[k] = (((s >> (8 * k)) & 0xFF) * ca + 127) / 255;
                dc[k] = (drow[x] >> (8 * k)) & 0xFF;
            }
            // Without per-pixel alpha the constant alone is the opacity: at 128, a source channel
            // of 200 over 100 gives 100 + 50 = 150.
            const uint32_t sa = perPixel ? sc[3] : ca;
            uint32_t out = 0;
            for (int k = 0; k < 4; ++k) {
                const uint32_t v = sc[k] + (dc[k] * (255 - sa) + 127) / 255;
                out |= std::min<uint32_t>(v, 255) << (8 * k);
            }
            drow[x] = out;
        }
    }
    win32GdiDrew(hdcDest);
    return TRUE;
}

COLORREF WINAPI SetPixel(HDC hdc, int x, int y, COLORREF color) {
    Win32Pixels p;
    if (!win32GdiPixels(hdc, &p) || x < 0 || y < 0 || x >= p.width || y >= p.height)
        return CLR_INVALID;
    p.row(y)[x] = fromColorRef(color);
    // Stamps the memory directly instead of calling win32GdiDrew, so setting a pixel of a window
    // does not present it.
    win32PixelsWritten(p.bits);
    return color & 0xFFFFFF;
}

HBRUSH WINAPI CreateSolidBrush(COLORREF color) {
    auto* b = new Win32Brush;
    // Kept in COLORREF order with the top byte dropped; FillRect turns it into a pixel when it
    // paints.
    b->color = color & 0xFFFFFF;
    return static_cast<HBRUSH>(win32GdiInsert(b));
}

int WINAPI FillRect(HDC hdc, const RECT* r, HBRUSH hbr) {
    Win32Brush* b = static_cast<Win32Brush*>(win32GdiLookup(hbr, Win32GdiKind::Brush));
    Win32Pixels p;
    if (!r || !b || !win32GdiPixels(hdc, &p)) return 0;
    if (b->hollow) return 1;
    const uint32_t v = fromColorRef(b->color);
    // The right and bottom edges are exclusive: {-2, 1, 4, 9} on a 7 by 5 bitmap fills columns 0
    // to 3 of rows 1 to 4.
    const int x0 = std::max<int>(0, r->left), x1 = std::min<int>(p.width, r->right);
    const int y0 = std::max<int>(0, r->top), y1 = std::min<int>(p.height, r->bottom);
    if (x1 > x0 && y1 > y0) {
        // One row filled, the others copied from it.
        uint32_t* first = p.row(y0) + x0;
        std::fill(first, first + (x1 - x0), v);
        for (int y = y0 + 1; y < y1; ++y)
            memcpy(p.row(y) + x0, first, static_cast<size_t>(x1 - x0) * 4);
    }
    // Reached for an empty or fully clipped rectangle too, so that also counts as drawn and
    // returns 1.
    win32GdiDrew(hdc);
    return 1;
}

}  // extern "C"
