// Shared by the block toolkit's tests: pictures as picture records, a host that feeds events
// the way the action-list window does, recorded host calls and the toolkit's live records.
#pragma once

#include "blk_block.h"
#include "blk_draw.h"
#include "blk_input.h"
#include "blk_registry.h"
#include "gui_test_support.h"
#include "mem.h"

#include <string>
#include <vector>

namespace blktest {

// What the host hooks saw, in order.
inline std::vector<std::string> hostCalls;
inline int hostRecording = 0;

inline void noteClick(area*, BlkPoint p, int buttons) {
    hostCalls.push_back("click " + std::to_string(p.x) + "," + std::to_string(p.y) + " " +
                        std::to_string(buttons));
}
inline void noteViewDraw(area*) {
    hostCalls.push_back("viewDraw");
    osGDIScalef(7, 7, 7);  // a marker in the display list
}
inline void noteRefresh() { hostCalls.push_back("refresh"); }
inline void noteCommentClose() { hostCalls.push_back("commentClose"); }
inline void noteCommentDraw() {
    hostCalls.push_back("commentDraw");
    osGDIRotatef(9, 0, 0, 1);  // a marker in the display list
}
inline int isRecording() { return hostRecording; }
inline void noteModified() { hostCalls.push_back("modified"); }

inline std::vector<std::string> memLines;
inline void captureMem(const char* line) { memLines.push_back(line); }

// Live tracked blocks carrying one of the toolkit's tags.
inline int liveToolkitRecords() {
    static const char* const kTags[] = {"area",   "block",  "butDat", "texDat", "edDat", "cmbDat",
                                        "scrDat", "sliDat", "blkReg", "tex",    "str"};
    memLines.clear();
    memSetOutputHook(captureMem);
    memReport();
    memSetOutputHook(nullptr);
    int n = 0;
    for (const std::string& l : memLines)
        for (const char* t : kTags)
            if (l.rfind(std::string(t) + " Size:", 0) == 0) ++n;
    return n;
}

inline int captureCount() {
    int n = 0;
    for (blkReg* e = blkCaptureList.head; e; e = e->next) ++n;
    return n;
}

class Toolkit : public guitest::Screen {
protected:
    void SetUp() override {
        Screen::SetUp();
        hostCalls.clear();
        hostRecording = 0;
        blkInput = {};
        blkHost = {noteClick,       noteViewDraw, noteRefresh,  noteCommentClose,
                   noteCommentDraw, isRecording,  noteModified, nullptr};
        blkWindowHeight = kH;
        baseline = liveToolkitRecords();
    }
    void TearDown() override {
        blkAreaListFree(&areas);
        for (tex* t : pics) blkTexFree(t);
        pics.clear();
        blkRegClear();
        EXPECT_EQ(liveToolkitRecords(), baseline) << "toolkit records left behind";
        blkHost = {};
        Screen::TearDown();
    }
    // A w x h picture of one colour (0xRRGGBBAA).
    tex* picture(int w, int h, uint32_t colour = 0xFFFFFFFF) {
        const int slot = load(guitest::tga(w, h, 32, [=](int, int) { return colour; }));
        if (slot < 0) return nullptr;
        tex* t = blkTexCreate(&texMng->pool[slot]);
        pics.push_back(t);
        return t;
    }
    area* addArea(int kind, int left, int top, int right, int bottom) {
        area* a = blkAreaCreate(kind, left, top, right, bottom);
        blkAreaAppend(&areas, a);
        return a;
    }
    void layoutAll() {
        for (area* a = areas.first; a; a = a->next) blkAreaLayout(a);
    }

    // The host's part of an event, as the action-list window plays it: the press bits last
    // one event, the held bit stays until the release.
    void deliver(int id, int arg, int ch, bool route) {
        blkRegDispatch({blkInput.dx, blkInput.dy}, id, arg, ch);
        if (route)
            for (area* a = areas.first; a; a = a->next) blkAreaInput({blkInput.dx, blkInput.dy}, a);
        blkInput.dx = blkInput.dy = 0;
    }
    void moveTo(int x, int y) {
        blkInput.buttons &= ~(kBlkLeftPress | kBlkRightPress);
        blkInput.dx = x - blkInput.x;
        blkInput.dy = y - blkInput.y;
        blkInput.x = x;
        blkInput.y = y;
        deliver(4, x, 0, true);
    }
    void press(int x, int y) {
        moveTo(x, y);
        blkInput.buttons |= kBlkHeld | kBlkLeftPress;
        deliver(1, 1, 0, true);
    }
    void doubleClick(int x, int y) {
        moveTo(x, y);
        blkInput.buttons |= kBlkHeld | kBlkRightPress;
        deliver(1, 2, 0, true);
    }
    void release() {
        blkInput.buttons &= ~(kBlkHeld | kBlkLeftPress | kBlkRightPress);
        deliver(1, 0, 0, false);
    }
    void click(int x, int y) {
        press(x, y);
        release();
    }
    void key(int id, int ch = 0, int down = 1, int modifiers = 0) {
        blkInput.buttons &= ~(kBlkLeftPress | kBlkRightPress);
        blkInput.modifiers = modifiers;
        deliver(id, down, ch, false);
        blkInput.modifiers = 0;
    }
    int count(const std::string& call) const {
        int n = 0;
        for (const std::string& c : hostCalls) n += c == call;
        return n;
    }

    BlkAreaList areas = {nullptr, nullptr};
    std::vector<tex*> pics;
    int baseline = 0;
};

}  // namespace blktest
