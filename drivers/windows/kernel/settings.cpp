/*
 * Keeps two copies of the driver's settings under one spin lock: the state in force and a pending
 * state for changes made while a stream runs. A load starts from built-in defaults and lets the
 * registry override them; a commit stores a caller's record and reports which parts are not yet in
 * force. The last stream to stop moves the pending format part into force. settingsCreate must
 * come first, as it initialises the lock. Registry calls stay outside the lock because they need
 * PASSIVE_LEVEL and a held spin lock raises the IRQL.
 */
#include "settings.h"

#include <string.h>

SettingsState gSettings;
PWSTR gServiceKeyPath = NULL;

namespace {

constexpr ULONG kReadTag = 0x67655258;  // "XReg"

// Kept in step with kRateDefaults: settingsLoad uses one index for the value name here and the
// rate there, so both need the same order.
const WCHAR* const kDelayNames[kRateDefaultCount] = {TEXT("As32"), TEXT("As44"), TEXT("As48"),
                                                     TEXT("As88"), TEXT("As96"), TEXT("As176"),
                                                     TEXT("As192")};

// The attributes keep a pointer to the name, so the caller's UNICODE_STRING must live until the Zw
// call returns. OBJ_KERNEL_HANDLE makes the handle valid in whatever process context the driver
// runs and keeps user mode from using it.
void initAttributes(OBJECT_ATTRIBUTES* oa, UNICODE_STRING* name, HANDLE root) {
    InitializeObjectAttributes(oa, name, OBJ_CASE_INSENSITIVE | OBJ_KERNEL_HANDLE, root, NULL);
}

// Opens the service key's Parameters\Common, creating the two when missing.
HANDLE openCommon() {
    if (!gServiceKeyPath) return NULL;
    UNICODE_STRING name;
    OBJECT_ATTRIBUTES oa;
    HANDLE service = NULL, parameters = NULL, common = NULL;
    RtlInitUnicodeString(&name, gServiceKeyPath);
    initAttributes(&oa, &name, NULL);
    if (!NT_SUCCESS(ZwOpenKey(&service, KEY_ALL_ACCESS, &oa))) return NULL;
    RtlInitUnicodeString(&name, TEXT("Parameters"));
    initAttributes(&oa, &name, service);
    ULONG disposition;
    if (NT_SUCCESS(ZwCreateKey(&parameters, KEY_ALL_ACCESS, &oa, 0, NULL, REG_OPTION_NON_VOLATILE,
                               &disposition))) {
        RtlInitUnicodeString(&name, TEXT("Common"));
        initAttributes(&oa, &name, parameters);
        if (!NT_SUCCESS(ZwCreateKey(&common, KEY_ALL_ACCESS, &oa, 0, NULL, REG_OPTION_NON_VOLATILE,
                                    &disposition)))
            common = NULL;
        ZwClose(parameters);
    }
    // Closing the parent does not affect the handle to Common, which the caller has to close.
    ZwClose(service);
    return common;
}

HANDLE openDriverInfo() {
    UNICODE_STRING name;
    OBJECT_ATTRIBUTES oa;
    HANDLE key = NULL;
    RtlInitUnicodeString(&name, TEXT("\\Registry\\Machine\\SOFTWARE\\Classes\\CLSID\\") TEXT(
                                    "{1C8A6AA7-9A48-4c8c-A990-EEA1B42D1D93}\\") KXWM_INFO_NODE);
    initAttributes(&oa, &name, NULL);
    return NT_SUCCESS(ZwOpenKey(&key, KEY_ALL_ACCESS, &oa)) ? key : NULL;
}

// Returns false and leaves the output untouched for a null key, a missing value, one shorter than
// 4 bytes, or one too long for the buffer, where the query returns a buffer overflow status that
// NT_SUCCESS rejects.
bool readDword(HANDLE key, const WCHAR* valueName, ULONG* out) {
    if (!key) return false;
    UNICODE_STRING name;
    RtlInitUnicodeString(&name, valueName);
    const ULONG size = name.Length + sizeof(ULONG) + 40;
    auto* info = static_cast<PKEY_VALUE_PARTIAL_INFORMATION>(
        ExAllocatePoolWithTag(PagedPool, size, kReadTag));
    if (!info) return false;
    ULONG got = 0;
    bool ok =
        NT_SUCCESS(ZwQueryValueKey(key, &name, KeyValuePartialInformation, info, size, &got)) &&
        info->DataLength >= sizeof(ULONG);
    if (ok) memcpy(out, info->Data, sizeof(ULONG));
    ExFreePoolWithTag(info, kReadTag);
    return ok;
}

void writeDword(HANDLE key, const WCHAR* valueName, ULONG value) {
    UNICODE_STRING name;
    RtlInitUnicodeString(&name, valueName);
    ZwSetValueKey(key, &name, 0, REG_DWORD, &value, sizeof(value));
}

// Call with gSettings.lock held, so that the answer still holds when the caller acts on it.
bool streamsActive() { return gSettings.activeStreams > 0; }

void clampRecord(DeviceFormatState* s) {
    // Tables are indexed by BufSize2 and 64 is divided by its multiplier.
    s->BufSize2 = kxwmClampLevel(s->BufSize2);
    s->AsioSmaller = s->AsioSmaller ? 1 : 0;
}

}  // namespace

// Fills the row of this rate; a rate without a row changes nothing. A delay of 480 at 48000 gives
// 480 * 1000 / 48000 = 10 milliseconds in column 3 and 480 * 8000 / 48000 = 80 eighths of a
// millisecond in column 4. A row with rate 0 ends the search, so the divisions are not reached
// with a rate of 0.
void settingsApplyDelay(DeviceFormatState* s, LONG rate, ULONG delay) {
    for (int i = 0; i < kRateRows && s->rows[i][0] != 0; ++i) {
        if (s->rows[i][0] != rate) continue;
        s->rows[i][1] = static_cast<LONG>(delay);
        // 64-bit intermediates: v x 8000 overflows 32 bits for large values.
        s->rows[i][3] = static_cast<LONG>(ULONGLONG{delay} * 1000 / static_cast<ULONG>(rate));
        s->rows[i][4] = static_cast<LONG>(ULONGLONG{delay} * 8000 / static_cast<ULONG>(rate));
        return;
    }
}

void settingsDefaults(DeviceFormatState* s) {
    memset(s, 0, sizeof(*s));
    for (int i = 0; i < kRateDefaultCount; ++i) {
        // The rate goes in first because settingsApplyDelay finds the row by it.
        s->rows[i][0] = kRateDefaults[i].rate;
        s->rows[i][2] = kRateDefaults[i].offset;
        settingsApplyDelay(s, kRateDefaults[i].rate, static_cast<ULONG>(kRateDefaults[i].delay));
    }
    kxwmFormatTailDefaults(s);
}

void settingsCreate() {
    settingsDefaults(&gSettings.current);
    settingsDefaults(&gSettings.pending);
    memcpy(gSettings.startPartInForce, &gSettings.current.MidiInLite,
           sizeof(gSettings.startPartInForce));
    gSettings.activeStreams = 0;
    gSettings.releaseEvent = NULL;
    KeInitializeSpinLock(&gSettings.lock);
}

void settingsLoad() {
    DeviceFormatState fresh;
    settingsDefaults(&fresh);
    HANDLE common = openCommon();
    ULONG v;
    if (readDword(common, TEXT("BufSize2"), &v)) fresh.BufSize2 = kxwmClampLevel(v & 0xFFFF);
    if (readDword(common, TEXT("AsioSmaller"), &v)) fresh.AsioSmaller = (v & 0xFFFF) ? 1 : 0;
    if (readDword(common, TEXT("MidiInLite"), &v)) fresh.MidiInLite = v & 0xFFFF;

    KIRQL irql;
    KeAcquireSpinLock(&gSettings.lock, &irql);
    // While a stream runs, the three values read above are dropped; the delay rows read below
    // still reach the pending state.
    if (!streamsActive()) {
        gSettings.current = fresh;
        gSettings.pending = fresh;
    }
    KeReleaseSpinLock(&gSettings.lock, irql);

    DeviceFormatState table = fresh;
    HANDLE info = NULL;
    for (int i = 0; i < kRateDefaultCount; ++i) {
        if (readDword(common, kDelayNames[i], &v)) {
            settingsApplyDelay(&table, kRateDefaults[i].rate, v);
            continue;
        }
        // Opened at the first delay that Common lacks. A delay found here is copied to Common, so
        // the next load finds it there.
        if (!info) info = openDriverInfo();
        if (readDword(info, kDelayNames[i], &v)) {
            settingsApplyDelay(&table, kRateDefaults[i].rate, v);
            if (common) writeDword(common, kDelayNames[i], v);
        }
    }
    if (info) ZwClose(info);
    if (common) ZwClose(common);

    KeAcquireSpinLock(&gSettings.lock, &irql);
    memcpy(gSettings.pending.rows, table.rows, sizeof(table.rows));
    // While no stream runs the loaded rows are in force at once, so that the settings
    // read back are the ones the registry holds.
    if (!streamsActive()) memcpy(gSettings.current.rows, table.rows, sizeof(table.rows));
    KeReleaseSpinLock(&gSettings.lock, irql);
}

ULONG settingsCommit(const DeviceFormatState& record) {
    KIRQL irql;
    KeAcquireSpinLock(&gSettings.lock, &irql);
    gSettings.pending = record;
    clampRecord(&gSettings.pending);
    if (!streamsActive()) gSettings.current = gSettings.pending;
    // Bit 0 means the format part waits for the streams to stop; without a stream the two copies
    // were just made equal, so it stays clear. Bit 1 means the start-time part differs from the
    // one in force since the last device start, whether or not a stream runs.
    ULONG status = 0;
    if (memcmp(&gSettings.pending, &gSettings.current, kFormatPartBytes) != 0) status |= 1;
    if (memcmp(&gSettings.pending.MidiInLite, gSettings.startPartInForce,
               sizeof(gSettings.startPartInForce)) != 0)
        status |= 2;
    KeReleaseSpinLock(&gSettings.lock, irql);
    return status;
}

void settingsPersist() {
    HANDLE common = openCommon();
    if (!common) return;
    KIRQL irql;
    KeAcquireSpinLock(&gSettings.lock, &irql);
    // Taken from the pending state, so a change that still waits for the streams to stop is saved
    // too.
    const ULONG level = gSettings.pending.BufSize2 & 0xFFFF;
    const ULONG smaller = gSettings.pending.AsioSmaller ? 1 : 0;
    const ULONG lite = gSettings.pending.MidiInLite & 0xFFFF;
    KeReleaseSpinLock(&gSettings.lock, irql);
    writeDword(common, TEXT("BufSize2"), level);
    writeDword(common, TEXT("AsioSmaller"), smaller);
    writeDword(common, TEXT("MidiInLite"), lite);
    ZwClose(common);
}

void settingsDeviceStarted() {
    KIRQL irql;
    KeAcquireSpinLock(&gSettings.lock, &irql);
    memcpy(gSettings.startPartInForce, &gSettings.pending.MidiInLite,
           sizeof(gSettings.startPartInForce));
    KeReleaseSpinLock(&gSettings.lock, irql);
}

void settingsStreamStarted() {
    KIRQL irql;
    KeAcquireSpinLock(&gSettings.lock, &irql);
    ++gSettings.activeStreams;
    KeReleaseSpinLock(&gSettings.lock, irql);
}

void settingsStreamStopped() {
    KIRQL irql;
    KeAcquireSpinLock(&gSettings.lock, &irql);
    // The check keeps an unmatched stop from taking the count below 0. With two streams, the first
    // stop goes from 2 to 1 and copies nothing; the second reaches 0 and applies the format part.
    if (gSettings.activeStreams > 0 && --gSettings.activeStreams == 0)
        memcpy(&gSettings.current, &gSettings.pending, kFormatPartBytes);
    KeReleaseSpinLock(&gSettings.lock, irql);
}
