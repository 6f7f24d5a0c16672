// The marks of measures on the page: clef changes, key changes (with their naturals and courtesy changes), beat
// charts, chord symbols and bar numbers over a twelve-measure score of two systems, drawn through the recording
// artist as exact calls, hit and dragged.
#include "tests/items/MeasureMarksTestSupport.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "foundation/CurrentTool.h"
#include "foundation/ResString.h"
#include "items/CBarNumber.h"
#include "items/CBeatChart.h"
#include "items/CChord.h"
#include "items/CClef.h"
#include "items/CKeySig.h"
#include "items/CRawNote.h"
#include "items/CSuffix.h"
#include "items/ItemShared.h"
#include "items/KeyClefTables.h"
#include "items/TextRecord.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/dlg/CDialog.h"
#include "score/CBar.h"
#include "score/CDragState.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CPreferences.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/LineRecord.h"
#include "score/ScorePages.h"
#include "tests/platform/WinTestSupport.h"
#include "tests/support/ItemBuilders.h"
#include "tests/support/RecordingArtist.h"
#include "tests/support/ScoreBuilders.h"

namespace {

using fixture::Bytes;
using measuremarks::BarNumberBytes;
using measuremarks::KeyBytes;
using measuremarks::MeasureMarks;
using measuremarks::PlacedChordBytes;
using measuremarks::PlacedClefBytes;

// Checks that a clef's position marks its right edge: the glyph is drawn one glyph width to the
// left of it. The hit rectangle has to follow the same edge at both zooms.
TEST_F(MeasureMarks, ClefGlyphsEndAtTheirPositionOnTheirLineAtEachZoom)
{
    // Indexed by clef kind. Kinds 2 to 6 share glyph 130, so for them the expected height comes
    // from GetClefStaffLine alone.
    const int glyphs[14] = { 128, 129, 130, 130, 130, 130, 130, 133, 135, 134, 136, 131, 132, 137 };
    for (int zoom : { 100, 200 }) {
        for (int kind = 0; kind < 14; ++kind) {
            // Find returns the first live clef, so the one left by the previous pass has to go
            // before the next is added.
            Empty(0, 1);
            fixture::AddTrackItems(Score(), 0, 1, { PlacedClefBytes(static_cast<BYTE>(kind), 512, -60) });
            LayOut(zoom);
            CClef* clef = Find<CClef>(0, 1, kClefItem);
            ASSERT_NE(clef, nullptr);
            DrawIn(clef, 0, 1);
            const CStaff* staff = Staff(0, 1);
            const int width = staff->GetPenWidth() * 3 / 10; // the recorder's music-symbol width
            // The builder's x offset of -60 is in staff units and scales with the zoom, whereas
            // position 512 is mapped by the measure.
            const int32_t end = Bar(1)->PosToX(512) - staff->UnitsToPixels(60);
            const int32_t y = staff->GetReferenceY() - GetClefStaffLine(kind) * staff->GetSpace() / 2;
            ASSERT_EQ(Symbols().size(), 1u) << kind;
            EXPECT_EQ(Symbols()[0].args, (std::vector<int> { end - width, y, glyphs[kind] })) << kind << " @" << zoom;

            CRect rect;
            clef->GetRect(&rect);
            const int space = staff->GetSpace();
            // The rectangle reaches one space above and one below the glyph's y, and kind 0 gets a
            // third of a space more at the top. With a space of 12 that is y - 12 to y + 12, or
            // from y - 16 for kind 0.
            EXPECT_EQ(rect, CRect(end - width, y + space - 2 * space - (kind == 0 ? space / 3 : 0), end, y + space))
                << kind << " @" << zoom;
        }
    }
}

// One key change and what it should draw. Keys are codes: 0 is C, 3 is three flats, and 8, 9 and
// 10 are one, two and three sharps. Clefs 0, 1 and 2 are treble, bass and alto. Cancellation 1
// cancels all of the old signature and 2 only what changed.
struct KeyCase {
    const char* name;
    int previous, key, clef, cancellation;
    bool before;
    // (glyph, staff position, x in half spaces) of every symbol the item draws.
    std::vector<std::vector<int>> symbols;
};

TEST_F(MeasureMarks, KeyChangesDrawTheirNaturalsAndAccidentalsInEachClef)
{
    // Glyph 33 is a sharp and 35 a natural. Neighbouring accidentals stand two half spaces apart,
    // with one more half space between naturals and new accidentals. From three sharps to one in
    // the alto clef, three naturals stand at 0, 2 and 4 and the sharp at 7; cancelling only the
    // changed ones leaves naturals at 0 and 2 and the sharp at 5.
    const KeyCase cases[] = {
        { "2 to 3 sharps, only changed", 9, 10, 0, 2, false, { { 33, 4, 0 }, { 33, 1, 2 }, { 33, 5, 4 } } },
        // Cancelling all counts the two sharps as naturals, but the sharps stay: none is drawn.
        { "2 to 3 sharps, all", 9, 10, 0, 1, false, { { 33, 4, 0 }, { 33, 1, 2 }, { 33, 5, 4 } } },
        { "2 to 3 sharps, all, bass", 9, 10, 1, 1, false, { { 33, 2, 0 }, { 33, -1, 2 }, { 33, 3, 4 } } },
        { "3 to 1 sharp, all, alto", 10, 8, 2, 1, false, { { 35, 3, 0 }, { 35, 0, 2 }, { 35, 4, 4 }, { 33, 3, 7 } } },
        { "3 to 1 sharp, only changed, alto", 10, 8, 2, 2, false, { { 35, 0, 0 }, { 35, 4, 2 }, { 33, 3, 5 } } },
        { "3 flats to C, all", 3, 0, 0, 1, false, { { 35, 0, 0 }, { 35, 3, 2 }, { 35, -1, 4 } } },
        { "3 flats to C, all, bass", 3, 0, 1, 1, false, { { 35, -2, 0 }, { 35, 1, 2 }, { 35, -3, 4 } } },
        { "3 flats to C, all, alto", 3, 0, 2, 1, false, { { 35, -1, 0 }, { 35, 2, 2 }, { 35, -2, 4 } } },
        // Before the barline the item draws the new accidentals only; the measure before draws the naturals.
        { "2 to 3 sharps, all, before", 9, 10, 0, 1, true, { { 33, 4, 0 }, { 33, 1, 2 }, { 33, 5, 4 } } },
        { "3 flats to C, all, before", 3, 0, 0, 1, true, {} },
    };
    for (int zoom : { 100, 200 }) {
        for (const KeyCase& c : cases) {
            Empty(0, 2);
            // The before flag goes in as an option bit of the stored record, beside the
            // cancellation mode that KeyBytes shifts into the same byte.
            fixture::AddTrackItems(
                Score(), 0, 2,
                { KeyBytes(c.previous, c.key, c.clef, c.cancellation, c.before ? KeySigRecord::kBeforeBarline : 0) });
            LayOut(zoom);
            CKeySig* sig = Find<CKeySig>(0, 2, kKeySigItem);
            ASSERT_NE(sig, nullptr);
            DrawIn(sig, 0, 2);
            const CStaff* staff = Staff(0, 2);
            const int space = staff->GetSpace();
            // The signature starts a space (120 units) right of the plain barline.
            const int32_t x = Bar(2)->GetLeft() + staff->UnitsToPixels(120);
            std::vector<std::vector<int>> drawn;
            for (const auto& call : Symbols()) {
                // Turns the drawn y back into a staff position. The division may round, so the
                // next check maps the position forward again and demands the very same y.
                const int steps = 2 * (staff->GetReferenceY() - call.args[1]) / space;
                EXPECT_EQ(staff->StaffPosToY(steps), call.args[1]) << c.name;
                // A remainder here would be cut off by the division below, and a slightly
                // misplaced glyph would pass as correct.
                EXPECT_EQ((call.args[0] - x) * 2 % space, 0) << c.name << ": on a half-space step";
                drawn.push_back({ call.args[2], steps, (call.args[0] - x) * 2 / space });
            }
            EXPECT_EQ(drawn, c.symbols) << c.name << " @" << zoom;
        }
    }
    // The naturals the changes count (and the staff keeps room for).
    struct Count {
        int previous, key, cancellation, naturals;
    };
    // The count can exceed what is drawn: from two to three sharps, cancelling all counts 2
    // naturals though none appears. Cancellation modes 0 and 2 count none for that change, and
    // three flats to C counts 3.
    const Count counts[] = { { 9, 10, 2, 0 }, { 9, 10, 1, 2 }, { 3, 0, 1, 3 }, { 9, 10, 0, 0 } };
    for (const Count& c : counts) {
        fixture::ItemFixture item(KeyBytes(c.previous, c.key, 0, c.cancellation));
        EXPECT_EQ(item.As<CKeySig>()->GetNaturalCount(), c.naturals) << c.previous << " to " << c.key;
    }
}

// A change with a warning is announced in the measure before it. Measure 3 tests this inside a
// system, and the first measure of the second system tests it across a system break.
TEST_F(MeasureMarks, CourtesyNaturalsBeforeTheBarlineAndTheWholeChangeAtASystemEnd)
{
    const BYTE warningBefore = KeySigRecord::kWarning | KeySigRecord::kBeforeBarline;
    fixture::AddTrackItems(Score(), 0, 3, { KeyBytes(3, 0, 0, 1, warningBefore) });
    fixture::AddTrackItems(Score(), 0, kSystemBars, { KeyBytes(3, 0, 0, 1, KeySigRecord::kWarning) });
    // The items were added straight to the track, so the measures' signature data is brought up to
    // date before the layout is made.
    Score().UpdateSignatures(0, TRUE);
    LayOut(100);
    // One staff serves for all measurements below, because measures 0, 2 and kSystemBars - 1 all
    // lie on the first system.
    const CStaff* staff = Staff(0, 2);
    const int space = staff->GetSpace();
    // Draws a whole measure and gives each symbol as glyph, staff position and distance from the
    // right barline in half spaces. Distances to the left come out negative. The recorder is
    // cleared first so that earlier calls do not mix in.
    auto symbolsOf = [&](int bar) {
        m_recorder.Clear();
        Bar(bar)->DrawItems(0);
        std::vector<std::vector<int>> out;
        for (const auto& call : Symbols()) {
            out.push_back({ call.args[2], 2 * (staff->GetReferenceY() - call.args[1]) / space,
                            (call.args[0] - Bar(bar)->GetRight()) * 2 / space });
        }
        return out;
    };
    // On the same system: the three naturals end a space before the barline.
    EXPECT_EQ(symbolsOf(2), (std::vector<std::vector<int>> { { 35, 0, -8 }, { 35, 3, -6 }, { 35, -1, -4 } }));
    // At the system's end the change is drawn whole before the barline (three naturals, ending a space before
    // it).
    EXPECT_EQ(symbolsOf(kSystemBars - 1),
              (std::vector<std::vector<int>> { { 35, 0, -8 }, { 35, 3, -6 }, { 35, -1, -4 } }));
    // A measure whose next one has no warning draws none; the system's end keeps room for the change.
    EXPECT_TRUE(symbolsOf(0).empty());
    // The room is eight half spaces of 60 units: two for each of the three naturals and two for
    // the gap before the barline. That agrees with the first natural standing at -8.
    EXPECT_EQ(Bar(kSystemBars - 1)->GetCourtesyKeyWidth(), 8 * 60);
    EXPECT_EQ(Bar(2)->GetCourtesyKeyWidth(), 8 * 60);
    EXPECT_EQ(Bar(0)->GetCourtesyKeyWidth(), 0);
}

// Follows one key change from its creation to its deletion, checking the item's own width, the
// measure's room for it and the hit rectangle against each other.
TEST_F(MeasureMarks, SetKeySignatureGivesTheItemItsWidthAndTheMeasureItsRoom)
{
    // The track measure is made current before the item is created in it.
    TrkBar(0, 4)->SetContext();
    CKeySig* sig = static_cast<CKeySig*>(TrkBar(0, 4)->SetKeySignature(10, 0, false, 1, false));
    ASSERT_NE(sig, nullptr);
    EXPECT_EQ(sig->GetWidth(), 3) << "three sharps, no naturals after C";
    Score().UpdateSignatures(0, TRUE);
    // The width is 480 units, one space of gap and three of signature. It is read before LayOut,
    // so UpdateSignatures alone must have set it.
    EXPECT_EQ(Bar(4)->GetKeyWidth(), 4 * 120) << "a space from the barline, then the signature";
    LayOut(100);
    // GetRect is given no measure, so the one the item stands in is made current beforehand.
    TrkBar(0, 4)->SetContext();
    CRect rect;
    sig->GetRect(&rect);
    RECT staff;
    Staff(0, 4)->GetStaffRect(staff);
    const int space = Staff(0, 4)->GetSpace();
    // The rectangle starts after the gap of one space and is three spaces wide, matching GetWidth,
    // and it covers the full height of the staff.
    EXPECT_EQ(rect, CRect(Bar(4)->GetLeft() + space, staff.top, Bar(4)->GetLeft() + 4 * space, staff.bottom));
    // Deleting it leaves the measure without room for a key.
    sig->Delete();
    // Delete alone has to take the item out and clear the room, since the test calls neither
    // UpdateSignatures nor LayOut again.
    EXPECT_EQ(Find<CKeySig>(0, 4, kKeySigItem), nullptr);
    EXPECT_EQ(Bar(4)->GetKeyWidth(), 0);
}

// The chart exists in the measure from the start, but drawing it depends on the measure's
// kShowChart flag. The same measure is drawn without the flag and then with it.
TEST_F(MeasureMarks, ABeatChartDrawsNothingUnlessItsMeasureShowsIt)
{
    // Placeholder boxes are switched on for this test. With them suppressed, the missing FrameRect
    // calls would say nothing about the chart.
    CBarItem::s_suppressPlaceholders = false;
    CBeatChart* chart = Bar(1)->GetBeatChart();
    ASSERT_NE(chart, nullptr);
    ASSERT_EQ(chart->GetCount(), 4);
    m_recorder.Clear();
    Bar(1)->DrawItems(0);
    EXPECT_TRUE(m_recorder.CallsOf("FrameRect").empty()) << "no placeholder box for the chart";
    EXPECT_TRUE(m_recorder.CallsOf("DrawLine").empty());

    // The bit is added to the flags already there, so the measure's other settings stay as they
    // are.
    Bar(1)->SetFlagsB(Bar(1)->GetFlagsB() | BarRecord::kShowChart);
    m_recorder.Clear();
    Bar(1)->DrawItems(0);
    const int32_t y = Bar(1)->GetBeatChartY();
    RECT staff;
    Staff(0, 1)->GetStaffRect(staff);
    // The chart's row lies two staff spaces below the bottom of the staff.
    EXPECT_EQ(y, staff.bottom + 2 * Staff(0, 1)->GetSpace());
    const auto frames = m_recorder.CallsOf("FrameRect");
    // The fixed indexing below relies on this count and on the band being drawn first, which is
    // why it is an ASSERT.
    ASSERT_EQ(frames.size(), 5u) << "the band and a handle per slot";
    EXPECT_EQ(frames[0].args, (std::vector<int> { Bar(1)->GetLeft(), y - 6, Bar(1)->GetRight() - 2, y + 12 }));
    for (int i = 0; i < 4; ++i) {
        // Each handle is a square of four pixels centred on its slot's position, so frame 1 + i
        // belongs to slot i.
        const int x = Bar(1)->PosToX(chart->GetSlotPos(i));
        EXPECT_EQ(frames[1 + i].args, (std::vector<int> { x - 2, y - 2, x + 2, y + 2 }))
            << "slot " << i << " on a beat";
    }
    // A hidden chart staff hides the chart and clears the flag.
    Staff(0, 1)->SetVisible(false);
    // A y of 0 is the answer for a chart that is not shown.
    EXPECT_EQ(Bar(1)->GetBeatChartY(), 0);
    EXPECT_EQ(Bar(1)->GetFlagsB() & BarRecord::kShowChart, 0);
}

// The numbers a governing item at measure 0 gives the twelve measures, by display mode.
TEST_F(MeasureMarks, BarNumbersByDisplayMode)
{
    // One display mode and the zero-based measures that should show a number. The interval matters
    // to mode 2, and systemOption stands for the flag kShowNumbers on both systems.
    struct Case {
        const char* name;
        int mode;
        int16_t interval;
        bool systemOption;
        std::vector<int> shown;
    };
    // Mode 0 leaves the choice to the system's flag, while mode 1 numbers the start of each system
    // without it. Mode 2 counts in steps of the interval from measure 0, so 5 gives 0, 5 and 10,
    // and an interval of 0 leaves the first measure only. Mode 3 shows none and mode 4 shows all.
    const Case cases[] = {
        { "mode 0, option off", 0, 0, false, {} },
        { "mode 0, option on", 0, 0, true, { 0, 6 } },
        { "mode 1", 1, 0, false, { 0, 6 } },
        { "mode 2, n = 5", 2, 5, false, { 0, 5, 10 } },
        { "mode 2, n = 0", 2, 0, false, { 0 } },
        { "mode 3", 3, 0, false, {} },
        { "mode 4", 4, 0, false, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 } },
    };
    // Points the eleven later measures at measure 0, so the item placed there governs the whole
    // score.
    for (int b = 1; b < kBars; ++b) {
        StoreI16(Bar(b)->Rec() + BarRecord::kBarNumberSource, 0);
    }
    for (const Case& c : cases) {
        if (CItemArray* items = Bar(0)->GetItems()) {
            // The number of the previous case is marked removed and the items relinked before a
            // new one is added. Otherwise measure 0 would hold two governing items and the mode
            // under test would be unclear.
            if (CBarItem* old = Bar(0)->GetBarNumber(true)) {
                old->SetFlags(old->GetFlags() | BarItemRecord::kRemoved);
                Bar(0)->RelinkItems();
            }
            (void)items;
        }
        fixture::AddBarItem(*Bar(0), BarNumberBytes(c.mode, 0, c.interval));
        for (int l = 0; l < 2; ++l) {
            CLine* line = Score().GetLine(l);
            // The flag is set or cleared explicitly, since the lines are kept from one case to the
            // next.
            line->SetLineFlags(c.systemOption ? (line->GetLineFlags() | LineRecord::kShowNumbers)
                                              : (line->GetLineFlags() & ~LineRecord::kShowNumbers));
        }
        LayOut(100);
        std::vector<int> shown;
        std::vector<std::string> texts;
        for (int b = 0; b < kBars; ++b) {
            // Clearing for each measure ties the recorded texts to measure b. DrawTextLeft calls
            // are taken to be the numbers.
            m_recorder.Clear();
            Bar(b)->DrawItems(0);
            for (const auto& call : m_recorder.CallsOf("DrawTextLeft")) {
                shown.push_back(b);
                texts.push_back(call.text);
            }
        }
        EXPECT_EQ(shown, c.shown) << c.name;
        for (size_t i = 0; i < shown.size(); ++i) {
            // The printed number is one more than the measure's index, so measure 5 shows "6".
            // Both vectors are filled together, so the index is valid in each.
            EXPECT_EQ(texts[i], std::to_string(shown[i] + 1)) << c.name;
        }
    }
}

// Compares two ways of going on after Z: letters that count up by place, and one letter repeated
// more often. The item is used by itself here, without a page.
TEST_F(MeasureMarks, BarNumberLettersInBothStyles)
{
    fixture::ItemFixture positional(BarNumberBytes(4, BarNumberRecord::kLetters));
    fixture::ItemFixture repeated(BarNumberBytes(4, BarNumberRecord::kLetters | BarNumberRecord::kRepeatedLetters));
    fixture::ItemFixture lower(BarNumberBytes(4, BarNumberRecord::kLetters, 0, 'c'));
    struct Case {
        int k;
        const char* positional;
        std::string repeated;
    };
    // By place there are 26 single letters, then 676 pairs from 26 to 701, so 702 is the first
    // with three. For 676, taking off 26 leaves 650 = 25 * 26 + 0, which gives Z and A. In the
    // repeated style the remainder picks the letter and the quotient plus one its count: 27 = 1 *
    // 26 + 1 gives B twice.
    const Case cases[] = {
        { 0, "A", "A" },
        { 25, "Z", "Z" },
        { 26, "AA", "AA" },
        { 27, "AB", "BB" },
        // Every value has letters of its own: 676 follows ZZ's predecessors, it does not repeat 26.
        { 676, "ZA", std::string(27, 'A') },
        { 701, "ZZ", std::string(27, 'Z') },
        { 702, "AAA", std::string(28, 'A') },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(positional.As<CBarNumber>()->FormatNumber(0, c.k), c.positional) << c.k;
        EXPECT_EQ(repeated.As<CBarNumber>()->FormatNumber(0, c.k), c.repeated) << c.k;
    }
    // The first letter sets both the case and the starting point. From c, which is two past a,
    // value 24 lands on 26 and so reads "aa".
    EXPECT_EQ(lower.As<CBarNumber>()->FormatNumber(0, 0), "c");
    EXPECT_EQ(lower.As<CBarNumber>()->FormatNumber(0, 24), "aa");

    // Digits with the number offset, after a prefix of two bytes that has no terminator.
    fixture::ItemFixture digits(BarNumberBytes(4));
    BYTE* r = digits.Item()->Rec();
    StoreI16(r + BarNumberRecord::kNumberOffset, 10);
    r[BarNumberRecord::kPrefix] = 'm';
    r[BarNumberRecord::kPrefix + 1] = '.';
    r[BarNumberRecord::kFont] = 'X'; // the byte after the prefix is not part of it
    // The number is the index 4 plus the offset 10 plus one, which gives 15 after the two prefix
    // bytes.
    EXPECT_EQ(digits.As<CBarNumber>()->FormatNumber(4, 4), "m.15");
}

// The number item belongs to no single measure here. Dragging it has to write to the measure that
// is current, so the same item can sit differently in each.
TEST_F(MeasureMarks, DraggingANumberChangesTheMeasuresOwnAdjustment)
{
    for (int anchor : { 0, 2 }) {
        // Both adjustments start from zero for each anchor, because the drag adds to whatever the
        // measure holds.
        Bar(3)->SetNumberXAdjust(0);
        Bar(3)->SetNumberYAdjust(0);
        fixture::ItemFixture item(BarNumberBytes(4, static_cast<BYTE>(anchor << BarNumberRecord::kAnchorShift)));
        Bar(3)->SetContext();
        CDragState state;
        state.dx = 30;
        state.dy = -12;
        // Two moves of 30 and -12 must add up to 60 and -24. With anchor 2 the horizontal
        // adjustment runs the other way, so the same drag gives -60.
        item.Item()->DragMove(&state);
        item.Item()->DragMove(&state);
        EXPECT_EQ(Bar(3)->GetNumberXAdjust(), anchor == 2 ? -60 : 60) << anchor;
        EXPECT_EQ(Bar(3)->GetNumberYAdjust(), -24) << anchor;
        EXPECT_EQ(Bar(4)->GetNumberXAdjust(), 0) << "only the measure dragged in";
    }
    // The adjustment lives in the record's own bytes and keeps its size.
    EXPECT_EQ(LoadI16(Bar(3)->Rec() + 72), -24);
    EXPECT_EQ(Bar(3)->GetSize(), BarRecord::kMemorySize);
}

TEST_F(MeasureMarks, ATrebleClefDraggedOverBassClefNotesMovesTheirHeadsTwelveSteps)
{
    // The clef is set on the first staff of each system and on the track as well, so that both
    // agree on bass before the notes are added.
    for (int l = 0; l < Score().GetLineCount(); ++l) {
        Score().GetLine(l)->GetStaff(0)->SetClef(1);
    }
    Score().GetTrack(0)->SetClef(1);
    // The dragged clef starts at 900, between the two bass notes at 100 and 400 and the note at
    // 950 that it already governs.
    fixture::AddTrackItems(Score(), 0, 1,
                           { fixture::Note({ .time = 0, .pos = 100, .heads = { { .line = -4, .key = 43 } } }),
                             fixture::Note({ .time = 480, .pos = 400, .heads = { { .line = 0, .key = 50 } } }),
                             PlacedClefBytes(0, 900),
                             fixture::Note({ .time = 1800, .pos = 950, .heads = { { .line = -6, .key = 60 } } }) });
    LayOut(100);
    TrkBar(0, 1)->SetContext();
    CClef* clef = Find<CClef>(0, 1, kClefItem);
    CDragState state;
    clef->BeginDrag(&state);
    EXPECT_EQ(state.startPos, 900);
    // Moves the clef from 900 to 50, in front of both bass notes, so that all three notes come
    // under it.
    state.dpos = -850;
    clef->DragMove(&state);
    clef->EndDrag(&state);
    std::vector<int> lines;
    for (CBarItem* rec : TrkBar(0, 1)->LiveItems()) {
        if (rec->IsNote()) {
            lines.push_back(static_cast<CRawNote*>(rec)->GetHeadLine(0));
        }
    }
    // The two notes now under the treble clef sit 12 steps lower; the one that was already under it stays.
    EXPECT_EQ(lines, (std::vector<int> { -16, -12, -6 }));
    // The clef is looked up afresh after the drop, as the drag has changed its place among the
    // measure's items.
    clef = Find<CClef>(0, 1, kClefItem);
    ASSERT_NE(clef, nullptr);
    EXPECT_EQ(clef->GetPos(), 50);
    EXPECT_EQ(clef->GetFlags() & BarItemRecord::kRemoved, 0);

    // Elsewhere only with the Scale Tool.
    EXPECT_FALSE(clef->CanDragElsewhere());
    // The tool is global state; the fixture's TearDown puts the selection tool back.
    CurrentTool().tool = kToolScale;
    EXPECT_TRUE(clef->CanDragElsewhere());
}

// Position and offset are limited separately: the position to 0 through 1024 and the offset to
// 2880 either way.
TEST_F(MeasureMarks, AChordDraggedFarStopsAtTheLimit)
{
    fixture::AddTrackItems(Score(), 0, 1, { PlacedChordBytes(500, 0, 0x0091) });
    TrkBar(0, 1)->SetContext();
    CChord* chord = Find<CChord>(0, 1, kChordItem);
    struct Step {
        int16_t dx, dy, dpos;
        uint16_t pos;
        int16_t offset;
    };
    // The steps build on one another. The offset goes to 100, then 3100 is held at 2880. Adding
    // 30000 to that makes 32880, more than 16 bits can hold, and must still give 2880 and not a
    // negative number. Then 540 - 600 stops at 0 and 2880 - 6000 at -2880.
    const Step steps[] = {
        { 10, 100, 40, 540, 100 },    { 0, 3000, 0, 540, 2880 },   { 0, 30000, 0, 540, 2880 },
        { 0, -6000, -600, 0, -2880 }, { 0, 0, 2000, 1024, -2880 },
    };
    for (const Step& s : steps) {
        // Each step starts with a fresh drag state, so the movement is added to the chord's
        // present place and not to where a drag began.
        CDragState state;
        state.dx = s.dx;
        state.dy = s.dy;
        state.dpos = s.dpos;
        chord->DragMove(&state);
        EXPECT_EQ(chord->GetPos(), s.pos);
        EXPECT_EQ(chord->GetYOffset(), s.offset);
    }
    // A step moves the symbol by at least one pixel.
    chord->SetYOffset(0);
    LayOut(100);
    TrkBar(0, 1)->SetContext();
    const CStaff* staff = Staff(0, 1);
    // The pixel row of the chord line itself, where the symbol stands with an offset of 0.
    const int32_t y = staff->OffsetToY(staff->GetChordLine());
    chord->MoveBy(0, -1);
    // A negative offset lies lower on the page, so y grows. The check compares pixels and not the
    // offset, because one unit of offset may be too small to see.
    EXPECT_EQ(staff->OffsetToY(staff->GetChordLine() + chord->GetYOffset()), y + 1);
}

} // namespace
