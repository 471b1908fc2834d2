// The application object, its start and end, message boxes and the command line.
#include "afx_state.h"

#include <string.h>

IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)
IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

namespace {

LPTSTR duplicate(LPCTSTR text) {
    if (!text) return nullptr;
    const size_t n = AfxStringView(text).size();
    LPTSTR copy = new TCHAR[n + 1];
    std::copy(text, text + n + 1, copy);
    return copy;
}

void release(LPCTSTR& text) {
    delete[] text;
    text = nullptr;
}

}  // namespace

void AfxAppAccess::start(CWinApp* app) { app->SetCurrentHandles(); }
void AfxAppAccess::forgetNames(CWinApp* app) {
    release(app->m_pszAppName);
    release(app->m_pszExeName);
    release(app->m_pszProfileName);
    release(app->m_pszRegistryKey);
}

AfxString afxExeName() {
    WCHAR path[MAX_PATH + 1] = {};
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    AfxString name(path, n < MAX_PATH ? n : MAX_PATH);
    const size_t slash = name.find_last_of(TEXT("\\/"));
    if (slash != AfxString::npos) name.erase(0, slash + 1);
    const size_t dot = name.rfind(TEXT('.'));
    if (dot != AfxString::npos && dot > 0) name.erase(dot);
    return name;
}

// ---- Threads --------------------------------------------------------------------------
BOOL CWinThread::InitInstance() { return FALSE; }
int CWinThread::ExitInstance() { return static_cast<int>(m_msgCur.wParam); }

int CWinThread::Run() {
    for (LONG idle = 0;;) {
        MSG msg;
        if (!PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE) && OnIdle(idle++)) continue;
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == -1) break;  // the queue is gone: nothing more will come
        m_msgCur = msg;
        if (!got) break;
        idle = 0;
        if (!PreTranslateMessage(&msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        afxFreeTemporaries();
    }
    return ExitInstance();
}

BOOL CWinThread::PreTranslateMessage(MSG* pMsg) {
    if (!pMsg) return FALSE;
    for (HWND h = pMsg->hwnd; h; h = ::GetParent(h))
        if (CWnd* w = CWnd::FromHandlePermanent(h); w && w->PreTranslateMessage(pMsg)) return TRUE;
    return FALSE;
}

BOOL CWinThread::OnIdle(LONG) {
    afxFreeTemporaries();
    return FALSE;
}

// ---- The application ------------------------------------------------------------------
CWinApp::CWinApp(LPCTSTR lpszAppName) : m_pszGivenName(duplicate(lpszAppName)) {
    afxModuleState().app = this;
}

CWinApp::~CWinApp() {
    AfxAppAccess::forgetNames(this);
    delete[] m_pszGivenName;
    if (afxModuleState().app == this) afxModuleState().app = nullptr;
}

void CWinApp::SetCurrentHandles() {
    m_hInstance = AfxGetInstanceHandle();
    const AfxString exe = afxExeName();
    release(m_pszExeName);
    m_pszExeName = duplicate(exe.c_str());
    if (!m_pszAppName) {
        // The title string when the program has one (an empty one counts as none).
        CString title;
        if (m_pszGivenName)
            m_pszAppName = duplicate(m_pszGivenName);
        else if (title.LoadString(AFX_IDS_APP_TITLE))
            m_pszAppName = duplicate(title);
        else
            m_pszAppName = duplicate(exe.c_str());
    }
    if (!m_pszProfileName) m_pszProfileName = duplicate((exe + TEXT(".INI")).c_str());
}

BOOL CWinApp::InitInstance() { return TRUE; }
BOOL CWinApp::InitApplication() { return TRUE; }
int CWinApp::ExitInstance() { return CWinThread::ExitInstance(); }

int CWinApp::Run() {
    // Without a main window nothing would ever end the loop.
    if (!m_pMainWnd) PostQuitMessage(0);
    return CWinThread::Run();
}

HICON CWinApp::LoadIcon(UINT nIDResource) const {
    return ::LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(nIDResource));
}

HICON CWinApp::LoadIcon(LPCTSTR lpszResourceName) const {
    return ::LoadIconW(AfxGetResourceHandle(), lpszResourceName);
}
HICON CWinApp::LoadStandardIcon(LPCTSTR lpszIconName) const {
    return ::LoadIconW(nullptr, lpszIconName);
}

void CWinApp::SetRegistryKey(LPCTSTR lpszRegistryKey) {
    release(m_pszRegistryKey);
    m_pszRegistryKey = duplicate(lpszRegistryKey);
    release(m_pszProfileName);
    m_pszProfileName = duplicate(m_pszAppName);
}

int CWinApp::DoMessageBox(LPCTSTR lpszPrompt, UINT nType, UINT) {
    HWND owner =
        m_pMainWnd && ::IsWindow(m_pMainWnd->m_hWnd) ? m_pMainWnd->m_hWnd : ::GetActiveWindow();
    // The library adds the icon that fits the buttons when the caller names none.
    if ((nType & 0xF0) == 0) {
        switch (nType & 0xF) {
        case MB_OK:
        case MB_OKCANCEL: nType |= MB_ICONEXCLAMATION; break;
        case MB_YESNO:
        case MB_YESNOCANCEL: nType |= MB_ICONQUESTION; break;
        default: break;
        }
    }
    return ::MessageBoxW(owner, lpszPrompt, m_pszAppName, nType);
}

// ---- Globals --------------------------------------------------------------------------
CWinApp* AFXAPI AfxGetApp() { return afxModuleState().app; }
CWinThread* AFXAPI AfxGetThread() { return afxModuleState().app; }
CWnd* AFXAPI AfxGetMainWnd() { return AfxGetApp() ? AfxGetApp()->m_pMainWnd : nullptr; }
LPCTSTR AFXAPI AfxGetAppName() { return AfxGetApp() ? AfxGetApp()->m_pszAppName : nullptr; }
void AFXAPI AfxEnableControlContainer() {}

HINSTANCE AFXAPI AfxGetInstanceHandle() {
    AfxModuleState& m = afxModuleState();
    return m.instance ? m.instance : GetModuleHandleW(nullptr);
}

HINSTANCE AFXAPI AfxGetResourceHandle() {
    AfxModuleState& m = afxModuleState();
    return m.resources ? m.resources : AfxGetInstanceHandle();
}

void AFXAPI AfxSetResourceHandle(HINSTANCE instance) { afxModuleState().resources = instance; }

int AFXAPI AfxMessageBox(LPCTSTR lpszText, UINT nType, UINT nIDHelp) {
    if (CWinApp* app = AfxGetApp()) return app->DoMessageBox(lpszText, nType, nIDHelp);
    const AfxString caption = afxExeName();
    return ::MessageBoxW(::GetActiveWindow(), lpszText, caption.c_str(), nType);
}

int AFXAPI AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp) {
    CString prompt;
    prompt.LoadString(nIDPrompt);
    return AfxMessageBox(prompt, nType, nIDHelp == static_cast<UINT>(-1) ? nIDPrompt : nIDHelp);
}

BOOL AFXAPI AfxWinInit(HINSTANCE hInstance, HINSTANCE, LPTSTR lpCmdLine, int nCmdShow) {
    AfxModuleState& m = afxModuleState();
    m.instance = hInstance ? hInstance : GetModuleHandleW(nullptr);
    m.resources = m.instance;
    if (CWinApp* app = m.app) {
        app->m_lpCmdLine = lpCmdLine;
        app->m_nCmdShow = nCmdShow;
        AfxAppAccess::start(app);
    }
    return TRUE;
}

void AFXAPI AfxWinTerm() {
    afxFreeTemporaries();
    afxDropDeadWindows();
}

int AFXAPI AfxWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPTSTR lpCmdLine,
                      int nCmdShow) {
    int code = -1;
    CWinApp* app = AfxGetApp();
    if (app && AfxWinInit(hInstance, hPrevInstance, lpCmdLine, nCmdShow) &&
        app->InitApplication()) {
        if (!app->InitInstance()) {
            if (app->m_pMainWnd) app->m_pMainWnd->DestroyWindow();
            code = app->ExitInstance();
        } else {
            code = app->Run();
        }
    }
    AfxWinTerm();
    return code;
}
