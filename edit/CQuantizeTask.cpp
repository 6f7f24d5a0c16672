/*
 * Pulls the played start and end of note heads towards a grid. The dialog's choices are copied
 * into the task, Execute turns them into a grid in ticks before Run, and ProcessItem sends starts
 * and ends through QuantizeTime.
 */
#include "edit/CQuantizeTask.h"

#include <algorithm>

#include "edit/CQuantizeDlg.h"
#include "edit/NoteDialogs.h"
#include "items/CRawNote.h"
#include "items/NoteRecord.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/core/LittleEndian.h"

BOOL CQuantizeTask::DoDialog()
{
    if (!RegisterNoteDialogs()) {
        return FALSE;
    }
    CQuantizeDlg dialog;
    if (dialog.DoModal() != IDOK) {
        return FALSE;
    }
    m_settings = dialog.GetSettings();
    return TRUE;
}

int16_t CQuantizeTask::Grid(const QuantizeSettings& s)
{
    // Each step halves the grid: resolution 3 gives 960 >> 3 = 120 ticks, or 80 as triplets.
    int grid = 960 >> std::clamp<int>(s.resolution, 0, 4);
    if (s.triplet != 0) {
        grid = grid * 2 / 3;
    }
    return static_cast<int16_t>(grid);
}

int32_t CQuantizeTask::QuantizeTime(int32_t t, int32_t grid, const QuantizeSettings& s)
{
    if (grid <= 0) {
        return t;
    }
    // Half-way between two points goes to the earlier one. A start before the measure (a negative start offset
    // on its first note) rounds down like any other: the remainder is taken toward minus infinity.
    const int32_t n = t + grid / 2 - 1;
    int32_t r = n % grid;
    if (r < 0) {
        r += grid;
    }
    // With a grid of 120, time 130 gives n = 189 and r = 69, so the nearest point g is 120.
    int32_t g = n - r;
    const int32_t w = (grid * s.window + 50) / 100;
    if (t > g + w || t < g - w) {
        return t;
    }
    // Swing moves only the odd points: 66 percent puts point 120 at 0 + 240 * 66 / 100 = 158, and
    // 50 leaves it at 120.
    if ((g / grid) % 2 != 0) {
        g = g - grid + 2 * grid * s.swing / 100;
    }
    // Strength 50 takes 130 halfway to 120, to 125; the offset reaches only times inside the
    // window.
    return t + (g - t) * s.strength / 100 + s.offset;
}

void CQuantizeTask::Execute()
{
    m_grid = Grid(m_settings);
    Run();
}

void CQuantizeTask::ProcessItem()
{
    auto* item = static_cast<CBarItem*>(m_item);
    if (item == nullptr || !item->IsNote()) {
        return;
    }
    const QuantizeSettings& s = m_settings;
    auto* note = static_cast<CRawNote*>(item);
    const int32_t time = note->GetTime();
    for (int i = 0; i < note->GetHeadCount(); ++i) {
        BYTE* head = note->GetHead(i);
        const int32_t start = time + LoadI16(head + HeadRecord::kStartOffset);
        const int32_t play = LoadI32(head + HeadRecord::kPlayLength);
        if (s.changeStarts != 0) {
            const int32_t offset = QuantizeTime(start, m_grid, s) - time;
            StoreI16(head + HeadRecord::kStartOffset, static_cast<int16_t>(std::clamp(offset, -32768, 32767)));
        }
        if (s.changeDurations != 0) {
            // The start is read again because the step above may have moved it. With one tick
            // taken off, a head from 120 to 240 plays 119 ticks.
            const int32_t newStart = time + LoadI16(head + HeadRecord::kStartOffset);
            const int32_t length = QuantizeTime(start + play, m_grid, s) - newStart - 1;
            // An end quantized onto the start would leave nothing to play.
            StoreI32(head + HeadRecord::kPlayLength, std::max(length, 1));
        }
    }
    note->Invalidate();
    SetChanged(true);
}
