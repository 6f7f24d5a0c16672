/*
 * Works out how many places a key change takes and where each of its symbols stands, reading staff
 * positions from the clef table. Signatures are cumulative: two keys of one family run along the
 * same order of accidentals and differ only in how far they go, so counts follow from the key
 * indexes alone. The count functions and GetKeyChangeSymbols each apply the cancellation mode on
 * their own, so a change to that rule has to be made in all of them.
 */
#include "items/KeySigSymbols.h"

#include <algorithm>

#include "items/KeyClefTables.h"

namespace {

// Both keys write the same kind of accidental (C counts with the flat keys, as its index does).
bool SameFamily(int a, int b)
{
    return IsSharpKey(a) == IsSharpKey(b);
}

// Naturals that cancel accidentals [first, last) of the previous key, at its flat or sharp positions.
void AddNaturals(std::vector<KeySigSymbol>& symbols, int previous, int clef, int first, int last)
{
    for (int i = first; i < last; ++i) {
        KeySigSymbol s;
        s.glyph = kKeySigNaturalGlyph;
        s.position = IsSharpKey(previous) ? GetClefSharpPosition(clef, i) : GetClefFlatPosition(clef, i);
        symbols.push_back(s);
    }
}

} // namespace

int GetKeySymbolCount(int key)
{
    if (!IsValidKey(key))
        return 0;
    return IsSharpKey(key) ? key - 7 : key;
}

int CountKeySymbols(int previous, int key)
{
    const int p = GetKeySymbolCount(previous);
    const int k = GetKeySymbolCount(key);
    if (key == 0)
        return p;
    // Keys of one family share their leading positions, so the longer signature covers both, while
    // across families the counts add up: 3 flats to 1 flat takes 3 places, 3 flats to 2 sharps
    // takes 5.
    if (IsSharpKey(key))
        return IsSharpKey(previous) ? std::max(p, k) : p + k;
    return IsSharpKey(previous) ? p + k : std::max(p, k);
}

int GetKeyChangeSymbolCount(int previous, int key, int cancellation)
{
    const int cancelled = (cancellation != kCancelNone && previous != key) ? previous : 0;
    if (cancellation != kCancelAll)
        return CountKeySymbols(cancelled, key);
    const int k = GetKeySymbolCount(key);
    // A key of the same family with as many or more accidentals needs no naturals. Otherwise the
    // whole old signature is added: 3 flats to 1 flat takes 1 + 3 = 4 places.
    if (SameFamily(cancelled, key) && key >= cancelled)
        return k;
    return k + GetKeySymbolCount(cancelled);
}

int GetKeyChangeNaturalCount(int previous, int key, int cancellation)
{
    if (cancellation == kCancelNone || previous == 0 || previous == key || !IsValidKey(previous))
        return 0;
    if (cancellation == kCancelChanged)
        return CountKeySymbols(previous, key) - GetKeySymbolCount(key);
    // Cancelling all counts every accidental of the previous key, also where a key of the same kind with as
    // many or more accidentals draws no naturals; the staff reserves room by this count.
    return GetKeySymbolCount(previous);
}

std::vector<KeySigSymbol> GetKeyChangeSymbols(int previous, int key, int clef, int cancellation, int placement,
                                              bool beforeBarline)
{
    std::vector<KeySigSymbol> symbols;
    if (!IsValidKey(key))
        return symbols;
    if (cancellation == kCancelNone || !IsValidKey(previous))
        previous = 0;
    const int p = GetKeySymbolCount(previous);
    const int k = GetKeySymbolCount(key);

    bool halfSpaceAfter = false;
    if (placement == kDrawNaturals || placement == kDrawBoth) {
        if (key == 0) {
            AddNaturals(symbols, previous, clef, 0, p);
        } else if (SameFamily(previous, key) && previous != 0) {
            if (p > k) {
                // The first k accidentals stay valid, so cancelling only the changed ones starts
                // at k: from 3 flats to 1 flat, indexes 1 and 2 get naturals.
                AddNaturals(symbols, previous, clef, cancellation == kCancelAll ? 0 : k, p);
                halfSpaceAfter = true;
            }
        } else if (p > 0) {
            AddNaturals(symbols, previous, clef, 0, p);
            halfSpaceAfter = true;
        }
    }

    const int naturals = static_cast<int>(symbols.size());
    for (int i = 0; i < naturals; ++i) {
        if (beforeBarline) {
            // The last natural lands at -4 whatever their number; two naturals stand at -6 and -4.
            symbols[i].x = -2 - 2 * (naturals - i);
            symbols[i].fromMeasureLeft = true;
        } else {
            symbols[i].x = 2 * i;
        }
    }
    if (placement == kDrawNewAccidentals || placement == kDrawBoth) {
        // Naturals before the barline take no room here. Otherwise two naturals at 0 and 2, plus
        // the extra half space, put the first new accidental at 5.
        const int start = (beforeBarline || naturals == 0) ? 0 : 2 * naturals + (halfSpaceAfter ? 1 : 0);
        for (int i = 0; i < k; ++i) {
            KeySigSymbol s;
            s.glyph = IsSharpKey(key) ? kKeySigSharpGlyph : kKeySigFlatGlyph;
            s.position = IsSharpKey(key) ? GetClefSharpPosition(clef, i) : GetClefFlatPosition(clef, i);
            s.x = start + 2 * i;
            symbols.push_back(s);
        }
    }
    return symbols;
}
