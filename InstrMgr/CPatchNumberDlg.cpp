/*
 * Passes one number between its edit field and m_patch through DDX, refusing values outside -1 to
 * 127.
 */
#include "InstrMgr/CPatchNumberDlg.h"

#include "InstrMgr/CInstrumentTreeDlg.h"

CPatchNumberDlg::CPatchNumberDlg(CWnd* parent) : CDialog(kTemplateId, parent)
{
    CInstrumentTreeDlg::RegisterTemplates();
}

void CPatchNumberDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, kNumber, m_patch);
    DDV_MinMaxInt(dx, m_patch, -1, 127);
}
