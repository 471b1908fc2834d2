/*
 * Holds the user's settings in one global record and moves them to and from a file with an 8-byte
 * header and a body of little-endian 32-bit slots at fixed offsets. Loading always leaves usable
 * settings: a valid file is unpacked, anything else gives the defaults, which are then written
 * out. Saving packs the whole record but writes only the calling program's part into the existing
 * file. The setters and the recent-file functions change memory only, so their effect reaches the
 * file with a later save. The view options live as the low bits of appFlags while the program
 * runs, and are copied over on load and before the editor's save.
 */
#include "user_settings.h"

#include "link_manager.h"
#include "mem.h"
#include "ruk_file.h"

#include <direct.h>
#include <shlobj.h>

#include <stdio.h>
#include <string.h>

UserSettings userSettings;

namespace {

// Body offsets.
const uint32_t kOffWaveStart = 548;  // the wave viewer's part: 548 to 827
const uint32_t kOffWaveEnd = 828;
// Offsets count from the end of the header, so the MIDI input name at 36 lies at byte 44 of the
// file. The 256 bytes from 36 to 292 are 64 slots of four bytes.
const uint32_t kOffMidiIn = 36, kOffMidiOut = 292, kOffWaveRect = 552, kOffAudioKind = 568,
               kOffAudioIn = 572, kOffNavigator = 828, kOffLastFolder = 832,
               kOffSettingFolder = 9024, kOffRecent = 17216;

WCHAR settingsPath[kPathUnits];
WCHAR documentsFolder[kPathUnits];

void setDefaults() {
    // Zero is the default of everything not set below: empty texts, rectangles of zeros.
    memset(&userSettings, 0, sizeof userSettings);
    userSettings.defaultPlacement = 1;
    for (int32_t& v : userSettings.viewOption) v = 1;
    userSettings.waveDefaultPlacement = 1;
    userSettings.audioDriverKind = -1;
    userSettings.navigatorAtStart = 1;
}

// Copies at most `capacity` - 1 units and terminates.
void copyText(WCHAR* dst, int capacity, LPCWSTR src) {
    int i = 0;
    // A null source copies nothing, and the second loop then clears the whole buffer. With
    // capacity 4, "abcdef" becomes "abc" and a zero.
    for (; src && i < capacity - 1 && src[i]; ++i) dst[i] = src[i];
    for (; i < capacity; ++i) dst[i] = 0;
}

// Texts are one unit per 32-bit slot; an unterminated field ends at its size.
void unpackText(const uint8_t* body, uint32_t offset, int slots, WCHAR* out, int capacity) {
    int n = 0;
    // Names are read with one unit more capacity than slots, so a completely filled field survives
    // whole. Paths have equal counts, so their last slot is never used.
    for (; n < slots && n < capacity - 1; ++n) {
        WCHAR c = (WCHAR)le32(body + offset + 4u * (uint32_t)n);
        if (!c) break;
        out[n] = c;
    }
    for (; n < capacity; ++n) out[n] = 0;
}

void packText(uint8_t* body, uint32_t offset, int slots, const WCHAR* text) {
    for (int n = 0; n < slots; ++n) putLe32(body + offset + 4u * (uint32_t)n, 0);
    // The count is tested before the text is read. A text that fills every slot is stored without
    // a terminator, which unpackText accepts.
    for (int n = 0; n < slots && text[n]; ++n) putLe32(body + offset + 4u * (uint32_t)n, text[n]);
}

int32_t readInt(const uint8_t* body, uint32_t offset) { return (int32_t)le32(body + offset); }
void writeInt(uint8_t* body, uint32_t offset, int32_t v) { putLe32(body + offset, (uint32_t)v); }

// Only -1, 0 and 1 name a driver kind; anything else is no choice.
int32_t driverKind(int32_t v) { return v >= -1 && v <= 1 ? v : -1; }

// Does no length check of its own; the caller must have made sure that the whole body is there.
// Offsets must stay in step with pack.
void unpack(const uint8_t* body) {
    userSettings.defaultPlacement = readInt(body, 0);
    for (int i = 0; i < 4; ++i) userSettings.windowRect[i] = readInt(body, 4 + 4u * i);
    for (int i = 0; i < 4; ++i) userSettings.viewOption[i] = readInt(body, 20 + 4u * i);
    unpackText(body, kOffMidiIn, kUserNameUnits, userSettings.midiInName, kUserNameUnits + 1);
    unpackText(body, kOffMidiOut, kUserNameUnits, userSettings.midiOutName, kUserNameUnits + 1);
    userSettings.waveDefaultPlacement = readInt(body, kOffWaveStart);
    for (int i = 0; i < 4; ++i) userSettings.waveRect[i] = readInt(body, kOffWaveRect + 4u * i);
    userSettings.audioDriverKind = driverKind(readInt(body, kOffAudioKind));
    unpackText(body, kOffAudioIn, kUserNameUnits, userSettings.audioInName, kUserNameUnits + 1);
    userSettings.navigatorAtStart = readInt(body, kOffNavigator);
    unpackText(body, kOffLastFolder, kPathUnits, userSettings.lastFolder, kPathUnits);
    unpackText(body, kOffSettingFolder, kPathUnits, userSettings.settingFolder, kPathUnits);
    for (int r = 0; r < kRecentFiles; ++r)
        unpackText(body, kOffRecent + (uint32_t)r * kPathUnits * 4, kPathUnits,
                   userSettings.recentFiles[r], kPathUnits);
}

void pack(uint8_t* body) {
    // Bytes that no field covers are written as zero.
    memset(body, 0, kUserBodyBytes);
    writeInt(body, 0, userSettings.defaultPlacement);
    for (int i = 0; i < 4; ++i) writeInt(body, 4 + 4u * i, userSettings.windowRect[i]);
    for (int i = 0; i < 4; ++i) writeInt(body, 20 + 4u * i, userSettings.viewOption[i]);
    packText(body, kOffMidiIn, kUserNameUnits, userSettings.midiInName);
    packText(body, kOffMidiOut, kUserNameUnits, userSettings.midiOutName);
    writeInt(body, kOffWaveStart, userSettings.waveDefaultPlacement);
    for (int i = 0; i < 4; ++i) writeInt(body, kOffWaveRect + 4u * i, userSettings.waveRect[i]);
    writeInt(body, kOffAudioKind, userSettings.audioDriverKind);
    packText(body, kOffAudioIn, kUserNameUnits, userSettings.audioInName);
    writeInt(body, kOffNavigator, userSettings.navigatorAtStart);
    packText(body, kOffLastFolder, kPathUnits, userSettings.lastFolder);
    packText(body, kOffSettingFolder, kPathUnits, userSettings.settingFolder);
    for (int r = 0; r < kRecentFiles; ++r)
        packText(body, kOffRecent + (uint32_t)r * kPathUnits * 4, kPathUnits,
                 userSettings.recentFiles[r]);
}

void header(uint8_t* h) {
    memcpy(h, "user", 4);
    putLe32(h + 4, 4);
}

// Empties the global baseFolder for as long as the object lives, because the settings path is
// already complete. Code that needs the base folder must run outside that scope.
struct BaseFolderAside {
    WCHAR saved[kPathUnits];
    BaseFolderAside() {
        wcscpy(saved, baseFolder);
        baseFolder[0] = 0;
    }
    ~BaseFolderAside() { wcscpy(baseFolder, saved); }
};

// A damaged file is kept beside its replacement, so that what it held (the wave
// viewer's part too) can still be recovered by hand.
void keepDamaged(LPCWSTR path, const uint8_t* data, uint32_t size) {
    WCHAR aside[kPathUnits];
    // A negative result means the longer name did not fit; the empty name then skips the copy.
    if (swprintf(aside, kPathUnits, TEXT("%ls.damaged"), path) < 0) aside[0] = 0;
    bool kept = false;
    if (aside[0]) {
        BaseFolderAside base;
        // Mode "wb" replaces an earlier .damaged file, so only the latest one is kept.
        rukNode* node = rukNodeOpenFile(TEXT("wb"), aside);
        kept = node && fwrite(data, 1, size, rukNodeFile(node)->stream) == size;
        if (node) rukNodeCloseFile(node);
    }
    // One UTF-16 unit takes at most three bytes in UTF-8, and a surrogate pair takes four for its
    // two units.
    char shown[kPathUnits * 3 + 1];
    int n = 0;
    rukWideToUtf8(path, shown, &n);
    if (kept)
        fprintf(stderr,
                "user settings: %s is damaged; the defaults replace it, the old file is "
                "kept as %s.damaged\n",
                shown, shown);
    else
        fprintf(stderr,
                "user settings: %s is damaged and could not be kept; the defaults replace it\n",
                shown);
}

// Writes whatever userSettings holds, so setDefaults must have run before.
void writeDefaults(LPCWSTR path) {
    uint8_t* file = (uint8_t*)memCalloc(kUserFileBytes, "user");
    if (!file) return;
    header(file);
    pack(file + 8);
    BaseFolderAside aside;
    if (rukNode* node = rukNodeOpenFile(TEXT("wb"), path)) {
        fwrite(file, 1, kUserFileBytes, rukNodeFile(node)->stream);
        rukNodeCloseFile(node);
    }
    memFree(file);
}

void applyViewOptions() {
    // Clearing first lets an option that is off drop its bit. Options 1, 0, 1, 1 set bits 0, 2 and
    // 3, which is 0x0D; other flags stay as they are.
    appFlags &= ~(uint32_t)kAppViewOptions;
    for (int i = 0; i < 4; ++i)
        if (userSettings.viewOption[i]) appFlags |= 1u << i;
}

}  // namespace

// Also creates the two folders, one level per call because _wmkdir makes only the last one; a
// folder that exists already is no error here. Returns an empty text when the system gives no
// folder, which callers test with path[0]. The buffer is shared and rewritten by each call.
LPCWSTR userSettingsPath() {
    settingsPath[0] = 0;
    WCHAR base[MAX_PATH];
    if (SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, 0, base) != S_OK)
        return settingsPath;
    WCHAR folder[kPathUnits];
    swprintf(folder, kPathUnits, TEXT("%ls\\Velmora"), base);
    _wmkdir(folder);
    swprintf(folder, kPathUnits, TEXT("%ls\\Velmora\\ORVA SYNTHESIZER TIMBRELUX"), base);
    _wmkdir(folder);
    swprintf(settingsPath, kPathUnits, TEXT("%ls\\Velmora\\ORVA SYNTHESIZER TIMBRELUX\\%ls"), base,
             TEXT("user"));
    return settingsPath;
}

// Returns 0 for a rejected file and leaves the settings and flags untouched. A file longer than
// needed is accepted.
int userSettingsRead(const uint8_t* data, uint32_t size) {
    // A file shorter than its body is as good as a missing one.
    if (!data || size < kUserFileBytes || memcmp(data, "user", 4) != 0 || le32(data + 4) != 4)
        return 0;
    setDefaults();
    unpack(data + 8);
    applyViewOptions();
    return 1;
}

int userSettingsLoad() {
    LPCWSTR path = userSettingsPath();
    bool valid = false;
    rukNode* node = nullptr;
    {
        BaseFolderAside aside;
        node = path[0] ? rukNodeOpenFile(TEXT("r+"), path) : nullptr;
    }
    if (rukFile* f = rukNodeFile(node)) {
        valid = userSettingsRead(f->data, f->size) == 1;
        // The copy is made while the node is still open, since the bytes come from it, and before
        // writeDefaults truncates the file.
        if (!valid) keepDamaged(path, f->data, f->size);
    }
    if (node) rukNodeCloseFile(node);
    if (valid) return 0;
    setDefaults();
    applyViewOptions();
    if (path[0]) writeDefaults(path);
    return 0;
}

namespace {

// Both programs keep one settings file and each writes only its own part of it: the editor
// the header and everything but the wave viewer's bytes, the viewer those bytes alone.
void savePart(bool editor) {
    uint8_t* body = (uint8_t*)memCalloc(kUserBodyBytes, "user");
    if (!body) return;
    pack(body);
    LPCWSTR path = userSettingsPath();
    BaseFolderAside aside;
    // Mode "r+" keeps the bytes that are not written here, where "wb" would wipe the other
    // program's part. If the file cannot be opened, nothing is saved.
    rukNode* node = path[0] ? rukNodeOpenFile(TEXT("r+"), path) : nullptr;
    if (rukFile* f = rukNodeFile(node)) {
        if (editor) {
            uint8_t h[8];
            header(h);
            rukFileSeek(f, 0);
            fwrite(h, 1, 8, f->stream);
            fwrite(body, 1, kOffWaveStart, f->stream);
            // Skips the viewer's part: the editor writes file bytes 0 to 555 and goes on at 836,
            // while the viewer writes the 280 bytes between.
            rukFileSeek(f, 8 + (long)kOffWaveEnd);
            fwrite(body + kOffWaveEnd, 1, kUserBodyBytes - kOffWaveEnd, f->stream);
        } else {
            rukFileSeek(f, 8 + (long)kOffWaveStart);
            fwrite(body + kOffWaveStart, 1, kOffWaveEnd - kOffWaveStart, f->stream);
        }
        rukNodeCloseFile(node);
    }
    memFree(body);
}

}  // namespace

void userSettingsSave() {
    // The flags hold the current state of the options, so the record must be brought up to date
    // before it is packed.
    for (int i = 0; i < 4; ++i) userSettings.viewOption[i] = (appFlags >> i) & 1;
    savePart(true);
}

void userSettingsSaveWavePart() { savePart(false); }

// A null name clears the setting, and a name that is too long is cut.
void userSetMidiInName(LPCWSTR name) {
    copyText(userSettings.midiInName, kUserNameUnits + 1, name);
}
void userSetMidiOutName(LPCWSTR name) {
    copyText(userSettings.midiOutName, kUserNameUnits + 1, name);
}
void userSetAudioInName(LPCWSTR name) {
    copyText(userSettings.audioInName, kUserNameUnits + 1, name);
}

void appAddRecentFile(LPCWSTR path) {
    if (!path) return;
    WCHAR entry[kPathUnits];
    // Works on a copy because the path may point into the list being shifted. Cutting it to the
    // stored length also lets a long path match its earlier entry.
    copyText(entry, kPathUnits, path);
    int found = kRecentFiles - 1;  // the last one falls off when the path is new
    for (int i = 0; i < kRecentFiles; ++i) {
        if (wcscmp(userSettings.recentFiles[i], entry) == 0) {
            found = i;
            break;
        }
    }
    // Runs from the back so that each entry is moved before it is overwritten. Adding C to A, B,
    // C, D finds index 2 and gives C, A, B, D.
    for (int i = found; i > 0; --i)
        wcscpy(userSettings.recentFiles[i], userSettings.recentFiles[i - 1]);
    wcscpy(userSettings.recentFiles[0], entry);
}

void appRemoveRecentFile(int index) {
    if (index < 0 || index >= kRecentFiles) return;
    // Closes the gap from the front and blanks the last entry, so A, B, C without index 1 becomes
    // A, C. An index out of range changes nothing.
    for (int i = index; i + 1 < kRecentFiles; ++i)
        wcscpy(userSettings.recentFiles[i], userSettings.recentFiles[i + 1]);
    userSettings.recentFiles[kRecentFiles - 1][0] = 0;
}

// The path ends in a backslash, ready for a file name, or is empty when the folder is not found.
// The next call rewrites the same buffer.
LPCWSTR appDocumentsFolder() {
    WCHAR base[MAX_PATH];
    documentsFolder[0] = 0;
    if (SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, 0, base) == S_OK)
        swprintf(documentsFolder, kPathUnits, TEXT("%ls\\"), base);
    return documentsFolder;
}
