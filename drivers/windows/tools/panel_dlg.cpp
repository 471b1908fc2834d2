/*
 * Shows the driver's settings in a dialog and writes the user's choices back, or shows a small
 * dialog when no unit answers. The settings dialog reads one record when it opens, keeps its state
 * in m_state, and lets the slider and check boxes change that copy. A timer recomputes the ASIO
 * size and the two bars from the copy, the controls and the current load. OK and Apply both go
 * through Save, which sends the record and reports the combined status. The slots must name the
 * devices before the dialog opens, since nothing in it fills them.
 */
#include "panel_dlg.h"

#include "panel_app.h"
#include "panel_build.h"
#include "panel_calc.h"
#include "resource.h"

#include <string.h>

namespace {

constexpr UINT_PTR kDisplayTimer = 1;
constexpr UINT kDisplayPeriodMs = 330;
// Both end identifiers count, hence the + 1: identifiers 10 to 15 would make six labels. The
// labels must be numbered without gaps.
constexpr int kTickLabelCount = IDC_TXT_TICK_LAST - IDC_TXT_TICK_FIRST + 1;
constexpr int kMarkedTick = 5;
// Values of the driver information key are used only below this size.
constexpr DWORD kInfoValueBytes = 360;

// A value of the driver information key; the default value for a null name.
bool readDriverInfo(LPCTSTR name, CString* out) {
    // On failure `out` keeps what it held, so callers can fall back to another text.
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CLASSES_ROOT, KXDP_DRIVER_INFO_KEY, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    // One character more than the limit leaves room for the terminator: the buffer has 181
    // characters, and the longest accepted value, 359 bytes, puts the zero at index 359 / 2 = 179.
    WCHAR value[kInfoValueBytes / sizeof(WCHAR) + 1] = {};
    DWORD type = 0;
    DWORD size = kInfoValueBytes;
    const LONG result =
        RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
    // Closed before the result is judged, so each way out below has already released the key.
    RegCloseKey(key);
    if (result != ERROR_SUCCESS || size >= kInfoValueBytes ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
        return false;
    // The stored text need not end in a terminator.
    value[size / sizeof(WCHAR)] = 0;
    *out = value;
    return true;
}

CString loadString(UINT id) {
    CString text;
    text.LoadString(id);
    return text;
}

// The display timer calls this about three times a second; rewriting an unchanged text each time
// would make the control repaint for nothing.
void setIfDifferent(CWnd* control, const CString& text) {
    if (!control) return;
    CString shown;
    control->GetWindowText(shown);
    if (shown != text) control->SetWindowText(text);
}

// Looks for the file again at the click, so a readme removed while the dialog was open simply does
// nothing.
void openReadme(CWnd* owner) {
    bool exists = false;
    const CString path = panelReadmePath(&exists);
    if (exists)
        ShellExecute(owner->GetSafeHwnd(), TEXT("open"), path, nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace

CString panelReadmePath(bool* exists) {
    *exists = false;
    CString folder;
    // The key's default value is the driver's folder. Without it there is no path to try, and the
    // result is empty with `exists` false.
    if (!readDriverInfo(nullptr, &folder) || folder.IsEmpty()) return CString();
    CString path = folder + TEXT("\\") + loadString(IDS_README_NAME);
    WIN32_FIND_DATA found = {};
    HANDLE search = FindFirstFile(path, &found);
    // A folder with the readme's name leaves `exists` false, yet the path is still returned;
    // callers must test the flag, not the path.
    if (search != INVALID_HANDLE_VALUE) {
        *exists = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
        FindClose(search);
    }
    return path;
}

void panelDefaultSettings(KxwmClientSettings* record) {
    // Clearing the whole record first gives status and any byte the next call does not set a known
    // value.
    memset(record, 0, sizeof(*record));
    kxwmFormatTailDefaults(&record->state);
}

// --- The no-device dialog -------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDrvPropNoDevDlg, CDialog)
ON_BN_CLICKED(IDC_BTN_README, &CDrvPropNoDevDlg::OnReadme)
END_MESSAGE_MAP()

CDrvPropNoDevDlg::CDrvPropNoDevDlg(CWnd* parent) : CDialog(IDD_DRVPROP_NODEV, parent) {
    m_hIcon = AfxGetApp()->LoadIcon(IDR_MAINFRAME);
}

BOOL CDrvPropNoDevDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);
    SetWindowText(panelTitle());
    SetDlgItemText(IDC_TXT_NODEV, loadString(IDS_MSG_NODEV));
    SetDlgItemText(IDC_BTN_README, loadString(IDS_BTN_README));
    SetDlgItemText(IDOK, loadString(IDS_BTN_OK));
    bool exists = false;
    panelReadmePath(&exists);
    if (CWnd* readme = GetDlgItem(IDC_BTN_README)) readme->EnableWindow(exists);
    return TRUE;
}

void CDrvPropNoDevDlg::OnReadme() { openReadme(this); }

// --- The settings dialog --------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDrvPropDlg, CDialog)
ON_WM_PAINT()
ON_WM_QUERYDRAGICON()
ON_WM_HSCROLL()
ON_WM_TIMER()
ON_BN_CLICKED(IDC_CHK_ASIO_SMALLER, &CDrvPropDlg::OnAsioSmallerClicked)
ON_BN_CLICKED(IDC_CHK_MIDI_LITE, &CDrvPropDlg::OnMidiLiteClicked)
ON_BN_CLICKED(IDC_BTN_APPLY, &CDrvPropDlg::OnApply)
ON_BN_CLICKED(IDC_BTN_README, &CDrvPropDlg::OnReadme)
END_MESSAGE_MAP()

CDrvPropDlg::CDrvPropDlg(CWnd* parent) : CDialog(IDD_DRVPROP_DIALOG, parent) {
    m_hIcon = AfxGetApp()->LoadIcon(IDR_MAINFRAME);
}

// CDialog::OnInitDialog makes the first exchange, which attaches m_slider to its control; the
// slider must not be used before that. Later exchanges only carry the two check boxes, and the
// slider position is read and set directly.
void CDrvPropDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_SLD_BUFFER, m_slider);
    DDX_Check(dx, IDC_CHK_ASIO_SMALLER, m_asioSmaller);
    DDX_Check(dx, IDC_CHK_MIDI_LITE, m_midiInLite);
}

// The timer stops first because the modal box runs its own message loop, which would go on
// delivering timer ticks. EndDialog only marks the dialog for closing, so callers must return
// straight afterwards.
void CDrvPropDlg::EndWithNoDevice() {
    StopTimer();
    CDrvPropNoDevDlg noDevice(this);
    noDevice.DoModal();
    EndDialog(IDCANCEL);
}

// A missing control or string leaves the text of the dialog template in place.
void CDrvPropDlg::SetTextFromString(int controlId, UINT stringId) {
    CWnd* control = GetDlgItem(controlId);
    CString text;
    if (control && text.LoadString(stringId)) control->SetWindowText(text);
}

BOOL CDrvPropDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);

    if (countOpenableUnits(m_slots) == 0) {
        EndWithNoDevice();
        return TRUE;
    }
    KxwmClientSettings record;
    panelDefaultSettings(&record);
    record.status = 0;
    // A read that succeeds but leaves status at 0 counts as no device too; an answering driver
    // sets it to 1.
    if (!readSettings(m_slots, &record) || record.status == 0) {
        EndWithNoDevice();
        return TRUE;
    }
    // The whole state is kept, including fields without a control here, so that Save can send
    // those back as well.
    m_state = record.state;

    SetWindowText(panelTitle());
    CString version;
    CString versionLine;
    // Both the registry value and the format string are needed; with either missing the line is
    // blank rather than showing raw placeholders.
    if (readDriverInfo(TEXT("version"), &version) && versionLine.LoadString(IDS_PROP_VER)) {
        versionLine.Replace(TEXT("__MODEL__"), KXDP_MODEL_NAME);
        versionLine.Replace(TEXT("__VERSION__"), version);
    } else {
        versionLine.Empty();
    }
    SetDlgItemText(IDC_TXT_VERSION, versionLine);
    CString notice;
    if (!readDriverInfo(TEXT("copyright"), &notice)) notice = loadString(IDS_PROP_COPYR);
    SetDlgItemText(IDC_TXT_NOTICE, notice);

    static const struct {
        int control;
        UINT text;
    } kTexts[] = {
        {IDC_GRP_BUFFER, IDS_GRP_BUFFER},
        {IDC_TXT_MIN, IDS_TXT_MIN},
        {IDC_TXT_MAX, IDS_TXT_MAX},
        {IDC_GRP_PERFORMANCE, IDS_GRP_PERFORMANCE},
        {IDC_TXT_REALTIME, IDS_TXT_REALTIME},
        {IDC_TXT_STABILITY, IDS_TXT_STABILITY},
        {IDC_GRP_ASIO, IDS_GRP_ASIO},
        {IDC_CHK_ASIO_SMALLER, IDS_CHK_ASIO_SMALLER},
        {IDC_TXT_ASIO_TECH, IDS_TXT_ASIO_TECH},
        {IDC_GRP_MIDI_IN, IDS_GRP_MIDI_IN},
        {IDC_CHK_MIDI_LITE, IDS_CHK_MIDI_LITE},
        {IDC_BTN_README, IDS_BTN_README},
        {IDOK, IDS_BTN_OK},
        {IDCANCEL, IDS_BTN_CANCEL},
        {IDC_BTN_APPLY, IDS_BTN_APPLY},
        {IDC_OPT_1003, IDS_OPT_1003},
        {IDC_OPT_1039, IDS_OPT_1039},
#ifdef KXDP_BUILD_1127
        {IDC_OPT_1036, IDS_OPT_MULTICHANNEL},
#else
        {IDC_OPT_1036, IDS_OPT_1036},
#endif
        {IDC_OPT_1040, IDS_OPT_1040},
        {IDC_OPT_1014, IDS_OPT_1014},
    };
    for (const auto& t : kTexts) SetTextFromString(t.control, t.text);

    LoadControls();
#if !KXDP_HAS_MIDI_IN_SETTING
    // The box is only hidden: m_midiInLite still holds the value read from the driver, and Save
    // writes that value back.
    if (CWnd* lite = GetDlgItem(IDC_CHK_MIDI_LITE)) {
        lite->ShowWindow(SW_HIDE);
        lite->EnableWindow(FALSE);
    }
#endif

    if (CWnd* apply = GetDlgItem(IDC_BTN_APPLY)) apply->EnableWindow(FALSE);
    bool readme = false;
    panelReadmePath(&readme);
    if (CWnd* button = GetDlgItem(IDC_BTN_README)) button->EnableWindow(readme);

    // Runs after LoadControls because it reads the slider, and once before the timer starts so
    // that the texts need not wait for the first tick.
    UpdateAsioDisplay();
    LayoutTicks();
    m_timer = SetTimer(kDisplayTimer, kDisplayPeriodMs, nullptr);
    return TRUE;
}

// The adjustments are limited for the clamped level, so the level is worked out first. The slider
// gets its range before its position because it confines a position to the range in force.
// UpdateData(FALSE) then moves the two check box members to the screen.
void CDrvPropDlg::LoadControls() {
    m_asioSmaller = m_state.AsioSmaller ? 1 : 0;
    const int level = panelClampLevel(m_state.BufSize2);
    m_state.inAdjust = panelClampAdjust(m_state.inAdjust, m_state.inAdjustEnable, level);
    m_state.outAdjust = panelClampAdjust(m_state.outAdjust, m_state.outAdjustEnable, level);
    m_slider.SetRange(0, kPanelMaxLevel, TRUE);
    m_slider.SetPos(level);
    m_midiInLite = m_state.MidiInLite ? 1 : 0;
    UpdateData(FALSE);
}

// The size comes from m_state, the bars from the slider and m_asioSmaller, so handlers must update
// both sides before calling this. If the load cannot be read, the size and the bars stay as last
// shown.
void CDrvPropDlg::UpdateAsioDisplay() {
    int clients = 0;
    ULONG rate = 0;
    if (!readAsioLoad(m_slots, &clients, &rate)) return;
    const ULONG samples = panelAsioBufferSize(rate, m_state.AsioSmaller != 0,
                                              panelClampLevel(m_state.BufSize2), clients);
    CString text;
    text.Format(loadString(IDS_FMT_ASIO_SIZE), static_cast<int>(samples));
    setIfDifferent(GetDlgItem(IDC_TXT_ASIO_SIZE), text);

    const int pos = m_slider.GetPos();
    const bool smaller = m_asioSmaller != 0;
    const CString bar = TEXT("OOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOO");
    const int stability = panelStability(pos, smaller);
    const int realTime = panelRealTime(pos, smaller, m_slider.GetRangeMax());
    // The bar is a run of letters cut to length: 12 shows twelve of them, while 0 or a negative
    // result shows none.
    setIfDifferent(GetDlgItem(IDC_BAR_STABILITY), bar.Left(stability > 0 ? stability : 0));
    setIfDifferent(GetDlgItem(IDC_BAR_REALTIME), bar.Left(realTime > 0 ? realTime : 0));
}

void CDrvPropDlg::LayoutTicks() {
    m_slider.ClearTics(FALSE);
    const int max = m_slider.GetRangeMax();
    for (int i = 0; i <= max; ++i) m_slider.SetTic(i);

    CRect slider;
    m_slider.GetWindowRect(&slider);
    // MoveWindow takes positions in the dialog's client area, so screen rectangles are converted
    // first.
    ScreenToClient(&slider);
    auto centreOn = [&](CWnd* label, int tick) {
        CRect r;
        label->GetWindowRect(&r);
        ScreenToClient(&r);
        // GetTicPos counts from the slider's own left edge. With the slider at 20, a tick at 90
        // and a label 30 wide, x is 110 and the label starts at 95.
        const int x = slider.left + m_slider.GetTicPos(tick);
        label->MoveWindow(x - r.Width() / 2, r.top, r.Width(), r.Height(), TRUE);
    };
    for (int i = 0; i < kTickLabelCount; ++i) {
        CWnd* label = GetDlgItem(IDC_TXT_TICK_FIRST + i);
        if (!label) continue;
        // Labels beyond the slider's range have no tick to stand at.
        if (i > max) {
            label->ShowWindow(SW_HIDE);
            continue;
        }
        centreOn(label, i);
    }
    if (CWnd* mark = GetDlgItem(IDC_TXT_TICK_MARK)) centreOn(mark, kMarkedTick);
}

void CDrvPropDlg::OnHScroll(UINT, UINT, CScrollBar*) {
    // The position is read from the slider itself, and stored before the display is refreshed so
    // that the size and the bars describe the same level.
    m_state.BufSize2 = static_cast<ULONG>(panelClampLevel(m_slider.GetPos()));
    UpdateAsioDisplay();
    if (CWnd* apply = GetDlgItem(IDC_BTN_APPLY)) apply->EnableWindow(TRUE);
}

void CDrvPropDlg::OnAsioSmallerClicked() {
    if (CWnd* apply = GetDlgItem(IDC_BTN_APPLY)) apply->EnableWindow(TRUE);
    // Brings the new check mark into m_asioSmaller, which both the state and the bars below depend
    // on.
    UpdateData(TRUE);
    m_state.AsioSmaller = m_asioSmaller ? 1 : 0;
    UpdateAsioDisplay();
}

// Only enables Apply: the choice does not enter the ASIO display, and Save fetches it from the
// check box.
void CDrvPropDlg::OnMidiLiteClicked() {
    if (CWnd* apply = GetDlgItem(IDC_BTN_APPLY)) apply->EnableWindow(TRUE);
}

void CDrvPropDlg::OnApply() {
    if (countOpenableUnits(m_slots) == 0) {
        EndWithNoDevice();
        return;
    }
    if (CWnd* apply = GetDlgItem(IDC_BTN_APPLY)) apply->EnableWindow(FALSE);
    // The focus leaves the button just disabled, so the keyboard keeps a working control.
    if (CWnd* ok = GetDlgItem(IDOK)) GotoDlgCtrl(ok);
    Save();
}

void CDrvPropDlg::OnReadme() { openReadme(this); }

void CDrvPropDlg::OnTimer(UINT_PTR id) {
    if (id == kDisplayTimer) UpdateAsioDisplay();
}

// May be called twice, as when OK stops the timer and a failed Save then ends the panel: the
// second call finds 0 and does nothing.
void CDrvPropDlg::StopTimer() {
    if (m_timer) KillTimer(m_timer);
    m_timer = 0;
}

void CDrvPropDlg::OnOK() {
    // Save can open message boxes, and timer messages would still arrive while one is up.
    StopTimer();
    Save();
    EndDialog(IDOK);
}

// Drops the unsaved edits in m_state; anything Apply has already written stays with the driver.
void CDrvPropDlg::OnCancel() {
    StopTimer();
    CDialog::OnCancel();
}

void CDrvPropDlg::Save() {
    UpdateData(TRUE);
    m_state.AsioSmaller = m_asioSmaller ? 1 : 0;
    const int level = panelClampLevel(m_slider.GetPos());
    m_state.BufSize2 = static_cast<ULONG>(level);
    // The level may have moved since loading, so the adjustments are limited again for the level
    // about to be sent.
    m_state.inAdjust = panelClampAdjust(m_state.inAdjust, m_state.inAdjustEnable, level);
    m_state.outAdjust = panelClampAdjust(m_state.outAdjust, m_state.outAdjustEnable, level);
    m_state.MidiInLite = m_midiInLite ? 1 : 0;

    KxwmClientSettings record = {};
    record.state = m_state;
    record.status = 0;
    if (!writeSettings(m_slots, &record)) {
        EndWithNoDevice();
        return;
    }
    if (record.status == 1) {
        // A unit in use applies the change when its streams stop: ask once more.
        Sleep(100);
        // writeSettings left its answer in status, so the record is filled afresh and status goes
        // back to 0 before the second attempt.
        record.state = m_state;
        record.status = 0;
        if (!writeSettings(m_slots, &record)) {
            EndWithNoDevice();
            return;
        }
        if (record.status == 1) AfxMessageBox(IDS_MSG_BUSY, MB_OK);
    } else if (record.status == 2) {
        // Status 2 is not retried, since such a change waits for a device start and not for
        // streams to stop.
        AfxMessageBox(IDS_MSG_POWER, MB_OK);
    }
}

void CDrvPropDlg::OnPaint() {
    if (!IsIconic()) {
        CDialog::OnPaint();
        return;
    }
    // Minimised, the dialog shows its icon centred.
    PAINTSTRUCT paint;
    HDC dc = ::BeginPaint(m_hWnd, &paint);
    SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    CRect client;
    GetClientRect(&client);
    // The + 1 rounds an odd remainder up: a client width of 37 with a 32 pixel icon gives (5 + 1)
    // / 2 = 3.
    const int x = (client.Width() - GetSystemMetrics(SM_CXICON) + 1) / 2;
    const int y = (client.Height() - GetSystemMetrics(SM_CYICON) + 1) / 2;
    ::DrawIcon(dc, x, y, m_hIcon);
    ::EndPaint(m_hWnd, &paint);
}

HCURSOR CDrvPropDlg::OnQueryDragIcon() { return static_cast<HCURSOR>(m_hIcon); }
