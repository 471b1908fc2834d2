// Strings, numbers, dictionaries, arrays and UUIDs.
#include <CoreFoundation/CoreFoundation.h>
#include <stdio.h>
#include <string.h>

#include <cmath>
#include <limits>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "cf_object.h"

using namespace cfsim;

namespace {

// Holds the text as raw bytes, and equality and hash both work on those bytes. The cast in equals
// requires the other object to be a Str, so types must be matched before it is called; the same
// holds for the other equals overrides here.
struct Str : CFObj {
    Str(std::string v, bool imm) : CFObj(kTypeString, imm), s(std::move(v)) {}
    bool equals(const CFObj* o) const override { return s == static_cast<const Str*>(o)->s; }
    CFHashCode hash() const override { return std::hash<std::string>()(s); }
    std::string s;
};

struct Num : CFObj {
    Num() : CFObj(kTypeNumber) {}
    bool equals(const CFObj* o) const override {
        auto* n = static_cast<const Num*>(o);
        // Two integers compare as int64_t and keep full precision. Once either side is floating
        // point both go through double, so integer 5 equals 5.0.
        return isFloat || n->isFloat ? value() == n->value() : i == n->i;
    }
    double value() const { return isFloat ? d : static_cast<double>(i); }
    // Selects the member that holds the value: d when true, i when false.
    bool isFloat = false;
    int64_t i = 0;
    double d = 0;
};

// Values are kept retained; the container owns one reference of each.
struct Dict : CFObj {
    Dict() : CFObj(kTypeDictionary) {}
    ~Dict() override {
        for (auto& kv : items) {
            CFRelease(kv.first);
            CFRelease(kv.second);
        }
    }
    // Keys are unique within a dictionary, so equal sizes plus a match for each key here prove
    // equality, whatever the insertion order.
    bool equals(const CFObj* o) const override {
        auto* d = static_cast<const Dict*>(o);
        if (d->items.size() != items.size()) return false;
        for (auto& kv : items) {
            const void* v = d->find(kv.first);
            if (!v || !CFEqual(v, kv.second)) return false;
        }
        return true;
    }
    // Linear search by CFEqual, so keys match by content and not by address. Null can mean absent
    // because the callers of set filter out null values.
    const void* find(const void* key) const {
        for (auto& kv : items)
            if (CFEqual(kv.first, key)) return kv.second;
        return nullptr;
    }
    void set(const void* key, const void* value) {
        // The new value is retained before the old one is released. Otherwise, storing again the
        // value already held could destroy it when the dictionary has the last reference.
        CFRetain(value);
        for (auto& kv : items)
            if (CFEqual(kv.first, key)) {
                CFRelease(kv.second);
                // The key object stored first is kept; the equal key passed in now isn't retained.
                kv.second = value;
                return;
            }
        CFRetain(key);
        items.emplace_back(key, value);
    }
    // Pairs stay in insertion order, which is also the order CFDictionaryGetKeysAndValues reports.
    std::vector<std::pair<const void*, const void*>> items;
};

// Holds one reference to each element, taken when it is added and given back by the destructor.
// Equality depends on order and compares position by position.
struct Arr : CFObj {
    Arr() : CFObj(kTypeArray) {}
    ~Arr() override {
        for (auto* v : items) CFRelease(v);
    }
    bool equals(const CFObj* o) const override {
        auto* a = static_cast<const Arr*>(o);
        if (a->items.size() != items.size()) return false;
        for (size_t k = 0; k < items.size(); ++k)
            if (!CFEqual(items[k], a->items[k])) return false;
        return true;
    }
    std::vector<const void*> items;
};

struct Uuid : CFObj {
    Uuid(const CFUUIDBytes& b, bool imm) : CFObj(kTypeUUID, imm), bytes(b) {}
    bool equals(const CFObj* o) const override {
        return memcmp(&bytes, &static_cast<const Uuid*>(o)->bytes, sizeof bytes) == 0;
    }
    CFUUIDBytes bytes;
};

// Formats in two passes, the first to measure and the second to write. Format "%s:%08x" with "dev"
// and 0xfa130000 measures 12, so the string gets 12 characters. A formatting error gives an empty
// string.
std::string printf_v(const char* fmt, va_list ap) {
    va_list copy;
    // vsnprintf consumes its argument list, so the measuring pass works on a copy and leaves ap
    // for the second pass.
    va_copy(copy, ap);
    const int n = vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    if (n < 0) return std::string();
    std::string out(static_cast<size_t>(n), '\0');
    // The size includes the terminator, which lands on the null character std::string keeps after
    // its contents.
    vsnprintf(out.data(), out.size() + 1, fmt, ap);
    return out;
}

}  // namespace

// ---- Strings ----

CFTypeID CFStringGetTypeID(void) { return kTypeString; }

// Interns by content: equal literals give the same immortal object, so callers don't need to
// release it. The table isn't destroyed, which keeps constants usable during static destruction.
// The pointer must not be null, as it becomes a std::string key.
CFStringRef __CFStringMakeConstantString(const char* cStr) {
    static std::mutex m;
    static auto* constants = new std::map<std::string, Str*>;
    std::lock_guard<std::mutex> l(m);
    // The first lookup of a text inserts a null entry, which the next line fills through the
    // reference.
    Str*& s = (*constants)[cStr];
    if (!s) s = new Str(cStr, true);
    return reinterpret_cast<CFStringRef>(static_cast<CFObj*>(s));
}

// The new object starts with a count of one, and that reference belongs to the caller.
static CFStringRef makeString(std::string s) {
    return reinterpret_cast<CFStringRef>(static_cast<CFObj*>(new Str(std::move(s), false)));
}

// The encoding is ignored and the bytes are stored as given.
CFStringRef CFStringCreateWithCString(CFAllocatorRef, const char* cStr, CFStringEncoding) {
    return cStr ? makeString(cStr) : nullptr;
}

// The conversions are those of vsnprintf, so the arguments must match its rules. A format that
// isn't a live string gives null.
CFStringRef CFStringCreateWithFormat(CFAllocatorRef, CFTypeRef, CFStringRef format, ...) {
    Str* f = as<Str>(format, kTypeString);
    if (!f) return nullptr;
    va_list ap;
    va_start(ap, format);
    std::string s = printf_v(f->s.c_str(), ap);
    va_end(ap);
    return makeString(std::move(s));
}

// Makes a separate object with the same text, which the caller must release on its own.
CFStringRef CFStringCreateCopy(CFAllocatorRef, CFStringRef theString) {
    Str* s = as<Str>(theString, kTypeString);
    return s ? makeString(s->s) : nullptr;
}

CFIndex CFStringGetLength(CFStringRef theString) {
    Str* s = as<Str>(theString, kTypeString);
    if (!s) return 0;
    CFIndex n = 0;
    // Counts the bytes that aren't UTF-8 continuation bytes (10xxxxxx), which gives the number of
    // code points. For the bytes C3 A9, C3 counts and A9 is skipped, so the length is 1.
    for (unsigned char c : s->s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

Boolean CFStringGetCString(CFStringRef theString, char* buffer, CFIndex bufferSize,
                           CFStringEncoding) {
    Str* s = as<Str>(theString, kTypeString);
    // The terminator must fit too, so a 12-byte text needs a buffer of 13. On failure the buffer
    // is left untouched.
    if (!s || !buffer || bufferSize <= 0 || static_cast<CFIndex>(s->s.size()) >= bufferSize)
        return false;
    memcpy(buffer, s->s.c_str(), s->s.size() + 1);
    return true;
}

// The pointer refers to the string's own storage, so it must not be used after the string is
// released for the last time.
const char* CFStringGetCStringPtr(CFStringRef theString, CFStringEncoding) {
    Str* s = as<Str>(theString, kTypeString);
    return s ? s->s.c_str() : nullptr;
}

CFComparisonResult CFStringCompare(CFStringRef a, CFStringRef b, CFStringCompareFlags) {
    Str* x = as<Str>(a, kTypeString);
    Str* y = as<Str>(b, kTypeString);
    // A reference that isn't a live string compares as empty. The order is by bytes, without
    // locale or case rules.
    const int c = (x ? x->s : std::string()).compare(y ? y->s : std::string());
    return c < 0 ? kCFCompareLessThan : c > 0 ? kCFCompareGreaterThan : kCFCompareEqualTo;
}

// ---- Numbers ----

CFTypeID CFNumberGetTypeID(void) { return kTypeNumber; }

static bool isFloatType(CFNumberType t) {
    return t == kCFNumberFloat32Type || t == kCFNumberFloat64Type || t == kCFNumberFloatType ||
           t == kCFNumberDoubleType;
}

// Zero means the type isn't a supported integer type; CFNumberCreate and CFNumberGetValue both
// reject on it. The long types count as 8 bytes, as on 64-bit Apple platforms.
static int intBytes(CFNumberType t) {
    switch (t) {
    case kCFNumberSInt8Type:
    case kCFNumberCharType: return 1;
    case kCFNumberSInt16Type:
    case kCFNumberShortType: return 2;
    case kCFNumberSInt32Type:
    case kCFNumberIntType: return 4;
    case kCFNumberSInt64Type:
    case kCFNumberLongType:
    case kCFNumberLongLongType: return 8;
    default: return 0;
    }
}

// Reduces the supported types to two stored forms, double or int64_t. Widening from float or from
// a smaller integer loses nothing, so the original width isn't kept.
CFNumberRef CFNumberCreate(CFAllocatorRef, CFNumberType t, const void* valuePtr) {
    if (!valuePtr) return nullptr;
    auto* n = new Num;
    if (isFloatType(t)) {
        n->isFloat = true;
        if (t == kCFNumberFloat32Type || t == kCFNumberFloatType) {
            float f;
            memcpy(&f, valuePtr, 4);
            n->d = f;
        } else {
            memcpy(&n->d, valuePtr, 8);
        }
    } else {
        switch (intBytes(t)) {
        case 1: n->i = *static_cast<const int8_t*>(valuePtr); break;
        case 2: n->i = *static_cast<const int16_t*>(valuePtr); break;
        case 4: n->i = *static_cast<const int32_t*>(valuePtr); break;
        case 8: n->i = *static_cast<const int64_t*>(valuePtr); break;
        // The object was allocated before the type was known to be valid, so it is deleted here.
        default: delete n; return nullptr;
        }
    }
    return reinterpret_cast<CFNumberRef>(static_cast<CFObj*>(n));
}

// Returns true when the value arrives unchanged. A lossy conversion still writes its result and
// returns false, so callers may use an approximate value. With a bad reference, a null pointer or
// an unsupported type nothing is written.
Boolean CFNumberGetValue(CFNumberRef number, CFNumberType t, void* valuePtr) {
    Num* n = as<Num>(number, kTypeNumber);
    if (!n || !valuePtr) return false;
    if (isFloatType(t)) {
        const double v = n->value();
        if (t == kCFNumberFloat32Type || t == kCFNumberFloatType) {
            const float f = static_cast<float>(v);
            memcpy(valuePtr, &f, 4);
            // Widening back shows whether float could hold the value: 0.5 passes, while the double
            // 0.1 doesn't. NaN is reported as inexact because it doesn't equal itself.
            return static_cast<double>(f) == v;
        }
        memcpy(valuePtr, &v, 8);
        return true;
    }
    int64_t v;
    bool exact = true;
    if (n->isFloat) {
        const double d = n->d;
        // The limits lie just inside the int64_t range, since casting a double beyond that range
        // is undefined. The negated form also catches NaN, which fails both comparisons and ends
        // up as the maximum.
        if (!(d >= -9.2e18 && d <= 9.2e18)) {
            v = d < 0 ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
            exact = false;
        } else {
            // The cast drops the fraction: 44100.5 becomes 44100, which converted back differs
            // from the original and clears exact.
            v = static_cast<int64_t>(d);
            exact = static_cast<double>(v) == d;
        }
    } else {
        v = n->i;
    }
    // Narrower results keep the low bits, and comparing with the full value exposes the loss.
    // Integer 300 read as 8 bits is stored as 44, and since 300 differs from 44 the call returns
    // false.
    switch (intBytes(t)) {
    case 1:
        *static_cast<int8_t*>(valuePtr) = static_cast<int8_t>(v);
        return exact && v == int8_t(v);
    case 2:
        *static_cast<int16_t*>(valuePtr) = static_cast<int16_t>(v);
        return exact && v == int16_t(v);
    case 4:
        *static_cast<int32_t*>(valuePtr) = static_cast<int32_t>(v);
        return exact && v == int32_t(v);
    case 8: *static_cast<int64_t*>(valuePtr) = v; return exact;
    default: return false;
    }
}

Boolean CFNumberIsFloatType(CFNumberRef number) {
    Num* n = as<Num>(number, kTypeNumber);
    return n && n->isFloat;
}

// ---- Dictionaries ----

const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks = {};
// The creation functions ignore the callback tables they are given, so empty ones suffice.
// Containers here retain, release and compare their contents with CFRetain, CFRelease and CFEqual
// whichever table is passed.
const CFDictionaryKeyCallBacks kCFCopyStringDictionaryKeyCallBacks = {};
const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks = {};

CFTypeID CFDictionaryGetTypeID(void) { return kTypeDictionary; }

CFDictionaryRef CFDictionaryCreate(CFAllocatorRef, const void** keys, const void** values,
                                   CFIndex numValues, const CFDictionaryKeyCallBacks*,
                                   const CFDictionaryValueCallBacks*) {
    if (numValues < 0 || (numValues > 0 && (!keys || !values))) return nullptr;
    auto* d = new Dict;
    // Pairs with a null key or value are skipped. If a key occurs twice the later value wins,
    // because set replaces, so the count can be lower than numValues.
    for (CFIndex k = 0; k < numValues; ++k)
        if (keys[k] && values[k]) d->set(keys[k], values[k]);
    return reinterpret_cast<CFDictionaryRef>(static_cast<CFObj*>(d));
}

CFMutableDictionaryRef CFDictionaryCreateMutable(CFAllocatorRef, CFIndex capacity,
                                                 const CFDictionaryKeyCallBacks*,
                                                 const CFDictionaryValueCallBacks*) {
    // Capacity is neither a limit nor a reservation; only a negative value matters, and it is
    // refused.
    if (capacity < 0) return nullptr;
    return reinterpret_cast<CFMutableDictionaryRef>(static_cast<CFObj*>(new Dict));
}

// The copy is shallow: both dictionaries hold their own references to the same keys and values, so
// later changes to one dictionary's entries don't show in the other.
CFMutableDictionaryRef CFDictionaryCreateMutableCopy(CFAllocatorRef, CFIndex capacity,
                                                     CFDictionaryRef theDict) {
    Dict* src = as<Dict>(theDict, kTypeDictionary);
    if (!src || capacity < 0) return nullptr;
    auto* d = new Dict;
    for (auto& kv : src->items) d->set(kv.first, kv.second);
    return reinterpret_cast<CFMutableDictionaryRef>(static_cast<CFObj*>(d));
}

CFDictionaryRef CFDictionaryCreateCopy(CFAllocatorRef a, CFDictionaryRef theDict) {
    return CFDictionaryCreateMutableCopy(a, 0, theDict);
}

CFIndex CFDictionaryGetCount(CFDictionaryRef theDict) {
    Dict* d = as<Dict>(theDict, kTypeDictionary);
    return d ? static_cast<CFIndex>(d->items.size()) : 0;
}

// The result is borrowed from the dictionary. A caller that needs it beyond the entry's life must
// retain it.
const void* CFDictionaryGetValue(CFDictionaryRef theDict, const void* key) {
    Dict* d = as<Dict>(theDict, kTypeDictionary);
    return d && key ? d->find(key) : nullptr;
}

// Presence can be read from the pointer because null values aren't stored. For an absent key
// *value is set to null.
Boolean CFDictionaryGetValueIfPresent(CFDictionaryRef theDict, const void* key,
                                      const void** value) {
    const void* v = CFDictionaryGetValue(theDict, key);
    if (value) *value = v;
    return v != nullptr;
}

// Either array may be null to skip it; the others need room for CFDictionaryGetCount entries. The
// references written are borrowed, and index k in both arrays belongs to the same pair.
void CFDictionaryGetKeysAndValues(CFDictionaryRef theDict, const void** keys, const void** values) {
    Dict* d = as<Dict>(theDict, kTypeDictionary);
    if (!d) return;
    for (size_t k = 0; k < d->items.size(); ++k) {
        if (keys) keys[k] = d->items[k].first;
        if (values) values[k] = d->items[k].second;
    }
}

void CFDictionarySetValue(CFMutableDictionaryRef theDict, const void* key, const void* value) {
    Dict* d = as<Dict>(theDict, kTypeDictionary);
    if (d && key && value) d->set(key, value);
}

void CFDictionaryRemoveValue(CFMutableDictionaryRef theDict, const void* key) {
    Dict* d = as<Dict>(theDict, kTypeDictionary);
    if (!d) return;
    for (auto it = d->items.begin(); it != d->items.end(); ++it)
        if (CFEqual(it->first, key)) {
            // The pair is copied and erased before the releases: erasing invalidates the iterator,
            // and a release may destroy the object and run its destructor, which should find the
            // entry already gone.
            auto kv = *it;
            d->items.erase(it);
            CFRelease(kv.first);
            CFRelease(kv.second);
            return;
        }
}

// ---- Arrays ----

const CFArrayCallBacks kCFTypeArrayCallBacks = {};

CFTypeID CFArrayGetTypeID(void) { return kTypeArray; }

// Null elements are skipped and later ones move down: for {a, null, b} the count is 2 and b is at
// index 1.
CFArrayRef CFArrayCreate(CFAllocatorRef, const void** values, CFIndex numValues,
                         const CFArrayCallBacks*) {
    if (numValues < 0 || (numValues > 0 && !values)) return nullptr;
    auto* a = new Arr;
    for (CFIndex k = 0; k < numValues; ++k)
        if (values[k]) a->items.push_back(CFRetain(values[k]));
    return reinterpret_cast<CFArrayRef>(static_cast<CFObj*>(a));
}

CFMutableArrayRef CFArrayCreateMutable(CFAllocatorRef, CFIndex capacity, const CFArrayCallBacks*) {
    if (capacity < 0) return nullptr;
    return reinterpret_cast<CFMutableArrayRef>(static_cast<CFObj*>(new Arr));
}

CFIndex CFArrayGetCount(CFArrayRef theArray) {
    Arr* a = as<Arr>(theArray, kTypeArray);
    return a ? static_cast<CFIndex>(a->items.size()) : 0;
}

// Returns a borrowed reference, or null for an index outside the array.
const void* CFArrayGetValueAtIndex(CFArrayRef theArray, CFIndex idx) {
    Arr* a = as<Arr>(theArray, kTypeArray);
    if (!a || idx < 0 || idx >= static_cast<CFIndex>(a->items.size())) return nullptr;
    return a->items[static_cast<size_t>(idx)];
}

void CFArrayAppendValue(CFMutableArrayRef theArray, const void* value) {
    Arr* a = as<Arr>(theArray, kTypeArray);
    if (a && value) a->items.push_back(CFRetain(value));
}

// ---- UUIDs ----

CFTypeID CFUUIDGetTypeID(void) { return kTypeUUID; }

// Returns one immortal object per distinct set of 16 bytes, so equal constants can be compared by
// address and need no release. Lookup is a linear scan under the lock, and the list isn't
// destroyed.
CFUUIDRef CFUUIDGetConstantUUIDWithBytes(CFAllocatorRef, UInt8 b0, UInt8 b1, UInt8 b2, UInt8 b3,
                                         UInt8 b4, UInt8 b5, UInt8 b6, UInt8 b7, UInt8 b8, UInt8 b9,
                                         UInt8 b10, UInt8 b11, UInt8 b12, UInt8 b13, UInt8 b14,
                                         UInt8 b15) {
    const CFUUIDBytes bytes = {b0, b1, b2,  b3,  b4,  b5,  b6,  b7,
                               b8, b9, b10, b11, b12, b13, b14, b15};
    static std::mutex m;
    static auto* constants = new std::vector<Uuid*>;
    std::lock_guard<std::mutex> l(m);
    for (Uuid* u : *constants)
        if (memcmp(&u->bytes, &bytes, sizeof bytes) == 0)
            return reinterpret_cast<CFUUIDRef>(static_cast<CFObj*>(u));
    constants->push_back(new Uuid(bytes, true));
    return reinterpret_cast<CFUUIDRef>(static_cast<CFObj*>(constants->back()));
}

// Makes a counted object on each call, even for bytes that already have a constant; the caller
// releases it.
CFUUIDRef CFUUIDCreateFromUUIDBytes(CFAllocatorRef, CFUUIDBytes bytes) {
    return reinterpret_cast<CFUUIDRef>(static_cast<CFObj*>(new Uuid(bytes, false)));
}

// Reads 16 bytes as pairs of hex digits in either case. Dashes may stand between pairs but not
// inside one, so "0A-1b" reads as two bytes while "0-A1" fails. Fewer than 16 bytes gives null.
CFUUIDRef CFUUIDCreateFromString(CFAllocatorRef, CFStringRef uuidStr) {
    Str* s = as<Str>(uuidStr, kTypeString);
    if (!s) return nullptr;
    UInt8 b[16];
    int n = 0;
    const std::string& t = s->s;
    for (size_t k = 0; k < t.size() && n < 16;) {
        if (t[k] == '-') {
            ++k;
            continue;
        }
        if (k + 1 >= t.size() || !isxdigit(static_cast<unsigned char>(t[k])) ||
            !isxdigit(static_cast<unsigned char>(t[k + 1])))
            return nullptr;
        // Both characters were checked as hex digits above, so std::stoi can't throw and the
        // result fits in a byte.
        b[n++] = static_cast<UInt8>(std::stoi(t.substr(k, 2), nullptr, 16));
        k += 2;
    }
    if (n != 16) return nullptr;
    CFUUIDBytes bytes;
    memcpy(&bytes, b, 16);
    return CFUUIDCreateFromUUIDBytes(nullptr, bytes);
}

// A reference that isn't a live UUID gives 16 zero bytes, which can't be told apart from a UUID
// made of zeros.
CFUUIDBytes CFUUIDGetUUIDBytes(CFUUIDRef uuid) {
    Uuid* u = as<Uuid>(uuid, kTypeUUID);
    CFUUIDBytes b = {};
    if (u) b = u->bytes;
    return b;
}
