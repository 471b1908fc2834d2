// An application object in a program without a title string, and one given its name.
#include <afxwin.h>

#include <mfc_sim.h>
#include <win32_sim.h>

#include <gtest/gtest.h>

#include <string>

namespace {

class CBareApp : public CWinApp {
public:
    using CWinApp::CWinApp;
    BOOL InitInstance() override { return FALSE; }
};

TEST(AppName, FallsBackToTheProgramsFileName) {
    mfcSimReset();
    CBareApp app;
    EXPECT_EQ(&app, AfxGetApp());
    TCHAR none[] = TEXT("");
    EXPECT_EQ(0, AfxWinMain(nullptr, nullptr, none, SW_SHOW));
    EXPECT_EQ(u"mfc_app_bare_test", std::u16string(app.m_pszAppName));
}

TEST(AppName, GivenNameWinsAndMessageBoxesUseIt) {
    mfcSimReset();
    win32SimResetDesktop();
    {
        CBareApp app(TEXT("Given"));
        TCHAR none[] = TEXT("");
        AfxWinMain(nullptr, nullptr, none, SW_SHOW);
        EXPECT_EQ(u"Given", std::u16string(app.m_pszAppName));
        win32SimScriptMessageBox(IDNO);
        EXPECT_EQ(IDNO, AfxMessageBox(TEXT("Sure?"), MB_YESNO));
        EXPECT_EQ(u"Given", win32SimLastMessageBox().caption);
        EXPECT_EQ(static_cast<UINT>(MB_YESNO | MB_ICONQUESTION), win32SimLastMessageBox().type);
    }
    EXPECT_EQ(nullptr, AfxGetApp());
    EXPECT_EQ(nullptr, AfxGetMainWnd());
}

}  // namespace
