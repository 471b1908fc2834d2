// Identifiers of the KZ-03 on the wire, shared by the link, the simulated
// instrument and the drivers.
#pragma once

#include <stdint.h>

// 0x7D is the id set aside for non-commercial use; a real unit answers only to
// its maker's id, which must be set here.
constexpr uint8_t kzManufacturerId = 0x7D;
constexpr uint8_t kzDeviceId = 0x10;
constexpr uint8_t kzModelId[3] = {0x00, 0x00, 0x41};
// The port name the instrument's MIDI ports carry.
constexpr char kzPortName[] = "KZ-03";
