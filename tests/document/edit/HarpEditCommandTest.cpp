// Editing a harp diagram asks the editor's document for Edit Harp; the task then sets the diagram the dialog chose.
#include "document/CScoreWindowDoc.h"
#include "tests/edit/NoteDialogFixtures.h"
#include "tests/platform/WinTestSupport.h"

#include <memory>
#include <vector>

#include "draw/CurrentContext.h"
#include "edit/CHarpDlg.h"
#include "edit/CHarpTask.h"
#include "foundation/CValueScope.h"
#include "foundation/ResString.h"
#include "items/CHarpPed.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/dlg/CDialog.h"
#include "score/CPreferences.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "tests/support/ItemBuilders.h"
#include "tests/support/ScoreBuilders.h"

namespace {

// Edits a selected harp diagram in two ways. Edit() on the item goes through the current document
// and opens the dialog, which the first responder cancels; then a task is run by hand in the order
// Init, DoDialog, Apply, Undo, with a second responder that clicks one pedal and confirms. The
// lambda finds the diagram anew for each check, so nothing depends on a pointer from before a
// change.
TEST_F(HarpDialog, EditHarpSetsTheSelectedDiagramAndCancelLeavesIt)
{
    auto doc = std::make_unique<CScoreWindowDoc>();
    CScore& score = *doc->GetScore();
    ASSERT_TRUE(score.BuildStructure(2, 1));
    doc->LayoutAllPages(FALSE);
    fixture::AddTrackItems(score, 0, 1,
                           { fixture::Item({ .type = kHarpPedalItem, .flags = BarItemRecord::kSelected }) });
    doc->GetCursor().track = 0;
    doc->GetCursor().bar = 1;
    auto diagram = [&]() -> CHarpPed* {
        for (CBarItem* rec : fixture::Records(*score.GetTrackBar(0, 1))) {
            if (rec->GetType() == kHarpPedalItem) {
                return static_cast<CHarpPed*>(rec);
            }
        }
        return nullptr;
    };
    ASSERT_NE(diagram(), nullptr);
    // Editing the diagram asks the document for Edit Harp, which opens the dialog; Cancel changes nothing.
    UINT opened = 0;
    // Noting the template proves that the dialog did open; unchanged states alone would also pass
    // if Edit() did nothing.
    SetDialogResponder([&](const DialogTurn& t) {
        opened = t.templateId;
        PressDialogButton(t.hwnd, IDCANCEL);
    });
    {
        // The item finds its document through the current context, so the test's document has to
        // be put there for the call.
        CValueScope<CVesDoc*> current(Current().doc, doc.get());
        diagram()->Edit();
    }
    EXPECT_EQ(opened, CHarpDlg::kTemplate);
    EXPECT_EQ(StatesOf(diagram()->GetStates()), (std::vector<int> { 0, 0, 0, 0, 0, 0, 0 }));

    CHarpTask task;
    task.Init(doc.get(), CHarpTask::kCommand);
    // Replaces the cancelling responder before DoDialog runs; otherwise the task's dialog would be
    // cancelled as well.
    SetDialogResponder([&](const DialogTurn& t) {
        auto* dialog = dynamic_cast<CHarpDlg*>(CWnd::FromHandlePermanent(t.hwnd));
        ASSERT_NE(dialog, nullptr);
        RECT control {};
        dialog->GetItemRect(CHarpDlg::kDiagram, &control);
        // Index 3 is the fourth pedal, and a click 12 below the centre line lowers it to state 1.
        dialog->ClickAt(POINT { CHarpDlg::PedalX(control, 3), (control.top + control.bottom) / 2 + 12 });
        PressDialogButton(t.hwnd, IDOK);
    });
    ASSERT_TRUE(task.DoDialog());
    // DoDialog only gathers the choice; the diagram is compared after Apply has written it.
    ASSERT_TRUE(task.Apply());
    EXPECT_EQ(StatesOf(diagram()->GetStates()), (std::vector<int> { 0, 0, 0, 1, 0, 0, 0 }));
    task.Undo();
    EXPECT_EQ(StatesOf(diagram()->GetStates()), (std::vector<int> { 0, 0, 0, 0, 0, 0, 0 }));
}

} // namespace
