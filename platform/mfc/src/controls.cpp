// The standard controls and the slider: thin calls on the control's messages.
#include <afxcmn.h>
#include <afxdialogex.h>

// Wraps messages of the static, button, edit and trackbar controls in typed methods, and gives
// these classes and CDialogEx their runtime class data. A call goes straight to the window in
// m_hWnd and waits for the answer, which is cast to the method's type. Nothing is cached here, so
// the control itself holds the state, and the object must be attached to a live control before a
// call can have an effect. CDialogEx adds no message handlers to those of CDialog.
IMPLEMENT_DYNAMIC(CStatic, CWnd)
IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CEdit, CWnd)
IMPLEMENT_DYNAMIC(CScrollBar, CWnd)
IMPLEMENT_DYNAMIC(CSliderCtrl, CWnd)
IMPLEMENT_DYNAMIC(CDialogEx, CDialog)

BEGIN_MESSAGE_MAP(CDialogEx, CDialog)
END_MESSAGE_MAP()

HICON CStatic::SetIcon(HICON hIcon) {
    // The answer is the icon shown before, or null if there was none.
    return reinterpret_cast<HICON>(
        ::SendMessageW(m_hWnd, STM_SETICON, reinterpret_cast<WPARAM>(hIcon), 0));
}
HICON CStatic::GetIcon() const {
    return reinterpret_cast<HICON>(::SendMessageW(m_hWnd, STM_GETICON, 0, 0));
}

int CButton::GetCheck() const {
    return static_cast<int>(::SendMessageW(m_hWnd, BM_GETCHECK, 0, 0));
}
void CButton::SetCheck(int nCheck) {
    ::SendMessageW(m_hWnd, BM_SETCHECK, static_cast<WPARAM>(nCheck), 0);
}
UINT CButton::GetState() const {
    return static_cast<UINT>(::SendMessageW(m_hWnd, BM_GETSTATE, 0, 0));
}
void CButton::SetState(BOOL bHighlight) {
    ::SendMessageW(m_hWnd, BM_SETSTATE, static_cast<WPARAM>(bHighlight), 0);
}
// The button kind sits in the low byte of the window style; flags above it, such as BS_LEFT
// (0x100), are masked out.
UINT CButton::GetButtonStyle() const { return static_cast<UINT>(GetStyle() & 0xFF); }
void CButton::SetButtonStyle(UINT nStyle, BOOL bRedraw) {
    ::SendMessageW(m_hWnd, BM_SETSTYLE, nStyle, static_cast<LPARAM>(bRedraw));
}

void CEdit::SetLimitText(UINT nMax) { ::SendMessageW(m_hWnd, EM_SETLIMITTEXT, nMax, 0); }
UINT CEdit::GetLimitText() const {
    return static_cast<UINT>(::SendMessageW(m_hWnd, EM_GETLIMITTEXT, 0, 0));
}

int CSliderCtrl::GetLineSize() const {
    return static_cast<int>(::SendMessageW(m_hWnd, TBM_GETLINESIZE, 0, 0));
}
int CSliderCtrl::SetLineSize(int nSize) {
    // The answer is the size before the change.
    return static_cast<int>(::SendMessageW(m_hWnd, TBM_SETLINESIZE, 0, nSize));
}
int CSliderCtrl::GetPageSize() const {
    return static_cast<int>(::SendMessageW(m_hWnd, TBM_GETPAGESIZE, 0, 0));
}
int CSliderCtrl::SetPageSize(int nSize) {
    return static_cast<int>(::SendMessageW(m_hWnd, TBM_SETPAGESIZE, 0, nSize));
}
int CSliderCtrl::GetRangeMax() const {
    return static_cast<int>(::SendMessageW(m_hWnd, TBM_GETRANGEMAX, 0, 0));
}
int CSliderCtrl::GetRangeMin() const {
    return static_cast<int>(::SendMessageW(m_hWnd, TBM_GETRANGEMIN, 0, 0));
}
void CSliderCtrl::GetRange(int& nMin, int& nMax) const {
    nMin = GetRangeMin();
    nMax = GetRangeMax();
}
// The redraw flag travels in wParam and the bound in lParam, which keeps all 32 bits of it.
void CSliderCtrl::SetRangeMin(int nMin, BOOL bRedraw) {
    ::SendMessageW(m_hWnd, TBM_SETRANGEMIN, static_cast<WPARAM>(bRedraw), nMin);
}
void CSliderCtrl::SetRangeMax(int nMax, BOOL bRedraw) {
    ::SendMessageW(m_hWnd, TBM_SETRANGEMAX, static_cast<WPARAM>(bRedraw), nMax);
}
void CSliderCtrl::SetRange(int nMin, int nMax, BOOL bRedraw) {
    // The two ends apart: TBM_SETRANGE would cut them to 16 bits.
    SetRangeMin(nMin, FALSE);
    // The redraw waits for this second call, so the first doesn't draw the new minimum with the
    // old maximum.
    SetRangeMax(nMax, bRedraw);
}
int CSliderCtrl::GetPos() const {
    return static_cast<int>(::SendMessageW(m_hWnd, TBM_GETPOS, 0, 0));
}
// TRUE redraws the thumb. A position outside the range is brought to its nearer end: 20 becomes 8
// in a range of 0 to 8.
void CSliderCtrl::SetPos(int nPos) { ::SendMessageW(m_hWnd, TBM_SETPOS, TRUE, nPos); }
UINT CSliderCtrl::GetNumTics() const {
    return static_cast<UINT>(::SendMessageW(m_hWnd, TBM_GETNUMTICS, 0, 0));
}
int CSliderCtrl::GetTic(int nTic) const {
    return static_cast<int>(::SendMessageW(m_hWnd, TBM_GETTIC, static_cast<WPARAM>(nTic), 0));
}
// The place is in pixels along the control, where GetTic gives the logical position; -1 means
// there is no such tick.
int CSliderCtrl::GetTicPos(int nTic) const {
    return static_cast<int>(::SendMessageW(m_hWnd, TBM_GETTICPOS, static_cast<WPARAM>(nTic), 0));
}
BOOL CSliderCtrl::SetTic(int nTic) {
    return static_cast<BOOL>(::SendMessageW(m_hWnd, TBM_SETTIC, 0, nTic));
}
void CSliderCtrl::SetTicFreq(int nFreq) {
    ::SendMessageW(m_hWnd, TBM_SETTICFREQ, static_cast<WPARAM>(nFreq), 0);
}
void CSliderCtrl::ClearTics(BOOL bRedraw) {
    ::SendMessageW(m_hWnd, TBM_CLEARTICS, static_cast<WPARAM>(bRedraw), 0);
}
