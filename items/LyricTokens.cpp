/*
 * Turns a typed lyric line into its stored record. BuildLyricLine first runs NextLyricToken over
 * the whole text, because the token count decides the buffer size, then writes the fixed fields,
 * the text, the font runs and the syllables in that order. The runs have to be in the buffer
 * before the syllables, since FindLyricRun looks up each syllable's font in the stored table.
 */
#include "items/LyricTokens.h"

#include <algorithm>
#include <cstring>

#include "items/LyricLineRecord.h"
#include "items/LyricRecord.h"
#include "platform/core/LittleEndian.h"
#include "score/ItemTypes.h"

bool NextLyricToken(const char* text, int length, int* pos, int* start, int* end, BYTE* kind)
{
    if (length < 1 || *pos >= length) {
        return false;
    }
    *start = *pos;
    int p = *pos;
    BYTE separator = SyllableRecord::kSyllable;
    for (; p < length; ++p) {
        const char ch = text[p];
        if (ch == '_') {
            separator = SyllableRecord::kExtenderToken;
        } else if (ch == '-') {
            separator = SyllableRecord::kHyphenToken;
        } else if (ch == ' ' || ch == '\r') {
            separator = SyllableRecord::kSkipToken;
        } else {
            continue;
        }
        break;
    }
    // The syllable kind doubles as "no separator found", so the rest of the text is one syllable.
    // Every branch moves *pos forward, which is what ends the caller's loop. "Ky-ri" gives "Ky",
    // "-" and "ri" in three calls.
    if (separator == SyllableRecord::kSyllable) {
        *end = length;
        *kind = SyllableRecord::kSyllable;
        *pos = length;
    } else if (p == *start) {
        *end = p + 1;
        *kind = separator;
        *pos = p + 1;
    } else {
        *end = p;
        *kind = SyllableRecord::kSyllable;
        // A space or CR ends the syllable and goes with it; "_" and "-" are tokens of their own.
        *pos = separator == SyllableRecord::kSkipToken ? p + 1 : p;
    }
    return true;
}

// Relies on run starts in ascending order, as the scan stops at the first start beyond the index:
// with starts 0, 5 and 9, index 7 gives run 1. An empty table also gives 0.
int FindLyricRun(const BYTE* runs, int index)
{
    const int count = LoadI16(runs + LyricLineRecord::kRunCount);
    for (int i = 0; i < count; ++i) {
        const int startOf = LoadI16(runs + LyricLineRecord::kRuns + LyricLineRecord::kRunSize * i);
        if (startOf > index) {
            return i > 0 ? i - 1 : 0;
        }
    }
    return count > 0 ? count - 1 : 0;
}

std::vector<BYTE> BuildLyricLine(const LyricLineSpec& spec)
{
    struct Token {
        int start;
        int length;
        BYTE kind;
    };
    constexpr int kMaxRecord = 32767;
    constexpr int kMaxRunIndex = 63;
    const std::string& text = spec.text;
    // A text cut here still fails the size check below, so an overlong line is refused and not
    // stored shortened.
    const int n = static_cast<int>(std::min<size_t>(text.size(), kMaxRecord));
    std::vector<Token> tokens;
    int pos = 0;
    int start = 0;
    int end = 0;
    BYTE kind = 0;
    while (NextLyricToken(text.data(), n, &pos, &start, &end, &kind)) {
        // A dropped skip token leaves the extender last in the list, so a whole row of spaces
        // after "_" disappears.
        if (kind == SyllableRecord::kSkipToken && !tokens.empty() &&
            tokens.back().kind == SyllableRecord::kExtenderToken) {
            continue;
        }
        tokens.push_back({ start, end - start, kind });
    }
    // Rounds up to an even length with at least one zero byte behind the text: 4 and 5 characters
    // both give 6.
    const int length = n > 0 ? (n + 2) & ~1 : 0;
    // The 2 after the text is the run count, the last 2 are zero bytes closing the record. "la"
    // with one run takes 46 + 4 + 2 + 8 + 6 + 2 = 68 bytes.
    const int64_t size = n > 0
                             ? int64_t { LyricLineRecord::kFixedSize } + length + 2 +
                                   int64_t { LyricLineRecord::kRunSize } * static_cast<int64_t>(spec.runs.size()) +
                                   int64_t { LyricLineRecord::kSyllableSize } * static_cast<int64_t>(tokens.size()) + 2
                             : LyricLineRecord::kFixedSize;
    if (size > kMaxRecord || (n > 0 && spec.runs.empty())) {
        return {};
    }
    std::vector<BYTE> b(static_cast<size_t>(size), 0);
    StoreI16(b.data() + ItemRecord::kSize, static_cast<int16_t>(size));
    b[ItemRecord::kType] = kLyricLineItem;
    StoreI8(b.data() + LyricLineRecord::kVoice, static_cast<int8_t>(spec.voice));
    StoreI8(b.data() + LyricLineRecord::kVerse, static_cast<int8_t>(spec.verse));
    StoreI16(b.data() + LyricLineRecord::kFirstBar, static_cast<int16_t>(spec.firstBar));
    StoreI8(b.data() + LyricLineRecord::kTrack, static_cast<int8_t>(spec.track));
    // Copying at most 31 bytes into the zeroed buffer keeps the name NUL-terminated.
    std::memcpy(b.data() + LyricLineRecord::kName, spec.name.data(),
                std::min<size_t>(spec.name.size(), LyricLineRecord::kNameCapacity - 1));
    StoreI16(b.data() + LyricLineRecord::kSyllableCount, static_cast<int16_t>(n > 0 ? tokens.size() : 0));
    StoreI16(b.data() + LyricLineRecord::kTextLength, static_cast<int16_t>(length));
    if (n == 0) {
        return b;
    }
    std::memcpy(b.data() + LyricLineRecord::kText, text.data(), static_cast<size_t>(n));
    BYTE* runs = b.data() + LyricLineRecord::kText + length;
    StoreI16(runs + LyricLineRecord::kRunCount, static_cast<int16_t>(spec.runs.size()));
    for (size_t i = 0; i < spec.runs.size(); ++i) {
        BYTE* run = runs + LyricLineRecord::kRuns + LyricLineRecord::kRunSize * i;
        StoreI16(run, spec.runs[i].start);
        std::memcpy(run + LyricLineRecord::kRunFont, spec.runs[i].font, sizeof spec.runs[i].font);
    }
    BYTE* syllable = runs + LyricLineRecord::kRuns + LyricLineRecord::kRunSize * spec.runs.size();
    for (const Token& t : tokens) {
        // The run index shares a byte with the kind and has six bits, hence the limit of 63: kind
        // 2 in run 3 is stored as 14. The width stays 0, meaning not yet measured.
        const int run = std::min(FindLyricRun(runs, t.start), kMaxRunIndex);
        StoreI16(syllable + SyllableRecord::kStart, static_cast<int16_t>(t.start));
        StoreU8(syllable + SyllableRecord::kLength, static_cast<BYTE>(std::min(t.length, 255)));
        StoreU8(syllable + SyllableRecord::kKindRun, static_cast<BYTE>(t.kind | (run << SyllableRecord::kRunShift)));
        syllable += LyricLineRecord::kSyllableSize;
    }
    return b;
}
