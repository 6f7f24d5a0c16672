// The track measure's searches for the items linked to a note or rest.
#include <gtest/gtest.h>

#include <vector>

#include "draw/CurrentContext.h"
#include "items/CNote.h"
#include "items/CTieType.h"
#include "score/CTrkBar.h"
#include "tests/support/ItemBuilders.h"

namespace {

using fixture::Bytes;
using fixture::Item;
using fixture::Note;
using fixture::Span;
using fixture::TrkBarFixture;
// In each search test a record carrying this flag would match the query without it, so a miss on
// that record can only come from the flag. Keep such records matching in voice, position and type,
// or the cases stop testing anything.
constexpr BYTE kRemoved = BarItemRecord::kRemoved;

// Tags records by their start x offset (unused by the searches) so a case can name the one it expects.
Bytes Tagged(Bytes record, int16_t tag)
{
    // The record arrives by value, so only the returned copy is tagged. Two bytes are overwritten,
    // which is why the tag has to be an int16_t.
    StoreI16(record.data() + SpannerRecord::kStartX, tag);
    return record;
}

// Zero stands for no item found, so tags given to records have to start at 1. With that, one
// integer comparison checks both whether something was found and which record it was.
int TagOf(CBarItem* item)
{
    return item ? LoadI16(item->Rec() + SpannerRecord::kStartX) : 0;
}

// A chord at position 100: head 0 on line -2 (key 60), head 1 on line 2 (key 67); a third head on the staff below.
Bytes Chord(BYTE voice = 0)
{
    return Note({ .pos = 100,
                  .voice = voice,
                  .heads = { { .line = -2, .key = 60 },
                             { .line = 2, .key = 67 },
                             { .line = 2, .key = 55, .staffOffset = 1 } } });
}

// The pair identifier is compared with the key of the head: 67 belongs to head 1 and 60 to head 0,
// while 0 means that none has been given yet.
Bytes Tie(int16_t tag, uint16_t pos, int16_t startLine, BYTE pairId, BYTE flags = 0, BYTE voice = 0)
{
    return Tagged(
        Span(
            { .type = kTieItem, .pos = pos, .voice = voice, .flags = flags, .startLine = startLine, .pairId = pairId }),
        tag);
}

Bytes TieEnd(int16_t tag, uint16_t endPos, int16_t endLine, int16_t endBar)
{
    // The start position is 0 so that the start cannot match the chord at 100, which leaves the
    // end fields to decide. An endBar of 0 ends the tie in the measure where it starts, and 1 ends
    // it one measure later.
    return Tagged(Span({ .type = kTieItem, .pos = 0, .endLine = endLine, .endBar = endBar, .endPos = endPos }), tag);
}

TEST(TrkBarFinders, LinkedTieOrGlissandoAtAHead)
{
    // An end value of 1 matches the start of the item against the head, and 0 matches its end. The
    // expected pair identifier is the one the item holds after the call, and it is compared only
    // when an item was found.
    struct Case {
        const char* name;
        std::vector<Bytes> items;
        int16_t head;
        BYTE type;
        int16_t end;
        bool continued;
        int expectedTag; // 0: none found
        BYTE expectedPairId;
    };
    // For ties the search prefers an item whose identifier is the head's key or still 0, and only
    // then accepts another one. With ties 50 and 67 at the same spot, head 1 gets tag 2; with 50
    // alone it gets that tie, whose identifier becomes 67. A glissando is taken at once whatever
    // its identifier, and also ends up with 67. Head 2 finds nothing although position, line and
    // identifier all fit, because it sits on another staff.
    const Case cases[] = {
        { "tie starting at the head", { Tie(1, 100, 2, 67) }, 1, kTieItem, 1, false, 1, 67 },
        { "tie with no identifier yet takes the head's", { Tie(1, 100, 2, 0) }, 1, kTieItem, 1, false, 1, 67 },
        { "tie with another identifier, found in the second pass",
          { Tie(1, 100, 2, 50) },
          1,
          kTieItem,
          1,
          false,
          1,
          67 },
        { "a matching identifier wins over an earlier other one",
          { Tie(1, 100, 2, 50), Tie(2, 100, 2, 67) },
          1,
          kTieItem,
          1,
          false,
          2,
          67 },
        { "another line", { Tie(1, 100, 4, 67) }, 1, kTieItem, 1, false, 0, 0 },
        { "another position", { Tie(1, 101, 2, 67) }, 1, kTieItem, 1, false, 0, 0 },
        { "another voice", { Tie(1, 100, 2, 67, 0, 2) }, 1, kTieItem, 1, false, 0, 0 },
        { "a removed tie", { Tie(1, 100, 2, 67, kRemoved) }, 1, kTieItem, 1, false, 0, 0 },
        { "a head on another staff", { Tie(1, 100, 2, 55) }, 2, kTieItem, 1, false, 0, 0 },
        { "head 0", { Tie(1, 100, 2, 67), Tie(2, 100, -2, 0) }, 0, kTieItem, 1, false, 2, 60 },
        { "tie ending at the head", { TieEnd(3, 100, 2, 0) }, 1, kTieItem, 0, false, 3, 67 },
        { "tie ending here does not continue", { TieEnd(3, 100, 2, 0) }, 1, kTieItem, 0, true, 0, 0 },
        { "tie from the previous measure",
          { TieEnd(3, 100, 2, 0), TieEnd(4, 100, 2, 1) },
          1,
          kTieItem,
          0,
          true,
          4,
          67 },
        { "glissando: any identifier in its one pass",
          { Tagged(Span({ .type = kGlissandoItem, .pos = 100, .startLine = 2, .pairId = 50 }), 5) },
          1,
          kGlissandoItem,
          1,
          false,
          5,
          67 },
        { "a glissando is not a tie",
          { Tagged(Span({ .type = kGlissandoItem, .pos = 100, .startLine = 2 }), 5) },
          1,
          kTieItem,
          1,
          false,
          0,
          0 },
        { "a head beyond the chord", { Tie(1, 100, 2, 67) }, 3, kTieItem, 1, false, 0, 0 },
    };
    for (const Case& c : cases) {
        std::vector<Bytes> records = { Chord() };
        // The chord stays the first record, because the cast below takes the start of the item
        // buffer as the note.
        records.insert(records.end(), c.items.begin(), c.items.end());
        TrkBarFixture bar(records);
        auto* note = static_cast<CRawNote*>(bar->GetItemBuffer());
        // The search reports the measure of its find through this shared pointer. It is cleared
        // for each case because the next fixture may land at the same address, and a value left
        // from the previous case would then pass the check.
        Current().foundTrkBar = nullptr;
        CTieType* found = bar->FindLinkedItem(note, c.head, c.type, c.end, c.continued);
        EXPECT_EQ(TagOf(found), c.expectedTag) << c.name;
        if (found != nullptr) {
            EXPECT_EQ(found->GetPairId(), c.expectedPairId) << c.name;
            EXPECT_EQ(Current().foundTrkBar, &bar.Bar()) << c.name;
        }
    }
}

TEST(TrkBarFinders, TupletCoveringANote)
{
    auto tuplet = [](int16_t tag, uint16_t pos, uint16_t endPos, BYTE voice = 0, BYTE flags = 0, int16_t endBar = 0) {
        return Tagged(Span({ .type = kTupletItem,
                             .pos = pos,
                             .voice = voice,
                             .flags = flags,
                             .endBar = endBar,
                             .endPos = endPos }),
                      tag);
    };
    // Tuplets 1 and 2 overlap from 200 to 300, so the choice between first and last matters there.
    // The removed tuplet 4 spans the whole measure, and tuplet 5 starts at 800 and ends at 100 in
    // the next measure, so its end position is smaller than its start.
    TrkBarFixture bar({ tuplet(1, 0, 300), tuplet(2, 200, 600), tuplet(3, 0, 1024, 1), tuplet(4, 0, 1024, 0, kRemoved),
                        tuplet(5, 800, 100, 0, 0, 1), Tagged(Item({ .type = kSlurItem, .pos = 0 }), 6) });
    struct Case {
        uint16_t pos;
        BYTE voice;
        bool last;
        int expectedTag;
    };
    // Position 250 lies in tuplets 1 and 2, giving 1 for the first and 2 for the last. Position
    // 300 still gives 1, so the end position counts as covered. At 700 only the removed tuplet
    // reaches, hence none, and 900 belongs to tuplet 5 because its end lies a measure later.
    const Case cases[] = { { 250, 0, false, 1 }, { 250, 0, true, 2 }, { 300, 0, false, 1 },
                           { 500, 0, false, 2 }, { 500, 0, true, 2 }, { 700, 0, false, 0 },
                           { 900, 0, false, 5 }, { 10, 1, true, 3 },  { 10, 2, false, 0 } };
    for (const Case& c : cases) {
        // The note lives in a measure of its own, so the search has to work from the note's
        // position and voice and not from its place in the searched list.
        TrkBarFixture noteBar({ Note({ .pos = c.pos, .voice = c.voice }) });
        EXPECT_EQ(TagOf(bar->FindTuplet(noteBar->GetItemBuffer(), c.last)), c.expectedTag)
            << "position " << c.pos << " voice " << int(c.voice) << (c.last ? " last" : " first");
    }
}

TEST(TrkBarFinders, NextOfTheSameTypeAndVoiceAcrossTheFollowingMeasures)
{
    // The cases name records by buffer index, counting every record, the grace, removed and
    // other-voice ones too. In the first measure index 5 is the note at 500 and index 6 the clef;
    // inserting a record shifts the indexes after it.
    fixture::TrkBarChain chain({
        { Note({ .pos = 100 }), Note({ .pos = 150, .grace = true }), Note({ .pos = 200, .voice = 1 }),
          Note({ .type = kRestItem, .pos = 300 }), Note({ .pos = 400, .flags = kRemoved }), Note({ .pos = 500 }),
          Item({ .type = kClefItem, .pos = 600 }) },
        { Item({ .type = kClefItem, .pos = 0 }), Note({ .pos = 10, .grace = true }), Note({ .pos = 50 }) },
        { Note({ .pos = 0 }), Note({ .pos = 20, .voice = 1 }) },
    });
    struct Case {
        const char* name;
        int bar;
        int index;       // the record to start from, in buffer order
        int expectedBar; // -1: none
        uint16_t expectedPos;
    };
    // The search from index 2 in voice 1 passes the whole second measure, which has nothing in
    // that voice, and ends at position 20 in the third. Grace notes and plain notes form separate
    // sequences, so the grace note at 150 skips the note at 500 and finds the grace note at 10.
    const Case cases[] = {
        { "skips other voices, grace notes and removed notes", 0, 0, 0, 500 },
        { "continues in the next measure from its start", 0, 5, 1, 50 },
        { "a grace note finds the next grace note", 0, 1, 1, 10 },
        { "into the last measure", 1, 2, 2, 0 },
        { "nothing after the last measure", 2, 0, -1, 0 },
        { "another voice", 0, 2, 2, 20 },
        { "a rest with no later rest", 0, 3, -1, 0 },
        { "a clef finds the next clef", 0, 6, 1, 0 },
    };
    for (const Case& c : cases) {
        CTrkBar& bar = chain.Bar(c.bar);
        int16_t barOut = -1;
        CBarItem* found = bar.FindNextOfType(fixture::RecordAt(bar, c.index), &barOut);
        if (c.expectedBar < 0) {
            EXPECT_EQ(found, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(found, nullptr) << c.name;
        EXPECT_EQ(barOut, c.expectedBar) << c.name;
        EXPECT_EQ(found->GetPos(), c.expectedPos) << c.name;
        EXPECT_EQ(Current().foundTrkBar, &chain.Bar(c.expectedBar)) << c.name;
    }
}

TEST(TrkBarFinders, NoteOrRestNearAPosition)
{
    TrkBarFixture bar({ Item({ .type = kClefItem, .pos = 200 }), Note({ .pos = 100 }), Note({ .pos = 150, .voice = 1 }),
                        Note({ .type = kRestItem, .pos = 300 }), Note({ .pos = 500, .flags = kRemoved }) });
    struct Case {
        BYTE voice;
        int16_t pos;
        int16_t width;
        int expectedPos; // -1: none
    };
    // The reach is uneven. With width 40 the note at 100 is found from 90 up to 140, both
    // included, which fits a quarter of the width to the left and the full width to the right.
    // With width 3 the left part shrinks to 0, so 99 misses. At 141 the note at 150 is near enough
    // but is in voice 1, and at 200 there is only a clef.
    const Case cases[] = {
        { 0, 90, 40, 100 },  { 0, 89, 40, -1 },  { 0, 140, 40, 100 }, { 0, 141, 40, -1 }, { 0, 295, 40, 300 },
        { 1, 150, 40, 150 }, { 0, 200, 40, -1 }, { 0, 100, 3, 100 },  { 0, 99, 3, -1 },   { 0, 500, 40, -1 },
    };
    for (const Case& c : cases) {
        CBarItem* found = bar->FindNoteNearPos(c.voice, c.pos, c.width);
        EXPECT_EQ(found ? found->GetPos() : -1, c.expectedPos)
            << "voice " << int(c.voice) << " position " << c.pos << " width " << c.width;
    }
}

TEST(TrkBarFinders, ItemAtAVoiceTimeAndType)
{
    // Positions 1 to 5 serve only as labels. Three records share time 480 and differ in voice or
    // type, so leaving out either comparison would return the wrong label.
    TrkBarFixture bar({ Item({ .type = kTextItem, .time = 0, .pos = 1 }),
                        Item({ .type = kTextItem, .time = 480, .pos = 2 }),
                        Item({ .type = kTextItem, .time = 480, .pos = 3, .voice = 2 }),
                        Item({ .type = kSymbolItem, .time = 480, .pos = 4 }),
                        Item({ .type = kTextItem, .time = 960, .pos = 5, .flags = kRemoved }) });
    struct Case {
        BYTE voice;
        uint16_t time;
        BYTE type;
        int expectedPos;
    };
    const Case cases[] = { { 0, 0, kTextItem, 1 },     { 0, 480, kTextItem, 2 },  { 2, 480, kTextItem, 3 },
                           { 0, 480, kSymbolItem, 4 }, { 0, 960, kTextItem, -1 }, { 1, 480, kTextItem, -1 } };
    for (const Case& c : cases) {
        CBarItem* found = bar->FindItemAt(c.voice, c.time, c.type);
        EXPECT_EQ(found ? found->GetPos() : -1, c.expectedPos)
            << "voice " << int(c.voice) << " time " << c.time << " type " << int(c.type);
    }
}

} // namespace
