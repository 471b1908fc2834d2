#include "panel_device.h"

#include <stdio.h>
#include <string.h>

namespace {

HANDLE openSlot(const DeviceSlot& slot) {
    return CreateFileW(slot.path, GENERIC_READ | GENERIC_WRITE, 0, NULL, OPEN_EXISTING,
                       FILE_FLAG_OVERLAPPED, NULL);
}

bool probeSlot(const DeviceSlot& slot) {
    HANDLE h = openSlot(slot);
    if (h == INVALID_HANDLE_VALUE) return false;
    CloseHandle(h);
    return true;
}

// One control call on a handle of its own, with one buffer in and out. The handle is
// overlapped, so the call is made synchronous by waiting for its result. The buffer is
// the caller's only when the driver filled all of it: a short answer is a failed call
// and leaves the caller's record as it was.
bool slotCall(const DeviceSlot& slot, DWORD code, void* record, DWORD size) {
    HANDLE h = openSlot(slot);
    if (h == INVALID_HANDLE_VALUE) return false;
    bool ok = false;
    OVERLAPPED ov;
    memset(&ov, 0, sizeof(ov));
    ov.hEvent = CreateEventW(NULL, TRUE, FALSE, NULL);
    BYTE buffer[sizeof(ControllerName)];
    if (ov.hEvent && size <= sizeof(buffer)) {
        memcpy(buffer, record, size);
        DWORD bytes = 0;
        BOOL done = DeviceIoControl(h, code, buffer, size, buffer, size, NULL, &ov);
        if (done || GetLastError() == ERROR_IO_PENDING)
            done = GetOverlappedResult(h, &ov, &bytes, TRUE);
        if (done && bytes >= size) {
            memcpy(record, buffer, size);
            ok = true;
        }
    }
    if (ov.hEvent) CloseHandle(ov.hEvent);
    CloseHandle(h);
    return ok;
}

WCHAR foldCase(WCHAR c) { return (c >= 'a' && c <= 'z') ? static_cast<WCHAR>(c - 'a' + 'A') : c; }

// Controller names as the driver reports them: by byte length, then by the characters
// within that length regardless of letter case. A length past the record's name is
// compared only as far as the record goes.
bool sameController(const ControllerName& a, const ControllerName& b) {
    if (a.byteLength != b.byteLength) return false;
    DWORD chars = (a.byteLength + 1) / 2;
    const DWORD room = sizeof(a.name) / sizeof(a.name[0]);
    if (chars > room) chars = room;
    for (DWORD i = 0; i < chars; ++i)
        if (foldCase(static_cast<WCHAR>(a.name[i])) != foldCase(static_cast<WCHAR>(b.name[i])))
            return false;
    return true;
}

bool slotRate(const DeviceSlot& slot, ULONG* rate) {
    KxwmTwoWords r;
    memset(&r, 0, sizeof(r));
    if (!slotCall(slot, IOCTL_KXWM_GET_SAMPLE_RATE, &r, sizeof(r))) return false;
    *rate = r.value;
    return true;
}

}  // namespace

void panelFillSlots(DeviceSlot slots[kPanelSlots]) {
    for (int i = 0; i < kPanelSlots; ++i) {
        slots[i].index = i;
        memset(slots[i].path, 0, sizeof(slots[i].path));
        swprintf(slots[i].path, sizeof(slots[i].path) / sizeof(slots[i].path[0]),
                 TEXT("\\\\.\\%ls00%d"), KXDP_DRIVER_NAME, i + 1);
    }
}

int countOpenableUnits(const DeviceSlot slots[kPanelSlots]) {
    int n = 0;
    for (int i = 0; i < kPanelSlots; ++i)
        if (probeSlot(slots[i])) ++n;
    return n;
}

bool readSettings(const DeviceSlot slots[kPanelSlots], SettingsRecord* record) {
    for (int i = 0; i < kPanelSlots; ++i) {
        if (!probeSlot(slots[i])) continue;
        if (slotCall(slots[i], IOCTL_KXWM_GET_SETTINGS, record, sizeof(*record))) return true;
    }
    return false;
}

bool writeSettings(const DeviceSlot slots[kPanelSlots], SettingsRecord* record) {
    bool answered = false;
    ULONG combined = 0;
    for (int i = 0; i < kPanelSlots; ++i) {
        if (!probeSlot(slots[i])) continue;
        // Every unit gets the caller's record, not what the previous unit wrote back.
        SettingsRecord sent = *record;
        if (!slotCall(slots[i], IOCTL_KXWM_SET_SETTINGS, &sent, sizeof(sent))) continue;
        answered = true;
        if (sent.status == 2 || sent.status == 3)
            combined = 2;
        else if (sent.status == 1 && combined != 2)
            combined = 1;
    }
    if (!answered) return false;
    record->status = combined;
    return true;
}

bool enumerateDevices(const DeviceSlot slots[kPanelSlots], int* count, ULONG* rate) {
    *count = 0;
    *rate = 0;
    ControllerName first;
    int at = -1;
    for (int i = 0; i < kPanelSlots && at < 0; ++i) {
        memset(&first, 0, sizeof(first));
        if (!slotCall(slots[i], IOCTL_KXWM_GET_CONTROLLER_NAME, &first, sizeof(first))) continue;
        if (!slotRate(slots[i], rate)) continue;
        *count = 1;
        at = i;
    }
    if (at < 0) return false;
    for (int i = at + 1; i < kPanelSlots; ++i) {
        ControllerName other;
        memset(&other, 0, sizeof(other));
        if (!slotCall(slots[i], IOCTL_KXWM_GET_CONTROLLER_NAME, &other, sizeof(other))) continue;
        const bool same = sameController(first, other);
        ULONG present = 0;
        const bool presentKnown =
            slotCall(slots[i], IOCTL_KXWM_GET_PRESENT, &present, sizeof(present));
        const bool isPresent = presentKnown && present != 0;
        // A unit on the first one's controller streams with it while present; one that
        // reports no device behind it is counted only from another controller.
        if (isPresent != same) continue;
        ULONG otherRate = 0;
        if (slotRate(slots[i], &otherRate) && otherRate == *rate) ++*count;
    }
    return true;
}

bool readAsioLoad(const DeviceSlot slots[kPanelSlots], int* clients, ULONG* rate) {
    for (int i = 0; i < kPanelSlots; ++i) {
        KxwmClientInfo info;
        memset(&info, 0, sizeof(info));
        if (!slotCall(slots[i], IOCTL_KXWM_ASIO_GET_CLIENT_INFO, &info, sizeof(info))) continue;
        if (info.clientCount == 0) continue;
        *clients = info.clientCount > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(info.clientCount);
        *rate = info.sampleRate;
        return true;
    }
    int n = 0;
    ULONG r = 0;
    if (!enumerateDevices(slots, &n, &r)) return false;
    *clients = n;
    *rate = r;
    return true;
}
