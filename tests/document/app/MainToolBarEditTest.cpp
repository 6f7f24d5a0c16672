// The main tool bar's pop-up cells edit the score's selection through the document's commands, which only the
// editor's document carries out.
#include "tests/app/MainToolBarFixture.h"

#include "score/CBarItem.h"
#include "score/CScore.h"
#include "score/CScoreTask.h"
#include "score/CSelect.h"
#include "score/CVesDoc.h"
#include "tests/support/ItemBuilders.h"
#include "tests/support/ScoreBuilders.h"

using palettetest::MainToolBar;

// For each case a fresh document gets the notes of one measure selected, then scripted mouse input
// drags from the Notes button to a pop-up cell. The document's undo task shows which command ran,
// and the palette's selected cell must be the same as before.
TEST_F(MainToolBar, APopUpCellChosenWithNotesSelectedChangesThemInsteadOfBeingPicked)
{
    struct Case {
        int cell;
        UINT undone; // the command the Undo item names
    };
    const Case cases[] = { { 4, 1004 }, { 14, 4908 }, { 9, 4909 } }; // eighth note, quarter rest, tuplet
    for (const Case& c : cases) {
        document = fixture::MakeFixtureDocument();
        bar.SetDocument(document.get());
        CScore& score = *document->GetScore();
        // The emptiness check runs only between measures, so the first measure of track 0 that
        // holds notes has all of them selected.
        for (int b = 0; b < score.GetBarCount() && document->GetSelection()->IsEmpty(); ++b) {
            CTrkBar* trackBar = score.GetTrackBar(0, b);
            for (CBarItem* item : fixture::Records(*trackBar))
                if (item->GetType() == kNoteItem)
                    document->GetSelection()->SelectItem(item, CSelect::kWholeItem, trackBar);
        }
        ASSERT_FALSE(document->GetSelection()->IsEmpty());
        const int selected = palettes.notes.GetSelected();

        CToolBtn* notes = bar.GetToolButton(kToolNotes);
        RECT button {};
        notes->GetWindowRect(&button);
        const int rows = palettes.notes.GetRows();
        // Cells run down each column, 23 pixels wide and 25 high, and the offsets aim near the
        // middle. With four rows, cell 14 is column 3, row 2: 80 right of the button's left edge,
        // 62 below its bottom.
        const POINT target { button.left + (c.cell / rows) * 23 + 11, button.bottom + (c.cell % rows) * 25 + 12 };
        ScriptedInput().MoveTo(notes->m_hWnd, 5, 5).Press().MoveTo(notes->m_hWnd, 6, 6).MoveTo(target.x, target.y);
        ScriptedInput().Release();
        apptest::Pump();
        ASSERT_NE(document->GetUndoTask(), nullptr) << c.cell;
        EXPECT_EQ(document->GetUndoTask()->GetCommandID(), c.undone) << c.cell;
        EXPECT_EQ(palettes.notes.GetSelected(), selected) << c.cell << ": the cell edits, it is not picked";
        // Detached here because the next pass replaces the document the bar points to.
        bar.SetDocument(nullptr);
    }
}
