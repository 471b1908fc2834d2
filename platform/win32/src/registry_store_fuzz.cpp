// The registry store's file on arbitrary bytes: it loads without harm, every key and value
// it lists can be read, and what it writes back reads back the same.
#include "win32_registry_store.h"
#include "win32_sim.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

namespace {

std::string storeFile() {
    static const std::string file = [] {
        const char* base = getenv("KZ_TEST_TMP");
        std::string dir = std::string(base && base[0] ? base : "/tmp") + "/registry-fuzz-XXXXXX";
        if (!mkdtemp(dir.data())) abort();
        return dir + "/registry";
    }();
    return file;
}

std::string readAll(const std::string& path) {
    std::string out;
    if (FILE* f = fopen(path.c_str(), "rb")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, n);
        fclose(f);
    }
    return out;
}

void walk(const std::u16string& path, int depth) {
    for (const std::u16string& name : win32reg::valueNames(path)) {
        win32reg::Value v;
        if (!win32reg::getValue(path, name, &v)) abort();  // listed but not readable
    }
    for (const std::u16string& name : win32reg::subkeyNames(path)) {
        const std::u16string child = path + u"\\" + name;
        if (!win32reg::keyExists(child)) abort();
        if (depth < 600) walk(child, depth + 1);
    }
}

// Any change rewrites the file in the store's own form.
std::string rewritten(const std::string& file) {
    const std::u16string scratch = u"HKEY_FUZZ_SCRATCH";
    win32reg::createKey(scratch);
    win32reg::deleteTree(scratch);
    return readAll(file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 20) return 0;
    const std::string file = storeFile();
    FILE* f = fopen(file.c_str(), "wb");
    if (!f) return 0;
    fwrite(data, 1, size, f);
    fclose(f);

    win32SimRegistryUseFile(file.c_str());
    for (const char16_t* hive : {u"HKEY_LOCAL_MACHINE", u"HKEY_CURRENT_USER", u"HKEY_CLASSES_ROOT"})
        walk(hive, 1);
    const std::string first = rewritten(file);
    win32SimRegistryUseFile(file.c_str());
    if (rewritten(file) != first) abort();  // the store lost or changed what it wrote
    return 0;
}
