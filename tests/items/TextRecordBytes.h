/*
 * Packs a text record into a zero-filled byte vector, so tests can lay out exact bytes without
 * going through an editor. The size is worked out first, then the fixed fields, the padded text
 * and the font area are stored at their offsets. An empty line list selects the short font area,
 * otherwise counted runs and counted lines follow the text.
 */
#pragma once
// A stored text record (a measure, system or page text) built from its fields, for the tests of texts on the page.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "draw/DrawSettings.h"
#include "items/TextRecord.h"
#include "platform/core/LittleEndian.h"
#include "score/ItemRecord.h"
#include "score/ItemTypes.h"
#include "tests/support/ItemBuilders.h"

namespace textbytes {

using fixture::Bytes;

// The values are stored as given: start is not checked against the text or the other runs.
struct RunSpec {
    int16_t start;
    int16_t points;
    BYTE style;
};
struct LineSpec {
    int16_t start;
    int16_t width;
    int16_t height;
    int16_t ascent;
};

// A stored text record: kind, flags, box (units), the text, and its runs and lines (multi-run form); with no lines
// given, the single-run form in the first run's font.
inline Bytes TextBytes(BYTE kind, BYTE flags, int32_t x, int32_t y, int32_t w, int32_t h, const std::string& text,
                       const std::vector<RunSpec>& runs, const std::vector<LineSpec>& lines, BYTE type = kTextItem)
{
    // Rounds up to an even length with at least one zero byte after the text: 5 characters give 6,
    // 4 give 6, and an empty text gives 2.
    const int length = static_cast<int>((text.size() + 2) & ~size_t { 1 });
    const bool single = lines.empty();
    // The run and line counts have no term of their own, so in the multi-run form the font-spec
    // term has to cover them.
    const int fonts = single ? FontSpecRecord::kSize
                             : FontSpecRecord::kSize + TextRecord::kRunSize * static_cast<int>(runs.size()) +
                                   TextRecord::kLineSize * static_cast<int>(lines.size());
    const int size = TextRecord::kFixedSize + length + fonts;
    Bytes b(static_cast<size_t>(size), 0);
    StoreI16(b.data() + ItemRecord::kSize, static_cast<int16_t>(size));
    b[ItemRecord::kType] = type;
    // The kind is not masked, so one too large for its bits would spill out of its field.
    b[TextRecord::kTextFlags] =
        static_cast<BYTE>(flags | (kind << TextRecord::kKindShift) | (single ? TextRecord::kSingleRun : 0));
    StoreI32(b.data() + TextRecord::kXOffset, x);
    StoreI32(b.data() + TextRecord::kYOffset, y);
    StoreI32(b.data() + TextRecord::kWidth, w);
    StoreI32(b.data() + TextRecord::kHeight, h);
    StoreI16(b.data() + TextRecord::kFrameMarginX, 60);
    StoreI16(b.data() + TextRecord::kFrameMarginY, 30);
    StoreI16(b.data() + TextRecord::kFrameLineWidth, 20);
    StoreI16(b.data() + TextRecord::kTextLength, static_cast<int16_t>(length));
    // Only the characters are copied; the terminator and padding are the vector's initial zeros.
    std::memcpy(b.data() + TextRecord::kText, text.data(), text.size());
    BYTE* area = b.data() + TextRecord::kText + length;
    auto spec = [](BYTE* at, const RunSpec& run) {
        StoreI16(at + FontSpecRecord::kNumber, GetDefaultFonts().text.face);
        StoreI16(at + FontSpecRecord::kPoints, run.points);
        at[FontSpecRecord::kStyle] = run.style;
    };
    if (single) {
        // Needs at least one run, as at() throws on an empty list; its start and any further runs
        // are ignored.
        spec(area, runs.at(0));
        return b;
    }
    StoreI16(area, static_cast<int16_t>(runs.size()));
    BYTE* at = area + TextRecord::kRuns;
    for (const RunSpec& run : runs) {
        StoreI16(at, run.start);
        spec(at + TextRecord::kRunFont, run);
        at += TextRecord::kRunSize;
    }
    // The line count sits directly after the last run, so its offset depends on how many runs were
    // written.
    StoreI16(at, static_cast<int16_t>(lines.size()));
    at += 2;
    for (const LineSpec& line : lines) {
        StoreI16(at, line.start);
        StoreI16(at + TextRecord::kLineWidth, line.width);
        StoreI16(at + TextRecord::kLineHeight, line.height);
        StoreI16(at + TextRecord::kLineAscent, line.ascent);
        at += TextRecord::kLineSize;
    }
    return b;
}

} // namespace textbytes
