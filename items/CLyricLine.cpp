#include "items/CLyricLine.h"

#include <algorithm>
#include <cstring>

#include "score/FontRefs.h"

int16_t CLyricLine::GetTextLength() const
{
    if (StoredSize() < LyricLineRecord::kFixedSize) {
        return 0;
    }
    return std::max<int16_t>(LoadI16(Rec() + LyricLineRecord::kTextLength), 0);
}

BYTE* CLyricLine::GetRuns()
{
    const int length = GetTextLength();
    const int offset = LyricLineRecord::kText + length;
    if (length == 0 || offset + LyricLineRecord::kRuns > StoredSize()) {
        return nullptr;
    }
    return Rec() + offset;
}

int16_t CLyricLine::GetRunCount()
{
    BYTE* runs = GetRuns();
    return runs ? std::max<int16_t>(LoadI16(runs + LyricLineRecord::kRunCount), 0) : 0;
}

BYTE* CLyricLine::GetSyllable(int j)
{
    BYTE* runs = GetRuns();
    if (runs == nullptr || j < 0 || j >= GetSyllableCount()) {
        return nullptr;
    }
    const int offset = static_cast<int>(runs - Rec()) + LyricLineRecord::kRuns +
                       LyricLineRecord::kRunSize * GetRunCount() + LyricLineRecord::kSyllableSize * j;
    return offset + LyricLineRecord::kSyllableSize <= StoredSize() ? Rec() + offset : nullptr;
}

void CLyricLine::SetName(const char* text)
{
    char* name = reinterpret_cast<char*>(Rec() + LyricLineRecord::kName);
    std::strncpy(name, text, LyricLineRecord::kNameCapacity - 1);
    name[LyricLineRecord::kNameCapacity - 1] = '\0';
}

void CLyricLine::ResolveFonts(CFontArray* table)
{
    ForEachFontNumber([table](BYTE* number) { ResolveFontField(table, number); });
}
