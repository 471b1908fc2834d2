// The application object: its name from the title string, the framework's start and
// end, message boxes and the command line.
#include <afxwin.h>

#include <mfc_sim.h>
#include <win32_resource.h>
#include <win32_sim.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const Win32ResControl kControls[] = {
    {u"Button", IDOK, u"OK", WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON, 0, 7, 20, 50, 14},
};
const Win32ResDialog kDialogs[] = {
    {300, 0x0409, u"Main", WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 0, 100, 40, nullptr, 0,
     kControls, 1},
};
const Win32ResString kStrings[] = {
    {0x0409, AFX_IDS_APP_TITLE, u" "},
    {0x0409, 33100, u"Connect the device."},
};
const uint32_t kIconPixels[4] = {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0x00000000};
const Win32ResIcon kIcons[] = {{128, 0, 2, 2, kIconPixels}};
const Win32ResModule kModule = {kDialogs, 1, kStrings, 2, kIcons, 1};

// The minimised dialog draws its icon itself, as generated dialog code does.
class CIconDlg : public CDialog {
public:
    CIconDlg() : CDialog(300u) {}
    HICON m_hIcon = nullptr;
    bool drew = false;
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        m_hIcon = AfxGetApp()->LoadIcon(128);
        SetIcon(m_hIcon, TRUE);
        SetIcon(m_hIcon, FALSE);
        return TRUE;
    }

protected:
    afx_msg void OnPaint() {
        if (!IsIconic()) {
            CDialog::OnPaint();
            return;
        }
        CPaintDC dc(this);
        CRect rect;
        GetClientRect(&rect);
        const int x = (rect.Width() - GetSystemMetrics(SM_CXICON) + 1) / 2;
        const int y = (rect.Height() - GetSystemMetrics(SM_CYICON) + 1) / 2;
        drew = dc.GetSafeHdc() != nullptr;  // the icon itself may fall outside what shows
        dc.DrawIcon(x, y, m_hIcon);
    }
    afx_msg HCURSOR OnQueryDragIcon() { return static_cast<HCURSOR>(m_hIcon); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CIconDlg, CDialog)
ON_WM_PAINT()
ON_WM_QUERYDRAGICON()
END_MESSAGE_MAP()

Win32SimDialogStep call(std::function<void()> f) {
    return {Win32SimDialogStep::Call, 0, 0, u"", std::move(f)};
}

// The program's application object, configured by each test.
class CTestApp : public CWinApp {
public:
    std::vector<std::string> log;
    std::function<BOOL()> init = [] { return FALSE; };
    int exitCode = 0;

    BOOL InitInstance() override {
        log.push_back("init");
        return init();
    }
    int ExitInstance() override {
        log.push_back("exit");
        const int base = CWinApp::ExitInstance();
        return exitCode ? exitCode : base;
    }
    int Run() override {
        log.push_back("run");
        return CWinApp::Run();
    }
};

CTestApp theApp;

class AppTest : public ::testing::Test {
protected:
    void SetUp() override {
        win32SimResetDesktop();
        win32RegisterResources(&kModule);
        mfcSimReset();
        theApp.log.clear();
        theApp.exitCode = 0;
        theApp.m_pMainWnd = nullptr;
    }
};

TEST_F(AppTest, StartsWithTheTitleStringAsName) {
    EXPECT_EQ(&theApp, AfxGetApp());
    EXPECT_EQ(u" ", std::u16string(theApp.m_pszAppName));  // the reset starts it over
    TCHAR none[] = TEXT("");
    theApp.exitCode = 9;
    EXPECT_EQ(9, AfxWinMain(nullptr, nullptr, none, SW_SHOW));
    // InitInstance said no: no message loop, straight to ExitInstance.
    EXPECT_EQ((std::vector<std::string>{"init", "exit"}), theApp.log);
    EXPECT_EQ(u" ", std::u16string(theApp.m_pszAppName));
    EXPECT_EQ(u" ", std::u16string(AfxGetAppName()));
    EXPECT_EQ(u"mfc_app_test", std::u16string(theApp.m_pszExeName));
    EXPECT_EQ(AfxGetInstanceHandle(), theApp.m_hInstance);
    EXPECT_EQ(none, theApp.m_lpCmdLine);
}

TEST_F(AppTest, ModalDialogAsMainWindowThenMessageBoxes) {
    HWND dialogWindow = nullptr;
    INT_PTR result = 0;
    theApp.init = [&] {
        CDialog dlg(300u);
        theApp.m_pMainWnd = &dlg;
        win32SimScriptMessageBox(IDOK);
        win32SimScriptMessageBox(IDOK);
        win32SimScriptDialog(
            300, {call([&] {
                      dialogWindow = dlg.m_hWnd;
                      AfxMessageBox(TEXT("Device busy."));
                      const Win32SimMessageBox box = win32SimLastMessageBox();
                      EXPECT_EQ(u" ", box.caption);
                      EXPECT_EQ(u"Device busy.", box.text);
                      EXPECT_EQ(dlg.m_hWnd, box.owner);
                      EXPECT_EQ(static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION), box.type);
                      AfxMessageBox(33100, MB_OK | MB_ICONINFORMATION);
                      EXPECT_EQ(u"Connect the device.", win32SimLastMessageBox().text);
                      EXPECT_EQ(static_cast<UINT>(MB_ICONINFORMATION),
                                win32SimLastMessageBox().type);
                  }),
                  {Win32SimDialogStep::Click, IDOK, 0, u""}});
        result = dlg.DoModal();
        return FALSE;
    };
    TCHAR none[] = TEXT("");
    EXPECT_EQ(0, AfxWinMain(nullptr, nullptr, none, SW_SHOW));
    EXPECT_EQ(IDOK, result);
    EXPECT_NE(nullptr, dialogWindow);
    // The dialog object is gone; the framework does not keep it as its main window.
    EXPECT_EQ(nullptr, theApp.m_pMainWnd);
    theApp.init = [] { return FALSE; };
}

TEST_F(AppTest, RunEndsWithTheQuitCode) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = TEXT("KzMfcMain");
    RegisterClassW(&wc);
    CWnd main;
    theApp.init = [&] {
        main.Attach(CreateWindowExW(0, TEXT("KzMfcMain"), TEXT("main"), WS_OVERLAPPEDWINDOW, 0, 0,
                                    100, 100, nullptr, nullptr, nullptr, nullptr));
        theApp.m_pMainWnd = &main;
        PostQuitMessage(7);
        return TRUE;
    };
    TCHAR none[] = TEXT("");
    EXPECT_EQ(7, AfxWinMain(nullptr, nullptr, none, SW_SHOW));
    EXPECT_EQ((std::vector<std::string>{"init", "run", "exit"}), theApp.log);
    // Without a main window the loop ends at once instead of waiting for ever.
    theApp.log.clear();
    theApp.m_pMainWnd = nullptr;
    theApp.init = [] { return TRUE; };
    EXPECT_EQ(0, AfxWinMain(nullptr, nullptr, none, SW_SHOW));
    EXPECT_EQ((std::vector<std::string>{"init", "run", "exit"}), theApp.log);
    main.DestroyWindow();
    theApp.init = [] { return FALSE; };
}

TEST_F(AppTest, IconsOfTheProgramAndTheMinimisedDialog) {
    EXPECT_EQ(nullptr, theApp.LoadIcon(129));
    CIconDlg dlg;
    win32SimScriptDialog(300, {call([&] {
                                   EXPECT_NE(nullptr, dlg.m_hIcon);
                                   EXPECT_EQ(dlg.m_hIcon, dlg.GetIcon(TRUE));
                                   EXPECT_EQ(dlg.m_hIcon, dlg.GetIcon(FALSE));
                                   dlg.ShowWindow(SW_MINIMIZE);
                                   EXPECT_TRUE(dlg.IsIconic());
                                   dlg.Invalidate();
                               }),
                               call([&] { EXPECT_TRUE(dlg.drew); }),
                               {Win32SimDialogStep::Click, IDOK, 0, u""}});
    EXPECT_EQ(IDOK, dlg.DoModal());
}

// Records every call, then lets the library parse as usual.
class CRecordingInfo : public CCommandLineInfo {
public:
    std::vector<std::u16string> calls;
    void ParseParam(const TCHAR* p, BOOL flag, BOOL last) override {
        calls.push_back(std::u16string(flag ? u"flag:" : u"") + p + (last ? u":last" : u""));
        CCommandLineInfo::ParseParam(p, flag, last);
    }
    using CCommandLineInfo::ParseParam;
};

TEST_F(AppTest, ParseCommandLineHandsOnEachArgument) {
    mfcSimSetCommandLine({u"Z:\\kz\\Kxdp1103.exe", u"DrvConfig", u"/Embedding", u"-x", u"", u"0"});
    CRecordingInfo info;
    theApp.ParseCommandLine(info);
    const std::vector<std::u16string> expected = {u"DrvConfig", u"flag:Embedding", u"flag:x", u"",
                                                  u"0:last"};
    EXPECT_EQ(expected, info.calls);
    EXPECT_EQ(u"DrvConfig", std::u16string(info.m_strFileName));
    EXPECT_TRUE(info.m_bRunEmbedded);
    EXPECT_FALSE(info.m_bShowSplash);
    EXPECT_EQ(CCommandLineInfo::FileOpen, info.m_nShellCommand);

    mfcSimSetCommandLine({u"prog"});
    CRecordingInfo empty;
    theApp.ParseCommandLine(empty);
    EXPECT_TRUE(empty.calls.empty());
    EXPECT_EQ(CCommandLineInfo::FileNew, empty.m_nShellCommand);
}

TEST_F(AppTest, StandardFlagsInBothCharacterForms) {
    struct Case {
        std::vector<std::u16string> args;
        int command;
        const char16_t* file;
        bool embedded, automated;
    } cases[] = {
        {{u"a.txt"}, CCommandLineInfo::FileOpen, u"a.txt", false, false},
        {{u"/p", u"a.txt"}, CCommandLineInfo::FilePrint, u"a.txt", false, false},
        {{u"/P", u"a.txt"},
         CCommandLineInfo::FileOpen,
         u"a.txt",
         false,
         false},  // "p" is matched with case
        {{u"/pt", u"a.txt", u"printer"}, CCommandLineInfo::FilePrintTo, u"a.txt", false, false},
        {{u"-dde"}, CCommandLineInfo::FileDDE, u"", false, false},
        {{u"/Embedding"}, CCommandLineInfo::FileNew, u"", true, false},
        {{u"/automation"}, CCommandLineInfo::FileNew, u"", false, true},
        {{u"/RegServer"}, CCommandLineInfo::AppRegister, u"", false, false},
        {{u"/Unregister"}, CCommandLineInfo::AppUnregister, u"", false, false},
        {{u"/unregserver"}, CCommandLineInfo::AppUnregister, u"", false, false},
        {{u"a", u"b"}, CCommandLineInfo::FileOpen, u"a", false, false},
    };
    for (const Case& c : cases) {
        CCommandLineInfo wide, narrow;
        for (size_t i = 0; i < c.args.size(); ++i) {
            const std::u16string& a = c.args[i];
            const bool flag = a[0] == u'/' || a[0] == u'-';
            const std::u16string text = flag ? a.substr(1) : a;
            const std::string ascii(text.begin(), text.end());
            const BOOL last = i + 1 == c.args.size();
            wide.ParseParam(text.c_str(), flag, last);
            narrow.ParseParam(ascii.c_str(), flag, last);
        }
        for (const CCommandLineInfo* info : {&wide, &narrow}) {
            EXPECT_EQ(c.command, info->m_nShellCommand)
                << std::string(c.args[0].begin(), c.args[0].end());
            EXPECT_EQ(std::u16string(c.file), std::u16string(info->m_strFileName));
            EXPECT_EQ(c.embedded, info->m_bRunEmbedded != FALSE);
            EXPECT_EQ(c.automated, info->m_bRunAutomated != FALSE);
            EXPECT_EQ(!c.embedded && !c.automated, info->m_bShowSplash != FALSE);
        }
    }
    CCommandLineInfo printTo;
    for (const char16_t* a : {u"pt", u"doc", u"printer", u"driver", u"port"})
        printTo.ParseParam(a, a == std::u16string_view(u"pt"), FALSE);
    EXPECT_EQ(u"printer", std::u16string(printTo.m_strPrinterName));
    EXPECT_EQ(u"driver", std::u16string(printTo.m_strDriverName));
    EXPECT_EQ(u"port", std::u16string(printTo.m_strPortName));
}

}  // namespace
