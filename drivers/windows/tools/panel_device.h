// The settings panel's client of the kernel driver's control devices: each operation
// walks the four device slots, opening every device afresh for one control call.
#pragma once

#include <windows.h>

#include <kxwm_ioctl.h>

#include "panel_build.h"

constexpr int kPanelSlots = 4;

struct DeviceSlot {
    int index;
    WCHAR path[260];
};

// The 328-byte record of the settings codes.
using SettingsRecord = KxwmClientSettings;

// Slot i (0 to 3) names control device 00(i + 1) of the build's driver.
void panelFillSlots(DeviceSlot slots[kPanelSlots]);
// The number of slots whose device opens.
int countOpenableUnits(const DeviceSlot slots[kPanelSlots]);
// The first unit that answers fills the record; false when none does.
bool readSettings(const DeviceSlot slots[kPanelSlots], SettingsRecord* record);
// Sends the record to every unit; the record's status word becomes the combined status
// (0, 1 a change waits for streams to stop, 2 a change waits for a power cycle). False
// when no unit answered; then the record is unchanged.
bool writeSettings(const DeviceSlot slots[kPanelSlots], SettingsRecord* record);
// The units that stream together with the first one found: those on its controller
// that are present, and those on another controller that are not, at its rate.
bool enumerateDevices(const DeviceSlot slots[kPanelSlots], int* count, ULONG* rate);
// The ASIO clients streaming and their rate; failing that, what enumerateDevices gives.
bool readAsioLoad(const DeviceSlot slots[kPanelSlots], int* clients, ULONG* rate);
