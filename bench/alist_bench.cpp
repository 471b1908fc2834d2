// Saving and loading an action list of 100,000 steps (1,000 groups of 100 steps of two
// values each); the goal is under 100 ms each.
#include "alist_file.h"

#include <benchmark/benchmark.h>

#include <stdio.h>

#include <vector>

namespace {

const int kGroups = 1000;
const int kStepsPerGroup = 100;

// Every group holds one part, and the steps hang under that part, not under the group. Even groups
// get kCatTone1 with id 265 and odd ones kCatCommon with 237, so both categories take an equal
// half of the list. The caller owns the result and must pass it to alistFree.
sAlist* bigList() {
    sAlist* doc = alistNew();
    for (int g = 0; g < kGroups; ++g) {
        const int32_t category = g % 2 ? kCatCommon : kCatTone1;
        const int32_t id = g % 2 ? 237 : 265;
        AlistI* group = alistNewGroup(doc, category, id, nullptr, nullptr);
        AlistI* part = alistNewChild(group, kAlistPart, id, nullptr, nullptr, category, 0, -1);
        // Step s carries the values s and s + 1, so the last step of a part holds 99 and 100.
        for (int s = 0; s < kStepsPerGroup; ++s)
            alistNewChild(part, kAlistStep, id, nullptr, nullptr, category, s, s + 1);
    }
    return doc;
}

std::vector<uint8_t> saved(sAlist* doc) {
    rukFile f = {};
    f.stream = tmpfile();
    alistWriteFile(doc, &f);
    // The write leaves the stream at its end, so ftell gives the length; it must be read before
    // the rewind.
    std::vector<uint8_t> bytes((size_t)ftell(f.stream));
    rewind(f.stream);
    // A short read yields an empty vector, not a partly filled one.
    if (fread(bytes.data(), 1, bytes.size(), f.stream) != bytes.size()) bytes.clear();
    fclose(f.stream);
    return bytes;
}

void BM_SaveActionList(benchmark::State& state) {
    sAlist* doc = bigList();
    FILE* stream = tmpfile();
    for (auto _ : state) {
        // Each pass overwrites the same temporary file, so it does not grow with the iteration
        // count.
        rewind(stream);
        rukFile f = {};
        f.stream = stream;
        benchmark::DoNotOptimize(alistWriteFile(doc, &f));
    }
    fclose(stream);
    alistFree(doc);
}
BENCHMARK(BM_SaveActionList)->Unit(benchmark::kMillisecond);

void BM_LoadActionList(benchmark::State& state) {
    sAlist* doc = bigList();
    std::vector<uint8_t> bytes = saved(doc);
    alistFree(doc);
    for (auto _ : state) {
        // A fresh rukFile per pass starts the read from zeroed state; its data points into bytes,
        // which has to outlive the loop.
        rukFile f = {};
        f.data = bytes.data();
        f.size = (uint32_t)bytes.size();
        sAlist* back = alistReadFile(&f);
        if (!back) {
            state.SkipWithError("the list did not read back");
            break;
        }
        state.PauseTiming();  // freeing is not loading
        alistFree(back);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadActionList)->Unit(benchmark::kMillisecond);

}  // namespace
