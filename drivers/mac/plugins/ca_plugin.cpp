/*
 * Turns units that arrive and leave into audio devices in the object map, and keeps the user
 * settings in the host's storage. PnpPublished builds, checks, maps and lists a device;
 * PnpTerminated undoes that for one unit and Deactivate for all that are left. mDevices holds bare
 * IDs under mMutex, while the map's reference keeps a device alive, so code that needs the device
 * looks its ID up and releases it afterwards. A settings write goes to storage first, then to the
 * devices, then out as a change notice.
 */
#include "ca_plugin.h"

#include <dispatch/dispatch.h>
#include <string.h>

#include <mutex>

#include "ca_device.h"

// While this is null, the storage calls return false and change notices are skipped.
AudioServerPlugInHostRef CA_PlugIn::sHost = nullptr;
CA_PlugIn* CA_PlugIn::sInstance = nullptr;

namespace {

constexpr SInt32 kMarginMax = 98;
constexpr SInt32 kAdjustMin = -999;
constexpr SInt32 kAdjustMax = 999;

constexpr CA_PropertyInfo kPlugInProperties[] = {
    {kKxSettingsSelector, true},
    {kAudioObjectPropertyCustomPropertyInfoList, false},
    {kAudioPlugInPropertyDeviceList, false},
    {kAudioObjectPropertyManufacturer, false},
    {kAudioPlugInPropertyResourceBundle, false},
    {kAudioPlugInPropertyTranslateUIDToDevice, false},
};

const char* const kSettingKeys[] = {kKxKeyBufLevel, kKxKeyMarginIn, kKxKeyAdjustIn};

// Leaves *out alone and returns false when the key is missing or holds no number. Reading 64 bits
// first lets big values saturate instead of wrapping: 5000000000 comes out as 2147483647.
bool readNumber(CFDictionaryRef d, const char* key, SInt32* out) {
    CFStringRef k = CFStringCreateWithCString(kCFAllocatorDefault, key, kCFStringEncodingUTF8);
    CFTypeRef v = CFDictionaryGetValue(d, k);
    CFRelease(k);
    if (!v || CFGetTypeID(v) != CFNumberGetTypeID()) return false;
    SInt64 n = 0;
    CFNumberGetValue(static_cast<CFNumberRef>(v), kCFNumberSInt64Type, &n);
    *out = n < INT32_MIN ? INT32_MIN : n > INT32_MAX ? INT32_MAX : SInt32(n);
    return true;
}

SInt32 clamp(SInt32 v, SInt32 lo, SInt32 hi) { return v < lo ? lo : v > hi ? hi : v; }

}  // namespace

// ---- CDevFinder ----

int CDevFinder::GetDevNo() {
    CuLockMan l(mLock);
    // The lowest free number wins: with 0, 1 and 2 taken, releasing 1 makes the next call return
    // 1. With all 16 taken the result is -1, which the caller must check.
    for (int k = 0; k < 16; ++k)
        if (!mUsed[k]) {
            mUsed[k] = 1;
            return k;
        }
    return -1;
}

void CDevFinder::ReleaseDevNo(int number) {
    CuLockMan l(mLock);
    // Numbers out of range, the -1 of a failed GetDevNo included, are ignored.
    if (number >= 0 && number < 16) mUsed[number] = 0;
}

// ---- The plug-in ----

CA_PlugIn::CA_PlugIn()
    : CA_Object(kAudioObjectPlugInObject, kAudioPlugInClassID, kAudioObjectClassID, 0) {}

CA_PlugIn::~CA_PlugIn() { Deactivate(); }

CA_PlugIn* CA_PlugIn::GetInstance() {
    static std::once_flag once;
    // The exception is caught inside the lambda, so call_once counts the attempt as done. A failed
    // creation is therefore final, and later calls keep returning null.
    std::call_once(once, [] {
        try {
            sInstance = new CA_PlugIn;
            CA_ObjectMap::MapObject(kAudioObjectPlugInObject, sInstance);
        } catch (...) {
            sInstance = nullptr;
        }
    });
    return sInstance;
}

void CA_PlugIn::Activate() {
    // The thread must run before its run loop is handed on below; the check keeps a repeated call
    // from starting it twice.
    if (!mWorkRunLoop.Running()) mWorkRunLoop.Start(false);
    // Arrivals, the first scan included, are handled on the work thread.
    CuRunOnLoop(
        mWorkRunLoop.RunLoop(),
        [](void* self) {
            auto* p = static_cast<CA_PlugIn*>(self);
            p->mPnpMgr.Init(p->mWorkRunLoop.RunLoop(), p);
        },
        this);
    CA_Object::Activate();
}

void CA_PlugIn::Deactivate() {
    // The list is swapped out under the lock, so later readers find it empty, and the devices are
    // then torn down without the lock held.
    std::vector<AudioObjectID> ids;
    {
        CA_MutexLocker l(mMutex);
        CA_Object::Deactivate();
        mPnpMgr.Free();
        ids.swap(mDevices);
    }
    for (AudioObjectID id : ids) {
        // The lookup adds a reference of its own. That keeps dev valid after the map's reference
        // is dropped, until the last release in this pass.
        CA_Object* o = CA_ObjectMap::CopyObjectByObjectID(id);
        auto* dev = dynamic_cast<CA_Device*>(o);
        if (dev) {
            mDevFinder.ReleaseDevNo(dev->DeviceNo());
            dev->Deactivate();
            CA_ObjectMap::ReleaseObject(dev);  // the map's reference
        }
        if (o) CA_ObjectMap::ReleaseObject(o);
    }
    // The thread stops last, because the devices were initialised with its run loop.
    mWorkRunLoop.Stop();
}

bool CA_PlugIn::Host_CopyFromStorage(CFStringRef key, CFPropertyListRef* out) {
    *out = nullptr;
    // *out is already null here, so a caller that ignores the result still reads a defined value.
    if (!sHost) return false;
    return sHost->CopyFromStorage(sHost, key, out) == kAudioHardwareNoError;
}

bool CA_PlugIn::Host_WriteToStorage(CFStringRef key, CFPropertyListRef value) {
    if (!sHost) return false;
    return sHost->WriteToStorage(sHost, key, value) == kAudioHardwareNoError;
}

bool CA_PlugIn::ValidSettings(CFPropertyListRef settings) {
    if (!settings || CFGetTypeID(settings) != CFDictionaryGetTypeID()) return false;
    auto d = static_cast<CFDictionaryRef>(settings);
    for (const char* key : kSettingKeys) {
        CFStringRef k = CFStringCreateWithCString(kCFAllocatorDefault, key, kCFStringEncodingUTF8);
        CFTypeRef v = CFDictionaryGetValue(d, k);
        CFRelease(k);
        // A missing key is fine, and unknown keys are not looked at, so an empty dictionary passes
        // too.
        if (v && CFGetTypeID(v) != CFNumberGetTypeID()) return false;
    }
    return true;
}

void CA_PlugIn::ApplySettings(CFPropertyListRef settings, CUserPropsFreq* props) {
    // Settings of the wrong shape leave props untouched, and a missing key leaves its own field as
    // it was.
    if (!ValidSettings(settings)) return;
    auto d = static_cast<CFDictionaryRef>(settings);
    SInt32 v;
    // The comparison is unsigned, so a negative level ends at the top and not at 0: -1 becomes
    // 4294967295 and is stored as 8.
    if (readNumber(d, kKxKeyBufLevel, &v)) props->bufLevel = UInt32(v) > 8 ? 8 : v;
    // For example, 120 is stored as 98 and -5 as 0.
    if (readNumber(d, kKxKeyMarginIn, &v)) props->marginIn = clamp(v, 0, kMarginMax);
    if (readNumber(d, kKxKeyAdjustIn, &v)) props->adjustIn = clamp(v, kAdjustMin, kAdjustMax);
}

std::vector<AudioObjectID> CA_PlugIn::DeviceIDs() const {
    // Callers get a copy, so they can walk it without the lock while units come and go. An ID in
    // it may be gone by the time it is looked up.
    CA_MutexLocker l(mMutex);
    return mDevices;
}

// ---- Properties ----

bool CA_PlugIn::HasProperty(AudioObjectID id, pid_t c, const AudioObjectPropertyAddress& a) const {
    return CA_FindProperty(kPlugInProperties, a) || CA_Object::HasProperty(id, c, a);
}

bool CA_PlugIn::IsPropertySettable(AudioObjectID id, pid_t c,
                                   const AudioObjectPropertyAddress& a) const {
    if (const CA_PropertyInfo* p = CA_FindProperty(kPlugInProperties, a)) return p->settable;
    return CA_Object::IsPropertySettable(id, c, a);
}

UInt32 CA_PlugIn::GetPropertyDataSize(AudioObjectID id, pid_t c,
                                      const AudioObjectPropertyAddress& a, UInt32 qs,
                                      const void* q) const {
    switch (a.mSelector) {
    case kKxSettingsSelector:
    case kAudioObjectPropertyManufacturer:
    case kAudioPlugInPropertyResourceBundle: return sizeof(CFPropertyListRef);
    case kAudioObjectPropertyCustomPropertyInfoList:
        return sizeof(AudioServerPlugInCustomPropertyInfo);
    case kAudioPlugInPropertyDeviceList:
    // Owned objects are answered here and not by the base, because the devices are what the
    // plug-in owns. Two devices give 8 bytes.
    case kAudioObjectPropertyOwnedObjects: return UInt32(DeviceIDs().size() * 4);
    case kAudioPlugInPropertyTranslateUIDToDevice: return sizeof(AudioObjectID);
    default: return CA_Object::GetPropertyDataSize(id, c, a, qs, q);
    }
}

void CA_PlugIn::GetPropertyData(AudioObjectID id, pid_t c, const AudioObjectPropertyAddress& a,
                                UInt32 qs, const void* q, UInt32 size, UInt32& out,
                                void* data) const {
    switch (a.mSelector) {
    case kKxSettingsSelector: {
        if (size < sizeof(CFPropertyListRef)) throw CAException(kAudioHardwareBadPropertySizeError);
        // SetPropertyData writes the storage under the same lock, so a read cannot fall in the
        // middle of a write.
        CA_MutexLocker l(mMutex);
        CFPropertyListRef stored = nullptr;
        // A failed read is not reported as an error: stored stays null, and the caller gets a null
        // reference with the full size.
        Host_CopyFromStorage(CFSTR(kKxModelUID), &stored);
        *static_cast<CFPropertyListRef*>(data) = stored;
        out = sizeof(CFPropertyListRef);
        break;
    }
    case kAudioObjectPropertyCustomPropertyInfoList:
        // A short buffer yields zero bytes here, where the settings and string cases throw.
        if (size < sizeof(AudioServerPlugInCustomPropertyInfo)) {
            out = 0;
            break;
        }
        *static_cast<AudioServerPlugInCustomPropertyInfo*>(data) = {
            kKxSettingsSelector, kAudioServerPlugInCustomPropertyDataTypeCFPropertyList,
            kAudioServerPlugInCustomPropertyDataTypeNone};
        out = sizeof(AudioServerPlugInCustomPropertyInfo);
        break;
    case kAudioPlugInPropertyDeviceList:
    case kAudioObjectPropertyOwnedObjects: {
        const std::vector<AudioObjectID> ids = DeviceIDs();
        // A short buffer gets as many whole IDs as fit: 10 bytes with three devices hold two IDs,
        // so out is 8.
        const UInt32 n = UInt32(ids.size()) < size / 4 ? UInt32(ids.size()) : size / 4;
        if (n) memcpy(data, ids.data(), n * 4);
        out = n * 4;
        break;
    }
    case kAudioObjectPropertyManufacturer:
    case kAudioPlugInPropertyResourceBundle:
        if (size < sizeof(CFStringRef)) throw CAException(kAudioHardwareBadPropertySizeError);
        *static_cast<CFStringRef*>(data) = CFStringCreateWithCString(
            kCFAllocatorDefault,
            a.mSelector == kAudioObjectPropertyManufacturer ? "Apple Inc." : "",
            kCFStringEncodingUTF8);
        out = sizeof(CFStringRef);
        break;
    case kAudioPlugInPropertyTranslateUIDToDevice: {
        if (size < sizeof(AudioObjectID) || qs < sizeof(CFStringRef) || !q)
            throw CAException(kAudioHardwareBadPropertySizeError);
        CFStringRef uid = *static_cast<const CFStringRef*>(q);
        // A UID that matches no device gives 0, not an error.
        AudioObjectID found = 0;
        for (AudioObjectID dev : DeviceIDs()) {
            CA_ObjectReleaser r(CA_ObjectMap::CopyObjectByObjectID(dev));
            // The ID may have left the map since the list was copied; the cast of a null pointer
            // is null, and the device is skipped.
            auto* d = dynamic_cast<CA_Device*>(r.get());
            if (d && uid && d->UID() && CFEqual(d->UID(), uid)) found = dev;
        }
        CA_PutValue(size, out, data, found);
        break;
    }
    default: CA_Object::GetPropertyData(id, c, a, qs, q, size, out, data);
    }
}

void CA_PlugIn::SetPropertyData(AudioObjectID id, pid_t c, const AudioObjectPropertyAddress& a,
                                UInt32 qs, const void* q, UInt32 size, const void* data) {
    // This is the plug-in's one settable property; the rest is left to the base object.
    if (a.mSelector != kKxSettingsSelector)
        return CA_Object::SetPropertyData(id, c, a, qs, q, size, data);
    if (size != sizeof(CFPropertyListRef)) throw CAException(kAudioHardwareBadPropertySizeError);
    CFPropertyListRef settings = *static_cast<const CFPropertyListRef*>(data);
    // What another process hands in must be the dictionary of numbers it claims to be.
    if (!settings || !ValidSettings(settings))
        throw CAException(kAudioHardwareIllegalOperationError);
    CA_MutexLocker l(mMutex);
    // Devices and listeners hear of the settings only once the storage has accepted them.
    if (!Host_WriteToStorage(CFSTR(kKxModelUID), settings)) return;
    for (AudioObjectID dev : mDevices) {
        CA_ObjectReleaser r(CA_ObjectMap::CopyObjectByObjectID(dev));
        if (auto* d = dynamic_cast<CA_Device*>(r.get())) d->SetUserPropsToDev();
    }
    if (sHost) {
        const AudioObjectPropertyAddress changed = {kKxSettingsSelector,
                                                    kAudioObjectPropertyScopeGlobal, 0};
        sHost->PropertiesChanged(sHost, kAudioObjectPlugInObject, 1, &changed);
    }
}

// ---- Units ----

void CA_PlugIn::NotifyDeviceListChanged() {
    if (!sHost) return;
    // Both selectors are answered from the same list, so they change together.
    const AudioObjectPropertyAddress changed[2] = {
        {kAudioObjectPropertyOwnedObjects, kAudioObjectPropertyScopeGlobal, 0},
        {kAudioPlugInPropertyDeviceList, kAudioObjectPropertyScopeGlobal, 0}};
    sHost->PropertiesChanged(sHost, kAudioObjectPlugInObject, 2, changed);
}

void CA_PlugIn::AddDevice(CA_Device* device) {
    CA_MutexLocker l(mMutex);
    // Only the ID is kept, and no reference is taken.
    mDevices.push_back(device->GetObjectID());
}

void CA_PlugIn::RemoveDevice(CA_Device* device) {
    CA_MutexLocker l(mMutex);
    // Returning right after the erase matters, since erase invalidates the iterator. An ID that is
    // not listed is no error, which the undo in PnpPublished needs if AddDevice itself threw.
    for (auto it = mDevices.begin(); it != mDevices.end(); ++it)
        if (*it == device->GetObjectID()) {
            mDevices.erase(it);
            return;
        }
}

// The device found is returned with the lookup's reference still on it, and the caller must
// release it. Units are matched by location ID, not by service handle.
CA_Device* CA_PlugIn::CopyDeviceByIOObject(UInt32 service) {
    CA_MutexLocker l(mMutex);
    const UInt32 location = GetLocationIDFromIOReg(service);
    for (AudioObjectID id : mDevices) {
        CA_Object* o = CA_ObjectMap::CopyObjectByObjectID(id);
        auto* d = dynamic_cast<CA_Device*>(o);
        if (d && d->LocationID() == location) return d;
        if (o) CA_ObjectMap::ReleaseObject(o);
    }
    return nullptr;
}

// Takes over the caller's reference to uid and releases it whether or not a device matches. That
// is why PnpPublished retains the UID first.
bool CA_PlugIn::findeDeviceByUID(CFStringRef uid) {
    bool found = false;
    {
        CA_MutexLocker l(mMutex);
        for (AudioObjectID id : mDevices) {
            CA_ObjectReleaser r(CA_ObjectMap::CopyObjectByObjectID(id));
            auto* d = dynamic_cast<CA_Device*>(r.get());
            if (d && d->UID() && uid && CFEqual(d->UID(), uid)) found = true;
        }
    }
    // CFRelease must not be called on null.
    if (uid) CFRelease(uid);
    return found;
}

// Returns true only for a unit that became a live device. Until MapObject succeeds the device
// belongs to this function alone, so failures destroy it directly; from then on the map holds it,
// and failure releases the map's reference instead. A device number, once drawn, is given back on
// every failing path.
bool CA_PlugIn::PnpPublished(UInt32 service, UInt32 notification) {
    if (service == 0) return false;
    auto* device = new CA_Device(CA_ObjectMap::GetNextObjectID());
    if (!device->InitDev(service, mWorkRunLoop.RunLoop())) {
        CA_ObjectMap::DestroyObject(device);
        return false;
    }
    // A unit whose UID is already listed is turned away before it uses up a device number.
    if (findeDeviceByUID(static_cast<CFStringRef>(CFRetain(device->UID())))) {
        CA_ObjectMap::DestroyObject(device);
        return false;
    }
    const int number = mDevFinder.GetDevNo();
    if (number < 0) {
        CA_ObjectMap::DestroyObject(device);
        return false;
    }
    if (!CA_ObjectMap::MapObject(device->GetObjectID(), device)) {
        mDevFinder.ReleaseDevNo(number);
        CA_ObjectMap::DestroyObject(device);
        return false;
    }
    try {
        AddDevice(device);
        device->SetDeviceNo(number);
        device->Activate();
        device->SetNotification(notification);
    } catch (...) {
        // The undo takes the ID off the list before dropping the reference, so later walks of the
        // list no longer come upon this device.
        mDevFinder.ReleaseDevNo(number);
        RemoveDevice(device);
        device->SetNotification(IO_OBJECT_NULL);
        CA_ObjectMap::ReleaseObject(device);
        return false;
    }
    // Sent after activation, so a unit that failed to start causes no notice.
    NotifyDeviceListChanged();
    return true;
}

void CA_PlugIn::PnpTerminated(UInt32 service) {
    try {
        CA_Device* d = CopyDeviceByIOObject(service);
        if (!d) return;
        // Freed at once, so the next unit to arrive can get this number.
        mDevFinder.ReleaseDevNo(d->DeviceNo());
        // Off the list first, so no new lookup by location or UID finds a device that is shutting
        // down.
        RemoveDevice(d);
        d->Deactivate();
        CA_ObjectMap::ReleaseObject(d);  // the lookup's reference
        CA_ObjectMap::ReleaseObject(d);  // the map's: destroyed once no call holds it
        CA_ObjectMap::Dump();
        NotifyDeviceListChanged();
    } catch (...) {}
}
