// The insertion tools on a real score window's page pane, driven by scripted mouse input as the pane drives them:
// where the new item lands, what a click without movement places, the copies into later tracks, and that Undo and
// Redo give the file bytes before and after.
#include "document/CScoreWindowDoc.h"
#include "tests/app/ScoreWindowSupport.h"

#include <cstring>
#include <filesystem>
#include <memory>
#include <tuple>
#include <vector>

#include "InstrMgr/CChordLib.h"
#include "app/CToolFactory.h"
#include "draw/CMeasureScope.h"
#include "draw/CurrentContext.h"
#include "edit/CBarlineTool.h"
#include "edit/CBendTool.h"
#include "edit/CBracketTool.h"
#include "edit/CChordTool.h"
#include "edit/CClefTool.h"
#include "edit/CDynamicTool.h"
#include "edit/CExprTool.h"
#include "foundation/CValueScope.h"
#include "foundation/CurrentTool.h"
#include "foundation/ModifierKeys.h"
#include "items/CBarre.h"
#include "items/CBend.h"
#include "items/CCresc.h"
#include "items/CDynamic.h"
#include "items/CExpression.h"
#include "items/CHarpPed.h"
#include "items/CJumper.h"
#include "items/ChordRecord.h"
#include "items/ClefRecord.h"
#include "items/ExpressionDefRecord.h"
#include "items/ItemShared.h"
#include "items/KeyClefTables.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/ScriptedInput.h"
#include "score/CBar.h"
#include "score/CItemArray.h"
#include "score/CLine.h"
#include "score/CScoreArray.h"
#include "score/CSelect.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/ScorePages.h"
#include "score/StaffRecord.h"
#include "tests/support/CommandRoundTrip.h"
#include "tests/support/ItemBuilders.h"

using namespace scorewin;

namespace {

// Drives one tool per Use call against a freshly opened score. A test calls Open3, saves the file
// bytes, calls Use, looks up the result with OfType and ends with ExpectUndoRedo. The tools read
// process-wide records (chosen tool, modifier keys, hit state), so the fixture copies these before
// each test and puts them back after it.
class InsertTools : public ScoreWindowTest {
protected:
    void SetUp() override
    {
        ScoreWindowTest::SetUp();
        // The copies are taken after the base class has set up, so TearDown returns to the state
        // the base left, not to an earlier one.
        m_tool = CurrentTool();
        m_keys = GetModifierKeys();
        m_hit = GetHitState();
    }
    void TearDown() override
    {
        // Tests change fields such as paletteCell, entryMode and the modifier keys without putting
        // them back. Without this, a test that picks the guitar tool would leave it chosen for the
        // next one. Clearing the scripted input likewise keeps unread mouse events from reaching a
        // later test.
        CurrentTool() = m_tool;
        GetModifierKeys() = m_keys;
        GetHitState() = m_hit;
        ScriptedInput().Clear();
        ScoreWindowTest::TearDown();
    }
    // One system of three measures on three tracks; track 2 holds a note in measure 1. Or `tracks` tracks
    // with `bars` measures, `perSystem` to a system.
    void Open3(int tracks = 3, int bars = 3, int perSystem = 3)
    {
        auto source = std::make_unique<CScoreWindowDoc>();
        // The layout figures go in before the structure is built. Systems per page is the measure
        // count divided by perSystem and rounded up, so the whole score fits on page 0: 6 measures
        // at 3 give (6 + 2) / 3 = 2 systems, and 4 at 2 give 5 / 2 = 2.
        source->GetEngraving().Set(EngravingRecord::kBarsPerSystem, static_cast<int16_t>(perSystem));
        source->GetEngraving().Set(EngravingRecord::kSystemsPerPage,
                                   static_cast<int16_t>((bars + perSystem - 1) / perSystem));
        // The ASSERT macros return from the enclosing function and so need it to return void,
        // which is why the helper hands its results back through members.
        ASSERT_TRUE(source->GetScore()->BuildStructure(static_cast<int16_t>(bars), static_cast<int16_t>(tracks)));
        source->LayoutAllPages(FALSE);
        // Tracks count from 0, so this is the third one. Scores opened with one or two tracks get
        // no note here, and their measures stay empty unless extraNotes fills them.
        if (tracks > 2) {
            fixture::AddTrackItems(*source->GetScore(), 2, 1, { fixture::Note({ .time = 0, .pos = 100 }) });
        }
        for (const auto& [t, b, spec] : extraNotes) {
            fixture::AddTrackItems(*source->GetScore(), t, b, { fixture::Note(spec) });
        }
        // The source document dies at the end of this function. The tests work on the document
        // that Open returns.
        doc = Open(*source, 2, 100);
        ASSERT_NE(doc, nullptr);
        pane = doc->GetView()->GetPagePane(0);
        // Cursor, current pane and pending painting are settled here, before a test saves its
        // first bytes or sends mouse input.
        doc->SetCursorBar(0, FALSE);
        doc->SetCurrentPane();
        pane->UpdateWindow();
    }
    CScore& Score() { return *doc->GetScore(); }
    CTrkBar* TrkBar(int t, int b) { return Score().GetTrackBar(t, b); }
    // Collects the records of one type from one track's measure, in stored order. The pointers
    // belong to the score, so look them up again after an edit, Undo or Redo instead of keeping
    // them.
    std::vector<CBarItem*> OfType(int t, int b, BYTE type)
    {
        std::vector<CBarItem*> found;
        for (CBarItem* rec : fixture::Records(*TrkBar(t, b))) {
            if (rec->GetType() == type) {
                found.push_back(rec);
            }
        }
        return found;
    }
    // The pane point of a position in a measure on a track's staff (a step of the staff).
    POINT At(int track, int bar, int pos, int step = 0)
    {
        TrkBar(track, bar)->SetContext();
        const CStaff* staff = Score().GetBar(bar)->GetLine()->GetStaff(track);
        return POINT { Score().GetBar(bar)->PosToX(pos), staff->StaffPosToY(step) };
    }
    // Places the document cursor at the press as a press on the page does, makes the tool through the program's
    // factory, drives it with the pane's mouse loop and puts it onto the history when undoable.
    template <class Make>
    void Use(Make make, int track, int bar, int pos, const std::vector<POINT>& path, ModifierKeys keys = {},
             int step = 0)
    {
        CScoreCursor& cursor = doc->GetCursor();
        cursor.page = 0;
        cursor.line = Score().GetBar(bar)->GetLineIndex();
        cursor.lineOnStaff = 0;
        // Staff and track take the same index here and in At, so the helper suits only scores with
        // one staff per track.
        cursor.staff = static_cast<int16_t>(track);
        cursor.track = static_cast<int16_t>(track);
        cursor.bar = static_cast<int16_t>(bar);
        cursor.position = static_cast<uint16_t>(pos);
        cursor.time = 0;
        cursor.voice = 0;
        // Assigned on each call, so a Use without keys also drops the modifiers of an earlier one.
        GetModifierKeys() = keys;
        std::unique_ptr<CMouseTask> made = make();
        ASSERT_NE(made, nullptr);
        // The cast to CDragTask is checked, while the later one to CEditTool is not: the callable
        // has to return a tool derived from CEditTool.
        auto* task = dynamic_cast<CDragTask*>(made.get());
        ASSERT_NE(task, nullptr);
        const POINT from = At(track, bar, pos, step);
        TrackOnPane(pane, *task, from, path);
        // Read while the tool is still owned here, before the history can take it.
        placed = static_cast<CEditTool*>(task)->ItemPlaced();
        // An undoable tool changes owner: made lets go and the document's history receives the
        // same object. Otherwise made deletes the tool on return and no Undo step is added.
        if (task->IsUndoable()) {
            made.release();
            doc->AddUndoTask(std::unique_ptr<CScoreTask>(task));
        }
    }
    // The helper returns an empty string on success, so on failure its text appears in the test
    // output. The bytes passed in must have been saved after Open3 and just before the edit to be
    // undone.
    void ExpectUndoRedo(const fixture::Bytes& before) { EXPECT_EQ(fixture::UndoRedoRoundTrip(*doc, before), ""); }

    CRecordingVesDoc* doc { nullptr };
    CPagePane* pane { nullptr };
    // What the last Use reported: whether its tool placed an item.
    bool placed { false };
    // Track, measure and note for each extra note. Open3 reads the list, so fill it beforehand; it
    // stays filled for later Open3 calls in the same test.
    std::vector<std::tuple<int, int, fixture::NoteSpec>> extraNotes;

private:
    CurrentToolRecord m_tool;
    ModifierKeys m_keys;
    HitState m_hit;
};

// A dynamic is not sent to the measure's end by a plain click, as other insertion tools' items are: it stays
// where the mouse was.
TEST_F(InsertTools, AClickWithoutMovementPlacesTheDynamicWhereTheMouseIs)
{
    Open3();
    CurrentTool().paletteCell = 5;
    const fixture::Bytes before = fixture::SaveToBytes(*doc);
    Use([&] { return GetToolFactory().NewDynamicTool(doc, 4900); }, 0, 1, 300, {});
    EXPECT_TRUE(placed);
    auto marks = OfType(0, 1, kDynamicItem);
    ASSERT_EQ(marks.size(), 1u);
    // The press goes through whole pixels on its way back to a position, so a few units of
    // rounding are allowed.
    EXPECT_NEAR(marks[0]->GetPos(), 300, 4) << "the place the press was made at, not the measure's end";
    EXPECT_EQ(static_cast<CDynamic*>(marks[0])->GetMark(), 5);
    EXPECT_EQ(marks[0]->GetValue(), 80) << "the velocity the preferences give mark 5";
    ExpectUndoRedo(before);
}

// A dynamic clicked on the staff or on a note moves out, on the side of the staff it was clicked on, until it
// clears the lines and the notes; one clicked in free room stays where it was clicked.
TEST_F(InsertTools, AClickedDynamicKeepsClearOfTheStaffLinesAndNotes)
{
    struct Case {
        const char* what;
        int track;
        int pos;
        int step; // half spaces up from the middle line
        bool below;
        bool stays;
    };
    // Steps -4 to 4 cover the staff lines. A click at -5 is just outside them, but a mark placed
    // there would still reach into the staff, so it has to move; 14 steps either way leave enough
    // room. The note case presses at position 100 of track 2, where Open3 puts its note.
    const Case cases[] = {
        { "on the middle line", 0, 300, 0, true, false },
        { "on the top line", 0, 300, 4, false, false },
        { "under the bottom line", 0, 300, -5, true, false },
        { "on a note", 2, 100, 0, true, false },
        { "far below the staff", 0, 300, -14, true, true },
        { "far above the staff", 0, 300, 14, false, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open3();
        CurrentTool().paletteCell = 5;
        const fixture::Bytes before = fixture::SaveToBytes(*doc);
        // Kept from before the edit, so the mark's final height can be compared with the click.
        const POINT press = At(c.track, 1, c.pos, c.step);
        Use([&] { return GetToolFactory().NewDynamicTool(doc, 4900); }, c.track, 1, c.pos, {}, {}, c.step);
        ASSERT_TRUE(placed);
        auto marks = OfType(c.track, 1, kDynamicItem);
        ASSERT_EQ(marks.size(), 1u);
        // The rectangles are measured at the document's zoom, with the context set to the track's
        // measure; the staff is then read from that context.
        CMeasureScope measuring(doc->GetZoom());
        TrkBar(c.track, 1)->SetContext();
        const CStaff* staff = Current().staff;
        ASSERT_NE(staff, nullptr);
        CRect mark;
        marks[0]->GetRect(&mark);
        RECT lines;
        staff->GetStaffRect(lines);
        // y grows downwards, so a mark below the staff has its top at or under the lowest line,
        // and one above has its bottom at or over the highest.
        if (c.below) {
            EXPECT_GE(mark.top, lines.bottom);
        } else {
            EXPECT_LE(mark.bottom, lines.top);
        }
        for (CBarItem* note : fixture::Records(*TrkBar(c.track, 1))) {
            if (note->IsNoteOrRest()) {
                CRect box;
                note->GetRect(&box);
                // Two boxes overlap only when they overlap in both directions. Edges that merely
                // touch do not count as meeting.
                EXPECT_FALSE(mark.left < box.right && box.left < mark.right && mark.top < box.bottom &&
                             box.top < mark.bottom)
                    << "the mark meets a note";
            }
        }
        if (c.stays) {
            // The stored height is an offset on the staff. Turned back into a pane coordinate it
            // may differ from the click by one pixel of rounding.
            EXPECT_NEAR(staff->OffsetToY(marks[0]->GetYOffset()), press.y, 1) << "where the click was";
        }
        ExpectUndoRedo(before);
    }
}

TEST_F(InsertTools, DynamicsCopyIntoLaterTracksWithCtrlOrAlt)
{
    struct Case {
        const char* name;
        ModifierKeys keys;
        int startTrack;
        std::vector<size_t> counts; // per track, in the drop measure
        int pressBar = 1;
        int dropBar = 1;
    };
    // Track 2 has a note in measure 1 only: with Alt the drop measure's notes choose the tracks, not the press's.
    const std::vector<Case> cases = {
        { "plain", {}, 0, { 1, 0, 0 } },
        { "Ctrl: every later track", { .ctrl = true }, 0, { 1, 1, 1 } },
        { "Alt: the later tracks with notes", { .alt = true }, 0, { 1, 0, 1 } },
        { "never into tracks above", { .ctrl = true }, 1, { 0, 1, 1 } },
        { "Alt, dragged into the measure with notes", { .alt = true }, 0, { 1, 0, 1 }, 0, 1 },
        { "Alt, dragged out of the measure with notes", { .alt = true }, 0, { 1, 0, 0 }, 1, 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open3();
        const fixture::Bytes before = fixture::SaveToBytes(*doc);
        // A drag inside one measure starts at 300. One that moves on to the next measure starts at
        // 900, near the end, so it crosses the barline on its way to 300 in the drop measure.
        const int pressPos = c.pressBar == c.dropBar ? 300 : c.pressBar < c.dropBar ? 900 : 100;
        const POINT from = At(c.startTrack, c.pressBar, pressPos);
        // Within a measure the pointer still moves 20 pixels, so the case is a drag and not a
        // click.
        const POINT to = c.pressBar == c.dropBar ? POINT { from.x + 20, from.y } : At(c.startTrack, c.dropBar, 300);
        Use([&] { return GetToolFactory().NewDynamicTool(doc, 4900); }, c.startTrack, c.pressBar, pressPos,
            { { (from.x + to.x) / 2, from.y }, to }, c.keys);
        // Only the drop measure is counted. In the last case that is measure 2, where track 2 has
        // no note, so Alt leaves the dynamic in the start track alone.
        for (int t = 0; t < 3; ++t) {
            EXPECT_EQ(OfType(t, c.dropBar, kDynamicItem).size(), c.counts[static_cast<size_t>(t)]) << "track " << t;
        }
        ExpectUndoRedo(before);
    }
}

TEST_F(InsertTools, ACrescendoDraggedLeftwardsIsADecrescendoWithItsEndsExchanged)
{
    Open3();
    CurrentTool().paletteCell = 0;
    const fixture::Bytes before = fixture::SaveToBytes(*doc);
    const POINT from = At(0, 1, 600);
    // The pointer ends 80 pixels left of the press. The hairpin's narrow end is at the press, now
    // its right end, which makes it a decrescendo when read from left to right. The item stays
    // anchored at 600, with its start at a negative offset and its end at offset 0.
    Use([&] { return GetToolFactory().NewCrescTool(doc, 4900); }, 0, 1, 600,
        { { from.x - 20, from.y }, { from.x - 80, from.y + 7 } });
    auto hairpins = OfType(0, 1, kCrescItem);
    ASSERT_EQ(hairpins.size(), 1u);
    auto* cresc = static_cast<CCresc*>(hairpins[0]);
    EXPECT_EQ(cresc->GetKind(), CrescRecord::kDecrescendo);
    EXPECT_LT(cresc->GetXOffset(), 0);
    EXPECT_EQ(cresc->GetEndXOffset(), 0);
    EXPECT_EQ(cresc->GetPos(), 600);
    ExpectUndoRedo(before);

    // A click: the hairpin goes to the measure's end, still a crescendo.
    Use([&] { return GetToolFactory().NewCrescTool(doc, 4900); }, 1, 2, 200, {});
    hairpins = OfType(1, 2, kCrescItem);
    ASSERT_EQ(hairpins.size(), 1u);
    // Unlike a dynamic, a clicked hairpin does not keep the pressed position of 200.
    EXPECT_EQ(hairpins[0]->GetPos(), CEditTool::kClickPosition);
    EXPECT_EQ(static_cast<CCresc*>(hairpins[0])->GetKind(), CrescRecord::kCrescendo);
}

TEST_F(InsertTools, ACrescendoCopiesIntoLaterTracks)
{
    // Exactly one modifier is held in each pass. Ctrl copies into tracks 1 and 2; Alt skips track
    // 1, which has no note in measure 1, and reaches track 2, which has one.
    for (bool ctrl : { true, false }) {
        Open3();
        const POINT from = At(0, 1, 200);
        Use([&] { return GetToolFactory().NewCrescTool(doc, 4900); }, 0, 1, 200, { { from.x + 60, from.y } },
            ModifierKeys { .ctrl = ctrl, .alt = !ctrl });
        EXPECT_EQ(OfType(1, 1, kCrescItem).size(), ctrl ? 1u : 0u);
        EXPECT_EQ(OfType(2, 1, kCrescItem).size(), 1u);
    }
}

TEST_F(InsertTools, AnExpressionAtTimeZeroPlaysAtZeroNotAMeasureLate)
{
    Open3();
    // The record starts zeroed, so the five text bytes copied without a terminator are still
    // followed by a zero.
    BYTE definition[ExpressionDefRecord::kSize] {};
    definition[ExpressionDefRecord::kKind] = 2; // patch change
    std::memcpy(definition + ExpressionDefRecord::kText, "pizz.", 5);
    StoreU32(definition + ExpressionDefRecord::kValue, 45);
    const fixture::Bytes before = fixture::SaveToBytes(*doc);
    const POINT from = At(0, 0, 0);
    // Dropped one pixel right of position 0, so that adding the tool's negative time offset gives
    // a time before the measure's start.
    Use([&] { return GetToolFactory().NewExprTool(doc, definition, 4900); }, 0, 0, 0, { { from.x + 1, from.y + 3 } });
    auto expressions = OfType(0, 0, kExpressionItem);
    ASSERT_EQ(expressions.size(), 1u);
    auto* expression = static_cast<CExpression*>(expressions[0]);
    EXPECT_EQ(expression->GetTimeOffset(), CExprTool::kTimeOffset);
    EXPECT_EQ(expression->GetText(), "pizz.");
    EXPECT_EQ(expression->GetKind(), 2);
    // A precondition for the next check: only when the dropped time plus the offset is below zero
    // does a result of 0 show that the time was held at the measure's start.
    ASSERT_LT(expression->GetSignedTime(), -CExprTool::kTimeOffset) << "dropped within the offset of the start";
    EXPECT_EQ(expression->GetTime(), 0) << "an offset before the measure's start plays at its start";
    ExpectUndoRedo(before);
}

TEST_F(InsertTools, AHarpDiagramTakesThePressHeight)
{
    Open3();
    const POINT from = At(1, 2, 400);
    Use([&] { return GetToolFactory().NewHarpTool(doc, nullptr, 4900); }, 1, 2, 400, { { from.x + 10, from.y } });
    auto diagrams = OfType(1, 2, kHarpPedalItem);
    ASSERT_EQ(diagrams.size(), 1u);
    // The drag is purely horizontal, so press and release share one height and the offset can be
    // compared exactly. With three measures to a system, measure 2 is still in system 0.
    EXPECT_EQ(diagrams[0]->GetYOffset(), Score().GetLine(0)->GetStaff(1)->YToOffset(from.y));
}

TEST_F(InsertTools, AChordSymbolTakesThePalettesChord)
{
    Open3();
    // TearDown does not restore the chord choice, so this scope does when the test ends. It has to
    // be set before the tool is made.
    CValueScope<ChordChoice> choice(
        CurrentChordChoice(),
        ChordChoice { .entry = 12, .rootStep = 4, .bassStep = 6, .rootAccidental = 2, .hasBass = true });
    const POINT from = At(1, 1, 300);
    Use([&] { return GetToolFactory().NewChordTool(doc, 4900); }, 1, 1, 300, { { from.x + 30, from.y } });
    auto chords = OfType(1, 1, kChordItem);
    ASSERT_EQ(chords.size(), 1u);
    const BYTE* rec = chords[0]->Rec();
    EXPECT_EQ(LoadI16(rec + ChordRecord::kEntry), 12);
    EXPECT_EQ(rec[ChordRecord::kRootStep], 4);
    EXPECT_EQ(rec[ChordRecord::kBassStep], 6);
    // One byte holds both the bass flag and the root accidental, shifted into its own bits. An
    // exact comparison also shows that no other bit is set.
    EXPECT_EQ(rec[ChordRecord::kBits], ChordRecord::kHasBass | (2 << ChordRecord::kRootAccShift));
    // The drag went 30 pixels to the right, so the symbol lands past the press at 300.
    EXPECT_GT(chords[0]->GetPos(), 300);
}

// Before any chord is chosen the tool places the plain major triad, the library's entry 0, not a code it lacks.
TEST_F(InsertTools, AChordSymbolBeforeAnyChoiceIsThePlainTriad)
{
    Open3();
    CValueScope<ChordChoice> choice(CurrentChordChoice(), ChordChoice {});
    const POINT from = At(1, 1, 300);
    Use([&] { return GetToolFactory().NewChordTool(doc, 4900); }, 1, 1, 300, { { from.x + 30, from.y } });
    auto chords = OfType(1, 1, kChordItem);
    ASSERT_EQ(chords.size(), 1u);
    // The record stores a chord code, not an index, so the code is looked up in the library and
    // the entry found is compared.
    EXPECT_EQ(GetChordLib().FindChord(static_cast<uint16_t>(LoadI16(chords[0]->Rec() + ChordRecord::kEntry))), 0);
}

TEST_F(InsertTools, AClefAtTheVeryStartChangesTheTracksClef)
{
    Open3();
    CurrentTool().paletteCell = 1;
    const BYTE before = Score().GetTrack(0)->GetClef();
    const fixture::Bytes bytes = fixture::SaveToBytes(*doc);
    // A click at position 0 of measure 0 changes the clef kept by the track itself. Elsewhere the
    // same tool inserts a clef item.
    Use([&] { return GetToolFactory().NewClefTool(doc, 4900); }, 0, 0, 0, {});
    // Guards the next check: if the track already had the clef of cell 1, equality would prove
    // nothing.
    EXPECT_NE(Score().GetTrack(0)->GetClef(), before);
    EXPECT_EQ(Score().GetTrack(0)->GetClef(), CClefTool::ClefOfCell(1));
    EXPECT_TRUE(OfType(0, 0, kClefItem).empty()) << "no clef change is inserted";
    ExpectUndoRedo(bytes);
}

TEST_F(InsertTools, TheCClefMovesByWholeLinesWithinItsReach)
{
    struct Case {
        int steps;
        int line;
    };
    // A step is half a space, so two steps make one line. Three steps fall between lines and the
    // clef must still settle on a whole one. Six steps are beyond its reach, so it keeps the staff
    // line its palette kind starts with.
    for (const Case& c : { Case { 3, 2 }, Case { 6, GetClefStaffLine(CClefTool::ClefOfCell(2)) } }) {
        SCOPED_TRACE(c.steps);
        Open3();
        CurrentTool().paletteCell = 2;
        const POINT from = At(0, 1, 500);
        const POINT to = At(0, 1, 500, c.steps);
        // One move: the clef follows only while the pointer is within its reach.
        Use([&] { return GetToolFactory().NewClefTool(doc, 4900); }, 0, 1, 500, { { from.x, to.y } });
        auto clefs = OfType(0, 1, kClefItem);
        ASSERT_EQ(clefs.size(), 1u);
        EXPECT_EQ(LoadU8(clefs[0]->Rec() + ClefRecord::kKind), CClefTool::MovableClefOfLine(c.line));
    }
}

TEST_F(InsertTools, AClefDroppedBeforeTheCursorsMeasureIsUndoneByteForByte)
{
    struct Case {
        const char* name;
        int toBar;
        int toPos;
    };
    for (const Case& c : { Case { "two measures before", 0, 500 }, Case { "at the very start", 0, 0 } }) {
        SCOPED_TRACE(c.name);
        // Each measure of track 0 has a note, the one in measure 0 at 700, after both drop points.
        // The clef therefore has notes following it in the measures it is dragged back across. The
        // list is assigned anew in each pass, so notes do not pile up.
        extraNotes = { { 0, 0, fixture::NoteSpec { .time = 960, .pos = 700 } },
                       { 0, 1, fixture::NoteSpec { .time = 0, .pos = 100 } },
                       { 0, 2, fixture::NoteSpec { .time = 0, .pos = 100 } } };
        Open3();
        CurrentTool().paletteCell = 1;
        const fixture::Bytes bytes = fixture::SaveToBytes(*doc);
        const POINT from = At(0, 2, 500);
        const POINT to = At(0, c.toBar, c.toPos);
        Use([&] { return GetToolFactory().NewClefTool(doc, 4900); }, 0, 2, 500,
            { { (from.x + to.x) / 2, to.y }, { to.x, to.y } });
        // At the very start the track's own clef changes and no item need be placed, so the flag
        // is required only for the other case. The byte comparison after it covers both.
        EXPECT_TRUE(placed || c.toPos == 0);
        ExpectUndoRedo(bytes);
    }
}

// A clef placed by a click (no movement), inside the first system or at the score's very start, shows at the start
// of the next system as one dragged there does; the file reads back to the same bytes.
TEST_F(InsertTools, AClickedClefShowsAtTheNextSystemsStart)
{
    struct Case {
        const char* name;
        int bar;
        int pos;
        std::vector<POINT> path;
    };
    const Case cases[] = {
        { "clicked inside the first system", 1, 500, {} },
        { "clicked at the very start", 0, 0, {} },
        { "dragged inside the first system", 1, 400, { POINT { 0, 0 } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Six measures at three to a system make two systems. The clef goes into the first, in
        // measure 0 or 1, and the second is where it has to show.
        Open3(2, 6, 3);
        ASSERT_GE(Score().GetLineCount(), 2);
        CurrentTool().paletteCell = 6;
        const fixture::Bytes bytes = fixture::SaveToBytes(*doc);
        std::vector<POINT> path = c.path;
        if (!path.empty()) {
            path[0] = At(1, c.bar, c.pos + 100);
        }
        Use([&] { return GetToolFactory().NewClefTool(doc, 4900); }, 1, c.bar, c.pos, path);
        EXPECT_EQ(Score().GetLine(1)->GetStaff(1)->GetClef(), CClefTool::ClefOfCell(6));
        // Track 0 was not touched, so its clef must still agree between the two systems.
        EXPECT_EQ(Score().GetLine(1)->GetStaff(0)->GetClef(), Score().GetLine(0)->GetStaff(0)->GetClef());
        const fixture::Bytes saved = fixture::SaveToBytes(*doc);
        CScoreWindowDoc reopened;
        fixture::ReadFromBytes(reopened, saved);
        // Saves the reopened document again and compares the two byte strings. Comparing inside
        // EXPECT_TRUE keeps the whole file out of the failure message.
        EXPECT_TRUE(fixture::SaveToBytes(reopened) == saved) << "the file reads back to other bytes";
        ExpectUndoRedo(bytes);
    }
}

TEST_F(InsertTools, ABarlineGoesToTheStartOrEndByTheHalfClicked)
{
    Open3();
    CurrentTool().paletteCell = 1;
    Use([&] { return GetToolFactory().NewBarlineTool(doc, 4900); }, 0, 1, 200, {});
    // The low four bits hold the barline at the measure's start and the high four bits the one at
    // its end. A press at 200 sets the low part to 1, and one at 800 sets the high part.
    EXPECT_EQ(Score().GetBar(1)->GetBarlines() & 0x0F, 1);
    // Saved between the two clicks, so the round trip covers the second one only and the start
    // barline is part of the expected result.
    const fixture::Bytes bytes = fixture::SaveToBytes(*doc);
    Use([&] { return GetToolFactory().NewBarlineTool(doc, 4900); }, 0, 1, 800, {});
    EXPECT_EQ(Score().GetBar(1)->GetBarlines() >> 4, 1);
    ExpectUndoRedo(bytes);
}

TEST_F(InsertTools, TheRepeatCellPutsARepeatSignWithItsBarline)
{
    Open3();
    CurrentTool().paletteCell = CBarlineTool::kRepeatCell;
    const fixture::Bytes bytes = fixture::SaveToBytes(*doc);
    // Wherever the measure is clicked, the repeat goes to its end.
    Use([&] { return GetToolFactory().NewBarlineTool(doc, 4900); }, 0, 1, 200, {});
    CBar* bar = Score().GetBar(1);
    // High part 3, low part 0: only the end barline changes, although a press at 200 with an
    // ordinary cell would set the start.
    EXPECT_EQ(bar->GetBarlines(), 0x30);
    int repeats = 0;
    for (int i = 0; i < bar->GetItems()->GetCount(); ++i) {
        auto* item = static_cast<CBarItem*>(bar->GetItems()->GetAt(i));
        // The repeat sign is in the measure's own item list, not in a track's. The type test comes
        // first, so only jumpers are cast.
        repeats += item->IsJumper() && static_cast<CJumper*>(item)->GetKind() == kJumperRepeat ? 1 : 0;
    }
    EXPECT_EQ(repeats, 1);
    ExpectUndoRedo(bytes);
}

TEST_F(InsertTools, TheOpeningBarlineOfAOneTrackScoreComesBackWithUndo)
{
    Open3(1);
    CurrentTool().paletteCell = 0;
    // The opening barline is the lowest bit of this header byte. The exclusive-or expects that bit
    // to flip and the other seven to stay.
    const BYTE opening = Score().Header()[2];
    const fixture::Bytes bytes = fixture::SaveToBytes(*doc);
    Use([&] { return GetToolFactory().NewBarlineTool(doc, 4900); }, 0, 0, 100, {});
    EXPECT_EQ(Score().Header()[2], opening ^ 1);
    ExpectUndoRedo(bytes);
}

TEST_F(InsertTools, ABracketOverThreeStavesGoesOnEverySystemAndAClickDoesNothing)
{
    // Four measures at two to a system give two systems, so the test can see whether a bracket
    // drawn on the first also reaches the second.
    Open3(3, 4, 2);
    ASSERT_EQ(Score().GetLineCount(), 2);
    CurrentTool().paletteCell = 8;
    // The pointer over the system marks its staves active, as drawing does; that is no edit.
    Score().GetLine(0)->SetActiveStaff(-1);
    const fixture::Bytes bytes = fixture::SaveToBytes(*doc);
    Use([&] { return GetToolFactory().NewBracketTool(doc, 4900); }, 0, 0, 300, {});
    // The tool reports itself as not undoable after a click, so Use deletes it and the history
    // stays empty.
    EXPECT_EQ(doc->GetHistory().GetCount(), 0) << "a click leaves no Undo step";
    EXPECT_EQ(fixture::SaveToBytes(*doc), bytes);

    const POINT to = At(2, 0, 500);
    // The drag runs from track 0 to track 2, with a stop 5 pixels above the target so that the
    // pointer moves twice.
    Use([&] { return GetToolFactory().NewBracketTool(doc, 4900); }, 0, 0, 300, { { to.x, to.y - 5 }, to });
    for (int l = 0; l < 2; ++l) {
        const CStaff* staff = Score().GetLine(l)->GetStaff(0);
        bool found = false;
        for (int slot = 0; slot < 4; ++slot) {
            // The bracket may take any of the staff's four slots, so all are searched for one with
            // the right kind and a span of at least 2.
            found = found ||
                    (staff->GetBracketKind(slot) == CBracketTool::KindOfCell(8) && staff->GetBracketSpan(slot) >= 2);
        }
        EXPECT_TRUE(found) << "system " << l;
    }
    // The bytes saved before the click still serve here, since the click was shown to change
    // nothing.
    ExpectUndoRedo(bytes);
}

TEST_F(InsertTools, BreakBarlineUnjoinsTheTracksStaffOnEverySystem)
{
    Open3(2, 4, 2);
    for (int l = 0; l < 2; ++l) {
        CStaff* staff = Score().GetLine(l)->GetStaff(0);
        // The flag is set by hand before the bytes are saved. The command then has something to
        // clear on both systems, and Undo has to bring it back.
        staff->SetStaffFlags(static_cast<BYTE>(staff->GetStaffFlags() | StaffRecord::kJoinBarlines));
    }
    const fixture::Bytes bytes = fixture::SaveToBytes(*doc);
    // This edit runs as a document command and not through Use, so the cursor's track has to be
    // set here to choose the staff.
    doc->GetCursor().track = 0;
    ASSERT_TRUE(doc->DoCommand(CBreakLineTask::kCommand));
    for (int l = 0; l < 2; ++l) {
        EXPECT_EQ(Score().GetLine(l)->GetStaff(0)->GetStaffFlags() & StaffRecord::kJoinBarlines, 0) << l;
    }
    ExpectUndoRedo(bytes);
}

TEST_F(InsertTools, ABendStartsAtThePressAndItsEndFollowsTheDrag)
{
    struct Case {
        int button; // index within the palette's bend group
        int16_t vibrato;
        bool drag;
        int kind;
        int points;
        int16_t endY; // the kind's own end height
    };
    // Straight and multi-point kinds, a wavy kind chosen by the pen's vibrato (3 gives
    // kFirstWavyKind + 3), and one plain click. The first three are dragged, and their end heights
    // serve as limits the drag must rise past.
    const std::vector<Case> cases = {
        { 0, 0, true, 0, 0, -360 },
        { 4, 0, true, 4, 2, 0 },
        { 7, 3, true, CBend::kFirstWavyKind + 3, 0, 0 },
        { 1, 0, false, 1, 0, -360 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        Open3();
        // The scope copies the pen's state and restores it after each case, so the vibrato of 3
        // does not carry over to the next one.
        CValueScope<GraphicsPenState> pen(GraphicsPen());
        GraphicsPen().vibrato = c.vibrato;
        // Tool, cell and entry mode together choose the bend: the cell names the palette's bend
        // group and the entry mode the button within it.
        CurrentTool().tool = kToolGuitar;
        CurrentTool().paletteCell = CBendTool::kBendCell;
        CurrentTool().entryMode = static_cast<int16_t>(c.button);
        const fixture::Bytes before = fixture::SaveToBytes(*doc);
        const POINT from = At(0, 1, 300);
        std::vector<POINT> path;
        if (c.drag) {
            path = { { from.x + 20, from.y }, { from.x + 70, from.y - 10 } };
        }
        Use([&] { return GetToolFactory().NewBendTool(doc, nullptr, kToolGuitar); }, 0, 1, 300, path);
        EXPECT_TRUE(placed);
        auto bends = OfType(0, 1, kBendItem);
        ASSERT_EQ(bends.size(), 1u);
        auto* bend = static_cast<CBend*>(bends[0]);
        EXPECT_EQ(bend->GetKind(), c.kind);
        EXPECT_EQ(bend->GetPointCount(), c.points);
        EXPECT_EQ(bend->GetPos(), 300) << "the release point does not move the start";
        EXPECT_EQ(bend->GetStartX(), 0);
        if (c.drag) {
            EXPECT_GT(bend->GetEndX(), 0) << "the end follows the pointer";
            // Heights get smaller upwards. The pointer ends 10 pixels above the press, so the end
            // must be less than the kind's own, for instance below -360 for button 0.
            EXPECT_LT(bend->GetEndY(), c.endY) << "and rises with it";
        } else {
            EXPECT_EQ(bend->GetEndX(), 360) << "a click keeps the kind's own shape";
            EXPECT_EQ(bend->GetEndY(), c.endY);
        }
        ExpectUndoRedo(before);
    }
}

TEST_F(InsertTools, TheLabelledBarreIsDrawnOutAlongTheStaffOnly)
{
    // Both buttons get the same slanting drag, 60 pixels right and 80 down, and both must end
    // level.
    for (int button : { 0, 1 }) {
        SCOPED_TRACE(button);
        Open3();
        CurrentTool().tool = kToolGuitar;
        CurrentTool().paletteCell = CBendTool::kBarreCell;
        CurrentTool().entryMode = static_cast<int16_t>(button);
        const fixture::Bytes before = fixture::SaveToBytes(*doc);
        const POINT from = At(0, 1, 200);
        // Mostly downwards: only the labelled barre turns it into a level drag.
        Use([&] { return GetToolFactory().NewBendTool(doc, nullptr, kToolGuitar); }, 0, 1, 200,
            { { from.x + 10, from.y + 12 }, { from.x + 60, from.y + 80 } });
        auto barres = OfType(0, 1, kBarreItem);
        ASSERT_EQ(barres.size(), 1u);
        auto* barre = static_cast<CBarre*>(barres[0]);
        EXPECT_EQ(barre->GetKind(), button);
        EXPECT_EQ(barre->GetPos(), 200);
        EXPECT_EQ(barre->GetEndY(), 0) << "its end stays level";
        // The drag must carry the end more than 256 units past the start at 200, so beyond 456.
        EXPECT_GT(barre->GetEndPos(), 200 + 256) << "the end follows the pointer along the staff";
        ExpectUndoRedo(before);
    }
}

TEST_F(InsertTools, APageWithOneOfEachPlacedItem)
{
    // Three notes in measure 0 of track 0 will be grouped into a tuplet, and two in measure 1 of
    // track 1 will be joined by a slur.
    extraNotes = { { 0, 0, fixture::NoteSpec { .time = 0, .pos = 150, .value = 4 } },
                   { 0, 0, fixture::NoteSpec { .time = 240, .pos = 300, .value = 4 } },
                   { 0, 0, fixture::NoteSpec { .time = 480, .pos = 450, .value = 4 } },
                   { 1, 1, fixture::NoteSpec { .time = 0, .pos = 200 } },
                   { 1, 1, fixture::NoteSpec { .time = 480, .pos = 600 } } };
    Open3();
    CurrentTool().paletteCell = 3;
    POINT from = At(0, 1, 300, -6);
    Use([&] { return GetToolFactory().NewDynamicTool(doc, 4900); }, 0, 1, 300, { { from.x + 4, from.y } });
    // The palette cell is shared by the tools, so it is set again before each one that depends on
    // it; the dynamic's cell 3 must not carry over to the hairpin.
    CurrentTool().paletteCell = 0;
    from = At(0, 2, 100, -6);
    Use([&] { return GetToolFactory().NewCrescTool(doc, 4900); }, 0, 2, 100, { { from.x + 120, from.y } });
    BYTE definition[ExpressionDefRecord::kSize] {};
    std::memcpy(definition + ExpressionDefRecord::kText, "dolce", 5);
    from = At(2, 2, 300, 8);
    Use([&] { return GetToolFactory().NewExprTool(doc, definition, 4900); }, 2, 2, 300, { { from.x + 4, from.y } });
    from = At(2, 0, 600, -8);
    Use([&] { return GetToolFactory().NewHarpTool(doc, nullptr, 4900); }, 2, 0, 600, { { from.x + 4, from.y } });
    from = At(1, 2, 500, 10);
    Use([&] { return GetToolFactory().NewChordTool(doc, 4900); }, 1, 2, 500, { { from.x + 4, from.y } });
    CurrentTool().paletteCell = 1;
    from = At(1, 2, 200);
    Use([&] { return GetToolFactory().NewClefTool(doc, 4900); }, 1, 2, 200, { { from.x + 4, from.y } });
    CurrentTool().paletteCell = 5;
    Use([&] { return GetToolFactory().NewBarlineTool(doc, 4900); }, 0, 1, 900, {});
    // The three notes are selected whole because the command works on the selection. A tuplet is
    // expected in this measure afterwards.
    for (CBarItem* note : OfType(0, 0, kNoteItem)) {
        doc->GetSelection()->SelectItem(note, CSelect::kWholeItem, TrkBar(0, 0));
    }
    doc->DoCommand(35307);
    // The same pattern for the two notes of track 1, where a slur is expected.
    for (CBarItem* note : OfType(1, 1, kNoteItem)) {
        doc->GetSelection()->SelectItem(note, CSelect::kWholeItem, TrkBar(1, 1));
    }
    doc->DoCommand(35301);
    // Asks only that each type appears somewhere on the page; exact places are checked by the
    // tests of the single tools.
    for (BYTE type : { kDynamicItem, kCrescItem, kExpressionItem, kHarpPedalItem, kChordItem, kClefItem }) {
        bool found = false;
        for (int t = 0; t < 3; ++t) {
            for (int b = 0; b < 3; ++b) {
                found = found || !OfType(t, b, type).empty();
            }
        }
        EXPECT_TRUE(found) << static_cast<int>(type);
    }
    EXPECT_FALSE(OfType(0, 0, kTupletItem).empty());
    EXPECT_FALSE(OfType(1, 1, kSlurItem).empty());
    const std::filesystem::path dir = std::filesystem::current_path() / "render";
    std::filesystem::create_directories(dir);
    const auto file = dir / "placed-items.png";
    // Removes the picture of an earlier run, so that finding the file afterwards proves this run
    // wrote it.
    std::filesystem::remove(file);
    // The drawing context is shared, so it is emptied and pointed at this document before the
    // layout and the drawing. It is emptied again at the end, so that no pointer to this document
    // stays in it.
    Current() = CurrentContext {};
    Current().doc = doc;
    Current().score = &Score();
    LayOutForZoom(*doc, 100);
    EXPECT_TRUE(SavePageImage(*doc, 0, file.string().c_str()));
    EXPECT_TRUE(std::filesystem::exists(file));
    Current() = CurrentContext {};
}

} // namespace
