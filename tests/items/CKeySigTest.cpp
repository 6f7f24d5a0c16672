/*
 * Checks key signature items built as raw byte records: the counts derived from the stored keys,
 * the values the setters accept and write back, which items a deletion takes along, and the clef
 * and key a measure reports at a position. Single items are wrapped in an ItemFixture and read
 * through getters or compared as stored bytes, while the tests on whole measures use a
 * TrkBarFixture. The deletion test also sets the shared current context first and clears it at its
 * end.
 */
#include <gtest/gtest.h>

#include "draw/CurrentContext.h"
#include "items/CKeySig.h"
#include "items/KeySigSymbols.h"
#include "score/CTrkBar.h"
#include "tests/support/ItemBuilders.h"

namespace {

using fixture::Bytes;
using fixture::ItemFixture;

// Stores the key twice, as the item's subtype and as the sounding key, so the two agree until a
// test calls SetSoundingKey. The options byte goes in raw, so callers shift the cancellation into
// place themselves.
Bytes KeySigBytes(BYTE key, BYTE previous, BYTE options, uint16_t pos = 0, BYTE clef = 0)
{
    Bytes b = fixture::Item({ .type = kKeySigItem, .pos = pos, .subtype = key });
    StoreU8(b.data() + KeySigRecord::kPrevious, previous);
    StoreU8(b.data() + KeySigRecord::kSounding, key);
    StoreU8(b.data() + KeySigRecord::kOptions, options);
    StoreU8(b.data() + KeySigRecord::kClef, clef);
    StoreU8(b.data() + KeySigRecord::kWidth, 3);
    return b;
}

TEST(CKeySig, CountsFollowTheRecordsKeysAndCancellation)
{
    struct Case {
        const char* name;
        BYTE key, previous, cancellation;
        int symbols, naturals;
    };
    // The symbol count is not a sum of old and new. From 2 to 3 sharps with full cancellation it
    // is 3, with 2 naturals counted apart, but C has no accidentals of its own, so its 3 symbols
    // are the 3 naturals.
    const Case cases[] = {
        { "2 to 3 sharps, only changed", 10, 9, kCancelChanged, 3, 0 },
        { "2 to 3 sharps, all", 10, 9, kCancelAll, 3, 2 },
        { "3 flats to C, all", 0, 3, kCancelAll, 3, 3 },
        { "without cancellation", 8, 3, kCancelNone, 1, 0 },
    };
    for (const Case& c : cases) {
        ItemFixture item(
            KeySigBytes(c.key, c.previous, static_cast<BYTE>(c.cancellation << KeySigRecord::kCancelShift)));
        CKeySig* sig = item.As<CKeySig>();
        EXPECT_EQ(sig->GetCancellation(), c.cancellation) << c.name;
        EXPECT_EQ(sig->GetSymbolCount(), c.symbols) << c.name;
        EXPECT_EQ(sig->GetNaturalCount(), c.naturals) << c.name;
    }
}

TEST(CKeySig, SettersKeepTheRecordValid)
{
    ItemFixture item(KeySigBytes(9, 0, KeySigRecord::kBeforeBarline));
    CKeySig* sig = item.As<CKeySig>();
    // Values out of range are ignored, not clamped: after 15 the key is still 9.
    sig->SetValue(15);
    sig->SetPreviousKey(-1);
    sig->SetClefKind(20);
    sig->SetCancellation(3);
    EXPECT_EQ(sig->GetValue(), 9);
    EXPECT_EQ(sig->GetPreviousKey(), 0);
    EXPECT_EQ(sig->GetClefKind(), 0);
    EXPECT_EQ(sig->GetCancellation(), kCancelNone);
    sig->SetValue(3);
    sig->SetPreviousKey(9);
    sig->SetSoundingKey(5);
    sig->SetCancellation(kCancelChanged);
    sig->SetClefKind(1);
    sig->SetVoice(6);
    sig->SetXOffset(-100);
    // Written key 3, previous key 9 and sounding key 5 lie in neighbouring bytes and do not affect
    // one another. The offset -100 is 0xFF9C, stored low byte first.
    const Bytes expected = { 20, 0, 23, 0, 0, 0, 0, 0, 0, 0, 3, 9, 5, 0x14, 1, 3, 0x9C, 0xFF, 0, 0 };
    EXPECT_EQ(item.Stored(), expected);
}

TEST(CKeySig, DeleteRemovesEveryKeySignatureAtItsPosition)
{
    fixture::TrkBarFixture bar(
        { KeySigBytes(9, 0, 0, 0), KeySigBytes(9, 0, 0, 0), fixture::Note({ .pos = 100 }), KeySigBytes(3, 9, 0, 512) });
    bar->SetContext();
    auto records = fixture::Records(bar.Bar());
    ASSERT_EQ(records.size(), 4u);
    // Deleting one of the two signatures at position 0 takes the other with it. The later
    // signature at 512 stays.
    static_cast<CKeySig*>(records[0])->Delete();
    EXPECT_TRUE(records[0]->IsRemoved());
    EXPECT_TRUE(records[1]->IsRemoved());
    EXPECT_FALSE(records[2]->IsRemoved());
    EXPECT_FALSE(records[3]->IsRemoved());
    Current() = CurrentContext {};
}

TEST(CKeySig, TheTrackMeasureFindsTheClefAndKeyInForce)
{
    Bytes clef = fixture::Item({ .type = kClefItem, .pos = 400, .subtype = 1 });
    fixture::TrkBarFixture bar({ KeySigBytes(9, 0, 0, 0), fixture::Note({ .pos = 100 }), clef,
                                 fixture::Note({ .time = 480, .pos = 500 }), KeySigBytes(3, 9, 0, 700) });
    struct Case {
        uint16_t pos;
        int16_t clef, key;
    };
    // A change counts from its own position on: 699 still has key 9 and 700 has key 3.
    const Case cases[] = { { 0, 0, 9 }, { 100, 0, 9 }, { 400, 1, 9 }, { 699, 1, 9 }, { 700, 1, 3 }, { 1024, 1, 3 } };
    for (const Case& c : cases) {
        int16_t clefKind = 0;
        int16_t key = 0;
        bar->GetClefAndKeyAt(c.pos, &clefKind, &key);
        EXPECT_EQ(clefKind, c.clef) << c.pos;
        EXPECT_EQ(key, c.key) << c.pos;
    }
    // Without changes in the measure the state at its start stands.
    fixture::TrkBarFixture empty;
    // The arguments carry the starting state in, so with nothing to find they come back unchanged.
    int16_t clefKind = 10;
    int16_t key = 4;
    empty->GetClefAndKeyAt(512, &clefKind, &key);
    EXPECT_EQ(clefKind, 10);
    EXPECT_EQ(key, 4);
}

} // namespace
