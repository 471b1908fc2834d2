/*
 * Carries MIDI bytes between port-class and the unit's MidiTransport. Init creates the service
 * group and keeps the port; NewStream needs that port and the factory's device context, takes one
 * of the transport's opens and wraps it in a stream object. Read and Write then pass bytes
 * straight to the transport under the stream's client or parser state, and the stream's destructor
 * gives the open back. Both classes count references from zero, so whoever creates an object must
 * add the first one.
 */
#include "midi_miniport.h"

#include "device_context.h"
#include "midi_transport.h"

#include <new>

namespace {
// Pins and their data ranges are answered by port-class from the installation's
// defaults; the filter names none of its own.
const PCFILTER_DESCRIPTOR kMidiFilter = {0, NULL, 0, 0, NULL, 0, 0, NULL, 0, NULL, 0, NULL};
}  // namespace

CMiniportMidi::~CMiniportMidi() {
    if (group_) group_->Release();
}

STDMETHODIMP CMiniportMidi::QueryInterface(REFIID iid, PVOID* object) {
    *object = NULL;
    if (iid != IID_IUnknown && iid != IID_IMiniport && iid != IID_IMiniportMidi)
        return STATUS_INVALID_PARAMETER;
    *object = static_cast<IMiniportMidi*>(this);
    AddRef();
    return STATUS_SUCCESS;
}
STDMETHODIMP_(ULONG) CMiniportMidi::AddRef() {
    return static_cast<ULONG>(InterlockedIncrement(&refs_));
}
STDMETHODIMP_(ULONG) CMiniportMidi::Release() {
    const LONG n = InterlockedDecrement(&refs_);
    // The count is returned from the local copy, because refs_ is gone once the object is deleted.
    if (n == 0) delete this;
    return static_cast<ULONG>(n);
}

STDMETHODIMP CMiniportMidi::GetDescription(PPCFILTER_DESCRIPTOR* description) {
    if (!description) return STATUS_INVALID_PARAMETER;
    *description = const_cast<PPCFILTER_DESCRIPTOR>(&kMidiFilter);
    return STATUS_SUCCESS;
}

STDMETHODIMP CMiniportMidi::DataRangeIntersection(ULONG, PKSDATARANGE, PKSDATARANGE, ULONG, PVOID,
                                                  PULONG) {
    return STATUS_NOT_IMPLEMENTED;  // port-class's own intersection serves
}

STDMETHODIMP CMiniportMidi::Init(PUNKNOWN, PRESOURCELIST, PPORTMIDI port,
                                 PSERVICEGROUP* serviceGroup) {
    if (!port || !serviceGroup) return STATUS_INVALID_PARAMETER;
    *serviceGroup = NULL;
    const NTSTATUS st = PcNewServiceGroup(&group_, NULL);
    if (!NT_SUCCESS(st)) {
        // Cleared so that the destructor does not release a group that was never made.
        group_ = NULL;
        return st;
    }
    port_ = port;
    // The group then has two references, one for group_ and one for the caller's pointer.
    group_->AddRef();
    *serviceGroup = group_;
    return STATUS_SUCCESS;
}

// Input reaches the streams' rings as it arrives; there is nothing to poll.
STDMETHODIMP_(void) CMiniportMidi::Service() {}

MidiTransport* CMiniportMidi::transport() const {
    // Gives null while the factory or its device context is not set; NewStream turns that into an
    // invalid device state.
    auto* f = static_cast<MidiFactory*>(factory);
    return f && f->context ? &f->context->midi : NULL;
}

STDMETHODIMP CMiniportMidi::NewStream(PMINIPORTMIDISTREAM* stream, PUNKNOWN, POOL_TYPE pool,
                                      ULONG pin, BOOLEAN capture, PKSDATAFORMAT,
                                      PSERVICEGROUP* serviceGroup) {
    if (!stream) return STATUS_INVALID_PARAMETER;
    *stream = NULL;
    if (serviceGroup) *serviceGroup = NULL;
    MidiTransport* t = transport();
    if (!t || !port_) return STATUS_INVALID_DEVICE_STATE;
    // Checked before an open is taken, so a mismatch of pin and direction leaves nothing to undo.
    if ((capture && pin != kMidiPinCapture) || (!capture && pin != kMidiPinRender))
        return STATUS_INVALID_PARAMETER;
    // The port's opens are taken first: a fifth stream of a kind is refused.
    ULONGLONG client = 0;
    if (capture ? !midiAttachStream(t, port_, group_, &client) : !midiOpenOutput(t))
        return STATUS_INSUFFICIENT_RESOURCES;
    auto* s = new (pool, kKxwmPoolTag) CMiniportMidiStream(this, t, capture != FALSE, client);
    // Without an object no destructor will run, so the open taken above is given back here by
    // hand.
    if (!s) {
        if (capture)
            midiDetach(t, client);
        else
            midiCloseOutput(t);
        return STATUS_INSUFFICIENT_RESOURCES;
    }
    s->AddRef();
    *stream = s;
    if (serviceGroup && group_) {
        group_->AddRef();
        *serviceGroup = group_;
    }
    return STATUS_SUCCESS;
}

CMiniportMidiStream::CMiniportMidiStream(CMiniportMidi* miniport, MidiTransport* transport,
                                         bool capture, ULONGLONG client)
    : miniport_(miniport), transport_(transport), capture_(capture), client_(client) {
    // Keeps the miniport, and with it the service group handed to midiAttachStream, alive as long
    // as the stream.
    miniport_->AddRef();
}

CMiniportMidiStream::~CMiniportMidiStream() {
    // The client goes before the miniport is released, since that release may be the last and
    // would then release the service group too.
    if (capture_)
        midiDetach(transport_, client_);
    else
        midiCloseOutput(transport_);
    miniport_->Release();
}

STDMETHODIMP CMiniportMidiStream::QueryInterface(REFIID iid, PVOID* object) {
    *object = NULL;
    if (iid != IID_IUnknown && iid != IID_IMiniportMidiStream) return STATUS_INVALID_PARAMETER;
    *object = static_cast<IMiniportMidiStream*>(this);
    AddRef();
    return STATUS_SUCCESS;
}
STDMETHODIMP_(ULONG) CMiniportMidiStream::AddRef() {
    return static_cast<ULONG>(InterlockedIncrement(&refs_));
}
STDMETHODIMP_(ULONG) CMiniportMidiStream::Release() {
    const LONG n = InterlockedDecrement(&refs_);
    if (n == 0) delete this;
    return static_cast<ULONG>(n);
}

STDMETHODIMP CMiniportMidiStream::SetFormat(PKSDATAFORMAT) { return STATUS_SUCCESS; }

STDMETHODIMP CMiniportMidiStream::SetState(KSSTATE state) {
    // Input is delivered only in the run state; pause, acquire and stop turn it off. A render
    // stream just remembers the state, which Write checks.
    if (capture_) midiSetDelivery(transport_, client_, state == KSSTATE_RUN);
    state_ = state;
    return STATUS_SUCCESS;
}

STDMETHODIMP CMiniportMidiStream::Read(PVOID buffer, ULONG length, PULONG bytesRead) {
    if (!bytesRead) return STATUS_INVALID_PARAMETER;
    *bytesRead = 0;
    if (!capture_) return STATUS_INVALID_DEVICE_REQUEST;
    if (!buffer || length == 0) return STATUS_SUCCESS;
    *bytesRead = midiReadClient(transport_, client_, static_cast<UCHAR*>(buffer), length);
    return STATUS_SUCCESS;
}

// What the ring cannot hold is left to port-class, which offers it again: the parser
// state remembers where the message stood, so no byte is sent twice or lost.
STDMETHODIMP CMiniportMidiStream::Write(PVOID buffer, ULONG length, PULONG bytesWritten) {
    if (!bytesWritten) return STATUS_INVALID_PARAMETER;
    *bytesWritten = 0;
    if (capture_) return STATUS_INVALID_DEVICE_REQUEST;
    // Outside the run state nothing is taken, yet the call succeeds: the caller learns it from the
    // count of 0.
    if (!buffer || length == 0 || state_ != KSSTATE_RUN) return STATUS_SUCCESS;
    ULONG left = length;
    // The count in left comes back as what was not taken: with a length of 10 and 4 left over, 6
    // bytes are reported written.
    parser_ = midiWriteBytes(transport_, parser_, static_cast<const UCHAR*>(buffer), &left);
    *bytesWritten = length - left;
    return STATUS_SUCCESS;
}
