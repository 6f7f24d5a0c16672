// The Harp Pedal Settings dialog from its template, driven by a responder as its user.
#include "tests/edit/NoteDialogFixtures.h"
#include "tests/platform/WinTestSupport.h"

#include <optional>
#include <vector>

#include "edit/CHarpDlg.h"
#include "foundation/ResString.h"
#include "items/CHarpPed.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/dlg/CDialog.h"
#include "platform/dlg/DialogTemplate.h"
#include "score/CPreferences.h"

using namespace wintest;

namespace {

// Checks the harp pedal dialog in three stages: its template, the mapping from a click to a pedal
// and a state, and a full modal run ended by OK or Cancel. Clicks change the dialog's working
// states, and only OK carries them to the caller's array.
TEST_F(HarpDialog, TemplateHasTheDiagramAndButtons)
{
    const std::optional<DialogTemplate> t = FindDialogTemplate(CHarpDlg::kTemplate);
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(t->caption, "Harp Pedal Settings");
    std::vector<int> ids;
    for (const DialogItemTemplate& item : t->items) {
        ids.push_back(item.id);
    }
    // Comparing the whole list fixes the order of the controls as well as their ids.
    EXPECT_EQ(ids, (std::vector<int> { CHarpDlg::kDiagram, 1, 2, 57670 }));
}

TEST_F(HarpDialog, AClickPicksThePedalAndItsState)
{
    const RECT control { 10, 20, 160, 80 }; // centre 50
    struct Case {
        int x, y;
        int pedal, state;
    };
    // Pairs of neighbouring points pin the borders: x 32 and 33, 56 and 57, 92 and 93 fall on
    // different pedals, and y 43 is up while 44 is still neutral. The points at x 0 and 200 lie
    // outside the control and still give the first and the last pedal.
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
        BYTE states[HarpPedalRecord::kStateBytes] { 0, 0, 0, 0, 0, 0, 0, 9 };
        CHarpDlg dialog(states);
        // The responder is set before DoModal because it acts while the dialog is open, when the
        // diagram has a rectangle to ask for.
        SetDialogResponder([&](const DialogTurn& t) {
            RECT control {};
            dialog.GetItemRect(CHarpDlg::kDiagram, &control);
            const int centre = (control.top + control.bottom) / 2;
            dialog.ClickAt(POINT { control.left + CHarpDlg::kFirstPedal, centre - 12 }); // the first pedal up
            dialog.ClickAt(POINT { control.left + 500, centre + 12 });                   // the seventh down
            PressDialogButton(t.hwnd, button);
        });
        EXPECT_EQ(dialog.DoModal(), button);
        // The working states keep the clicks after Cancel too; the caller's array tells the two
        // buttons apart.
        EXPECT_EQ(StatesOf(dialog.GetWorkingStates()), (std::vector<int> { -1, 0, 0, 0, 0, 0, 1 }));
        if (button == IDOK) {
            EXPECT_EQ(StatesOf(states), (std::vector<int> { -1, 0, 0, 0, 0, 0, 1 }));
        } else {
            EXPECT_EQ(StatesOf(states), (std::vector<int> { 0, 0, 0, 0, 0, 0, 0 }));
        }
        EXPECT_EQ(states[7], 9) << "the reserved byte travels with the states";
    }
}

} // namespace
