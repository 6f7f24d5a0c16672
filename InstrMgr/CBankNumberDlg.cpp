/*
 * Takes a bank number from the user and refuses to close with OK when it is outside the range.
 */
#include "InstrMgr/CBankNumberDlg.h"

#include "InstrMgr/CInstrumentTreeDlg.h"

CBankNumberDlg::CBankNumberDlg(CWnd* parent) : CDialog(kTemplateId, parent)
{
    CInstrumentTreeDlg::RegisterTemplates();
}

void CBankNumberDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, kNumber, m_bank);
    DDV_MinMaxInt(dx, m_bank, -1, 16383);
}
