// The configuration descriptor as the unit hands it over, parsed for both streaming interfaces.
#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "ck_usb.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<UInt8> copy(data, data + size);
    CkUsbConfDesc conf = {copy.data(), static_cast<UInt32>(copy.size())};
    for (UInt8 number = 0; number < 3; ++number)
        for (UInt8 alt = 0; alt < 2; ++alt) {
            IFInfo info;
            CkDscLeastInfo::GetIFInfo(conf, number, alt, &info);
        }
    return 0;
}
