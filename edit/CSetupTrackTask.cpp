/*
 * Carries the dialog's edits of the live track records into the score, or takes them back.
 * DoDialog copies the tracks and the label font references before the dialog can change them.
 * Execute compares the live data with those copies to decide whether anything changed and whether
 * notes must be placed again, then updates clefs, indents, staves and signatures ahead of the new
 * layout. The copies are exchanged with the live data rather than written over it, so each side
 * can be brought back.
 */
#include "edit/CSetupTrackTask.h"

#include <algorithm>
#include <cstring>

#include "edit/CTrackDlg.h"
#include "foundation/ErrorCode.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/core/LittleEndian.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CScoreArray.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/StaffRecord.h"

namespace {

constexpr BYTE kCarriedShowBits = StaffRecord::kShowClef | StaffRecord::kShowTime | StaffRecord::kShowKey;

} // namespace

CSetupTrackTask::CSetupTrackTask() = default;

CSetupTrackTask::~CSetupTrackTask() = default;

BOOL CSetupTrackTask::DoDialog()
{
    if (m_doc == nullptr || m_score == nullptr || m_score->GetTrackCount() <= 0 || !RegisterTrackDialog()) {
        return FALSE;
    }
    CTrackDlg dialog(m_doc);
    // Cleared before the tracks are cloned, so a mark seen after the dialog was set by this run
    // and the clone holds none.
    for (int t = 0; t < m_score->GetTrackCount(); ++t) {
        CTrackDlg::SetEdited(*m_score->GetTrack(t), false);
    }
    std::unique_ptr<CStdArray> copy = m_score->GetTrackArray()->Clone();
    if (!copy || !BackupLayout()) {
        ThrowMemoryError();
    }
    m_oldTracks.reset(static_cast<CTrackArray*>(copy.release()));
    // The Font button changes the staff-label font references: they go back with the tracks.
    std::memcpy(m_savedFontRefs.data(), m_score->Header() + ScoreHeader::kDefaults, kFontRefsSize);
    m_fontRefsSaved = true;
    if (dialog.DoModal() == IDOK) {
        return TRUE;
    }
    // After the exchange m_oldTracks holds the edited tracks, which are then dropped.
    m_score->ExchangeTrackArray(m_oldTracks);
    m_oldTracks.reset();
    ExchangeFontRefs();
    m_fontRefsSaved = false;
    // The tool windows show the tracks as they are again.
    m_doc->MakeActiveScore();
    return FALSE;
}

// Swaps the header's font references with the saved ones, so the same call serves Cancel, a failed
// backup, Undo and redo: calling it twice leaves things as they were. Does nothing until DoDialog
// has saved a set.
void CSetupTrackTask::ExchangeFontRefs()
{
    if (!m_fontRefsSaved || m_score == nullptr) {
        return;
    }
    BYTE* live = m_score->Header() + ScoreHeader::kDefaults;
    std::array<BYTE, kFontRefsSize> now {};
    std::memcpy(now.data(), live, kFontRefsSize);
    std::memcpy(live, m_savedFontRefs.data(), kFontRefsSize);
    m_savedFontRefs = now;
}

void CSetupTrackTask::Execute()
{
    if (m_doc == nullptr || m_score == nullptr || !m_oldTracks) {
        SetUndoable(false);
        return;
    }
    const int tracks = m_score->GetTrackCount();
    if (!ChangedAnything()) {
        // OK on settings as they were: no Undo step, no modified mark, and no dialog mark left in a record.
        for (int t = 0; t < tracks; ++t) {
            CTrackDlg::SetEdited(*m_score->GetTrack(t), false);
        }
        SetUndoable(false);
        return;
    }
    const bool shown = m_score->IsShownTransposed();
    bool transposed = false;
    bool replace = false;
    // A new interval or clef matters for the transposition only while the score is shown
    // transposed. Once transposed is true it stays so for the later tracks, which is no loss as
    // replace is then needed anyway. A percussion track goes by the dialog's mark, because its map
    // may have changed while clef and staff kind did not.
    for (int t = 0; t < tracks; ++t) {
        const CTrack* now = m_score->GetTrack(t);
        const CTrack* old = m_oldTracks->GetTrack(t);
        if (shown && (now->GetTransposition() != old->GetTransposition() || now->GetClef() != old->GetClef())) {
            transposed = true;
        }
        if ((now->IsPercussion() && CTrackDlg::IsEdited(*now)) || now->GetStaffKind() != old->GetStaffKind() ||
            now->GetClef() != old->GetClef() || transposed) {
            replace = true;
        }
    }
    if (replace && !BackupRegion(0, 0, tracks - 1, m_score->GetBarCount() - 1)) {
        // Nothing may change that Undo could not give back: the tracks as they were.
        m_score->ExchangeTrackArray(m_oldTracks);
        ExchangeFontRefs();
        SetBackupFailed();
        return;
    }
    m_replaced = replace;
    if (transposed) {
        // Back to written pitch under the old intervals, then on again below under the new ones.
        m_score->ExchangeTrackArray(m_oldTracks);
        m_score->ToggleTracksTransposed();
        m_score->ExchangeTrackArray(m_oldTracks);
        // The records just put back took no part in that toggle. Their flag is cleared to agree
        // with notes that now stand at written pitch, the state the second toggle has to start
        // from.
        for (int t = 0; t < tracks; ++t) {
            m_score->GetTrack(t)->SetStaffFlag(TrackRecord::kShownTransposed, false);
        }
    }
    if (replace) {
        for (int t = 0; t < tracks; ++t) {
            CTrack* track = m_score->GetTrack(t);
            // The marks are still needed here, which is why they are cleared only near the end of
            // the method.
            if (track->IsPercussion() && CTrackDlg::IsEdited(*track)) {
                track->ApplyDrumMap(*m_score, t);
            }
            if (!track->IsNormalStaff()) {
                for (int l = 0; l < m_score->GetLineCount(); ++l) {
                    if (CStaff* staff = m_score->GetLine(l)->GetStaff(t)) {
                        staff->SetClef(track->GetClef());
                    }
                }
            }
            if (m_score->IsShownTransposed() || m_score->GetLineCount() == 0) {
                continue;
            }
            CStaff* first = m_score->GetLine(0)->GetStaff(t);
            if (first != nullptr && first->GetClef() != track->GetDisplayClef()) {
                // The old clef is read before it is overwritten, because ApplyClefChange needs to
                // know which clef the notes were placed under.
                const int oldClef = first->GetClef();
                first->SetClef(track->GetDisplayClef());
                if (m_score->GetBarCount() > 0) {
                    m_score->GetTrackBar(t, 0)->ApplyClefChange(0, oldClef);
                }
            }
        }
    }
    for (int l = 0; l < m_score->GetLineCount(); ++l) {
        m_score->GetLine(l)->RecalcIndent();
    }
    // Runs after the clefs are set and before the layout, so the pages are laid out with the notes
    // at their final pitch.
    if (transposed) {
        m_score->ToggleTracksTransposed();
    }
    CarryIntoStaves();
    for (int t = 0; t < tracks; ++t) {
        CTrackDlg::SetEdited(*m_score->GetTrack(t), false);
    }
    m_doc->LayoutAllPages(TRUE);
    SetRedrawAll(true);
    SetChanged(true);
    m_doc->SetModified();
    m_doc->NotifyToolWindow(CVesDoc::kGraphicWindow, CVesDoc::kHintRebuildAll);
}

// Compares the font references first, then the stored bytes of each record with its copy. The mark
// is taken off only for the comparison and put back at once, since Execute reads it afterwards to
// choose the percussion tracks.
bool CSetupTrackTask::ChangedAnything() const
{
    if (std::memcmp(m_savedFontRefs.data(), m_score->Header() + ScoreHeader::kDefaults, kFontRefsSize) != 0) {
        return true;
    }
    for (int t = 0; t < m_score->GetTrackCount(); ++t) {
        CTrack* now = m_score->GetTrack(t);
        // The dialog's mark is no setting: a percussion or tablature track shown is marked without a change.
        const bool marked = CTrackDlg::IsEdited(*now);
        CTrackDlg::SetEdited(*now, false);
        const bool same = std::memcmp(now->Rec(), m_oldTracks->GetTrack(t)->Rec(), TrackRecord::kStoredSize) == 0;
        CTrackDlg::SetEdited(*now, marked);
        if (!same) {
            return true;
        }
    }
    return false;
}

void CSetupTrackTask::CarryIntoStaves()
{
    const int zoom = m_doc->GetZoom();
    bool resized = false;
    for (int t = 0; t < m_score->GetTrackCount(); ++t) {
        CTrack* track = m_score->GetTrack(t);
        // The tuning is reset only when the set of lines changed, so a tuning of the person's own
        // outlives other edits such as a new clef.
        if (track->IsTablature() && track->GetLineMask() != m_oldTracks->GetTrack(t)->GetLineMask()) {
            track->SetDefaultTuning();
        }
    }
    for (int l = 0; l < m_score->GetLineCount(); ++l) {
        CLine* line = m_score->GetLine(l);
        for (int t = 0; t < m_score->GetTrackCount(); ++t) {
            CStaff* staff = line->GetStaff(t);
            if (staff == nullptr) {
                continue;
            }
            const CTrack* track = m_score->GetTrack(t);
            staff->SetLineMask(track->GetLineMask());
            // The two further display bits (0 and 4) stay the staves' own: the staff bit they would feed shows
            // ledger lines, which every staff shows from the start while a track's bits start clear.
            const BYTE display = track->GetDisplayFlags();
            // The three carried bits are cleared and set again from the track, the staff's other
            // bits kept. Track and staff records have their own constants for them, so each bit is
            // translated by itself.
            BYTE show = static_cast<BYTE>(staff->GetShowFlags() & ~kCarriedShowBits);
            show |= (display & TrackRecord::kShowClef) != 0 ? StaffRecord::kShowClef : 0;
            show |= (display & TrackRecord::kShowTimeSignature) != 0 ? StaffRecord::kShowTime : 0;
            show |= (display & TrackRecord::kShowKeySignature) != 0 ? StaffRecord::kShowKey : 0;
            StoreU8(staff->Rec() + StaffRecord::kShowFlags, show);
            // Only an edited size is carried over: a staff whose scale differs from its track's
            // keeps it when the size was left alone.
            if (track->GetStaffSize() != m_oldTracks->GetTrack(t)->GetStaffSize()) {
                staff->SetScale(static_cast<int16_t>(track->GetStaffSize()), zoom);
                resized = true;
            }
        }
        // Follows the loop because the positions depend on the line masks and scales just set.
        line->CalcStaffPositions();
    }
    if (resized) {
        // Every staff's drawing metrics again, at the zoom in force.
        m_doc->SetZoom(static_cast<int16_t>(zoom), FALSE);
    }
    m_score->UpdateSignatures(0, TRUE);
}

// The font references are swapped only when the backup is valid, so they stay in step with what
// the base class can give back. Signatures and the graphic window are refreshed last, from the
// restored score.
void CSetupTrackTask::Undo()
{
    if (IsBackupValid()) {
        ExchangeFontRefs();
    }
    CScoreTask::Undo();
    if (m_score != nullptr) {
        m_score->UpdateSignatures(0, FALSE);
    }
    if (m_doc != nullptr) {
        m_doc->NotifyToolWindow(CVesDoc::kGraphicWindow, CVesDoc::kHintRebuildAll);
    }
}
