// Units of the sibling driver model's kernel extension for the preference pane's tests; the
// kernel side lives in its own file, apart from the user-space headers.
#pragma once

#include <stdint.h>

#include <vector>

struct PpKextUnit;
PpKextUnit* ppPlugUnit(uint32_t locationId);
void ppUnplugUnit(PpKextUnit* unit);
// The latency settings the unit's extension holds for its next start.
void ppUnitProps(PpKextUnit* unit, int32_t* level, int32_t* margin, int32_t* timing);
void ppUnitStream(PpKextUnit* unit, bool on);
// The kernel's virtual clock forward; objects alive in the kernel stand-in.
void ppRunKernel(uint64_t nanoseconds);
int ppLiveKernelObjects();
// The unit's MIDI: what it received from the host, and a packet it sends.
std::vector<uint32_t> ppUnitMidiFromHost(PpKextUnit* unit);
void ppUnitSendMidi(PpKextUnit* unit, uint32_t packet);
