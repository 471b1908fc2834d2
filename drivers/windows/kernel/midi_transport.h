// The MIDI transport: USB-MIDI packets between the bulk pipes and the driver's MIDI
// users (the MIDI miniport's streams and the control codes).
#pragma once

#include <portcls.h>

#include "kxwm_defs.h"
#include "usb_device.h"
#include "usb_midi.h"

struct DeviceContext;

constexpr ULONG kMidiRingEntries = 10240;
constexpr ULONG kMidiTransfers = 512;
constexpr ULONG kMidiClientRing = 10240;
constexpr ULONG kMidiMaxOpens = 4;
constexpr LONG kMidiRestartTicks = 100;

struct MidiTransport;

struct MidiTransfer {
    MidiTransport* owner;
    PIRP irp;
    URB urb;  // a bulk request
    UCHAR* buffer;
    bool busy;
};

struct MidiClient {
    MidiClient* next;
    ULONGLONG id;
    PFILE_OBJECT owner;
    bool delivering;
    PKEVENT event;   // a control-code client's
    PPORTMIDI port;  // a stream's: notified with its service group
    PSERVICEGROUP group;
    ULONG readPos, writePos;
    UCHAR ring[kMidiClientRing];
};

struct MidiPipe {
    bool stopped, stopping;
    KEVENT drained;
    KSPIN_LOCK lock;
    UsbPipe* pipe;
    MidiTransfer* pool;  // kMidiTransfers
    LONG outstanding;
    LONG stoppedTicks;
};

struct MidiTransport {
    DeviceContext* ctx;
    MidiPipe out, in;
    ULONG ringRead, ringWrite;
    ULONG ring[kMidiRingEntries];
    LONG outOpens, inOpens;
    MidiClient* clients;
    ULONGLONG nextClientId;
    KEVENT restartOut, restartIn;
};

void midiInitialise(MidiTransport* t, DeviceContext* ctx);
NTSTATUS midiCreatePools(MidiTransport* t);
void midiFreePools(MidiTransport* t);
void midiStart(MidiTransport* t);
void midiStop(MidiTransport* t);
void midiRestartPipe(MidiTransport* t, bool output);
void midiTick(MidiTransport* t);
bool midiBusy(MidiTransport* t);
// The control codes of the MIDI family: whether a code is one, and its request (the
// record lies in the system buffer).
bool midiIsCode(ULONG code);
NTSTATUS midiControl(MidiTransport* t, PIRP irp, ULONG code, PVOID buffer, ULONG inLength,
                     ULONG outLength);
void midiCleanup(MidiTransport* t, PFILE_OBJECT file);
// Takes up to `size` bytes from a client's ring.
ULONG midiReadClient(MidiTransport* t, ULONGLONG id, UCHAR* out, ULONG size);

// What the MIDI miniport's streams use: the output port's opens, a byte-stream write
// with the stream's parser state (the count left is updated; a full ring leaves the
// rest for the next call with the returned state), and input clients of streams.
bool midiOpenOutput(MidiTransport* t);
void midiCloseOutput(MidiTransport* t);
UsbMidiParserState midiWriteBytes(MidiTransport* t, UsbMidiParserState state, const UCHAR* bytes,
                                  ULONG* left);
bool midiAttachStream(MidiTransport* t, PPORTMIDI port, PSERVICEGROUP group, ULONGLONG* id);
void midiSetDelivery(MidiTransport* t, ULONGLONG id, bool on);
void midiDetach(MidiTransport* t, ULONGLONG id);
