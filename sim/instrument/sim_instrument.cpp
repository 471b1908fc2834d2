/*
 * Plays the device side of a MIDI conversation from byte memory held in blocks. receive() logs
 * each message it gets and sorts it by first byte: controllers change single bytes, checked system
 * exclusive frames write memory, read it back or copy the patch blocks into a slot. Answers are
 * framed by sendDataSet() and pass through emit() to the sink while receive() still holds the
 * lock. The lock is recursive because locked methods call one another, and a sink may call back on
 * the same thread. The constructor fixes the order of blocks_, which other methods index by
 * position.
 */
#include "sim_instrument.h"

#include <kz_ids.h>

#include <string.h>

namespace {

constexpr uint8_t kDataSet = 0x12;
constexpr uint8_t kDataRequest = 0x11;

// Packs four 7-bit address bytes into one number, so that offsets can be added with plain
// arithmetic: 10 00 02 00 becomes 0x2000100.
uint32_t linear(uint8_t a1, uint8_t a2, uint8_t a3, uint8_t a4) {
    const uint8_t a[4] = {a1, a2, a3, a4};
    return kzSimLinear(a);
}

// The inverse of linear(). Carries come out in 7-bit steps: three bytes past 10 00 04 7D is 10 00
// 05 00.
void unlinear(uint32_t v, uint8_t* a) {
    a[0] = uint8_t((v >> 21) & 0x7F);
    a[1] = uint8_t((v >> 14) & 0x7F);
    a[2] = uint8_t((v >> 7) & 0x7F);
    a[3] = uint8_t(v & 0x7F);
}

// The value that brings the sum to a multiple of 128. Bytes 10, 02 and 3E add up to 80, which
// gives 48. The outer remainder turns 128 into 0 when the sum is already a multiple, so the result
// fits 7 bits.
uint8_t checksum(const uint8_t* p, size_t n) {
    unsigned sum = 0;
    for (size_t i = 0; i < n; ++i) sum += p[i];
    return uint8_t((128 - sum % 128) % 128);
}

// Nine bytes are the frame without address or data: F0, maker, device, three model bytes, command,
// checksum, F7. The length test comes first because the later ones index into the message. The
// command in m[6] is left to the caller.
bool isMakerFrame(const uint8_t* m, size_t n) {
    return n >= 9 && m[0] == 0xF0 && m[1] == KzSimInstrument::kManufacturerId &&
           m[2] == kzDeviceId && m[3] == kzModelId[0] && m[4] == kzModelId[1] &&
           m[5] == kzModelId[2] && m[n - 1] == 0xF7;
}

// Spreads a value over n bytes, four bits in each, highest first: 120 in three bytes is 0, 7, 8.
// Bits above the lowest 4 * n are lost.
void units(uint8_t* out, uint32_t v, int n) {
    for (int k = 0; k < n; ++k) out[k] = uint8_t((v >> (4 * (n - 1 - k))) & 0x0F);
}

// The second and fourth address bytes of a block's start are 0, so two bytes identify it. A size
// above 128 runs into the next a3 value.
struct BlockDef {
    uint8_t a1, a3;
    int size;
};
// In address order: system, patch common, tones, effects, arpeggio common, patterns.
const BlockDef kBlocks[] = {
    {0x01, 0x00, 110}, {0x10, 0x00, 61}, {0x10, 0x01, 62}, {0x10, 0x02, 62}, {0x10, 0x03, 62},
    {0x10, 0x04, 129}, {0x10, 0x06, 81}, {0x10, 0x08, 81}, {0x10, 0x0A, 81}, {0x10, 0x0C, 8},
};

// Writes by index, so b must already have its block's full size. Everything is zeroed first, and
// the branches then set only the values that differ from zero.
void fillPowerOn(uint8_t a1, uint8_t a3, std::vector<uint8_t>& b) {
    std::fill(b.begin(), b.end(), 0);
    if (a1 == 0x01) {
        b[0x03] = 127;             // master level
        units(&b[0x04], 1024, 4);  // master tune
        units(&b[0x0A], 120, 3);   // system tempo
        b[0x11] = 1;               // channel
        return;
    }
    if (a3 == 0x00) {
        memcpy(&b[0], "INIT PATCH  ", 12);
        b[0x0C] = 100;
        units(&b[0x0D], 120, 3);
        b[0x15] = 64;  // octave shift
        b[0x16] = 2;
        b[0x17] = 2;
        b[0x19] = 1;  // tone 1 on and selected
        b[0x1A] = 1;
        return;
    }
    if (a3 >= 0x01 && a3 <= 0x03) {
        for (int off : {0x03, 0x04, 0x09, 0x0D, 0x0E, 0x14, 0x16, 0x1B, 0x22, 0x23, 0x24, 0x25,
                        0x2C, 0x2D, 0x2E, 0x2F})
            b[off] = 64;
        b[0x0C] = 127;
        b[0x15] = 100;
        return;
    }
    if (a3 >= 0x04 && a3 <= 0x0A) {
        // Byte 0 stays 0 and four-byte groups follow, each holding 8, 0, 0, 0. A block of 129
        // bytes takes 32 groups, one of 81 takes 20.
        for (size_t k = 1; k + 3 < b.size(); k += 4) units(&b[k], 0x8000, 4);
        return;
    }
    if (a3 >= 0x0D) {
        units(&b[0], 60, 2);
        return;
    }
    units(&b[6], 16, 2);  // arpeggio end step
}

}  // namespace

// Index 0 is the system block, 1 patch common, 2 to 4 the tones. handleShort() and the loops that
// start at 1 depend on this, so a new block must not shift them. The sixteen pattern blocks follow
// at 10 00 0D 00 to 10 00 1C 00.
KzSimInstrument::KzSimInstrument() {
    for (const BlockDef& d : kBlocks) blocks_.push_back({linear(d.a1, 0, d.a3, 0), d.size, {}});
    for (int p = 0; p < 16; ++p) blocks_.push_back({linear(0x10, 0, uint8_t(0x0D + p), 0), 66, {}});
    resetMemory();
}

void KzSimInstrument::resetMemory() {
    std::lock_guard<std::recursive_mutex> g(lock_);
    for (Block& b : blocks_) {
        b.bytes.assign(b.size, 0);
        uint8_t a[4];
        unlinear(b.base, a);
        fillPowerOn(a[0], a[2], b.bytes);
    }
    // Taken only after the loop has refilled the blocks, because every slot receives a copy of
    // this image. The log, pending drops and fault switches are not touched.
    const std::vector<uint8_t> patch = temporaryPatch();
    for (auto& memory : slots_) memory.assign(kSlots, patch);
}

void KzSimInstrument::setSink(Sink sink) {
    std::lock_guard<std::recursive_mutex> g(lock_);
    sink_ = std::move(sink);
}

// Accepts an address anywhere inside a block, not just its start, and gives null in the gaps
// between blocks. Callers hold the lock.
KzSimInstrument::Block* KzSimInstrument::findBlock(uint32_t at) {
    for (Block& b : blocks_)
        if (at >= b.base && at < b.base + uint32_t(b.size)) return &b;
    return nullptr;
}

uint8_t* KzSimInstrument::block(uint8_t a1, uint8_t a3) {
    std::lock_guard<std::recursive_mutex> g(lock_);
    Block* b = findBlock(linear(a1, 0, a3, 0));
    // findBlock() also matches inner addresses, so the start is compared again: 10/05 lies within
    // the 129-byte block at 10/04 but starts none, and gives null.
    return b && b->base == linear(a1, 0, a3, 0) ? b->bytes.data() : nullptr;
}

int KzSimInstrument::blockSize(uint8_t a1, uint8_t a3) const {
    for (const Block& b : blocks_)
        if (b.base == linear(a1, 0, a3, 0)) return b.size;
    return 0;
}

std::vector<uint8_t> KzSimInstrument::temporaryPatch() const {
    std::lock_guard<std::recursive_mutex> g(lock_);
    std::vector<uint8_t> out;
    // Starts at 1 to leave out the system block, which is not part of a patch.
    for (size_t i = 1; i < blocks_.size(); ++i)
        out.insert(out.end(), blocks_[i].bytes.begin(), blocks_[i].bytes.end());
    return out;
}

std::vector<uint8_t> KzSimInstrument::slot(int memory, int slot) const {
    std::lock_guard<std::recursive_mutex> g(lock_);
    // An index out of range gives an empty vector.
    if (memory < 0 || memory > 1 || slot < 0 || slot >= kSlots) return {};
    return slots_[memory][slot];
}

std::vector<KzSimInstrument::LogEntry> KzSimInstrument::log() const {
    std::lock_guard<std::recursive_mutex> g(lock_);
    return log_;
}

void KzSimInstrument::clearLog() {
    std::lock_guard<std::recursive_mutex> g(lock_);
    log_.clear();
}

int KzSimInstrument::invalidCount() const {
    std::lock_guard<std::recursive_mutex> g(lock_);
    int n = 0;
    for (const LogEntry& e : log_) n += e.valid ? 0 : 1;
    return n;
}

void KzSimInstrument::setConnected(uint8_t value) { connected_ = value; }
void KzSimInstrument::setNoAnswer(bool on) { noAnswer_ = on; }
void KzSimInstrument::setSplitBlocks(bool on) { split_ = on; }
void KzSimInstrument::setBadChecksum(bool on) { badChecksum_ = on; }

void KzSimInstrument::dropNextRequest(uint8_t a1, uint8_t a3) {
    std::lock_guard<std::recursive_mutex> g(lock_);
    // A set holds each address once, so two calls before the request still drop only one answer.
    drop_.insert(linear(a1, 0, a3, 0));
}

void KzSimInstrument::emit(const std::vector<uint8_t>& bytes) {
    if (noAnswer_ || !sink_) return;
    sink_(bytes.data(), bytes.size());
}

void KzSimInstrument::sendToHost(const std::vector<uint8_t>& bytes) {
    std::lock_guard<std::recursive_mutex> g(lock_);
    // Goes to the sink directly and not through emit(), so setNoAnswer() does not hold these
    // messages back.
    if (sink_) sink_(bytes.data(), bytes.size());
}

void KzSimInstrument::sendDataSet(uint32_t at, const uint8_t* data, int n) {
    std::vector<uint8_t> m = {0xF0,
                              KzSimInstrument::kManufacturerId,
                              kzDeviceId,
                              kzModelId[0],
                              kzModelId[1],
                              kzModelId[2],
                              kDataSet,
                              0,
                              0,
                              0,
                              0};
    unlinear(at, &m[7]);
    m.insert(m.end(), data, data + n);
    // Covers the four address bytes and the data. Flipping the lowest bit makes the checksum wrong
    // for certain and keeps it within 7 bits.
    m.push_back(uint8_t(checksum(&m[7], 4 + n) ^ (badChecksum_ ? 0x01 : 0x00)));
    m.push_back(0xF7);
    emit(m);
}

void KzSimInstrument::receive(const uint8_t* bytes, size_t n) {
    if (!bytes || n == 0) return;
    std::lock_guard<std::recursive_mutex> g(lock_);
    if (bytes[0] == 0xF0)
        handleSysEx(bytes, n);
    else
        handleShort(bytes, n);
}

void KzSimInstrument::handleShort(const uint8_t* m, size_t n) {
    log_.push_back({std::vector<uint8_t>(m, m + n), true});
    // Only control changes go further, on whichever channel they arrive. The length test protects
    // the reads of m[1] and m[2].
    if ((m[0] & 0xF0) != 0xB0 || n < 3) return;
    // Controllers that stand for one memory byte as they are; the curve-mapped ones
    // (pitch, detune) and the effect controls are only logged.
    struct Cc {
        uint8_t first;
        uint8_t offset;
    };
    // Each row covers three controllers in a row, one per tone: 16, 17 and 18 write offset 0x1D of
    // tones 1, 2 and 3. The ranges do not overlap, so at most one row matches.
    static const Cc kToneCc[] = {{16, 0x1D},  {19, 0x20},  {22, 0x22},  {25, 0x23},
                                 {28, 0x24},  {76, 0x05},  {79, 0x06},  {85, 0x09},
                                 {102, 0x0C}, {105, 0x0E}, {108, 0x13}, {114, 0x14}};
    const uint8_t cc = m[1];
    if (cc == 5) {
        blocks_[1].bytes[0x13] = m[2];
        return;
    }
    for (const Cc& c : kToneCc)
        if (cc >= c.first && cc < c.first + 3) blocks_[2 + (cc - c.first)].bytes[c.offset] = m[2];
}

void KzSimInstrument::handleSysEx(const uint8_t* m, size_t n) {
    // The universal identity request has no maker's id or checksum, so it is matched before the
    // maker's frame is tested. Device 7F addresses every device.
    if (n == 6 && m[1] == 0x7E && (m[2] == kzDeviceId || m[2] == 0x7F) && m[3] == 0x06 &&
        m[4] == 0x01 && m[5] == 0xF7) {
        log_.push_back({std::vector<uint8_t>(m, m + n), true});
        emit({0xF0, 0x7E, kzDeviceId, 0x06, 0x02, KzSimInstrument::kManufacturerId, 0x41, 0x02,
              0x00, 0x00, 0x00, 0x03, 0x00, connected_, 0xF7});
        return;
    }
    // Thirteen bytes are a frame with an address and no data. Anything shorter would make the data
    // count passed on below negative.
    bool valid = isMakerFrame(m, n) && n >= 13;
    if (valid) {
        // The checksum covers everything between the command and itself.
        valid = checksum(m + 7, n - 9) == m[n - 2];
        // A request is exactly 17 bytes: seven of header, four of address, four of size, checksum
        // and F7.
        if (m[6] == kDataRequest)
            valid = valid && n == 17;
        else if (m[6] != kDataSet)
            valid = false;
    }
    // The checksum works modulo 128 and misses a set top bit, since 0x83 adds the same as 0x03.
    // Such bytes are therefore refused here.
    for (size_t i = 1; valid && i + 1 < n; ++i)
        if (m[i] & 0x80) valid = false;
    log_.push_back({std::vector<uint8_t>(m, m + n), valid});
    if (!valid) return;
    if (m[6] == kDataSet)
        handleDataSet(m + 7, m + 11, int(n) - 13);
    else
        handleRequest(m + 7, m + 11);
}

void KzSimInstrument::handleDataSet(const uint8_t* addr, const uint8_t* data, int n) {
    // Address 0F 00 06 takes commands, not memory writes. With a first data byte of 1 the message
    // ends here, whatever its fourth address byte is.
    if (addr[0] == 0x0F && addr[1] == 0x00 && addr[2] == 0x06 && n >= 1 && data[0] == 0x01) {
        if (addr[3] == 0x00) {  // initialize: the temporary patch goes back to power-on values
            for (size_t i = 1; i < blocks_.size(); ++i) {
                uint8_t a[4];
                unlinear(blocks_[i].base, a);
                fillPowerOn(a[0], a[2], blocks_[i].bytes);
            }
            const uint8_t done = 0x01;
            sendDataSet(linear(0x0F, 0, 0x06, 0x03), &done, 1);
        } else if (addr[3] == 0x01) {
            const uint8_t done = 0x01;
            sendDataSet(linear(0x0F, 0, 0x06, 0x04), &done, 1);
        }
        return;
    }
    const uint32_t at = kzSimLinear(addr);
    // The block is looked up for each byte, so bytes that fall into a gap are dropped while the
    // rest of the message is still stored.
    for (int i = 0; i < n; ++i) {
        Block* b = findBlock(at + uint32_t(i));
        if (b) b->bytes[at + uint32_t(i) - b->base] = data[i];
    }
}

void KzSimInstrument::handleRequest(const uint8_t* addr, const uint8_t* size) {
    if (addr[0] == 0x0F && addr[1] == 0x00 && addr[2] == 0x00 && addr[3] == 0x00) {
        sendDataSet(linear(0x0F, 0, 0, 0), &connected_, 1);
        return;
    }
    if (addr[0] == 0x0F && addr[1] == 0x00 && addr[2] == 0x05 && addr[3] == 0x00 &&
        size[0] == 0x57 && size[3] == 0x7F && (size[1] == 0x00 || size[1] == 0x20) &&
        size[2] < kSlots) {
        const int memory = size[1] == 0x20 ? 1 : 0;
        const int s = size[2];
        // A write request gets two answers in this order: the slot number first, then the result.
        sendDataSet(linear(0x0F, 0, 0x05, 0x04), &size[2], 1);
        // User slots follow the system block's write protection (WRITE PROTECT A1 at 2B).
        const bool locked = memory == 0 && blocks_[0].bytes[0x2B + s] != 0;
        // A locked slot keeps its contents, but the host still gets a result, ending in 7E instead
        // of 7F.
        if (!locked) slots_[memory][s] = temporaryPatch();
        const uint8_t result[4] = {size[2], size[1], 0x00, uint8_t(locked ? 0x7E : 0x7F)};
        sendDataSet(linear(0x0F, 0, 0x05, 0x08), result, 4);
        return;
    }
    const uint32_t at = kzSimLinear(addr);
    const int count = int(kzSimLinear(size));
    // erase() both tests and uses up the drop. The address must equal the block's start, and
    // connect and write requests have returned before this point.
    if (drop_.erase(at)) return;
    answerBlock(at, count);
}

// Clips the answer to the end of the block: 10 bytes asked for at offset 60 of a 62-byte block
// bring 2. An address in a gap or a count of 0 brings no answer.
void KzSimInstrument::answerBlock(uint32_t at, int count) {
    Block* b = findBlock(at);
    if (!b || count <= 0) return;
    const int offset = int(at - b->base);
    const int n = std::min(count, b->size - offset);
    const uint8_t* data = b->bytes.data() + offset;
    // A single byte is not split, since its first half would be empty. With an odd count the
    // second part is longer: 61 gives 30 and 31.
    if (split_ && n > 1) {
        const int half = n / 2;
        sendDataSet(at, data, half);
        sendDataSet(at + uint32_t(half), data + half, n - half);
    } else {
        sendDataSet(at, data, n);
    }
}
