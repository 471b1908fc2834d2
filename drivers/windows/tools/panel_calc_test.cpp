/*
 * Checks the panel's arithmetic against fixed numbers, with no driver or window. One test runs a
 * table of rates, levels and client counts through the buffer size; the other takes the bars at
 * both ends of the slider and the adjustment limits at a few levels.
 */
#include "panel_calc.h"

#include <gtest/gtest.h>

TEST(PanelCalc, AsioBufferSizes) {
    struct Case {
        ULONG rate;
        bool smaller;
        int level, clients;
        ULONG samples;
    } cases[] = {
        {44100, true, 8, 1, 960},
        {44100, true, 8, 2, 1440},
        {48000, false, 4, 3, 640},
        {44100, false, 5, 0, 432},
        {44100, false, 5, 2, 656},
        {44100, false, 5, 3, 864},
        {44100, false, 5, 4, 1088},
        {44100, false, 5, 5, 432},
        {384000, false, 0, 1, 1312},
        {32000, false, 0, 1, 144},
        {44101, true, 0, 1, 112},
        {96000, false, 1, 1, 320},
        {192000, true, 2, 1, 464},
        {192001, false, 0, 1, 656},
        // Levels from a damaged record are held to the table.
        {44100, false, 99, 1, 1440},
        {44100, false, -3, 1, 144},
    };
    for (const Case& c : cases)
        EXPECT_EQ(panelAsioBufferSize(c.rate, c.smaller, c.level, c.clients), c.samples)
            << c.rate << " " << c.smaller << " level " << c.level << " clients " << c.clients;
    // The widest rate the driver can report does not overflow.
    EXPECT_EQ(panelAsioBase(0xFFFFFFFFu, false) % 16, 0u);
    // A wrapped result could still be a multiple of 16, so the magnitude is checked as well.
    EXPECT_GT(panelAsioBase(0xFFFFFFFFu, false), 14000000u);
}

TEST(PanelCalc, BarsAndAdjustments) {
    // The two bars share 8 + 3 = 11 marks: 1 and 10 at one end, 10 and 1 at the other.
    EXPECT_EQ(panelStability(0, true), 1);
    EXPECT_EQ(panelRealTime(0, true, 8), 10);
    EXPECT_EQ(panelStability(8, false), 10);
    EXPECT_EQ(panelRealTime(8, false, 8), 1);

    EXPECT_EQ(panelClampAdjust(50, 1, 7), 30);
    EXPECT_EQ(panelClampAdjust(-50, 1, 7), -30);
    EXPECT_EQ(panelClampAdjust(50, 0, 7), 0);
    EXPECT_EQ(panelClampAdjust(-2, 1, 0), -2);
    EXPECT_EQ(panelClampAdjust(4, 1, 0), 3);
    EXPECT_EQ(panelAdjustBound(8), 70);
}
