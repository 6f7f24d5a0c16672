#include "items/CTuplet.h"

#include "score/ItemTypes.h"

CTuplet::CTuplet()
{
    SetType(kTupletItem);
    SetSize(static_cast<int16_t>(TupletRecord::kStoredSize + ItemRecord::kObjectWord));
}
