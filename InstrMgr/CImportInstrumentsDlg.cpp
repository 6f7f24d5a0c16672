/*
 * Lists the caller's names and, on OK, replaces them with the chosen ones. The same vector is
 * input and output, read when the dialog opens and written in OnOK, so it must outlive the dialog.
 * EnableOk runs at the start and after each selection change.
 */
#include "InstrMgr/CImportInstrumentsDlg.h"

#include "InstrMgr/CInstrumentTreeDlg.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/win/Input.h"
#include "platform/win/Window.h"

CImportInstrumentsDlg::CImportInstrumentsDlg(std::vector<std::string>* names, CWnd* parent)
    : CDialog(kTemplateId, parent), m_names(names)
{
    CInstrumentTreeDlg::RegisterTemplates();
}

BOOL CImportInstrumentsDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_list.SubclassDlgItem(kNames, this);
    HCURSOR previous = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    if (m_names != nullptr)
        for (const std::string& name : *m_names)
            m_list.AddString(name.c_str());
    SetCursor(previous);
    m_list.SetTopIndex(0);
    EnableOk();
    return TRUE;
}

void CImportInstrumentsDlg::EnableOk()
{
    if (CWnd* ok = GetDlgItem(IDOK))
        ok->EnableWindow(m_list.GetSelCount() >= 1 ? TRUE : FALSE);
}

BOOL CImportInstrumentsDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // A nonzero lParam marks a message from a control, which keeps menu commands with the same
    // number out.
    if (lParam != 0 && LOWORD(static_cast<DWORD>(wParam)) == kNames
        && HIWORD(static_cast<DWORD>(wParam)) == LBN_SELCHANGE) {
        EnableOk();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CImportInstrumentsDlg::OnOK()
{
    // The default button answers Enter even while it is greyed: nothing chosen, nothing to take.
    if (m_list.GetSelCount() < 1)
        return;
    if (m_names != nullptr) {
        // The rows are read from the list box, so the vector can be emptied first.
        m_names->clear();
        for (int i = 0; i < m_list.GetCount(); ++i) {
            if (m_list.GetSel(i) <= 0)
                continue;
            CString text;
            m_list.GetText(i, text);
            m_names->emplace_back(static_cast<const char*>(text));
        }
    }
    EndDialog(IDOK);
}
