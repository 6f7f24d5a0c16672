#include "platform/core/Ansi.h"

#include <cstring>

namespace {
// Code points of the bytes 0x80..0x9F; the rest of 1252 equals the first 256 code points.
// Unassigned bytes keep their own value so that they round-trip.
constexpr char32_t kHighTable[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

unsigned char Byte(char c)
{
    return static_cast<unsigned char>(c);
}

unsigned char UpperByte(unsigned char c)
{
    if (c >= 'a' && c <= 'z')
        return static_cast<unsigned char>(c - 0x20);
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return static_cast<unsigned char>(c - 0x20);
    switch (c) {
    case 0x9A: // š
    case 0x9C: // œ
    case 0x9E: // ž
        return static_cast<unsigned char>(c - 0x10);
    case 0xFF: // ÿ -> Ÿ
        return 0x9F;
    default:
        return c;
    }
}

unsigned char LowerByte(unsigned char c)
{
    if (c >= 'A' && c <= 'Z')
        return static_cast<unsigned char>(c + 0x20);
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return static_cast<unsigned char>(c + 0x20);
    switch (c) {
    case 0x8A: // Š
    case 0x8C: // Œ
    case 0x8E: // Ž
        return static_cast<unsigned char>(c + 0x10);
    case 0x9F: // Ÿ -> ÿ
        return 0xFF;
    default:
        return c;
    }
}

void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        // Only stand-ins reach beyond the basic plane.
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

int Sign(int v)
{
    return v < 0 ? -1 : v > 0 ? 1 : 0;
}

template <typename Fold> int CompareFolded(std::string_view a, std::string_view b, Fold fold)
{
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        const int ca = fold(Byte(a[i]));
        const int cb = fold(Byte(b[i]));
        if (ca != cb)
            return Sign(ca - cb);
    }
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

std::string_view View(const char* s)
{
    return s ? std::string_view(s) : std::string_view();
}
} // namespace

char32_t AnsiToUnicode(char c)
{
    const unsigned char b = Byte(c);
    return b >= 0x80 && b < 0xA0 ? kHighTable[b - 0x80] : static_cast<char32_t>(b);
}

int UnicodeToAnsi(char32_t codePoint)
{
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF))
        return static_cast<int>(codePoint);
    for (int i = 0; i < 32; ++i)
        if (kHighTable[i] == codePoint)
            return 0x80 + i;
    return -1;
}

std::string AnsiToUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        AppendUtf8(out, AnsiToUnicode(c));
    return out;
}

namespace {

// One UTF-8 sequence at text[i]: its code point and length; false (length 1) for a byte that starts no valid one.
bool DecodeUtf8(std::string_view text, size_t i, char32_t& cp, size_t& length)
{
    const unsigned char lead = Byte(text[i]);
    length = 1;
    cp = lead;
    if (lead < 0x80)
        return true;
    size_t extra = 0;
    char32_t minimum = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1;
        cp = lead & 0x1F;
        minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2;
        cp = lead & 0x0F;
        minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3;
        cp = lead & 0x07;
        minimum = 0x10000;
    } else {
        // A stray continuation byte or a lead byte that never starts a valid sequence.
        return false;
    }
    size_t used = 1;
    while (used <= extra && i + used < text.size() && (Byte(text[i + used]) & 0xC0) == 0x80) {
        cp = (cp << 6) | (Byte(text[i + used]) & 0x3F);
        ++used;
    }
    length = used;
    return !(used <= extra || cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF));
}

// A stand-in is the unassigned byte 0x81, the code point in hexadecimal and ';'. A byte that is no part of valid
// UTF-8 stands in as the code point 0xDC00 + byte, which no valid text has.
constexpr char kStandIn = '\x81';
constexpr char32_t kRawByteBase = 0xDC00;

// Whether a stand-in's code point holds a raw byte rather than a character.
bool IsRawByte(char32_t cp)
{
    return cp >= kRawByteBase + 0x80 && cp <= kRawByteBase + 0xFF;
}

void AppendStandIn(std::string& out, char32_t cp)
{
    static const char digits[] = "0123456789ABCDEF";
    char hex[8];
    int n = 0;
    do {
        hex[n++] = digits[cp & 0xF];
        cp >>= 4;
    } while (cp != 0 && n < 8);
    out += kStandIn;
    while (n > 0)
        out += hex[--n];
    out += ';';
}

// The stand-in at text[i]: its code point and length; false when the bytes there are no stand-in.
bool ReadStandIn(std::string_view text, size_t i, char32_t& cp, size_t& length)
{
    if (text[i] != kStandIn)
        return false;
    cp = 0;
    size_t j = i + 1;
    while (j < text.size() && j - i <= 6) {
        const char c = text[j];
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        if (digit < 0)
            break;
        cp = (cp << 4) | static_cast<char32_t>(digit);
        ++j;
    }
    if (j == i + 1 || j >= text.size() || text[j] != ';' || cp > 0x10FFFF)
        return false;
    if (!IsRawByte(cp) && cp >= 0xD800 && cp <= 0xDFFF)
        return false;
    length = j + 1 - i;
    return true;
}

} // namespace

std::string Utf8ToAnsi(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        char32_t cp = 0;
        size_t length = 1;
        const bool valid = DecodeUtf8(text, i, cp, length);
        i += length;
        const int b = valid ? UnicodeToAnsi(cp) : -1;
        out += b < 0 ? '?' : static_cast<char>(b);
    }
    return out;
}

std::string Utf8ToAnsiLossless(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        char32_t cp = 0;
        size_t length = 1;
        if (!DecodeUtf8(text, i, cp, length)) {
            AppendStandIn(out, kRawByteBase + Byte(text[i]));
            ++i; // the bytes after a broken lead are kept on their own
            continue;
        }
        i += length;
        const int b = UnicodeToAnsi(cp);
        if (b < 0 || static_cast<char>(b) == kStandIn)
            AppendStandIn(out, cp);
        else
            out += static_cast<char>(b);
    }
    return out;
}

std::string AnsiToUtf8Lossless(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        char32_t cp = 0;
        size_t length = 0;
        if (ReadStandIn(text, i, cp, length)) {
            if (IsRawByte(cp))
                out += static_cast<char>(cp - kRawByteBase);
            else
                AppendUtf8(out, cp);
            i += length;
            continue;
        }
        AppendUtf8(out, AnsiToUnicode(text[i]));
        ++i;
    }
    return out;
}

char AnsiToUpper(char c)
{
    return static_cast<char>(UpperByte(Byte(c)));
}

char AnsiToLower(char c)
{
    return static_cast<char>(LowerByte(Byte(c)));
}

void AnsiUpper(char* text)
{
    for (; text && *text; ++text)
        *text = AnsiToUpper(*text);
}

void AnsiLower(char* text)
{
    for (; text && *text; ++text)
        *text = AnsiToLower(*text);
}

int AnsiCompare(std::string_view a, std::string_view b)
{
    return CompareFolded(a, b, [](unsigned char c) { return c; });
}

int AnsiCompare(const char* a, const char* b)
{
    return AnsiCompare(View(a), View(b));
}

int AnsiCompareNoCase(std::string_view a, std::string_view b)
{
    return CompareFolded(a, b, LowerByte);
}

int AnsiCompareNoCase(const char* a, const char* b)
{
    return AnsiCompareNoCase(View(a), View(b));
}

char* AnsiCopyN(char* dest, const char* src, int size)
{
    if (!dest || size <= 0)
        return dest;
    const size_t room = static_cast<size_t>(size) - 1;
    size_t n = 0;
    if (src)
        while (n < room && src[n])
            ++n;
    // memmove: a caller may copy a string onto a later part of itself.
    std::memmove(dest, src ? src : "", n);
    dest[n] = '\0';
    return dest;
}
