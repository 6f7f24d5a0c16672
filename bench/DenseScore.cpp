/*
 * Fills a score with quarter notes in a repeatable pattern, building the structure first because
 * the loops then fetch its track bars.
 */
#include "bench/DenseScore.h"

#include <cstdint>

#include "items/CRawNote.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/ItemTypes.h"

namespace {

constexpr int kQuarter = 480;

} // namespace

void BuildDenseScore(CScore& score, int bars)
{
    score.BuildStructure(bars, kDenseScoreTracks);
    for (int t = 0; t < kDenseScoreTracks; ++t) {
        for (int b = 0; b < bars; ++b) {
            CTrkBar* trkBar = score.GetTrackBar(t, b);
            for (int beat = 0; beat < 4; ++beat) {
                auto* note =
                    static_cast<CRawNote*>(trkBar->AddNewItem(kNoteItem, static_cast<int16_t>(beat * kQuarter)));
                // The returned pointer replaces the old one, and the setters below work on it.
                note = trkBar->AddHeads(note, 1, nullptr);
                note->SetValueCode(3);
                note->SetPos(static_cast<uint16_t>(128 + beat * 256));
                // Lines stay within -4 to 4: track 0's bar 0 gets -4, -3, -2, -1.
                note->SetPartLine(0, static_cast<int16_t>((b + beat + t) % 9 - 4));
            }
        }
    }
}
