// The framework's entry point for programs: the host arguments (UTF-8) become the
// process's command line, then AfxWinMain runs the application object.
#include "afx_state.h"

#include <string.h>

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
    tail += u'"';
    for (char16_t c : a) {
      if (c == u'"') tail += u'\\';
      tail += c;
    }
    tail += u'"';
  }
  return tail;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::u16string> args;
  for (int i = 0; i < argc; ++i) args.push_back(afxUtf8ToUtf16(argv[i], strlen(argv[i])));
  afxModuleState().arguments = args;
  static std::u16string tail;
  tail = tailOf(args);
  return AfxWinMain(GetModuleHandleW(nullptr), nullptr, tail.data(), SW_SHOWDEFAULT);
}
