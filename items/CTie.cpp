#include "items/CTie.h"

#include "score/ItemTypes.h"

CTie::CTie()
{
    SetType(kTieItem);
    SetSize(static_cast<int16_t>(TieRecord::kStoredSize + ItemRecord::kObjectWord));
}
