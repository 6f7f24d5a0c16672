#pragma once
// What the library scenarios share: library files' bytes read and written, the shipped library files found, the
// user's library folder of a run prepared, and File > Load Library... as a person uses it.
#include <filesystem>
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
// The user's library folder of a run in `folder` (the one the program reads first and saves to), made.
std::filesystem::path UserLibraries(const std::filesystem::path& folder);
// File > Load Library..., the file's name typed into the dialog, which opens in the user's library folder.
void LoadLibrary(Person& person, const std::string& name);

} // namespace scenario
