// A program on the framework's entry point: its command line, read back by the platform's
// rules for quotes and backslashes, gives the arguments main() was passed. Ends with 0
// when it does.
#include <afxwin.h>

#include <mfc_sim.h>

#include <stdio.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

// 2n backslashes and a quote are n backslashes and a quote that opens or closes;
// 2n+1 of them are n backslashes and a literal quote; others stand for themselves.
std::vector<std::u16string> split(std::u16string_view s) {
  std::vector<std::u16string> out;
  size_t i = 0;
  for (;;) {
    while (i < s.size() && (s[i] == u' ' || s[i] == u'\t')) ++i;
    if (i >= s.size()) return out;
    std::u16string arg;
    for (bool quoted = false; i < s.size() && (quoted || (s[i] != u' ' && s[i] != u'\t'));) {
      if (s[i] == u'\\') {
        size_t n = 0;
        for (; i < s.size() && s[i] == u'\\'; ++i) ++n;
        const bool quote = i < s.size() && s[i] == u'"';
        arg.append(quote ? n / 2 : n, u'\\');
        if (quote && n % 2) arg += s[i++];
      } else if (s[i] == u'"') {
        quoted = !quoted;
        ++i;
      } else {
        arg += s[i++];
      }
    }
    out.push_back(arg);
  }
}

class CQuoteApp : public CWinApp {
 public:
  int result = 1;
  BOOL InitInstance() override {
    std::vector<std::u16string> given = mfcSimCommandLine();
    given.erase(given.begin());
    const bool ok = given.size() == 4 && split(m_lpCmdLine) == given;
    if (!ok) fprintf(stderr, "the command line does not read back as the arguments\n");
    result = ok ? 0 : 3;
    return FALSE;
  }
  int ExitInstance() override { return result; }
};

CQuoteApp theApp;

}  // namespace
