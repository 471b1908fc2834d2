/*
 * Plugs simulated units of the sibling model into a simulated kernel, so that the pane's code can
 * be tested against driver classes. The derived device class adds a name and inherits its
 * behaviour; one registration per process ties that name to the product id. Each unit owns its rig
 * and must be unplugged by its creator.
 */
#include "prefpane_kext_rig.h"

#include "kext_test_rig.h"

// The driver model 011E speaks the same user-client protocol from its own device class.
class velmoraco_KXUSB011EDev_AudioDevice : public velmoraco_KXUSB0111Dev_AudioDevice {
    OSDeclareDefaultStructors(velmoraco_KXUSB011EDev_AudioDevice);
};
OSDefineMetaClassAndStructors(velmoraco_KXUSB011EDev_AudioDevice,
                              velmoraco_KXUSB0111Dev_AudioDevice)

    struct PpKextUnit {
    KxRig rig;
};

PpKextUnit* ppPlugUnit(uint32_t location) {
    // A function-local static runs its initializer once, so plugging several units registers one
    // personality.
    static const bool once = [] {
        // The user client's class must be linked in to be found by name.
        (void)OSTypeID(velmoraco_KXUSB0111Dev_KextUserClient);
        iokitSimAddPersonality({"velmoraco_KXUSB011EDev_AudioDevice", "IOUSBDevice", 0x7D7D, 0x011E,
                                "velmoraco_KXUSB0111Dev_KextUserClient"});
        return true;
    }();
    (void)once;
    auto* u = new PpKextUnit;
    // Set before plug(), and equal to the personality's product id.
    u->rig.info.productId = 0x011E;
    u->rig.info.locationId = location;
    if (!u->rig.plug()) {
        delete u;
        return nullptr;
    }
    return u;
}

void ppUnplugUnit(PpKextUnit* u) { delete u; }

void ppUnitProps(PpKextUnit* u, int32_t* level, int32_t* margin, int32_t* timing) {
    // The device hands out its I/O object for reading and takes it back below, so the two calls
    // must stay paired.
    CkDevIo* io = u->rig.device()->UserOpenDevIo();
    *level = io->wave.next.props.bufferLevel;
    *margin = io->wave.next.props.marginIn;
    *timing = io->wave.next.props.adjustIn;
    u->rig.device()->UserCloseDevIo(io);
}

void ppUnitStream(PpKextUnit* u, bool on) {
    if (on)
        iokitSimStartEngine(u->rig.engine());
    else
        iokitSimStopEngine(u->rig.engine());
}

void ppRunKernel(uint64_t ns) { iokitSimRun(ns); }
int ppLiveKernelObjects() { return iokitSimLiveObjects(); }
std::vector<uint32_t> ppUnitMidiFromHost(PpKextUnit* u) { return u->rig.unit.midiFromHost; }
void ppUnitSendMidi(PpKextUnit* u, uint32_t packet) { u->rig.unit.sendMidi(packet); }
