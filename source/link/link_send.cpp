/*
 * Turns editor changes into messages for the current output port. A single change enters at
 * sendParameter, which handles ids that stand for whole actions, converts the value and hands it
 * to the port; tone sections and arpeggio blocks are built as complete messages and appended to
 * the port's batch, which goes out at a flush. Section switches and tone copies work from the
 * shared current and default images. A missing port or a failed port call raises linkSendFailed,
 * which nothing here lowers, so one check after a series of sends covers them.
 */
#include "link_send.h"

#include "address_map.h"

#include "sysex.h"

#include <initializer_list>

CtavDeviceI* currentMidiOut = nullptr;
int linkSendFailed = 0;

namespace {

constexpr int32_t kIdDelaySyncTime = 368;

// Entry 24 belongs to pitch 0, so the 49 entries cover -24 to 24.
constexpr uint8_t kPitchCurve[49] = {0,   2,   5,   8,   10,  13,  16,  18,  21,  23, 25, 28,  31,
                                     34,  37,  40,  42,  45,  48,  50,  53,  55,  57, 60, 64,  68,
                                     71,  73,  75,  78,  80,  83,  86,  88,  91,  94, 97, 100, 103,
                                     105, 107, 110, 112, 115, 118, 120, 123, 126, 127};
// Entry 50 belongs to detune 0, so the 101 entries cover -50 to 50.
constexpr uint8_t kDetuneCurve[101] = {
    0,   3,   4,   5,   6,   7,   9,   10,  11,  12,  13,  15,  16,  17,  18,  19,  21,
    22,  23,  24,  25,  27,  28,  29,  30,  31,  33,  34,  35,  36,  37,  39,  40,  41,
    42,  43,  45,  46,  47,  48,  49,  51,  52,  53,  54,  56,  57,  59,  60,  62,  64,
    66,  68,  69,  71,  72,  74,  75,  76,  77,  79,  80,  81,  82,  83,  85,  86,  87,
    88,  89,  91,  92,  93,  94,  95,  97,  98,  99,  100, 101, 103, 104, 105, 106, 107,
    109, 110, 111, 112, 113, 115, 116, 117, 118, 119, 121, 122, 123, 124, 125, 127};
constexpr uint8_t kRateSyncCurve[20] = {3,  9,  15, 21, 27, 33,  39,  46,  53,  60,
                                        67, 74, 81, 88, 95, 101, 107, 113, 119, 125};

template <int N>
int32_t curve(const uint8_t (&table)[N], int32_t index) {
    // An index beyond either end takes the end entry, so callers may pass unchecked values.
    if (index < 0) index = 0;
    if (index >= N) index = N - 1;
    return table[index];
}

// Picks the parameters that sendOne passes to sendPacketCtrlDT together with the channel; the
// others go through sendPacketDT. It is asked after conversion, so it must list the ids and
// categories as they are sent.
bool isController(int32_t category, int32_t id) {
    if (category == 40) return id >= 135 && id <= 137;
    if (category == 106) return id == 241;
    if (category >= 107 && category <= 113) {
        switch (id) {
        case 265:
        case 266:
        case 267:
        case 268:
        case 271:
        case 274:
        case 277:
        case 282:
        case 283:
        case 291:
        case 294:
        case 296:
        case 297:
        case 298: return true;
        default: return false;
        }
    }
    return false;
}

// The system values start at id 135, so id 147 sits at index 12. It is read at each send, so a
// change applies from the next message on.
int32_t channel() { return paramSystemValues[147 - 135]; }

void fail() { linkSendFailed = 1; }

// Converts the value (and the id and category where the instrument names them so).
void convert(int32_t& value, int32_t& category, int32_t& id) {
    // An id handled in this switch returns at once; one that is neither here nor an assigned
    // effect control passes through unchanged.
    switch (id) {
    case 243:
    case 275: value += 64; return;
    // These ids belong to the common block, so the category is replaced whatever the caller gave.
    case 254:
    case 255: category = 106; return;
    case 265: value = sendPitchCurve(value); return;
    case 266: value = sendDetuneCurve(value); return;
    case 271:
    case 282:
    case 299:
    case 304:
    case 305:
    case 306:
    case 307: value = value == -63 ? 1 : value + 64; return;
    // The same offset of 64, except that -63 drops to 0: -62 goes out as 2, and 1 is never sent.
    case 276:
    case 284:
    case 289:
    case 296:
    case 297:
    case 298: value = value == -63 ? 0 : value + 64; return;
    case 293: value = sendRateSyncCurve(value); return;
    case 367:
    case 368:
    case 369:
    case 370: value += effectValueBias(id); return;
    default: break;
    }
    // An assigned control goes out as the device parameter it stands for.
    for (const EffectControls& g : kEffectControls)
        for (int k = 0; k < 4; ++k)
            if (g.firstAssignment + k == id) {
                // The id must change before the bias is added, as the bias is looked up for the
                // device parameter and not for the assignment.
                id = g.raw[k];
                value += effectValueBias(id);
                return;
            }
}

void sendOne(int32_t value, int32_t category, int32_t id) {
    const int ok = isController(category, id)
                       ? currentMidiOut->sendPacketCtrlDT(id, category, value, channel())
                       : currentMidiOut->sendPacketDT(id, category, value);
    if (!ok) fail();
}

void flushOrFail() {
    if (!currentMidiOut || !currentMidiOut->flushSendBatch()) fail();
}

}  // namespace

int32_t sendPitchCurve(int32_t pitch) { return curve(kPitchCurve, pitch + 24); }
int32_t sendDetuneCurve(int32_t detune) { return curve(kDetuneCurve, detune + 50); }
int32_t sendRateSyncCurve(int32_t rate) { return curve(kRateSyncCurve, rate); }

// Ids that stand for an action are handled first, then the value is converted, and last a category
// for a group of tones is spread over its members. Values arrive in the editor's scale; passing
// one that is already converted would shift it twice.
void sendParameter(int32_t value, int32_t category, int32_t id) {
    if (!currentMidiOut) {
        fail();
        return;
    }
    // These ids are dropped without raising the failure flag.
    if (id >= 1 && id <= 39) return;
    // Six ids, one for each ordered pair of different tones: 547 is entry 3 and copies tone 2 onto
    // tone 3.
    if (id >= 544 && id <= 549) {
        static constexpr int kCopies[6][2] = {{1, 2}, {1, 3}, {2, 1}, {2, 3}, {3, 1}, {3, 2}};
        toneCopy(kCopies[id - 544][0], kCopies[id - 544][1], 1);
        return;
    }
    // Three sections of three tones each: 555 gives 5 / 3 = 1, the filter, and 5 % 3 + 1 = tone 3.
    if (id >= 550 && id <= 558) {
        static constexpr int kSections[3] = {kSectionLfo, kSectionFilter, kSectionAmp};
        sendToneSwitch(kSections[(id - 550) / 3], (id - 550) % 3 + 1, value != 0);
        return;
    }
    // A nonzero value turns the tone's three sections off and zero turns them on from the current
    // image, whatever their own switches say. There is no return: the call goes on to send common
    // id 253 with the inverse of the effects cell, and so the switches must read value before it
    // is overwritten.
    if (id >= 559 && id <= 561) {
        const int tone = id - 559 + 1;
        sendToneSwitch(kSectionLfo, tone, value == 0);
        sendToneSwitch(kSectionFilter, tone, value == 0);
        sendToneSwitch(kSectionAmp, tone, value == 0);
        category = 106;
        id = 253;
        value = paramImageCurrent.cells[kCellEffectsSw] == 0 ? 1 : 0;
    }
    // Runs once, ahead of the loop over tones; inside it, offsets would pile up from tone to tone.
    // It may also move the id to category 106, which then skips the spread.
    convert(value, category, id);
    if (category >= 110 && category <= 113) {
        // Rows follow categories 110 to 113, and 0 fills the unused places: 112 reaches 108 and
        // 109.
        static constexpr int kTones[4][3] = {
            {107, 108, 0}, {107, 109, 0}, {108, 109, 0}, {107, 108, 109}};
        for (int t : kTones[category - 110])
            if (t) sendOne(value, t, id);
        return;
    }
    sendOne(value, category, id);
}

void sendNote(int32_t kind, int32_t note, int32_t velocity) {
    if (!currentMidiOut || !currentMidiOut->sendNoteMessage(kind, note, velocity, channel()))
        fail();
}

void sendAllNotesOff() {
    if (!currentMidiOut || !currentMidiOut->sendAllNotesOff(channel())) fail();
}

// Only appends; the caller flushes, which lets several sections share a batch. An unknown section
// leaves n at 0 and counts as a failure.
void sendToneSection(int section, const ParamImage* image, int tone, int useDefault) {
    if (!currentMidiOut) {
        fail();
        return;
    }
    uint8_t m[kSysExArea];
    int n = 0;
    switch (section) {
    case kSectionLfo: n = sysexBuildToneLfo(m, image, tone, useDefault); break;
    case kSectionOsc: n = sysexBuildToneOsc(m, image, tone); break;
    case kSectionFilter: n = sysexBuildToneFilter(m, image, tone, useDefault); break;
    case kSectionAmp: n = sysexBuildToneAmp(m, image, tone, useDefault); break;
    case kSectionModLfo: n = sysexBuildToneModLfo(m, image, tone); break;
    default: break;
    }
    if (n == 0 || !currentMidiOut->appendSendBatch(m, n)) fail();
}

// Off is done by sending the default image's section, so the current image keeps its settings and
// switching on can send them again. Each call ends with a flush.
void sendToneSwitch(int section, int tone, int on) {
    if (on)
        sendToneSection(section, &paramImageCurrent, tone, 0);
    else
        sendToneSection(section, &paramImageDefault, tone, 1);
    flushOrFail();
}

void sendEffectSettings(int effect, const ParamImage* image) {
    if (effect < kEffectDistortion || effect > kEffectReverb) return;
    const EffectControls& g = kEffectControls[effect];
    // Relies on Effect and AddressBlockKind listing the effects in the same order: delay is 2, and
    // 3 + 2 is its block.
    const AddressBlock* block = &kAddressMap[kBlockDistortion + effect];
    const int32_t category = block->category;
    const int t = effectType(image, g.typeCell);
    // Each type owns four cells in a row, so type 2 starts 8 cells after the base.
    const int32_t* cell = image->cells + g.base + 4 * t;  // control 1, 2, 3, level
    // The type goes first, under the block's first id; type 0 is then followed by the level alone.
    sendParameter(t, category, block->firstId);
    if (t != 0) {
        switch (effect) {
        case kEffectFlanger:
            sendParameter(cell[0], category, g.firstAssignment);
            sendParameter(cell[1], category, g.firstAssignment + 1);
            // Only types 1 and 2 of the flanger send a third control.
            if (t == 1 || t == 2) sendParameter(cell[2], category, g.firstAssignment + 2);
            break;
        case kEffectDelay:
            // The delay's controls go out as its own parameters, the synchronised time
            // among them.
            sendParameter(cell[0], category, g.raw[0]);
            // The synchronised time has its own cell for each type, outside the group of four.
            sendParameter(image->cells[kCellDelaySync + t], category, kIdDelaySyncTime);
            sendParameter(cell[1], category, g.raw[1]);
            sendParameter(cell[2], category, g.raw[2]);
            break;
        default:
            for (int k = 0; k < 3; ++k) sendParameter(cell[k], category, g.firstAssignment + k);
        }
    }
    // Type 0 sends a level of 0 in place of the stored one.
    sendParameter(t ? cell[3] : 0, category, g.firstAssignment + 3);
    flushOrFail();
}

// Sends a whole patch in the order common, tones, effects and, if asked for, arpeggio, with a
// flush after each part. The tone switches come last because the sections before them went out as
// if switched on.
void sendPatchImage(const ParamImage* image, int withArpeggio) {
    if (!currentMidiOut) {
        fail();
        return;
    }
    uint8_t m[kSysExArea];
    if (!currentMidiOut->appendSendBatch(m, sysexBuildPatchCommon(m, image))) fail();
    flushOrFail();
    for (int tone = 1; tone <= 3; ++tone) {
        sendToneSection(kSectionLfo, image, tone, 0);
        sendToneSection(kSectionOsc, image, tone, 0);
        sendToneSection(kSectionFilter, image, tone, 0);
        sendToneSection(kSectionAmp, image, tone, 0);
        sendToneSection(kSectionModLfo, image, tone, 0);
        flushOrFail();
    }
    for (int e = kEffectDistortion; e <= kEffectReverb; ++e) sendEffectSettings(e, image);
    if (withArpeggio) {
        if (!currentMidiOut->appendSendBatch(m, sysexBuildArpCommon(m, image))) fail();
        flushOrFail();
        for (int p = 0; p < 16; ++p) {
            if (!currentMidiOut->appendSendBatch(m, sysexBuildArpPattern(m, image, p))) fail();
            flushOrFail();
        }
    }
    // The switch states come from the current image even when another image was passed in, and a
    // section that is on is sent again from the current image. Callers therefore need the current
    // image up to date before this point.
    const int32_t* cur = paramImageCurrent.cells;
    for (int t = 0; t < 3; ++t) {
        const int tone = t + 1;
        // A set cell here overrides the tone's own three switches and turns its sections off.
        if (cur[kCellOscSolo + t]) {
            sendToneSwitch(kSectionLfo, tone, 0);
            sendToneSwitch(kSectionFilter, tone, 0);
            sendToneSwitch(kSectionAmp, tone, 0);
        } else {
            sendToneSwitch(kSectionLfo, tone, cur[kCellLfoSw + t]);
            sendToneSwitch(kSectionFilter, tone, cur[kCellFilterSw + t]);
            sendToneSwitch(kSectionAmp, tone, cur[kCellAmpSw + t]);
        }
    }
    flushOrFail();
}

// Tones outside 1 to 3 are ignored without raising the failure flag. With send at 0 only the
// current image changes.
void toneCopy(int from, int to, int send) {
    if (from < 1 || from > 3 || to < 1 || to > 3) return;
    int32_t* c = paramImageCurrent.cells;
    for (int i = 0; i < kToneCells; ++i) c[toneBase(to - 1) + i] = c[toneBase(from - 1) + i];
    // The copy brings the source's switch and selection along, so these are settled afterwards.
    // Clearing must come before the target is selected, or it would undo it.
    for (int t = 0; t < 3; ++t) c[toneBase(t) + kToneSelect] = 0;
    c[toneBase(to - 1) + kToneSw] = 1;
    c[toneBase(to - 1) + kToneSelect] = 1;
    if (!send) return;
    for (int s : {kSectionLfo, kSectionOsc, kSectionFilter, kSectionAmp, kSectionModLfo})
        sendToneSection(s, &paramImageCurrent, to, 0);
    flushOrFail();
    // The selection may have changed on any tone, so switch and selection go out for all three:
    // ids 246 and 247 for tone 1, up to 250 and 251 for tone 3.
    for (int t = 0; t < 3; ++t) {
        sendParameter(c[toneBase(t) + kToneSw], kCatCommon, 246 + 2 * t);
        sendParameter(c[toneBase(t) + kToneSelect], kCatCommon, 247 + 2 * t);
    }
}

// The request waits in the queue until flushRequests is called.
void sendFixedCommand(int32_t idOrDestination, int32_t commandOrCategory) {
    if (!currentMidiOut || !currentMidiOut->sendPacketRQ(idOrDestination, commandOrCategory))
        fail();
}

void flushParameterSends() { flushOrFail(); }

void flushRequests() {
    if (!currentMidiOut || !currentMidiOut->flushRequestQueue()) fail();
}

void sendIdentityRequest() {
    // Goes straight to the port as a ready-made message, without the request queue or the batch.
    const SysExEntry& e = RequestTable[kIdentityRequestEntry];
    if (!currentMidiOut || !currentMidiOut->sendSysEx(e.bytes, e.length)) fail();
}

void setSendDelayFast() {
    if (!currentMidiOut) {
        fail();
        return;
    }
    // Writes the port's pause directly; setSendDelayNormal leaves the value to the port's
    // setPause.
    currentMidiOut->pause = kPauseFastMs;
}

void setSendDelayNormal() {
    if (!currentMidiOut || !currentMidiOut->setPause()) fail();
}
