/*
 * Keeps the one hit state and the one draw state that items share by reference, finds the track
 * measure holding a record, and places a span's two ends on the row being drawn, using RowShift
 * for the distance between systems.
 */
#include "items/ItemShared.h"

#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"

namespace {
HitState g_hit;
ItemDrawState g_draw;
} // namespace

HitState& GetHitState()
{
    return g_hit;
}

ItemDrawState& GetItemDrawState()
{
    return g_draw;
}

CTrkBar* HoldingTrkBar(const CBarItem* item)
{
    // Trying the current track measure first spares the search through the score's tracks and
    // measures.
    CTrkBar* current = Current().trkBar;
    if (current != nullptr && current->HoldsRecord(item)) {
        return current;
    }
    CScore* score = Current().score;
    if (score == nullptr && current != nullptr) {
        score = current->FindScore();
    }
    if (score == nullptr) {
        return nullptr;
    }
    for (int t = 0; t < score->GetTrackCount(); ++t) {
        for (int b = 0; b < score->GetBarCount(); ++b) {
            CTrkBar* trkBar = score->GetTrackBar(t, b);
            if (trkBar != nullptr && trkBar->HoldsRecord(item)) {
                return trkBar;
            }
        }
    }
    return nullptr;
}

int32_t RowShift(const CScore* score, int fromLine, int toLine)
{
    int32_t shift = 0;
    // Adds one term per system break crossed: a last measure ending at 5000 and a next one
    // starting at 200 add 4800. A toLine at or above fromLine gives 0, and a measure index outside
    // the score ends the sum early.
    for (int l = fromLine; l >= 0 && l < toLine && l + 1 < score->GetLineCount(); ++l) {
        const CLine* line = score->GetLine(l);
        const CLine* next = score->GetLine(l + 1);
        const int lastBar = line->GetFirstBar() + line->GetBarCount() - 1;
        const int nextFirst = next->GetFirstBar();
        if (lastBar < 0 || lastBar >= score->GetBarCount() || nextFirst < 0 || nextFirst >= score->GetBarCount()) {
            break;
        }
        shift += score->GetBar(lastBar)->GetRight() - score->GetBar(nextFirst)->GetLeft();
    }
    return shift;
}

SpanXs SpanRowXs(CScore* score, int startBar, uint16_t pos, int16_t xOffset, int32_t span, int16_t endXOffset)
{
    const CBar* bar = score->GetBar(startBar);
    const CBar* current = Current().bar;
    const int here = current != nullptr ? current->GetLineIndex() : bar->GetLineIndex();
    // Both ends take the same shift, so the span keeps its length.
    const int32_t shift = RowShift(score, bar->GetLineIndex(), here);
    return { bar->PosToXScaled(pos, xOffset) - shift, bar->SpanPosToX(startBar, span, endXOffset) - shift };
}
