// The settings panel program: one running instance, which runs the settings dialog.
#pragma once

#include <afxwin.h>

// The command line as an ordered list of the arguments that are not switches.
class CCmdArg : public CCommandLineInfo {
public:
    static constexpr int kMaxArgs = 10;

    void ParseParam(const TCHAR* param, BOOL flag, BOOL last) override;
    void ParseParam(const char* param, BOOL flag, BOOL last) override;
    // Argument i; empty for i of 10 or more and for arguments not given.
    CString Arg(int i) const;
    // The index of the first empty argument, at most 10.
    int Count() const;

private:
    void Keep(const CString& text);

    int kept_ = 0;
    CString more_[kMaxArgs];  // arguments 1..9; the last entry stays empty
};

class CDrvPropApp : public CWinApp {
public:
    BOOL InitInstance() override;
    int ExitInstance() override;

private:
    // Held from the dialog's start to the program's end.
    HANDLE m_hMutex = nullptr;
};

// The panel's title: string IDS_STR_TITLE with the model name in place.
CString panelTitle();
// The name of the mutex that keeps the panel to one instance.
CString panelMutexName();
