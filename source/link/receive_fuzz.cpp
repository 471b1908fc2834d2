// Feeds arbitrary bytes to the receive path as one received message.
#include "tav_packet.h"
#include "tav_system.h"

#include <stddef.h>
#include <stdint.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = tavSystemCreate() >= 0;
    (void)ready;
    PacketList list;
    if (packetToParameter(static_cast<int>(size), data, &list) == 0) packetListFree(&list);
    receiveMessage(tavSystem, data, static_cast<int>(size));
    // Keep the vector from growing without bound.
    while (CtavPacket* p = popPacket(tavSystem->deviceMgr)) delete p;
    return 0;
}
