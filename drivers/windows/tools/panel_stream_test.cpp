// End to end over the model-1127 driver: an ASIO client streams through two units while
// the panel reads the load and writes a new buffer level, which the kernel defers to
// the last stop.
#include <gtest/gtest.h>

#include <windows.h>

#include <string.h>

#include <atomic>
#include <string>
#include <vector>

#include "asio_ours.h"
#include "asio_test_rig.h"
#include "panel_device.h"

namespace {

std::atomic<int> gSwitches{0};
void onSwitch(long, ASIOBool) { ++gSwitches; }
ASIOCallbacks gCallbacks{onSwitch, nullptr, nullptr, nullptr};

// The driver's ASIO buffer figures, asked of unit 1 directly.
AsioBufferSize kernelBufferSize() {
    AsioBufferSize r{};
    HANDLE h = CreateFileW(TEXT("\\\\.\\Kxwm1127001"), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(h, INVALID_HANDLE_VALUE);
    DWORD bytes = 0;
    EXPECT_TRUE(DeviceIoControl(h, IOCTL_KXWM_ASIO_GET_BUFFER_SIZE, &r, sizeof(r), &r, sizeof(r),
                                &bytes, nullptr));
    CloseHandle(h);
    return r;
}

class PanelStream : public ::testing::Test {
protected:
    void SetUp() override {
        panelFillSlots(slots_);
        gSwitches = 0;
    }
    void TearDown() override {
        if (driver_) driver_->Release();
    }
    void startClient() {
        HRESULT hr = S_OK;
        CUnknown* u = AsioOurs::CreateInstance(nullptr, &hr);
        u->NonDelegatingAddRef();
        driver_ = static_cast<AsioOurs*>(u);
        long mn, mx, pref, gran;
        ASSERT_EQ(driver_->getBufferSize(&mn, &mx, &pref, &gran), ASE_OK);
        long in = 0, out = 0;
        driver_->getChannels(&in, &out);
        std::vector<ASIOBufferInfo> infos;
        for (long i = 0; i < in; ++i) infos.push_back({ASIOTrue, i, {nullptr, nullptr}});
        for (long i = 0; i < out; ++i) infos.push_back({ASIOFalse, i, {nullptr, nullptr}});
        ASSERT_EQ(driver_->createBuffers(infos.data(), static_cast<long>(infos.size()), pref,
                                         &gCallbacks),
                  ASE_OK);
        ASSERT_EQ(driver_->start(), ASE_OK);
    }

    AsioRig rig_;
    DeviceSlot slots_[kPanelSlots];
    AsioOurs* driver_ = nullptr;
};

TEST_F(PanelStream, SlotsNameTheModelsControlDevices) {
    EXPECT_EQ(std::u16string(slots_[0].path), u"\\\\.\\Kxwm1127001");
    EXPECT_EQ(std::u16string(slots_[3].path), u"\\\\.\\Kxwm1127004");
}

TEST_F(PanelStream, ALevelWrittenWhileStreamingWaitsForTheLastStop) {
    rig_.plug();
    rig_.plug();
    ASSERT_EQ(countOpenableUnits(slots_), 2);
    SettingsRecord before{};
    ASSERT_TRUE(readSettings(slots_, &before));
    ASSERT_EQ(before.state.BufSize2, 5u);
    const AsioBufferSize oldSize = kernelBufferSize();
    EXPECT_EQ(oldSize.preferredSize, 144 * 3);

    startClient();
    rig_.advanceMs(200);
    ASSERT_GT(gSwitches.load(), 0);
    int clients = 0;
    ULONG rate = 0;
    ASSERT_TRUE(readAsioLoad(slots_, &clients, &rate));
    EXPECT_EQ(clients, 2);
    EXPECT_EQ(rate, 44100u);

    // The panel's save: status 1, and 1 again on the second try while the stream runs.
    SettingsRecord written = before;
    written.state.BufSize2 = 8;
    written.status = 0;
    ASSERT_TRUE(writeSettings(slots_, &written));
    EXPECT_EQ(written.status, 1u);
    rig_.advanceMs(100);
    written.status = 0;
    ASSERT_TRUE(writeSettings(slots_, &written));
    EXPECT_EQ(written.status, 1u);

    // The driver keeps the old format while the client streams.
    SettingsRecord now{};
    ASSERT_TRUE(readSettings(slots_, &now));
    EXPECT_EQ(now.state.BufSize2, 5u);
    EXPECT_EQ(kernelBufferSize().preferredSize, oldSize.preferredSize);
    const int switches = gSwitches.load();
    rig_.advanceMs(200);
    EXPECT_GT(gSwitches.load(), switches);  // still streaming

    ASSERT_EQ(driver_->stop(), ASE_OK);
    rig_.advanceMs(10);
    ASSERT_TRUE(readSettings(slots_, &now));
    EXPECT_EQ(memcmp(&now.state, &written.state, sizeof(now.state)), 0);
    EXPECT_EQ(kernelBufferSize().preferredSize, 144 * 10);
    // Nothing streams now: a write of the same settings has nothing pending.
    written.status = 0;
    ASSERT_TRUE(writeSettings(slots_, &written));
    EXPECT_EQ(written.status, 0u);
    EXPECT_EQ(driver_->disposeBuffers(), ASE_OK);
}

}  // namespace
