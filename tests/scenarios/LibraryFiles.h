#pragma once
// What the library scenarios share: library files' bytes read and written, the shipped library files found, the
// user's library folder of a run prepared, File > Load Library... and the library tables of File > Edit Library as a
// person uses them.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/scenarios/Person.h"

namespace scenario {

using Bytes = std::vector<unsigned char>;

Bytes ReadBytes(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, const Bytes& bytes);
// A library file shipped with the program's sources (resources/libraries), found above the test program; empty
// when there is none.
std::filesystem::path ShippedLibrary(const std::string& name);
// The element codes of a chord library file's entry; empty when the file holds no such entry.
std::vector<int> ChordElementCodes(const Bytes& file, int entry);
// The user's library folder of a run in `folder` (the one the program reads first and saves to), made.
std::filesystem::path UserLibraries(const std::filesystem::path& folder);
// File > Load Library..., the file's name typed into the dialog, which opens in the user's library folder.
void LoadLibrary(Person& person, const std::string& name);

// A spacing table unlike the built-in one: every note value twice its usual room.
Bytes WideAllotmentTable();
// An allotment library file holding the table, or (damaged) claiming two tables without their bytes.
Bytes AllotmentLibraryFile(const Bytes& table, bool damaged = false);
// The table a saved score carries in its "ALOT" chunk; empty when it has none.
Bytes SavedAllotmentTable(const std::filesystem::path& score);

// Whether the area shows black pixels (a table's rows are drawn in black).
bool ShowsInk(Person& person, const ScreenRect& area);
// Clicks the point until `done` holds, a few times at most, since the first click can come before the window
// takes the mouse; false when it never does.
bool ClickUntil(Person& person, int x, int y, const std::function<bool()>& done, const char* what);
// With the first score shown, File > Edit Library > `item`: the dialog titled `title` once it takes the mouse,
// and its table.
void OpenLibraryTable(Person& person, const std::string& item, const std::string& title,
                      std::optional<TopWindow>& dialog, std::optional<Control>& table);
// The first instrument's name in the instrument table: the upper half of the name column.
ScreenRect FirstInstrumentName(const Control& table);
// In the open instrument table, `text` typed at the end of the first instrument's name, ended by Enter.
void AppendToFirstInstrumentName(Person& person, const TopWindow& dialog, const Control& table,
                                 const std::string& text);

} // namespace scenario
