// Received packets and the editor's own changes applied to the parameter images.
#include "link_glue.h"

#include "alist_screen.h"
#include "address_map.h"
#include "app_state.h"
#include "alist_play.h"
#include "app_connect.h"
#include "app_windows.h"
#include "os_system.h"
#include "patch_file.h"
#include "queues.h"

#include <stdio.h>

namespace {

// A step table stored as run lengths. The lengths of a table should add up to 128, one for each
// value a 7-bit controller can send.
template <int N>
struct Runs {
    int32_t first;
    uint8_t lengths[N];  // how many received values give first, first + 1, ...
};

// Adds up the runs until the value falls below the running end; that run's index, counted from
// first, is the result. Values outside 0 to 127 are clamped beforehand, and the last return covers
// a table whose lengths fall short of 128.
template <int N>
int32_t runLookup(const Runs<N>& r, int32_t v) {
    if (v < 0) v = 0;
    if (v > 127) v = 127;
    int32_t end = 0;
    for (int i = 0; i < N; ++i) {
        end += r.lengths[i];
        if (v < end) return r.first + i;
    }
    return r.first + N - 1;
}

// Gives -10 to 10. The eleventh run covers 61 to 67 and yields 0, so the controller's centre, 64,
// lands on zero with room on both sides.
constexpr Runs<21> kKeyFollowRuns = {
    -10, {7, 6, 6, 6, 6, 6, 6, 6, 6, 6, 7, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6}};
constexpr Runs<20> kRateSyncRuns = {0,
                                    {6, 6, 6, 6, 6, 6, 7, 7, 7, 7, 7, 7, 7, 7, 6, 6, 6, 6, 6, 6}};
// Gives 0 to 24. The wide run in the middle makes 56 to 71 all yield 12, while the two end steps
// are reached only by exactly 0 and 127.
constexpr Runs<25> kFlanger3Runs = {
    0, {1, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 16, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 1}};
constexpr Runs<16> kDelaySyncRuns = {0, {1, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 1}};

// Ids the apply path names beside the address map's blocks.
constexpr int32_t kFirstParamId = 135;  // the system block is the first
constexpr int32_t kIdDelaySync = 368;
constexpr int32_t kFirstWriteId = 469, kLastWriteId = 534;  // patch writes and destinations
constexpr int32_t kIdNoToneCopy = 543;                      // the tone copies 544-549 have no 543
constexpr int32_t kLastReceivedId = 549;  // the tone copies end what the instrument sends
constexpr int32_t kLastAppliedId = 561;   // the editor's own switch groups end its changes
// One past the last real kind, so an id outside the address map matches no case and falls to the
// default of the switch.
constexpr AddressBlockKind kNoBlock = static_cast<AddressBlockKind>(kAddressBlockCount);

uint64_t now() { return appSystem ? appSystem->getTime() : 0; }

int32_t prevCell(int cell) { return paramImagePrevious.cells[cell]; }

void printTypeCheck() { printf("gRecvEfTypeCheck = %d\n", gRecvEfTypeCheck); }

// What a packet or change leaves for the queue.
struct Report {
    // Starts as the incoming category, id and value. The apply functions then change whichever of
    // them should be reported differently, for instance when a value was converted or landed in
    // another cell.
    int32_t category;
    int32_t id;
    int32_t value;
    int32_t previous;
};

// Writes the current image and fills in the report's old and new value. The old one is read from
// the previous image, so it is only as recent as the last snapshot. Category and id are left to
// the caller.
void store(Report& r, int cell, int32_t value) {
    r.previous = prevCell(cell);
    paramImageCurrent.cells[cell] = value;
    r.value = value;
}

void completeBlock(uint32_t bit) {
    dumpBlocksReceived |= bit;
    // After a full request no bit is set here, so blocks are merely noted as received. Only blocks
    // asked for a second time clear a bit, and requestMissingData returns at once until the last
    // of those bits is gone.
    if (dumpBlocksRequested & bit) {
        dumpBlocksRequested &= ~bit;
        if (appFlags & kAppBulkTransfer) requestMissingData();
    }
}

void typeRule() {
    // Outside a bulk transfer, a received effect type raises the flag, which onDevicePacket passes
    // along with the packets that follow. During a transfer the flag is left as it is.
    if (!(appFlags & kAppBulkTransfer)) gRecvEfTypeCheck = 1;
    printTypeCheck();
}

// Turns 0 to 127 into -63 to 63 with 64 as zero. Both 0 and 1 give -63, which keeps the range
// symmetric.
int bipolarIn(int32_t v) { return v == 0 || v == 1 ? -63 : v - 64; }

// Cell of the patch common id (225-261), -1 for none.
int commonCell(int32_t id) {
    if (id >= 225 && id <= 236) return kCellName + (id - 225);
    if (id == 237) return kCellPatchLevel;
    if (id >= 238 && id <= 243) return 2 + (id - 238);
    if (id == 244) return 9;
    if (id == 245) return 8;
    if (id >= 246 && id <= 251) {
        // The six ids are pairs for three tones, switch first and then select: 249 is 3 past 246,
        // so it is tone index 1 and, being odd, its select cell.
        const int t = (id - 246) / 2;
        return toneBase(t) + ((id - 246) % 2 == 0 ? kToneSw : kToneSelect);
    }
    if (id == 252) return 10;
    if (id == 253) return kCellEffectsSw;
    if (id == 254) return kCellTempoSync;
    if (id == 255) return kCellLowBoost;
    if (id == 256) return 11;
    if (id == 257) return 12;
    if (id >= 258 && id <= 261) return kCellEffects + (id - 258);
    return -1;
}

// Applies one effect id; false when the id is not an effect control id.
bool applyEffect(int32_t id, int32_t value, Report& r, bool received) {
    for (const EffectControls& g : kEffectControls) {
        const int t = effectType(&paramImageCurrent, g.typeCell);
        int slot = -1;
        bool raw = false;
        // An id can name a control in two ways, by its raw id or by its assignment id. Both lead
        // to the same slot, and the report carries the assignment id in either case.
        for (int k = 0; k < 4; ++k) {
            if (g.raw[k] == id) {
                slot = k;
                raw = true;
            }
            if (g.firstAssignment + k == id) slot = k;
        }
        if (slot < 0) continue;
        r.id = g.firstAssignment + slot;
        r.previous = 0;
        r.value = value;
        if (received && raw && slot == 3 && t == 0) {
            gRecvEfTypeCheck = 0;
            printTypeCheck();
        }
        // With type 0 there is no set of control cells to write. The id still counts as handled,
        // so the change is reported with its unconverted value although the image stays untouched.
        if (t < 1) return true;
        int32_t v = value;
        if (raw && received) v -= effectValueBias(id);
        if (received && id == 455 && t == 3) v = recvFlangerType3(v);
        // The controls are kept separately for each type, four cells apiece: type 2, slot 1 is
        // base + 9. Changing the type therefore leaves the other types' values in place.
        int cell = g.base + 4 * t + slot;
        // While tempo sync is on, this control picks a synced delay step instead of a time, so the
        // value is converted to 0 to 15, goes to the sync cell of the current type and is reported
        // under that cell's own id.
        if (received && id == 459 && paramImageCurrent.cells[kCellTempoSync]) {
            cell = kCellDelaySync + t;
            v = recvDelaySync(v);
            r.id = 368;
        }
        store(r, cell, v);
        return true;
    }
    return false;
}

bool applyTone(int32_t category, int32_t id, int32_t value, Report& r, bool received) {
    if (category < 107 || category > 109) return false;
    const int T = toneBase(category - 107);
    int cell = T + toneCellOffset(id);
    int32_t v = value;
    // Received values are in the instrument's range and are converted to what the cells hold. The
    // editor's own changes are already in cell units and must not be converted again.
    if (received) {
        switch (id) {
        case 266: v = value - 64; break;
        case 271:
        case 276:
        case 282:
        case 284:
        case 289:
        case 296:
        case 297:
        case 298:
        case 299:
        case 304:
        case 305:
        case 306:
        case 307: v = bipolarIn(value); break;
        case 275: v = recvKeyFollow(value); break;
        default: break;
        }
    }
    // When the cell at T + 4 is set, the rate goes to the step cell beside it. A received value
    // becomes a step from 0 to 19 and is reported as 293. During a bulk transfer a received 291
    // stays in its own cell.
    if (id == 291 && paramImageCurrent.cells[T + 4] &&
        (!received || !(appFlags & kAppBulkTransfer))) {
        cell = T + 5;
        if (received) {
            v = recvRateSync(value);
            r.id = 293;
        }
    }
    // The same redirection for the second rate, but without the exception for bulk transfers.
    if (id == 301 && paramImageCurrent.cells[T + 41]) {
        cell = T + 42;
        if (received) {
            v = recvRateSync(value);
            r.id = 303;
        }
    }
    store(r, cell, v);
    // A change of 264 is reported as 263, together with the value found in that id's cell, so the
    // reader of the queue sees one id for the pair.
    if (id == 264) {
        r.id = 263;
        r.value = paramImageCurrent.cells[T + 12];
        r.previous = prevCell(T + 12);
    }
    if (id == 272 && category == 107) tone1FilterModeShadow = v;
    return true;
}

// Tone numbers count from 1 here, while toneBase counts from 0. The copy touches the current image
// only.
void copyToneCells(int from, int to) {
    int32_t* c = paramImageCurrent.cells;
    for (int i = 0; i < kToneCells; ++i) c[toneBase(to - 1) + i] = c[toneBase(from - 1) + i];
}

// Source and target tone for ids 544 to 549 in order: 546 copies tone 2 to tone 1.
constexpr int kToneCopies[6][2] = {{1, 2}, {1, 3}, {2, 1}, {2, 3}, {3, 1}, {3, 2}};

bool ignoredOnReceive(int32_t id) {
    return id < kFirstParamId || id > kLastReceivedId || isAddressEndMark(id) ||
           id == kIdNoToneCopy || (id >= kFirstWriteId && id <= kLastWriteId);
}

// The effect group of an effect block, whose first id is its type or switch.
const EffectControls& effectGroupOf(const AddressBlock* block) {
    // Relies on kEffectControls listing its groups in the same order as the block kinds, beginning
    // with distortion.
    return kEffectControls[block->kind - kBlockDistortion];
}

// A block whose last id has come in is complete; the glue asks again for those missing.
void completeIfLast(const AddressBlock* block, int32_t id, int instance) {
    // Only the arrival of the last id decides; earlier ids are not counted. The bound on the entry
    // also keeps untracked blocks out of the bit mask.
    const int entry = addressRequestEntry(block, instance);
    if (id == block->lastId && entry < kDumpTrackedEntries) completeBlock(1u << entry);
}

// Step 4 of onDevicePacket: false when the id is ignored.
bool applyReceived(int32_t type, int32_t id, int32_t value, Report& r) {
    if (ignoredOnReceive(id)) return false;
    r = {type, id, value, 0};
    const AddressBlock* block = addressBlockOfId(id);
    switch (block ? block->kind : kNoBlock) {
    case kBlockSystem:
        if (id == 135 || id == 136 || id == 137) appRestoreActionListPatch();
        paramSystemValues[id - block->firstId] = value;
        if (id == 139) store(r, kCellMasterTune, value);
        if (id == 137) {
            // requestAllData sets this flag, so the first 137 after a full request only clears it.
            // A later one requests everything again. Without the flag, a 137 arriving in the reply
            // would ask for yet another dump.
            if (dumpSkipProgram)
                dumpSkipProgram = 0;
            else
                requestAllData(0);
        }
        completeIfLast(block, id, 0);
        return true;
    case kBlockCommon: {
        const int cell = commonCell(id);
        int32_t v = id == 243 ? value - 64 : value;
        store(r, cell, v);
        if (id == 242) monoSwShadow = v;
        if (id == 254) r.category = 116;
        if (id == 255) r.category = 562;
        if (id == 257) {
            r.id = 256;
            r.value = paramImageCurrent.cells[11];
            r.previous = prevCell(11);
        }
        // Remembers which of the four effect switches was last turned on, as 0 to 3. Switching one
        // off leaves the index alone.
        if (id >= 258 && v != 0) paramImageCurrent.cells[kCellEffectsIndex] = id - 258;
        if (id == block->lastId) {
            gRecvEfTypeCheck = 0;
            printTypeCheck();
        }
        completeIfLast(block, id, 0);
        return true;
    }
    case kBlockTone:
        if (!applyTone(type, id, value, r, true)) return false;
        completeIfLast(block, id, type - block->category);
        return true;
    case kBlockDistortion:
    case kBlockFlanger:
    case kBlockDelay:
    case kBlockReverb:
        if (id == block->firstId) {
            store(r, effectGroupOf(block).typeCell, value);
            typeRule();
            return true;
        }
        if (id == kIdDelaySync) {
            const int t = effectType(&paramImageCurrent, kCellDelayType);
            // The sync value arrives with 32768 added, so 32773 is stored as 5. With delay type 0
            // nothing is stored.
            if (t >= 1) store(r, kCellDelaySync + t, value - 32768);
            return true;
        }
        if (!applyEffect(id, value, r, true)) completeIfLast(block, id, 0);
        return true;
    case kBlockArpCommon: store(r, kCellArpCommon + (id - block->firstId), value); return true;
    case kBlockArpPattern: {
        const int pattern = type - block->category;
        // The packet type selects the pattern. One outside the block's instances is refused, since
        // it would index past the pattern cells.
        if (pattern < 0 || pattern >= block->instances) return false;
        store(r, kCellArpPattern + kPatternCells * pattern + (id - block->firstId), value);
        return true;
    }
    default: break;
    }
    if (applyEffect(id, value, r, true)) return true;
    switch (id) {
    case 467:
    case 468:
        appRestoreActionListPatch();
        requestAllData(0);
        return true;
    case 538:
        if (value == 0) appConnectCheckFailed();
        return true;
    case 539: identityState = value; return true;
    case 541:
    case 542: appRestoreActionListPatch(); return true;
    default: break;
    }
    if (id >= 544 && id <= 549) {
        if (tavSystem) toneCopy(kToneCopies[id - 544][0], kToneCopies[id - 544][1], 0);
        return true;
    }
    return true;  // 535-537, 540
}

}  // namespace

int32_t recvKeyFollow(int32_t v) { return runLookup(kKeyFollowRuns, v); }
int32_t recvRateSync(int32_t v) { return runLookup(kRateSyncRuns, v); }
int32_t recvFlangerType3(int32_t v) { return runLookup(kFlanger3Runs, v); }
int32_t recvDelaySync(int32_t v) { return runLookup(kDelaySyncRuns, v); }

int onDevicePacket(int32_t type, int32_t id, int32_t value, uint32_t time, uint32_t extra) {
    // Taken before anything is applied, because store reads the old values from this copy.
    paramImagePrevious = paramImageCurrent;
    if (type == 1 || type == 2) return 0;
    // Packets outside a transfer and more than 3000 ms after the last full request count as edits
    // made on the instrument. With a request at 10000, that starts at 13001. Types 538 and 539 are
    // left out.
    if (type != 538 && type != 539 && !(appFlags & kAppBulkTransfer) &&
        now() > dumpRequestMs + 3000)
        patchModified = 1;
    // Read before applying, because applying may change the flag. The packet that raises it is
    // still queued with the old state, and the next one carries the new.
    const int typeCheckOnEntry = gRecvEfTypeCheck;
    Report r{};
    if (!applyReceived(type, id, value, r)) return 0;
    if (id != 258 && alistScreenExists() && !alistIsRecording()) alistPlayStop(1);
    // Type 0 is applied to the images but not queued. The two 32-bit times travel as one number,
    // extra in the upper half; the cast must come before the shift or those bits would be lost.
    if (incomingParamQueue && type != 0)
        midiQPush(incomingParamQueue, r.category, r.id, r.value, r.previous,
                  typeCheckOnEntry ? 2 : 0, (static_cast<uint64_t>(extra) << 32) | time);
    return 0;
}

void applyParameter(int32_t value, int32_t category, int32_t id, int32_t argument, int push) {
    const AddressBlock* block = addressBlockOfId(id);
    const AddressBlockKind kind = block ? block->kind : kNoBlock;
    // The arpeggio's own changes are sent only; the images take them from the instrument.
    if (id < kFirstParamId || id > kLastAppliedId || isAddressEndMark(id) ||
        kind == kBlockArpCommon || kind == kBlockArpPattern ||
        (id >= kFirstWriteId && id <= kLastWriteId) || id == kIdNoToneCopy)
        return;
    Report r{category, id, value, 0};
    if (kind == kBlockSystem) {
        paramSystemValues[id - block->firstId] = value;
        if (id == 139) store(r, kCellMasterTune, value);
    } else if (kind == kBlockCommon) {
        store(r, commonCell(id), value);
        if (id >= 258 && value != 0) paramImageCurrent.cells[kCellEffectsIndex] = id - 258;
    } else if (kind == kBlockTone) {
        if (category >= 110 && category <= 113) {
            static constexpr int kTones[4][3] = {
                {107, 108, 0}, {107, 109, 0}, {108, 109, 0}, {107, 108, 109}};
            // Categories 110 to 113 address several tones at once: 111 writes tones 1 and 3. The
            // report is overwritten on each pass, so the one queued describes the last tone
            // written, under the group's category.
            for (int t : kTones[category - 110])
                if (t) applyTone(t, id, value, r, false);
        } else if (!applyTone(category, id, value, r, false)) {
            return;
        }
    } else if (kind >= kBlockDistortion && kind <= kBlockReverb && id == block->firstId) {
        store(r, effectGroupOf(block).typeCell, value);
    } else if (id == kIdDelaySync) {
        const int t = effectType(&paramImageCurrent, kCellDelayType);
        if (t >= 1) store(r, kCellDelaySync + t, value);
    } else if (applyEffect(id, value, r, false)) {
    } else if (id >= 544 && id <= 549) {
        copyToneCells(kToneCopies[id - 544][0], kToneCopies[id - 544][1]);
    } else if (id >= 550 && id <= 561) {
        // Four groups of three ids, one id per tone: 560 is 10 past 550, so it belongs to the
        // fourth group, solo, and to tone index 1.
        const int t = (id - 550) % 3;
        static constexpr int kBases[4] = {kCellLfoSw, kCellFilterSw, kCellAmpSw, kCellOscSolo};
        store(r, kBases[(id - 550) / 3] + t, value);
        if (id >= 559) {
            // Solo drives the three other switches of its tone: on clears them, off sets them all
            // to 1, whatever they were before. Only the solo change itself is reported.
            for (int base : {kCellLfoSw, kCellFilterSw, kCellAmpSw})
                paramImageCurrent.cells[base + t] = value ? 0 : 1;
        }
    } else if (id == 539) {
        identityState = value;
    }
    if (incomingParamQueue && push && category != 0)
        midiQPush(incomingParamQueue, category, r.id, r.value, r.previous, argument, 0);
    // Recorded even when nothing is queued, but not for changes refused by the returns above.
    lastAppliedChange = {category, r.id, r.value, r.previous, argument};
}
