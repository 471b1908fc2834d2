// The device's two streams and its output volume and mute controls.
#pragma once

#include <atomic>

#include "ca_object.h"

// A forward declaration is enough here, since the stream keeps a pointer to the device and needs
// none of its members in this header.
class CA_Device;

// One class serves both directions; the input flag given at construction tells the two streams
// apart. It overrides the full set of property calls, so a property added to one of them has to be
// added to its siblings as well: existence, settability, size, read and write.
class CA_Stream : public CA_Object {
public:
    CA_Stream(AudioObjectID id, CA_Device* device, bool input);
    bool HasProperty(AudioObjectID, pid_t, const AudioObjectPropertyAddress&) const override;
    bool IsPropertySettable(AudioObjectID, pid_t, const AudioObjectPropertyAddress&) const override;
    // The size reported for a property has to agree with what GetPropertyData writes for the same
    // address, because a caller sizes its buffer from this answer.
    UInt32 GetPropertyDataSize(AudioObjectID, pid_t, const AudioObjectPropertyAddress&, UInt32,
                               const void*) const override;
    void GetPropertyData(AudioObjectID, pid_t, const AudioObjectPropertyAddress&, UInt32,
                         const void*, UInt32, UInt32&, void*) const override;
    void SetPropertyData(AudioObjectID, pid_t, const AudioObjectPropertyAddress&, UInt32,
                         const void*, UInt32, const void*) override;
    // Fixed for both directions and independent of the sample rate: 512 frames take 512 * 8 = 4096
    // bytes.
    UInt32 BytesPerFrame() const { return 8; }
    // Output: scales the mix in place.
    static void ProcessMix(float* buffer, UInt32 frames, Float32 gain);

private:
    // The rate is passed in and not kept in the stream, so there is no second copy here that could
    // drift from the one in use.
    AudioStreamBasicDescription Format(UInt32 rate) const;
    // Plain pointer with no ownership expressed; the device has to outlive its streams.
    CA_Device* mDevice;
    bool mInput;
};

// What every control of the device answers: its scope (output) and element (main).
class CA_Control : public CA_Object {
public:
    // Hands identity, class, base class and owner straight to CA_Object. The control adds no state
    // of its own, so a derived control holds just its value.
    CA_Control(AudioObjectID id, AudioClassID classID, AudioClassID baseClassID,
               AudioObjectID owner)
        : CA_Object(id, classID, baseClassID, owner) {}
    bool HasProperty(AudioObjectID, pid_t, const AudioObjectPropertyAddress&) const override;
    bool IsPropertySettable(AudioObjectID, pid_t, const AudioObjectPropertyAddress&) const override;
    UInt32 GetPropertyDataSize(AudioObjectID, pid_t, const AudioObjectPropertyAddress&, UInt32,
                               const void*) const override;
    void GetPropertyData(AudioObjectID, pid_t, const AudioObjectPropertyAddress&, UInt32,
                         const void*, UInt32, UInt32&, void*) const override;
};

// Overrides every property call of CA_Control and adds SetPropertyData, which CA_Control does not
// declare because it has no value to change.
class CA_VolumeControl : public CA_Control {
public:
    CA_VolumeControl(AudioObjectID id, AudioObjectID owner);
    bool HasProperty(AudioObjectID, pid_t, const AudioObjectPropertyAddress&) const override;
    bool IsPropertySettable(AudioObjectID, pid_t, const AudioObjectPropertyAddress&) const override;
    UInt32 GetPropertyDataSize(AudioObjectID, pid_t, const AudioObjectPropertyAddress&, UInt32,
                               const void*) const override;
    void GetPropertyData(AudioObjectID, pid_t, const AudioObjectPropertyAddress&, UInt32,
                         const void*, UInt32, UInt32&, void*) const override;
    void SetPropertyData(AudioObjectID, pid_t, const AudioObjectPropertyAddress&, UInt32,
                         const void*, UInt32, const void*) override;
    // An atomic load, so the gain can be read on one thread while a property write stores it on
    // another, without a lock.
    Float32 Scalar() const { return mScalar.load(); }
    // Public and constexpr, so code outside the class can use the same lower limit in decibels.
    static constexpr Float32 kMinDb = -96.0f;

private:
    static Float32 ToDb(Float32 scalar);
    static Float32 ToScalar(Float32 db);
    // The value is held as a scalar; 1.0 at the start means a gain that leaves samples unchanged.
    std::atomic<Float32> mScalar{1.0f};
};

class CA_MuteControl : public CA_Control {
public:
    CA_MuteControl(AudioObjectID id, AudioObjectID owner);
    bool HasProperty(AudioObjectID, pid_t, const AudioObjectPropertyAddress&) const override;
    bool IsPropertySettable(AudioObjectID, pid_t, const AudioObjectPropertyAddress&) const override;
    UInt32 GetPropertyDataSize(AudioObjectID, pid_t, const AudioObjectPropertyAddress&, UInt32,
                               const void*) const override;
    void GetPropertyData(AudioObjectID, pid_t, const AudioObjectPropertyAddress&, UInt32,
                         const void*, UInt32, UInt32&, void*) const override;
    void SetPropertyData(AudioObjectID, pid_t, const AudioObjectPropertyAddress&, UInt32,
                         const void*, UInt32, const void*) override;
    // Atomic for the same reason as the volume scalar: reader and writer may be on different
    // threads.
    bool Muted() const { return mMuted.load(); }

private:
    // Kept apart from the volume scalar, so muting and unmuting need not touch the volume setting.
    std::atomic<bool> mMuted{false};
};

// Tells the host that one property of an object changed.
void CA_NotifyChanged(AudioObjectID object, AudioObjectPropertySelector selector,
                      AudioObjectPropertyScope scope = kAudioObjectPropertyScopeGlobal);
