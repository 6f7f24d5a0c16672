#pragma once
// Instrument definition files (".ins"): line-oriented text carrying name lists of the five kinds under the
// headers ".Patch Names", ".Note Names", ".Controller Names", ".RPN Names", ".NRPN Names" and instruments under
// ".Instrument Definitions". Lines are read whole, whatever their length, and end at a line feed; a carriage
// return ends a line's value. Malformed lines are ignored; nothing here shows a message.

#include <string>
#include <vector>

#include "platform/core/WinTypes.h"

// A whole file's bytes; false when it cannot be read.
bool ReadWholeFile(const char* path, std::string* text);

// Reads a whole file into the store; FALSE, nothing read, when the file cannot be read or is no definitions file
// (empty, not text, without any section header of definitions), with why in *reason when given. Lists based on
// each other in a loop are read as based on none; *problems, when given, says which (empty when none).
BOOL ReadInstrumentDefinitions(const char* path, std::string* reason = nullptr, std::string* problems = nullptr);
// The same over a file's text, which is read whatever it holds.
void ReadInstrumentDefinitionsText(const std::string& text, std::string* problems = nullptr);
// Why a file's text is no definitions file; empty when it is one.
std::string DefinitionsTextRefusal(const std::string& text);

// Writes every list and instrument (not "<default>") through a safe save: on any failure FALSE, and the file
// that was there stays as it was.
BOOL WriteInstrumentDefinitions(const char* path);
// The text WriteInstrumentDefinitions writes.
std::string InstrumentDefinitionsText();

// Writes one instrument and the lists it uses (not the default lists, not the lists those are based on); FALSE
// when no instrument has that exact name or the save fails (the old file then stays).
BOOL ExportInstrument(const char* path, const std::string& instrumentName);
// The text ExportInstrument writes; empty when no instrument has that name.
std::string ExportedInstrumentText(const std::string& instrumentName);

// Reads the named instruments and the lists they use (with the lists "General MIDI" of patches and "Standard" of
// controllers when the file has them); the default lists stay. An instrument that exists is replaced and keeps
// its ports and channels. FALSE only when the file cannot be read.
BOOL ImportInstruments(const char* path, const std::vector<std::string>& names);
void ImportInstrumentsText(const std::string& text, const std::vector<std::string>& names);

// Appends the names of the instruments of the file's "Instrument Definitions" section; FALSE when the file
// cannot be read.
BOOL ReadInstrumentNames(const char* path, std::vector<std::string>* names);
void ReadInstrumentNamesText(const std::string& text, std::vector<std::string>* names);
