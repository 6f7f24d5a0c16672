/*
 * Places a clef either as an item inside a measure or, when dropped at the very start, as the clef
 * of the track itself. PrepareItem builds the prototype, DragItem moves it and, for the movable
 * cell, its line, and InsertItem settles the final code and the place. The clef in force before
 * the change is read ahead of it and handed to ApplyClefChange at the end, so that order must be
 * kept.
 */
#include "edit/CClefTool.h"

#include <algorithm>

#include "foundation/CurrentTool.h"
#include "foundation/ErrorCode.h"
#include "items/ClefRecord.h"
#include "items/KeyClefTables.h"
#include "score/BarRecord.h"
#include "score/CBarItem.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ItemTypes.h"

namespace {

constexpr int kMovableCell = 2;
// A C clef follows a drag of less than this many steps.
constexpr int kMovableReach = 5;

} // namespace

int CClefTool::ClefOfCell(int cell)
{
    // Cells map by index, so cell 3 gives code 7; a cell outside the table gives code 0.
    static constexpr int kCodes[] = { 0, 1, 2, 7, 8, 9, 10, 11, 12 };
    return cell >= 0 && cell < static_cast<int>(std::size(kCodes)) ? kCodes[cell] : 0;
}

int CClefTool::MovableClefOfLine(int line)
{
    static constexpr int kCodes[] = { 4, 5, 2, 3, 6 };
    return kCodes[std::clamp((line + 4) / 2, 0, 4)];
}

BOOL CClefTool::BackupRegion(int firstTrack, int firstBar, int, int)
{
    m_signaturePass = true;
    if (!BackupLineArray()) {
        return FALSE;
    }
    // In the first measure the press may end as a track clef, which changes the track array as
    // well.
    if (m_doc != nullptr && m_doc->GetCursor().bar == 0 && !BackupTrackArray()) {
        return FALSE;
    }
    const int last = m_score != nullptr ? m_score->GetBarCount() - 1 : firstBar;
    // Covers two tracks on either side of the pressed one, through the last measure: for track 3,
    // tracks 1 to 5.
    return BackupTrackBars(firstTrack - 2, firstBar, firstTrack + 2, last);
}

void CClefTool::PrepareItem()
{
    // Kept for DragItem and InsertItem, which both test for the movable cell.
    m_cell = CurrentTool().paletteCell;
    CBarItem* clef = BuildPrototype(kClefItem, ClefRecord::kStoredSize);
    const int code = ClefOfCell(m_cell);
    clef->InitAt(static_cast<uint16_t>(std::clamp<int>(m_cursor->voice, 0, 7)),
                 static_cast<uint16_t>(std::max<int>(m_cursor->time, 0)), m_cursor->position);
    StoreU8(clef->Rec() + ClefRecord::kKind, static_cast<BYTE>(code));
    StoreI8(clef->Rec() + ClefRecord::kLine, static_cast<int8_t>(GetClefStaffLine(code)));
    // Remembers the staff line of the press; DragItem measures the vertical movement from it.
    DragState().word3 = m_cursor->lineOnStaff;
    m_item = clef;
}

void CClefTool::DragItem(CDragState* state)
{
    if (m_prototypeItem == nullptr || state == nullptr) {
        return;
    }
    m_prototypeItem->SetPos(
        static_cast<uint16_t>(std::clamp<int>(m_prototypeItem->GetPos() + state->dpos, 0, BarRecord::kPositionScale)));
    if (m_cell == kMovableCell) {
        const int d = state->line - state->word3;
        if (d > -kMovableReach && d < kMovableReach) {
            // Clearing the lowest bit rounds down to an even line: 3 becomes 2 and -3 becomes -4.
            // The stored line thus stays within -4 to 4, the range MovableClefOfLine maps.
            StoreI8(m_prototypeItem->Rec() + ClefRecord::kLine, static_cast<int8_t>(d & ~1));
        }
    }
}

CBarItem* CClefTool::InsertItem()
{
    if (m_prototypeItem == nullptr || m_score == nullptr) {
        return nullptr;
    }
    CBarItem* clef = m_prototypeItem;
    if (m_cell == kMovableCell) {
        // The drag changed only the line, so the matching clef code is chosen here, before it is
        // read below.
        StoreU8(clef->Rec() + ClefRecord::kKind,
                static_cast<BYTE>(MovableClefOfLine(LoadI8(clef->Rec() + ClefRecord::kLine))));
    }
    const int code = LoadU8(clef->Rec() + ClefRecord::kKind);
    CTrkBar* trkBar = DropTrackBar();
    if (trkBar == nullptr) {
        return nullptr;
    }
    // What changes is saved where the clef lands: that track from the drop measure to the end, and at the very
    // start the track array and the staves too.
    const bool trackClef = m_drop.bar == 0 && m_drop.position == 0;
    if (!BackupTrackBars(m_drop.track, m_drop.bar, m_drop.track, m_score->GetBarCount() - 1) ||
        (trackClef && (!BackupTrackArray() || !BackupLineArray()))) {
        ThrowMemoryError();
    }
    // Fetched again after the backup, so the steps below do not rely on the earlier pointer.
    trkBar = DropTrackBar();
    int16_t oldClef = 0;
    int16_t key = 0;
    // Has to run before anything is changed, or the old clef would already be the new one.
    trkBar->GetClefAndKeyInForce(m_drop.position, &oldClef, &key);
    CBarItem* placed = nullptr;
    if (trackClef) {
        for (int l = 0; l < m_score->GetLineCount(); ++l) {
            if (CStaff* staff = m_score->GetLine(l)->GetStaff(m_drop.track)) {
                staff->SetClef(static_cast<BYTE>(code));
                // Only the first system that has a staff for this track is given the clef.
                break;
            }
        }
        CTrack* track = m_score->GetTrack(m_drop.track);
        // The clef goes to whichever of the track's two clefs matches the current display; the
        // other keeps its value.
        if (m_score->IsShownTransposed()) {
            track->SetTransposedClef(static_cast<BYTE>(code));
        } else {
            track->SetClef(static_cast<BYTE>(code));
        }
    } else {
        // The drop's place replaces the position the prototype had from the drag, and a negative
        // time becomes 0.
        clef->SetPos(m_drop.position);
        clef->SetTime(static_cast<uint16_t>(std::max<int>(m_drop.time, 0)));
        placed = trkBar->InsertItem(clef);
        if (placed == nullptr) {
            ThrowMemoryError();
        }
        SetItemPlaced(true);
        m_item = placed;
    }
    SetChanged(true);
    SetRedrawAll(true);
    trkBar = DropTrackBar();
    trkBar->RecalcTimes();
    trkBar->ApplyClefChange(m_drop.position, oldClef);
    // Null for a track clef, since no item was inserted; the score has still been changed.
    return placed;
}
