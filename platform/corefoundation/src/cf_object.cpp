/*
 * Keeps the table of live objects and builds reference counting on it. Construction enters each
 * object's address in the census, and the CF calls look a pointer up there before reading through
 * it, so a null or unlisted reference gives a zero answer or adds to the bad count. The last
 * CFRelease removes the entry first and deletes afterwards. One mutex guards the table and both
 * counters.
 */
#include "cf_object.h"

#include <CoreFoundation/CoreFoundation.h>

#include <mutex>
#include <unordered_set>

#include "cf_sim.h"

namespace cfsim {
namespace {

struct Census {
    std::mutex m;
    std::unordered_set<const CFObj*> live;
    // Counted apart because live also holds the immortal objects.
    size_t mortal = 0;
    size_t bad = 0;
};

Census& census() {
    // Built on first use and never destroyed, so static constructors and destructors in other
    // files can still reach it.
    static Census* c = new Census;
    return *c;
}

}  // namespace

CFObj::CFObj(CFTypeID t, bool imm) : type(t), immortal(imm) {
    Census& c = census();
    std::lock_guard<std::mutex> l(c.m);
    c.live.insert(this);
    if (!imm) ++c.mortal;
}

// A type of 0 accepts any type. The result carries no new reference, so the caller's own must keep
// the object alive.
CFObj* objectOf(CFTypeRef ref, CFTypeID type) {
    if (!ref) return nullptr;
    auto* o = static_cast<const CFObj*>(ref);
    Census& c = census();
    std::lock_guard<std::mutex> l(c.m);
    if (!c.live.count(o)) return nullptr;
    if (type && o->type != type) return nullptr;
    return const_cast<CFObj*>(o);
}

size_t liveObjects() {
    Census& c = census();
    std::lock_guard<std::mutex> l(c.m);
    return c.mortal;
}

size_t badReleases() {
    Census& c = census();
    std::lock_guard<std::mutex> l(c.m);
    return c.bad;
}

void resetBadReleases() {
    Census& c = census();
    std::lock_guard<std::mutex> l(c.m);
    c.bad = 0;
}

}  // namespace cfsim

using namespace cfsim;

const CFAllocatorRef kCFAllocatorDefault = nullptr;
const CFAllocatorRef kCFAllocatorSystemDefault = nullptr;

CFTypeRef CFRetain(CFTypeRef cf) {
    Census& c = census();
    std::lock_guard<std::mutex> l(c.m);
    auto* o = static_cast<const CFObj*>(cf);
    if (!cf || !c.live.count(o)) {
        ++c.bad;
        return cf;
    }
    // Raised under the census lock, so a concurrent last release cannot delete the object between
    // the lookup and the increment.
    const_cast<CFObj*>(o)->rc++;
    return cf;
}

void CFRelease(CFTypeRef cf) {
    auto* o = const_cast<CFObj*>(static_cast<const CFObj*>(cf));
    Census& c = census();
    {
        std::lock_guard<std::mutex> l(c.m);
        if (!cf || !c.live.count(o)) {
            ++c.bad;
            return;
        }
        // An immortal object's count is never lowered; otherwise 2 becomes 1 and returns, while 1
        // becomes 0 and goes on to the delete.
        if (o->immortal || --o->rc > 0) return;
        c.live.erase(o);
        --c.mortal;
    }
    delete o;  // may release what it holds, so outside the census lock
}

CFIndex CFGetRetainCount(CFTypeRef cf) {
    CFObj* o = objectOf(cf);
    return o ? o->rc.load() : 0;
}

CFTypeID CFGetTypeID(CFTypeRef cf) {
    CFObj* o = objectOf(cf);
    return o ? o->type : 0;
}

Boolean CFEqual(CFTypeRef a, CFTypeRef b) {
    // A reference equals itself without a lookup, but two nulls are not equal.
    if (a == b) return a != nullptr;
    CFObj* x = objectOf(a);
    CFObj* y = objectOf(b);
    return x && y && x->type == y->type && x->equals(y);
}

CFHashCode CFHash(CFTypeRef cf) {
    CFObj* o = objectOf(cf);
    return o ? o->hash() : 0;
}
