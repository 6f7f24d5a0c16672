#pragma once
// Item lists in their two forms: the memory form (each record behind its object word, its size field counting
// that word) and the stored form of files. Conversion between them, and an item list in a file: a u32 byte count
// followed by the stored records, the last one normally the end record.

#include <cstdint>

#include "platform/core/WinTypes.h"

class CFile;
class CItemBuffer;

// Where a list lives, which decides the kinds of record it may hold.
enum class ItemListKind : BYTE {
    // A measure's own items: tempo marks, beat charts, jumpers, texts and the like, items of no track.
    measureItems,
    // A track measure's items, closed by the end record.
    trackMeasureItems,
    // The score's page texts.
    pageTexts,
    // The score's lyric lines.
    lyricLines,
    // A chord library's suffix records.
    chordSuffixes,
};

// True when a record of the type code may live in a list of that kind. Page, system, staff, track, track measure
// and measure records live only in their score arrays; codes with no kind are bare bar items of the two measure
// lists.
bool ListAcceptsKind(ItemListKind list, BYTE type);

// Converts count stored records to memory records, building each item object; answers the memory bytes written.
uint32_t UnpackItems(const BYTE* stored, BYTE* memory, int16_t count);
// Converts count memory records to stored records (an overlapping destination in front of the source is fine);
// answers the stored bytes written.
uint32_t PackItems(const BYTE* memory, BYTE* stored, int16_t count);

// Checks that `bytes` bytes hold sound stored records and answers how many: with count below 0 up to and
// including the first end record, which must close the bytes; otherwise exactly count records filling them.
// Answers -1 for a damaged list: a record of a kind the list does not hold, a size below what the record's kind
// needs, a size that runs past the bytes, a missing end record, heads or marks that do not fit their note.
int32_t CheckStoredItems(const BYTE* stored, uint32_t bytes, int16_t count, ItemListKind list);
// True when one stored record of `size` bytes is sound for its kind.
bool IsSoundStoredRecord(const BYTE* stored, int size);

// Clears the selection marks of count memory records: what a file holds never depends on the selection.
void ClearSelectionMarks(BYTE* memory, int16_t count);

// Reads an item list into dest (resized to hold it); a count below 0 counts the records up to the end record.
// A damaged list, or one holding a kind that does not live in such a list, is refused with error 101 and leaves
// dest as it was; out of memory raises the memory error.
void ReadItemList(CFile* file, CItemBuffer& dest, int16_t count, ItemListKind list);
// Writes count memory records (count below 0: up to and including the end record) as an item list. Selection
// marks never reach the file; the live records keep theirs.
void WriteItemList(CFile* file, const BYTE* memory, int16_t count);
