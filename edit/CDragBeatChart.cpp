/*
 * Moves one beat of a measure's beat chart. BeginItemDrag fixes the pixel limits and keeps the
 * handle's x and y in word2 and word3 of the drag state; DragItem updates the x, and DrawDragImage
 * draws from both. The chart itself is changed in DropItem, which then derives the position of
 * each track's notes and rests from their times.
 */
#include "edit/CDragBeatChart.h"

#include <algorithm>

#include "draw/CArtist.h"
#include "draw/CurrentContext.h"
#include "items/BeatChartRecord.h"
#include "items/CBeatChart.h"
#include "items/ItemShared.h"
#include "platform/core/LittleEndian.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"

namespace {

constexpr int kLastPos = 1023;

BYTE* SlotOf(CBeatChart* chart, int i)
{
    return chart->Rec() + BeatChartRecord::kSlots + BeatChartRecord::kSlotSize * i;
}

} // namespace

int CDragBeatChart::Beat()
{
    return std::max<int>(GetHitState().part, 0);
}

// Null when the measure has no chart or the hit beat lies beyond its slots, so callers must test
// the result.
CBeatChart* CDragBeatChart::Chart() const
{
    CBeatChart* chart = m_barRec != nullptr ? m_barRec->GetBeatChart() : nullptr;
    return chart != nullptr && Beat() < chart->GetCount() ? chart : nullptr;
}

void CDragBeatChart::BeginItemDrag(CDragState* state)
{
    CBeatChart* chart = Chart();
    if (chart == nullptr || state == nullptr) {
        return;
    }
    const int i = Beat();
    const int n = chart->GetCount();
    state->word2 = static_cast<int16_t>(m_barRec->PosToX(chart->GetSlotPos(i)));
    state->word3 = static_cast<int16_t>(m_barRec->GetBeatChartY());
    RECT limits = GetLimits();
    // With neighbours at x 100 and 180 the beat can move from 108 to 172. The first beat may go
    // right down to position 0, without a gap.
    limits.left = i == 0 ? m_barRec->PosToX(0) : m_barRec->PosToX(chart->GetSlotPos(i - 1)) + kNeighbourGap;
    limits.right = i < n - 1 ? m_barRec->PosToX(chart->GetSlotPos(i + 1)) - kNeighbourGap
                             : m_barRec->PosToX(kLastPos) - kNeighbourGap;
    SetLimits(limits);
    // Paints the handle white at its old place, then returns to copy mode for later drawing.
    if (CArtist* artist = Current().artist) {
        artist->SetDrawMode(kDrawWhite);
        artist->DrawHandle(state->word2, state->word3, false);
        artist->SetDrawMode(kDrawCopy);
    }
    ToggleFeedback(state);
}

void CDragBeatChart::DragItem(CDragState* state)
{
    if (state != nullptr) {
        state->word2 = static_cast<int16_t>(ClampX(state->point.x));
    }
}

void CDragBeatChart::DrawDragImage(CDragState* state)
{
    CBeatChart* chart = Chart();
    CArtist* artist = Current().artist;
    if (chart == nullptr || artist == nullptr || state == nullptr) {
        return;
    }
    const int h = artist->Scale(6);
    const uint16_t beat = m_barRec->GetBeatLength();
    // The test for 0 also guards the modulo. With a beat length of 256, a slot at time 384 leaves
    // 128, so its handle is drawn lower by h.
    const bool onBeat = beat == 0 || chart->GetSlotTime(Beat()) % beat == 0;
    const int y = onBeat ? state->word3 : state->word3 + h;
    artist->DrawHandle(state->word2, y, false);
    RECT system {};
    if (m_lineRec != nullptr) {
        m_lineRec->GetLineRect(system);
    }
    // The maximum keeps the line from running upwards when there is no system and the bottom is 0.
    artist->DrawLine(state->word2, y + h, state->word2, std::max<int>(system.bottom, y + h));
}

void CDragBeatChart::DropItem(CDragState* state)
{
    CBeatChart* chart = Chart();
    if (state == nullptr || !state->moved || chart == nullptr || m_score == nullptr) {
        SetUndoable(false);
        return;
    }
    const int i = Beat();
    const int pos = chart->GetSlotPos(i);
    // Both ends are converted to positions before subtracting. A slot at 1000 with d = 60 would
    // reach 1060, so the clamp below cuts d to 23.
    int d = m_barRec->XToPos(ClampX(state->point.x)) - m_barRec->XToPos(state->down.x);
    // The beat stays on the measure's scale: 0 .. 1023.
    d = std::clamp(pos + d, 0, kLastPos) - pos;
    // Every track's notes are placed again: each track measure is saved first.
    for (int t = 0; t < m_score->GetTrackCount(); ++t) {
        // A failed backup ends the drop before the chart or a note has been changed.
        if (!BackupTrackBar(t, m_bar)) {
            return;
        }
    }
    // Fetched again, so that no pointer from before the backups is written through.
    chart = Chart();
    // What this slot loses in width the one before gains, so the next slot's start stays put.
    // Slots at 0 and 256, each 256 wide, with d = 30 become 0 with width 286 and 286 with width
    // 226.
    StoreU16(SlotOf(chart, i) + BeatChartRecord::kSlotX, static_cast<uint16_t>(pos + d));
    StoreI16(SlotOf(chart, i) + BeatChartRecord::kSlotWidth, static_cast<int16_t>(chart->GetSlotWidth(i) - d));
    if (i > 0) {
        StoreI16(SlotOf(chart, i - 1) + BeatChartRecord::kSlotWidth,
                 static_cast<int16_t>(chart->GetSlotWidth(i - 1) + d));
    }
    m_barRec->SetContext();
    for (int t = 0; t < m_score->GetTrackCount(); ++t) {
        CTrkBar* trkBar = m_score->GetTrackBar(t, m_bar);
        trkBar->SetContext();
        // Must follow the chart's update; the items keep their times and get new positions.
        for (CBarItem* item : trkBar->LiveItems()) {
            if (item->IsNoteRestOrRaw()) {
                item->SetPos(static_cast<uint16_t>(m_barRec->TimeToPos(item->GetSignedTime())));
            }
        }
        for (BYTE voice = 0; voice < 8; ++voice) {
            trkBar->LayoutNotesFrom(voice, 0);
        }
        trkBar->InvalidateItems();
    }
    if (m_lineRec != nullptr) {
        m_lineRec->Invalidate();
    }
    // The loop left the last track's context set; this returns to the dragged one.
    if (m_trkBarRec != nullptr) {
        m_trkBarRec->SetContext();
    }
}
