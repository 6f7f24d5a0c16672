#pragma once
// Letter case of names the program matches (file extensions, instrument names, keys of a definitions file):
// only the letters of the basic Latin alphabet change, so the bytes of a UTF-8 name stay as they are.

#include <string>
#include <string_view>

std::string LowerCase(std::string text);

// Whether `text` ends with `end`, letters compared regardless of case.
bool EndsWithNoCase(std::string_view text, std::string_view end);
