// Test-only: lets a fuzz target raise libFuzzer's input limit (1 MB unless given), so
// that its mutations can grow as large as the shipped files it is seeded with.
#pragma once

#include <string.h>

#include <vector>

// For LLVMFuzzerInitialize: adds "-max_len=<bytes>" unless the command line sets one.
inline void fuzzDefaultMaxLen(int* argc, char*** argv, const char* flag) {
    static std::vector<char*> args;
    args.assign(*argv, *argv + *argc);
    for (char* a : args)
        if (strncmp(a, "-max_len=", 9) == 0) return;
    args.push_back(const_cast<char*>(flag));
    *argc = (int)args.size();
    args.push_back(nullptr);
    *argv = args.data();
}
