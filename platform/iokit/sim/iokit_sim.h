// Test control of the kernel I/O Kit stand-in: load driver personalities, plug simulated USB
// units, run the virtual clock (bus, timers, the audio family's I/O cycle), change power
// states, and call user clients as a user-space process would.
#pragma once

#include <IOKit/IOService.h>
#include <IOKit/IOUserClient.h>
#include <IOKit/audio/IOAudioEngine.h>

#include <functional>
#include <string>
#include <vector>

namespace simusb {
class SimUsbUnit;
struct DescriptorLayout;
}  // namespace simusb

// A driver personality: the class that matches and what it matches on.
struct IokitSimPersonality {
    std::string ioClass;
    std::string providerClass = "IOUSBDevice";
    uint32_t vendorId = 0, productId = 0;
    std::string userClientClass;
};
// The personalities of a bundle's Info.plist (IOKitPersonalities); empty when unreadable.
std::vector<IokitSimPersonality> iokitSimReadPersonalities(const std::string& plistPath);
void iokitSimAddPersonality(const IokitSimPersonality& personality);
void iokitSimClearPersonalities();

struct IokitSimDevice {
    uint16_t vendorId = 0, productId = 0, release = 0x0100;
    uint32_t locationId = 0x14100000;
    bool hasLocationId = true;
};
// Plugs a unit: its configuration descriptor comes from `layout`, its speed from the unit.
// Matching runs at once; answers the USB device nub.
IOService* iokitSimPlug(simusb::SimUsbUnit* unit, const simusb::DescriptorLayout& layout,
                        const IokitSimDevice& device);
// Unplugs: the unit is gone, transfers fail, the nub and its clients terminate.
void iokitSimUnplug(IOService* nub);
// The first live client of `nub` (or of any nub when null) of that class.
IOService* iokitSimFindService(const char* className, IOService* nub = nullptr);

// Virtual time in nanoseconds; the clock starts at 1 s.
uint64_t iokitSimNow();
// Runs the virtual clock forward: bus microframes, timers, I/O cycles, completions.
void iokitSimRun(uint64_t nanoseconds);
// Objects alive (created and not freed) of the stand-in's classes.
int iokitSimLiveObjects();
// Memory descriptors freed while still prepared, or completed more often than prepared.
int iokitSimUnbalancedDescriptors();
// CPU time the driver's own code took: its completions, timer actions and the I/O cycle's calls.
uint64_t iokitSimDriverCpuNs();
// The stand-in's threads take turns on one processor (they wait for each other only while one
// of them waits), so that metering sees no contention between them.
void iokitSimSerialWorkers(bool on);

// The audio family's I/O cycle of a running engine: `source` gives the mix of each output
// frame and channel (counted from the engine start); what the engine converts from its
// input is appended to `captured`, interleaved.
void iokitSimSetOutputSource(IOAudioEngine* engine, std::function<float(uint64_t, int)> source);
std::vector<float> iokitSimTakeInput(IOAudioEngine* engine);
IOReturn iokitSimStartEngine(IOAudioEngine* engine);
IOReturn iokitSimStopEngine(IOAudioEngine* engine);
// A user's change of an engine control.
IOReturn iokitSimSetControl(IOAudioEngine* engine, UInt32 controlId, SInt32 value);

// The power domain moves the driver registered for `service` to `state`.
void iokitSimSetPowerState(IOService* service, unsigned long state);

// User space: a task, its readable and writable memory, and connections to user clients.
task_t iokitSimNewTask();
void iokitSimTaskAddRegion(task_t task, const void* address, size_t length);
void iokitSimFreeTask(task_t task);

struct IokitSimConnection;
using IokitSimAsync =
    std::function<void(IOReturn result, const io_user_reference_t* args, uint32_t count)>;
IOReturn iokitSimServiceOpen(IOService* service, task_t task, uint32_t type,
                             IokitSimConnection** connection);
IOReturn iokitSimCallMethod(IokitSimConnection* connection, uint32_t selector,
                            const uint64_t* scalarIn, uint32_t scalarInCount, const void* structIn,
                            size_t structInSize, void* structOut, size_t* structOutSize,
                            IokitSimAsync async = {});
IOUserClient* iokitSimUserClient(IokitSimConnection* connection);
// IOServiceClose; the connection is freed.
IOReturn iokitSimServiceClose(IokitSimConnection* connection);
// The owning process died: the client is told, then closed; the connection is freed.
void iokitSimClientDied(IokitSimConnection* connection);
