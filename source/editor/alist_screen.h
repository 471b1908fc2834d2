// The action-list screen: the window's five block areas (toolbar, list frame, list,
// transport and the comment overlay), its pictures and font, and what the recorder,
// playback and replay ask of it.
#pragma once

#include "alist_doc.h"

#include "blk_block.h"
#include "wem_font.h"
#include "wem_screen.h"

class CwemTexObj;

const int kAlistPictureCount = 56;
const int kAlistToolbarHeight = 94;
const int kAlistTransportHeight = 128;
const int kAlistListInset = 10;
const int kAlistWheelStep = 16;
const int kAlistFontGlyphSize = 18;
// Command ids the toolbar queues (new, open, save, export as text, print the window,
// print the list as text).
enum : int {
    kAlistCmdNew = 21,
    kAlistCmdOpen = 22,
    kAlistCmdSave = 23,
    kAlistCmdExportText = 24,
    kAlistCmdPrintWindow = 25,
    kAlistCmdPrintText = 26,
};
const int kAlistStringEraseAsk = 56;

// The screen's blocks that the rest of the action list reaches by name.
struct AlistBlocks {
    block* newButton;
    block* open;
    block* save;
    block* textSave;
    block* print;
    block* printText;
    block* erase;
    block* title;
    block* user;
    block* scroll;
    block* stop;
    block* prev;
    block* play;
    block* next;
    block* rec;
    block* playback;
    block* slider;
};

struct AlistAreas {
    area* toolbar;
    area* frame;
    area* list;
    area* transport;
    area* overlay;
};

// Everything the screen keeps; one action-list window at a time, so one record, which
// tests reset whole.
struct sAlistScreen {
    CwemUI* screen;  // null while no screen exists
    int viewDirty;
    int drawRequest;
    int moreRefresh;
    BlkAreaList areaList;
    AlistAreas areas;
    AlistBlocks blocks;
    tex* pictures[kAlistPictureCount];
    CwemFont* font;
};
extern sAlistScreen alistScreen;

// The pack picture of each slot, in slot order.
extern const int kAlistPictureNumbers[kAlistPictureCount];
// A picture record with a texture object of its own loaded from the pack entry; null
// when the entry is missing or refused.
tex* alistLoadPicture(int pictureNumber);
// The record of a pack picture number among the screen's, or null.
tex* alistPicture(int pictureNumber);

class CwemUIAList : public CwemUI {
public:
    ~CwemUIAList() override;
    int open() override;
    void close() override;
    void onEvent(int id, int argument, int character) override;
    void draw() override;
};

CwemUI* alistScreenNew();
int alistBuildScreen();

// Asked by the recorder, playback and replay.
int alistScreenExists();
int alistIsRecording();
void alistListRefresh();
void alistToolbarEnable(int enable);
void alistRecButtonRelease();
void alistRecStopButtons();
void alistPlayButtonRelease();
void alistRedrawAreas();
void alistRaiseViewDirty();
void alistRequestOneMoreRefresh();
// Points the TITLE and USER edits at the document's title and creator and puts the list
// back at its top.
void alistScreenShowDocument(sAlist* doc);

// Toolbar callbacks.
void alistToolbarButton(int commandId);
void alistEraseButton(block* b);
