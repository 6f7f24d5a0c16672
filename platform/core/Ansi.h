#pragma once
// Windows-1252 text helpers. The editor keeps all text as 8-bit Windows-1252; these convert it to and from
// UTF-8 where it meets the outside, and give casing, comparison and bounded copies that know the 1252 letters.

#include <string>
#include <string_view>

#include "platform/core/WinTypes.h"

// The Unicode code point of a 1252 byte. The five bytes 1252 leaves unassigned (0x81 0x8D 0x8F 0x90 0x9D)
// answer the code point of the same value, so every byte survives a round trip through UTF-8.
char32_t AnsiToUnicode(char c);
// The 1252 byte for a code point, or -1 when 1252 has no form for it.
int UnicodeToAnsi(char32_t codePoint);

std::string AnsiToUtf8(std::string_view text);
// Characters with no 1252 form, and malformed UTF-8 sequences, become '?'.
std::string Utf8ToAnsi(std::string_view text);

// The same for names that must come back exactly (file paths): a character with no 1252 form, and a byte that is
// no part of valid UTF-8, is kept as a stand-in (the unassigned byte 0x81, the code point in hexadecimal, ';'),
// which AnsiToUtf8Lossless turns back. 1252 letters stay single bytes, so titles show them and compare as before.
std::string Utf8ToAnsiLossless(std::string_view text);
// 1252 text to UTF-8 with stand-ins turned back; anything else as AnsiToUtf8 converts it.
std::string AnsiToUtf8Lossless(std::string_view text);

// Casing of single characters and of terminated strings in place (ASCII, À..Þ/à..þ, Š/š, Œ/œ, Ž/ž, Ÿ/ÿ).
char AnsiToUpper(char c);
char AnsiToLower(char c);
void AnsiUpper(char* text);
void AnsiLower(char* text);

// Byte order (bytes as unsigned); -1, 0 or 1. A null string compares as the empty one.
int AnsiCompare(std::string_view a, std::string_view b);
int AnsiCompare(const char* a, const char* b);
// The same with letters folded to lower case first.
int AnsiCompareNoCase(std::string_view a, std::string_view b);
int AnsiCompareNoCase(const char* a, const char* b);

// Copies at most size - 1 characters of src and always terminates inside dest[0..size-1]; writes nothing when
// size <= 0. A null src copies as the empty string. Answers dest.
char* AnsiCopyN(char* dest, const char* src, int size);

// The same services under the names the editor's C-style code calls them by.
inline int lstrlen(const char* s)
{
    return s ? static_cast<int>(std::char_traits<char>::length(s)) : 0;
}
inline int lstrcmp(const char* a, const char* b)
{
    return AnsiCompare(a, b);
}
inline int lstrcmpA(const char* a, const char* b)
{
    return AnsiCompare(a, b);
}
inline int lstrcmpi(const char* a, const char* b)
{
    return AnsiCompareNoCase(a, b);
}
inline int lstrcmpiA(const char* a, const char* b)
{
    return AnsiCompareNoCase(a, b);
}
inline char* lstrcpyn(char* dest, const char* src, int size)
{
    return AnsiCopyN(dest, src, size);
}
inline char* CharUpper(char* text)
{
    AnsiUpper(text);
    return text;
}
inline char* CharLower(char* text)
{
    AnsiLower(text);
    return text;
}
