// The bank chooser: its list opens on the entry it is given and OK hands back the entry chosen; Cancel keeps the
// value it had.
#include "tests/app/AppTestSupport.h"

#include <string>
#include <vector>

#include "app/CBankDlg.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/dlg/CComboBox.h"
#include "platform/dlg/CDialog.h"

namespace {

class BankDlg : public apptest::AppTest {};

} // namespace

TEST_F(BankDlg, OpensOnItsEntryAndOkReadsTheChoiceBack)
{
    for (int button : { IDOK, IDCANCEL }) {
        CBankDlg dlg;
        dlg.m_entries = { "Bank 0", "Bank 1", "Bank 2", "Bank 3" };
        dlg.m_value = 2;
        int shown = -1;
        SetDialogResponder([&](const DialogTurn& t) {
            HWND list = ::GetDlgItem(t.hwnd, CBankDlg::kList);
            shown = static_cast<int>(::SendMessage(list, CB_GETCURSEL, 0, 0));
            ::SendMessage(list, CB_SETCURSEL, 3, 0);
            PressDialogButton(t.hwnd, button);
        });
        EXPECT_EQ(dlg.RunModal(CBankDlg::kTemplate), button == IDOK ? TRUE : FALSE);
        SetDialogResponder({});
        EXPECT_EQ(shown, 2);
        EXPECT_EQ(dlg.m_value, button == IDOK ? 3 : 2);
    }
}
