// The hooks the editing floor gives the items, set by this program's entry point as the program sets them: each kind
// of drag gets its own task, and an item's trill asks the trill dialog.
#include "tests/platform/WinTestSupport.h"

#include <memory>
#include <typeindex>
#include <typeinfo>

#include "edit/CDragAcc.h"
#include "edit/CDragBeam.h"
#include "edit/CDragBeatChart.h"
#include "edit/CDragEnding.h"
#include "edit/CDragMark.h"
#include "edit/CDragNote.h"
#include "edit/CDragPedal.h"
#include "edit/CDragStem.h"
#include "edit/CDragTask.h"
#include "edit/CTrillDlg.h"
#include "foundation/ResString.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/dlg/CDialog.h"
#include "score/CMouseTask.h"
#include "score/ItemEditing.h"

namespace {

// Checks two functions the score code calls out through: MakeDragTask, which has to build a
// different task class for each drag kind, and AskTrill, which has to run the trill dialog and
// write the answer back through its reference arguments. The fixture loads the string table before
// a test. After it, the dialog responder is cleared, because the trill test's lambda holds
// references to locals that are gone by then.
class EditingHooks : public wintest::WinTest {
protected:
    void SetUp() override
    {
        wintest::WinTest::SetUp();
        RegisterStringTable();
    }
    void TearDown() override
    {
        SetDialogResponder({});
        wintest::WinTest::TearDown();
    }
};

TEST_F(EditingHooks, EachDragKindGetsItsOwnTask)
{
    struct Case {
        DragTaskKind kind;
        std::type_index task;
    };
    const Case cases[] = {
        { DragTaskKind::kItem, typeid(CDragTask) },        { DragTaskKind::kBeatChart, typeid(CDragBeatChart) },
        { DragTaskKind::kPedal, typeid(CDragPedal) },      { DragTaskKind::kAccidental, typeid(CDragAcc) },
        { DragTaskKind::kMark, typeid(CDragMark) },        { DragTaskKind::kNote, typeid(CDragNote) },
        { DragTaskKind::kStem, typeid(CDragStem) },        { DragTaskKind::kEnding, typeid(CDragEnding) },
        { DragTaskKind::kBeam, typeid(CDragBeam) },
    };
    for (const Case& c : cases) {
        const std::unique_ptr<CMouseTask> task = MakeDragTask(c.kind);
        ASSERT_NE(task, nullptr) << static_cast<int>(c.kind);
        // Through a reference to a polymorphic object, typeid gives the object's real class. A
        // kind that fell back to plain CDragTask would therefore fail for every case but kItem.
        const CMouseTask& made = *task;
        EXPECT_EQ(std::type_index(typeid(made)), c.task) << static_cast<int>(c.kind);
    }
}

TEST_F(EditingHooks, AnItemsTrillAsksTheTrillDialogAndOnlyOkChangesIt)
{
    for (const int button : { IDOK, IDCANCEL }) {
        // The dialog's answers differ from these starting values: interval goes 1 to 2 and
        // auxiliary 0 to 1 on OK. The rate is not touched in the dialog, so 3 must survive both
        // buttons.
        int16_t interval = 1;
        int16_t rate = 3;
        int16_t auxiliary = 0;
        int opened = 0;
        SetDialogResponder([&](const DialogTurn& t) {
            // The comparison adds 1 for the trill template and 0 for another one, so a count of 1
            // proves both which dialog opened and that it opened once.
            opened += t.templateId == CTrillDlg::kTemplate;
            PressDialogButton(t.hwnd, CTrillDlg::kWholeStep);
            PressDialogButton(t.hwnd, CTrillDlg::kAuxiliaryFirst);
            PressDialogButton(t.hwnd, button);
        });
        EXPECT_EQ(AskTrill(interval, rate, auxiliary), button == IDOK) << button;
        EXPECT_EQ(opened, 1) << button;
        EXPECT_EQ(interval, button == IDOK ? 2 : 1) << button;
        EXPECT_EQ(rate, 3) << button;
        EXPECT_EQ(auxiliary, button == IDOK ? 1 : 0) << button;
    }
}

} // namespace
