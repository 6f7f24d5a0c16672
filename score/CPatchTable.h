#pragma once
// A table of patch records (140 bytes each): the named patches a score uses, kept with the score so that a patch
// can be found again by its name on another machine.

#include <cstdint>

#include "foundation/CStdArray.h"
#include "score/PatchRecord.h"

class CPatchTable : public CStdArray {
public:
    CPatchTable();

    // The record of a port, channel and patch number, or null.
    BYTE* Find(int16_t port, int16_t channel, int32_t patch) const;
    // The record with that patch number, or null.
    BYTE* FindPatch(int32_t patch) const;
    size_t GetObjectSize() const override { return sizeof(CPatchTable); }

protected:
    // A chunk must hold exactly its count of 140-byte records.
    BOOL ValidateHeader(SHORT recordSize, SHORT count, LONG length) const override;
    std::unique_ptr<CStdArray> NewEmpty() const override;
};

// A patch record's name, read no further than its field.
void CopyPatchName(const BYTE* record, char* buffer, size_t size);
