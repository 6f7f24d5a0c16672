#pragma once
// Allotment tables: how much horizontal room each note value gets when measures are spaced, one value per
// duration class for plain, dotted and triplet notes. The program keeps one current table; each document
// keeps its own copy; the beat charts ask them for the room of each time slot.

#include "platform/core/WinTypes.h"

class CFile;

// A table is 8 rows of 4 little-endian i16 values in 1/20 staff space: row r is duration class r + 1
// (1 whole ... 7 sixty-fourth, 8 unused); in a row: plain, dotted, triplet, unused.
constexpr int kAllotTableSize = 64;
constexpr int kAllotRows = 8;

// Fills a table with the program's built-in values.
void SetBuiltInAllotTable(BYTE* table);
// The program's current table (the built-in one until an allotment library is loaded).
BYTE* GetCurrentAllotTable();
// A new document's table: a copy of the current table.
void InitAllotTable(BYTE* documentTable);
// Stored value of a duration class (clamped to the table's rows) in a column (0 plain, 1 dotted, 2 triplet).
int GetAllotValue(const BYTE* table, int durationClass, int column);
// Room of one slot in 1/120 staff space; dotted wins over triplet.
int GetAllotSpacing(const BYTE* table, int durationClass, bool dotted, bool triplet);

// Reads an "ALOT" chunk: its first 64 bytes into the table (a shorter chunk leaves the rest as it was), the excess
// skipped; a chunk with another tag is skipped whole. A chunk running past the file is refused with error 101.
void ReadAllotChunk(BYTE* table, CFile& file);
// "ALOT", length 64, the table.
void WriteAllotChunk(const BYTE* table, CFile& file);
