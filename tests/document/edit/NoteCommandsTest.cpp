// The Notes commands that change the selected notes in place: spelling, stem direction and the staff a head or
// rest is drawn on. Each checks the records it should change and that Undo and Redo give the file back.
#include "document/CScoreWindowDoc.h"
#include "tests/platform/WinTestSupport.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "edit/CAddTieTask.h"
#include "edit/CDurationTask.h"
#include "edit/CEnharmonicTask.h"
#include "edit/CFlipTask.h"
#include "edit/CGraceTask.h"
#include "edit/CNewStaffTask.h"
#include "edit/CNudgeTask.h"
#include "foundation/ResString.h"
#include "items/BeamRecord.h"
#include "items/CBeam.h"
#include "items/CRawNote.h"
#include "items/NoteRecord.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/core/LittleEndian.h"
#include "platform/win/ScriptedInput.h"
#include "score/CBar.h"
#include "score/CPreferences.h"
#include "score/CScore.h"
#include "score/CSelect.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "tests/support/ItemBuilders.h"
#include "tests/support/MessageLog.h"
#include "tests/support/ScoreBuilders.h"

namespace {

using fixture::Bytes;

// Commands on the Notes menu and its palettes are run here against small scores, by default three
// tracks of two empty measures. A test adds notes through small builders, selects them and mostly
// uses RunAndCheckUndo, which compares saved files around the command, its Undo and its Redo and
// answers whether the file changed. Message boxes go to a list that the helper expects to stay
// empty. Tests then fetch the notes again by track, measure and index, because a command may
// replace records. Those that depend on preferences set the defaults first.
class NoteCommands : public wintest::WinTest {
protected:
    void SetUp() override
    {
        wintest::WinTest::SetUp();
        RegisterStringTable();
        // Installed before any command runs, so a message box is recorded in m_messages and does
        // not wait for an answer.
        SetMessageBoxResponder(RecordMessages(m_messages));
        Reset();
    }
    void TearDown() override
    {
        // The recorder was given this fixture's message list, so it is removed before the fixture
        // goes away.
        SetMessageBoxResponder({});
        m_doc.reset();
        wintest::WinTest::TearDown();
    }

public:
    // Tracks of 2 empty measures.
    void Reset(int tracks = 3)
    {
        // Replaces the earlier document with its undo history, so tests with a table of cases call
        // Reset in each pass. Item pointers from the old score must not be used afterwards.
        m_doc = std::make_unique<CScoreWindowDoc>();
        ASSERT_TRUE(Score().BuildStructure(2, tracks));
        m_doc->LayoutAllPages(FALSE);
    }
    CScore& Score() { return *m_doc->GetScore(); }
    CTrkBar* TrkBar(int t, int b) { return Score().GetTrackBar(t, b); }
    void Add(int t, int b, const fixture::NoteSpec& spec)
    {
        fixture::AddTrackItems(Score(), t, b, { fixture::Note(spec) });
    }
    // Raw notes, which are played but not yet notated, are included. The order is that of the
    // measure's records, and the indexes used by NoteAt count rests as well.
    std::vector<CBarItem*> NotesAndRests(int t, int b)
    {
        std::vector<CBarItem*> found;
        for (CBarItem* rec : fixture::Records(*TrkBar(t, b))) {
            if (rec->IsNoteRestOrRaw()) {
                found.push_back(rec);
            }
        }
        return found;
    }
    // An index past the end throws instead of reading beyond the list. The cast is unchecked, so
    // the caller has to know that the item there is not a rest.
    CRawNote* NoteAt(int t, int b, size_t i) { return static_cast<CRawNote*>(NotesAndRests(t, b).at(i)); }
    void SelectAll(int t, int b, int16_t part = CSelect::kWholeItem)
    {
        for (CBarItem* rec : NotesAndRests(t, b)) {
            m_doc->GetSelection()->SelectItem(rec, part, TrkBar(t, b));
        }
    }
    Bytes Saved() { return fixture::SaveToBytes(*m_doc); }
    // Runs a command; answers whether it changed the file, after checking Undo and Redo.
    bool RunAndCheckUndo(UINT command)
    {
        const Bytes before = Saved();
        // The command must report success even when it finds nothing to change; the changed bytes,
        // not this result, tell whether it did anything.
        EXPECT_TRUE(m_doc->DoCommand(command));
        const Bytes after = Saved();
        // An empty history means that the command made no step, so there is nothing to undo. A
        // command that may do nothing must therefore run on a document without earlier steps, or
        // the Undo here would take back one of those.
        if (m_doc->GetHistory().GetCount() > 0) {
            m_doc->UndoTask();
            EXPECT_EQ(Saved(), before);
            m_doc->RedoTask();
            EXPECT_EQ(Saved(), after);
        }
        EXPECT_TRUE(m_messages.empty());
        return after != before;
    }

    std::unique_ptr<CVesDoc> m_doc;
    std::vector<std::string> m_messages;
};

// The position follows from the time, so time 480 stands at 100 + 480 / 4 = 220. Tests that need
// another value or more room change the fields before adding the note.
fixture::NoteSpec Quarter(int16_t time, std::vector<fixture::HeadSpec> heads, bool stemUp = false)
{
    fixture::NoteSpec n { .time = time, .pos = static_cast<uint16_t>(100 + time / 4), .value = 3, .stemUp = stemUp };
    n.heads = std::move(heads);
    return n;
}

fixture::HeadSpec Head(int8_t line, BYTE key, int accidental = 0)
{
    return fixture::HeadSpec { .line = line, .key = key, .accidental = accidental };
}

TEST_F(NoteCommands, SpellingCommandsRespellOnlyTheHeadsTheyAskFor)
{
    // In the treble clef and C, line -6 is middle C: C sharp sits on it, D flat one step up; E flat on line -4,
    // D sharp on -5.
    struct Case {
        const char* name;
        UINT command;
        int accidental0;
        int line0;
        int accidental1;
        int line1;
    };
    // Accidental 1 is a sharp and 2 a flat; the columns ending in 0 belong to pitch 61 and those
    // ending in 1 to pitch 63. Changing both puts D flat and D sharp on the same line, -5, while
    // each one-way command leaves the other head as it was.
    const std::vector<Case> cases = {
        { "enharmonic both", CEnharmonicTask::kEnharmonicCommand, 2, -5, 1, -5 },
        { "sharps to flats", CEnharmonicTask::kSharpsToFlatsCommand, 2, -5, 2, -4 },
        { "flats to sharps", CEnharmonicTask::kFlatsToSharpsCommand, 1, -6, 1, -5 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        Add(0, 0, Quarter(0, { Head(-6, 61, 1), Head(-4, 63, 2) }));
        SelectAll(0, 0);
        EXPECT_TRUE(RunAndCheckUndo(c.command));
        CRawNote* note = NoteAt(0, 0, 0);
        ASSERT_EQ(note->GetHeadCount(), 2);
        // The heads may be put in line order again: find them by pitch.
        for (int h = 0; h < 2; ++h) {
            const bool first = note->GetHeadKey(h) == 61;
            EXPECT_EQ(note->GetHeadAccidental(h), first ? c.accidental0 : c.accidental1) << h;
            EXPECT_EQ(note->GetHeadLine(h), first ? c.line0 : c.line1) << h;
        }
    }
}

TEST_F(NoteCommands, StemCommandsTurnOnlyWhatNeedsTurning)
{
    struct Case {
        const char* name;
        UINT command;
        bool up;
        bool changes;
        bool wantUp;
    };
    // The first row is the one that must leave the file unchanged, since the stem already points
    // up. The plain flip has no such case and turns the stem from either side.
    const std::vector<Case> cases = {
        { "stem up on an up stem", CFlipTask::kStemUpCommand, true, false, true },
        { "stem up on a down stem", CFlipTask::kStemUpCommand, false, true, true },
        { "stem down on an up stem", CFlipTask::kStemDownCommand, true, true, false },
        { "flip up", CFlipTask::kFlipCommand, true, true, false },
        { "flip down", CFlipTask::kFlipCommand, false, true, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        Add(0, 0, Quarter(0, { Head(0, 71) }, c.up));
        SelectAll(0, 0);
        EXPECT_EQ(RunAndCheckUndo(c.command), c.changes);
        EXPECT_EQ(NoteAt(0, 0, 0)->IsStemUp(), c.wantUp);
    }
}

TEST_F(NoteCommands, TurningBeamedStemsTheWayTheyPointLeavesTheBeamAlone)
{
    // Beaming depends on the preferences, which are shared by the program, so an earlier test's
    // settings must not decide the outcome.
    GetPreferences().SetDefaults();
    for (int16_t time : { 0, 240 }) {
        fixture::NoteSpec eighth = Quarter(time, { Head(0, 71) }, true);
        eighth.value = 4;
        Add(0, 0, eighth);
    }
    // The measure's context is set just before its voice is beamed, and the other tests here that
    // beam a voice keep the same order.
    TrkBar(0, 0)->SetContext();
    ASSERT_TRUE(TrkBar(0, 0)->AutoBeamVoice(0));
    ASSERT_TRUE(NoteAt(0, 0, 0)->IsBeamed());
    // The direction is read after beaming and not taken from the notes as built, so the command
    // chosen below asks for the way the beamed stems really point.
    const bool up = NoteAt(0, 0, 0)->IsStemUp();
    SelectAll(0, 0);
    EXPECT_FALSE(RunAndCheckUndo(up ? CFlipTask::kStemUpCommand : CFlipTask::kStemDownCommand));
}

// Collects all records of a kind in one measure, so a test can count them or check that none is
// left.
std::vector<CBarItem*> OfType(CTrkBar* trkBar, BYTE type)
{
    std::vector<CBarItem*> found;
    for (CBarItem* rec : fixture::Records(*trkBar)) {
        if (rec->GetType() == type) {
            found.push_back(rec);
        }
    }
    return found;
}

TEST_F(NoteCommands, FlippingABeamedNoteLaysItsBeamOutAgain)
{
    GetPreferences().SetDefaults();
    for (int16_t time : { 0, 240 }) {
        fixture::NoteSpec eighth = Quarter(time, { Head(0, 71) }, true);
        eighth.value = 4;
        Add(0, 0, eighth);
    }
    TrkBar(0, 0)->SetContext();
    ASSERT_TRUE(TrkBar(0, 0)->AutoBeamVoice(0));
    auto* beam = static_cast<CBeam*>(OfType(TrkBar(0, 0), kBeamItem).at(0));
    // The flag is set by hand as a marker: laying the beam out again clears it, and finding it
    // clear afterwards shows that this happened.
    beam->SetBeamFlags(static_cast<BYTE>(beam->GetBeamFlags() | BeamRecord::kOneStaff));
    m_doc->GetSelection()->SelectItem(NoteAt(0, 0, 0), CSelect::kWholeItem, TrkBar(0, 0));
    EXPECT_TRUE(RunAndCheckUndo(CFlipTask::kFlipCommand));
    // Looked up again, since the command has been undone and redone in between and the earlier
    // pointer may no longer hold.
    beam = static_cast<CBeam*>(OfType(TrkBar(0, 0), kBeamItem).at(0));
    EXPECT_EQ(beam->GetBeamFlags() & BeamRecord::kOneStaff, 0);
    EXPECT_FALSE(NoteAt(0, 0, 0)->IsStemUp());
}

// A rest keeps its staff offset as a signed number in the top three bits of its link byte. After
// the shift, 2 reads as 2, but a 4 would read as -4.
int RestOffset(CBarItem* rest)
{
    return SignExtend3(LoadU8(rest->Rec() + NoteRecord::kRestLink) >> HeadRecord::kStaffOffsetShift);
}

TEST_F(NoteCommands, DisplayOnAnotherStaffStaysWithinTwoStavesAndTheScore)
{
    // A head on the last track cannot go further down.
    Add(2, 0, Quarter(0, { Head(0, 71) }));
    SelectAll(2, 0);
    // The answer is not checked here, because the point is where the head ends up and not whether
    // the file changed.
    RunAndCheckUndo(CNewStaffTask::kNextCommand);
    EXPECT_EQ(NoteAt(2, 0, 0)->GetHeadStaffOffset(0), 0);

    // A rest on the first of six tracks pushed down five times stops two staves down; a 3-bit offset let
    // grow without bound would wrap round to -4.
    Reset(6);
    fixture::NoteSpec rest { .type = kRestItem, .time = 0, .pos = 100, .value = 3 };
    Add(0, 0, rest);
    const std::vector<int> expected = { 1, 2, 2, 2, 2 };
    for (int expect : expected) {
        // The rest is selected again before each of the five commands, so the stop at two staves
        // comes from the limit and not from an empty selection.
        SelectAll(0, 0);
        m_doc->DoCommand(CNewStaffTask::kNextCommand);
        EXPECT_EQ(RestOffset(NotesAndRests(0, 0).at(0)), expect);
    }
    SelectAll(0, 0);
    EXPECT_TRUE(RunAndCheckUndo(CNewStaffTask::kPrevCommand));
    EXPECT_EQ(RestOffset(NotesAndRests(0, 0).at(0)), 1);

    // Only the selected head of a chord moves.
    Reset();
    Add(0, 0, Quarter(0, { Head(0, 71), Head(4, 77) }));
    // Part 1 is the second head, pitch 77. The checks go by pitch, so they hold whatever order the
    // heads are in afterwards.
    m_doc->GetSelection()->SelectItem(NoteAt(0, 0, 0), 1, TrkBar(0, 0));
    EXPECT_TRUE(RunAndCheckUndo(CNewStaffTask::kNextCommand));
    CRawNote* note = NoteAt(0, 0, 0);
    for (int h = 0; h < 2; ++h) {
        EXPECT_EQ(note->GetHeadStaffOffset(h), note->GetHeadKey(h) == 77 ? 1 : 0) << h;
    }
}

TEST_F(NoteCommands, TheValuePaletteSetsValuesAndNotatesRawNotes)
{
    GetPreferences().SetDefaults();
    // The raw note plays 111 ticks, a length that fits no written value, so the 768 expected later
    // cannot be left over from it.
    fixture::NoteSpec raw = Quarter(480, { Head(0, 71) });
    raw.type = kRawNoteItem;
    raw.heads[0].playLength = 111;
    fixture::NoteSpec dotted = Quarter(0, { Head(2, 74), Head(4, 77) });
    dotted.dots = 1;
    dotted.rightSide = true;
    Add(0, 0, dotted);
    Add(0, 0, raw);
    fixture::NoteSpec rest { .type = kRestItem, .time = 960, .pos = 400, .value = 3, .dots = 2 };
    Add(0, 0, rest);
    SelectAll(0, 0);
    // The same command has to drop one dot from the chord and two from the rest, clear the chord's
    // right-side flag and turn the raw note into a note. The play length is four fifths of the
    // written one: 960 * 4 / 5 = 768.
    EXPECT_TRUE(RunAndCheckUndo(1002)); // half notes: 960 ticks, played 768
    const auto items = NotesAndRests(0, 0);
    ASSERT_EQ(items.size(), 3u);
    for (CBarItem* item : items) {
        auto* head = static_cast<CRawHead*>(item);
        EXPECT_EQ(head->GetValueCode(), 2);
        EXPECT_EQ(head->GetDots(), 0);
        // A rest has no heads, so the checks on head data stop here for it.
        if (item->IsRest()) {
            continue;
        }
        EXPECT_EQ(item->GetType(), kNoteItem) << "a raw note becomes a note";
        auto* note = static_cast<CRawNote*>(item);
        EXPECT_EQ(LoadU8(note->Rec() + NoteRecord::kShape) & NoteRecord::kRightSide, 0);
        for (int h = 0; h < note->GetHeadCount(); ++h) {
            EXPECT_EQ(LoadI32(note->GetHead(h) + HeadRecord::kPlayLength), 768);
        }
    }
    // The voice is re-timed from the new values.
    EXPECT_EQ(items[1]->GetTime(), 960);
    // Each item now lasts 960 ticks, so the three begin at 0, 960 and 1920 instead of 0, 480 and
    // 960.
    EXPECT_EQ(items[2]->GetTime(), 1920);
}

TEST_F(NoteCommands, TheValueCommandsSaveEveryTrackOfTheMeasureTheyRebuild)
{
    // Track 1 holds a note still flagged beamed with no beam left, as an earlier edit may leave it: the value
    // commands on track 0 let every track of the measure rebuild, which clears that flag, so Undo must give the
    // track back too.
    for (UINT command : { 1003u, 1004u, 1005u, CDurationTask::kToRestCommand, CDurationTask::kToTupletCommand }) {
        SCOPED_TRACE(command);
        Reset();
        Add(0, 0, Quarter(0, { Head(0, 71) }));
        Add(0, 0, Quarter(480, { Head(2, 74) }));
        fixture::NoteSpec stale = Quarter(0, { Head(1, 72) });
        stale.value = 4;
        // Sets the flag in the note without adding any beam record, which is the leftover state
        // that a rebuild cleans up.
        stale.beamed = true;
        Add(1, 0, stale);
        // Nothing on track 1 is selected, so a change there can come only from the rebuild of the
        // measure.
        SelectAll(0, 0);
        const Bytes before = Saved();
        ASSERT_TRUE(m_doc->DoCommand(command));
        // A new document has no history, so the count of 1 shows that both tracks' changes are in
        // a single step.
        ASSERT_EQ(m_doc->GetHistory().GetCount(), 1);
        const Bytes after = Saved();
        m_doc->UndoTask();
        // The whole file is compared, which is how a track missing from the saved state would show
        // up.
        EXPECT_EQ(Saved(), before);
        m_doc->RedoTask();
        EXPECT_EQ(Saved(), after);
    }
}

TEST_F(NoteCommands, NotesToTupletGivesTheRatioAndClearsStartOffsets)
{
    fixture::NoteSpec a = Quarter(0, { Head(0, 71) });
    a.heads[0].startOffset = 30;
    Add(0, 0, a);
    fixture::NoteSpec rest { .type = kRestItem, .time = 480, .pos = 300, .value = 3 };
    Add(0, 0, rest);
    SelectAll(0, 0);
    EXPECT_TRUE(RunAndCheckUndo(CDurationTask::kToTupletCommand));
    const auto items = NotesAndRests(0, 0);
    for (CBarItem* item : items) {
        auto* head = static_cast<CRawHead*>(item);
        // Count and normal are packed into one number for the check, 3 in the high byte and 2 in
        // the low one: three in the time of two. The written value stays a quarter.
        EXPECT_EQ((head->GetTupletCount() << 8) | head->GetTupletNormal(), 0x0302);
        EXPECT_EQ(head->GetValueCode(), 3);
    }
    EXPECT_EQ(LoadI16(NoteAt(0, 0, 0)->GetHead(0) + HeadRecord::kStartOffset), 0);
    // A quarter in a 3:2 tuplet lasts 480 * 2 / 3 = 320 ticks, so the rest moves up from 480.
    EXPECT_EQ(items[1]->GetTime(), 320);
}

TEST_F(NoteCommands, NotesToRestDropsTiesKeepsTheFirstLineAndRebuildsTheBeam)
{
    GetPreferences().SetDefaults();
    // A tied chord of eighths, beamed with the eighth after it, then the tied-to chord.
    fixture::NoteSpec chord = Quarter(0, { Head(-2, 64), Head(2, 72) });
    chord.value = 4;
    fixture::NoteSpec next = Quarter(240, { Head(-2, 64), Head(2, 72) });
    next.value = 4;
    // Positions 300 and 500 replace the 160 and 220 that Quarter gives, so that the chords stand
    // further apart.
    next.pos = 300;
    fixture::NoteSpec third = Quarter(480, { Head(0, 67) });
    third.value = 4;
    third.pos = 500;
    Add(0, 0, chord);
    Add(0, 0, next);
    Add(0, 0, third);
    m_doc->GetSelection()->SelectItem(NoteAt(0, 0, 0), CSelect::kWholeItem, TrkBar(0, 0));
    m_doc->GetSelection()->SelectItem(NoteAt(0, 0, 1), CSelect::kWholeItem, TrkBar(0, 0));
    ASSERT_TRUE(m_doc->DoCommand(CAddTieTask::kTieCommand));
    // The two chords share both pitches, so the command makes one tie for each pair of heads.
    ASSERT_EQ(OfType(TrkBar(0, 0), kTieItem).size(), 2u);
    TrkBar(0, 0)->SetContext();
    ASSERT_TRUE(TrkBar(0, 0)->AutoBeamVoice(0));
    ASSERT_FALSE(OfType(TrkBar(0, 0), kBeamItem).empty());
    ASSERT_TRUE(NoteAt(0, 0, 1)->IsBeamed());

    m_doc->GetSelection()->SelectItem(NoteAt(0, 0, 1), CSelect::kWholeItem, TrkBar(0, 0));
    // Read before the command, because the note and its heads no longer exist once it has become a
    // rest.
    const int firstLine = NoteAt(0, 0, 1)->GetHeadLine(0);
    // The tie command has already left a step in the history, so the new step is counted from here
    // and Undo and Redo are checked by hand.
    const int earlier = m_doc->GetHistory().GetCount();
    const Bytes before = Saved();
    ASSERT_TRUE(m_doc->DoCommand(CDurationTask::kToRestCommand));
    ASSERT_EQ(m_doc->GetHistory().GetCount(), earlier + 1);
    const Bytes after = Saved();
    m_doc->UndoTask();
    EXPECT_EQ(Saved(), before);
    m_doc->RedoTask();
    EXPECT_EQ(Saved(), after);

    const auto items = NotesAndRests(0, 0);
    ASSERT_EQ(items.size(), 3u);
    CBarItem* rest = items[1];
    ASSERT_EQ(rest->GetType(), kRestItem);
    // The rest has the size of a newly made one, so no head data of the chord remains behind it.
    EXPECT_EQ(rest->GetSize(), NoteRecord::kNewRestStoredSize + ItemRecord::kObjectWord);
    EXPECT_EQ(LoadI8(rest->Rec() + NoteRecord::kRestLine), firstLine);
    EXPECT_EQ(static_cast<CRawHead*>(rest)->GetValueCode(), 4);
    EXPECT_EQ(LoadU8(rest->Rec() + NoteRecord::kRestLink), 0);
    EXPECT_TRUE(OfType(TrkBar(0, 0), kTieItem).empty());
    // The first chord no longer starts a tie.
    CRawNote* first = NoteAt(0, 0, 0);
    // With the tie records gone, the start bits in the remaining chord must go too, or it would
    // claim a tie that does not exist.
    for (int h = 0; h < first->GetHeadCount(); ++h) {
        EXPECT_EQ(LoadU8(first->GetHead(h) + HeadRecord::kTies) & HeadRecord::kTieStarts, 0) << h;
    }
}

// One way of making a grace note from the chord at 480, with the times and start offsets expected
// for it and for the two notes after it.
struct GraceCase {
    const char* name;
    UINT command;
    bool takesTime;
    bool oneHead; // only the upper head of the first chord is selected
    // The grace note: its time and its head's start offset; then the later notes' times and start offsets.
    int graceOffset;
    int secondTime, secondOffset;
    int thirdTime, thirdOffset;
};

TEST_F(NoteCommands, GraceNotesSoundBeforeTheBeatOrTakeTheirTime)
{
    const std::vector<GraceCase> cases = {
        // Half the quarter's 480 ticks goes before the beat; the notes after move up and sound earlier.
        { "palette, timing off", CGraceTask::kPaletteCommand, false, false, -240, 480, 0, 960, 0 },
        { "notate as, timing off", CGraceTask::kNotateAsCommand, false, false, -240, 480, 0, 960, 0 },
        // The notes after move up in the written rhythm and keep sounding where they did.
        { "palette, timing on", CGraceTask::kPaletteCommand, true, false, 0, 480, 480, 960, 480 },
        // Part of a chord: the rest of it stays, and so does every time.
        { "one head of a chord", CGraceTask::kPaletteCommand, true, true, 0, 960, 0, 1440, 0 },
    };
    for (const GraceCase& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        GetPreferences().SetDefaults();
        // Set after the defaults, which would otherwise overwrite it. It decides whether the grace
        // note keeps time of its own.
        GetPreferences().SetFlag(PrefField::kGraceTakesTime, c.takesTime);
        Add(0, 0, Quarter(0, { Head(-1, 69) }));
        fixture::NoteSpec chord = Quarter(480, { Head(0, 71), Head(4, 77) });
        // A play length of 240 is that of an eighth, which is why the grace note is later expected
        // with value code 4 although the chord was written as a quarter.
        chord.heads[0].playLength = 240;
        chord.heads[1].playLength = 240;
        Add(0, 0, chord);
        Add(0, 0, Quarter(960, { Head(2, 74) }));
        Add(0, 0, Quarter(1440, { Head(1, 72) }));
        m_doc->GetSelection()->SelectItem(NoteAt(0, 0, 1), c.oneHead ? 1 : CSelect::kWholeItem, TrkBar(0, 0));
        EXPECT_TRUE(RunAndCheckUndo(c.command));
        // The preferences go back as soon as the command is done, ahead of the checks that can end
        // the test early.
        GetPreferences().SetDefaults();

        const auto items = NotesAndRests(0, 0);
        // Turning the whole chord into a grace note keeps the count at four. Taking one head out
        // leaves the rest of the chord as a note of its own, which makes five.
        ASSERT_EQ(items.size(), c.oneHead ? 5u : 4u);
        CRawNote* grace = nullptr;
        std::vector<CRawNote*> others;
        for (CBarItem* item : items) {
            auto* note = static_cast<CRawNote*>(item);
            if (note->IsGrace()) {
                grace = note;
            } else {
                others.push_back(note);
            }
        }
        ASSERT_NE(grace, nullptr);
        EXPECT_EQ(items.at(1), grace) << "the grace note comes before its note";
        // The moved heads, last first, unselected and small, written in the value of their play length.
        ASSERT_EQ(grace->GetHeadCount(), c.oneHead ? 1 : 2);
        EXPECT_EQ(grace->GetHeadKey(0), 77);
        EXPECT_EQ(grace->GetTime(), 480);
        EXPECT_EQ(grace->GetValueCode(), 4);
        EXPECT_EQ(grace->GetDots(), 0);
        EXPECT_EQ(grace->GetMarkCount(), 0);
        EXPECT_EQ(LoadU8(grace->Rec() + ItemRecord::kScale), 60);
        // The expected size has room for the header and the heads and nothing more, so no mark
        // data can have been carried over.
        EXPECT_EQ(grace->GetSize(),
                  ItemRecord::kObjectWord + NoteRecord::kHeads + NoteRecord::kHeadSize * grace->GetHeadCount());
        for (int h = 0; h < grace->GetHeadCount(); ++h) {
            EXPECT_FALSE(grace->IsHeadSelected(h)) << h;
            EXPECT_EQ(LoadU8(grace->GetHead(h) + HeadRecord::kScale), CGraceTask::kGraceHeadPercent) << h;
            EXPECT_EQ(LoadI16(grace->GetHead(h) + HeadRecord::kStartOffset), c.graceOffset) << h;
        }
        EXPECT_EQ(grace->GetFlags() & BarItemRecord::kSelected, 0);
        ASSERT_GE(others.size(), 3u);
        EXPECT_EQ(others[0]->GetHeadKey(0), 69);
        // The note at 0 is dropped from the list, so that its front is now the note that directly
        // follows the grace note.
        others.erase(others.begin());
        EXPECT_LT(grace->GetPos(), others.front()->GetPos()) << "drawn just left of its note";
        EXPECT_GT(grace->GetPos() + 100, others.front()->GetPos());
        EXPECT_GT(grace->GetPos(), NoteAt(0, 0, 0)->GetPos());
        if (c.oneHead) {
            ASSERT_EQ(others.size(), 3u);
            EXPECT_EQ(others[0]->GetHeadCount(), 1);
            EXPECT_EQ(others[0]->GetHeadKey(0), 71);
            EXPECT_EQ(others[0]->GetSize(), ItemRecord::kObjectWord + NoteRecord::kNewNoteStoredSize);
            // In the one-head case the rest of the chord has been checked and is taken out, so the
            // same two later notes remain in every case.
            others.erase(others.begin());
        }
        ASSERT_EQ(others.size(), 2u);
        // The time plus the start offset is when a note sounds. With timing on, the note from 960
        // is written at 480 with offset 480 and still sounds at 960; with timing off it has offset
        // 0 and sounds at 480.
        EXPECT_EQ(others[0]->GetTime(), c.secondTime);
        EXPECT_EQ(LoadI16(others[0]->GetHead(0) + HeadRecord::kStartOffset), c.secondOffset);
        EXPECT_EQ(others[1]->GetTime(), c.thirdTime);
        EXPECT_EQ(LoadI16(others[1]->GetHead(0) + HeadRecord::kStartOffset), c.thirdOffset);
    }
}

TEST_F(NoteCommands, AHeldNudgeKeyRepeatsOneStepFurtherEachTime)
{
    // Steps are signed: above 0 is right or up, below 0 is left or down. Three repetitions move 1,
    // 2 and 3 steps, which makes 6 in all.
    struct Case {
        const char* name;
        UINT command;
        int key; // held from the command until 250 ms later; 0 for none (a menu or palette)
        bool rest;
        int steps; // 1 + 2 + ... over the repetitions
    };
    const std::vector<Case> cases = {
        { "right held for three repetitions", CNudgeTask::kRightCommand, VK_RIGHT, false, 6 },
        { "left held for three repetitions", CNudgeTask::kLeftCommand, VK_LEFT, false, -6 },
        { "a rest up, held", CNudgeTask::kUpCommand, VK_UP, true, 6 },
        { "a rest down, no key", CNudgeTask::kDownCommand, 0, true, -1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        if (c.rest) {
            Add(0, 0, fixture::NoteSpec { .type = kRestItem, .time = 0, .pos = 500, .value = 3 });
        } else {
            Add(0, 0, Quarter(0, { Head(0, 71) }));
            // Moved away from the 100 that Quarter gives, so that there is room for six steps to
            // the left.
            NoteAt(0, 0, 0)->SetPos(500);
        }
        SelectAll(0, 0);
        CBarItem* item = NotesAndRests(0, 0).at(0);
        const int line = item->IsRest() ? LoadI8(item->Rec() + NoteRecord::kRestLine) : 0;
        int pos = item->GetPos();
        if (!c.rest) {
            // The expected place is found by taking the same number of single steps from 500
            // before the command runs, so it follows the measure's own spacing and needs no fixed
            // number.
            for (int i = 0; i < (c.steps < 0 ? -c.steps : c.steps); ++i) {
                pos = Score().GetBar(0)->StepPosToNextX(static_cast<int16_t>(pos), c.steps > 0 ? 1 : -1);
            }
        }
        // The input is scripted ahead of the command, which reads the key and the passing time
        // while it runs. The key is already down when the command starts, as it would be for a
        // held key.
        if (c.key != 0) {
            ScriptedInput().KeyDown(c.key);
            ScriptedInput().Run();
            // Repetitions start at 0, 100 and 200 ms; the key is let go before the third one ends.
            ScriptedInput().Wait(100).Wait(100).Wait(50).KeyUp(c.key).Wait(50);
        } else {
            // The one repetition still lasts its 100 ms.
            ScriptedInput().Wait(100);
        }
        EXPECT_TRUE(RunAndCheckUndo(c.command));
        // The whole script has to be used up. A command that stopped repeating too early would
        // leave waiting time or the key's release behind.
        EXPECT_TRUE(ScriptedInput().IsDone());
        item = NotesAndRests(0, 0).at(0);
        if (c.rest) {
            EXPECT_EQ(LoadI8(item->Rec() + NoteRecord::kRestLine), line + c.steps);
        } else {
            EXPECT_EQ(item->GetPos(), pos);
            // Moving a note sideways must not change its pitch.
            EXPECT_EQ(static_cast<CRawNote*>(item)->GetHeadKey(0), 71);
        }
    }
}

} // namespace
