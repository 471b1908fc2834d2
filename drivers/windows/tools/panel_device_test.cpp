// The panel's device I/O against the model-1103 kernel driver on the kernel stand-in,
// and against fake control devices where a unit must answer what the driver cannot.
#include "kxwm_test_rig.h"

#include <windows.h>

#include <stddef.h>
#include <string.h>

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "panel_device.h"
#include "panel_fake_test_rig.h"

namespace {

// The panel's view of the record is the driver's, byte for byte.
#define SAME_OFFSET(field) \
    static_assert(offsetof(KxwmClientFormat, field) == offsetof(DeviceFormatState, field), #field)
SAME_OFFSET(rows);
SAME_OFFSET(AsioSmaller);
SAME_OFFSET(BufSize2);
SAME_OFFSET(inAdjustEnable);
SAME_OFFSET(inAdjust);
SAME_OFFSET(outAdjustEnable);
SAME_OFFSET(outAdjust);
SAME_OFFSET(MidiInLite);
SAME_OFFSET(reserved320);
static_assert(offsetof(SettingsRecord, status) == offsetof(KxwmSettingsRecord, status));

std::vector<uint8_t> words(std::initializer_list<uint32_t> w) {
    std::vector<uint8_t> out(w.size() * 4);
    memcpy(out.data(), w.begin(), out.size());
    return out;
}
std::vector<uint8_t> controllerRecord(const std::u16string& name, uint32_t byteLength) {
    ControllerName r{};
    r.byteLength = byteLength;
    memcpy(r.name, name.data(), std::min<size_t>(name.size(), 1023) * 2);
    std::vector<uint8_t> out(sizeof(r));
    memcpy(out.data(), &r, sizeof(r));
    return out;
}
std::vector<uint8_t> controllerRecord(const std::u16string& name) {
    return controllerRecord(name, static_cast<uint32_t>(name.size() * 2));
}
std::vector<uint8_t> settingsAnswer(uint32_t status, uint32_t level = 5) {
    SettingsRecord r{};
    r.state.BufSize2 = level;
    r.status = status;
    std::vector<uint8_t> out(sizeof(r));
    memcpy(out.data(), &r, sizeof(r));
    return out;
}

std::string call(ULONG code, ULONG size) {
    char text[32];
    snprintf(text, sizeof(text), "%#x/%u/%u", code, size, size);
    return text;
}

class PanelDevice : public KxwmFixture {
protected:
    void SetUp() override {
        KxwmFixture::SetUp();
        panelFillSlots(slots_);
    }
    void TearDown() override {
        fakes_.clear();
        KxwmFixture::TearDown();
    }
    FakeControl& fake(int n) {
        fakes_.push_back(std::make_unique<FakeControl>(n));
        EXPECT_TRUE(fakes_.back()->ok());
        return *fakes_.back();
    }
    // A fake that answers like a working unit on `controller` at `rate`.
    FakeControl& fakeUnit(int n, const std::u16string& controller, uint32_t rate,
                          uint32_t present = 1) {
        FakeControl& f = fake(n);
        f.answer(IOCTL_KXWM_GET_CONTROLLER_NAME,
                 {STATUS_SUCCESS, -1, controllerRecord(controller)});
        f.answer(IOCTL_KXWM_GET_SAMPLE_RATE, {STATUS_SUCCESS, -1, words({0, rate})});
        f.answer(IOCTL_KXWM_GET_PRESENT, {STATUS_SUCCESS, -1, words({present})});
        return f;
    }
    size_t plugOn(simusb::SimUsbController* c, ULONG rate = 48000) {
        const size_t i = plug(simusb::Speed::High, c);
        EXPECT_EQ(start(i), STATUS_SUCCESS);
        // The driver has no rate setting of its own yet.
        context(i)->sampleRate = rate;
        context(i)->engine.rate = rate;
        return i;
    }
    simusb::SimUsbController* controller(const std::u16string& name) {
        controllers_.push_back(std::make_unique<simusb::SimUsbController>(name));
        return controllers_.back().get();
    }
    static SettingsRecord defaults() {
        SettingsRecord r{};
        r.state.BufSize2 = 5;
        r.state.inAdjustEnable = r.state.outAdjustEnable = 1;
        return r;
    }

    DeviceSlot slots_[kPanelSlots];
    std::vector<std::unique_ptr<FakeControl>> fakes_;
};

const std::u16string kHub = u"\\\\?\\usb#root_hub#controller0";

TEST_F(PanelDevice, SlotsNameTheFourControlDevices) {
    const char16_t* expected[] = {u"\\\\.\\Kxwm1103001", u"\\\\.\\Kxwm1103002",
                                  u"\\\\.\\Kxwm1103003", u"\\\\.\\Kxwm1103004"};
    for (int i = 0; i < kPanelSlots; ++i) {
        EXPECT_EQ(slots_[i].index, i);
        EXPECT_EQ(std::u16string(slots_[i].path), expected[i]);
    }
}

// No unit, or only one at full speed (it has no user-mode name): every operation fails
// and leaves the caller's values alone.
TEST_F(PanelDevice, EveryOperationFailsWithoutAReachableUnit) {
    for (bool fullSpeedUnit : {false, true}) {
        SCOPED_TRACE(fullSpeedUnit);
        if (fullSpeedUnit) plugAndStart(simusb::Speed::Full);
        EXPECT_EQ(countOpenableUnits(slots_), 0);
        const SettingsRecord d = defaults();
        SettingsRecord r = d;
        EXPECT_FALSE(readSettings(slots_, &r));
        EXPECT_FALSE(writeSettings(slots_, &r));
        EXPECT_EQ(memcmp(&r, &d, sizeof(r)), 0);
        int n = 7, clients = 7;
        ULONG rate = 7, clientRate = 7;
        EXPECT_FALSE(enumerateDevices(slots_, &n, &rate));
        EXPECT_EQ(n, 0);
        EXPECT_EQ(rate, 0u);
        EXPECT_FALSE(readAsioLoad(slots_, &clients, &clientRate));
    }
}

// A unit that opens but whose ASIO codes fail, as at full speed: its settings work, it
// does not stream.
TEST_F(PanelDevice, AUnitWhoseAsioCodesFailIsNoStreamingUnit) {
    FakeControl& f = fake(1);
    f.answer(IOCTL_KXWM_GET_CONTROLLER_NAME, {STATUS_SUCCESS, -1, controllerRecord(u"NoHostName")});
    f.answer(IOCTL_KXWM_GET_PRESENT, {STATUS_SUCCESS, -1, words({0})});
    f.answer(IOCTL_KXWM_GET_SAMPLE_RATE, {STATUS_NOT_IMPLEMENTED});
    f.answer(IOCTL_KXWM_ASIO_GET_CLIENT_INFO, {STATUS_NOT_IMPLEMENTED});
    f.answer(IOCTL_KXWM_GET_SETTINGS, {STATUS_SUCCESS, -1, settingsAnswer(1, 3)});
    EXPECT_EQ(countOpenableUnits(slots_), 1);
    SettingsRecord r = defaults();
    EXPECT_TRUE(readSettings(slots_, &r));
    EXPECT_EQ(r.state.BufSize2, 3u);
    int n;
    ULONG rate;
    EXPECT_FALSE(enumerateDevices(slots_, &n, &rate));
    EXPECT_FALSE(readAsioLoad(slots_, &n, &rate));
}

TEST_F(PanelDevice, AUnitInSlotFourOnly) {
    for (int i = 0; i < 4; ++i) plugOn(nullptr, 96000);
    for (size_t i = 0; i < 3; ++i) remove(i);
    ASSERT_EQ(context(3)->unit, 4u);
    EXPECT_EQ(countOpenableUnits(slots_), 1);
    int n = 0;
    ULONG rate = 0;
    EXPECT_TRUE(enumerateDevices(slots_, &n, &rate));
    EXPECT_EQ(n, 1);
    EXPECT_EQ(rate, 96000u);
    SettingsRecord r = defaults();
    r.status = 0;
    EXPECT_TRUE(readSettings(slots_, &r));
    EXPECT_EQ(r.status, 1u);
}

// Real units: which controller they are on (names as the bus reports them) and their rates.
TEST_F(PanelDevice, UnitsThatStreamTogetherWithTheFirst) {
    struct Case {
        const char16_t* second;  // nullptr: the first unit's controller object
        ULONG rate2;
        int count;
    } cases[] = {
        {nullptr, 48000, 2},
        {nullptr, 44100, 1},
        {u"\\\\?\\USB#ROOT_HUB#Controller0", 48000, 2},  // differs only in letter case
        {u"\\\\?\\usb#root_hub#controller1", 48000, 1},  // present on another controller
        {u"\\\\?\\usb#root_hub#controller00", 48000, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        simusb::SimUsbController* hub = controller(kHub);
        const size_t a = plugOn(hub, 48000);
        const size_t b = plugOn(c.second ? controller(c.second) : hub, c.rate2);
        int n = 0;
        ULONG rate = 0;
        EXPECT_TRUE(enumerateDevices(slots_, &n, &rate));
        EXPECT_EQ(n, c.count);
        EXPECT_EQ(rate, 48000u);
        remove(a);
        remove(b);
    }
}

// The presence rule with a real first unit and a fake second one: present units count
// on the first one's controller, absent ones only on another.
TEST_F(PanelDevice, PresenceAndControllerDecideWhetherALaterUnitCounts) {
    struct Case {
        const char16_t* controller;
        FakeAnswer present;
        ULONG rate;
        int count;
    } cases[] = {
        {u"\\\\?\\usb#root_hub#controller1", {STATUS_SUCCESS, -1, words({0})}, 48000, 2},
        {u"\\\\?\\usb#root_hub#controller1", {STATUS_SUCCESS, -1, words({0})}, 44100, 1},
        {u"\\\\?\\usb#root_hub#controller1", {STATUS_SUCCESS, -1, words({1})}, 48000, 1},
        {u"\\\\?\\usb#root_hub#controller1", {STATUS_NOT_IMPLEMENTED}, 48000, 2},
        {u"\\\\?\\usb#root_hub#controller1",
         {STATUS_SUCCESS, 2, words({1})},
         48000,
         2},  // short: unknown
        {kHub.c_str(), {STATUS_SUCCESS, -1, words({1})}, 48000, 2},
        {kHub.c_str(), {STATUS_SUCCESS, -1, words({0})}, 48000, 1},
        {kHub.c_str(), {STATUS_NOT_IMPLEMENTED}, 48000, 1},
    };
    plugOn(controller(kHub), 48000);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " " << c.count);
        FakeControl& f = fakeUnit(3, c.controller, c.rate);
        f.answer(IOCTL_KXWM_GET_PRESENT, c.present);
        int n = 0;
        ULONG rate = 0;
        EXPECT_TRUE(enumerateDevices(slots_, &n, &rate));
        EXPECT_EQ(n, c.count);
        fakes_.clear();
    }
}

// Controller names compared over the reported length: a longer length differs, and a
// length past the record's name reads no further than the record.
TEST_F(PanelDevice, ControllerNamesByTheirReportedLength) {
    struct Case {
        uint32_t length1, length2;
        int count;
    } cases[] = {{20, 20, 2}, {20, 22, 1}, {0xFFFFFFFF, 0xFFFFFFFF, 2}, {4096, 4096, 2}, {3, 3, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length2);
        FakeControl& a = fakeUnit(1, u"", 48000);
        FakeControl& b = fakeUnit(2, u"", 48000);
        std::u16string full(1023, u'x');
        a.answer(IOCTL_KXWM_GET_CONTROLLER_NAME,
                 {STATUS_SUCCESS, -1, controllerRecord(full, c.length1)});
        full[1022] = u'X';
        b.answer(IOCTL_KXWM_GET_CONTROLLER_NAME,
                 {STATUS_SUCCESS, -1, controllerRecord(full, c.length2)});
        int n = 0;
        ULONG rate = 0;
        EXPECT_TRUE(enumerateDevices(slots_, &n, &rate));
        EXPECT_EQ(n, c.count);
        fakes_.clear();
    }
}

// Each walk step on a handle of its own, in the order of the walk.
TEST_F(PanelDevice, EveryCallOpensAndClosesItsOwnHandle) {
    FakeControl& a = fakeUnit(1, kHub, 48000);
    FakeControl& b = fakeUnit(2, kHub, 48000);
    int n = 0;
    ULONG rate = 0;
    EXPECT_TRUE(enumerateDevices(slots_, &n, &rate));
    EXPECT_EQ(n, 2);
    const std::string name = call(IOCTL_KXWM_GET_CONTROLLER_NAME, sizeof(ControllerName));
    const std::string sampleRate = call(IOCTL_KXWM_GET_SAMPLE_RATE, 8);
    EXPECT_EQ(a.log(),
              (std::vector<std::string>{"open", name, "close", "open", sampleRate, "close"}));
    EXPECT_EQ(b.log(), (std::vector<std::string>{"open", name, "close", "open",
                                                 call(IOCTL_KXWM_GET_PRESENT, 4), "close", "open",
                                                 sampleRate, "close"}));
    a.clearLog();
    a.answer(IOCTL_KXWM_GET_SETTINGS, {STATUS_SUCCESS, -1, settingsAnswer(1)});
    SettingsRecord r = defaults();
    EXPECT_TRUE(readSettings(slots_, &r));
    EXPECT_EQ(a.log(), (std::vector<std::string>{"open", "close", "open",
                                                 call(IOCTL_KXWM_GET_SETTINGS, 328), "close"}));
    a.clearLog();
    b.clearLog();
    a.answer(IOCTL_KXWM_ASIO_GET_CLIENT_INFO, {STATUS_SUCCESS, -1, words({0, 2, 44100})});
    int clients = 0;
    EXPECT_TRUE(readAsioLoad(slots_, &clients, &rate));
    EXPECT_EQ(clients, 2);
    EXPECT_EQ(rate, 44100u);
    EXPECT_EQ(a.log(), (std::vector<std::string>{"open", call(IOCTL_KXWM_ASIO_GET_CLIENT_INFO, 32),
                                                 "close"}));
    EXPECT_TRUE(b.log().empty());
}

// A call that pends is waited for; its answer is the one the panel uses.
TEST_F(PanelDevice, APendingCallIsWaitedFor) {
    FakeControl& f = fake(1);
    FakeAnswer pending{STATUS_SUCCESS, -1, settingsAnswer(1, 7), true};
    f.answer(IOCTL_KXWM_GET_SETTINGS, pending);
    SettingsRecord r = defaults();
    EXPECT_TRUE(readSettings(slots_, &r));
    EXPECT_EQ(r.state.BufSize2, 7u);
    EXPECT_EQ(r.status, 1u);
    pending.status = STATUS_UNSUCCESSFUL;
    f.answer(IOCTL_KXWM_GET_SETTINGS, pending);
    const SettingsRecord d = defaults();
    r = d;
    EXPECT_FALSE(readSettings(slots_, &r));
    EXPECT_EQ(memcmp(&r, &d, sizeof(r)), 0);
}

// An answer shorter than the record is a failed call: the next unit answers, and the
// caller's record keeps what it held.
TEST_F(PanelDevice, AShortAnswerIsAFailedCall) {
    FakeControl& f = fake(1);
    f.answer(IOCTL_KXWM_GET_SETTINGS, {STATUS_SUCCESS, 100, settingsAnswer(1, 8)});
    f.answer(IOCTL_KXWM_SET_SETTINGS, {STATUS_SUCCESS, 324, settingsAnswer(2, 8)});
    f.answer(IOCTL_KXWM_ASIO_GET_CLIENT_INFO, {STATUS_SUCCESS, 8, words({0, 3, 48000})});
    SettingsRecord r = defaults();
    r.state.BufSize2 = 2;
    const SettingsRecord before = r;
    EXPECT_FALSE(readSettings(slots_, &r));
    EXPECT_FALSE(writeSettings(slots_, &r));
    EXPECT_EQ(memcmp(&r, &before, sizeof(r)), 0);
    int clients;
    ULONG rate;
    EXPECT_FALSE(readAsioLoad(slots_, &clients, &rate));

    plugAndStart();  // unit 2
    EXPECT_TRUE(readSettings(slots_, &r));
    EXPECT_EQ(r.state.BufSize2, 5u);  // the driver's record, not the fake's
    EXPECT_EQ(r.status, 1u);
    r.state.BufSize2 = 2;
    EXPECT_TRUE(writeSettings(slots_, &r));
    EXPECT_EQ(r.status, 0u);  // the fake's 2 did not count
}

// The combined status from what each unit reports.
TEST_F(PanelDevice, CombinedStatusOfAWrite) {
    struct Case {
        std::vector<uint32_t> statuses;  // slots 1.. in order; 99: the call fails
        uint32_t combined;
    } cases[] = {
        {{1, 3}, 2}, {{1}, 1}, {{0}, 0},     {{3, 1}, 2},       {{2, 1}, 2},          {{1, 0}, 1},
        {{0, 1}, 1}, {{5}, 0}, {{99, 1}, 1}, {{1, 2, 0, 1}, 2}, {{0xFFFFFFFF, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.statuses));
        for (size_t i = 0; i < c.statuses.size(); ++i) {
            FakeControl& f = fake(static_cast<int>(i) + 1);
            if (c.statuses[i] == 99)
                f.answer(IOCTL_KXWM_SET_SETTINGS, {STATUS_UNSUCCESSFUL});
            else
                f.answer(IOCTL_KXWM_SET_SETTINGS,
                         {STATUS_SUCCESS, -1, settingsAnswer(c.statuses[i])});
        }
        SettingsRecord r = defaults();
        r.status = 77;
        EXPECT_TRUE(writeSettings(slots_, &r));
        EXPECT_EQ(r.status, c.combined);
        fakes_.clear();
    }
}

// Every unit gets the caller's 328 bytes with status 0 as the caller set it, whatever
// an earlier unit wrote back; the caller's record keeps its 324 bytes.
TEST_F(PanelDevice, EveryUnitReceivesTheSameRecord) {
    FakeControl& a = fake(1);
    FakeControl& b = fake(2);
    a.answer(IOCTL_KXWM_SET_SETTINGS, {STATUS_SUCCESS, -1, settingsAnswer(1, 8)});
    b.answer(IOCTL_KXWM_SET_SETTINGS, {STATUS_SUCCESS, -1, settingsAnswer(0, 8)});
    SettingsRecord r = defaults();
    r.state.BufSize2 = 3;
    r.state.MidiInLite = 1;
    r.state.inAdjust = -12;
    const SettingsRecord sent = r;
    EXPECT_TRUE(writeSettings(slots_, &r));
    EXPECT_EQ(r.status, 1u);
    EXPECT_EQ(memcmp(&r.state, &sent.state, sizeof(r.state)), 0);
    for (FakeControl* f : {&a, &b}) {
        ASSERT_FALSE(f->inputs.empty());
        ASSERT_EQ(f->inputs.back().size(), sizeof(sent));
        EXPECT_EQ(memcmp(f->inputs.back().data(), &sent, sizeof(sent)), 0);
    }
}

// With the real driver: 0 for the settings in force, 1 for a level change while a
// stream runs (the driver keeps the old level until it stops), 2 for a start-time
// change, and 2 when both.
TEST_F(PanelDevice, WriteStatusFromTheDriver) {
    plugAndStart();
    plugAndStart();
    SettingsRecord r = defaults();
    ASSERT_TRUE(readSettings(slots_, &r));
    const SettingsRecord current = r;
    r.status = 0;
    EXPECT_TRUE(writeSettings(slots_, &r));
    EXPECT_EQ(r.status, 0u);

    settingsStreamStarted();
    r = current;
    r.state.BufSize2 = 8;
    r.status = 0;
    EXPECT_TRUE(writeSettings(slots_, &r));
    EXPECT_EQ(r.status, 1u);
    SettingsRecord back = defaults();
    ASSERT_TRUE(readSettings(slots_, &back));
    EXPECT_EQ(back.state.BufSize2, 5u);
    settingsStreamStopped();
    ASSERT_TRUE(readSettings(slots_, &back));
    EXPECT_EQ(back.state.BufSize2, 8u);

    r = back;
    r.state.MidiInLite = 1;
    r.status = 0;
    EXPECT_TRUE(writeSettings(slots_, &r));
    EXPECT_EQ(r.status, 2u);

    settingsStreamStarted();
    r.state.BufSize2 = 1;
    r.status = 0;
    EXPECT_TRUE(writeSettings(slots_, &r));
    EXPECT_EQ(r.status, 2u);  // each unit reported 3
    settingsStreamStopped();
}

// The ASIO load: the first unit with clients gives them; otherwise the units that
// stream together.
TEST_F(PanelDevice, AsioLoadFromClientsOrFromTheUnits) {
    simusb::SimUsbController* hub = controller(kHub);
    plugOn(hub, 44100);
    plugOn(hub, 44100);
    int clients = 0;
    ULONG rate = 0;
    EXPECT_TRUE(readAsioLoad(slots_, &clients, &rate));
    EXPECT_EQ(clients, 2);
    EXPECT_EQ(rate, 44100u);
    FakeControl& f = fakeUnit(3, kHub, 44100);
    f.answer(IOCTL_KXWM_ASIO_GET_CLIENT_INFO, {STATUS_SUCCESS, -1, words({0, 4, 96000})});
    EXPECT_TRUE(readAsioLoad(slots_, &clients, &rate));
    EXPECT_EQ(clients, 4);
    EXPECT_EQ(rate, 96000u);
}

}  // namespace
