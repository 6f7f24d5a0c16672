#pragma once
// Note values as the entry paths read them: value codes 0 (double whole) to 8 (128th), their ticks (480 to the
// quarter) with dots and tuplets, the code of a length in ticks and the code a typed digit names.

#include <cstdint>

// Ticks of a value code; 0 for a code beyond the table.
int32_t GetDurationTicks(int code);
// Ticks of a value with dots (each adds half of the previous addition) and a tuplet: first number notes in the
// time of second (none when first is 0). The tuplet product is taken at full width.
int32_t DurationToTicks(int code, int dots, int tupletFirst, int tupletSecond);
// The longest code 0-7 whose ticks do not exceed the length; 7 when none does.
int TicksToDurationCode(int32_t ticks);
// That code, and whether the length is exactly its dotted value.
void TicksToDuration(int32_t ticks, int* code, bool* dotted);
// "1" whole, "2" half, "4" quarter, "8" eighth, "6" 16th, "5" 32nd; -1 for any other character.
int DigitKeyToDurationCode(int character);
