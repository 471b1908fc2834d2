// The framework's entry point for programs: the host arguments (UTF-8) become the
// process's command line, then AfxWinMain runs the application object.
#include "afx_state.h"

namespace {

// The command line after the program's name, quoted as the platform's parser reads it.
std::u16string tailOf(const std::vector<std::u16string>& args) {
    std::u16string tail;
    for (size_t i = 1; i < args.size(); ++i) {
        if (i > 1) tail += u' ';
        const std::u16string& a = args[i];
        if (!a.empty() && a.find_first_of(u" \t\"") == std::u16string::npos) {
            tail += a;
            continue;
        }
        // Backslashes stand for themselves unless a quote follows: then they are doubled,
        // and so are those before the closing quote.
        tail += u'"';
        size_t slashes = 0;
        for (char16_t c : a) {
            if (c == u'"') tail.append(slashes + 1, u'\\');
            slashes = c == u'\\' ? slashes + 1 : 0;
            tail += c;
        }
        tail.append(slashes, u'\\');
        tail += u'"';
    }
    return tail;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::u16string> args;
    for (int i = 0; i < argc; ++i) args.emplace_back(static_cast<LPCTSTR>(CString(argv[i])));
    afxModuleState().arguments = args;
    static std::u16string tail;
    tail = tailOf(args);
    return AfxWinMain(GetModuleHandleW(nullptr), nullptr, tail.data(), SW_SHOWDEFAULT);
}
