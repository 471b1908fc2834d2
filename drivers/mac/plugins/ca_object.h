// The common base of the plug-in's HAL objects and the process-wide registry that turns object
// IDs into live objects.
#pragma once

#include <CoreAudio/AudioServerPlugIn.h>
#include <pthread.h>

#include <vector>

// A failure inside an object, returned at the entry points as its status.
struct CAException {
    explicit CAException(OSStatus s) : status(s) {}
    OSStatus status;
};

// A mutex that the holding thread may take again: the inner take and its release are skipped.
class CA_Mutex {
public:
    explicit CA_Mutex(const char* name) : mName(name) { pthread_mutex_init(&mMutex, nullptr); }
    ~CA_Mutex() { pthread_mutex_destroy(&mMutex); }
    bool Lock();
    void Unlock();
    bool IsOwnedByCurrentThread() const;
    const char* Name() const { return mName; }

private:
    const char* mName;
    pthread_mutex_t mMutex;
    pthread_t mOwner{};
    bool mOwned = false;
};

class CA_MutexLocker {
public:
    explicit CA_MutexLocker(CA_Mutex& m) : mMutex(m), mLocked(m.Lock()) {}
    ~CA_MutexLocker() {
        if (mLocked) mMutex.Unlock();
    }

private:
    CA_Mutex& mMutex;
    bool mLocked;
};

class CA_Object {
public:
    CA_Object(AudioObjectID objectID, AudioClassID classID, AudioClassID baseClassID,
              AudioObjectID ownerID);
    virtual void Activate() { mActive = true; }
    virtual void Deactivate() { mActive = false; }
    virtual ~CA_Object();
    virtual bool HasProperty(AudioObjectID objectID, pid_t client,
                             const AudioObjectPropertyAddress& address) const;
    virtual bool IsPropertySettable(AudioObjectID objectID, pid_t client,
                                    const AudioObjectPropertyAddress& address) const;
    virtual UInt32 GetPropertyDataSize(AudioObjectID objectID, pid_t client,
                                       const AudioObjectPropertyAddress& address,
                                       UInt32 qualifierSize, const void* qualifier) const;
    virtual void GetPropertyData(AudioObjectID objectID, pid_t client,
                                 const AudioObjectPropertyAddress& address, UInt32 qualifierSize,
                                 const void* qualifier, UInt32 dataSize, UInt32& outSize,
                                 void* outData) const;
    virtual void SetPropertyData(AudioObjectID objectID, pid_t client,
                                 const AudioObjectPropertyAddress& address, UInt32 qualifierSize,
                                 const void* qualifier, UInt32 dataSize, const void* data);

    AudioObjectID GetObjectID() const { return mObjectID; }
    AudioClassID GetClassID() const { return mClassID; }
    AudioObjectID GetOwnerObjectID() const { return mOwnerObjectID; }
    bool IsActive() const { return mActive; }

protected:
    AudioObjectID mObjectID;
    AudioClassID mClassID;
    AudioClassID mBaseClassID;
    AudioObjectID mOwnerObjectID;
    bool mActive = false;
};

// One property of an object's fixed table: whether it may be set, and whether it exists only
// in the input and output scopes.
struct CA_PropertyInfo {
    AudioObjectPropertySelector selector;
    bool settable;
    bool scoped = false;
};

template <size_t N>
const CA_PropertyInfo* CA_FindProperty(const CA_PropertyInfo (&table)[N],
                                       const AudioObjectPropertyAddress& a) {
    for (const CA_PropertyInfo& p : table)
        if (p.selector == a.mSelector) {
            const bool inOut = a.mScope == kAudioObjectPropertyScopeInput ||
                               a.mScope == kAudioObjectPropertyScopeOutput;
            return !p.scoped || inOut ? &p : nullptr;
        }
    return nullptr;
}

// Writes a value of T into a property buffer after checking its size.
template <class T>
void CA_PutValue(UInt32 dataSize, UInt32& outSize, void* outData, const T& value) {
    if (dataSize < sizeof(T)) throw CAException(kAudioHardwareBadPropertySizeError);
    *static_cast<T*>(outData) = value;
    outSize = sizeof(T);
}

class CA_ObjectMap {
public:
    static AudioObjectID GetNextObjectID();
    static bool MapObject(AudioObjectID id, CA_Object* object);
    static void UnmapObject(AudioObjectID id, CA_Object* object);
    static CA_Object* CopyObjectByObjectID(AudioObjectID id);
    static void RetainObject(CA_Object* object);
    static void ReleaseObject(CA_Object* object);
    static void DestroyObject(CA_Object* object);
    static void Dump();

private:
    struct Entry {
        CA_Object* object;
        UInt64 retainCount;
        std::vector<AudioObjectID> ids;
    };
    static CA_ObjectMap& Instance();
    CA_ObjectMap();
    Entry* FindEntry(CA_Object* object);
    void Remove(Entry* entry);

    std::vector<Entry> mEntries;
    AudioObjectID mNextID = 32;
    CA_Mutex mMutex{"CA_ObjectMap Mutex"};
};

// Holds one map reference of a looked-up object for the scope.
class CA_ObjectReleaser {
public:
    explicit CA_ObjectReleaser(CA_Object* o) : mObject(o) {}
    ~CA_ObjectReleaser() {
        if (mObject) CA_ObjectMap::ReleaseObject(mObject);
    }
    CA_Object* get() const { return mObject; }

private:
    CA_Object* mObject;
};
