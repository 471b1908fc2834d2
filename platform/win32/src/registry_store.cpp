/*
 * Holds a registry as a tree of keys in memory and, when a file is set, mirrors it there as text.
 * The public functions take the one store lock, load the file on first use, walk the tree by path
 * and write the whole file again after a change. Names are matched through a case-folded form but
 * returned in the spelling first used. The lock is not recursive, so the helpers expect it to be
 * held already and the public functions must not call one another.
 */
#include "win32_registry_store.h"

#include "win32_sim.h"

#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <mutex>
#include <string_view>

namespace win32reg {
namespace {

// Folds ASCII letters only, so "Abc" and "ABC" are one name while names differing in the case of
// an accented letter stay two.
std::u16string fold(const std::u16string& s) {
    std::u16string out = s;
    for (char16_t& c : out)
        if (c >= u'A' && c <= u'Z') c = (char16_t)(c - u'A' + u'a');
    return out;
}

// Each map has a matching order list, and both hold the same folded names. Add to or remove from
// both together: the listing and saving code looks names up with at(), which throws when one is
// missing. A value entry pairs the original spelling with the data.
struct Key {
    std::u16string name;
    std::map<std::u16string, std::unique_ptr<Key>> children;  // by folded name
    std::vector<std::u16string> childOrder;                   // folded, creation order
    std::map<std::u16string, std::pair<std::u16string, Value>> values;
    std::vector<std::u16string> valueOrder;
};

std::mutex storeLock;
// Has no name of its own; its children are the root names such as HKEY_CURRENT_USER. No path leads
// to it, because an empty path is malformed.
Key root;

// The platform's limits: key names of 255 units, trees 512 levels deep.
constexpr size_t kMaxKeyName = 255;
// The root name counts as one of the 512 parts.
constexpr size_t kMaxKeyDepth = 512;

// Splits at '\'; empty parts (a doubled or trailing separator) and paths past the limits
// are malformed.
bool splitPath(const std::u16string& path, std::vector<std::u16string>* parts) {
    parts->clear();
    if (path.empty()) return false;
    size_t start = 0;
    for (;;) {
        size_t end = path.find(u'\\', start);
        // For "A\B" the parts are "A" and then "B", where no further separator ends the loop. For
        // "A\" the second round starts at the end of the string, yields an empty part and fails.
        std::u16string part = path.substr(start, end == std::u16string::npos ? end : end - start);
        if (part.empty() || part.size() > kMaxKeyName || parts->size() == kMaxKeyDepth)
            return false;
        parts->push_back(part);
        if (end == std::u16string::npos) return true;
        start = end + 1;
    }
}

// The pointer belongs to the tree and holds only while storeLock is held.
Key* find(const std::u16string& path) {
    std::vector<std::u16string> parts;
    if (!splitPath(path, &parts)) return nullptr;
    Key* k = &root;
    for (const auto& p : parts) {
        auto it = k->children.find(fold(p));
        if (it == k->children.end()) return nullptr;
        k = it->second.get();
    }
    return k;
}

void eraseFromOrder(std::vector<std::u16string>* order, const std::u16string& folded) {
    for (auto it = order->begin(); it != order->end(); ++it)
        if (*it == folded) {
            order->erase(it);
            return;
        }
}

// --- Persistence ---------------------------------------------------------------------
// Programs keep the store in a file of the user's configuration folder; tests (their
// environment has KZ_TEST_TMP) keep it in memory. The file is rewritten after every
// change: one "K <path>" line per key and "V <name> <type> <data>" lines for its values,
// every field in hex so that no name can break a line.

bool storeReady = false;
std::string storeFile;  // empty: memory only

std::string hexOf(const uint8_t* p, size_t n) {
    static const char digits[] = "0123456789abcdef";
    // Empty data is written as "-", so a field is never blank and the spaces that split a line
    // stay countable.
    std::string s = n ? "" : "-";
    for (size_t i = 0; i < n; ++i) {
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s;
}

// Writes the low byte first whatever the host's byte order, so u"A" becomes "4100".
std::string hexOf(const std::u16string& t) {
    std::vector<uint8_t> b;
    for (char16_t c : t) {
        b.push_back((uint8_t)c);
        b.push_back((uint8_t)(c >> 8));
    }
    return hexOf(b.data(), b.size());
}

// Accepts what hexOf writes: "-" or an even number of lower-case digits. On failure the output may
// hold the bytes read so far.
bool unhex(std::string_view s, std::vector<uint8_t>* out) {
    out->clear();
    if (s == "-") return true;
    if (s.size() % 2) return false;
    for (size_t i = 0; i < s.size(); i += 2) {
        int v = 0;
        for (int k = 0; k < 2; ++k) {
            char c = s[i + k];
            int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
            if (d < 0) return false;
            v = v * 16 + d;
        }
        out->push_back((uint8_t)v);
    }
    return true;
}

bool unhexText(std::string_view s, std::u16string* out) {
    std::vector<uint8_t> b;
    if (!unhex(s, &b) || b.size() % 2) return false;
    out->clear();
    for (size_t i = 0; i < b.size(); i += 2) out->push_back((char16_t)(b[i] | b[i + 1] << 8));
    return true;
}

// Writes a key, then its values, then its children. Loading depends on this, as a value line
// belongs to the key line last seen. The creation order survives too, because the order lists are
// followed rather than the sorted maps.
void writeKey(FILE* f, const Key& k, const std::u16string& path) {
    if (!path.empty()) {
        fprintf(f, "K %s\n", hexOf(path).c_str());
        for (const auto& v : k.valueOrder) {
            const auto& nv = k.values.at(v);
            fprintf(f, "V %s %u %s\n", hexOf(nv.first).c_str(), (unsigned)nv.second.type,
                    hexOf(nv.second.data.data(), nv.second.data.size()).c_str());
        }
    }
    for (const auto& c : k.childOrder) {
        const Key& child = *k.children.at(c);
        writeKey(f, child, path.empty() ? child.name : path + u"\\" + child.name);
    }
}

void saveLocked() {
    if (storeFile.empty()) return;
    // Written beside the real file and renamed over it only when complete, so a full disk or an
    // interrupted write leaves the previous store in place.
    std::string tmp = storeFile + ".new";
    FILE* f = fopen(tmp.c_str(), "w");
    if (!f) return;  // the store goes on in memory
    writeKey(f, root, u"");
    bool ok = fflush(f) == 0;
    // fclose stands first so that the file is closed even when the flush failed, and its own
    // result counts as well.
    ok = fclose(f) == 0 && ok;
    if (ok)
        rename(tmp.c_str(), storeFile.c_str());
    else
        unlink(tmp.c_str());
}

Key* createLocked(const std::u16string& path, bool* created);

// Lines that do not parse are skipped: a damaged file loses only what it damaged.
void loadLocked() {
    FILE* f = fopen(storeFile.c_str(), "r");
    if (!f) return;
    // The key that value lines go to. A key line that cannot be read sets it to null, so the
    // values below it are skipped and not given to the key before.
    Key* current = nullptr;
    // Lines as long as the values they hold: a value may fill a megabyte.
    char* line = nullptr;
    size_t capacity = 0;
    ssize_t length;
    while ((length = getline(&line, &capacity, f)) >= 0) {
        std::string_view l(line, static_cast<size_t>(length));
        while (!l.empty() && (l.back() == '\n' || l.back() == '\r')) l.remove_suffix(1);
        if (l.size() > 2 && l[0] == 'K' && l[1] == ' ') {
            std::u16string path;
            current = unhexText(l.substr(2), &path) ? createLocked(path, nullptr) : nullptr;
        } else if (current && l.size() > 2 && l[0] == 'V' && l[1] == ' ') {
            std::string_view rest = l.substr(2);
            // The first and last spaces bound the type: in "4100 1 -" they are at 4 and 6, leaving
            // "1" between them. If both searches find the same space, a field is missing.
            size_t a = rest.find(' '), b = rest.rfind(' ');
            if (a == std::string_view::npos || a == b) continue;
            std::u16string name;
            Value v;
            if (!unhexText(rest.substr(0, a), &name) || !unhex(rest.substr(b + 1), &v.data))
                continue;
            v.type =
                (uint32_t)strtoul(std::string(rest.substr(a + 1, b - a - 1)).c_str(), nullptr, 10);
            std::u16string folded = fold(name);
            // A name that occurs twice keeps its first place in the order and takes the later
            // data.
            if (!current->values.count(folded)) current->valueOrder.push_back(folded);
            current->values[folded] = std::make_pair(name, v);
        }
    }
    // getline enlarges one buffer as needed and reuses it, so it is freed once, after the loop.
    free(line);
    fclose(f);
}

// An empty result means memory only: under the tests, or when neither variable gives a folder. A
// relative XDG_CONFIG_HOME is passed over in favour of HOME.
std::string defaultStoreFile() {
    if (getenv("KZ_TEST_TMP")) return {};
    std::string base;
    if (const char* x = getenv("XDG_CONFIG_HOME"); x && x[0] == '/')
        base = x;
    else if (const char* h = getenv("HOME"); h && h[0])
        base = std::string(h) + "/.config";
    else
        return {};
    // The results are not checked, since the folder usually exists already. If it cannot be made,
    // opening the file fails later and the store goes on in memory.
    mkdir(base.c_str(), 0700);
    base += "/kz03-win32";
    mkdir(base.c_str(), 0700);
    return base + "/registry";
}

// Runs at the start of each public operation but does its work once. Loading waits for the first
// use, which gives win32SimRegistryUseFile the chance to name another file before the default one
// is read.
void readyLocked() {
    if (storeReady) return;
    storeReady = true;
    storeFile = defaultStoreFile();
    if (!storeFile.empty()) loadLocked();
}

bool removeKey(const std::u16string& path, bool tree) {
    std::vector<std::u16string> parts;
    if (!splitPath(path, &parts)) return false;
    Key* parent = &root;
    // Stops one part short, because the key has to be erased from its parent's map and order list.
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        auto it = parent->children.find(fold(parts[i]));
        if (it == parent->children.end()) return false;
        parent = it->second.get();
    }
    std::u16string last = fold(parts.back());
    auto it = parent->children.find(last);
    if (it == parent->children.end()) return false;
    if (!tree && !it->second->children.empty()) return false;
    // The map owns the key, so this frees everything below it as well.
    parent->children.erase(it);
    eraseFromOrder(&parent->childOrder, last);
    return true;
}

// Makes every missing key along the path. On failure nothing has been added, as the whole path is
// checked before the walk.
Key* createLocked(const std::u16string& path, bool* created) {
    if (created) *created = false;
    std::vector<std::u16string> parts;
    if (!splitPath(path, &parts)) return nullptr;
    Key* k = &root;
    for (const auto& p : parts) {
        std::u16string f = fold(p);
        auto it = k->children.find(f);
        if (it == k->children.end()) {
            auto child = std::make_unique<Key>();
            child->name = p;
            // Taken before the pointer moves into the map; the key itself stays at the same
            // address.
            Key* raw = child.get();
            k->children.emplace(f, std::move(child));
            k->childOrder.push_back(f);
            k = raw;
            // Ends up describing the last part. With A present, creating "A\B\C" sets it to false,
            // true, true; opening "A" again leaves it false.
            if (created) *created = true;
        } else {
            k = it->second.get();
            if (created) *created = false;
        }
    }
    return k;
}

}  // namespace

bool keyExists(const std::u16string& path) {
    std::lock_guard<std::mutex> g(storeLock);
    readyLocked();
    return find(path) != nullptr;
}

bool createKey(const std::u16string& path, bool* created) {
    std::lock_guard<std::mutex> g(storeLock);
    readyLocked();
    bool isNew = false;
    if (!createLocked(path, &isNew)) {
        if (created) *created = false;
        return false;
    }
    if (created) *created = isNew;
    // Opening an existing key changes nothing, so the file is not rewritten.
    if (isNew) saveLocked();
    return true;
}

// Refuses a key that still has children, but values do not stand in the way.
bool deleteKey(const std::u16string& path) {
    std::lock_guard<std::mutex> g(storeLock);
    readyLocked();
    bool ok = removeKey(path, false);
    if (ok) saveLocked();
    return ok;
}

bool deleteTree(const std::u16string& path) {
    std::lock_guard<std::mutex> g(storeLock);
    readyLocked();
    bool ok = removeKey(path, true);
    if (ok) saveLocked();
    return ok;
}

bool setValue(const std::u16string& path, const std::u16string& name, const Value& value) {
    std::lock_guard<std::mutex> g(storeLock);
    readyLocked();
    Key* k = find(path);
    if (!k) return false;
    std::u16string f = fold(name);
    auto it = k->values.find(f);
    if (it == k->values.end()) {
        k->values.emplace(f, std::make_pair(name, value));
        k->valueOrder.push_back(f);
    } else {
        // Only the data is replaced: the value keeps its place in the order and the spelling it
        // was created with.
        it->second.second = value;
    }
    // The result tells whether the key was found; a failed write to disk is not reported.
    saveLocked();
    return true;
}

bool getValue(const std::u16string& path, const std::u16string& name, Value* out) {
    std::lock_guard<std::mutex> g(storeLock);
    readyLocked();
    Key* k = find(path);
    if (!k) return false;
    auto it = k->values.find(fold(name));
    if (it == k->values.end()) return false;
    // A null output turns the call into a test for presence.
    if (out) *out = it->second.second;
    return true;
}

bool deleteValue(const std::u16string& path, const std::u16string& name) {
    std::lock_guard<std::mutex> g(storeLock);
    readyLocked();
    Key* k = find(path);
    if (!k) return false;
    std::u16string f = fold(name);
    if (!k->values.erase(f)) return false;
    eraseFromOrder(&k->valueOrder, f);
    saveLocked();
    return true;
}

// A missing key gives an empty list, the same as a key without children.
std::vector<std::u16string> subkeyNames(const std::u16string& path) {
    std::lock_guard<std::mutex> g(storeLock);
    readyLocked();
    std::vector<std::u16string> names;
    if (Key* k = find(path))
        for (const auto& f : k->childOrder) names.push_back(k->children.at(f)->name);
    return names;
}

std::vector<std::u16string> valueNames(const std::u16string& path) {
    std::lock_guard<std::mutex> g(storeLock);
    readyLocked();
    std::vector<std::u16string> names;
    if (Key* k = find(path))
        for (const auto& f : k->valueOrder) names.push_back(k->values.at(f).first);
    return names;
}

// Empties the file too when one is set. Loading first makes sure that an old file is not read back
// in after the reset.
void reset() {
    std::lock_guard<std::mutex> g(storeLock);
    readyLocked();
    root.children.clear();
    root.childOrder.clear();
    saveLocked();
}

}  // namespace win32reg

void win32SimRegistryUseFile(const char* hostPath) {
    using namespace win32reg;
    std::lock_guard<std::mutex> g(storeLock);
    // Marks the store as loaded, so the default file is not picked up afterwards.
    storeReady = true;
    storeFile = hostPath ? hostPath : "";
    // Without a path the keys in memory stay as they are and are simply no longer saved.
    if (storeFile.empty()) return;
    // The tree is replaced, not merged. A file that does not exist yet gives an empty store and is
    // written at the first change.
    root.children.clear();
    root.childOrder.clear();
    loadLocked();
}
