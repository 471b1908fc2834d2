// A simulated unit on the kernel stand-in with the extension's personalities loaded.
#pragma once

#include <iokit_sim.h>
#include <usb_descriptors.h>
#include <usb_unit.h>

#include "audio_device.h"
#include "audio_engine.h"
#include "user_client.h"

// Gives tests and fuzzers one simulated bus and unit to run the extension against. The layout and
// unit fields are set before plug, device and engine are then fetched from the rig, and calls go
// through a connection. The command helper takes a whole command block and its size.
void kxLoadPersonalities();

struct KxRig {
    explicit KxRig(simusb::Speed speed = simusb::Speed::High);
    ~KxRig();
    bool plug();
    void unplug();
    velmoraco_KXUSB0111Dev_AudioDevice* device() const;
    velmoraco_KXUSB0111Dev_AudioEngine* engine() const;
    IokitSimConnection* connect();  // an opened connection, or null
    IOReturn call(IokitSimConnection* c, uint32_t selector, std::initializer_list<uint64_t> scalars,
                  IokitSimAsync async = {});
    IOReturn command(IokitSimConnection* c, void* block, size_t size);

    simusb::SimUsbController controller{u"bus"};
    simusb::SimUsbUnit unit;
    simusb::DescriptorLayout layout;
    IokitSimDevice info;
    IOService* nub = nullptr;
    task_t task = nullptr;
};
