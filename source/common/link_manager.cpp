/*
 * Checks the loaded resource pack and hands out its entries by number. The first successful
 * request resolves file node 0 through appLinkManager and sets packResolved; later requests read
 * offset and size straight from the index. The string table comes from file node 1 without
 * touching the pack. Returned pointers lead into the loaded file data, so they hold only while
 * that data stays loaded. A separate function tests whether the wave viewer can be opened.
 */
#include "link_manager.h"

#include <windows.h>

CLinkManager* appLinkManager = nullptr;
int packResolved = 0;

namespace {

const uint32_t kResolved = 0x80000000u;
const uint32_t kHeaderBytes = 16;

// Width of the optional per-entry table; the first matching bit decides.
uint32_t entryTableWidth(uint32_t flags) {
    // Widths are not added up: flags 0x12 give 64, not 80.
    if (flags & 0x10) return 64;
    if (flags & 0x08) return 32;
    if (flags & 0x04) return 24;
    if (flags & 0x02) return 16;
    if (flags & 0x01) return 8;
    return 0;
}

// Where the per-entry table and the trailing block start; false when they do
// not fit the file.
bool layout(const uint8_t* data, uint32_t size, uint64_t* table, uint64_t* tail) {
    if (!data || size < kHeaderBytes) return false;
    int32_t count = (int32_t)le32(data + 8);
    uint32_t flags = le32(data + 12);
    // A negative count must be refused before the cast below makes it a huge unsigned number.
    if (count < 0) return false;
    // The sums are 64-bit so that a large count cannot wrap past the size checks. With 463 entries
    // the index ends at 16 + 3704 = 3720; flag 0x01 adds 8 bytes an entry, which puts the tail at
    // 7424.
    uint64_t indexEnd = kHeaderBytes + 8ull * (uint64_t)count;
    if (indexEnd > size) return false;
    uint64_t tableEnd = indexEnd + (uint64_t)entryTableWidth(flags) * (uint64_t)count;
    if (tableEnd > size) return false;
    *table = indexEnd;
    *tail = tableEnd;
    return true;
}

bool ensureResolved() {
    if (packResolved) return true;
    if (!appLinkManager) return false;
    // A failure is not remembered, so the next request tries again.
    if (!appLinkManager->resolve(rukNodeFile(rukFileNodeAt(0)))) return false;
    packResolved = 1;
    return true;
}

}  // namespace

int packIsValid(const uint8_t* data, uint32_t size) {
    uint64_t table, tail;
    if (!layout(data, size, &table, &tail)) return 0;
    int32_t count = (int32_t)le32(data + 8);
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* e = data + kHeaderBytes + 8u * (uint32_t)i;
        // Offsets count from the start of the file. In 32 bits 0xFFFFFFF0 + 0x20 would wrap to
        // 0x10 and pass; the 64-bit sum does not.
        if ((uint64_t)le32(e) + le32(e + 4) > size) return 0;
    }
    return 1;
}

int CLinkManager::resolve(rukFile* file) {
    // Everything is checked before the first member is set, so a refused pack leaves the earlier
    // state in place.
    if (!file || !file->data || !packIsValid(file->data, file->size)) return 0;
    uint64_t table = 0, tail = 0;
    // The result needs no test, as packIsValid has just passed the same layout.
    layout(file->data, file->size, &table, &tail);
    header = file->data;
    index = header + kHeaderBytes;
    count = (int32_t)le32(header + 8);
    uint32_t flags = le32(header + 12);
    entryTable = entryTableWidth(flags) ? header + table : nullptr;
    tailBlock = (flags & 0x20) ? header + tail : nullptr;
    // Offsets are resolved on access, so a second resolution changes nothing.
    putLe32(header + 12, flags | kResolved);
    return 1;
}

const void* appGetPackEntry(int n) {
    // This number is tested before the range check, so 463 means the string table even in a pack
    // with more entries.
    if (n == kPackStringTable) {
        rukFile* f = rukNodeFile(rukFileNodeAt(1));
        return f ? f->data : nullptr;
    }
    // The order matters: count stays 0 until the pack has been resolved.
    if (!ensureResolved() || n < 0 || n >= appLinkManager->count) return nullptr;
    return appLinkManager->header + le32(appLinkManager->index + 8u * (uint32_t)n);
}

uint32_t appGetPackEntrySize(int n) {
    if (n == kPackStringTable) {
        rukFile* f = rukNodeFile(rukFileNodeAt(1));
        return f ? f->size : 0;
    }
    if (!ensureResolved() || n < 0 || n >= appLinkManager->count) return 0;
    // An index record is 8 bytes, offset then size: entry 2 has its offset at byte 16 of the index
    // and its size at byte 20.
    return le32(appLinkManager->index + 8u * (uint32_t)n + 4);
}

uint32_t appGetFontEntrySize() {
    // The font is entry 462, so the pack needs at least 463 entries.
    if (!ensureResolved() || appLinkManager->count <= kPackFont) return 0;
    return le32(appLinkManager->index + 8u * kPackFont + 4);
}

void CwemFileKe::close() {
    if (node_) rukNodeCloseFile(node_);
    // Clearing the node lets the destructor run after an explicit close without closing twice.
    node_ = nullptr;
}

namespace {
// Restores the installation folder that a user path had to do without.
void restoreBaseFolder(const WCHAR* saved) { wcscpy(baseFolder, saved); }
}  // namespace

int waveViewerInstalled() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, TEXT("Software\\Velmora\\ORVA SYNTHESIZER TIMBRELUX"), 0,
                      KEY_READ, &key) != ERROR_SUCCESS)
        return 0;
    WCHAR folder[256] = {};
    DWORD bytes = 0;
    // The first query only asks for the value's size; bytes is then set to the buffer's real
    // capacity. A longer value makes the second query fail, and the result is 0.
    LONG r = RegQueryValueExW(key, TEXT("InstallDir"), nullptr, nullptr, nullptr, &bytes);
    if (r == ERROR_SUCCESS && bytes != 0) {
        bytes = sizeof folder - sizeof(WCHAR);  // keep room for a terminator the value may lack
        r = RegQueryValueExW(key, TEXT("InstallDir"), nullptr, nullptr, (LPBYTE)folder, &bytes);
    }
    RegCloseKey(key);
    if (r != ERROR_SUCCESS || !folder[0]) return 0;
    WCHAR path[256];
    // The parts are joined without a separator, so the stored folder has to end in one.
    if (swprintf(path, 256, TEXT("%ls%ls%ls"), folder, TEXT("ORVA WAVE VIEWER"), TEXT(".exe")) < 0)
        return 0;

    WCHAR saved[kPathUnits];
    wcscpy(saved, baseFolder);
    // baseFolder is shared by the process, so it is emptied for this one open and put back before
    // returning.
    baseFolder[0] = 0;
    CwemFileKe file(rukNodeOpenFile(TEXT("rb"), path));
    rukFile* f = rukNodeFile(file.node());
    // The answer is taken while the file is still open, because f belongs to the node that close
    // gives up.
    int installed = f && f->data ? 1 : 0;
    restoreBaseFolder(saved);
    file.close();
    return installed;
}
