// The plug-in's factory and the table of entry points the audio server drives it through.
#include <string.h>

#include "ca_device.h"
#include "ca_plugin.h"

namespace {

// Declared ahead so that gInterface can name them before their bodies appear. They have internal
// linkage, so the host reaches them only through that table.
HRESULT QueryInterface(void*, REFIID, LPVOID*);
ULONG AddRef(void*);
ULONG Release(void*);
OSStatus Initialize(AudioServerPlugInDriverRef, AudioServerPlugInHostRef);
OSStatus CreateDevice(AudioServerPlugInDriverRef, CFDictionaryRef,
                      const AudioServerPlugInClientInfo*, AudioObjectID*);
OSStatus DestroyDevice(AudioServerPlugInDriverRef, AudioObjectID);
OSStatus AddDeviceClient(AudioServerPlugInDriverRef, AudioObjectID,
                         const AudioServerPlugInClientInfo*);
OSStatus RemoveDeviceClient(AudioServerPlugInDriverRef, AudioObjectID,
                            const AudioServerPlugInClientInfo*);
OSStatus PerformDeviceConfigurationChange(AudioServerPlugInDriverRef, AudioObjectID, UInt64, void*);
OSStatus AbortDeviceConfigurationChange(AudioServerPlugInDriverRef, AudioObjectID, UInt64, void*);
Boolean HasProperty(AudioServerPlugInDriverRef, AudioObjectID, pid_t,
                    const AudioObjectPropertyAddress*);
OSStatus IsPropertySettable(AudioServerPlugInDriverRef, AudioObjectID, pid_t,
                            const AudioObjectPropertyAddress*, Boolean*);
OSStatus GetPropertyDataSize(AudioServerPlugInDriverRef, AudioObjectID, pid_t,
                             const AudioObjectPropertyAddress*, UInt32, const void*, UInt32*);
OSStatus GetPropertyData(AudioServerPlugInDriverRef, AudioObjectID, pid_t,
                         const AudioObjectPropertyAddress*, UInt32, const void*, UInt32, UInt32*,
                         void*);
OSStatus SetPropertyData(AudioServerPlugInDriverRef, AudioObjectID, pid_t,
                         const AudioObjectPropertyAddress*, UInt32, const void*, UInt32,
                         const void*);
OSStatus StartIO(AudioServerPlugInDriverRef, AudioObjectID, UInt32);
OSStatus StopIO(AudioServerPlugInDriverRef, AudioObjectID, UInt32);
OSStatus GetZeroTimeStamp(AudioServerPlugInDriverRef, AudioObjectID, UInt32, Float64*, UInt64*,
                          UInt64*);
OSStatus WillDoIOOperation(AudioServerPlugInDriverRef, AudioObjectID, UInt32, UInt32, Boolean*,
                           Boolean*);
OSStatus BeginIOOperation(AudioServerPlugInDriverRef, AudioObjectID, UInt32, UInt32, UInt32,
                          const AudioServerPlugInIOCycleInfo*);
OSStatus DoIOOperation(AudioServerPlugInDriverRef, AudioObjectID, AudioObjectID, UInt32, UInt32,
                       UInt32, const AudioServerPlugInIOCycleInfo*, void*, void*);
OSStatus EndIOOperation(AudioServerPlugInDriverRef, AudioObjectID, UInt32, UInt32, UInt32,
                        const AudioServerPlugInIOCycleInfo*);

// The initializer is positional: each function must stand in the slot the AudioServerPlugIn
// interface gives it. The leading nullptr fills the reserved slot that comes before the three
// IUnknown calls. Two entries of the same signature, such as StartIO and StopIO, could be swapped
// without a compile error.
AudioServerPlugInDriverInterface gInterface = {nullptr,
                                               QueryInterface,
                                               AddRef,
                                               Release,
                                               Initialize,
                                               CreateDevice,
                                               DestroyDevice,
                                               AddDeviceClient,
                                               RemoveDeviceClient,
                                               PerformDeviceConfigurationChange,
                                               AbortDeviceConfigurationChange,
                                               HasProperty,
                                               IsPropertySettable,
                                               GetPropertyDataSize,
                                               GetPropertyData,
                                               SetPropertyData,
                                               StartIO,
                                               StopIO,
                                               GetZeroTimeStamp,
                                               WillDoIOOperation,
                                               BeginIOOperation,
                                               DoIOOperation,
                                               EndIOOperation};
// The host's driver reference is a pointer to a pointer to the table, in the COM manner, so the
// table pointer needs storage of its own whose address can be handed out.
AudioServerPlugInDriverInterface* gInterfacePtr = &gInterface;
AudioServerPlugInDriverRef const gDriverRef = &gInterfacePtr;
// Starts at 1 for the reference CA_Create returns, which adds none itself. A QueryInterface then
// makes it 2, and two Releases bring it to 0. Nothing is freed at 0, because the interface is
// static data.
UInt32 gRefCount = 1;
pthread_mutex_t gRefMutex = PTHREAD_MUTEX_INITIALIZER;

// There is one driver instance, so comparing the address is enough to reject a null or foreign
// reference before anything is looked up.
bool isDriver(const void* ref) { return ref == gDriverRef; }

// Runs an entry point's body: a thrown status is its answer, anything else 'what'.
template <class F>
OSStatus guarded(F&& body) {
    try {
        body();
        return kAudioHardwareNoError;
    } catch (const CAException& e) {
        return e.status;
    } catch (...) {
        // The caller is the host's C interface, so no C++ exception may leave an entry point.
        // Failures without a status of their own, such as std::bad_alloc, end here.
        return kAudioHardwareUnspecifiedError;
    }
}

// A device looked up by ID, retained for the scope.
class DeviceRef {
public:
    explicit DeviceRef(AudioObjectID id) : mObject(CA_ObjectMap::CopyObjectByObjectID(id)) {
        // The cast of a null object is null too, so an unknown ID and the ID of an object that is
        // not a device both take the branch below.
        mDevice = dynamic_cast<CA_Device*>(mObject);
        if (!mDevice) {
            // The destructor does not run when the constructor throws, so the reference taken by
            // the lookup has to be given back here.
            if (mObject) CA_ObjectMap::ReleaseObject(mObject);
            throw CAException(kAudioHardwareBadObjectError);
        }
    }
    // The constructor either found a device or threw, so mObject is not null here. This may be the
    // last reference, in which case the release also deletes the device.
    ~DeviceRef() { CA_ObjectMap::ReleaseObject(mObject); }
    CA_Device* operator->() const { return mDevice; }

private:
    CA_Object* mObject;
    CA_Device* mDevice;
};

// Answers only for IUnknown and the audio server driver interface, and returns the same reference
// for both. Each success adds one to gRefCount, which the caller gives back with Release. On
// failure *out is not written.
HRESULT QueryInterface(void* driver, REFIID uuid, LPVOID* out) {
    if (!isDriver(driver)) return kAudioHardwareBadObjectError;
    if (!out) return kAudioHardwareIllegalOperationError;
    CFUUIDRef requested = CFUUIDCreateFromUUIDBytes(kCFAllocatorDefault, uuid);
    if (!requested) return kAudioHardwareIllegalOperationError;
    const bool known = CFEqual(requested, IUnknownUUID) ||
                       CFEqual(requested, kAudioServerPlugInDriverInterfaceUUID);
    // The UUID object was created here and is owned here, so it is released before the first
    // return that follows the comparison.
    CFRelease(requested);
    if (!known) return E_NOINTERFACE;
    pthread_mutex_lock(&gRefMutex);
    // A count at its maximum would wrap to 0 on the next increment, so the request is refused
    // instead. The flag is taken under the lock and acted on after the unlock, which leaves a
    // single unlock path.
    const bool full = gRefCount == 0xFFFFFFFF;
    if (!full) ++gRefCount;
    pthread_mutex_unlock(&gRefMutex);
    if (full) return E_NOINTERFACE;
    *out = const_cast<AudioServerPlugInDriverRef>(gDriverRef);
    return S_OK;
}

ULONG AddRef(void* driver) {
    if (!isDriver(driver)) return 0;
    pthread_mutex_lock(&gRefMutex);
    // The result is copied while the lock is held, so it is the count this call produced. A full
    // count stays as it is and 0 is returned in place of a count.
    const ULONG n = gRefCount == 0xFFFFFFFF ? 0 : ++gRefCount;
    pthread_mutex_unlock(&gRefMutex);
    return n;
}

// A count of 0xFFFFFFFF is left alone as well: AddRef refuses to go past it, so from there on it
// no longer moves in either direction and 0 is returned.
ULONG Release(void* driver) {
    if (!isDriver(driver)) return 0;
    pthread_mutex_lock(&gRefMutex);
    // At 0 the count stays there instead of wrapping.
    const ULONG n = gRefCount == 0xFFFFFFFF ? 0 : gRefCount == 0 ? 0 : --gRefCount;
    pthread_mutex_unlock(&gRefMutex);
    return n;
}

OSStatus Initialize(AudioServerPlugInDriverRef driver, AudioServerPlugInHostRef host) {
    if (!isDriver(driver)) return kAudioHardwareBadObjectError;
    return guarded([&] {
        // The host pointer is stored before the plug-in is fetched and activated, so whatever runs
        // from those calls already finds it.
        CA_PlugIn::sHost = host;
        CA_PlugIn* p = CA_PlugIn::GetInstance();
        if (!p) throw CAException(kAudioHardwareIllegalOperationError);
        p->Activate();
    });
}

// Devices are not made at the host's request, so this refuses without looking at its arguments and
// leaves the output ID unwritten. DestroyDevice refuses in the same way.
OSStatus CreateDevice(AudioServerPlugInDriverRef, CFDictionaryRef,
                      const AudioServerPlugInClientInfo*, AudioObjectID*) {
    return kAudioHardwareUnsupportedOperationError;
}

OSStatus DestroyDevice(AudioServerPlugInDriverRef, AudioObjectID) {
    return kAudioHardwareUnsupportedOperationError;
}

// No state is kept per client. Adding and removing one therefore succeed for any arguments, and
// the client IDs passed to the I/O calls are ignored too.
OSStatus AddDeviceClient(AudioServerPlugInDriverRef, AudioObjectID,
                         const AudioServerPlugInClientInfo*) {
    return kAudioHardwareNoError;
}

OSStatus RemoveDeviceClient(AudioServerPlugInDriverRef, AudioObjectID,
                            const AudioServerPlugInClientInfo*) {
    return kAudioHardwareNoError;
}

OSStatus PerformDeviceConfigurationChange(AudioServerPlugInDriverRef driver, AudioObjectID id,
                                          UInt64 action, void* info) {
    if (!isDriver(driver)) return kAudioHardwareBadObjectError;
    // The DeviceRef temporary lives until the end of the full expression, so the device stays
    // retained for the whole call and is released as the statement ends, even when the call
    // throws. The other device entry points rely on the same lifetime.
    return guarded([&] { DeviceRef(id)->PerformConfigChange(action, info); });
}

OSStatus AbortDeviceConfigurationChange(AudioServerPlugInDriverRef driver, AudioObjectID id,
                                        UInt64 action, void* info) {
    if (!isDriver(driver)) return kAudioHardwareBadObjectError;
    return guarded([&] { DeviceRef(id)->AbortConfigChange(action, info); });
}

// This call has no status to return, so it cannot use guarded: a foreign driver, a null address,
// an unknown ID and a thrown error all come back as false.
Boolean HasProperty(AudioServerPlugInDriverRef driver, AudioObjectID id, pid_t client,
                    const AudioObjectPropertyAddress* address) {
    if (!isDriver(driver) || !address) return false;
    try {
        CA_ObjectReleaser r(CA_ObjectMap::CopyObjectByObjectID(id));
        return r.get() && r.get()->HasProperty(id, client, *address);
    } catch (...) {
        return false;
    }
}

// The common checks of the property calls, then the body with the object.
template <class F>
OSStatus withProperty(AudioServerPlugInDriverRef driver, AudioObjectID id, pid_t client,
                      const AudioObjectPropertyAddress* address, const void* out, F&& body) {
    if (!isDriver(driver)) return kAudioHardwareBadObjectError;
    if (!address || !out) return kAudioHardwareIllegalOperationError;
    // The lookup happens inside the guarded body, so the releaser gives the reference back before
    // the status is returned, on success and on a throw alike.
    return guarded([&] {
        CA_ObjectReleaser r(CA_ObjectMap::CopyObjectByObjectID(id));
        if (!r.get()) throw CAException(kAudioHardwareBadObjectError);
        // Asking HasProperty first gives the host an unknown-property status for a selector the
        // object lacks, and the body runs only for a property the object has claimed.
        if (!r.get()->HasProperty(id, client, *address))
            throw CAException(kAudioHardwareUnknownPropertyError);
        body(r.get());
    });
}

OSStatus IsPropertySettable(AudioServerPlugInDriverRef driver, AudioObjectID id, pid_t client,
                            const AudioObjectPropertyAddress* address, Boolean* out) {
    return withProperty(driver, id, client, address, out,
                        [&](CA_Object* o) { *out = o->IsPropertySettable(id, client, *address); });
}

OSStatus GetPropertyDataSize(AudioServerPlugInDriverRef driver, AudioObjectID id, pid_t client,
                             const AudioObjectPropertyAddress* address, UInt32 qsize,
                             const void* qdata, UInt32* out) {
    return withProperty(driver, id, client, address, out, [&](CA_Object* o) {
        *out = o->GetPropertyDataSize(id, client, *address, qsize, qdata);
    });
}

OSStatus GetPropertyData(AudioServerPlugInDriverRef driver, AudioObjectID id, pid_t client,
                         const AudioObjectPropertyAddress* address, UInt32 qsize, const void* qdata,
                         UInt32 size, UInt32* outSize, void* out) {
    // withProperty checks just one output pointer, so the size pointer is tested here. The driver
    // is still judged first, which keeps the order of errors the same as in the other calls: a bad
    // driver reference outranks a null argument.
    if (!outSize)
        return isDriver(driver) ? kAudioHardwareIllegalOperationError
                                : kAudioHardwareBadObjectError;
    return withProperty(driver, id, client, address, out, [&](CA_Object* o) {
        // The size goes into a local and is copied out only after the object returns. If a 4-byte
        // class ID is asked for with a 2-byte buffer, CA_PutValue throws and *outSize keeps its
        // old value.
        UInt32 n = 0;
        o->GetPropertyData(id, client, *address, qsize, qdata, size, n, out);
        *outSize = n;
    });
}

// Repeats the checks of withProperty instead of using it, because data may be null when size is 0,
// while withProperty refuses a null pointer outright.
OSStatus SetPropertyData(AudioServerPlugInDriverRef driver, AudioObjectID id, pid_t client,
                         const AudioObjectPropertyAddress* address, UInt32 qsize, const void* qdata,
                         UInt32 size, const void* data) {
    if (!isDriver(driver)) return kAudioHardwareBadObjectError;
    if (!address) return kAudioHardwareIllegalOperationError;
    return guarded([&] {
        CA_ObjectReleaser r(CA_ObjectMap::CopyObjectByObjectID(id));
        if (!r.get()) throw CAException(kAudioHardwareBadObjectError);
        if (!r.get()->HasProperty(id, client, *address))
            throw CAException(kAudioHardwareUnknownPropertyError);
        // A property that exists but is read-only gets a different status from one that is
        // unknown, so this test has to come after HasProperty.
        if (!r.get()->IsPropertySettable(id, client, *address))
            throw CAException(kAudioHardwareUnsupportedOperationError);
        if (size && !data) throw CAException(kAudioHardwareIllegalOperationError);
        r.get()->SetPropertyData(id, client, *address, qsize, qdata, size, data);
    });
}

OSStatus StartIO(AudioServerPlugInDriverRef driver, AudioObjectID id, UInt32) {
    if (!isDriver(driver)) return kAudioHardwareBadObjectError;
    return guarded([&] {
        // The device reports failure as false, not by throwing, so it is turned into a status
        // here. A missing device has already thrown its own bad-object status.
        if (!DeviceRef(id)->StartIO()) throw CAException(kAudioHardwareNotRunningError);
    });
}

OSStatus StopIO(AudioServerPlugInDriverRef driver, AudioObjectID id, UInt32) {
    if (!isDriver(driver)) return kAudioHardwareBadObjectError;
    const OSStatus st = guarded([&] { DeviceRef(id)->StopIO(false); });
    CA_ObjectMap::Dump();
    return st;
}

OSStatus GetZeroTimeStamp(AudioServerPlugInDriverRef driver, AudioObjectID id, UInt32,
                          Float64* sampleTime, UInt64* hostTime, UInt64* seed) {
    if (!isDriver(driver)) return kAudioHardwareBadObjectError;
    if (!sampleTime || !hostTime || !seed) return kAudioHardwareIllegalOperationError;
    return guarded([&] { DeviceRef(id)->GetZeroTimeStamp(sampleTime, hostTime, seed); });
}

OSStatus WillDoIOOperation(AudioServerPlugInDriverRef driver, AudioObjectID id, UInt32, UInt32 op,
                           Boolean* willDo, Boolean* inPlace) {
    if (!isDriver(driver)) return kAudioHardwareBadObjectError;
    if (!willDo || !inPlace) return kAudioHardwareIllegalOperationError;
    *willDo = false;
    *inPlace = false;
    // Both answers were set to false above, so they hold defined values even when the lookup or
    // the device throws.
    return guarded([&] { DeviceRef(id)->WillDoIOOperation(op, willDo, inPlace); });
}

OSStatus BeginIOOperation(AudioServerPlugInDriverRef driver, AudioObjectID id, UInt32, UInt32 op,
                          UInt32 frames, const AudioServerPlugInIOCycleInfo* cycle) {
    if (!isDriver(driver)) return kAudioHardwareBadObjectError;
    if (!cycle) return kAudioHardwareIllegalOperationError;
    return guarded([&] { DeviceRef(id)->BeginIOOperation(op, frames, cycle); });
}

OSStatus DoIOOperation(AudioServerPlugInDriverRef driver, AudioObjectID id, AudioObjectID stream,
                       UInt32, UInt32 op, UInt32 frames, const AudioServerPlugInIOCycleInfo* cycle,
                       void* main, void* secondary) {
    if (!isDriver(driver)) return kAudioHardwareBadObjectError;
    // Only the cycle information is required here. The stream ID and both buffer pointers go to
    // the device as they came.
    if (!cycle) return kAudioHardwareIllegalOperationError;
    return guarded(
        [&] { DeviceRef(id)->DoIOOperation(stream, op, frames, cycle, main, secondary); });
}

OSStatus EndIOOperation(AudioServerPlugInDriverRef driver, AudioObjectID id, UInt32, UInt32 op,
                        UInt32 frames, const AudioServerPlugInIOCycleInfo* cycle) {
    if (!isDriver(driver)) return kAudioHardwareBadObjectError;
    if (!cycle) return kAudioHardwareIllegalOperationError;
    return guarded([&] { DeviceRef(id)->EndIOOperation(op, frames, cycle); });
}

}  // namespace

// The factory named in the bundle's information list.
extern "C" void* CA_Create(CFAllocatorRef, CFUUIDRef requestedTypeUUID) {
    // Null is tested first because CFEqual must not be given a null reference. A factory asked for
    // a type it does not make answers with null.
    if (!requestedTypeUUID || !CFEqual(requestedTypeUUID, kAudioServerPlugInTypeUUID))
        return nullptr;
    // The plug-in object is obtained now, so a failure to make it shows up as a null factory
    // result. Activation waits until Initialize has supplied the host.
    if (!CA_PlugIn::GetInstance()) return nullptr;
    return const_cast<AudioServerPlugInDriverRef>(gDriverRef);
}
