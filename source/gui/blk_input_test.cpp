#include "blk_input.h"

#include "blk_test_support.h"

using namespace blktest;

namespace {

int clicks = 0;
void countClick(block*) { ++clicks; }

// A toolbar of 400 x 100 at (50, 20) with a push button and a toggle button of 40 x 20.
class Buttons : public Toolkit {
protected:
    void SetUp() override {
        Toolkit::SetUp();
        clicks = 0;
        bar = addArea(kAreaPlain, 50, 20, 450, 120);
        tex* normal = picture(40, 20, 0x808080FF);
        tex* pressed = picture(40, 20, 0x404040FF);
        on = picture(40, 20, 0x00FF00FF);
        push = blkBlockCreate(bar, kBlockButton, "NEW", 10, 10, 0, nullptr);
        blkSetButDat(push, normal, pressed, nullptr);
        toggle = blkBlockCreate(bar, kBlockButton, "PLAY", 60, 0, kAnchorAfter, push);
        blkSetButDat(toggle, normal, pressed, on);
        push->onClick = toggle->onClick = countClick;
        layoutAll();
    }
    int state(block* b) { return static_cast<butDat*>(b->data)->state; }
    // Window coordinates of a point inside a block.
    int wx(block* b) { return bar->left + b->left + 5; }
    int wy(block* b) { return bar->top + b->top + 5; }

    area* bar = nullptr;
    block* push = nullptr;
    block* toggle = nullptr;
    tex* on = nullptr;
};

TEST_F(Buttons, APushButtonClicksAndComesBack) {
    press(wx(push), wy(push));
    EXPECT_EQ(state(push), 1);
    EXPECT_TRUE(push->flags & kBlockPressed);
    EXPECT_EQ(captureCount(), 1);
    EXPECT_EQ(clicks, 0);
    release();
    EXPECT_EQ(state(push), 0);
    EXPECT_EQ(static_cast<butDat*>(push->data)->previousState, 1);
    EXPECT_FALSE(push->flags & kBlockPressed);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(captureCount(), 0);
    EXPECT_EQ(blkReleaseList.head, nullptr);
}

TEST_F(Buttons, AToggleButtonAlternatesAndClicksEachTime) {
    for (int k = 0; k < 4; ++k) {
        click(wx(toggle), wy(toggle));
        EXPECT_EQ(state(toggle), k % 2 == 0 ? 2 : 0);
        EXPECT_EQ(!!(toggle->flags & kBlockToggled), k % 2 == 0);
    }
    EXPECT_EQ(clicks, 4);
}

TEST_F(Buttons, ReleasingOutsideRestoresTheLookWithoutAClick) {
    click(wx(toggle), wy(toggle));  // on
    press(wx(toggle), wy(toggle));
    moveTo(5, 5);  // the hover look follows the captured button's pointer
    EXPECT_EQ(state(toggle), 2);
    moveTo(wx(toggle), wy(toggle));
    EXPECT_EQ(state(toggle), 1);
    moveTo(5, 5);
    release();
    EXPECT_EQ(state(toggle), 2);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(captureCount(), 0);
}

TEST_F(Buttons, APressThatStartsElsewhereDoesNotPressAButton) {
    press(5, 5);
    moveTo(wx(push), wy(push));
    EXPECT_EQ(state(push), 0);
    release();
    moveTo(wx(push), wy(push));  // passing over with no button held clicks nothing
    moveTo(wx(push) + 1, wy(push));
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(captureCount(), 0);
}

TEST_F(Buttons, EdgesDisabledAndHiddenButtonsTakeNoPress) {
    press(bar->left + push->left, wy(push));  // on the left edge: outside
    release();
    push->flags &= ~kBlockInput;
    click(wx(push), wy(push));
    push->flags = kBlockCreated & ~kBlockDrawn;
    click(wx(push), wy(push));
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(state(push), 0);
}

TEST_F(Buttons, PressBitsLeftSetCaptureTheButtonOnlyOnce) {
    // A host that never clears the press bits offers the press again with every motion.
    press(wx(toggle), wy(toggle));
    for (int k = 0; k < 3; ++k) {
        blkInput.buttons = kBlkHeld | kBlkLeftPress;
        deliver(4, 0, 0, true);
    }
    EXPECT_EQ(captureCount(), 1);
    release();
    EXPECT_EQ(clicks, 1);  // PLAY toggles once
    EXPECT_EQ(state(toggle), 2);
}

TEST_F(Buttons, ResetClearsTheLookAndTheBits) {
    click(wx(toggle), wy(toggle));
    blkButtonReset(toggle);
    EXPECT_EQ(state(toggle), 0);
    EXPECT_FALSE(toggle->flags & (kBlockToggled | kBlockPressed));
}

TEST_F(Buttons, ClickingRefreshesTheArea) {
    bar->flags = 0;
    click(wx(push), wy(push));
    EXPECT_TRUE(bar->flags & kAreaDirty);
    EXPECT_GE(count("refresh"), 2);
}

TEST_F(Buttons, OneReleaseEntryLetsGoOfOneCaptureEntry) {
    blkRegCapture(push);
    blkRegCapture(toggle);
    blkRegRelease(toggle);
    blkRegRelease(toggle);
    blkRegRelease(nullptr);
    blkRegProcessRelease();
    EXPECT_EQ(captureCount(), 1);
    EXPECT_EQ(blkCaptureList.head->owner, push);
    blkRegForget(push);
    EXPECT_EQ(captureCount(), 0);
}

// --- The list area --------------------------------------------------------------------------

TEST_F(Toolkit, TheListTakesPointerEventsInsideItUnlessRecording) {
    area* list = addArea(kAreaList, 10, 94, 390, 300);
    area* plain = addArea(kAreaPlain, 0, 0, 400, 94);
    static int outside;
    outside = 0;
    plain->onOutside = [](area*) { return ++outside; };
    press(20, 100);
    release();
    EXPECT_EQ(count("click 10,6 9"), 1);
    EXPECT_EQ(outside, 2);  // the move and the press fell outside the toolbar
    hostRecording = 1;
    hostCalls.clear();
    press(20, 110);
    EXPECT_EQ(hostCalls.size(), 0u);
    hostRecording = 0;
    moveTo(10, 100);  // on the list's edge
    EXPECT_EQ(hostCalls.size(), 0u);
    (void)list;
}

// --- Scroll bars ----------------------------------------------------------------------------

// A list area 200 pixels high at (10, 94) with its scroll bar; content 800 pixels.
class Scrolling : public Toolkit {
protected:
    void SetUp() override {
        Toolkit::SetUp();
        list = addArea(kAreaList, 10, 94, 390, 294);
        bar = blkBlockCreate(list, kBlockScroll, "SCRL", 0, 0, 0x38, nullptr);
        tex* pics[kScrPictures];
        for (int i = 0; i < kScrPictures; ++i) pics[i] = picture(10, 4);
        blkSetScrDat(pics, bar);
        layoutAll();
        data()->contentHeight = 800;
        blkHost.listScrollBar = bar;
    }
    scrDat* data() { return static_cast<scrDat*>(bar->data); }
    // Window point on the bar at a track position.
    int bx() { return list->left + bar->left + 5; }
    int by(int y) { return list->top + y; }

    area* list = nullptr;
    block* bar = nullptr;
};

TEST_F(Scrolling, TheBarTakesTheRightmostTenPixels) {
    EXPECT_EQ(bar->left, 370);
    EXPECT_EQ(bar->right, 380);
    EXPECT_EQ(bar->top, 0);
    EXPECT_EQ(bar->bottom, 200);
    EXPECT_EQ(data()->viewHeight, 200);
    EXPECT_EQ(blkScrollThumbLength(bar), 50);
    EXPECT_EQ(blkScrollMaxThumb(bar), 150);
    data()->thumb = 30;
    list->contentOffset = -120;
    blkAreaLayout(list);  // every layout returns the list to its top
    EXPECT_EQ(data()->thumb, 0);
    EXPECT_EQ(list->contentOffset, 0);
}

TEST_F(Scrolling, DraggingTheThumbStopsAtBothEnds) {
    press(bx(), by(10));
    EXPECT_EQ(list->scrolling, 1);
    EXPECT_EQ(count("commentClose"), 1);
    moveTo(bx(), by(40));  // the pointer is on the bar: it reaches it twice, moves it once
    EXPECT_EQ(data()->thumb, 30);
    EXPECT_EQ(list->contentOffset, (int)(30.0f / 150 * -600));
    moveTo(bx() + 300, by(400));  // far off the bar, still held
    EXPECT_EQ(data()->thumb, 150);
    EXPECT_EQ(list->contentOffset, -600);
    moveTo(bx(), -500);
    EXPECT_EQ(data()->thumb, 0);
    EXPECT_EQ(list->contentOffset, 0);
    release();
    EXPECT_EQ(list->scrolling, 0);
    EXPECT_EQ(captureCount(), 0);
    moveTo(bx(), by(100));
    EXPECT_EQ(data()->thumb, 0);
}

TEST_F(Scrolling, APressOffTheThumbDoesNothing) {
    data()->thumb = 20;  // the thumb spans 20 to 70, both ends included
    for (int y : {19, 71}) {
        press(bx(), by(y));
        EXPECT_EQ(captureCount(), 0) << y;
        release();
    }
    for (int y : {20, 70}) {
        press(bx(), by(y));
        EXPECT_EQ(captureCount(), 1) << y;
        release();
    }
    press(20, by(100));  // a drag from the list over the bar does not scroll
    moveTo(bx(), by(150));
    EXPECT_EQ(data()->thumb, 20);
}

TEST_F(Scrolling, ContentThatFitsTheViewDoesNotScroll) {
    data()->contentHeight = 200;
    press(bx(), by(10));
    EXPECT_EQ(captureCount(), 0);
    blkScrollBy(16);
    blkScrollTo(bar, 300);
    EXPECT_EQ(data()->thumb, 0);
    EXPECT_EQ(list->contentOffset, 0);
}

TEST_F(Scrolling, ContentBarelyTallerThanTheViewKeepsOffsetZero) {
    // 400 in a view of 399: the thumb has no travel.
    blkAreaSetRect(list, 10, 94, 390, 493);
    blkAreaLayout(list);
    data()->contentHeight = 400;
    EXPECT_EQ(blkScrollMaxThumb(bar), 0);
    press(bx(), by(10));
    moveTo(bx(), by(60));
    blkScrollBy(16);
    blkScrollTo(bar, 100);
    EXPECT_EQ(data()->thumb, 0);
    EXPECT_EQ(list->contentOffset, 0);
    release();
}

TEST_F(Scrolling, TheWheelAndScrollToMoveTheListBar) {
    blkScrollBy(16);
    EXPECT_EQ(data()->thumb, 16);
    EXPECT_EQ(list->contentOffset, (int)(16.0f / 150 * -600));
    blkScrollBy(-16);
    blkScrollBy(-16);
    EXPECT_EQ(data()->thumb, 0);
    blkScrollTo(bar, 298);  // (298 + 2) * 150 / 600
    EXPECT_EQ(data()->thumb, 75);
    blkScrollTo(bar, 5000);
    EXPECT_EQ(data()->thumb, 150);
    EXPECT_EQ(list->contentOffset, -600);
    EXPECT_EQ(count("commentClose"), 5);
    blkHost.listScrollBar = nullptr;
    blkScrollBy(-16);
    EXPECT_EQ(data()->thumb, 150);
}

TEST_F(Scrolling, AShrunkenListStillLetsGoOfAHeldThumb) {
    press(bx(), by(10));
    data()->contentHeight = 100;
    release();
    EXPECT_EQ(list->scrolling, 0);
    EXPECT_EQ(captureCount(), 0);
}

// --- Sliders --------------------------------------------------------------------------------

// The transport's slider: a track picture of 200 pixels at x 100 and a 10-pixel knob.
class Sliding : public Toolkit {
protected:
    void SetUp() override {
        Toolkit::SetUp();
        transport = addArea(kAreaBar, 0, 600, 600, 728);
        track = blkBlockCreate(transport, kBlockPicture, "PLAYBACK", 100, 10, 0, nullptr);
        blkSetTexDat(track, picture(200, 20));
        slider = blkBlockCreate(transport, kBlockSlider, "SLIDER", 0, 24, kAnchorRelY, track);
        blkSetSliDat(slider, picture(10, 16), 8000, 2000, 800, &value);
        layoutAll();
    }
    sliDat* data() { return static_cast<sliDat*>(slider->data); }
    void drag(int toX) {
        press(transport->left + slider->left + 5, transport->top + slider->top + 5);
        moveTo(transport->left + toX + 5, transport->top + slider->top + 5);
        release();
    }
    // The track runs from 117 to 281; its middle is 199.
    area* transport = nullptr;
    block* track = nullptr;
    block* slider = nullptr;
    int value = -1;
};

TEST_F(Sliding, TheKnobStartsInTheMiddleOfItsTrack) {
    EXPECT_EQ(data()->knobOffset, 82 - 5);
    EXPECT_EQ(slider->left, 117 + 77);
    EXPECT_EQ(slider->right, slider->left + 10);
    EXPECT_EQ(slider->top, 34);
    EXPECT_EQ(value, -1);  // nothing written before it moves
    blkAreaLayout(transport);
    EXPECT_EQ(slider->left, 117 + 77);
}

TEST_F(Sliding, EachHalfOfTheTravelMapsLinearly) {
    testing::internal::CaptureStdout();
    drag(0);
    EXPECT_EQ(slider->left, 117);
    EXPECT_EQ(value, 8000);
    drag(199);  // the knob's left edge at the middle
    EXPECT_EQ(value, 2000);
    drag(158);  // a quarter: offset 41 of 82
    EXPECT_EQ(value, 8000 + (int)(41.0f / 82 * -6000));
    drag(1000);  // the end of the travel: short of Max by the knob's share
    EXPECT_EQ(slider->left, 271);
    EXPECT_EQ(value, 2000 + (int)((271.0f - 199) / (281 - 199) * -1200));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Min 8000 / Mid 2000 / Max 800 / Value 8000\n"), std::string::npos);
    EXPECT_EQ(captureCount(), 0);
}

TEST_F(Sliding, OneMovementMovesTheKnobOnce) {
    testing::internal::CaptureStdout();
    const int x = transport->left + slider->left + 5, y = transport->top + slider->top + 5;
    press(x, y);
    moveTo(x + 3, y);  // reaches the knob through the capture list and through the area
    EXPECT_EQ(slider->left, 117 + 77 + 3);
    release();
    testing::internal::GetCapturedStdout();
}

TEST_F(Sliding, WithoutATrackOrValueTheSliderIsQuiet) {
    slider->relative = nullptr;
    blkLayout(slider);
    const int left = slider->left;
    drag(0);
    EXPECT_EQ(slider->left, left);
    slider->relative = track;
    data()->value = nullptr;
    testing::internal::CaptureStdout();
    drag(0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(slider->left, 117);
}

}  // namespace
