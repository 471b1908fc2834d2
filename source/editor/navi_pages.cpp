/*
 * Builds the navigator's pages from constant tables and keeps their buttons in step with the
 * chosen one. A page supplies a NaviLayout, and build() makes one button per table row, with the
 * row number as command id and as index into cells. From then on choice is the state that matters:
 * update() writes it into the cells, refreshes the buttons bound to them, then lets
 * applyVisibility() pick the proceed face or explanation. Reordering a table therefore changes
 * command ids that the page flow in navi_screen.cpp compares by number.
 */
#include "navi_pages.h"

#include "user_settings.h"

#include <string.h>

namespace {

// The push buttons along the plate's edges.
constexpr NaviButtonDef kCloseButton = {{kPicNaviClose, kPicNaviClose + 1}, 2, 280, -218};
constexpr NaviButtonDef kBackButton = {{kPicNaviBack, kPicNaviBack + 1}, 2, -220, 219};
constexpr NaviButtonDef kHomeButton = {{kPicNaviHome, kPicNaviHome + 1}, 2, 0, 219};
// Two faces of the proceed button: "NEXT" leads to another page, "OK" finishes.
constexpr NaviButtonDef kNextButton = {{46, 47}, 2, 220, 219};
constexpr NaviButtonDef kOkButton = {{50, 51}, 2, 220, 219};

// The two unlit faces come first, then the two lit ones: choiceAt(58, 59, ...) holds {58, 58, 59,
// 59}.
constexpr NaviButtonDef choiceAt(int off, int on, float x, float y) {
    return {{off, off, on, on}, 4, x, y};
}

// Row order gives the ids: close 0, proceed 1, the box 2, choices 3 to 5, as kStartLayout states.
constexpr NaviButtonDef kStartButtons[] = {
    kCloseButton,
    kNextButton,
    {{53, 52, 52, 53}, 4, -300, 219},  // do not show again
    choiceAt(58, 59, -200, 0),         // patch
    choiceAt(54, 55, 0, 0),            // action list
    choiceAt(60, 61, 200, 0),          // print
};
constexpr NaviSpriteDef kStartExtras[] = {
    {64, -200, 110}, {63, 0, 110}, {65, 200, 110}, {62, -190, 217}};

// Row 4 is the second proceed face, on the same spot as row 1, which moves the choices to 5 to 7.
constexpr NaviButtonDef kPatchButtons[] = {
    kCloseButton,
    kNextButton,
    kBackButton,
    kHomeButton,
    kOkButton,
    choiceAt(70, 71, -200, 0),  // initialize the patch
    choiceAt(72, 73, 0, 0),     // open a patch file
    choiceAt(74, 75, 200, 0),   // a patch of the instrument
};
constexpr NaviSpriteDef kPatchExtras[] = {
    {77, -200, 110}, {78, 0, 110}, {79, 200, 110}, {76, -227, -167}};

constexpr NaviButtonDef kActionButtons[] = {
    kCloseButton,
    kNextButton,
    kBackButton,
    kHomeButton,
    kOkButton,
    choiceAt(82, 83, -200, 0),  // new action list
    choiceAt(80, 81, 0, 0),     // open an action-list file
    choiceAt(84, 85, 200, 0),   // a recent action list
};
constexpr NaviSpriteDef kActionExtras[] = {
    {87, -200, 110}, {86, 0, 110}, {88, 200, 110}, {89, -227, -167}};

// OK takes row 1 here, so this page has no second face and its choices start at 4. They run
// clockwise from the top left, not line by line.
constexpr NaviButtonDef kPrintButtons[] = {
    kCloseButton,
    kOkButton,
    kBackButton,
    kHomeButton,
    choiceAt(138, 139, -232, -60),
    choiceAt(138, 139, 5, -60),
    choiceAt(138, 139, 5, -30),
    choiceAt(138, 139, -232, -30),
};
// The panel and the title, then the explanations of choices 4 to 7.
constexpr NaviSpriteDef kPrintExtras[] = {{132, 0, -85}, {133, -227, -167}, {136, 0, 85},
                                          {134, 0, 85},  {135, 0, 85},      {137, 0, 85}};
// The extra sprite that explains each print choice (4 to 7).
constexpr int kPrintExplanation[4] = {2, 3, 4, 5};

// Takes the counts from the array types, so a new row is counted by itself; first and last must
// still be adjusted by hand.
template <size_t B, size_t E>
constexpr NaviLayout layoutOf(const NaviButtonDef (&b)[B], const NaviSpriteDef (&e)[E], int first,
                              int last) {
    return {b, (int)B, e, (int)E, first, last};
}

constexpr NaviLayout kStartLayout = layoutOf(kStartButtons, kStartExtras, 3, 5);
constexpr NaviLayout kPatchLayout = layoutOf(kPatchButtons, kPatchExtras, 5, 7);
constexpr NaviLayout kActionLayout = layoutOf(kActionButtons, kActionExtras, 5, 7);
constexpr NaviLayout kPrintLayout = layoutOf(kPrintButtons, kPrintExtras, 4, 7);

// Valid for the patch and action tables only: row 4 is a choice on the start and print pages.
const int kSecondProceed = 4;

}  // namespace

// --- The page pattern --------------------------------------------------------------------

void CwemFrNaviPage::build() {
    CwemSprite* plate = wemSpriteNew(kPicNaviPlate);
    if (!plate) return;
    sprite = plate;
    wemSpriteSetPos(sprite, kNaviPlateX, kNaviPlateY);
    const NaviLayout& l = layout();
    // Widgets are made on the first build alone; making them again would add a second set behind
    // the first and shift the indices.
    if (widgetCount == 0) {
        for (int i = 0; i < l.buttonCount && i < kNaviMaxWidgets; ++i) {
            const NaviButtonDef& b = l.buttons[i];
            CwemUIButton* w = new CwemUIButton();
            w->createFromTextures(b.pictures, b.count);
            addWidget(w);
            w->setParamId(0);
            w->flags &= ~kWidgetNotify;
            // The row number is what runFlow receives on release, and cells[i] below uses the same
            // number.
            w->commandId = i;
        }
    }
    if (extraCount == 0) {
        // The count grows even when no sprite came back, so extras[i] still matches table row i.
        // Later loops skip the null entries.
        for (int i = 0; i < l.extraCount && i < kNaviMaxExtras; ++i)
            extras[extraCount++] = wemSpriteNew(l.extras[i].picture);
    }
    // A second build keeps the widgets and sprites and hangs them on the new plate.
    for (int i = 0; i < widgetCount; ++i) {
        CwemUIObjBase* w = widgets[i];
        w->bindCell(&cells[i]);
        // A widget past the layout's rows has no table position and is left where it is.
        if (w->sprite && i < l.buttonCount) {
            w->sprite->parent = sprite;
            wemSpriteSetPos(w->sprite, l.buttons[i].x, l.buttons[i].y);
        }
    }
    for (int i = 0; i < extraCount && i < l.extraCount; ++i) {
        if (!extras[i]) continue;
        extras[i]->parent = sprite;
        wemSpriteSetPos(extras[i], l.extras[i].x, l.extras[i].y);
    }
    flags |= kFrameRedraw | kFrameKeepBackground | kFrameFixedV | kFrameFixedH;
}

// Also runs through release(). It clears state but keeps widgets and sprites; the buttons' faces
// follow at the next update().
void CwemFrNaviPage::init() {
    pageFlags = 0;
    choice = 0;
    memset(cells, 0, sizeof cells);
}

// Clears the whole choice range before lighting one cell, so the former choice cannot stay lit.
// With choice 5 on the start page, cells 3 to 5 become 0, 0, 1. Choice 0 lies below each range in
// this file and lights nothing.
void CwemFrNaviPage::clearChoiceCells() {
    const NaviLayout& l = layout();
    for (int i = l.firstChoice; i <= l.lastChoice && i < widgetCount; ++i) {
        cells[i] = 0;
        widgets[i]->lastValue = 0;
    }
    if (isChoice(choice)) cells[choice] = 1;
}

// The cells must be written before refresh(), because the buttons are bound to them.
void CwemFrNaviPage::update() {
    clearChoiceCells();
    for (int i = 0; i < widgetCount; ++i) widgets[i]->refresh();
    applyVisibility();
}

// The widgetCount bound makes this false until the buttons exist, even for an id inside the range.
int CwemFrNaviPage::isChoice(int command) const {
    const NaviLayout& l = layout();
    return command >= l.firstChoice && command <= l.lastChoice && command < widgetCount;
}

void CwemFrNaviPage::setWidgetVisible(int i, int visible) {
    CwemUIObjBase* w = widget(i);
    if (w && w->sprite) w->sprite->visible = visible ? 1 : 0;
}

int CwemFrNaviPage::widgetVisible(int i) const {
    CwemUIObjBase* w = widget(i);
    return w && w->sprite && wemSpriteVisible(w->sprite);
}

int CwemFrNaviPage::handleInput(InputState in) {
    // Hidden buttons take presses too: the proceed button stays where its face was.
    int used = 0;
    for (int i = 0; i < widgetCount; ++i)
        if (widgets[i]->handleInput(in) == 1) used = 1;
    return used;
}

// The extras go first, so that the buttons are drawn over the print page's panel.
void CwemFrNaviPage::drawChildren() {
    for (int i = 0; i < extraCount; ++i)
        if (extras[i] && extras[i]->visible == 1 && wemSpriteVisible(extras[i]))
            wemSpriteDraw(extras[i]);
    for (int i = 0; i < widgetCount; ++i) widgets[i]->draw();
}

// --- Start page --------------------------------------------------------------------------

const NaviLayout& CwemFrNavigator::layout() const { return kStartLayout; }

// Repeats the base steps because the box's cell has to be set before the refresh. Cell 2 is
// outside choices 3 to 5, so clearChoiceCells() leaves it alone.
void CwemFrNavigator::update() {
    clearChoiceCells();
    // The box reads "do not show again": ticked while the setting is anything but 1.
    cells[kNaviStartBox] = userSettings.navigatorAtStart != 1 ? 1 : 0;
    for (int i = 0; i < widgetCount; ++i) widgets[i]->refresh();
    applyVisibility();
}

void CwemFrNavigator::applyVisibility() { setWidgetVisible(kNaviProceed, choice != 0); }

// --- Patch and action pages --------------------------------------------------------------

const NaviLayout& CwemFrNaviPatch::layout() const { return kPatchLayout; }
const NaviLayout& CwemFrNaviAction::layout() const { return kActionLayout; }

// Choice 0 hides both faces, 5 shows OK, 6 and 7 show NEXT. Command 4 does nothing in runFlow: a
// press on OK works through the hidden button 1 on the same spot.
void CwemFrNaviChoice3::applyVisibility() {
    // The first choice finishes on this page: "OK" in place of "NEXT".
    const int finishes = choice == 5;
    setWidgetVisible(kNaviProceed, !finishes && choice != 0);
    setWidgetVisible(kSecondProceed, finishes);
}

// --- Print page --------------------------------------------------------------------------

const NaviLayout& CwemFrNaviPrint::layout() const { return kPrintLayout; }

// The base call zeroes choice, so the first print choice has to be set after it.
void CwemFrNaviPrint::init() {
    CwemFrNaviPage::init();
    choice = kPrintFirstChoice;
}

void CwemFrNaviPrint::applyVisibility() {
    // The four explanations share one position, so exactly one may be visible: choice 6 maps to
    // extras[4] and hides 2, 3 and 5.
    for (int c = 4; c <= 7; ++c) {
        CwemSprite* s = extras[kPrintExplanation[c - 4]];
        if (s) s->visible = c == choice ? 1 : 0;
    }
}

// --- Shade -------------------------------------------------------------------------------

void CwemFrNaviShadow::build() {
    CwemSprite* plate = wemSpriteNew(kPicNaviShade);
    if (!plate) return;
    sprite = plate;
    sprite->width = 640;
    sprite->height = 480;
    // Five units right and down of the plate's centre, which lets the shade show past two of its
    // edges.
    wemSpriteSetPos(sprite, kNaviPlateX + 5, kNaviPlateY + 5);
    flags |= kFrameRedraw | kFrameKeepBackground | kFrameFixedV | kFrameFixedH;
}
