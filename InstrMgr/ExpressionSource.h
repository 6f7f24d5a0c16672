#pragma once
// The expression library's entries as the palette and the expression tool read them: a count, names and the
// records the expression items are made from.

#include <cstdint>
#include <functional>
#include <string>

// What the palette and the expression tool need of the expression library, installed by the library when it is
// loaded. Until one is installed the library's built-in entries serve: the 32 texts of strings 3900-3931, each in
// the default text face at size 12, with no playback.
struct ExpressionSource {
    std::function<int()> count;
    std::function<std::string(int index)> name;
    // Edits entry index in its dialog; true when it was changed.
    std::function<bool(int index)> edit;
    // Copies entry index (its 128-byte record) into `record`; false when there is no such entry.
    std::function<bool(int index, uint8_t* record)> entry;
};
// Installs a source and answers the one it replaces; a source without functions reads as an empty library.
ExpressionSource SetExpressionSource(ExpressionSource source);
// The installed source (the built-in entries until one is installed).
const ExpressionSource& GetExpressionSource();
// The built-in entries, as a source.
ExpressionSource BuiltInExpressions();
int GetExpressionCount();
std::string GetExpressionName(int index);
// The 128-byte record of entry index into `record`; false (the record untouched) when there is none.
bool GetExpressionEntry(int index, uint8_t* record);
