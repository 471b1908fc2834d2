// The navigator: seven page frames that lead a new user to the first steps, shown by the
// navigator screen in its own window and by the synthesizer screen's navigator mode.
// Both run one page flow on a released page button; they differ in how they close and
// in what they ask of the synthesizer screen.
#pragma once

#include "single_screens.h"

class CwemFrNaviPage;
class CwemFrNaviPatSel;
class CwemFrNaviActSel;

enum : int {
    kNaviPageStart = 0,
    kNaviPagePatch = 1,
    kNaviPagePatSel = 2,
    kNaviPageAction = 3,
    kNaviPageActSel = 4,
    kNaviPagePrint = 5,
    kNaviPageShade = 6,
    kNaviPages = 7,
};
// Frame kind of the start page in the synthesizer screen; the others follow in order.
const int kNaviSynthFirstKind = 31;

// Close the navigator window once the queued action-list load has ended without error.
const unsigned kNaviCloseAfterLoad = 0x80;

// What the navigator asks of the synthesizer screen through its pending action.
enum : int {
    kSynthNewPatch = 5,
    kSynthPresetBank = 6,
    kSynthUserBank = 7,
    kSynthCheckConnection = 8,
    kSynthActionListOpened = 9,
    kSynthNaviFilesChanged = 10,
    kSynthNaviClosed = 11,
    kSynthFirstSlot = 12,  // 12 to 75: patch slot 0 to 63
};

// A new page frame of the given page, or null.
CwemFrame* naviNewPage(int page);
// Hides the page that was shown, shows this one and marks it for redraw.
void naviShowPage(CwemFrame* const pages[kNaviPages], int page, CwemUI* screen);
// The page whose hidden flag is clear, -1 for none.
int naviShownPage(CwemFrame* const pages[kNaviPages]);
// Every page updated and hidden, the start page shown, the patch selection re-read.
void naviResetPages(CwemFrame* const pages[kNaviPages]);

class CwemUINavigator : public CwemUISingle {
public:
    ~CwemUINavigator() override { CwemUINavigator::close(); }
    int open() override;
    void close() override;
    void onEvent(int id, int arg, int ch) override;
    void draw() override;
    void refreshAll() override;
    void onWidgetReleased(CwemUIObjBase* widget) override;

    CwemFrNaviPatSel* patSel() const;
    CwemFrNaviActSel* actSel() const;

    CwemFrame* pages[kNaviPages] = {};

protected:
    int lastPicture() const override { return 201; }
    CwemFrame* newFrame() override { return nullptr; }
};

// The navigator screen's page flow for a released widget.
void naviWidgetReleased(CwemUINavigator* navi, CwemUIObjBase* w);
// The navigator mode's page flow: the synthesizer screen's frames of kinds 31 to 37 in
// page order. Returns the frame kind of the page shown afterwards (31 to 36), which
// becomes the screen's navigator page.
int synthNaviWidgetReleased(CwemUI* synth, CwemFrame* const pages[kNaviPages], CwemUIObjBase* w);

CwemUI* naviScreenNew();
