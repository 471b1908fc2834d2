// The settings dialog and the small dialog shown when no unit answers.
#pragma once

#include <afxcmn.h>
#include <afxwin.h>

#include "panel_device.h"

class CDrvPropDlg : public CDialog {
public:
    explicit CDrvPropDlg(CWnd* parent = nullptr);

    DeviceSlot m_slots[4] = {};

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    afx_msg void OnPaint();
    afx_msg HCURSOR OnQueryDragIcon();
    afx_msg void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnAsioSmallerClicked();
    afx_msg void OnMidiLiteClicked();
    afx_msg void OnApply();
    afx_msg void OnReadme();
    DECLARE_MESSAGE_MAP()

private:
    void SetTextFromString(int controlId, UINT stringId);
    void LoadControls();
    void UpdateAsioDisplay();
    void LayoutTicks();
    void Save();
    void StopTimer();
    // The no-device dialog, then the end of the panel.
    void EndWithNoDevice();

    KxwmClientFormat m_state = {};
    int m_asioSmaller = 0;  // checkbox IDC_CHK_ASIO_SMALLER
    int m_midiInLite = 0;   // checkbox IDC_CHK_MIDI_LITE
    CSliderCtrl m_slider;
    HICON m_hIcon = nullptr;
    UINT_PTR m_timer = 0;
};

class CDrvPropNoDevDlg : public CDialog {
public:
    explicit CDrvPropNoDevDlg(CWnd* parent = nullptr);

protected:
    BOOL OnInitDialog() override;
    afx_msg void OnReadme();
    DECLARE_MESSAGE_MAP()

private:
    HICON m_hIcon = nullptr;
};

// The driver's readme file for the user's language; empty when the driver's folder is
// not known. `exists` tells whether a file (not a folder) is there.
CString panelReadmePath(bool* exists);
// The defaults the record holds before the driver's answer.
void panelDefaultSettings(KxwmClientSettings* record);
