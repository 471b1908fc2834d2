#include <IOKit/IOKitLib.h>
#include <IOKit/pwr_mgt/IOPMLib.h>
#include <dispatch/dispatch.h>
#include <gtest/gtest.h>
#include <string.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "cf_sim.h"
#include "iokitlib_sim.h"

namespace {

iokitlib::Entry usbDevice(int64_t vid, int64_t pid, int64_t location) {
    iokitlib::Entry e;
    e.classChain = {"IOUSBHostDevice", "IOUSBDevice", "IOService"};
    e.properties = {{"idVendor", vid},
                    {"idProduct", pid},
                    {"locationID", location},
                    {"USB Product Name", std::string("unit")}};
    return e;
}

struct Seen {
    std::vector<uint64_t> published, terminated;
    std::vector<io_object_t> notes;
    IONotificationPortRef port = nullptr;
};

void onInterest(void* refcon, io_service_t service, natural_t type, void*) {
    if (type == kIOMessageServiceIsTerminated)
        static_cast<Seen*>(refcon)->terminated.push_back(iokitlib::entryIdOf(service));
}

void onPublish(void* refcon, io_iterator_t it) {
    auto* seen = static_cast<Seen*>(refcon);
    while (io_service_t s = IOIteratorNext(it)) {
        seen->published.push_back(iokitlib::entryIdOf(s));
        io_object_t note;
        if (IOServiceAddInterestNotification(seen->port, s, kIOGeneralInterest, onInterest, seen,
                                             &note) == kIOReturnSuccess)
            seen->notes.push_back(note);
        IOObjectRelease(s);
    }
}

CFMutableDictionaryRef unitMatching(int32_t vid, int32_t pid) {
    CFMutableDictionaryRef d = IOServiceMatching("IOUSBHostDevice");
    CFNumberRef v = CFNumberCreate(nullptr, kCFNumberSInt32Type, &vid);
    CFNumberRef p = CFNumberCreate(nullptr, kCFNumberSInt32Type, &pid);
    CFArrayRef a = CFArrayCreate(nullptr, (const void**)&p, 1, &kCFTypeArrayCallBacks);
    CFDictionarySetValue(d, CFSTR("idVendor"), v);
    CFDictionarySetValue(d, CFSTR("idProductArray"), a);
    CFRelease(v);
    CFRelease(p);
    CFRelease(a);
    return d;
}

class Loop {
public:
    Loop() {
        t_ = std::thread([this] {
            CFRunLoopRef rl = CFRunLoopGetCurrent();
            CFRunLoopTimerContext ctx = {};
            // Keeps the loop running until the test stops it.
            keep_ = CFRunLoopTimerCreate(
                nullptr, 1e12, 0, 0, 0, [](CFRunLoopTimerRef, void*) {}, &ctx);
            CFRunLoopAddTimer(rl, keep_, kCFRunLoopCommonModes);
            loop_ = rl;
            CFRunLoopRun();
        });
        while (!loop_) std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ~Loop() {
        CFRunLoopStop(loop_);
        t_.join();
        CFRunLoopTimerInvalidate(keep_);
        CFRelease(keep_);
    }
    CFRunLoopRef get() const { return loop_; }

private:
    std::thread t_;
    std::atomic<CFRunLoopRef> loop_{nullptr};
    CFRunLoopTimerRef keep_ = nullptr;
};

}  // namespace

TEST(IOKitLib, MatchingPublishAndTerminateReachTheRunLoop) {
    cfsim::useVirtualClock(true);
    const size_t handles = iokitlib::liveHandles();
    const uint64_t present = iokitlib::publish(usbDevice(0x1234, 0x0111, 0x14100000));
    iokitlib::publish(usbDevice(0x1234, 0x0222, 0x14200000));  // another product: not matched
    Loop loop;
    Seen seen;
    seen.port = IONotificationPortCreate(kIOMainPortDefault);
    CFRunLoopAddSource(loop.get(), IONotificationPortGetRunLoopSource(seen.port),
                       kCFRunLoopDefaultMode);
    io_iterator_t it;
    ASSERT_EQ(IOServiceAddMatchingNotification(seen.port, kIOFirstMatchNotification,
                                               unitMatching(0x1234, 0x0111), onPublish, &seen, &it),
              kIOReturnSuccess);
    onPublish(&seen, it);  // walks the present units and arms the notification
    ASSERT_EQ(seen.published, std::vector<uint64_t>{present});

    const uint64_t later = iokitlib::publish(usbDevice(0x1234, 0x0111, int32_t(0xFA130000)));
    cfsim::drain();
    ASSERT_EQ(seen.published.size(), 2u);
    EXPECT_EQ(seen.published[1], later);

    iokitlib::terminate(present);
    cfsim::drain();
    EXPECT_EQ(seen.terminated, std::vector<uint64_t>{present});

    // Registry properties keep the 32-bit pattern of the location.
    CFMutableDictionaryRef m = unitMatching(0x1234, 0x0111);
    io_service_t s = IOServiceGetMatchingService(kIOMainPortDefault, m);
    ASSERT_NE(s, 0u);
    CFTypeRef loc = IORegistryEntryCreateCFProperty(s, CFSTR("locationID"), nullptr, 0);
    int32_t v = 0;
    ASSERT_TRUE(CFNumberGetValue(static_cast<CFNumberRef>(loc), kCFNumberSInt32Type, &v));
    EXPECT_EQ(uint32_t(v), 0xFA130000u);
    CFRelease(loc);
    EXPECT_EQ(IORegistryEntryCreateCFProperty(s, CFSTR("missing"), nullptr, 0), nullptr);
    IOObjectRelease(s);
    iokitlib::terminate(later);
    cfsim::drain();  // its notification is delivered while the receiver still exists
    EXPECT_EQ(seen.terminated.size(), 2u);

    for (io_object_t n : seen.notes) EXPECT_EQ(IOObjectRelease(n), kIOReturnSuccess);
    EXPECT_EQ(IOObjectRelease(it), kIOReturnSuccess);
    IONotificationPortDestroy(seen.port);
    EXPECT_EQ(iokitlib::liveHandles(), handles);
    EXPECT_EQ(IOObjectRelease(it), kIOReturnBadArgument);
    iokitlib::resetBadReleases();
}

namespace {

struct EchoClient : iokitlib::UserClientConnection {
    explicit EchoClient(std::atomic<int>* closes) : closes_(closes) {}
    int32_t callMethod(uint32_t selector, const uint64_t* in, uint32_t inCount, const void* sIn,
                       size_t sInSize, uint64_t* out, uint32_t* outCount, void* sOut,
                       size_t* sOutSize, AsyncResult async) override {
        if (selector > 2) return kIOReturnBadArgument;
        if (outCount) {
            for (uint32_t k = 0; k < inCount && k < *outCount; ++k) out[k] = in[k] + 1;
            *outCount = inCount < *outCount ? inCount : *outCount;
        }
        if (sOutSize) {
            const size_t n = sInSize < *sOutSize ? sInSize : *sOutSize;
            if (n) memcpy(sOut, sIn, n);
            *sOutSize = n;
        }
        if (async) {
            const uint64_t args[2] = {selector, 77};
            std::thread([async, args] { async(kIOReturnSuccess, args, 2); }).detach();
        }
        return kIOReturnSuccess;
    }
    int32_t close() override {
        ++*closes_;
        return kIOReturnSuccess;
    }
    std::atomic<int>* closes_;
};

struct AsyncSeen {
    std::atomic<int> calls{0};
    std::atomic<uint64_t> arg1{0};
};

}  // namespace

TEST(IOKitLib, UserClientConnectionsCallAndComplete) {
    cfsim::useVirtualClock(true);
    std::atomic<int> closes{0};
    iokitlib::Entry e;
    e.classChain = {"velmoraco_Driver", "IOService"};
    e.openUserClient = [&](uint32_t type, std::unique_ptr<iokitlib::UserClientConnection>* out) {
        if (type != 0) return int32_t(kIOReturnBadArgument);
        *out = std::make_unique<EchoClient>(&closes);
        return int32_t(kIOReturnSuccess);
    };
    const uint64_t id = iokitlib::publish(std::move(e));
    io_service_t s =
        IOServiceGetMatchingService(kIOMainPortDefault, IOServiceMatching("velmoraco_Driver"));
    ASSERT_NE(s, 0u);
    io_connect_t c;
    EXPECT_EQ(IOServiceOpen(s, mach_task_self(), 1, &c), kIOReturnBadArgument);
    ASSERT_EQ(IOServiceOpen(s, mach_task_self(), 0, &c), kIOReturnSuccess);

    const uint64_t in[2] = {1, 41};
    uint64_t out[2] = {};
    uint32_t outCount = 2;
    EXPECT_EQ(IOConnectCallScalarMethod(c, 0, in, 2, out, &outCount), kIOReturnSuccess);
    EXPECT_EQ(out[1], 42u);
    char reply[8] = {};
    size_t replySize = sizeof reply;
    EXPECT_EQ(IOConnectCallStructMethod(c, 1, "abc", 4, reply, &replySize), kIOReturnSuccess);
    EXPECT_STREQ(reply, "abc");
    EXPECT_EQ(IOConnectCallScalarMethod(c, 9, in, 2, out, &outCount), kIOReturnBadArgument);

    IONotificationPortRef port = IONotificationPortCreate(kIOMainPortDefault);
    dispatch_queue_t q = dispatch_queue_create("async", DISPATCH_QUEUE_SERIAL);
    IONotificationPortSetDispatchQueue(port, q);
    AsyncSeen seen;
    uint64_t ref[kOSAsyncRef64Count] = {};
    ref[kIOAsyncCalloutFuncIndex] =
        reinterpret_cast<uintptr_t>(+[](void* refcon, IOReturn result, void** args, UInt32 n) {
            auto* a = static_cast<AsyncSeen*>(refcon);
            if (result == kIOReturnSuccess && n == 2)
                a->arg1 = reinterpret_cast<uintptr_t>(args[1]);
            a->calls++;
        });
    ref[kIOAsyncCalloutRefconIndex] = reinterpret_cast<uintptr_t>(&seen);
    EXPECT_EQ(IOConnectCallAsyncScalarMethod(c, 2, IONotificationPortGetMachPort(port), ref,
                                             kOSAsyncRef64Count, in, 1, nullptr, nullptr),
              kIOReturnSuccess);
    EXPECT_EQ(
        IOConnectCallAsyncScalarMethod(c, 2, 0, ref, kOSAsyncRef64Count, in, 1, nullptr, nullptr),
        kIOReturnBadArgument);
    for (int k = 0; k < 200 && seen.calls == 0; ++k) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        cfsim::drain();
    }
    EXPECT_EQ(seen.calls.load(), 1);
    EXPECT_EQ(seen.arg1.load(), 77u);

    iokitlib::terminate(id);  // an open connection stays usable
    outCount = 2;
    EXPECT_EQ(IOConnectCallScalarMethod(c, 0, in, 2, out, &outCount), kIOReturnSuccess);
    io_connect_t c2;
    EXPECT_EQ(IOServiceOpen(s, mach_task_self(), 0, &c2), kIOReturnNoDevice);
    EXPECT_EQ(IOServiceClose(c), kIOReturnSuccess);
    EXPECT_EQ(closes.load(), 1);
    EXPECT_EQ(IOConnectCallScalarMethod(c, 0, in, 2, out, &outCount), kIOReturnBadArgument);
    IONotificationPortDestroy(port);
    dispatch_release(q);
    IOObjectRelease(s);
}

namespace {
struct PowerSeen {
    io_connect_t root = 0;
    std::vector<natural_t> messages;
};
void onPower(void* refcon, io_service_t, natural_t type, void* arg) {
    auto* p = static_cast<PowerSeen*>(refcon);
    p->messages.push_back(type);
    if (type == kIOMessageCanSystemSleep || type == kIOMessageSystemWillSleep)
        IOAllowPowerChange(p->root, reinterpret_cast<intptr_t>(arg));
}
}  // namespace

TEST(IOKitLib, PowerMessagesArriveAndAreAcknowledged) {
    cfsim::useVirtualClock(true);
    iokitlib::clearPowerAcknowledgements();
    Loop loop;
    PowerSeen seen;
    IONotificationPortRef port = nullptr;
    io_object_t notifier = 0;
    seen.root = IORegisterForSystemPower(&seen, &port, onPower, &notifier);
    ASSERT_NE(seen.root, 0u);
    CFRunLoopAddSource(loop.get(), IONotificationPortGetRunLoopSource(port), kCFRunLoopCommonModes);
    iokitlib::sendPowerMessage(kIOMessageCanSystemSleep, 11);
    iokitlib::sendPowerMessage(kIOMessageSystemWillSleep, 12);
    iokitlib::sendPowerMessage(kIOMessageSystemHasPoweredOn, 0);
    cfsim::drain();
    EXPECT_EQ(seen.messages,
              (std::vector<natural_t>{kIOMessageCanSystemSleep, kIOMessageSystemWillSleep,
                                      kIOMessageSystemHasPoweredOn}));
    EXPECT_EQ(iokitlib::powerAcknowledgements(), (std::vector<intptr_t>{11, 12}));
    CFRunLoopRemoveSource(loop.get(), IONotificationPortGetRunLoopSource(port),
                          kCFRunLoopCommonModes);
    EXPECT_EQ(IODeregisterForSystemPower(&notifier), kIOReturnSuccess);
    IONotificationPortDestroy(port);
    EXPECT_EQ(IOServiceClose(seen.root), kIOReturnSuccess);
    iokitlib::sendPowerMessage(kIOMessageSystemWillSleep, 13);  // nobody listens any more
    cfsim::drain();
    EXPECT_EQ(seen.messages.size(), 3u);
}
