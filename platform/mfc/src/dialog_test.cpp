// Dialogs driven through the stand-in's modal loop: message-map routing over the class
// chain, the OnOK/OnCancel defaults, data exchange, the slider, window objects.
#include <afxcmn.h>

#include <mfc_sim.h>
#include <win32_resource.h>
#include <win32_sim.h>

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace {

// Runs dialogs on a simulated desktop by script: a test queues steps for a template id, DoModal
// plays them, and the test then checks the result, the object's members and a log of the handlers
// that ran. Templates 200 to 202 are built as tables and registered by the fixture. CBaseDlg and
// CPanelDlg split their handlers over two classes so that routing has a chain to climb, while
// smaller dialogs cover nesting, number fields and radio groups. Scripts must be queued before
// DoModal, which doesn't return until the dialog ends.
constexpr DWORD kDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE | WS_TABSTOP;

// The dialog classes and scripts address these controls by id. 4242 is not among them, and the
// tests use it for a missing control.
const Win32ResControl kPanelControls[] = {
    {u"Button", 1001, u"Check", kChild | BS_AUTOCHECKBOX, 0, 7, 7, 80, 10},
    {u"msctls_trackbar32", 1002, u"", kChild, 0, 7, 20, 150, 15},
    {u"Static", 1003, u"label", WS_CHILD | WS_VISIBLE, 0, 7, 40, 50, 8},
    {u"Edit", 1004, u"", kChild | ES_AUTOHSCROLL, 0, 7, 52, 50, 12},
    {u"Button", 1005, u"Apply", kChild | BS_PUSHBUTTON, 0, 60, 70, 50, 14},
    {u"Button", IDOK, u"OK", kChild | BS_DEFPUSHBUTTON, 0, 7, 70, 50, 14},
    {u"Button", IDCANCEL, u"Cancel", kChild | BS_PUSHBUTTON, 0, 115, 70, 50, 14},
};
const Win32ResControl kInnerControls[] = {
    {u"Button", IDOK, u"OK", kChild | BS_DEFPUSHBUTTON, 0, 7, 20, 50, 14},
};
// A radio group with a check box right after it in id order, outside the group by kind.
const Win32ResControl kChoiceControls[] = {
    {u"Button", 1010, u"MME", kChild | WS_GROUP | BS_AUTORADIOBUTTON, 0, 7, 7, 80, 10},
    {u"Button", 1011, u"ASIO", kChild | BS_AUTORADIOBUTTON, 0, 7, 20, 80, 10},
    {u"Button", 1012, u"Lite", kChild | BS_AUTOCHECKBOX, 0, 7, 33, 80, 10},
    {u"Button", IDOK, u"OK", kChild | WS_GROUP | BS_DEFPUSHBUTTON, 0, 7, 50, 50, 14},
};
// The last number of an entry is the length of its control array and must be changed with it: 7, 1
// and 4. The 3 in kModule counts these entries in the same way.
const Win32ResDialog kDialogs[] = {
    {200, 0x0409, u"Panel", kDialogStyle, 0, 0, 0, 180, 90, u"MS Shell Dlg", 8, kPanelControls, 7},
    {201, 0x0409, u"Inner", kDialogStyle, 0, 0, 0, 100, 40, u"MS Shell Dlg", 8, kInnerControls, 1},
    {202, 0x0409, u"Choice", kDialogStyle, 0, 0, 0, 100, 70, u"MS Shell Dlg", 8, kChoiceControls,
     4},
};
const Win32ResModule kModule = {kDialogs, 3, nullptr, 0, nullptr, 0};

// A step holds its kind, a control id, a number and text. The number is a position for slide and
// milliseconds for wait; 0 fills the places a step doesn't use.
Win32SimDialogStep click(int id) { return {Win32SimDialogStep::Click, id, 0, u""}; }
Win32SimDialogStep slide(int id, int pos) { return {Win32SimDialogStep::Slide, id, pos, u""}; }
Win32SimDialogStep wait(int ms) { return {Win32SimDialogStep::Wait, 0, ms, u""}; }
Win32SimDialogStep type(int id, const std::u16string& text) {
    return {Win32SimDialogStep::Type, id, 0, text};
}
// f runs while the dialog is open, which lets a test look at live controls from inside DoModal.
Win32SimDialogStep call(std::function<void()> f) {
    return {Win32SimDialogStep::Call, 0, 0, u"", std::move(f)};
}
Win32SimDialogStep closeBox() { return {Win32SimDialogStep::CloseBox, 0, 0, u""}; }

// The lower half of the routing chain: it owns the exchanged members and handles the Apply button
// and the timer, neither of which is in CPanelDlg's map.
class CBaseDlg : public CDialog {
public:
    explicit CBaseDlg(UINT id = 200) : CDialog(id) {}
    std::vector<std::string> log;
    int m_check = 0;
    CString m_text;
    CSliderCtrl m_slider;

protected:
    void DoDataExchange(CDataExchange* pDX) override {
        CDialog::DoDataExchange(pDX);
        // The first exchange attaches m_slider, on which CPanelDlg::OnInitDialog relies; later
        // ones find it attached and leave it.
        DDX_Control(pDX, 1002, m_slider);
        DDX_Check(pDX, 1001, m_check);
        DDX_Text(pDX, 1004, m_text);
    }
    afx_msg void OnApply() { log.push_back("base:apply"); }
    afx_msg void OnTimer(UINT_PTR id) { log.push_back("timer:" + std::to_string(id)); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CBaseDlg, CDialog)
ON_BN_CLICKED(1005, &CBaseDlg::OnApply)
ON_WM_TIMER()
END_MESSAGE_MAP()

class CPanelDlg : public CBaseDlg {
public:
    BOOL OnInitDialog() override {
        // The base call must come first: it loads the controls and attaches m_slider, and without
        // a window the slider calls below would have no target.
        CBaseDlg::OnInitDialog();
        m_slider.SetRange(0, 8, TRUE);
        m_slider.SetPos(5);
        // The period matches the 330 ms that a script waits, so that one wait gives one tick.
        SetTimer(1, 330, nullptr);
        log.push_back("init");
        return TRUE;
    }
    // A made-up handle value: the tests compare it and don't draw it.
    HICON m_icon = reinterpret_cast<HICON>(static_cast<uintptr_t>(0x1234));

protected:
    afx_msg void OnCheck() { log.push_back("check:" + std::to_string(IsDlgButtonChecked(1001))); }
    afx_msg void OnHScroll(UINT code, UINT pos, CScrollBar* bar) {
        // Other scroll codes are ignored, so that the log shows the final position. The pointer
        // comparison proves that the handler receives the member m_slider itself and not a
        // temporary object.
        if (code == TB_THUMBPOSITION)
            log.push_back("scroll:" + std::to_string(pos) +
                          (reinterpret_cast<CWnd*>(bar) == &m_slider ? ":slider" : ":?"));
    }
    afx_msg void OnSysCommand(UINT id, LPARAM lParam) {
        log.push_back("syscommand");
        CBaseDlg::OnSysCommand(id, lParam);  // the default closes
    }
    afx_msg HCURSOR OnQueryDragIcon() { return m_icon; }
    // CPanelDlg's map has no IDOK entry. The one in CDialog's map names a virtual method, so the
    // call still lands here. The base call comes last because it saves the data and ends the
    // dialog.
    void OnOK() override {
        log.push_back("ok");
        KillTimer(1);
        CBaseDlg::OnOK();
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CPanelDlg, CBaseDlg)
ON_BN_CLICKED(1001, &CPanelDlg::OnCheck)
ON_WM_HSCROLL()
ON_WM_SYSCOMMAND()
ON_WM_QUERYDRAGICON()
END_MESSAGE_MAP()

// The handler must have the signature its macro names; another one does not compile.
template <class ThisClass>
concept MapsTimer = requires {
    std::initializer_list<AFX_MSGMAP_ENTRY>{ON_WM_TIMER()};
};
// The parameter must be called ThisClass for the timer concept above: ON_WM_TIMER() takes no
// argument and can find the class by that name alone.
template <class ThisClass>
concept MapsClick = requires {
    std::initializer_list<AFX_MSGMAP_ENTRY>{ON_BN_CLICKED(1, &ThisClass::OnClick)};
};
struct RightHandlers : CDialog {
    RightHandlers() : CDialog(200u) {}
    void OnTimer(UINT_PTR) {}
    void OnClick() {}
};
// Each handler differs from the right one in a single type: UINT for UINT_PTR, and int for void.
struct WrongHandlers : CDialog {
    WrongHandlers() : CDialog(200u) {}
    void OnTimer(UINT) {}
    int OnClick() { return 0; }
};
// The right handlers have to pass too; a macro that compiled for no class at all would also
// satisfy the next line.
static_assert(MapsTimer<RightHandlers> && MapsClick<RightHandlers>);
static_assert(!MapsTimer<WrongHandlers> && !MapsClick<WrongHandlers>);

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both resets come first, so that windows or objects left by an earlier test can't change
        // the counts that TearDown checks.
        win32SimResetDesktop();
        mfcSimReset();
        win32RegisterResources(&kModule);
        const INITCOMMONCONTROLSEX icc = {sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES};
        ASSERT_TRUE(InitCommonControlsEx(&icc));
        // With the virtual clock the script's wait steps move the time, and timer results don't
        // depend on the speed of the machine.
        win32SimUseVirtualClock(true, 1000);
    }
    void TearDown() override {
        win32SimUseVirtualClock(false);
        // Nothing is left attached and no temporary object outlives the dialog.
        EXPECT_EQ(0u, mfcSimTemporaryCount());
        EXPECT_EQ(0u, mfcSimAttachedCount());
    }
};

TEST_F(DialogTest, RoutesOverTheClassChainAndOkSavesTheData) {
    CPanelDlg dlg;
    // Apply and the timer are handled in the base class, the check box and slider in the derived
    // one. The click turns the check box from 0 to 1 before OnCheck reads it, hence "check:1".
    win32SimScriptDialog(200, {click(1005), click(1001), slide(1002, 7), wait(330),
                               type(1004, u"hello"), click(IDOK)});
    EXPECT_EQ(IDOK, dlg.DoModal());
    const std::vector<std::string> expected = {
        "init", "base:apply", "check:1", "scroll:7:slider", "timer:1", "ok"};
    EXPECT_EQ(expected, dlg.log);
    // OnOK copied the controls into the members while the windows still existed, so the values can
    // be read after DoModal.
    EXPECT_EQ(1, dlg.m_check);
    EXPECT_EQ(u"hello", std::u16string(dlg.m_text));
    // The dialog and its subclassed slider have both let go of their handles.
    EXPECT_EQ(nullptr, dlg.m_hWnd);
    EXPECT_EQ(nullptr, dlg.m_slider.m_hWnd);
}

TEST_F(DialogTest, CancelLoadsButDoesNotSave) {
    struct Case {
        int stored;
        int shown;
    } cases[] = {{1, 1}, {0, 0}, {5, 0}};  // a value the checkbox cannot show loads as unchecked
    for (const Case& c : cases) {
        CPanelDlg dlg;
        dlg.m_check = c.stored;
        dlg.m_text = TEXT("pre");
        win32SimScriptDialog(200, {click(1001), type(1004, u"changed"), click(IDCANCEL)});
        EXPECT_EQ(IDCANCEL, dlg.DoModal());
        // The opened state is the one from before the script: with 1 stored it still says 1,
        // although the click has since cleared the box.
        EXPECT_EQ(c.shown, win32SimDialogOpened().control(1001)->checked);
        EXPECT_EQ(u"pre", win32SimDialogOpened().control(1004)->text);
        // Loading replaced 5 by 0 in the member itself. Cancel saves nothing, so 1 and 0 stay as
        // they were in spite of the click.
        EXPECT_EQ(c.stored == 5 ? 0 : c.stored, dlg.m_check);
        EXPECT_EQ(u"pre", std::u16string(dlg.m_text));
    }
}

TEST_F(DialogTest, DefaultHandlingOfAHandlerReachesTheDialogBox) {
    CPanelDlg dlg;
    // The close box: the handler logs and hands on; the dialog box makes it Cancel.
    win32SimScriptDialog(200, {call([&] {
                                   // The icon handle must come back unchanged as the message
                                   // result, through the map entry and the handler's HCURSOR
                                   // return type.
                                   EXPECT_EQ(reinterpret_cast<LRESULT>(dlg.m_icon),
                                             dlg.WindowProc(WM_QUERYDRAGICON, 0, 0));
                               }),
                               closeBox()});
    EXPECT_EQ(IDCANCEL, dlg.DoModal());
    // There is no "ok" in the log, because the close box ends in OnCancel and goes past OnOK.
    EXPECT_EQ((std::vector<std::string>{"init", "syscommand"}), dlg.log);
}

TEST_F(DialogTest, SliderDrivesTheTrackbar) {
    CPanelDlg dlg;
    win32SimScriptDialog(200, {call([&] {
                                   CSliderCtrl& s = dlg.m_slider;
                                   EXPECT_EQ(0, s.GetRangeMin());
                                   EXPECT_EQ(8, s.GetRangeMax());
                                   EXPECT_EQ(5, s.GetPos());
                                   // 20 lies beyond the maximum of 8, so the control stops at 8.
                                   s.SetPos(20);
                                   EXPECT_EQ(8, s.GetPos());
                                   s.ClearTics(TRUE);
                                   for (int i = 0; i <= s.GetRangeMax(); ++i)
                                       EXPECT_TRUE(s.SetTic(i));
                                   // 9 is outside the range of 0 to 8 and adds no tick, which is
                                   // why index 9 has no place further down.
                                   EXPECT_FALSE(s.SetTic(9));
                                   int previous = -1;
                                   for (int i = 0; i <= 8; ++i) {
                                       EXPECT_EQ(i, s.GetTic(i));
                                       // Pixel places must grow with the index; starting previous
                                       // at -1 lets the first tick lie at 0.
                                       EXPECT_GT(s.GetTicPos(i), previous);
                                       previous = s.GetTicPos(i);
                                   }
                                   EXPECT_EQ(-1, s.GetTicPos(9));
                                   s.SetRange(2, 6);
                                   // The position was 8, and the narrower range pulls it to the
                                   // new maximum.
                                   EXPECT_EQ(6, s.GetPos());
                                   int lo = 0, hi = 0;
                                   s.GetRange(lo, hi);
                                   EXPECT_EQ(2, lo);
                                   EXPECT_EQ(6, hi);
                                   s.SetRange(0, 40000);  // beyond the 16 bits of one message
                                   EXPECT_EQ(40000, s.GetRangeMax());
                               }),
                               click(IDCANCEL)});
    EXPECT_EQ(IDCANCEL, dlg.DoModal());
}

TEST_F(DialogTest, WindowObjectsPermanentAndTemporary) {
    CPanelDlg dlg;
    win32SimScriptDialog(
        200, {call([&] {
                  CWnd* label = dlg.GetDlgItem(1003);
                  ASSERT_NE(nullptr, label);
                  // Of the control's class, so the usual downcast is sound.
                  EXPECT_TRUE(label->IsKindOf(RUNTIME_CLASS(CStatic)));
                  // Asking again gives the same temporary object, not a second one.
                  EXPECT_EQ(label, dlg.GetDlgItem(1003));
                  EXPECT_TRUE(dlg.GetDlgItem(1001)->IsKindOf(RUNTIME_CLASS(CButton)));
                  EXPECT_EQ(BST_UNCHECKED, static_cast<CButton*>(dlg.GetDlgItem(1001))->GetCheck());
                  // DDX_Control made m_slider the permanent object of this window, so no temporary
                  // is needed.
                  EXPECT_EQ(&dlg.m_slider, dlg.GetDlgItem(1002));
                  EXPECT_EQ(&dlg, CWnd::FromHandle(dlg.m_hWnd));
                  EXPECT_EQ(nullptr, dlg.GetDlgItem(4242));
                  // The two are label 1003 and check box 1001. The slider and the dialog have
                  // permanent objects, and 4242 gave null.
                  EXPECT_EQ(2u, mfcSimTemporaryCount());
                  CString text;
                  label->GetWindowText(text);
                  EXPECT_EQ(u"label", std::u16string(text));
              }),
              click(1005),  // a message handled: the temporaries go
              call([&] { EXPECT_EQ(0u, mfcSimTemporaryCount()); }), click(IDCANCEL)});
    EXPECT_EQ(IDCANCEL, dlg.DoModal());
}

// A dialog that shows another one from its start and then ends, as a panel does when
// nothing is connected; objects taken before the inner dialog stay valid after it.
class COuterDlg : public CDialog {
public:
    COuterDlg() : CDialog(200u) {}
    INT_PTR inner = 0;
    CString labelAfter;
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        // This temporary object is held across the inner dialog, whose own messages free
        // temporaries as they finish; reading the text afterwards shows that it survived.
        CWnd* label = GetDlgItem(1003);
        CDialog box(201, this);
        inner = box.DoModal();
        label->GetWindowText(labelAfter);
        // Ends the dialog during its own start, so template 200 needs no script in this test.
        EndDialog(IDCANCEL);
        return TRUE;
    }
};

TEST_F(DialogTest, NestedModalFromStartAndEndDuringStart) {
    COuterDlg dlg;
    win32SimScriptDialog(201, {click(IDOK)});
    EXPECT_EQ(IDCANCEL, dlg.DoModal());
    // The two results differ on purpose: the inner OK must not leak into the outer dialog, which
    // ends with Cancel.
    EXPECT_EQ(IDOK, dlg.inner);
    EXPECT_EQ(u"label", std::u16string(dlg.labelAfter));
}

class CNumberDlg : public CDialog {
public:
    CNumberDlg() : CDialog(200u) {}
    int m_number = 3;
    UINT m_missing = 0;
    bool withMissing = false;

protected:
    void DoDataExchange(CDataExchange* pDX) override {
        // The member's type selects the overload: int here, which accepts a sign, and UINT for
        // m_missing.
        DDX_Text(pDX, 1004, m_number);
        if (withMissing) DDX_Text(pDX, 4242, m_missing);
    }
};

TEST_F(DialogTest, FailedExchangeKeepsTheDialogOpen) {
    CNumberDlg dlg;
    // Answers the box that the first OK brings up; it has to be queued before the dialog starts.
    win32SimScriptMessageBox(IDOK);
    // "12x" fails at the x, so OnOK returns without closing and the script can go on. The blanks
    // around " -12 " are trimmed, and the second OK saves -12.
    win32SimScriptDialog(200, {type(1004, u"12x"), click(IDOK), type(1004, u" -12 "), click(IDOK)});
    EXPECT_EQ(IDOK, dlg.DoModal());
    EXPECT_EQ(-12, dlg.m_number);
    EXPECT_EQ(u"Please enter an integer.", win32SimLastMessageBox().text);
    // The edit opened with the initial m_number of 3, written as text by the load.
    EXPECT_EQ(u"3", win32SimDialogOpened().control(1004)->text);

    CNumberDlg missing;
    // The load in OnInitDialog fails as well, but its result is ignored there, so the dialog opens
    // and the script can test the save.
    missing.withMissing = true;
    win32SimScriptDialog(200,
                         {call([&] { EXPECT_FALSE(missing.UpdateData(TRUE)); }), click(IDCANCEL)});
    EXPECT_EQ(IDCANCEL, missing.DoModal());
}

class CChoiceDlg : public CDialog {
public:
    CChoiceDlg() : CDialog(202u) {}
    int m_kind = 1;

protected:
    void DoDataExchange(CDataExchange* pDX) override { DDX_Radio(pDX, 1010, m_kind); }
};

TEST_F(DialogTest, RadioExchangeCountsTheGroupsRadioButtonsOnly) {
    CChoiceDlg dlg;
    win32SimScriptDialog(202, {call([&] {
                                   // m_kind starts at 1, so the load checks the second button of
                                   // the group and clears the first.
                                   EXPECT_EQ(BST_UNCHECKED, dlg.IsDlgButtonChecked(1010));
                                   EXPECT_EQ(BST_CHECKED, dlg.IsDlgButtonChecked(1011));
                               }),
                               click(1012), click(1010), click(IDOK)});
    EXPECT_EQ(IDOK, dlg.DoModal());
    // The click on 1010 also cleared 1011, as automatic radio buttons do within a group, so index
    // 0 is saved.
    EXPECT_EQ(0, dlg.m_kind);
    CChoiceDlg checked;
    win32SimScriptDialog(202, {click(1012), click(IDOK)});
    EXPECT_EQ(IDOK, checked.DoModal());
    EXPECT_EQ(1, checked.m_kind);  // the check box is not a third choice
}

// DECLARE_DYNCREATE lets CreateObject make instances from the runtime class; CDialog is set up
// with IMPLEMENT_DYNAMIC, which gives kind checks without creation.
class CMadeWnd : public CWnd {
    DECLARE_DYNCREATE(CMadeWnd)
};
IMPLEMENT_DYNCREATE(CMadeWnd, CWnd)

TEST(RuntimeClass, KindsAndCreation) {
    CObject* made = RUNTIME_CLASS(CMadeWnd)->CreateObject();
    ASSERT_NE(nullptr, made);
    EXPECT_STREQ("CMadeWnd", made->GetRuntimeClass()->m_lpszClassName);
    EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CWnd)));
    EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CObject)));
    EXPECT_FALSE(made->IsKindOf(RUNTIME_CLASS(CDialog)));
    EXPECT_EQ(nullptr, RUNTIME_CLASS(CDialog)->CreateObject());  // not made by class
    // The caller owns what CreateObject returns.
    delete made;
}

TEST_F(DialogTest, MissingTemplateFails) {
    // No template 999 is registered, so the dialog box can't be created, WM_INITDIALOG doesn't
    // arrive and the object stays unattached.
    CDialog dlg(999u);
    EXPECT_EQ(-1, dlg.DoModal());
    EXPECT_EQ(nullptr, dlg.m_hWnd);
}

}  // namespace
