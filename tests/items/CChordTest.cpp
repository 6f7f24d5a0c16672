/*
 * Checks how a chord symbol's root and bass are respelled and transposed, and how its record
 * fields are kept within range. Letters are steps from 0 for C to 6 for B, each paired with an
 * accidental, and the operations rewrite both in the stored record. Most tests work on a single
 * record; the diatonic one needs a whole track measure, because it takes the key from the shared
 * context.
 */
#include <gtest/gtest.h>

#include "draw/CurrentContext.h"
#include "items/CChord.h"
#include "score/CTrkBar.h"
#include "tests/support/ItemBuilders.h"

namespace {

using fixture::Bytes;
using fixture::ItemFixture;

// A chord symbol record: root and bass letters with accidentals, a bass flag and an entry.
Bytes ChordBytes(BYTE root, BYTE rootAcc, bool hasBass, BYTE bass, BYTE bassAcc, uint16_t pos = 0)
{
    Bytes b = fixture::Item({ .type = kChordItem, .pos = pos });
    StoreU8(b.data() + ChordRecord::kBits,
            static_cast<BYTE>((hasBass ? ChordRecord::kHasBass : 0) | (rootAcc << ChordRecord::kRootAccShift) |
                              (bassAcc << ChordRecord::kBassAccShift)));
    StoreI16(b.data() + ChordRecord::kEntry, 0x91);
    StoreU8(b.data() + ChordRecord::kRootStep, root);
    StoreU8(b.data() + ChordRecord::kBassStep, bass);
    return b;
}

// The steps build on one another, each working on the spelling the one before left behind. The
// final move keeps degrees: Eb is the lowered third of C, and the third of B is D sharp, so
// lowered it is D; G, the fifth, becomes F sharp.
TEST(CChord, RespellAndTransposeRewriteTheRecord)
{
    // C#/E# respelled is Db/F.
    ItemFixture item(ChordBytes(0, kAccSharp, true, 2, kAccSharp));
    CChord* chord = item.As<CChord>();
    chord->Respell();
    EXPECT_EQ(chord->GetRoot(), (SpelledNote { 1, kAccFlat }));
    EXPECT_EQ(chord->GetBass(), (SpelledNote { 3, kAccNone }));
    const Bytes respelled = { 20, 0, 17, 0, 0, 0, 0, 0, 0, 0, 0x09, 0, 0, 0, 0x91, 0, 1, 3, 0, 0 };
    EXPECT_EQ(item.Stored(), respelled);

    // Up a major second by interval: Eb/G.
    chord->Transpose(4, kChordByInterval);
    EXPECT_EQ(chord->GetRoot(), (SpelledNote { 2, kAccFlat }));
    EXPECT_EQ(chord->GetBass(), (SpelledNote { 4, kAccNone }));

    // From C to B major, eleven semitones up: the same degrees of B major.
    chord->TransposeSemitones(0, 12, 0, 11);
    EXPECT_EQ(chord->GetRoot(), (SpelledNote { 1, kAccNone }));
    EXPECT_EQ(chord->GetBass(), (SpelledNote { 3, kAccSharp }));
}

// B respells to C flat. The bass bytes hold E flat, which a respelling would have changed, so
// finding them as they were shows that they are skipped when the bass flag is off.
TEST(CChord, WithoutABassOnlyTheRootChanges)
{
    ItemFixture item(ChordBytes(6, kAccNone, false, 2, kAccFlat));
    CChord* chord = item.As<CChord>();
    chord->Respell();
    EXPECT_EQ(chord->GetRoot(), (SpelledNote { 0, kAccFlat }));
    EXPECT_EQ(chord->GetBass(), (SpelledNote { 2, kAccFlat }));
}

TEST(CChord, TransposeUsesTheKeyInForceInTheTrackMeasure)
{
    Bytes key = fixture::Item({ .type = kKeySigItem, .subtype = 1 }); // F major
    fixture::TrkBarFixture bar({ key, ChordBytes(3, kAccNone, false, 0, 0, 200) });
    // SetContext puts the measure's key in force before the chord is moved. Without the flat of F
    // major, three steps up from F would be a plain B.
    bar->SetContext();
    CChord* chord = static_cast<CChord*>(fixture::Records(bar.Bar())[1]);
    chord->Transpose(3, kChordDiatonic); // F three steps up in F: B flat
    EXPECT_EQ(chord->GetRoot(), (SpelledNote { 6, kAccFlat }));
    // The context is shared by all tests, so it is put back to its defaults to keep F major out of
    // the next one.
    Current() = CurrentContext {};
}

TEST(CChord, VerticalOffsetStopsAtItsLimits)
{
    ItemFixture item(ChordBytes(0, 0, false, 0, 0));
    CChord* chord = item.As<CChord>();
    const int16_t cases[][2] = { { 100, 100 }, { 2880, 2880 }, { 2881, 2880 }, { 30000, 2880 }, { -2900, -2880 } };
    for (const auto& c : cases) {
        chord->SetYOffset(c[0]);
        EXPECT_EQ(chord->GetYOffset(), c[1]) << c[0];
    }
}

// A letter past 6 wraps round by sevens, so 9 reads as 2, an E, and an unknown accidental code
// reads as none. Respell works from the value as read, which turns that E into F flat.
TEST(CChord, DamagedLettersAndAccidentalsReadWithinRange)
{
    Bytes b = ChordBytes(0, 0, true, 0, 0);
    StoreU8(b.data() + ChordRecord::kRootStep, 9);
    StoreU8(b.data() + ChordRecord::kBits,
            static_cast<BYTE>(ChordRecord::kHasBass | (7 << ChordRecord::kBassAccShift)));
    ItemFixture item(b);
    CChord* chord = item.As<CChord>();
    EXPECT_EQ(chord->GetRoot(), (SpelledNote { 2, kAccNone }));
    EXPECT_EQ(chord->GetBass(), (SpelledNote { 0, kAccNone }));
    chord->Respell();
    EXPECT_EQ(chord->GetRoot(), (SpelledNote { 3, kAccFlat }));
}

} // namespace
