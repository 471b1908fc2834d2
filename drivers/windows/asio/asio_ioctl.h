// The kernel driver's control codes and records, under the names this driver uses.
#pragma once

#include <windows.h>

#include <kxwm_ioctl.h>

#include <stdint.h>

using AsioControllerName = ControllerName;
using AsioTwoWords = KxwmTwoWords;
using AsioRateConfirm = KxwmRateConfirm;
using AsioKernelBufferSize = AsioBufferSize;
using AsioAttachRecord = KxwmAttachRecord;
using AsioDetachRecord = KxwmDetachRecord;
using AsioLatencyRecord = KxwmLatencyRecord;
using AsioPositionRecord = KxwmPositionRecord;
using AsioMapInput = KxwmMapInput;
using AsioStreamRecord = KxwmStreamRecord;
using AsioClientInfo = KxwmClientInfo;
using AsioCaps = KxwmCaps;
