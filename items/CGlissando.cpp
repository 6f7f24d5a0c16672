#include "items/CGlissando.h"

#include "score/ItemTypes.h"

CGlissando::CGlissando()
{
    SetType(kGlissandoItem);
    SetSize(static_cast<int16_t>(GlissandoRecord::kStoredSize + ItemRecord::kObjectWord));
}
