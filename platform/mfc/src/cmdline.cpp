// CCommandLineInfo and CWinApp::ParseCommandLine.
#include "afx_state.h"

#include <string.h>
#include <strings.h>

#include <string>

namespace {

// The flag as narrow text, as the library hands flags on; text that cannot be converted
// matches no flag.
std::string narrowOf(const TCHAR* text) {
    // The null destination makes this call measure only, without the terminator. A character the
    // locale can't express gives size_t(-1), and the empty string returned then equals none of the
    // names in ParseParamFlag.
    const size_t n = wcstombs(nullptr, text, 0);
    if (n == static_cast<size_t>(-1)) return {};
    std::string out(n, '\0');
    // n + 1 leaves room for the terminating null, which lands on the string's own at data()[n].
    wcstombs(out.data(), text, n + 1);
    return out;
}

bool same(const char* a, const char* b) { return strcmp(a, b) == 0; }
bool sameNoCase(const char* a, const char* b) { return strcasecmp(a, b) == 0; }

}  // namespace

void CCommandLineInfo::ParseParam(const TCHAR* pszParam, BOOL bFlag, BOOL bLast) {
    if (!pszParam) pszParam = TEXT("");
    if (bFlag)
        ParseParamFlag(narrowOf(pszParam).c_str());
    else
        ParseParamNotFlag(pszParam);
    // Comes last, so that ParseLast sees what this argument has just set.
    ParseLast(bLast);
}

void CCommandLineInfo::ParseParam(const char* pszParam, BOOL bFlag, BOOL bLast) {
    if (!pszParam) pszParam = "";
    if (bFlag)
        ParseParamFlag(pszParam);
    else
        ParseParamNotFlag(pszParam);
    ParseLast(bLast);
}

void CCommandLineInfo::ParseParamFlag(const char* p) {
    // The short names must match in case, the longer ones needn't: "P" is no print request, while
    // "REGISTER" registers. An unknown flag changes nothing.
    if (same(p, "pt")) {
        m_nShellCommand = FilePrintTo;
    } else if (same(p, "p")) {
        m_nShellCommand = FilePrint;
    } else if (same(p, "dde")) {
        m_nShellCommand = FileDDE;
    } else if (sameNoCase(p, "Register") || sameNoCase(p, "Regserver")) {
        m_nShellCommand = AppRegister;
    } else if (sameNoCase(p, "RegisterPerUser") || sameNoCase(p, "RegserverPerUser")) {
        m_nShellCommand = AppRegister;
        m_bRegisterPerUser = TRUE;
    } else if (sameNoCase(p, "Unregister") || sameNoCase(p, "Unregserver")) {
        m_nShellCommand = AppUnregister;
    } else if (sameNoCase(p, "UnregisterPerUser") || sameNoCase(p, "UnregserverPerUser")) {
        m_nShellCommand = AppUnregister;
        m_bRegisterPerUser = TRUE;
    } else if (sameNoCase(p, "Embedding")) {
        m_bRunEmbedded = TRUE;
        m_bShowSplash = FALSE;
    } else if (sameNoCase(p, "Automation")) {
        m_bRunAutomated = TRUE;
        m_bShowSplash = FALSE;
    }
}

void CCommandLineInfo::ParseParamNotFlag(const TCHAR* pszParam) {
    // Bare arguments fill the first empty field in this order. After /pt, "a.txt P D Q" gives file
    // a.txt, printer P, driver D and port Q; unless FilePrintTo is already set, P, D and Q are
    // dropped.
    if (m_strFileName.IsEmpty())
        m_strFileName = pszParam;
    else if (m_nShellCommand == FilePrintTo && m_strPrinterName.IsEmpty())
        m_strPrinterName = pszParam;
    else if (m_nShellCommand == FilePrintTo && m_strDriverName.IsEmpty())
        m_strDriverName = pszParam;
    else if (m_nShellCommand == FilePrintTo && m_strPortName.IsEmpty())
        m_strPortName = pszParam;
}

void CCommandLineInfo::ParseParamNotFlag(const char* pszParam) {
    const CString wide(pszParam);
    // The cast selects the wide overload, so both forms end in the same rules.
    ParseParamNotFlag(static_cast<LPCTSTR>(wide));
}

void CCommandLineInfo::ParseLast(BOOL bLast) {
    if (!bLast) return;
    // A file name turns FileNew into FileOpen but leaves a chosen command alone: "/p a.txt" stays
    // FilePrint.
    if (m_nShellCommand == FileNew && !m_strFileName.IsEmpty()) m_nShellCommand = FileOpen;
    m_bShowSplash = !m_bRunEmbedded && !m_bRunAutomated;
}

void CWinApp::ParseCommandLine(CCommandLineInfo& rCmdInfo) {
    // A copy: a parser may well start another program's state over.
    const std::vector<AfxString> args = afxModuleState().arguments;
    // Index 0 is the program's own name. With no further argument ParseParam isn't called, so
    // ParseLast doesn't run and rCmdInfo keeps its values.
    for (size_t i = 1; i < args.size(); ++i) {
        const TCHAR* param = args[i].c_str();
        BOOL flag = FALSE;
        // One prefix character is taken off: "--pt" arrives as "-pt" and matches no flag.
        if (param[0] == TEXT('-') || param[0] == TEXT('/')) {
            flag = TRUE;
            ++param;
        }
        rCmdInfo.ParseParam(param, flag, i + 1 == args.size());
    }
}
