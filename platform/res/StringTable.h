#pragma once
// The program's string table: texts looked up by number. The table is given as text, one entry per line
// "<id><TAB><text>", with '#' comment lines and blank lines ignored and "\n", "\t", "\\" escapes in texts.
// The program registers its built-in table at start-up; reads are safe from any thread.

#include <cstddef>
#include <string>

#include "platform/core/WinTypes.h"

// Parses the text and replaces the whole table with it. Malformed lines are skipped; a later line for the
// same id replaces an earlier one.
void SetStringTableText(const char* text, size_t size);

// The entry's text into out; false (out untouched) when the table has no such entry.
bool LoadStringResource(UINT id, std::string& out);

// Copies at most bufferSize - 1 characters of the entry and always terminates the buffer; answers the number
// of characters copied, 0 when the entry is missing (the buffer then holds the empty string).
int LoadString(UINT id, char* buffer, int bufferSize);
