// kextloader: Contents/MacOS/kextloader in its bundle.
#include <limits.h>
#include <stdlib.h>

#include <string>

#include "kext_loader.h"

int main(int argc, char** argv) {
    (void)argc;
    char resolved[PATH_MAX];
    std::string self = realpath(argv[0], resolved) ? resolved : argv[0];
    const size_t slash = self.rfind('/');
    const std::string macos = slash == std::string::npos ? "." : self.substr(0, slash);
    CKextLoader loader(macos + "/..");
    return loader.Launch();
}
