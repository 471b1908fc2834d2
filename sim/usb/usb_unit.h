// The KZ-03's USB unit as the host sees it across the cable: its interfaces and
// endpoints, isochronous audio both ways on the bus clock, bulk MIDI pipes carrying
// USB-MIDI packets, vendor requests, fault injection. Free of any host platform's
// types, so every driver stack's stand-in attaches the same model.
#pragma once

#include <stdint.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace simusb {

enum class Speed { Full, High };

// A host controller: its name and its bus clock (microframes; a frame is 8 of them).
class SimUsbController {
public:
    explicit SimUsbController(std::u16string name) : name_(std::move(name)) {}
    const std::u16string& name() const { return name_; }
    uint64_t microframe() const { return microframe_; }
    uint32_t frameNumber() const { return static_cast<uint32_t>(microframe_ / 8); }
    void tick() { ++microframe_; }

private:
    std::u16string name_;
    uint64_t microframe_ = 0;
};

enum class EndpointType : uint8_t { Isochronous = 1, Bulk = 2 };
struct Endpoint {
    uint8_t address;  // bit 7 set: IN
    EndpointType type;
    uint16_t maxPacket;
};

struct IsoOutPacket {
    uint32_t frame;
    uint32_t microframe;  // 0 to 7 at high speed, 0 at full speed
    uint32_t bytes;
    std::vector<int32_t> slots;  // the 32-bit sample slots as sent
};

// One isochronous OUT transfer as the host submitted it.
struct IsoOutTransfer {
    uint32_t startFrame;
    uint32_t packets;
    uint32_t bytes;
};

struct VendorRequest {
    uint8_t request;
    uint16_t value;
    uint16_t index;
};

class SimUsbUnit {
public:
    // Interfaces: 1 audio out (alternate 1: isochronous OUT 0x01), 2 audio in (alternate
    // 1: isochronous IN 0x82), 3 MIDI (alternate 0: bulk OUT 0x03, bulk IN 0x84).
    static constexpr uint8_t kAudioOut = 1, kAudioIn = 2, kMidi = 3;
    static constexpr uint8_t kIsoOutEp = 0x01, kIsoInEp = 0x82, kBulkOutEp = 0x03, kBulkInEp = 0x84;

    SimUsbUnit(Speed speed, SimUsbController* controller)
        : speed_(speed), controller_(controller) {}

    Speed speed() const { return speed_; }
    // Changes the bus speed of a configured unit (engine tests at full speed).
    void setSpeed(Speed speed) { speed_ = speed; }
    bool highSpeed() const { return speed_ == Speed::High; }
    SimUsbController* controller() const { return controller_; }
    uint32_t frameNumber() const { return controller_->frameNumber(); }

    // False for an interface or alternate setting the unit does not have.
    bool endpoints(uint8_t interfaceNumber, uint8_t alternate, std::vector<Endpoint>* out) const;

    // Isochronous OUT: one packet as the host sent it in the current (micro)frame.
    void isoOut(const uint8_t* data, uint32_t length);
    // Isochronous IN: fills one packet of at most `capacity` bytes; returns its length, or
    // -1 for a stall. Frames per packet follow inRate with carry; the samples come from
    // signal (sample index, channel), 24-bit values sent as value << 8.
    int32_t isoIn(uint8_t* data, uint32_t capacity);

    // Bulk MIDI: the host sent these bytes (whole USB-MIDI packets).
    bool bulkOut(const uint8_t* data, uint32_t length);
    // Bulk MIDI: whole packets waiting for the host, at most `capacity` bytes.
    uint32_t bulkIn(uint8_t* data, uint32_t capacity);
    bool bulkInReady() const { return !midiToHost_.empty(); }
    // A packet from the instrument to the host.
    void sendMidi(uint32_t packet) { midiToHost_.push_back(packet); }

    void vendorRequest(uint8_t request, uint16_t value, uint16_t index) {
        vendorRequests.push_back(VendorRequest{request, value, index});
    }

    // --- What tests read and set ---
    std::vector<IsoOutPacket> outPackets;
    bool recordOut = true;
    uint32_t inRate = 48000;
    std::function<int32_t(uint64_t index, int channel)> signal;
    int shortInPackets = 0;  // the next n IN packets carry a quarter of their frames
    int emptyInPackets = 0;  // the next n IN packets are empty
    bool stallIn = false;
    bool loseCompletions = false;  // isochronous transfers then never complete
    // Frames by which the first transfer of an IN or OUT stream (sent as soon as possible,
    // with nothing scheduled on its pipe) starts later than the next frame.
    uint32_t inStartDelay = 0, outStartDelay = 0;
    std::vector<IsoOutTransfer> outTransfers;  // recorded with outPackets
    bool bulkOutFails = false;
    bool midiEcho = false;     // packets from the host come straight back
    bool stallBulkIn = false;  // the bulk IN endpoint answers with a stall
    std::vector<uint32_t> midiFromHost;
    std::function<void(uint32_t packet)> onMidiFromHost;  // the instrument's end
    std::vector<VendorRequest> vendorRequests;
    bool removed = false;
    bool controllerNameFails = false;

private:
    Speed speed_;
    SimUsbController* controller_;
    uint32_t inCarry_ = 0;
    uint64_t inIndex_ = 0;
    std::deque<uint32_t> midiToHost_;
};

}  // namespace simusb
