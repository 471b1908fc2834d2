/*
 * Tests the adapter driver against a simulated Windows kernel and USB bus: how units start, take
 * their names, change power state, go away and shut down. The adapter cases plug units in through
 * the shared fixture, drive them with power calls or control codes, then compare the simulator's
 * records and the unit's context with what is expected. The first case stands apart: it runs a
 * fixture by hand and watches a registry file on disk.
 */
#include "kxwm_test_rig.h"

#include "control_device.h"

#include <stdio.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

class KxwmAdapter : public KxwmFixture {};

// A file that cannot be opened reads as an empty string, so callers must check the text before
// they rely on a comparison.
std::string fileText(const std::string& path) {
    std::ifstream f(path);
    std::stringstream text;
    text << f.rdbuf();
    return text.str();
}

// A test program started by hand runs with the store in the user's file.
TEST(KxwmFixtureStore, TheFixtureLeavesAStoreFileAlone) {
    const char* tmp = getenv("KZ_TEST_TMP");
    const std::string folder = tmp ? tmp : "/tmp";
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/kxwm_fixture_store";
    remove(path.c_str());
    win32SimRegistryUseFile(path.c_str());
    ASSERT_TRUE(win32reg::createKey(u"HKEY_CURRENT_USER\\Software\\Mine"));
    // The snapshot is taken after one key is written, so a fixture that cleared or rewrote the
    // store would change the text.
    const std::string before = fileText(path);
    // Without a key record in the snapshot, two empty reads would compare equal and the test would
    // prove nothing.
    ASSERT_NE(before.find("K "), std::string::npos);
    // Deriving gives access to the protected SetUp and TearDown. TestBody is pure virtual in the
    // test base class, so it needs a body before the type can be created.
    struct Run final : KxwmFixture {
        void TestBody() override {}
        void once() {
            SetUp();
            TearDown();
        }
    } run;
    run.once();
    EXPECT_EQ(fileText(path), before);
    // The simulated registry is taken off the file before the file is deleted.
    win32SimRegistryUseFile(nullptr);
    remove(path.c_str());
}

// The connections pin the audio path: render leaves WaveOut1-1 pin 0 for Topology pin 0, and
// capture leaves Topology pin 3 for WaveIn1-1 pin 1. Names and connections are compared in order,
// so registering them in another order fails here.
TEST_F(KxwmAdapter, HighSpeedStartRegistersSubdevicesConnectionsAndControlDevice) {
    size_t u = plugAndStart(simusb::Speed::High);
    std::vector<std::u16string> names;
    for (auto& s : wdmSimSubdevices(fdo(u))) names.push_back(s.name);
    EXPECT_EQ(names,
              (std::vector<std::u16string>{u"Midi1-1", u"Topology", u"WaveOut1-1", u"WaveIn1-1"}));
    auto c = wdmSimConnections(fdo(u));
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[0].from, u"WaveOut1-1");
    EXPECT_EQ(c[0].fromPin, 0u);
    EXPECT_EQ(c[0].to, u"Topology");
    EXPECT_EQ(c[0].toPin, 0u);
    EXPECT_EQ(c[1].from, u"Topology");
    EXPECT_EQ(c[1].fromPin, 3u);
    EXPECT_EQ(c[1].to, u"WaveIn1-1");
    EXPECT_EQ(c[1].toPin, 1u);
    EXPECT_TRUE(wdmSimPowerManagementRegistered(fdo(u)));
    EXPECT_TRUE(wdmSimShutdownRegistered(fdo(u)));
    EXPECT_TRUE(wdmSimDeviceNameExists(u"\\Device\\Kxwm1103001"));
    EXPECT_TRUE(wdmSimSymbolicLinkExists(u"\\DosDevices\\KXWM1103001"));
    EXPECT_EQ(context(u)->state, kStateStarted);
    EXPECT_EQ(wdmSimPoolOutstandingWithTag(kKxwmPoolTag) > 0, true);
}

TEST_F(KxwmAdapter, FullSpeedStartsWithNoSubdeviceAndNoUserModeName) {
    size_t u = plugAndStart(simusb::Speed::Full);
    EXPECT_TRUE(wdmSimSubdevices(fdo(u)).empty());
    EXPECT_TRUE(wdmSimDeviceNameExists(u"\\Device\\Kxwm1103001"));
    EXPECT_FALSE(wdmSimSymbolicLinkExists(u"\\DosDevices\\Kxwm1103001"));
    EXPECT_FALSE(context(u)->usb.configured);
    // General codes answer; ASIO and pin codes are not served.
    ULONG present = 7;
    EXPECT_EQ(ioctl(u, IOCTL_KXWM_GET_PRESENT, nullptr, 0, &present, 4), STATUS_SUCCESS);
    // The variable started at 7, so reading 0 shows that the handler wrote the answer.
    EXPECT_EQ(present, 0u);
    KxwmTwoWords rate{};
    EXPECT_EQ(ioctlRecord(u, IOCTL_KXWM_GET_SAMPLE_RATE, &rate), STATUS_NOT_IMPLEMENTED);
    EXPECT_EQ(ioctl(u, IOCTL_KXWM_RENDER_START, nullptr, 0, nullptr, 0), STATUS_NOT_IMPLEMENTED);
    EXPECT_EQ(ioctl(u, IOCTL_KXWM_MIDI_OUT_OPEN, nullptr, 0, nullptr, 0), STATUS_SUCCESS);
}

// Four started units use up the numbers 1 to 4. The fifth can still be plugged in; it is the start
// that fails.
TEST_F(KxwmAdapter, UnitsTakeTheFirstFreeNumberAndAFifthFails) {
    for (int i = 0; i < 4; ++i) plugAndStart();
    EXPECT_TRUE(wdmSimDeviceNameExists(u"\\Device\\Kxwm1103004"));
    size_t fifth = plug(simusb::Speed::High);
    EXPECT_EQ(start(fifth), STATUS_INSUFFICIENT_RESOURCES);
}

// Surprise removal is final: it overrides the powered-down state, and later system and device
// power-ups must not bring the unit back to a working state.
TEST_F(KxwmAdapter, SurpriseRemovalAndPowerStates) {
    size_t u = plugAndStart();
    EXPECT_EQ(wdmSimSetDevicePower(units_[u].pdo, PowerDeviceD3), STATUS_SUCCESS);
    EXPECT_EQ(context(u)->state, kStatePoweredDown);
    EXPECT_EQ(wdmSimSurpriseRemove(units_[u].pdo), STATUS_SUCCESS);
    EXPECT_EQ(context(u)->state, kStateSurpriseRemoved);
    wdmSimSetSystemPower(units_[u].pdo, PowerSystemWorking);
    wdmSimSetDevicePower(units_[u].pdo, PowerDeviceD0);
    EXPECT_EQ(context(u)->state, kStateSurpriseRemoved);
    // A surprise-removed unit cannot be opened.
    ULONG present = 0;
    EXPECT_EQ(ioctl(u, IOCTL_KXWM_GET_PRESENT, nullptr, 0, &present, 4), STATUS_DELETE_PENDING);
}

// After the sleep the test asks for the system working state alone, with no device D0 request of
// its own.
TEST_F(KxwmAdapter, PowerUpAfterPowerDownIsWorkingAgain) {
    size_t u = plugAndStart();
    wdmSimSetDevicePower(units_[u].pdo, PowerDeviceD3);
    wdmSimSetSystemPower(units_[u].pdo, PowerSystemSleeping1);
    wdmSimSetSystemPower(units_[u].pdo, PowerSystemWorking);
    EXPECT_EQ(context(u)->state, kStateWorkingAgain);
}

TEST_F(KxwmAdapter, NoContextMemoryFailsTheStart) {
    size_t u = plug(simusb::Speed::High);
    wdmSimPoolFailTag(kKxwmPoolTag, 1);
    EXPECT_EQ(start(u), STATUS_INSUFFICIENT_RESOURCES);
    wdmSimPoolFailTag(0, 0);
}

// The device name serves as the sign that the context lives: it must outlast the removal while a
// file is open, and go with the last close.
TEST_F(KxwmAdapter, LastCloseAfterRemovalFreesTheContextOnce) {
    size_t u = plugAndStart();
    ULONG present = 0;
    ASSERT_EQ(ioctl(u, IOCTL_KXWM_GET_PRESENT, nullptr, 0, &present, 4), STATUS_SUCCESS);
    EXPECT_EQ(present, 1u);
    remove(u);
    EXPECT_TRUE(wdmSimDeviceNameExists(u"\\Device\\Kxwm1103001"));
    closeFile(u);
    EXPECT_FALSE(wdmSimDeviceNameExists(u"\\Device\\Kxwm1103001"));
    EXPECT_FALSE(wdmSimSymbolicLinkExists(u"\\DosDevices\\Kxwm1103001"));
}

TEST_F(KxwmAdapter, ShutdownCompletesWithSuccess) {
    size_t u = plugAndStart();
    EXPECT_EQ(wdmSimShutdown(units_[u].pdo), STATUS_SUCCESS);
}

}  // namespace
