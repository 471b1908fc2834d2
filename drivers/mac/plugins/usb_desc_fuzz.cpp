// Configuration descriptors as a unit might send them, damaged or not: the copy and the walks
// over its interfaces, alternate settings and endpoints stay inside the data.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <vector>

#include "cu_usb.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 9 || size > 65535) return 0;
    std::vector<UInt8> copy(data, data + size);
    // wTotalLength says how much there is; never more than arrived.
    UInt16 total = UInt16(copy[2] | copy[3] << 8);
    if (total > size) total = UInt16(size);
    copy[2] = UInt8(total & 0xFF);
    copy[3] = UInt8(total >> 8);
    CuUsbConfDesc desc;
    if (desc.Set(reinterpret_cast<const IOUSBConfigurationDescriptor*>(copy.data()), 0x14100000,
                 0x0102)) {
        volatile UInt32 sink = desc.FsFromDesc();
        for (UInt8 ifn = 0; ifn < 3; ++ifn)
            for (UInt8 alt = 0; alt < 10; ++alt)
                for (UInt8 ep = 1; ep < 4; ++ep)
                    if (const IOUSBEndpointDescriptor* e = desc.Endpoint(ifn, alt, ep))
                        sink = sink + e->wMaxPacketSize;
        (void)sink;
    }
    return 0;
}
