#pragma once
// Picks the instruments to take from an instrument definition file: its instruments' names, sorted, any number
// chosen; OK only with at least one. On OK the caller's list holds exactly the chosen names, in list order.

#include <string>
#include <vector>

#include "platform/dlg/CDialog.h"
#include "platform/dlg/CListBox.h"

class CImportInstrumentsDlg : public CDialog {
public:
    static constexpr UINT kTemplateId = 952;
    static constexpr int kNames = 8801;

    // names: the caller's, changed only by OK.
    CImportInstrumentsDlg(std::vector<std::string>* names, CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void EnableOk();

    CListBox m_list;
    std::vector<std::string>* m_names;
};
