// The palette's Tuplet run through the editor's document with numbers typed in its dialog.
#include "document/CScoreWindowDoc.h"
#include "tests/edit/NoteDialogFixtures.h"
#include "tests/platform/WinTestSupport.h"

#include <string>
#include <vector>

#include "edit/CAddTupletTask.h"
#include "edit/CTrillDlg.h"
#include "edit/CTupletDlg.h"
#include "edit/NoteDialogs.h"
#include "foundation/ResString.h"
#include "items/CRawHead.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/dlg/CDialog.h"
#include "score/CBarItem.h"
#include "score/CScore.h"
#include "score/CSelect.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "tests/support/ItemBuilders.h"
#include "tests/support/MessageLog.h"
#include "tests/support/ScoreBuilders.h"

// The palette's Tuplet over a measure of eighths, with numbers typed in its dialog: numbers that fit make one step
// whose notes start where the ones before them end; numbers that would carry the voice past a measure's 16-bit times
// are refused, the score as it was.
TEST_F(TrillTupletDialogs, TheTupletTypedInItsDialogFitsTheMeasureOrIsRefused)
{
    struct Case {
        const char* number;
        const char* ratio;
        bool steps;
    };
    const Case cases[] = {
        { "3", "2", true },
        { "5", "4", true },
        { "3", "99", false }, // eight eighths of 7920 ticks each
        { "121", "2", true }, // taken as 99, the dialog's largest
    };
    std::vector<std::string> messages;
    SetMessageBoxResponder(RecordMessages(messages));
    for (const Case& c : cases) {
        CScoreWindowDoc doc;
        ASSERT_TRUE(doc.GetScore()->BuildStructure(2, 1));
        doc.LayoutAllPages(FALSE);
        std::vector<Bytes> notes;
        for (int16_t time = 0; time < 1920; time = static_cast<int16_t>(time + 240)) {
            notes.push_back(fixture::Note({ .time = time, .pos = static_cast<uint16_t>(80 + time / 4), .value = 4 }));
        }
        fixture::AddTrackItems(*doc.GetScore(), 0, 0, notes);
        CTrkBar* trkBar = doc.GetScore()->GetTrackBar(0, 0);
        for (CBarItem* item : fixture::Records(*trkBar)) {
            doc.GetSelection()->SelectItem(item, CSelect::kWholeItem, trkBar);
        }
        SetDialogResponder([&c](const DialogTurn& turn) {
            if (turn.turn > 0) {
                PressDialogButton(turn.hwnd, IDCANCEL);
                return;
            }
            SetDlgItemText(turn.hwnd, CTupletDlg::kNumber, c.number);
            SetDlgItemText(turn.hwnd, CTupletDlg::kRatio, c.ratio);
            PressDialogButton(turn.hwnd, IDOK);
        });
        const Bytes before = fixture::SaveToBytes(doc);
        doc.DoCommand(CAddTupletTask::kPaletteCommand);
        const bool stepped = doc.GetHistory().GetPosition() == 1;
        EXPECT_EQ(stepped, c.steps) << c.number << " in the time of " << c.ratio;
        if (!stepped) {
            doc.GetSelection()->Clear();
            EXPECT_EQ(fixture::SaveToBytes(doc), before) << c.number << " in the time of " << c.ratio;
        }
        // The task's undo copies replace the track measure.
        trkBar = doc.GetScore()->GetTrackBar(0, 0);
        trkBar->SetContext();
        int32_t running = 0;
        for (CBarItem* item : fixture::Records(*trkBar)) {
            if (item->IsNoteOrRest()) {
                EXPECT_EQ(item->GetTime(), running) << c.number << " in the time of " << c.ratio;
                running += static_cast<int32_t>(static_cast<CRawHead*>(item)->GetDuration());
            }
        }
        TupletSettings() = CTupletSettings {};
    }
    SetMessageBoxResponder({});
}
