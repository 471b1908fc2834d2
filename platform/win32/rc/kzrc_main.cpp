// kzrc: the build's resource compiler. Reads a .rc script and writes the C++ source of its
// tables, and optionally a dependency file listing the headers and icons it read.
//   kzrc [-D NAME[=value]]... [-I dir]... -o out.cpp [--depfile out.d] script.rc
#include "emit.h"
#include "model.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

int usage() {
    fprintf(
        stderr,
        "usage: kzrc [-D NAME[=value]]... [-I dir]... -o out.cpp [--depfile out.d] script.rc\n");
    return 2;
}

// Leaves an unchanged file alone, so that the build need not compile it again.
bool writeFile(const std::string& path, const std::string& text) {
    {
        std::ifstream old(path, std::ios::binary);
        std::string before((std::istreambuf_iterator<char>(old)), std::istreambuf_iterator<char>());
        if (old && before == text) return true;
    }
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << text;
    f.close();
    return !f.fail();
}

}  // namespace

int main(int argc, char** argv) {
    RcOptions options;
    std::string output, depfile, script;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&](const char* flag, std::string* out) {
            const size_t n = strlen(flag);
            if (a.size() > n && a.compare(0, n, flag) == 0 && flag[1] != '-') {
                *out = a.substr(n);
                return true;
            }
            if (a == flag && i + 1 < argc) {
                *out = argv[++i];
                return true;
            }
            return false;
        };
        std::string v;
        if (value("-D", &v)) {
            options.defines.push_back(v);
        } else if (value("-I", &v)) {
            options.includeDirs.push_back(v);
        } else if (value("-o", &v)) {
            output = v;
        } else if (value("--depfile", &v)) {
            depfile = v;
        } else if (!a.empty() && a[0] != '-' && script.empty()) {
            script = a;
        } else {
            return usage();
        }
    }
    if (output.empty() || script.empty()) return usage();
    RcScript compiled;
    try {
        compiled = rcCompile(script, options);
    } catch (const RcError& e) {
        fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    const size_t slash = script.find_last_of('/');
    if (!writeFile(
            output,
            rcEmitCpp(compiled, slash == std::string::npos ? script : script.substr(slash + 1)))) {
        fprintf(stderr, "kzrc: cannot write %s\n", output.c_str());
        return 1;
    }
    std::vector<std::string> deps = {script};
    deps.insert(deps.end(), compiled.dependencies.begin(), compiled.dependencies.end());
    if (!depfile.empty() && !writeFile(depfile, rcDepFile(output, deps))) {
        fprintf(stderr, "kzrc: cannot write %s\n", depfile.c_str());
        return 1;
    }
    return 0;
}
