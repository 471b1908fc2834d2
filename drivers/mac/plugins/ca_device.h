// The HAL device of one attached unit: its properties, its streams and controls, and the host's
// I/O cycle carried into the engine's sample rings.
#pragma once

#include <vector>

#include "ca_object.h"
#include "ca_stream.h"
#include "cu_devio.h"

#define kKxModelUID "velmoraco_KXUSB0111Dev_Device"

struct CuFsStatsEntry {
    UInt32 rate;
    UInt32 enabled;
    UInt32 reserved;
};

// The streams and controls are held as members, so they live exactly as long as the device, and
// their addresses must not be passed to delete.
class CA_Device : public CA_Object {
public:
    explicit CA_Device(AudioObjectID id);
    ~CA_Device() override;

    bool InitDev(UInt32 service, CFRunLoopRef loop);
    void Activate() override;
    void Deactivate() override;
    void FreeDev();
    void SetUserPropsToDev();
    void updateDevStats();
    void updateDevStatsNoLock();

    // The first argument is the ID the host asked about. CA_ObjectMap lets one object hold several
    // IDs, so it need not equal the device's own mObjectID.
    bool HasProperty(AudioObjectID, pid_t, const AudioObjectPropertyAddress&) const override;
    bool IsPropertySettable(AudioObjectID, pid_t, const AudioObjectPropertyAddress&) const override;
    UInt32 GetPropertyDataSize(AudioObjectID, pid_t, const AudioObjectPropertyAddress&, UInt32,
                               const void*) const override;
    void GetPropertyData(AudioObjectID, pid_t, const AudioObjectPropertyAddress&, UInt32,
                         const void*, UInt32, UInt32&, void*) const override;
    void SetPropertyData(AudioObjectID, pid_t, const AudioObjectPropertyAddress&, UInt32,
                         const void*, UInt32, const void*) override;

    // A false result reaches the host as kAudioHardwareNotRunningError.
    bool StartIO();
    void StopIO(bool force);
    void GetZeroTimeStamp(Float64* sampleTime, UInt64* hostTime, UInt64* seed);
    // The entry point sets both outputs to false before this call, so an operation left untouched
    // here is reported as not done.
    void WillDoIOOperation(UInt32 op, Boolean* willDo, Boolean* inPlace) const;
    // Begin and End do no work of their own, but the driver's entry points forward to them, so
    // both must stay callable.
    void BeginIOOperation(UInt32, UInt32, const AudioServerPlugInIOCycleInfo*) {}
    void EndIOOperation(UInt32, UInt32, const AudioServerPlugInIOCycleInfo*) {}
    void DoIOOperation(AudioObjectID stream, UInt32 op, UInt32 frames,
                       const AudioServerPlugInIOCycleInfo* cycle, void* main, void* secondary);
    void PerformConfigChange(UInt64 action, void* info);
    void AbortConfigChange(UInt64, void*) {}
    void FsChanged(UInt32 rate);
    void Resync();
    void _HW_SetSampleRate(UInt32 rate);

    bool IsRunningIO() const { return mIOCount != 0; }
    UInt32 NominalRate() const;
    std::vector<UInt32> EnabledRates() const;
    void RequestRate(UInt32 rate);
    // Hands out the stored reference without a retain, so the caller must not release it. It is
    // null until a UID has been set.
    CFStringRef UID() const { return mUID; }
    UInt32 LocationID() const { return mLocationID; }
    SInt32 DeviceNo() const { return mDeviceNo; }
    void SetDeviceNo(SInt32 n) { mDeviceNo = n; }
    void SetNotification(io_object_t note) { mNotification = note; }
    UInt32 Service() const { return mService; }
    AudioObjectID InputStreamID() const { return mStreamIn.GetObjectID(); }
    AudioObjectID OutputStreamID() const { return mStreamOut.GetObjectID(); }

private:
    bool DeviceHasProperty(const AudioObjectPropertyAddress& a) const;
    UInt32 DeviceDataSize(const AudioObjectPropertyAddress& a) const;
    void DeviceData(const AudioObjectPropertyAddress& a, UInt32 qs, const void* q, UInt32 size,
                    UInt32& out, void* data) const;
    CA_Object* SubObject(AudioObjectID id) const;
    bool StartWaveIo();
    void StopWaveIo();
    bool UnitAlive() const;
    UInt32 IoPosition(Float64 sampleTime) const;

    // Mutable, so that const methods can lock them. A thread already holding one may take it again
    // through CA_MutexLocker, and only the outer locker releases it.
    mutable CA_Mutex mStateMutex{"velmoraco_KXUSB0111Dev_Device_State"};
    mutable CA_Mutex mIOMutex{"velmoraco_KXUSB0111Dev_Device_IO"};
    CFStringRef mUID = nullptr;
    // Members are destroyed in reverse order of declaration, so the streams and controls go before
    // mDevIo does. Moving it below them would reverse that.
    CuWvDevIo mDevIo;
    CA_Stream mStreamIn;
    CA_Stream mStreamOut;
    CA_VolumeControl mVolume;
    CA_MuteControl mMute;
    SInt32 mDeviceNo = -1;
    io_object_t mNotification = IO_OBJECT_NULL;
    UInt32 mService = 0;
    UInt32 mLocationID = 0;
    UInt64 mIOCount = 0;
    CuDevProps mProps;
    UInt32 mNominalRate = 44100;
    std::vector<CuFsStatsEntry> mRates;
    bool mWaveOpen = false;
};
