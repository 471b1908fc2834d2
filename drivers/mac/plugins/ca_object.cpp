/*
 * Implements the owner-tracking mutex, the default property answers of the HAL objects and the
 * registry that maps object IDs to them. An object enters the registry through MapObject with one
 * reference; each lookup by ID adds another, which the caller must give back with ReleaseObject.
 * The object is deleted when its references or its IDs run out. One mutex guards the registry's
 * entries and the ID counter, and deletion is left until that mutex has been dropped.
 */
#include "ca_object.h"

#include <limits>
#include <mutex>

bool CA_Mutex::IsOwnedByCurrentThread() const {
    // mOwner keeps its old value after an unlock, so it means something only while mOwned is true.
    return mOwned && pthread_equal(mOwner, pthread_self());
}

// Returns false when this thread already holds the mutex. The caller must then not unlock, or it
// would end the outer hold early; CA_MutexLocker remembers the result for that reason.
bool CA_Mutex::Lock() {
    if (IsOwnedByCurrentThread()) return false;
    pthread_mutex_lock(&mMutex);
    mOwner = pthread_self();
    mOwned = true;
    return true;
}

void CA_Mutex::Unlock() {
    if (!IsOwnedByCurrentThread()) return;
    // Cleared while the mutex is still held. After the unlock another thread may already have set
    // it to true, and a late clear would wipe that out.
    mOwned = false;
    pthread_mutex_unlock(&mMutex);
}

// ---- CA_Object ----

CA_Object::CA_Object(AudioObjectID objectID, AudioClassID classID, AudioClassID baseClassID,
                     AudioObjectID ownerID)
    : mObjectID(objectID), mClassID(classID), mBaseClassID(baseClassID), mOwnerObjectID(ownerID) {}

CA_Object::~CA_Object() = default;

bool CA_Object::HasProperty(AudioObjectID, pid_t, const AudioObjectPropertyAddress& a) const {
    switch (a.mSelector) {
    case kAudioObjectPropertyBaseClass:
    case kAudioObjectPropertyClass:
    case kAudioObjectPropertyOwner:
    case kAudioObjectPropertyOwnedObjects: return true;
    default: return false;
    }
}

bool CA_Object::IsPropertySettable(AudioObjectID id, pid_t c,
                                   const AudioObjectPropertyAddress& a) const {
    // The qualified call skips virtual dispatch, so only the four base properties count here. Any
    // other selector throws, even if a derived class claims it, so a derived class must answer for
    // its own.
    if (CA_Object::HasProperty(id, c, a)) return false;
    throw CAException(kAudioHardwareUnknownPropertyError);
}

UInt32 CA_Object::GetPropertyDataSize(AudioObjectID, pid_t, const AudioObjectPropertyAddress& a,
                                      UInt32, const void*) const {
    switch (a.mSelector) {
    case kAudioObjectPropertyBaseClass:
    case kAudioObjectPropertyClass:
    case kAudioObjectPropertyOwner: return sizeof(UInt32);
    // The base owns no objects and reports an empty list. A class with children has to override
    // both this and the data call.
    case kAudioObjectPropertyOwnedObjects: return 0;
    default: throw CAException(kAudioHardwareUnknownPropertyError);
    }
}

void CA_Object::GetPropertyData(AudioObjectID, pid_t, const AudioObjectPropertyAddress& a, UInt32,
                                const void*, UInt32 dataSize, UInt32& outSize,
                                void* outData) const {
    switch (a.mSelector) {
    case kAudioObjectPropertyBaseClass:
        CA_PutValue(dataSize, outSize, outData, mBaseClassID);
        break;
    case kAudioObjectPropertyClass: CA_PutValue(dataSize, outSize, outData, mClassID); break;
    case kAudioObjectPropertyOwner: CA_PutValue(dataSize, outSize, outData, mOwnerObjectID); break;
    case kAudioObjectPropertyOwnedObjects: outSize = 0; break;
    default: throw CAException(kAudioHardwareUnknownPropertyError);
    }
}

void CA_Object::SetPropertyData(AudioObjectID, pid_t, const AudioObjectPropertyAddress&, UInt32,
                                const void*, UInt32, const void*) {
    throw CAException(kAudioHardwareUnknownPropertyError);
}

// ---- CA_ObjectMap ----

CA_ObjectMap::CA_ObjectMap() { mEntries.reserve(256); }

CA_ObjectMap& CA_ObjectMap::Instance() {
    static std::once_flag once;
    static CA_ObjectMap* map = nullptr;
    // The map is allocated once and never deleted, so it remains usable while static objects are
    // being destroyed at exit.
    std::call_once(once, [] { map = new CA_ObjectMap; });
    return *map;
}

// The returned pointer leads into the vector. Use it only under the map's lock and before entries
// are added or removed.
CA_ObjectMap::Entry* CA_ObjectMap::FindEntry(CA_Object* object) {
    for (Entry& e : mEntries)
        if (e.object == object) return &e;
    return nullptr;
}

void CA_ObjectMap::Remove(Entry* entry) {
    // The pointer's distance from the first element is its index, so entry must belong to
    // mEntries.
    mEntries.erase(mEntries.begin() + (entry - &mEntries[0]));
}

AudioObjectID CA_ObjectMap::GetNextObjectID() {
    CA_ObjectMap& m = Instance();
    CA_MutexLocker l(m.mMutex);
    return m.mNextID++;
}

bool CA_ObjectMap::MapObject(AudioObjectID id, CA_Object* object) {
    if (id == 0 || !object) return false;
    CA_ObjectMap& m = Instance();
    CA_MutexLocker l(m.mMutex);
    // An ID may belong to one object only, so a repeat is refused even for the same object.
    for (const Entry& e : m.mEntries)
        for (AudioObjectID x : e.ids)
            if (x == id) return false;
    if (Entry* e = m.FindEntry(object)) {
        // A further ID adds no reference: after mapping 32 and then 33 to one object, its entry
        // holds both IDs and a count of 1.
        e->ids.push_back(id);
        return true;
    }
    m.mEntries.push_back(Entry{object, 1, {id}});
    return true;
}

void CA_ObjectMap::UnmapObject(AudioObjectID id, CA_Object* object) {
    CA_ObjectMap& m = Instance();
    CA_Object* destroy = nullptr;
    {
        CA_MutexLocker l(m.mMutex);
        Entry* e = m.FindEntry(object);
        if (!e) return;
        for (auto it = e->ids.begin(); it != e->ids.end(); ++it)
            if (*it == id) {
                e->ids.erase(it);
                break;
            }
        if (e->ids.empty()) {
            destroy = e->object;
            m.Remove(e);
        }
    }
    // Runs after the lock is dropped, so the destructor does not execute with the registry held.
    // Deleting null does nothing.
    delete destroy;
}

CA_Object* CA_ObjectMap::CopyObjectByObjectID(AudioObjectID id) {
    if (id == 0) return nullptr;
    CA_ObjectMap& m = Instance();
    CA_MutexLocker l(m.mMutex);
    for (Entry& e : m.mEntries)
        for (AudioObjectID x : e.ids)
            if (x == id) {
                // A full count cannot take another reference, so the lookup fails as if the ID
                // were unknown instead of wrapping to 0.
                if (e.retainCount == std::numeric_limits<UInt64>::max()) return nullptr;
                ++e.retainCount;
                return e.object;
            }
    return nullptr;
}

void CA_ObjectMap::RetainObject(CA_Object* object) {
    CA_ObjectMap& m = Instance();
    CA_MutexLocker l(m.mMutex);
    Entry* e = m.FindEntry(object);
    if (e && e->retainCount != std::numeric_limits<UInt64>::max()) ++e->retainCount;
}

void CA_ObjectMap::ReleaseObject(CA_Object* object) {
    CA_ObjectMap& m = Instance();
    CA_Object* destroy = nullptr;
    {
        CA_MutexLocker l(m.mMutex);
        Entry* e = m.FindEntry(object);
        if (!e || e->retainCount == 0) return;
        // After MapObject and one lookup the count is 2. The lookup's release makes it 1, and one
        // more removes the entry with all its IDs and deletes the object.
        if (--e->retainCount == 0) {
            destroy = e->object;
            m.Remove(e);
        }
    }
    delete destroy;
}

void CA_ObjectMap::DestroyObject(CA_Object* object) { delete object; }

void CA_ObjectMap::Dump() {
    CA_ObjectMap& m = Instance();
    CA_MutexLocker l(m.mMutex);
}
