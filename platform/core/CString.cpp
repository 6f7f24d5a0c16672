/*
 * Implements the 8-bit string over a single std::string that holds the text and its length.
 * Construction, assignment, appending and comparison take a null C string as empty, because they
 * read it through TextView. Left, Right, Mid and ReleaseBuffer pass signed counts through Clamp
 * before using them as sizes. The free operators build on the members: concatenation copies the
 * left side and appends the right, and each comparison tests the sign of one ordering call.
 * GetBuffer and GetBufferSetLength hand out the storage itself, and ReleaseBuffer then fixes the
 * length again.
 */
#include "platform/core/CString.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/core/Ansi.h"
#include "platform/res/StringTable.h"

namespace {
constexpr const char* kWhiteSpace = " \t\r\n\v\f";

// A string_view must not be built from a null pointer, so null becomes the empty view here.
std::string_view TextView(const char* s)
{
    return s ? std::string_view(s) : std::string_view();
}

// Brings a signed count into 0..limit. The sign is tested first because a negative value cast to
// size_t would turn huge: Clamp(-1, 5) is 0 and Clamp(9, 5) is 5.
size_t Clamp(int value, size_t limit)
{
    if (value <= 0)
        return 0;
    return static_cast<size_t>(value) < limit ? static_cast<size_t>(value) : limit;
}
} // namespace

CString::CString(const char* text) : m_text(TextView(text)) {}

// Takes exactly length bytes, embedded zeros included, so the caller must have that many readable.
// Left, Right and Mid rely on this to copy parts that have no terminator of their own.
CString::CString(const char* text, int length)
{
    if (text && length > 0)
        m_text.assign(text, static_cast<size_t>(length));
}

CString::CString(char ch, int count)
{
    if (count > 0)
        m_text.assign(static_cast<size_t>(count), ch);
}

CString& CString::operator=(const char* text)
{
    // assign copes with text that points into this string.
    m_text.assign(TextView(text));
    return *this;
}

CString& CString::operator=(char ch)
{
    m_text.assign(1, ch);
    return *this;
}

char CString::GetAt(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_text.size())
        return '\0';
    return m_text[static_cast<size_t>(index)];
}

void CString::SetAt(int index, char ch)
{
    if (index >= 0 && static_cast<size_t>(index) < m_text.size())
        m_text[static_cast<size_t>(index)] = ch;
}

CString& CString::operator+=(const CString& text)
{
    m_text += text.m_text;
    return *this;
}

CString& CString::operator+=(const char* text)
{
    m_text.append(TextView(text));
    return *this;
}

CString& CString::operator+=(char ch)
{
    m_text += ch;
    return *this;
}

int CString::Compare(const char* text) const
{
    return AnsiCompare(m_text, TextView(text));
}

int CString::CompareNoCase(const char* text) const
{
    return AnsiCompareNoCase(m_text, TextView(text));
}

CString CString::Left(int count) const
{
    const size_t n = Clamp(count, m_text.size());
    return CString(m_text.data(), static_cast<int>(n));
}

CString CString::Right(int count) const
{
    const size_t n = Clamp(count, m_text.size());
    // For "abcde" and a count of 2 the copy starts at 5 - 2 = 3 and gives "de".
    return CString(m_text.data() + (m_text.size() - n), static_cast<int>(n));
}

CString CString::Mid(int first) const
{
    // The whole length is more than enough; the other overload cuts it to what remains after
    // first.
    return Mid(first, GetLength());
}

CString CString::Mid(int first, int count) const
{
    // Clamping start first keeps size - start from wrapping below zero. On "abcde", Mid(3, 9)
    // gives start 3 and n 2, so "de"; a negative first counts as 0 without shortening count.
    const size_t start = Clamp(first, m_text.size());
    const size_t n = Clamp(count, m_text.size() - start);
    return CString(m_text.data() + start, static_cast<int>(n));
}

int CString::Find(char ch, int start) const
{
    if (start < 0)
        start = 0;
    if (static_cast<size_t>(start) >= m_text.size())
        return -1;
    const size_t at = m_text.find(ch, static_cast<size_t>(start));
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CString::Find(const char* text, int start) const
{
    if (!text)
        return -1;
    if (start < 0)
        start = 0;
    // Unlike the character search, start may equal the length: an empty text is found there, while
    // a longer one gives -1.
    if (static_cast<size_t>(start) > m_text.size())
        return -1;
    const size_t at = m_text.find(text, static_cast<size_t>(start));
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CString::ReverseFind(char ch) const
{
    const size_t at = m_text.rfind(ch);
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

void CString::MakeUpper()
{
    for (char& c : m_text)
        c = AnsiToUpper(c);
}

void CString::MakeLower()
{
    for (char& c : m_text)
        c = AnsiToLower(c);
}

void CString::TrimLeft()
{
    TrimLeft(kWhiteSpace);
}

void CString::TrimLeft(char target)
{
    // When only target characters are left the search gives npos, and erasing npos characters
    // empties the string.
    m_text.erase(0, m_text.find_first_not_of(target));
}

void CString::TrimLeft(const char* targets)
{
    if (targets)
        m_text.erase(0, m_text.find_first_not_of(targets));
}

void CString::TrimRight()
{
    TrimRight(kWhiteSpace);
}

void CString::TrimRight(char target)
{
    const size_t last = m_text.find_last_not_of(target);
    m_text.erase(last == std::string::npos ? 0 : last + 1);
}

void CString::TrimRight(const char* targets)
{
    if (!targets)
        return;
    // The position after the last character to keep is where erasing begins: for "ab  " last is 1
    // and the cut is at 2. With nothing to keep, the cut is at 0.
    const size_t last = m_text.find_last_not_of(targets);
    m_text.erase(last == std::string::npos ? 0 : last + 1);
}

void CString::Format(const char* format, ...)
{
    if (!format) {
        m_text.clear();
        return;
    }
    va_list args;
    va_start(args, format);
    // The measuring pass uses up args, so the writing pass needs its own copy, taken beforehand.
    va_list again;
    va_copy(again, args);
    // With no buffer vsnprintf only returns the length needed. A negative result, meaning an
    // error, leaves the string empty.
    const int needed = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string result;
    if (needed > 0) {
        // Formatted into a separate string: the arguments may point into this one.
        result.resize(static_cast<size_t>(needed));
        // The extra one lets vsnprintf write its terminator, which falls on the string's own.
        std::vsnprintf(result.data(), result.size() + 1, format, again);
    }
    va_end(again);
    m_text = std::move(result);
}

// Grows the string with zeros but does not shrink it. Until ReleaseBuffer is called, GetLength
// counts the padding too: GetBuffer(10) on "abc" makes the length 10.
char* CString::GetBuffer(int minLength)
{
    const size_t wanted = minLength > 0 ? static_cast<size_t>(minLength) : 0;
    if (wanted > m_text.size())
        m_text.resize(wanted, '\0');
    return m_text.data();
}

char* CString::GetBufferSetLength(int length)
{
    m_text.resize(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    return m_text.data();
}

// Can only shorten: a length beyond the current one is clamped, so characters have to be written
// within the size asked for earlier.
void CString::ReleaseBuffer(int newLength)
{
    if (newLength < 0)
        m_text.resize(std::strlen(m_text.c_str()));
    else
        m_text.resize(Clamp(newLength, m_text.size()));
}

BOOL CString::LoadString(UINT id)
{
    std::string text;
    if (!LoadStringResource(id, text)) {
        m_text.clear();
        return FALSE;
    }
    m_text = std::move(text);
    return TRUE;
}

CString operator+(const CString& a, const CString& b)
{
    CString r(a);
    r += b;
    return r;
}

CString operator+(const CString& a, const char* b)
{
    CString r(a);
    r += b;
    return r;
}

CString operator+(const char* a, const CString& b)
{
    CString r(a);
    r += b;
    return r;
}

CString operator+(const CString& a, char b)
{
    CString r(a);
    r += b;
    return r;
}

CString operator+(char a, const CString& b)
{
    CString r(a);
    r += b;
    return r;
}

namespace {
// Whole contents, so strings that differ only after an embedded zero still differ.
int Order(const CString& a, const CString& b)
{
    return AnsiCompare(std::string_view(a.GetString(), static_cast<size_t>(a.GetLength())),
                       std::string_view(b.GetString(), static_cast<size_t>(b.GetLength())));
}
} // namespace

bool operator==(const CString& a, const CString& b)
{
    return Order(a, b) == 0;
}
bool operator==(const CString& a, const char* b)
{
    return a.Compare(b) == 0;
}
bool operator!=(const CString& a, const CString& b)
{
    return Order(a, b) != 0;
}
bool operator!=(const CString& a, const char* b)
{
    return a.Compare(b) != 0;
}
bool operator<(const CString& a, const CString& b)
{
    return Order(a, b) < 0;
}
bool operator<(const CString& a, const char* b)
{
    return a.Compare(b) < 0;
}
bool operator<(const char* a, const CString& b)
{
    // Compare needs the CString on the left, so the test is turned round: a < b is b > a.
    return b.Compare(a) > 0;
}
bool operator>(const CString& a, const CString& b)
{
    return Order(a, b) > 0;
}
bool operator<=(const CString& a, const CString& b)
{
    return Order(a, b) <= 0;
}
bool operator>=(const CString& a, const CString& b)
{
    return Order(a, b) >= 0;
}
