/*
 * Turns released page buttons into page changes, settings and requests, for the navigator window
 * as well as the synthesizer screen's navigator mode. Both entry points wrap their host in a
 * NaviFlow and call runFlow, which finds the page by the widget's owner, stores a choice, and
 * hands over to that page's step. The window mostly reaches the synthesizer screen through its
 * pendingAction, while the mode pushes commands directly. CwemUINavigator owns the seven frames:
 * open() must build them before events count, and onEvent() takes replies and finishes a close
 * that waited for a load.
 */
#include "navi_screen.h"

#include "alist_commands.h"
#include "app_windows.h"
#include "navi_pages.h"
#include "synth_panels.h"
#include "navi_select.h"
#include "patch_file.h"
#include "synth_screen.h"
#include "user_settings.h"

#include "param_model.h"
#include "queues.h"
#include "wem_widget.h"

namespace {

// Commands the pages push.
const int kCommandNewPatch = 6;
const int kCommandPresetBank = 3;
const int kCommandUserBank = 4;
const int kCommandShowActionList = 10;
// The slot is added to this, so slots 0 to 63 give commands 48 to 111.
const int kCommandFirstPatch = 48;
// Pushed by the window's flow; the mode uses kCommandShowActionList for the same moment.
const int kCommandActionListWindow = 259;
// The bank commands that go with a patch choice, by bank button.
constexpr int kBankCommand[3] = {250, 251, 252};

// The navigator mode has no window to close: it leaves the mode.
const int kViewNavigatorMode = 4;

CwemUI* synthScreen() { return appWindows.synth.screen; }

// The request is a single number, so a later one replaces one not yet taken. Without a synthesizer
// screen it is dropped.
void askSynth(int action) {
    if (CwemUI* synth = synthScreen()) synth->pendingAction = action;
}

// Where the flow runs: the navigator window, or the synthesizer screen's navigator mode.
struct NaviFlow {
    // The screen that hosts the pages: in the mode this is the synthesizer screen itself, which is
    // why it can be passed to the synthMenu calls.
    CwemUI* screen;
    CwemFrame* const* pages;
    bool synthMode;
    unsigned* screenFlags;  // the navigator screen's flags; null in the mode
};

// Not for the shade: that frame derives from CwemFrame directly and has no choice or cells.
// runFlow leaves before it could get here with one.
CwemFrNaviPage* page(const NaviFlow& f, int p) { return static_cast<CwemFrNaviPage*>(f.pages[p]); }

// In the window this only places a request; the window is still open when it returns.
void closeNavigator(const NaviFlow& f) {
    if (f.synthMode) {
        synthSetView(f.screen, kViewNavigatorMode, 0);
        return;
    }
    appRequests.naviCloseRequest = 1;
    askSynth(kSynthNaviClosed);
}

void show(const NaviFlow& f, int p) { naviShowPage(f.pages, p, f.screen); }

// update() moves the light to the new choice and swaps the proceed face, and the flag gets the
// page repainted.
void remember(const NaviFlow& f, int p, int c) {
    CwemFrNaviPage* pg = page(f, p);
    pg->choice = c;
    pg->update();
    pg->flags |= kFrameRedraw;
}

// An action list was made or opened from the mode: the synthesizer screen shows it.
void synthShowsActionList(const NaviFlow& f) {
    // For the mode only, since f.screen is handed on as the synthesizer screen.
    screenPushCommand(kCommandShowActionList, 1);
    synthMarkActionListOpen(f.screen);
    closeNavigator(f);
}

void proceedStart(const NaviFlow& f) {
    // Only a choice leads on: the hidden proceed button takes presses with none.
    switch (page(f, kNaviPageStart)->choice) {
    case 3: show(f, kNaviPagePatch); break;
    case 4: show(f, kNaviPageAction); break;
    case 5: show(f, kNaviPagePrint); break;
    default: break;
    }
}

// Choices 5 to 7 are the rows of kPatchButtons. New and open finish here, the third leads to patch
// select.
void proceedPatch(const NaviFlow& f) {
    switch (page(f, kNaviPagePatch)->choice) {
    case 5:
        if (f.synthMode) {
            screenPushCommand(kCommandNewPatch, 0);
            closeNavigator(f);
        } else {
            // The synthesizer screen initializes the patch and closes this window.
            askSynth(kSynthNewPatch);
        }
        break;
    case 6:
        // A result other than 0, such as a cancelled dialog, keeps the page up for another try.
        if (appOpenSettingFile() == 0) closeNavigator(f);
        break;
    case 7: show(f, kNaviPagePatSel); break;
    default: break;
    }
}

// Making a list ends the flow at once. Opening one in the window leaves it up until onEvent() sees
// the load finished, so a failed load returns the user to the page.
void proceedAction(const NaviFlow& f) {
    switch (page(f, kNaviPageAction)->choice) {
    case 5:
        if (appNewActionList(2) != 0) break;
        if (f.synthMode) {
            synthShowsActionList(f);
        } else {
            screenPushCommand(kCommandActionListWindow, 1);
            closeNavigator(f);
        }
        break;
    case 6:
        if (appOpenActionList() != 0) break;
        if (f.synthMode) {
            synthShowsActionList(f);
        } else {
            screenPushCommand(kCommandActionListWindow, 1);
            askSynth(kSynthActionListOpened);
            *f.screenFlags |= kNaviCloseAfterLoad;
        }
        break;
    case 7:
        show(f, kNaviPageActSel);
        // The recent files may have changed since the page was last shown, so its names have to be
        // read again.
        static_cast<CwemFrNaviActSel*>(f.pages[kNaviPageActSel])->namesStale = 1;
        break;
    default: break;
    }
}

void proceedActSel(const NaviFlow& f) {
    CwemFrNaviActSel* pg = static_cast<CwemFrNaviActSel*>(f.pages[kNaviPageActSel]);
    // Choice 0 means no line is chosen and gives a negative k, which stops here; the hidden
    // proceed button can still bring us this far.
    const int k = pg->choice - kNaviFirstLine;
    if (k < 0 || k >= kNaviRecentLines) return;
    // The list may have shrunk since the choice: a line with no path loads nothing.
    LPCWSTR path = userSettings.recentFiles[k];
    if (k >= pg->recentCount || !path[0]) {
        // Forgetting the choice and updating unlights the line, so the same dead entry is not
        // tried again.
        pg->choice = 0;
        pg->update();
        pg->flags |= kFrameRedraw;
        return;
    }
    appQueueActionListLoad(path);
    if (f.synthMode) {
        synthShowsActionList(f);
        return;
    }
    // The window stays open with the flag below set, and onEvent() closes it once the load ends
    // with result 0.
    screenPushCommand(kCommandActionListWindow, 1);
    *f.screenFlags |= kNaviCloseAfterLoad;
}

// This page applies each press at once instead of waiting for proceed. Bank, row and column are
// kept apart, and slot() joins them: C (row 9) with 5 (column 19) is 2 * 8 + 4 = 20. The proceed
// button therefore has nothing left to send and just closes.
void patSelFlow(const NaviFlow& f, int c) {
    CwemFrNaviPatSel* pg = static_cast<CwemFrNaviPatSel*>(f.pages[kNaviPagePatSel]);
    if (c == kNaviBankPreset || c == kNaviBankUser) {
        if (f.synthMode) {
            synthMenuSetBank(f.screen, c == kNaviBankPreset ? 0 : 1, 0);
            pg->bank = c;
            screenPushCommand(c == kNaviBankPreset ? kCommandPresetBank : kCommandUserBank, 0);
        } else {
            pg->bank = c;
            askSynth(c == kNaviBankPreset ? kSynthPresetBank : kSynthUserBank);
        }
    } else if (c == kNaviBankUsb) {
        // The USB bank lights once the instrument has answered the check.
        if (f.synthMode) {
            synthMenuStartConnectionCheck(f.screen);
        } else {
            askSynth(kSynthCheckConnection);
            // naviPatSelTakeAnswer() changes the bank only while this mark is set; pg->bank keeps
            // its old value until then.
            pg->pageFlags |= kNaviWaitingAnswer;
        }
    } else if (c >= kNaviFirstRow && c <= kNaviLastColumn) {
        // A letter replaces the row and a number the column. The other half stays, so the pair
        // still names a slot.
        if (c < kNaviFirstColumn)
            pg->row = c;
        else
            pg->column = c;
        if (f.synthMode) {
            // The bank command goes out ahead of the slot. For C5 in the preset bank that is 250,
            // then 48 + 20 = 68.
            screenPushCommand(kBankCommand[pg->bank - kNaviBankPreset], 1);
            screenPushCommand(kCommandFirstPatch + pg->slot(), 0);
        } else {
            askSynth(kSynthFirstSlot + pg->slot());
        }
    } else {
        switch (c) {
        case kNaviProceed:
        case kNaviClose: closeNavigator(f); break;
        case kNaviBack: show(f, kNaviPagePatch); break;
        case kNaviHome: show(f, kNaviPageStart); break;
        default: break;
        }
        // Leaves without the update below, since these commands change nothing on this page and
        // may have hidden it.
        return;
    }
    pg->update();
    pg->flags |= kFrameRedraw;
}

// Common to both hosts. Clearing changed makes one release count once, and a widget whose owner is
// not among the pages is ignored.
void runFlow(const NaviFlow& f, CwemUIObjBase* w) {
    if (!w || !w->owner || !w->changed) return;
    w->changed = 0;
    int p = -1;
    for (int i = 0; i < kNaviPages; ++i)
        if (f.pages[i] == w->owner) p = i;
    if (p < 0 || p == kNaviPageShade) return;
    const int c = w->commandId;
    CwemFrNaviPage* pg = page(f, p);
    // A double click on a choice proceeds at once.
    const bool chosen = pg->isChoice(c) && p != kNaviPagePatSel;
    // On a double click both flags hold: the choice is stored first and the proceed step then
    // reads it in the same call.
    const bool proceed = c == kNaviProceed || (chosen && (w->flags & kWidgetDoubleClick));
    if (chosen) remember(f, p, c);
    switch (p) {
    case kNaviPageStart:
        // The box holds the opposite of the setting: unticked (0) stores 1, ticked stores 0.
        if (proceed)
            proceedStart(f);
        else if (c == kNaviStartBox)
            userSettings.navigatorAtStart = w->getValue() == 0 ? 1 : 0;
        else if (c == kNaviClose)
            closeNavigator(f);
        break;
    case kNaviPagePatch:
    case kNaviPageAction:
        if (proceed)
            p == kNaviPagePatch ? proceedPatch(f) : proceedAction(f);
        else if (c == kNaviBack || c == kNaviHome)
            show(f, kNaviPageStart);
        else if (c == kNaviClose)
            closeNavigator(f);
        break;
    case kNaviPagePatSel: patSelFlow(f, c); break;
    // Back goes one level up to the action page, home to the start page.
    case kNaviPageActSel:
        if (proceed)
            proceedActSel(f);
        else if (c == kNaviBack)
            show(f, kNaviPageAction);
        else if (c == kNaviHome)
            show(f, kNaviPageStart);
        else if (c == kNaviClose)
            closeNavigator(f);
        break;
    case kNaviPagePrint:
        // The print choices only switch the explanation, so proceeding, also by double click,
        // simply closes.
        if (proceed || c == kNaviClose)
            closeNavigator(f);
        else if (c == kNaviBack || c == kNaviHome)
            show(f, kNaviPageStart);
        break;
    default: break;
    }
}

}  // namespace

// --- Pages -------------------------------------------------------------------------------

CwemFrame* naviNewPage(int p) {
    switch (p) {
    case kNaviPageStart: return new CwemFrNavigator();
    case kNaviPagePatch: return new CwemFrNaviPatch();
    case kNaviPagePatSel: return new CwemFrNaviPatSel();
    case kNaviPageAction: return new CwemFrNaviAction();
    case kNaviPageActSel: return new CwemFrNaviActSel();
    case kNaviPagePrint: return new CwemFrNaviPrint();
    case kNaviPageShade: return new CwemFrNaviShadow();
    default: return nullptr;
    }
}

// Goes by the hidden flag alone and takes the lowest page that has it clear.
int naviShownPage(CwemFrame* const pages[kNaviPages]) {
    // The shade is never the page: it lies under whichever is shown.
    for (int i = 0; i < kNaviPageShade; ++i)
        if (pages[i] && !(pages[i]->flags & kFrameHidden)) return i;
    return -1;
}

// Invalid or absent pages are refused before anything is hidden, so a bad call leaves the old page
// up. Hiding comes before showing: when p is already the shown page, its flag is set and then
// cleared, which ends as a plain redraw.
void naviShowPage(CwemFrame* const pages[kNaviPages], int p, CwemUI* screen) {
    if (p < 0 || p >= kNaviPages || !pages[p]) return;
    const int shown = naviShownPage(pages);
    if (shown >= 0) pages[shown]->flags |= kFrameHidden;
    pages[p]->flags &= ~kFrameHidden;
    pages[p]->flags |= kFrameRedraw;
    if (screen) screen->inputUsed = 1;
}

// Hides the shade along with the rest; only the start page is brought back. The patch selection is
// read after the general update, so that page needs a second update() to light it.
void naviResetPages(CwemFrame* const pages[kNaviPages]) {
    for (int i = 0; i < kNaviPages; ++i) {
        if (!pages[i]) continue;
        pages[i]->update();
        pages[i]->flags |= kFrameHidden;
    }
    if (pages[kNaviPageStart]) {
        pages[kNaviPageStart]->flags &= ~kFrameHidden;
        pages[kNaviPageStart]->flags |= kFrameRedraw;
    }
    if (auto* sel = static_cast<CwemFrNaviPatSel*>(pages[kNaviPagePatSel])) {
        naviPatSelReadSelection(sel);
        sel->update();
    }
}

// --- The navigator screen ----------------------------------------------------------------

CwemFrNaviPatSel* CwemUINavigator::patSel() const {
    return static_cast<CwemFrNaviPatSel*>(pages[kNaviPagePatSel]);
}
CwemFrNaviActSel* CwemUINavigator::actSel() const {
    return static_cast<CwemFrNaviActSel*>(pages[kNaviPageActSel]);
}

// A second call returns 1 without touching anything, and failed pools return 0 before any page is
// made.
int CwemUINavigator::open() {
    if (built) return 1;
    if (!openPools()) return 0;
    // The page builders ask for sprites without naming a pool, so this screen's pools must be
    // current while they run.
    WemCurrentScope scope(texMng, spriteMng, objMng);
    for (int i = 0; i < kNaviPages; ++i) {
        if (!pages[i]) pages[i] = naviNewPage(i);
        pages[i]->kind = i;
        pages[i]->screenInput = &input;
        pages[i]->build();
        pages[i]->flags |= kFrameHidden;
    }
    naviResetPages(pages);
    flags |= kScreenPresent | kScreenClearAll | kScreenPressWaits | kScreenPlace;
    // Set last, because draw(), refreshAll() and onEvent() take it to mean that all seven page
    // pointers are set.
    built = 1;
    return 1;
}

// The objects are cleared and the pages deleted while the pools still exist; the pools are
// released after that. The destructor calls this again, so the pointers are set to null.
void CwemUINavigator::close() {
    {
        WemCurrentScope scope(texMng, spriteMng, objMng);
        if (objMng) wemObjClear();
        for (CwemFrame*& p : pages) {
            delete p;
            p = nullptr;
        }
    }
    wemPoolsRelease({texMng, spriteMng, objMng});
    built = 0;
}

void CwemUINavigator::draw() {
    if (drawPending != 1 || !built) return;
    WemCurrentScope scope(texMng, spriteMng, objMng);
    wemSetDrawState();
    if (flags & kScreenClearAll) {
        setViewport();
        // onEvent() leaves this flag up so that a full repaint lasts until a draw has really
        // happened.
        flags &= ~kScreenClearAll;
    }
    for (CwemFrame* p : pages)
        if (p) p->draw();
}

// Hidden pages are updated too, so they are current when shown later.
void CwemUINavigator::refreshAll() {
    if (!built) return;
    WemCurrentScope scope(texMng, spriteMng, objMng);
    for (CwemFrame* p : pages) {
        p->update();
        p->flags |= kFrameRedraw;
    }
    flags |= kScreenPresent;
}

// Takes pending replies first, then the load's end, then input, and the closing step last. The
// order lets a reply change the pages before the event is handed to their buttons.
void CwemUINavigator::onEvent(int id, int arg, int ch) {
    if (!built) return;
    WemCurrentScope scope(texMng, spriteMng, objMng);
    const InputState in = eventMachine(id, arg, ch);
    // The same number serves both ways: patSelFlow sends it to the synthesizer screen as a
    // request, and here it comes back as the answer.
    if (pendingAction == kSynthCheckConnection) {
        naviPatSelTakeAnswer(patSel());
        patSel()->update();
        flags |= kScreenPresent | kScreenClearAll;
    } else if (pendingAction == kSynthNaviFilesChanged) {
        actSel()->flags |= kFrameRedraw;
        actSel()->namesStale = 1;
        naviPatSelReadSelection(patSel());
        patSel()->update();
        flags |= kScreenPresent | kScreenClearAll;
    }
    if (pendingAction != -1) {
        flags |= kScreenPresent;
        // Cleared for unknown numbers as well, so a reply is handled once.
        pendingAction = -1;
    }
    if ((flags & kNaviCloseAfterLoad) && appActionListLoad.loadFinished) {
        if (appActionListLoad.loadResult == 0) {
            appRequests.naviCloseRequest = 1;
            askSynth(kSynthNaviClosed);
        }
        // Dropped on failure too; otherwise a later, unrelated load could close the window.
        flags &= ~kNaviCloseAfterLoad;
    }
    if (wemObjDispatch(in) == 1) flags |= kScreenPresent;
    // Runs on the first event after open() and then switches itself off, as does the placing
    // below.
    if (flags & kScreenPressWaits) {
        for (CwemFrame* p : pages)
            if (p->offerInput(in) == 1) flags |= kScreenPresent;
        flags &= ~kScreenPressWaits;
    }
    if (flags & kScreenPlace) {
        for (CwemFrame* p : pages) p->place(input);
        flags &= ~kScreenPlace;
    }
    // A full clear wipes every plate, so each page has to be marked for drawing again.
    if (flags & kScreenClearAll)
        for (CwemFrame* p : pages) p->flags |= kFrameRedraw;
    closingStep(id);
}

void CwemUINavigator::onWidgetReleased(CwemUIObjBase* w) { naviWidgetReleased(this, w); }

void naviWidgetReleased(CwemUINavigator* navi, CwemUIObjBase* w) {
    if (!navi) return;
    const int before = naviShownPage(navi->pages);
    // The flags pointer must be set here: the window's branches write kNaviCloseAfterLoad through
    // it.
    runFlow({navi, navi->pages, false, &navi->flags}, w);
    // A page change repaints the window: the plates lie on one another.
    if (naviShownPage(navi->pages) != before) navi->flags |= kScreenPresent | kScreenClearAll;
}

// The null flags pointer is sound because the mode's branches never use it. With the patch page
// shown the result is 31 + 1 = 32; with no page shown, or no pages at all, it is 31.
int synthNaviWidgetReleased(CwemUI* synth, CwemFrame* const pages[kNaviPages], CwemUIObjBase* w) {
    if (pages) runFlow({synth, pages, true, nullptr}, w);
    const int shown = pages ? naviShownPage(pages) : -1;
    return kNaviSynthFirstKind + (shown < 0 ? 0 : shown);
}

// The object comes back unbuilt; open() makes the pages.
CwemUI* naviScreenNew() { return new CwemUINavigator(); }
