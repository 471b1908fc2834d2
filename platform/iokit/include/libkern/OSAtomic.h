// Atomic counters on 32-bit words.
#pragma once

#include <libkern/OSTypes.h>

SInt32 OSIncrementAtomic(volatile SInt32* address);
SInt32 OSDecrementAtomic(volatile SInt32* address);
SInt32 OSAddAtomic(SInt32 amount, volatile SInt32* address);
