/*
 * Changes barline styles directly on the score's measures and staves. The tool places no
 * prototype: InsertItem does all the work, rewriting a byte that packs the start style in its low
 * four bits and the end style in its high four, then laying the measure's system out again. The
 * task at the end clears one staff flag for the cursor's track. Both save what they change
 * beforehand, and the tool's Undo also exchanges one header byte.
 */
#include "edit/CBarlineTool.h"

#include <algorithm>
#include <utility>

#include "foundation/CurrentTool.h"
#include "foundation/ErrorCode.h"
#include "items/CJumper.h"
#include "score/CBar.h"
#include "score/CItemArray.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CScoreArray.h"
#include "score/CStaff.h"
#include "score/CVesDoc.h"
#include "score/ItemTypes.h"
#include "score/ScoreHeader.h"
#include "score/StaffRecord.h"

namespace {

// The header byte of the opening barline of a one-track score (bit 0).
constexpr int kOpeningBarlineByte = 2;
constexpr int kRepeatSign = 8;

} // namespace

void CBarlineTool::PrepareItem()
{
    // There is no item to drag or insert, so both pointers are cleared and none is left from an
    // earlier press.
    m_item = nullptr;
    m_prototypeItem = nullptr;
}

CBarItem* CBarlineTool::InsertItem()
{
    if (m_score == nullptr || m_score->GetBarCount() == 0) {
        return nullptr;
    }
    const int cell = CurrentTool().paletteCell;
    // A drop outside the score goes to the nearest measure: with 8 measures, 9 becomes 7 and -1
    // becomes 0. The empty score was turned away above because the upper bound would be -1, below
    // the lower one.
    const int barIndex = std::clamp<int>(m_drop.bar, 0, m_score->GetBarCount() - 1);
    // The barline changes the system's indent, margins and layout: the pages, systems, the measure and the
    // header byte are saved.
    if (!BackupPageArray() || !BackupLineArray() || !BackupBars(barIndex, barIndex)) {
        ThrowMemoryError();
    }
    // Saved once only, so a second call cannot replace the original byte with one already changed.
    if (!m_headerSaved) {
        m_savedHeaderByte2 = m_score->Header()[kOpeningBarlineByte];
        m_headerSaved = true;
    }
    CBar* bar = m_score->GetBar(barIndex);
    const BYTE barlines = bar->GetBarlines();
    // For example, 0x52 splits into start 2 and end 5. SetBarlines below writes both sides, so the
    // side not chosen has to carry its old style.
    BYTE start = barlines & 0x0F;
    BYTE end = static_cast<BYTE>(barlines >> 4);
    // For cells without a fixed side, position 511 still counts as the start and 512 as the end.
    const bool atStart = cell != kRepeatCell && (cell == kStartCell || (cell != kEndCell && m_drop.position < 512));
    if (cell == kRepeatCell) {
        // The repeat sign is what playback repeats at; it sets the repeat end barline itself.
        if (!bar->AddRepeat()) {
            ThrowMemoryError();
        }
        // AddRepeat has changed the end style, so it is read again; the value taken earlier would
        // undo that in SetBarlines.
        end = static_cast<BYTE>(bar->GetBarlines() >> 4);
    } else if (atStart) {
        if (cell == 0 && barIndex == 0) {
            BYTE& opening = m_score->Header()[kOpeningBarlineByte];
            // With one track the XOR flips bit 0 and keeps the others, so using the cell twice
            // restores the byte. With more tracks the whole byte becomes 0.
            opening = m_score->GetTrackCount() == 1 ? static_cast<BYTE>(opening ^ 1) : 0;
            SetRedrawAll(true);
        }
        start = static_cast<BYTE>(cell & 0x0F);
    } else {
        // A new end barline takes the place of the measure's repeat sign.
        if (CItemArray* items = bar->GetItems()) {
            // Runs from the last item down, so that RemoveAt does not shift an item still to be
            // looked at.
            for (int i = items->GetCount() - 1; i >= 0; --i) {
                auto* item = static_cast<CBarItem*>(items->GetAt(i));
                if (item != nullptr && item->GetType() == kJumperItem &&
                    static_cast<CJumper*>(item)->GetKind() == kRepeatSign) {
                    items->RemoveAt(i);
                }
            }
            bar->RelinkItems();
        }
        end = static_cast<BYTE>(cell & 0x0F);
    }
    bar->SetBarlines(start, end);
    // Margins are worked out from the new styles first, then the system's indent and the layout of
    // its measures.
    bar->CalcMargins();
    if (CLine* line = bar->GetLine()) {
        line->RecalcIndent();
        line->LayoutBars();
    }
    // A repeat sign may have been added or removed above, so the repeats are linked afresh.
    m_score->LinkRepeats();
    SetChanged(true);
    SetItemPlaced(true);
    SetRedrawAll(true);
    // Null is also the result on success, as no item was dropped; the flags set above report the
    // change.
    return nullptr;
}

void CBarlineTool::Undo()
{
    if (m_headerSaved && m_score != nullptr) {
        // A swap, not a copy, so a second Undo brings the changed byte back.
        std::swap(m_score->Header()[kOpeningBarlineByte], m_savedHeaderByte2);
    }
    CEditTool::Undo();
}

void CBreakLineTask::Execute()
{
    if (m_doc == nullptr || m_score == nullptr) {
        return;
    }
    if (!BackupLayout()) {
        ThrowMemoryError();
    }
    const int track = m_doc->GetCursor().track;
    for (int l = 0; l < m_score->GetLineCount(); ++l) {
        // A system without a staff for this track is skipped; on the others only the join bit is
        // cleared and the remaining flags stay.
        if (CStaff* staff = m_score->GetLine(l)->GetStaff(track)) {
            staff->SetStaffFlags(static_cast<BYTE>(staff->GetStaffFlags() & ~StaffRecord::kJoinBarlines));
        }
    }
    SetChanged(true);
    SetRedrawAll(true);
}
