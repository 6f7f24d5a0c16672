// Tempo marks, texts and page texts, spanners, beat charts and jumpers over their records.
#include <gtest/gtest.h>

#include <vector>

#include "draw/FontRefs.h"
#include "items/CBeatChart.h"
#include "items/CJumper.h"
#include "items/CPageText.h"
#include "items/CTempo.h"
#include "items/CTie.h"
#include "items/CTuplet.h"
#include "score/ItemList.h"
#include "tests/support/ItemBuilders.h"

namespace {

using fixture::Bytes;

// Holds one stored record in its unpacked form. The buffer is kObjectWord bytes longer than the
// stored bytes, to give the unpacked item room for its object word, and it starts zeroed.
struct UnpackedItem {
    explicit UnpackedItem(const Bytes& stored) : memory(stored.size() + ItemRecord::kObjectWord, 0)
    {
        UnpackItems(stored.data(), memory.data(), 1);
    }
    // The cast checks nothing, so the caller must name the class that fits the record's type. The
    // pointer leads into memory and lasts only as long as this object does.
    template <class T> T* As() { return reinterpret_cast<T*>(memory.data()); }
    std::vector<BYTE> memory;
};

TEST(Tempo, ValueSetsTheNumberAndThePlaybackTempoFromTheBeatNote)
{
    struct Case {
        BYTE markFlags; // bit 2 dotted, bits 4-7 beat note
        int16_t number;
        int16_t shown;
        int16_t playback;
    };
    // The number is clamped to 10-500 first, and playback is then worked out in quarters from the
    // clamped number and clamped again. Half = 60 plays at 60 * 2 = 120 and dotted quarter = 80 at
    // 80 * 1.5 = 120. Whole = 600 shows 500, and 500 * 4 = 2000 comes down to 500.
    const Case cases[] = {
        { 3 << 4, 120, 120, 120 },     // quarter = 120
        { 2 << 4, 60, 60, 120 },       // half = 60
        { (3 << 4) | 4, 80, 80, 120 }, // dotted quarter = 80
        { 4 << 4, 5, 10, 10 },         // eighth, clamped up to 10, playback 5 clamped to 10
        { 1 << 4, 600, 500, 500 },     // whole: 2000 clamped to 500
    };
    for (const Case& c : cases) {
        UnpackedItem b(fixture::Item({ .type = kTempoItem }));
        auto* tempo = b.As<CTempo>();
        // The beat note goes in before SetValue, because the playback tempo depends on it as well
        // as on the number.
        tempo->Rec()[TempoRecord::kMarkFlags] = c.markFlags;
        tempo->SetValue(c.number);
        EXPECT_EQ(tempo->GetValue(), c.shown) << int(c.markFlags) << " " << c.number;
        EXPECT_EQ(tempo->GetPlaybackTempo(), c.playback) << int(c.markFlags) << " " << c.number;
    }
    UnpackedItem b(fixture::Item({ .type = kTempoItem }));
    EXPECT_TRUE(b.As<CTempo>()->IsInTrack());
    // The score-wide flag alone takes the tempo out of its track; the same item answered true just
    // before.
    b.As<CTempo>()->Rec()[TempoRecord::kSecondFlags] = TempoRecord::kScoreWide;
    EXPECT_FALSE(b.As<CTempo>()->IsInTrack());
}

TEST(PageText, ShowsOnThePagesItsModeNames)
{
    struct Case {
        BYTE mode;
        int16_t ownPage;
        std::vector<int16_t> shownOn; // among pages 0-5
    };
    // Pages are indices from 0. Mode 0 shows on the item's own page, 1 on all six, 2 on odd
    // indices, 3 on even ones, and 4 from its own page onward, so own page 3 gives 3, 4 and 5.
    // Modes 5 and 7 show nowhere.
    const Case cases[] = {
        { 0, 2, { 2 } },       { 1, 2, { 0, 1, 2, 3, 4, 5 } }, { 2, 0, { 1, 3, 5 } },
        { 3, 0, { 0, 2, 4 } }, { 4, 3, { 3, 4, 5 } },          { 5, 0, {} },
        { 7, 0, {} },
    };
    for (const Case& c : cases) {
        UnpackedItem b(fixture::Item({ .type = kPageTextItem }));
        auto* text = b.As<CPageText>();
        // The mode sits above the low three bits of the placement byte, so mode 4 is stored as 32.
        text->Rec()[TextRecord::kPagePlacement] = static_cast<BYTE>(c.mode << 3);
        StoreI16(text->Rec() + TextRecord::kPageIndex, c.ownPage);
        std::vector<int16_t> shown;
        for (int16_t page = 0; page < 6; ++page) {
            if (text->IsOnPage(page)) {
                shown.push_back(page);
            }
        }
        EXPECT_EQ(shown, c.shownOn) << "mode " << int(c.mode);
    }
}

// A text record with text area length L and the font area built by the caller.
Bytes TextRecordWith(int textLength, const Bytes& fontArea, bool singleRun)
{
    // The text starts after 44 fixed bytes and the font area follows it directly, so the text
    // length is what locates the fonts.
    Bytes b(44, 0);
    b[ItemRecord::kType] = kTextItem;
    b[TextRecord::kTextFlags] = singleRun ? TextRecord::kSingleRun : 0;
    StoreI16(b.data() + TextRecord::kTextLength, static_cast<int16_t>(textLength));
    b.insert(b.end(), static_cast<size_t>(textLength), 'a');
    b.insert(b.end(), fontArea.begin(), fontArea.end());
    // The leading size word is written last, once everything is appended: 4 letters and a 6-byte
    // font area give 44 + 4 + 6 = 54.
    StoreI16(b.data(), static_cast<int16_t>(b.size()));
    return b;
}

std::vector<int16_t> FontsOf(CText* text)
{
    std::vector<int16_t> fonts;
    // The walk hands over the address of each number inside the record's bytes, so it is read with
    // LoadI16.
    text->ForEachFontNumber([&](BYTE* n) { fonts.push_back(LoadI16(n)); });
    return fonts;
}

TEST(Text, FontWalksCoverEveryRunAndNeverLeaveTheRecord)
{
    // Builds a count word followed by 8-byte runs, each with its font number at byte 2. The count
    // is passed separately from the fonts so that a case can claim more runs than it holds.
    auto runs = [](int16_t countField, std::vector<int16_t> fonts) {
        Bytes area(2, 0);
        StoreI16(area.data(), countField);
        for (int16_t f : fonts) {
            Bytes run(8, 0);
            StoreI16(run.data() + 2, f);
            area.insert(area.end(), run.begin(), run.end());
        }
        return area;
    };
    struct Case {
        const char* name;
        Bytes record;
        std::vector<int16_t> fonts;
    };
    // A single run has no count word: its font number comes first, here 7. With a count of 90 and
    // one run present, the walk must stop after font 3.
    const Case cases[] = {
        { "single run", TextRecordWith(4, Bytes { 7, 0, 12, 0, 1, 0 }, true), { 7 } },
        { "two runs", TextRecordWith(2, runs(2, { 3, 9 }), false), { 3, 9 } },
        { "a run count beyond the record", TextRecordWith(2, runs(90, { 3 }), false), { 3 } },
        { "a text length beyond the record", TextRecordWith(2, runs(1, { 3 }), false), {} },
        { "no font area", TextRecordWith(4, {}, true), {} },
    };
    for (const Case& c : cases) {
        Bytes record = c.record;
        if (std::string(c.name) == "a text length beyond the record") {
            // The length is overwritten after building, since passing 400 to TextRecordWith would
            // really append 400 letters. The record stays 56 bytes long, so the font area would
            // begin past its end and no font may be reported.
            StoreI16(record.data() + TextRecord::kTextLength, 400);
        }
        UnpackedItem b(record);
        auto* text = b.As<CText>();
        EXPECT_EQ(FontsOf(text), c.fonts) << c.name;
        // Negating shows that each number was translated exactly once: 3 becomes -3, while a
        // second pass would bring back 3.
        SetFontTranslation([](CFontArray*, int16_t* n) { *n = static_cast<int16_t>(-*n); });
        text->ResolveFonts(nullptr);
        // The translation is set outside the text object, so it is cleared here to keep it from
        // reaching later cases and tests.
        SetFontTranslation(nullptr);
        std::vector<int16_t> negated;
        for (int16_t f : c.fonts) {
            negated.push_back(static_cast<int16_t>(-f));
        }
        EXPECT_EQ(FontsOf(text), negated) << c.name;
    }
}

TEST(Text, KindDecidesWhetherItBelongsToATrack)
{
    for (BYTE kind : { 0, 1, 2, 3 }) {
        UnpackedItem b(fixture::Item({ .type = kTextItem }));
        auto* text = b.As<CText>();
        text->Rec()[TextRecord::kTextFlags] = static_cast<BYTE>(kind << TextRecord::kKindShift);
        EXPECT_EQ(text->IsInTrack() != 0, kind == 0 || kind == 3) << int(kind);
        // A text takes no voice: after SetVoice(5) it still answers 0, whatever its kind.
        text->SetVoice(5);
        EXPECT_EQ(text->GetVoice(), 0);
    }
}

TEST(Spanners, EndsStaffOffsetsAndDirection)
{
    UnpackedItem b(fixture::Span({ .type = kTupletItem,
                                   .pos = 10,
                                   .startLine = 4,
                                   .endLine = -2,
                                   .endBar = 1,
                                   .endPos = 700,
                                   .pairId = 0,
                                   .startStaff = -1,
                                   .endStaff = 3 }));
    auto* tuplet = b.As<CTuplet>();
    EXPECT_EQ(tuplet->GetEndPos(), 700);
    EXPECT_EQ(tuplet->GetEndBar(), 1);
    EXPECT_EQ(tuplet->GetPartLine(0), 4);
    EXPECT_EQ(tuplet->GetPartLine(1), -2);
    EXPECT_EQ(tuplet->GetStartStaffOffset(), -1);
    EXPECT_EQ(tuplet->GetEndStaffOffset(), 3);
    EXPECT_TRUE(tuplet->HasStaffOffset());
    // Changing the end offset must leave the start offset at -1, and both must keep their sign.
    tuplet->SetEndStaffOffset(-4);
    EXPECT_EQ(tuplet->GetEndStaffOffset(), -4);
    EXPECT_EQ(tuplet->GetStartStaffOffset(), -1);
    tuplet->SetEnd(0, 1023);
    EXPECT_EQ(tuplet->GetEndBar(), 0);
    EXPECT_EQ(tuplet->GetEndPos(), 1023);
    StoreI16(tuplet->Rec() + TupletRecord::kHeight, -120);
    EXPECT_FALSE(tuplet->IsUpward());
    // A height of zero counts as upward; only the negative height above points down.
    StoreI16(tuplet->Rec() + TupletRecord::kHeight, 0);
    EXPECT_TRUE(tuplet->IsUpward());

    UnpackedItem t(fixture::Span({ .type = kTieItem, .pairId = 60 }));
    auto* tie = t.As<CTie>();
    // The flag is set before the pair id is read and written, to show that neither disturbs the
    // other: the id still reads 60, and storing 127 leaves bit 0 set.
    tie->Rec()[SpannerRecord::kKeyByte] |= SpannerRecord::kFixedLine;
    EXPECT_EQ(tie->GetPairId(), 60);
    tie->SetPairId(127);
    EXPECT_EQ(tie->GetPairId(), 127);
    EXPECT_EQ(tie->Rec()[SpannerRecord::kKeyByte] & 1, 1) << "the fixed-line bit stays";
    StoreI16(tie->Rec() + TieRecord::kCurvature, -1);
    EXPECT_FALSE(tie->IsUpward());
}

TEST(BeatChart, SlotsAreReadWithinTheRecord)
{
    // Twelve bytes of head and two slots of 8 bytes. Slot 1 starts at 12 + 8 = 20, with its
    // position at the slot's byte 0 and its time at byte 6.
    Bytes chart = fixture::Item({ .type = kBeatChartItem, .storedSize = 12 + 16 });
    StoreI16(chart.data() + BeatChartRecord::kCount, 2);
    StoreU16(chart.data() + 12 + 8, 512);
    StoreU16(chart.data() + 12 + 14, 960);
    UnpackedItem b(chart);
    auto* beats = b.As<CBeatChart>();
    EXPECT_EQ(beats->GetCount(), 2);
    EXPECT_EQ(beats->GetSlotPos(1), 512);
    EXPECT_EQ(beats->GetSlotTime(1), 960);
    // Nine slots would need 12 + 72 = 84 bytes, but the record has 28, so (28 - 12) / 8 = 2 are
    // counted.
    StoreI16(beats->Rec() + BeatChartRecord::kCount, 9);
    EXPECT_EQ(beats->GetCount(), 2) << "a count beyond the record reads as the slots that fit";
}

TEST(Jumper, KindDecidesEndingAndClosingMarks)
{
    // Kinds 0, 1 and 8 are neither endings nor closing marks, and no kind is both.
    for (BYTE kind = 0; kind <= 10; ++kind) {
        UnpackedItem b(fixture::Item({ .type = kJumperItem, .subtype = kind }));
        auto* jumper = b.As<CJumper>();
        EXPECT_EQ(jumper->IsEndingKind(), kind == 9 || kind == 10) << int(kind);
        EXPECT_EQ(jumper->IsEnding(), kind == 9 || kind == 10) << int(kind);
        EXPECT_EQ(jumper->IsClosingMark(), kind >= 2 && kind <= 7) << int(kind);
    }
}

} // namespace
