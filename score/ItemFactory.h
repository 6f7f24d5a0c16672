#pragma once
// The item factory: builds the item class that belongs to a record's type code in place over the record.

#include <cstdint>

class CScoreItem;

// Builds the class of `code` over the record and answers the object, which is the record's own address. The
// record's bytes other than its object word stay as they were, except that the type byte becomes code's low byte.
CScoreItem* CreateItem(int16_t code, void* record);
