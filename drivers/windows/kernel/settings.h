// The driver's settings: the current and pending format state, loading from the service
// key, committing a record from the control device and persisting it.
#pragma once

#include "kxwm_defs.h"

struct SettingsState {
    DeviceFormatState current;
    DeviceFormatState pending;
    // The start-time part in force since the last device start.
    ULONG startPartInForce[3];
    LONG activeStreams;
    PKEVENT releaseEvent;
    KSPIN_LOCK lock;
};

extern SettingsState gSettings;
// The service key path copy; NULL until DriverEntry made it.
extern PWSTR gServiceKeyPath;

void settingsDefaults(DeviceFormatState* s);
void settingsCreate();
// Reads the service key into the settings (when a device's context is built).
void settingsLoad();
// Commits a record; returns the 2-bit status of Part SET_SETTINGS.
ULONG settingsCommit(const DeviceFormatState& record);
void settingsPersist();
// A device started: its start-time part is the pending one.
void settingsDeviceStarted();
// A stream became active or stopped; the last stop applies the pending format part.
void settingsStreamStarted();
void settingsStreamStopped();
// Sets a row of the rate table from a delay in samples.
void settingsApplyDelay(DeviceFormatState* s, LONG rate, ULONG delay);
