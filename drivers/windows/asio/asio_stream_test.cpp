// Streaming through the driver object: buffer switches from the stream thread on the
// virtual clock, the host's ramp in the units' packets, the units' input in the host's
// buffers, and units that vanish while streaming.
#include <gtest/gtest.h>

#include <windows.h>

#include <string.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "asio_ours.h"
#include "asio_test_rig.h"

namespace {

// The host side: writes a ramp to every output and keeps what it read.
struct RampHost {
    static inline std::mutex lock;
    static inline std::vector<ASIOBufferInfo> infos;
    static inline long size = 0;
    static inline int32_t next = 1;
    static inline std::vector<long> halves;
    static inline std::vector<uint64_t> positions;
    static inline std::vector<uint64_t> stamps;
    static inline std::vector<int32_t> input0;
    static inline int priority = 0;
    static inline AsioOurs* driver = nullptr;

    static void bufferSwitch(long half, ASIOBool) {
        std::lock_guard<std::mutex> g(lock);
        halves.push_back(half);
        ASIOSamples s{};
        ASIOTimeStamp t{};
        driver->getSamplePosition(&s, &t);
        positions.push_back((uint64_t{s.hi} << 32) | s.lo);
        stamps.push_back((uint64_t{t.hi} << 32) | t.lo);
        priority = GetThreadPriority(GetCurrentThread());
        for (ASIOBufferInfo& i : infos) {
            auto* p = static_cast<int32_t*>(i.buffers[half]);
            if (i.isInput) {
                if (i.channelNum == 0) input0.insert(input0.end(), p, p + size);
            } else {
                for (long f = 0; f < size; ++f)
                    p[f] = ((next + static_cast<int32_t>(f)) % 30000) * 256;
            }
        }
        next += static_cast<int32_t>(size);
    }
    static void reset(AsioOurs* d) {
        std::lock_guard<std::mutex> g(lock);
        infos.clear();
        halves.clear();
        positions.clear();
        stamps.clear();
        input0.clear();
        next = 1;
        driver = d;
    }
    static size_t switches() {
        std::lock_guard<std::mutex> g(lock);
        return halves.size();
    }
};

ASIOCallbacks gCallbacks{RampHost::bufferSwitch, nullptr, nullptr, nullptr};

class AsioStream : public ::testing::Test {
protected:
    void TearDown() override {
        if (driver_) driver_->Release();
        rig_.reset();
    }
    void make(int units) {
        rig_ = std::make_unique<AsioRig>();
        for (int i = 0; i < units; ++i) {
            rig_->plug();
            rig_->unit(i).signal = [](uint64_t index, int channel) {
                return static_cast<int32_t>((index % 1000) * 16 + static_cast<uint64_t>(channel));
            };
        }
        HRESULT hr = S_OK;
        CUnknown* u = AsioOurs::CreateInstance(nullptr, &hr);
        u->NonDelegatingAddRef();
        driver_ = static_cast<AsioOurs*>(u);
        RampHost::reset(driver_);
    }
    void createAll(long size) {
        long in = 0, out = 0;
        driver_->getChannels(&in, &out);
        std::vector<ASIOBufferInfo> infos;
        for (long i = 0; i < in; ++i) infos.push_back({ASIOTrue, i, {nullptr, nullptr}});
        for (long i = 0; i < out; ++i) infos.push_back({ASIOFalse, i, {nullptr, nullptr}});
        ASSERT_EQ(driver_->createBuffers(infos.data(), static_cast<long>(infos.size()), size,
                                         &gCallbacks),
                  ASE_OK);
        std::lock_guard<std::mutex> g(RampHost::lock);
        RampHost::infos = infos;
        RampHost::size = size;
    }
    long preferred() {
        long mn, mx, pref, gran;
        driver_->getBufferSize(&mn, &mx, &pref, &gran);
        return pref;
    }
    // The longest run of equal nonzero steps: the ramp, whatever scale the path gives it.
    static size_t longestRun(const std::vector<int32_t>& v) {
        size_t best = 0, run = 0;
        for (size_t i = 2; i < v.size(); ++i) {
            const int64_t d = int64_t{v[i]} - v[i - 1];
            run = (d != 0 && d == int64_t{v[i - 1]} - v[i - 2]) ? run + 1 : 0;
            best = run > best ? run : best;
        }
        return best;
    }
    static size_t longestRamp(const simusb::SimUsbUnit& unit) {
        std::vector<int32_t> left;
        for (const auto& p : unit.outPackets)
            for (size_t i = 0; i < p.slots.size(); i += 2) left.push_back(p.slots[i]);
        return longestRun(left);
    }

    std::unique_ptr<AsioRig> rig_;
    AsioOurs* driver_ = nullptr;
};

TEST_F(AsioStream, OneUnitStreamsBothWays) {
    make(1);
    const long size = preferred();
    ASSERT_EQ(size, 432);
    createAll(size);
    ASSERT_EQ(driver_->start(), ASE_OK);
    EXPECT_EQ(RampHost::switches(), 1u);  // the host filled half 0 before the kernel started
    rig_->advanceMs(1000);
    ASSERT_EQ(driver_->stop(), ASE_OK);
    const size_t n = RampHost::switches();
    // About rate / size switches per second of virtual time.
    EXPECT_NEAR(static_cast<double>(n), 44100.0 / 432, 4.0);
    for (size_t i = 0; i < n; ++i) {
        EXPECT_EQ(RampHost::halves[i], static_cast<long>(i % 2)) << i;
        EXPECT_EQ(RampHost::positions[i], (i + 1) * 432u) << i;
        // Stamped in nanoseconds at the kernel's switch time: one buffer apart, to the
        // kernel's 3-ms transfers.
        if (i >= 2) {
            EXPECT_NEAR((RampHost::stamps[i] - RampHost::stamps[i - 1]) / 1e6, 432 / 44.1, 3.5)
                << i;
        }
    }
    EXPECT_NEAR((RampHost::stamps[n - 1] - RampHost::stamps[1]) / 1e6 / static_cast<double>(n - 2),
                432 / 44.1, 0.3);
    EXPECT_EQ(RampHost::priority, THREAD_PRIORITY_TIME_CRITICAL);
    // The ramp arrives unbroken in the unit's isochronous OUT packets.
    EXPECT_GT(longestRamp(rig_->unit(0)), 20u * 432u);
    // The unit's input (a ramp of 1000 steps) arrives in the host's input buffers.
    EXPECT_GT(longestRun(RampHost::input0), 900u);
    // No switch after stop returned.
    rig_->advanceMs(50);
    EXPECT_EQ(RampHost::switches(), n);
    EXPECT_EQ(driver_->disposeBuffers(), ASE_OK);
}

TEST_F(AsioStream, FourUnitsStreamTogether) {
    make(4);
    const long size = preferred();
    ASSERT_EQ(size, 1088);
    createAll(size);
    ASSERT_EQ(driver_->start(), ASE_OK);
    rig_->advanceMs(1000);
    driver_->stop();
    EXPECT_NEAR(static_cast<double>(RampHost::switches()), 44100.0 / 1088, 3.0);
    for (int u = 0; u < 4; ++u) EXPECT_GT(longestRamp(rig_->unit(u)), 10u * 1088u) << u;
}

TEST_F(AsioStream, StartTwiceAndCreateTwiceKeepStreaming) {
    make(1);
    createAll(432);
    createAll(864);  // the first buffers are given back first
    ASSERT_EQ(driver_->start(), ASE_OK);
    rig_->advanceMs(100);
    ASSERT_EQ(driver_->start(), ASE_OK);  // stops the first run
    rig_->advanceMs(100);
    // New buffers while the kernel still streams into the old ones: those are given back
    // before they are freed (the sanitizer tree would see a write into freed memory).
    RampHost::reset(driver_);
    createAll(864);
    rig_->advanceMs(50);
    EXPECT_EQ(RampHost::switches(), 0u);  // stopped by the new buffers
    ASSERT_EQ(driver_->start(), ASE_OK);
    rig_->advanceMs(500);
    driver_->stop();
    EXPECT_NEAR(static_cast<double>(RampHost::switches()), 44100.0 / 864 / 2, 3.0);
    EXPECT_EQ(RampHost::halves[0], 0);
}

// The kernel sets a vanished unit's event: the stream thread closes that unit, the
// master role moves to the other one and the set streams on.
TEST_F(AsioStream, AUnitSurpriseRemovedWhileStreamingMovesTheMasterAndTheNextStartWorks) {
    make(2);
    const long size = preferred();
    ASSERT_EQ(size, 656);
    createAll(size);
    ASSERT_EQ(driver_->start(), ASE_OK);
    rig_->advanceMs(200);
    const size_t before = RampHost::switches();
    EXPECT_GT(before, 5u);
    rig_->unplug(0);  // the master
    rig_->advanceMs(300);
    // Still switching, now on the clock of the unit left.
    EXPECT_NEAR(static_cast<double>(RampHost::switches() - before), 0.3 * 44100 / 656, 3.0);
    long mn = 0, mx = 0, pref = 0, gran = 0;
    EXPECT_EQ(driver_->getBufferSize(&mn, &mx, &pref, &gran), ASE_OK);
    EXPECT_EQ(pref, 656);  // asked of the new master
    ASSERT_EQ(driver_->stop(), ASE_OK);
    RampHost::reset(driver_);
    createAll(size);
    rig_->unit(1).outPackets.clear();
    ASSERT_EQ(driver_->start(), ASE_OK);
    rig_->advanceMs(500);
    ASSERT_EQ(driver_->stop(), ASE_OK);
    EXPECT_NEAR(static_cast<double>(RampHost::switches()), 0.5 * 44100 / 656, 3.0);
    EXPECT_GT(longestRamp(rig_->unit(1)), 10u * 656u);
    EXPECT_EQ(driver_->disposeBuffers(), ASE_OK);
}

// A host thread asks for latencies while the stream thread closes the vanished master's
// handle and moves the role on: every answer comes from a unit, none from a closed handle.
TEST_F(AsioStream, LatenciesAskedWhileTheMasterVanishesAreAlwaysAUnitsAnswer) {
    make(2);
    const long size = preferred();
    createAll(size);
    ASSERT_EQ(driver_->start(), ASE_OK);
    rig_->advanceMs(50);
    long in = 0, out = 0;
    ASSERT_EQ(driver_->getLatencies(&in, &out), ASE_OK);
    ASSERT_GT(out, size);
    std::atomic<bool> done{false};
    std::atomic<int> asked{0}, wrong{0};
    std::thread host([&] {
        while (!done) {
            long i = 0, o = 0;
            if (driver_->getLatencies(&i, &o) != ASE_OK || i != in || o != out) ++wrong;
            ++asked;
        }
    });
    // Asking before, while and after the master goes.
    auto askedMore = [&](int more) {
        const int target = asked + more;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (asked < target && std::chrono::steady_clock::now() < until)
            std::this_thread::yield();
        return asked >= target;
    };
    EXPECT_TRUE(askedMore(10));
    rig_->unplug(0);  // the master
    rig_->advanceMs(100);
    EXPECT_TRUE(askedMore(10));
    done = true;
    host.join();
    EXPECT_EQ(wrong.load(), 0);
    ASSERT_EQ(driver_->stop(), ASE_OK);
    EXPECT_EQ(driver_->disposeBuffers(), ASE_OK);
}

// 32-bit samples are full scale both ways: the unit's 24 bits are the upper bits of the
// host's word.
struct FullScaleHost {
    static inline std::mutex lock;
    static inline std::vector<ASIOBufferInfo> infos;
    static inline long size = 0;
    static inline uint32_t next = 0;
    static inline std::vector<int32_t> in0, in1;

    static void bufferSwitch(long half, ASIOBool) {
        std::lock_guard<std::mutex> g(lock);
        for (ASIOBufferInfo& i : infos) {
            auto* p = static_cast<int32_t*>(i.buffers[half]);
            if (i.isInput) {
                std::vector<int32_t>& keep = i.channelNum == 0 ? in0 : in1;
                keep.insert(keep.end(), p, p + size);
            } else if (i.channelNum == 0) {
                // A ramp through the whole range, wrapping from the top to the bottom.
                for (long f = 0; f < size; ++f)
                    p[f] = static_cast<int32_t>((next + static_cast<uint32_t>(f)) << 20);
            } else {
                for (long f = 0; f < size; ++f) p[f] = 0x12345600;
            }
        }
        next += static_cast<uint32_t>(size);
    }
};

TEST_F(AsioStream, FullScale32BitSamplesArriveUnclippedAtTheirLevel) {
    make(1);
    rig_->unit(0).signal = [](uint64_t index, int channel) {
        if (channel == 1) return -0x800000;
        return index % 2 ? 0x7FFFFF : 0x000001;
    };
    ASIOChannelInfo info{0, ASIOFalse, 0, 0, 0, {}};
    ASSERT_EQ(driver_->getChannelInfo(&info), ASE_OK);
    EXPECT_EQ(info.type, ASIOSTInt32LSB);
    {
        std::lock_guard<std::mutex> g(FullScaleHost::lock);
        FullScaleHost::infos = {{ASIOTrue, 0, {nullptr, nullptr}},
                                {ASIOTrue, 1, {nullptr, nullptr}},
                                {ASIOFalse, 0, {nullptr, nullptr}},
                                {ASIOFalse, 1, {nullptr, nullptr}}};
        FullScaleHost::size = 432;
    }
    ASIOCallbacks callbacks{FullScaleHost::bufferSwitch, nullptr, nullptr, nullptr};
    ASSERT_EQ(driver_->createBuffers(FullScaleHost::infos.data(), 4, 432, &callbacks), ASE_OK);
    ASSERT_EQ(driver_->start(), ASE_OK);
    rig_->advanceMs(500);
    ASSERT_EQ(driver_->stop(), ASE_OK);
    std::vector<int32_t> left;
    std::set<int32_t> right;
    for (const auto& p : rig_->unit(0).outPackets)
        for (size_t i = 0; i + 1 < p.slots.size(); i += 2) {
            left.push_back(p.slots[i]);
            right.insert(p.slots[i + 1]);
        }
    right.erase(0);
    EXPECT_EQ(right, (std::set<int32_t>{0x12345600}));
    EXPECT_GT(longestRun(left), 4000u);  // one full sweep, nothing flattened
    EXPECT_NE(std::find(left.begin(), left.end(), 0x7FF00000), left.end());
    EXPECT_NE(std::find(left.begin(), left.end(), INT32_MIN), left.end());
    std::lock_guard<std::mutex> g(FullScaleHost::lock);
    const std::set<int32_t> in0(FullScaleHost::in0.begin(), FullScaleHost::in0.end());
    const std::set<int32_t> in1(FullScaleHost::in1.begin(), FullScaleHost::in1.end());
    EXPECT_TRUE(in0.count(0x7FFFFF00) && in0.count(0x100)) << in0.size();
    EXPECT_TRUE(in1.count(INT32_MIN));
    for (int32_t v : in0) EXPECT_TRUE(v == 0 || v == 0x7FFFFF00 || v == 0x100) << v;
    for (int32_t v : in1) EXPECT_TRUE(v == 0 || v == INT32_MIN) << v;
    EXPECT_EQ(driver_->disposeBuffers(), ASE_OK);
}

// The device set on its own, doing what its stream thread does on a unit event.
class AsioDeviceSet : public ::testing::Test {
protected:
    void SetUp() override {
        InitializeCriticalSection(&pos_.positionLock);
        InitializeCriticalSection(&pos_.pollLock);
        counted_ = 0;
    }
    void TearDown() override {
        set_.reset();
        rig_.reset();
        DeleteCriticalSection(&pos_.positionLock);
        DeleteCriticalSection(&pos_.pollLock);
    }
    static void count(long, ASIOBool) { ++counted_; }
    void start() {
        pos_.currentHalf = 1;  // as after the first switch of start
        pos_.running = true;
        ASSERT_TRUE(set_->attach());
    }
    void stop() {
        pos_.running = false;
        set_->detach();
    }

    static inline std::atomic<int> counted_{0};
    ASIOCallbacks callbacks_{count, nullptr, nullptr, nullptr};
    AsioPositionState pos_;
    std::unique_ptr<AsioRig> rig_ = std::make_unique<AsioRig>();
    std::unique_ptr<CAsioTh> set_ = std::make_unique<CAsioTh>(&pos_);
};

TEST_F(AsioDeviceSet, AUnitRemovedWhileStreamingMovesTheMasterAndTheNextStartWorks) {
    rig_->plug();
    rig_->plug();
    ASSERT_TRUE(set_->queryDevices());
    EXPECT_EQ(set_->m_unitCount, 2);
    ASSERT_TRUE(set_->allocateBuffers(656));
    pos_.bufferSize = 656;
    pos_.callbacks = &callbacks_;
    start();
    rig_->advanceMs(200);
    EXPECT_GT(counted_, 5);
    rig_->unplug(0);
    set_->restartUnit(0);
    ASSERT_NE(set_->m_master, nullptr);
    EXPECT_EQ(set_->m_master->index, 1);
    EXPECT_EQ(set_->m_slots[0].handle, INVALID_HANDLE_VALUE);
    stop();
    counted_ = 0;
    start();
    rig_->advanceMs(500);
    stop();
    EXPECT_NEAR(counted_.load(), 44100.0 / 656 / 2, 3.0);
    set_->freeBuffers();
    // The last unit gone: no master is left to ask.
    rig_->unplug(1);
    set_->restartUnit(1);
    EXPECT_EQ(set_->m_master, nullptr);
    AsioKernelBufferSize sizes{};
    EXPECT_FALSE(set_->bufferSizes(&sizes));
}

TEST_F(AsioDeviceSet, AStreamThatCannotOpenLeavesNoHandleBehind) {
    rig_->plug();
    ASSERT_TRUE(set_->queryDevices());
    // A second client finds the unit's stream taken.
    AsioPositionState other;
    InitializeCriticalSection(&other.positionLock);
    InitializeCriticalSection(&other.pollLock);
    {
        CAsioTh second(&other);
        EXPECT_FALSE(second.queryDevices());
        EXPECT_EQ(second.m_master, nullptr);
        for (const AsioDeviceSlot& slot : second.m_slots)
            EXPECT_EQ(slot.handle, INVALID_HANDLE_VALUE);
        AsioKernelBufferSize sizes{};
        EXPECT_FALSE(second.bufferSizes(&sizes));
        EXPECT_FALSE(second.allocateBuffers(432));
    }
    DeleteCriticalSection(&other.positionLock);
    DeleteCriticalSection(&other.pollLock);
}

}  // namespace
