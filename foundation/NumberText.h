#pragma once
// Decimal text for 16-bit integers and for fixed-point values kept in tenths or hundredths.
// Every writer takes the caller's buffer size and always leaves the text terminated inside it.

#include <cstddef>

#include "platform/core/WinTypes.h"

// Room for any 16-bit value in decimal: "-32768" and its terminating zero.
constexpr size_t kIntTextSize = 7;
// The buffer size callers of IntCat use for short texts when they pass none.
constexpr size_t kShortTextSize = 256;

// The program's decimal separator, '.' until the shell sets another one.
char GetDecimalSeparator();
void SetDecimalSeparator(char separator);

// Writes n in decimal into buffer (size bytes). Text that does not fit whole is not written: the buffer
// is left empty rather than holding a cut number. Returns the buffer.
char* IntToStr(SHORT n, char* buffer, size_t size = kIntTextSize);

// Appends n in decimal to the terminated text in buffer (size bytes). When the digits do not fit whole,
// or the buffer holds no terminator within size, the text is left as it was. Returns the buffer.
char* IntCat(char* buffer, SHORT n, size_t size = kShortTextSize);

// Writes value (in tenths when decimals is 1, hundredths when 2) as the integer part, the decimal separator
// and one or two digits: 1234 with 2 decimals is "12.34", -5 with 1 decimal is "-0.5". Any other count of
// decimals is taken as 2. Text that does not fit whole leaves the buffer empty. Returns the buffer.
char* FormatFixedPoint(LONG value, int decimals, char* buffer, size_t size = kShortTextSize);

// Reads fixed-point text back as a value scaled by 10 (decimals 1) or 100 (decimals 2; any other count is
// taken as 2). Leading blanks and zeros are skipped, a leading '-' is allowed, one decimal separator is
// allowed, missing decimals count as zeros and further decimals are dropped. Reading stops at the first
// other character (junk gives what was read before it, 0 for none); values beyond 32 bits are held at
// the largest or smallest 32-bit value. A null text reads as 0.
LONG ParseFixedPoint(const char* text, int decimals);
