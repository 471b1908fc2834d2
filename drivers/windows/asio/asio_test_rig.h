// Test support: the model-1127 kernel driver loaded on the kernel stand-in, with
// simulated units, on the virtual clock. Kept apart from the user-mode headers.
#pragma once

#include <usb_unit.h>

#include <stdint.h>

#include <memory>
#include <vector>

class AsioRig {
public:
    // Puts the clock on virtual time, forgets the registry and loads the driver.
    AsioRig();
    ~AsioRig();
    AsioRig(const AsioRig&) = delete;
    AsioRig& operator=(const AsioRig&) = delete;

    // Plugs and starts a unit running at `rate`, on the shared controller unless
    // `ownController`; its index.
    int plug(bool ownController = false, uint32_t rate = 44100,
             simusb::Speed speed = simusb::Speed::High);
    // Unplugs a unit as a user would (surprise removal, then removal).
    void unplug(int i);
    simusb::SimUsbUnit& unit(int i);
    int units() const;

    // Advances the virtual clock 1 ms at a time, letting the stream threads of user mode
    // follow each step.
    void advanceMs(uint64_t ms);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
