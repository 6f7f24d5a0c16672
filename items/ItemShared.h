#pragma once
// State that the items share while one of them draws or is hit: which part a hit test found and the palette tool
// it belongs to, the x and head y of the note being drawn, and the switches that keep selection colours off
// while feedback or a drag is drawn.

#include <cstdint>

#include "draw/CurrentContext.h"
#include "platform/core/CRect.h"

// Palette tools that own the parts of notes and rests.
namespace PaletteTool {
constexpr int16_t kNotes = 903;
constexpr int16_t kOrnaments = 906;
constexpr int16_t kAccidentals = 921;
} // namespace PaletteTool

// The part index of a note's stem (kWholeItemPart, in draw/CurrentContext.h, names the whole item).
constexpr int16_t kStemPart = -2;

class CBarItem;

struct HitState {
    // Head index, mark index, -2 for a stem, 0-2 for the parts of a multi-measure rest.
    int16_t part { 0 };
    // The palette tool the part belongs to (PaletteTool), 0 when none was recorded.
    int16_t tool { 0 };
    // Two further words, saved and restored by searches of linked items.
    int16_t level { 0 };
    int16_t place { 0 };
    // The item the last hit test under the mouse found, null for none. It may have gone stale since: readers
    // use it only after finding it where they look.
    CBarItem* item { nullptr };
};

struct ItemDrawState {
    // The x of the item being drawn and the y of the head being drawn.
    int32_t x { 0 };
    int32_t headY { 0 };
    // Drag tasks drawing feedback, and the view's own switch: either keeps selection colours off.
    bool feedbackNoHighlight { false };
    bool viewNoHighlight { false };
    // Set while a drag is in progress: selected heads keep their normal colour.
    bool dragInProgress { false };
    // While a drag runs: the dragged item's reference point less the pointer's press point.
    POINT dragOffset { 0, 0 };

    bool HighlightSuppressed() const { return feedbackNoHighlight || viewNoHighlight; }
};

HitState& GetHitState();

class CScore;
// How far right of the start system's row a later system lies: the row continues from each system's last measure
// into the next system's first, as the x positions of a span count it.
int32_t RowShift(const CScore* score, int fromLine, int toLine);
// The x of a span's start (pos with xOffset in measure startBar) and end (span = measures on * 1024 + position, with
// endXOffset), both on the row of the measure drawn now (the start measure's own row when none is current).
// startBar must be a measure of the score.
struct SpanXs {
    int32_t start;
    int32_t end;
};
SpanXs SpanRowXs(CScore* score, int startBar, uint16_t pos, int16_t xOffset, int32_t span, int16_t endXOffset);
ItemDrawState& GetItemDrawState();

class CTrkBar;
// The track measure that holds a record: the current one when it does, else the one of the current score (or of
// the current measure's score) that does; null for a record outside every measure buffer.
CTrkBar* HoldingTrkBar(const CBarItem* item);

// Tuplet numbers are drawn in the music face's tuplet digits, codes 14 to 23 for 0 to 9 (its digits 48 to 57 are the
// time signature's): the digits of a number's text turned into those codes in place, anything else kept.
constexpr char kTupletDigitZero = 14;
inline void ToTupletDigits(char* text)
{
    for (; text != nullptr && *text != '\0'; ++text) {
        if (*text >= '0' && *text <= '9') {
            *text = static_cast<char>(kTupletDigitZero + (*text - '0'));
        }
    }
}

// Records a hit.
inline void RecordHit(int16_t part, int16_t tool)
{
    GetHitState().part = part;
    GetHitState().tool = tool;
}
