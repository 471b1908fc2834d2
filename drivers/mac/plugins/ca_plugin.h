// The plug-in object: the work thread and plug-and-play, one device per unit, and the
// settings property KXSz.
#pragma once

#include <vector>

#include "ca_object.h"
#include "cu_pnp.h"
#include "cu_thread.h"
#include "user_props.h"

#define kKxSettingsSelector 'KXSz'
#define kKxKeyBufLevel "CAPropBufLevel"
#define kKxKeyMarginIn "CAPropMarginIn"
#define kKxKeyAdjustIn "CAPropAdjustIn"

class CA_Device;

class CDevFinder {
public:
    int GetDevNo();
    void ReleaseDevNo(int number);

private:
    UInt8 mUsed[16] = {};
    CuLock mLock;
};

class CA_PlugIn : public CA_Object, public CuEvPnpTo {
public:
    static CA_PlugIn* GetInstance();
    ~CA_PlugIn() override;

    void Activate() override;
    void Deactivate() override;
    bool HasProperty(AudioObjectID, pid_t, const AudioObjectPropertyAddress&) const override;
    bool IsPropertySettable(AudioObjectID, pid_t, const AudioObjectPropertyAddress&) const override;
    UInt32 GetPropertyDataSize(AudioObjectID, pid_t, const AudioObjectPropertyAddress&, UInt32,
                               const void*) const override;
    void GetPropertyData(AudioObjectID, pid_t, const AudioObjectPropertyAddress&, UInt32,
                         const void*, UInt32, UInt32&, void*) const override;
    void SetPropertyData(AudioObjectID, pid_t, const AudioObjectPropertyAddress&, UInt32,
                         const void*, UInt32, const void*) override;

    bool PnpPublished(UInt32 service, UInt32 notification) override;
    void PnpTerminated(UInt32 service) override;

    static bool Host_CopyFromStorage(CFStringRef key, CFPropertyListRef* out);
    static bool Host_WriteToStorage(CFStringRef key, CFPropertyListRef value);
    // Reads the settings dictionary into props: the level clamped as unsigned to 8, margin and
    // adjustment clamped to the ranges the settings tools offer.
    static void ApplySettings(CFPropertyListRef settings, CUserPropsFreq* props);
    // False unless the value is a dictionary whose known keys hold numbers.
    static bool ValidSettings(CFPropertyListRef settings);

    static AudioServerPlugInHostRef sHost;

private:
    CA_PlugIn();
    void AddDevice(CA_Device* device);
    void RemoveDevice(CA_Device* device);
    CA_Device* CopyDeviceByIOObject(UInt32 service);
    bool findeDeviceByUID(CFStringRef uid);
    void NotifyDeviceListChanged();
    std::vector<AudioObjectID> DeviceIDs() const;

    static CA_PlugIn* sInstance;
    CDevFinder mDevFinder;
    CuEvPnpMgr mPnpMgr;
    CuWorkRunLoop mWorkRunLoop;
    std::vector<AudioObjectID> mDevices;
    mutable CA_Mutex mMutex{"CA_PlugIn"};
};
