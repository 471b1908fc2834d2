// USB-MIDI 1.0 event packets: the packetizer (MIDI bytes to packets) and the
// depacketizer (one packet back to MIDI bytes). Pure logic: no allocation, no lock.
#pragma once

#include <wdm.h>

// Kept by each caller between calls, so running status and an open System Exclusive
// message survive from one write to the next of the same caller.
struct UsbMidiParserState {
    UCHAR status;  // running status; 0xF0 while a System Exclusive message is open
    UCHAR data1;
    UCHAR data2;
    UCHAR count;   // collected bytes, 0 to 2
    ULONG result;  // UsbMidiResult
};
static_assert(sizeof(UsbMidiParserState) == 8, "the parser state travels in 8 bytes");

enum UsbMidiResult : ULONG { kUsbMidiTaken = 0, kUsbMidiRefused = 1, kUsbMidiPartial = 2 };

class UsbMidiPacketSink {
public:
    virtual void emit(ULONG packet) = 0;
    // True when the ring has more than 4 free entries.
    virtual bool room() = 0;
};

class UsbMidiByteSink {
public:
    virtual void put(UCHAR byte) = 0;
};

class UsbMidiPacketizer {
public:
    UsbMidiPacketizer(UsbMidiPacketSink* sink, ULONG cable)
        : sink_(sink), cableNibble_(static_cast<UCHAR>((cable & 0x0F) << 4)) {}

    UsbMidiParserState feedBuffer(UsbMidiParserState state, const UCHAR** cursor, ULONG* left);
    UsbMidiParserState feedShort(UsbMidiParserState state, ULONG message);
    UsbMidiParserState reset(UsbMidiParserState state);

private:
    void feedByte(UCHAR byte);
    void send(UCHAR cin, UCHAR b1, UCHAR b2, UCHAR b3);
    void closeSysEx();
    void build(UCHAR status, UCHAR d1, UCHAR d2);

    UsbMidiPacketSink* sink_;
    UCHAR cableNibble_;
    UsbMidiParserState state_{};
};

void usbMidiDepacketize(ULONG packet, UsbMidiByteSink* sink);

inline ULONG usbMidiPacket(UCHAR b0, UCHAR b1, UCHAR b2, UCHAR b3) {
    return ULONG{b0} | (ULONG{b1} << 8) | (ULONG{b2} << 16) | (ULONG{b3} << 24);
}
