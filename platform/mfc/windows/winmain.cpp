// The framework's entry point on Windows: the process's own command line, split as the
// shell splits it, then AfxWinMain runs the application object.
#include "afx_state.h"

#include <shellapi.h>

extern "C" int WINAPI wWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPWSTR lpCmdLine,
                               int nCmdShow) {
    int count = 0;
    LPWSTR* args = CommandLineToArgvW(GetCommandLineW(), &count);
    if (args) {
        for (int i = 0; i < count; ++i) afxModuleState().arguments.emplace_back(args[i]);
        LocalFree(args);
    }
    return AfxWinMain(hInstance, hPrevInstance, lpCmdLine, nCmdShow);
}
