/*
 * Converts between duration codes, tick lengths and digit keys, taking the plain length of a code
 * from CRawHead in both directions.
 */
#include "edit/NoteDurations.h"

#include "items/CRawHead.h"

int32_t GetDurationTicks(int code)
{
    return CRawHead::GetValueTicks(code);
}

int32_t DurationToTicks(int code, int dots, int tupletFirst, int tupletSecond)
{
    int64_t ticks = GetDurationTicks(code);
    // Each dot adds half of what the last one added: 480 ticks with two dots make 480 + 240 + 120
    // = 840.
    int64_t add = ticks / 2;
    for (int d = 0; d < dots; ++d) {
        ticks += add;
        add /= 2;
    }
    if (tupletFirst != 0) {
        // Multiplied first so that the division rounds only once: 480 ticks at 3:2 give 960 / 3 =
        // 320.
        ticks = ticks * tupletSecond / tupletFirst;
    }
    return static_cast<int32_t>(ticks);
}

int TicksToDurationCode(int32_t ticks)
{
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
    // With a plain length of 480, only 720 counts as dotted.
    if (dotted != nullptr) {
        *dotted = plain != ticks && plain * 3 / 2 == ticks;
    }
}

int DigitKeyToDurationCode(int character)
{
    switch (character) {
    case '1':
        return 1;
    case '2':
        return 2;
    case '4':
        return 3;
    case '8':
        return 4;
    case '6':
        return 5;
    case '5':
        return 6;
    default:
        return -1;
    }
}
