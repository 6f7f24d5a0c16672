/*
 * Places or edits a text jump mark by way of a copy in m_buffer. DoDialog fills the buffer, either
 * from the mark or with a new segno, and lets the dialog change it; Apply saves the measure and
 * only then touches the score. Both look the mark up through FindMark, so the cursor and selection
 * must still point to the same mark when Apply runs.
 */
#include "edit/CJumperTask.h"

#include <cstring>
#include <new>

#include "edit/CJumperDlg.h"
#include "foundation/ResString.h"
#include "items/CTextJumper.h"
#include "items/RepeatDialogs.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/win/WinDefs.h"
#include "score/CBar.h"
#include "score/CItemArray.h"
#include "score/CScore.h"
#include "score/CVesDoc.h"
#include "score/ItemTypes.h"

CTextJumper* CJumperTask::FindMark() const
{
    return static_cast<CTextJumper*>(CJumper::FindAtCursor(GetDocument(), GetScore(), false));
}

BOOL CJumperTask::DoDialog()
{
    if (GetDocument() == nullptr || GetScore() == nullptr || GetDocument()->GetCursor().bar < 0 ||
        GetDocument()->GetCursor().bar >= GetScore()->GetBarCount() || !RegisterRepeatDialogs()) {
        return FALSE;
    }
    std::memset(m_buffer, 0, sizeof m_buffer);
    if (GetCommandID() == kEditCommand) {
        CTextJumper* mark = FindMark();
        // The whole record has to fit the fixed buffer; a larger one is refused before the copy.
        if (mark == nullptr || mark->GetSize() > kBufferSize) {
            return FALSE;
        }
        std::memcpy(m_buffer, mark, static_cast<size_t>(mark->GetSize()));
    } else {
        // The new mark is built inside the buffer, so it has the same memory form as a copied one
        // and Apply can treat both alike.
        auto* mark = new (m_buffer) CTextJumper;
        mark->SetDefaults(0);
        mark->SetText(LoadCachedString(CJumperDlg::kDefaultTextId));
    }
    CJumperDlg dialog(StoredPart(m_buffer), GetDocument());
    return dialog.DoModal() == IDOK;
}

BOOL CJumperTask::Apply()
{
    CScore* score = GetScore();
    CVesDoc* doc = GetDocument();
    if (score == nullptr || doc == nullptr) {
        return FALSE;
    }
    const int barIndex = doc->GetCursor().bar;
    if (barIndex < 0 || barIndex >= score->GetBarCount()) {
        return FALSE;
    }
    const bool editing = GetCommandID() == kEditCommand;
    // Checked before the backup, so nothing is saved when there is no mark to edit.
    if (editing && FindMark() == nullptr) {
        return FALSE;
    }
    // The mark belongs to the measure, not to one track, so the measure is saved across all
    // tracks.
    if (!BackupRegion(0, barIndex, score->GetTrackCount() - 1, barIndex)) {
        return FALSE;
    }
    CBar* bar = score->GetBar(barIndex);
    auto* record = reinterpret_cast<CTextJumper*>(m_buffer);
    CBarItem* mark = nullptr;
    if (editing) {
        // The saved copy may have moved the measure's items: the mark is looked up again.
        mark = FindMark();
        if (mark == nullptr) {
            return FALSE;
        }
        // The dialog changed the copy in place without resizing it, so it goes back over the
        // record it came from.
        std::memcpy(static_cast<void*>(mark), m_buffer, static_cast<size_t>(record->GetSize()));
    } else {
        // Done only for a new mark; an edited one keeps the height in its record.
        if (record->GetKind() == 7) {
            // Fine stands below the system.
            StoreI16(StoredPart(m_buffer) + TextJumperRecord::kHeight, TextJumperRecord::kFineHeight);
        }
        // A null result means the measure could not take the record, and the score is not
        // relinked.
        mark = bar->AddItem(m_buffer);
        if (mark == nullptr) {
            return FALSE;
        }
    }
    bar->SetContext();
    mark->PrepareDraw();
    mark->Invalidate();
    // The dialog cleared the mark's target on OK, so the jumps must be linked anew once the mark
    // is in its measure.
    score->Relink();
    SetChanged(true);
    return TRUE;
}

void CJumperTask::Execute()
{
    // The dialog found what it works on: a refusal now means a copy or a grown record could not be made.
    if (!Apply()) {
        SetBackupFailed();
    }
}
