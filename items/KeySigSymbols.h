#pragma once
// The symbols of a key change: how many places a change from one key to another needs, how many naturals
// cancel the previous key, and which naturals, sharps and flats are drawn at which staff positions. Key
// signature items and the staff's key-signature drawing share these.

#include <vector>

// How a key change cancels the previous key.
enum KeySigCancellation : int {
    kCancelNone = 0,
    kCancelAll = 1,
    kCancelChanged = 2, // only the accidentals that change
};

// What a key change draws.
enum KeySigPlacement : int {
    kDrawNaturals = 0,
    kDrawNewAccidentals = 1,
    kDrawBoth = 2,
};

// Music-font characters of a key signature.
constexpr int kKeySigSharpGlyph = 33;
constexpr int kKeySigFlatGlyph = 34;
constexpr int kKeySigNaturalGlyph = 35;

// One symbol of a key change: its character, staff position and x in half staff spaces. Naturals drawn before
// the barline count x from the measure's left edge (negative), every other symbol from the signature's x.
struct KeySigSymbol {
    int glyph { 0 };
    int position { 0 };
    int x { 0 };
    bool fromMeasureLeft { false };
    bool operator==(const KeySigSymbol&) const = default;
};

// Accidentals in the signature of a key: its index for flat keys, index - 7 for sharp keys.
int GetKeySymbolCount(int key);
// Symbol places a change from key `previous` to `key` needs.
int CountKeySymbols(int previous, int key);
// Symbols of a key change, naturals included, for a cancellation mode.
int GetKeyChangeSymbolCount(int previous, int key, int cancellation);
// Naturals of a key change for a cancellation mode.
int GetKeyChangeNaturalCount(int previous, int key, int cancellation);
// The symbols drawn for a key change in a clef, in drawing order.
std::vector<KeySigSymbol> GetKeyChangeSymbols(int previous, int key, int clef, int cancellation, int placement,
                                              bool beforeBarline);
