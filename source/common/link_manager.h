// The resource pack "resource/pack.bin" and its index, CLinkManager.
#pragma once

#include <stdint.h>

#include "ruk_file.h"

enum PackEntry {
    kPackFirstPicture = 0,
    kPackLastPicture = 396,
    kPackDefaultPatch = 397,
    kPackFirstPreset = 398,
    kPackPresetCount = 64,
    kPackFont = 462,
    kPackStringTable = 463,  // not a pack entry: the loaded language string table
    kPackEntryCount = 463,
};

// The index of the loaded pack. The file's index holds 32-bit offsets; they stay
// offsets in memory and are resolved to addresses on access, because a 64-bit
// address does not fit the field. Bit 31 of the flags still marks a resolved pack.
class CLinkManager {
public:
    virtual ~CLinkManager() {}

    // Checks the loaded pack against its size and prepares it; 1 when usable,
    // 0 for a null or damaged pack (which is then left untouched).
    int resolve(rukFile* file);

    uint8_t* header = nullptr;
    const uint8_t* index = nullptr;
    const uint8_t* entryTable = nullptr;  // optional per-entry table, not read
    const uint8_t* tailBlock = nullptr;   // optional trailing block, not read
    int32_t count = 0;
};

extern CLinkManager* appLinkManager;
extern int packResolved;

// 1 when the data is a well-formed pack: header, index, every entry and the
// optional table and block inside the file.
int packIsValid(const uint8_t* data, uint32_t size);

// Entry n's data, or null past the last entry or for a damaged pack. 463 gives
// the string table's data (the second file node) without resolving the pack.
const void* appGetPackEntry(int n);
// Entry n's size in bytes; 0 where appGetPackEntry gives null.
uint32_t appGetPackEntrySize(int n);
// The size of the font entry 462, 0 when the pack has no such entry.
uint32_t appGetFontEntrySize();

// 1 when the wave viewer program can be read from its installation folder.
int waveViewerInstalled();

// Holds one file node and closes its file when destroyed or asked.
class CwemFileKe {
public:
    explicit CwemFileKe(rukNode* node) : node_(node) {}
    ~CwemFileKe() { close(); }
    CwemFileKe(const CwemFileKe&) = delete;
    CwemFileKe& operator=(const CwemFileKe&) = delete;
    rukNode* node() const { return node_; }
    void close();

private:
    rukNode* node_;
};

// Little-endian reads and writes of the editor's files, on any host.
inline uint16_t le16(const uint8_t* p) { return (uint16_t)(p[0] | p[1] << 8); }
inline uint32_t le32(const uint8_t* p) {
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}
inline void putLe32(uint8_t* p, uint32_t v) {
    p[0] = (uint8_t)v;
    p[1] = (uint8_t)(v >> 8);
    p[2] = (uint8_t)(v >> 16);
    p[3] = (uint8_t)(v >> 24);
}
