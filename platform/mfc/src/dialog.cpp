// CDialog: modal dialogs of the program's templates, routed to the object, and the
// dialog data exchange.
#include "afx_state.h"

#include <afxres.h>

#include <limits.h>

// Runs a template's dialog box as a CDialog object. DoModal passes the object through
// DialogBoxParamW to the dialog procedure, which attaches it at WM_INITDIALOG and from then on
// finds it by window handle. A frame on the thread's stack accompanies a message through
// WindowProc, so that DefWindowProc can ask for the dialog box's own handling by setting a mark.
// UpdateData drives the exchange functions through DoDataExchange in both directions; a failure
// leaves them as an exception, which UpdateData turns into FALSE, and OnOK then keeps the dialog
// open.
IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_COMMAND(IDOK, &CDialog::OnOK)
ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
END_MESSAGE_MAP()

// The dialog procedure: every message of the dialog goes to its object, whose maps
// decide; what they leave (or hand to Default) gets the dialog box's own handling.
struct AfxDialogRouting {
    static INT_PTR CALLBACK proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        AfxThreadState& ts = afxThreadState();
        CWnd* wnd = nullptr;
        if (message == WM_INITDIALOG) {
            CDialog* dialog = reinterpret_cast<CDialog*>(lParam);
            // DoModal's this arrives in lParam. Attaching it here lets later messages find the
            // object by handle; an object that already holds this handle is accepted as it is.
            if (!dialog || (dialog->m_hWnd != hwnd && !dialog->Attach(hwnd))) return FALSE;
            wnd = dialog;
        } else {
            wnd = CWnd::FromHandlePermanent(hwnd);
            // Messages sent before WM_INITDIALOG, such as WM_SETFONT, have no object yet and are
            // left to the dialog box.
            if (!wnd) return FALSE;
        }
        AfxRouteFrame frame = {wnd, message, wParam, lParam, true, false};
        LRESULT result = 0;
        {
            // Popped however the handler leaves.
            struct Push {
                AfxThreadState& ts;
                Push(AfxThreadState& s, AfxRouteFrame* f) : ts(s) { ts.frames.push_back(f); }
                ~Push() { ts.frames.pop_back(); }
            } push(ts, &frame);
            try {
                result = wnd->WindowProc(message, wParam, lParam);
            } catch (CException* e) {
                // A handler that gave up (a failed exchange, say) ends only its own message.
                e->Delete();
                result = 0;
            }
        }
        // WM_NCDESTROY is the window's last message, so the handle is let go after the handlers
        // have seen it.
        if (message == WM_NCDESTROY) wnd->Detach();
        afxFreeTemporaries();
        // For this message the value is about focus: TRUE lets the dialog box set its default
        // focus, FALSE keeps the one a handler chose.
        if (message == WM_INITDIALOG) return result;
        if (frame.wantDefault) return FALSE;
        // For these four messages the dialog box takes the return value itself as the answer, an
        // icon or a brush; otherwise TRUE means that the message is dealt with.
        switch (message) {
        case WM_QUERYDRAGICON:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSTATIC: return result;
        default: return TRUE;
        }
    }
};

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_pParentWnd(pParentWnd), m_nIDTemplate(nIDTemplate) {
    m_nIDHelp = nIDTemplate;
}

CDialog::CDialog(LPCTSTR lpszTemplateName, CWnd* pParentWnd)
    : m_lpszTemplateName(lpszTemplateName), m_pParentWnd(pParentWnd) {
    // A name may be a number packed by MAKEINTRESOURCE. A packed 200 becomes m_nIDTemplate 200 and
    // the name is cleared, so that DoModal goes by the id.
    if (lpszTemplateName && IS_INTRESOURCE(lpszTemplateName)) {
        m_nIDTemplate = static_cast<UINT>(reinterpret_cast<ULONG_PTR>(lpszTemplateName));
        m_nIDHelp = m_nIDTemplate;
        m_lpszTemplateName = nullptr;
    }
}

INT_PTR CDialog::DoModal() {
    if (m_hWnd) return -1;  // already running
    HWND owner = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
    // Without a parent window the main window owns the dialog, unless this dialog is itself the
    // main window.
    if (!owner) {
        CWnd* main = AfxGetMainWnd();
        if (main && main != this) owner = main->m_hWnd;
    }
    // The owner of a modal dialog is a top-level window.
    while (owner && (::GetWindowLongW(owner, GWL_STYLE) & WS_CHILD)) owner = ::GetParent(owner);
    if (owner && !::IsWindow(owner)) owner = nullptr;
    LPCTSTR name = m_lpszTemplateName ? m_lpszTemplateName : MAKEINTRESOURCEW(m_nIDTemplate);
    const INT_PTR result =
        ::DialogBoxParamW(AfxGetResourceHandle(), name, owner, &AfxDialogRouting::proc,
                          reinterpret_cast<LPARAM>(this));
    // WM_NCDESTROY has normally detached the object by now. A handle left behind would make the
    // next DoModal return -1 at its first check.
    if (m_hWnd) Detach();
    afxDropDeadWindows();
    afxFreeTemporaries();
    return result;
}

// This only marks the dialog box, which closes after the current handler returns; nResult then
// becomes DoModal's result.
void CDialog::EndDialog(int nResult) { ::EndDialog(m_hWnd, nResult); }

BOOL CDialog::UpdateData(BOOL bSaveAndValidate) {
    // TRUE moves control contents into the members, FALSE the other way. The exchange runs in the
    // order of DoDataExchange, so members ahead of a failing one already hold their new values.
    CDataExchange dx(this, bSaveAndValidate);
    try {
        DoDataExchange(&dx);
    } catch (CException* e) {
        e->Delete();
        return FALSE;
    }
    return TRUE;
}

void CDialog::GotoDlgCtrl(CWnd* pWndCtrl) {
    if (pWndCtrl && pWndCtrl->m_hWnd) ::SetFocus(pWndCtrl->m_hWnd);
}

void CDialog::NextDlgCtrl() const { ::SendMessageW(m_hWnd, WM_NEXTDLGCTL, 0, 0); }
void CDialog::PrevDlgCtrl() const { ::SendMessageW(m_hWnd, WM_NEXTDLGCTL, 1, 0); }
void CDialog::SetDefID(UINT nID) { ::SendMessageW(m_hWnd, DM_SETDEFID, nID, 0); }
DWORD CDialog::GetDefID() const {
    return static_cast<DWORD>(::SendMessageW(m_hWnd, DM_GETDEFID, 0, 0));
}

BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

LRESULT CDialog::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    AfxThreadState& ts = afxThreadState();
    // Applies just to the message being routed for this object: proc sees the mark and returns
    // FALSE, so the dialog box acts after the handler, not inside it. A different message, say one
    // sent by hand from a handler, goes to CWnd.
    if (!ts.frames.empty() && ts.frames.back()->dialog && ts.frames.back()->wnd == this &&
        ts.frames.back()->message == message) {
        ts.frames.back()->wantDefault = true;
        return 0;
    }
    return CWnd::DefWindowProc(message, wParam, lParam);
}

BOOL CDialog::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    // A map entry that handles WM_INITDIALOG goes first and keeps OnInitDialog from running.
    if (CWnd::OnWndMsg(message, wParam, lParam, pResult)) return TRUE;
    if (message != WM_INITDIALOG) return FALSE;
    const BOOL focus = OnInitDialog();
    if (pResult) *pResult = focus;
    return TRUE;
}

void CDialog::DoDataExchange(CDataExchange*) {}

void CDialog::OnOK() {
    if (!UpdateData(TRUE)) return;
    EndDialog(IDOK);
}

// There is no exchange here, so the members keep what they had.
void CDialog::OnCancel() { EndDialog(IDCANCEL); }

// ---- Data exchange --------------------------------------------------------------------
HWND CDataExchange::PrepareCtrl(int nIDC) {
    HWND h = m_pDlgWnd ? ::GetDlgItem(m_pDlgWnd->m_hWnd, nIDC) : nullptr;
    // Throwing before the fields are set leaves the last control that was found on record.
    if (!h) AfxThrowNotSupportedException();
    m_hWndLastControl = h;
    m_bEditLastControl = FALSE;
    m_idLastControl = nIDC;
    return h;
}

HWND CDataExchange::PrepareEditCtrl(int nIDC) {
    HWND h = PrepareCtrl(nIDC);
    // Must follow PrepareCtrl, which clears it.
    m_bEditLastControl = TRUE;
    return h;
}

void CDataExchange::Fail() {
    // The focus goes to the control prepared last, so a check must directly follow the exchange of
    // its control. The throw below means that Fail doesn't return.
    if (m_bSaveAndValidate && m_hWndLastControl) ::SetFocus(m_hWndLastControl);
    AfxThrowUserException();
}

void AFXAPI DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl) {
    // The exchange runs again with each UpdateData, but the control is subclassed once.
    if (rControl.m_hWnd) return;
    HWND h = pDX->PrepareCtrl(nIDC);
    if (!rControl.SubclassWindow(h)) AfxThrowNotSupportedException();
}

void AFXAPI DDX_Check(CDataExchange* pDX, int nIDC, int& value) {
    HWND h = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        value = static_cast<int>(::SendMessageW(h, BM_GETCHECK, 0, 0));
    } else {
        // value is a reference, so a stored 5 becomes 0 in the caller's member as well as on
        // screen.
        if (value < 0 || value > 2) value = 0;  // the library's answer to a wrong value
        ::SendMessageW(h, BM_SETCHECK, static_cast<WPARAM>(value), 0);
    }
}

namespace {

bool isRadioButton(HWND h) {
    WCHAR cls[16] = {};
    // The low style bits mean other things in other window classes, so the class name must match
    // as well. A name too long for the buffer is cut, but still can't equal "Button".
    const LONG type = ::GetWindowLongW(h, GWL_STYLE) & BS_TYPEMASK;
    return (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON) &&
           ::GetClassNameW(h, cls, 16) > 0 && CString(cls).CompareNoCase(TEXT("Button")) == 0;
}

}  // namespace

void AFXAPI DDX_Radio(CDataExchange* pDX, int nIDC, int& value) {
    HWND first = pDX->PrepareCtrl(nIDC);
    HWND dialog = pDX->m_pDlgWnd->m_hWnd;
    // Stays -1 when no button of the group is checked.
    if (pDX->m_bSaveAndValidate) value = -1;
    // The group runs from the first button over the ids that follow while they exist; only
    // its radio buttons are choices.
    int index = 0;
    for (int id = nIDC; HWND h = id == nIDC ? first : ::GetDlgItem(dialog, id); ++id) {
        // WS_GROUP opens the next group. The first button may carry it too, hence the exception
        // for nIDC.
        if (id != nIDC && (::GetWindowLongW(h, GWL_STYLE) & WS_GROUP)) break;
        if (!isRadioButton(h)) continue;
        if (pDX->m_bSaveAndValidate) {
            if (::SendMessageW(h, BM_GETCHECK, 0, 0) == BST_CHECKED) value = index;
        } else {
            ::SendMessageW(h, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
        }
        // Skipped controls don't get here: with radio buttons 1010 and 1011 and check box 1012,
        // the choices are 0 and 1.
        ++index;
    }
}

void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, CString& value) {
    HWND h = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        afxGetWindowText(h, value);
    else
        ::SetWindowTextW(h, value);
}

namespace {

// Whole text as a number: blanks around it, a sign when signed, decimal digits, no overflow.
bool parseNumber(const CString& text, bool isSigned, long long lo, long long hi, long long* out) {
    CString t(text);
    t.Trim();
    int i = 0;
    bool negative = false;
    if (i < t.GetLength() && (t[i] == TEXT('-') || t[i] == TEXT('+'))) {
        // Unsigned text refuses even "-0", while "+5" passes.
        if (t[i] == TEXT('-') && !isSigned) return false;
        negative = t[i] == TEXT('-');
        ++i;
    }
    if (i >= t.GetLength()) return false;
    long long v = 0;
    for (; i < t.GetLength(); ++i) {
        if (t[i] < TEXT('0') || t[i] > TEXT('9')) return false;
        v = v * 10 + (t[i] - TEXT('0'));
        // Tested at each digit, so v is at most 2^32 before the next multiplication and can't
        // overflow.
        if (v > 0x100000000LL) return false;  // beyond every range asked for
    }
    if (negative) v = -v;
    // Compared after the sign is applied, so that "-2147483648" reaches INT_MIN. On failure out
    // stays untouched.
    if (v < lo || v > hi) return false;
    *out = v;
    return true;
}

[[noreturn]] void failNumber(CDataExchange* pDX, UINT id, const TCHAR* fallback) {
    CString prompt;
    if (!prompt.LoadString(id)) prompt = fallback;
    AfxMessageBox(prompt, MB_ICONEXCLAMATION, id);
    pDX->Fail();
}

}  // namespace

void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, int& value) {
    HWND h = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        CString text;
        afxGetWindowText(h, text);
        long long v = 0;
        if (!parseNumber(text, true, INT_MIN, INT_MAX, &v))
            failNumber(pDX, AFX_IDP_PARSE_INT, TEXT("Please enter an integer."));
        // Reached only with a good number, as failNumber throws; otherwise the member keeps its
        // old value.
        value = static_cast<int>(v);
    } else {
        CString text;
        text.Format(TEXT("%d"), value);
        ::SetWindowTextW(h, text);
    }
}

void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, UINT& value) {
    HWND h = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        CString text;
        afxGetWindowText(h, text);
        long long v = 0;
        if (!parseNumber(text, false, 0, UINT_MAX, &v))
            failNumber(pDX, AFX_IDP_PARSE_UINT, TEXT("Please enter a positive integer."));
        value = static_cast<UINT>(v);
    } else {
        CString text;
        text.Format(TEXT("%TEXT("), value);
        ::SetWindowTextW(h, text);
    }
}

void AFXAPI DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal) {
    // Both bounds are allowed. When this follows DDX_Text, a rejected number is already in the
    // member.
    if (!pDX->m_bSaveAndValidate || (value >= minVal && value <= maxVal)) return;
    CString prompt;
    prompt.Format(TEXT(")Please enter an integer between %d and %d."), minVal, maxVal);
    AfxMessageBox(prompt, MB_ICONEXCLAMATION, AFX_IDP_PARSE_INT_RANGE);
    pDX->Fail();
}
