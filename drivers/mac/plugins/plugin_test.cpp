// The plug-in loaded by the test audio server, with simulated units plugged in and out.
#include <gtest/gtest.h>
#include <math.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

#include "ca_host_sim.h"
#include "ca_device.h"
#include "ca_plugin.h"
#include "cf_sim.h"
#include "iokitlib_sim.h"
#include "iousbhost_sim.h"

extern "C" void* CA_Create(CFAllocatorRef, CFUUIDRef);

namespace {

constexpr AudioObjectID kPlugIn = kAudioObjectPlugInObject;

// Waits (in real time, up to ten seconds) until the condition holds.
template <class F>
bool eventually(F&& cond) {
    for (int k = 0; k < 10000 && !cond(); ++k) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        cfsim::drain();
    }
    return cond();
}

struct Unit {
    explicit Unit(uint32_t location) : ctl(u"bus"), unit(simusb::Speed::High, &ctl) {
        how.vendorId = kKxVendorId;
        how.locationId = location;
    }
    // A unit still plugged when a test stops early is pulled before it goes away.
    ~Unit() {
        if (id) iousbhost::unplug(id);
    }
    simusb::SimUsbController ctl;
    simusb::SimUsbUnit unit;
    iousbhost::UnitPlug how;
    uint64_t id = 0;
};

class PlugIn : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        cfsim::useVirtualClock(true);
        host = new cahost::TestHost;
        ASSERT_TRUE(host->load(CA_Create)) << host->error();
    }
    static void TearDownTestSuite() { host->waitConfigChanges(); }

    std::vector<AudioObjectID> devices() {
        return host->getIDs(kPlugIn, kAudioPlugInPropertyDeviceList);
    }

    // The plug-in's own waits move the virtual clock while it opens or closes a unit, so the
    // test waits in real time for what it expects.
    AudioObjectID plug(Unit& u) {
        const size_t before = devices().size();
        u.id = iousbhost::plug(&u.unit, u.how);
        eventually([&] { return devices().size() > before; });
        const auto d = devices();
        return d.size() > before ? d.back() : 0;
    }

    void unplug(Unit& u) {
        const size_t before = devices().size();
        iousbhost::unplug(u.id);
        eventually([&] { return devices().size() < before; });
        settle();
    }

    // Asks for a rate and waits until the host has carried the change out.
    void setRate(AudioObjectID dev, Float64 r) {
        if (host->getF64(dev, kAudioDevicePropertyNominalSampleRate) == r) return;
        ASSERT_EQ(host->set(dev, kAudioDevicePropertyNominalSampleRate, 8, &r),
                  kAudioHardwareNoError);
        for (int k = 0; k < 100 && host->getF64(dev, kAudioDevicePropertyNominalSampleRate) != r;
             ++k) {
            cfsim::drain();
            host->waitConfigChanges();
        }
        ASSERT_EQ(host->getF64(dev, kAudioDevicePropertyNominalSampleRate), r);
    }

    // Lets the work thread finish a teardown it has started.
    static void settle() {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        cfsim::drain();
    }

    static cahost::TestHost* host;
};
cahost::TestHost* PlugIn::host = nullptr;

CFDictionaryRef settings(std::initializer_list<std::pair<const char*, SInt32>> values) {
    CFMutableDictionaryRef d = CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                                         &kCFTypeDictionaryValueCallBacks);
    for (auto& kv : values) {
        CFStringRef k = CFStringCreateWithCString(nullptr, kv.first, kCFStringEncodingUTF8);
        CFNumberRef n = CFNumberCreate(nullptr, kCFNumberSInt32Type, &kv.second);
        CFDictionarySetValue(d, k, n);
        CFRelease(k);
        CFRelease(n);
    }
    return d;
}

}  // namespace

TEST_F(PlugIn, EntryPointsCheckTheirArguments) {
    AudioServerPlugInDriverRef drv = host->driver();
    const AudioObjectPropertyAddress name = {kAudioObjectPropertyName, 'glob', 0};
    EXPECT_FALSE((*drv)->HasProperty(drv, 0, 0, &name));
    EXPECT_FALSE((*drv)->HasProperty(drv, 9999, 0, &name));
    UInt32 size = 0;
    EXPECT_EQ(host->size(0, kAudioObjectPropertyClass, &size), kAudioHardwareBadObjectError);
    EXPECT_EQ((*drv)->StartIO(drv, kPlugIn, 0), kAudioHardwareBadObjectError);  // not a device
    EXPECT_EQ((*drv)->CreateDevice(drv, nullptr, nullptr, nullptr),
              kAudioHardwareUnsupportedOperationError);
    // A property the plug-in lacks, and one it has but may not set.
    UInt32 v = 0;
    EXPECT_EQ(host->set(kPlugIn, 'zzzz', 4, &v), kAudioHardwareUnknownPropertyError);
    EXPECT_EQ(host->set(kPlugIn, kAudioPlugInPropertyDeviceList, 4, &v),
              kAudioHardwareUnsupportedOperationError);
    EXPECT_EQ(host->getU32(kPlugIn, kAudioObjectPropertyClass), UInt32(kAudioPlugInClassID));
    EXPECT_EQ(host->getString(kPlugIn, kAudioObjectPropertyManufacturer), "Apple Inc.");
    AudioServerPlugInCustomPropertyInfo info[2] = {};
    EXPECT_EQ(host->get(kPlugIn, kAudioObjectPropertyCustomPropertyInfoList, 8, info, &size),
              kAudioHardwareNoError);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(host->get(kPlugIn, kAudioObjectPropertyCustomPropertyInfoList, 12, info, &size),
              kAudioHardwareNoError);
    EXPECT_EQ(info[0].mSelector, UInt32(kKxSettingsSelector));

    // Interfaces other than the two it has are refused and leave the count alone.
    void* out = nullptr;
    const CFUUIDBytes other = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const ULONG count = (*drv)->AddRef(drv);
    EXPECT_EQ((*drv)->QueryInterface(drv, other, &out), E_NOINTERFACE);
    EXPECT_EQ((*drv)->Release(drv), count - 1);
    // Releasing past zero stays at zero.
    ULONG n = count - 1;
    while (n > 0) n = (*drv)->Release(drv);
    EXPECT_EQ((*drv)->Release(drv), 0u);
    EXPECT_EQ((*drv)->AddRef(drv), 1u);
}

TEST_F(PlugIn, SettingsPropertyIsCheckedStoredAndApplied) {
    CFPropertyListRef got = reinterpret_cast<CFPropertyListRef>(1);
    UInt32 size = 0;
    EXPECT_EQ(host->get(kPlugIn, kKxSettingsSelector, 8, &got, &size), kAudioHardwareNoError);
    EXPECT_EQ(got, nullptr);  // nothing stored yet
    EXPECT_EQ(size, 8u);
    EXPECT_EQ(host->get(kPlugIn, kKxSettingsSelector, 4, &got, &size),
              kAudioHardwareBadPropertySizeError);

    CFDictionaryRef d =
        settings({{kKxKeyBufLevel, 12}, {kKxKeyMarginIn, 500}, {kKxKeyAdjustIn, -5000}});
    EXPECT_EQ(host->set(kPlugIn, kKxSettingsSelector, 4, &d), kAudioHardwareBadPropertySizeError);
    CFDictionaryRef none = nullptr;
    EXPECT_EQ(host->set(kPlugIn, kKxSettingsSelector, 8, &none),
              kAudioHardwareIllegalOperationError);
    // Not a dictionary of numbers: refused, nothing stored.
    CFStringRef notDict = CFSTR("level 4");
    EXPECT_EQ(host->set(kPlugIn, kKxSettingsSelector, 8, &notDict),
              kAudioHardwareIllegalOperationError);
    CFMutableDictionaryRef bad = CFDictionaryCreateMutable(
        nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    CFDictionarySetValue(bad, CFSTR(kKxKeyBufLevel), CFSTR("8"));
    EXPECT_EQ(host->set(kPlugIn, kKxSettingsSelector, 8, &bad),
              kAudioHardwareIllegalOperationError);
    CFRelease(bad);
    EXPECT_EQ(host->stored(kKxModelUID), nullptr);

    host->clearNotifications();
    EXPECT_EQ(host->set(kPlugIn, kKxSettingsSelector, 8, &d), kAudioHardwareNoError);
    CFRelease(d);
    ASSERT_EQ(host->notifications().size(), 1u);
    EXPECT_EQ(host->notifications()[0].addresses[0].mSelector, UInt32(kKxSettingsSelector));
    EXPECT_EQ(host->get(kPlugIn, kKxSettingsSelector, 8, &got, &size), kAudioHardwareNoError);
    ASSERT_NE(got, nullptr);
    SInt32 level = 0;
    CFNumberGetValue(static_cast<CFNumberRef>(CFDictionaryGetValue(
                         static_cast<CFDictionaryRef>(got), CFSTR(kKxKeyBufLevel))),
                     kCFNumberSInt32Type, &level);
    EXPECT_EQ(level, 12);  // stored as written
    CFRelease(got);

    // A refused write still succeeds and changes nothing.
    host->setRefuseWrites(true);
    CFDictionaryRef other = settings({{kKxKeyBufLevel, 0}});
    host->clearNotifications();
    EXPECT_EQ(host->set(kPlugIn, kKxSettingsSelector, 8, &other), kAudioHardwareNoError);
    EXPECT_TRUE(host->notifications().empty());
    CFRelease(other);
    host->setRefuseWrites(false);

    // A unit opened now runs with level 8, margin 98 and adjustment -999.
    Unit u(0x14100000);
    const AudioObjectID dev = plug(u);
    ASSERT_NE(dev, 0u);
    // 48000? no: the unit starts at its first rate, 44100.
    EXPECT_EQ(host->getU32(dev, kAudioDevicePropertySafetyOffset, kAudioObjectPropertyScopeInput),
              441u * 15000 / 10000);
    EXPECT_EQ(host->getU32(dev, kAudioDevicePropertyLatency, kAudioObjectPropertyScopeInput),
              (98000u + 1000) * 441 / 10000 + 258 + 999);
    unplug(u);
    host->clearStorage();
}

TEST_F(PlugIn, DeviceAppearsWithItsPropertiesAndFollowsUnplugAndReplug) {
    cfsim::drain();
    const size_t cfBefore = cfsim::liveObjects();
    const size_t handlesBefore = iokitlib::liveHandles();
    cfsim::resetBadReleases();
    iokitlib::resetBadReleases();

    Unit a(0xFA130000), b(0x14200000);
    host->clearNotifications();
    const AudioObjectID first = plug(a);
    ASSERT_NE(first, 0u);
    const auto notes = host->notifications();
    ASSERT_FALSE(notes.empty());
    EXPECT_EQ(notes[0].addresses.size(), 2u);
    EXPECT_EQ(host->getString(first, kAudioDevicePropertyDeviceUID),
              "velmoraco_KXUSB0111Dev_Device:fa130000");
    EXPECT_EQ(host->getString(first, kAudioObjectPropertyName), "KZ-03 44.1kHz");
    EXPECT_EQ(host->getString(first, kAudioObjectPropertyManufacturer), "Velmora");
    EXPECT_EQ(host->getString(first, kAudioDevicePropertyModelUID), kKxModelUID);
    EXPECT_EQ(host->getU32(first, kAudioDevicePropertyDeviceIsAlive), 1u);
    EXPECT_EQ(host->getU32(first, kAudioDevicePropertyDeviceIsRunning), 0u);
    EXPECT_EQ(host->getU32(first, kAudioDevicePropertyZeroTimeStampPeriod), 9702u);
    EXPECT_EQ(
        host->getU32(first, kAudioDevicePropertySafetyOffset, kAudioObjectPropertyScopeOutput),
        176u);
    EXPECT_EQ(host->getU32(first, kAudioDevicePropertyLatency, kAudioObjectPropertyScopeInput),
              390u);
    EXPECT_EQ(host->getU32(first, kAudioDevicePropertyLatency, kAudioObjectPropertyScopeOutput),
              4u);
    EXPECT_FALSE(host->has(first, kAudioDevicePropertyLatency));  // scoped only
    EXPECT_EQ(host->getIDs(first, kAudioObjectPropertyOwnedObjects).size(), 4u);
    EXPECT_EQ(host->getIDs(first, kAudioObjectPropertyOwnedObjects, kAudioObjectPropertyScopeOutput)
                  .size(),
              3u);
    EXPECT_EQ(host->getIDs(first, kAudioDevicePropertyStreams).size(), 2u);
    EXPECT_EQ(host->getIDs(first, kAudioObjectPropertyControlList).size(), 2u);
    UInt32 size = 0;
    ASSERT_EQ(host->size(first, kAudioDevicePropertyAvailableNominalSampleRates, &size),
              kAudioHardwareNoError);
    EXPECT_EQ(size, 6u * 16);
    std::vector<AudioValueRange> rates(6);
    EXPECT_EQ(host->get(first, kAudioDevicePropertyAvailableNominalSampleRates, size, rates.data(),
                        &size),
              kAudioHardwareNoError);
    EXPECT_EQ(rates[5].mMinimum, 192000.0);
    char layout[52];
    EXPECT_EQ(host->get(first, kAudioDevicePropertyPreferredChannelLayout, 51, layout, &size,
                        kAudioObjectPropertyScopeOutput),
              kAudioHardwareBadPropertySizeError);
    EXPECT_EQ(host->get(first, kAudioDevicePropertyPreferredChannelLayout, 52, layout, &size,
                        kAudioObjectPropertyScopeOutput),
              kAudioHardwareNoError);
    EXPECT_EQ(size, 52u);
    // 'uidd' finds the device by its UID and nothing for a stranger's.
    CFStringRef uid = CFStringCreateWithCString(nullptr, "velmoraco_KXUSB0111Dev_Device:fa130000",
                                                kCFStringEncodingUTF8);
    AudioObjectID found = 0;
    EXPECT_EQ(host->get(kPlugIn, kAudioPlugInPropertyTranslateUIDToDevice, 4, &found, &size,
                        kAudioObjectPropertyScopeGlobal, sizeof uid, &uid),
              kAudioHardwareNoError);
    EXPECT_EQ(found, first);
    CFRelease(uid);
    uid = CFSTR("velmoraco_KXUSB0111Dev_Device:00000001");
    EXPECT_EQ(host->get(kPlugIn, kAudioPlugInPropertyTranslateUIDToDevice, 4, &found, &size,
                        kAudioObjectPropertyScopeGlobal, sizeof uid, &uid),
              kAudioHardwareNoError);
    EXPECT_EQ(found, 0u);

    // A second unit gets its number in its name; the first keeps its plain name.
    const AudioObjectID second = plug(b);
    ASSERT_NE(second, 0u);
    EXPECT_EQ(host->getString(second, kAudioObjectPropertyName), "KZ-03 44.1kHz (2)");
    EXPECT_EQ(host->getString(first, kAudioObjectPropertyName), "KZ-03 44.1kHz");

    // The same unit published again is not added twice.
    Unit again(0xFA130000);
    again.id = iousbhost::plug(&again.unit, again.how);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    cfsim::drain();
    EXPECT_EQ(devices().size(), 2u);
    iousbhost::unplug(again.id);
    settle();

    unplug(a);
    ASSERT_EQ(devices(), std::vector<AudioObjectID>{second});
    EXPECT_EQ(host->getU32(first, kAudioObjectPropertyClass), 0xFFFFFFFFu);  // gone
    // Re-plugging takes the freed number 0 again, under a new object.
    Unit a2(0xFA130000);
    const AudioObjectID back = plug(a2);
    ASSERT_NE(back, 0u);
    EXPECT_NE(back, first);
    EXPECT_EQ(host->getString(back, kAudioObjectPropertyName), "KZ-03 44.1kHz");
    unplug(a2);
    unplug(b);
    EXPECT_TRUE(devices().empty());
    cfsim::drain();
    EXPECT_TRUE(host->sizeViolations().empty());
    EXPECT_EQ(cfsim::badReleases(), 0u);
    EXPECT_EQ(iokitlib::badReleases(), 0u);
    EXPECT_EQ(cfsim::liveObjects(), cfBefore);
    EXPECT_EQ(iokitlib::liveHandles(), handlesBefore);
}

TEST_F(PlugIn, StreamsAtEveryRate) {
    Unit u(0x14300000);
    u.unit.signal = [](uint64_t index, int channel) {
        return int32_t(((index * 7 + channel) % 100000) - 50000);
    };
    const AudioObjectID dev = plug(u);
    ASSERT_NE(dev, 0u);
    for (UInt32 rate : {44100u, 48000u, 96000u, 192000u}) {
        SCOPED_TRACE(rate);
        const Float64 r = rate;
        ASSERT_NO_FATAL_FAILURE(setRate(dev, r));
        u.unit.outPackets.clear();
        u.unit.outTransfers.clear();
        ASSERT_EQ(host->startIO(dev), kAudioHardwareNoError);
        EXPECT_EQ(host->getU32(dev, kAudioDevicePropertyDeviceIsRunning), 1u);
        // The host writes a ramp on the left channel and reads what the unit sends.
        std::vector<float> heard;
        auto writer = [](const cahost::TestHost::Cycle& c, float* out, UInt32 frames) {
            for (UInt32 k = 0; k < frames; ++k) {
                out[2 * k] = float(fmod(c.outputSampleTime + k, 1000.0) / 2000.0);
                out[2 * k + 1] = -0.25f;
            }
        };
        auto reader = [&](const cahost::TestHost::Cycle&, const float* in, UInt32 frames) {
            heard.insert(heard.end(), in, in + frames * 2);
        };
        ASSERT_EQ(host->runCycles(dev, 200, 512, writer, reader), kAudioHardwareNoError);
        host->stopIO(dev);
        EXPECT_EQ(host->getU32(dev, kAudioDevicePropertyDeviceIsRunning), 0u);

        // Zero time stamps step by the ring period at the rate.
        const auto stamps = host->zeroStamps();
        ASSERT_GE(stamps.size(), 2u);
        const auto& s0 = stamps[stamps.size() - 2];
        const auto& s1 = stamps.back();
        EXPECT_EQ(s1.sampleTime - s0.sampleTime, Float64(rate * 220 / 1000));
        const double seconds = double(s1.hostTime - s0.hostTime) / 1e9;
        EXPECT_NEAR((s1.sampleTime - s0.sampleTime) / seconds, r, r * 0.002);

        // What the host wrote reached the unit: right channel constant, left a ramp.
        size_t right = 0, ramp = 0;
        int32_t prev = 0;
        bool havePrev = false;
        for (const auto& p : u.unit.outPackets)
            for (size_t k = 0; k + 1 < p.slots.size(); k += 2) {
                if (p.slots[k + 1] == int32_t(-0.25 * 2147483648.0)) ++right;
                if (havePrev && p.slots[k] > prev) ++ramp;
                prev = p.slots[k];
                havePrev = true;
            }
        EXPECT_GT(right, size_t(200 * 512 / 4));
        EXPECT_GT(ramp, size_t(200 * 512 / 8));

        // One transfer carries 32 bus frames of one millisecond each, queued back to back.
        ASSERT_GT(u.unit.outTransfers.size(), 6u);
        size_t backToBack = 0;
        for (size_t k = 0; k < u.unit.outTransfers.size(); ++k) {
            const auto& t = u.unit.outTransfers[k];
            EXPECT_EQ(t.packets, 32u);
            EXPECT_NEAR(double(t.bytes), 32.0 * rate / 1000 * 8, 8.0);
            if (k && t.startFrame == u.unit.outTransfers[k - 1].startFrame + 32) ++backToBack;
        }
        EXPECT_GT(backToBack, u.unit.outTransfers.size() * 3 / 4);

        // What the unit sent reached the host: the signal's steps of 7 on the left channel.
        size_t steps = 0;
        for (size_t k = 2; k + 1 < heard.size(); k += 2) {
            const double d = (double(heard[k]) - double(heard[k - 2])) * 2147483648.0 / 256.0;
            if (fabs(d - 7) < 0.5) ++steps;
        }
        EXPECT_GT(steps, heard.size() / 4);
    }
    unplug(u);
}

// A single marked sample, written by the host for one sample time, reaches the unit when the
// zero time stamps say that sample time is due plus the output latency the device reports.
// Tolerance: one bus frame (the unit takes a frame's samples at its end) and one microframe
// (the test sees the bus in steps of the clock).
TEST_F(PlugIn, OutputReachesTheUnitAtTheReportedLatency) {
    Unit u(0x14380000);
    const AudioObjectID dev = plug(u);
    ASSERT_NE(dev, 0u);
    AudioServerPlugInDriverRef drv = host->driver();
    for (UInt32 rate : {44100u, 96000u}) {
        SCOPED_TRACE(rate);
        ASSERT_NO_FATAL_FAILURE(setRate(dev, rate));
        const UInt32 latency =
            host->getU32(dev, kAudioDevicePropertyLatency, kAudioObjectPropertyScopeOutput);
        u.unit.outPackets.clear();
        // The time the marker left for the unit, seen on the thread that runs the bus.
        size_t scanned = 0;
        uint64_t arrived = 0;
        const int hook = cfsim::addClockHook([&](uint64_t now) {
            for (; scanned < u.unit.outPackets.size(); ++scanned) {
                const auto& slots = u.unit.outPackets[scanned].slots;
                for (size_t k = 0; k < slots.size() && !arrived; k += 2)
                    if (slots[k] > 0) arrived = now;
            }
        });
        ASSERT_EQ(host->startIO(dev), kAudioHardwareNoError);
        Float64 mark = -1, stampSample = 0;
        UInt64 stampHost = 0, seed = 0;
        auto writer = [&](const cahost::TestHost::Cycle& c, float* out, UInt32 frames) {
            if (mark < 0) mark = c.outputSampleTime + 20 * frames + 7;
            for (UInt32 k = 0; k < frames; ++k) {
                const bool marked = c.outputSampleTime + k == mark;
                if (marked) (*drv)->GetZeroTimeStamp(drv, dev, 1, &stampSample, &stampHost, &seed);
                out[2 * k] = marked ? 0.75f : 0.0f;
                out[2 * k + 1] = 0.0f;
            }
        };
        ASSERT_EQ(host->runCycles(dev, 40, 512, writer, nullptr), kAudioHardwareNoError);
        host->stopIO(dev);
        cfsim::removeClockHook(hook);
        ASSERT_NE(arrived, 0u);
        ASSERT_NE(stampHost, 0u);
        ASSERT_LE(stampSample, mark);
        const double due = double(stampHost) + (mark - stampSample) * 1e9 / rate;
        const double expected = double(latency) * 1e9 / rate;
        EXPECT_NEAR(double(arrived) - due, expected, 1125000.0);
    }
    unplug(u);
}

TEST_F(PlugIn, SleepAndWakeStopAndResumeStreaming) {
    Unit u(0x14400000);
    const AudioObjectID dev = plug(u);
    ASSERT_NE(dev, 0u);
    ASSERT_EQ(host->startIO(dev), kAudioHardwareNoError);
    ASSERT_EQ(host->runCycles(dev, 20, 512, nullptr, nullptr), kAudioHardwareNoError);
    iokitlib::clearPowerAcknowledgements();
    iokitlib::sendPowerMessage(kIOMessageCanSystemSleep, 1);
    iokitlib::sendPowerMessage(kIOMessageSystemWillSleep, 2);
    EXPECT_TRUE(eventually([] { return iokitlib::powerAcknowledgements().size() == 2; }));
    EXPECT_EQ(iokitlib::powerAcknowledgements(), (std::vector<intptr_t>{1, 2}));
    u.unit.outPackets.clear();
    cfsim::advanceMs(200);
    EXPECT_TRUE(u.unit.outPackets.empty());  // nothing streams while asleep
    host->clearNotifications();
    const size_t requests = host->configRequests().size();
    iokitlib::sendPowerMessage(kIOMessageSystemHasPoweredOn, 0);
    // The host is asked to resync.
    EXPECT_TRUE(eventually([&] { return host->configRequests().size() > requests; }));
    host->waitConfigChanges();
    cfsim::advanceMs(300);
    EXPECT_FALSE(u.unit.outPackets.empty());
    EXPECT_EQ(host->runCycles(dev, 20, 512, nullptr, nullptr), kAudioHardwareNoError);
    host->stopIO(dev);
    unplug(u);
}

// Transfers submitted after a gap in the output stream, as {bus frame when submitted, first frame}.
std::vector<std::pair<uint64_t, uint64_t>> restarts(uint64_t id) {
    const auto subs = iousbhost::outSubmissions(id);
    std::vector<std::pair<uint64_t, uint64_t>> out;
    for (size_t k = 0; k < subs.size(); ++k)
        if (k == 0 || subs[k].second != subs[k - 1].second + 32) out.push_back(subs[k]);
    return out;
}

TEST_F(PlugIn, ABrokenStreamRestartsAfter300ms) {
    Unit u(0x14800000);
    const AudioObjectID dev = plug(u);
    ASSERT_NE(dev, 0u);
    ASSERT_EQ(host->startIO(dev), kAudioHardwareNoError);
    cfsim::advanceMs(100);
    iousbhost::failIsochSubmissions(1);
    for (int k = 0; k < 100 && iousbhost::refusedIsochFrame() == 0; ++k) cfsim::advanceMs(1);
    const uint64_t broke = iousbhost::refusedIsochFrame();
    ASSERT_NE(broke, 0u);
    cfsim::advanceMs(600);
    settle();
    // The queued transfers play out, nothing is sent while broken, and on the 15th watchdog tick
    // of 20 ms (the first comes up to one tick after the break) the stream starts again.
    const auto runs = restarts(u.id);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_GT(runs[1].first, broke + 280);
    EXPECT_LE(runs[1].first, broke + 300 + 2);
    const auto subs = iousbhost::outSubmissions(u.id);
    EXPECT_GT(subs.back().first, runs[1].first + 200);  // and keeps running
    host->stopIO(dev);
    unplug(u);
}

// A stream that falls behind again before its resume sent anything resumes with a lead 5 frames
// longer each time, up to 50; one that ran well in between resumes with the lead it had.
TEST_F(PlugIn, TheResumeLeadGrowsOnlyAfterLateResumes) {
    Unit u(0x14900000);
    const AudioObjectID dev = plug(u);
    ASSERT_NE(dev, 0u);
    ASSERT_EQ(host->startIO(dev), kAudioHardwareNoError);
    cfsim::advanceMs(100);
    // Completions held back longer than the queue is deep: the stream falls behind.
    for (int k = 0; k < 2; ++k) {
        iousbhost::delayIsochCompletions(250);
        cfsim::advanceMs(200);
        iousbhost::delayIsochCompletions(0);
        cfsim::advanceMs(800);
    }
    // Held back for good: every resumed stream is behind at once.
    iousbhost::delayIsochCompletions(250);
    cfsim::advanceMs(6000);
    iousbhost::delayIsochCompletions(0);
    settle();
    const auto runs = restarts(u.id);
    ASSERT_GE(runs.size(), 13u);
    EXPECT_EQ(runs[0].second - runs[0].first, 43u);  // the start: 11 + 32 frames ahead
    // Resumes: lead + 32 + 1 frames ahead.
    std::vector<uint64_t> leads, expected;
    for (size_t k = 1; k < runs.size(); ++k) {
        leads.push_back(runs[k].second - runs[k].first - 33);
        expected.push_back(k <= 3 ? 10 : std::min<uint64_t>(10 + 5 * (k - 3), 50));
    }
    EXPECT_EQ(leads, expected);
    host->stopIO(dev);
    unplug(u);
}

TEST_F(PlugIn, SettingTheCurrentRateAsksNothingOfTheHost) {
    Unit u(0x14700000);
    const AudioObjectID dev = plug(u);
    ASSERT_NE(dev, 0u);
    host->waitConfigChanges();
    const size_t before = host->configRequests().size();
    const Float64 current = host->getF64(dev, kAudioDevicePropertyNominalSampleRate);
    const Float64 fraction = current + 0.75;  // truncated to the same rate
    EXPECT_EQ(host->set(dev, kAudioDevicePropertyNominalSampleRate, 8, &current),
              kAudioHardwareNoError);
    EXPECT_EQ(host->set(dev, kAudioDevicePropertyNominalSampleRate, 8, &fraction),
              kAudioHardwareNoError);
    EXPECT_EQ(host->set(dev, kAudioDevicePropertyNominalSampleRate, 4, &current),
              kAudioHardwareBadPropertySizeError);
    settle();
    host->waitConfigChanges();
    EXPECT_EQ(host->configRequests().size(), before);
    EXPECT_EQ(host->getF64(dev, kAudioDevicePropertyNominalSampleRate), current);
    unplug(u);
}

TEST_F(PlugIn, SixteenUnitsAtMostAndAFreedNumberIsTakenAgain) {
    std::vector<std::unique_ptr<Unit>> units;
    for (uint32_t k = 0; k < 16; ++k) {
        units.push_back(std::make_unique<Unit>(0x20000000 + (k << 16)));
        ASSERT_NE(plug(*units.back()), 0u) << k;
    }
    ASSERT_EQ(devices().size(), 16u);
    EXPECT_EQ(host->getString(devices().back(), kAudioObjectPropertyName), "KZ-03 44.1kHz (16)");

    // The 17th is not added and gets no device object.
    Unit extra(0x21000000);
    extra.id = iousbhost::plug(&extra.unit, extra.how);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    cfsim::drain();
    EXPECT_EQ(devices().size(), 16u);
    for (AudioObjectID d : devices())
        EXPECT_NE(host->getString(d, kAudioDevicePropertyDeviceUID),
                  "velmoraco_KXUSB0111Dev_Device:21000000");
    iousbhost::unplug(extra.id);  // a unit without a device leaves quietly
    extra.id = 0;
    settle();
    EXPECT_EQ(devices().size(), 16u);

    // Unplugging the fourth frees number 3, which the next unit takes.
    unplug(*units[3]);
    units[3]->id = 0;
    Unit next(0x22000000);
    const AudioObjectID d = plug(next);
    ASSERT_NE(d, 0u);
    EXPECT_EQ(host->getString(d, kAudioObjectPropertyName), "KZ-03 44.1kHz (4)");
    unplug(next);
    for (auto& u : units)
        if (u->id) unplug(*u);
    for (auto& u : units) u->id = 0;
    EXPECT_TRUE(devices().empty());
}

TEST_F(PlugIn, UnplugWhileRunningGivesSilenceAndNoCrash) {
    Unit u(0x14500000);
    u.unit.signal = [](uint64_t, int) { return 1000; };
    const AudioObjectID dev = plug(u);
    ASSERT_NE(dev, 0u);
    ASSERT_EQ(host->startIO(dev), kAudioHardwareNoError);
    ASSERT_EQ(host->runCycles(dev, 10, 512, nullptr, nullptr), kAudioHardwareNoError);
    unplug(u);
    EXPECT_TRUE(devices().empty());
    EXPECT_EQ(host->startIO(dev), kAudioHardwareBadObjectError);
    cfsim::drain();
}

TEST_F(PlugIn, VolumeAndMuteShapeTheOutput) {
    Unit u(0x14600000);
    const AudioObjectID dev = plug(u);
    ASSERT_NE(dev, 0u);
    const auto controls = host->getIDs(dev, kAudioObjectPropertyControlList);
    ASSERT_EQ(controls.size(), 2u);
    const AudioObjectID volume = controls[0], mute = controls[1];
    EXPECT_EQ(host->getU32(volume, kAudioObjectPropertyClass), UInt32(kAudioVolumeControlClassID));
    EXPECT_EQ(host->getU32(volume, kAudioControlPropertyScope),
              UInt32(kAudioObjectPropertyScopeOutput));
    EXPECT_EQ(host->getU32(mute, kAudioObjectPropertyBaseClass),
              UInt32(kAudioBooleanControlClassID));
    Float32 db = -6.0206f;
    ASSERT_EQ(host->set(volume, kAudioLevelControlPropertyDecibelValue, 4, &db),
              kAudioHardwareNoError);
    Float32 scalar = 0;
    UInt32 n = 0;
    ASSERT_EQ(host->get(volume, kAudioLevelControlPropertyScalarValue, 4, &scalar, &n),
              kAudioHardwareNoError);
    EXPECT_NEAR(scalar, 0.5f, 0.001f);
    EXPECT_EQ(host->set(volume, kAudioLevelControlPropertyScalarValue, 2, &scalar),
              kAudioHardwareBadPropertySizeError);

    auto half = [](const cahost::TestHost::Cycle&, float* out, UInt32 frames) {
        for (UInt32 k = 0; k < frames * 2; ++k) out[k] = 0.5f;
    };
    auto lastSlot = [&] {
        return u.unit.outPackets.empty() || u.unit.outPackets.back().slots.empty()
                   ? -1
                   : u.unit.outPackets.back().slots.back();
    };
    ASSERT_EQ(host->startIO(dev), kAudioHardwareNoError);
    ASSERT_EQ(host->runCycles(dev, 60, 512, half, nullptr), kAudioHardwareNoError);
    EXPECT_NEAR(double(lastSlot()), 0.25 * 2147483648.0, 2.0);
    const UInt32 on = 1;
    ASSERT_EQ(host->set(mute, kAudioBooleanControlPropertyValue, 4, &on), kAudioHardwareNoError);
    EXPECT_EQ(host->getU32(mute, kAudioBooleanControlPropertyValue), 1u);
    ASSERT_EQ(host->runCycles(dev, 60, 512, half, nullptr), kAudioHardwareNoError);
    EXPECT_EQ(lastSlot(), 0);
    host->stopIO(dev);
    unplug(u);
}
