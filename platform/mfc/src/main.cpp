// The framework's entry point for programs: the host arguments (UTF-8) become the
// process's command line, then AfxWinMain runs the application object.
#include "afx_state.h"

namespace {

// The command line after the program's name, quoted as the platform's parser reads it.
AfxString tailOf(const std::vector<AfxString>& args) {
    AfxString tail;
    for (size_t i = 1; i < args.size(); ++i) {
        if (i > 1) tail += TEXT(' ');
        const AfxString& a = args[i];
        if (!a.empty() && a.find_first_of(TEXT(" \t\"")) == AfxString::npos) {
            tail += a;
            continue;
        }
        // Backslashes stand for themselves unless a quote follows: then they are doubled,
        // and so are those before the closing quote.
        tail += TEXT('"');
        size_t slashes = 0;
        for (TCHAR c : a) {
            if (c == TEXT('"')) tail.append(slashes + 1, TEXT('\\'));
            slashes = c == TEXT('\\') ? slashes + 1 : 0;
            tail += c;
        }
        tail.append(slashes, TEXT('\\'));
        tail += TEXT('"');
    }
    return tail;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<AfxString> args;
    for (int i = 0; i < argc; ++i) args.emplace_back(static_cast<LPCTSTR>(CString(argv[i])));
    afxModuleState().arguments = args;
    static AfxString tail;
    tail = tailOf(args);
    return AfxWinMain(GetModuleHandleW(nullptr), nullptr, tail.data(), SW_SHOWDEFAULT);
}
