/*
 * Builds the action-list screen out of areas and blocks, feeds window events to them and paints
 * them when something has changed. open registers the object as the live screen, and
 * alistBuildScreen loads the pictures, creates the areas and lays them out; close takes this down
 * again. Requests from recording, playback and the list arrive as flags in alistCtx and
 * alistScreen, which onEvent takes up, and draw repaints when viewDirty is set. Toolbar clicks
 * apart from ERASE go to the command queue, while the transport buttons call their handlers
 * directly.
 */
#include "alist_screen.h"

#include "alist_list.h"
#include "alist_recorder.h"
#include "alist_play.h"
#include "alist_replay.h"
#include "app_windows.h"

#include "blk_draw.h"
#include "blk_input.h"
#include "blk_registry.h"
#include "os_draw.h"
#include "link_manager.h"
#include "mem.h"
#include "os_window.h"
#include "queues.h"
#include "wem_tex.h"

#include <string.h>

sAlistScreen alistScreen = {};

// The order is the slot order of alistScreen.pictures. Slots 0 and 1 are the font's sheets, 353 to
// 396 fill slots 2 to 45, and 145 lands in slot 46, where the scroll bar's pictures start.
// Inserting a number ahead of these shifts them.
const int kAlistPictureNumbers[kAlistPictureCount] = {
    1,   3,   353, 354, 355, 356, 357, 358, 359, 360, 361, 362, 363, 364, 365, 366, 367, 368, 369,
    370, 371, 372, 373, 374, 375, 376, 377, 378, 379, 380, 381, 382, 383, 384, 385, 386, 387, 388,
    389, 390, 391, 392, 393, 394, 395, 396, 145, 146, 147, 151, 152, 153, 157, 158, 159, 160,
};

namespace {

const int kAnchorButtonRow = kAnchorCentreX | kAnchorTop;
const int kAnchorTopStrip = kAnchorLeft | kAnchorTop | kAnchorRight;
const int kAnchorBottomStrip = kAnchorLeft | kAnchorRight | kAnchorBottom;
const int kAnchorBottomCentre = kAnchorCentreX | kAnchorBottom;
const int kAnchorScrollBar = kAnchorTop | kAnchorRight | kAnchorBottom;
// kSliderMin is larger than kSliderMax: the values go down from 8000 through 2000 to 800 and are
// handed over with the address of play.stepTime.
const int kSliderMin = 8000, kSliderMid = 2000, kSliderMax = 800;
const int kScrollPictureFirst = 46;  // slot of the scroll bar's first picture
const int kBoxYesNo = 1, kAnswerYes = 2;

// A toolbar or transport button: its place, its pictures (normal, pressed, on) and the
// slot of alistScreen.blocks it fills.
struct ButtonSpec {
    const char* name;
    int x, y, anchor;
    int normal, pressed, on;
    block* AlistBlocks::*slot;
    int command;  // queued by the toolbar buttons, 0 for the transport's
    BlkBlockFn click;
};

void toolbarClick(block* b);
void eraseClick(block* b) { alistEraseButton(b); }
void stopClick(block*) { alistStopButton(); }
void prevClick(block*) { alistPrevButton(); }
void playClick(block*) { alistPlayToggle(); }
void nextClick(block*) { alistNextButton(); }
void recClick(block*) { alistRecToggle(); }
void noClick(block*) {}

// Each row is a chain: the first anchored to the area, the others after their predecessor.
constexpr ButtonSpec kToolbarButtons[] = {
    {"NEW", -118, 2, kAnchorButtonRow, 374, 375, 0, &AlistBlocks::newButton, kAlistCmdNew,
     toolbarClick},
    {"OPEN", 32, 0, kAnchorAfter, 357, 358, 0, &AlistBlocks::open, kAlistCmdOpen, toolbarClick},
    {"SAVE", 34, 0, kAnchorAfter, 370, 371, 0, &AlistBlocks::save, kAlistCmdSave, toolbarClick},
    {"TSAVE", 34, 0, kAnchorAfter, 391, 392, 0, &AlistBlocks::textSave, kAlistCmdExportText,
     toolbarClick},
    {"PRINT", 52, 0, kAnchorAfter, 387, 388, 0, &AlistBlocks::print, kAlistCmdPrintWindow,
     toolbarClick},
    {"PRINT", 36, 0, kAnchorAfter, 389, 390, 0, &AlistBlocks::printText, kAlistCmdPrintText,
     toolbarClick},
    {"ERASE", 48, 0, kAnchorAfter, 376, 377, 0, &AlistBlocks::erase, 0, eraseClick},
};
constexpr ButtonSpec kTransportButtons[] = {
    {"STOP", -82, 18, kAnchorButtonRow, 372, 373, 0, &AlistBlocks::stop, 0, stopClick},
    {"PREV", 43, 0, kAnchorAfter, 365, 366, 0, &AlistBlocks::prev, 0, prevClick},
    {"PLAY", 41, 0, kAnchorAfter, 359, 360, 361, &AlistBlocks::play, 0, playClick},
    {"NEXT", 41, 0, kAnchorAfter, 355, 356, 0, &AlistBlocks::next, 0, nextClick},
    {"REC", 41, 0, kAnchorAfter, 367, 368, 369, &AlistBlocks::rec, 0, recClick},
};

// The blocks recording and playback disable, with their normal and locked looks.
struct LockedBlock {
    // STOP and REC have no row in the table below, so alistToolbarEnable leaves them working.
    block* AlistBlocks::*slot;
    int normal, locked;
};
constexpr LockedBlock kLockedBlocks[] = {
    {&AlistBlocks::newButton, 374, 393}, {&AlistBlocks::open, 357, 394},
    {&AlistBlocks::save, 370, 395},      {&AlistBlocks::textSave, 391, 353},
    {&AlistBlocks::print, 387, 354},     {&AlistBlocks::printText, 389, 386},
    {&AlistBlocks::erase, 376, 396},     {&AlistBlocks::prev, 365, 364},
    {&AlistBlocks::next, 355, 379},      {&AlistBlocks::play, 359, 362},
};

bool busy() { return (alistCtx.state & (kAlistRecording | kAlistPlaying)) != 0; }
bool playing() { return (alistCtx.state & kAlistPlaying) != 0; }

// The handler receives just the block, so the command is found by comparing it with the slots the
// table rows point to.
void toolbarClick(block* b) {
    for (const ButtonSpec& s : kToolbarButtons)
        if (alistScreen.blocks.*s.slot == b) alistToolbarButton(s.command);
}

// Every invalidation asks for a redraw of the window.
void viewRefresh() {
    alistRaiseViewDirty();
    alistRefresh();
}
void areaRedraw(area*) { alistRefresh(); }

void markDocumentModified() {
    if (alistCurrentDoc) alistCurrentDoc->modified = 1;
}
int recordingHook() { return alistIsRecording(); }

// The rectangle is empty until placeAreas runs. Areas join the list in creation order, which is
// also the order of layout, input and drawing.
area* newArea(int kind, BlkAreaFn redraw) {
    area* a = blkAreaCreate(kind, 0, 0, 0, 0);
    if (!a) return nullptr;
    a->onRedraw = redraw;
    blkAreaAppend(&alistScreen.areaList, a);
    return a;
}

block* pictureBlock(area* a, const char* name, int x, int y, int anchor, block* relative,
                    int picture) {
    block* b = blkBlockCreate(a, kBlockPicture, name, x, y, anchor, relative);
    if (b) blkSetTexDat(b, alistPicture(picture));
    return b;
}

template <int N>
void buttonRow(area* a, const ButtonSpec (&specs)[N]) {
    block* previous = nullptr;
    for (const ButtonSpec& s : specs) {
        block* b = blkBlockCreate(a, kBlockButton, s.name, s.x, s.y, s.anchor,
                                  s.anchor == kAnchorAfter ? previous : nullptr);
        // The next button would be anchored to this one, so the row ends here and the remaining
        // slots stay null.
        if (!b) return;
        blkSetButDat(b, alistPicture(s.normal), alistPicture(s.pressed),
                     s.on ? alistPicture(s.on) : nullptr);
        b->onClick = s.click;
        alistScreen.blocks.*s.slot = b;
        previous = b;
    }
}

void buildToolbar(sAlist* doc) {
    area* a = alistScreen.areas.toolbar = newArea(kAreaPlain, areaRedraw);
    if (!a) return;
    pictureBlock(a, "BG", 0, 0, kAnchorTopStrip, nullptr, 383);
    pictureBlock(a, "BG", 0, 0, kAnchorButtonRow, nullptr, 384);
    buttonRow(a, kToolbarButtons);
    AlistBlocks& k = alistScreen.blocks;
    if ((k.title = blkBlockCreate(a, kBlockEdit, "TITLE", 0, 42, kAnchorButtonRow, nullptr)))
        blkSetEdDat(k.title, alistPicture(381), doc->title, kAlistTitleChars, 0);
    if ((k.user = blkBlockCreate(a, kBlockEdit, "USER", 0, 68, kAnchorButtonRow, nullptr)))
        blkSetEdDat(k.user, alistPicture(382), doc->creator, kAlistCreatorChars, 42);
}

void buildList() {
    alistScreen.areas.frame = newArea(kAreaFrame, areaRedraw);
    area* a = alistScreen.areas.list = newArea(kAreaList, areaRedraw);
    if (!a) return;
    block* b = blkBlockCreate(a, kBlockScroll, "SCRL", 0, 0, kAnchorScrollBar, nullptr);
    if (!b) return;
    // Gets the address of a run of slots, not one picture: the ten from 145 to 160 at the end of
    // the number table must stay together and in order.
    blkSetScrDat(&alistScreen.pictures[kScrollPictureFirst], b);
    b->onClick = noClick;
    alistScreen.blocks.scroll = b;
    blkHost.listScrollBar = b;
}

void buildTransport() {
    area* a = alistScreen.areas.transport = newArea(kAreaBar, areaRedraw);
    if (!a) return;
    buttonRow(a, kTransportButtons);
    pictureBlock(a, "BG", 0, 0, kAnchorBottomStrip, nullptr, 385);
    AlistBlocks& k = alistScreen.blocks;
    k.playback = pictureBlock(a, "PLAYBACK", 0, 0, kAnchorBottomCentre, nullptr, 378);
    // The slider is placed relative to the PLAYBACK picture, so that block comes first. It works
    // on alistCtx.play.stepTime through the address passed.
    if ((k.slider = blkBlockCreate(a, kBlockSlider, "SLIDER", 0, 24, kAnchorRelY, k.playback)))
        blkSetSliDat(k.slider, alistPicture(380), kSliderMin, kSliderMid, kSliderMax,
                     &alistCtx.play.stepTime);
}

void freePictures() {
    for (tex*& t : alistScreen.pictures) {
        if (!t) continue;
        // The object is reached through the tex and so goes first; the null then marks the slot as
        // one to load again.
        delete t->object;
        blkTexFree(t);
        t = nullptr;
    }
}

void makeFont() {
    if (alistScreen.font) return;
    CwemFont* f = new CwemFont();
    // Needs the first two pictures loaded. A missing sheet gives a null texture and zero sizes
    // instead of stopping the build.
    const tex* sheet = alistScreen.pictures[0];
    const tex* symbols = alistScreen.pictures[1];
    f->setGlyphTextures(sheet ? sheet->object->texture : nullptr,
                        symbols ? symbols->object->texture : nullptr, sheet ? sheet->width : 0,
                        sheet ? sheet->height : 0, symbols ? symbols->width : 0,
                        symbols ? symbols->height : 0);
    f->size = f->glyphWidth = f->glyphHeight = f->advance = kAlistFontGlyphSize;
    f->advanceFactor = 1.0f;
    alistScreen.font = f;
}

// The rectangle of each area for a client area of W x H.
void placeAreas(int w, int h) {
    const AlistAreas& a = alistScreen.areas;
    // The toolbar and transport keep fixed heights, and the frame and list share the span between
    // them, the list narrowed by the inset on both sides.
    blkAreaSetRect(a.toolbar, 0, 0, w, kAlistToolbarHeight);
    blkAreaSetRect(a.frame, 0, kAlistToolbarHeight, w, h - kAlistTransportHeight);
    blkAreaSetRect(a.list, kAlistListInset, kAlistToolbarHeight, w - kAlistListInset,
                   h - kAlistTransportHeight);
    blkAreaSetRect(a.transport, 0, h - kAlistTransportHeight, w, h);
    // The comment box may lie anywhere in the window, so its layer follows the window too.
    blkAreaSetRect(a.overlay, 0, 0, w, h);
}

void setBlockInput(block* b, int enable) {
    if (!b) return;
    if (enable)
        b->flags |= kBlockInput;
    else
        b->flags &= ~kBlockInput;
}

sWin* windowRecord() { return appWindows.alist.win; }

}  // namespace

// --- Pictures ---------------------------------------------------------------------------

tex* alistLoadPicture(int pictureNumber) {
    const void* entry = appGetPackEntry(pictureNumber);
    if (!entry) return nullptr;
    CwemTexObj* object = new CwemTexObj();
    osGDIGenTexture(&object->texture);
    object->inUse = 1;
    tex* t =
        object->load(entry, appGetPackEntrySize(pictureNumber)) ? blkTexCreate(object) : nullptr;
    // Until the tex exists nothing else owns the object, so a failed load or a failed blkTexCreate
    // ends with deleting it here. Afterwards freePictures deletes it through the tex.
    if (!t) delete object;
    return t;
}

// Null both for a number not in the table and for a picture that failed to load.
tex* alistPicture(int pictureNumber) {
    for (int i = 0; i < kAlistPictureCount; ++i)
        if (kAlistPictureNumbers[i] == pictureNumber) return alistScreen.pictures[i];
    return nullptr;
}

// --- The screen -------------------------------------------------------------------------

CwemUI* alistScreenNew() { return new CwemUIAList(); }

// An object that never became the open screen must leave the shared state alone.
CwemUIAList::~CwemUIAList() {
    if (alistScreen.screen == this) close();
}

int CwemUIAList::open() {
    // Also 1 when another object is the open screen; this one then stays unregistered, and its
    // close does nothing.
    if (alistScreen.screen) return 1;
    alistScreen.screen = this;
    return alistBuildScreen();
}

int alistBuildScreen() {
    CwemUI* screen = alistScreen.screen;
    if (!screen) return 0;
    alistScreen.viewDirty = 1;
    alistScreen.moreRefresh = alistScreen.drawRequest = 0;
    blkInput.buttons = 0;
    alistList = {};

    // A document that already exists is kept, and close does not free it, so the list outlasts
    // closing and reopening the screen.
    if (!alistCurrentDoc) alistCurrentDoc = alistNew();
    sAlist* doc = alistCurrentDoc;
    if (!doc) return 0;
    // A list with steps starts from its own image; an empty one leaves the editor's parameters as
    // they are.
    if (doc->items.head) paramImageCurrent = doc->image;

    // Filled slots are skipped, so a rebuild does not load them twice. Pictures come before
    // makeFont and the builders, which look them up.
    for (int i = 0; i < kAlistPictureCount; ++i)
        if (!alistScreen.pictures[i])
            alistScreen.pictures[i] = alistLoadPicture(kAlistPictureNumbers[i]);
    makeFont();

    // Assigned as a whole, and so before buildList, which sets listScrollBar in it; the other way
    // round would wipe that pointer.
    blkHost = {alistViewClick,   alistViewDraw, viewRefresh,          alistCommentClose,
               alistCommentDraw, recordingHook, markDocumentModified, nullptr};
    alistScreen.blocks = {};
    buildToolbar(doc);
    buildList();
    buildTransport();
    if ((alistScreen.areas.overlay = newArea(kAreaOverlay, nullptr)))
        blkAreaSetRect(alistScreen.areas.overlay, 0, 0, screen->width, screen->height);
    for (area* a = alistScreen.areaList.first; a; a = a->next) a->flags = kAreaCreated;
    // Renumbered before the resize event, because that event computes the content height from
    // rowCount.
    alistRenumber(doc);
    // Runs the resize path by hand, since the areas still have empty rectangles.
    screen->onEvent(kEvResized, 0, 0);
    return 1;
}

void CwemUIAList::close() {
    if (alistScreen.screen != this) return;
    alistCtx.state &= ~(kAlistRecording | kAlistPlaying | kAlistPlayedToEnd);
    alistCommentClose();
    delete alistScreen.font;
    blkAreaListFree(&alistScreen.areaList);
    blkRegClear();
    freePictures();
    // Drops listScrollBar as well, which points to a block of the areas just freed.
    blkHost = {};
    const sAlistScreen cleared = {};
    alistScreen = cleared;
    alistList = {};
}

void CwemUIAList::onEvent(int id, int argument, int character) {
    AlistRefreshRequest& r = alistCtx.refresh;
    // Raised by the recorder. Rows are renumbered before the scroll, which needs the new step's
    // row; a step of a document that is no longer current is not scrolled to.
    if (r.raised) {
        alistRenumber(r.doc);
        viewRefresh();
        blkAreaInvalidate(alistScreen.areas.list);
        if (r.step && r.doc == alistCurrentDoc) alistScrollToRow(r.step->row);
        r = {};
    }
    alistPurgeOpenRecords();

    // The press bits last one event; the held bit stays until the release.
    blkInput.buttons &= ~(kBlkLeftPress | kBlkRightPress);
    bool route = false;
    switch (id) {
    case kEvShown:
        alistRedrawAreas();
        viewRefresh();
        break;
    case kEvResized:
        placeAreas(width, height);
        for (area* a = alistScreen.areaList.first; a; a = a->next) {
            if (a->kind > kAreaBar) continue;
            blkAreaLayout(a);
            blkAreaInvalidate(a);
        }
        viewRefresh();
        break;
    case kEvLeftButton:
        if (argument == 1) {
            blkInput.buttons |= kBlkHeld | kBlkLeftPress;
            route = true;
        } else if (argument == 2) {
            blkInput.buttons |= kBlkHeld | kBlkRightPress;
            route = true;
        } else {
            // An argument other than 1 or 2 is a release. It reaches blkRegDispatch below but not
            // blkAreaInput, since route stays false.
            blkInput.buttons &= ~(kBlkHeld | kBlkLeftPress | kBlkRightPress);
            alistDragEnd();
            alistRedrawAreas();
            viewRefresh();
        }
        break;
    case kEvPointerX:
    case kEvPointerY: route = true; break;
    case kEvWheelForward:
    case kEvWheelBack:
        if (alistScreen.blocks.scroll) {
            alistListSyncContent();
            blkScrollBy(id == kEvWheelForward ? -kAlistWheelStep : kAlistWheelStep);
            alistDragEnd();
            alistRedrawAreas();
            viewRefresh();
        }
        break;
    default: break;
    }

    // A tick that returns nonzero keeps drawing going. It runs before the endFlag test, so an end
    // raised by this tick is handled in the same event.
    if (alistPlayTick()) drawPending = 1;
    if (alistCtx.play.endFlag) {
        alistCtx.play.endFlag = 0;
        if (!alistIsRecording()) alistPlayStop(0);
    }

    const BlkPoint delta = {blkInput.dx, blkInput.dy};
    blkRegDispatch(delta, id, argument, character);
    if (route)
        for (area* a = alistScreen.areaList.first; a; a = a->next) blkAreaInput(delta, a);
    // Tested after the areas had their input, so a drag armed by this event is followed at once.
    if (!playing() && alistList.drag.armed) alistDragTrack();

    if (alistScreen.moreRefresh) {
        alistScreen.moreRefresh = 0;
        viewRefresh();
    }
    // Each movement reaches the blocks once, not again with the next event.
    blkInput.dx = blkInput.dy = 0;
    if (sWin* w = windowRecord()) w->deltaX = w->deltaY = 0;
}

void CwemUIAList::draw() {
    // During playback the flag stays up and drawing goes on; otherwise it drops unless something
    // below raises it again.
    if (!playing()) drawPending = 0;
    if (alistScreen.drawRequest) {
        drawPending = 1;
        alistScreen.drawRequest = 0;
    }
    if (!alistScreen.viewDirty) return;
    wemInitDrawState();
    osGDIViewSpace(0);
    blkWindowHeight = height;
    for (area* a = alistScreen.areaList.first; a; a = a->next) blkAreaDraw(a);
    // Asks for one more call after a repaint. With viewDirty cleared that call paints nothing, and
    // outside playback it lowers the flag again.
    drawPending = 1;
    alistScreen.viewDirty = 0;
    osGDIViewSpace(1);
}

// --- What the rest of the action list asks -------------------------------------------------

int alistScreenExists() { return alistScreen.screen ? 1 : 0; }
int alistIsRecording() { return (alistCtx.state & kAlistRecording) ? 1 : 0; }

void alistRaiseViewDirty() { alistScreen.viewDirty = 1; }
void alistRequestOneMoreRefresh() { alistScreen.moreRefresh = 1; }

void alistListRefresh() {
    if (!alistScreen.screen) return;
    blkAreaInvalidate(alistScreen.areas.list);
    viewRefresh();
}

void alistRedrawAreas() {
    for (area* a = alistScreen.areaList.first; a; a = a->next) {
        // Marks the area directly, because the overlay has no redraw handler and would otherwise
        // be left out.
        a->flags |= kAreaDirty;
        if (a->onRedraw) a->onRedraw(a);
        viewRefresh();
    }
}

void alistToolbarEnable(int enable) {
    for (const LockedBlock& k : kLockedBlocks) {
        block* b = alistScreen.blocks.*k.slot;
        // For NEW the first picture becomes 393 when locked and 374 when enabled. The cast below
        // holds because buttonRow gave these slots button data.
        setBlockInput(b, enable);
        // A locked key shows it: pressing it does nothing.
        if (b && b->data)
            static_cast<butDat*>(b->data)->picture[0] = alistPicture(enable ? k.normal : k.locked);
    }
    // The table mixes buttons of both areas: PREV, NEXT and PLAY sit in the transport.
    blkAreaInvalidate(alistScreen.areas.toolbar);
    blkAreaInvalidate(alistScreen.areas.transport);
}

void alistRecButtonRelease() {
    blkButtonReset(alistScreen.blocks.rec);
    blkAreaInvalidate(alistScreen.areas.transport);
}

void alistPlayButtonRelease() {
    blkButtonReset(alistScreen.blocks.play);
    blkAreaInvalidate(alistScreen.areas.transport);
}

void alistRecStopButtons() {
    blkButtonReset(alistScreen.blocks.play);
    blkButtonReset(alistScreen.blocks.rec);
    blkAreaInvalidate(alistScreen.areas.transport);
}

void alistScreenShowDocument(sAlist* doc) {
    if (!alistScreen.screen || !doc) return;
    alistCommentClose();
    AlistBlocks& k = alistScreen.blocks;
    if (k.title) blkSetEdDat(k.title, alistPicture(381), doc->title, kAlistTitleChars, 0);
    if (k.user) blkSetEdDat(k.user, alistPicture(382), doc->creator, kAlistCreatorChars, 42);
    blkAreaInvalidate(alistScreen.areas.toolbar);
    if (area* list = alistScreen.areas.list) {
        // Offset and thumb go back to the top together, or the bar would disagree with the list.
        list->contentOffset = 0;
        if (k.scroll && k.scroll->data) static_cast<scrDat*>(k.scroll->data)->thumb = 0;
    }
    alistRenumber(doc);
    viewRefresh();
    blkAreaInvalidate(alistScreen.areas.list);
}

// --- Toolbar ----------------------------------------------------------------------------

void alistToolbarButton(int commandId) {
    // A click is dropped, not delayed, while recording or playing and when the queue is missing or
    // full.
    if (busy() || !commandQueue || commandQueue->count >= kQueueCapacity) return;
    wemQuePush(commandQueue, commandId, 0, 0);
}

void alistEraseButton(block*) {
    sAlist* doc = alistCurrentDoc;
    if (busy() || !doc || !doc->current) return;
    // Only a Yes deletes: a box that could not be shown (0) or No keeps the item.
    if (appMessageBox(kAlistStringEraseAsk, kBoxYesNo) != kAnswerYes) return;
    // Closed before the item it may belong to is deleted.
    alistCommentClose();
    alistDeleteItem(doc->current, doc);
    alistRenumber(doc);
    viewRefresh();
    blkAreaInvalidate(alistScreen.areas.list);
}
