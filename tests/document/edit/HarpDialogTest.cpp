// The Harp Pedal Settings dialog from its template, driven by a responder as its user, and the Edit Harp command
// that asks it for the selected diagram and writes the chosen pedals back.
#include "document/CScoreWindowDoc.h"
#include "tests/platform/WinTestSupport.h"

#include <memory>
#include <optional>
#include <vector>

#include "draw/CurrentContext.h"
#include "edit/CHarpDlg.h"
#include "edit/CHarpTask.h"
#include "foundation/CValueScope.h"
#include "foundation/ResString.h"
#include "items/CHarpPed.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/dlg/CDialog.h"
#include "platform/dlg/DialogTemplate.h"
#include "score/CPreferences.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "tests/support/ItemBuilders.h"
#include "tests/support/ScoreBuilders.h"

using namespace wintest;

namespace {

// Checks the harp pedal dialog at three depths: the static functions that turn a point into a
// pedal and a state, the modal dialog working on a caller's byte array, and the edit of a diagram
// inside a score. A responder stands in for the user and runs while the dialog is open, so it must
// be set before the dialog starts. The helper at the top turns the stored bytes into signed
// numbers, which lets the expectations be written as -1, 0 and 1.
std::vector<int> StatesOf(const BYTE* bytes)
{
    std::vector<int> out;
    for (int i = 0; i < HarpPedalRecord::kPedals; ++i) {
        // The states are signed values kept in unsigned bytes: 0xFF has to read as -1, not 255.
        out.push_back(static_cast<int8_t>(bytes[i]));
    }
    return out;
}

class HarpDialog : public WinTest {
protected:
    void SetUp() override
    {
        WinTest::SetUp();
        RegisterStringTable();
        GetPreferences().SetDefaults();
        ASSERT_TRUE(CHarpDlg::RegisterTemplate());
    }
    // The responders capture locals of a test by reference, so none may stay installed once the
    // test has ended.
    void TearDown() override
    {
        SetDialogResponder({});
        WinTest::TearDown();
    }
};

TEST_F(HarpDialog, TemplateHasTheDiagramAndButtons)
{
    const std::optional<DialogTemplate> t = FindDialogTemplate(CHarpDlg::kTemplate);
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(t->caption, "Harp Pedal Settings");
    std::vector<int> ids;
    for (const DialogItemTemplate& item : t->items) {
        ids.push_back(item.id);
    }
    EXPECT_EQ(ids, (std::vector<int> { CHarpDlg::kDiagram, 1, 2, 57670 }));
}

TEST_F(HarpDialog, AClickPicksThePedalAndItsState)
{
    // Pedal 1 begins at x 33, pedal 3 at 57 and pedal 5 at 93, so pedals 1 and 2 share 24 units
    // while 3 and 4 share 36. Points outside the control count for the nearest end: x 0 gives
    // pedal 0 and x 200 pedal 6. Around the centre of 50 the limits are uneven: y 44 is still
    // state 0, but y 56 is already 1.
    const RECT control { 10, 20, 160, 80 }; // centre 50
    struct Case {
        int x, y;
        int pedal, state;
    };
    const Case cases[] = {
        { 0, 30, 0, -1 }, { 32, 50, 0, 0 },  { 33, 50, 1, 0 }, { 44, 56, 1, 1 }, { 56, 43, 2, -1 },
        { 57, 44, 3, 0 }, { 200, 70, 6, 1 }, { 92, 60, 4, 1 }, { 93, 60, 5, 1 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CHarpDlg::PedalAt(control, POINT { c.x, c.y }), c.pedal) << c.x;
        EXPECT_EQ(CHarpDlg::StateAt(control, POINT { c.x, c.y }), c.state) << c.y;
    }
}

TEST_F(HarpDialog, OkTakesTheClickedPedalsAndCancelChangesNothing)
{
    for (int button : { IDOK, IDCANCEL }) {
        // Seven pedal states and one more byte, whose 9 shows whether the dialog leaves it alone.
        BYTE states[HarpPedalRecord::kStateBytes] { 0, 0, 0, 0, 0, 0, 0, 9 };
        CHarpDlg dialog(states);
        SetDialogResponder([&](const DialogTurn& t) {
            RECT control {};
            dialog.GetItemRect(CHarpDlg::kDiagram, &control);
            const int centre = (control.top + control.bottom) / 2;
            dialog.ClickAt(POINT { control.left + CHarpDlg::kFirstPedal, centre - 12 }); // the first pedal up
            dialog.ClickAt(POINT { control.left + 500, centre + 12 });                   // the seventh down
            PressDialogButton(t.hwnd, button);
        });
        EXPECT_EQ(dialog.DoModal(), button);
        // The clicks change the dialog's working copy whichever button ends it; the caller's array
        // takes them over on OK alone.
        EXPECT_EQ(StatesOf(dialog.GetWorkingStates()), (std::vector<int> { -1, 0, 0, 0, 0, 0, 1 }));
        if (button == IDOK) {
            EXPECT_EQ(StatesOf(states), (std::vector<int> { -1, 0, 0, 0, 0, 0, 1 }));
        } else {
            EXPECT_EQ(StatesOf(states), (std::vector<int> { 0, 0, 0, 0, 0, 0, 0 }));
        }
        EXPECT_EQ(states[7], 9) << "the reserved byte travels with the states";
    }
}

// First the item's own Edit() is ended with Cancel, then a task is driven by hand, so that its
// Apply and Undo can be checked one at a time.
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
    SetDialogResponder([&](const DialogTurn& t) {
        opened = t.templateId;
        PressDialogButton(t.hwnd, IDCANCEL);
    });
    {
        // Edit() is given no document, so this one has to be the current one during the call.
        CValueScope<CVesDoc*> current(Current().doc, doc.get());
        diagram()->Edit();
    }
    EXPECT_EQ(opened, CHarpDlg::kTemplate);
    EXPECT_EQ(StatesOf(diagram()->GetStates()), (std::vector<int> { 0, 0, 0, 0, 0, 0, 0 }));

    // Init ties the task to the document before DoDialog collects the choice, and Apply writes it.
    // Undo needs the same task object.
    CHarpTask task;
    task.Init(doc.get(), CHarpTask::kCommand);
    SetDialogResponder([&](const DialogTurn& t) {
        // Clicking needs the dialog object, which the responder gets from the window handle.
        auto* dialog = dynamic_cast<CHarpDlg*>(CWnd::FromHandlePermanent(t.hwnd));
        ASSERT_NE(dialog, nullptr);
        RECT control {};
        dialog->GetItemRect(CHarpDlg::kDiagram, &control);
        // Pedals count from zero, and 12 below the centre is state 1, so the fourth entry becomes
        // 1.
        dialog->ClickAt(POINT { CHarpDlg::PedalX(control, 3), (control.top + control.bottom) / 2 + 12 });
        PressDialogButton(t.hwnd, IDOK);
    });
    ASSERT_TRUE(task.DoDialog());
    ASSERT_TRUE(task.Apply());
    EXPECT_EQ(StatesOf(diagram()->GetStates()), (std::vector<int> { 0, 0, 0, 1, 0, 0, 0 }));
    task.Undo();
    EXPECT_EQ(StatesOf(diagram()->GetStates()), (std::vector<int> { 0, 0, 0, 0, 0, 0, 0 }));
}

} // namespace
