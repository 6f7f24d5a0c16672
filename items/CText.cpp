#include "items/CText.h"

#include <cstring>

#include "score/FontRefs.h"
#include "score/ItemTypes.h"

CText::CText()
{
    SetType(kTextItem);
    SetSize(static_cast<int16_t>(TextRecord::kFixedSize + ItemRecord::kObjectWord));
}

void CText::SetFont(const BYTE* spec)
{
    BYTE* area = GetFontArea();
    const int storedSize = GetSize() - ItemRecord::kObjectWord;
    if (GetTextLength() >= 0 && area - Rec() + FontSpecRecord::kSize <= storedSize) {
        std::memmove(area, spec, FontSpecRecord::kSize);
    }
}

void CText::ResolveFonts(CFontArray* table)
{
    ForEachFontNumber([table](BYTE* number) { ResolveFontField(table, number); });
}
