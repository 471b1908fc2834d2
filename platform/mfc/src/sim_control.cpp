// The test control of the class library (mfc_sim.h).
#include "afx_state.h"

#include <mfc_sim.h>

void mfcSimSetCommandLine(const std::vector<AfxString>& arguments) {
    afxModuleState().arguments = arguments;
}

std::vector<AfxString> mfcSimCommandLine() { return afxModuleState().arguments; }

void mfcSimReset() {
    AfxModuleState& m = afxModuleState();
    m.arguments.clear();
    m.instance = m.resources = nullptr;
    AfxThreadState& ts = afxThreadState();
    for (auto& p : ts.permanent) p.second->m_hWnd = nullptr;
    ts.permanent.clear();
    afxFreeTemporaries();
    if (m.app) {
        // As after AfxWinInit with an empty command line, names taken from today's resources.
        static TCHAR emptyLine[1] = {0};
        AfxAppAccess::forgetNames(m.app);
        m.app->m_pMainWnd = nullptr;
        AfxWinInit(nullptr, nullptr, emptyLine, SW_SHOWNORMAL);
    }
}

size_t mfcSimTemporaryCount() { return afxThreadState().temporary.size(); }
size_t mfcSimAttachedCount() { return afxThreadState().permanent.size(); }
