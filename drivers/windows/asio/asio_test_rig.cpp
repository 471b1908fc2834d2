/*
 * Builds the simulated machine that the driver tests run on: virtual clock, in-memory registry,
 * loaded kernel driver and USB units. The constructor loads the driver, plug starts a unit and
 * returns the index that unit and unplug take, and advanceMs moves time while user-mode threads
 * keep pace. Unplugged units stay in the list, so indices do not shift.
 */
#include "asio_test_rig.h"

#include <wdm_sim.h>
#include <win32_registry_store.h>
#include <win32_sim.h>
#include <win32_sim_threads.h>

#include "adapter.h"
#include "device_context.h"

struct AsioRig::Impl {
    PDRIVER_OBJECT driver = nullptr;
    simusb::SimUsbController shared{u"\\\\?\\usb#root_hub#controller0"};
    std::vector<std::unique_ptr<simusb::SimUsbController>> own;
    struct Unit {
        std::unique_ptr<simusb::SimUsbUnit> unit;
        PDEVICE_OBJECT pdo = nullptr;
        bool removed = false;
    };
    // Declared last, so the units are destroyed before the controllers whose pointers they were
    // built with.
    std::vector<Unit> units;
};

AsioRig::AsioRig() : impl_(std::make_unique<Impl>()) {
    win32SimUseVirtualClock(true, 1000);
    // Into memory first: a program started by hand must not wipe the user's store.
    win32SimRegistryUseFile(nullptr);
    win32reg::reset();
    NTSTATUS st;
    impl_->driver = wdmSimLoadDriver(DriverEntry, u"Kxwm1127", &st);
}

AsioRig::~AsioRig() {
    for (auto& u : impl_->units)
        if (!u.removed) wdmSimRemoveDevice(u.pdo);
    wdmSimSettle();
    wdmSimUnloadDriver(impl_->driver);
}

int AsioRig::plug(bool ownController, uint32_t rate, simusb::Speed speed) {
    simusb::SimUsbController* c = &impl_->shared;
    if (ownController) {
        // The shared controller has number 0, so the first own one is 1; the name is made before
        // push_back changes the count.
        const std::u16string name =
            u"\\\\?\\usb#root_hub#controller" + std::u16string(1, u'1' + impl_->own.size());
        impl_->own.push_back(std::make_unique<simusb::SimUsbController>(name));
        c = impl_->own.back().get();
    }
    Impl::Unit u;
    u.unit = std::make_unique<simusb::SimUsbUnit>(speed, c);
    NTSTATUS st;
    u.pdo = wdmSimPlugUnit(impl_->driver, u.unit.get(), &st);
    wdmSimStartDevice(u.pdo);
    // The kernel driver has no rate setting of its own yet: the unit's rate is set here.
    DeviceContext* ctx = adapterExtension(wdmSimTopOfStack(u.pdo))->context;
    ctx->sampleRate = rate;
    ctx->engine.rate = rate;
    u.unit->inRate = rate;
    impl_->units.push_back(std::move(u));
    return static_cast<int>(impl_->units.size()) - 1;
}

void AsioRig::unplug(int i) {
    Impl::Unit& u = impl_->units[static_cast<size_t>(i)];
    wdmSimSurpriseRemove(u.pdo);
    wdmSimRemoveDevice(u.pdo);
    // Keeps the destructor from removing the same device twice.
    u.removed = true;
    win32SimSettleWaits();
}

simusb::SimUsbUnit& AsioRig::unit(int i) { return *impl_->units[static_cast<size_t>(i)].unit; }
int AsioRig::units() const { return static_cast<int>(impl_->units.size()); }

void AsioRig::advanceMs(uint64_t ms) {
    // One jump of 200 ms would pass about 20 buffers of 432 frames before the stream thread got a
    // turn.
    for (uint64_t i = 0; i < ms; ++i) {
        wdmSimAdvanceUs(1000);
        win32SimSettleWaits();
    }
}
