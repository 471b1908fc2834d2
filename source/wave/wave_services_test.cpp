#include "wave_services.h"

#include <gtest/gtest.h>

namespace {

// The editor has no wave window: every operation takes its no-window path.
TEST(WaveServicesTest, EditorFindsNoWaveWindow) {
    waveWindowLoop();
    EXPECT_EQ(waveViewerIsOpen(), 0);
    EXPECT_EQ(waveViewerClose(), FALSE);
    EXPECT_EQ(waveCaptureReset(), -1);
    int left = 7, top = 8;
    EXPECT_EQ(waveDialogPos(&left, &top), -1);
    EXPECT_EQ(left, 7);
    EXPECT_EQ(top, 8);
    waveSetStop();
    waveWindowDestroy();

    const WCHAR names[] = TEXT("KZ-03 In\0next");
    EXPECT_EQ(waveSetInputName(names), names + 9);
}

}  // namespace
