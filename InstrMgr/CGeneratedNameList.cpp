#include "InstrMgr/CGeneratedNameList.h"

#include <cctype>

namespace {

// The value of a decimal number that makes up the whole text, or that is followed by a blank when trailing is
// allowed; -1 when there is none or it runs past what the lists cover.
int DecimalValue(const std::string& text, bool blankMayFollow)
{
    size_t i = 0;
    long value = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
        value = value * 10 + (text[i] - '0');
        if (value > 1000000)
            return -1;
        ++i;
    }
    if (i == 0)
        return -1;
    if (i < text.size() && !(blankMayFollow && text[i] == ' '))
        return -1;
    return static_cast<int>(value);
}

} // namespace

BOOL CNumericNames0to127::FindName(const std::string& text, int* n) const
{
    const int value = DecimalValue(text, false);
    if (value < 0 || value > 127)
        return FALSE;
    *n = value;
    return TRUE;
}

std::string CNumericNames0to127::GetName(int n) const
{
    return std::to_string(n);
}

BOOL CNumericNames1to128::FindName(const std::string& text, int* n) const
{
    const int value = DecimalValue(text, false);
    if (value < 1 || value > 128)
        return FALSE;
    *n = value - 1;
    return TRUE;
}

std::string CNumericNames1to128::GetName(int n) const
{
    return std::to_string(n + 1);
}

BOOL CNumericNames0to16383::FindName(const std::string& text, int* n) const
{
    const int value = DecimalValue(text, true);
    if (value < 0 || value > 16383)
        return FALSE;
    *n = value;
    return TRUE;
}

std::string CNumericNames0to16383::GetName(int n) const
{
    return std::to_string(n);
}
