/*
 * Tests the object manager, the event folding, the scope guard and the viewport. A Probe stands in
 * for a widget and raises chosen flags when it gets an event, and a Watcher in place of the screen
 * counts what it is told. The tests feed events through wemObjDispatch and compare the slot count,
 * the flags and the counters.
 */
#include "wem_screen.h"

#include "gui_test_support.h"
#include "wem_frame.h"
#include "wem_widget.h"

using namespace guitest;

namespace {

// Answers every record; asks for a redraw or a release when told to.
class Probe : public CwemUIObjBase {
public:
    // The flags go up before the answer is given, so a probe that answers 0 still carries them.
    // That is how the case of the unused record is set up.
    int handleInput(InputState in) override {
        seen.push_back(in.id);
        flags |= nextFlags;
        return answer;
    }
    std::vector<int> seen;
    unsigned nextFlags = 0;
    int answer = 1;
};

class Watcher : public CwemUI {
public:
    void onWidgetReleased(CwemUIObjBase*) override { ++released; }
    void onWidgetRedraw(CwemUIObjBase*) override { ++redrawn; }
    void onWidgetCaptured(CwemUIObjBase*) override { ++captured; }
    int released = 0, redrawn = 0, captured = 0;
};

class ObjectManager : public Screen {
protected:
    // The watcher has to be hooked to the manager, or none of its counters would move.
    void SetUp() override {
        Screen::SetUp();
        objMng.screen = &watcher;
    }
    InputState ev(int id, int arg = 1) {
        InputState in = {};
        in.id = id;
        in.arg = arg;
        return in;
    }
    Watcher watcher;
};

TEST_F(ObjectManager, CaptureTakesOneSlotPerWidget) {
    Probe p;
    int32_t cell = 33;
    p.bindCell(&cell);
    wemObjCapture(&p);
    wemObjCapture(&p);
    EXPECT_EQ(objMng.count, 1);
    EXPECT_EQ(p.lastValue, 33);
    EXPECT_EQ(watcher.captured, 1);
    EXPECT_TRUE(p.flags & kWidgetCaptured);
    Probe more[10];
    // The first probe holds one slot, so nine of these ten find room and more[9] is left out.
    for (Probe& m : more) wemObjCapture(&m);
    EXPECT_EQ(objMng.count, 10);  // the eleventh is ignored
    EXPECT_FALSE(more[9].flags & kWidgetCaptured);
    wemObjClear();
    EXPECT_EQ(objMng.count, 0);
    EXPECT_FALSE(p.flags & kWidgetCaptured);
    EXPECT_EQ(watcher.released, 0);  // cleared without telling the screen
}

TEST_F(ObjectManager, OnlyButtonsPointerAndKeysAreDispatched) {
    Probe p;
    wemObjCapture(&p);
    // The refused ids are 3, 6, 7, 18, 19 and 47; the pair 47 and 48 marks the lower bound of the
    // accepted upper range.
    for (int id : {1, 2, 3, 4, 5, 6, 7, 18, 19, 47, 48, 137, 220}) wemObjDispatch(ev(id));
    EXPECT_EQ(p.seen, (std::vector<int>{1, 2, 4, 5, 48, 137, 220}));
}

TEST_F(ObjectManager, RedrawAndRelease) {
    PlainFrame frame;
    Probe p;
    p.owner = &frame;
    wemObjCapture(&p);
    // The probe answers 1 but raises no flag, and the result reports a redraw, not mere use.
    EXPECT_EQ(wemObjDispatch(ev(4)), 0);
    p.nextFlags = kWidgetRedraw;
    EXPECT_EQ(wemObjDispatch(ev(4)), 1);
    EXPECT_TRUE(frame.flags & kFrameRedraw);
    EXPECT_FALSE(p.flags & kWidgetRedraw);
    EXPECT_EQ(watcher.redrawn, 1);
    p.nextFlags = kWidgetReleased;
    wemObjDispatch(ev(1, 0));
    EXPECT_EQ(watcher.released, 1);
    EXPECT_EQ(objMng.count, 0);
    // Both flags have to be gone, or the widget could not be captured again.
    EXPECT_EQ(p.flags & (kWidgetReleased | kWidgetCaptured), 0u);
    // A widget that did not use the record keeps its flags for later.
    Probe quiet;
    quiet.answer = 0;
    quiet.nextFlags = kWidgetReleased;
    wemObjCapture(&quiet);
    wemObjDispatch(ev(4));
    // The released flag is up, yet the slot stays taken because the answer was 0.
    EXPECT_EQ(objMng.count, 1);
    // A redraw without owner frame is not passed on.
    Probe lone;
    lone.nextFlags = kWidgetRedraw;
    // The quiet probe still holds its slot and has to be cleared out before the next case.
    wemObjClear();
    wemObjCapture(&lone);
    EXPECT_EQ(wemObjDispatch(ev(4)), 0);
}

TEST_F(ObjectManager, FoldedEventsKeepTheLiveRecord) {
    CwemUI s;
    s.foldEvent(kEvPointerX, 100, 0);
    InputState in = s.foldEvent(kEvPointerY, 50, 0);
    EXPECT_EQ(in.rec.x, 100.0f);
    EXPECT_EQ(in.rec.y, 50.0f);
    // prevY is the position before this very event, so it is still the starting 0.
    EXPECT_EQ(in.rec.prevY, 0.0f);
    in = s.foldEvent(kEvLeftButton, kArgPress, 0);
    EXPECT_EQ(in.rec.pressX, 100.0f);
    EXPECT_EQ(in.rec.buttonHeld, 1);
    // The pointer moves to 120 with the button down, so a wrongly renewed press point would show
    // as 120 below.
    s.foldEvent(kEvPointerX, 120, 0);
    in = s.foldEvent(kEvLeftButton, kArgDoubleClick, 0);  // already held: press point kept
    EXPECT_EQ(in.rec.pressX, 100.0f);
    in = s.foldEvent(kEvLeftButton, kArgRelease, 0);
    EXPECT_EQ(in.rec.buttonHeld, 0);
    in = s.foldEvent(kEvControl2, 1, 0);
    EXPECT_EQ(in.rec.controlHeld, 1);
    EXPECT_EQ(in.rec.width, 1011);
    EXPECT_EQ(in.rec.height, 837);
    s.onEvent(kEvShown, 0, 0);
    EXPECT_EQ(s.drawPending, 1);
    // Any event other than kEvShown takes the pending draw back.
    s.onEvent(kEvPointerX, 0, 0);
    EXPECT_EQ(s.drawPending, 0);
}

TEST_F(ObjectManager, ScopeRestoresTheManagers) {
    CwemTexMng t;
    CwemSpriteMng sp;
    CwemObjectMng o;
    {
        WemCurrentScope inner(&t, &sp, &o);
        EXPECT_EQ(wemCurTexMng, &t);
        EXPECT_EQ(wemCurObjMng, &o);
    }
    // The inner block has ended, so the guard must have put back the fixture's managers.
    EXPECT_EQ(wemCurTexMng, texMng);
    EXPECT_EQ(wemCurSpriteMng, spriteMng);
    EXPECT_EQ(wemCurObjMng, &objMng);
}

TEST_F(ObjectManager, WholeWindowViewport) {
    CwemUI s;
    s.width = 640;
    s.height = 480;
    s.setViewport();
    const auto vp = only(recorded(), eDL_VIEWPORT);
    ASSERT_EQ(vp.size(), 1u);
    EXPECT_EQ(vp[0].i(1), 0);
    // Values 4 and 5 of the record carry the width and height, taken from the screen rather than
    // from the design size.
    EXPECT_EQ(vp[0].i(4), 640);
    EXPECT_EQ(vp[0].i(5), 480);
    EXPECT_EQ(only(recorded(), eDL_CLEAR).size(), 1u);
}

}  // namespace
