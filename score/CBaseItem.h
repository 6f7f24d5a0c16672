#pragma once
// Root of every item class. An item object is built in place over its record: the object word in front of the
// record is the object's table of virtual operations, and the record's bytes are the object's only state.

#include "platform/core/WinTypes.h"
#include "score/ItemRecord.h"

class CBaseItem {
public:
    CBaseItem() = default;
    // Items are never copied as objects: their records are copied byte for byte by the arrays and buffers.
    CBaseItem(const CBaseItem&) = delete;
    CBaseItem& operator=(const CBaseItem&) = delete;

    // Releases what a record owns outside itself (a buffer, an array); the record stays where it is.
    virtual void Destroy() {}

    // The stored part of the record: fields are addressed by their stored offsets from here.
    BYTE* Rec() { return StoredPart(this); }
    const BYTE* Rec() const { return StoredPart(this); }

protected:
    // Objects are never destroyed as C++ objects; Destroy releases what a record owns.
    ~CBaseItem() = default;
};

static_assert(sizeof(CBaseItem) == ItemRecord::kObjectWord, "the object word is the whole object");
