// The trill and tuplet option dialogs driven by a responder: radio groups to values and back, toggles that stay
// when cancelled, and the style strip picked by a click.
#include "tests/edit/NoteDialogFixtures.h"
#include "tests/platform/WinTestSupport.h"

#include <string>
#include <vector>

#include "edit/CAddTupletTask.h"
#include "edit/CTrillDlg.h"
#include "edit/CTupletDlg.h"
#include "edit/NoteDialogs.h"
#include "foundation/ResString.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/dlg/CButton.h"
#include "platform/dlg/CDialog.h"
#include "platform/win/Input.h"
#include "platform/win/Window.h"
#include "score/CScore.h"
#include "score/CVesDoc.h"

namespace {

// Each row sets the starting values, checks which radios the dialog shows for them, may press
// others, and reads back what OK stores. In the two pressing rows and the second row the rate
// radios' ids sit 6 above the rate: rate 2 shows id 8, rate 4 shows id 10, and pressing id 7
// stores rate 1.
TEST_F(TrillTupletDialogs, TrillRadiosMapToIntervalAndRate)
{
    struct Case {
        int16_t interval;
        int16_t rate;
        int shownInterval;
        int shownRate;
        int pressInterval; // 0: none
        int pressRate;
        int16_t wantInterval;
        int16_t wantRate;
    };
    // The second and fourth rows cover values without a radio of their own. Interval -3 shows as
    // diatonic and OK stores it as 0 although no interval radio was pressed; rate 9 shows as no
    // trill.
    const std::vector<Case> cases = {
        { 0, 0, CTrillDlg::kDiatonic, CTrillDlg::kNoTrill, 0, 0, 0, 0 },
        { -3, 2, CTrillDlg::kDiatonic, 8, 0, 0, 0, 2 },
        { 1, 4, CTrillDlg::kHalfStep, 10, CTrillDlg::kWholeStep, CTrillDlg::kNoTrill, 2, 0 },
        { 2, 9, CTrillDlg::kWholeStep, CTrillDlg::kNoTrill, CTrillDlg::kHalfStep, 7, 1, 1 },
    };
    for (const Case& c : cases) {
        int16_t interval = c.interval;
        int16_t rate = c.rate;
        int16_t auxiliary = 0;
        // The responder runs inside DoModal, so it has to be set before the dialog opens. It may
        // capture the row by reference because the modal call ends within the same pass of the
        // loop.
        SetDialogResponder([&](const DialogTurn& t) {
            EXPECT_EQ(IsDlgButtonChecked(t.hwnd, c.shownInterval), BST_CHECKED) << c.interval;
            EXPECT_EQ(IsDlgButtonChecked(t.hwnd, c.shownRate), BST_CHECKED) << c.rate;
            // pressInterval decides for both presses, so a row that presses a rate must name an
            // interval radio too.
            if (c.pressInterval != 0) {
                PressDialogButton(t.hwnd, c.pressInterval);
                PressDialogButton(t.hwnd, c.pressRate);
            }
            // Every row toggles this box once from 0, which is why auxiliary is expected to be 1
            // whatever the radios did.
            PressDialogButton(t.hwnd, CTrillDlg::kAuxiliaryFirst);
            PressDialogButton(t.hwnd, IDOK);
        });
        // The dialog writes its results back into these three locals, so they must outlive it;
        // they are read only after DoModal has returned.
        CTrillDlg dialog(interval, rate, auxiliary);
        ASSERT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(interval, c.wantInterval);
        EXPECT_EQ(rate, c.wantRate);
        EXPECT_EQ(auxiliary, 1);
    }
    // Cancel changes nothing.
    int16_t interval = 1;
    int16_t rate = 3;
    int16_t auxiliary = 0;
    // The whole-step radio would store interval 2, as the third row above shows, so an interval
    // still at 1 proves that Cancel dropped the press.
    SetDialogResponder([](const DialogTurn& t) {
        PressDialogButton(t.hwnd, CTrillDlg::kWholeStep);
        PressDialogButton(t.hwnd, IDCANCEL);
    });
    CTrillDlg dialog(interval, rate, auxiliary);
    EXPECT_NE(dialog.DoModal(), IDOK);
    EXPECT_EQ(interval, 1);
    EXPECT_EQ(rate, 3);
}

// A click on the dialog's client area at a point, as the strip's item hit reads it.
void ClickDialogItemAt(HWND dialog, int id, int x, int y)
{
    // WM_COMMAND carries an id and a window but no coordinates, so the point travels through the
    // cursor position. It has to be converted to screen coordinates and set before the message is
    // sent; SendMessage returns only once the dialog has handled the click.
    POINT screen { x, y };
    ClientToScreen(dialog, &screen);
    SetCursorPos(screen.x, screen.y);
    SendMessage(dialog, WM_COMMAND, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

TEST_F(TrillTupletDialogs, TupletStyleStripTogglesAndNumbers)
{
    // This is a reference to the shared settings, not a copy, so the checks below see what each
    // dialog stored. The test relies on them starting at bracket style 4, second number shown,
    // playback unchanged and number 3.
    CTupletSettings& s = TupletSettings();
    SetDialogResponder([](const DialogTurn& t) {
        RECT rect {};
        GetWindowRect(GetDlgItem(t.hwnd, CTupletDlg::kStyles), &rect);
        // A window rectangle's right edge is exclusive, so right - 1 is the last pixel column of
        // the strip and lands in its last cell.
        POINT corner { rect.right - 1, rect.top + 5 };
        ScreenToClient(t.hwnd, &corner);
        EXPECT_EQ(rect.right - rect.left, CTupletDlg::kStyleCount * CTupletDlg::kCellSize);
        ClickDialogItemAt(t.hwnd, CTupletDlg::kStyles, corner.x, corner.y);
        PressDialogButton(t.hwnd, CTupletDlg::kShowSecond);
        PressDialogButton(t.hwnd, CTupletDlg::kChangePlayback);
        SetDlgItemText(t.hwnd, CTupletDlg::kNumber, "5");
        PressDialogButton(t.hwnd, IDCANCEL);
    });
    // All four settings are touched before Cancel: the style by a click, two toggles and the
    // number. Each must still hold its starting value afterwards.
    CTupletDlg cancelled(s);
    EXPECT_NE(cancelled.DoModal(), IDOK);
    EXPECT_EQ(s.bracketStyle, 4);
    EXPECT_EQ(s.showSecond, 1);
    EXPECT_EQ(s.changePlayback, 0);
    EXPECT_EQ(s.number, 3);

    // This replaces the first responder. A ratio of 140 is accepted by OK but stored as 99, so the
    // dialog limits the value rather than refusing to close.
    SetDialogResponder([](const DialogTurn& t) {
        SetDlgItemText(t.hwnd, CTupletDlg::kNumber, "5");
        SetDlgItemText(t.hwnd, CTupletDlg::kRatio, "140");
        PressDialogButton(t.hwnd, IDOK);
    });
    CTupletDlg accepted(s);
    EXPECT_EQ(accepted.DoModal(), IDOK);
    EXPECT_EQ(s.number, 5);
    EXPECT_EQ(s.ratio, 99);
}

// Runs each command with both buttons. Commands that ask must open the dialog exactly once and
// obey its button; the others must go on without opening it, whichever button the responder would
// have pressed.
TEST_F(TrillTupletDialogs, TupletMenuAndPaletteAskForTheNumbersTheFixedOnesDoNot)
{
    struct Case {
        UINT command;
        int32_t argument;
        bool asks;
        int number; // after OK with 5 entered
    };
    // The quintuplet row's 5 comes from the command, since no dialog opens to enter it; the
    // triplet row's 3 shows that the responder's 5 was not used.
    const std::vector<Case> cases = {
        { CAddTupletTask::kTupletCommand, CAddTupletTask::kTupletCommand, true, 5 },
        { CAddTupletTask::kPaletteCommand, -1, true, 5 },
        { CAddTupletTask::kTripletCommand, CAddTupletTask::kTripletCommand, false, 3 },
        { CAddTupletTask::kQuintupletCommand, CAddTupletTask::kQuintupletCommand, false, 5 },
    };
    CVesDoc doc;
    ASSERT_TRUE(doc.GetScore()->BuildStructure(2, 1));
    for (const Case& c : cases) {
        for (int button : { IDCANCEL, IDOK }) {
            // The settings are shared between passes, so they go back to their defaults here;
            // otherwise a 5 stored by one pass could satisfy the check of the next.
            TupletSettings() = CTupletSettings {};
            int opened = 0;
            SetDialogResponder([&](const DialogTurn& t) {
                ++opened;
                SetDlgItemText(t.hwnd, CTupletDlg::kNumber, "5");
                PressDialogButton(t.hwnd, button);
            });
            CAddTupletTask task;
            task.Begin(&doc, c.command, c.argument);
            const BOOL goes = task.DoDialog();
            EXPECT_EQ(opened, c.asks ? 1 : 0) << c.command;
            // Cancel ends the command there.
            EXPECT_EQ(goes != FALSE, !c.asks || button == IDOK) << c.command << " " << button;
            if (button == IDOK) {
                EXPECT_EQ(TupletSettings().number, c.number) << c.command;
            }
            // The task is a local of this pass while the document lives through all of them, so
            // the document's current task is cleared before the task is destroyed.
            doc.SetCurrentTask(nullptr);
        }
    }
}

} // namespace
