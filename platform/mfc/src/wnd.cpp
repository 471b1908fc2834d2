// CObject's run-time classes, exceptions, message maps, the handle maps and CWnd.
#include "afx_state.h"

#include <afxcmn.h>

// ---- Run-time classes and exceptions ------------------------------------------------------
CRuntimeClass* CObject::GetThisClass() {
    // The descriptor's address is the identity of the class, so there must be just one. Its null
    // base function ends the walk in IsDerivedFrom.
    static CRuntimeClass rc = {"CObject", static_cast<int>(sizeof(CObject)), 0xFFFF, nullptr,
                               nullptr};
    return &rc;
}

CRuntimeClass* CObject::GetRuntimeClass() const { return CObject::GetThisClass(); }

// Starts at the class itself, so a class counts as derived from itself. Descriptors are compared
// by address and not by name.
BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const {
    for (const CRuntimeClass* c = this; c;
         c = c->m_pfnGetBaseClass ? c->m_pfnGetBaseClass() : nullptr)
        if (c == base) return TRUE;
    return FALSE;
}

// Each line gives a class its descriptor and links it to the base named second. IsDerivedFrom
// follows these links, so they must match the real inheritance.
IMPLEMENT_DYNAMIC(CException, CObject)
IMPLEMENT_DYNAMIC(CUserException, CException)
IMPLEMENT_DYNAMIC(CNotSupportedException, CException)
IMPLEMENT_DYNAMIC(CCmdTarget, CObject)
IMPLEMENT_DYNAMIC(CWnd, CCmdTarget)
IMPLEMENT_DYNAMIC(CDC, CObject)
IMPLEMENT_DYNAMIC(CPaintDC, CDC)
IMPLEMENT_DYNAMIC(CClientDC, CDC)

void AFXAPI AfxThrowUserException() { throw new CUserException; }
// The object is thrown by pointer: a handler must catch a pointer type, and the object lives until
// someone frees it.
void AFXAPI AfxThrowNotSupportedException() { throw new CNotSupportedException; }

// ---- State ----------------------------------------------------------------------------
AfxThreadState::~AfxThreadState() {
    // With the handle cleared, ~CWnd returns before it looks into the thread state, which is being
    // destroyed at this moment.
    for (auto& t : temporary) {
        t.second->m_hWnd = nullptr;
        delete t.second;
    }
}

// One state for each thread, so a window attached on one thread is not found by FromHandle on
// another.
AfxThreadState& afxThreadState() {
    static thread_local AfxThreadState state;
    return state;
}

// Allocated once and not deleted, so it can still be used by destructors that run at exit.
AfxModuleState& afxModuleState() {
    static AfxModuleState* state = new AfxModuleState;
    return *state;
}

void afxFreeTemporaries() {
    AfxThreadState& ts = afxThreadState();
    // While a message is being handled, its handler may hold pointers from FromHandle, so the
    // temporaries stay until no frame is left.
    if (!ts.frames.empty()) return;
    // The map is emptied before the objects are deleted, so a lookup during a destructor cannot
    // return one of them.
    auto temporaries = std::move(ts.temporary);
    ts.temporary.clear();
    for (auto& t : temporaries) {
        t.second->m_hWnd = nullptr;  // a temporary never owns its window
        delete t.second;
    }
}

// Unties objects whose windows are gone. The objects themselves live on, as they belong to the
// program and not to the map.
void afxDropDeadWindows() {
    AfxThreadState& ts = afxThreadState();
    for (auto it = ts.permanent.begin(); it != ts.permanent.end();) {
        if (IsWindow(it->first)) {
            ++it;
            continue;
        }
        it->second->m_hWnd = nullptr;
        // erase returns the next entry; the iterator to the erased one may not be advanced.
        it = ts.permanent.erase(it);
    }
}

// ---- Message maps ---------------------------------------------------------------------
const AFX_MSGMAP* PASCAL CCmdTarget::GetThisMessageMap() {
    // Only the end mark, and no base map: each walk through the maps stops here.
    static const AFX_MSGMAP_ENTRY entries[] = {
        {0, 0, 0, 0, AfxSig_end, static_cast<AFX_PMSG>(nullptr)}};
    static const AFX_MSGMAP map = {nullptr, &entries[0]};
    return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

// Begins with the map of the object's real class and moves towards the base, and the first match
// wins. An entry in a derived class therefore hides one for the same message further down.
const AFX_MSGMAP_ENTRY* CCmdTarget::FindMessageEntry(UINT nMessage, UINT nCode, UINT nID) const {
    for (const AFX_MSGMAP* map = GetMessageMap(); map;
         map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e && e->nSig != AfxSig_end; ++e) {
            if (e->nMessage != nMessage) continue;
            // Commands must also match the notification code and lie in the id range: an entry for
            // 100 to 105 takes 103. Other messages match by number alone.
            if (nMessage == WM_COMMAND && (e->nCode != nCode || nID < e->nID || nID > e->nLastID))
                continue;
            return e;
        }
    }
    return nullptr;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void*, AFX_CMDHANDLERINFO* pHandlerInfo) {
    // The code is cut to 16 bits, so a negative one is compared as its unsigned form: -1 as
    // 0xFFFF.
    const AFX_MSGMAP_ENTRY* e = FindMessageEntry(WM_COMMAND, static_cast<WORD>(nCode), nID);
    if (!e) return FALSE;
    // With pHandlerInfo the call only reports who would handle the command; the handler does not
    // run.
    if (pHandlerInfo) {
        pHandlerInfo->pTarget = this;
        pHandlerInfo->pmf = e->pfn;
        return TRUE;
    }
    switch (e->nSig) {
    case AfxSigCmd_v: (this->*e->pfn)(); return TRUE;
    // A handler for a range is told which id was meant; a plain command handler gets no argument.
    case AfxSigCmd_RANGE: (this->*AfxMsgAs_<void (CCmdTarget::*)(UINT)>(e->pfn))(nID); return TRUE;
    // An entry with another signature counts as not handled, because calling it with the wrong
    // parameters would be undefined.
    default: return FALSE;
    }
}

// The base map handles nothing itself; it ends the chain of every window class.
BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

// ---- Handle maps ----------------------------------------------------------------------
namespace {

// The window's class decides the C++ type, so that a caller who casts the result of FromHandle to
// the control's type gets a real object of it. Names are compared without case, as the platform
// does; without a name a plain CWnd serves.
CWnd* newTemporaryFor(HWND hWnd) {
    WCHAR name[64] = {};
    if (GetClassNameW(hWnd, name, 64) > 0) {
        const CString cls(name);
        if (cls.CompareNoCase(TEXT("Button")) == 0) return new CButton;
        if (cls.CompareNoCase(TEXT("Static")) == 0) return new CStatic;
        if (cls.CompareNoCase(TEXT("Edit")) == 0) return new CEdit;
        if (cls.CompareNoCase(TEXT("ScrollBar")) == 0) return new CScrollBar;
        if (cls.CompareNoCase(TRACKBAR_CLASSW) == 0) return new CSliderCtrl;
    }
    return new CWnd;
}

// These four are known by address. Their handles are markers for SetWindowPos and not windows, so
// they must not be attached, detached or destroyed.
bool isFixedWindow(const CWnd* w) {
    return w == &CWnd::wndTop || w == &CWnd::wndBottom || w == &CWnd::wndTopMost ||
           w == &CWnd::wndNoTopMost;
}

}  // namespace

const CWnd CWnd::wndTop(HWND_TOP);
const CWnd CWnd::wndBottom(HWND_BOTTOM);
const CWnd CWnd::wndTopMost(HWND_TOPMOST);
const CWnd CWnd::wndNoTopMost(HWND_NOTOPMOST);

CWnd::~CWnd() {
    if (CWinThread* thread = AfxGetThread(); thread && !isFixedWindow(this)) {
        // A main window that goes away must not be left behind as a dangling pointer.
        if (thread->m_pMainWnd == this) thread->m_pMainWnd = nullptr;
        if (thread->m_pActiveWnd == this) thread->m_pActiveWnd = nullptr;
    }
    // Objects with a cleared handle leave here. The code that frees temporaries relies on it to
    // delete them without touching their windows.
    if (!m_hWnd || isFixedWindow(this)) return;
    AfxThreadState& ts = afxThreadState();
    auto it = ts.permanent.find(m_hWnd);
    // Only the object registered for the handle takes the window down with it; another object with
    // the same handle leaves both the map and the window alone.
    if (it != ts.permanent.end() && it->second == this) {
        // Unregistered before the window is destroyed, so that messages sent meanwhile do not find
        // an object already half gone.
        ts.permanent.erase(it);
        if (IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
    }
    m_hWnd = nullptr;
}

// A pure lookup: it creates nothing and returns null for a window without an attached object.
CWnd* PASCAL CWnd::FromHandlePermanent(HWND hWnd) {
    if (!hWnd) return nullptr;
    AfxThreadState& ts = afxThreadState();
    auto it = ts.permanent.find(hWnd);
    return it == ts.permanent.end() ? nullptr : it->second;
}

// Attached objects come first, then a known temporary, then a new one. A temporary may be deleted
// by the next afxFreeTemporaries, so the pointer should not be stored.
CWnd* PASCAL CWnd::FromHandle(HWND hWnd) {
    if (!hWnd) return nullptr;
    if (CWnd* w = FromHandlePermanent(hWnd)) return w;
    AfxThreadState& ts = afxThreadState();
    auto it = ts.temporary.find(hWnd);
    if (it != ts.temporary.end()) return it->second;
    CWnd* w = newTemporaryFor(hWnd);
    w->m_hWnd = hWnd;
    // The map now owns the object, and later calls for the same handle return it again.
    ts.temporary.emplace(hWnd, w);
    return w;
}

// One object holds one window, so an object that already has a handle is refused. A temporary for
// the same window may remain in its map, but FromHandle looks at the attached objects first.
BOOL CWnd::Attach(HWND hWndNew) {
    if (!hWndNew || m_hWnd || isFixedWindow(this)) return FALSE;
    AfxThreadState& ts = afxThreadState();
    auto it = ts.permanent.find(hWndNew);
    if (it != ts.permanent.end()) {
        // The object of a window that has gone can be replaced; a live one cannot.
        if (IsWindow(hWndNew)) return FALSE;
        // The system can give an old handle value to a new window. The former object must let go
        // of it before this one takes over.
        it->second->m_hWnd = nullptr;
        ts.permanent.erase(it);
    }
    ts.permanent.emplace(hWndNew, this);
    m_hWnd = hWndNew;
    return TRUE;
}

// The window itself lives on, and the caller becomes responsible for it. Afterwards the destructor
// has nothing to destroy.
HWND CWnd::Detach() {
    HWND h = m_hWnd;
    if (!h || isFixedWindow(this)) return nullptr;
    AfxThreadState& ts = afxThreadState();
    auto it = ts.permanent.find(h);
    if (it != ts.permanent.end() && it->second == this) ts.permanent.erase(it);
    m_hWnd = nullptr;
    return h;
}

// Follows the rules of Attach: it fails if the control is missing, already has an object, or this
// object already has a window.
BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent) {
    if (!pParent) return FALSE;
    HWND h = ::GetDlgItem(pParent->m_hWnd, static_cast<int>(nID));
    return h ? Attach(h) : FALSE;
}

BOOL CWnd::DestroyWindow() {
    if (!m_hWnd) return FALSE;
    // The handle is saved because the member may be cleared while the window goes down.
    HWND h = m_hWnd;
    const BOOL done = ::DestroyWindow(h);
    // Objects of the window and of its children are detached with it.
    afxDropDeadWindows();
    // Reached with the handle still set when this object was not in the permanent map, as with a
    // temporary. If the call failed and the window still exists, the handle is kept.
    if (m_hWnd == h && !IsWindow(h)) Detach();
    return done;
}

// ---- Plain window calls ---------------------------------------------------------------
DWORD CWnd::GetStyle() const { return static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_STYLE)); }
DWORD CWnd::GetExStyle() const { return static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_EXSTYLE)); }
int CWnd::GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
// Without a parent the result is null; otherwise it may be a temporary object with the lifetime
// described at FromHandle.
CWnd* CWnd::GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
CWnd* CWnd::GetDlgItem(int nID) const { return FromHandle(::GetDlgItem(m_hWnd, nID)); }
void CWnd::GetDlgItem(int nID, HWND* phWnd) const {
    if (phWnd) *phWnd = ::GetDlgItem(m_hWnd, nID);
}

void CWnd::SetWindowText(LPCTSTR lpszString) { ::SetWindowTextW(m_hWnd, lpszString); }

int CWnd::GetWindowText(LPTSTR lpszStringBuf, int nMaxCount) const {
    return ::GetWindowTextW(m_hWnd, lpszStringBuf, nMaxCount);
}

// The announced length may exceed the real one, so the string is cut to what was copied. For a
// title of 5 characters there is room for 6, with the terminator, and the string ends up at 5.
void afxGetWindowText(HWND hWnd, CString& rString) {
    const int n = ::GetWindowTextLengthW(hWnd);
    if (n <= 0) {
        rString.Empty();
        return;
    }
    const int got = ::GetWindowTextW(hWnd, rString.GetBuffer(n + 1), n + 1);
    rString.ReleaseBuffer(got < 0 ? 0 : got);
}

void CWnd::GetWindowText(CString& rString) const { afxGetWindowText(m_hWnd, rString); }

int CWnd::GetWindowTextLength() const { return ::GetWindowTextLengthW(m_hWnd); }
void CWnd::SetDlgItemText(int nID, LPCTSTR lpszString) {
    ::SetDlgItemTextW(m_hWnd, nID, lpszString);
}

int CWnd::GetDlgItemText(int nID, LPTSTR lpStr, int nMaxCount) const {
    return static_cast<int>(::GetDlgItemTextW(m_hWnd, nID, lpStr, nMaxCount));
}

// A missing control empties the string and returns 0, so old text is not mistaken for the
// control's.
int CWnd::GetDlgItemText(int nID, CString& rString) const {
    HWND h = ::GetDlgItem(m_hWnd, nID);
    if (h)
        afxGetWindowText(h, rString);
    else
        rString.Empty();
    return rString.GetLength();
}

void CWnd::SetDlgItemInt(int nID, UINT nValue, BOOL bSigned) {
    ::SetDlgItemInt(m_hWnd, nID, nValue, bSigned);
}
// lpTrans tells a real 0 from text that is no number; the return value alone cannot.
UINT CWnd::GetDlgItemInt(int nID, BOOL* lpTrans, BOOL bSigned) const {
    return ::GetDlgItemInt(m_hWnd, nID, lpTrans, bSigned);
}
void CWnd::CheckDlgButton(int nIDButton, UINT nCheck) {
    ::CheckDlgButton(m_hWnd, nIDButton, nCheck);
}
UINT CWnd::IsDlgButtonChecked(int nIDButton) const {
    return ::IsDlgButtonChecked(m_hWnd, nIDButton);
}
void CWnd::CheckRadioButton(int first, int last, int check) {
    ::CheckRadioButton(m_hWnd, first, last, check);
}

BOOL CWnd::EnableWindow(BOOL bEnable) { return ::EnableWindow(m_hWnd, bEnable); }
BOOL CWnd::IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
BOOL CWnd::ShowWindow(int nCmdShow) { return ::ShowWindow(m_hWnd, nCmdShow); }
BOOL CWnd::IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
BOOL CWnd::IsIconic() const { return ::IsIconic(m_hWnd); }
BOOL CWnd::IsZoomed() const { return ::IsZoomed(m_hWnd); }

void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint) {
    ::MoveWindow(m_hWnd, x, y, nWidth, nHeight, bRepaint);
}

// The call wants a size and not the far edges: left 10 and right 110 give a width of 100. A null
// rectangle does nothing.
void CWnd::MoveWindow(LPCRECT lpRect, BOOL bRepaint) {
    if (lpRect)
        ::MoveWindow(m_hWnd, lpRect->left, lpRect->top, lpRect->right - lpRect->left,
                     lpRect->bottom - lpRect->top, bRepaint);
}

// Null has the same value as HWND_TOP, so without SWP_NOZORDER it raises the window. The fixed
// objects such as wndTopMost bring their marker in m_hWnd.
BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags) {
    return ::SetWindowPos(m_hWnd, pWndInsertAfter ? pWndInsertAfter->m_hWnd : nullptr, x, y, cx, cy,
                          nFlags);
}

void CWnd::GetWindowRect(LPRECT lpRect) const { ::GetWindowRect(m_hWnd, lpRect); }
void CWnd::GetClientRect(LPRECT lpRect) const { ::GetClientRect(m_hWnd, lpRect); }
void CWnd::ScreenToClient(LPPOINT lpPoint) const { ::ScreenToClient(m_hWnd, lpPoint); }
void CWnd::ClientToScreen(LPPOINT lpPoint) const { ::ClientToScreen(m_hWnd, lpPoint); }

void CWnd::ScreenToClient(LPRECT lpRect) const {
    // A RECT stores left, top, right and bottom in this order, so each half can be converted as a
    // POINT.
    if (!lpRect) return;
    ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(&lpRect->left));
    ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(&lpRect->right));
}

void CWnd::ClientToScreen(LPRECT lpRect) const {
    if (!lpRect) return;
    ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(&lpRect->left));
    ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(&lpRect->right));
}

void CWnd::CenterWindow(CWnd* pAlternateOwner) {
    RECT me, area;
    ::GetWindowRect(m_hWnd, &me);
    // The given owner comes first, then the parent or owner the system knows. If neither yields a
    // rectangle, the main screen is used.
    HWND owner = pAlternateOwner ? pAlternateOwner->m_hWnd : ::GetParent(m_hWnd);
    if (!owner || !::GetWindowRect(owner, &area))
        area = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    const int w = me.right - me.left, h = me.bottom - me.top;
    // Half of what remains on both sides: an area from 0 to 800 and a width of 200 give x = 300.
    int x = (area.left + area.right - w) / 2, y = (area.top + area.bottom - h) / 2;
    // A child is placed relative to its parent's client area, while x and y are screen coordinates
    // up to here.
    if (GetStyle() & WS_CHILD) {
        POINT p = {x, y};
        ::ScreenToClient(::GetParent(m_hWnd), &p);
        x = p.x, y = p.y;
    }
    ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CWnd::BringWindowToTop() { return ::BringWindowToTop(m_hWnd); }
BOOL CWnd::SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd); }
// Returns the window that was active before, or null.
CWnd* CWnd::SetActiveWindow() { return FromHandle(::SetActiveWindow(m_hWnd)); }
CWnd* PASCAL CWnd::GetActiveWindow() { return FromHandle(::GetActiveWindow()); }
CWnd* PASCAL CWnd::GetForegroundWindow() { return FromHandle(::GetForegroundWindow()); }

// The message returns the icon set before, which is passed on to the caller.
HICON CWnd::SetIcon(HICON hIcon, BOOL bBigIcon) {
    return reinterpret_cast<HICON>(::SendMessageW(
        m_hWnd, WM_SETICON, bBigIcon ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(hIcon)));
}

HICON CWnd::GetIcon(BOOL bBigIcon) const {
    return reinterpret_cast<HICON>(
        ::SendMessageW(m_hWnd, WM_GETICON, bBigIcon ? ICON_BIG : ICON_SMALL, 0));
}

UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer) {
    return ::SetTimer(m_hWnd, nIDEvent, nElapse, lpfnTimer);
}

BOOL CWnd::KillTimer(UINT_PTR nIDEvent) { return ::KillTimer(m_hWnd, nIDEvent); }
CWnd* CWnd::SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
CWnd* PASCAL CWnd::GetFocus() { return FromHandle(::GetFocus()); }
void CWnd::Invalidate(BOOL bErase) { ::InvalidateRect(m_hWnd, nullptr, bErase); }
void CWnd::InvalidateRect(LPCRECT lpRect, BOOL bErase) { ::InvalidateRect(m_hWnd, lpRect, bErase); }
void CWnd::UpdateWindow() { ::UpdateWindow(m_hWnd); }

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::SendMessageW(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::PostMessageW(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::SendDlgItemMessage(int nID, UINT message, WPARAM wParam, LPARAM lParam) {
    return ::SendDlgItemMessageW(m_hWnd, nID, message, wParam, lParam);
}

// Without a caption the application's name is the title.
int CWnd::MessageBox(LPCTSTR lpszText, LPCTSTR lpszCaption, UINT nType) {
    return ::MessageBoxW(m_hWnd, lpszText, lpszCaption ? lpszCaption : AfxGetAppName(), nType);
}

// ---- Routing --------------------------------------------------------------------------
BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

// A message goes to the system's default only if no handler took it. A handler that wants the
// default as well must call Default() itself.
LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    return result;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    // The low word is the id. The high word is a notification code only if a control sent the
    // message; an accelerator puts 1 there, which must not be compared as a code.
    const UINT id = LOWORD(wParam);
    // Menus and accelerators (no control) are plain commands.
    const int code = lParam ? HIWORD(wParam) : CN_COMMAND;
    return OnCmdMsg(id, code, nullptr, nullptr);
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    LRESULT r = 0;
    if (message == WM_COMMAND) {
        // A command nobody takes is reported as not handled, so WindowProc passes it to the
        // default procedure.
        if (!OnCommand(wParam, lParam)) return FALSE;
        if (pResult) *pResult = 1;
        return TRUE;
    }
    const AFX_MSGMAP_ENTRY* e = FindMessageEntry(message, 0, 0);
    if (!e) return FALSE;
    const AFX_PMSG f = e->pfn;
    // The signature chooses the type the stored pointer is cast back to. Nothing checks it here,
    // so the map entry must name the handler's real parameters.
    switch (e->nSig) {
    case AfxSig_vv: (this->*AfxMsgAs_<void (CWnd::*)()>(f))(); break;
    case AfxSig_vw: (this->*AfxMsgAs_<void (CWnd::*)(UINT)>(f))(static_cast<UINT>(wParam)); break;
    case AfxSig_v_up:
        (this->*AfxMsgAs_<void (CWnd::*)(UINT_PTR)>(f))(static_cast<UINT_PTR>(wParam));
        break;
    // The low word is the scroll code, the high word the position. For the window's own scroll
    // bars lParam is zero and the handler gets a null pointer.
    case AfxSig_vwwW:
        // The library passes whatever object the control has, under the scroll bar's type.
        (this->*AfxMsgAs_<void (CWnd::*)(UINT, UINT, CScrollBar*)>(f))(
            LOWORD(wParam), HIWORD(wParam),
            reinterpret_cast<CScrollBar*>(FromHandle(reinterpret_cast<HWND>(lParam))));
        break;
    case AfxSig_hv:
        r = reinterpret_cast<LRESULT>((this->*AfxMsgAs_<HCURSOR (CWnd::*)()>(f))());
        break;
    case AfxSig_vwl:
        (this->*AfxMsgAs_<void (CWnd::*)(UINT, LPARAM)>(f))(static_cast<UINT>(wParam), lParam);
        break;
    // Both halves of lParam are read as signed 16-bit numbers, so 0xFFFF arrives as -1 and not as
    // 65535.
    case AfxSig_vwii:
        (this->*AfxMsgAs_<void (CWnd::*)(UINT, int, int)>(f))(static_cast<UINT>(wParam),
                                                              static_cast<short>(LOWORD(lParam)),
                                                              static_cast<short>(HIWORD(lParam)));
        break;
    case AfxSig_vbw:
        (this->*AfxMsgAs_<void (CWnd::*)(BOOL, UINT)>(f))(static_cast<BOOL>(wParam),
                                                          static_cast<UINT>(lParam));
        break;
    // The handler's own result becomes the message's result; the void forms leave it at 0.
    case AfxSig_lwl:
        r = (this->*AfxMsgAs_<LRESULT (CWnd::*)(WPARAM, LPARAM)>(f))(wParam, lParam);
        break;
    // An unknown signature counts as not handled, and the message goes on to the default
    // procedure.
    default: return FALSE;
    }
    if (pResult) *pResult = r;
    return TRUE;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    return m_hWnd ? ::DefWindowProcW(m_hWnd, message, wParam, lParam) : 0;
}

// Repeats the innermost message with its original parameters, so values a handler has changed do
// not matter here. Outside any message it returns 0.
LRESULT CWnd::Default() {
    AfxThreadState& ts = afxThreadState();
    if (ts.frames.empty()) return 0;
    const AfxRouteFrame* f = ts.frames.back();
    return DefWindowProc(f->message, f->wParam, f->lParam);
}

// These base handlers hand the message to the default procedure. A derived handler that calls its
// base version gets the system's behaviour this way.
void CWnd::OnPaint() { Default(); }
void CWnd::OnDestroy() { Default(); }
void CWnd::OnClose() { Default(); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnHScroll(UINT, UINT, CScrollBar*) { Default(); }
void CWnd::OnVScroll(UINT, UINT, CScrollBar*) { Default(); }
HCURSOR CWnd::OnQueryDragIcon() { return reinterpret_cast<HCURSOR>(Default()); }
void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }

// ---- Device contexts ------------------------------------------------------------------
CDC* PASCAL CDC::FromHandle(HDC hDC) {
    // Device contexts are not kept in a map here; one object per thread serves.
    static thread_local CDC temporary;
    if (!hDC) return nullptr;
    // The next call on this thread overwrites the object, so a caller must finish with one context
    // before asking for another.
    temporary.m_hDC = temporary.m_hAttribDC = hDC;
    return &temporary;
}

// Refuses a second context, since overwriting the first would lose the handle that has to be
// released.
BOOL CDC::Attach(HDC hDC) {
    if (!hDC || m_hDC) return FALSE;
    m_hDC = m_hAttribDC = hDC;
    return TRUE;
}

// Only lets go of the handle; releasing the context is left to the caller.
HDC CDC::Detach() {
    HDC h = m_hDC;
    m_hDC = m_hAttribDC = nullptr;
    return h;
}

BOOL CDC::DrawIcon(int x, int y, HICON hIcon) { return ::DrawIcon(m_hDC, x, y, hIcon); }

// The window is remembered because EndPaint needs the same window and the same m_ps as BeginPaint.
CPaintDC::CPaintDC(CWnd* pWnd) : m_ps(), m_hWnd(pWnd ? pWnd->m_hWnd : nullptr) {
    Attach(::BeginPaint(m_hWnd, &m_ps));
}

CPaintDC::~CPaintDC() {
    // EndPaint also gives back the context, so the handle is dropped afterwards without a release
    // of its own.
    if (m_hWnd) ::EndPaint(m_hWnd, &m_ps);
    Detach();
}

// Without a window GetDC is called with null and yields the context of the whole screen.
CClientDC::CClientDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->m_hWnd : nullptr) {
    Attach(::GetDC(m_hWnd));
}

CClientDC::~CClientDC() {
    // Detached first, so the base class no longer holds the handle, then released for the window
    // it came from.
    HDC h = Detach();
    if (h) ::ReleaseDC(m_hWnd, h);
}
