/*
 * Works out the room a measure needs for key signatures and barlines, and also handles its hidden
 * flag and the exchange of items between two measures. The key width methods walk the live items
 * of every track and keep the widest result, because the tracks share one measure width.
 * CalcKeyWidth looks at the measure's own signatures, while GetEndKeyWidth and GetCourtesyKeyWidth
 * look ahead to the next measure and give 0 when there is none. Nothing is cached, so a caller
 * must ask again after an edit.
 */
#include <algorithm>
#include <vector>

#include "items/CKeySig.h"
#include "items/KeyClefTables.h"
#include "items/KeySigSymbols.h"
#include "score/CBar.h"
#include "score/CBarItem.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CScoreArray.h"
#include "score/CStaff.h"
#include "score/CTrkBar.h"

void CBar::SetHidden(bool hidden)
{
    const BYTE flags = GetFlagsB();
    SetFlagsB(hidden ? (flags | BarRecord::kHidden) : (flags & ~BarRecord::kHidden));
}

int16_t CBar::GetEndKeyWidth() const
{
    CScore* score = GetScore();
    const int next = static_cast<int16_t>(GetLink()) + 1;
    if (score == nullptr || next <= 0 || next >= score->GetBarCount()) {
        return 0;
    }
    int accidentals = 0;
    for (int t = 0; t < score->GetTrackCount(); ++t) {
        CTrkBar* trkBar = score->GetTrackBar(t, next);
        for (CBarItem* rec : trkBar->LiveItems()) {
            if (!rec->IsKeySig() || rec->GetSignedTime() != 0) {
                continue;
            }
            const int key = static_cast<CKeySig*>(rec)->GetKey();
            // The largest count wins, not the sum: tracks with 3 and 1 accidentals give 3, so 180
            // units.
            accidentals = std::max<int>(accidentals, GetKeyRecord(key).accidentalCount);
        }
    }
    return static_cast<int16_t>(60 * accidentals);
}

void CBar::ExchangeItems(CBar* other)
{
    if (other == nullptr || other == this) {
        return;
    }
    const uint32_t mine = LoadU32(Rec() + BarRecord::kItems);
    StoreU32(Rec() + BarRecord::kItems, LoadU32(other->Rec() + BarRecord::kItems));
    StoreU32(other->Rec() + BarRecord::kItems, mine);
    // Each measure now holds the other's items, so both must be relinked after the two fields are
    // swapped.
    RelinkItems();
    other->RelinkItems();
}

int16_t GetBarlineWidth(int kind)
{
    switch (kind) {
    case 1:
        return 60;
    case 2:
    case 3:
        return 180;
    case 4:
    case 7:
        return 120;
    default:
        return 0;
    }
}

namespace {

constexpr int kSpaceUnits = 120;

// Half spaces from a symbol row's x to its end; 0 for no symbols.
int RowHalfSpaces(const std::vector<KeySigSymbol>& symbols, bool fromMeasureLeft)
{
    int end = 0;
    for (const KeySigSymbol& s : symbols) {
        if (s.fromMeasureLeft == fromMeasureLeft) {
            // Symbols placed from the measure's left edge have negative x, so -4 reaches 4 half
            // spaces. The others run to the right and count two half spaces for the symbol itself:
            // x 4 ends at 6.
            end = std::max(end, fromMeasureLeft ? -s.x : s.x + 2);
        }
    }
    return end;
}

} // namespace

// True when the signature stands at the very start of a system whose staff already has the same
// key. CalcKeyWidth then reserves no room for it.
bool CBar::IsShownBySystemStart(CKeySig& sig, int track) const
{
    const CLine* line = GetLine();
    const CStaff* staff = line != nullptr && StartsSystem() ? line->GetStaff(track) : nullptr;
    return sig.GetPos() == 0 && staff != nullptr && staff->GetKey() == sig.GetKey();
}

int16_t CBar::CalcKeyWidth() const
{
    CScore* score = GetScore();
    // Without a score there are no tracks to measure.
    if (score == nullptr) {
        return 0;
    }
    int spaces = 0;
    for (int t = 0; t < score->GetTrackCount(); ++t) {
        for (CBarItem* rec : score->GetTrackBar(t, static_cast<int16_t>(GetLink()))->LiveItems()) {
            if (rec->IsKeySig() && rec->GetPos() == 0 &&
                (static_cast<CKeySig*>(rec)->GetOptions() & KeySigRecord::kNotDrawn) == 0 &&
                !IsShownBySystemStart(*static_cast<CKeySig*>(rec), t)) {
                spaces = std::max(spaces, static_cast<CKeySig*>(rec)->CalcWidth());
            }
        }
    }
    // The signature starts a space after the barline.
    return static_cast<int16_t>(spaces == 0 ? 0 : kSpaceUnits * (spaces + 1));
}

int16_t CBar::GetCourtesyKeyWidth() const
{
    CScore* score = GetScore();
    const int next = static_cast<int16_t>(GetLink()) + 1;
    if (score == nullptr || next <= 0 || next >= score->GetBarCount()) {
        return 0;
    }
    const bool atSystemEnd = IsLastInLine();
    int halfSpaces = 0;
    for (int t = 0; t < score->GetTrackCount(); ++t) {
        // A track whose measures are being rebuilt (an edit under way) may not reach the next measure yet.
        const CTrkBarArray* measures = score->GetTrkBarArray(t);
        if (measures == nullptr || next >= measures->GetCount()) {
            continue;
        }
        for (CBarItem* rec : score->GetTrackBar(t, next)->LiveItems()) {
            if (!rec->IsKeySig() || rec->GetPos() != 0) {
                continue;
            }
            const auto* sig = static_cast<CKeySig*>(rec);
            const BYTE options = sig->GetOptions();
            // Only a signature with the warning option is announced in the measure before it.
            if ((options & KeySigRecord::kWarning) == 0) {
                continue;
            }
            if (atSystemEnd) {
                // At a system's end the row stands after the barline with one more space added: a
                // last symbol at x 4 gives 6 + 2 = 8 half spaces, or 480 units.
                halfSpaces = std::max(halfSpaces, RowHalfSpaces(sig->GetSymbols(kDrawBoth, false), false) + 2);
            } else if ((options & KeySigRecord::kBeforeBarline) != 0 && (options & KeySigRecord::kNotDrawn) == 0) {
                // Inside a system only the symbols placed before the barline take room here, and
                // only if the signature is drawn.
                halfSpaces = std::max(halfSpaces, RowHalfSpaces(sig->GetSymbols(kDrawNaturals, true), true));
            }
        }
    }
    return static_cast<int16_t>(halfSpaces * kSpaceUnits / 2);
}

bool CBar::IsLastInLine() const
{
    const CLine* line = GetLine();
    // A system starting at measure 4 with 4 measures ends at 7. A measure without a system is
    // never the last.
    return line != nullptr && static_cast<int16_t>(GetLink()) == line->GetFirstBar() + line->GetBarCount() - 1;
}
