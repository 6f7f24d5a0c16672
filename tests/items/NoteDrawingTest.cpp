// Notes, rests and raw notes drawn through the recording artist: the glyph, placement code and point of every head,
// dot, accidental, ledger line, stem, flag, grace slash, fret number and parenthesis; rest glyphs with their ledger
// lines and dots; raw-note bars.
#include <string>

#include "items/CNote.h"
#include "items/CRawNote.h"
#include "items/CRest.h"
#include "tests/items/NoteItemsOnStaff.h"

namespace {

using fixture::HeadSpec;
using fixture::Note;
using fixture::NoteSpec;

// The horizontal position given to nearly all the notes and rests here. X(kDrawnPos) turns it into
// the pixel the expected x values are measured from, so the expectations hold wherever the fixture
// puts the measure.
constexpr uint16_t kDrawnPos = 256;
constexpr int kHead = 7; // the filled head's width in the recording artist's model at the staff's size
// Pixels between the middle of the head and the start of its stem: an upward stem starts at Y(0) -
// 1 and a downward one at Y(0) + 1, as y grows down the page.
constexpr int kStemStart = 1;

// Each test builds items with Note, puts them in the measure with Add, passes them to Draw and
// then compares the calls the recording artist kept, picked by name with CallsOf or by glyph
// number with Symbols. Tests that loop over cases call SetUp and TearDown themselves around each
// case, so that the counts of calls start from nothing every time. The framework also runs both
// around the whole body, so the two must bear being run twice in a row.
class NoteDrawing : public NoteItemsOnStaff {};

// One row for each note value from 0 to 8. The number of stem and flag calls is checked as well as
// the glyph, so a stem on a whole note or a flag on a quarter fails too.
TEST_F(NoteDrawing, HeadsStemsAndFlagsByValue)
{
    struct Case {
        const char* name;
        BYTE value;
        bool up;
        int glyph;
        // The side of the stem the head is placed on: in these rows 2 with the stem up, and 1 with
        // the stem down or no stem at all.
        int code;
        int dx; // head x against the note x
        bool stem;
        // Glyph of the flag. Upward flags here are 69 plus the value (4 gives 73, 7 gives 76) and
        // downward ones 85 plus the value (5 gives 90, 8 gives 93).
        int flag; // 0: none
    };
    const Case cases[] = {
        { "double whole: wider head centred", 0, false, 64, 1, -2, false, 0 },
        { "whole", 1, false, 65, 1, -1, false, 0 },
        { "half, stem down", 2, false, 124, 1, 0, true, 0 },
        { "quarter, stem up", 3, true, 116, 2, 0, true, 0 },
        { "eighth up", 4, true, 116, 2, 0, true, 73 },
        { "16th down", 5, false, 116, 1, 0, true, 90 },
        { "32nd down", 6, false, 116, 1, 0, true, 91 },
        { "64th up", 7, true, 116, 2, 0, true, 76 },
        { "128th down", 8, false, 116, 1, 0, true, 93 },
    };
    for (const Case& c : cases) {
        SetUp();
        // No heads are given, so the note gets its single default head, which lies on the middle
        // line; that is why Y(0) is expected below.
        CBarItem* note = Add(Note({ .pos = kDrawnPos, .value = c.value, .stemUp = c.up }));
        Draw(note);
        const int32_t x = X(kDrawnPos);
        const auto heads = m_artist.CallsOf("DrawNoteHead");
        // This has to stop the test and not just report, since heads[0] is read on the next line.
        ASSERT_EQ(heads.size(), 1u) << c.name;
        EXPECT_EQ(heads[0].args, (std::vector<int> { x + c.dx, Y(0), c.glyph, c.code })) << c.name;
        const auto stems = m_artist.CallsOf("DrawStem");
        ASSERT_EQ(stems.size(), c.stem ? 1u : 0u) << c.name;
        const auto flags = m_artist.CallsOf("DrawHeadSymbol");
        ASSERT_EQ(flags.size(), c.flag != 0 ? 1u : 0u) << c.name;
        // The flag's third argument is its glyph and the fourth the stem's direction, 1 for up.
        // Its point is not checked here.
        if (c.flag != 0) {
            EXPECT_EQ(flags[0].args[2], c.flag) << c.name;
            EXPECT_EQ(flags[0].args[3], c.up ? 1 : 0) << c.name;
        }
        TearDown();
    }
}

TEST_F(NoteDrawing, StemsRunThreeAndAHalfSpacesFromTheHeadSide)
{
    // A quarter on the middle line: 14 quarter spaces of 6 pixels, from one stem width into the head.
    for (const bool up : { true, false }) {
        SetUp();
        CBarItem* note = Add(Note({ .pos = kDrawnPos, .value = 3, .stemUp = up }));
        Draw(note);
        const int32_t x = X(kDrawnPos);
        const auto stems = m_artist.CallsOf("DrawStem");
        ASSERT_EQ(stems.size(), 1u);
        // Arguments are x, start, end and direction. Upward, the stem stands on the head's right
        // edge, one pixel in: x + 7 - 1 = x + 6. Downward it stands on the left edge, at x itself.
        // The length is 14 * 1.5 = 21 pixels, counted from the middle of the head and not from
        // where the stem starts, so 20 pixels are really drawn.
        const std::vector<int> expected = up ? std::vector<int> { x + kHead - 1, Y(0) - kStemStart, Y(0) - 21, 1 }
                                             : std::vector<int> { x, Y(0) + kStemStart, Y(0) + 21, 0 };
        EXPECT_EQ(stems[0].args, expected) << (up ? "up" : "down");
        TearDown();
    }
}

TEST_F(NoteDrawing, BeamedNotesLeaveStemAndFlagToTheBeam)
{
    // Value 4 without a beam would draw a stem and flag 73, as the first table shows; with the
    // beamed mark the note draws its head alone.
    Draw(Add(Note({ .pos = kDrawnPos, .value = 4, .beamed = true })));
    EXPECT_EQ(m_artist.CallsOf("DrawNoteHead").size(), 1u);
    EXPECT_TRUE(m_artist.CallsOf("DrawStem").empty());
    EXPECT_TRUE(m_artist.CallsOf("DrawHeadSymbol").empty());
}

TEST_F(NoteDrawing, HeadShapesHaveTheirGlyphs)
{
    struct Case {
        // The shape code stored with the head. It overrides the glyph the value would give: all
        // rows use a quarter, yet codes 22 and 23 draw 65 and 64, the heads of the whole and
        // double whole notes.
        int shape;
        // The direction matters to some shapes: code 14 draws 119 with the stem down and 115 with
        // it up.
        bool up;
        int glyph;
    };
    const Case cases[] = {
        { 2, false, 80 },
        { 3, false, 81 },
        { 7, true, 95 },
        { 14, false, 119 },
        { 14, true, 115 },
        { 15, true, 123 },
        { 21, false, 126 },
        { 22, false, 65 },
        { 23, true, 64 },
        // Shapes with no glyph of their own draw the filled head.
        { 24, false, 116 },
        { 31, true, 116 },
        { 58, false, 116 },
        { 63, true, 116 },
    };
    for (const Case& c : cases) {
        SetUp();
        // The cast is needed because a braced initializer does not accept an int variable where a
        // BYTE is wanted.
        Draw(Add(Note(
            { .pos = kDrawnPos, .value = 3, .stemUp = c.up, .heads = { HeadSpec { .shapeCode = BYTE(c.shape) } } })));
        const auto heads = m_artist.CallsOf("DrawNoteHead");
        ASSERT_EQ(heads.size(), 1u) << c.shape;
        EXPECT_EQ(heads[0].args[2], c.glyph) << "shape " << c.shape << (c.up ? " up" : " down");
        TearDown();
    }
}

// Two heads on neighbouring lines would overlap on the same side of the stem, so one of them moves
// across. Codes 0 and 3 mark the head that moved, with the stem down and up in turn.
TEST_F(NoteDrawing, SecondsPutOneHeadOnTheOtherSideOfTheStem)
{
    struct Case {
        const char* name;
        // The direction also decides which head comes first after layout. Head 0 keeps the usual
        // side in both rows: by the case names it is the upper head with the stem down and the
        // lower one with the stem up, although the heads are handed over in the same order.
        bool up;
        std::vector<int> codes; // head 0 first, after layout
    };
    const Case cases[] = {
        { "stem down: the lower head goes left", false, { 1, 0 } },
        { "stem up: the upper head goes right", true, { 2, 3 } },
    };
    for (const Case& c : cases) {
        SetUp();
        auto* note = static_cast<CNote*>(Add(Note({ .pos = kDrawnPos,
                                                    .value = 3,
                                                    .stemUp = c.up,
                                                    .heads = { HeadSpec { .line = 2 }, HeadSpec { .line = 3 } } })));
        // Layout comes before Draw because the order of the heads and their sides are being tested
        // as the layout leaves them.
        note->Layout();
        Draw(note);
        std::vector<int> codes;
        for (const auto& call : m_artist.CallsOf("DrawNoteHead")) {
            codes.push_back(call.args[3]);
        }
        EXPECT_EQ(codes, c.codes) << c.name;
        TearDown();
    }
}

TEST_F(NoteDrawing, DotsFollowTheHeadOnTheDotLine)
{
    struct Case {
        const char* name;
        BYTE value;
        bool up;
        // The first dot at 10 is the head's 7 pixels plus 3, half a head width with the fraction
        // dropped; the second stands 10 further on. Beside an upward flag both move 6 pixels, one
        // staff space, to 16 and 26.
        std::vector<int> xs; // against the note x
    };
    const Case cases[] = {
        // Dots start half a head width after the head, then a half head width and a dot apart.
        { "quarter down, two dots", 3, false, { 10, 20 } },
        { "quarter up", 3, true, { 10, 20 } },
        // An unbeamed flagged note with its stem up keeps its dots clear of the flag.
        { "eighth up", 4, true, { 16, 26 } },
    };
    for (const Case& c : cases) {
        SetUp();
        auto* note = static_cast<CNote*>(Add(Note({ .pos = kDrawnPos, .value = c.value, .dots = 2, .stemUp = c.up })));
        note->Layout(); // the head on the middle line puts its dots in the space above
        Draw(note);
        const auto dots = Symbols(199);
        ASSERT_EQ(dots.size(), c.xs.size()) << c.name;
        for (size_t i = 0; i < dots.size(); ++i) {
            EXPECT_EQ(dots[i].args[0], X(kDrawnPos) + c.xs[i]) << c.name << " dot " << i;
            EXPECT_EQ(dots[i].args[1], Y(1)) << c.name;
        }
        TearDown();
    }
}

TEST_F(NoteDrawing, AccidentalsStandLeftOfTheHeadByTheirDistance)
{
    struct Case {
        const char* name;
        int code;
        bool parens;
        // Steps the accidental is moved away from the head to reach a further column; 0 is the
        // column next to the head.
        BYTE distance;
        int glyph;
        // The glyph ends one pixel before the head in the nearest column. With a distance of 24
        // that becomes 24 * 5 = 120 units, or 6 pixels, more: -1 - 6 = -7.
        int right; // right edge against the note x
    };
    const Case cases[] = {
        { "sharp next to the head", 1, false, 0, 33, -1 },
        { "flat", 2, false, 0, 34, -1 },
        { "double flat", 5, false, 0, 37, -1 },
        { "cautionary natural", 3, true, 0, 40, -1 },
        // 24 steps of 5 staff units are a space: 6 pixels further left.
        { "sharp a column further", 1, false, 24, 33, -7 },
    };
    for (const Case& c : cases) {
        SetUp();
        Draw(Add(Note({ .pos = kDrawnPos,
                        .value = 3,
                        .heads = { HeadSpec { .line = 1,
                                              .accidental = c.code,
                                              .accShown = true,
                                              .accParens = c.parens,
                                              .accDistance = c.distance } } })));
        // The cautionary natural is looked up as the single glyph 40, so its parentheses are part
        // of that glyph and not symbols of their own.
        const auto glyphs = Symbols(c.glyph);
        ASSERT_EQ(glyphs.size(), 1u) << c.name;
        // The artist is given the left edge. The test adds the glyph's width, the same 7 pixels as
        // a head in the artist's model, to get the right edge the table speaks of.
        EXPECT_EQ(glyphs[0].args[0] + kHead, X(kDrawnPos) + c.right) << c.name;
        EXPECT_EQ(glyphs[0].args[1], Y(1)) << c.name;
        TearDown();
    }
    // An accidental the key gives is not drawn.
    SetUp();
    // Code 1 is the sharp that drew glyph 33 in the first row, but accShown is not set here. The
    // SetUp above has no TearDown beside it, as the framework's own one ends this last case.
    Draw(Add(Note({ .pos = kDrawnPos, .value = 3, .heads = { HeadSpec { .accidental = 1 } } })));
    EXPECT_TRUE(Symbols(33).empty());
}

TEST_F(NoteDrawing, LedgerLinesForHeadsBeyondTheStaff)
{
    struct Case {
        const char* name;
        int line;
        bool up;
        bool ledgerOption;
        bool drawn;
    };
    const Case cases[] = {
        { "two above the staff", 8, false, true, true },           { "first ledger line", 6, false, true, true },
        { "in the space above the staff", 5, false, true, false }, { "below, stem up", -6, true, true, true },
        { "staff without the option", 8, false, false, false },
    };
    for (const Case& c : cases) {
        SetUp();
        CStaff* staff = Staff();
        BYTE* show = staff->Rec() + StaffRecord::kShowFlags;
        // Just the one bit is set or cleared, so that the staff's other show flags stay as the
        // fixture made them. This must happen before Draw, which takes the option from the staff.
        StoreU8(show, c.ledgerOption ? (LoadU8(show) | StaffRecord::kShowLedgerLines)
                                     : (LoadU8(show) & ~StaffRecord::kShowLedgerLines));
        Draw(Add(
            Note({ .pos = kDrawnPos, .value = 3, .stemUp = c.up, .heads = { HeadSpec { .line = int8_t(c.line) } } })));
        const auto ledgers = m_artist.CallsOf("DrawLedgerLines");
        ASSERT_EQ(ledgers.size(), c.drawn ? 1u : 0u) << c.name;
        if (c.drawn) {
            // The artist gets one call with the head's line and works from there: note x, the
            // staff's reference y, the line, the space of 6 pixels and the head's width.
            EXPECT_EQ(ledgers[0].args, (std::vector<int> { X(kDrawnPos), staff->GetReferenceY(), c.line, 6, kHead }))
                << c.name;
        }
        TearDown();
    }
}

TEST_F(NoteDrawing, GraceNotesGetTheirSlashUnlessBeamed)
{
    // The slash follows the same rule as the flag: both are drawn for the unbeamed note, and
    // neither when a beam takes the note over.
    for (const bool beamed : { false, true }) {
        SetUp();
        Draw(Add(Note({ .pos = kDrawnPos, .value = 4, .grace = true, .stemUp = true, .beamed = beamed })));
        EXPECT_EQ(m_artist.CallsOf("DrawNoteHead")[0].args[2], 116);
        EXPECT_EQ(Symbols(111).size(), beamed ? 0u : 1u) << (beamed ? "beamed" : "unbeamed");
        EXPECT_EQ(m_artist.CallsOf("DrawHeadSymbol").size(), beamed ? 0u : 1u);
        if (!beamed) {
            const auto stem = m_artist.CallsOf("DrawStem")[0];
            // Left of the stem by 40 units, two and a half spaces below its end.
            EXPECT_EQ(Symbols(111)[0].args, (std::vector<int> { stem.args[0] - 2, stem.args[2] + 15, 111 }));
        }
        TearDown();
    }
}

TEST_F(NoteDrawing, FretHeadsPrintTheirNumber)
{
    // The two note flags do different things here: kFretHeads replaces the head by text, and
    // kRhythmHidden leaves out the stem a quarter would have.
    Draw(Add(Note({ .pos = kDrawnPos,
                    .value = 3,
                    .noteFlags = NoteRecord::kFretHeads | NoteRecord::kRhythmHidden,
                    .heads = { HeadSpec { .line = 2, .shapeCode = 44 } } })));
    const auto texts = m_artist.CallsOf("DrawTextCentered");
    ASSERT_EQ(texts.size(), 1u);
    // The printed number is not the stored code: shape code 44 gives 12, which is 32 less.
    EXPECT_EQ(texts[0].text, "12");
    // Centred half a space right of the note x.
    EXPECT_EQ(texts[0].args[0], X(kDrawnPos) + 3);
    EXPECT_TRUE(m_artist.CallsOf("DrawNoteHead").empty());
    EXPECT_TRUE(m_artist.CallsOf("DrawStem").empty());
}

TEST_F(NoteDrawing, ParenthesesAroundHeads)
{
    // One pair of large parentheses spans the two middle heads of a four-note chord.
    auto* chord = static_cast<CNote*>(Add(Note({ .pos = kDrawnPos,
                                                 .value = 2,
                                                 .heads = {
                                                     HeadSpec { .line = 6 },
                                                     HeadSpec { .line = 4, .tieBits = HeadRecord::kHeadParens },
                                                     HeadSpec { .line = 2, .tieBits = HeadRecord::kHeadParens },
                                                     HeadSpec { .line = 0 },
                                                 } })));
    chord->Layout();
    Draw(chord);
    // Heads 4 and 2 both carry the mark and are neighbours in the chord, so they share one pair,
    // 254 and 255. The small glyphs, 252 and 253, must not turn up as well.
    ASSERT_EQ(Symbols(254).size(), 1u);
    ASSERT_EQ(Symbols(255).size(), 1u);
    EXPECT_TRUE(Symbols(252).empty());
    EXPECT_TRUE(Symbols(253).empty());
    const int gap = 2; // a third of the space
    const int top = Y(4) - gap;
    const int bottom = Y(2) + gap;
    EXPECT_EQ(Symbols(254)[0].args[1], (top + bottom) / 2);
    bool sized = false;
    for (const auto& call : m_artist.CallsOf("SetFont")) {
        // The font size is one and a half times the height to be spanned: 3 * 10 / 2 = 15. One
        // matching SetFont call is enough, as the same drawing may set other fonts.
        sized |= call.args[1] == 3 * (bottom - top) / 2;
    }
    EXPECT_TRUE(sized) << "the parentheses' font spans the two heads";
    // A single head gets the small pair on either side of it.
    SetUp();
    Draw(Add(Note(
        { .pos = kDrawnPos, .value = 3, .heads = { HeadSpec { .line = 1, .tieBits = HeadRecord::kHeadParens } } })));
    ASSERT_EQ(Symbols(252).size(), 1u);
    ASSERT_EQ(Symbols(253).size(), 1u);
    // The right parenthesis starts after the head and the gap, at x + 9. The left one starts at x
    // - 9, since its own 7 pixels and the gap have to fit before the head.
    EXPECT_EQ(Symbols(253)[0].args[0], X(kDrawnPos) + kHead + gap);
    EXPECT_EQ(Symbols(252)[0].args[0], X(kDrawnPos) - kHead - gap);
}

TEST_F(NoteDrawing, HiddenHeadsShowGreyOnScreenOnlyWhenAsked)
{
    struct Case {
        const char* name;
        bool showHidden;
        bool printing;
        size_t heads;
        bool grey;
    };
    const Case cases[] = {
        { "hidden items not shown", false, false, 1, false },
        { "shown on screen", true, false, 2, true },
        { "never on the printer", true, true, 1, false },
    };
    for (const Case& c : cases) {
        SetUp();
        m_doc->SetShowHidden(c.showHidden);
        // Printing outweighs the document's setting, which the third row shows by having both
        // switched on.
        GetDrawFlags().printing = c.printing;
        Draw(Add(
            Note({ .pos = kDrawnPos,
                   .value = 3,
                   .heads = { HeadSpec { .line = 2 }, HeadSpec { .line = -2, .shapeBits = HeadRecord::kHidden } } })));
        EXPECT_EQ(m_artist.CallsOf("DrawNoteHead").size(), c.heads) << c.name;
        bool grey = false;
        for (const auto& call : m_artist.CallsOf("SetColor")) {
            // Colour 7 is the grey of hidden heads. It is looked for among all colour changes, as
            // the visible head may set a colour of its own.
            grey |= call.args[0] == 7;
        }
        EXPECT_EQ(grey, c.grey) << c.name;
        // The draw flags are global and would carry the printing state into later tests. The
        // checks before this line are all of the EXPECT kind, which do not leave the body, so the
        // reset is reached even after a failure.
        GetDrawFlags() = DrawFlags {};
        TearDown();
    }
}

TEST_F(NoteDrawing, SelectedHeadsShowTheHighlightUnlessPrintingOrDragging)
{
    struct Case {
        const char* name;
        bool printing;
        bool dragging;
        bool highlighted;
    };
    const Case cases[] = {
        { "on screen", false, false, true },
        { "printing", true, false, false },
        { "while a drag is in progress", false, true, false },
    };
    for (const Case& c : cases) {
        SetUp();
        GetDrawFlags().printing = c.printing;
        GetItemDrawState().dragInProgress = c.dragging;
        // Both the item and its head are marked as selected, so in the rows without highlight it
        // is the printing or the dragging that keeps it away.
        Draw(Add(Note({ .pos = kDrawnPos,
                        .flags = BarItemRecord::kSelected,
                        .value = 3,
                        .heads = { HeadSpec { .shapeBits = HeadRecord::kSelected } } })));
        bool highlight = false;
        for (const auto& call : m_artist.CallsOf("SetColor")) {
            // Colour 2 is the highlight.
            highlight |= call.args[0] == 2;
        }
        EXPECT_EQ(highlight, c.highlighted) << c.name;
        GetDrawFlags() = DrawFlags {};
        TearDown();
    }
}

/// Rests

TEST_F(NoteDrawing, RestGlyphsByValue)
{
    // The rests' glyphs follow the value without a gap: value 0 draws 96 and value 8 draws 104.
    for (BYTE value = 0; value <= 8; ++value) {
        SetUp();
        Draw(Add(Note({ .type = kRestItem, .pos = kDrawnPos, .value = value, .restLine = 1 })));
        ASSERT_EQ(m_artist.CallsOf("DrawSymbol").size(), 1u) << int(value);
        EXPECT_EQ(m_artist.CallsOf("DrawSymbol")[0].args, (std::vector<int> { X(kDrawnPos), Y(1), 96 + value }));
        TearDown();
    }
}

TEST_F(NoteDrawing, WholeAndHalfRestsOffTheStaffGetALedgerLine)
{
    struct Case {
        const char* name;
        BYTE value;
        int line;
        // The line the extra stroke is drawn on; 99 lies outside the lines used here. A half rest
        // sits on its own line, so 6 gives 6, while a whole rest hangs from the line two steps
        // higher, so -6 gives -4.
        int ledgerLine; // 99: none
    };
    const Case cases[] = {
        { "half rest above the staff", 2, 6, 6 },
        { "half rest in the top space", 2, 5, 99 },
        { "whole rest below hangs from the line above it", 1, -6, -4 },
        { "quarter rests never", 3, 8, 99 },
    };
    for (const Case& c : cases) {
        SetUp();
        Draw(Add(Note({ .type = kRestItem, .pos = kDrawnPos, .value = c.value, .restLine = int8_t(c.line) })));
        const auto lines = m_artist.CallsOf("DrawLine");
        ASSERT_EQ(lines.size(), c.ledgerLine == 99 ? 0u : 1u) << c.name;
        if (c.ledgerLine != 99) {
            // Two units of margin on either side of the glyph.
            EXPECT_EQ(lines[0].args, (std::vector<int> { X(kDrawnPos) - 2, Y(c.ledgerLine), X(kDrawnPos) + kHead + 2,
                                                         Y(c.ledgerLine) }))
                << c.name;
        }
        TearDown();
    }
}

TEST_F(NoteDrawing, RestDotsSitOnTheirValuesDotLine)
{
    struct Case {
        const char* name;
        BYTE value;
        int line;
        // The step from the rest's line to the dot's depends on the value: none for the eighth (1
        // to 1), two for the 16th (-1 to 1) and one for the quarter (0 to 1).
        int dotLine;
    };
    const Case cases[] = {
        { "dotted eighth rest", 4, 1, 1 },
        { "dotted 16th rest", 5, -1, 1 },
        { "dotted quarter rest", 3, 0, 1 },
    };
    for (const Case& c : cases) {
        SetUp();
        Draw(Add(
            Note({ .type = kRestItem, .pos = kDrawnPos, .value = c.value, .dots = 1, .restLine = int8_t(c.line) })));
        const auto dots = Symbols(199);
        ASSERT_EQ(dots.size(), 1u) << c.name;
        // A quarter space (1.5 pixels, rounded) after the glyph.
        EXPECT_EQ(dots[0].args, (std::vector<int> { X(kDrawnPos) + kHead + 2, Y(c.dotLine), 199 })) << c.name;
        TearDown();
    }
}

/// Raw notes

TEST_F(NoteDrawing, RawNotesAreBarsFromPlayStartToPlayEnd)
{
    // The first head is far longer than the limit, and the second starts 480 ticks late with no
    // length at all, so both ends of the range are covered.
    CBarItem* raw = Add(Note({ .type = kRawNoteItem,
                               .time = 0,
                               .pos = 0,
                               .heads = { HeadSpec { .line = 2, .playLength = 100000 },
                                          HeadSpec { .line = -3, .startOffset = 480, .playLength = 0 } } }));
    Draw(raw);
    const CBar* bar = Score().GetBar(0);
    const auto bars = m_artist.CallsOf("FillRectColor");
    ASSERT_EQ(bars.size(), 2u);
    // The play end is held to 32767 ticks.
    EXPECT_EQ(bars[0].args,
              (std::vector<int> { bar->PosToX(0), Y(2) - 1, bar->PosToX(bar->TimeToPos(32767)) + 1, Y(2) + 2, 1 }));
    // A head that does not sound is two pixels wide.
    CRect r;
    // Part 1 is the second head. Its rectangle is 6 pixels high, a full space centred on line -3,
    // and so taller than the 3 pixels drawn for the first head.
    raw->GetPartRect(&r, 1);
    EXPECT_EQ(r.Width(), 2);
    EXPECT_EQ(r.left, bar->PosToX(bar->TimeToPos(480)));
    EXPECT_EQ(r.top, Y(-3) - 3);
    EXPECT_EQ(r.Height(), 6);
}

} // namespace
