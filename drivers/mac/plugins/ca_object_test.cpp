/*
 * Checks the object map's reference counting and the properties the base object answers itself.
 * Probe counts its destructor runs in an int owned by the test, which shows exactly when an object
 * dies.
 */
#include "ca_object.h"

#include <gtest/gtest.h>

namespace {
struct Probe : CA_Object {
    explicit Probe(int* deaths) : CA_Object(0, 'prob', 'aobj', 1), mDeaths(deaths) {}
    ~Probe() override { ++*mDeaths; }
    int* mDeaths;
};
}  // namespace

TEST(ObjectMap, MapsRetainsAndDestroysOnce) {
    const AudioObjectID first = CA_ObjectMap::GetNextObjectID();
    // Holds only while nothing earlier in the process has drawn an ID.
    EXPECT_EQ(first, 32u);
    int deaths = 0;
    auto* p = new Probe(&deaths);
    EXPECT_FALSE(CA_ObjectMap::MapObject(0, p));
    EXPECT_TRUE(CA_ObjectMap::MapObject(first, p));
    // A second ID adds no reference: one release for the copy below and one for the map are enough
    // to destroy p.
    EXPECT_TRUE(CA_ObjectMap::MapObject(first + 100, p));  // a second ID of the same object
    auto* q = new Probe(&deaths);
    EXPECT_FALSE(CA_ObjectMap::MapObject(first, q));  // taken
    EXPECT_EQ(CA_ObjectMap::CopyObjectByObjectID(first + 100), p);
    EXPECT_EQ(CA_ObjectMap::CopyObjectByObjectID(0), nullptr);
    EXPECT_EQ(CA_ObjectMap::CopyObjectByObjectID(9999), nullptr);
    CA_ObjectMap::ReleaseObject(p);  // the copy's
    CA_ObjectMap::ReleaseObject(p);  // the map's: gone
    EXPECT_EQ(deaths, 1);
    CA_ObjectMap::ReleaseObject(p);  // a further release of the pointer does nothing
    EXPECT_EQ(CA_ObjectMap::CopyObjectByObjectID(first), nullptr);
    EXPECT_EQ(deaths, 1);
    // q never got into the map, so no map reference exists to release and it is destroyed
    // directly.
    CA_ObjectMap::DestroyObject(q);
    EXPECT_EQ(deaths, 2);
}

TEST(ObjectMap, BaseObjectAnswersItsFourProperties) {
    int deaths = 0;
    Probe p(&deaths);
    const AudioObjectPropertyAddress cls = {'clas', 'glob', 0}, other = {'zzzz', 'glob', 0},
                                     owned = {'ownd', 'glob', 0};
    EXPECT_TRUE(p.HasProperty(0, 0, cls));
    EXPECT_FALSE(p.HasProperty(0, 0, other));
    EXPECT_FALSE(p.IsPropertySettable(0, 0, cls));
    EXPECT_THROW(p.IsPropertySettable(0, 0, other), CAException);
    UInt32 v = 0, n = 0;
    // Two bytes cannot hold the four-byte class ID, so the call throws.
    EXPECT_THROW(p.GetPropertyData(0, 0, cls, 0, nullptr, 2, n, &v), CAException);
    p.GetPropertyData(0, 0, cls, 0, nullptr, 4, n, &v);
    EXPECT_EQ(v, UInt32('prob'));
    p.GetPropertyData(0, 0, owned, 0, nullptr, 4, n, &v);
    EXPECT_EQ(n, 0u);
    EXPECT_THROW(p.SetPropertyData(0, 0, cls, 0, nullptr, 4, &v), CAException);
}
