// The window loops: each window's open, close and per-pass loop, and the request flags
// through which the rest of the program drives them.
#include "app_windows.h"

#include "alist_commands.h"
#include "alist_file.h"
#include "alist_list.h"
#include "alist_recorder.h"
#include "alist_replay.h"
#include "alist_screen.h"
#include "alist_text.h"
#include "app_connect.h"
#include "app_dispatch.h"
#include "app_main.h"
#include "blk_block.h"
#include "link_glue.h"
#include "navi_screen.h"
#include "patch_file.h"
#include "single_screens.h"
#include "synth_screen.h"
#include "user_settings.h"

#include "lang_strings.h"
#include "mem.h"
#include "os_sound.h"
#include "os_system.h"
#include "os_window.h"
#include "queues.h"
#include "ruk_file.h"
#include "wem_screen.h"

#include <string.h>

#include <algorithm>

namespace {

// The title and system windows share class 0.
enum : int {
    kClassTitle = 0,  // "WindowClass1"
    kClassSynth = 1,
    kClassAlist = 3,
    kClassNavi = 4,
    kClassSetting = 5,
    kClassSystem = 0,
    kMenuSynth = 1,
};

const int kCommandActionListWindow = 10;
const int kStringCannotReadList = 62;
const int kStringCannotOpen = 65;
// The synthesizer screen's action-select navigator page, and the flag that has it
// re-read the file names; the navigator screen's action that does the same.
const int kNaviPageActionSelect = 35;
const unsigned kSynthActionPageStale = 0x200;
const int kNaviFileNamesStale = 10;
const uint64_t kNaviQuietMs = 3000;

// Width and height are the size at creation; the limits after them bound later resizing.
struct WindowShape {
    int width, height, minWidth, minHeight, maxWidth, maxHeight;
    int menuType, classIndex, popup;
};

// The fixed-size windows use their initial size as the minimum and allow 10 more in width and 30
// more in height: 493 by 312 gives a maximum of 503 by 342.
constexpr WindowShape kTitleShape = {493, 312, 493, 312, 503, 342, 0, kClassTitle, 1};
constexpr WindowShape kNaviShape = {640, 480, 640, 480, 650, 510, 0, kClassNavi, 1};
constexpr WindowShape kLoadingShape = {256, 128, 256, 128, 266, 158, 0, kClassNavi, 1};
constexpr WindowShape kSettingShape = {267, 122, 267, 122, 277, 152, 0, kClassSetting, 0};
constexpr WindowShape kSystemShape = {350, 220, 350, 220, 360, 250, 0, kClassSystem, 0};

enum class Placement { ScreenCentre, RightOfSynth, CentredOnSynth, NearSynthEdge };

// Clearing paintPending lets the next OS paint through; appOnSystemEvent drops paints while it is
// set.
void presentEmpty(AppWindowSlot& s) {
    s.win->window->swapBuffers();
    s.win->paintPending = 0;
}

void sizeScreenToClient(AppWindowSlot& s) {
    if (!s.screen) return;
    s.screen->width = s.win->clientW;
    s.screen->height = s.win->clientH;
}

// Creates what is missing of the screen and shows its first frame.
void openScreen(AppWindowSlot& s, CwemUI* (*newScreen)()) {
    // Does nothing when the screen exists or the window is missing, so callers may repeat it. The
    // window's context is made current and the size is set before open(), so the screen builds
    // itself in the right context at the right size.
    if (s.screen || !s.win) return;
    s.screen = newScreen();
    if (!s.screen) return;
    s.win->window->makeCurrent();
    sizeScreenToClient(s);
    s.screen->open();
    s.screen->onEvent(kWinEvPaint, 1, 0);
    s.screen->draw();
    presentEmpty(s);
}

void openWindow(AppWindowSlot& s, LPCWSTR title, const WindowShape& shape, Placement placement,
                CwemUI* (*newScreen)()) {
    // Queue, window and screen are each created only when missing, so calling this for an open
    // window changes nothing. If the window cannot be made, the queue stays in the slot and is
    // used by the next attempt.
    if (!s.queue) s.queue = (EvQue*)memCalloc(sizeof(EvQue), "EvQue");
    if (!s.win && appSystem) {
        int screenW = 0, screenH = 0;
        appSystem->getScreenSize(&screenW, &screenH);
        int x = 0, y = 0;
        switch (placement) {
        case Placement::ScreenCentre:
            // Centres the window: 493 wide on a screen of 1920 gives x = 1427 / 2 = 713.
            x = (screenW - shape.width) / 2;
            y = (screenH - shape.height) / 2;
            break;
        case Placement::RightOfSynth: appPlaceRightOfSynth(&x, &y); break;
        case Placement::CentredOnSynth:
            appPlaceCentredOnSynth(shape.width, shape.height, screenW, screenH, &x, &y);
            break;
        case Placement::NearSynthEdge:
            appPlaceNearSynthEdge(shape.width, shape.height, screenW, screenH, &x, &y);
            break;
        }
        s.win = appCreateWindow(title, shape.height, x, y, shape.width, shape.minWidth,
                                shape.minHeight, shape.maxWidth, shape.maxHeight,
                                kContextDisplayList, shape.menuType, shape.classIndex, shape.popup);
        if (!s.win) return;
        s.openedMs = appGetTicks();
        presentEmpty(s);
    }
    openScreen(s, newScreen);
}

// The screen is closed while its window still exists, then the queue and the window go. Clearing
// the whole slot last is what makes the loops and the open functions see the window as gone. No
// reference into the slot's old screen or queue may be used afterwards.
void closeWindow(AppWindowSlot& s) {
    if (s.screen) {
        s.screen->close();
        delete s.screen;
    }
    if (s.queue) memFree(s.queue);
    appDestroyWindow(s.win);
    s = {};
}

// Hands one event to the window's screen; without a screen a paint shows the empty
// window.
void feedScreen(AppWindowSlot& s, uint16_t id, uint16_t arg, uint8_t ch) {
    if (!s.screen) {
        if (id == kWinEvPaint) presentEmpty(s);
        return;
    }
    // The new size must be in the screen before it gets the resize event, since that is when it
    // can lay itself out again.
    if (id == kWinEvResize) sizeScreenToClient(s);
    s.screen->onEvent(id, arg, ch);
    s.screen->draw();
}

void presentIfAsked(AppWindowSlot& s) {
    if (s.screen && s.screen->drawPending) presentEmpty(s);
}

// Takes the next event: pumps the OS messages first when the queue is empty.
uint16_t nextEvent(AppWindowSlot& s, uint16_t* arg, uint8_t* ch) {
    // Drawing goes to the current context, and another window's loop may have run in between, so
    // it is set before every event.
    s.win->window->makeCurrent();
    if ((!s.queue || s.queue->count == 0) && appSystem) {
        appSystem->pumpMessages(0);
        appSystem->dispatchEvents();
    }
    *arg = 0;
    *ch = 0;
    // Returns 0 when nothing is queued even after pumping. The loops take this as the end of their
    // pass.
    return s.queue ? evQuePop(s.queue, arg, ch) : 0;
}

// The common loop. `closePath` returns false when the window stays open, and the event
// then goes to the screen like any other.
void commonLoop(AppWindowSlot& s, int* closeRequest, bool (*closePath)(), int (*dispatch)(),
                void (*afterFeed)() = nullptr) {
    // One pass handles events until the queue runs dry. The id 0 is tested last, so even a pass
    // without events draws, runs the drain and presents once.
    while (s.win) {
        uint16_t arg;
        uint8_t ch;
        const uint16_t id = nextEvent(s, &arg, &ch);
        // When the close path has run, the slot is empty and the loop must leave at once. When it
        // refuses, the request flag stays set, so it is asked again with the next event.
        if ((id == kWinEvClose || (closeRequest && *closeRequest)) && closePath()) return;
        feedScreen(s, id, arg, ch);
        if (afterFeed) afterFeed();
        if (dispatch) dispatch();
        presentIfAsked(s);
        if (id == 0) return;
    }
}

// Opening happens at once, but closing is left to the window's own loop, which may be in use of
// the slot and knows its close path.
void toggleSystemWindow() {
    if (appWindows.system.win)
        appRequests.systemCloseRequest = 1;
    else
        systemWindowOpen();
}

void toggleSettingWindow() {
    if (appWindows.setting.win)
        appRequests.settingCloseRequest = 1;
    else
        settingWindowOpen();
}

// Stores left, top, right and bottom of the outer frame: an x of 100 and a width of 800 give 100
// and 900. synthWindowOpen subtracts them again. Clearing defaultPlacement makes the next opening
// use this rectangle.
void storeSynthRect() {
    const sWin* w = appWindows.synth.win;
    userSettings.windowRect[0] = w->frameX;
    userSettings.windowRect[1] = w->frameY;
    userSettings.windowRect[2] = w->frameX + w->frameW;
    userSettings.windowRect[3] = w->frameY + w->frameH;
    userSettings.defaultPlacement = 0;
}

void aboutBox(int caption, int text) {
    sWin* over = appDialogParent();
    if (over && over->window) over->window->messageBox(getString(caption), getString(text), 0);
}

void presentSynthWithTitle() {
    AppWindowSlot& s = appWindows.synth;
    // A title request presents the window even when the screen has nothing new to show.
    if ((s.screen && s.screen->drawPending) || appRequests.synthTitleRequest) {
        presentEmpty(s);
        // Presented: the screen draws again only when something changes.
        if (s.screen) s.screen->drawPending = 0;
        WCHAR name[kPathUnits + 4];
        appDocumentTitleText(name, kPathUnits + 4);
        appSetWindowTitle(name, s.win);
        appRequests.synthTitleRequest = 0;
    }
}

// What the synthesizer window does itself with an event; false when the event goes to
// the screen only.
void synthOwnEvent(uint16_t id) {
    // The numbers from 1000 up are the menu events that kMenuRuns in app_events.cpp produces, for
    // example 1022 from menu kind 43. The same event still reaches the screen through synthFeed
    // afterwards.
    switch (id) {
    case kWinEvMove: storeSynthRect(); break;
    case kWinEvResize: storeSynthRect(); break;
    case 1005: appOpenSettingFile(); break;
    case 1006: appSaveSettingFile(); break;
    case 1007: appOpenActionList(); break;
    case 1008: appSaveActionList(0); break;
    case 1009: appExportActionListText(0); break;
    case 1010: appRequests.synthPrintRequest = 1; break;
    // Printing is only requested here. synthWindowLoop and alistWindowLoop carry it out after
    // their pass, when the queued events have been worked off.
    case 1011: appRequests.alistPrintRequest = 1; break;
    case 1012: appRequests.alistPrintTextRequest = 1; break;
    case 1013: shutdownEditor();
    case 1018: appRefreshActionList(); break;
    case 1022: toggleSystemWindow(); break;
    case 1023: toggleSettingWindow(); break;
    case 1025: aboutBox(36, 2); break;
    case 1026: aboutBox(37, 3); break;
    case 1033: aboutBox(46, 5); break;
    case 1034: aboutBox(47, 5); break;
    default: break;
    }
}

// Does not return: it ends in shutdownEditor. The action list is dealt with first and the patch
// after it, each while its window and data still exist.
[[noreturn]] void synthClosePath() {
    appRequests.synthCloseRequest = 0;
    if (alistCurrentDoc) appNewActionList(1);
    if (patchModified) {
        // Room for two language strings, the document title and the quotes; a longer string table
        // entry would need this size raised as well.
        WCHAR text[3 * 128 + kPathUnits + 4];
        swprintf(text, sizeof text / sizeof text[0], TEXT("%ls\"%ls\"%ls"), getString(59),
                 documentTitle, getString(61));
        // An answer of 2 saves the patch; any other goes straight on to the shutdown.
        if (appWindowMessageBox(appDialogParent(), text, 1) == 2) appSaveSettingFile();
    }
    shutdownEditor();
}

// The resize event goes before the paint, so the screen lays itself out for its new size before it
// is painted.
void synthRefreshScreen(CwemUI* screen) {
    screen->refreshAll();
    screen->onEvent(kWinEvResize, 1, 0);
    screen->onEvent(kWinEvPaint, 1, 0);
    screen->draw();
}

void synthPrint() {
    AppWindowSlot& s = appWindows.synth;
    // Cleared first, so one request prints once.
    appRequests.synthPrintRequest = 0;
    CosWinI* w = s.win->window;
    w->makeCurrent();
    // The window is drawn at the fixed design size for the print, so the printed page does not
    // depend on how large the user has made the window.
    w->setFixedViewSize(kDesignWidth, kDesignHeight);
    if (s.screen) {
        s.screen->width = kDesignWidth;
        s.screen->height = kDesignHeight;
        synthRefreshScreen(s.screen);
    }
    w->swapBuffers();
    w->printWindow();
    // 0 by 0 ends the fixed size. The screen then takes the client size again and is redrawn,
    // otherwise the window would go on showing the layout made for printing.
    w->setFixedViewSize(0, 0);
    if (s.screen) {
        sizeScreenToClient(s);
        synthRefreshScreen(s.screen);
    }
    w->swapBuffers();
}

// The synthesizer window's handling of one event, after its own commands.
void synthFeed(uint16_t id, uint16_t arg, uint8_t ch) {
    AppWindowSlot& s = appWindows.synth;
    appConnectStep();
    // While the comment dialog is open the screen gets no events, unless a title change is
    // waiting. The commands and parameters below are handled in both cases.
    if (!appComment.commentBusy || appRequests.synthTitleRequest) {
        // The requested refresh comes before the event itself, so the event meets a screen that
        // shows the current values.
        if (s.screen && appRequests.synthRefreshRequest) {
            s.screen->refreshAll();
            s.screen->onEvent(kWinEvPaint, 1, 0);
        }
        appRequests.synthRefreshRequest = 0;
        if (appRequests.synthReloadRequest) {
            if (s.screen) s.screen->flags |= 0x400;
            appRequests.synthReloadRequest = 0;
        }
        if (s.screen) {
            if (id == kWinEvResize) sizeScreenToClient(s);
            s.screen->onEvent(id, arg, ch);
        } else if (id == kWinEvPaint) {
            presentEmpty(s);
        }
        if (appConnect.dumpNeedsRecheck) {
            appConnect.dumpNeedsRecheck = 0;
            // Missing data is asked for again only while the transfer is still running; the
            // recheck mark has been used up either way.
            if (appFlags & kAppBulkTransfer) requestMissingData();
        }
    }
    // Each reports 0 when it found work.
    const int commands = appDispatchCommands();
    const int drained = synthDrainParams();
    if (commands == 0 || drained == 0) {
        if (s.screen) s.screen->draw();
        presentSynthWithTitle();
    }
}

}  // namespace

// Like openWindow, but with a position and size from the user settings, the main menu, and limits
// that follow the screen.
void synthWindowOpen() {
    AppWindowSlot& s = appWindows.synth;
    if (!s.queue) s.queue = (EvQue*)memCalloc(sizeof(EvQue), "EvQue");
    if (!s.win && appSystem) {
        int screenW = 0, screenH = 0;
        appSystem->getScreenSize(&screenW, &screenH);
        // The window is never larger than the design size nor than the screen: on a screen
        // narrower than kDesignWidth the screen's width is the limit.
        const int maxW = std::min(screenW, kDesignWidth), maxH = std::min(screenH, kDesignHeight);
        int x, y, w, h;
        if (userSettings.defaultPlacement) {
            w = maxW;
            h = maxH;
            x = (screenW - w) / 2;
            y = (screenH - h) / 2;
        } else {
            // The saved rectangle holds right and bottom edges, so width and height are
            // differences.
            x = userSettings.windowRect[0];
            y = userSettings.windowRect[1];
            w = userSettings.windowRect[2] - x;
            h = userSettings.windowRect[3] - y;
        }
        s.win = appCreateWindow(TEXT("ORVA SYNTHESIZER TIMBRELUX"), h, x, y, w, 640, 480, maxW,
                                maxH, kContextDisplayList, kMenuSynth, kClassSynth, 0);
        if (s.win && !userSettings.defaultPlacement) {
            // The saved rectangle is the outer one, the window is made by its client
            // size: take the frame off again, so that every start keeps the same size.
            CosRect outer;
            s.win->window->getWindowRect(&outer);
            // With a saved width of 800 the window is made with a client width of 800 and comes
            // out, say, 816 wide. The client is then set to 800 - (816 - 800) = 784, which makes
            // the outer width 800 again.
            s.win->window->setClientSize(w - (outer.width() - w), h - (outer.height() - h));
            s.win->window->moveTo(x, y);
        }
        if (s.win) {
            s.openedMs = appGetTicks();
            appSystem->setCurrentWindow(s.win->window);
            // The queued paint gives the first pass of the loop an event to work on.
            if (s.queue) evQuePush(s.queue, kWinEvPaint, 1, 0);
        }
    }
    if (s.win && !s.screen) {
        openScreen(s, synthScreenNew);
        // Queued once per new screen; the dispatcher picks it up in the loop and asks for the
        // action-list window.
        if (s.screen) wemQuePush(commandQueue, kCommandActionListWindow, 1, 1);
    }
    // Group B belongs to the action-list window, which enables it in alistWindowOpen.
    if (s.win) s.win->window->enableMenuGroupB(0);
}

void synthWindowClose() { closeWindow(appWindows.synth); }

void synthWindowSetTracking() {
    if (appWindows.synth.win) appWindows.synth.win->tracking = 1;
}

void synthWindowLoop() {
    AppWindowSlot& s = appWindows.synth;
    if (!s.win) return;
    // A dump put off earlier is requested here, as soon as no transfer is running.
    if (!(appFlags & kAppBulkTransfer) && (appFlags & kAppDeferredDump)) requestAllData(1);
    if (appSystem) appSystem->setCurrentWindow(s.win->window);
    for (;;) {
        uint16_t arg;
        uint8_t ch;
        const uint16_t id = nextEvent(s, &arg, &ch);
        // synthClosePath ends the program, so nothing after it runs for a close.
        if (id == kWinEvClose || appRequests.synthCloseRequest) synthClosePath();
        synthOwnEvent(id);
        synthFeed(id, arg, ch);
        if (id == 0) break;
    }
    // Draws once more after the last event, so changes made by the final commands are shown in
    // this pass.
    if (s.screen) s.screen->draw();
    presentSynthWithTitle();
    appConnectFirstPass();
    // The dispatcher and the drain only raise this flag when a send fails; the recovery runs here,
    // outside their loops.
    if (linkSendFailed) appRecoverSendFailure();
    appFlags &= ~kAppPassChanged;
    if (appRequests.synthPrintRequest) synthPrint();
    if (transferTimedOut) {
        // Cleared before the modal box opens, so one timeout shows one box.
        transferTimedOut = 0;
        appWindowMessageBox(appDialogParent(), getString(53), 0);
    }
}

// --- Action-list window -----------------------------------------------------------------

void alistWindowOpen() {
    AppWindowSlot& s = appWindows.alist;
    if (!s.win) {
        int screenW = 0, screenH = 0;
        if (appSystem) appSystem->getScreenSize(&screenW, &screenH);
        // Takes the height of the synthesizer's client area so that the two stand side by side;
        // without that window it is the design height plus 20, limited by the screen.
        const int h = appWindows.synth.win ? appWindows.synth.win->clientH
                                           : std::min(screenH, kDesignHeight + 20);
        const WindowShape shape = {270, h, 270, 428, screenW, screenH, 0, kClassAlist, 0};
        openWindow(s, TEXT("ACTION LIST"), shape, Placement::RightOfSynth, alistScreenNew);
        if (!s.win) return;
        // Resize before paint, so the first pass lays the list out before painting it.
        evQuePush(s.queue, kWinEvResize, 1, 0);
        evQuePush(s.queue, kWinEvPaint, 1, 0);
    }
    // A new screen every time the window opens.
    if (!s.screen) openScreen(s, alistScreenNew);
    if (appWindows.synth.win) appWindows.synth.win->window->enableMenuGroupB(1);
    // Requests raised while the window was closed are dropped, or opening it would print at once.
    appRequests.alistPrintRequest = 0;
    appRequests.alistPrintTextRequest = 0;
}

// Does the work of closeWindow itself because the synthesizer's menu has to follow. It returns
// early when nothing is open, so the menu groups are not touched by a repeated call.
void alistWindowClose() {
    AppWindowSlot& s = appWindows.alist;
    if (!s.win && !s.queue && !s.screen) return;
    if (appWindows.synth.win) appWindows.synth.win->window->enableMenuGroupB(0);
    if (s.screen) {
        s.screen->close();
        delete s.screen;
        s.screen = nullptr;
    }
    if (s.queue) memFree(s.queue);
    appDestroyWindow(s.win);
    s = {};
    if (appWindows.synth.win) appWindows.synth.win->window->enableMenuGroupA(1);
}

namespace {

// The block toolkit reads the pointer, its movement, the buttons and the modifiers of the
// window record.
void feedBlockInput(const sWin* w) {
    blkInput.x = w->cursorX;
    blkInput.y = w->cursorY;
    blkInput.dx = w->deltaX;
    blkInput.dy = w->deltaY;
    // Only the left button's bit is replaced; the toolkit's other button bits are kept as they
    // are.
    blkInput.buttons =
        (blkInput.buttons & ~(int)kWinButtonLeft) | (int)(w->buttons & kWinButtonLeft);
    blkInput.modifiers = (int)w->modifiers;
}

bool alistClosePath() {
    alistWindowClose();
    // Goes out with 0 where synthWindowOpen queues the same command with 1. It is queued after the
    // window is gone, so the dispatcher that takes it finds the slot empty.
    wemQuePush(commandQueue, kCommandActionListWindow, 0, 0);
    appRequests.alistCloseRequest = 0;
    return true;
}

// A box over the navigator window when it is open, else over the action-list window.
void alistNotice(int stringIndex) {
    sWin* over = appWindows.navi.win ? appWindows.navi.win : appWindows.alist.win;
    appWindowMessageBox(over, getString(stringIndex), 0);
}

}  // namespace

void alistWindowLoop() {
    if (appRequests.alistOpenRequest) {
        appRequests.alistOpenRequest = 0;
        alistWindowOpen();
    }
    AppWindowSlot& s = appWindows.alist;
    // Tells whether the list was presented in this pass, so it starts at 0 every time.
    appRequests.alistPresented = 0;
    while (s.win) {
        uint16_t arg;
        uint8_t ch;
        const uint16_t id = nextEvent(s, &arg, &ch);
        if (id == kWinEvClose || appRequests.alistCloseRequest) {
            alistClosePath();
            return;
        }
        // While the navigator is open, left and right clicks on the list are taken from the queue
        // but not passed on. Other events still reach the screen.
        const bool skipButton = appWindows.navi.win && (id == kWinEvLeft || id == kWinEvRight);
        if (!appComment.commentBusy && !skipButton) {
            feedBlockInput(s.win);
            feedScreen(s, id, arg, ch);
        }
        alistDispatchCommands();
        if (appComment.commentRequest) {
            LPCWSTR comment =
                appComment.commentItem ? alistItemComment(appComment.commentItem) : nullptr;
            appComment.data.comment[0] = 0;
            // wcsncpy adds no terminator when the comment fills the buffer, so the last unit is
            // set by hand. Longer comments are cut to kDialogNameUnits - 1 units.
            if (comment) {
                wcsncpy(appComment.data.comment, comment, kDialogNameUnits - 1);
                appComment.data.comment[kDialogNameUnits - 1] = 0;
            }
            appComment.commentRequest = 0;
            // A nonzero result releases the list at once. Otherwise commentBusy stays as it is,
            // and appCommentDialogClosed clears it when the dialog's closing event arrives.
            if (s.win->window->dialogBox(2, &appComment.data)) appComment.commentBusy = 0;
        }
        if (s.screen && s.screen->drawPending) {
            presentEmpty(s);
            appRequests.alistPresented = 1;
        }
        if (id == 0) break;
    }
    if (!s.win) return;
    // Printing waits until the queue is empty and the last frame has been presented.
    if (appRequests.alistPrintRequest) {
        appRequests.alistPrintRequest = 0;
        s.win->window->printWindow();
    }
    if (appRequests.alistPrintTextRequest) {
        appRequests.alistPrintTextRequest = 0;
        // The movement is cleared before printing, so the next event does not hand an old one to
        // feedBlockInput.
        s.win->deltaX = s.win->deltaY = 0;
        alistPrintText(s.win->window);
    }
    if (appRequests.alistNoticeRequest) {
        appRequests.alistNoticeRequest = 0;
        alistNotice(58);
    }
}

// Only raises the request; the window opens at the start of the next alistWindowLoop.
void appRequestActionListWindow() {
    if (!appWindows.alist.win) appRequests.alistOpenRequest = 1;
}

void appRefreshActionList() {
    if (appWindows.alist.win && appWindows.alist.screen) alistInvalidateAll();
}

void appCommentDialogClosed() {
    // The text is taken over when the dialog was confirmed and an item was named. The busy mark
    // goes in either case, or the list and the synthesizer screen would stay without input.
    if (appComment.commentItem && appComment.data.ok)
        alistItemSetComment(appComment.commentItem, appComment.data.result);
    appComment.commentBusy = 0;
}

// --- Navigator, setting, system, title and loading windows -------------------------------

void naviWindowOpen() {
    openWindow(appWindows.navi, getString(51), kNaviShape, Placement::CentredOnSynth,
               naviScreenNew);
}
void naviWindowClose() { closeWindow(appWindows.navi); }

void naviWindowLoop() {
    if (appRequests.naviOpenRequest) {
        appRequests.naviOpenRequest = 0;
        naviWindowOpen();
    }
    commonLoop(
        appWindows.navi, &appRequests.naviCloseRequest,
        [] {
            // Stays while the instrument is still sending.
            if ((appFlags & kAppBulkTransfer) || appGetTicks() < dumpRequestMs + kNaviQuietMs)
                return false;
            appWindows.navi.win->window->makeCurrent();
            naviWindowClose();
            appRequests.naviCloseRequest = 0;
            return true;
        },
        naviDispatchCommands);
}

void settingWindowOpen() {
    openWindow(appWindows.setting, getString(52), kSettingShape, Placement::NearSynthEdge,
               settingScreenNew);
}
void settingWindowClose() { closeWindow(appWindows.setting); }

void settingWindowLoop() {
    commonLoop(
        appWindows.setting, &appRequests.settingCloseRequest,
        [] {
            // Makes sure the main window exists before this one goes. Opening it can make its
            // context current, so this window's own context is set again before its screen is
            // closed.
            synthWindowOpen();
            appWindows.setting.win->window->makeCurrent();
            settingWindowClose();
            appRequests.settingCloseRequest = 0;
            return true;
        },
        nullptr);
}

void systemWindowOpen() {
    openWindow(appWindows.system, getString(33), kSystemShape, Placement::NearSynthEdge,
               systemScreenNew);
}
void systemWindowClose() { closeWindow(appWindows.system); }

// systemDrainParams runs after each event and before the next one, so a change made here goes out
// alone instead of joining the batch of synthDrainParams, which reads the same queue.
void systemWindowLoop() {
    commonLoop(
        appWindows.system, &appRequests.systemCloseRequest,
        [] {
            systemWindowClose();
            appRequests.systemCloseRequest = 0;
            return true;
        },
        nullptr, systemDrainParams);
}

void titleWindowOpen() {
    openWindow(appWindows.title, TEXT("ORVA SYNTHESIZER TIMBRELUX"), kTitleShape,
               Placement::ScreenCentre, titleScreenNew);
}
void titleWindowClose() { closeWindow(appWindows.title); }

void titleWindowLoop() {
    AppWindowSlot& s = appWindows.title;
    // Without a built screen nothing animates: the window ends when the animation would.
    if (s.win && !(s.screen && s.screen->built) && titleAnimationEnded(s.openedMs))
        appRequests.titleDone = 1;
    commonLoop(
        s, &appRequests.titleDone,
        [] {
            synthWindowOpen();
            appWindows.title.win->window->makeCurrent();
            titleWindowClose();
            appRequests.titleDone = 0;
            return true;
        },
        nullptr);
}

void loadingWindowOpen() {
    openWindow(appWindows.loading, getString(0), kLoadingShape, Placement::CentredOnSynth,
               loadingScreenNew);
}
void loadingWindowClose() { closeWindow(appWindows.loading); }

// Has no request flag, so only a close event ends the window. Otherwise one pass draws it and
// returns, and appLoadQueuedActionList hides it after the load.
void loadingWindowLoop() {
    commonLoop(
        appWindows.loading, nullptr,
        [] {
            synthWindowOpen();
            appWindows.loading.win->window->makeCurrent();
            loadingWindowClose();
            return true;
        },
        nullptr);
}

void appQueueActionListLoad(LPCWSTR path) {
    AppActionListLoad& q = appActionListLoad;
    // Filling with zeros terminates the path even when it is cut to kPathUnits - 1 units. A null
    // path still queues a load, with an empty name.
    memset(q.loadPath, 0, sizeof q.loadPath);
    if (path) wcsncpy(q.loadPath, path, kPathUnits - 1);
    q.loadPending = 1;
    q.loadResult = 0;
    q.loadFinished = 0;
}

void appLoadQueuedActionList() {
    AppActionListLoad& q = appActionListLoad;
    // Cleared on every call, so loadFinished is 1 only until the next call after a load.
    q.loadFinished = 0;
    // Waits while the instrument is still sending a dump.
    if (!q.loadPending || (appFlags & kAppBulkTransfer)) return;
    loadingWindowOpen();
    if (appWindows.loading.win) {
        // The file is read on this same thread, so the window has to be shown and given one pass
        // now; it is not redrawn while the reading lasts.
        appWindows.loading.win->window->show(1);
        loadingWindowLoop();
    }
    // baseFolder stays empty while the file is opened and read, and appSetBaseFolder sets it again
    // below. A return added in between would have to restore it too.
    baseFolder[0] = 0;
    wcscpy(q.lastActionListPath, q.loadPath);
    rukNode* node = rukNodeOpenFile(TEXT("rb"), q.loadPath);
    if (node) {
        sAlist* doc = alistReadFile(rukNodeFile(node));
        if (doc) {
            // The new document is made current before the navigator and the file-name pages are
            // told, since they then read the current one.
            alistSetCurrent(doc);
            appAddRecentFile(q.loadPath);
            naviRefresh();
            appNotifyActionListFile();
            q.loadResult = 0;
        } else {
            appWindowMessageBox(appMessageParent(), getString(kStringCannotReadList), 0);
            // Both failures, a file that cannot be opened and one that cannot be read as a list,
            // give -2 and leave the current document in place.
            q.loadResult = -2;
        }
        rukNodeCloseFile(node);
    } else {
        WCHAR text[kPathUnits + kStringUnits + 4];
        swprintf(text, sizeof text / sizeof text[0], TEXT("\"%ls\"%ls"), q.loadPath,
                 getString(kStringCannotOpen));
        appWindowMessageBox(appMessageParent(), text, 0);
        q.loadResult = -2;
    }
    appSetBaseFolder();
    // The loading window may have been closed in its pass.
    if (appWindows.loading.win) appWindows.loading.win->window->show(0);
    // Cleared after a failure as well, so a bad file is reported once and not tried again in every
    // pass.
    q.loadPending = 0;
    q.loadFinished = 1;
    // Events that piled up during the load are discarded, so clicks made meanwhile do not act on
    // the new list.
    if (appSystem) appSystem->flushEvents();
    appRequests.synthReloadRequest = 1;
}

void naviRefresh() {
    CwemUI* navi = appWindows.navi.screen;
    if (!navi) return;
    navi->refreshAll();
    navi->onEvent(kWinEvPaint, 1, 0);
}

void appNotifyActionListFile() {
    // The stale mark is set only while the action-select page is showing. The navigator screen is
    // told whenever it exists.
    CwemUI* synth = appWindows.synth.screen;
    if (synth && synthNaviPage(synth) == kNaviPageActionSelect)
        synth->flags |= kSynthActionPageStale;
    if (appWindows.navi.screen) appWindows.navi.screen->pendingAction = kNaviFileNamesStale;
}

void appRestoreActionListPatch() {
    if (appWindows.alist.screen) alistRecStop();
}

CosSoundI* appPlayStartupSound() {
    appSetBaseFolder();
    WCHAR path[1024];
    // Without a known program folder the path is relative, so the sound is then looked for under
    // the current folder.
    if (baseFolder[0])
        swprintf(path, 1024, TEXT("%ls/resource/ORVA_StartUp.wav"), baseFolder);
    else
        wcscpy(path, TEXT("resource/ORVA_StartUp.wav"));
    CosSoundWin32* sound = new CosSoundWin32;
    sound->play(path, 0);
    // The player is allocated here and handed to the caller, who has to keep and release it.
    return sound;
}
