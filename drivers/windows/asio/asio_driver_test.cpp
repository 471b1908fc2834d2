// The driver object over the simulated kernel driver and units, without COM.
#include <gtest/gtest.h>

#include <win32_sim_exec.h>
#include <windows.h>

#include <string.h>

#include <atomic>
#include <string>
#include <vector>

#include "asio_ours.h"
#include "asio_test_rig.h"

namespace {

// The host's side of the driver. Its members are static because ASIO callbacks are plain functions
// without a context pointer, so reset() must clear what an earlier driver left.
struct Host {
    static inline std::atomic<int> switches{0};
    static inline std::vector<long> halves;
    static inline AsioOurs* driver = nullptr;
    static inline std::vector<ASIOSamples> positions;
    static inline long resetAnswers = 0;
    static void bufferSwitch(long half, ASIOBool) {
        halves.push_back(half);
        ASIOSamples s{};
        ASIOTimeStamp t{};
        if (driver) driver->getSamplePosition(&s, &t);
        positions.push_back(s);
        ++switches;
    }
    static long message(long selector, long value, void*, double*) {
        if (selector == kAsioSelectorSupported) return value == kAsioResetRequest ? 1 : 0;
        if (selector == kAsioResetRequest) ++resetAnswers;
        return 0;
    }
    static void reset() {
        switches = 0;
        halves.clear();
        positions.clear();
        resetAnswers = 0;
    }
};

// The host answers 0 when asked whether it supports time info, so a driver has to use bufferSwitch
// and leave the null bufferSwitchTimeInfo entry alone.
ASIOCallbacks gCallbacks{Host::bufferSwitch, nullptr, Host::message, nullptr};

class AsioDriver : public ::testing::Test {
protected:
    // The driver goes before the rig, whose simulated units and kernel driver it uses.
    void TearDown() override {
        if (driver_) driver_->Release();
        driver_ = nullptr;
        Host::driver = nullptr;
        rig_.reset();
    }
    // With sameController false the first unit is plugged in as usual and all later ones go to
    // another controller.
    void make(int units, bool sameController = true) {
        rig_ = std::make_unique<AsioRig>();
        for (int i = 0; i < units; ++i) rig_->plug(!sameController && i > 0);
        create();
    }
    void create() {
        HRESULT hr = S_OK;
        CUnknown* u = AsioOurs::CreateInstance(nullptr, &hr);
        ASSERT_TRUE(u);
        // A new CUnknown starts with no references; this one is what Release in TearDown gives
        // back.
        u->NonDelegatingAddRef();
        driver_ = static_cast<AsioOurs*>(u);
        Host::driver = driver_;
        Host::reset();
    }
    // Inputs first, then outputs, with the buffer pointers left null for createBuffers to fill;
    // one unit gives four entries.
    std::vector<ASIOBufferInfo> allChannels() {
        long in = 0, out = 0;
        driver_->getChannels(&in, &out);
        std::vector<ASIOBufferInfo> infos;
        for (long i = 0; i < in; ++i) infos.push_back({ASIOTrue, i, {nullptr, nullptr}});
        for (long i = 0; i < out; ++i) infos.push_back({ASIOFalse, i, {nullptr, nullptr}});
        return infos;
    }
    long preferred() {
        long mn, mx, pref, gran;
        EXPECT_EQ(driver_->getBufferSize(&mn, &mx, &pref, &gran), ASE_OK);
        return pref;
    }

    std::unique_ptr<AsioRig> rig_;
    AsioOurs* driver_ = nullptr;
};

TEST_F(AsioDriver, WithoutUnitsTheObjectExistsButReportsNoDevice) {
    rig_ = std::make_unique<AsioRig>();
    create();
    EXPECT_EQ(driver_->init(nullptr), ASIOFalse);
    char text[128];
    // With the filler, the comparison passes only if the driver writes the terminating zero
    // itself.
    memset(text, 'x', sizeof(text));
    driver_->getErrorMessage(text);
    EXPECT_STREQ(text, "Can not found a device. Please connect the device.");
    long a, b, c, d;
    EXPECT_EQ(driver_->getChannels(&a, &b), ASE_NotPresent);
    EXPECT_EQ(driver_->getBufferSize(&a, &b, &c, &d), ASE_NotPresent);
    EXPECT_EQ(driver_->start(), ASE_NotPresent);
    EXPECT_EQ(driver_->canSampleRate(44100), ASE_NotPresent);
}

TEST_F(AsioDriver, OneUnitDescribesItself) {
    make(1);
    EXPECT_EQ(driver_->init(nullptr), ASIOTrue);
    char name[32];
    driver_->getDriverName(name);
    EXPECT_STREQ(name, "PM-44");
    EXPECT_EQ(driver_->getDriverVersion(), 1);
    long in = 0, out = 0;
    EXPECT_EQ(driver_->getChannels(&in, &out), ASE_OK);
    EXPECT_EQ(in, 2);
    EXPECT_EQ(out, 2);
    ASIOSampleRate rate = 0;
    EXPECT_EQ(driver_->getSampleRate(&rate), ASE_OK);
    // The rate is matched with a tolerance: 0.05 Hz off passes, 0.2 Hz off is refused.
    EXPECT_EQ(driver_->canSampleRate(rate + 0.05), ASE_OK);
    EXPECT_EQ(driver_->canSampleRate(rate + 0.2), ASE_NoClock);
    EXPECT_EQ(driver_->setSampleRate(rate - 0.2), ASE_NoClock);
    ASIOClockSource clocks[2];
    long count = 2;
    EXPECT_EQ(driver_->getClockSources(clocks, &count), ASE_OK);
    EXPECT_EQ(count, 1);
    EXPECT_STREQ(clocks[0].name, "Internal");
    EXPECT_EQ(driver_->setClockSource(0), ASE_OK);
    EXPECT_EQ(driver_->setClockSource(1), ASE_InvalidParameter);
    ASIOChannelInfo info{};
    info.channel = 1;
    info.isInput = ASIOFalse;
    EXPECT_EQ(driver_->getChannelInfo(&info), ASE_OK);
    EXPECT_STREQ(info.name, "OUT(R)");
    EXPECT_EQ(info.type, ASIOSTInt32LSB);
    EXPECT_EQ(info.isActive, ASIOFalse);
    // Channels count from 0 for each direction, so 2 and -1 are the nearest numbers outside.
    info.channel = 2;
    EXPECT_EQ(driver_->getChannelInfo(&info), ASE_InvalidParameter);
    info.channel = -1;
    EXPECT_EQ(driver_->getChannelInfo(&info), ASE_InvalidParameter);
}

// 0 and 17 lie just outside the selectors 1 to 16 and are invalid, while 1 and 16 are in range but
// answered as not present. ASE_SUCCESS, not ASE_OK, is the success value of future().
TEST_F(AsioDriver, FutureSelectors) {
    make(1);
    const struct {
        long selector;
        ASIOError result;
    } cases[] = {{0, ASE_InvalidParameter}, {17, ASE_InvalidParameter}, {3, ASE_SUCCESS},
                 {9, ASE_SUCCESS},          {1, ASE_NotPresent},        {16, ASE_NotPresent}};
    for (const auto& c : cases)
        EXPECT_EQ(driver_->future(c.selector, nullptr), c.result) << c.selector;
    EXPECT_EQ(driver_->outputReady(), ASE_OK);
}

TEST_F(AsioDriver, BufferSizesGrowWithTheUnitsOfTheSet) {
    // The steps are uneven, 224, 208 and 224 frames, so the table is spelled out. Minimum,
    // preferred size and granularity coincide, and the maximum is 21 times that: 656 * 21 = 13776
    // for two units.
    const long expected[4] = {432, 656, 864, 1088};
    for (int n = 1; n <= 4; ++n) {
        // The old driver must let go before make() replaces the rig under it.
        if (driver_) driver_->Release();
        driver_ = nullptr;
        make(n);
        long in = 0, out = 0;
        driver_->getChannels(&in, &out);
        EXPECT_EQ(in, 2 * n);
        long mn, mx, pref, gran;
        ASSERT_EQ(driver_->getBufferSize(&mn, &mx, &pref, &gran), ASE_OK);
        EXPECT_EQ(mn, expected[n - 1]) << n;
        EXPECT_EQ(pref, expected[n - 1]);
        EXPECT_EQ(gran, expected[n - 1]);
        EXPECT_EQ(mx, 21 * expected[n - 1]);  // the kernel's 432 x 21 over its granularity
    }
}

TEST_F(AsioDriver, UnitsOnAnotherControllerStayOut) {
    make(2, false);
    long in = 0, out = 0;
    driver_->getChannels(&in, &out);
    // Two inputs are those of one unit; the second unit adds none.
    EXPECT_EQ(in, 2);
}

TEST_F(AsioDriver, ChannelNamesCarryTheControlDeviceNumber) {
    make(2);
    // Each unit has two inputs, and those of the second carry its number: channel 3 is the second
    // input of unit 2.
    const char* names[4] = {"IN", "IN(R)", "IN (2)", "IN(R) (2)"};
    for (long i = 0; i < 4; ++i) {
        ASIOChannelInfo info{};
        info.channel = i;
        info.isInput = ASIOTrue;
        ASSERT_EQ(driver_->getChannelInfo(&info), ASE_OK);
        EXPECT_STREQ(info.name, names[i]);
    }
}

TEST_F(AsioDriver, LatenciesUseThePreferredSizeBeforeBuffersAndTheBufferSizeAfter) {
    make(1);
    // The kernel driver's own latencies are read past the ASIO object, so the expected sums hold
    // whatever numbers it reports.
    HANDLE h = CreateFileA("\\\\.\\Kxwm1127001", GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    AsioLatencyRecord k{};
    DWORD bytes;
    ASSERT_TRUE(DeviceIoControl(h, IOCTL_KXWM_ASIO_GET_LATENCIES, &k, sizeof(k), &k, sizeof(k),
                                &bytes, nullptr));
    CloseHandle(h);
    long in0, out0;
    ASSERT_EQ(driver_->getLatencies(&in0, &out0), ASE_OK);
    EXPECT_EQ(in0, k.inputLatency + 432);
    EXPECT_EQ(out0, 432 + k.outputLatency);
    auto infos = allChannels();
    // 864 is twice the granularity of 432, a valid size that differs from the preferred one; with
    // 432 the two cases would look alike.
    ASSERT_EQ(
        driver_->createBuffers(infos.data(), static_cast<long>(infos.size()), 864, &gCallbacks),
        ASE_OK);
    long in1, out1;
    driver_->getLatencies(&in1, &out1);
    EXPECT_EQ(in1, k.inputLatency + 864);
    EXPECT_EQ(out1, 864 + k.outputLatency);
}

TEST_F(AsioDriver, CreateBuffersRefusesBadSizesAndChannels) {
    make(1);
    auto infos = allChannels();
    const long n = static_cast<long>(infos.size());
    long mn, mx, pref, gran;
    driver_->getBufferSize(&mn, &mx, &pref, &gran);
    // 433 is no multiple of 432, 0 and -432 are not positive, and 9072 + 432 = 9504 is a multiple
    // but above the maximum.
    for (long size : {433L, 0L, -432L, mx + gran})
        EXPECT_EQ(driver_->createBuffers(infos.data(), n, size, &gCallbacks), ASE_NoMemory) << size;
    ASIOBufferInfo bad = {ASIOTrue, 2, {nullptr, nullptr}};
    EXPECT_EQ(driver_->createBuffers(&bad, 1, 432, &gCallbacks), ASE_InvalidParameter);
    // Three inputs are asked of a unit with two, though each channel number is valid by itself.
    std::vector<ASIOBufferInfo> tooMany(3, ASIOBufferInfo{ASIOTrue, 0, {nullptr, nullptr}});
    EXPECT_EQ(driver_->createBuffers(tooMany.data(), 3, 432, &gCallbacks), ASE_InvalidParameter);
    EXPECT_EQ(driver_->createBuffers(nullptr, 1, 432, &gCallbacks), ASE_InvalidParameter);
    // The refused calls left no buffers behind, so there is nothing to start or dispose of.
    EXPECT_EQ(driver_->start(), ASE_InvalidMode);
    EXPECT_EQ(driver_->disposeBuffers(), ASE_InvalidMode);
    ASSERT_EQ(driver_->createBuffers(infos.data(), n, mx, &gCallbacks), ASE_OK);
    for (const ASIOBufferInfo& i : infos) {
        EXPECT_NE(i.buffers[0], nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(i.buffers[0]) % 64, 0u);
        // The halves lie back to back at 4 bytes a sample: 9072 * 4 = 36288 bytes, a multiple of
        // 64, which aligns the second half as well.
        EXPECT_EQ(static_cast<char*>(i.buffers[1]) - static_cast<char*>(i.buffers[0]), mx * 4);
    }
    ASIOChannelInfo info{};
    info.channel = 0;
    info.isInput = ASIOTrue;
    driver_->getChannelInfo(&info);
    EXPECT_EQ(info.isActive, ASIOTrue);
    EXPECT_EQ(driver_->disposeBuffers(), ASE_OK);
}

TEST_F(AsioDriver, ControlPanelStartsThePanelFromTheDriversOwnFolder) {
    make(1);
    win32SimExecReset();
    EXPECT_EQ(driver_->controlPanel(), ASE_OK);
    auto calls = win32SimExecCalls();
    ASSERT_EQ(calls.size(), 1u);
    // A full, quoted path: no search through the host's folder, the current folder or PATH.
    const std::string& cmd = calls[0].commandLine;
    // rfind limited to position 0 can match only at the start, making this a prefix test.
    EXPECT_EQ(cmd.rfind("\"Z:\\", 0), 0u) << cmd;
    EXPECT_NE(cmd.find("\\Kxdp1127.exe\" DrvConfig 0"), std::string::npos) << cmd;
    EXPECT_EQ(calls[0].show, static_cast<unsigned>(SW_SHOW));
}

}  // namespace
