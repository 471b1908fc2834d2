#include "win32_registry_store.h"

#include <map>
#include <memory>
#include <mutex>

namespace win32reg {
namespace {

std::u16string fold(const std::u16string& s) {
    std::u16string out = s;
    for (char16_t& c : out)
        if (c >= u'A' && c <= u'Z') c = (char16_t)(c - u'A' + u'a');
    return out;
}

struct Key {
    std::u16string name;
    std::map<std::u16string, std::unique_ptr<Key>> children;  // by folded name
    std::vector<std::u16string> childOrder;                    // folded, creation order
    std::map<std::u16string, std::pair<std::u16string, Value>> values;
    std::vector<std::u16string> valueOrder;
};

std::mutex storeLock;
Key root;

// Splits at '\'; empty parts (a doubled or trailing separator) make it malformed.
bool splitPath(const std::u16string& path, std::vector<std::u16string>* parts) {
    parts->clear();
    if (path.empty()) return false;
    size_t start = 0;
    for (;;) {
        size_t end = path.find(u'\\', start);
        std::u16string part = path.substr(start, end == std::u16string::npos ? end : end - start);
        if (part.empty()) return false;
        parts->push_back(part);
        if (end == std::u16string::npos) return true;
        start = end + 1;
    }
}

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

bool removeKey(const std::u16string& path, bool tree) {
    std::vector<std::u16string> parts;
    if (!splitPath(path, &parts)) return false;
    Key* parent = &root;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        auto it = parent->children.find(fold(parts[i]));
        if (it == parent->children.end()) return false;
        parent = it->second.get();
    }
    std::u16string last = fold(parts.back());
    auto it = parent->children.find(last);
    if (it == parent->children.end()) return false;
    if (!tree && !it->second->children.empty()) return false;
    parent->children.erase(it);
    eraseFromOrder(&parent->childOrder, last);
    return true;
}

}  // namespace

bool keyExists(const std::u16string& path) {
    std::lock_guard<std::mutex> g(storeLock);
    return find(path) != nullptr;
}

bool createKey(const std::u16string& path, bool* created) {
    std::lock_guard<std::mutex> g(storeLock);
    if (created) *created = false;
    std::vector<std::u16string> parts;
    if (!splitPath(path, &parts)) return false;
    Key* k = &root;
    for (const auto& p : parts) {
        std::u16string f = fold(p);
        auto it = k->children.find(f);
        if (it == k->children.end()) {
            auto child = std::make_unique<Key>();
            child->name = p;
            Key* raw = child.get();
            k->children.emplace(f, std::move(child));
            k->childOrder.push_back(f);
            k = raw;
            if (created) *created = true;
        } else {
            k = it->second.get();
            if (created) *created = false;
        }
    }
    return true;
}

bool deleteKey(const std::u16string& path) {
    std::lock_guard<std::mutex> g(storeLock);
    return removeKey(path, false);
}

bool deleteTree(const std::u16string& path) {
    std::lock_guard<std::mutex> g(storeLock);
    return removeKey(path, true);
}

bool setValue(const std::u16string& path, const std::u16string& name, const Value& value) {
    std::lock_guard<std::mutex> g(storeLock);
    Key* k = find(path);
    if (!k) return false;
    std::u16string f = fold(name);
    auto it = k->values.find(f);
    if (it == k->values.end()) {
        k->values.emplace(f, std::make_pair(name, value));
        k->valueOrder.push_back(f);
    } else {
        it->second.second = value;
    }
    return true;
}

bool getValue(const std::u16string& path, const std::u16string& name, Value* out) {
    std::lock_guard<std::mutex> g(storeLock);
    Key* k = find(path);
    if (!k) return false;
    auto it = k->values.find(fold(name));
    if (it == k->values.end()) return false;
    if (out) *out = it->second.second;
    return true;
}

bool deleteValue(const std::u16string& path, const std::u16string& name) {
    std::lock_guard<std::mutex> g(storeLock);
    Key* k = find(path);
    if (!k) return false;
    std::u16string f = fold(name);
    if (!k->values.erase(f)) return false;
    eraseFromOrder(&k->valueOrder, f);
    return true;
}

std::vector<std::u16string> subkeyNames(const std::u16string& path) {
    std::lock_guard<std::mutex> g(storeLock);
    std::vector<std::u16string> names;
    if (Key* k = find(path))
        for (const auto& f : k->childOrder) names.push_back(k->children.at(f)->name);
    return names;
}

std::vector<std::u16string> valueNames(const std::u16string& path) {
    std::lock_guard<std::mutex> g(storeLock);
    std::vector<std::u16string> names;
    if (Key* k = find(path))
        for (const auto& f : k->valueOrder) names.push_back(k->values.at(f).first);
    return names;
}

void reset() {
    std::lock_guard<std::mutex> g(storeLock);
    root.children.clear();
    root.childOrder.clear();
}

}  // namespace win32reg
