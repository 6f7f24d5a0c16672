#pragma once
// Allotment tables: how much horizontal room each note value gets when measures are spaced. A table is 8 rows of
// four i16 values (plain, dotted, triplet, unused) for duration classes 1 (whole note) to 8, in 1/20 of a space.
// The program keeps one current table; each document keeps its own copy, stored as its "ALOT" chunk.

#include <cstdint>

#include "platform/core/WinTypes.h"

class CFile;

constexpr int kAllotTableSize = 64;

// The current table (the built-in one until a library replaces it).
BYTE* GetCurrentAllotTable();
// Fills a table with the built-in values.
void SetBuiltInAllotTable(BYTE* table);
// A new document's table: a copy of the current one.
void InitAllotTable(BYTE* documentTable);
// Room of one slot in 1/120 of a space: the class's row (clamped to 1-8), the dotted value when dotted, else the
// triplet value when triplet, else the plain value, x 120 / 20.
int GetAllotSpacing(const BYTE* table, int durationClass, bool dotted, bool triplet);

// Reads an "ALOT" chunk: its first 64 bytes into the table (a shorter chunk leaves the rest as it was), the excess
// skipped; a chunk with another tag is skipped whole. A chunk running past the file is refused with error 101.
void ReadAllotChunk(BYTE* table, CFile& file);
void WriteAllotChunk(const BYTE* table, CFile& file);
