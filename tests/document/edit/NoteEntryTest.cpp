// Entering notes and rests: the note-value helpers, quick entry from the current note settings, and the notes
// tool pressed, dragged and released on a real score window's page pane by scripted mouse input.
#include "document/CScoreWindowDoc.h"
#include "tests/app/ScoreWindowSupport.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

#include "app/CNoteTools.h"
#include "app/CPageMouse.h"
#include "app/CToolFactory.h"
#include "draw/CurrentContext.h"
#include "edit/CNoteTool.h"
#include "edit/CQuickNote.h"
#include "foundation/CurrentTool.h"
#include "foundation/ModifierKeys.h"
#include "foundation/ResString.h"
#include "items/CNote.h"
#include "items/CNoteMark.h"
#include "items/CRest.h"
#include "items/KeyClefTables.h"
#include "items/NoteDurations.h"
#include "items/NoteRecord.h"
#include "items/OttavaRecord.h"
#include "items/SpannerRecord.h"
#include "platform/mem/GlobalMemory.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/ScriptedInput.h"
#include "score/CBar.h"
#include "score/CClickLocation.h"
#include "score/CLine.h"
#include "score/CPreferences.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/RandomSource.h"
#include "score/ScorePages.h"
#include "score/TrackRecord.h"
#include "tests/support/ItemBuilders.h"
#include "tests/support/RecordingNoteTool.h"

using namespace scorewin;

namespace {

// Code 0 is 3840 ticks and the value halves with each code up to 8, so code 3 gives 3840 / 8 =
// 480. A dot adds half of what was added before, and a tuplet multiplies by second / first.
TEST(NoteDurations, TicksOfValuesDotsAndTuplets)
{
    struct Case {
        int code, dots, first, second;
        int32_t ticks;
    };
    // Worked rows: code 3 with two dots is 480 + 240 + 120 = 840, and code 4 in a 3:2 tuplet is
    // 240 x 2 / 3 = 160. Code 8 is 15 ticks, so its dot adds 7, the half being cut to a whole
    // number. Code 9 is out of range and must give 0, not the 7 that one more halving would.
    const Case cases[] = {
        { 3, 0, 0, 0, 480 },          { 3, 0, 3, 2, 320 }, { 4, 1, 0, 0, 360 }, { 3, 1, 0, 0, 720 },
        { 3, 2, 0, 0, 840 },          { 3, 3, 0, 0, 900 }, { 4, 0, 3, 2, 160 }, { 8, 1, 0, 0, 22 },
        { 0, 0, 8, 9, 3840 * 9 / 8 }, { 9, 0, 0, 0, 0 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DurationToTicks(c.code, c.dots, c.first, c.second), c.ticks)
            << c.code << " dots " << c.dots << " tuplet " << c.first << ":" << c.second;
    }
    // The tuplet product overflows 16 bits: 3840 x 9 = 34560.
    EXPECT_EQ(DurationToTicks(0, 0, 8, 9), 4320);
    EXPECT_EQ(GetDurationTicks(3), 480);
    EXPECT_EQ(GetDurationTicks(8), 15);
}

// The way back from ticks picks the longest value that fits, and reports a dot just for an exact
// dotted length.
TEST(NoteDurations, CodesOfLengthsAndDigitKeys)
{
    struct Case {
        int32_t ticks;
        int code;
        bool dotted;
    };
    // 479 misses code 3 by one tick and falls to code 4, undotted although it exceeds the dotted
    // 360. Lengths too short for a value, 0 included, end at code 7, so code 8 does not come back
    // from here for 10 ticks or for 0.
    const Case cases[] = { { 720, 3, true },  { 480, 3, false }, { 10, 7, false },  { 3840, 0, false },
                           { 5760, 0, true }, { 360, 4, true },  { 479, 4, false }, { 0, 7, false } };
    for (const Case& c : cases) {
        // Both outputs start with values the case does not expect, so a call that leaves one of
        // them unwritten fails.
        int code = -9;
        bool dotted = !c.dotted;
        TicksToDuration(c.ticks, &code, &dotted);
        EXPECT_EQ(code, c.code) << c.ticks;
        EXPECT_EQ(dotted, c.dotted) << c.ticks;
        EXPECT_EQ(TicksToDurationCode(c.ticks), c.code) << c.ticks;
    }
    // The code is not the digit itself: '4' gives 3 and '8' gives 4, while '6' and '5' stand for
    // the two next shorter values. A key without a value gives -1.
    const std::pair<char, int> keys[] = { { '1', 1 }, { '2', 2 },  { '4', 3 },  { '8', 4 },  { '6', 5 },
                                          { '5', 6 }, { '0', -1 }, { '3', -1 }, { '7', -1 }, { 'a', -1 } };
    for (const auto& [key, code] : keys) {
        EXPECT_EQ(DigitKeyToDurationCode(key), code) << key;
    }
}

// Fixture for entry on an opened score. The current tool, modifier keys and preferences are shared
// state outside the document, so they are saved before a test and put back after it. Tests open a
// score with OpenScore first, since the other helpers go through doc and pane.
class NoteEntry : public ScoreWindowTest {
protected:
    // The state is copied before anything is changed, or TearDown would restore the test's own
    // settings. The blank tool record leaves the note value at its default, which the tests that
    // set none expect to be code 3.
    void SetUp() override
    {
        ScoreWindowTest::SetUp();
        m_tool = CurrentTool();
        m_keys = GetModifierKeys();
        m_prefs.assign(GetPreferences().GetBlock(), GetPreferences().GetBlock() + CPreferences::kBlockSize);
        CurrentTool() = CurrentToolRecord {};
        CurrentTool().tool = kToolNotes;
        CurrentTool().entryMode = kToolNotes;
        // With both settings off, the pitch of a plain entry follows from its staff step alone and
        // notes are not beamed on entry. Tests that need either one turn it on themselves.
        GetPreferences().SetDragChromatically(false);
        GetPreferences().SetAutoBeam(false);
    }
    void TearDown() override
    {
        // Allocation failure is switched off first, because a fatal assertion can leave a test
        // while it is still armed and the rest of the cleanup must not run into it.
        SetAllocFailure(0, 0);
        CurrentTool() = m_tool;
        GetModifierKeys() = m_keys;
        std::copy(m_prefs.begin(), m_prefs.end(), GetPreferences().GetBlock());
        ScriptedInput().Clear();
        ScoreWindowTest::TearDown();
    }
    // One system of `bars` measures on `tracks` tracks; `items` go into track 0, measure 0.
    void OpenScore(int tracks, int bars, const std::vector<fixture::Bytes>& items = {}, bool percussion = false)
    {
        auto source = std::make_unique<CScoreWindowDoc>();
        // All measures go into one system and a page holds one system, so the whole score lies on
        // page 0. PlaceCursor and the choice of pane below count on that.
        source->GetEngraving().Set(EngravingRecord::kBarsPerSystem, static_cast<int16_t>(bars));
        source->GetEngraving().Set(EngravingRecord::kSystemsPerPage, 1);
        ASSERT_TRUE(source->GetScore()->BuildStructure(static_cast<int16_t>(bars), static_cast<int16_t>(tracks)));
        if (percussion) {
            CTrack* drums = source->GetScore()->GetTrack(0);
            drums->SetStaffKind(TrackRecord::kPercussionStaff);
            // Four drums on different steps with different keys: step 0 is key 38, step 2 is 42,
            // step 4 is 49 and step -2 is 36. Odd steps have no drum of their own.
            drums->SetDrumEntry(0, 0, 3, 38, 0);
            drums->SetDrumEntry(1, 2, 5, 42, 0);
            drums->SetDrumEntry(2, 4, 7, 49, 0);
            drums->SetDrumEntry(3, -2, 9, 36, 0);
        }
        // The layout runs while the measures are still empty, so the items added next are not
        // moved by it and start from the positions the test gave.
        source->LayoutAllPages(FALSE);
        if (!items.empty()) {
            fixture::AddTrackItems(*source->GetScore(), 0, 0, items);
        }
        doc = Open(*source, 2, 100);
        ASSERT_NE(doc, nullptr);
        pane = doc->GetView()->GetPagePane(0);
        doc->SetCursorBar(0, FALSE);
        doc->SetCurrentPane();
        // Pending painting is done now, before any scripted mouse input reaches the pane.
        pane->UpdateWindow();
    }
    CScore& Score() { return *doc->GetScore(); }
    CTrkBar* TrkBar(int t, int b) { return Score().GetTrackBar(t, b); }
    // Collects the records in the order they stand in the measure. The list is not kept up to
    // date, so call it again after an edit or an undo.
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
    // Gives null for no note and also for two or more, so a non-null result proves that a second
    // entry joined the first as a chord.
    CNote* OnlyNote(int t, int b)
    {
        auto notes = OfType(t, b, kNoteItem);
        return notes.size() == 1 ? static_cast<CNote*>(notes[0]) : nullptr;
    }
    // Turns a measure position and a staff step into the mouse point for it. The track's context
    // is set before the staff is asked to convert. The track number serves as the staff number
    // too, so this fits scores with one staff to a track.
    POINT At(int track, int bar, int pos, int step)
    {
        TrkBar(track, bar)->SetContext();
        const CStaff* staff = Score().GetBar(bar)->GetLine()->GetStaff(track);
        return POINT { Score().GetBar(bar)->PosToX(pos), staff->StaffPosToY(step) };
    }
    int Space(int track) { return Score().GetBar(0)->GetLine()->GetStaff(track)->GetSpace(); }
    // Fills the cursor by hand in place of a mouse move. The staff step is not part of it, and
    // lineOnStaff and yOffset keep their values, so a test that needs those must set them
    // afterwards.
    void PlaceCursor(int track, int bar, int pos)
    {
        CScoreCursor& cursor = doc->GetCursor();
        cursor.page = 0;
        cursor.line = Score().GetBar(bar)->GetLineIndex();
        cursor.staff = static_cast<int16_t>(track);
        cursor.track = static_cast<int16_t>(track);
        cursor.bar = static_cast<int16_t>(bar);
        cursor.position = static_cast<uint16_t>(pos);
        cursor.voice = 0;
    }
    // The cursor and the point must name the same place. The step travels in the point's height
    // alone, since PlaceCursor does not take one.
    bool Quick(int track, int bar, int pos, int step)
    {
        PlaceCursor(track, bar, pos);
        return GetToolFactory().EnterQuickNote(doc, At(track, bar, pos, step));
    }
    // Presses a tool at a step of a staff, moves through the given steps (3 pixels to the right) and releases.
    void Run(CDragTask& task, int track, int bar, int pos, int step, const std::vector<int>& steps)
    {
        const POINT from = At(track, bar, pos, step);
        std::vector<POINT> path;
        for (int s : steps) {
            const POINT p = At(track, bar, pos, s);
            path.push_back(POINT { p.x + 3, p.y });
        }
        TrackOnPane(pane, task, from, path);
    }
    // Runs one whole gesture with a fresh tool and hands the tool to the caller, who passes it to
    // Keep if the entry is to be undone. Modifier keys are set on each call, so those of an
    // earlier drag do not linger.
    std::unique_ptr<fixture::RecordingNoteTool> Drag(int track, int bar, int pos, int step,
                                                     const std::vector<int>& steps, ModifierKeys keys = {})
    {
        PlaceCursor(track, bar, pos);
        GetModifierKeys() = keys;
        auto tool = std::make_unique<fixture::RecordingNoteTool>();
        tool->BeginTool(doc, nullptr, CQuickNote::kUndoName);
        Run(*tool, track, bar, pos, step, steps);
        return tool;
    }
    // The mark tool pressed on the only note of track 0, measure 0 (at position 300, line 0).
    void Mark(int16_t code, const std::vector<int>& steps, int step = 0)
    {
        PlaceCursor(0, 0, 300);
        CurrentTool().tool = kToolOrnaments;
        CurrentTool().paletteCell = code;
        CurrentTool().entryMode = 0;
        std::unique_ptr<CMouseTask> made = GetToolFactory().NewMarkTool(doc, OnlyNote(0, 0), 4007);
        ASSERT_NE(made, nullptr);
        auto* tool = dynamic_cast<CDragTask*>(made.get());
        ASSERT_NE(tool, nullptr);
        Run(*tool, 0, 0, 300, step, steps);
        if (tool->IsUndoable()) {
            // made and tool point to the same object, so made must let go before the undo task
            // takes it, or it would be deleted twice.
            made.release();
            doc->AddUndoTask(std::unique_ptr<CScoreTask>(tool));
        }
    }
    // Takes over the tool in either case: an undoable one moves into the document's undo steps,
    // and one that is not is destroyed here.
    void Keep(std::unique_ptr<fixture::RecordingNoteTool> tool)
    {
        if (tool->IsUndoable()) {
            doc->AddUndoTask(std::unique_ptr<CScoreTask>(tool.release()));
        }
    }
    // The line on track 0's staff (treble, C major) whose plain pitch is an F.
    int FLine()
    {
        TrkBar(0, 0)->SetContext();
        for (int line = -8; line <= 8; ++line) {
            if (Score().GetTrack(0)->StaffPosToPitch(line, 0, 0) % 12 == 5) {
                return line;
            }
        }
        return 0;
    }

    CRecordingVesDoc* doc { nullptr };
    CPagePane* pane { nullptr };

private:
    // The caller's settings from before the test, written in SetUp and put back in TearDown.
    CurrentToolRecord m_tool;
    ModifierKeys m_keys;
    std::vector<BYTE> m_prefs;
};

TEST_F(NoteEntry, QuickNoteReplacesTheWholeMeasureRestAndUndoesByteForByte)
{
    OpenScore(1, 2, { fixture::Note({ .type = kRestItem, .time = 0, .pos = 0, .value = 0 }) });
    ASSERT_EQ(OfType(0, 0, kRestItem).size(), 1u);
    // Taken from the opened document, not from the source it was built from, so the comparison
    // shows just what entry and undo changed.
    const fixture::Bytes before = fixture::SaveToBytes(*doc);
    ASSERT_TRUE(Quick(0, 0, 0, 2));
    EXPECT_TRUE(OfType(0, 0, kRestItem).empty()) << "the whole-measure rest gives way";
    CNote* note = OnlyNote(0, 0);
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->GetHeadLine(0), 2);
    EXPECT_EQ(note->GetValueCode(), 3);
    // The measure has no accidental, so the expected key is the plain pitch of step 2.
    EXPECT_EQ(note->GetHeadKey(0), Score().GetTrack(0)->StaffPosToPitch(2, 0, 0));
    ASSERT_NE(doc->GetUndoTask(), nullptr);
    char name[256] = {};
    LoadTipString(doc->GetUndoTask()->GetCommandID(), name);
    EXPECT_STREQ(name, "Note");
    const fixture::Bytes after = fixture::SaveToBytes(*doc);
    doc->UndoTask();
    EXPECT_EQ(fixture::SaveToBytes(*doc), before);
    doc->RedoTask();
    EXPECT_EQ(fixture::SaveToBytes(*doc), after);
}

// Two entries at the same time in measure 1 must end in one chord record, with dots, tuplet and
// length taken from the current tool.
TEST_F(NoteEntry, QuickNotesJoinAChordAndFollowTheSettings)
{
    struct Case {
        const char* name;
        int16_t value;
        uint16_t dots;
        int16_t tuplet, base;
        int32_t playLength;
    };
    // An eighth is 240 ticks: with a dot 240 + 120 = 360, in a 3:2 tuplet 240 x 2 / 3 = 160. Quick
    // entry stores the full length, unlike the dragged note tool, which stores 90%. Each case sets
    // all four fields, so nothing is left over from the case before.
    const Case cases[] = { { "dotted eighth", 4, 1, 0, 0, 360 }, { "eighth triplet", 4, 0, 3, 2, 160 } };
    for (const Case& c : cases) {
        OpenScore(1, 2);
        CurrentTool().noteValue = c.value;
        CurrentTool().dots = c.dots;
        CurrentTool().tupletNumber = c.tuplet;
        CurrentTool().tupletBase = c.base;
        ASSERT_TRUE(Quick(0, 1, 0, 0)) << c.name;
        ASSERT_TRUE(Quick(0, 1, 0, 4)) << c.name;
        CNote* chord = OnlyNote(0, 1);
        ASSERT_NE(chord, nullptr) << c.name << ": the second click at that time adds a head";
        ASSERT_EQ(chord->GetHeadCount(), 2) << c.name;
        for (int h = 0; h < 2; ++h) {
            EXPECT_EQ(LoadI32(chord->GetHead(h) + HeadRecord::kPlayLength), c.playLength) << c.name;
        }
        EXPECT_EQ(chord->GetDots(), c.dots) << c.name;
        EXPECT_EQ(chord->GetTupletCount(), c.tuplet) << c.name;
        EXPECT_NE(LoadU8(chord->GetHead(0) + HeadRecord::kVelocity), 0) << c.name << ": an entered note sounds";
    }
}

// A sharped F stands at position 100 and a note is entered on the same line at 600. With the
// preference off the new key is the plain F, and with it on the key is one higher, like the
// earlier note.
TEST_F(NoteEntry, AnEarlierSharpIsCarriedOnlyWhenDraggingChromatically)
{
    for (bool chromatic : { false, true }) {
        OpenScore(1, 1);
        // The line can be looked up just when a score is open, so the sharped note is added to the
        // opened score and not passed to OpenScore.
        const int line = FLine();
        const int natural = Score().GetTrack(0)->StaffPosToPitch(line, 0, 0);
        fixture::AddTrackItems(Score(), 0, 0,
                               { fixture::Note({ .time = 0,
                                                 .pos = 100,
                                                 .heads = { { .line = static_cast<int8_t>(line),
                                                              .key = static_cast<BYTE>(natural + 1),
                                                              .accidental = kAccSharp,
                                                              .accShown = true } } }) });
        GetPreferences().SetDragChromatically(chromatic);
        ASSERT_TRUE(Quick(0, 0, 600, line));
        auto notes = OfType(0, 0, kNoteItem);
        ASSERT_EQ(notes.size(), 2u);
        // The entered note comes second because it lies after the one at 100.
        auto* entered = static_cast<CNote*>(notes[1]);
        EXPECT_EQ(entered->GetHeadLine(0), line);
        EXPECT_EQ(entered->GetHeadKey(0), chromatic ? natural + 1 : natural) << chromatic;
    }
}

TEST_F(NoteEntry, AQuickRestTakesTheRestSetting)
{
    OpenScore(1, 1);
    CurrentTool().entryMode = kEntryRest;
    // The setting holds a rest as its value code plus an offset. The entered rest must carry the
    // bare code, 4, so the offset has to be taken off on the way.
    CurrentTool().noteValue = 4 + CNoteTools::kRestOffset;
    ASSERT_TRUE(Quick(0, 0, 0, 0));
    auto rests = OfType(0, 0, kRestItem);
    ASSERT_EQ(rests.size(), 1u);
    EXPECT_EQ(static_cast<CRest*>(rests[0])->GetValueCode(), 4);
    EXPECT_TRUE(OfType(0, 0, kNoteItem).empty());
}

TEST_F(NoteEntry, AQuickNoteThatCannotBeEnteredLeavesTheMeasureAsItWas)
{
    // Every allocation in turn fails: each attempt either enters the note or leaves the file as it was, the
    // whole-measure rest included, and only a success is an undo step.
    int entries = 0;
    int failures = 0;
    // skip is the number of allocations let through before one fails. Once it exceeds what an
    // entry needs, nothing fails and the note goes in, so a long enough loop sees both outcomes. A
    // new score for each attempt starts without an undo step.
    for (int skip = 0; skip < 40; ++skip) {
        OpenScore(1, 1, { fixture::Note({ .type = kRestItem, .time = 0, .pos = 0, .value = 0 }) });
        const fixture::Bytes before = fixture::SaveToBytes(*doc);
        PlaceCursor(0, 0, 0);
        // The point is worked out before failure is armed, so the failing allocation falls inside
        // the entry itself.
        const POINT point = At(0, 0, 0, 2);
        SetAllocFailure(skip, 1);
        const bool entered = GetToolFactory().EnterQuickNote(doc, point);
        // Must be off again before the checks, because saving the document may allocate as well.
        SetAllocFailure(0, 0);
        if (!entered) {
            EXPECT_EQ(fixture::SaveToBytes(*doc), before) << "allocation " << skip;
            EXPECT_EQ(doc->GetUndoTask(), nullptr) << "allocation " << skip;
            ++failures;
        } else {
            EXPECT_EQ(OnlyNote(0, 0) != nullptr, true) << "allocation " << skip;
            ++entries;
        }
    }
    // Without these two counts the loop could pass with one of its branches never run.
    EXPECT_GT(entries, 0);
    EXPECT_GT(failures, 0) << "allocations made on the way failed";
}

TEST_F(NoteEntry, ANoteToolEntryThatFailsPutsTheWholeMeasureRestBack)
{
    // Every allocation in turn fails: the note is entered (and undone byte for byte), or the measure's items are
    // as they were, the whole-measure rest taken away at the press included, and nothing is left to undo.
    auto items = [&] {
        CTrkBar* bar = TrkBar(0, 0);
        const BYTE* data = reinterpret_cast<const BYTE*>(bar->GetItemBuffer());
        return fixture::Bytes(data, data + bar->GetByteCount());
    };
    int entries = 0;
    int failures = 0;
    for (int skip = 0; skip < 30; ++skip) {
        OpenScore(1, 1, { fixture::Note({ .type = kRestItem, .time = 0, .pos = 0, .value = 0 }) });
        const fixture::Bytes before = fixture::SaveToBytes(*doc);
        const fixture::Bytes measure = items();
        SetAllocFailure(skip, 1);
        // Here the failure is armed around the whole gesture, so it can strike at the press, at
        // the move or at the release.
        auto tool = Drag(0, 0, 300, 0, { 1 });
        SetAllocFailure(0, 0);
        if (tool->ItemPlaced()) {
            EXPECT_TRUE(OfType(0, 0, kRestItem).empty()) << "allocation " << skip;
            // The full undo comparison is made for the first success; later ones check just that
            // the rest has gone.
            if (++entries == 1) {
                Keep(std::move(tool));
                doc->UndoTask();
                EXPECT_EQ(fixture::SaveToBytes(*doc), before);
            }
            continue;
        }
        ++failures;
        EXPECT_FALSE(tool->IsUndoable()) << "allocation " << skip;
        EXPECT_EQ(items(), measure) << "allocation " << skip;
        EXPECT_EQ(OfType(0, 0, kRestItem).size(), 1u) << "allocation " << skip;
    }
    EXPECT_GT(entries, 0);
    EXPECT_GT(failures, 0);
}

TEST_F(NoteEntry, TheNoteToolFollowsThePointerBeyondTwoLines)
{
    struct Case {
        const char* name;
        std::vector<int> steps;
        int line;
    };
    const Case cases[] = {
        { "one line", { 1 }, 0 },
        { "two lines", { 1, 2 }, 0 },
        { "three lines", { 1, 2, 3 }, 3 },
        { "then every line", { 1, 2, 3, 2 }, 2 },
        { "down past the slack", { -1, -3 }, -3 },
    };
    for (const Case& c : cases) {
        OpenScore(1, 1);
        auto tool = Drag(0, 0, 300, 0, c.steps);
        EXPECT_TRUE(tool->ItemPlaced()) << c.name;
        CNote* note = OnlyNote(0, 0);
        ASSERT_NE(note, nullptr) << c.name;
        EXPECT_EQ(note->GetHeadLine(0), c.line) << c.name;
        EXPECT_EQ(note->GetHeadKey(0), Score().GetTrack(0)->StaffPosToPitch(c.line, 0, 0)) << c.name;
        // 480 x 90 / 100 = 432.
        EXPECT_EQ(LoadI32(note->GetHead(0) + HeadRecord::kPlayLength), 432) << c.name << ": 90% of a quarter";
        Keep(std::move(tool));
    }
}

TEST_F(NoteEntry, TheNoteToolSoundsThePressTheMovesAndStopsAtRelease)
{
    OpenScore(1, 1);
    const int c0 = 0;
    auto tool = Drag(0, 0, 300, c0, { 1, 3, 4 });
    const int p0 = Score().GetTrack(0)->StaffPosToPitch(0, 0, 0);
    const int p3 = Score().GetTrack(0)->StaffPosToPitch(3, 0, 0);
    const int p4 = Score().GetTrack(0)->StaffPosToPitch(4, 0, 0);
    // Pairs of pitch and strength, where 0 ends the note. Step 1 lies within the slack and is
    // silent. A pitch is ended before the next one starts, and the last 0 comes from the release.
    const std::vector<std::pair<int, int>> expected = {
        { p0, 64 }, { p0, 0 }, { p3, 64 }, { p3, 0 }, { p4, 64 }, { p4, 0 },
    };
    EXPECT_EQ(tool->played, expected);
}

TEST_F(NoteEntry, AltAndCtrlAtReleaseChooseTheNeighbouringStaff)
{
    struct Case {
        const char* name;
        int track;
        ModifierKeys keys;
        int enteredOn;
    };
    // Track 0 is the top staff of two, so Alt there and Ctrl on track 1 have no neighbour to go
    // to.
    const Case cases[] = {
        { "Alt on the top staff stays", 0, { .alt = true }, 0 },
        { "Ctrl enters on the next staff", 0, { .ctrl = true }, 1 },
        { "Alt enters on the staff above", 1, { .alt = true }, 0 },
        { "Ctrl on the bottom staff stays", 1, { .ctrl = true }, 1 },
    };
    for (const Case& c : cases) {
        OpenScore(2, 1);
        const fixture::Bytes before = fixture::SaveToBytes(*doc);
        // The move from step 2 to step 1 stays within the slack, so the pitch remains that of step
        // 2 on the pressed staff. The key is compared, not the line, because another staff may
        // show the same pitch on a different line.
        auto tool = Drag(c.track, 0, 300, 2, { 1 }, c.keys);
        const int pitch = Score().GetTrack(c.track)->StaffPosToPitch(2, 0, 0);
        EXPECT_EQ(OnlyNote(1 - c.enteredOn, 0), nullptr) << c.name;
        CNote* note = OnlyNote(c.enteredOn, 0);
        ASSERT_NE(note, nullptr) << c.name;
        EXPECT_EQ(note->GetHeadKey(0), pitch) << c.name << ": the pitch heard is the pitch entered";
        Keep(std::move(tool));
        doc->UndoTask();
        EXPECT_EQ(fixture::SaveToBytes(*doc), before) << c.name;
    }
}

// Hovering must leave nothing behind that is written to the file, so the bytes are taken before
// the pointer moves.
TEST_F(NoteEntry, UndoOfANoteEnteredAfterTheMouseCrossedThePageGivesBackTheFile)
{
    OpenScore(2, 1);
    const fixture::Bytes before = fixture::SaveToBytes(*doc);
    // The pointer crosses the page to the press: the hover's hit test marks the system's staves as it goes.
    const POINT press = At(0, 0, 300, 0);
    CPageMouse::MouseOver(*pane, press.x, press.y, 0);
    auto tool = Drag(0, 0, 300, 0, {});
    ASSERT_NE(OnlyNote(0, 0), nullptr);
    Keep(std::move(tool));
    doc->UndoTask();
    EXPECT_EQ(OnlyNote(0, 0), nullptr);
    const fixture::Bytes after = fixture::SaveToBytes(*doc);
    // The sizes must match first: the comparison below runs to the end of one buffer and reads the
    // other just as far.
    ASSERT_EQ(after.size(), before.size());
    const auto differs = std::mismatch(after.begin(), after.end(), before.begin());
    EXPECT_TRUE(differs.first == after.end()) << "the files differ first at byte " << (differs.first - after.begin());
}

// After a drop the positions are noted, the measure is laid out once more, and both tracks must
// stay where they were. Both are checked because notes on one staff can shift those on the other.
TEST_F(NoteEntry, EachNoteEnteredWithTheMouseIsSpacedAtOnceAndUndoneExactly)
{
    OpenScore(2, 1);
    const fixture::Bytes before = fixture::SaveToBytes(*doc);
    // A note dropped late in the empty measure, then one dropped early on the other staff.
    const std::vector<std::pair<int, int>> drops = { { 0, 700 }, { 1, 150 } };
    for (const auto& [track, pos] : drops) {
        Keep(Drag(track, 0, pos, 0, {}));
        std::vector<std::vector<uint16_t>> placed(2);
        for (int t = 0; t < 2; ++t) {
            for (CBarItem* rec : OfType(t, 0, kNoteItem)) {
                placed[static_cast<size_t>(t)].push_back(rec->GetPos());
            }
        }
        // Guards the comparison below, which would hold trivially for two empty lists.
        ASSERT_FALSE(placed[static_cast<size_t>(track)].empty()) << pos;
        // Laying the measure out again moves nothing: the entry did it already.
        ASSERT_TRUE(Score().GetBar(0)->RebuildBeatChart(0, 1));
        for (int t = 0; t < 2; ++t) {
            std::vector<uint16_t> now;
            for (CBarItem* rec : OfType(t, 0, kNoteItem)) {
                now.push_back(rec->GetPos());
            }
            EXPECT_EQ(now, placed[static_cast<size_t>(t)]) << "after the drop at " << pos << ", track " << t;
        }
    }
    // Undo goes backwards, so the drop on track 1 goes first and then the one on track 0.
    doc->UndoTask();
    doc->UndoTask();
    EXPECT_TRUE(fixture::SaveToBytes(*doc) == before) << "two undos give back the empty measure";
}

// The press lands on the drum with key 38 at step 0. Steps 1 and 2 are within the slack, 3 breaks
// out of it and 4 is the last, so both key and head have to change during the drag.
TEST_F(NoteEntry, PercussionHeadsFollowTheDrumOfTheirPitch)
{
    OpenScore(1, 1, {}, true);
    auto tool = Drag(0, 0, 300, 0, { 1, 2, 3, 4 });
    CNote* note = OnlyNote(0, 0);
    ASSERT_NE(note, nullptr);
    CTrack* drums = Score().GetTrack(0);
    EXPECT_EQ(note->GetHeadShape(0), drums->GetHeadForPitch(note->GetHeadKey(0), -1));
    EXPECT_NE(note->GetHeadKey(0), 38) << "the drag moved it off the press's drum";
}

TEST_F(NoteEntry, TheNoteToolEntersRestsAtThePointersLine)
{
    OpenScore(1, 1);
    CurrentTool().entryMode = kEntryRest;
    CurrentTool().noteValue = 3 + CNoteTools::kRestOffset;
    auto tool = Drag(0, 0, 300, 0, { 2, 4 });
    auto rests = OfType(0, 0, kRestItem);
    ASSERT_EQ(rests.size(), 1u);
    EXPECT_EQ(rests[0]->GetPartLine(0), 4);
    EXPECT_EQ(static_cast<CRest*>(rests[0])->GetValueCode(), 3);
    EXPECT_TRUE(tool->played.empty()) << "a rest does not sound";
}

TEST_F(NoteEntry, TheMarkToolAddsTheMarkAndUndoRemovesIt)
{
    OpenScore(1, 1, { fixture::Note({ .time = 0, .pos = 300, .heads = { { .line = 0, .key = 71 } } }) });
    const fixture::Bytes before = fixture::SaveToBytes(*doc);
    Mark(40, {});
    CNote* note = OnlyNote(0, 0);
    ASSERT_NE(note, nullptr);
    ASSERT_EQ(note->GetMarkCount(), 1);
    EXPECT_EQ(CNoteMark(note->GetMark(0)).GetCode(), 40);
    // The undo task must know of something to redraw. A missing task counts as 0 and fails the
    // check instead of crashing the test.
    EXPECT_GT(doc->GetUndoTask() != nullptr ? doc->GetUndoTask()->GetRedrawCount() : 0, 0);
    doc->UndoTask();
    EXPECT_EQ(fixture::SaveToBytes(*doc), before);
}

// On a note that already has a trill, the section code changes that mark: it sets the continuing
// flag and gives it an end, at position 300 + 128 = 428.
TEST_F(NoteEntry, TheTrillSectionExtendsAnExistingTrill)
{
    OpenScore(1, 1,
              { fixture::Note({ .time = 0,
                                .pos = 300,
                                .heads = { { .line = 0, .key = 71 } },
                                .marks = { { .code = CNoteMark::kMajorTrill, .size = 16 } } }) });
    Mark(CNoteMark::kTrillSection, {});
    CNote* note = OnlyNote(0, 0);
    ASSERT_NE(note, nullptr);
    ASSERT_EQ(note->GetMarkCount(), 1) << "no second mark";
    CNoteMark trill(note->GetMark(0));
    EXPECT_NE(trill.GetFlags() & MarkRecord::kContinues, 0);
    EXPECT_EQ(trill.GetWord(MarkRecord::kTrillEndX), 240);
    EXPECT_EQ(trill.GetWord(MarkRecord::kTrillEndPos), 300 + 128);
}

TEST_F(NoteEntry, AMarkDraggedPastTheNoteFlipsToTheOtherSide)
{
    OpenScore(1, 1, { fixture::Note({ .time = 0, .pos = 300, .heads = { { .line = 0, .key = 71 } } }) });
    // The marks' default sides first: an accent on a stem-down note sits above, on its head side.
    Mark(15, { 1, -6 }, -4);
    CNote* note = OnlyNote(0, 0);
    ASSERT_NE(note, nullptr);
    ASSERT_EQ(note->GetMarkCount(), 1);
    CNoteMark accent(note->GetMark(0));
    EXPECT_NE(accent.GetFlags() & MarkRecord::kFlipped, 0) << "dragged well below the note";
    // The change of side is held by the flag alone, with no height offset added to it.
    EXPECT_EQ(accent.GetYOffset(), 0);
}

TEST_F(NoteEntry, TheGroupToolMakesTheItemOfItsToolNumber)
{
    struct Case {
        int16_t number;
        BYTE type;
        int kind;
    };
    // Tool numbers do not map to kinds in order: 13 and 15 both make a group item of kind 2.
    const Case cases[] = { { 8, kOttavaItem, 0 }, { 9, kOttavaItem, 1 }, { 10, kPedalItem, 0 }, { 11, kPedalItem, 1 },
                           { 12, kGroupItem, 0 }, { 14, kGroupItem, 1 }, { 15, kGroupItem, 2 }, { 13, kGroupItem, 2 } };
    // A fixed number makes the ottava's chain byte predictable: the low byte of 0x1234A7 is 0xA7.
    SetRandomSource([] { return 0x1234A7u; });
    for (const Case& c : cases) {
        OpenScore(1, 1);
        const fixture::Bytes before = fixture::SaveToBytes(*doc);
        PlaceCursor(0, 0, 300);
        // Set after PlaceCursor, which leaves them alone. The line turns up as start and end line
        // of pedals and groups, the offset in the ottava.
        doc->GetCursor().lineOnStaff = 3;
        doc->GetCursor().yOffset = -600;
        CurrentTool().tool = kToolGroups;
        CurrentTool().paletteCell = c.number;
        std::unique_ptr<CMouseTask> made = GetToolFactory().NewGroupTool(doc, 4331);
        ASSERT_NE(made, nullptr) << c.number;
        auto* tool = static_cast<CEditTool*>(made.get());
        // One move of three pixels to the right at the same step, so the result should depend on
        // the press alone.
        Run(*tool, 0, 0, 300, 0, { 0 });
        ASSERT_TRUE(tool->ItemPlaced()) << c.number;
        auto items = OfType(0, 0, c.type);
        ASSERT_EQ(items.size(), 1u) << c.number;
        const BYTE* r = items[0]->Rec();
        if (c.type == kOttavaItem) {
            const BYTE all = OttavaRecord::kStarts | OttavaRecord::kEnds | OttavaRecord::kLine | OttavaRecord::kDashed |
                             OttavaRecord::kLongText | OttavaRecord::kRepeatText;
            // The kind sits in the flag byte above the option bits, so it is shifted into place
            // before the two are combined.
            EXPECT_EQ(LoadU8(r + OttavaRecord::kFlags), all | (c.kind << OttavaRecord::kKindShift)) << c.number;
            EXPECT_EQ(LoadU8(r + OttavaRecord::kChain), 0xA7) << c.number;
            EXPECT_EQ(LoadI16(r + OttavaRecord::kYOffset), -600) << c.number;
            // Kind 0 sounds an octave, 12 semitones, higher and kind 1 an octave lower. The end
            // time is the last tick of the measure, one short of its length.
            EXPECT_EQ(LoadI16(r + OttavaRecord::kTransposition), c.kind == 0 ? 12 : -12) << c.number;
            EXPECT_EQ(LoadI16(r + OttavaRecord::kEndPos), 1023) << c.number;
            EXPECT_EQ(LoadI16(r + OttavaRecord::kEndTime), Score().GetBar(0)->GetBarLength() - 1) << c.number;
        } else {
            EXPECT_EQ(LoadU8(r + BendRecord::kKind), c.kind) << c.number;
            EXPECT_EQ(LoadU8(r + BendRecord::kAmount), 24) << c.number;
            // Measured from the press at 300, giving 556; the small move does not count.
            EXPECT_EQ(LoadU16(r + SpannerRecord::kEndPos), 300 + 256) << c.number << ": from the press";
            EXPECT_EQ(LoadI16(r + SpannerRecord::kStartLine), 3) << c.number;
            EXPECT_EQ(LoadI16(r + SpannerRecord::kEndLine), 3) << c.number;
            EXPECT_EQ(LoadI16(r + BendRecord::kPointCount), c.type == kPedalItem && c.kind == 1 ? 1 : 0) << c.number;
        }
        // Same hand-over as in Mark: the first owner lets go before the undo task takes the tool.
        made.release();
        doc->AddUndoTask(std::unique_ptr<CScoreTask>(tool));
        doc->UndoTask();
        EXPECT_EQ(fixture::SaveToBytes(*doc), before) << c.number;
    }
    // TearDown does not cover the random source, so the test that replaced it also clears its
    // replacement.
    SetRandomSource({});
}

TEST_F(NoteEntry, APageOfEnteredNotesRenders)
{
    OpenScore(2, 2, { fixture::Note({ .type = kRestItem, .time = 0, .pos = 0, .value = 0 }) });
    GetPreferences().SetAutoBeam(true);
    CurrentTool().noteValue = 4;
    int step = -2;
    // Eight eighths of 240 ticks make 1920, on steps -2 to 5. The count of 8 checked below shows
    // that each position became a time of its own and none joined into a chord.
    for (int pos : { 0, 130, 260, 390, 520, 650, 780, 910 }) {
        ASSERT_TRUE(Quick(0, 0, pos, step));
        step += 1;
    }
    CurrentTool().noteValue = 3;
    // Pressed at step 0 and drawn up to step 6; the quick entry at the same position then adds a
    // second head at step 2.
    Keep(Drag(1, 1, 200, 0, { 2, 4, 6 }));
    ASSERT_TRUE(Quick(1, 1, 200, 2)) << "a chord";
    EXPECT_EQ(OfType(0, 0, kNoteItem).size(), 8u);
    const std::filesystem::path dir = std::filesystem::current_path() / "render";
    std::filesystem::create_directories(dir);
    const auto file = dir / "entered-notes.png";
    // A picture left by an earlier run would make the last check pass, so it is removed first.
    std::filesystem::remove(file);
    // Drawing works from a shared current context, which is pointed at this score before the
    // layout and the image.
    Current() = CurrentContext {};
    Current().doc = doc;
    Current().score = &Score();
    LayOutForZoom(*doc, 100);
    EXPECT_TRUE(SavePageImage(*doc, 0, file.string().c_str()));
    EXPECT_TRUE(std::filesystem::exists(file));
    // Cleared again so that the shared context does not keep pointers to a document that is closed
    // after the test.
    Current() = CurrentContext {};
}

} // namespace
