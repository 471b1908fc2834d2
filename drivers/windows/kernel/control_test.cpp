#include "kxwm_test_rig.h"

#include <random>

namespace {

class KxwmControl : public KxwmFixture {
protected:
    DeviceFormatState settings(size_t u) {
        KxwmSettingsRecord r{};
        EXPECT_EQ(ioctl(u, IOCTL_KXWM_GET_SETTINGS, nullptr, 0, &r, sizeof(r)), STATUS_SUCCESS);
        EXPECT_EQ(r.status, 1u);
        return r.state;
    }
    ULONG commit(size_t u, const DeviceFormatState& s) {
        KxwmSettingsRecord r{s, 0};
        EXPECT_EQ(ioctlRecord(u, IOCTL_KXWM_SET_SETTINGS, &r), STATUS_SUCCESS);
        return r.status;
    }
    static constexpr const char16_t* kCommon =
        u"HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\Kxwm1103\\Parameters\\Common";
    void setDword(const char16_t* key, const char16_t* name, ULONG v) {
        win32reg::createKey(key);
        win32reg::Value value;
        value.type = REG_DWORD;
        value.data.resize(4);
        memcpy(value.data.data(), &v, 4);
        win32reg::setValue(key, name, value);
    }
    bool getDword(const char16_t* name, ULONG* v) {
        win32reg::Value value;
        if (!win32reg::getValue(kCommon, name, &value) || value.data.size() != 4) return false;
        memcpy(v, value.data.data(), 4);
        return true;
    }
    const LONG* row(const DeviceFormatState& s, LONG rate) {
        for (auto& r : s.rows)
            if (r[0] == rate) return r;
        return nullptr;
    }
};

TEST_F(KxwmControl, SettingsLoadFromTheServiceKeyWithLimits) {
    win32reg::createKey(u"HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\Kxwm1103");
    struct Case {
        ULONG stored, loaded;
    } cases[] = {{12, 8}, {0x10005, 5}, {3, 3}};
    for (const Case& c : cases) {
        setDword(kCommon, u"BufSize2", c.stored);
        setDword(kCommon, u"As44", 441);
        setDword(kCommon, u"As48", 600000);  // 600000 x 8000 needs more than 32 bits
        size_t u = plugAndStart();
        DeviceFormatState s = settings(u);
        EXPECT_EQ(s.BufSize2, c.loaded);
        const LONG* r44 = row(s, 44100);
        ASSERT_TRUE(r44);
        EXPECT_EQ(r44[1], 441);
        EXPECT_EQ(r44[3], 10);
        EXPECT_EQ(r44[4], 80);
        EXPECT_EQ(row(s, 48000)[4], 100000);
        EXPECT_EQ(row(s, 32000)[1], 90);  // default stands
        remove(u);
    }
}

TEST_F(KxwmControl, MissingDelaysComeFromTheDriverInformationKey) {
    setDword(
        u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\CLSID\\{1C8A6AA7-9A48-4c8c-A990-EEA1B42D1D93}"
        u"\\KXID0103",
        u"As96", 120);
    win32reg::createKey(u"HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\Kxwm1103");
    size_t u = plugAndStart();
    EXPECT_EQ(row(settings(u), 96000)[1], 120);
    ULONG v = 0;
    EXPECT_TRUE(getDword(u"As96", &v));
    EXPECT_EQ(v, 120u);
}

TEST_F(KxwmControl, SetSettingsStatusAndPersist) {
    win32reg::createKey(u"HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\Kxwm1103");
    size_t u = plugAndStart();
    DeviceFormatState s = settings(u);
    EXPECT_EQ(commit(u, s), 0u);
    DeviceFormatState lite = s;
    lite.MidiInLite = 1;
    EXPECT_EQ(commit(u, lite), 2u);
    ULONG v = 0;
    EXPECT_TRUE(getDword(u"MidiInLite", &v));
    EXPECT_EQ(v, 1u);
    // While a stream runs the format part waits.
    settingsStreamStarted();
    DeviceFormatState level = lite;
    level.BufSize2 = 3;
    EXPECT_EQ(commit(u, level), 3u);
    EXPECT_EQ(settings(u).BufSize2, 5u);
    settingsStreamStopped();
    EXPECT_EQ(settings(u).BufSize2, 3u);
    lite.MidiInLite = 0;
    EXPECT_EQ(commit(u, s), 0u);
}

TEST_F(KxwmControl, SetSettingsClampsTheLevelAndTheFlag) {
    size_t u = plugAndStart();
    DeviceFormatState s = settings(u);
    s.BufSize2 = 100;
    s.AsioSmaller = 7;
    commit(u, s);
    DeviceFormatState back = settings(u);
    EXPECT_EQ(back.BufSize2, 8u);
    EXPECT_EQ(back.AsioSmaller, 1u);
    AsioBufferSize size{};
    EXPECT_EQ(ioctl(u, IOCTL_KXWM_ASIO_GET_BUFFER_SIZE, nullptr, 0, &size, sizeof(size)),
              STATUS_SUCCESS);
    EXPECT_EQ(size.minSize, 112 * 10);
    EXPECT_EQ(size.maxSize, 112 * 10 * 6);
}

TEST_F(KxwmControl, ControllerNameIsClampedToTheRecordAndTheTailIsZero) {
    controllers_.push_back(std::make_unique<simusb::SimUsbController>(std::u16string(1024, u'x')));
    size_t u = plug(simusb::Speed::High, controllers_.back().get());
    ASSERT_EQ(start(u), STATUS_SUCCESS);
    ControllerName n;
    ASSERT_EQ(ioctl(u, IOCTL_KXWM_GET_CONTROLLER_NAME, nullptr, 0, &n, sizeof(n)), STATUS_SUCCESS);
    EXPECT_EQ(n.byteLength, 2046u);
    EXPECT_EQ(n.name[1020], u'x');
    EXPECT_EQ(n.name[1023], 0);
    EXPECT_EQ(n.reserved, 0u);

    controllers_.push_back(std::make_unique<simusb::SimUsbController>(u"HCD0"));
    size_t v = plug(simusb::Speed::High, controllers_.back().get());
    ASSERT_EQ(start(v), STATUS_SUCCESS);
    ASSERT_EQ(ioctl(v, IOCTL_KXWM_GET_CONTROLLER_NAME, nullptr, 0, &n, sizeof(n)), STATUS_SUCCESS);
    EXPECT_EQ(n.byteLength, 8u);
    EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(n.name)), u"HCD0");
    for (int i = 5; i < 1024; ++i) ASSERT_EQ(n.name[i], 0) << i;
    unit(v).controllerNameFails = true;
    ASSERT_EQ(ioctl(v, IOCTL_KXWM_GET_CONTROLLER_NAME, nullptr, 0, &n, sizeof(n)), STATUS_SUCCESS);
    EXPECT_EQ(n.byteLength, 20u);
    EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(n.name)), u"NoHostName");
}

TEST_F(KxwmControl, GeneralCodes) {
    size_t u = plugAndStart();
    KxwmCaps caps{};
    EXPECT_EQ(ioctl(u, IOCTL_KXWM_GET_CAPS, nullptr, 0, &caps, sizeof(caps)), STATUS_SUCCESS);
    EXPECT_EQ(caps.version, 1u);
    EXPECT_EQ(caps.countA, 2);
    EXPECT_EQ(caps.countB, 2);
    ULONG word = 9;
    EXPECT_EQ(ioctl(u, IOCTL_KXWM_RESERVED_4C, nullptr, 0, &word, 4), STATUS_SUCCESS);
    EXPECT_EQ(word, 0u);
    EXPECT_EQ(ioctl(u, IOCTL_KXWM_RESERVED_48, nullptr, 0, nullptr, 0), STATUS_NOT_SUPPORTED);
    EXPECT_EQ(ioctl(u, IOCTL_KXWM_GET_BUSY, nullptr, 0, &word, 4), STATUS_SUCCESS);
    EXPECT_EQ(word, 0u);
    EXPECT_EQ(ioctl(u, IOCTL_KXWM_GET_PRESENT, nullptr, 0, &word, 3), STATUS_BUFFER_TOO_SMALL);
    ULONG three[3] = {0, 48000, 1};
    EXPECT_EQ(ioctl(u, IOCTL_KXWM_ASIO_CONFIRM_RATE, three, 12, nullptr, 0),
              STATUS_INVALID_PARAMETER);
    EXPECT_EQ(ioctl(u, 0x222999, nullptr, 0, nullptr, 0), STATUS_INVALID_PARAMETER);
    EXPECT_EQ(ioctl(u, kKxwmIndexCheckFirst + 4, nullptr, 0, nullptr, 0), STATUS_SUCCESS);
    ULONG index[2] = {1, 0};
    EXPECT_EQ(ioctl(u, IOCTL_KXWM_RENDER_STOP, index, 8, nullptr, 0), STATUS_INVALID_PARAMETER);
    KxwmTwoWords rate{};
    EXPECT_EQ(ioctl(u, IOCTL_KXWM_GET_SAMPLE_RATE, nullptr, 0, &rate, sizeof(rate)),
              STATUS_SUCCESS);
    EXPECT_EQ(rate.value, 48000u);
    EXPECT_EQ(ioctl(u, IOCTL_KXWM_ASIO_GET_SAMPLE_BYTES, nullptr, 0, &rate, sizeof(rate)),
              STATUS_SUCCESS);
    EXPECT_EQ(rate.value, 4u);
    USHORT vendor[3] = {0, 0, 0x1234};
    EXPECT_EQ(ioctl(u, IOCTL_KXWM_VENDOR_REQUEST, vendor, 6, nullptr, 0), STATUS_SUCCESS);
    ASSERT_EQ(unit(u).vendorRequests.size(), 1u);
    EXPECT_EQ(unit(u).vendorRequests[0].request, 2);
    EXPECT_EQ(unit(u).vendorRequests[0].value, 0x1234);
}

TEST_F(KxwmControl, InfPathFromTheDriverKey) {
    size_t u = plugAndStart();
    UCHAR out[256];
    EXPECT_EQ(ioctl(u, IOCTL_KXWM_GET_INF_PATH, nullptr, 0, out, sizeof(out)),
              STATUS_INVALID_HANDLE);
    win32reg::Value v;
    v.type = REG_SZ;
    const char16_t text[] = u"oem7.inf";
    v.data.assign(reinterpret_cast<const UCHAR*>(text),
                  reinterpret_cast<const UCHAR*>(text) + sizeof(text));
    win32reg::setValue(wdmSimDriverKeyPath(units_[u].pdo), u"InfPath", v);
    EXPECT_EQ(ioctl(u, IOCTL_KXWM_GET_INF_PATH, nullptr, 0, out, 10), STATUS_BUFFER_TOO_SMALL);
    ASSERT_EQ(ioctl(u, IOCTL_KXWM_GET_INF_PATH, nullptr, 0, out, sizeof(out)), STATUS_SUCCESS);
    EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(out + 4)), u"oem7.inf");
}

TEST_F(KxwmControl, LatenciesAndBufferSizesByLevel) {
    size_t u = plugAndStart();
    DeviceFormatState s = settings(u);
    for (ULONG level = 0; level <= 8; ++level) {
        for (ULONG smaller = 0; smaller <= 1; ++smaller) {
            s.BufSize2 = level;
            s.AsioSmaller = smaller;
            commit(u, s);
            AsioBufferSize b{};
            ASSERT_EQ(ioctl(u, IOCTL_KXWM_ASIO_GET_BUFFER_SIZE, nullptr, 0, &b, sizeof(b)),
                      STATUS_SUCCESS);
            const LONG m = static_cast<LONG>(kTransferMultiplier[level]);
            const LONG d = (smaller ? 112 : 160) * m;
            EXPECT_EQ(b.minSize, d);
            EXPECT_EQ(b.preferredSize, d);
            EXPECT_EQ(b.granularity, d);
            EXPECT_EQ(b.maxSize, d * (64 / m));
            KxwmLatencyRecord l{};
            ASSERT_EQ(ioctlRecord(u, IOCTL_KXWM_ASIO_GET_LATENCIES, &l), STATUS_SUCCESS);
            EXPECT_EQ(l.inputLatency, 97 + 96);
            const LONG ms = static_cast<LONG>(kTransferMultiplier[level] * kTransfersPrimed[level]);
            EXPECT_EQ(l.outputLatency, -96 + (48000 * ms + 500) / 1000);
        }
    }
}

TEST(KxwmTables, PacketBytesAndLatenciesByRate) {
    struct Case {
        ULONG rate, smaller, normal;
        LONG in, outAtLevel5;
    } cases[] = {
        {32000, 96, 144, 154, -64 + 384},     {44100, 96, 144, 182, -88 + 529},
        {48000, 112, 160, 193, -96 + 576},    {88200, 208, 288, 286, -176 + 1058},
        {96000, 224, 320, 304, -192 + 1152},  {176400, 464, 672, 492, -353 + 2117},
        {192000, 464, 672, 529, -384 + 2304}, {384000, 928, 1312, 0, 4608},
    };
    DeviceFormatState s;
    settingsDefaults(&s);
    for (const Case& c : cases) {
        EXPECT_EQ(kxwmPacketBytes(c.rate, true), c.smaller) << c.rate;
        EXPECT_EQ(kxwmPacketBytes(c.rate, false), c.normal) << c.rate;
        LONG in, out;
        kxwmLatencies(c.rate, s, &in, &out);
        EXPECT_EQ(in, c.in) << c.rate;
        EXPECT_EQ(out, c.outAtLevel5) << c.rate;
    }
}

TEST_F(KxwmControl, EveryCodeWithShortLongAndGarbageBuffersAnswers) {
    size_t u = plugAndStart();
    std::mt19937 rng(7);
    std::vector<ULONG> codes;
    for (ULONG c = 0x222000; c <= 0x222400; c += 1) codes.push_back(c);
    std::vector<UCHAR> in(4096), out(4096);
    for (ULONG code : codes) {
        // Pointer-carrying and pending codes are exercised by their own tests.
        if (code == IOCTL_KXWM_MIDI_OUT_LONG || code == IOCTL_KXWM_ASIO_MAP_BUFFER ||
            code == IOCTL_KXWM_RENDER_BUFFER || code == IOCTL_KXWM_CAPTURE_BUFFER ||
            code == IOCTL_KXWM_PIN_OPEN)
            continue;
        for (ULONG length : {0u, 3u, 8u, 40u, 328u, 2056u, 4096u}) {
            for (auto& b : in) b = static_cast<UCHAR>(rng());
            NTSTATUS st = ioctl(u, code, in.data(), length, out.data(), length);
            EXPECT_NE(st, STATUS_PENDING) << std::hex << code;
        }
    }
}

}  // namespace
