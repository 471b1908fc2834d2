/*
 * Drives a bare base widget and the shared helpers, then looks at what reached the queues and the
 * display list. The fixture supplies the queues. The widget has no owner or sprite until a test
 * gives it one, which lets the tests cover those cases as well. Parameter messages are read
 * through sent(), commands directly from the two command queues.
 */
#include "wem_widget.h"

#include "gui_test_support.h"
#include "param_model.h"
#include "wem_frame.h"

using namespace guitest;

namespace {

class Widgets : public Screen {
protected:
    // Empties the queue while reading, so a second call returns just what was sent in between.
    std::vector<MidiQEntry> sent() {
        std::vector<MidiQEntry> out;
        MidiQEntry e;
        while (midiQPop(outgoingParamQueue, &e)) out.push_back(e);
        return out;
    }
    PlainFrame frame;
    CwemUIObjBase w;
};

TEST_F(Widgets, ParameterChangesGoToTheOutgoingQueue) {
    struct {
        int frameKind, paramId, defaultCategory, category;
    } cases[] = {
        {28, 255, 106, 562}, {28, 300, 106, 106}, {28, 300, 40, 40},   {28, 452, 106, 114},
        {28, 343, 106, 115}, {28, 368, 106, 116}, {28, 466, 106, 117}, {16, 263, 106, 107},
        {19, 1, 40, 107},    {20, 263, 106, 108}, {27, 263, 106, 109}, {-1, 20, 106, 106},
    };
    w.owner = &frame;
    for (auto c : cases) {
        frame.kind = c.frameKind;
        w.paramId = c.paramId;
        w.lastValue = 3;
        w.changed = 1;
        // wemParamCategory does not know the caller's default. Where a case expects that default,
        // such as 40 for parameter 300, the lookup itself must still say 106 and wemNotifyChange
        // makes the replacement.
        EXPECT_EQ(wemParamCategory(&w),
                  c.category == c.defaultCategory && c.category != 106 ? 106 : c.category);
        wemNotifyChange(c.paramId, c.defaultCategory, 9, &w);
        const auto s = sent();
        ASSERT_EQ(s.size(), 1u) << c.frameKind << "/" << c.paramId;
        EXPECT_EQ(s[0].category, c.category) << c.frameKind << "/" << c.paramId;
        EXPECT_EQ(s[0].paramId, c.paramId);
        EXPECT_EQ(s[0].value, 9);
        EXPECT_EQ(s[0].previous, 3);
        EXPECT_EQ(s[0].send, 1);
        EXPECT_EQ(w.changed, 0);
    }
}

TEST_F(Widgets, NothingIsSentWithoutNotifyOrParameter) {
    w.flags &= ~kWidgetNotify;
    w.changed = 1;
    wemNotifyChange(20, 106, 1, &w);
    EXPECT_EQ(w.changed, 1);  // left as it was
    w.flags |= kWidgetNotify;
    // Parameter 0 stands for no parameter: nothing is queued, yet the change counts as handled and
    // the flag is cleared.
    wemNotifyChange(0, 106, 1, &w);
    EXPECT_EQ(w.changed, 0);
    EXPECT_TRUE(sent().empty());
}

TEST_F(Widgets, CommandWidgetsPushCommands) {
    w.flags |= kWidgetCommand;
    // Command 0 clears the flag without pushing anything.
    w.commandId = 0;
    w.changed = 1;
    wemNotifyChange(20, 106, 1, &w);
    EXPECT_EQ(w.changed, 0);
    EXPECT_EQ(commandQueue->count, 0u);
    w.commandId = 77;
    w.lastValue = 4;
    wemNotifyChange(20, 106, 5, &w);
    WemQueCmd cmd;
    ASSERT_EQ(wemQuePop(commandQueue, &cmd), 1);
    EXPECT_EQ(cmd.id, 77);
    EXPECT_EQ(cmd.a, 5);
    EXPECT_EQ(cmd.b, 4);
    w.flags |= kWidgetWaveQueue;
    // The earlier command was popped, so a count of 0 in the ordinary queue proves that this one
    // went to the wave queue instead.
    wemNotifyChange(20, 106, 1, &w);
    EXPECT_EQ(commandQueue->count, 0u);
    EXPECT_EQ(waveCommandQueue->count, 1u);
    w.commandId = -1;  // a command widget without command sends as a parameter widget
    wemNotifyChange(20, 106, 1, &w);
    EXPECT_EQ(sent().size(), 1u);
    EXPECT_TRUE(sent().empty());
}

TEST_F(Widgets, BaseWithoutSpriteHasNoHitAndNoDrawing) {
    EXPECT_EQ(w.hitTest(505, 418), 0);
    w.draw();
    // The -1 values show that getSize leaves its outputs alone when there is no sprite.
    float width = -1, height = -1;
    w.getSize(&width, &height);
    EXPECT_EQ(width, -1.0f);
    EXPECT_TRUE(recorded().empty());
    w.sprite = wemSpriteNew(load(tga(4, 4, 32, [](int, int) { return 0xFFu; })));
    w.setSize(40, 20);
    // Halves the width reported, 40 x 0.5 = 20, and leaves the height at 20.
    w.sprite->cropX = 0.5f;
    w.getSize(&width, &height);
    EXPECT_EQ(width, 20.0f);
    EXPECT_EQ(height, 20.0f);
    // The sprite still has its default centre of 505.5, 418.5, so this point lies well within its
    // cropped area.
    EXPECT_EQ(w.hitTest(505, 418), 1);
    w.draw();
    EXPECT_EQ(only(recorded(), eDL_BEGIN).size(), 1u);
}

TEST_F(Widgets, RangeFallsBackTo0To127) {
    // Starting values outside the fallback range show that both outputs are written.
    int lo = -5, hi = -5;
    wemParamRange(99999, &lo, &hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 127);
    int32_t tlo, thi;
    // Takes an id from the table itself, so the test does not depend on particular parameters or
    // limits.
    ASSERT_EQ(paramRangeGet(ParamRangeTable[0].id, &tlo, &thi), 0);
    wemParamRange(ParamRangeTable[0].id, &lo, &hi);
    EXPECT_EQ(lo, tlo);
    EXPECT_EQ(hi, thi);
}

TEST_F(Widgets, HelpersRecordWhatTheyShould) {
    char buf[64];
    // Filling the buffer first makes the check of its last byte meaningful: it is 0 only if the
    // whole buffer was cleared.
    memset(buf, 'x', sizeof buf);
    wemFormatInt(buf, -42);
    EXPECT_STREQ(buf, "-42");
    EXPECT_EQ(buf[63], 0);
    const WemPoint pts[] = {{1.9f, 2.1f}, {10, 20}, {30, 5}};
    wemDrawPolyline(pts, 3);
    const auto n = recorded();
    EXPECT_EQ(only(n, eDL_BEGIN)[0].i(0), 3);
    // Points are truncated to whole units, so 1.9 becomes 1.
    EXPECT_EQ(only(n, eDL_VERTEX)[0].i(0), 1);
    const auto c = only(n, eDL_COLOR)[0];
    EXPECT_EQ(c.data[0], 246);  // 0.9647059 x 255 truncated
    EXPECT_EQ(c.data[1], 173);
    EXPECT_EQ(c.data[2], 58);
    // The polyline's nodes have to go first, so that the counts below belong to wemSetDrawState
    // alone.
    discard();
    wemSetDrawState();
    EXPECT_EQ(only(recorded(), eDL_ENABLE).size(), 3u);
    EXPECT_EQ(only(recorded(), eDL_DISABLE).size(), 4u);
}

}  // namespace
