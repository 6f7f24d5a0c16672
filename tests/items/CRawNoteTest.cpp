/*
 * Checks how a note head's staff line, sounding pitch and accidental are kept in step when one of
 * them changes. The tests build a note record in memory, apply one operation with an explicit clef
 * and key, and compare the three values through ExpectHead. One test takes clef and key from a
 * track measure instead, which has to be made current first. Preferences, modifier keys and the
 * current context are shared state, so the fixture resets them around the tests. The last test
 * measures the music font to confirm that the widths used for spacing are large enough.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "draw/CurrentContext.h"
#include "foundation/CValueScope.h"
#include "foundation/ModifierKeys.h"
#include "items/CNote.h"
#include "items/KeyClefTables.h"
#include "score/CPreferences.h"
#include "score/CTrkBar.h"
#include "tests/draw/ArtistTestSupport.h"
#include "tests/support/ItemBuilders.h"
#include "tests/support/KeyNumbers.h"

namespace {

using fixture::HeadSpec;
using fixture::ItemFixture;
using fixture::NoteSpec;

constexpr BYTE kSel = HeadRecord::kSelected;

// Treble clef lines: C4 -6, D4 -5, E4 -4, F4 -3, G4 -2, A4 -1, B4 0, C5 1.
NoteSpec Heads(std::vector<HeadSpec> heads, bool stemUp = true)
{
    // Anything not set here keeps the defaults of NoteSpec, so a test spells out just the heads it
    // is about.
    NoteSpec spec;
    spec.stemUp = stemUp;
    spec.heads = std::move(heads);
    return spec;
}

// The values are given in the order line, pitch, accidental, so { -3, 66, kAccNone } is the F line
// sounding F sharp with no sign stored.
struct HeadState {
    int line, pitch, accidental;
};

// Compares with EXPECT, so one wrong value doesn't hide the other two, and the name tells which
// table row failed.
void ExpectHead(CRawNote* note, int h, const HeadState& expected, const std::string& name)
{
    EXPECT_EQ(note->GetHeadLine(h), expected.line) << name << " line";
    EXPECT_EQ(note->GetHeadKey(h), expected.pitch) << name << " pitch";
    EXPECT_EQ(note->GetHeadAccidental(h), expected.accidental) << name << " accidental";
}

class RawNoteHeads : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Resetting preferences here is enough to undo a test that changed them, since the next
        // test passes through SetUp. Modifier keys and context are also cleared afterwards, so
        // other fixtures don't inherit a held Alt or a current measure.
        GetPreferences().SetDefaults();
        GetModifierKeys() = ModifierKeys {};
        Current() = CurrentContext {};
    }
    void TearDown() override
    {
        GetModifierKeys() = ModifierKeys {};
        Current() = CurrentContext {};
    }
};

// A written accidental alters the natural letter: a flat on F in G major sounds E, a sharp on B in F major C.
TEST_F(RawNoteHeads, HeadFromLineAndWrittenAccidental)
{
    struct Case {
        const char* name;
        int line, accidental, key;
        int pitch, distance;
    };
    // The sign is counted from the natural letter, not from the key's version of it. F flat in G
    // major is 65 - 1 = 64, not 66 - 1; B double flat in F major is 71 - 2 = 69. Without a sign
    // the key decides, so F in G major is 66.
    const Case cases[] = {
        { "F flat in G major", -3, kAccFlat, kG, 64, 0 },
        { "F natural in G major", -3, kAccNatural, kG, 65, 0 },
        { "F as the key gives it", -3, kAccNone, kG, 66, 0 },
        { "F sharp written in G major", -3, kAccSharp, kG, 66, 0 },
        { "B sharp in F major", 0, kAccSharp, kF, 72, 0 },
        { "B natural in F major", 0, kAccNatural, kF, 71, 0 },
        { "B double flat in F major", 0, kAccDoubleFlat, kF, 69, 24 },
        { "E double sharp in C", -4, kAccDoubleSharp, kC, 66, 0 },
    };
    for (const Case& c : cases) {
        // The head starts with pitch 0, so the expected pitch can come only from the line, the
        // sign and the key.
        ItemFixture item(fixture::Note(Heads({ HeadSpec { .line = static_cast<int8_t>(c.line), .key = 0 } })));
        CRawNote* note = item.As<CRawNote>();
        note->SetHeadFromLine(0, c.accidental, kTreble, c.key);
        ExpectHead(note, 0, { c.line, c.pitch, c.accidental }, c.name);
        // With default preferences the distance is 0, except for the double flat, which adds 24
        // for its wider glyph.
        EXPECT_EQ(note->GetHeadAccDistance(0), c.distance) << c.name;
    }
}

TEST_F(RawNoteHeads, HeadFromPitch)
{
    struct Case {
        int pitch, key;
        HeadState expected;
    };
    // A sign is stored only where the pitch departs from the key: 66 needs a sharp in C but none
    // in G, while 65 in G needs a natural. Flat keys spell downwards, so 61 in D flat is the D
    // line, -5, without a sign.
    const Case cases[] = {
        { 66, kG, { -3, 66, kAccNone } },    { 66, kC, { -3, 66, kAccSharp } }, { 61, kDFlat, { -5, 61, kAccNone } },
        { 65, kG, { -3, 65, kAccNatural } }, { 70, kF, { 0, 70, kAccNone } },   { 71, kF, { 0, 71, kAccNatural } },
    };
    for (const Case& c : cases) {
        ItemFixture item(fixture::Note(Heads({ HeadSpec { .line = 20, .key = static_cast<BYTE>(c.pitch) } })));
        CRawNote* note = item.As<CRawNote>();
        note->SetHeadFromPitch(0, kTreble, c.key);
        ExpectHead(note, 0, c.expected, "pitch " + std::to_string(c.pitch) + " key " + std::to_string(c.key));
    }
}

TEST_F(RawNoteHeads, AccidentalsTool)
{
    GetPreferences().SetAccidentalDistance(2);
    // See the distances the tool sets, before layout replaces them; an assertion that ends the test early still
    // switches it off.
    CValueScope keepOffsets(g_keepAccidentalOffsets, true);
    ItemFixture item(fixture::Note(Heads({ HeadSpec { .line = -3, .key = 66 } })));
    CNote* note = item.As<CNote>();
    // Reads the stored byte afresh on each call. The kept and parenthesis flags share this byte
    // with the accidental code, so the checks mask them out.
    auto bits = [&] { return LoadU8(note->GetHead(0) + HeadRecord::kAccidental); };

    // A plain flat gives 65 - 1 = 64 and the preferred distance of 2, and leaves both flags clear.
    note->SetHeadAccidentalIn(0, kAccFlat, false, kTreble, kG);
    ExpectHead(note, 0, { -3, 64, kAccFlat }, "flat");
    EXPECT_EQ(note->GetHeadAccDistance(0), 2);
    EXPECT_EQ(bits() & (HeadRecord::kAccKept | HeadRecord::kAccParens), 0);

    // A cautionary sign is marked as kept as well as put in parentheses. The parentheses add 12 to
    // the preferred distance: 2 + 12 = 14.
    note->SetHeadAccidentalIn(0, kAccNatural, true, kTreble, kG);
    ExpectHead(note, 0, { -3, 65, kAccNatural }, "cautionary natural");
    EXPECT_EQ(note->GetHeadAccDistance(0), 14);
    EXPECT_EQ(bits() & (HeadRecord::kAccKept | HeadRecord::kAccParens), HeadRecord::kAccKept | HeadRecord::kAccParens);

    // With Alt held the sign is marked as kept but gets no parentheses. The double flat adds 24 to
    // the distance, 2 + 24 = 26, and gives the pitch 65 - 2 = 63.
    GetModifierKeys().alt = true;
    note->SetHeadAccidentalIn(0, kAccDoubleFlat, false, kTreble, kG);
    ExpectHead(note, 0, { -3, 63, kAccDoubleFlat }, "double flat with Alt");
    EXPECT_EQ(note->GetHeadAccDistance(0), 26);
    EXPECT_EQ(bits() & (HeadRecord::kAccKept | HeadRecord::kAccParens), HeadRecord::kAccKept);

    // Code -1 takes the sign away, and the pitch goes back to what the key gives, 66. Alt is still
    // held here, yet the kept flag is cleared too.
    note->SetHeadAccidentalIn(0, -1, false, kTreble, kG);
    ExpectHead(note, 0, { -3, 66, kAccNone }, "removed");
    EXPECT_EQ(bits() & (HeadRecord::kAccKept | HeadRecord::kAccParens), 0);
}

TEST_F(RawNoteHeads, AccidentalsToolReadsTheClefAndKeyOfTheTrackMeasure)
{
    fixture::TrkBarFixture bar({ fixture::Item({ .type = kKeySigItem, .subtype = static_cast<BYTE>(kG) }),
                                 fixture::Note(Heads({ HeadSpec { .line = -3, .key = 66 } })) });
    // SetHeadAccidental is given neither clef nor key, so the measure has to be made current
    // before the call.
    bar->SetContext();
    // The key signature is record 0 of the measure, which makes the note record 1.
    CRawNote* note = static_cast<CRawNote*>(fixture::Records(bar.Bar())[1]);
    note->SetHeadAccidental(0, kAccFlat, FALSE);
    EXPECT_EQ(note->GetHeadKey(0), 64);
}

TEST_F(RawNoteHeads, HeadShapes)
{
    ItemFixture item(fixture::Note(Heads({ HeadSpec { .line = 0 }, HeadSpec { .line = 2 } })));
    CRawNote* note = item.As<CRawNote>();
    // Shapes are set per head but also change flags of the whole note: shape 2 on head 0 turns on
    // the fixed line.
    note->SetHeadShape(0, 2);
    EXPECT_EQ(note->GetHeadShape(0), 2);
    EXPECT_TRUE(note->IsFixedLine());
    // Shape 1 isn't stored as a shape. It hides the head, and the shape then reads as 0; the later
    // shape 9 shows the head again.
    note->SetHeadShape(1, 1);
    EXPECT_TRUE(note->IsHeadHidden(1));
    EXPECT_EQ(note->GetHeadShape(1), 0);
    note->SetHeadShape(1, 9);
    EXPECT_FALSE(note->IsHeadHidden(1));
    EXPECT_TRUE(note->IsFixedLine());
    // Codes from 32 stand for frets, so 35 is fret 3. Setting it marks the note as having fret
    // heads and ends the fixed line, and going back to shape 0 clears the fret mark.
    note->SetHeadShape(0, 35);
    EXPECT_FALSE(note->IsFixedLine());
    EXPECT_NE(note->GetNoteFlags() & NoteRecord::kFretHeads, 0);
    note->SetHeadShape(0, 0);
    EXPECT_EQ(note->GetNoteFlags() & NoteRecord::kFretHeads, 0);
}

TEST_F(RawNoteHeads, MovingAHeadByAStep)
{
    struct Case {
        const char* name;
        HeadSpec head;
        int key;
        bool up, chromatic;
        bool moved;
        HeadState expected;
        bool shown;
    };
    const Case cases[] = {
        { "E up to F", { .line = -4, .key = 64 }, kC, true, false, true, { -3, 65, kAccNone }, false },
        { "C down to B", { .line = -6, .key = 60 }, kC, false, false, true, { -7, 59, kAccNone }, false },
        { "E up in G major: F sharp", { .line = -4, .key = 64 }, kG, true, false, true, { -3, 66, kAccNone }, false },
        { "chromatic E up: F is a semitone away",
          { .line = -4, .key = 64 },
          kC,
          true,
          true,
          true,
          { -3, 65, 0 },
          false },
        { "chromatic F up: F sharp", { .line = -3, .key = 65 }, kC, true, true, true, { -3, 66, kAccSharp }, true },
        { "chromatic F down: E", { .line = -3, .key = 65 }, kC, false, true, true, { -4, 64, kAccNone }, false },
        { "chromatic D down: C sharp as C major spells it",
          { .line = -5, .key = 62 },
          kC,
          false,
          true,
          true,
          { -6, 61, kAccSharp },
          true },
        { "above the top of the range", { .line = 33, .key = 127 }, kC, true, false, false, { 33, 127, 0 }, false },
        { "chromatic above the top", { .line = 33, .key = 127 }, kC, true, true, false, { 33, 127, 0 }, false },
        { "a target on the wrong side", { .line = -3, .key = 70 }, kC, true, false, false, { -3, 70, 0 }, false },
    };
    for (const Case& c : cases) {
        ItemFixture item(fixture::Note(Heads({ c.head })));
        CRawNote* note = item.As<CRawNote>();
        EXPECT_EQ(note->MoveHeadTo(0, kTreble, static_cast<int16_t>(c.key), c.up, c.chromatic), c.moved) << c.name;
        // Checked for refused moves as well: the head has to keep its line, pitch and sign.
        ExpectHead(note, 0, c.expected, c.name);
        EXPECT_EQ(note->IsHeadAccidentalShown(0), c.shown) << c.name;
    }
}

TEST_F(RawNoteHeads, RespellTouchesOnlySelectedHeads)
{
    ItemFixture item(
        fixture::Note(Heads({ HeadSpec { .line = -6, .key = 60, .shapeBits = 0 },
                              HeadSpec { .line = -4, .key = 65, .shapeBits = kSel, .accidental = kAccSharp } })));
    CNote* note = item.As<CNote>();
    // Respelling keeps the pitch and changes the letter. Head 1 sounds 65 on the E line with a
    // sharp, and becomes F on line -3 with no sign.
    note->RespellIn(kTreble, kC);
    ExpectHead(note, 0, { -6, 60, kAccNone }, "unselected C");
    ExpectHead(note, 1, { -3, 65, kAccNone }, "E sharp becomes F");
    EXPECT_NE(LoadU8(note->Rec() + BarItemRecord::kKindByte) & NoteRecord::kNeedsLayout, 0);

    ItemFixture inF(fixture::Note(Heads({ HeadSpec { .line = 0, .key = 70, .shapeBits = kSel } })));
    inF.As<CNote>()->RespellIn(kTreble, kF);
    ExpectHead(inF.As<CNote>(), 0, { -1, 70, kAccSharp }, "B flat in F major becomes A sharp");

    NoteSpec fret = Heads({ HeadSpec { .line = -4, .key = 65, .shapeBits = kSel, .accidental = kAccSharp } });
    // The head is selected, so the fret flag alone has to stop all three operations. Comparing the
    // whole stored record also catches a changed flag, not just a changed head.
    fret.noteFlags = NoteRecord::kFretHeads;
    ItemFixture tab(fixture::Note(fret));
    const fixture::Bytes before = tab.Stored();
    tab.As<CNote>()->RespellIn(kTreble, kC);
    tab.As<CNote>()->TransposeIn(4, 0, kTreble, kC);
    tab.As<CNote>()->TransposeSemitones(kC, kD, kTreble, 2);
    EXPECT_EQ(tab.Stored(), before);
}

TEST_F(RawNoteHeads, TransposeSelectedHeadsInEachMode)
{
    struct Case {
        const char* name;
        HeadSpec head;
        int amount, mode, key;
        HeadState expected;
    };
    // Mode 1 counts staff steps within the key, mode 2 semitones, and mode 0 takes an interval
    // code, which is not a semitone count: 7 lifts D at 62 to F sharp at 66, and -12 drops G at 67
    // to C at 60.
    const Case cases[] = {
        { "two steps up in C", { .line = -4, .key = 64, .shapeBits = kSel }, 2, 1, kC, { -2, 67, kAccNone } },
        { "a step up in G: F sharp", { .line = -4, .key = 64, .shapeBits = kSel }, 1, 1, kG, { -3, 66, kAccNone } },
        { "a step down", { .line = -6, .key = 60, .shapeBits = kSel }, -1, 1, kC, { -7, 59, kAccNone } },
        { "D up a major third in G", { .line = -5, .key = 62, .shapeBits = kSel }, 7, 0, kG, { -3, 66, kAccNone } },
        { "C up a minor third in C", { .line = -6, .key = 60, .shapeBits = kSel }, 6, 0, kC, { -4, 63, kAccFlat } },
        { "G down a fifth in C", { .line = -2, .key = 67, .shapeBits = kSel }, -12, 0, kC, { -6, 60, kAccNone } },
        { "three semitones up", { .line = -6, .key = 60, .shapeBits = kSel }, 3, 2, kC, { -4, 63, kAccFlat } },
        { "two semitones down", { .line = -4, .key = 64, .shapeBits = kSel }, -2, 2, kC, { -5, 62, kAccNone } },
        { "an unselected head stays", { .line = -4, .key = 64 }, 2, 1, kC, { -4, 64, kAccNone } },
    };
    for (const Case& c : cases) {
        ItemFixture item(fixture::Note(Heads({ c.head })));
        CNote* note = item.As<CNote>();
        note->TransposeIn(c.amount, c.mode, kTreble, c.key);
        ExpectHead(note, 0, c.expected, c.name);
    }
}

TEST_F(RawNoteHeads, TransposeSemitonesMovesEveryHeadToTheNewKey)
{
    struct Case {
        const char* name;
        int oldKey, newKey, semitones;
        std::vector<HeadState> before, after;
    };
    // Pitches move by the semitone count and are then spelled in the new key. E at 64 goes to 66,
    // which D major writes on the F line without a sign. A count of 0 still respells: F flat at 64
    // becomes E on line -4 when the key changes from G to C.
    const std::vector<Case> cases = {
        { "C major triad to D",
          kC,
          kD,
          2,
          { { -6, 60, 0 }, { -4, 64, 0 }, { -2, 67, 0 } },
          { { -5, 62, 0 }, { -3, 66, 0 }, { -1, 69, 0 } } },
        { "an octave and a tone", kC, kD, 14, { { -6, 60, 0 } }, { { 2, 74, 0 } } },
        { "down to B flat", kC, 2, -2, { { -3, 66, kAccSharp } }, { { -4, 64, kAccNatural } } },
        { "a key change without moving: F sharp loses its sign in G",
          kC,
          kG,
          0,
          { { -3, 66, kAccSharp } },
          { { -3, 66, kAccNone } } },
        { "F flat in G major keeps sounding E in C", kG, kC, 0, { { -3, 64, kAccFlat } }, { { -4, 64, kAccNone } } },
    };
    for (const Case& c : cases) {
        // Starts from an empty head list and leaves the heads unselected, since this operation
        // moves them regardless of selection.
        NoteSpec spec = Heads({});
        for (const HeadState& h : c.before)
            spec.heads.push_back(HeadSpec {
                .line = static_cast<int8_t>(h.line), .key = static_cast<BYTE>(h.pitch), .accidental = h.accidental });
        ItemFixture item(fixture::Note(spec));
        CNote* note = item.As<CNote>();
        note->TransposeSemitones(static_cast<int16_t>(c.oldKey), static_cast<int16_t>(c.newKey), kTreble,
                                 static_cast<int16_t>(c.semitones));
        // Stops here on a wrong count, as the loop below reads one head per expected entry.
        ASSERT_EQ(note->GetHeadCount(), static_cast<int>(c.after.size())) << c.name;
        for (size_t h = 0; h < c.after.size(); ++h)
            ExpectHead(note, static_cast<int>(h), c.after[h], std::string(c.name) + " head " + std::to_string(h));
    }
}

// The room spacing gives an accidental holds its glyph in the music font: at a size where a staff space is 120
// pixels the glyph's width in pixels is its width in 1/120 space.
class AccidentalRoom : public ArtistTest {};

TEST_F(AccidentalRoom, EveryAccidentalFitsTheRoomSpacingGivesIt)
{
    // Each run of glyphs follows the accidental codes 1 to 5, so code 3 in parentheses is glyph 38
    // + 3 - 1 = 40.
    constexpr int kFirstPlain = 33;
    constexpr int kFirstInParens = 38;
    A().SelectDorirFont(480);
    // If the font were not there, its widths could all be 0 and the comparisons below would pass
    // without testing anything.
    ASSERT_GT(A().GetSymbolWidth(kFirstPlain), 0) << "the music font measures nothing";
    for (const bool parens : { false, true }) {
        for (int code = 1; code <= 5; ++code) {
            const int glyph = (parens ? kFirstInParens : kFirstPlain) + code - 1;
            EXPECT_GE(CRawNote::AccidentalWidth(code, parens), A().GetSymbolWidth(glyph))
                << "code " << code << (parens ? " in parentheses" : "");
        }
    }
}

} // namespace
