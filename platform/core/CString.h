#pragma once
// The framework's 8-bit (Windows-1252) string. Always terminated, so it reads as a C string; indexes and
// counts out of range are clamped rather than trusted. Casing and case-insensitive order know the 1252 letters.

#include <string>

#include "platform/core/WinTypes.h"

class CString {
public:
    CString() = default;
    CString(const char* text);
    CString(const char* text, int length);
    explicit CString(char ch, int count = 1);
    CString(const CString&) = default;
    CString(CString&&) noexcept = default;
    ~CString() = default;

    CString& operator=(const CString&) = default;
    CString& operator=(CString&&) noexcept = default;
    CString& operator=(const char* text);
    CString& operator=(char ch);

    int GetLength() const { return static_cast<int>(m_text.size()); }
    bool IsEmpty() const { return m_text.empty(); }
    void Empty() { m_text.clear(); }

    operator const char*() const { return m_text.c_str(); }
    const char* GetString() const { return m_text.c_str(); }
    // '\0' for an index outside the string.
    char operator[](int index) const { return GetAt(index); }
    char GetAt(int index) const;
    // Ignored for an index outside the string.
    void SetAt(int index, char ch);

    CString& operator+=(const CString& text);
    CString& operator+=(const char* text);
    CString& operator+=(char ch);

    // strcmp order over the bytes as unsigned; -1, 0 or 1.
    int Compare(const char* text) const;
    int CompareNoCase(const char* text) const;

    // Parts of the string; counts and positions are clamped to the string.
    CString Left(int count) const;
    CString Right(int count) const;
    CString Mid(int first) const;
    CString Mid(int first, int count) const;

    // The index of the first match at or after start, or -1.
    int Find(char ch, int start = 0) const;
    int Find(const char* text, int start = 0) const;
    // The index of the last occurrence, or -1.
    int ReverseFind(char ch) const;

    void MakeUpper();
    void MakeLower();
    // Without an argument, white space (space, tab, CR, LF, VT, FF) is removed.
    void TrimLeft();
    void TrimLeft(char target);
    void TrimLeft(const char* targets);
    void TrimRight();
    void TrimRight(char target);
    void TrimRight(const char* targets);

    // printf-style formatting of any length; the format may be this string's own text.
    void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // Direct access to the character buffer: room for at least minLength characters plus the terminator.
    // Call ReleaseBuffer before using other members; its length -1 means up to the first terminator.
    char* GetBuffer(int minLength);
    char* GetBufferSetLength(int length);
    void ReleaseBuffer(int newLength = -1);

    // Replaces the text with string-table entry id; FALSE (and an empty string) when there is none.
    BOOL LoadString(UINT id);

private:
    std::string m_text;
};

CString operator+(const CString& a, const CString& b);
CString operator+(const CString& a, const char* b);
CString operator+(const char* a, const CString& b);
CString operator+(const CString& a, char b);
CString operator+(char a, const CString& b);

bool operator==(const CString& a, const CString& b);
bool operator==(const CString& a, const char* b);
bool operator!=(const CString& a, const CString& b);
bool operator!=(const CString& a, const char* b);
bool operator<(const CString& a, const CString& b);
bool operator<(const CString& a, const char* b);
bool operator<(const char* a, const CString& b);
bool operator>(const CString& a, const CString& b);
bool operator<=(const CString& a, const CString& b);
bool operator>=(const CString& a, const CString& b);
