// Writes the configuration descriptor of the simulated unit (both audio interfaces, and the
// one-interface variant) as seeds for the descriptor fuzz target.
#include <stdio.h>

#include <IOUSBHost/IOUSBHost.h>

#include "cf_sim.h"
#include "cu_pnp.h"
#include "iousbhost_sim.h"

// Plugs a simulated unit into the simulated USB host twice, with input and then without, finds it
// through the IOKit registry, and writes its first configuration descriptor to that pass's output
// path. Exit code 2 means a wrong argument count, 1 that the descriptor could not be had or fully
// written.
int main(int argc, char** argv) {
    if (argc != 3) return 2;
    cfsim::useVirtualClock(true);
    for (int variant = 0; variant < 2; ++variant) {
        simusb::SimUsbController ctl(u"seed");
        simusb::SimUsbUnit unit(simusb::Speed::High, &ctl);
        iousbhost::UnitPlug how;
        how.vendorId = kKxVendorId;
        how.withInput = variant == 0;
        how.locationId = 0x14100000 + variant;
        const uint64_t id = iousbhost::plug(&unit, how);
        io_iterator_t it;
        IOServiceGetMatchingServices(kIOMasterPortDefault, IOServiceMatching("IOUSBHostDevice"),
                                     &it);
        io_service_t s, found = 0;
        while ((s = IOIteratorNext(it))) {
            // The location ID picks out this pass's unit: 0x14100000 first, then 0x14100001. Its
            // reference is held until the end of the pass, since the device is created from it.
            if (!found && GetLocationIDFromIOReg(s) == how.locationId)
                found = s;
            else
                IOObjectRelease(s);
        }
        IOObjectRelease(it);
        IOReturn err;
        IOUSBHostDevice* dev = IOUSBHostDevice::create(found, 0, nullptr, &err, nullptr);
        const IOUSBConfigurationDescriptor* c =
            dev ? dev->configurationDescriptorWithIndex(0, &err) : nullptr;
        FILE* f = c ? fopen(argv[1 + variant], "wb") : nullptr;
        if (!f || fwrite(c, 1, c->wTotalLength, f) != c->wTotalLength) return 1;
        fclose(f);
        dev->release();
        IOObjectRelease(found);
        iousbhost::unplug(id);
    }
    return 0;
}
