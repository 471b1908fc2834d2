// Start-up cost of the built data: reading and resolving the resource pack and
// the "en" string table, and looking strings up.
#include "lang_strings.h"
#include "link_manager.h"
#include "mem.h"
#include "ruk_file.h"
#include "zan_array.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Builds the path by putting Z: in front and turning each slash into a backslash: "/a/b" becomes
// "Z:\a\b\". Characters are widened one at a time, which is right for ASCII paths only.
std::u16string binFolder() {
    std::u16string w = u"Z:";
    for (const char* c = KZ_BIN_DIR; *c; ++c) w += *c == '/' ? u'\\' : (char16_t)*c;
    return w + u"\\";
}

// The head is read again on every turn, so the loop ends only because rukNodeFree takes the node
// off the list it is given.
void closeAll() {
    while (rukFileNodes.head) rukNodeFree((rukNode*)rukFileNodes.head, &rukFileNodes);
}

void BM_LoadPackAndStrings(benchmark::State& state) {
    std::u16string base = binFolder();
    wcscpy(baseFolder, base.c_str());
    CLinkManager manager;
    appLinkManager = &manager;
    for (auto _ : state) {
        // Emptying the node list and clearing packResolved makes every pass start cold; otherwise
        // later passes would not repeat the resolving that the first one paid for.
        rukFileNodes = {nullptr, nullptr};
        packResolved = 0;
        rukNode* pack = rukNodeOpenFile(u"rb", u"resource/pack.bin");
        rukNode* table = rukNodeOpenFile(u"rb", u"language/STRING_TABLE_en.zar");
        if (!pack || !table) {
            state.SkipWithError("the built pack or string table is missing");
            break;
        }
        rukFile* p = rukNodeFile(pack);
        rukFile* t = rukNodeFile(table);
        benchmark::DoNotOptimize(packIsValid(p->data, p->size));
        benchmark::DoNotOptimize(appGetPackEntry(kPackFont));  // the first use resolves
        appStringTable = zanOpenStringTable(t->data, t->size, &appStringCount);
        // This lookup has to come before closeAll, which frees the nodes whose data the table was
        // opened on.
        benchmark::DoNotOptimize(getString(10));
        closeAll();
    }
    // The manager lives on this function's stack, so the global pointer must not outlast it.
    appLinkManager = nullptr;
}
BENCHMARK(BM_LoadPackAndStrings)->Unit(benchmark::kMillisecond);

void BM_GetString(benchmark::State& state) {
    std::u16string base = binFolder();
    wcscpy(baseFolder, base.c_str());
    rukFileNodes = {nullptr, nullptr};
    rukNode* table = rukNodeOpenFile(u"rb", u"language/STRING_TABLE_en.zar");
    if (!table) {
        state.SkipWithError("the built string table is missing");
        return;
    }
    // The table is opened once, outside the timed loop, so only the lookups are measured.
    rukFile* t = rukNodeFile(table);
    appStringTable = zanOpenStringTable(t->data, t->size, &appStringCount);
    int n = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(getString(n));
        // Cycles through the indices 0 to 69, so the figure is not that of one string looked up
        // repeatedly.
        n = (n + 1) % 70;
    }
    closeAll();
}
BENCHMARK(BM_GetString);

}  // namespace
