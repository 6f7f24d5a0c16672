// Set Key run through the editor's document's handler on a fresh score: the dialog's choice applied, and Undo and Redo
// giving back the file with the system's start.
#include "tests/items/ItemPageTest.h"

#include <string>

#include "edit/CKeySigDlg.h"
#include "edit/CKeySigTask.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/dlg/CButton.h"
#include "platform/dlg/CDialog.h"
#include "platform/win/Window.h"
#include "score/CLine.h"
#include "score/CScoreCursor.h"
#include "score/CStaff.h"
#include "score/CVesDoc.h"
#include "tests/support/CommandRoundTrip.h"

namespace {

constexpr int kSetKeyTwoSharps = 9;

using KeyChange = ItemPageTest;

// The first system's start takes the key with the first measure: Undo must give the staves' keys back as well.
TEST_F(KeyChange, SetKeyOnTheFirstMeasureUndoesExactlyWithTheSystemStart)
{
    std::string chosen;
    const DialogResponder previous = SetDialogResponder([&](const DialogTurn& t) {
        if (t.turn != 0 || t.templateId != CKeySigDlg::kTemplate)
            return;
        // From C sharp at the top, two sharps lie five steps down.
        SendMessage(t.hwnd, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 5),
                    reinterpret_cast<LPARAM>(GetDlgItem(t.hwnd, CKeySigDlg::kKeyBar)));
        char text[64] = {};
        GetDlgItemText(t.hwnd, CKeySigDlg::kKeyName, text, sizeof text);
        chosen = text;
        if (IsDlgButtonChecked(t.hwnd, CKeySigDlg::kAllStaves) != BST_CHECKED)
            PressDialogButton(t.hwnd, CKeySigDlg::kAllStaves);
        PressDialogButton(t.hwnd, IDOK);
    });
    m_doc->GetCursor().track = 0;
    m_doc->GetCursor().bar = 0;
    CKeySigTask::Choices() = KeySigChoices {};
    EXPECT_EQ(fixture::RunCommandRoundTrip(*m_doc, CKeySigTask::kCommand), "");
    SetDialogResponder(previous);
    CKeySigTask::Choices() = KeySigChoices {};
    EXPECT_NE(chosen.find("D"), std::string::npos) << chosen;
    EXPECT_EQ(Score().GetLine(0)->GetStaff(0)->GetKey(), kSetKeyTwoSharps) << "the document is left as after Redo";
}

} // namespace
