// ASIO input end to end: our ASIO driver, registered as its server registers itself and
// found under HKLM\SOFTWARE\ASIO, streaming from the kernel driver on the kernel stand-in
// from a simulated unit, on the virtual clock; the audio input devices list it, open and
// start it, and queue the unit's samples as 16-bit blocks.
#include <gtest/gtest.h>

#include <objbase.h>
#include <win32_registry_store.h>
#include <win32_sim_exec.h>
#include <windows.h>

#include <stdio.h>

#include <string>
#include <vector>

#include "asio_test_rig.h"
#include "tav_system.h"
#include "tav_wave.h"
#include "tav_wave_asio.h"

namespace {

typedef HRESULT(STDMETHODCALLTYPE* ServerProc)();

// What the unit sends: a ramp on the first channel and a falling ramp on the second, both
// over most of the 24-bit range.
int32_t unitSignal(uint64_t index, int channel) {
    const int32_t k = static_cast<int32_t>(index % 20000) + 1;
    return channel == 0 ? k * 256 : -k * 256;
}

// The 16-bit value of a 32-bit sample, truncated toward zero.
short to16(int32_t s) {
    return s > 0 ? static_cast<short>(s / 2147483647.0 * 32767.0) : static_cast<short>(s / 65536.0);
}

class AsioInputEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        win32SimSetSystemDirectory(KZ_ASIO_SYSTEM_DIR);
        rig_ = std::make_unique<AsioRig>();  // forgets the registry: register after it
        win32reg::createKey(u"HKEY_CLASSES_ROOT\\CLSID");
        win32reg::createKey(u"HKEY_LOCAL_MACHINE\\SOFTWARE");
        rig_->plug();
        rig_->unit(0).signal = unitSignal;
        const std::string dll = std::string("Z:") + KZ_ASIO_SYSTEM_DIR + "/Kxas1127.dll";
        module_ = LoadLibraryA(dll.c_str());
        ASSERT_TRUE(module_);
        auto reg = reinterpret_cast<ServerProc>(
            reinterpret_cast<void*>(GetProcAddress(module_, "DllRegisterServer")));
        ASSERT_TRUE(reg);
        ASSERT_EQ(reg(), S_OK);
    }
    void TearDown() override {
        delete tavSystem;
        CoFreeUnusedLibraries();
        if (module_) FreeLibrary(module_);
        rig_.reset();
    }

    std::unique_ptr<AsioRig> rig_;
    HMODULE module_ = nullptr;
};

TEST_F(AsioInputEndToEnd, TheUnitsSamplesArriveAsTaggedSixteenBitBlocks) {
    testing::internal::CaptureStdout();
    ASSERT_EQ(tavSystemCreate(), 1);
    std::vector<CtavWDeviceI*>& asio = tavSystem->waveMgr->devices[kWaveKindASIO];
    ASSERT_EQ(asio.size(), 1u);
    CtavWDeviceI* device = asio[0];
    WCHAR name[kWaveNameUnits];
    device->copyName(name);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(name)), u"PM-44");
    ASSERT_EQ(device->open(), 1);
    EXPECT_EQ(device->getSampleRate(), 44100);
    const long n = asioHostState.preferredSize;
    ASSERT_GT(n, 0);
    EXPECT_EQ(asioHostState.inputBuffers, 2);
    ASSERT_EQ(device->start(), 1);
    rig_->advanceMs(300);
    EXPECT_EQ(device->stop(), 1);
    EXPECT_EQ(device->close(), 1);
    const std::string lines = testing::internal::GetCapturedStdout();
    EXPECT_NE(lines.find("CtavWDeviceASIO(): PM-44\nASIOInit(): ASE_OK\n"), std::string::npos)
        << lines;
    EXPECT_NE(lines.find("ASIOStart success\n"), std::string::npos) << lines;

    // Blocks alternate first channel, second channel, one buffer half each.
    std::vector<short> first, second;
    void* data;
    int bytes, tag, blocks = 0;
    while (tavWaveQueueFront(tavSystem->waveMgr, &data, &bytes, &tag)) {
        EXPECT_EQ(bytes, 2 * n);
        EXPECT_EQ(tag, blocks % 2 == 0 ? kWaveTagFirst : kWaveTagLater) << blocks;
        const short* s = static_cast<const short*>(data);
        (tag == kWaveTagFirst ? first : second)
            .insert(tag == kWaveTagFirst ? first.end() : second.end(), s, s + bytes / 2);
        tavWaveQueuePop(tavSystem->waveMgr);
        ++blocks;
    }
    EXPECT_NEAR(blocks / 2.0, 1 + 44100 * 0.3 / n, 3.0);
    ASSERT_EQ(first.size(), second.size());
    // The unit's first sample is where the second channel stops being silent (its samples
    // are never 0); from there every sample equals what the unit sent.
    size_t p = 0;
    while (p < second.size() && second[p] == 0) ++p;
    ASSERT_LT(p, second.size());
    ASSERT_GT(second.size() - p, static_cast<size_t>(44100 * 0.2));
    uint64_t index = 0;
    while (to16(unitSignal(index, 1) * 256) != second[p]) ASSERT_LT(++index, 20000u);
    size_t wrong = 0;
    for (size_t q = p; q < first.size(); ++q, ++index) {
        if (first[q] != to16(unitSignal(index, 0) * 256) ||
            second[q] != to16(unitSignal(index, 1) * 256)) {
            if (wrong++ < 5)
                ADD_FAILURE() << "sample " << q << ": " << first[q] << "/" << second[q]
                              << " for unit sample " << index;
        }
    }
    EXPECT_EQ(wrong, 0u);
}

}  // namespace
