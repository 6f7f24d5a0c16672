#pragma once
// A document's font table: for each font number its records use, the face name it stood for when written. Stored as
// the "FNTS" chunk of a score (and of library files), so fonts survive a change of the machine's font list.

#include <cstddef>
#include <cstdint>

#include "foundation/CStdArray.h"

namespace FontRecord {
constexpr int kNumber = 0; // i16
constexpr int kFace = 2;   // char[32], zero-terminated within its field
constexpr int kFaceSize = 32;
constexpr int kSize = 34;
} // namespace FontRecord

class CFontArray : public CStdArray {
public:
    // An empty table of 34-byte records.
    CFontArray();

    // Appends a font; its index, or -1 when memory runs out.
    int AddFont(int16_t number, const char* face);
    int16_t GetFontNumber(int index) const;
    // The face name of record index, read no further than its field.
    void GetFaceName(int index, char* buffer, size_t size) const;
    // Index of the first record with that number, -1 when none.
    int FindNumber(int16_t number) const;

    // The one translation step of a stored font number between a document's (or library's) table and the
    // program's font table. A number the table holds becomes this machine's number of the same face (the
    // default text font for a face it lacks, or -1 while missing faces are kept); a number it does not hold is
    // recorded with its face and stays (a number beyond the program's table becomes the default text font).
    // -1, no font, passes through unchanged. A table that cannot grow leaves the number as it was.
    static void ResolveFont(CFontArray* table, int16_t* number);
    // The pass-wide switch a resolving pass sets: a face this machine lacks resolves to -1 instead of the
    // default text font.
    static void SetKeepMissingFaces(bool keep);
    static bool GetKeepMissingFaces();

    size_t GetObjectSize() const override { return sizeof(CFontArray); }

protected:
    // A chunk must hold exactly its count of 34-byte records.
    BOOL ValidateHeader(SHORT recordSize, SHORT count, LONG length) const override;
    std::unique_ptr<CStdArray> NewEmpty() const override;
};
