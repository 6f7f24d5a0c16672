#include "items/CJumper.h"

#include "score/ItemTypes.h"

CJumper::CJumper()
{
    SetType(kJumperItem);
    SetSize(static_cast<int16_t>(JumperRecord::kCommonSize + ItemRecord::kObjectWord));
}
