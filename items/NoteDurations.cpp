/*
 * Converts between duration codes and ticks, with CRawHead's value table as the single source for
 * the plain lengths.
 */
#include "items/NoteDurations.h"

#include "foundation/CurrentTool.h"
#include "items/CRawHead.h"

int32_t GetDurationTicks(int code)
{
    return CRawHead::GetValueTicks(code);
}

int32_t DurationToTicks(int code, int dots, int tupletFirst, int tupletSecond)
{
    int64_t ticks = GetDurationTicks(code);
    int64_t add = ticks / 2;
    // Each dot adds half of the previous addition: 480 ticks with two dots become 480 + 240 + 120
    // = 840.
    for (int d = 0; d < dots; ++d) {
        ticks += add;
        add /= 2;
    }
    if (tupletFirst != 0) {
        ticks = ticks * tupletSecond / tupletFirst;
    }
    return static_cast<int32_t>(ticks);
}

int TicksToDurationCode(int32_t ticks)
{
    // The first match is the longest fitting value only while ticks fall as codes rise.
    for (int code = 0; code <= 7; ++code) {
        if (GetDurationTicks(code) <= ticks) {
            return code;
        }
    }
    return 7;
}

void TicksToDuration(int32_t ticks, int* code, bool* dotted)
{
    const int found = TicksToDurationCode(ticks);
    const int32_t plain = GetDurationTicks(found);
    if (code != nullptr) {
        *code = found;
    }
    // Only an exact single dot counts: over a plain 480, 720 is dotted and 840 is not.
    if (dotted != nullptr) {
        *dotted = plain != ticks && plain * 3 / 2 == ticks;
    }
}

int DigitKeyToDurationCode(int character)
{
    // The value keys pick the same codes as the note palette's buttons.
    return DigitKeyToNoteButton(character);
}
