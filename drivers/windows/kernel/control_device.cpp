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

// Codes without a sender among the deliverables: index checks, the no-ops and the
// queued streams. STATUS_PENDING when the request was queued.
NTSTATUS otherStreamCode(DeviceContext* ctx, PIRP irp, ULONG code, UCHAR* in, ULONG inLength,
                         ULONG outLength) {
    if (code >= 0x222230 && code <= 0x222240 && (code & 3) == 0) return STATUS_SUCCESS;
    switch (code) {
    case 0x222078:
    case 0x22207c:
    case 0x222080:
    case 0x2220c4:
    case 0x2220c8:
    case 0x2220cc:
    case 0x2220d0:
    case 0x222100: return STATUS_NOT_IMPLEMENTED;
    default: break;
    }
    const bool first = code >= 0x222054 && code <= 0x2220da;
    const bool second = code >= 0x2220f4 && code <= 0x222114;
    if (!first && !second) return STATUS_INVALID_PARAMETER;
    const ULONG at = first ? 0 : 4;
    if (inLength < at + 4) return STATUS_BUFFER_TOO_SMALL;
    ULONG index;
    memcpy(&index, in + at, 4);
    if (index != 0) return STATUS_INVALID_PARAMETER;
    if (first) return queuedControl(&ctx->queued, irp, code, in, inLength, outLength);
    return pinControl(&ctx->queued.pin, irp, code, in, inLength, outLength);
}

bool isMidiCode(ULONG code) {
    return (code >= 0x222168 && code <= 0x22217c) || (code >= 0x222194 && code <= 0x2221a8);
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
    const ULONG inLength = sp->Parameters.DeviceIoControl.InputBufferLength;
    const ULONG outLength = sp->Parameters.DeviceIoControl.OutputBufferLength;
    auto* buffer = static_cast<UCHAR*>(irp->AssociatedIrp.SystemBuffer);
    const bool hs = ctx->usb.highSpeed;

    // A code's input record is copied aside before its output area is zeroed, so that no
    // stale pool byte reaches the caller.
    auto needIn = [&](ULONG size) { return inLength >= size && buffer; };
    auto needOut = [&](ULONG size) { return outLength >= size; };
    auto zeroOut = [&] {
        if (buffer && outLength) memset(buffer, 0, outLength);
    };
    auto done = [&](NTSTATUS st) { return finish(irp, st, outLength); };

    switch (code) {
    case IOCTL_KXWM_GET_INF_PATH: {
        if (!needOut(4)) return done(STATUS_BUFFER_TOO_SMALL);
        if (!buffer) return done(STATUS_INVALID_HANDLE);
        zeroOut();
        return done(readInfPath(ctx, buffer, outLength));
    }
    case IOCTL_KXWM_GET_BUSY: {
        if (!needOut(4)) return done(STATUS_BUFFER_TOO_SMALL);
        if (!buffer) return done(STATUS_INVALID_HANDLE);
        zeroOut();
        const ULONG busy =
            hs && ((ctx->midiStarted && midiBusy(&ctx->midi)) || engineRunning(&ctx->engine));
        memcpy(buffer, &busy, 4);
        return done(STATUS_SUCCESS);
    }
    case IOCTL_KXWM_GET_CONTROLLER_NAME: {
        if (!needOut(sizeof(ControllerName))) return done(STATUS_BUFFER_TOO_SMALL);
        if (!buffer) return done(STATUS_INVALID_HANDLE);
        zeroOut();
        controllerName(ctx, reinterpret_cast<ControllerName*>(buffer));
        return done(STATUS_SUCCESS);
    }
    case IOCTL_KXWM_GET_CAPS: {
        if (!needOut(sizeof(KxwmCaps))) return done(STATUS_BUFFER_TOO_SMALL);
        if (!buffer) return done(STATUS_INVALID_HANDLE);
        zeroOut();
        KxwmCaps caps{1, 2, 2, 0};
        memcpy(buffer, &caps, sizeof(caps));
        return done(STATUS_SUCCESS);
    }
    case IOCTL_KXWM_GET_PRESENT: {
        if (!needOut(4)) return done(STATUS_BUFFER_TOO_SMALL);
        if (!buffer) return done(STATUS_INVALID_HANDLE);
        zeroOut();
        const ULONG present = hs ? 1 : 0;
        memcpy(buffer, &present, 4);
        return done(STATUS_SUCCESS);
    }
    case IOCTL_KXWM_RESERVED_48: return done(STATUS_NOT_SUPPORTED);
    case IOCTL_KXWM_RESERVED_4C: {
        if (!needOut(4)) return done(STATUS_BUFFER_TOO_SMALL);
        if (!buffer) return done(STATUS_INVALID_HANDLE);
        zeroOut();
        return done(STATUS_SUCCESS);
    }
    case IOCTL_KXWM_GET_SETTINGS: {
        if (!needOut(sizeof(KxwmSettingsRecord))) return done(STATUS_BUFFER_TOO_SMALL);
        if (!buffer) return done(STATUS_INVALID_HANDLE);
        zeroOut();
        KxwmSettingsRecord r;
        KIRQL irql;
        KeAcquireSpinLock(&gSettings.lock, &irql);
        r.state = gSettings.current;
        KeReleaseSpinLock(&gSettings.lock, irql);
        r.status = 1;
        memcpy(buffer, &r, sizeof(r));
        return done(STATUS_SUCCESS);
    }
    case IOCTL_KXWM_SET_SETTINGS: {
        if (!needIn(sizeof(KxwmSettingsRecord)) || !needOut(sizeof(KxwmSettingsRecord)))
            return done(STATUS_BUFFER_TOO_SMALL);
        KxwmSettingsRecord r;
        memcpy(&r, buffer, sizeof(r));
        r.status = settingsCommit(r.state);
        settingsPersist();
        zeroOut();
        memcpy(buffer, &r, sizeof(r));
        return done(STATUS_SUCCESS);
    }
    default: break;
    }

    if (isMidiCode(code)) {
        if (!hs || !ctx->midiStarted) return done(STATUS_SUCCESS);
        return done(midiControl(&ctx->midi, irp, code, buffer, inLength, outLength));
    }

    if (!hs) {
        const bool asio = code == IOCTL_KXWM_GET_SAMPLE_RATE ||
                          (code >= 0x222054 && code <= 0x222160) || code == 0x2223e8 ||
                          (code >= 0x222230 && code <= 0x222240);
        return done(asio ? STATUS_NOT_IMPLEMENTED : STATUS_INVALID_PARAMETER);
    }

    PFILE_OBJECT file = sp->FileObject;
    AsioDirectStream* s = &ctx->direct;
    switch (code) {
    case IOCTL_KXWM_GET_SAMPLE_RATE: {
        if (!needOut(sizeof(KxwmTwoWords))) return done(STATUS_BUFFER_TOO_SMALL);
        if (!buffer) return done(STATUS_INVALID_HANDLE);
        zeroOut();
        KxwmTwoWords r{0, ctx->engine.rate ? ctx->engine.rate : ctx->sampleRate};
        memcpy(buffer, &r, sizeof(r));
        return done(STATUS_SUCCESS);
    }
    case IOCTL_KXWM_ASIO_ATTACH: {
        if (!needIn(sizeof(KxwmAttachRecord))) return done(STATUS_BUFFER_TOO_SMALL);
        KxwmAttachRecord r;
        memcpy(&r, buffer, sizeof(r));
        zeroOut();
        return done(asioAttach(s, file, r));
    }
    case IOCTL_KXWM_ASIO_DETACH: {
        if (!needIn(sizeof(KxwmDetachRecord))) return done(STATUS_BUFFER_TOO_SMALL);
        KxwmDetachRecord r;
        memcpy(&r, buffer, sizeof(r));
        zeroOut();
        return done(asioDetach(s, file, r));
    }
    case IOCTL_KXWM_ASIO_STOP: zeroOut(); return done(asioStop(s, file));
    case IOCTL_KXWM_ASIO_GET_LATENCIES: {
        if (!needIn(sizeof(KxwmLatencyRecord)) || !needOut(sizeof(KxwmLatencyRecord)))
            return done(STATUS_BUFFER_TOO_SMALL);
        zeroOut();
        KxwmLatencyRecord r{};
        KIRQL irql;
        KeAcquireSpinLock(&gSettings.lock, &irql);
        const DeviceFormatState state = gSettings.current;
        KeReleaseSpinLock(&gSettings.lock, irql);
        LONG input = 0, output = 0;
        kxwmLatencies(ctx->engine.rate ? ctx->engine.rate : ctx->sampleRate, state, &input,
                      &output);
        r.inputLatency = input;
        r.outputLatency = output;
        memcpy(buffer, &r, sizeof(r));
        return done(STATUS_SUCCESS);
    }
    case IOCTL_KXWM_ASIO_GET_BUFFER_SIZE: {
        if (!needOut(sizeof(AsioBufferSize))) return done(STATUS_BUFFER_TOO_SMALL);
        if (!buffer) return done(STATUS_INVALID_HANDLE);
        zeroOut();
        KIRQL irql;
        KeAcquireSpinLock(&gSettings.lock, &irql);
        const DeviceFormatState state = gSettings.current;
        KeReleaseSpinLock(&gSettings.lock, irql);
        const AsioBufferSize r =
            kxwmBufferSize(ctx->engine.rate ? ctx->engine.rate : ctx->sampleRate, state);
        memcpy(buffer, &r, sizeof(r));
        return done(STATUS_SUCCESS);
    }
    case IOCTL_KXWM_ASIO_GET_SAMPLE_BYTES: {
        if (!needOut(sizeof(KxwmTwoWords))) return done(STATUS_BUFFER_TOO_SMALL);
        if (!buffer) return done(STATUS_INVALID_HANDLE);
        zeroOut();
        KxwmTwoWords r{0, gSettings.current.sample32 ? 4u : 2u};
        memcpy(buffer, &r, sizeof(r));
        return done(STATUS_SUCCESS);
    }
    case IOCTL_KXWM_ASIO_GET_POSITION: {
        if (!needIn(sizeof(KxwmPositionRecord)) || !needOut(sizeof(KxwmPositionRecord)))
            return done(STATUS_BUFFER_TOO_SMALL);
        KxwmPositionRecord r;
        memcpy(&r, buffer, sizeof(r));
        zeroOut();
        asioGetPosition(&r);
        r.reserved = 0;
        memcpy(buffer, &r, sizeof(r));
        return done(STATUS_SUCCESS);
    }
    case IOCTL_KXWM_ASIO_MAP_BUFFER: {
        if (!needIn(sizeof(KxwmMapInput))) return done(STATUS_BUFFER_TOO_SMALL);
        KxwmMapInput r;
        memcpy(&r, buffer, sizeof(r));
        const ULONG sampleBytes = gSettings.current.sample32 ? 4 : 2;
        const ULONGLONG need = ULONGLONG{4} * 2 * r.bufferFrames * sampleBytes;
        if (r.bufferFrames == 0 || need > 0x7FFFFFFF || outLength < need || !irp->MdlAddress)
            return done(STATUS_BUFFER_TOO_SMALL);
        const NTSTATUS st = asioMapBuffer(s, file, irp, r.bufferFrames);
        if (st == STATUS_PENDING) return st;
        return done(st);
    }
    case IOCTL_KXWM_VENDOR_REQUEST: {
        if (!needIn(6)) return done(STATUS_BUFFER_TOO_SMALL);
        USHORT value;
        memcpy(&value, buffer + 4, 2);
        usbVendorRequest(&ctx->usb, value);
        zeroOut();
        return done(STATUS_SUCCESS);
    }
    case IOCTL_KXWM_ASIO_OPEN_STREAM:
    case IOCTL_KXWM_ASIO_CLOSE_STREAM: {
        if (!needIn(sizeof(KxwmStreamRecord)) || !needOut(sizeof(KxwmStreamRecord)))
            return done(STATUS_BUFFER_TOO_SMALL);
        KxwmStreamRecord r;
        memcpy(&r, buffer, sizeof(r));
        const NTSTATUS st = code == IOCTL_KXWM_ASIO_OPEN_STREAM ? asioOpenStream(s, file, &r)
                                                                : asioCloseStream(s, file, &r);
        zeroOut();
        r.reserved = 0;
        memcpy(buffer, &r, sizeof(r));
        return done(st);
    }
    case IOCTL_KXWM_ASIO_SYNC_TIME: {
        if (!needIn(sizeof(KxwmTwoWords))) return done(STATUS_BUFFER_TOO_SMALL);
        KxwmTwoWords r;
        memcpy(&r, buffer, sizeof(r));
        zeroOut();
        asioSyncTime(s, r.value);
        return done(STATUS_SUCCESS);
    }
    case IOCTL_KXWM_ASIO_SET_CLIENT_INFO: {
        if (!needIn(12)) return done(STATUS_BUFFER_TOO_SMALL);
        ULONG words[3];
        memcpy(words, buffer, sizeof(words));
        zeroOut();
        asioSetClientInfo(words[1], words[2]);
        return done(STATUS_SUCCESS);
    }
    case IOCTL_KXWM_ASIO_GET_CLIENT_INFO: {
        if (!needOut(sizeof(KxwmClientInfo))) return done(STATUS_BUFFER_TOO_SMALL);
        if (!buffer) return done(STATUS_INVALID_HANDLE);
        zeroOut();
        KxwmClientInfo r{};
        asioGetClientInfo(&r);
        memcpy(buffer, &r, sizeof(r));
        return done(STATUS_SUCCESS);
    }
    case 0x22212c:
    case 0x222134:
    case 0x222148:
    case 0x2223e8: return done(STATUS_INVALID_PARAMETER);
    default: {
        const NTSTATUS st =
            otherStreamCode(ctx, irp, code, buffer, buffer ? inLength : 0, buffer ? outLength : 0);
        if (st == STATUS_PENDING) return st;
        return done(st);
    }
    }
}
