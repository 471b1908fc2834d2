// A test audio server: loads a driver plug-in as the server does, keeps its storage, records
// what it is told, runs configuration changes on a host thread, checks the property size rules
// and runs I/O cycles on an I/O thread at the device's sample times.
#pragma once

#include <CoreAudio/AudioServerPlugIn.h>

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace cahost {

using Factory = void* (*)(CFAllocatorRef, CFUUIDRef);

struct Notification {
    AudioObjectID object;
    std::vector<AudioObjectPropertyAddress> addresses;
};

struct ZeroStamp {
    Float64 sampleTime = 0;
    UInt64 hostTime = 0;
    UInt64 seed = 0;
};

class TestHost {
public:
    TestHost();
    ~TestHost();

    // The server's load sequence: factory with the type UUID, QueryInterface for the driver
    // interface, Initialize. False with a reason in error() when any step fails.
    bool load(Factory factory);
    AudioServerPlugInDriverRef driver() const { return driver_; }
    const std::string& error() const { return error_; }

    // --- Storage ---
    void setRefuseWrites(bool refuse) { refuseWrites_ = refuse; }
    // A retained copy of what is stored under the key, or null.
    CFPropertyListRef stored(const std::string& key);
    void clearStorage();

    // --- What the plug-in told the host ---
    std::vector<Notification> notifications();
    void clearNotifications();
    // Configuration changes requested so far, as {device, action}.
    std::vector<std::pair<AudioObjectID, UInt64>> configRequests();
    // Waits until every requested change ran on the host thread.
    void waitConfigChanges();

    // --- Properties, through the driver, with the size rules checked ---
    bool has(AudioObjectID object, AudioObjectPropertySelector selector,
             AudioObjectPropertyScope scope = kAudioObjectPropertyScopeGlobal);
    OSStatus size(AudioObjectID object, AudioObjectPropertySelector selector, UInt32* out,
                  AudioObjectPropertyScope scope = kAudioObjectPropertyScopeGlobal,
                  UInt32 qualifierSize = 0, const void* qualifier = nullptr);
    OSStatus get(AudioObjectID object, AudioObjectPropertySelector selector, UInt32 dataSize,
                 void* data, UInt32* outSize,
                 AudioObjectPropertyScope scope = kAudioObjectPropertyScopeGlobal,
                 UInt32 qualifierSize = 0, const void* qualifier = nullptr);
    OSStatus set(AudioObjectID object, AudioObjectPropertySelector selector, UInt32 dataSize,
                 const void* data,
                 AudioObjectPropertyScope scope = kAudioObjectPropertyScopeGlobal);
    UInt32 getU32(AudioObjectID object, AudioObjectPropertySelector selector,
                  AudioObjectPropertyScope scope = kAudioObjectPropertyScopeGlobal);
    Float64 getF64(AudioObjectID object, AudioObjectPropertySelector selector);
    std::vector<AudioObjectID> getIDs(
        AudioObjectID object, AudioObjectPropertySelector selector,
        AudioObjectPropertyScope scope = kAudioObjectPropertyScopeGlobal);
    // A string property as UTF-8 (the host releases the string).
    std::string getString(AudioObjectID object, AudioObjectPropertySelector selector);
    // Calls where the plug-in broke a size rule (reported more data than it was given room for).
    std::vector<std::string> sizeViolations();

    // --- I/O ---
    struct Cycle {
        UInt64 counter;
        Float64 inputSampleTime;
        Float64 outputSampleTime;
    };
    // Fills the output buffer of a cycle (interleaved stereo float) and takes the input.
    using Writer = std::function<void(const Cycle&, float* out, UInt32 frames)>;
    using Reader = std::function<void(const Cycle&, const float* in, UInt32 frames)>;
    OSStatus startIO(AudioObjectID device);
    OSStatus stopIO(AudioObjectID device);
    // Runs cycles of `frames` on the host's I/O thread: each waits (on the stand-in clock)
    // until the cycle is due from the latest zero time stamp, then reads input and writes
    // output with the host's operations. Answers the first failing status.
    OSStatus runCycles(AudioObjectID device, int cycles, UInt32 frames, const Writer& writer,
                       const Reader& reader);
    // Zero time stamps the cycles saw, in order (a new one when the seed or anchor changed).
    std::vector<ZeroStamp> zeroStamps();

private:
    static OSStatus PropertiesChanged(AudioServerPlugInHostRef, AudioObjectID, UInt32,
                                      const AudioObjectPropertyAddress*);
    static OSStatus CopyFromStorage(AudioServerPlugInHostRef, CFStringRef, CFPropertyListRef*);
    static OSStatus WriteToStorage(AudioServerPlugInHostRef, CFStringRef, CFPropertyListRef);
    static OSStatus DeleteFromStorage(AudioServerPlugInHostRef, CFStringRef);
    static OSStatus RequestDeviceConfigurationChange(AudioServerPlugInHostRef, AudioObjectID,
                                                     UInt64, void*);
    void configThread();
    OSStatus ioBody(AudioObjectID device, int cycles, UInt32 frames, const Writer& writer,
                    const Reader& reader);

    struct HostIface {
        AudioServerPlugInHostInterface iface;  // first: the host reference points here
        TestHost* owner;
    } iface_;
    AudioServerPlugInDriverRef driver_ = nullptr;
    std::string error_;
    std::mutex m_;
    std::map<std::string, CFPropertyListRef> storage_;
    bool refuseWrites_ = false;
    std::vector<Notification> notes_;
    std::vector<std::pair<AudioObjectID, UInt64>> requests_;
    std::vector<std::pair<AudioObjectID, UInt64>> pendingChanges_;
    int running_ = 0;
    std::vector<std::string> violations_;
    std::vector<ZeroStamp> stamps_;
    UInt64 cycleCounter_ = 0;
    std::vector<float> in_, out_;
};

}  // namespace cahost
