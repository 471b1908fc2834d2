// A program on the framework's entry point: checks what main() made of the arguments the
// test passes (DrvConfig /p "é x") and ends with 0 when all is as expected.
#include <afxwin.h>

#include <stdio.h>

#include <string>
#include <vector>

namespace {

class CArgs : public CCommandLineInfo {
 public:
  std::vector<std::u16string> seen;
  void ParseParam(const TCHAR* p, BOOL flag, BOOL last) override {
    seen.push_back(std::u16string(flag ? u"flag:" : u"") + p + (last ? u":last" : u""));
    CCommandLineInfo::ParseParam(p, flag, last);
  }
  using CCommandLineInfo::ParseParam;
};

class CProbeApp : public CWinApp {
 public:
  int result = 1;
  BOOL InitInstance() override {
    CArgs args;
    ParseCommandLine(args);
    const std::vector<std::u16string> expected = {u"DrvConfig", u"flag:p", u"\u00e9 x:last"};
    const bool argsOk = args.seen == expected && args.m_nShellCommand == CCommandLineInfo::FilePrint;
    const bool lineOk = std::u16string(m_lpCmdLine) == u"DrvConfig /p \"\u00e9 x\"";
    const bool nameOk = std::u16string(m_pszAppName) == u"mfc_main_probe";
    if (!argsOk) fprintf(stderr, "arguments differ (%zu seen)\n", args.seen.size());
    if (!lineOk) fprintf(stderr, "command line differs\n");
    if (!nameOk) fprintf(stderr, "application name differs\n");
    result = argsOk && lineOk && nameOk ? 0 : 3;
    return FALSE;
  }
  int ExitInstance() override { return result; }
};

CProbeApp theApp;

}  // namespace
