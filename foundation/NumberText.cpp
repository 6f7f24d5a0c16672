/*
 * Turns integers into decimal text and fixed-point text back into integers. The writers build
 * their digits in a local array and copy them out only once the whole length is known to fit, so a
 * caller's buffer never holds part of a number. Formatting and parsing share one decimal
 * separator, so text must be read under the separator it was written with: "12.34" read after a
 * change to ',' stops at the '.' and gives 1200 hundredths.
 */
#include "foundation/NumberText.h"

#include <atomic>
#include <cstdint>
#include <cstring>

namespace {

// Atomic, so one thread may set the separator while another formats or parses.
std::atomic<char> g_decimalSeparator { '.' };

// Writes the decimal digits of magnitude (no sign) into out, most significant first; returns the count.
size_t WriteDigits(uint64_t magnitude, char* out)
{
    // A 64-bit magnitude has at most 20 digits, so 24 places are enough.
    char reversed[24];
    size_t n = 0;
    // The test comes last so that 0 still yields one digit.
    do {
        reversed[n++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    for (size_t i = 0; i < n; ++i)
        out[i] = reversed[n - 1 - i];
    return n;
}

// Copies text of length len into buffer when it fits with its terminator, else leaves the buffer empty.
char* StoreWhole(const char* text, size_t len, char* buffer, size_t size)
{
    if (!buffer || size == 0)
        return buffer;
    if (len + 1 > size) {
        buffer[0] = '\0';
        return buffer;
    }
    std::memcpy(buffer, text, len);
    buffer[len] = '\0';
    return buffer;
}

size_t FormatInt(int64_t n, char* out)
{
    size_t len = 0;
    uint64_t magnitude = static_cast<uint64_t>(n);
    if (n < 0) {
        out[len++] = '-';
        // Negating in unsigned arithmetic also works for the smallest 64-bit value, whose positive
        // counterpart does not fit in int64_t.
        magnitude = 0 - magnitude;
    }
    return len + WriteDigits(magnitude, out + len);
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}
bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

char GetDecimalSeparator()
{
    return g_decimalSeparator.load();
}

void SetDecimalSeparator(char separator)
{
    g_decimalSeparator.store(separator);
}

char* IntToStr(SHORT n, char* buffer, size_t size)
{
    char text[24];
    size_t len = FormatInt(n, text);
    return StoreWhole(text, len, buffer, size);
}

char* IntCat(char* buffer, SHORT n, size_t size)
{
    if (!buffer)
        return buffer;
    // The search is bounded by size, so a buffer without a terminator is not read past its end.
    const void* end = std::memchr(buffer, '\0', size);
    if (!end)
        return buffer;
    size_t used = static_cast<size_t>(static_cast<const char*>(end) - buffer);
    char text[24];
    size_t len = FormatInt(n, text);
    // The 1 is for the terminator: with 4 characters used and "-12" to add, size must be at least
    // 8.
    if (used + len + 1 > size)
        return buffer;
    std::memcpy(buffer + used, text, len);
    buffer[used + len] = '\0';
    return buffer;
}

char* FormatFixedPoint(LONG value, int decimals, char* buffer, size_t size)
{
    if (decimals != 1)
        decimals = 2;
    const int64_t scale = decimals == 1 ? 10 : 100;
    // The sign is written once in front, so -5 tenths reads "-0.5" rather than "0.-5".
    const int64_t v = value;
    // Widening to 64 bits first lets the smallest LONG be negated without overflow.
    const uint64_t magnitude = static_cast<uint64_t>(v < 0 ? -v : v);
    char text[32];
    size_t len = 0;
    if (v < 0)
        text[len++] = '-';
    len += WriteDigits(magnitude / scale, text + len);
    text[len++] = GetDecimalSeparator();
    const uint64_t fraction = magnitude % scale;
    // The tens digit is written even when it is zero, so 5 hundredths reads "0.05" and not "0.5".
    if (decimals == 2)
        text[len++] = static_cast<char>('0' + fraction / 10);
    text[len++] = static_cast<char>('0' + fraction % 10);
    return StoreWhole(text, len, buffer, size);
}

LONG ParseFixedPoint(const char* text, int decimals)
{
    if (!text)
        return 0;
    if (decimals != 1)
        decimals = 2;
    const char separator = GetDecimalSeparator();
    // Held in 64 bits and capped just past the 32-bit range, so long digit runs cannot overflow.
    constexpr int64_t cap = int64_t { INT32_MAX } + 1;
    const char* p = text;
    while (IsBlank(*p))
        ++p;
    bool negative = false;
    if (*p == '-') {
        negative = true;
        ++p;
    }
    int64_t whole = 0;
    for (; IsDigit(*p); ++p) {
        whole = whole * 10 + (*p - '0');
        if (whole > cap)
            whole = cap;
    }
    int64_t fraction = 0;
    int taken = 0;
    if (*p == separator) {
        ++p;
        for (; IsDigit(*p); ++p) {
            // Digits beyond the wanted count are still stepped over but do not change the value:
            // "1.239" with 2 decimals gives 123.
            if (taken < decimals) {
                fraction = fraction * 10 + (*p - '0');
                ++taken;
            }
        }
    }
    // Pads the fraction to full scale: "1.5" with 2 decimals has fraction 5, which becomes 50, for
    // a value of 150.
    for (; taken < decimals; ++taken)
        fraction *= 10;
    int64_t value = whole * (decimals == 1 ? 10 : 100) + fraction;
    // The sign is applied to the finished sum, because in "-0.5" the whole part is 0 and could not
    // carry it.
    if (negative)
        value = -value;
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<LONG>(value);
}
