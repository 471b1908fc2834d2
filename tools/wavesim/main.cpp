// The wave viewer with the KZ-03's audio output at its input: what a person starts to see
// the viewer work without the instrument. When the device layer lists no input named
// "KZ-03", a simulated one joins the list: it delivers the unit's test signal (a 440 Hz sine
// on the left, 660 Hz on the right) in tenth-of-a-second blocks, as the wave input does.
#include <app_main.h>
#include <user_settings.h>
#include <link_glue.h>
#include <tav_system.h>
#include <tav_wave.h>
#include <wave_services.h>

#include <math.h>
#include <string.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

class SimulatedInput : public CtavWDeviceI {
public:
    ~SimulatedInput() override { stop(); }
    int open() override { return 1; }
    int close() override { return 1; }
    int start() override {
        if (running_.exchange(true)) return 1;
        thread_ = std::thread([this] { deliver(); });
        return 1;
    }
    int stop() override {
        running_ = false;
        if (thread_.joinable()) thread_.join();
        return 1;
    }
    int copyName(WCHAR* dst) override {
        static const char kName[] = "KZ-03 Audio (simulated)";
        memset(dst, 0, kWaveNameUnits * sizeof(WCHAR));
        for (size_t i = 0; kName[i]; ++i) dst[i] = (WCHAR)kName[i];
        return 1;
    }
    int getSampleRate() override { return kRate; }
    int getBitsPerSample() override { return 16; }
    int isUsable() override { return 1; }

private:
    static const int kRate = 44100;
    void deliver() {
        const int frames = kRate / 10;
        std::vector<int16_t> block(frames * 2);
        auto next = std::chrono::steady_clock::now();
        while (running_) {
            for (int i = 0; i < frames; ++i, ++t_) {
                block[2 * i] = (int16_t)(22000 * sin(2 * M_PI * 440.0 * t_ / kRate));
                block[2 * i + 1] = (int16_t)(12000 * sin(2 * M_PI * 660.0 * t_ / kRate));
            }
            if (tavSystem && tavSystem->waveMgr)
                tavWaveQueuePush(tavSystem->waveMgr, block.data(), (int)(block.size() * 2),
                                 kWaveTagFrames);
            next += std::chrono::milliseconds(100);
            std::this_thread::sleep_until(next);
        }
    }

    std::atomic<bool> running_{false};
    std::thread thread_;
    long long t_ = 0;
};

void openViewer() {
    tavSystemCreate();
    if (tavSystem && tavSystem->waveMgr) {
        bool found = false;
        WCHAR name[kWaveNameUnits];
        for (int i = 0; waveDeviceName(kWaveKindMME, i, name) == 0; ++i)
            for (WCHAR* p = name; *p && !found; ++p) found = wcsncmp(p, TEXT("KZ-03"), 5) == 0;
        if (!found) tavSystem->waveMgr->devices[kWaveKindMME].push_back(new SimulatedInput);
    }
    waveStartup();
}

}  // namespace

int main(int argc, char** argv) {
    static const AppProgram kViewer = {TEXT("WAVE"), openViewer, nullptr, 0,
                                       userSettingsSaveWavePart};
    return appMainWith(kViewer, argc, argv);
}
