/*
 * Lays out and runs two navigator list pages, one lighting a bank, letter and number for a patch
 * slot, the other listing recent files by name. Constant button tables give each page its layout,
 * and a button's index in the table is also its widget index. The patch page keeps its selection
 * in three indices, which update() turns into lit cells. The action page works from
 * userSettings.recentFiles: counting decides which lines show, and rendering then makes a text
 * object for each counted line. Counting must come first, because rendering reads recentCount.
 */
#include "navi_select.h"

#include "app_windows.h"
#include "user_settings.h"

#include "os_draw.h"
#include "os_font.h"
#include "os_window.h"
#include "param_model.h"

#include <string.h>

namespace {

// System values by id - 135.
const int kSysBankSelectLsb = 136 - 135;
const int kSysProgramNumber = 137 - 135;

// Both pages put these four at indices 0 to 3, so the buttons that make a choice start at 4.
constexpr NaviButtonDef kCloseButton = {{kPicNaviClose, kPicNaviClose + 1}, 2, 280, -218};
constexpr NaviButtonDef kOkButton = {{50, 51}, 2, 220, 219};
constexpr NaviButtonDef kBackButton = {{kPicNaviBack, kPicNaviBack + 1}, 2, -220, 219};
constexpr NaviButtonDef kHomeButton = {{kPicNaviHome, kPicNaviHome + 1}, 2, 0, 219};

// The array sits in a struct because a function cannot return a bare array, and the table is built
// at compile time by one.
struct PatSelButtons {
    NaviButtonDef b[23];
};
constexpr PatSelButtons makePatSelButtons() {
    PatSelButtons t = {};
    t.b[0] = kCloseButton;
    t.b[1] = kOkButton;
    t.b[2] = kBackButton;
    t.b[3] = kHomeButton;
    t.b[4] = {{91, 91, 92, 92}, 4, -170, -83};  // preset bank
    t.b[5] = {{95, 95, 96, 96}, 4, 0, -83};     // user bank
    t.b[6] = {{93, 93, 94, 94}, 4, 170, -83};   // USB bank
    // Letters fill indices 7 to 14 and numbers 15 to 22. For i = 2, b[9] gets pictures 101 and
    // 102, b[17] gets 117 and 118, and both stand at x = -213 + 124 = -89.
    for (int i = 0; i < 8; ++i) {
        const int letter = 97 + 2 * i, number = 113 + 2 * i;
        t.b[7 + i] = {{letter, letter, letter + 1, letter + 1}, 4, -213.0f + 62 * i, 45};
        t.b[15 + i] = {{number, number, number + 1, number + 1}, 4, -213.0f + 62 * i, 137};
    }
    return t;
}
constexpr PatSelButtons kPatSelButtons = makePatSelButtons();
constexpr NaviSpriteDef kPatSelExtras[] = {{90, 0, 22}, {76, -227, -167}};
// 4 and 22 are the first and last choice buttons, kNaviBankPreset to kNaviLastColumn.
constexpr NaviLayout kPatSelLayout = {kPatSelButtons.b, 23, kPatSelExtras, 2, 4, 22};

struct ActSelButtons {
    NaviButtonDef b[4 + kNaviRecentLines];
};
constexpr ActSelButtons makeActSelButtons() {
    ActSelButtons t = {};
    t.b[0] = kCloseButton;
    t.b[1] = kOkButton;
    t.b[2] = kBackButton;
    t.b[3] = kHomeButton;
    // Lines are 57 apart, the same step as kNaviTitleStep, so names and buttons stay aligned; the
    // fifth is b[8] at y = -100 + 228 = 128.
    for (int k = 0; k < kNaviRecentLines; ++k)
        t.b[kNaviFirstLine + k] = {{130, 130, 131, 131}, 4, -230, -100.0f + 57 * k};
    return t;
}
constexpr ActSelButtons kActSelButtons = makeActSelButtons();
constexpr NaviSpriteDef kActSelExtras[] = {{89, -227, -167}, {129, 0, 15}};
constexpr NaviLayout kActSelLayout = {kActSelButtons.b, 4 + kNaviRecentLines,
                                      kActSelExtras,    2,
                                      kNaviFirstLine,   kNaviFirstLine + kNaviRecentLines - 1};

CosWinI* synthWindow() {
    const sWin* w = appWindows.synth.win;
    return w ? w->window : nullptr;
}

// The length of a text read no further than max units; max when it has no terminator.
size_t boundedLength(LPCWSTR s, size_t max) {
    size_t n = 0;
    while (n < max && s[n]) ++n;
    return n;
}

// A recent path is listed when it holds something and ends within its slot.
bool recentPathSet(int k) {
    LPCWSTR p = userSettings.recentFiles[k];
    return p[0] && boundedLength(p, kPathUnits) < (size_t)kPathUnits;
}

}  // namespace

// --- Patch select ------------------------------------------------------------------------

const NaviLayout& CwemFrNaviPatSel::layout() const { return kPatSelLayout; }

void CwemFrNaviPatSel::init() {
    CwemFrNaviPage::init();
    bank = kNaviBankPreset;
    row = kNaviFirstRow;
    column = kNaviFirstColumn;
}

void CwemFrNaviPatSel::update() {
    // Clearing the whole range first leaves just one bank, one letter and one number lit.
    for (int i = kNaviBankPreset; i <= kNaviLastColumn && i < widgetCount; ++i) {
        cells[i] = 0;
        widgets[i]->lastValue = 0;
    }
    for (int lit : {bank, row, column})
        if (lit >= kNaviBankPreset && lit <= kNaviLastColumn) cells[lit] = 1;
    for (int i = 0; i < widgetCount; ++i) widgets[i]->refresh();
}

void naviPatSelTakeAnswer(CwemFrNaviPatSel* page) {
    // An answer that arrives while the page is not waiting must not change the bank; clearing the
    // flag below makes a second answer do nothing.
    if (!page || !(page->pageFlags & kNaviWaitingAnswer)) return;
    page->bank = kNaviBankUsb;
    page->pageFlags &= ~kNaviWaitingAnswer;
}

void naviPatSelReadSelection(CwemFrNaviPatSel* page) {
    if (!page) return;
    const int lsb = paramSystemValues[kSysBankSelectLsb] & 0xFF;
    // Any value other than 0 and 32 counts as preset. The bank is set even when the program number
    // is then rejected.
    page->bank = lsb == 0 ? kNaviBankUser : lsb == 32 ? kNaviBankUsb : kNaviBankPreset;
    const int p = paramSystemValues[kSysProgramNumber];
    if (p < 0 || p > 63) return;
    // Program 19 gives row 2 + 7 = 9 (letter C) and column 3 + 15 = 18 (number 4); slot() turns
    // these back into 19.
    page->row = p / 8 + kNaviFirstRow;
    page->column = p % 8 + kNaviFirstColumn;
}

// --- Action select -----------------------------------------------------------------------

const NaviLayout& CwemFrNaviActSel::layout() const { return kActSelLayout; }

CwemFrNaviActSel::~CwemFrNaviActSel() {
    for (int k = 0; k < kNaviRecentLines; ++k) dropName(k);
}

// Frees a name through the window that creates such fonts, or directly once there is no window.
// The pointer is nulled so that release() followed by the destructor does not free it twice.
void CwemFrNaviActSel::dropName(int k) {
    if (!nameTexts[k]) return;
    if (CosWinI* w = synthWindow())
        w->deleteFont(nameTexts[k]);
    else
        delete nameTexts[k];
    nameTexts[k] = nullptr;
}

void CwemFrNaviActSel::build() {
    CwemFrNaviPage::build();
    if (!sprite) return;
    naviActSelCountRecent(this);
    naviActSelRenderNames(this);
}

void CwemFrNaviActSel::init() {
    CwemFrNaviPage::init();
    recentCount = 0;
    namesStale = 0;
}

void CwemFrNaviActSel::release() {
    // init() leaves nameTexts alone, so the names have to be freed here.
    for (int k = 0; k < kNaviRecentLines; ++k) dropName(k);
    init();
}

void CwemFrNaviActSel::applyVisibility() { setWidgetVisible(kNaviProceed, choice != 0); }

int CwemFrNaviActSel::handleInput(InputState in) {
    // Lines beyond the list are not there to press.
    int used = 0;
    // The loop goes on after a widget takes the input, so every visible widget sees it.
    for (int i = 0; i < widgetCount; ++i)
        if (widgetVisible(i) && widgets[i]->handleInput(in) == 1) used = 1;
    return used;
}

void CwemFrNaviActSel::drawChildren() {
    // Recounting on each draw lets the visible lines follow the settings. The names follow only
    // when namesStale is 1.
    naviActSelCountRecent(this);
    for (int i = 0; i < extraCount; ++i)
        if (extras[i] && extras[i]->visible == 1 && wemSpriteVisible(extras[i]))
            wemSpriteDraw(extras[i]);
    for (int i = 0; i < widgetCount; ++i)
        if (widgetVisible(i)) widgets[i]->draw();
    naviActSelRenderNames(this);
    osGDIColor3f(0, 0, 0);
    for (int k = 0; k < kNaviRecentLines; ++k)
        if (nameTexts[k]) nameTexts[k]->drawText(kNaviTitleX, kNaviTitleY + kNaviTitleStep * k);
}

void naviActSelCountRecent(CwemFrNaviActSel* page) {
    if (!page) return;
    int n = 0;
    while (n < kNaviRecentLines && recentPathSet(n)) ++n;
    // Counting stops at the first unusable slot: with slots 0, 1 and 3 filled, n is 2 and slot 3
    // stays hidden.
    page->recentCount = n;
    for (int k = 0; k < kNaviRecentLines; ++k) page->setWidgetVisible(kNaviFirstLine + k, k < n);
}

void naviActSelRenderNames(CwemFrNaviActSel* page) {
    if (!page || page->namesStale != 1) return;
    // Names of lines no longer listed go too, so that a shorter list shows no stale name.
    for (int k = 0; k < kNaviRecentLines; ++k) {
        if (page->nameTexts[k]) {
            if (CosWinI* w = synthWindow())
                w->deleteFont(page->nameTexts[k]);
            else
                delete page->nameTexts[k];
            page->nameTexts[k] = nullptr;
        }
        if (k >= page->recentCount) continue;
        WCHAR title[kNaviTitleUnits + 2] = {};
        // A path without a usable title leaves its pointer null, so its line is drawn without
        // text.
        if (naviFileTitle(userSettings.recentFiles[k], title) <= 0) continue;
        if (CosWinI* w = synthWindow()) page->nameTexts[k] = w->createFont(title, kNaviTitleSize);
    }
    page->namesStale = 0;
}

int naviFileTitle(LPCWSTR path, WCHAR out[kNaviTitleUnits + 2]) {
    out[0] = 0;
    if (!path) return -1;
    const size_t n = boundedLength(path, kPathUnits);
    if (n >= (size_t)kPathUnits) return -1;
    size_t start = 0;
    for (size_t i = 0; i < n; ++i)
        if (path[i] == '\\' || path[i] == '/') start = i + 1;
    // The search runs forward from the last separator, so the first dot ends the title:
    // "song.take2.x" gives "song".
    size_t dot = start;
    while (dot < n && path[dot] != '.') ++dot;
    if (dot >= n || dot == 0) return -1;
    const size_t length = dot - start;
    // A title of 25 units keeps 20, then "~" at index 20 and the terminator at 21, which fills out
    // exactly. One of 20 units is left uncut.
    const size_t shown = length > (size_t)kNaviTitleUnits ? (size_t)kNaviTitleUnits : length;
    memcpy(out, path + start, shown * sizeof(WCHAR));
    out[shown] = 0;
    if (length > (size_t)kNaviTitleUnits) {
        out[shown] = '~';
        out[shown + 1] = 0;
    }
    return (int)length;
}
