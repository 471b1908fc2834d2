// mkseeds <pack.bin> <folder>
//
// Writes real inputs for the fuzz targets, each kind in a folder of its own, with the
// system's own writers: patch/ (the pack's default patch and the patch file written
// from it), settings/ (the defaults file and one with names, folders and recent files),
// receive/ (a whole dump as the instrument sends it and its short answers) and
// registry/ (the installation folder value: its type byte, then its data) and alist/
// (action-list files: an empty one, one with groups, folded changes, a comment and a
// note log).
#include "alist_file.h"
#include "link_glue.h"
#include "link_manager.h"
#include "mem.h"
#include "patch_file.h"
#include "ruk_file.h"
#include "sysex.h"
#include "user_settings.h"

#include "kz_ids.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Ends the whole program, so callers need no error path after it. Seeds written before the failure
// stay on disk.
[[noreturn]] void fail(const std::string& what) {
    fprintf(stderr, "mkseeds: %s\n", what.c_str());
    exit(1);
}

Bytes readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) fail("cannot read " + path.string());
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const fs::path& path, const Bytes& b) {
    std::ofstream out(path, std::ios::binary);
    out.write((const char*)b.data(), (std::streamsize)b.size());
    // Also catches a file that did not open, since writing to an unopened stream sets its error
    // state. Empty input is valid and makes an empty file.
    if (!out) fail("cannot write " + path.string());
}

// Makes the pack the only node of rukFileNodes and sets a local link manager before looking up the
// default patch. The entry is saved byte for byte, then read into an image and written again, so
// the second seed comes from the system's own writer.
void patchSeeds(Bytes& pack, const fs::path& out) {
    if (!packIsValid(pack.data(), (uint32_t)pack.size())) fail("the pack is damaged");
    rukFile file{};
    file.data = pack.data();
    file.size = (uint32_t)pack.size();
    // The node and the file it points to live on this stack frame, and the data belongs to the
    // caller's vector.
    rukNode node{nullptr, nullptr, kRukNodeFile, &file};
    rukFileNodes = {nullptr, nullptr};
    rukListAddTail(&node, &rukFileNodes);
    CLinkManager manager;
    appLinkManager = &manager;
    const uint8_t* entry = (const uint8_t*)appGetPackEntry(kPackDefaultPatch);
    const uint32_t size = appGetPackEntrySize(kPackDefaultPatch);
    if (!entry) fail("the pack has no default patch");
    writeFile(out / "default.k3e", Bytes(entry, entry + size));
    ParamImage image;
    if (settingFileRead(&image, entry, size) != 0) fail("the default patch does not read");
    const fs::path written = out / "written.k3e";
    FILE* f = fopen(written.c_str(), "wb");
    if (!f) fail("cannot write " + written.string());
    settingFileWrite(&image, f);
    fclose(f);
    // Both globals point at locals and must be cleared before returning. settingsSeeds later hands
    // whatever is left in this list to rukNodeFree, which must not receive a stack node.
    rukFileNodes = {nullptr, nullptr};
    appLinkManager = nullptr;
}

void settingsSeeds(const fs::path& out) {
    const fs::path home = out / "home";
    // Must come before the settings are loaded, so that the file is created under the scratch
    // folder and not in the user's own data folder.
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    userSettingsLoad();  // no file yet: writes the defaults
    const fs::path user = home / "Velmora" / "ORVA SYNTHESIZER TIMBRELUX" / "user";
    // Copied now because the save below goes to the same file; the second copy then holds the
    // changed settings.
    writeFile(out / "defaults", readFile(user));
    userSetMidiInName(TEXT("KZ-03 MIDI IN"));
    userSetMidiOutName(TEXT("KZ-03 MIDI OUT"));
    appAddRecentFile(TEXT("Z:\\home\\user\\patches\\lead.k3e"));
    appAddRecentFile(TEXT("Z:\\home\\user\\lists\\take 1.k3a"));
    userSettings.windowRect[0] = 40;
    userSettings.windowRect[2] = 1064;
    userSettingsSave();
    writeFile(out / "user", readFile(user));
    // The scratch tree sits inside the seed folder, so it is removed to leave just the two copies
    // as inputs.
    fs::remove_all(home);
    while (rukFileNodes.head) rukNodeFree((rukNode*)rukFileNodes.head, &rukFileNodes);
}

void receiveSeeds(const fs::path& out) {
    // The dump the editor asks for, as the instrument answers it.
    for (int e = 0; e < kDataRequestEntries; ++e) {
        const uint8_t* rq = RequestTable[e].bytes;
        // The length is split into 7-bit halves, high part first: bytes 1 and 0 give 128.
        const int size = (rq[13] << 7) | rq[14];
        Bytes data(size);
        // Values stay below 16, within the 7 bits a SysEx data byte may use. The pattern runs 0,
        // 7, 14, 5, 12 and so on, passing through all 16 values before it repeats.
        for (int i = 0; i < size; ++i) data[i] = (uint8_t)((i * 7) % 16);
        Bytes m(kDataSetOverhead + size);
        // The address is taken from the request itself, so each dump answers the table entry it
        // was built from.
        sysexBuildDataSet(m.data(), rq + 7, data.data(), size);
        writeFile(out / ("dump" + std::to_string(e)), m);
    }
    uint8_t one[32];
    const int n = sysexBuildParameter(one, 142, kCatSystem, 120);
    writeFile(out / "tempo", Bytes(one, one + n));
    // A universal SysEx identity reply: 0x06 0x02 marks the answer to an identity request, and
    // 0xF7 closes the message.
    writeFile(out / "identity", {0xF0, 0x7E, kzDeviceId, 0x06, 0x02, kzManufacturerId, 0x41, 0x02,
                                 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0xF7});
    const uint8_t answer[4] = {0x0F, 0x00, 0x06, 0x03};  // initialize done
    const uint8_t done = 0x01;
    Bytes reply(kDataSetOverhead + 1);
    sysexBuildDataSet(reply.data(), answer, &done, 1);
    writeFile(out / "initialized", reply);
    // Short channel messages without SysEx framing: a control change here, a note-on below.
    writeFile(out / "control", {0xB0, 0x4A, 0x40});
    writeFile(out / "note", {0x90, 0x3C, 0x64});
}

void registrySeeds(const fs::path& out) {
    const std::u16string folder = u"Z:\\opt\\kz03\\";
    Bytes b = {REG_SZ};
    // UTF-16 with the low byte first, so Z becomes 5A 00. The 12 characters, the two-byte
    // terminator and the type byte make 27 bytes.
    for (char16_t c : folder) b.push_back((uint8_t)c), b.push_back((uint8_t)(c >> 8));
    b.push_back(0), b.push_back(0);
    writeFile(out / "installdir", b);
}

// Takes over the document and frees it after writing, so the caller must not use it or anything in
// its tree afterwards.
void writeList(sAlist* doc, const fs::path& path) {
    rukFile file{};
    file.stream = fopen(path.c_str(), "wb");
    if (!file.stream || alistWriteFile(doc, &file) != 0) fail("cannot write " + path.string());
    fclose(file.stream);
    alistFree(doc);
}

void alistSeeds(const fs::path& out) {
    writeList(alistNew(), out / "empty.k3a");
    sAlist* doc = alistNew();
    if (!doc) fail("no memory");
    // Gives neighbouring cells different values, repeating after 128, so the saved image is not
    // uniform.
    for (int k = 0; k < kParamCells; ++k) doc->image.cells[k] = k % 128;
    // Each group holds a part, and the steps hang under that part. The returned pointers are kept
    // to attach further values, sub-entries and a comment below.
    AlistI* g = alistNewGroup(doc, kCatTone1, 247, nullptr, nullptr);
    AlistI* p = alistNewChild(g, kAlistPart, 247, nullptr, nullptr, kCatTone1, 0, -1);
    AlistI* sel = alistNewChild(p, kAlistStep, 247, nullptr, nullptr, kCatTone1, 1, 0);
    AlistI* wave = alistNewChild(p, kAlistStep, 263, nullptr, nullptr, kCatTone1, 6, 2);
    alistAppendValue(wave, 3);
    AlVal* v = alistNewestValue(sel);
    // Adds two sub-entries to the newest value of the first step, with 249 and 251 as their second
    // fields. The count goes up only once the slot is filled, so it never covers an empty one.
    for (int k = 0; k < 2; ++k) {
        v->sub[k] = (AItoge*)memCalloc(sizeof(AItoge), "AItoge");
        *v->sub[k] = {kCatTone1 + 1 + k, 249 + 2 * k, 1};
        v->subCount = k + 1;
    }
    const char16_t comment[] = u"first line\nsecond line";
    // The size includes the terminating zero: 22 characters and the terminator, 46 bytes in all.
    memcpy(wave->comment, comment, sizeof comment);
    g = alistNewGroup(doc, kCatDistortion, 309, nullptr, nullptr);
    p = alistNewChild(g, kAlistPart, 309, nullptr, nullptr, kCatDistortion, 0, -1);
    alistNewChild(p, kAlistStep, 309, nullptr, nullptr, kCatDistortion, 2, 0);
    alistNewChild(p, kAlistStep, 452, nullptr, nullptr, kCatDistortion, 40, -1);
    // Four notes, 250 apart from 0 to 750. The fourth field alternates 1, 2, 1, 2 while the fifth
    // runs 60, 60, 61, 61, so each pair shares one number.
    for (int k = 0; k < 4; ++k) {
        AlNote* n = (AlNote*)memCalloc(sizeof(AlNote), "AlNote");
        *n = {nullptr, nullptr, 250 * k, 1 + k % 2, 60 + k / 2, 100};
        rukListAddTail(n, &doc->notes);
    }
    doc->leadIn = 1500;
    writeList(doc, out / "session.k3a");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) fail("usage: mkseeds <pack.bin> <folder>");
    const fs::path out = argv[2];
    // Made up front because opening an output file does not create its parent folders. Folders
    // that already exist are accepted.
    for (const char* kind : {"patch", "settings", "receive", "registry", "alist"})
        fs::create_directories(out / kind);
    Bytes pack = readFile(argv[1]);
    patchSeeds(pack, out / "patch");
    settingsSeeds(out / "settings");
    receiveSeeds(out / "receive");
    registrySeeds(out / "registry");
    alistSeeds(out / "alist");
    // Written last, and fail exits before this point, so a run that stops early does not create
    // this empty file.
    writeFile(out / "written", {});
    return 0;
}
