// Fixed values of the kernel extension: the user-client protocol, the latency tables and the
// records shared between its parts.
#pragma once

#include <IOKit/IOTypes.h>

#define KX_DEVICE_CLASS velmoraco_KXUSB0111Dev_AudioDevice
#define KX_ENGINE_CLASS velmoraco_KXUSB0111Dev_AudioEngine
#define KX_CLIENT_CLASS velmoraco_KXUSB0111Dev_KextUserClient

// Commands of the command block of selector 4.
enum CKextIoCmdCode : UInt32 {
    kCmdIsAlive = 0,
    kCmdGetLocationId = 1,
    kCmdGetUserProps = 2,
    kCmdSetUserProps = 3,
    kCmdNop = 4,
    kCmdGetConstant = 5,
    kCmdGetDevValues = 6,
    kCmdGetMidiAltset = 7,
    kCmdSetMidiAltset = 8,
};

// The latency settings record of commands 2 and 3.
struct CkUserPropsRec {
    UInt8 flag;
    UInt8 pad[3];
    SInt32 bufferLevel;
    SInt32 marginIn;
    SInt32 reserved0;
    SInt32 adjustIn;
    SInt32 reserved1;
};
static_assert(sizeof(CkUserPropsRec) == 24, "latency settings record");

struct CKextIoCmd {
    UInt32 command;
    UInt32 result;
    UInt8 payload[28];
};
static_assert(sizeof(CKextIoCmd) == 36, "command block");

// Bytes of the block each command needs, counted from its start.
constexpr UInt32 kxCmdNeeds(UInt32 command) {
    switch (command) {
    case kCmdGetUserProps:
    case kCmdSetUserProps: return 36;
    case kCmdGetDevValues: return 18;
    case kCmdGetMidiAltset:
    case kCmdSetMidiAltset: return 10;
    default: return 8;
    }
}

// Kernel latency settings by buffer level 0 to 8.
constexpr int kxLevels = 9;
constexpr UInt32 kxMsecPacket[kxLevels] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
constexpr UInt32 kxNumPrePackets[kxLevels] = {96, 96, 96, 96, 96, 96, 96, 96, 96};
constexpr UInt32 kxUsecEngineOfs[kxLevels] = {1000, 1500, 2000,  3000, 4000,
                                              5500, 7000, 10000, 15000};
// Hardware delay rows {rate, input samples, output samples}.
struct CkHardDelayRow {
    UInt32 rate, inSamples, outSamples;
};
constexpr CkHardDelayRow kxSampleHd[] = {{44100, 262, 4}};

constexpr UInt32 kxDefaultLevel = 4, kxDefaultMargin = 2;
