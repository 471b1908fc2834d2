// The MIDI miniport and its streams: what port-class calls to carry the MIDI port's
// bytes to the MIDI transport (render) and back from it (capture).
#pragma once

#include <portcls.h>

#include "miniports.h"
#include "usb_midi.h"

struct MidiTransport;

// The streaming pins of the MIDI filter.
constexpr ULONG kMidiPinRender = 0;   // the host's bytes to the unit
constexpr ULONG kMidiPinCapture = 1;  // the unit's bytes to the host

class CMiniportMidi final : public IMiniportMidi, public KxPoolObject {
public:
    // Port-class never aggregates the miniport: the outer unknown goes unused.
    explicit CMiniportMidi(PUNKNOWN) {}
    virtual ~CMiniportMidi();
    STDMETHODIMP QueryInterface(REFIID iid, PVOID* object) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;
    STDMETHODIMP GetDescription(PPCFILTER_DESCRIPTOR* description) override;
    STDMETHODIMP DataRangeIntersection(ULONG, PKSDATARANGE, PKSDATARANGE, ULONG, PVOID,
                                       PULONG) override;
    STDMETHODIMP Init(PUNKNOWN adapter, PRESOURCELIST resources, PPORTMIDI port,
                      PSERVICEGROUP* serviceGroup) override;
    STDMETHODIMP_(void) Service() override;
    STDMETHODIMP NewStream(PMINIPORTMIDISTREAM* stream, PUNKNOWN outer, POOL_TYPE pool, ULONG pin,
                           BOOLEAN capture, PKSDATAFORMAT format,
                           PSERVICEGROUP* serviceGroup) override;

    SubdeviceFactory* factory = NULL;

private:
    MidiTransport* transport() const;

    LONG refs_ = 0;
    PPORTMIDI port_ = NULL;  // not referenced: the port holds this miniport
    PSERVICEGROUP group_ = NULL;
};

class CMiniportMidiStream final : public IMiniportMidiStream, public KxPoolObject {
public:
    CMiniportMidiStream(CMiniportMidi* miniport, MidiTransport* transport, bool capture,
                        ULONGLONG client);
    virtual ~CMiniportMidiStream();
    STDMETHODIMP QueryInterface(REFIID iid, PVOID* object) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;
    STDMETHODIMP SetFormat(PKSDATAFORMAT format) override;
    STDMETHODIMP SetState(KSSTATE state) override;
    STDMETHODIMP Read(PVOID buffer, ULONG length, PULONG bytesRead) override;
    STDMETHODIMP Write(PVOID buffer, ULONG length, PULONG bytesWritten) override;

private:
    CMiniportMidi* miniport_;
    MidiTransport* transport_;
    bool capture_;
    ULONGLONG client_;  // capture: the transport's input client
    LONG refs_ = 0;
    KSSTATE state_ = KSSTATE_STOP;
    UsbMidiParserState parser_{};  // render: running status and open messages between writes
};
