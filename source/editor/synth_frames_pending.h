// Pending frames of the synthesizer screen: the navigator pages, whose own classes are not
// built yet. One neutral panel class stands for each page, placed where the screen's layout
// puts it and drawn as its plate picture; the screen reaches the pages' own operations only
// through the functions below, under the names the pages give them.
#pragma once

#include "wem_frame.h"

class CwemUIObjBase;
class CwemUISynth;

class CwemFrPendingPanel : public CwemFrame {
public:
    explicit CwemFrPendingPanel(int madeFor) : madeFor(madeFor) {}
    ~CwemFrPendingPanel() override;
    void build() override;
    void update() override {}
    int handleInput(InputState) override { return 0; }
    void drawChildren() override {}
    void setMode(int) override {}
    void init() override {}
    void release() override {
        CwemFrame::release();
        CwemFrame::init();
    }

    int madeFor;
    int namesStale = 0;
};

// Navigator pages and the navigator mode.
void naviPatSelReadSelection(CwemFrame* page);
void naviPatSelTakeAnswer(CwemFrame* page);
void naviActSelMarkStale(CwemFrame* page);
void synthNaviWidgetReleased(CwemUISynth* s, CwemUIObjBase* w);
