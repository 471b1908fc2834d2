// Test fixture of the kernel driver: the driver loaded on the kernel stand-in with
// simulated units on the virtual clock.
#pragma once

#include <gtest/gtest.h>

#include <usb_unit.h>
#include <wdm_sim.h>
#include <win32_registry_store.h>
#include <win32_sim.h>

#include "adapter.h"
#include "device_context.h"
#include "settings.h"

#include <memory>
#include <string.h>
#include <vector>

// The removed flag records that the test itself has taken the device away, so TearDown does not
// remove it a second time.
struct KxwmTestUnit {
    std::unique_ptr<simusb::SimUsbUnit> unit;
    PDEVICE_OBJECT pdo = nullptr;
    bool removed = false;
};

class KxwmFixture : public ::testing::Test {
protected:
    void SetUp() override {
        win32SimUseVirtualClock(true, 1000);
        // Into memory first: a test program started by hand must not wipe the user's store.
        win32SimRegistryUseFile(nullptr);
        win32reg::reset();
        // The count is taken before the driver loads, so the comparison in TearDown also covers
        // what DriverEntry allocates.
        poolBefore_ = wdmSimPoolOutstanding();
        NTSTATUS st;
        driver_ = wdmSimLoadDriver(DriverEntry, u"Kxwm1103", &st);
        ASSERT_EQ(st, STATUS_SUCCESS);
    }
    void TearDown() override {
        // The order matters: files close while their devices still exist, devices go before the
        // driver unloads, and the pool is counted last, when a block still outstanding is a leak.
        for (PVOID f : files_)
            if (f) wdmSimCloseFile(f);
        for (auto& u : units_)
            if (!u.removed) wdmSimRemoveDevice(u.pdo);
        wdmSimSettle();
        wdmSimUnloadDriver(driver_);
        EXPECT_EQ(wdmSimPoolOutstanding(), poolBefore_) << "pool blocks left";
    }

    // Plugs and starts a unit; returns its index.
    size_t plug(simusb::Speed speed, simusb::SimUsbController* controller = nullptr) {
        // A call without a controller makes a new one, always of the same name, so two such units
        // do not share a controller.
        if (!controller) {
            controllers_.push_back(
                std::make_unique<simusb::SimUsbController>(u"\\\\?\\usb#root_hub#controller0"));
            controller = controllers_.back().get();
        }
        KxwmTestUnit u;
        u.unit = std::make_unique<simusb::SimUsbUnit>(speed, controller);
        NTSTATUS st;
        u.pdo = wdmSimPlugUnit(driver_, u.unit.get(), &st);
        EXPECT_EQ(st, STATUS_SUCCESS);
        // The unit itself lives on the heap, so the address given to wdmSimPlugUnit stays good
        // when units_ grows and moves its entries.
        units_.push_back(std::move(u));
        return units_.size() - 1;
    }
    NTSTATUS start(size_t i) { return wdmSimStartDevice(units_[i].pdo); }
    size_t plugAndStart(simusb::Speed speed = simusb::Speed::High) {
        size_t i = plug(speed);
        EXPECT_EQ(start(i), STATUS_SUCCESS);
        return i;
    }
    // The entry stays in units_, so the indexes of the other units do not shift.
    void remove(size_t i) {
        wdmSimRemoveDevice(units_[i].pdo);
        units_[i].removed = true;
    }
    PDEVICE_OBJECT fdo(size_t i) { return wdmSimTopOfStack(units_[i].pdo); }
    DeviceContext* context(size_t i) { return adapterExtension(fdo(i))->context; }
    simusb::SimUsbUnit& unit(size_t i) { return *units_[i].unit; }
    PDEVICE_OBJECT controlDevice(size_t i) { return context(i)->controlDevice; }

    // A control request on unit i's control device from one file object per slot.
    NTSTATUS ioctl(size_t i, ULONG code, const void* in, ULONG inLength, void* out, ULONG outLength,
                   ULONG* bytes = nullptr, int fileSlot = 0) {
        // Eight slots belong to a unit: unit 1 with slot 2 uses entry 10. A slot of 8 or more
        // would run into the next unit's entries.
        const size_t slot = i * 8 + static_cast<size_t>(fileSlot);
        while (files_.size() <= slot) files_.push_back(nullptr);
        ULONG got = 0;
        NTSTATUS st = wdmSimDeviceIoControl(controlDevice(i), code, in, inLength, out, outLength,
                                            &got, &files_[slot]);
        if (bytes) *bytes = got;
        return st;
    }
    // One record is both input and output, so the driver's answer overwrites the request.
    template <class T>
    NTSTATUS ioctlRecord(size_t i, ULONG code, T* record, int fileSlot = 0) {
        return ioctl(i, code, record, sizeof(T), record, sizeof(T), nullptr, fileSlot);
    }
    void closeFile(size_t i, int fileSlot = 0) {
        const size_t slot = i * 8 + static_cast<size_t>(fileSlot);
        // The slot must have been used by a request before, since the list is not grown here.
        wdmSimCloseFile(files_[slot]);
        files_[slot] = nullptr;
    }

    PDRIVER_OBJECT driver_ = nullptr;
    // Declared before units_ and so destroyed after it: the units were given pointers to these
    // controllers.
    std::vector<std::unique_ptr<simusb::SimUsbController>> controllers_;
    std::vector<KxwmTestUnit> units_;
    std::vector<PVOID> files_;
    size_t poolBefore_ = 0;
};
