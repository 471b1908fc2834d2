// The device context of one unit: its USB device, MIDI transport, engine and direct
// stream, the control device, the service timer and the engine thread.
#pragma once

#include "asio_stream.h"
#include "isoch_engine.h"
#include "kxwm_defs.h"
#include "midi_transport.h"
#include "queued_stream.h"
#include "usb_device.h"

enum DeviceState : LONG {
    kStateNotStarted = 0,
    kStateStarted = 1,
    kStateWorkingAgain = 2,
    kStatePoweredDown = 3,
    kStateSurpriseRemoved = 4,
    kStateStopped = 5,
};

// The kind object at the start of the driver's part of an extension.
class KxDeviceKind {
public:
    virtual bool isAdapterDevice() const = 0;
    bool isControlDevice() const { return !isAdapterDevice(); }
};

struct DeviceContext;
class SubdeviceFactory;

// The driver's 32 bytes behind port-class's 512 in both device objects' extensions.
struct AdapterExtension {
    KxDeviceKind* kind;
    DeviceContext* context;
    PDRIVER_OBJECT driver;
    PDEVICE_OBJECT pdo;
};
constexpr ULONG kPortClassReserved = 512;
constexpr ULONG kExtensionSize = 544;
static_assert(kPortClassReserved + sizeof(AdapterExtension) == kExtensionSize, "extension layout");

inline AdapterExtension* adapterExtension(PDEVICE_OBJECT d) {
    if (!d || !d->DeviceExtension) return NULL;
    return reinterpret_cast<AdapterExtension*>(static_cast<UCHAR*>(d->DeviceExtension) +
                                               kPortClassReserved);
}

struct DeviceContext {
    PDRIVER_OBJECT driver;
    PDEVICE_OBJECT pdo;
    PDEVICE_OBJECT lowerPdo;
    LONG refs;
    LONG state;
    KEVENT controlMutex;
    PDEVICE_OBJECT fdo;
    PDEVICE_OBJECT controlDevice;
    ULONG unit;  // 1 to 4
    bool linkCreated;
    WCHAR deviceName[260];
    WCHAR linkName[260];
    ULONG sampleRate;
    ULONG topologyValue;
    KxwmUsbDevice usb;
    MidiTransport midi;
    IsochEngine engine;
    AsioDirectStream direct;
    QueuedStreams queued;
    // Service timer and the engine thread.
    KTIMER timer;
    KDPC timerDpc;
    bool timerRunning;
    HANDLE thread;
    PVOID threadObject;
    KEVENT threadStop;
    bool midiStarted;
    SubdeviceFactory* factories[4];
};

DeviceContext* contextCreate(PDRIVER_OBJECT driver, PDEVICE_OBJECT pdo, PDEVICE_OBJECT fdo);
// Configures the USB device, creates the control device, loads the settings.
bool contextInitialise(DeviceContext* ctx);
void contextReference(DeviceContext* ctx);
// The release that brings the count to 0 deletes the control device and its link and
// frees the context.
void contextRelease(DeviceContext* ctx);
NTSTATUS contextStartThread(DeviceContext* ctx);
void contextStartTimer(DeviceContext* ctx);
void contextStopTimer(DeviceContext* ctx);
void contextPowerDown(DeviceContext* ctx);
bool contextPowerUp(DeviceContext* ctx);
void contextResume(DeviceContext* ctx);
void contextStop(DeviceContext* ctx);
void contextSetState(DeviceContext* ctx, LONG state, const LONG* unlessIn, int count);
