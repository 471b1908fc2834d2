// What the wave viewer's tests share: an input device that the test feeds, and an editor
// session in the test process with the device system and, when asked, the wave window.
#pragma once

#include "wave_screen.h"
#include "wave_services.h"

#include "testing/editor_session_testing.h"
#include "wem_widget.h"

#include <string>
#include <vector>

namespace wave_testing {

// An audio input the test drives: it counts what it is asked and pushes the blocks the
// test gives it into the manager's queue, as a capture callback does.
class FakeInput : public CtavWDeviceI {
public:
    FakeInput(const char* name, int rate = 44100) : rate(rate) {
        for (size_t i = 0; name[i] && i + 1 < kWaveNameUnits; ++i) this->name[i] = name[i];
    }
    int open() override { return ++opens, openResult; }
    int close() override { return ++closes, 1; }
    int start() override { return ++starts, 1; }
    int stop() override { return ++stops, 1; }
    int copyName(WCHAR* dst) override {
        memcpy(dst, name, sizeof name);
        return 1;
    }
    int getSampleRate() override { return ++rateReads, rate; }
    int getBitsPerSample() override { return 16; }
    int isUsable() override { return 1; }

    void push(const std::vector<int16_t>& samples, int tag = kWaveTagFrames) {
        tavWaveQueuePush(tavSystem->waveMgr, samples.data(), (int)(samples.size() * 2), tag);
    }

    WCHAR name[kWaveNameUnits] = {};
    int rate;
    int openResult = 1;
    int opens = 0, closes = 0, starts = 0, stops = 0, rateReads = 0;
};

class WaveSession : public editor_testing::EditorSession {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(openSession(KZ_BIN_DIR));
        waveCtx = {};
        userSettings.waveDefaultPlacement = 1;
        userSettings.audioDriverKind = -1;
        ASSERT_EQ(tavSystemCreate(), 1);
        // Each test lists its own inputs: the capture devices of the desktop go.
        for (auto& list : tavSystem->waveMgr->devices) {
            for (CtavWDeviceI* d : list) delete d;
            list.clear();
        }
    }
    void TearDown() override {
        waveWindowDestroy();
        releaseDevices();
        waveCtx = {};
        closeSession();
    }
    // A device appended to list `kind`; the list owns it.
    FakeInput* addInput(int kind, const char* name, int rate = 44100) {
        FakeInput* d = new FakeInput(name, rate);
        tavSystem->waveMgr->devices[kind].push_back(d);
        return d;
    }
    void saveInput(const char* name, int kind) {
        memset(userSettings.audioInName, 0, sizeof userSettings.audioInName);
        for (int i = 0; name[i]; ++i) userSettings.audioInName[i] = name[i];
        userSettings.audioDriverKind = kind;
    }
    static CwemUIWave* screen() { return waveCtx.screen; }
    static std::u16string inputName() { return std::u16string(waveCtx.inputName); }
};

}  // namespace wave_testing
