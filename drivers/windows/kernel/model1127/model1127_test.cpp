/*
 * Checks that starting the unit creates a control device under its own model's name, that a handle
 * opened by that name answers the capabilities request with version 1, and that the name carrying
 * 1103 cannot be opened.
 */
#include "kxwm_test_rig.h"

#include <fileapi.h>
#include <ioapiset.h>
#include <windows.h>

namespace {

class KxwmModel1127 : public KxwmFixture {};

TEST_F(KxwmModel1127, ControlDeviceIsNamedByTheModel) {
    plugAndStart();
    EXPECT_TRUE(wdmSimDeviceNameExists(u"\\Device\\Kxwm1127001"));
    HANDLE h = CreateFileW(u"\\\\.\\Kxwm1127001", 0, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    KxwmCaps caps{};
    DWORD bytes = 0;
    EXPECT_TRUE(
        DeviceIoControl(h, IOCTL_KXWM_GET_CAPS, nullptr, 0, &caps, sizeof(caps), &bytes, nullptr));
    EXPECT_EQ(caps.version, 1u);
    CloseHandle(h);
    EXPECT_EQ(CreateFileW(u"\\\\.\\Kxwm1103001", 0, 0, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
}

}  // namespace
