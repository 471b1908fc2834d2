// ASIO input against a scripted driver found through the host library: enumeration, the
// set-up that open makes, the callbacks' blocks, the sample conversions and the messages.
#include <gtest/gtest.h>

#include "tav_system.h"
#include "tav_wave.h"
#include "tav_wave_asio.h"

#include <asiodrivers.h>

#include <fake_asio_driver.h>

#include <math.h>
#include <string.h>

#include <string>
#include <vector>

namespace {

// Runs the ASIO input end to end against a fake driver that is registered under a name and then
// found by the normal enumeration. The fixture registers it, creates the device system and picks
// up the resulting device; tests script the driver's answers, open the device and compare printed
// lines, calls and reference counts. For capture they write raw samples into a buffer half, fire
// the stored callback by hand and drain the queue. The conversion and message tests need no driver
// and call their functions directly from tables of cases.
struct Block {
    std::vector<short> samples;
    int tag;
};

class AsioInput : public ::testing::Test {
protected:
    void SetUp() override {
        // Registered before the device system is created, because the check below expects creation
        // itself to have listed the driver.
        reg_ = std::make_unique<FakeAsioRegistration>(&driver_, "Fake Driver");
        ASSERT_EQ(tavSystemCreate(), 1);
        ASSERT_EQ(tavSystem->waveMgr->devices[kWaveKindASIO].size(), 1u);
        // The cast is sound because asioWaveEnumerate puts only CtavWDeviceASIO objects into this
        // list.
        device_ = static_cast<CtavWDeviceASIO*>(tavSystem->waveMgr->devices[kWaveKindASIO][0]);
    }
    void TearDown() override {
        // The system goes first, while the driver and its registration still exist, since
        // releasing the driver list may still call into the driver.
        delete tavSystem;
        reg_.reset();
        // asioWaveRelease sets the pointer to null as its last step, so this shows that the
        // release ran to its end.
        EXPECT_EQ(asioDrivers, nullptr);
        EXPECT_EQ(driver_.refs, 0);  // the driver list released what it created
    }
    // Empties the queue from the oldest block on, so the result is in the order the callback
    // pushed.
    std::vector<Block> drain() {
        std::vector<Block> out;
        void* data;
        int bytes, tag;
        while (tavWaveQueueFront(tavSystem->waveMgr, &data, &bytes, &tag)) {
            const short* s = static_cast<const short*>(data);
            // The samples are copied out before the pop, which frees the memory s points to. A
            // block counts bytes, hence the division by 2.
            out.push_back({std::vector<short>(s, s + bytes / 2), tag});
            tavWaveQueuePop(tavSystem->waveMgr);
        }
        return out;
    }
    // Captures what open prints, both to compare it and to keep it out of the test output; the
    // return value goes through the pointer.
    std::string openCaptured(int* result) {
        testing::internal::CaptureStdout();
        *result = device_->open();
        return testing::internal::GetCapturedStdout();
    }

    // Declared before reg_, which holds its address: members are destroyed in reverse order, so
    // the registration never outlives the driver.
    FakeAsioDriver driver_;
    std::unique_ptr<FakeAsioRegistration> reg_;
    CtavWDeviceASIO* device_ = nullptr;
};

TEST_F(AsioInput, OpenSetsTheDriverUpAndWritesItsLines) {
    WCHAR name[kWaveNameUnits];
    EXPECT_EQ(device_->copyName(name), 1);
    // WCHAR is a 16-bit unit on Windows, so the name can be compared as UTF-16.
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(name)), u"Fake Driver");
    EXPECT_EQ(device_->isUsable(), 1);
    int r = 0;
    const std::string lines = openCaptured(&r);
    ASSERT_EQ(r, 1);
    EXPECT_EQ(lines,
              "ASIOInit(): ASE_OK\n"
              "asioVersion:   2\ndriverVersion: 3\nName:          Fake Driver\nErrorMessage:  \n"
              "ASIOGetChannels (inputs: 2, outputs: 2);\n"
              "ASIOGetBufferSize (min: 64, max: 2048, preferred: 256, granularity: -1);\n"
              "ASIOGetSampleRate (sampleRate: 44100.000000);\n"
              "ASIOOutputReady(); - Supported\n"
              "ASIOGetLatencies (input: 266, output: 276);\n");
    EXPECT_EQ(device_->getSampleRate(), 44100);
    EXPECT_EQ(device_->getBitsPerSample(), 16);
    // Two inputs and two outputs make four buffer records in one ASIOCreateBuffers call.
    ASSERT_EQ(driver_.created.size(), 4u);
    EXPECT_EQ(driver_.createdSize, 256);
    // Pairs of direction and channel number. Inputs come first, and the numbering starts again at
    // 0 for the outputs.
    const std::vector<std::pair<long, long>> want = {{1, 0}, {1, 1}, {0, 0}, {0, 1}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(driver_.created[i].isInput, want[i].first) << i;
        EXPECT_EQ(driver_.created[i].channelNum, want[i].second) << i;
    }
    ASSERT_NE(driver_.callbacks, nullptr);
    // The pointers are read through the table the driver was given, the same way the later tests
    // fire their switches.
    EXPECT_EQ(driver_.callbacks->bufferSwitch, asioOnBufferSwitch);
    EXPECT_EQ(driver_.callbacks->asioMessage, asioOnMessage);
    EXPECT_EQ(driver_.callbacks->bufferSwitchTimeInfo, asioOnBufferSwitchTimeInfo);
    // One reference is held while the driver is loaded, and close gives it back.
    EXPECT_EQ(driver_.refs, 1);
    EXPECT_EQ(device_->close(), 1);
    EXPECT_EQ(driver_.refs, 0);
}

// Covers both sides of each limit: 96000 is kept and 96000.5 is not, and NaN has to count as
// unusable although every comparison with it is false.
TEST_F(AsioInput, AnUnusableRateIsSetTo44100) {
    struct Case {
        double rate;
        bool set;
    };
    for (const Case c : {Case{0, true}, Case{-1, true}, Case{192000, true}, Case{96000.5, true},
                         Case{96000, false}, Case{48000, false}, Case{NAN, true}}) {
        driver_.rate = c.rate;
        // Cleared for every case, so the comparison below proves either exactly one set to 44100
        // or none.
        driver_.rateSets.clear();
        int r = 0;
        const std::string lines = openCaptured(&r);
        EXPECT_EQ(r, 1) << c.rate;
        EXPECT_EQ(driver_.rateSets, c.set ? std::vector<double>{44100} : std::vector<double>{})
            << c.rate;
        if (c.set) {
            EXPECT_NE(lines.find("(sampleRate: 44100.000000);\n"), std::string::npos);
        }
        // The device reports the rate read back after the set, not the one the driver started
        // with.
        EXPECT_EQ(device_->getSampleRate(), c.set ? 44100 : static_cast<int>(c.rate));
        // Unloads the driver so that the next case goes through a complete load and set-up.
        device_->close();
    }
}

TEST_F(AsioInput, AFailedStepFailsOpenAndLeavesTheDriverLoadedUntilClose) {
    // asioReadDriverSetup talks to whichever driver is loaded, so calling it without open needs
    // this load first.
    ASSERT_TRUE(loadAsioDriver(const_cast<char*>("Fake Driver")));
    driver_.rate = 0;
    // A rate of 0 forces the attempt to set 44100, and the refusal must come back as -5.
    driver_.rateSettable = false;
    testing::internal::CaptureStdout();
    EXPECT_EQ(asioReadDriverSetup(), -5);
    driver_.rateSettable = true;
    // Now the first reading of the rate fails, which ends the set-up with -3 before any attempt to
    // set it.
    driver_.getRateResult = ASE_HWMalfunction;
    EXPECT_EQ(asioReadDriverSetup(), -3);
    testing::internal::GetCapturedStdout();
    driver_.getRateResult = ASE_OK;
    driver_.rate = 44100;

    driver_.createResult = ASE_InvalidMode;
    // Starts at 1 so that the 0 expected below can only have come from open.
    int r = 1;
    openCaptured(&r);
    EXPECT_EQ(r, 0);
    // The failed open leaves the driver loaded, and loading it a second time did not leave a
    // second reference behind.
    EXPECT_EQ(driver_.refs, 1);
    driver_.createResult = ASE_OK;
    // The buffers can be made this time, but asking for a channel's type fails, and open must pass
    // that on too.
    driver_.channelInfoResult = ASE_InvalidParameter;
    openCaptured(&r);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(device_->close(), 1);
    EXPECT_EQ(driver_.refs, 0);
    EXPECT_EQ(device_->close(), 1);  // nothing loaded
}

TEST_F(AsioInput, InitResultsAndNamelessDevices) {
    // Makes ASIOInit itself fail, so the failure line is all that open prints and none of the
    // set-up lines follow.
    driver_.initOk = false;
    int r = 1;
    EXPECT_EQ(openCaptured(&r), "ASIOInit(): ASE_NotPresent\n");
    EXPECT_EQ(r, 0);
    device_->close();
    // Without a name, or with one nobody registered, open loads nothing.
    CtavWDeviceASIO nameless("");
    EXPECT_EQ(nameless.open(), 0);
    WCHAR name[kWaveNameUnits];
    // Filled with a non-zero pattern, so the zero found below must have been written by copyName
    // even though it returned 0.
    memset(name, 0x55, sizeof(name));
    EXPECT_EQ(nameless.copyName(name), 0);
    EXPECT_EQ(name[0], 0);
    testing::internal::CaptureStdout();
    CtavWDeviceASIO unknown("Other Driver");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "CtavWDeviceASIO(): Other Driver\n");
    // The constructor accepts any non-empty name; an unregistered one is noticed only when open
    // tries to load it.
    EXPECT_EQ(unknown.open(), 0);
    EXPECT_EQ(driver_.refs, 0);
}

TEST_F(AsioInput, TheNameKeeps127Units) {
    // Longer than the 128 units of the name array, so the conversion is cut at 127 characters and
    // a terminator.
    const std::string longName(300, 'x');
    testing::internal::CaptureStdout();
    CtavWDeviceASIO d(longName.c_str());
    testing::internal::GetCapturedStdout();
    WCHAR name[kWaveNameUnits];
    d.copyName(name);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(name)), std::u16string(127, u'x'));
    // Only the wide display name is shortened. The narrow one stays whole, because open loads the
    // driver by it.
    EXPECT_STREQ(d.driverName, longName.c_str());
}

TEST_F(AsioInput, FortyInputsGiveThirtyTwoBuffersTaggedFirstThenLater) {
    // More inputs than kAsioMaxBuffers, to show that the surplus is dropped and that the outputs
    // follow directly after the 32 kept.
    driver_.inputs = 40;
    driver_.outputs = 2;
    driver_.preferred = 4;
    int r = 0;
    openCaptured(&r);
    ASSERT_EQ(r, 1);
    // 32 inputs after clamping plus 2 outputs.
    ASSERT_EQ(driver_.created.size(), 34u);
    EXPECT_EQ(asioHostState.inputBuffers, 32);
    EXPECT_EQ(asioHostState.outputBuffers, 2);
    EXPECT_EQ(driver_.created[31].channelNum, 31);
    EXPECT_EQ(driver_.created[32].isInput, ASIOFalse);
    for (size_t i = 0; i < 32; ++i) {
        // Every channel gets its own level in half 1, so a block queued from the wrong channel or
        // the wrong half would show in its samples.
        auto* p = reinterpret_cast<int32_t*>(driver_.half(i, 1));
        for (int k = 0; k < 4; ++k) p[k] = static_cast<int32_t>((i + 1) << 16);
    }
    testing::internal::CaptureStdout();
    ASSERT_EQ(device_->start(), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ASIOStart success\n");
    // open already called ASIOOutputReady once as a probe, so the count is compared with this
    // starting value.
    const int readyBefore = driver_.outputReadyCalls;
    driver_.callbacks->bufferSwitch(1, ASIOFalse);
    EXPECT_EQ(driver_.outputReadyCalls, readyBefore + 1);
    const std::vector<Block> blocks = drain();
    ASSERT_EQ(blocks.size(), 32u);
    for (size_t i = 0; i < 32; ++i) {
        EXPECT_EQ(blocks[i].tag, i == 0 ? kWaveTagFirst : kWaveTagLater) << i;
        // (i + 1) << 16 is just under i + 1 on the 32-bit scale.
        EXPECT_EQ(blocks[i].samples, std::vector<short>(4, static_cast<short>(i))) << i;
    }
    // Both outputs' half 1 is silence, half 0 is untouched.
    for (size_t o = 32; o < 34; ++o) {
        // Four samples of 4 bytes make the 16 bytes that have to be zero.
        EXPECT_EQ(std::vector<unsigned char>(driver_.half(o, 1), driver_.half(o, 1) + 16),
                  std::vector<unsigned char>(16, 0));
        EXPECT_EQ(driver_.half(o, 0)[0], 0xAA);
    }
    EXPECT_EQ(device_->stop(), 1);
    EXPECT_EQ(driver_.stops, 1);
    // With the flag down, asioOnBufferSwitch returns before it touches the deleted lock, which the
    // late switch below relies on.
    EXPECT_FALSE(asioHostState.lockMade);
    // No longer started: a late switch queues nothing.
    driver_.callbacks->bufferSwitch(0, ASIOFalse);
    EXPECT_TRUE(drain().empty());
    device_->close();
}

TEST_F(AsioInput, EachInputIsReadInItsOwnTypeAndOutputsAreSilencedByTheirs) {
    // Two inputs of different types show that the callback looks up the format per channel and not
    // once for the whole driver.
    driver_.inputTypes = {ASIOSTInt16LSB, ASIOSTFloat32LSB};
    driver_.outputType = ASIOSTInt24LSB;
    driver_.preferred = 2;
    // A refused probe clears postOutput, so the switch further down must not call ASIOOutputReady.
    driver_.outputReadyResult = ASE_NotPresent;
    int r = 0;
    EXPECT_NE(openCaptured(&r).find("ASIOOutputReady(); - Not supported\n"), std::string::npos);
    ASSERT_EQ(r, 1);
    const short in16[2] = {1234, -5};
    memcpy(driver_.half(0, 0), in16, sizeof(in16));
    const float inF[2] = {0.5f, -1.0f};
    memcpy(driver_.half(1, 0), inF, sizeof(inF));
    testing::internal::CaptureStdout();
    device_->start();
    testing::internal::GetCapturedStdout();
    const int readyBefore = driver_.outputReadyCalls;
    driver_.callbacks->bufferSwitch(0, ASIOTrue);
    EXPECT_EQ(driver_.outputReadyCalls, readyBefore);  // not supported: not called
    const std::vector<Block> blocks = drain();
    ASSERT_EQ(blocks.size(), 2u);
    // 16-bit samples pass unchanged because their divisor is 1.
    EXPECT_EQ(blocks[0].samples, (std::vector<short>{1234, -5}));
    // 0.5 times 32767 is 16383.5 and loses its fraction; -1.0 is clamped to -32768.
    EXPECT_EQ(blocks[1].samples, (std::vector<short>{16383, -32768}));
    // A 24-bit output clears 3 bytes a sample, no more.
    EXPECT_EQ(std::vector<unsigned char>(driver_.half(2, 0), driver_.half(2, 0) + 7),
              (std::vector<unsigned char>{0, 0, 0, 0, 0, 0, 0xAA}));
    device_->stop();
    device_->close();
}

TEST_F(AsioInput, WithoutTheDeviceSystemNothingIsQueued) {
    driver_.preferred = 2;
    int r = 0;
    openCaptured(&r);
    testing::internal::CaptureStdout();
    device_->start();
    testing::internal::GetCapturedStdout();
    // The global is set aside, not deleted, so the callback finds no manager while the queue
    // survives for the check. It must be back in place before drain, which reads it.
    CtavSystemI* system = tavSystem;
    tavSystem = nullptr;
    driver_.callbacks->bufferSwitch(0, ASIOFalse);
    // Index 2 is turned away before any buffer is read. This direct call bypasses
    // asioOnBufferSwitch and its lock.
    asioOnBufferSwitchTimeInfo(nullptr, 2, ASIOFalse);  // no such half
    tavSystem = system;
    EXPECT_TRUE(drain().empty());
    // Released with the device system while still running: the driver is stopped first.
    const int stops = driver_.stops;
    delete tavSystem;
    EXPECT_EQ(driver_.stops, stops + 1);
    EXPECT_EQ(driver_.refs, 0);
    // TearDown expects a device system to delete, so a new one takes the place of the one deleted
    // here.
    ASSERT_EQ(tavSystemCreate(), 1);
}

// Bytes of one sample, low byte first or high byte first.
std::vector<unsigned char> le(uint64_t v, int n) {
    std::vector<unsigned char> b;
    // Takes the low n bytes of v from the bottom up: 0x123456 with n of 3 gives 56 34 12.
    for (int i = 0; i < n; ++i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
    return b;
}
std::vector<unsigned char> be(uint64_t v, int n) {
    // Reversing the little-endian bytes gives the same value in the other order, so both helpers
    // share one notion of the sample.
    std::vector<unsigned char> b = le(v, n);
    return std::vector<unsigned char>(b.rbegin(), b.rend());
}
// The bit pattern of the float, widened so that le and be can split it like an integer.
uint64_t f32(float f) {
    uint32_t u;
    memcpy(&u, &f, 4);
    return u;
}
uint64_t f64(double d) {
    uint64_t u;
    memcpy(&u, &d, 8);
    return u;
}

TEST(AsioConvert, EverySampleTypeTo16Bits) {
    struct Case {
        ASIOSampleType type;
        std::vector<unsigned char> bytes;
        short want;
    };
    // The cases sit at the ends of each range and around zero, where truncation shows: a 24-bit -1
    // divided by 256 gives 0, while -256 gives -1. An 18-bit sample is divided by 4, so 0x1FFFF
    // (131071) gives 32767.
    const Case cases[] = {
        {ASIOSTInt32LSB, le(0x7FFFFFFF, 4), 32767},
        {ASIOSTInt32LSB, le(0x80000000, 4), -32768},
        {ASIOSTInt32LSB, le(0xFFFFFFFF, 4), 0},  // -1
        {ASIOSTInt32LSB, le(65536, 4), 0},
        {ASIOSTInt32LSB, le(0x40000000, 4), 16383},
        {ASIOSTInt32LSB, le(static_cast<uint32_t>(-65536), 4), -1},
        {ASIOSTInt32MSB, be(0x7FFFFFFF, 4), 32767},
        {ASIOSTInt32MSB, be(0xFFFF0000, 4), -1},
        {ASIOSTInt16LSB, le(0x1234, 2), 0x1234},
        {ASIOSTInt16LSB, le(0x8000, 2), -32768},
        {ASIOSTInt16MSB, be(0x1234, 2), 0x1234},
        {ASIOSTInt24LSB, le(0x7FFFFF, 3), 32767},
        {ASIOSTInt24LSB, le(0x800000, 3), -32768},
        {ASIOSTInt24LSB, le(0xFFFFFF, 3), 0},
        {ASIOSTInt24LSB, le(0xFFFF00, 3), -1},
        {ASIOSTInt24MSB, be(0x123456, 3), 0x1234},
        {ASIOSTInt32LSB16, le(0x00007FFF, 4), 32767},
        {ASIOSTInt32LSB16, le(0x12348000, 4), -32768},  // bits above the data are not read
        {ASIOSTInt32LSB18, le(0x1FFFF, 4), 32767},
        {ASIOSTInt32LSB18, le(0x20000, 4), -32768},
        {ASIOSTInt32LSB20, le(0x7FFFF, 4), 32767},
        {ASIOSTInt32LSB24, le(0xFF800000, 4), -32768},
        {ASIOSTInt32MSB16, be(0xFFFFFFFE, 4), -2},
        {ASIOSTInt32MSB24, be(0x00123456, 4), 0x1234},
        {ASIOSTFloat32LSB, le(f32(1.0f), 4), 32767},
        {ASIOSTFloat32LSB, le(f32(-1.0f), 4), -32768},
        {ASIOSTFloat32LSB, le(f32(-0.5f), 4), -16384},
        {ASIOSTFloat32LSB, le(f32(4.0f), 4), 32767},
        {ASIOSTFloat32LSB, le(f32(NAN), 4), 0},
        {ASIOSTFloat32MSB, be(f32(0.5f), 4), 16383},
        {ASIOSTFloat64LSB, le(f64(0.25), 8), 8191},
        {ASIOSTFloat64MSB, be(f64(-2.0), 8), -32768},
    };
    for (const Case& c : cases) {
        // No case expects 99, so a result that was never written cannot pass.
        short out = 99;
        ASSERT_TRUE(asioConvertTo16(c.type, c.bytes.data(), 1, &out)) << c.type;
        // The pointer difference is the case's index in the table, which tells apart cases of the
        // same type.
        EXPECT_EQ(out, c.want) << "type " << c.type << " case " << (&c - cases);
    }
    short out[2] = {7, 7};
    const unsigned char dsd[2] = {1, 2};
    // The DSD type has no entry in the format table, so the call returns false before the loop and
    // out keeps its 7.
    EXPECT_FALSE(asioConvertTo16(ASIOSTDSDInt8LSB1, dsd, 2, out));
    EXPECT_EQ(out[0], 7);
}

TEST(AsioMessage, AnswersBySelector) {
    struct Case {
        long selector, value, answer;
    };
    // For kAsioSelectorSupported the value is the selector being asked about; in the other rows
    // the selector itself is sent. The last row uses a selector the switch does not list, which
    // gets 0.
    const Case cases[] = {
        {kAsioSelectorSupported, kAsioEngineVersion, 1},
        {kAsioSelectorSupported, kAsioResetRequest, 1},
        {kAsioSelectorSupported, kAsioBufferSizeChange, 0},
        {kAsioSelectorSupported, kAsioResyncRequest, 1},
        {kAsioSelectorSupported, kAsioLatenciesChanged, 1},
        {kAsioSelectorSupported, kAsioSupportsTimeInfo, 1},
        {kAsioSelectorSupported, kAsioSupportsTimeCode, 1},
        {kAsioSelectorSupported, kAsioMMCCommand, 0},
        {kAsioSelectorSupported, kAsioSupportsInputMonitor, 1},
        {kAsioSelectorSupported, 1, 0},
        {kAsioEngineVersion, 0, 2},
        {kAsioResetRequest, 0, 1},
        {kAsioResyncRequest, 0, 1},
        {kAsioLatenciesChanged, 0, 1},
        {kAsioSupportsTimeInfo, 0, 1},
        {kAsioBufferSizeChange, 512, 0},
        {kAsioSupportsTimeCode, 0, 0},
        {99, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(asioOnMessage(c.selector, c.value, nullptr, nullptr), c.answer)
            << c.selector << "/" << c.value;
}

}  // namespace
