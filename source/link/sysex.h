// The maker's System Exclusive formats: data set, data request, identity; the
// address map, value packing, checksums, ready-made requests and fixed commands.
#pragma once

#include "param_model.h"

#include <stdint.h>

const int kSysExArea = 256;
const int kDataRequestEntries = 26;  // one for every instance of every block of the map
const int kIdentityRequestEntry = kDataRequestEntries;
const int kRequestTableSize = kDataRequestEntries + 1;
const int kDataSetOverhead = 13;
const int kRequestLength = 17;

enum : uint8_t { kSysExDataSet = 0x12, kSysExDataRequest = 0x11 };

// One message area as the request queue and the request table keep them.
struct SysExEntry {
    uint8_t bytes[kSysExArea];
    int32_t length;
};
static_assert(sizeof(SysExEntry) == 260);

extern const SysExEntry* const RequestTable;  // kRequestTableSize entries

// 0 with the address written; -1 when the id's block has no entry for it. An id
// outside every block gives 0 and leaves the address untouched.
int parameterToAddress(int32_t id, int32_t category, uint8_t address[4]);
// The request size of the id's block; untouched for ids outside every block.
void parameterBlockSize(int32_t id, uint8_t size[4]);
// Packs the value behind the address of the message (bytes 7-10) from byte 11 on:
// the number of data bytes (1-4), 0 when the id may not be sent to that address.
int parameterToPacketData(uint8_t* message, int32_t value, int32_t id);
// n = 1: the low byte; n = 2-4: n 4-bit units, most significant first.
void valueToNibbles(int32_t value, uint8_t* units, int n);
// Over the four address bytes and n data bytes.
uint8_t calcChecksum(const uint8_t* addressAndData, int n);
// Over the eight address and size bytes of a request.
uint8_t calcChecksumRQ(const uint8_t* bytes);

// Message builders; each returns the message length (0 when nothing is built).
int sysexBuildDataSet(uint8_t* out, const uint8_t address[4], const uint8_t* data, int n);
int sysexBuildRequest(uint8_t* out, const uint8_t address[4], const uint8_t size[4]);
// One parameter as a data-set message.
int sysexBuildParameter(uint8_t* out, int32_t id, int32_t category, int32_t value);
// The fixed commands 467, 468, 469-532 (to destination 533 or 534) and 538.
int sysexBuildCommand(uint8_t* out, int32_t id, int32_t destination);

// Section messages of a patch; tone is 1-3. With useDefault the LFO, filter and amp
// values come from tone 1's cells of the image, addressed to the given tone.
int sysexBuildPatchCommon(uint8_t* out, const ParamImage* image);
int sysexBuildToneOsc(uint8_t* out, const ParamImage* image, int tone);
int sysexBuildToneFilter(uint8_t* out, const ParamImage* image, int tone, int useDefault);
int sysexBuildToneAmp(uint8_t* out, const ParamImage* image, int tone, int useDefault);
int sysexBuildToneLfo(uint8_t* out, const ParamImage* image, int tone, int useDefault);
int sysexBuildToneModLfo(uint8_t* out, const ParamImage* image, int tone);
int sysexBuildArpCommon(uint8_t* out, const ParamImage* image);
int sysexBuildArpPattern(uint8_t* out, const ParamImage* image, int pattern);
