/*
 * Runs the settings panel as a single-instance MFC dialog program. InitInstance checks the command
 * line in builds that use it, then looks for a named mutex. If the mutex exists, the running
 * copy's window is found by its title and raised, and this copy ends. Otherwise the dialog runs
 * modally, and InitInstance returns FALSE so that MFC skips its message loop and goes on to
 * ExitInstance.
 */
#include "panel_app.h"

#include "panel_build.h"
#include "panel_device.h"
#include "panel_dlg.h"
#include "resource.h"

#include <commctrl.h>
#include <tchar.h>

CDrvPropApp theApp;

// Argument 0 lives in the base class's file name and later ones in more_ under their own index, so
// more_[0] stays unused.
void CCmdArg::Keep(const CString& text) {
    if (kept_ >= kMaxArgs) return;
    if (kept_ == 0)
        m_strFileName = text;
    else if (kept_ < kMaxArgs - 1)
        more_[kept_] = text;
    ++kept_;
}

void CCmdArg::ParseParam(const TCHAR* param, BOOL flag, BOOL last) {
    if (flag) {
        CCommandLineInfo::ParseParam(param, flag, last);
        return;
    }
    // Plain arguments bypass the base class, which would treat the first one as a document to
    // open.
    Keep(CString(param));
}

void CCmdArg::ParseParam(const char* param, BOOL flag, BOOL last) {
    if (flag) {
        CCommandLineInfo::ParseParam(param, flag, last);
        return;
    }
    Keep(CString(param));
}

CString CCmdArg::Arg(int i) const {
    if (i < 0 || i >= kMaxArgs) return CString();
    return i == 0 ? m_strFileName : more_[i];
}

int CCmdArg::Count() const {
    // Counting ends at the first empty argument, so DrvConfig followed by "" counts as 1.
    for (int i = 0; i < kMaxArgs; ++i)
        if (Arg(i).IsEmpty()) return i;
    return kMaxArgs;
}

CString panelTitle() {
    CString title;
    if (!title.LoadString(IDS_STR_TITLE)) return title;
    title.Replace(TEXT("__MODEL__"), KXDP_MODEL_NAME);
    return title;
}

CString panelMutexName() {
#ifdef KXDP_BUILD_1127
    CString name;
    name.Format(TEXT("velmoraco.%s"),
                AfxGetApp()->m_pszAppName ? AfxGetApp()->m_pszAppName : TEXT(""));
    return name;
#else
    // The program's own path, so copies in different folders do not see each other.
    TCHAR path[MAX_PATH + 1] = {};
    // The zeroed buffer is one longer than the size passed, so a path that is cut short still ends
    // in a null.
    GetModuleFileName(nullptr, path, MAX_PATH);
    CString name(path);
    name.MakeUpper();
    // Backslashes are reserved in mutex names for namespace prefixes. C:\A\p.exe becomes C:AP.EXE.
    name.Replace(TEXT("\\"), TEXT(""));
    return name;
#endif
}

namespace {

struct RaiseSearch {
    const CString* title;
    bool raised;
};

BOOL CALLBACK raiseIfPanel(HWND hwnd, LPARAM param) {
    RaiseSearch* search = reinterpret_cast<RaiseSearch*>(param);
    TCHAR text[516] = {};
    GetWindowText(hwnd, text, 516);
    const CString& title = *search->title;
    // Compares only the title's length, so a window with further text after it matches too.
    if (_tcsncmp(text, title, title.GetLength()) != 0) return TRUE;
    ShowWindow(hwnd, SW_SHOW);
    BringWindowToTop(hwnd);
    SetForegroundWindow(hwnd);
    search->raised = true;
    return FALSE;
}

// The running panel's window comes to the front; nothing when it has none yet.
void raiseRunningPanel() {
    const CString title = panelTitle();
    // An empty title would match the first window listed, since comparing zero characters always
    // succeeds.
    if (title.IsEmpty()) return;
    RaiseSearch search = {&title, false};
    EnumWindows(raiseIfPanel, reinterpret_cast<LPARAM>(&search));
}

}  // namespace

BOOL CDrvPropApp::InitInstance() {
    INITCOMMONCONTROLSEX controls = {};
    controls.dwSize = sizeof(controls);
    controls.dwICC = ICC_WIN95_CLASSES;
    InitCommonControlsEx(&controls);

#if KXDP_PARSES_COMMAND_LINE
    CCmdArg args;
    ParseCommandLine(args);
    // Exactly two arguments are required, and the first must match in case too; otherwise the
    // program ends without a window.
    if (args.Count() != 2 || args.Arg(0).Compare(TEXT("DrvConfig")) != 0) return FALSE;
        // Argument 1 is the unit number callers pass; it has no effect, as every unit is set at once.
#endif

    const CString mutexName = panelMutexName();
    HANDLE running = OpenMutex(MUTEX_ALL_ACCESS, FALSE, mutexName);
    if (running) {
        CloseHandle(running);
        raiseRunningPanel();
        return FALSE;
    }
    // Without the mutex only the single-instance guard is lost; the panel still runs.
    m_hMutex = CreateMutex(nullptr, FALSE, mutexName);

    CDrvPropDlg* dialog = new CDrvPropDlg(nullptr);
    panelFillSlots(dialog->m_slots);
    m_pMainWnd = dialog;
    dialog->DoModal();
    // Cleared before the delete, so that MFC does not reach a destroyed dialog while shutting
    // down.
    m_pMainWnd = nullptr;
    if (m_hMutex) ReleaseMutex(m_hMutex);
    delete dialog;
    return FALSE;
}

int CDrvPropApp::ExitInstance() {
    // Closing the last handle removes the mutex name, which lets the next start go ahead.
    if (m_hMutex) CloseHandle(m_hMutex);
    m_hMutex = nullptr;
    return CWinApp::ExitInstance();
}
