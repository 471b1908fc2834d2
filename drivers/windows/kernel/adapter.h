// The port-class adapter driver: entry, adding and starting a device, dispatch,
// shutdown and unload.
#pragma once

#include <portcls.h>

extern "C" DRIVER_INITIALIZE DriverEntry;
