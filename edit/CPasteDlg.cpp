/*
 * Lets the user toggle six choices in a modal dialog, writing each toggle straight into the
 * caller's array, while a copy taken when the items are set up serves to undo them on Cancel.
 */
#include "edit/CPasteDlg.h"

#include "foundation/ProgramResources.h"
#include "platform/commdlg/MessageBox.h"

CPasteDlg::CPasteDlg(std::array<BYTE, kOptionCount>& options) : CStdDlg(kTemplate), m_options(options) {}

bool CPasteDlg::Run()
{
    if (!RegisterDialogFile("paste-dialogs.txt", { kTemplate })) {
        return false;
    }
    return DoModal() == IDOK;
}

void CPasteDlg::InitItems()
{
    m_saved = m_options;
    for (int i = 0; i < kOptionCount; ++i) {
        CheckItem(kFirstOption + i, m_options[static_cast<size_t>(i)] != 0 ? TRUE : FALSE);
    }
}

void CPasteDlg::OnItemHit(int id)
{
    CStdDlg::OnItemHit(id);
    // Box 3 stands for option 0 and box 8 for option 5.
    if (id >= kFirstOption && id < kFirstOption + kOptionCount) {
        BYTE& option = m_options[static_cast<size_t>(id - kFirstOption)];
        option = option != 0 ? 0 : 1;
        CheckItem(id, option != 0 ? TRUE : FALSE);
    } else if (id == IDCANCEL) {
        m_options = m_saved;
    }
}
