// Fuzz target: the registry values the ASIO driver reads when it registers and
// unregisters: the class entry's server file of any type and length, and a class entry
// holding keys of its own. An entry that names another file stays as it was.
#include <windows.h>

#include <win32_registry_store.h>
#include <win32_sim.h>

#include "asio_model.h"
#include "com_base.h"

#include <stddef.h>
#include <stdint.h>

#include <string>

namespace {

std::u16string wide(const char* s) {
    std::u16string w;
    for (; *s; ++s) w += static_cast<char16_t>(*s);
    return w;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        win32SimRegistryUseFile(nullptr);
        return true;
    }();
    (void)ready;
    static const std::u16string kClass = u"HKEY_CLASSES_ROOT\\CLSID\\" + wide(kAsioClassIdText);
    static const std::u16string kServer = kClass + u"\\InprocServer32";
    win32reg::deleteTree(kClass);
    win32reg::deleteTree(u"HKEY_LOCAL_MACHINE\\SOFTWARE\\ASIO");
    if (size < 2) return 0;
    size_t at = 0;
    win32reg::Value server;
    server.type = data[at++] % 12;
    const size_t length = data[at++];
    server.data.assign(data + at, data + at + (length < size - at ? length : size - at));
    at += server.data.size();
    win32reg::createKey(kServer);
    win32reg::setValue(kServer, u"", server);
    // Keys below the class entry, one level deeper each.
    std::u16string key = kClass;
    while (at < size) {
        const size_t n = data[at++] % 16;
        std::u16string name;
        for (size_t i = 0; i < n && at < size; ++i) name += static_cast<char16_t>(data[at++]);
        if (name.empty() || name.find(u'\\') != std::u16string::npos) continue;
        key += u"\\" + name;
        win32reg::createKey(key);
    }
    const bool hadServer = win32reg::keyExists(kServer);
    DllRegisterServer();
    DllUnregisterServer();
    DllRegisterServer();
    // Registered or left alone: a class entry never loses its server file half way.
    win32reg::Value after;
    if (hadServer && win32reg::keyExists(kClass) && !win32reg::getValue(kServer, u"", &after))
        __builtin_trap();
    return 0;
}
