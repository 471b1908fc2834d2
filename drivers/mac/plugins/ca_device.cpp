#include "ca_device.h"

#include <dispatch/dispatch.h>
#include <stdio.h>
#include <string.h>

#include <limits>

#include "ca_plugin.h"

namespace {

const char* rateLabel(UInt32 rate) {
    switch (rate) {
    case 32000: return "32kHz";
    case 44100: return "44.1kHz";
    case 48000: return "48kHz";
    case 88200: return "88.2kHz";
    case 96000: return "96kHz";
    case 176400: return "176.4kHz";
    case 192000: return "192kHz";
    case 352800: return "352.8kHz";
    case 384000: return "384kHz";
    default: return "";
    }
}

constexpr CA_PropertyInfo kDeviceProperties[] = {
    {kAudioObjectPropertyBaseClass, false},
    {kAudioObjectPropertyClass, false},
    {kAudioObjectPropertyOwner, false},
    {kAudioObjectPropertyOwnedObjects, false},
    {kAudioDevicePropertyRelatedDevices, false},
    {kAudioDevicePropertyClockDomain, false},
    {kAudioObjectPropertyControlList, false},
    {kAudioObjectPropertyCustomPropertyInfoList, false},
    {kAudioDevicePropertyDeviceIsRunning, false},
    {kAudioDevicePropertyIsHidden, false},
    {kAudioDevicePropertyDeviceIsAlive, false},
    {kAudioObjectPropertyManufacturer, false},
    {kAudioObjectPropertyName, false},
    {kAudioDevicePropertyModelUID, false},
    {kAudioDevicePropertyAvailableNominalSampleRates, false},
    {kAudioDevicePropertyNominalSampleRate, true},
    {kAudioDevicePropertyZeroTimeStampPeriod, false},
    {kAudioDevicePropertyStreams, false},
    {kAudioDevicePropertyTransportType, false},
    {kAudioDevicePropertyDeviceUID, false},
    {kAudioDevicePropertyPreferredChannelsForStereo, false, true},
    {kAudioDevicePropertyDeviceCanBeDefaultDevice, false, true},
    {kAudioDevicePropertyDeviceCanBeDefaultSystemDevice, false, true},
    {kAudioDevicePropertyLatency, false, true},
    {kAudioDevicePropertySafetyOffset, false, true},
    {kAudioDevicePropertyPreferredChannelLayout, false, true},
};

struct ConfigRequest {
    AudioObjectID device;
    UInt64 action;
};

// The host may call back into the device, so no device mutex is held when it is asked.
void requestConfigChange(AudioObjectID device, UInt64 action) {
    dispatch_async_f(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0),
                     new ConfigRequest{device, action}, [](void* p) {
                         auto* r = static_cast<ConfigRequest*>(p);
                         AudioServerPlugInHostRef host = CA_PlugIn::sHost;
                         if (host)
                             host->RequestDeviceConfigurationChange(host, r->device, r->action,
                                                                    nullptr);
                         delete r;
                     });
}

}  // namespace

CA_Device::CA_Device(AudioObjectID id)
    : CA_Object(id, kAudioDeviceClassID, kAudioObjectClassID, kAudioObjectPlugInObject),
      mStreamIn(CA_ObjectMap::GetNextObjectID(), this, true),
      mStreamOut(CA_ObjectMap::GetNextObjectID(), this, false),
      mVolume(CA_ObjectMap::GetNextObjectID(), id),
      mMute(CA_ObjectMap::GetNextObjectID(), id) {}

CA_Device::~CA_Device() {
    FreeDev();
    if (mUID) CFRelease(mUID);
}

bool CA_Device::InitDev(UInt32 service, CFRunLoopRef loop) {
    if (!mDevIo.Open(service, kKxVendorId, kKxProductId, loop)) {
        FreeDev();
        return false;
    }
    mLocationID = mDevIo.Conf().LocationId();
    char uid[64];
    snprintf(uid, sizeof uid, "%s:%08x", kKxModelUID, mLocationID);
    if (mUID) CFRelease(mUID);
    mUID = CFStringCreateWithCString(kCFAllocatorDefault, uid, kCFStringEncodingUTF8);
    IOObjectRetain(service);
    mService = service;
    return mUID != nullptr;
}

void CA_Device::Activate() {
    {
        CA_MutexLocker l(mStateMutex);
        if (!mDevIo.OpenWaveIo(this)) {
            mDevIo.CloseWaveIo();
            throw CAException(kAudioHardwareIllegalOperationError);
        }
        mWaveOpen = true;
    }
    SetUserPropsToDev();
    updateDevStats();
    CA_ObjectMap::MapObject(mStreamIn.GetObjectID(), this);
    CA_ObjectMap::MapObject(mStreamOut.GetObjectID(), this);
    CA_ObjectMap::MapObject(mVolume.GetObjectID(), this);
    CA_ObjectMap::MapObject(mMute.GetObjectID(), this);
    CA_Object::Activate();
}

void CA_Device::Deactivate() {
    CA_MutexLocker io(mIOMutex);
    CA_MutexLocker st(mStateMutex);
    CA_Object::Deactivate();
    StopIO(true);
    // Sub-object IDs go first; the device's own ID keeps the object until the last release.
    CA_ObjectMap::UnmapObject(mStreamIn.GetObjectID(), this);
    CA_ObjectMap::UnmapObject(mStreamOut.GetObjectID(), this);
    CA_ObjectMap::UnmapObject(mVolume.GetObjectID(), this);
    CA_ObjectMap::UnmapObject(mMute.GetObjectID(), this);
    mDevIo.CloseWaveIo();
    mWaveOpen = false;
    FreeDev();
}

void CA_Device::FreeDev() {
    mDevIo.CloseWaveIo();
    mWaveOpen = false;
    mDevIo.Close();
    if (mNotification) IOObjectRelease(mNotification);
    mNotification = IO_OBJECT_NULL;
    if (mService) IOObjectRelease(mService);
    mService = 0;
}

void CA_Device::SetUserPropsToDev() {
    CFPropertyListRef stored = nullptr;
    if (!CA_PlugIn::Host_CopyFromStorage(CFSTR(kKxModelUID), &stored) || !stored) return;
    CUserPropsFreq props;
    props.bufLevel = 4;
    props.marginIn = 2;
    props.adjustIn = 0;
    props.rate = 44100;
    CA_PlugIn::ApplySettings(stored, &props);
    CFRelease(stored);
    CA_MutexLocker l(mStateMutex);
    mDevIo.Wave().SetUserProps(&props, false, true);
    updateDevStatsNoLock();
}

void CA_Device::updateDevStats() {
    CA_MutexLocker l(mStateMutex);
    updateDevStatsNoLock();
}

void CA_Device::updateDevStatsNoLock() {
    if (!mDevIo.Wave().IsOpen()) return;
    mDevIo.Wave().GetDevProps(&mProps);
    mNominalRate = mProps.mCur.rate;
    UInt32 rates[CPortProps::kEntries];
    const int n = mDevIo.Wave().PossibleRates(rates, CPortProps::kEntries);
    mRates.clear();
    for (int k = 0; k < n; ++k) mRates.push_back(CuFsStatsEntry{rates[k], 1, 0});
}

UInt32 CA_Device::NominalRate() const {
    CA_MutexLocker l(mStateMutex);
    return mNominalRate;
}

std::vector<UInt32> CA_Device::EnabledRates() const {
    CA_MutexLocker l(mStateMutex);
    std::vector<UInt32> out;
    for (const CuFsStatsEntry& e : mRates)
        if (e.enabled) out.push_back(e.rate);
    return out;
}

bool CA_Device::UnitAlive() const { return mDevIo.Wave().IsOpen() && mDevIo.DeviceAddress() != 0; }

void CA_Device::RequestRate(UInt32 rate) {
    if (rate == NominalRate()) return;
    requestConfigChange(mObjectID, rate);
}

CA_Object* CA_Device::SubObject(AudioObjectID id) const {
    if (id == mStreamIn.GetObjectID()) return const_cast<CA_Stream*>(&mStreamIn);
    if (id == mStreamOut.GetObjectID()) return const_cast<CA_Stream*>(&mStreamOut);
    if (id == mVolume.GetObjectID()) return const_cast<CA_VolumeControl*>(&mVolume);
    if (id == mMute.GetObjectID()) return const_cast<CA_MuteControl*>(&mMute);
    throw CAException(kAudioHardwareBadObjectError);
}

// ---- Properties ----

bool CA_Device::DeviceHasProperty(const AudioObjectPropertyAddress& a) const {
    return CA_FindProperty(kDeviceProperties, a) != nullptr;
}

bool CA_Device::HasProperty(AudioObjectID id, pid_t c, const AudioObjectPropertyAddress& a) const {
    if (id == mObjectID) return DeviceHasProperty(a);
    return SubObject(id)->HasProperty(id, c, a);
}

bool CA_Device::IsPropertySettable(AudioObjectID id, pid_t c,
                                   const AudioObjectPropertyAddress& a) const {
    if (id != mObjectID) return SubObject(id)->IsPropertySettable(id, c, a);
    const CA_PropertyInfo* p = CA_FindProperty(kDeviceProperties, a);
    if (!p) throw CAException(kAudioHardwareUnknownPropertyError);
    return p->settable;
}

UInt32 CA_Device::DeviceDataSize(const AudioObjectPropertyAddress& a) const {
    switch (a.mSelector) {
    case kAudioObjectPropertyBaseClass:
    case kAudioObjectPropertyClass:
    case kAudioObjectPropertyOwner:
    case kAudioDevicePropertyRelatedDevices:
    case kAudioDevicePropertyClockDomain:
    case kAudioDevicePropertyDeviceIsRunning:
    case kAudioDevicePropertyIsHidden:
    case kAudioDevicePropertyDeviceIsAlive:
    case kAudioDevicePropertyDeviceCanBeDefaultDevice:
    case kAudioDevicePropertyDeviceCanBeDefaultSystemDevice:
    case kAudioDevicePropertyLatency:
    case kAudioDevicePropertyZeroTimeStampPeriod:
    case kAudioDevicePropertySafetyOffset:
    case kAudioDevicePropertyTransportType: return 4;
    case kAudioObjectPropertyControlList:
    case kAudioDevicePropertyPreferredChannelsForStereo: return 8;
    case kAudioObjectPropertyCustomPropertyInfoList: return 12;
    case kAudioObjectPropertyManufacturer:
    case kAudioObjectPropertyName:
    case kAudioDevicePropertyModelUID:
    case kAudioDevicePropertyDeviceUID: return sizeof(CFStringRef);
    case kAudioDevicePropertyNominalSampleRate: return sizeof(Float64);
    case kAudioDevicePropertyAvailableNominalSampleRates:
        return UInt32(EnabledRates().size() * sizeof(AudioValueRange));
    case kAudioDevicePropertyPreferredChannelLayout:
        return offsetof(AudioChannelLayout, mChannelDescriptions) +
               2 * sizeof(AudioChannelDescription);
    case kAudioObjectPropertyOwnedObjects:
    case kAudioDevicePropertyStreams: {
        const bool owned = a.mSelector == kAudioObjectPropertyOwnedObjects;
        switch (a.mScope) {
        case kAudioObjectPropertyScopeGlobal: return owned ? 16 : 8;
        case kAudioObjectPropertyScopeInput: return 4;
        case kAudioObjectPropertyScopeOutput: return owned ? 12 : 4;
        default: return 0;
        }
    }
    default: throw CAException(kAudioHardwareUnknownPropertyError);
    }
}

UInt32 CA_Device::GetPropertyDataSize(AudioObjectID id, pid_t c,
                                      const AudioObjectPropertyAddress& a, UInt32 qs,
                                      const void* q) const {
    if (id != mObjectID) return SubObject(id)->GetPropertyDataSize(id, c, a, qs, q);
    if (!DeviceHasProperty(a)) throw CAException(kAudioHardwareUnknownPropertyError);
    return DeviceDataSize(a);
}

void CA_Device::GetPropertyData(AudioObjectID id, pid_t c, const AudioObjectPropertyAddress& a,
                                UInt32 qs, const void* q, UInt32 size, UInt32& out,
                                void* data) const {
    if (id != mObjectID) return SubObject(id)->GetPropertyData(id, c, a, qs, q, size, out, data);
    if (!DeviceHasProperty(a)) throw CAException(kAudioHardwareUnknownPropertyError);
    DeviceData(a, qs, q, size, out, data);
}

static void putIDs(const std::vector<AudioObjectID>& ids, UInt32 size, UInt32& out, void* data) {
    const UInt32 n = UInt32(ids.size()) < size / 4 ? UInt32(ids.size()) : size / 4;
    memcpy(data, ids.data(), n * 4);
    out = n * 4;
}

static CFStringRef newString(const char* s) {
    return CFStringCreateWithCString(kCFAllocatorDefault, s, kCFStringEncodingUTF8);
}

void CA_Device::DeviceData(const AudioObjectPropertyAddress& a, UInt32 qs, const void* q,
                           UInt32 size, UInt32& out, void* data) const {
    const AudioObjectID in = mStreamIn.GetObjectID(), outS = mStreamOut.GetObjectID();
    const AudioObjectID vol = mVolume.GetObjectID(), mute = mMute.GetObjectID();
    switch (a.mSelector) {
    case kAudioDevicePropertyRelatedDevices:
        if (size < 4)
            out = 0;
        else
            CA_PutValue<UInt32>(size, out, data, mObjectID);
        break;
    case kAudioDevicePropertyClockDomain: CA_PutValue<UInt32>(size, out, data, 0); break;
    case kAudioObjectPropertyControlList: putIDs({vol, mute}, size, out, data); break;
    case kAudioObjectPropertyCustomPropertyInfoList: out = 0; break;
    case kAudioDevicePropertyPreferredChannelsForStereo: {
        if (size < 8) throw CAException(kAudioHardwareBadPropertySizeError);
        const UInt32 ch[2] = {1, 2};
        memcpy(data, ch, 8);
        out = 8;
        break;
    }
    case kAudioDevicePropertyDeviceCanBeDefaultDevice:
    case kAudioDevicePropertyDeviceCanBeDefaultSystemDevice:
        CA_PutValue<UInt32>(size, out, data, 1);
        break;
    case kAudioDevicePropertyDeviceIsRunning: {
        CA_MutexLocker l(mStateMutex);
        CA_PutValue<UInt32>(size, out, data, mIOCount != 0);
        break;
    }
    case kAudioDevicePropertyIsHidden: CA_PutValue<UInt32>(size, out, data, 0); break;
    case kAudioDevicePropertyDeviceIsAlive:
        CA_PutValue<UInt32>(size, out, data, UnitAlive());
        break;
    case kAudioObjectPropertyManufacturer:
        if (size < sizeof(CFStringRef)) throw CAException(kAudioHardwareBadPropertySizeError);
        *static_cast<CFStringRef*>(data) = newString("Velmora");
        out = sizeof(CFStringRef);
        break;
    case kAudioDevicePropertyModelUID:
        if (size < sizeof(CFStringRef)) throw CAException(kAudioHardwareBadPropertySizeError);
        *static_cast<CFStringRef*>(data) = newString(kKxModelUID);
        out = sizeof(CFStringRef);
        break;
    case kAudioDevicePropertyDeviceUID:
        if (size < sizeof(CFStringRef)) throw CAException(kAudioHardwareBadPropertySizeError);
        if (mUID) CFRetain(mUID);
        *static_cast<CFStringRef*>(data) = mUID;
        out = sizeof(CFStringRef);
        break;
    case kAudioObjectPropertyName: {
        if (size < sizeof(CFStringRef)) throw CAException(kAudioHardwareBadPropertySizeError);
        char name[256];
        const char* label = rateLabel(NominalRate());
        if (mDeviceNo >= 1)
            snprintf(name, sizeof name, "%s %s (%d)", "KZ-03", label, mDeviceNo + 1);
        else
            snprintf(name, sizeof name, "%s %s", "KZ-03", label);
        *static_cast<CFStringRef*>(data) = newString(name);
        out = sizeof(CFStringRef);
        break;
    }
    case kAudioDevicePropertyLatency: {
        CA_MutexLocker l(mStateMutex);
        CA_PutValue<UInt32>(size, out, data,
                            a.mScope == kAudioObjectPropertyScopeInput
                                ? mProps.mCur.SampleLatencyIn()
                                : mProps.mCur.SampleLatencyOut());
        break;
    }
    case kAudioDevicePropertyAvailableNominalSampleRates: {
        const std::vector<UInt32> rates = EnabledRates();
        const UInt32 n = UInt32(rates.size()) < size / sizeof(AudioValueRange)
                             ? UInt32(rates.size())
                             : size / UInt32(sizeof(AudioValueRange));
        auto* r = static_cast<AudioValueRange*>(data);
        for (UInt32 k = 0; k < n; ++k) r[k] = AudioValueRange{Float64(rates[k]), Float64(rates[k])};
        out = n * UInt32(sizeof(AudioValueRange));
        break;
    }
    case kAudioDevicePropertyNominalSampleRate:
        CA_PutValue(size, out, data, Float64(NominalRate()));
        break;
    case kAudioObjectPropertyOwnedObjects:
        switch (a.mScope) {
        case kAudioObjectPropertyScopeGlobal: putIDs({in, outS, vol, mute}, size, out, data); break;
        case kAudioObjectPropertyScopeInput: putIDs({in}, size, out, data); break;
        case kAudioObjectPropertyScopeOutput: putIDs({outS, vol, mute}, size, out, data); break;
        default: out = 0;
        }
        break;
    case kAudioDevicePropertyZeroTimeStampPeriod: {
        CA_MutexLocker l(mStateMutex);
        CA_PutValue<UInt32>(size, out, data, mProps.mCur.RingFrames());
        break;
    }
    case kAudioDevicePropertySafetyOffset: {
        CA_MutexLocker l(mStateMutex);
        CA_PutValue<UInt32>(size, out, data, mProps.mCur.SafetyOffset());
        break;
    }
    case kAudioDevicePropertyPreferredChannelLayout: {
        const UInt32 need = DeviceDataSize(a);
        if (size < need) throw CAException(kAudioHardwareBadPropertySizeError);
        memset(data, 0, need);
        auto* l = static_cast<AudioChannelLayout*>(data);
        l->mChannelLayoutTag = kAudioChannelLayoutTag_UseChannelDescriptions;
        l->mNumberChannelDescriptions = 2;
        l->mChannelDescriptions[0].mChannelLabel = kAudioChannelLabel_Left;
        auto* second = reinterpret_cast<AudioChannelDescription*>(
            static_cast<UInt8*>(data) + offsetof(AudioChannelLayout, mChannelDescriptions) +
            sizeof(AudioChannelDescription));
        second->mChannelLabel = kAudioChannelLabel_Right;
        out = need;
        break;
    }
    case kAudioDevicePropertyStreams:
        switch (a.mScope) {
        case kAudioObjectPropertyScopeGlobal: putIDs({in, outS}, size, out, data); break;
        case kAudioObjectPropertyScopeInput: putIDs({in}, size, out, data); break;
        case kAudioObjectPropertyScopeOutput: putIDs({outS}, size, out, data); break;
        default: out = 0;
        }
        break;
    case kAudioDevicePropertyTransportType: CA_PutValue<UInt32>(size, out, data, 0); break;
    default: CA_Object::GetPropertyData(mObjectID, 0, a, qs, q, size, out, data);
    }
}

void CA_Device::SetPropertyData(AudioObjectID id, pid_t c, const AudioObjectPropertyAddress& a,
                                UInt32 qs, const void* q, UInt32 size, const void* data) {
    if (id != mObjectID) return SubObject(id)->SetPropertyData(id, c, a, qs, q, size, data);
    if (a.mSelector != kAudioDevicePropertyNominalSampleRate)
        throw CAException(kAudioHardwareUnknownPropertyError);
    if (size != sizeof(Float64)) throw CAException(kAudioHardwareBadPropertySizeError);
    Float64 v;
    memcpy(&v, data, sizeof v);
    if (!(v >= 0 && v < 4294967296.0)) throw CAException(kAudioDeviceUnsupportedFormatError);
    RequestRate(UInt32(v));
}

// ---- I/O ----

bool CA_Device::StartWaveIo() {
    CA_MutexLocker l(mIOMutex);
    mDevIo.Wave().ClearRings();
    if (!mDevIo.Wave().Start()) {
        mDevIo.Wave().Stop();
        return false;
    }
    return true;
}

void CA_Device::StopWaveIo() {
    CA_MutexLocker l(mIOMutex);
    if (mDevIo.Wave().IsOpen()) mDevIo.Wave().Stop();
}

bool CA_Device::StartIO() {
    CA_MutexLocker l(mStateMutex);
    if (mIOCount == 0) {
        mIOCount = 1;  // the engine's completions check that I/O is running
        if (!StartWaveIo()) {
            mIOCount = 0;
            return false;
        }
        return true;
    }
    if (mIOCount == std::numeric_limits<UInt64>::max()) return false;
    ++mIOCount;
    return true;
}

void CA_Device::StopIO(bool force) {
    CA_MutexLocker l(mStateMutex);
    if (mIOCount == 1 || (force && mIOCount > 0)) {
        StopWaveIo();
        mIOCount = 0;
    } else if (mIOCount > 1) {
        --mIOCount;
    }
}

void CA_Device::GetZeroTimeStamp(Float64* sampleTime, UInt64* hostTime, UInt64* seed) {
    CA_MutexLocker l(mIOMutex);
    if (!IsActive()) return;
    Float64 s = 0;
    UInt64 h = 0;
    if (!mDevIo.Wave().ZeroTimeStamp(&s, &h)) {
        *sampleTime = 0;
        *hostTime = 0;
    } else {
        *sampleTime = s;
        *hostTime = h;
    }
    *seed = 1;
}

void CA_Device::WillDoIOOperation(UInt32 op, Boolean* willDo, Boolean* inPlace) const {
    switch (op) {
    case kAudioServerPlugInIOOperationReadInput:
    case kAudioServerPlugInIOOperationProcessMix:
    case kAudioServerPlugInIOOperationWriteMix:
        *willDo = true;
        *inPlace = true;
        break;
    case kAudioServerPlugInIOOperationConvertInput:
    case kAudioServerPlugInIOOperationConvertMix:
        *willDo = false;
        *inPlace = false;
        break;
    default: *willDo = false; *inPlace = true;
    }
}

UInt32 CA_Device::IoPosition(Float64 sampleTime) const {
    const UInt32 ring = mDevIo.Wave().RingFrames();
    if (ring == 0 || !(sampleTime >= 0)) return 0;
    return UInt32(UInt64(sampleTime) % ring);
}

void CA_Device::DoIOOperation(AudioObjectID, UInt32 op, UInt32 frames,
                              const AudioServerPlugInIOCycleInfo* cycle, void* main, void*) {
    CA_MutexLocker l(mIOMutex);
    if (!IsActive() || !main) return;
    auto* buf = static_cast<float*>(main);
    switch (op) {
    case kAudioServerPlugInIOOperationReadInput:
        if (!UnitAlive()) {
            memset(main, 0, size_t(frames) * mStreamIn.BytesPerFrame());
            break;
        }
        mDevIo.Wave().ReadInput(IoPosition(cycle->mInputTime.mSampleTime), buf, frames);
        break;
    case kAudioServerPlugInIOOperationWriteMix:
        if (!UnitAlive()) break;
        mDevIo.Wave().WriteOutput(IoPosition(cycle->mOutputTime.mSampleTime), buf, frames);
        break;
    case kAudioServerPlugInIOOperationProcessMix:
        CA_Stream::ProcessMix(buf, frames, mMute.Muted() ? 0.0f : mVolume.Scalar());
        break;
    default: break;
    }
}

void CA_Device::PerformConfigChange(UInt64 action, void*) {
    if (action == 0) return;
    CA_MutexLocker l(mStateMutex);
    if (action > 0xFFFFFFFFull || !mDevIo.Wave().DoFormatChange(UInt32(action))) return;
    updateDevStatsNoLock();
}

void CA_Device::FsChanged(UInt32 rate) {
    if (!IsActive()) return;
    requestConfigChange(mObjectID, rate);
}

void CA_Device::Resync() {
    // Streaming stopped for sleep; a running device starts again before the host re-reads it.
    {
        CA_MutexLocker l(mStateMutex);
        if (mIOCount != 0) StartWaveIo();
    }
    FsChanged(0);
}

void CA_Device::_HW_SetSampleRate(UInt32 rate) {
    if (!mDevIo.Wave().DoFormatChange(rate)) throw CAException(kAudioDeviceUnsupportedFormatError);
}
