/*
 * Converts MIDI bytes to 32-bit USB-MIDI packets and back. feedBuffer and feedShort load the
 * caller's parser state into state_, work on it through feedByte and build, and return it; the
 * caller must pass that value in again, or running status and half-collected messages are lost.
 * Every outgoing packet passes through send. The sink is asked for room before a message or byte
 * is taken, because emit reports no failure. usbMidiDepacketize keeps no state and judges each
 * packet on its own.
 */
#include "usb_midi.h"

// The code index fills the low nibble and the cable the high one: cable 3 with index 0x8 gives
// 0x38.
void UsbMidiPacketizer::send(UCHAR cin, UCHAR b1, UCHAR b2, UCHAR b3) {
    sink_->emit(usbMidiPacket(static_cast<UCHAR>(cin | cableNibble_), b1, b2, b3));
}

// Does nothing unless a System Exclusive message is open, so callers need not check first. The
// number of bytes still waiting picks the end code: after F0 1 2 3, only the 3 waits, and 0x6 goes
// out with 3 and F7.
void UsbMidiPacketizer::closeSysEx() {
    if (state_.status != 0xF0) return;
    switch (state_.count) {
    case 0: send(0x5, 0xF7, 0, 0); break;
    case 1: send(0x6, state_.data1, 0xF7, 0); break;
    default: send(0x7, state_.data1, state_.data2, 0xF7); break;
    }
    state_.status = 0;
    state_.count = 0;
}

// One message from its status and data bytes, as a short message or a completed
// byte-stream message.
void UsbMidiPacketizer::build(UCHAR status, UCHAR d1, UCHAR d2) {
    const UCHAR kind = status & 0xF0;
    state_.count = 0;
    if (kind == 0x80 || kind == 0x90 || kind == 0xA0 || kind == 0xB0 || kind == 0xE0) {
        if (d1 < 0x80 && d2 < 0x80) {
            // For channel messages the code index equals the status's high nibble, so 0x93 is sent
            // with 0x9.
            send(kind >> 4, status, d1, d2);
            state_.status = status;
        } else {
            // A bad data byte also drops the running status, so later data bytes send nothing
            // until a new status arrives.
            state_.status = 0;
        }
        return;
    }
    if (kind == 0xC0 || kind == 0xD0) {
        if (d1 < 0x80) {
            send(kind >> 4, status, d1, 0);
            state_.status = status;
        } else {
            state_.status = 0;
        }
        return;
    }
    switch (status) {
    case 0xF2:
        if (d1 < 0x80 && d2 < 0x80) send(0x3, 0xF2, d1, d2);
        break;
    case 0xF1:
    case 0xF3:
        if (d1 < 0x80) send(0x2, status, d1, 0);
        break;
    case 0xF6: send(0x5, 0xF6, 0, 0); break;
    default: break;
    }
    // System common messages end running status: after F1 10, a further 11 is ignored.
    state_.status = 0;
}

void UsbMidiPacketizer::feedByte(UCHAR byte) {
    // Real-time bytes leave state_ untouched, so they may fall inside any message: F0 1 F8 2 F7
    // sends F8 first, then F0 1 2, then F7.
    if (byte >= 0xF8) {
        send(0xF, byte, 0, 0);
        return;
    }
    if (byte & 0x80) {
        // For F7 this call does all the sending; the switch below then only clears the status.
        closeSysEx();
        state_.count = 0;
        switch (byte) {
        case 0xF0:
            state_.status = 0xF0;
            // F0 itself counts as the first collected byte, so only two data bytes fit in the
            // first packet.
            state_.data1 = 0xF0;
            state_.count = 1;
            break;
        case 0xF6: build(0xF6, 0, 0); break;
        case 0xF4:
        case 0xF5:
        case 0xF7: state_.status = 0; break;
        default: state_.status = byte; break;
        }
        return;
    }
    const UCHAR status = state_.status;
    if (status == 0) return;
    if (status == 0xF0) {
        if (state_.count == 0) {
            state_.data1 = byte;
            state_.count = 1;
        } else if (state_.count == 1) {
            state_.data2 = byte;
            state_.count = 2;
        } else {
            send(0x4, state_.data1, state_.data2, byte);
            state_.count = 0;
        }
        return;
    }
    const UCHAR kind = status & 0xF0;
    if (kind == 0xC0 || kind == 0xD0 || status == 0xF1 || status == 0xF3) {
        build(status, byte, 0);
        return;
    }
    if (state_.count == 0) {
        state_.data1 = byte;
        state_.count = 1;
    } else {
        // build empties the count but keeps a channel status, so 90 3C 64 3E 64 yields two note
        // messages.
        build(status, state_.data1, byte);
    }
}

UsbMidiParserState UsbMidiPacketizer::feedBuffer(UsbMidiParserState state, const UCHAR** cursor,
                                                 ULONG* left) {
    // A partial state marks a continuation: without room it comes back unchanged and still
    // partial, while a new buffer is refused. Neither case consumes a byte.
    if (state.result == kUsbMidiPartial) {
        if (!sink_->room()) return state;
    } else if (!sink_->room()) {
        state.result = kUsbMidiRefused;
        return state;
    }
    state_ = state;
    state_.result = kUsbMidiTaken;
    const UCHAR* p = *cursor;
    while (*left > 0) {
        // Asked before each byte, as one byte can send two packets: F6 inside System Exclusive
        // first closes it, then goes out itself.
        if (!sink_->room()) {
            *cursor = p;
            state_.result = kUsbMidiPartial;
            break;
        }
        feedByte(*p++);
        --*left;
    }
    return state_;
}

UsbMidiParserState UsbMidiPacketizer::feedShort(UsbMidiParserState state, ULONG message) {
    // A short message may not cut into a buffer that is only partly taken.
    if (state.result == kUsbMidiPartial || !sink_->room()) {
        state.result = kUsbMidiRefused;
        return state;
    }
    state_ = state;
    state_.result = kUsbMidiTaken;
    // The status sits in the lowest byte: 0x7F3C90 is 90 3C 7F.
    const UCHAR b0 = static_cast<UCHAR>(message);
    const UCHAR b1 = static_cast<UCHAR>(message >> 8);
    const UCHAR b2 = static_cast<UCHAR>(message >> 16);
    if (b0 >= 0xF8) {
        send(0xF, b0, 0, 0);
        return state_;
    }
    if (b0 & 0x80) {
        closeSysEx();
        if (b0 == 0xF0) {
            state_.status = 0xF0;
            state_.data1 = 0xF0;
            state_.count = 1;
        } else {
            build(b0, b1, b2);
        }
        return state_;
    }
    // A data byte first: the running status applies. An open System Exclusive message
    // is closed and, its status then being gone, the bytes send nothing.
    closeSysEx();
    // Without a status byte the data moves down one place: 0x7F3C under running status 0x90 plays
    // note 3C at 7F.
    if (state_.status != 0) build(state_.status, b0, b1);
    return state_;
}

UsbMidiParserState UsbMidiPacketizer::reset(UsbMidiParserState state) {
    if (state.result == kUsbMidiPartial || !sink_->room()) {
        state.result = kUsbMidiRefused;
        return state;
    }
    state_ = state;
    for (UCHAR channel = 0; channel < 16; ++channel) {
        // Sustain is released before All Notes Off, because a held pedal can keep notes sounding.
        send(0xB, static_cast<UCHAR>(0xB0 | channel), 0x40, 0);
        send(0xB, static_cast<UCHAR>(0xB0 | channel), 0x7B, 0);
    }
    state_.status = 0;
    state_.count = 0;
    state_.result = kUsbMidiTaken;
    return state_;
}

void usbMidiDepacketize(ULONG packet, UsbMidiByteSink* sink) {
    // The mask drops the cable number, so packets of every cable are treated alike.
    const UCHAR cin = packet & 0x0F;
    const UCHAR b1 = static_cast<UCHAR>(packet >> 8);
    const UCHAR b2 = static_cast<UCHAR>(packet >> 16);
    const UCHAR b3 = static_cast<UCHAR>(packet >> 24);
    int count = 0;
    switch (cin) {
    case 0x2:
        if ((b1 == 0xF1 || b1 == 0xF3) && b2 < 0x80) count = 2;
        break;
    case 0x3:
        if (b1 == 0xF2 && b2 < 0x80 && b3 < 0x80) count = 3;
        break;
    // System Exclusive pieces pass unchecked, since F0, data and F7 can each stand in several
    // positions.
    case 0x4: count = 3; break;
    case 0x5: count = 1; break;
    case 0x6: count = 2; break;
    case 0x7: count = 3; break;
    case 0x8:
    case 0x9:
    case 0xA:
    case 0xB:
    case 0xE:
        // A status that disagrees with the code index, or a data byte with bit 7 set, leaves count
        // at 0 and the whole packet is dropped.
        if ((b1 >> 4) == cin && b2 < 0x80 && b3 < 0x80) count = 3;
        break;
    case 0xC:
    case 0xD:
        if ((b1 >> 4) == cin && b2 < 0x80) count = 2;
        break;
    case 0xF:
        if (b1 == 0xF6 || b1 > 0xF7) count = 1;
        break;
    default: break;
    }
    if (count >= 1) sink->put(b1);
    if (count >= 2) sink->put(b2);
    if (count >= 3) sink->put(b3);
}
