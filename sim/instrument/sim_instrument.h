// The KZ-03 as a MIDI peer: parameter memory per block, the answers the editor
// expects, a log of everything received and faults on request. Plain C++, so the
// driver simulations can wire it up as well as the multimedia MIDI stand-in.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <functional>
#include <mutex>
#include <set>
#include <vector>

class KzSimInstrument {
public:
    // Receives each message the instrument sends, one complete message per call.
    using Sink = std::function<void(const uint8_t* bytes, size_t n)>;

    struct LogEntry {
        std::vector<uint8_t> bytes;
        bool valid;  // frame and checksum correct (short messages: always)
    };

    // The maker's id the instrument answers to: its own copy, not the link's, so that a
    // wrong id on the host's side shows as an instrument that does not answer.
    static constexpr uint8_t kManufacturerId = 0x7D;

    static const int kSlots = 64;
    static const int kPatchBytes = 1683;  // every patch block, in address order

    KzSimInstrument();

    void setSink(Sink sink);
    // One complete message from the host.
    void receive(const uint8_t* bytes, size_t n);
    // Sends a message to the host as if the instrument itself had sent it.
    void sendToHost(const std::vector<uint8_t>& bytes);

    // Memory of the block at 7-bit address a1 00 a3 00 (system 01/00, patch blocks
    // 10/00 ... 10/1C); null for an address that starts no block.
    uint8_t* block(uint8_t a1, uint8_t a3);
    int blockSize(uint8_t a1, uint8_t a3) const;
    // The patch image of a memory slot (user 0, USB 1; slot 0-63).
    std::vector<uint8_t> slot(int memory, int slot) const;
    // Every patch block laid end to end, as a slot holds it.
    std::vector<uint8_t> temporaryPatch() const;
    // Restores the power-on contents of every block and slot.
    void resetMemory();

    std::vector<LogEntry> log() const;
    void clearLog();
    int invalidCount() const;

    // The value of byte 13 of the identity reply and of the connect answer; 1 = connected.
    void setConnected(uint8_t value);
    // Answers nothing while set (still logs).
    void setNoAnswer(bool on);
    // The next request for the block at a1/a3 goes unanswered.
    void dropNextRequest(uint8_t a1, uint8_t a3);
    // Answers each block request with two data-set messages.
    void setSplitBlocks(bool on);
    // Answers with a wrong checksum while set.
    void setBadChecksum(bool on);

private:
    struct Block {
        uint32_t base;  // linear 7-bit address
        int size;
        std::vector<uint8_t> bytes;
    };

    Block* findBlock(uint32_t linear);
    void handleSysEx(const uint8_t* m, size_t n);
    void handleShort(const uint8_t* m, size_t n);
    void handleDataSet(const uint8_t* addr, const uint8_t* data, int n);
    void handleRequest(const uint8_t* addr, const uint8_t* size);
    void answerBlock(uint32_t linear, int size);
    void sendDataSet(uint32_t linear, const uint8_t* data, int n);
    void emit(const std::vector<uint8_t>& bytes);

    mutable std::recursive_mutex lock_;
    Sink sink_;
    std::vector<Block> blocks_;
    std::vector<std::vector<uint8_t>> slots_[2];
    std::vector<LogEntry> log_;
    std::set<uint32_t> drop_;
    uint8_t connected_ = 1;
    bool noAnswer_ = false;
    bool split_ = false;
    bool badChecksum_ = false;
};

// 7-bit address arithmetic of the instrument.
inline uint32_t kzSimLinear(const uint8_t* a) {
    return (uint32_t(a[0]) << 21) | (uint32_t(a[1]) << 14) | (uint32_t(a[2]) << 7) | a[3];
}
