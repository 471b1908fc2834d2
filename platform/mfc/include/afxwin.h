// The class library's window classes: command targets and message maps, windows,
// device contexts, dialogs with data exchange, the standard controls and the
// application object.
#pragma once

#include <afx.h>

class CCmdTarget;
class CWnd;
class CDialog;
class CScrollBar;
class CDataExchange;
class CWinThread;
class CWinApp;
class CCommandLineInfo;

// ---- Message maps ---------------------------------------------------------------------
// Each entry keeps the handler as a generic member pointer with a tag naming its real
// signature. The macros first convert the handler to that exact signature, so a handler
// declared differently fails to compile, and the dispatcher converts it back by the tag.
typedef void (AFX_MSG_CALL CCmdTarget::*AFX_PMSG)(void);

enum AfxSig : UINT_PTR {
    AfxSig_end = 0,
    AfxSigCmd_v,      // void ()              commands and control notifications
    AfxSigCmd_RANGE,  // void (UINT)          ON_COMMAND_RANGE
    AfxSig_vv,        // void ()
    AfxSig_vw,        // void (UINT)
    AfxSig_v_up,      // void (UINT_PTR)      WM_TIMER
    AfxSig_vwwW,      // void (UINT, UINT, CScrollBar*)
    AfxSig_hv,        // HCURSOR ()           WM_QUERYDRAGICON
    AfxSig_vwl,       // void (UINT, LPARAM)  WM_SYSCOMMAND
    AfxSig_vwii,      // void (UINT, int, int) WM_SIZE
    AfxSig_vbw,       // void (BOOL, UINT)    WM_SHOWWINDOW
    AfxSig_lwl,       // LRESULT (WPARAM, LPARAM) ON_MESSAGE
};

struct AFX_MSGMAP_ENTRY {
    UINT nMessage;
    UINT nCode;
    UINT nID;
    UINT nLastID;
    UINT_PTR nSig;
    AFX_PMSG pfn;
};

struct AFX_MSGMAP {
    const AFX_MSGMAP*(PASCAL* pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

struct AFX_CMDHANDLERINFO {
    CCmdTarget* pTarget;
    AFX_PMSG pmf;
};

#define CN_COMMAND 0

#define DECLARE_MESSAGE_MAP()                            \
protected:                                               \
    static const AFX_MSGMAP* PASCAL GetThisMessageMap(); \
    AFX_MACRO_DECLS_BEGIN_                               \
    virtual const AFX_MSGMAP* GetMessageMap() const;     \
    AFX_MACRO_DECLS_END_

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                        \
    const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
    const AFX_MSGMAP* PASCAL theClass::GetThisMessageMap() {                          \
        using ThisClass [[maybe_unused]] = theClass;                                  \
        using TheBaseClass = baseClass;                                               \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {
#define END_MESSAGE_MAP()                                                                         \
    { 0, 0, 0, 0, AfxSig_end, static_cast<AFX_PMSG>(nullptr) }                                    \
    }                                                                                             \
    ;                                                                                             \
    static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]}; \
    return &messageMap;                                                                           \
    }

// A handler of another signature is kept in the generic member pointer as it is, bit for
// bit, and taken back out by the same type (AfxMsgAs_), never called as the generic one.
template <class Member>
inline AFX_PMSG AfxMsgPut_(Member member) {
    static_assert(sizeof(Member) == sizeof(AFX_PMSG), "member pointers differ in size");
    AFX_PMSG out;
    __builtin_memcpy(&out, &member, sizeof out);
    return out;
}
template <class Member>
inline Member AfxMsgAs_(AFX_PMSG pfn) {
    static_assert(sizeof(Member) == sizeof(AFX_PMSG), "member pointers differ in size");
    Member out;
    __builtin_memcpy(&out, &pfn, sizeof out);
    return out;
}

#define AFX_MSGMAP_WND_(sig, memberFxn) AfxMsgPut_<sig>(static_cast<sig>(memberFxn))

#define ON_COMMAND(id, memberFxn) \
    {WM_COMMAND, CN_COMMAND, (WORD)(id), (WORD)(id), AfxSigCmd_v, static_cast<AFX_PMSG>(memberFxn)},
#define ON_COMMAND_RANGE(id, idLast, memberFxn) \
    {WM_COMMAND,      CN_COMMAND,               \
     (WORD)(id),      (WORD)(idLast),           \
     AfxSigCmd_RANGE, AFX_MSGMAP_WND_(void(AFX_MSG_CALL CCmdTarget::*)(UINT), memberFxn)},
#define ON_CONTROL(wNotifyCode, id, memberFxn)    \
    {WM_COMMAND, (WORD)(wNotifyCode), (WORD)(id), \
     (WORD)(id), AfxSigCmd_v,         static_cast<AFX_PMSG>(memberFxn)},
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_BN_DOUBLECLICKED(id, memberFxn) ON_CONTROL(BN_DOUBLECLICKED, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)
#define ON_STN_CLICKED(id, memberFxn) ON_CONTROL(STN_CLICKED, id, memberFxn)

#define ON_MESSAGE(message, memberFxn) \
    {message,    0,                    \
     0,          0,                    \
     AfxSig_lwl, AFX_MSGMAP_WND_(LRESULT(AFX_MSG_CALL CWnd::*)(WPARAM, LPARAM), memberFxn)},

#define ON_WM_PAINT()        \
    {WM_PAINT, 0,         0, \
     0,        AfxSig_vv, AFX_MSGMAP_WND_(void(AFX_MSG_CALL CWnd::*)(void), &ThisClass::OnPaint)},
#define ON_WM_DESTROY() \
    {WM_DESTROY, 0,     \
     0,          0,     \
     AfxSig_vv,  AFX_MSGMAP_WND_(void(AFX_MSG_CALL CWnd::*)(void), &ThisClass::OnDestroy)},
#define ON_WM_CLOSE()        \
    {WM_CLOSE, 0,         0, \
     0,        AfxSig_vv, AFX_MSGMAP_WND_(void(AFX_MSG_CALL CWnd::*)(void), &ThisClass::OnClose)},
#define ON_WM_TIMER() \
    {WM_TIMER,    0,  \
     0,           0,  \
     AfxSig_v_up, AFX_MSGMAP_WND_(void(AFX_MSG_CALL CWnd::*)(UINT_PTR), &ThisClass::OnTimer)},
#define ON_WM_HSCROLL() \
    {WM_HSCROLL,        \
     0,                 \
     0,                 \
     0,                 \
     AfxSig_vwwW,       \
     AFX_MSGMAP_WND_(void(AFX_MSG_CALL CWnd::*)(UINT, UINT, CScrollBar*), &ThisClass::OnHScroll)},
#define ON_WM_VSCROLL() \
    {WM_VSCROLL,        \
     0,                 \
     0,                 \
     0,                 \
     AfxSig_vwwW,       \
     AFX_MSGMAP_WND_(void(AFX_MSG_CALL CWnd::*)(UINT, UINT, CScrollBar*), &ThisClass::OnVScroll)},
#define ON_WM_QUERYDRAGICON() \
    {WM_QUERYDRAGICON,        \
     0,                       \
     0,                       \
     0,                       \
     AfxSig_hv,               \
     AFX_MSGMAP_WND_(HCURSOR(AFX_MSG_CALL CWnd::*)(void), &ThisClass::OnQueryDragIcon)},
#define ON_WM_SYSCOMMAND() \
    {WM_SYSCOMMAND,        \
     0,                    \
     0,                    \
     0,                    \
     AfxSig_vwl,           \
     AFX_MSGMAP_WND_(void(AFX_MSG_CALL CWnd::*)(UINT, LPARAM), &ThisClass::OnSysCommand)},
#define ON_WM_SIZE() \
    {                \
        WM_SIZE,     \
        0,           \
        0,           \
        0,           \
        AfxSig_vwii, \
        AFX_MSGMAP_WND_(void(AFX_MSG_CALL CWnd::*)(UINT, int, int), &ThisClass::OnSize)},
#define ON_WM_SHOWWINDOW() \
    {WM_SHOWWINDOW,        \
     0,                    \
     0,                    \
     0,                    \
     AfxSig_vbw,           \
     AFX_MSGMAP_WND_(void(AFX_MSG_CALL CWnd::*)(BOOL, UINT), &ThisClass::OnShowWindow)},

// ---- Command targets -------------------------------------------------------------------
class CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)

public:
    CCmdTarget() = default;
    // Runs the handler of a command or notification; FALSE when the maps have none.
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);

protected:
    static const AFX_MSGMAP* PASCAL GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;
    // The first entry of the class chain for the message (and for WM_COMMAND the code and id).
    const AFX_MSGMAP_ENTRY* FindMessageEntry(UINT nMessage, UINT nCode, UINT nID) const;
};

// ---- Device contexts ------------------------------------------------------------------
class CDC : public CObject {
    DECLARE_DYNAMIC(CDC)

public:
    HDC m_hDC = nullptr;
    HDC m_hAttribDC = nullptr;

    CDC() = default;
    HDC GetSafeHdc() const { return m_hDC; }
    operator HDC() const { return m_hDC; }
    static CDC* PASCAL FromHandle(HDC hDC);
    BOOL Attach(HDC hDC);
    HDC Detach();
    BOOL DrawIcon(int x, int y, HICON hIcon);
    BOOL DrawIcon(POINT point, HICON hIcon) { return DrawIcon(point.x, point.y, hIcon); }
};

class CPaintDC : public CDC {
    DECLARE_DYNAMIC(CPaintDC)

public:
    explicit CPaintDC(CWnd* pWnd);
    ~CPaintDC() override;
    PAINTSTRUCT m_ps;

protected:
    HWND m_hWnd;
};

class CClientDC : public CDC {
    DECLARE_DYNAMIC(CClientDC)

public:
    explicit CClientDC(CWnd* pWnd);
    ~CClientDC() override;

protected:
    HWND m_hWnd;
};

// ---- Windows --------------------------------------------------------------------------
class CWnd : public CCmdTarget {
    DECLARE_DYNAMIC(CWnd)

public:
    HWND m_hWnd = nullptr;

    static const CWnd wndTop;
    static const CWnd wndBottom;
    static const CWnd wndTopMost;
    static const CWnd wndNoTopMost;

    CWnd() = default;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;
    // A window still attached is destroyed with its object, as the library does.
    ~CWnd() override;

    operator HWND() const { return m_hWnd; }
    HWND GetSafeHwnd() const { return m_hWnd; }
    bool operator==(const CWnd& other) const { return other.m_hWnd == m_hWnd; }
    bool operator!=(const CWnd& other) const { return other.m_hWnd != m_hWnd; }

    // The object attached to the window, else a temporary object (of the control's class for
    // the standard controls) that lives until the current message has been handled.
    static CWnd* PASCAL FromHandle(HWND hWnd);
    static CWnd* PASCAL FromHandlePermanent(HWND hWnd);
    BOOL Attach(HWND hWndNew);
    HWND Detach();
    BOOL SubclassWindow(HWND hWnd) { return Attach(hWnd); }
    BOOL SubclassDlgItem(UINT nID, CWnd* pParent);
    HWND UnsubclassWindow() { return Detach(); }
    virtual BOOL DestroyWindow();

    DWORD GetStyle() const;
    DWORD GetExStyle() const;
    int GetDlgCtrlID() const;
    CWnd* GetParent() const;
    CWnd* GetDlgItem(int nID) const;
    void GetDlgItem(int nID, HWND* phWnd) const;

    void SetWindowText(LPCTSTR lpszString);
    int GetWindowText(LPTSTR lpszStringBuf, int nMaxCount) const;
    void GetWindowText(CString& rString) const;
    int GetWindowTextLength() const;
    void SetDlgItemText(int nID, LPCTSTR lpszString);
    int GetDlgItemText(int nID, LPTSTR lpStr, int nMaxCount) const;
    int GetDlgItemText(int nID, CString& rString) const;
    void SetDlgItemInt(int nID, UINT nValue, BOOL bSigned = TRUE);
    UINT GetDlgItemInt(int nID, BOOL* lpTrans = nullptr, BOOL bSigned = TRUE) const;
    void CheckDlgButton(int nIDButton, UINT nCheck);
    UINT IsDlgButtonChecked(int nIDButton) const;
    void CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton);

    BOOL EnableWindow(BOOL bEnable = TRUE);
    BOOL IsWindowEnabled() const;
    BOOL ShowWindow(int nCmdShow);
    BOOL IsWindowVisible() const;
    BOOL IsIconic() const;
    BOOL IsZoomed() const;
    void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE);
    void MoveWindow(LPCRECT lpRect, BOOL bRepaint = TRUE);
    BOOL SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags);
    void GetWindowRect(LPRECT lpRect) const;
    void GetClientRect(LPRECT lpRect) const;
    void ScreenToClient(LPPOINT lpPoint) const;
    void ScreenToClient(LPRECT lpRect) const;
    void ClientToScreen(LPPOINT lpPoint) const;
    void ClientToScreen(LPRECT lpRect) const;
    void CenterWindow(CWnd* pAlternateOwner = nullptr);
    BOOL BringWindowToTop();
    BOOL SetForegroundWindow();
    CWnd* SetActiveWindow();
    static CWnd* PASCAL GetActiveWindow();
    static CWnd* PASCAL GetForegroundWindow();

    HICON SetIcon(HICON hIcon, BOOL bBigIcon);
    HICON GetIcon(BOOL bBigIcon) const;
    UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer);
    BOOL KillTimer(UINT_PTR nIDEvent);
    CWnd* SetFocus();
    static CWnd* PASCAL GetFocus();
    void Invalidate(BOOL bErase = TRUE);
    void InvalidateRect(LPCRECT lpRect, BOOL bErase = TRUE);
    void UpdateWindow();
    void RedrawWindow() {
        Invalidate(TRUE);
        UpdateWindow();
    }

    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    LRESULT SendDlgItemMessage(int nID, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    // The caption NULL means the application's name.
    int MessageBox(LPCTSTR lpszText, LPCTSTR lpszCaption = nullptr, UINT nType = MB_OK);

    virtual BOOL PreTranslateMessage(MSG* pMsg);
    // Message entry: the maps first (OnWndMsg), then DefWindowProc.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // Default handling of the message being handled now.
    LRESULT Default();

protected:
    afx_msg void OnPaint();
    afx_msg void OnDestroy();
    afx_msg void OnClose();
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg HCURSOR OnQueryDragIcon();
    afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);

    DECLARE_MESSAGE_MAP()

private:
    // The fixed windows (wndTop, ...) name an insert-after position only.
    explicit CWnd(HWND fixed) : m_hWnd(fixed) {}
};

// ---- Data exchange --------------------------------------------------------------------
class CDataExchange {
public:
    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;
    HWND m_hWndLastControl = nullptr;
    BOOL m_bEditLastControl = FALSE;
    int m_idLastControl = 0;

    CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
        : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}
    // The control window of the id; a missing control ends the exchange (not supported).
    HWND PrepareCtrl(int nIDC);
    HWND PrepareEditCtrl(int nIDC);
    // Gives the focus back to the last control when saving and ends the exchange.
    [[noreturn]] void Fail();
};

void AFXAPI DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);
void AFXAPI DDX_Check(CDataExchange* pDX, int nIDC, int& value);
void AFXAPI DDX_Radio(CDataExchange* pDX, int nIDC, int& value);
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, int& value);
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, UINT& value);
void AFXAPI DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal);

// ---- Dialogs --------------------------------------------------------------------------
class CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)

public:
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    explicit CDialog(LPCTSTR lpszTemplateName, CWnd* pParentWnd = nullptr);

    // The dialog of the program's resources, run modally; its EndDialog value, or -1 when
    // the template cannot be found.
    virtual INT_PTR DoModal();
    void EndDialog(int nResult);
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);
    void GotoDlgCtrl(CWnd* pWndCtrl);
    void NextDlgCtrl() const;
    void PrevDlgCtrl() const;
    void SetDefID(UINT nID);
    DWORD GetDefID() const;

    virtual BOOL OnInitDialog();
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    LPCTSTR m_lpszTemplateName = nullptr;
    UINT m_nIDHelp = 0;
    CWnd* m_pParentWnd = nullptr;

protected:
    virtual void DoDataExchange(CDataExchange* pDX);
    virtual void OnOK();
    virtual void OnCancel();

    DECLARE_MESSAGE_MAP()

private:
    friend struct AfxDialogRouting;
    UINT m_nIDTemplate = 0;
};

// ---- Controls -------------------------------------------------------------------------
class CStatic : public CWnd {
    DECLARE_DYNAMIC(CStatic)

public:
    HICON SetIcon(HICON hIcon);
    HICON GetIcon() const;
};

class CButton : public CWnd {
    DECLARE_DYNAMIC(CButton)

public:
    int GetCheck() const;
    void SetCheck(int nCheck);
    UINT GetState() const;
    void SetState(BOOL bHighlight);
    UINT GetButtonStyle() const;
    void SetButtonStyle(UINT nStyle, BOOL bRedraw = TRUE);
};

class CEdit : public CWnd {
    DECLARE_DYNAMIC(CEdit)

public:
    void SetLimitText(UINT nMax);
    UINT GetLimitText() const;
    void LimitText(int nChars = 0) { SetLimitText(static_cast<UINT>(nChars)); }
};

class CScrollBar : public CWnd {
    DECLARE_DYNAMIC(CScrollBar)
};

// ---- Threads and the application ------------------------------------------------------
class CWinThread : public CCmdTarget {
    DECLARE_DYNAMIC(CWinThread)

public:
    CWinThread() = default;
    CWnd* m_pMainWnd = nullptr;
    CWnd* m_pActiveWnd = nullptr;
    BOOL m_bAutoDelete = TRUE;
    DWORD m_nThreadID = 0;
    MSG m_msgCur = {};

    virtual BOOL InitInstance();
    virtual int ExitInstance();
    // The message loop; ends with ExitInstance when WM_QUIT arrives.
    virtual int Run();
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    virtual BOOL OnIdle(LONG lCount);
    virtual CWnd* GetMainWnd() { return m_pMainWnd; }
};

class CWinApp : public CWinThread {
    DECLARE_DYNAMIC(CWinApp)

public:
    // One application object per program; constructing it makes it the current one.
    explicit CWinApp(LPCTSTR lpszAppName = nullptr);
    ~CWinApp() override;

    LPCTSTR m_pszAppName = nullptr;
    LPCTSTR m_pszExeName = nullptr;
    LPCTSTR m_pszRegistryKey = nullptr;
    LPCTSTR m_pszProfileName = nullptr;
    HINSTANCE m_hInstance = nullptr;
    LPTSTR m_lpCmdLine = nullptr;
    int m_nCmdShow = SW_SHOWNORMAL;

    BOOL InitInstance() override;
    virtual BOOL InitApplication();
    int ExitInstance() override;
    int Run() override;

    HICON LoadIcon(UINT nIDResource) const;
    HICON LoadIcon(LPCTSTR lpszResourceName) const;
    HICON LoadStandardIcon(LPCTSTR lpszIconName) const;
    // For each argument after the program's name: a leading '-' or '/' makes it a flag
    // (without that character); the last one is marked.
    void ParseCommandLine(CCommandLineInfo& rCmdInfo);
    void SetRegistryKey(LPCTSTR lpszRegistryKey);
    BOOL Enable3dControls() { return TRUE; }
    BOOL Enable3dControlsStatic() { return TRUE; }
    virtual int DoMessageBox(LPCTSTR lpszPrompt, UINT nType, UINT nIDPrompt);

private:
    friend struct AfxAppAccess;
    void SetCurrentHandles();
    LPTSTR m_pszGivenName = nullptr;
};

class CCommandLineInfo : public CObject {
public:
    enum {
        FileNew,
        FileOpen,
        FilePrint,
        FilePrintTo,
        FileDDE,
        AppRegister,
        AppUnregister,
        FileNothing = -1
    } m_nShellCommand = FileNew;
    BOOL m_bShowSplash = TRUE;
    BOOL m_bRunEmbedded = FALSE;
    BOOL m_bRunAutomated = FALSE;
    BOOL m_bRegisterPerUser = FALSE;
    CString m_strFileName;
    CString m_strPrinterName;
    CString m_strDriverName;
    CString m_strPortName;

    CCommandLineInfo() = default;
    // One argument of the command line (flag character removed when bFlag).
    virtual void ParseParam(const TCHAR* pszParam, BOOL bFlag, BOOL bLast);
    virtual void ParseParam(const char* pszParam, BOOL bFlag, BOOL bLast);

protected:
    void ParseParamFlag(const char* pszParam);
    void ParseParamNotFlag(const TCHAR* pszParam);
    void ParseParamNotFlag(const char* pszParam);
    void ParseLast(BOOL bLast);
};

CWinApp* AFXAPI AfxGetApp();
CWinThread* AFXAPI AfxGetThread();
CWnd* AFXAPI AfxGetMainWnd();
LPCTSTR AFXAPI AfxGetAppName();
void AFXAPI AfxEnableControlContainer();
int AFXAPI AfxMessageBox(LPCTSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
int AFXAPI AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = (UINT)-1);
BOOL AFXAPI AfxWinInit(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPTSTR lpCmdLine,
                       int nCmdShow);
void AFXAPI AfxWinTerm();
// The framework's start: AfxWinInit, InitInstance, then Run or ExitInstance.
int AFXAPI AfxWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPTSTR lpCmdLine, int nCmdShow);
