/*
 * Folds A to Z to lower case byte by byte, for whole copies and for suffix tests.
 */
#include "foundation/TextCase.h"

#include <algorithm>

namespace {

char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

std::string LowerCase(std::string text)
{
    for (char& c : text)
        c = Lower(c);
    return text;
}

bool EndsWithNoCase(std::string_view text, std::string_view end)
{
    // The length test comes first, so the subtraction cannot reach before the start.
    return text.size() >= end.size() && std::equal(end.begin(), end.end(), text.end() - end.size(),
                                                   [](char a, char b) { return Lower(a) == Lower(b); });
}
