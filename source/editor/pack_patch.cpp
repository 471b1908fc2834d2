// The patch images of the resource pack: the default patch and the 64 presets.
#include "pack_patch.h"

#include <app_state.h>
#include <link_manager.h>

#include <string.h>

namespace {

// The built-in patch used while the pack has no patch entries: one tone on, every
// section switched on, the effects off.
void fixturePatch(ParamImage* image, int entry) {
    memset(image, 0, sizeof *image);
    int32_t* c = image->cells;
    c[kCellPatchLevel] = 100;
    c[kCellPatchTempo] = 120;
    c[9] = 2;
    c[8] = 2;
    const char* name = entry == 397 ? "INIT PATCH  " : "PRESET      ";
    for (int i = 0; i < 12; ++i) c[kCellName + i] = static_cast<unsigned char>(name[i]);
    if (entry != 397) {
        c[kCellName + 7] = '0' + (entry - 397) / 10;
        c[kCellName + 8] = '0' + (entry - 397) % 10;
    }
    for (int t = 0; t < 3; ++t) {
        int32_t* T = c + toneBase(t);
        T[23] = 127;  // cutoff
        T[kToneAmp] = 100;
    }
    c[toneBase(0) + kToneSw] = 1;
    c[toneBase(0) + kToneSelect] = 1;
    for (int t = 0; t < 3; ++t) {
        c[kCellLfoSw + t] = 1;
        c[kCellFilterSw + t] = 1;
        c[kCellAmpSw + t] = 1;
    }
    c[kCellArpCommon + 6] = 16;
    resetEffectControls(image);
}

}  // namespace

int linkPackPatch(int entry, ParamImage* image) {
    const uint8_t* data = static_cast<const uint8_t*>(appGetPackEntry(entry));
    const uint32_t size = data ? appGetPackEntrySize(entry) : 0;
    // A patch entry is a patch file (an 8-byte header, then the image); a preset may
    // also be the bare image.
    uint32_t offset = 8;
    if (size < 8 + sizeof(ParamImage)) offset = entry != 397 && size == sizeof(ParamImage) ? 0 : 1;
    if (!data || offset == 1) {
        fixturePatch(image, entry);
        return 0;
    }
    memcpy(image, data + offset, sizeof *image);
    if (appHostBigEndian) {
        for (int32_t& w : image->cells) {
            const uint32_t v = static_cast<uint32_t>(w);
            w = static_cast<int32_t>((v >> 24) | ((v >> 8) & 0xFF00) | ((v << 8) & 0xFF0000) |
                                     (v << 24));
        }
    }
    return 1;
}
