// The kernel extension's user client reached from user space: MIDI through IOKitLib, as a
// user-space process reaches it, with its own memory.
#include <CoreFoundation/CoreFoundation.h>
#include <IOKit/IOKitLib.h>
#include <gtest/gtest.h>
#include <mach/mach.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#include <vector>

#include "prefpane_kext.h"
#include "prefpane_kext_rig.h"
#include "prefpane_test_support.h"

namespace {
struct Results {
    std::vector<std::pair<IOReturn, uint64_t>> got;
    static void done(void* refcon, IOReturn result, void** args, UInt32 count) {
        static_cast<Results*>(refcon)->got.emplace_back(
            result, count ? reinterpret_cast<uintptr_t>(args[0]) : ~uint64_t{0});
    }
};

struct UserRoute : ::testing::Test {
    void SetUp() override {
        unit = ppPlugUnit(0x14300000);
        ASSERT_NE(unit, nullptr);
        service =
            IOServiceGetMatchingService(kIOMainPortDefault, IOServiceMatching(KX_PP_DEVICE_CLASS));
        ASSERT_NE(service, IO_OBJECT_NULL);
        ASSERT_EQ(IOServiceOpen(service, mach_task_self(), 0, &connection), KERN_SUCCESS);
        port = IONotificationPortCreate(kIOMainPortDefault);
        CFRunLoopAddSource(CFRunLoopGetCurrent(), IONotificationPortGetRunLoopSource(port),
                           kCFRunLoopDefaultMode);
        const uint64_t flag = 1;
        ASSERT_EQ(IOConnectCallScalarMethod(connection, 0, &flag, 1, nullptr, nullptr),
                  KERN_SUCCESS);
    }
    void TearDown() override {
        if (connection) IOServiceClose(connection);
        if (port) IONotificationPortDestroy(port);
        if (service) IOObjectRelease(service);
        ppUnplugUnit(unit);
    }
    // Selector 8 (read) or 9 (write) of `length` bytes at `address`.
    kern_return_t midi(uint32_t selector, const void* address, uint64_t length, Results* r) {
        uint64_t ref[kOSAsyncRef64Count] = {};
        ref[kIOAsyncCalloutFuncIndex] = reinterpret_cast<uintptr_t>(&Results::done);
        ref[kIOAsyncCalloutRefconIndex] = reinterpret_cast<uintptr_t>(r);
        const uint64_t in[3] = {reinterpret_cast<uintptr_t>(address), length, 0};
        return IOConnectCallAsyncScalarMethod(connection, selector,
                                              IONotificationPortGetMachPort(port), ref,
                                              kOSAsyncRef64Count, in, 3, nullptr, nullptr);
    }
    PpKextUnit* unit = nullptr;
    io_service_t service = IO_OBJECT_NULL;
    io_connect_t connection = IO_OBJECT_NULL;
    IONotificationPortRef port = nullptr;
};
}  // namespace

TEST_F(UserRoute, MidiBothWaysThroughTheCallersOwnMemory) {
    const uint64_t both = 3;
    ASSERT_EQ(IOConnectCallScalarMethod(connection, 2, &both, 1, nullptr, nullptr), KERN_SUCCESS);
    const uint32_t packets[2] = {0x00903C09, 0x00803C09};
    Results out, in;
    ASSERT_EQ(midi(9, packets, sizeof(packets), &out), KERN_SUCCESS);
    uint8_t buffer[16];
    memset(buffer, 0xCC, sizeof(buffer));
    ASSERT_EQ(midi(8, buffer, 6, &in), KERN_SUCCESS);
    ppUnitSendMidi(unit, 0x12345609);
    ASSERT_TRUE(runLoopUntil([&] {
        ppRunKernel(1000000);
        return out.got.size() == 1 && in.got.size() == 1;
    }));
    EXPECT_EQ(out.got[0], std::make_pair(IOReturn(kIOReturnSuccess), uint64_t{8}));
    EXPECT_EQ(ppUnitMidiFromHost(unit), std::vector<uint32_t>(packets, packets + 2));
    EXPECT_EQ(in.got[0], std::make_pair(IOReturn(kIOReturnSuccess), uint64_t{4}));
    uint32_t got;
    memcpy(&got, buffer, 4);
    EXPECT_EQ(got, 0x12345609u);
    EXPECT_EQ(buffer[4], 0xCC);
}

TEST_F(UserRoute, MemoryTheProcessDoesNotHaveIsRefused) {
    const uint64_t both = 3;
    ASSERT_EQ(IOConnectCallScalarMethod(connection, 2, &both, 1, nullptr, nullptr), KERN_SUCCESS);
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    auto* pages = static_cast<uint8_t*>(
        mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(pages, MAP_FAILED);
    ASSERT_EQ(mprotect(pages + page, page, PROT_NONE), 0);
    Results r;
    // Running past the end of what the process may touch, or wholly outside it.
    EXPECT_EQ(midi(9, pages + page - 8, 16, &r), kIOReturnError);
    EXPECT_EQ(midi(8, pages + page, 16, &r), kIOReturnError);
    // A read-only page may be written to the unit but not read into.
    ASSERT_EQ(mprotect(pages, page, PROT_READ), 0);
    EXPECT_EQ(midi(8, pages, 16, &r), kIOReturnError);
    EXPECT_EQ(midi(9, pages, 4, &r), KERN_SUCCESS);
    // The lengths are bounded as for any caller.
    uint8_t buffer[16] = {};
    EXPECT_EQ(midi(8, buffer, 0, &r), kIOReturnBadArgument);
    EXPECT_EQ(midi(9, buffer, 1u << 20, &r), kIOReturnBadArgument);
    ASSERT_TRUE(runLoopUntil([&] {
        ppRunKernel(1000000);
        return r.got.size() == 1;
    }));
    EXPECT_EQ(r.got[0].first, kIOReturnSuccess);
    munmap(pages, 2 * page);
}
