// How the system's controls look: each is drawn apart, in the dialog font, and laid over
// its window's picture when that is read or presented.
#include "win32_desktop.h"
#include "win32_gdi.h"
#include "win32_resources.h"

#include <commctrl.h>

#include <algorithm>

namespace {

Win32WindowState* state(HWND h) { return h ? win32WindowState(h) : nullptr; }

DWORD buttonType(const Win32WindowState* w) { return w->style & BS_TYPEMASK; }

// Colours are 0x00RRGGBB like the pixels, not the COLORREF order of GDI.
constexpr uint32_t kFace = 0xF0F0F0;
constexpr uint32_t kText = 0x000000;
constexpr uint32_t kGreyText = 0xA0A0A0;
constexpr uint32_t kLine = 0xD5D5D5;
constexpr uint32_t kShadow = 0xA0A0A0;
constexpr uint32_t kButtonFace = 0xE1E1E1;
constexpr uint32_t kButtonEdge = 0xADADAD;
constexpr uint32_t kAccent = 0x0078D7;
constexpr uint32_t kWhite = 0xFFFFFF;

// A control's picture, drawn apart and laid over its dialog's afterwards (so that it
// clips to itself).
struct Canvas {
    // Rows run top-down without padding. px must stay declared before mask, as members are built
    // in that order and mask takes its size from px.
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    std::vector<bool> mask;  // the pixels the control drew
    Canvas(int width, int height)
        : px(static_cast<size_t>(width) * height), w(width), h(height), mask(px.size()) {}
    void set(int x, int y, uint32_t c) {
        // Points outside are dropped, so the painters may compute positions beyond the control
        // without checks of their own.
        if (x < 0 || y < 0 || x >= w || y >= h) return;
        px[static_cast<size_t>(y) * w + x] = c;
        mask[static_cast<size_t>(y) * w + x] = true;
    }
    // The right and bottom bounds are exclusive: 2 to 5 fills columns 2, 3 and 4. Limiting the
    // loops first keeps a huge rectangle cheap.
    void fill(int x0, int y0, int x1, int y1, uint32_t c) {
        for (int y = std::max(0, y0); y < std::min(h, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(w, x1); ++x) set(x, y, c);
    }
    void hline(int x0, int x1, int y, uint32_t c) { fill(x0, y, x1, y + 1, c); }
    void vline(int x, int y0, int y1, uint32_t c) { fill(x, y0, x + 1, y1, c); }
    // The outline lies inside the exclusive bounds, so 0, 0, w, h runs along the outermost pixels.
    void frame(int x0, int y0, int x1, int y1, uint32_t c) {
        hline(x0, x1, y0, c);
        hline(x0, x1, y1 - 1, c);
        vline(x0, y0, y1, c);
        vline(x1 - 1, y0, y1, c);
    }
};

HDC textDc() {
    // One device context serves all measuring and drawing. The selected font stays in it between
    // calls, so each user selects its own first.
    static HDC dc = CreateCompatibleDC(nullptr);
    return dc;
}

HFONT defaultFont() {
    static HFONT f =
        CreateFontW(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"MS Shell Dlg");
    return f;
}

// Drops the '&' of a mnemonic ("&&" stays one '&').
std::u16string withoutPrefix(const std::u16string& s) {
    std::u16string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // Skips the mark and copies what follows unseen, which is how "&&" leaves one '&': "&Save
        // && E&xit" becomes "Save & Exit". A lone '&' at the end is dropped.
        if (s[i] == u'&' && i + 1 < s.size())
            ++i;
        else if (s[i] == u'&')
            continue;
        out += s[i];
    }
    return out;
}

SIZE measure(HFONT font, const std::u16string& text) {
    SelectObject(textDc(), font ? font : defaultFont());
    SIZE s = {0, 0};
    // Without target pixels the run is only measured. If it fails with the control's font, it is
    // measured again with the default one.
    if (!win32TextRun(textDc(), text.c_str(), static_cast<int>(text.size()), &s, nullptr, 0, 0, 0,
                      0, false)) {
        SelectObject(textDc(), defaultFont());
        win32TextRun(textDc(), text.c_str(), static_cast<int>(text.size()), &s, nullptr, 0, 0, 0, 0,
                     false);
    }
    // Lines without a height, as empty text may be, still take 13 pixels, so blank lines keep
    // their place.
    if (s.cy == 0) s.cy = 13;
    return s;
}

void drawRun(Canvas& cv, HFONT font, const std::u16string& text, int x, int y, uint32_t color) {
    SelectObject(textDc(), font ? font : defaultFont());
    // Text ink is found by drawing on a marked background.
    constexpr uint32_t kKey = 0xFF00FF;
    // As large as the whole canvas, so a pixel's index means the same place in both. The text
    // colour must differ from kKey, or its pixels would count as background.
    std::vector<uint32_t> scratch(cv.px.size(), kKey);
    Win32Pixels target = {scratch.data(), cv.w, cv.h, false};
    // COLORREF holds red in the low byte, so the accent 0x0078D7 becomes 0xD77800.
    const COLORREF ink = RGB((color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF);
    win32TextRun(textDc(), text.c_str(), static_cast<int>(text.size()), nullptr, &target, x, y, ink,
                 0, false);
    // Only changed pixels go through set, which marks them in the mask; the gaps between letters
    // keep what was drawn before.
    for (size_t i = 0; i < scratch.size(); ++i)
        if (scratch[i] != kKey)
            cv.set(static_cast<int>(i % cv.w), static_cast<int>(i / cv.w), scratch[i]);
}

// Lines broken at '\n' and, when wrapping, between words to fit the width.
std::vector<std::u16string> layoutLines(HFONT font, const std::u16string& text, int width,
                                        bool wrap) {
    std::vector<std::u16string> lines;
    size_t start = 0;
    for (;;) {
        // Empty text yields one empty line, and a newline at the end yields an empty last line.
        const size_t nl = text.find(u'\n', start);
        std::u16string para =
            text.substr(start, nl == std::u16string::npos ? std::u16string::npos : nl - start);
        if (!para.empty() && para.back() == u'\r') para.pop_back();
        if (!wrap || measure(font, para).cx <= width) {
            lines.push_back(para);
        } else {
            std::u16string line;
            size_t i = 0;
            while (i < para.size()) {
                size_t j = para.find(u' ', i);
                if (j == std::u16string::npos) j = para.size();
                std::u16string word = para.substr(i, j - i);
                std::u16string attempt = line.empty() ? word : line + u" " + word;
                // A word is moved down only when the line has something already, so one wider than
                // the box gets a line of its own and is not broken. If "one two" fits and "one two
                // three" does not, the lines are "one two" and "three".
                if (!line.empty() && measure(font, attempt).cx > width) {
                    lines.push_back(line);
                    line = word;
                } else {
                    line = attempt;
                }
                // Steps over the space. Two spaces in a row give an empty word, which keeps both
                // of them inside a line.
                i = j + 1;
            }
            lines.push_back(line);
        }
        if (nl == std::u16string::npos) break;
        start = nl + 1;
    }
    return lines;
}

enum Align { kLeft, kCenter, kRight };

void drawText(Canvas& cv, HFONT font, const std::u16string& text, RECT box, Align align,
              bool vcenter, bool wrap, uint32_t color) {
    const std::vector<std::u16string> lines = layoutLines(font, text, box.right - box.left, wrap);
    // Taken from a capital and a descender, so each line has the same height whatever its letters.
    const int lineHeight = measure(font, u"Ag").cy;
    const int total = lineHeight * static_cast<int>(lines.size());
    // A 13-pixel line in a box of 23 starts 5 down. Text taller than its box starts above it; the
    // box sets the position and the wrapping width, and only the canvas clips.
    int y = vcenter ? box.top + (box.bottom - box.top - total) / 2 : box.top;
    for (const std::u16string& line : lines) {
        const int width = measure(font, line).cx;
        int x = box.left;
        if (align == kCenter) x = box.left + (box.right - box.left - width) / 2;
        if (align == kRight) x = box.right - width;
        drawRun(cv, font, line, x, y, color);
        y += lineHeight;
    }
}

std::u16string titleOf(HWND h) {
    Win32WindowInfo info;
    return win32WindowGetInfo(h, &info) ? info.title : u"";
}

void paintCheckMark(Canvas& cv, int x, int y, uint32_t c) {
    // A tick in a 13-pixel box: down from (3,6) to (5,8), then up to (9,3); two pixels thick.
    for (int i = 0; i <= 2; ++i) {
        cv.set(x + 3 + i, y + 5 + i, c);
        cv.set(x + 3 + i, y + 6 + i, c);
    }
    for (int i = 0; i <= 4; ++i) {
        cv.set(x + 5 + i, y + 7 - i, c);
        cv.set(x + 5 + i, y + 8 - i, c);
    }
}

void paintButton(Canvas& cv, HWND hwnd, Win32WindowState* w) {
    // Asked of the window on each painting, so enabling or disabling shows without any state kept
    // here.
    const bool enabled = IsWindowEnabled(hwnd) != FALSE;
    const uint32_t ink = enabled ? kText : kGreyText;
    const std::u16string text = withoutPrefix(titleOf(hwnd));
    const DWORD type = buttonType(w);
    const bool multiline = (w->style & BS_MULTILINE) != 0;
    switch (type) {
    case BS_GROUPBOX: {
        const SIZE s = measure(w->font, text);
        const int mid = s.cy / 2;
        // The frame starts at half the caption's height, and the caption then covers a gap in it.
        // Text 40 wide is drawn from 8 in a gap from 6 to 50, which leaves 2 pixels on both sides.
        // The inside stays out of the mask, so whatever lies there remains visible.
        cv.frame(0, mid, cv.w, cv.h, kLine);
        if (!text.empty()) {
            cv.fill(6, 0, 6 + s.cx + 4, s.cy, kFace);
            drawRun(cv, w->font, text, 8, 0, ink);
        }
        return;
    }
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE:
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: {
        const bool radio = type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
        const int box = 13;
        const bool leftText = (w->style & BS_LEFTTEXT) != 0;
        const int bx = leftText ? cv.w - box : 0, by = (cv.h - box) / 2;
        const uint32_t edge = enabled ? 0x333333 : 0xBCBCBC;
        const uint32_t inside = enabled ? kWhite : kFace;
        if (radio) {
            for (int y = 0; y < box; ++y)
                for (int x = 0; x < box; ++x) {
                    // Coordinates are doubled around the centre pixel (6,6), so 144 is a radius of
                    // 6 pixels and 100 one of 5: the edge is the ring between them. In the middle
                    // row columns 0 and 1 are edge and column 2 is inside; the dot, up to 28,
                    // covers columns 4 to 8.
                    const int dx = 2 * x - 12, dy = 2 * y - 12, d = dx * dx + dy * dy;
                    if (d <= 144) cv.set(bx + x, by + y, d >= 100 ? edge : inside);
                    if (w->checked && d <= 28) cv.set(bx + x, by + y, ink);
                }
        } else {
            cv.fill(bx, by, bx + box, by + box, inside);
            cv.frame(bx, by, bx + box, by + box, edge);
            if (w->checked == BST_CHECKED) paintCheckMark(cv, bx, by, ink);
            // The third state shows as a filled square of 7 pixels instead of a tick.
            if (w->checked == BST_INDETERMINATE)
                cv.fill(bx + 3, by + 3, bx + box - 3, by + box - 3, ink);
        }
        // Text keeps 4 pixels away from the box and, when it stands on the left, is set against
        // the right side.
        RECT r = leftText ? RECT{0, 0, cv.w - box - 4, cv.h} : RECT{box + 4, 0, cv.w, cv.h};
        drawText(cv, w->font, text, r, leftText ? kRight : kLeft, true, multiline, ink);
        return;
    }
    // Any other button type is drawn as a push button.
    default: {
        const bool isDefault = type == BS_DEFPUSHBUTTON;
        cv.fill(0, 0, cv.w, cv.h, kButtonFace);
        cv.frame(0, 0, cv.w, cv.h, isDefault && enabled ? kAccent : kButtonEdge);
        // A second frame inside the first makes the default button's edge two pixels thick; a
        // disabled one keeps the plain edge.
        if (isDefault && enabled) cv.frame(1, 1, cv.w - 1, cv.h - 1, kAccent);
        // BS_CENTER is the left and right bits together, so the mask yields left, right, both or
        // none, and the last two are centred.
        const DWORD h = w->style & BS_CENTER;
        const Align a = h == BS_LEFT ? kLeft : h == BS_RIGHT ? kRight : kCenter;
        drawText(cv, w->font, text, RECT{3, 0, cv.w - 3, cv.h}, a, true, multiline,
                 enabled ? kText : kGreyText);
        return;
    }
    }
}

void paintStatic(Canvas& cv, HWND hwnd, Win32WindowState* w) {
    const DWORD type = w->style & SS_TYPEMASK;
    switch (type) {
    case SS_ICON:
        // The icon goes straight into px, past set, so the mask has to be filled by hand below.
        // Without an icon the mask is cleared and the control leaves the window's picture as it
        // is.
        if (w->iconBig)
            win32IconPaint(w->iconBig, cv.px.data(), cv.w, cv.h, 0, 0, std::min(cv.w, 32),
                           std::min(cv.h, 32));
        std::fill(cv.mask.begin(), cv.mask.end(), w->iconBig != nullptr);
        return;
    case SS_BLACKRECT: cv.fill(0, 0, cv.w, cv.h, 0x696969); return;
    case SS_GRAYRECT: cv.fill(0, 0, cv.w, cv.h, 0x808080); return;
    case SS_WHITERECT: cv.fill(0, 0, cv.w, cv.h, kWhite); return;
    case SS_BLACKFRAME: cv.frame(0, 0, cv.w, cv.h, 0x696969); return;
    case SS_GRAYFRAME: cv.frame(0, 0, cv.w, cv.h, 0x808080); return;
    case SS_WHITEFRAME: cv.frame(0, 0, cv.w, cv.h, kWhite); return;
    case SS_ETCHEDHORZ:
        // A dark line with a light one beside it looks like a groove; the etched frame does the
        // same with two nested frames.
        cv.hline(0, cv.w, 0, kShadow);
        cv.hline(0, cv.w, 1, kWhite);
        return;
    case SS_ETCHEDVERT:
        cv.vline(0, 0, cv.h, kShadow);
        cv.vline(1, 0, cv.h, kWhite);
        return;
    case SS_ETCHEDFRAME:
        cv.frame(0, 0, cv.w, cv.h, kShadow);
        cv.frame(1, 1, cv.w - 1, cv.h - 1, kWhite);
        return;
    default: break;
    }
    std::u16string text = titleOf(hwnd);
    // With SS_NOPREFIX an '&' is ordinary text and stays.
    if (!(w->style & SS_NOPREFIX)) text = withoutPrefix(text);
    const Align a = type == SS_CENTER ? kCenter : type == SS_RIGHT ? kRight : kLeft;
    // Only these three types wrap between words; the others break at newlines alone.
    const bool wrap = type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT;
    const uint32_t ink = IsWindowEnabled(hwnd) ? kText : kGreyText;
    drawText(cv, w->font, text, RECT{0, 0, cv.w, cv.h}, a, (w->style & SS_CENTERIMAGE) != 0, wrap,
             ink);
}

void paintField(Canvas& cv, HWND hwnd, Win32WindowState* w) {
    const bool enabled = IsWindowEnabled(hwnd) != FALSE;
    const bool list = w->control == kControlCombo;
    const int height = list ? std::min(cv.h, 21) : cv.h;  // a drop-down's closed height
    cv.fill(0, 0, cv.w, height, enabled ? kWhite : kFace);
    cv.frame(0, 0, cv.w, height, 0x7A7A7A);
    std::u16string text = titleOf(hwnd);
    if (list) {
        // A drop-down shows its selected entry, not its title; an index outside the list shows
        // nothing.
        text = w->selection >= 0 && w->selection < static_cast<int>(w->items.size())
                   ? w->items[w->selection]
                   : u"";
        const int ax = cv.w - 12, ay = height / 2 - 2;
        // The arrow's rows are 7, 5, 3 and 1 pixels wide, each starting one pixel further in.
        for (int i = 0; i < 4; ++i)
            cv.hline(ax - 3 + i, ax + 4 - i, ay + i, enabled ? 0x404040 : kGreyText);
    }
    if (w->style & ES_PASSWORD) text.assign(text.size(), u'*');
    const bool multi = !list && (w->style & ES_MULTILINE);
    // A field of several lines starts 2 pixels below its top and wraps, while one line is centred
    // by height. A drop-down leaves 20 pixels on the right for its arrow.
    drawText(cv, w->font, text, RECT{3, multi ? 2 : 0, cv.w - (list ? 20 : 3), height}, kLeft,
             !multi, multi, enabled ? kText : kGreyText);
}

void paintTrackbar(Canvas& cv, HWND hwnd, Win32WindowState* w) {
    const bool enabled = IsWindowEnabled(hwnd) != FALSE;
    const bool vertical = (w->style & TBS_VERT) != 0;
    const bool noTics = (w->style & TBS_NOTICKS) != 0;
    // Tics stand after the bar (below, or right of a vertical one) unless TBS_TOP moves them
    // before it; TBS_BOTH sets both.
    const bool before = (w->style & (TBS_TOP | TBS_BOTH)) != 0,
               after = !(w->style & TBS_TOP) || (w->style & TBS_BOTH);
    const int across = vertical ? cv.w : cv.h;
    // A bar 30 pixels across gets a thumb of 18; small ones keep 8 and large ones stop at 20.
    const int thumb = std::clamp(across - 12, 8, 20);  // the thumb's length across the bar
    // Six pixels hold the longest tic, 4, and the gap of 2 between it and the thumb.
    const int top = before ? 6 : 3;
    const int lo = win32TrackbarPixel(w, w->rangeMin), hi = win32TrackbarPixel(w, w->rangeMax);
    // Swaps the axes for a vertical bar, so everything below is written once in terms of along and
    // across.
    auto put = [&](int along, int acrossPos, uint32_t c) {
        if (vertical)
            cv.set(acrossPos, along, c);
        else
            cv.set(along, acrossPos, c);
    };
    auto bar = [&](int a0, int a1, int c0, int c1, uint32_t c) {
        for (int a = a0; a < a1; ++a)
            for (int x = c0; x < c1; ++x) put(a, x, c);
    };
    // The channel.
    const int mid = top + thumb / 2;
    // The channel is 4 pixels thick with a darker first and last row, and reaches 2 pixels beyond
    // the thumb's end positions.
    bar(lo - 2, hi + 3, mid - 2, mid + 2, enabled ? 0xE7EAEA : kFace);
    bar(lo - 2, hi + 3, mid - 2, mid - 1, 0xBCBCBC);
    bar(lo - 2, hi + 3, mid + 1, mid + 2, 0xBCBCBC);
    // The tics: both ends, and every one set.
    if (!noTics) {
        // A copy, so that adding the two ends does not change the control's own tics.
        std::vector<int> marks = w->tics;
        marks.push_back(w->rangeMin);
        marks.push_back(w->rangeMax);
        for (int v : marks) {
            const int p = win32TrackbarPixel(w, v);
            const int len = (v == w->rangeMin || v == w->rangeMax) ? 4 : 3;
            if (after) bar(p, p + 1, top + thumb + 2, top + thumb + 2 + len, 0x707070);
            if (before) bar(p, p + 1, top - 2 - len, top - 2, 0x707070);
        }
    }
    // The thumb: 11 pixels wide, its point towards the tics.
    if (!(w->style & TBS_NOTHUMB)) {
        const int p = win32TrackbarPixel(w, w->position);
        const uint32_t body = enabled ? kAccent : 0xCCCCCC;
        // With tics on both sides the thumb has no point and stays a plain rectangle; otherwise
        // its last 4 rows towards the tics narrow.
        const int point = (before && after) ? 0 : 4;
        for (int i = 0; i < thumb; ++i) {
            int half = 5;
            // Half widths go 4, 3, 2, 1 towards the tip, so the rows are 9, 7, 5 and 3 pixels wide
            // after the full 11. The next line mirrors this for tics before the bar.
            if (point && after && i >= thumb - point) half = 5 - (i - (thumb - point)) - 1;
            if (point && before && !after && i < point) half = 5 - (point - i);
            for (int d = -half; d <= half; ++d) put(p + d, top + i, body);
        }
    }
}

}  // namespace

void win32PaintText(uint32_t* pixels, int width, int height, int x, int y,
                    const std::u16string& text, uint32_t color) {
    if (!pixels || width <= 0 || height <= 0) return;
    Canvas cv(width, height);
    drawRun(cv, nullptr, text, x, y, color);
    // Only the ink is copied, so the caller's picture shows between the letters. The null font
    // above selects the default one.
    for (size_t i = 0; i < cv.px.size(); ++i)
        if (cv.mask[i]) pixels[i] = cv.px[i];
}

void win32DrawControls(HWND top, uint32_t* pixels, int width, int height) {
    Win32WindowState* t = state(top);
    if (!t || !pixels) return;
    // Positions are compared on the screen and moved by this origin, since the pixels hold only
    // the top-level window's client area.
    const RECT origin = win32ClientScreenRect(t);
    for (HWND h : win32WindowAll()) {
        Win32WindowState* c = state(h);
        // Keeps just the child controls below this top-level window, at whatever depth; plain
        // windows have no system look to draw.
        if (!c || c->control == kControlNone || !(c->style & WS_CHILD) || win32TopLevel(h) != top)
            continue;
        if (!IsWindowVisible(h)) continue;
        RECT r = win32ClientScreenRect(c);
        const int cw = r.right - r.left, ch = r.bottom - r.top;
        // Empty controls have nothing to draw, and the upper limit bounds the canvas allocated for
        // each one.
        if (cw <= 0 || ch <= 0 || cw > 4096 || ch > 4096) continue;
        Canvas cv(cw, ch);
        switch (c->control) {
        case kControlButton: paintButton(cv, h, c); break;
        case kControlStatic: paintStatic(cv, h, c); break;
        case kControlTrackbar: paintTrackbar(cv, h, c); break;
        // Every remaining control kind is drawn as a field; paintField tells drop-downs from the
        // others.
        default: paintField(cv, h, c); break;
        }
        // Clipped by every parent's client area on the way up.
        RECT clip = {0, 0, width, height};
        // Starts at the control's parent and narrows the area at each level, in the picture's
        // coordinates. A control directly in the top-level window is clipped by the picture alone.
        for (Win32WindowState* p = state(c->parent); p && p != t; p = state(p->parent)) {
            const RECT pr = win32ClientScreenRect(p);
            clip.left = std::max<LONG>(clip.left, pr.left - origin.left);
            clip.top = std::max<LONG>(clip.top, pr.top - origin.top);
            clip.right = std::min<LONG>(clip.right, pr.right - origin.left);
            clip.bottom = std::min<LONG>(clip.bottom, pr.bottom - origin.top);
            if (p->style & WS_CHILD) continue;
            break;
        }
        // Negative when the control begins left of or above the client area; the checks below drop
        // those pixels before anything is indexed.
        const int ox = r.left - origin.left, oy = r.top - origin.top;
        for (int y = 0; y < ch; ++y) {
            const int ty = oy + y;
            if (ty < clip.top || ty >= clip.bottom) continue;
            for (int x = 0; x < cw; ++x) {
                const int tx = ox + x;
                // Pixels the control did not draw are skipped, so the window's own picture shows
                // there, as inside a group box. Where controls overlap, the one visited later
                // wins.
                if (tx < clip.left || tx >= clip.right || !cv.mask[static_cast<size_t>(y) * cw + x])
                    continue;
                pixels[static_cast<size_t>(ty) * width + tx] =
                    cv.px[static_cast<size_t>(y) * cw + x];
            }
        }
    }
}
