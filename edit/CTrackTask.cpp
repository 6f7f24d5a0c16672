/*
 * Inserts the palette cell's tracks beside the clicked staff, or deletes that staff's track, as
 * one undoable change. Execute checks the limits first, then backs up the page setup, layout,
 * track slots, measures and lyrics, and only then edits the score. Afterwards it renews indents,
 * staff gaps, signatures and page layout and has the graphic and track windows rebuild. Undo
 * exchanges saved and live state, so running it again redoes the change.
 */
#include "edit/CTrackTask.h"

#include <algorithm>

#include "foundation/CurrentTool.h"
#include "foundation/ErrorCode.h"
#include "foundation/Messages.h"
#include "platform/commdlg/MessageBox.h"
#include "score/CLine.h"
#include "score/CLyricArray.h"
#include "score/CPage.h"
#include "score/CPreferences.h"
#include "score/CScore.h"
#include "score/CVesDoc.h"

CTrackTask::CTrackTask() = default;

CTrackTask::~CTrackTask() = default;

void CTrackTask::Execute()
{
    // Until something is saved there is nothing to undo.
    SetUndoable(false);
    if (m_doc == nullptr || m_score == nullptr || m_score->GetTrackCount() <= 0) {
        return;
    }
    const bool inserting = m_parameter != 0;
    const int type = CurrentTool().paletteCell;
    const int tracks = m_score->GetTrackCount();
    // -1 marks a deletion, so the zero test below stops only a cell that adds no tracks.
    m_countAdded = static_cast<int16_t>(inserting ? CScore::CountTracksOfType(type) : -1);
    if (m_countAdded == 0) {
        return;
    }
    // 13 staves plus a cell of three make 16 and pass; 14 plus three are refused before anything
    // is backed up.
    if (inserting && tracks + m_countAdded > kMaxStaves) {
        ShowMessageRes(kMessageExclamation, kTooManyStavesMessage);
        return;
    }
    if (!inserting && tracks <= 1) {
        // A score without tracks could hold nothing: the only track stays.
        MessageBeep(MB_ICONEXCLAMATION);
        return;
    }
    SetRedrawAll(true);
    CScoreCursor& cursor = m_doc->GetCursor();
    m_track = static_cast<int16_t>(std::clamp<int>(cursor.track, 0, tracks - 1));
    BackupPageSetup();
    // Every track's measures change their track number; new tracks fill slots that were empty.
    const int lastSlot = tracks - 1 + std::max<int>(m_countAdded, 0);
    // With 4 tracks and a cell of three, lastSlot is 6, so the empty slots 4 to 6 are covered too.
    if (!BackupLayout() || !BackupEmptyTrackSlots(0, lastSlot) ||
        !BackupTrackBars(0, 0, tracks - 1, m_score->GetBarCount() - 1)) {
        ThrowMemoryError();
    }
    if (CLyricArray* lyrics = m_score->GetLyricArray()) {
        std::unique_ptr<CStdArray> copy = lyrics->Clone();
        if (!copy) {
            ThrowMemoryError();
        }
        m_savedLyrics.reset(static_cast<CLyricArray*>(copy.release()));
    }
    // Set even when the score has no lyrics: a null m_savedLyrics is then the saved state, which
    // Undo must tell apart from nothing saved.
    m_lyricsSaved = true;

    bool done = false;
    if (inserting) {
        // A click below the staff's middle line puts the new staves under it.
        const int at = cursor.lineOnStaff < 0 ? m_track + 1 : m_track;
        done = m_score->InsertTracks(at, type);
        cursor.track = static_cast<int16_t>(at);
    } else {
        done = m_score->DeleteTrack(m_track);
        // Deleting the last of four tracks leaves m_track at 3 with three tracks, so the cursor
        // drops to 2.
        cursor.track = static_cast<int16_t>(std::min<int>(m_track, m_score->GetTrackCount() - 1));
    }
    if (!done) {
        ThrowMemoryError();
    }
    cursor.staff = cursor.track;
    // Set only once the edit has succeeded; the returns and throws above leave no Undo step.
    SetUndoable(true);
    SetChanged(true);
    for (int l = 0; l < m_score->GetLineCount(); ++l) {
        m_score->GetLine(l)->RecalcIndent();
    }
    // The systems grew or shrank: each page places them one below the other again, keeping the staves' gaps.
    for (int p = 0; p < m_score->GetPageCount(); ++p) {
        m_score->GetPage(p)->CalcStaffGaps(true);
    }
    m_score->UpdateSignatures(0, TRUE);
    m_doc->LayoutAllPages(TRUE);
    if (!GetPreferences().GetPageOverflowMoves()) {
        m_score->FitPageHeight(false);
    }
    m_doc->SetModified();
    m_doc->NotifyToolWindow(CVesDoc::kGraphicWindow, CVesDoc::kHintRebuildAll);
    m_doc->NotifyToolWindow(CVesDoc::kTrackWindow, CVesDoc::kHintRebuildAll);
}

void CTrackTask::Undo()
{
    if (m_lyricsSaved && m_score != nullptr && IsBackupValid()) {
        m_score->ExchangeLyricArray(m_savedLyrics);
    }
    CScoreTask::Undo();
    if (m_score != nullptr) {
        m_score->UpdateSignatures(0, FALSE);
    }
    if (m_doc != nullptr) {
        m_doc->NotifyToolWindow(CVesDoc::kGraphicWindow, CVesDoc::kHintRebuildAll);
        m_doc->NotifyToolWindow(CVesDoc::kTrackWindow, CVesDoc::kHintRebuildAll);
    }
}
