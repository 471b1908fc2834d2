// Test control of the user-space I/O Kit stand-in: system power messages, the handle census,
// and what a publishing stand-in needs to find its object behind a service handle.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "iokitlib_registry.h"

namespace iokitlib {

// Sends a system power message to every registered power notifier (through its port).
void sendPowerMessage(uint32_t messageType, intptr_t argument);
// The notification ids that IOAllowPowerChange acknowledged, oldest first.
std::vector<intptr_t> powerAcknowledgements();
void clearPowerAcknowledgements();

// Handles alive now, and IOObjectRelease calls on a handle that is not alive.
size_t liveHandles();
size_t badReleases();
void resetBadReleases();

// The registry entry id and the publisher's object behind a service handle (0 and null for
// anything else).
uint64_t entryIdOf(uint32_t service);
void* nativeOf(uint32_t service);
// Whether the entry is terminated (true for unknown ids).
bool isTerminated(uint64_t entryId);

}  // namespace iokitlib
