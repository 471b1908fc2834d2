#include "control_device.h"

#include "settings.h"

#include <string.h>

namespace {

class ControlKind final : public KxDeviceKind {
public:
    bool isAdapterDevice() const override { return false; }
};
ControlKind gControlKind;

constexpr ULONG kReadTag = 0x66496E49;  // "InIf"

// "\Device\Kxwm1103001" and the like, into a 260-character buffer.
void formatName(WCHAR* out, const WCHAR* prefix, ULONG unit) {
    int n = 0;
    for (const WCHAR* p = prefix; *p; ++p) out[n++] = *p;
    for (const WCHAR* p = KXWM_DRIVER_NAME; *p; ++p) out[n++] = *p;
    out[n++] = static_cast<WCHAR>(u'0' + unit / 100 % 10);
    out[n++] = static_cast<WCHAR>(u'0' + unit / 10 % 10);
    out[n++] = static_cast<WCHAR>(u'0' + unit % 10);
    out[n] = 0;
}

NTSTATUS finish(PIRP irp, NTSTATUS st, ULONG outLength) {
    irp->IoStatus.Status = st;
    irp->IoStatus.Information = outLength;
    IoCompleteRequest(irp, IO_NO_INCREMENT);
    return st;
}

NTSTATUS readInfPath(DeviceContext* ctx, UCHAR* out, ULONG outLength) {
    HANDLE key = NULL;
    if (!NT_SUCCESS(IoOpenDeviceRegistryKey(ctx->pdo, PLUGPLAY_REGKEY_DRIVER, KEY_READ, &key)))
        return STATUS_INVALID_HANDLE;
    const ULONG size = 255;
    auto* info = static_cast<PKEY_VALUE_PARTIAL_INFORMATION>(
        ExAllocatePoolWithTag(PagedPool, size, kReadTag));
    NTSTATUS st = STATUS_INVALID_HANDLE;
    if (info) {
        UNICODE_STRING name;
        RtlInitUnicodeString(&name, TEXT("InfPath"));
        ULONG got = 0;
        if (NT_SUCCESS(ZwQueryValueKey(key, &name, KeyValuePartialInformation, info, size, &got))) {
            const ULONG data = info->DataLength;
            if (outLength < 4 + data) {
                st = STATUS_BUFFER_TOO_SMALL;
            } else {
                memcpy(out + 4, info->Data, data);
                st = STATUS_SUCCESS;
            }
        }
        ExFreePoolWithTag(info, kReadTag);
    }
    ZwClose(key);
    return st;
}

void controllerName(DeviceContext* ctx, ControllerName* out) {
    const ULONG bufferBytes = 2052, usable = 2046;
    auto* name = static_cast<PUSB_HUB_NAME>(
        ExAllocatePoolWithTag(NonPagedPoolNx, bufferBytes, kKxwmPoolTag));
    bool ok = false;
    if (name) {
        memset(name, 0, bufferBytes);
        if (NT_SUCCESS(usbControllerName(&ctx->usb, name, usable))) {
            // The name and its terminator must fit the record's 1024 characters.
            ULONG bytes = name->ActualLength;
            if (bytes > usable) bytes = usable;
            bytes &= ~1u;
            out->byteLength = bytes;
            memcpy(out->name, name->HubName, bytes);
            out->name[bytes / 2] = 0;
            ok = true;
        }
        ExFreePoolWithTag(name, kKxwmPoolTag);
    }
    if (!ok) {
        static const WCHAR kNone[] = TEXT("NoHostName");
        memcpy(out->name, kNone, sizeof(kNone));
        out->byteLength = 20;
    }
}

// Codes of the queued families that do nothing here.
constexpr ULONG kNotImplemented[] = {0x222078, 0x22207c, 0x222080, 0x2220c4,
                                     0x2220c8, 0x2220cc, 0x2220d0, 0x222100};

// Codes without a sender among the deliverables: index checks, the no-ops and the
// queued streams. STATUS_PENDING when the request was queued.
NTSTATUS otherStreamCode(DeviceContext* ctx, PIRP irp, ULONG code, UCHAR* in, ULONG inLength,
                         ULONG outLength) {
    if (code >= kKxwmIndexCheckFirst && code <= kKxwmIndexCheckLast && (code & 3) == 0)
        return STATUS_SUCCESS;
    for (ULONG c : kNotImplemented)
        if (c == code) return STATUS_NOT_IMPLEMENTED;
    const bool first = code >= kKxwmQueuedFirst && code <= kKxwmQueuedLast;
    const bool second = code >= kKxwmPinFirst && code <= kKxwmPinLast;
    if (!first && !second) return STATUS_INVALID_PARAMETER;
    const ULONG at = first ? 0 : 4;
    if (inLength < at + 4) return STATUS_BUFFER_TOO_SMALL;
    ULONG index;
    memcpy(&index, in + at, 4);
    if (index != 0) return STATUS_INVALID_PARAMETER;
    if (first) return queuedControl(&ctx->queued, irp, code, in, inLength, outLength);
    return pinControl(&ctx->queued.pin, irp, code, in, inLength, outLength);
}

bool asioFamily(ULONG code) {
    return code == IOCTL_KXWM_GET_SAMPLE_RATE ||
           (code >= kKxwmAsioFirst && code <= kKxwmAsioLast) ||
           code == IOCTL_KXWM_ASIO_CONFIRM_RATE ||
           (code >= kKxwmIndexCheckFirst && code <= kKxwmIndexCheckLast);
}

// One control request. A code's input record is copied aside before its output area is
// zeroed, so that no stale pool byte reaches the caller.
struct ControlRequest {
    DeviceContext* ctx;
    PIRP irp;
    PFILE_OBJECT file;
    ULONG code;
    UCHAR* buffer;
    ULONG inLength, outLength;

    template <class Record>
    Record in() const {
        Record r;
        memcpy(&r, buffer, sizeof(r));
        return r;
    }
    void zero() const {
        if (buffer && outLength) memset(buffer, 0, outLength);
    }
    template <class Record>
    void answer(const Record& r) const {
        zero();
        memcpy(buffer, &r, sizeof(r));
    }
    ULONG rate() const { return ctx->engine.rate ? ctx->engine.rate : ctx->sampleRate; }
};

DeviceFormatState currentSettings() {
    KIRQL irql;
    KeAcquireSpinLock(&gSettings.lock, &irql);
    const DeviceFormatState state = gSettings.current;
    KeReleaseSpinLock(&gSettings.lock, irql);
    return state;
}

NTSTATUS getInfPath(const ControlRequest& q) {
    q.zero();
    return readInfPath(q.ctx, q.buffer, q.outLength);
}

NTSTATUS getBusy(const ControlRequest& q) {
    DeviceContext* ctx = q.ctx;
    const ULONG busy = ctx->usb.highSpeed &&
                       ((ctx->midiStarted && midiBusy(&ctx->midi)) || engineRunning(&ctx->engine));
    q.answer(busy);
    return STATUS_SUCCESS;
}

NTSTATUS getControllerName(const ControlRequest& q) {
    q.zero();
    controllerName(q.ctx, reinterpret_cast<ControllerName*>(q.buffer));
    return STATUS_SUCCESS;
}

NTSTATUS getCaps(const ControlRequest& q) {
    q.answer(KxwmCaps{1, 2, 2, 0});
    return STATUS_SUCCESS;
}

NTSTATUS getPresent(const ControlRequest& q) {
    q.answer(ULONG{q.ctx->usb.highSpeed ? 1u : 0u});
    return STATUS_SUCCESS;
}

NTSTATUS notSupported(const ControlRequest&) { return STATUS_NOT_SUPPORTED; }
NTSTATUS invalidParameter(const ControlRequest&) { return STATUS_INVALID_PARAMETER; }

NTSTATUS zeroWord(const ControlRequest& q) {
    q.zero();
    return STATUS_SUCCESS;
}

NTSTATUS getSettings(const ControlRequest& q) {
    KxwmSettingsRecord r;
    r.state = currentSettings();
    r.status = 1;
    q.answer(r);
    return STATUS_SUCCESS;
}

NTSTATUS setSettings(const ControlRequest& q) {
    KxwmSettingsRecord r = q.in<KxwmSettingsRecord>();
    r.status = settingsCommit(r.state);
    settingsPersist();
    q.answer(r);
    return STATUS_SUCCESS;
}

NTSTATUS getSampleRate(const ControlRequest& q) {
    q.answer(KxwmTwoWords{0, q.rate()});
    return STATUS_SUCCESS;
}

NTSTATUS attach(const ControlRequest& q) {
    const KxwmAttachRecord r = q.in<KxwmAttachRecord>();
    q.zero();
    return asioAttach(&q.ctx->direct, q.file, r);
}

NTSTATUS detach(const ControlRequest& q) {
    const KxwmDetachRecord r = q.in<KxwmDetachRecord>();
    q.zero();
    return asioDetach(&q.ctx->direct, q.file, r);
}

NTSTATUS stop(const ControlRequest& q) {
    q.zero();
    return asioStop(&q.ctx->direct, q.file);
}

NTSTATUS getLatencies(const ControlRequest& q) {
    KxwmLatencyRecord r{};
    LONG input = 0, output = 0;
    kxwmLatencies(q.rate(), currentSettings(), &input, &output);
    r.inputLatency = input;
    r.outputLatency = output;
    q.answer(r);
    return STATUS_SUCCESS;
}

NTSTATUS getBufferSize(const ControlRequest& q) {
    q.answer(kxwmBufferSize(q.rate(), currentSettings()));
    return STATUS_SUCCESS;
}

NTSTATUS getSampleBytes(const ControlRequest& q) {
    q.answer(KxwmTwoWords{0, gSettings.current.sample32 ? 4u : 2u});
    return STATUS_SUCCESS;
}

NTSTATUS getPosition(const ControlRequest& q) {
    KxwmPositionRecord r = q.in<KxwmPositionRecord>();
    asioGetPosition(&r);
    r.reserved = 0;
    q.answer(r);
    return STATUS_SUCCESS;
}

// The output is the client's sample buffer, described by the request's MDL.
NTSTATUS mapBuffer(const ControlRequest& q) {
    const KxwmMapInput r = q.in<KxwmMapInput>();
    const ULONG sampleBytes = gSettings.current.sample32 ? 4 : 2;
    const ULONGLONG need = ULONGLONG{4} * 2 * r.bufferFrames * sampleBytes;
    if (r.bufferFrames == 0 || need > 0x7FFFFFFF || q.outLength < need || !q.irp->MdlAddress)
        return STATUS_BUFFER_TOO_SMALL;
    return asioMapBuffer(&q.ctx->direct, q.file, q.irp, r.bufferFrames);
}

NTSTATUS vendorRequest(const ControlRequest& q) {
    USHORT value;
    memcpy(&value, q.buffer + 4, 2);
    usbVendorRequest(&q.ctx->usb, value);
    q.zero();
    return STATUS_SUCCESS;
}

NTSTATUS openOrCloseStream(const ControlRequest& q) {
    KxwmStreamRecord r = q.in<KxwmStreamRecord>();
    AsioDirectStream* s = &q.ctx->direct;
    const NTSTATUS st = q.code == IOCTL_KXWM_ASIO_OPEN_STREAM ? asioOpenStream(s, q.file, &r)
                                                              : asioCloseStream(s, q.file, &r);
    r.reserved = 0;
    q.answer(r);
    return st;
}

NTSTATUS syncTime(const ControlRequest& q) {
    const KxwmTwoWords r = q.in<KxwmTwoWords>();
    q.zero();
    asioSyncTime(&q.ctx->direct, r.value);
    return STATUS_SUCCESS;
}

// Only the count and the rate are read: the record's first 12 bytes.
constexpr ULONG kClientInfoRead = 12;
NTSTATUS setClientInfo(const ControlRequest& q) {
    ULONG words[kClientInfoRead / 4];
    memcpy(words, q.buffer, sizeof(words));
    q.zero();
    asioSetClientInfo(words[1], words[2]);
    return STATUS_SUCCESS;
}

NTSTATUS getClientInfo(const ControlRequest& q) {
    KxwmClientInfo r{};
    asioGetClientInfo(&r);
    q.answer(r);
    return STATUS_SUCCESS;
}

// Each code with the lengths it requires (a shorter request fails with
// STATUS_BUFFER_TOO_SMALL and touches nothing). A code that only writes fails with
// STATUS_INVALID_HANDLE without a system buffer. The general codes are served at any
// speed, the others only at high speed.
constexpr ULONG kAnySpeed = 1;  // served also at full speed
using ControlCode = KxwmCode<ControlRequest>;
constexpr ControlCode kControlCodes[] = {
    {IOCTL_KXWM_GET_INF_PATH, 0, 4, kAnySpeed, getInfPath},
    {IOCTL_KXWM_GET_BUSY, 0, 4, kAnySpeed, getBusy},
    {IOCTL_KXWM_GET_CONTROLLER_NAME, 0, sizeof(ControllerName), kAnySpeed, getControllerName},
    {IOCTL_KXWM_GET_CAPS, 0, sizeof(KxwmCaps), kAnySpeed, getCaps},
    {IOCTL_KXWM_GET_PRESENT, 0, 4, kAnySpeed, getPresent},
    {IOCTL_KXWM_RESERVED_48, 0, 0, kAnySpeed, notSupported},
    {IOCTL_KXWM_RESERVED_4C, 0, 4, kAnySpeed, zeroWord},
    {IOCTL_KXWM_GET_SETTINGS, 0, sizeof(KxwmSettingsRecord), kAnySpeed, getSettings},
    {IOCTL_KXWM_SET_SETTINGS, sizeof(KxwmSettingsRecord), sizeof(KxwmSettingsRecord), kAnySpeed,
     setSettings},
    {IOCTL_KXWM_GET_SAMPLE_RATE, 0, sizeof(KxwmTwoWords), 0, getSampleRate},
    {IOCTL_KXWM_ASIO_ATTACH, sizeof(KxwmAttachRecord), 0, 0, attach},
    {IOCTL_KXWM_ASIO_DETACH, sizeof(KxwmDetachRecord), 0, 0, detach},
    {IOCTL_KXWM_ASIO_STOP, 0, 0, 0, stop},
    {IOCTL_KXWM_ASIO_GET_LATENCIES, sizeof(KxwmLatencyRecord), sizeof(KxwmLatencyRecord), 0,
     getLatencies},
    {IOCTL_KXWM_ASIO_GET_BUFFER_SIZE, 0, sizeof(AsioBufferSize), 0, getBufferSize},
    {IOCTL_KXWM_ASIO_GET_SAMPLE_BYTES, 0, sizeof(KxwmTwoWords), 0, getSampleBytes},
    {IOCTL_KXWM_ASIO_GET_POSITION, sizeof(KxwmPositionRecord), sizeof(KxwmPositionRecord), 0,
     getPosition},
    {IOCTL_KXWM_ASIO_MAP_BUFFER, sizeof(KxwmMapInput), 0, 0, mapBuffer},
    {IOCTL_KXWM_VENDOR_REQUEST, 6, 0, 0, vendorRequest},
    {IOCTL_KXWM_ASIO_OPEN_STREAM, sizeof(KxwmStreamRecord), sizeof(KxwmStreamRecord), 0,
     openOrCloseStream},
    {IOCTL_KXWM_ASIO_CLOSE_STREAM, sizeof(KxwmStreamRecord), sizeof(KxwmStreamRecord), 0,
     openOrCloseStream},
    {IOCTL_KXWM_ASIO_SYNC_TIME, sizeof(KxwmTwoWords), 0, 0, syncTime},
    {IOCTL_KXWM_ASIO_SET_CLIENT_INFO, kClientInfoRead, 0, 0, setClientInfo},
    {IOCTL_KXWM_ASIO_GET_CLIENT_INFO, 0, sizeof(KxwmClientInfo), 0, getClientInfo},
    {IOCTL_KXWM_ASIO_RESERVED_12C, 0, 0, 0, invalidParameter},
    {IOCTL_KXWM_ASIO_RESERVED_134, 0, 0, 0, invalidParameter},
    {IOCTL_KXWM_ASIO_RESERVED_148, 0, 0, 0, invalidParameter},
    {IOCTL_KXWM_ASIO_CONFIRM_RATE, 0, 0, 0, invalidParameter},
};

NTSTATUS runCode(const ControlCode& c, const ControlRequest& q) {
    if (q.inLength < c.inSize || q.outLength < c.outSize) return STATUS_BUFFER_TOO_SMALL;
    if (c.inSize && !q.buffer) return STATUS_BUFFER_TOO_SMALL;
    if (c.outSize && !q.buffer) return STATUS_INVALID_HANDLE;
    return c.handler(q);
}

}  // namespace

NTSTATUS controlDeviceCreate(DeviceContext* ctx) {
    for (ULONG unit = 1; unit <= kKxwmMaxUnits; ++unit) {
        formatName(ctx->deviceName, TEXT("\\Device\\"), unit);
        UNICODE_STRING name;
        RtlInitUnicodeString(&name, ctx->deviceName);
        PDEVICE_OBJECT dev = NULL;
        NTSTATUS st =
            IoCreateDevice(ctx->driver, kExtensionSize, &name, FILE_DEVICE_UNKNOWN, 0, FALSE, &dev);
        if (st == STATUS_OBJECT_NAME_COLLISION) continue;
        if (!NT_SUCCESS(st)) return st;
        dev->Flags |= DO_DIRECT_IO | DO_POWER_PAGABLE;
        AdapterExtension* ext = adapterExtension(dev);
        ext->kind = &gControlKind;
        ext->context = ctx;
        ext->driver = ctx->driver;
        ext->pdo = ctx->pdo;
        dev->Flags &= ~DO_DEVICE_INITIALIZING;
        ctx->controlDevice = dev;
        ctx->unit = unit;
        if (ctx->usb.highSpeed) {
            formatName(ctx->linkName, TEXT("\\DosDevices\\"), unit);
            UNICODE_STRING link;
            RtlInitUnicodeString(&link, ctx->linkName);
            ctx->linkCreated = NT_SUCCESS(IoCreateSymbolicLink(&link, &name));
        }
        return STATUS_SUCCESS;
    }
    return STATUS_INSUFFICIENT_RESOURCES;
}

void controlDeviceDelete(DeviceContext* ctx) {
    if (ctx->linkCreated) {
        UNICODE_STRING link;
        RtlInitUnicodeString(&link, ctx->linkName);
        IoDeleteSymbolicLink(&link);
        ctx->linkCreated = false;
    }
    if (ctx->controlDevice) {
        IoDeleteDevice(ctx->controlDevice);
        ctx->controlDevice = NULL;
    }
}

void controlCleanup(DeviceContext* ctx, PFILE_OBJECT file) {
    asioCleanup(&ctx->direct, file);
    queuedCleanup(&ctx->queued, file);
    if (ctx->midiStarted) midiCleanup(&ctx->midi, file);
}

NTSTATUS controlDispatch(DeviceContext* ctx, PIRP irp) {
    PIO_STACK_LOCATION sp = IoGetCurrentIrpStackLocation(irp);
    if (!sp || !ctx) return finish(irp, STATUS_INVALID_PARAMETER, 0);
    const ULONG code = sp->Parameters.DeviceIoControl.IoControlCode;
    const ULONG outLength = sp->Parameters.DeviceIoControl.OutputBufferLength;
    const ControlRequest q{ctx,
                           irp,
                           sp->FileObject,
                           code,
                           static_cast<UCHAR*>(irp->AssociatedIrp.SystemBuffer),
                           sp->Parameters.DeviceIoControl.InputBufferLength,
                           outLength};
    const bool hs = ctx->usb.highSpeed;
    const ControlCode* entry = kxwmFindCode(kControlCodes, code);

    NTSTATUS st;
    if (entry && (entry->flags & kAnySpeed)) {
        st = runCode(*entry, q);
    } else if (midiIsCode(code)) {
        st = hs && ctx->midiStarted
                 ? midiControl(&ctx->midi, irp, code, q.buffer, q.inLength, outLength)
                 : STATUS_SUCCESS;
    } else if (!hs) {
        st = asioFamily(code) ? STATUS_NOT_IMPLEMENTED : STATUS_INVALID_PARAMETER;
    } else if (entry) {
        st = runCode(*entry, q);
    } else {
        st = otherStreamCode(ctx, irp, code, q.buffer, q.buffer ? q.inLength : 0,
                             q.buffer ? outLength : 0);
    }
    if (st == STATUS_PENDING) return st;
    return finish(irp, st, outLength);
}
