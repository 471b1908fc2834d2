// The scope trace: a rising edge through the trigger level starts the screen, a signal
// without one runs free, slow mode rolls, and the time bases read as a person reads them.
#include "wave_graph.h"
#include "wave_screen.h"

#include "mem.h"

#include <gtest/gtest.h>

#include <math.h>

namespace {

class WaveGraphTest : public ::testing::Test {
protected:
    void SetUp() override {
        memLockCreate();
        ring.rate = 1000;
        ring.size = ring.rate * kWaveRingBytesPerHz;
        buffer.assign(ring.size, 0);
        ring.buffer = buffer.data();
        graph.ring = &ring;
        graph.reset();
        graph.setTiming(1);
        graph.timeBase = 9;  // 0.1 s a division: one screen is 1000 frames of this ring
    }
    // Frames 0 .. n-1 of the ring from f, the write pointer behind the last.
    void fill(int n, const std::function<int16_t(int)>& f) {
        for (int i = 0; i < n; ++i) {
            const int16_t s[2] = {f(i), (int16_t)(-f(i))};
            memcpy(ring.buffer + i * kWaveFrameBytes, s, 4);
        }
        ring.write = ring.buffer + n * kWaveFrameBytes;
        ring.left = ring.size - n * kWaveFrameBytes;
    }
    void trace() {
        graph.flags |= kFrameRedraw;
        graph.update();
    }
    // The screen's sample of the first channel at a trace point.
    float sampleAt(int point) const {
        return (graph.top + graph.height / 2 - graph.points[0][point].y) /
               (graph.height / 2 / 32768.0f);
    }

    WaveRing ring = {};
    std::vector<uint8_t> buffer;
    CwemFrGraph graph;
};

TEST_F(WaveGraphTest, TheScreenStartsAtARisingEdgeThroughTheLevel) {
    // A 7 Hz sine over 5000 frames: rising through zero every 1000/7 frames.
    auto sine = [](int i) { return (int16_t)(20000 * sin(2 * M_PI * 7 * i / 1000.0)); };
    fill(5000, sine);
    for (int level : {0, 32, -32}) {
        SCOPED_TRACE(level);
        graph.triggerLevel = level;
        trace();
        ASSERT_TRUE(graph.triggered);
        ASSERT_EQ(graph.pointCount, 2 * 512) << "two points a column for 1000 frames";
        const float wanted = level * 512.0f;
        // The first column holds the edge: its highest sample is at or above the level, and
        // the trace rises from there.
        EXPECT_GE(sampleAt(0), wanted - 1);
        EXPECT_LT(sampleAt(0), wanted + 20000 * 2 * M_PI * 7 * 2 / 1000.0);
        EXPECT_GT(sampleAt(20), sampleAt(0));
    }
}

TEST_F(WaveGraphTest, NoEdgeRunsFreeAndSlowModeRolls) {
    fill(5000, [](int) { return (int16_t)-1000; });
    graph.triggerLevel = 0;
    trace();
    EXPECT_FALSE(graph.triggered);
    EXPECT_GT(graph.pointCount, 0);
    EXPECT_NEAR(sampleAt(0), -1000, 2);

    fill(5000, [](int i) { return (int16_t)(i % 100 < 50 ? -8000 : 8000); });
    graph.rolling = 1;
    trace();
    EXPECT_FALSE(graph.triggered) << "a rolling trace looks for no edge";

    // Stopped, the trace keeps what it showed.
    const int shown = graph.pointCount;
    graph.setTiming(0);
    fill(5000, [](int) { return (int16_t)0; });
    trace();
    EXPECT_EQ(graph.pointCount, shown);
    EXPECT_NEAR(sampleAt(0), -8000, 2);
}

TEST(WaveTimeBase, SecondsPerDivisionAndTheirText) {
    struct Case {
        int index;
        double seconds;
        const char* text;
    };
    const Case cases[] = {{0, 0.0001, "100 us"}, {3, 0.001, "1 ms"}, {9, 0.1, "100 ms"},
                          {12, 1.0, "1 s"},      {14, 5.0, "5 s"},   {15, 10.0, "10 s"},
                          {-1, 10.0, "10 s"}};
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(waveSecondsPerDiv(c.index), c.seconds) << c.index;
        char text[16];
        waveTimeBaseText(c.index, text);
        EXPECT_STREQ(text, c.text) << c.index;
    }
}

}  // namespace
