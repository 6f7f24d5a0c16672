/*
 * Reads a lyric line's variable-length record: the run table starts right behind the text, and the
 * syllable entries follow the last run. Finding runs or syllables therefore depends on the text
 * length, and the offsets are checked against the stored size, so a record that is too short
 * yields zero or null. SyllableWidth also writes, keeping a newly measured width in the syllable's
 * entry.
 */
#include "items/CLyricLine.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "draw/FontRefs.h"
#include "draw/FontSpec.h"
#include "draw/TextMeasure.h"
#include "items/LyricRecord.h"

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
    // A line without text counts as having no runs, and therefore no syllables, whatever bytes
    // follow.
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

int CLyricLine::SyllableWidth(int j)
{
    BYTE* entry = GetSyllable(j);
    if (entry == nullptr) {
        return 0;
    }
    const int stored = LoadI16(entry + SyllableRecord::kWidth);
    const int runs = GetRunCount();
    // Zero stands for "not measured", so a syllable that measures 0 is measured again on the next
    // call.
    if (stored != 0 || runs <= 0) {
        return std::max(stored, 0);
    }
    // Start, length and run come from the file: kept inside the text and the runs.
    const int length = GetTextLength();
    const int start = std::clamp<int>(LoadI16(entry + SyllableRecord::kStart), 0, length);
    // In a text of 10 bytes, start 8 with length 5 is cut to 2 bytes.
    const int count = std::min<int>(LoadU8(entry + SyllableRecord::kLength), length - start);
    const char* text = reinterpret_cast<const char*>(GetText()) + start;
    const std::string syllable(text, strnlen(text, static_cast<size_t>(std::max(count, 0))));
    const int run = std::min<int>(LoadU8(entry + SyllableRecord::kKindRun) >> SyllableRecord::kRunShift, runs - 1);
    const FontSpec font =
        FontSpec::Load(GetRuns() + LyricLineRecord::kRuns + LyricLineRecord::kRunSize * run +
                       LyricLineRecord::kRunFont);
    const TextExtent extent = MeasureTextTwips(font, syllable.c_str());
    // Twips to points, rounded to the nearest: 249 gives 12, 250 gives 13.
    const int width = (extent.width + 10) / 20;
    StoreI16(entry + SyllableRecord::kWidth, static_cast<int16_t>(std::clamp(width, 0, 32767)));
    return width;
}

void CLyricLine::SetName(const char* text)
{
    char* name = reinterpret_cast<char*>(Rec() + LyricLineRecord::kName);
    // strncpy writes no terminator when the text fills the space, hence the explicit one; after a
    // shorter text it pads with zeros.
    std::strncpy(name, text, LyricLineRecord::kNameCapacity - 1);
    name[LyricLineRecord::kNameCapacity - 1] = '\0';
}

void CLyricLine::ResolveFonts(CFontArray* table)
{
    ForEachFontNumber([table](BYTE* number) { ResolveFontField(table, number); });
}
