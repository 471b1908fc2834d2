// The control device through the Win32 stand-in, as the ASIO driver and the settings
// panel reach it.
#include "kxwm_test_rig.h"

#include <fileapi.h>
#include <ioapiset.h>
#include <synchapi.h>
#include <windows.h>

#include <vector>

namespace {

// Adds nothing to the fixture; the separate type gives these tests a suite name of their own.
class KxwmUserMode : public KxwmFixture {};

TEST_F(KxwmUserMode, OpenControlDeviceByNameAndIssueCodes) {
    plugAndStart();
    // The name is in lower case here and capitalised in the other tests, so this also checks that
    // lookup ignores case.
    HANDLE h = CreateFileW(u"\\\\.\\kxwm1103001", GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                           OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    KxwmSettingsRecord r{};
    DWORD bytes = 0;
    ASSERT_TRUE(
        DeviceIoControl(h, IOCTL_KXWM_GET_SETTINGS, nullptr, 0, &r, sizeof(r), &bytes, nullptr));
    EXPECT_EQ(bytes, sizeof(r));
    EXPECT_EQ(r.status, 1u);
    EXPECT_EQ(r.state.BufSize2, 5u);
    // Output is zeroed before it is written: no unwritten marker bytes come back.
    ULONG words[4];
    memset(words, 0xEE, sizeof(words));
    ASSERT_TRUE(DeviceIoControl(h, IOCTL_KXWM_GET_PRESENT, nullptr, 0, words, sizeof(words), &bytes,
                                nullptr));
    EXPECT_EQ(bytes, sizeof(words));
    EXPECT_EQ(words[0], 1u);
    EXPECT_EQ(words[3], 0u);
    // Two bytes cannot hold even one ULONG; the call must fail instead of returning a cut record.
    EXPECT_FALSE(DeviceIoControl(h, IOCTL_KXWM_GET_PRESENT, nullptr, 0, words, 2, &bytes, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));

    // Overlapped: the map request stays pending until the stop.
    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    KxwmAttachRecord a{0, 0, 0, 0, 0};
    ASSERT_TRUE(
        DeviceIoControl(h, IOCTL_KXWM_ASIO_ATTACH, &a, sizeof(a), nullptr, 0, &bytes, nullptr));
    // The 256 here and in the map record belong together: 4 * 2 * 256 is 2048 LONGs, passed as
    // 8192 bytes. The buffer and the OVERLAPPED are in use while the request is pending, so both
    // must outlive it.
    std::vector<LONG> buffer(4 * 2 * 256);
    KxwmMapInput map{0, 256, 0};
    OVERLAPPED ov{};
    ov.hEvent = done;
    // FALSE with ERROR_IO_PENDING means the request was accepted. The error has to be read at
    // once, before another call replaces it.
    EXPECT_FALSE(DeviceIoControl(h, IOCTL_KXWM_ASIO_MAP_BUFFER, &map, sizeof(map), buffer.data(),
                                 static_cast<DWORD>(buffer.size() * 4), nullptr, &ov));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_IO_PENDING));
    EXPECT_FALSE(GetOverlappedResult(h, &ov, &bytes, FALSE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_IO_INCOMPLETE));
    ASSERT_TRUE(DeviceIoControl(h, IOCTL_KXWM_ASIO_STOP, nullptr, 0, nullptr, 0, &bytes, nullptr));
    // A timeout of 0 shows that the map request had already completed when the stop call returned.
    EXPECT_EQ(WaitForSingleObject(done, 0), WAIT_OBJECT_0);
    // A stop ends the map request with success; a cancel, in the next test, ends it with
    // ERROR_OPERATION_ABORTED.
    EXPECT_TRUE(GetOverlappedResult(h, &ov, &bytes, TRUE));
    CloseHandle(done);
    EXPECT_TRUE(CloseHandle(h));
}

TEST_F(KxwmUserMode, APendingMapIsCancelledByCancelIo) {
    plugAndStart();
    // Opened with no access rights, and no attach is sent before the map request; it must become
    // pending all the same.
    HANDLE h = CreateFileW(u"\\\\.\\Kxwm1103001", 0, 0, nullptr, OPEN_EXISTING,
                           FILE_FLAG_OVERLAPPED, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::vector<LONG> buffer(4 * 2 * 64);
    KxwmMapInput map{0, 64, 0};
    OVERLAPPED ov{};
    ov.hEvent = done;
    EXPECT_FALSE(DeviceIoControl(h, IOCTL_KXWM_ASIO_MAP_BUFFER, &map, sizeof(map), buffer.data(),
                                 static_cast<DWORD>(buffer.size() * 4), nullptr, &ov));
    ASSERT_EQ(GetLastError(), static_cast<DWORD>(ERROR_IO_PENDING));
    EXPECT_TRUE(CancelIo(h));
    DWORD bytes;
    // Waits, because CancelIo only asks for cancellation and the request may complete after it
    // returns.
    EXPECT_FALSE(GetOverlappedResult(h, &ov, &bytes, TRUE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_OPERATION_ABORTED));
    CloseHandle(done);
    CloseHandle(h);
}

// A unit that vanishes tells its client by the unit event, and the client's buffer is
// given back, so that the client can close the stream and let the handle go.
TEST_F(KxwmUserMode, SurpriseRemovalSetsTheUnitEventAndGivesTheBufferBack) {
    plugAndStart();
    HANDLE h = CreateFileW(u"\\\\.\\Kxwm1103001", GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                           OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // Auto-reset, so a successful wait consumes the signal; the check before the removal times out
    // and consumes nothing.
    HANDLE unitEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // The event handle travels as a 64-bit integer inside the record.
    KxwmStreamRecord open{0, 0, 0, 0, reinterpret_cast<uint64_t>(unitEvent), 0};
    DWORD bytes = 0;
    // The same record serves as input and output, and the close request below sends it back, so
    // what the driver wrote into it must be kept until then.
    ASSERT_TRUE(DeviceIoControl(h, IOCTL_KXWM_ASIO_OPEN_STREAM, &open, sizeof(open), &open,
                                sizeof(open), &bytes, nullptr));
    KxwmAttachRecord a{0, 0, 0, 0, 0};
    ASSERT_TRUE(
        DeviceIoControl(h, IOCTL_KXWM_ASIO_ATTACH, &a, sizeof(a), nullptr, 0, &bytes, nullptr));
    std::vector<LONG> buffer(4 * 2 * 256);
    KxwmMapInput map{0, 256, 0};
    OVERLAPPED ov{};
    ov.hEvent = done;
    EXPECT_FALSE(DeviceIoControl(h, IOCTL_KXWM_ASIO_MAP_BUFFER, &map, sizeof(map), buffer.data(),
                                 static_cast<DWORD>(buffer.size() * 4), nullptr, &ov));
    ASSERT_EQ(GetLastError(), static_cast<DWORD>(ERROR_IO_PENDING));
    // Runs the simulated clock for 20 ms first, to show that ordinary running does not set the
    // unit event.
    wdmSimAdvanceMs(20);
    EXPECT_EQ(WaitForSingleObject(unitEvent, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    wdmSimSurpriseRemove(units_[0].pdo);
    EXPECT_EQ(WaitForSingleObject(unitEvent, 0), WAIT_OBJECT_0);
    // Does not wait: the removal itself must already have completed the map request, and with
    // success, although no stop was sent.
    EXPECT_TRUE(GetOverlappedResult(h, &ov, &bytes, FALSE));
    EXPECT_EQ(context(0)->direct.attachState, kAttachIdle);
    // Closing the stream must still work on the open handle after the unit has gone.
    EXPECT_TRUE(DeviceIoControl(h, IOCTL_KXWM_ASIO_CLOSE_STREAM, &open, sizeof(open), &open,
                                sizeof(open), &bytes, nullptr));
    EXPECT_EQ(open.token2, 0u);
    // The driver must have let go of the event by now, before the test closes its own handle to
    // it.
    EXPECT_EQ(context(0)->direct.unitEvent.event, nullptr);
    CloseHandle(done);
    CloseHandle(unitEvent);
    EXPECT_TRUE(CloseHandle(h));
}

TEST_F(KxwmUserMode, NamesThatDoNotOpen) {
    plugAndStart();
    // Only one unit is started, and its name ends in 001, so this one does not exist.
    EXPECT_EQ(CreateFileW(u"\\\\.\\Kxwm1103005", 0, 0, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // Plain files do not open through this call yet.
    EXPECT_EQ(CreateFileW(u"Z:\\tmp\\x", 0, 0, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // After removal the same name fails with a different error: access denied, where a unit that
    // was never there gives file not found.
    wdmSimSurpriseRemove(units_[0].pdo);
    EXPECT_EQ(CreateFileW(u"\\\\.\\Kxwm1103001", 0, 0, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

}  // namespace
