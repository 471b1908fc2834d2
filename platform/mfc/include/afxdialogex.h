// The extended dialog class; here it adds nothing to CDialog.
#pragma once

#include <afxwin.h>

class CDialogEx : public CDialog {
    DECLARE_DYNAMIC(CDialogEx)

public:
    explicit CDialogEx(UINT nIDTemplate, CWnd* pParent = nullptr) : CDialog(nIDTemplate, pParent) {}
    explicit CDialogEx(LPCTSTR lpszTemplateName, CWnd* pParent = nullptr)
        : CDialog(lpszTemplateName, pParent) {}

    DECLARE_MESSAGE_MAP()
};
