/*
 * Answers the audio server's property calls for a device's streams and for its volume and mute
 * controls. Each class handles its own selectors and passes the others on towards CA_Object, which
 * ends the chain. A stream keeps no format: it builds one from the device's current rate, and
 * setting a format becomes a rate request to the device. The controls hold one value each; a
 * setter swaps the new value in and notifies the host only if it differs from the old one.
 */
#include "ca_stream.h"

#include <math.h>
#include <string.h>

#include "ca_device.h"
#include "ca_plugin.h"

void CA_NotifyChanged(AudioObjectID object, AudioObjectPropertySelector selector,
                      AudioObjectPropertyScope scope) {
    // The pointer is read once, so the check and the call use the same host. Without a host the
    // notice is dropped.
    AudioServerPlugInHostRef host = CA_PlugIn::sHost;
    if (!host) return;
    const AudioObjectPropertyAddress a = {selector, scope, kAudioObjectPropertyElementMain};
    host->PropertiesChanged(host, object, 1, &a);
}

namespace {

// The flag says whether the property can be set. HasProperty and IsPropertySettable read this
// table, while sizes and values come from the switches below, so a new selector needs an entry in
// each.
constexpr CA_PropertyInfo kStreamProperties[] = {
    {kAudioStreamPropertyIsActive, false},
    {kAudioStreamPropertyDirection, false},
    {kAudioStreamPropertyTerminalType, false},
    {kAudioStreamPropertyStartingChannel, false},
    {kAudioStreamPropertyLatency, false},
    {kAudioStreamPropertyVirtualFormat, true},
    {kAudioStreamPropertyPhysicalFormat, true},
    {kAudioStreamPropertyAvailableVirtualFormats, false},
    {kAudioStreamPropertyAvailablePhysicalFormats, false},
};

constexpr CA_PropertyInfo kControlProperties[] = {
    {kAudioControlPropertyScope, false},
    {kAudioControlPropertyElement, false},
};

// The two conversions are marked read-only although they take an input, because that input arrives
// through GetPropertyData's buffer.
constexpr CA_PropertyInfo kVolumeProperties[] = {
    {kAudioLevelControlPropertyScalarValue, true},
    {kAudioLevelControlPropertyDecibelValue, true},
    {kAudioLevelControlPropertyDecibelRange, false},
    {kAudioLevelControlPropertyConvertScalarToDecibels, false},
    {kAudioLevelControlPropertyConvertDecibelsToScalar, false},
};

constexpr CA_PropertyInfo kMuteProperties[] = {
    {kAudioBooleanControlPropertyValue, true},
};

}  // namespace

// ---- Streams ----

CA_Stream::CA_Stream(AudioObjectID id, CA_Device* device, bool input)
    : CA_Object(id, kAudioStreamClassID, kAudioObjectClassID, device->GetObjectID()),
      mDevice(device),
      mInput(input) {}

// Only the rate varies. A frame is two interleaved channels of 4-byte floats, hence 8 bytes, and
// uncompressed audio has one frame per packet. At 48000 Hz that makes 384000 bytes a second.
AudioStreamBasicDescription CA_Stream::Format(UInt32 rate) const {
    AudioStreamBasicDescription f = {};
    f.mSampleRate = rate;
    f.mFormatID = kAudioFormatLinearPCM;
    f.mFormatFlags = kAudioFormatFlagsNativeFloatPacked;
    f.mBytesPerPacket = 8;
    f.mFramesPerPacket = 1;
    f.mBytesPerFrame = 8;
    f.mChannelsPerFrame = 2;
    f.mBitsPerChannel = 32;
    return f;
}

bool CA_Stream::HasProperty(AudioObjectID id, pid_t c, const AudioObjectPropertyAddress& a) const {
    return CA_FindProperty(kStreamProperties, a) || CA_Object::HasProperty(id, c, a);
}

bool CA_Stream::IsPropertySettable(AudioObjectID id, pid_t c,
                                   const AudioObjectPropertyAddress& a) const {
    // The table decides for the stream's own selectors; one unknown to the base as well makes the
    // base throw.
    if (const CA_PropertyInfo* p = CA_FindProperty(kStreamProperties, a)) return p->settable;
    return CA_Object::IsPropertySettable(id, c, a);
}

UInt32 CA_Stream::GetPropertyDataSize(AudioObjectID id, pid_t c,
                                      const AudioObjectPropertyAddress& a, UInt32 qs,
                                      const void* q) const {
    switch (a.mSelector) {
    case kAudioStreamPropertyIsActive:
    case kAudioStreamPropertyDirection:
    case kAudioStreamPropertyTerminalType:
    case kAudioStreamPropertyStartingChannel:
    case kAudioStreamPropertyLatency: return sizeof(UInt32);
    case kAudioStreamPropertyVirtualFormat:
    case kAudioStreamPropertyPhysicalFormat: return sizeof(AudioStreamBasicDescription);
    case kAudioStreamPropertyAvailableVirtualFormats:
    case kAudioStreamPropertyAvailablePhysicalFormats:
        // One entry per enabled rate. An entry is a 40-byte format and a 16-byte range, so four
        // rates need 224 bytes.
        return UInt32(mDevice->EnabledRates().size() * sizeof(AudioStreamRangedDescription));
    default: return CA_Object::GetPropertyDataSize(id, c, a, qs, q);
    }
}

void CA_Stream::GetPropertyData(AudioObjectID id, pid_t c, const AudioObjectPropertyAddress& a,
                                UInt32 qs, const void* q, UInt32 size, UInt32& out,
                                void* data) const {
    switch (a.mSelector) {
    case kAudioStreamPropertyIsActive: CA_PutValue<UInt32>(size, out, data, 1); break;
    // Core Audio's convention is 1 for input and 0 for output.
    case kAudioStreamPropertyDirection: CA_PutValue<UInt32>(size, out, data, mInput ? 1 : 0); break;
    case kAudioStreamPropertyTerminalType:
        CA_PutValue<UInt32>(size, out, data, kAudioStreamTerminalTypeLine);
        break;
    case kAudioStreamPropertyStartingChannel: CA_PutValue<UInt32>(size, out, data, 1); break;
    case kAudioStreamPropertyLatency: CA_PutValue<UInt32>(size, out, data, 0); break;
    // Both formats are the same, so clients see no conversion between them.
    case kAudioStreamPropertyVirtualFormat:
    case kAudioStreamPropertyPhysicalFormat:
        CA_PutValue(size, out, data, Format(mDevice->NominalRate()));
        break;
    case kAudioStreamPropertyAvailableVirtualFormats:
    case kAudioStreamPropertyAvailablePhysicalFormats: {
        // The list is fetched once, so the count and the entries agree even if the enabled rates
        // change meanwhile.
        const std::vector<UInt32> rates = mDevice->EnabledRates();
        // A short buffer gets whole entries only: 120 bytes hold two of 56 bytes, so out becomes
        // 112.
        const UInt32 n = UInt32(rates.size()) < size / sizeof(AudioStreamRangedDescription)
                             ? UInt32(rates.size())
                             : size / UInt32(sizeof(AudioStreamRangedDescription));
        auto* d = static_cast<AudioStreamRangedDescription*>(data);
        // Minimum and maximum are equal because each entry stands for one fixed rate, not a span.
        for (UInt32 k = 0; k < n; ++k)
            d[k] = AudioStreamRangedDescription{Format(rates[k]),
                                                {Float64(rates[k]), Float64(rates[k])}};
        out = n * UInt32(sizeof(AudioStreamRangedDescription));
        break;
    }
    default: CA_Object::GetPropertyData(id, c, a, qs, q, size, out, data);
    }
}

void CA_Stream::SetPropertyData(AudioObjectID id, pid_t c, const AudioObjectPropertyAddress& a,
                                UInt32 qs, const void* q, UInt32 size, const void* data) {
    switch (a.mSelector) {
    case kAudioStreamPropertyVirtualFormat:
    case kAudioStreamPropertyPhysicalFormat: {
        if (size != sizeof(AudioStreamBasicDescription))
            throw CAException(kAudioHardwareBadPropertySizeError);
        const auto* f = static_cast<const AudioStreamBasicDescription*>(data);
        // Only stereo 32-bit float PCM is accepted, which matches what Format reports. The sample
        // rate is the one thing a client can really change here.
        if (f->mFormatID != kAudioFormatLinearPCM || f->mChannelsPerFrame != 2 ||
            f->mBitsPerChannel != 32 || !(f->mFormatFlags & kAudioFormatFlagIsFloat))
            throw CAException(kAudioDeviceUnsupportedFormatError);
        // Nothing is stored in the stream; later reads report whatever NominalRate returns. The
        // cast drops a fraction, so 44100.5 asks for 44100. Either format selector leads here.
        mDevice->RequestRate(UInt32(f->mSampleRate));
        break;
    }
    default: CA_Object::SetPropertyData(id, c, a, qs, q, size, data);
    }
}

void CA_Stream::ProcessMix(float* buffer, UInt32 frames, Float32 gain) {
    // Unity gain leaves the samples as they are, so the loop can be skipped.
    if (gain == 1.0f) return;
    // Works in place on interleaved stereo: 512 frames are 1024 samples, and buffer must hold that
    // many.
    for (UInt32 k = 0; k < frames * 2; ++k) buffer[k] *= gain;
}

// ---- Controls ----

bool CA_Control::HasProperty(AudioObjectID id, pid_t c, const AudioObjectPropertyAddress& a) const {
    return CA_FindProperty(kControlProperties, a) || CA_Object::HasProperty(id, c, a);
}

bool CA_Control::IsPropertySettable(AudioObjectID id, pid_t c,
                                    const AudioObjectPropertyAddress& a) const {
    if (const CA_PropertyInfo* p = CA_FindProperty(kControlProperties, a)) return p->settable;
    return CA_Object::IsPropertySettable(id, c, a);
}

UInt32 CA_Control::GetPropertyDataSize(AudioObjectID id, pid_t c,
                                       const AudioObjectPropertyAddress& a, UInt32 qs,
                                       const void* q) const {
    // Each property in the control table is a UInt32. One of another size would need a case of its
    // own here.
    if (CA_FindProperty(kControlProperties, a)) return sizeof(UInt32);
    return CA_Object::GetPropertyDataSize(id, c, a, qs, q);
}

void CA_Control::GetPropertyData(AudioObjectID id, pid_t c, const AudioObjectPropertyAddress& a,
                                 UInt32 qs, const void* q, UInt32 size, UInt32& out,
                                 void* data) const {
    switch (a.mSelector) {
    case kAudioControlPropertyScope:
        // Volume and mute controls both inherit this answer, so both act on the output side.
        CA_PutValue<UInt32>(size, out, data, kAudioObjectPropertyScopeOutput);
        break;
    case kAudioControlPropertyElement:
        CA_PutValue<UInt32>(size, out, data, kAudioObjectPropertyElementMain);
        break;
    default: CA_Object::GetPropertyData(id, c, a, qs, q, size, out, data);
    }
}

// ---- Volume ----

CA_VolumeControl::CA_VolumeControl(AudioObjectID id, AudioObjectID owner)
    : CA_Control(id, kAudioVolumeControlClassID, kAudioLevelControlClassID, owner) {}

Float32 CA_VolumeControl::ToDb(Float32 s) {
    // The logarithm of zero is minus infinity, so silence is mapped to the bottom of the range
    // instead.
    if (s <= 0.0f) return kMinDb;
    // Half scale gives about -6 dB and full scale gives 0. Very small scalars are raised to kMinDb
    // by the next line.
    const Float32 db = 20.0f * log10f(s);
    return db < kMinDb ? kMinDb : db;
}

Float32 CA_VolumeControl::ToScalar(Float32 db) {
    // The negated test also catches NaN. The bottom of the range becomes true zero rather than a
    // tiny gain, so zero survives a trip through ToDb and back.
    if (!(db > kMinDb)) return 0.0f;
    if (db >= 0.0f) return 1.0f;
    // For example, -20 dB gives 0.1. Values from 0 dB up have already returned full scale.
    return powf(10.0f, db / 20.0f);
}

bool CA_VolumeControl::HasProperty(AudioObjectID id, pid_t c,
                                   const AudioObjectPropertyAddress& a) const {
    // The lookup goes from the volume table to the control table and then to the base object.
    return CA_FindProperty(kVolumeProperties, a) || CA_Control::HasProperty(id, c, a);
}

bool CA_VolumeControl::IsPropertySettable(AudioObjectID id, pid_t c,
                                          const AudioObjectPropertyAddress& a) const {
    if (const CA_PropertyInfo* p = CA_FindProperty(kVolumeProperties, a)) return p->settable;
    return CA_Control::IsPropertySettable(id, c, a);
}

UInt32 CA_VolumeControl::GetPropertyDataSize(AudioObjectID id, pid_t c,
                                             const AudioObjectPropertyAddress& a, UInt32 qs,
                                             const void* q) const {
    switch (a.mSelector) {
    case kAudioLevelControlPropertyScalarValue:
    case kAudioLevelControlPropertyDecibelValue:
    case kAudioLevelControlPropertyConvertScalarToDecibels:
    case kAudioLevelControlPropertyConvertDecibelsToScalar: return sizeof(Float32);
    case kAudioLevelControlPropertyDecibelRange: return sizeof(AudioValueRange);
    default: return CA_Control::GetPropertyDataSize(id, c, a, qs, q);
    }
}

void CA_VolumeControl::GetPropertyData(AudioObjectID id, pid_t c,
                                       const AudioObjectPropertyAddress& a, UInt32 qs,
                                       const void* q, UInt32 size, UInt32& out, void* data) const {
    switch (a.mSelector) {
    case kAudioLevelControlPropertyScalarValue: CA_PutValue(size, out, data, Scalar()); break;
    case kAudioLevelControlPropertyDecibelValue:
        // Decibels are worked out on each read and never stored, so the two readings cannot drift
        // apart.
        CA_PutValue(size, out, data, ToDb(Scalar()));
        break;
    case kAudioLevelControlPropertyDecibelRange:
        CA_PutValue(size, out, data, AudioValueRange{kMinDb, 0.0});
        break;
    case kAudioLevelControlPropertyConvertScalarToDecibels:
    case kAudioLevelControlPropertyConvertDecibelsToScalar: {
        // Checked before the copy because the buffer is read here as well as written.
        if (size < sizeof(Float32)) throw CAException(kAudioHardwareBadPropertySizeError);
        Float32 v;
        memcpy(&v, data, sizeof v);  // the value to convert comes in the buffer
        // A scalar is held to 0..1 before conversion, so 1.5 counts as 1 and gives 0 dB. The other
        // direction needs no such step, as ToScalar limits its own result.
        v = a.mSelector == kAudioLevelControlPropertyConvertScalarToDecibels ? ToDb(v < 0   ? 0
                                                                                    : v > 1 ? 1
                                                                                            : v)
                                                                             : ToScalar(v);
        CA_PutValue(size, out, data, v);
        break;
    }
    default: CA_Control::GetPropertyData(id, c, a, qs, q, size, out, data);
    }
}

void CA_VolumeControl::SetPropertyData(AudioObjectID id, pid_t c,
                                       const AudioObjectPropertyAddress& a, UInt32 qs,
                                       const void* q, UInt32 size, const void* data) {
    switch (a.mSelector) {
    case kAudioLevelControlPropertyScalarValue:
    case kAudioLevelControlPropertyDecibelValue: {
        if (size != sizeof(Float32)) throw CAException(kAudioHardwareBadPropertySizeError);
        Float32 v;
        memcpy(&v, data, sizeof v);
        // From here on both selectors share one path, since only the scalar is kept.
        if (a.mSelector == kAudioLevelControlPropertyDecibelValue) v = ToScalar(v);
        // Written as a negation so that NaN becomes 0 along with negative values. A stored NaN
        // would compare unequal to itself and send a notice on every set.
        if (!(v >= 0.0f)) v = 0.0f;
        if (v > 1.0f) v = 1.0f;
        // The exchange stores the value and returns the previous one in a single step, so setting
        // the same volume twice notifies once.
        if (v != mScalar.exchange(v)) {
            // One stored value stands behind both properties, so listeners on either must be told.
            CA_NotifyChanged(mObjectID, kAudioLevelControlPropertyScalarValue);
            CA_NotifyChanged(mObjectID, kAudioLevelControlPropertyDecibelValue);
        }
        break;
    }
    default: CA_Object::SetPropertyData(id, c, a, qs, q, size, data);
    }
}

// ---- Mute ----

CA_MuteControl::CA_MuteControl(AudioObjectID id, AudioObjectID owner)
    : CA_Control(id, kAudioMuteControlClassID, kAudioBooleanControlClassID, owner) {}

bool CA_MuteControl::HasProperty(AudioObjectID id, pid_t c,
                                 const AudioObjectPropertyAddress& a) const {
    return CA_FindProperty(kMuteProperties, a) || CA_Control::HasProperty(id, c, a);
}

bool CA_MuteControl::IsPropertySettable(AudioObjectID id, pid_t c,
                                        const AudioObjectPropertyAddress& a) const {
    // Only the mute value itself can be set; scope and element come from the control table as
    // read-only.
    if (const CA_PropertyInfo* p = CA_FindProperty(kMuteProperties, a)) return p->settable;
    return CA_Control::IsPropertySettable(id, c, a);
}

UInt32 CA_MuteControl::GetPropertyDataSize(AudioObjectID id, pid_t c,
                                           const AudioObjectPropertyAddress& a, UInt32 qs,
                                           const void* q) const {
    switch (a.mSelector) {
    case kAudioBooleanControlPropertyValue: return sizeof(UInt32);
    default: return CA_Control::GetPropertyDataSize(id, c, a, qs, q);
    }
}

void CA_MuteControl::GetPropertyData(AudioObjectID id, pid_t c, const AudioObjectPropertyAddress& a,
                                     UInt32 qs, const void* q, UInt32 size, UInt32& out,
                                     void* data) const {
    switch (a.mSelector) {
    // The flag is widened to a UInt32, the four bytes that GetPropertyDataSize announces for it.
    case kAudioBooleanControlPropertyValue: CA_PutValue<UInt32>(size, out, data, Muted()); break;
    default: CA_Control::GetPropertyData(id, c, a, qs, q, size, out, data);
    }
}

void CA_MuteControl::SetPropertyData(AudioObjectID id, pid_t c, const AudioObjectPropertyAddress& a,
                                     UInt32 qs, const void* q, UInt32 size, const void* data) {
    switch (a.mSelector) {
    case kAudioBooleanControlPropertyValue: {
        if (size != sizeof(UInt32)) throw CAException(kAudioHardwareBadPropertySizeError);
        UInt32 v;
        memcpy(&v, data, sizeof v);
        // Any nonzero value means muted. Writing 5 while already muted changes nothing and sends
        // no notice.
        if ((v != 0) != mMuted.exchange(v != 0))
            CA_NotifyChanged(mObjectID, kAudioBooleanControlPropertyValue);
        break;
    }
    default: CA_Object::SetPropertyData(id, c, a, qs, q, size, data);
    }
}
