/*
 * Plugs a simulated unit into the simulated IOKit and gives tests access to the driver's services
 * and its user client. The driver's personalities are registered first, plug creates the nub that
 * device and engine search under, and connect opens a client that call and command then use.
 */
#include "kext_test_rig.h"

#include <gtest/gtest.h>

#include <mutex>

void kxLoadPersonalities() {
    static std::once_flag once;
    // Every rig calls this, but the registry is shared by the process, so the personalities are
    // added once.
    std::call_once(once, [] {
        for (const auto& p : iokitSimReadPersonalities(KX_INFO_PLIST)) iokitSimAddPersonality(p);
    });
}

KxRig::KxRig(simusb::Speed speed) : unit(speed, &controller) {
    kxLoadPersonalities();
    info.vendorId = 0x7D7D;
    info.productId = 0x0111;
    info.locationId = 0x14200000;
    task = iokitSimNewTask();
}

KxRig::~KxRig() {
    // The unit goes away before the task that owns the connections is freed.
    unplug();
    iokitSimFreeTask(task);
}

bool KxRig::plug() {
    unit.removed = false;
    nub = iokitSimPlug(&unit, layout, info);
    // True only if the driver's device service was found under the new nub, not merely because the
    // unit was attached.
    return device() != nullptr;
}

void KxRig::unplug() {
    if (!nub) return;
    iokitSimUnplug(nub);
    nub = nullptr;
}

velmoraco_KXUSB0111Dev_AudioDevice* KxRig::device() const {
    return OSDynamicCast(velmoraco_KXUSB0111Dev_AudioDevice,
                         iokitSimFindService("velmoraco_KXUSB0111Dev_AudioDevice", nub));
}

velmoraco_KXUSB0111Dev_AudioEngine* KxRig::engine() const {
    return OSDynamicCast(velmoraco_KXUSB0111Dev_AudioEngine,
                         iokitSimFindService("velmoraco_KXUSB0111Dev_AudioEngine", nub));
}

IokitSimConnection* KxRig::connect() {
    IokitSimConnection* c = nullptr;
    if (!device() || iokitSimServiceOpen(device(), task, 0, &c) != kIOReturnSuccess) return nullptr;
    // Selector 0 with the scalar 1 must succeed before the connection is handed out; otherwise it
    // is closed here, so a null result leaves nothing for the caller to close.
    if (call(c, 0, {1}) != kIOReturnSuccess) {
        iokitSimServiceClose(c);
        return nullptr;
    }
    return c;
}

IOReturn KxRig::call(IokitSimConnection* c, uint32_t selector,
                     std::initializer_list<uint64_t> scalars, IokitSimAsync async) {
    std::vector<uint64_t> s(scalars);
    return iokitSimCallMethod(c, selector, s.data(), static_cast<uint32_t>(s.size()), nullptr, 0,
                              nullptr, nullptr, std::move(async));
}

IOReturn KxRig::command(IokitSimConnection* c, void* block, size_t size) {
    size_t out = size;
    // The block serves as input and output, so the reply overwrites the request. The returned
    // length stays in out and is not passed on.
    return iokitSimCallMethod(c, 4, nullptr, 0, block, size, block, &out);
}
