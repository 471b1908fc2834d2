// The navigator's two list pages: the patch-select page picks one of the instrument's 64
// patch slots of one of its three banks; the action-select page picks one of the most
// recent action-list files.
#pragma once

#include <windows.h>
#include <stdint.h>

#include "navi_pages.h"

class CosFontWin32;

// Bank, letter and number buttons of the patch-select page, by command id.
enum : int {
    kNaviBankPreset = 4,    // BANK SELECT LSB 64
    kNaviBankUser = 5,      // LSB 0
    kNaviBankUsb = 6,       // LSB 32, chosen once the instrument answered a connection check
    kNaviFirstRow = 7,      // letters A to H
    kNaviFirstColumn = 15,  // numbers 1 to 8
    kNaviLastColumn = 22,
};
const int kNaviWaitingAnswer = 0x10;

const int kNaviRecentLines = 5;
const int kNaviFirstLine = 4;
// A file name of more units is cut and ends in "~".
const int kNaviTitleUnits = 20;
const float kNaviTitleSize = 20.0f;
const float kNaviTitleX = 128, kNaviTitleY = 135, kNaviTitleStep = 57;

class CwemFrNaviPatSel : public CwemFrNaviPage {
public:
    void init() override;
    void update() override;

    // The slot the page shows lit: 0 to 63.
    int slot() const { return (row - kNaviFirstRow) * 8 + (column - kNaviFirstColumn); }

    int bank = kNaviBankPreset;
    int row = kNaviFirstRow;
    int column = kNaviFirstColumn;

protected:
    const NaviLayout& layout() const override;
};

class CwemFrNaviActSel : public CwemFrNaviPage {
public:
    ~CwemFrNaviActSel() override;
    void build() override;
    void init() override;
    void release() override;
    int handleInput(InputState in) override;
    void drawChildren() override;

    int recentCount = 0;
    CosFontWin32* nameTexts[kNaviRecentLines] = {};
    int namesStale = 0;

protected:
    const NaviLayout& layout() const override;
    void applyVisibility() override;
    void dropName(int k);
};

// The instrument answered the connection check the page waits for: the USB bank.
void naviPatSelTakeAnswer(CwemFrNaviPatSel* page);
// The bank and slot of the current patch; a program number outside 0 to 63 keeps the
// lit slot as it is.
void naviPatSelReadSelection(CwemFrNaviPatSel* page);
// The leading non-empty recent paths, at most five; shows their list lines.
void naviActSelCountRecent(CwemFrNaviActSel* page);
// Makes the file names of the listed paths anew when they are stale.
void naviActSelRenderNames(CwemFrNaviActSel* page);
// The name of the path's file without its extension, cut to 20 units and "~"; the
// length before cutting, or -1 (out empty) without an extension or a terminator within
// the path's slot.
int naviFileTitle(LPCWSTR path, WCHAR out[kNaviTitleUnits + 2]);
