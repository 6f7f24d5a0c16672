#pragma once
// Asks the bank under which a dropped patch names list is kept for an instrument: -1 (any bank) to 16383.

#include "platform/dlg/CDialog.h"

class CBankNumberDlg : public CDialog {
public:
    static constexpr UINT kTemplateId = 955;
    static constexpr int kNumber = 8812;

    explicit CBankNumberDlg(CWnd* parent = nullptr);

    // Set before DoModal; the user's number after IDOK.
    int m_bank { 0 };

protected:
    void DoDataExchange(CDataExchange* dx) override;
};
