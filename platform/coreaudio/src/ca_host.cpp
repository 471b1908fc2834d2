// The test audio server.
#include <mach/mach_time.h>
#include <math.h>
#include <string.h>

#include <thread>

#include "ca_host_sim.h"

namespace cahost {
namespace {

// Gets from the table address a driver passes back to the host that owns it. The cast works
// because the table is the first member, and Layout repeats the private HostIface of the class, so
// the two must be changed together.
TestHost* self(AudioServerPlugInHostRef host) {
    struct Layout {
        AudioServerPlugInHostInterface iface;
        TestHost* owner;
    };
    return reinterpret_cast<const Layout*>(host)->owner;
}

// A null key becomes the empty string, which keeps the map lookup valid.
std::string key(CFStringRef k) {
    const char* p = k ? CFStringGetCStringPtr(k, kCFStringEncodingUTF8) : nullptr;
    return p ? p : "";
}

// Unpacks a code from its highest byte down, so 0x73746F70 gives "stop". A zero byte ends the text
// early, and status 0 gives an empty string.
std::string fourCC(UInt32 v) {
    char s[5] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v), 0};
    return s;
}

// One list serves the whole process, so waiting on one host also joins the change threads of other
// hosts. Access to it goes through configThreadsMutex.
std::vector<std::thread>& configThreads() {
    static std::vector<std::thread> t;
    return t;
}
std::mutex configThreadsMutex;

}  // namespace

TestHost::TestHost() {
    iface_.iface.PropertiesChanged = PropertiesChanged;
    iface_.iface.CopyFromStorage = CopyFromStorage;
    iface_.iface.WriteToStorage = WriteToStorage;
    iface_.iface.DeleteFromStorage = DeleteFromStorage;
    iface_.iface.RequestDeviceConfigurationChange = RequestDeviceConfigurationChange;
    iface_.owner = this;
}

// The waiting must come first: the change threads hold a plain pointer to this host and may still
// call into its storage.
TestHost::~TestHost() {
    waitConfigChanges();
    clearStorage();
}

bool TestHost::load(Factory factory) {
    void* made = factory(kCFAllocatorDefault, kAudioServerPlugInTypeUUID);
    if (!made) {
        error_ = "factory refused the server plug-in type";
        return false;
    }
    auto ref = static_cast<AudioServerPlugInDriverRef>(made);
    void* iface = nullptr;
    if ((*ref)->QueryInterface(ref, CFUUIDGetUUIDBytes(kAudioServerPlugInDriverInterfaceUUID),
                               &iface) != S_OK ||
        !iface) {
        error_ = "QueryInterface refused the driver interface";
        return false;
    }
    // Set before Initialize because the driver may already request a configuration change there,
    // and the thread that runs the change reads driver_.
    driver_ = static_cast<AudioServerPlugInDriverRef>(iface);
    (*driver_)->Release(driver_);  // the factory's reference stays with the server
    // The driver receives an address inside this object, so the host must outlive the driver's use
    // of it.
    const OSStatus st = (*driver_)->Initialize(driver_, &iface_.iface);
    if (st != kAudioHardwareNoError) {
        error_ = "Initialize failed: " + fourCC(UInt32(st));
        return false;
    }
    return true;
}

// The retain happens under the lock, so the value cannot be released by another thread between
// lookup and return. The caller releases it.
CFPropertyListRef TestHost::stored(const std::string& k) {
    std::lock_guard<std::mutex> l(m_);
    auto it = storage_.find(k);
    return it == storage_.end() ? nullptr : CFRetain(it->second);
}

void TestHost::clearStorage() {
    std::lock_guard<std::mutex> l(m_);
    for (auto& kv : storage_) CFRelease(kv.second);
    storage_.clear();
}

std::vector<Notification> TestHost::notifications() {
    std::lock_guard<std::mutex> l(m_);
    return notes_;
}

void TestHost::clearNotifications() {
    std::lock_guard<std::mutex> l(m_);
    notes_.clear();
}

std::vector<std::pair<AudioObjectID, UInt64>> TestHost::configRequests() {
    std::lock_guard<std::mutex> l(m_);
    return requests_;
}

// Takes the threads out under the mutex and joins them after letting it go. A running change may
// itself request another, which needs the same mutex, so joining while holding it could deadlock.
void TestHost::waitConfigChanges() {
    std::vector<std::thread> threads;
    {
        std::lock_guard<std::mutex> l(configThreadsMutex);
        threads.swap(configThreads());
    }
    for (auto& t : threads) t.join();
}

OSStatus TestHost::PropertiesChanged(AudioServerPlugInHostRef host, AudioObjectID object,
                                     UInt32 count, const AudioObjectPropertyAddress* addresses) {
    TestHost* h = self(host);
    // A null array is accepted with a count of 0, where the range below is empty and a
    // notification without addresses is recorded.
    if (count && !addresses) return kAudioHardwareIllegalOperationError;
    std::lock_guard<std::mutex> l(h->m_);
    h->notes_.push_back(Notification{object, {addresses, addresses + count}});
    return kAudioHardwareNoError;
}

OSStatus TestHost::CopyFromStorage(AudioServerPlugInHostRef host, CFStringRef k,
                                   CFPropertyListRef* out) {
    TestHost* h = self(host);
    if (!out) return kAudioHardwareIllegalOperationError;
    *out = nullptr;
    std::lock_guard<std::mutex> l(h->m_);
    auto it = h->storage_.find(key(k));
    // The out value is already null at this point, so a missing key leaves the caller nothing to
    // release.
    if (it == h->storage_.end()) return kAudioHardwareUnknownPropertyError;
    // The server hands over a copy that the caller releases.
    *out = CFGetTypeID(it->second) == CFDictionaryGetTypeID()
               ? CFDictionaryCreateCopy(nullptr, static_cast<CFDictionaryRef>(it->second))
               : CFRetain(it->second);
    return kAudioHardwareNoError;
}

OSStatus TestHost::WriteToStorage(AudioServerPlugInHostRef host, CFStringRef k,
                                  CFPropertyListRef data) {
    TestHost* h = self(host);
    if (!data) return kAudioHardwareIllegalOperationError;
    std::lock_guard<std::mutex> l(h->m_);
    // Checked before the copy is made, so a refused write keeps the old value and has no reference
    // to give back.
    if (h->refuseWrites_) return kAudioHardwareIllegalOperationError;
    // Copying a dictionary freezes its entries, so a driver that goes on editing its mutable
    // dictionary does not alter the stored one. Other types are just retained.
    CFPropertyListRef copy =
        CFGetTypeID(data) == CFDictionaryGetTypeID()
            ? CFDictionaryCreateCopy(nullptr, static_cast<CFDictionaryRef>(data))
            : CFRetain(data);
    // Indexing creates a null entry for a new key, hence the test before the release. The new
    // reference was taken first, so writing back the object already stored does not destroy it.
    auto& slot = h->storage_[key(k)];
    if (slot) CFRelease(slot);
    slot = copy;
    return kAudioHardwareNoError;
}

OSStatus TestHost::DeleteFromStorage(AudioServerPlugInHostRef host, CFStringRef k) {
    TestHost* h = self(host);
    std::lock_guard<std::mutex> l(h->m_);
    auto it = h->storage_.find(key(k));
    if (it == h->storage_.end()) return kAudioHardwareUnknownPropertyError;
    CFRelease(it->second);
    h->storage_.erase(it);
    return kAudioHardwareNoError;
}

// Records the request, starts a thread for the change and answers without waiting. The driver's
// call can therefore return, and drop its own locks, while PerformDeviceConfigurationChange is
// pending on the other thread.
OSStatus TestHost::RequestDeviceConfigurationChange(AudioServerPlugInHostRef host,
                                                    AudioObjectID device, UInt64 action,
                                                    void* info) {
    TestHost* h = self(host);
    {
        // This lock ends with its block, so the host's mutex and the thread list's mutex are not
        // held together here.
        std::lock_guard<std::mutex> l(h->m_);
        h->requests_.emplace_back(device, action);
    }
    // The server stops I/O, runs the change on its own thread and restarts.
    std::lock_guard<std::mutex> l(configThreadsMutex);
    configThreads().emplace_back([h, device, action, info] {
        (*h->driver_)->PerformDeviceConfigurationChange(h->driver_, device, action, info);
    });
    return kAudioHardwareNoError;
}

// ---- Properties ----

bool TestHost::has(AudioObjectID object, AudioObjectPropertySelector sel,
                   AudioObjectPropertyScope scope) {
    // The property helpers here ask for the main element and pass 0 as the client process id.
    const AudioObjectPropertyAddress a = {sel, scope, kAudioObjectPropertyElementMain};
    return (*driver_)->HasProperty(driver_, object, 0, &a);
}

OSStatus TestHost::size(AudioObjectID object, AudioObjectPropertySelector sel, UInt32* out,
                        AudioObjectPropertyScope scope, UInt32 qsize, const void* q) {
    const AudioObjectPropertyAddress a = {sel, scope, kAudioObjectPropertyElementMain};
    return (*driver_)->GetPropertyDataSize(driver_, object, 0, &a, qsize, q, out);
}

OSStatus TestHost::get(AudioObjectID object, AudioObjectPropertySelector sel, UInt32 dataSize,
                       void* data, UInt32* outSize, AudioObjectPropertyScope scope, UInt32 qsize,
                       const void* q) {
    const AudioObjectPropertyAddress a = {sel, scope, kAudioObjectPropertyElementMain};
    // Starts at the largest value so that a driver which reports success without setting the size
    // is caught: for a 4-byte request the violation reads "reported 4294967295 of 4".
    UInt32 got = 0xFFFFFFFF;
    const OSStatus st =
        (*driver_)->GetPropertyData(driver_, object, 0, &a, qsize, q, dataSize, &got, data);
    // A failed call is left out of the check, since its size carries no meaning. The violation is
    // recorded and the driver's status is still returned unchanged.
    if (st == kAudioHardwareNoError && got > dataSize) {
        std::lock_guard<std::mutex> l(m_);
        violations_.push_back(fourCC(sel) + ": reported " + std::to_string(got) + " of " +
                              std::to_string(dataSize));
    }
    if (outSize) *outSize = got;
    return st;
}

OSStatus TestHost::set(AudioObjectID object, AudioObjectPropertySelector sel, UInt32 dataSize,
                       const void* data, AudioObjectPropertyScope scope) {
    const AudioObjectPropertyAddress a = {sel, scope, kAudioObjectPropertyElementMain};
    return (*driver_)->SetPropertyData(driver_, object, 0, &a, 0, nullptr, dataSize, data);
}

// Failure answers 0xFFFFFFFF, which a caller cannot tell from a property with that very value. Use
// get where the status matters.
UInt32 TestHost::getU32(AudioObjectID object, AudioObjectPropertySelector sel,
                        AudioObjectPropertyScope scope) {
    UInt32 v = 0, n = 0;
    if (get(object, sel, 4, &v, &n, scope) != kAudioHardwareNoError) return 0xFFFFFFFF;
    return v;
}

Float64 TestHost::getF64(AudioObjectID object, AudioObjectPropertySelector sel) {
    Float64 v = -1;
    UInt32 n = 0;
    if (get(object, sel, 8, &v, &n) != kAudioHardwareNoError) return -1;
    return v;
}

std::vector<AudioObjectID> TestHost::getIDs(AudioObjectID object, AudioObjectPropertySelector sel,
                                            AudioObjectPropertyScope scope) {
    UInt32 bytes = 0;
    if (size(object, sel, &bytes, scope) != kAudioHardwareNoError) return {};
    // The spare entry gives data() a real address even for an empty list. For 8 bytes, three
    // entries are allocated, 8 bytes are offered, and a reply of 8 trims the result to two.
    std::vector<AudioObjectID> ids(bytes / 4 + 1);
    UInt32 got = 0;
    if (get(object, sel, bytes, ids.data(), &got, scope) != kAudioHardwareNoError) return {};
    ids.resize(got / 4);
    return ids;
}

std::string TestHost::getString(AudioObjectID object, AudioObjectPropertySelector sel) {
    CFStringRef s = nullptr;
    UInt32 n = 0;
    if (get(object, sel, sizeof s, &s, &n) != kAudioHardwareNoError || !s) return "<none>";
    const char* p = CFStringGetCStringPtr(s, kCFStringEncodingUTF8);
    std::string out = p ? p : "";
    CFRelease(s);
    return out;
}

std::vector<std::string> TestHost::sizeViolations() {
    std::lock_guard<std::mutex> l(m_);
    return violations_;
}

// ---- I/O ----

OSStatus TestHost::startIO(AudioObjectID device) { return (*driver_)->StartIO(driver_, device, 1); }

// Uses client id 1, the same id that startIO and the I/O cycles pass.
OSStatus TestHost::stopIO(AudioObjectID device) { return (*driver_)->StopIO(driver_, device, 1); }

std::vector<ZeroStamp> TestHost::zeroStamps() {
    std::lock_guard<std::mutex> l(m_);
    return stamps_;
}

// Runs the cycles on a fresh thread and joins it before returning. That is why the lambda can
// capture by reference and why result can be read without a lock. The writer and reader are called
// on that thread, not the caller's.
OSStatus TestHost::runCycles(AudioObjectID device, int cycles, UInt32 frames, const Writer& writer,
                             const Reader& reader) {
    OSStatus result = kAudioHardwareNoError;
    std::thread io([&] { result = ioBody(device, cycles, frames, writer, reader); });
    io.join();
    return result;
}

OSStatus TestHost::ioBody(AudioObjectID device, int cycles, UInt32 frames, const Writer& writer,
                          const Reader& reader) {
    const std::vector<AudioObjectID> inStreams =
        getIDs(device, kAudioDevicePropertyStreams, kAudioObjectPropertyScopeInput);
    const std::vector<AudioObjectID> outStreams =
        getIDs(device, kAudioDevicePropertyStreams, kAudioObjectPropertyScopeOutput);
    const Float64 rate = getF64(device, kAudioDevicePropertyNominalSampleRate);
    const UInt32 saftIn =
        getU32(device, kAudioDevicePropertySafetyOffset, kAudioObjectPropertyScopeInput);
    const UInt32 saftOut =
        getU32(device, kAudioDevicePropertySafetyOffset, kAudioObjectPropertyScopeOutput);
    // Also catches failed queries: getIDs answers an empty list and getF64 answers -1 when the
    // driver returns an error.
    if (inStreams.size() != 1 || outStreams.size() != 1 || rate <= 0)
        return kAudioHardwareBadObjectError;
    // Two floats per frame, for interleaved stereo.
    in_.assign(frames * 2, 0.f);
    out_.assign(frames * 2, 0.f);

    Float64 sampleTime = 0;
    UInt64 hostTime = 0, seed = 0;
    // The first anchor arrives with the first completed input transfer.
    for (int k = 0; k < 5000; ++k) {
        OSStatus st =
            (*driver_)->GetZeroTimeStamp(driver_, device, 1, &sampleTime, &hostTime, &seed);
        if (st != kAudioHardwareNoError) return st;
        // A host time of 0 stands for no anchor yet.
        if (hostTime != 0) break;
        // Clock units count as nanoseconds throughout this function, so a try waits 1 ms and the
        // loop gives up after about five seconds.
        mach_wait_until(mach_absolute_time() + 1000000);
    }
    if (hostTime == 0) return kAudioHardwareNotRunningError;
    Float64 nextEnd = -1;
    for (int c = 0; c < cycles; ++c) {
        const UInt64 now = mach_absolute_time();
        // Extends the anchor to the present: at 48000 Hz, 10 ms after an anchor at sample 96000,
        // this gives 96480.
        const Float64 cur = sampleTime + Float64(now - hostTime) * rate / 1e9;
        // Set from the clock on the first cycle alone. Later cycles add the frame count, so their
        // blocks join without gaps or overlaps even when the thread wakes late.
        if (nextEnd < 0) nextEnd = floor(cur) + frames;
        // Turns the block's end back into host time. With 512 frames from sample 96480 the end is
        // 96992, which is 992 frames or about 20.67 ms after the anchor at 96000.
        const UInt64 due = hostTime + UInt64((nextEnd - sampleTime) * 1e9 / rate);
        mach_wait_until(due);
        Float64 st2 = 0;
        UInt64 ht2 = 0, seed2 = 0;
        // Read again after the wait because the driver may have moved its anchor meanwhile. A new
        // anchor sets the due time from the next cycle on, as this one has already waited.
        OSStatus st = (*driver_)->GetZeroTimeStamp(driver_, device, 1, &st2, &ht2, &seed2);
        if (st != kAudioHardwareNoError) return st;
        if (ht2 != hostTime || st2 != sampleTime || seed2 != seed) {
            sampleTime = st2;
            hostTime = ht2;
            seed = seed2;
            std::lock_guard<std::mutex> l(m_);
            stamps_.push_back(ZeroStamp{st2, ht2, seed2});
        } else if (stamps_.empty()) {
            // Records the anchor found before the loop when the list is empty, so there is an
            // entry even if the anchor does not move.
            std::lock_guard<std::mutex> l(m_);
            stamps_.push_back(ZeroStamp{st2, ht2, seed2});
        }
        AudioServerPlugInIOCycleInfo info = {};
        info.mIOCycleCounter = ++cycleCounter_;
        info.mNominalIOBufferFrameSize = frames;
        // The input block ends the safety offset before nextEnd and the output block starts the
        // safety offset after it. For an end of 96992, 512 frames and offsets of 32, input starts
        // at 96448 and output at 97024.
        info.mInputTime.mSampleTime = nextEnd - frames - saftIn;
        info.mOutputTime.mSampleTime = nextEnd + saftOut;
        info.mMainHostTime.mHostTime = mach_absolute_time();
        const Cycle cycle{info.mIOCycleCounter, info.mInputTime.mSampleTime,
                          info.mOutputTime.mSampleTime};
        Boolean will = false, inPlace = false;
        // Input comes first, so a writer can use what the reader received in the same cycle.
        const UInt32 ops[] = {kAudioServerPlugInIOOperationReadInput,
                              kAudioServerPlugInIOOperationProcessMix,
                              kAudioServerPlugInIOOperationWriteMix};
        for (UInt32 op : ops) {
            st = (*driver_)->WillDoIOOperation(driver_, device, 1, op, &will, &inPlace);
            if (st != kAudioHardwareNoError) return st;
            if (!will) continue;
            (*driver_)->BeginIOOperation(driver_, device, 1, op, frames, &info);
            if (op == kAudioServerPlugInIOOperationReadInput) {
                st = (*driver_)->DoIOOperation(driver_, device, inStreams[0], 1, op, frames, &info,
                                               in_.data(), nullptr);
                if (reader && st == kAudioHardwareNoError) reader(cycle, in_.data(), frames);
            } else {
                // The writer fills the buffer just before the driver processes it, and WriteMix
                // then gets the same buffer with any changes made in place. If the driver declines
                // ProcessMix, the writer is not called.
                if (op == kAudioServerPlugInIOOperationProcessMix && writer)
                    writer(cycle, out_.data(), frames);
                st = (*driver_)->DoIOOperation(driver_, device, outStreams[0], 1, op, frames, &info,
                                               out_.data(), nullptr);
            }
            (*driver_)->EndIOOperation(driver_, device, 1, op, frames, &info);
            // Checked after EndIOOperation, so a failing operation still gets the end call that
            // matches its begin.
            if (st != kAudioHardwareNoError) return st;
        }
        nextEnd += frames;
    }
    return kAudioHardwareNoError;
}

}  // namespace cahost
