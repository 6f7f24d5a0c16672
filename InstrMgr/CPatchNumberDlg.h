#pragma once
// Asks the patch under which a dropped note names list is kept for an instrument's bank: -1 (any patch) to 127.

#include "platform/dlg/CDialog.h"

class CPatchNumberDlg : public CDialog {
public:
    static constexpr UINT kTemplateId = 956;
    static constexpr int kNumber = 8811;

    explicit CPatchNumberDlg(CWnd* parent = nullptr);

    // Set before DoModal; the user's number after IDOK.
    int m_patch { 0 };

protected:
    void DoDataExchange(CDataExchange* dx) override;
};
