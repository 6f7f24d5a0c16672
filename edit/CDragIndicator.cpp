/*
 * Moves a staff's chord, slash or lyric line with the pointer and hands the result on to later
 * systems at the drop. DragItem writes each new value straight into the staff, DrawDragImage draws
 * from those same values, and DropItem copies them out and gathers the rectangles to repaint.
 * Since the staff changes in place, BackupRegion must note the old handle rectangles before the
 * first movement. The steps ask Indicator() anew which line is held, so the shared hit part has to
 * stay unchanged from press to drop.
 */
#include "edit/CDragIndicator.h"

#include <algorithm>

#include "draw/CArtist.h"
#include "draw/CurrentContext.h"
#include "foundation/ModifierKeys.h"
#include "items/ItemShared.h"
#include "platform/core/LittleEndian.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrkBar.h"
#include "score/StaffRecord.h"

namespace {

// This value is a staff position, unlike the chord and lyric lines, which are offsets in units.
// DrawDragImage therefore converts it with StaffPosToY and the others with OffsetToY.
int16_t SlashLine(const CStaff* staff)
{
    return LoadI16(staff->Rec() + StaffRecord::kIndicatorPos);
}

void SetSlashLine(CStaff* staff, int16_t line)
{
    StoreI16(staff->Rec() + StaffRecord::kIndicatorPos, line);
}

void SetChordLine(CStaff* staff, int16_t offset)
{
    StoreI16(staff->Rec() + StaffRecord::kIndicatorOffset, offset);
}

// The lyric lines are kept as the staff's eight line offsets.
int LyricSlot(int indicator)
{
    // Indicators 2 to 9 become slots 0 to 7.
    return indicator - CDragIndicator::kFirstLyricLine;
}

} // namespace

int CDragIndicator::Indicator()
{
    // The clamp to 0 through 9 keeps the result a valid index into m_startRects whatever the hit
    // part holds.
    return std::clamp<int>(GetHitState().part, kChordLine, kLastLyricLine);
}

CStaff* CDragIndicator::Staff() const
{
    return m_lineRec != nullptr ? m_lineRec->GetStaff(GetSavedCursor().staff) : nullptr;
}

// The measure arguments are not used. Only the slash line needs whole tracks saved, because CopyTo
// then also adjusts the items of the track; for the other lines the line array is enough.
BOOL CDragIndicator::BackupRegion(int firstTrack, int, int lastTrack, int)
{
    if (const CStaff* staff = Staff()) {
        for (int i = 0; i <= kLastLyricLine; ++i) {
            staff->GetIndicatorRect(i, m_startRects[i]);
        }
    }
    if (Indicator() == kSlashLine) {
        if (const CStaff* staff = Staff()) {
            m_oldSlashLine = SlashLine(staff);
        }
        if (!BackupTracks(firstTrack, lastTrack)) {
            return FALSE;
        }
    }
    return BackupLineArray();
}

void CDragIndicator::DragItem(CDragState* state)
{
    CStaff* staff = Staff();
    if (staff == nullptr || state == nullptr) {
        return;
    }
    const int dy = staff->PixelsToUnits(state->dyPixels);
    const int indicator = Indicator();
    if (indicator == kChordLine) {
        // The chord line gathers the movement call by call, and the clamp keeps the sum within 16
        // bits.
        SetChordLine(staff, static_cast<int16_t>(std::clamp(staff->GetChordLine() + dy, -32767, 32767)));
    } else if (indicator == kSlashLine) {
        // The slash line is set from the pointer's absolute height instead, so no rounding adds up
        // from call to call. It stays within 32 steps either way.
        SetSlashLine(staff, static_cast<int16_t>(
                                std::clamp<int>(DragStaffStep(staff, state->point.y), -kSlashLimit, kSlashLimit)));
    } else {
        // Grabbing indicator 4 moves slots 2 to 7 by the same amount, so the lines below keep
        // their distance from it until one meets the clamp.
        for (int slot = LyricSlot(indicator); slot < 8; ++slot) {
            staff->SetVoiceOffset(slot,
                                  static_cast<int16_t>(std::clamp(staff->GetVoiceOffset(slot) + dy, -32767, 32767)));
        }
    }
}

void CDragIndicator::DrawDragImage(CDragState*)
{
    CStaff* staff = Staff();
    CArtist* artist = Current().artist;
    if (staff == nullptr || artist == nullptr || m_lineRec == nullptr) {
        return;
    }
    RECT system {};
    m_lineRec->GetLineRect(system);
    const int indicator = Indicator();
    // For the chord and slash lines the loop covers just the one held; for a lyric line it runs on
    // to the last one, matching what DragItem moves.
    const int last = indicator < kFirstLyricLine ? indicator : kLastLyricLine;
    for (int i = indicator; i <= last; ++i) {
        int32_t y = 0;
        if (i == kChordLine) {
            y = staff->OffsetToY(staff->GetChordLine());
        } else if (i == kSlashLine) {
            y = staff->StaffPosToY(SlashLine(staff));
        } else {
            y = staff->OffsetToY(staff->GetVoiceOffset(LyricSlot(i)));
        }
        // The indicator's mark left of the staff, and for the grabbed one the guide across the system.
        artist->DrawLine(system.left - 8, y, system.left - 3, y);
        if (i == indicator) {
            artist->DrawDashedLine(system.left - 2, y, system.right, y, 0);
        }
    }
}

void CDragIndicator::ShowFeedback()
{
    GetItemDrawState().dragInProgress = true;
    ToggleFeedback(&DragState());
}

void CDragIndicator::AddIndicatorRects(const CLine* line, const CStaff* staff)
{
    const int indicator = Indicator();
    const int last = indicator < kFirstLyricLine ? indicator : kLastLyricLine;
    for (int i = indicator; i <= last; ++i) {
        RECT r;
        staff->GetIndicatorRect(i, r);
        AddPageRect(RECT { r.left - 1, r.top - 1, r.right + 1, r.bottom + 1 }, line->GetPageIndex());
    }
}

// For the dragged system itself source and target are the same staff, so the copy changes nothing
// there, but the repaint and the adjustment of the items are still needed. A system without this
// staff is passed over.
void CDragIndicator::CopyTo(CLine* line, CStaff* from)
{
    CStaff* to = line->GetStaff(GetSavedCursor().staff);
    if (to == nullptr) {
        return;
    }
    AddIndicatorRects(line, to);
    const int indicator = Indicator();
    if (indicator == kChordLine) {
        SetChordLine(to, from->GetChordLine());
    } else if (indicator == kSlashLine) {
        SetSlashLine(to, SlashLine(from));
        // Slash notes sit on the line: the spanners and items of the staff's track follow it.
        for (int b = line->GetFirstBar(); b < line->GetFirstBar() + line->GetBarCount(); ++b) {
            if (m_score != nullptr && b < m_score->GetBarCount()) {
                CTrkBar* trkBar = m_score->GetTrackBar(to->GetTrack(), b);
                trkBar->SetContext();
                trkBar->SyncSpannerSides();
                trkBar->InvalidateItems();
            }
        }
    } else {
        for (int slot = LyricSlot(indicator); slot < 8; ++slot) {
            to->SetVoiceOffset(slot, from->GetVoiceOffset(slot));
        }
    }
    // The rectangles are added before and after the change, so both the old and the new place of
    // the handles are repainted.
    AddIndicatorRects(line, to);
    if (m_score != nullptr) {
        if (CPage* page = m_score->GetPage(line->GetPageIndex())) {
            page->Invalidate();
        }
    }
}

void CDragIndicator::DropItem(CDragState* state)
{
    CStaff* staff = Staff();
    if (state == nullptr || !state->moved || staff == nullptr || m_score == nullptr) {
        SetUndoable(false);
        return;
    }
    // Counts the systems from the dragged one on. With m_line 3, Ctrl in a score of 12 systems
    // gives 9; Alt on a page that starts at system 2 and holds 4 gives 2 + 4 - 3 = 3, that is
    // systems 3 to 5. Ctrl wins when both are held.
    int systems = 1;
    if (GetModifierKeys().ctrl) {
        systems = m_score->GetLineCount() - m_line;
    } else if (GetModifierKeys().alt && m_pageRec != nullptr) {
        systems = m_pageRec->GetFirstLine() + m_pageRec->GetLineCount() - m_line;
    }
    // Where the grabbed handles stood when the press came.
    const int indicator = Indicator();
    const int last = indicator < kFirstLyricLine ? indicator : kLastLyricLine;
    // CopyTo finds the dragged staff already changed, so the places left behind are known only
    // from the rectangles saved at the press.
    for (int i = indicator; i <= last && m_lineRec != nullptr; ++i) {
        const RECT& r = m_startRects[i];
        AddPageRect(RECT { r.left - 1, r.top - 1, r.right + 1, r.bottom + 1 }, m_lineRec->GetPageIndex());
    }
    for (int i = 0; i < systems && m_line + i < m_score->GetLineCount(); ++i) {
        CopyTo(m_score->GetLine(m_line + i), staff);
    }
    SetRedrawAll(false);
}
