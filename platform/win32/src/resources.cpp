// The program's resources: the tables the resource compiler made, looked up by id in
// the user-interface language's order; LoadStringW, the icon calls and DrawIcon.
#include "win32_resources.h"

#include "win32_gdi.h"

#include <string.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <tuple>
#include <vector>

namespace {

// A picture already scaled to its final size. The pixels are its own copy, so two handles made
// from one table entry share no storage.
struct IconObject {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // top-down 0xAARRGGBB
    bool shared = false;           // LoadIconW / LR_SHARED: never freed
};

// The lock guards all the other fields. Modules are kept as pointers and not copied. The icons sit
// in a std::map because win32IconPixels hands out a pointer to an icon's pixels, and adding or
// removing other entries does not move them.
struct Resources {
    std::mutex lock;
    std::vector<const Win32ResModule*> modules;  // newest first
    std::map<uintptr_t, IconObject> icons;
    // The key is the table entry with the size, so one entry loaded at two sizes gives two
    // handles. The handles stored here stay valid because DestroyIcon does not erase shared icons.
    std::map<std::tuple<const Win32ResIcon*, int, int>, uintptr_t> sharedIcons;
    // Handles go up by 4 and are not reused, so a destroyed one stays unknown. The start lies
    // above the stock range, so no handle made here can pass for a stock icon.
    uintptr_t nextIcon = 0x60010;
};

// Made on first use and never freed, so tables can be registered from static initialisers and
// icons used during exit, whatever order those run in.
Resources& res() {
    static Resources* r = new Resources;
    return *r;
}

// A stock icon's id is also its handle, so this one test serves both the names passed to the load
// calls and the handles passed back later.
bool isStockIcon(uintptr_t id) { return id >= 32512 && id <= 32517; }

// The longest side LoadImageW accepts. At four bytes a pixel, 4096 x 4096 already takes 64 MB.
constexpr int kLargestIcon = 4096;

// The platform's order: the UI language, its primary language, neutral, English (US),
// then whatever comes first. The newest table holding the id answers alone.
template <class T>
const T* pick(const T* entries, int count, LANGID ui, bool (*match)(const T&, UINT), UINT id) {
    // One pass notes the first entry of each rank, and an exact language match ends it at once.
    // With ui 0x0807 and entries 0x0409 and then 0x0407, english and first point to the former and
    // primary to the latter, so 0x0407 is returned.
    const T* primary = nullptr;
    const T* neutral = nullptr;
    const T* english = nullptr;
    const T* first = nullptr;
    for (int i = 0; i < count; ++i) {
        const T& e = entries[i];
        if (!match(e, id)) continue;
        if (e.language == ui) return &e;
        if (!first) first = &e;
        if (!primary && PRIMARYLANGID(e.language) == PRIMARYLANGID(ui)) primary = &e;
        if (!neutral && PRIMARYLANGID(e.language) == LANG_NEUTRAL) neutral = &e;
        if (!english && e.language == 0x0409) english = &e;
    }
    if (primary) return primary;
    if (neutral) return neutral;
    if (english) return english;
    return first;
}

bool dialogMatch(const Win32ResDialog& d, UINT id) { return d.id == static_cast<int>(id); }
bool stringMatch(const Win32ResString& s, UINT id) { return s.id == id; }
bool iconMatch(const Win32ResIcon& i, UINT id) { return i.id == static_cast<int>(id); }

// Asks the modules in list order and stops at the first that has the id in any language, even if
// an older one has a closer language. The error is set only when none has it. The lock is held
// throughout and is not recursive, so nothing called from here may come back into a function that
// takes it.
template <class T>
const T* find(const T* (*entries)(const Win32ResModule&, int*), bool (*match)(const T&, UINT),
              UINT id) {
    Resources& r = res();
    std::lock_guard<std::mutex> guard(r.lock);
    const LANGID ui = GetUserDefaultUILanguage();
    for (const Win32ResModule* m : r.modules) {
        int count = 0;
        const T* list = entries(*m, &count);
        if (!list || count <= 0) continue;
        if (const T* e = pick(list, count, ui, match, id)) return e;
    }
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
}

const Win32ResDialog* dialogsOf(const Win32ResModule& m, int* n) {
    *n = m.dialogCount;
    return m.dialogs;
}
const Win32ResString* stringsOf(const Win32ResModule& m, int* n) {
    *n = m.stringCount;
    return m.strings;
}
const Win32ResIcon* iconsOf(const Win32ResModule& m, int* n) {
    *n = m.iconCount;
    return m.icons;
}

}  // namespace

// Accepts a number cast to a pointer or a string such as "#128". The result lies in 1 to 65535.
// After a false return *id may hold a rejected number, so it is to be used only on true.
bool win32ResourceId(LPCWSTR name, UINT* id) {
    if (!name) return false;
    if (IS_INTRESOURCE(name)) {
        *id = static_cast<UINT>(reinterpret_cast<uintptr_t>(name));
        return *id != 0;
    }
    if (name[0] != u'#' || !name[1]) return false;
    UINT v = 0;
    for (LPCWSTR p = name + 1; *p; ++p) {
        // The range is tested before the multiplication, so a long run of digits cannot overflow:
        // v grows to 655359 at most, and then the next digit or the final check refuses it.
        if (*p < u'0' || *p > u'9' || v > 0xFFFF) return false;
        v = v * 10 + (*p - u'0');
    }
    *id = v;
    return v != 0 && v <= 0xFFFF;
}

namespace {

// Takes the nearest source pixel by integer division. Going from 2 columns to 16, x from 0 to 7
// reads column 0 and x from 8 to 15 reads column 1.
void scale(const uint32_t* src, int sw, int sh, uint32_t* dst, int dw, int dh) {
    for (int y = 0; y < dh; ++y)
        for (int x = 0; x < dw; ++x) dst[y * dw + x] = src[(y * sh / dh) * sw + x * sw / dw];
}

// Finding a shared icon and adding it happen under one lock, so two threads asking for the same
// one get the same handle. Icons that are not shared get a new handle on each call.
HICON addIcon(const Win32ResIcon* icon, int cx, int cy, bool shared) {
    Resources& r = res();
    std::lock_guard<std::mutex> guard(r.lock);
    const auto key = std::make_tuple(icon, cx, cy);
    if (shared)
        if (auto it = r.sharedIcons.find(key); it != r.sharedIcons.end())
            return reinterpret_cast<HICON>(it->second);
    IconObject o;
    o.width = cx;
    o.height = cy;
    o.shared = shared;
    o.pixels.resize(static_cast<size_t>(cx) * cy);
    scale(icon->pixels, icon->width, icon->height, o.pixels.data(), cx, cy);
    const uintptr_t h = r.nextIcon;
    r.nextIcon += 4;
    r.icons.emplace(h, std::move(o));
    if (shared) r.sharedIcons[key] = h;
    return reinterpret_cast<HICON>(h);
}

// The system's stock icons: a small window picture, the same for each.
const std::vector<uint32_t>& stockPixels() {
    // Built once and never freed, so the pointers win32IconPixels gives out last until exit. The
    // frame runs along columns 2 and 29 and rows 4 and 27, rows 5 to 9 inside it form a blue title
    // bar and the rest is white. Everything outside stays 0, which is fully transparent.
    static const std::vector<uint32_t>* px = [] {
        auto* v = new std::vector<uint32_t>(32 * 32, 0);
        for (int y = 4; y < 28; ++y)
            for (int x = 2; x < 30; ++x) {
                const bool edge = x == 2 || x == 29 || y == 4 || y == 27;
                (*v)[y * 32 + x] = edge ? 0xFF404040 : y < 10 ? 0xFF2A5CAA : 0xFFFFFFFF;
            }
        return v;
    }();
    return *px;
}

// The checks common to LoadIconW and LoadImageW. Both handle the stock ids first, because a null
// module fails here. Every null return leaves an error set.
const Win32ResIcon* loadable(HINSTANCE inst, LPCWSTR name) {
    UINT id = 0;
    if (!win32ResourceId(name, &id)) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    // A null module names the system's icons, which are the stock ones only.
    if (!inst) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    if (!win32ResourceModuleOk(inst)) return nullptr;
    return win32FindIcon(static_cast<int>(id));
}

}  // namespace

// Registering a module again moves it to the front instead of listing it twice. Only the pointer
// is kept, so the module and its arrays must live as long as lookups go on.
void win32RegisterResources(const Win32ResModule* module) {
    if (!module) return;
    Resources& r = res();
    std::lock_guard<std::mutex> guard(r.lock);
    r.modules.erase(std::remove(r.modules.begin(), r.modules.end(), module), r.modules.end());
    r.modules.insert(r.modules.begin(), module);
}

// Null stands for the program here, which lets LoadStringW take a null instance. The icon calls
// give null another meaning and deal with it before they ask.
bool win32ResourceModuleOk(HINSTANCE instance) {
    if (!instance || instance == WIN32_PROGRAM_MODULE) return true;
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return false;
}

const Win32ResDialog* win32FindDialog(int id) {
    return find(dialogsOf, dialogMatch, static_cast<UINT>(id));
}
const Win32ResString* win32FindString(UINT id) { return find(stringsOf, stringMatch, id); }
const Win32ResIcon* win32FindIcon(int id) {
    const Win32ResIcon* i = find(iconsOf, iconMatch, static_cast<UINT>(id));
    // An entry without a usable picture ends the search with an error; no other language or older
    // module is tried. Callers can therefore count on a positive size and on pixels being there.
    if (i && (i->width <= 0 || i->height <= 0 || !i->pixels)) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    return i;
}

// The outputs are written only on true. The pixel pointer is used after the lock is released: for
// stock and shared icons it stays valid, for others only until DestroyIcon, so the icon must be
// kept alive meanwhile.
bool win32IconPixels(HICON icon, int* width, int* height, const uint32_t** pixels) {
    const uintptr_t h = reinterpret_cast<uintptr_t>(icon);
    if (isStockIcon(h)) {
        *width = *height = 32;
        *pixels = stockPixels().data();
        return true;
    }
    Resources& r = res();
    std::lock_guard<std::mutex> guard(r.lock);
    auto it = r.icons.find(h);
    if (it == r.icons.end()) return false;
    *width = it->second.width;
    *height = it->second.height;
    *pixels = it->second.pixels.data();
    return true;
}

// Stretches the icon to cx by cy and blends it into a top-down buffer of dw by dh pixels with no
// padding between rows. Clipping is done per pixel, so x and y may be negative or the icon may
// hang over an edge.
void win32IconPaint(HICON icon, uint32_t* dst, int dw, int dh, int x, int y, int cx, int cy) {
    int w = 0, h = 0;
    const uint32_t* src = nullptr;
    if (!win32IconPixels(icon, &w, &h, &src) || cx <= 0 || cy <= 0) return;
    for (int yy = 0; yy < cy; ++yy) {
        const int ty = y + yy;
        if (ty < 0 || ty >= dh) continue;
        for (int xx = 0; xx < cx; ++xx) {
            const int tx = x + xx;
            if (tx < 0 || tx >= dw) continue;
            const uint32_t s = src[(yy * h / cy) * w + xx * w / cx];
            const uint32_t a = s >> 24;
            if (a == 0) continue;
            uint32_t& d = dst[static_cast<size_t>(ty) * dw + tx];
            uint32_t out = 0;
            // Each colour channel is blended by the source alpha: 255 over 0 with alpha 128 gives
            // 255 * 128 / 255 = 128. The top byte of the destination is kept as it was.
            for (int shift = 0; shift <= 16; shift += 8) {
                const uint32_t sc = (s >> shift) & 0xFF, dc = (d >> shift) & 0xFF;
                out |= ((sc * a + dc * (255 - a)) / 255) << shift;
            }
            d = (d & 0xFF000000u) | out;
        }
    }
}

extern "C" {

int WINAPI LoadStringW(HINSTANCE inst, UINT id, LPWSTR buffer, int max) {
    if (!buffer || max < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // A foreign module and an unknown id both leave s null and the length 0, so with room in the
    // buffer the caller still gets an empty, terminated string.
    const Win32ResString* s = win32ResourceModuleOk(inst) ? win32FindString(id) : nullptr;
    const int length =
        s && s->text ? static_cast<int>(std::char_traits<char16_t>::length(s->text)) : 0;
    if (max == 0) {
        // The caller gets a read-only pointer into the table.
        const LPCWSTR text = length ? s->text : nullptr;
        // In this case the buffer argument is really the address of a pointer variable, so the
        // pointer's bytes are copied there. When there is no text, a null pointer is stored.
        memcpy(buffer, &text, sizeof text);
        return length;
    }
    // One place is kept for the terminator: "Settings" with max 4 copies min(8, 3) = 3 characters
    // and returns 3.
    const int n = std::min(length, max - 1);
    if (n > 0) std::copy(s->text, s->text + n, buffer);
    buffer[n] = 0;
    // An entry with empty text counts as missing. When s is null, the failed lookup has already
    // set its own error.
    if (!length && s) SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return n;
}

HICON WINAPI LoadIconW(HINSTANCE inst, LPCWSTR name) {
    const uintptr_t id = reinterpret_cast<uintptr_t>(name);
    // Must come before loadable, which refuses a null module.
    if (!inst && isStockIcon(id)) return reinterpret_cast<HICON>(id);
    const Win32ResIcon* icon = loadable(inst, name);
    return icon ? addIcon(icon, icon->width, icon->height, true) : nullptr;
}

HANDLE WINAPI LoadImageW(HINSTANCE inst, LPCWSTR name, UINT type, int cx, int cy, UINT flags) {
    if (type != IMAGE_ICON) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return nullptr;
    }
    if ((flags & LR_LOADFROMFILE) || cx < 0 || cy < 0) {
        SetLastError(flags & LR_LOADFROMFILE ? ERROR_FILE_NOT_FOUND : ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const uintptr_t id = reinterpret_cast<uintptr_t>(name);
    if (!inst && isStockIcon(id)) return reinterpret_cast<HANDLE>(id);
    const Win32ResIcon* icon = loadable(inst, name);
    if (!icon) return nullptr;
    // Each side left at 0 gets its default separately. The limit is checked after that, so it
    // covers the defaults as well as the sizes passed in.
    if (cx == 0) cx = (flags & LR_DEFAULTSIZE) ? GetSystemMetrics(SM_CXICON) : icon->width;
    if (cy == 0) cy = (flags & LR_DEFAULTSIZE) ? GetSystemMetrics(SM_CYICON) : icon->height;
    // The picture is made at once at that size; a size no screen shows is refused.
    if (cx > kLargestIcon || cy > kLargestIcon) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return addIcon(icon, cx, cy, (flags & LR_SHARED) != 0);
}

// Stock and shared icons report success and stay usable. Any other icon is erased, so a second
// call with its handle fails.
BOOL WINAPI DestroyIcon(HICON icon) {
    const uintptr_t h = reinterpret_cast<uintptr_t>(icon);
    if (isStockIcon(h)) return TRUE;
    Resources& r = res();
    std::lock_guard<std::mutex> guard(r.lock);
    auto it = r.icons.find(h);
    if (it == r.icons.end()) {
        SetLastError(ERROR_INVALID_CURSOR_HANDLE);
        return FALSE;
    }
    if (!it->second.shared) r.icons.erase(it);  // shared icons stay for every other user
    return TRUE;
}

BOOL WINAPI DrawIcon(HDC hdc, int x, int y, HICON icon) {
    int w = 0, h = 0;
    const uint32_t* src = nullptr;
    if (!win32IconPixels(icon, &w, &h, &src)) {
        SetLastError(ERROR_INVALID_CURSOR_HANDLE);
        return FALSE;
    }
    Win32Pixels px;
    if (!win32GdiPixels(hdc, &px)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Drawn at the system's icon size, as the platform's DrawIcon does.
    const int cx = GetSystemMetrics(SM_CXICON), cy = GetSystemMetrics(SM_CYICON);
    // win32IconPaint needs the top row first and the rows side by side. A bottom-up surface is
    // therefore copied out row by row through px.row, painted, and copied back the same way.
    if (px.bottomUp) {
        std::vector<uint32_t> flip(static_cast<size_t>(px.width) * px.height);
        for (int r = 0; r < px.height; ++r)
            std::copy_n(px.row(r), px.width, flip.data() + static_cast<size_t>(r) * px.width);
        win32IconPaint(icon, flip.data(), px.width, px.height, x, y, cx, cy);
        for (int r = 0; r < px.height; ++r)
            std::copy_n(flip.data() + static_cast<size_t>(r) * px.width, px.width, px.row(r));
    } else {
        win32IconPaint(icon, px.bits, px.width, px.height, x, y, cx, cy);
    }
    win32GdiDrew(hdc);
    return TRUE;
}

}  // extern "C"
