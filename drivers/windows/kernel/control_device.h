// The control device of a unit and the dispatch of its control codes.
#pragma once

#include "device_context.h"

// Tries the unit numbers 1 to 4 and takes the first free name; the symbolic link only
// at high speed.
NTSTATUS controlDeviceCreate(DeviceContext* ctx);
void controlDeviceDelete(DeviceContext* ctx);
// IRP_MJ_DEVICE_CONTROL on the control device; completes the IRP unless it stays pending.
NTSTATUS controlDispatch(DeviceContext* ctx, PIRP irp);
// IRP_MJ_CLEANUP: what the handle owns is let go.
void controlCleanup(DeviceContext* ctx, PFILE_OBJECT file);
