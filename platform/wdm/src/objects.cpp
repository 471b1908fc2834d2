// Kernel handles (threads, registry keys), object references and the status mapping.
#include "wdm_internal.h"

#include <wdm_sim.h>
#include <win32_device_io.h>
#include <win32_registry_store.h>

#include <string.h>

#include <map>

namespace {

// One entry of the handle table: a thread handle has thread set and isKey false, a key handle has
// isKey true and a keyPath. A key entry stores just the path, so the registry calls go back to the
// store by name each time.
struct KernelHandle {
    WdmThread* thread = nullptr;
    bool isKey = false;
    std::u16string keyPath;
};

// Allocated once and not destroyed, so the lock and the table below stay usable while static
// objects are torn down at exit.
std::mutex& handleLock() {
    static std::mutex* m = new std::mutex;
    return *m;
}
std::map<uintptr_t, KernelHandle>& handles() {
    static auto* h = new std::map<uintptr_t, KernelHandle>;
    return *h;
}
// Kernel handles have the top bit set, as on the platform.
uintptr_t gNextHandle = static_cast<uintptr_t>(1) << 63 | 0x1000;

HANDLE insert(KernelHandle h) {
    std::lock_guard<std::mutex> g(handleLock());
    const uintptr_t v = gNextHandle;
    // Values step by 4 and are not handed out again after a close: the first handle is
    // 0x8000000000001000, the next 0x8000000000001004. A stale handle therefore fails the lookup
    // instead of reaching a newer entry.
    gNextHandle += 4;
    handles()[v] = std::move(h);
    return reinterpret_cast<HANDLE>(v);
}

// Copies the entry while the lock is held, so a caller can go on using keyPath after the handle
// has been closed elsewhere. The copy takes no reference on a thread.
bool lookup(HANDLE h, KernelHandle* out) {
    std::lock_guard<std::mutex> g(handleLock());
    auto it = handles().find(reinterpret_cast<uintptr_t>(h));
    if (it == handles().end()) return false;
    *out = it->second;
    return true;
}

// "\Registry\Machine\X" is "HKEY_LOCAL_MACHINE\X" of the shared store.
bool registryPath(POBJECT_ATTRIBUTES attributes, std::u16string* out) {
    if (!attributes || !attributes->ObjectName) return false;
    std::u16string name = wdmFromUnicode(attributes->ObjectName);
    if (attributes->RootDirectory) {
        KernelHandle root;
        // A relative open needs a root that is a key handle and a name that is not empty; a thread
        // handle as root is refused.
        if (!lookup(attributes->RootDirectory, &root) || !root.isKey || name.empty()) return false;
        *out = root.keyPath + u"\\" + name;
        return true;
    }
    const std::u16string prefix = u"\\registry\\machine\\";
    // The prefix is written in lower case because it is compared with the folded name, while the
    // remainder keeps its spelling. With "\Registry\Machine\SOFTWARE\X" the 18 prefix characters
    // are cut and "HKEY_LOCAL_MACHINE\SOFTWARE\X" results. Paths under other roots are refused.
    if (wdmFold(name.substr(0, prefix.size())) != prefix) return false;
    *out = u"HKEY_LOCAL_MACHINE\\" + name.substr(prefix.size());
    return true;
}

}  // namespace

// Takes no reference of its own: the handle takes over one that the caller already holds, and
// ZwClose gives it back.
HANDLE wdmHandleInsertThread(WdmThread* t) {
    KernelHandle h;
    h.thread = t;
    return insert(h);
}

NTSTATUS ZwClose(HANDLE Handle) {
    KernelHandle h;
    {
        // The entry is taken out under the lock but the thread is released after it is dropped.
        // The mutex is not recursive, so work started by the release could not use the handle
        // table otherwise. Closing the same handle twice yields STATUS_INVALID_HANDLE.
        std::lock_guard<std::mutex> g(handleLock());
        auto it = handles().find(reinterpret_cast<uintptr_t>(Handle));
        if (it == handles().end()) return STATUS_INVALID_HANDLE;
        h = it->second;
        handles().erase(it);
    }
    if (h.thread) wdmThreadRelease(h.thread);
    return STATUS_SUCCESS;
}

NTSTATUS ObReferenceObjectByHandle(HANDLE Handle, ACCESS_MASK, POBJECT_TYPE ObjectType,
                                   KPROCESSOR_MODE AccessMode, PVOID* Object, PVOID) {
    *Object = NULL;
    if (ObjectType == *PsThreadType) {
        KernelHandle h;
        if (!lookup(Handle, &h) || !h.thread) return STATUS_INVALID_HANDLE;
        // This reference is separate from the one the handle owns, so the thread object outlives
        // ZwClose until ObfDereferenceObject is called.
        InterlockedIncrement(&h.thread->refs);
        *Object = h.thread;
        return STATUS_SUCCESS;
    }
    if (ObjectType == *ExEventObjectType) {
        // Only user-mode events reach the driver by handle here.
        if (AccessMode != UserMode) return STATUS_INVALID_HANDLE;
        void* ref = win32EventReference(Handle);
        // A null handle is reported as invalid, while a nonzero one that gives no event reference
        // is reported as the wrong type.
        if (!ref) return Handle ? STATUS_OBJECT_TYPE_MISMATCH : STATUS_INVALID_HANDLE;
        // A new wrapper is made per call, so referencing one event handle twice gives two
        // different pointers, each with its own count and its own win32Ref.
        auto* e = new WdmUserEvent{};
        // The tag tells ObfReferenceObject and ObfDereferenceObject that this is an event wrapper
        // and not a thread.
        e->event.Header.Type = kWdmUserEventType;
        e->win32Ref = ref;
        e->refs = 1;
        *Object = e;
        return STATUS_SUCCESS;
    }
    return STATUS_OBJECT_TYPE_MISMATCH;
}

void ObfReferenceObject(PVOID Object) {
    // Both object kinds are read through a leading DISPATCHER_HEADER. Whatever does not carry the
    // user event tag is treated as a WdmThread, so pass nothing but pointers obtained from
    // ObReferenceObjectByHandle.
    auto* header = static_cast<DISPATCHER_HEADER*>(Object);
    if (header->Type == kWdmUserEventType)
        InterlockedIncrement(&static_cast<WdmUserEvent*>(Object)->refs);
    else
        InterlockedIncrement(&static_cast<WdmThread*>(Object)->refs);
}

void ObfDereferenceObject(PVOID Object) {
    auto* header = static_cast<DISPATCHER_HEADER*>(Object);
    if (header->Type == kWdmUserEventType) {
        auto* e = static_cast<WdmUserEvent*>(Object);
        if (InterlockedDecrement(&e->refs) == 0) {
            // The last reference gives back the Win32 event reference taken at creation, then
            // frees the wrapper that stores it.
            win32EventReleaseRef(e->win32Ref);
            delete e;
        }
    } else {
        wdmThreadRelease(static_cast<WdmThread*>(Object));
    }
}

// --- Registry ------------------------------------------------------------------------
NTSTATUS ZwOpenKey(PHANDLE KeyHandle, ACCESS_MASK, POBJECT_ATTRIBUTES ObjectAttributes) {
    wdmAssertIrqlAtMost(PASSIVE_LEVEL, "registry above PASSIVE_LEVEL");
    *KeyHandle = NULL;
    std::u16string path;
    // A path that cannot be translated is an invalid name; a well-formed path to an absent key is
    // "not found". In both cases the caller's handle stays NULL.
    if (!registryPath(ObjectAttributes, &path)) return STATUS_OBJECT_NAME_INVALID;
    if (!win32reg::keyExists(path)) return STATUS_OBJECT_NAME_NOT_FOUND;
    KernelHandle h;
    h.isKey = true;
    h.keyPath = path;
    *KeyHandle = insert(h);
    return STATUS_SUCCESS;
}

NTSTATUS ZwCreateKey(PHANDLE KeyHandle, ACCESS_MASK, POBJECT_ATTRIBUTES ObjectAttributes, ULONG,
                     PUNICODE_STRING, ULONG, PULONG Disposition) {
    wdmAssertIrqlAtMost(PASSIVE_LEVEL, "registry above PASSIVE_LEVEL");
    *KeyHandle = NULL;
    std::u16string path;
    if (!registryPath(ObjectAttributes, &path)) return STATUS_OBJECT_NAME_INVALID;
    bool created = false;
    if (!win32reg::createKey(path, &created)) return STATUS_OBJECT_NAME_INVALID;
    // Disposition is optional and tells a new key from one that was already there; both outcomes
    // return a handle.
    if (Disposition) *Disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    KernelHandle h;
    h.isKey = true;
    h.keyPath = path;
    *KeyHandle = insert(h);
    return STATUS_SUCCESS;
}

NTSTATUS ZwQueryValueKey(HANDLE KeyHandle, PUNICODE_STRING ValueName,
                         KEY_VALUE_INFORMATION_CLASS InfoClass, PVOID Info, ULONG Length,
                         PULONG ResultLength) {
    wdmAssertIrqlAtMost(PASSIVE_LEVEL, "registry above PASSIVE_LEVEL");
    KernelHandle h;
    if (!lookup(KeyHandle, &h) || !h.isKey) return STATUS_INVALID_HANDLE;
    if (InfoClass != KeyValuePartialInformation) return STATUS_INVALID_PARAMETER;
    win32reg::Value v;
    if (!win32reg::getValue(h.keyPath, wdmFromUnicode(ValueName), &v))
        return STATUS_OBJECT_NAME_NOT_FOUND;
    const ULONG header = offsetof(KEY_VALUE_PARTIAL_INFORMATION, Data);
    const ULONG need = header + static_cast<ULONG>(v.data.size());
    // The full size is reported before the length checks, so a caller can probe with a short
    // buffer and allocate from the answer. With a 12-byte header and a 4-byte value, need is 16:
    // Length 8 gives STATUS_BUFFER_TOO_SMALL and writes nothing to Info, Length 12 fills the
    // header and gives STATUS_BUFFER_OVERFLOW, and Length 16 copies the data too.
    if (ResultLength) *ResultLength = need;
    if (Length < header) return STATUS_BUFFER_TOO_SMALL;
    auto* out = static_cast<PKEY_VALUE_PARTIAL_INFORMATION>(Info);
    out->TitleIndex = 0;
    out->Type = v.type;
    out->DataLength = static_cast<ULONG>(v.data.size());
    if (Length < need) return STATUS_BUFFER_OVERFLOW;
    if (!v.data.empty()) memcpy(out->Data, v.data.data(), v.data.size());
    return STATUS_SUCCESS;
}

NTSTATUS ZwSetValueKey(HANDLE KeyHandle, PUNICODE_STRING ValueName, ULONG, ULONG Type, PVOID Data,
                       ULONG DataSize) {
    wdmAssertIrqlAtMost(PASSIVE_LEVEL, "registry above PASSIVE_LEVEL");
    KernelHandle h;
    if (!lookup(KeyHandle, &h) || !h.isKey) return STATUS_INVALID_HANDLE;
    win32reg::Value v;
    v.type = Type;
    const UCHAR* p = static_cast<const UCHAR*>(Data);
    // With DataSize 0 the value is stored empty and Data is not read, so it may be NULL then.
    if (DataSize) v.data.assign(p, p + DataSize);
    return win32reg::setValue(h.keyPath, wdmFromUnicode(ValueName), v) ? STATUS_SUCCESS
                                                                       : STATUS_INVALID_HANDLE;
}

NTSTATUS IoOpenDeviceRegistryKey(PDEVICE_OBJECT DeviceObject, ULONG DevInstKeyType, ACCESS_MASK,
                                 PHANDLE DeviceRegKey) {
    *DeviceRegKey = NULL;
    if (DevInstKeyType != PLUGPLAY_REGKEY_DRIVER) return STATUS_INVALID_PARAMETER;
    const std::u16string path = wdmSimDriverKeyPath(DeviceObject);
    if (path.empty()) return STATUS_INVALID_DEVICE_REQUEST;
    // The driver key is created on first use, so a device that has a key path gets a handle even
    // when nothing was stored for it before.
    if (!win32reg::createKey(path)) return STATUS_INVALID_DEVICE_REQUEST;
    KernelHandle h;
    h.isKey = true;
    h.keyPath = path;
    *DeviceRegKey = insert(h);
    return STATUS_SUCCESS;
}

// The mapping cannot be reversed: two statuses share 1 and two share 5, and a status without a
// case becomes 31. A status that callers must tell apart needs its own case here.
ULONG RtlNtStatusToDosError(NTSTATUS Status) {
    switch (Status) {
    case STATUS_SUCCESS: return 0;
    case STATUS_PENDING: return 997;  // ERROR_IO_PENDING
    case STATUS_INVALID_HANDLE: return 6;
    case STATUS_INVALID_PARAMETER: return 87;
    case STATUS_BUFFER_TOO_SMALL: return 122;
    case STATUS_BUFFER_OVERFLOW: return 234;  // ERROR_MORE_DATA
    case STATUS_NOT_IMPLEMENTED: return 1;    // ERROR_INVALID_FUNCTION
    case STATUS_INVALID_DEVICE_REQUEST: return 1;
    case STATUS_NOT_SUPPORTED: return 50;
    case STATUS_DELETE_PENDING: return 5;  // ERROR_ACCESS_DENIED
    case STATUS_ACCESS_DENIED: return 5;
    case STATUS_INSUFFICIENT_RESOURCES: return 1450;
    case STATUS_CANCELLED: return 995;  // ERROR_OPERATION_ABORTED
    case STATUS_OBJECT_NAME_NOT_FOUND: return 2;
    case STATUS_DEVICE_NOT_CONNECTED: return 1167;
    default: return 31;  // ERROR_GEN_FAILURE
    }
}
