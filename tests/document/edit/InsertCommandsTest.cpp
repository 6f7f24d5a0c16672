// The Notes commands that add items between or on the selected notes: slurs, groups, pedals, barres and ties;
// what each writes into the new record, and that Undo and Redo give the file bytes before and after.
#include "document/CScoreWindowDoc.h"
#include "tests/platform/WinTestSupport.h"

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "edit/CAddAcciTask.h"
#include "edit/CAddBeamTask.h"
#include "edit/CAddDotTask.h"
#include "edit/CAddMarkTask.h"
#include "edit/CAddOttavaTask.h"
#include "edit/CAddSlurTask.h"
#include "edit/CAddTieTask.h"
#include "edit/CAddTupletTask.h"
#include "foundation/CValueScope.h"
#include "foundation/CurrentTool.h"
#include "foundation/ModifierKeys.h"
#include "foundation/ResString.h"
#include "items/BeamRecord.h"
#include "items/CBarre.h"
#include "items/CRawNote.h"
#include "items/CSlur.h"
#include "items/CTie.h"
#include "items/NoteRecord.h"
#include "items/OttavaRecord.h"
#include "items/SpannerRecord.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/dlg/CDialog.h"
#include "score/CScore.h"
#include "score/CSelect.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "tests/support/ItemBuilders.h"
#include "tests/support/MessageLog.h"
#include "tests/support/ScoreBuilders.h"

namespace {

using fixture::Bytes;

// Drives the note commands through a complete document. A test builds notes from specs, selects
// items or single heads, sets modifier keys or the palette cell, runs a command by its identifier
// and reads the record it wrote. The fixture owns the document and replaces it in Reset, which
// ends the life of item pointers taken earlier. RunAndCheckUndo adds the common check that a
// command is one history step whose Undo and Redo reproduce the saved bytes. Message boxes are
// logged rather than shown, and a checked command must leave that log empty.
class InsertCommands : public wintest::WinTest {
protected:
    void SetUp() override
    {
        wintest::WinTest::SetUp();
        RegisterStringTable();
        SetMessageBoxResponder(RecordMessages(m_messages));
        Reset();
    }
    // The responders go first because they refer to the log and to locals of the test; the
    // document goes before the base class takes down what it set up.
    void TearDown() override
    {
        SetMessageBoxResponder({});
        SetDialogResponder({});
        GetModifierKeys() = ModifierKeys {};
        m_doc.reset();
        wintest::WinTest::TearDown();
    }

public:
    // A new document: 2 tracks of 4 empty measures on one system.
    void Reset()
    {
        // The modifier keys are shared by the whole program, so one case's Ctrl or Alt would
        // otherwise reach the next.
        GetModifierKeys() = ModifierKeys {};
        m_doc = std::make_unique<CScoreWindowDoc>();
        m_doc->GetEngraving().Set(EngravingRecord::kBarsPerSystem, 4);
        ASSERT_TRUE(Score().BuildStructure(4, 2));
        m_doc->LayoutAllPages(FALSE);
    }
    CScore& Score() { return *m_doc->GetScore(); }
    CTrkBar* TrkBar(int t, int b) { return Score().GetTrackBar(t, b); }
    void Add(int t, int b, const fixture::NoteSpec& spec)
    {
        fixture::AddTrackItems(Score(), t, b, { fixture::Note(spec) });
    }
    // The pointers belong to the measure. Commands, Undo and Redo can replace items, so tests call
    // this again afterwards instead of keeping a result.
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
    // Returns null when the measure has no such item, which lets a test check absence as well as
    // presence.
    CBarItem* First(int t, int b, BYTE type)
    {
        auto found = OfType(t, b, type);
        return found.empty() ? nullptr : found.front();
    }
    // Selects every note and rest of a track measure (all their heads).
    void SelectAll(int t, int b)
    {
        for (CBarItem* rec : fixture::Records(*TrkBar(t, b))) {
            if (rec->IsNoteOrRest()) {
                m_doc->GetSelection()->SelectItem(rec, CSelect::kWholeItem, TrkBar(t, b));
            }
        }
    }
    Bytes Saved() { return fixture::SaveToBytes(*m_doc); }
    // Runs a command and checks that Undo and Redo give the bytes before and after it.
    void RunAndCheckUndo(UINT command) { RunAndCheckUndoAfter(0, command); }
    // The same with `earlier` steps already on the history.
    void RunAndCheckUndoAfter(int earlier, UINT command)
    {
        const Bytes before = Saved();
        ASSERT_TRUE(m_doc->DoCommand(command));
        // The exact count shows that the command made one step, neither none nor several.
        ASSERT_EQ(m_doc->GetHistory().GetCount(), earlier + 1);
        const Bytes after = Saved();
        // Without a real change the Undo and Redo comparisons below would pass for a command that
        // did nothing, so commands expected to change nothing can't use this helper.
        EXPECT_NE(after, before);
        m_doc->UndoTask();
        EXPECT_EQ(Saved(), before);
        m_doc->RedoTask();
        EXPECT_EQ(Saved(), after);
        // Reset does not clear the log, so this covers all messages since the test began.
        EXPECT_TRUE(m_messages.empty());
    }

    std::unique_ptr<CVesDoc> m_doc;
    std::vector<std::string> m_messages;
};

// A note with one head. Value code 3 is a quarter of 480 ticks, which is why a second note usually
// follows at 480.
fixture::NoteSpec NoteAt(int16_t time, uint16_t pos, int8_t line, bool stemUp = false)
{
    fixture::NoteSpec n { .time = time, .pos = pos, .value = 3, .stemUp = stemUp };
    n.heads = { fixture::HeadSpec { .line = line } };
    return n;
}

// The end measure is stored as a distance from the slur's own: the single note in measure 1 gives
// 0, and notes in measures 0 and 2 give 2.
TEST_F(InsertCommands, SlurFieldsFollowTheCollectedNotes)
{
    struct Case {
        const char* name;
        std::function<void(InsertCommands&)> build;
        ModifierKeys keys;
        int16_t endBar;
        int endPos; // -1: start + 256
        bool above;
    };
    // With no key held, stems that all point up put the slur below, while mixed stems or a stem
    // down put it above. Ctrl forces it below and Alt above, whatever the stems say.
    const std::vector<Case> cases = {
        { "one note", [](InsertCommands& f) { f.Add(0, 1, NoteAt(0, 100, 0)); }, {}, 0, -1, true },
        { "two measures later",
          [](InsertCommands& f) {
              f.Add(0, 0, NoteAt(0, 100, 0, true));
              f.Add(0, 2, NoteAt(480, 500, 2, true));
          },
          {},
          2,
          500,
          false },
        { "mixed stems",
          [](InsertCommands& f) {
              f.Add(0, 1, NoteAt(0, 100, 0, true));
              f.Add(0, 1, NoteAt(480, 400, 1, false));
          },
          {},
          0,
          400,
          true },
        { "mixed stems with Ctrl",
          [](InsertCommands& f) {
              f.Add(0, 1, NoteAt(0, 100, 0, true));
              f.Add(0, 1, NoteAt(480, 400, 1, false));
          },
          { .ctrl = true },
          0,
          400,
          false },
        { "stems up with Alt",
          [](InsertCommands& f) {
              f.Add(0, 1, NoteAt(0, 100, 0, true));
              f.Add(0, 1, NoteAt(480, 400, 1, true));
          },
          { .alt = true },
          0,
          400,
          true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        c.build(*this);
        // The cases put their notes in different measures; selecting in an empty measure adds
        // nothing.
        for (int b = 0; b < 4; ++b) {
            SelectAll(0, b);
        }
        // Has to come after Reset, which clears the keys.
        GetModifierKeys() = c.keys;
        RunAndCheckUndo(CAddSlurTask::kSlurCommand);
        auto slurs = std::vector<CBarItem*> {};
        for (int b = 0; b < 4; ++b) {
            for (CBarItem* s : OfType(0, b, kSlurItem)) {
                slurs.push_back(s);
            }
        }
        ASSERT_EQ(slurs.size(), 1u);
        auto* slur = static_cast<CSlur*>(slurs.front());
        EXPECT_EQ(slur->GetEndBar(), c.endBar);
        // A slur on one note has no second note to end at and gets a fixed width: from position
        // 100 it ends at 356.
        EXPECT_EQ(slur->GetEndPos(), c.endPos < 0 ? slur->GetPos() + 256 : c.endPos);
        EXPECT_EQ(slur->IsUpward() != FALSE, c.above);
        // The control points are the same in all cases, however far apart the notes are.
        EXPECT_EQ(slur->GetControlX(0), 256);
        EXPECT_EQ(slur->GetControlX(1), 768);
        EXPECT_TRUE(m_doc->GetSelection()->IsEmpty());
    }
}

// Here the side follows the stem of the grace note and its main note: stem down gives a slur
// above, stem up one below. Alt and Ctrl still override this. Both notes start at time 0, and only
// their positions, 100 and 200, set them apart.
TEST_F(InsertCommands, GraceNoteSlursTakeTheirOwnSide)
{
    struct Case {
        bool stemUp;
        ModifierKeys keys;
        bool above;
    };
    for (const Case& c : { Case { false, {}, true }, Case { true, {}, false }, Case { true, { .alt = true }, true },
                           Case { false, { .ctrl = true }, false } }) {
        Reset();
        fixture::NoteSpec grace = NoteAt(0, 100, 0, c.stemUp);
        grace.grace = true;
        Add(0, 1, grace);
        Add(0, 1, NoteAt(0, 200, 2, c.stemUp));
        SelectAll(0, 1);
        GetModifierKeys() = c.keys;
        m_doc->DoCommand(CAddSlurTask::kSlurCommand);
        CBarItem* slur = First(0, 1, kSlurItem);
        ASSERT_NE(slur, nullptr);
        // A failure prints stem, Alt and Ctrl as digits, so 110 means stem up with Alt held.
        EXPECT_EQ(static_cast<CSlur*>(slur)->IsUpward() != FALSE, c.above) << c.stemUp << c.keys.alt << c.keys.ctrl;
    }
}

TEST_F(InsertCommands, ParenthesesOnOneNoteToggleItsHeads)
{
    fixture::NoteSpec chord = NoteAt(0, 100, 0);
    chord.heads = { fixture::HeadSpec { .line = 0 }, fixture::HeadSpec { .line = 4 } };
    Add(0, 1, chord);
    auto* note = static_cast<CRawNote*>(First(0, 1, kNoteItem));
    // Part 1 selects only the second head, so the first must stay without parentheses.
    m_doc->GetSelection()->SelectItem(note, 1, TrkBar(0, 1));
    RunAndCheckUndo(CAddGroupTask::kParenthesesCommand);
    // The check has run Undo and Redo by now, so the note is looked up again rather than used
    // through the old pointer.
    note = static_cast<CRawNote*>(First(0, 1, kNoteItem));
    EXPECT_EQ(LoadU8(note->GetHead(0) + HeadRecord::kTies) & HeadRecord::kHeadParens, 0);
    EXPECT_NE(LoadU8(note->GetHead(1) + HeadRecord::kTies) & HeadRecord::kHeadParens, 0);
    // On a single note the command sets a flag in the head; a group item is made only when it
    // spans several notes.
    EXPECT_EQ(First(0, 1, kGroupItem), nullptr);
}

TEST_F(InsertCommands, GroupsAndPedalsSpanTheirNotes)
{
    struct Case {
        UINT command;
        BYTE type;
        int16_t startLine;
        int16_t endLine;
        int16_t startX;
        int16_t endX;
    };
    // Heads on lines 0 and 4 (first note) and 2 (second): the brace's middle is line 0, the bracket's ends
    // one line beyond the highest and lowest head, the pedal under the staff.
    const std::vector<Case> cases = {
        { CAddGroupTask::kBraceCommand, kGroupItem, 0, 0, -180, 120 },
        { CAddGroupTask::kBracketCommand, kGroupItem, 5, -1, -180, 120 },
        { CAddGroupTask::kParenthesesCommand, kGroupItem, 0, 0, -60, 180 },
        { CAddPedalTask::kFullCommand, kPedalItem, -8, -8, 60, 60 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        Reset();
        fixture::NoteSpec chord = NoteAt(0, 100, 0);
        chord.heads = { fixture::HeadSpec { .line = 0 }, fixture::HeadSpec { .line = 4 } };
        Add(0, 1, chord);
        Add(0, 1, NoteAt(480, 400, 2));
        SelectAll(0, 1);
        RunAndCheckUndo(c.command);
        // Groups and pedals share this base, so one set of getters serves all four commands.
        auto* item = static_cast<CTieType*>(First(0, 1, c.type));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->GetPos(), 100);
        EXPECT_EQ(item->GetEndPos(), 400);
        EXPECT_EQ(item->GetStartLine(), c.startLine);
        EXPECT_EQ(item->GetEndLine(), c.endLine);
        EXPECT_EQ(item->GetStartX(), c.startX);
        EXPECT_EQ(item->GetEndX(), c.endX);
    }
}

// The measure holds a note, but nothing is selected. DoCommand still returns true, so only the
// empty history shows that nothing was done.
TEST_F(InsertCommands, SpannerCommandsNeedASelection)
{
    Add(0, 1, NoteAt(0, 100, 0));
    for (UINT command : { CAddSlurTask::kSlurCommand, CAddTieTask::kTieCommand, CAddPedalTask::kHalfCommand }) {
        EXPECT_TRUE(m_doc->DoCommand(command));
    }
    EXPECT_EQ(m_doc->GetHistory().GetCount(), 0);
}

TEST_F(InsertCommands, EditBarreActsOnlyOnASelectedLabelledBarre)
{
    Bytes barre = fixture::Item({ .type = kBarreItem, .time = 0, .pos = 100, .storedSize = BarreRecord::kStoredSize });
    barre[BarreRecord::kKind] = 1;
    // The fret shares its byte with other bits and has to be shifted into place; this stores fret
    // 5.
    barre[BarreRecord::kFret] = static_cast<BYTE>(5 << BarreRecord::kFretShift);
    fixture::AddTrackItems(Score(), 0, 1, { barre });
    m_doc->GetCursor().track = 0;
    m_doc->GetCursor().bar = 1;
    int dialogs = 0;
    SetDialogResponder([&](const DialogTurn& turn) {
        ++dialogs;
        // Closes a dialog that should not have opened, so that the test fails on the count instead
        // of waiting for input.
        turn.dialog->EndDialog(IDOK);
    });
    // Not selected: nothing; selected but of kind 1: nothing either.
    EXPECT_FALSE(m_doc->DoCommand(CAddBarreTask::kEditCommand) && m_doc->GetHistory().GetCount() > 0);
    m_doc->GetSelection()->SelectItem(First(0, 1, kBarreItem), CSelect::kWholeItem, TrkBar(0, 1));
    m_doc->DoCommand(CAddBarreTask::kEditCommand);
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(m_doc->GetHistory().GetCount(), 0);

    // Kind 0 with a damaged fret of 0: the dialog shows it held to 1 and OK stores the settings.
    StoreU8(First(0, 1, kBarreItem)->Rec() + BarreRecord::kKind, 0);
    // Written straight into the record, past the history, so the single step counted below is the
    // edit itself.
    StoreU8(First(0, 1, kBarreItem)->Rec() + BarreRecord::kFret, 0);
    SetDialogResponder([&](const DialogTurn& turn) {
        ++dialogs;
        EXPECT_EQ(turn.templateId, 222u);
        // The record says 0 but the field shows 1. The 7 entered next has to come back from
        // GetFret.
        EXPECT_EQ(turn.dialog->GetDlgItemInt(16, nullptr, FALSE), 1u);
        turn.dialog->SetDlgItemInt(16, 7, FALSE);
        PressDialogButton(turn.hwnd, IDOK);
    });
    m_doc->DoCommand(CAddBarreTask::kEditCommand);
    EXPECT_EQ(dialogs, 1);
    ASSERT_EQ(m_doc->GetHistory().GetCount(), 1);
    EXPECT_EQ(static_cast<CBarre*>(First(0, 1, kBarreItem))->GetFret(), 7);
}

TEST_F(InsertCommands, TiesJoinHeadsOfTheSameLineAndStaff)
{
    fixture::NoteSpec chord = NoteAt(0, 100, 0);
    chord.heads = { fixture::HeadSpec { .line = 0, .key = 60 }, fixture::HeadSpec { .line = 2, .key = 64 },
                    fixture::HeadSpec { .line = 4, .key = 67 } };
    Add(0, 1, chord);
    fixture::NoteSpec second = chord;
    second.time = 480;
    second.pos = 500;
    // The third head has the same line and key as its counterpart; only the staff offset keeps
    // them from being tied.
    second.heads = { fixture::HeadSpec { .line = 0, .key = 60 }, fixture::HeadSpec { .line = 3, .key = 65 },
                     fixture::HeadSpec { .line = 4, .key = 67, .staffOffset = 1 } };
    Add(0, 1, second);
    SelectAll(0, 1);
    RunAndCheckUndo(CAddTieTask::kTieCommand);
    auto ties = OfType(0, 1, kTieItem);
    ASSERT_EQ(ties.size(), 1u) << "only line 0 on the same staff has a partner";
    auto* tie = static_cast<CTie*>(ties.front());
    EXPECT_EQ(tie->GetStartLine(), 0);
    EXPECT_EQ(tie->GetPos(), 100);
    EXPECT_EQ(tie->GetEndPos(), 500);
    EXPECT_EQ(tie->GetEndBar(), 0);
    auto* note = static_cast<CRawNote*>(First(0, 1, kNoteItem));
    for (int h = 0; h < note->GetHeadCount(); ++h) {
        const bool starts = (LoadU8(note->GetHead(h) + HeadRecord::kTies) & HeadRecord::kTieStarts) != 0;
        // Heads are told apart by line and not by index, since a note may lay them out in its own
        // order. Only the head that begins the tie carries the flag.
        EXPECT_EQ(starts, note->GetHeadLine(h) == 0) << "head on line " << note->GetHeadLine(h);
    }
}

// The quarter at 1440 lasts until 1920, the end of the measure. A note at time 0 of the next
// measure follows it directly; one at 240 leaves a gap, so no tie is made.
TEST_F(InsertCommands, ATieCrossesTheBarlineOnlyToTimeZero)
{
    for (int16_t nextTime : { 0, 240 }) {
        SCOPED_TRACE(nextTime);
        Reset();
        Add(0, 1, NoteAt(1440, 900, 2));
        Add(0, 2, NoteAt(nextTime, nextTime == 0 ? 20 : 200, 2));
        SelectAll(0, 1);
        SelectAll(0, 2);
        m_doc->DoCommand(CAddTieTask::kTieCommand);
        auto ties = OfType(0, 1, kTieItem);
        if (nextTime == 0) {
            ASSERT_EQ(ties.size(), 1u);
            // The tie is stored in the measure where it starts, and 1 means that it ends in the
            // next one.
            EXPECT_EQ(ties.front()->GetEndBar(), 1);
            EXPECT_EQ(ties.front()->GetEndPos(), 20);
        } else {
            EXPECT_TRUE(ties.empty());
        }
    }
}

// The bound of 1000 heads takes in 333 whole chords and one head of the last. The 332 pairs of
// neighbouring whole chords give 996 ties, and that single head receives one more, which makes
// 997.
TEST_F(InsertCommands, TheTieListStopsAtItsBoundWithinAChord)
{
    // 334 chords of three heads give 1002 heads: the list must stop at 1000 while a chord is read.
    std::vector<Bytes> records;
    for (int i = 0; i < 334; ++i) {
        // Steps of 2 ticks and 3 units keep the last chord at time 666 and position 999, in order
        // and inside one measure.
        fixture::NoteSpec chord = NoteAt(static_cast<int16_t>(i * 2), static_cast<uint16_t>(i * 3), 0);
        chord.heads = { fixture::HeadSpec { .line = 0 }, fixture::HeadSpec { .line = 2 },
                        fixture::HeadSpec { .line = 4 } };
        records.push_back(fixture::Note(chord));
    }
    fixture::AddTrackItems(Score(), 0, 1, records);
    SelectAll(0, 1);
    m_doc->DoCommand(CAddTieTask::kTieCommand);
    // Each head ties to the head of its line on the next chord: 332 chords tie all three heads, the next
    // only its first head, and the two heads beyond the bound are never read.
    EXPECT_EQ(OfType(0, 1, kTieItem).size(), 997u);
}

} // namespace

namespace {

// The key is 60 plus the line number. That gives each line its own key but is not the pitch of the
// line, so tests about pitch ask a command for it instead.
fixture::NoteSpec Chord(int16_t time, uint16_t pos, std::vector<int8_t> lines, BYTE value = 3)
{
    fixture::NoteSpec n { .time = time, .pos = pos, .value = value };
    // A spec can come with a head of its own, which would add a note nobody asked for.
    n.heads.clear();
    for (int8_t line : lines) {
        n.heads.push_back(fixture::HeadSpec { .line = line, .key = static_cast<BYTE>(60 + line) });
    }
    return n;
}

// The cast is unchecked, so the caller has to pass a note item; null stays null.
CRawNote* NoteOf(CBarItem* item)
{
    return static_cast<CRawNote*>(item);
}

// Heads 0 and 2 are selected and head 1 is not, so two sharps are expected in both runs. Alt
// changes only how many of them carry the kept flag: one instead of none.
TEST_F(InsertCommands, SharpSetsEverySelectedHeadAndAltKeepsOnlyTheFirst)
{
    for (bool alt : { false, true }) {
        SCOPED_TRACE(alt);
        Reset();
        Add(0, 1, Chord(0, 100, { 0, 2, 4 }));
        CRawNote* note = NoteOf(First(0, 1, kNoteItem));
        m_doc->GetSelection()->SelectItem(note, 0, TrkBar(0, 1));
        m_doc->GetSelection()->SelectItem(note, 2, TrkBar(0, 1));
        // Set after Reset, which would have cleared it.
        GetModifierKeys().alt = alt;
        RunAndCheckUndo(CAddAcciTask::kSharpCommand);
        note = NoteOf(First(0, 1, kNoteItem));
        int sharps = 0;
        int kept = 0;
        for (int h = 0; h < note->GetHeadCount(); ++h) {
            sharps += note->GetHeadAccidental(h) == 1 ? 1 : 0;
            kept += (LoadU8(note->GetHead(h) + HeadRecord::kAccidental) & HeadRecord::kAccKept) != 0 ? 1 : 0;
        }
        EXPECT_EQ(sharps, 2);
        EXPECT_EQ(kept, alt ? 1 : 0);
    }
}

TEST_F(InsertCommands, AddAccidentalGivesTheHeadTheAccidentalOfThePalettesCell)
{
    // The plain pitch of the line, as the Natural command gives it.
    Add(0, 1, Chord(0, 100, { 1 }));
    m_doc->GetSelection()->SelectItem(First(0, 1, kNoteItem), CSelect::kWholeItem, TrkBar(0, 1));
    m_doc->DoCommand(CAddAcciTask::kNaturalCommand);
    // Kept as a number, because the document it was read from is replaced for every case below.
    const int plain = NoteOf(First(0, 1, kNoteItem))->GetHeadKey(0);
    struct Case {
        int16_t cell;
        int semitones; // the head's key after the command, from the plain pitch of its line
    };
    // The head starts flat. The notes palette: sharp, flat, natural, double sharp, double flat, then the cautionary
    // forms, whose last two buttons are the double sharp's and the double flat's; a cell that is no accidental
    // changes nothing.
    const Case cases[] = { { 22, 1 },  { 23, -1 }, { 24, 0 },  { 25, 2 },  { 26, -2 }, { 27, 1 },
                           { 29, 0 },  { 30, 2 },  { 31, -2 }, { 3, -1 },  { 32, -1 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell);
        Reset();
        fixture::NoteSpec flat = Chord(0, 100, { 1 });
        flat.heads[0].accidental = 2;
        // The flat head starts one semitone under the plain pitch, so a result of -1 means that
        // its key did not move.
        flat.heads[0].key = static_cast<uint8_t>(plain - 1);
        Add(0, 1, flat);
        m_doc->GetSelection()->SelectItem(First(0, 1, kNoteItem), CSelect::kWholeItem, TrkBar(0, 1));
        // The command takes no argument for the accidental; it reads the chosen cell of the
        // current tool.
        CValueScope<int16_t> cell(CurrentTool().paletteCell, c.cell);
        // Cell 23 asks for the flat that is already there, and cells 3 and 32 are no accidentals.
        // The undo check would fail for these because it demands changed bytes, so they run
        // without it.
        if (c.semitones != -1) {
            RunAndCheckUndo(CAddAcciTask::kAddCommand);
        } else {
            m_doc->DoCommand(CAddAcciTask::kAddCommand);
        }
        EXPECT_EQ(NoteOf(First(0, 1, kNoteItem))->GetHeadKey(0), plain + c.semitones);
    }
}

// The two notes are tied over the barline first. Then only the first is selected and sharpened,
// yet the change has to reach the second, which lies in another measure.
TEST_F(InsertCommands, AnAccidentalFollowsTheTieIntoTheNextMeasure)
{
    Add(0, 1, Chord(1440, 900, { 3 }));
    Add(0, 2, Chord(0, 20, { 3 }));
    SelectAll(0, 1);
    SelectAll(0, 2);
    m_doc->DoCommand(CAddTieTask::kTieCommand);
    ASSERT_EQ(OfType(0, 1, kTieItem).size(), 1u);
    m_doc->GetSelection()->SelectItem(First(0, 1, kNoteItem), CSelect::kWholeItem, TrkBar(0, 1));
    // Taken after the tie was made, so the single Undo below takes back the accidental and leaves
    // the tie.
    const Bytes before = Saved();
    m_doc->DoCommand(CAddAcciTask::kSharpCommand);
    EXPECT_EQ(NoteOf(First(0, 1, kNoteItem))->GetHeadAccidental(0), 1);
    EXPECT_EQ(NoteOf(First(0, 2, kNoteItem))->GetHeadKey(0), NoteOf(First(0, 1, kNoteItem))->GetHeadKey(0))
        << "the tied note sounds the sharpened pitch";
    m_doc->UndoTask();
    EXPECT_EQ(Saved(), before) << "the tied note's measure was saved too";
}

// Deleting the sharp must work out the key from the line again. Merely lowering the stored key by
// a semitone would turn 99 into 98, which the comparison with the second note would reveal.
TEST_F(InsertCommands, DeleteAccidentalRestoresThePitchOfTheLine)
{
    fixture::NoteSpec sharp = Chord(0, 100, { 1 });
    sharp.heads[0].accidental = 1;
    sharp.heads[0].key = 99; // not the line's pitch
    Add(0, 1, sharp);
    Add(0, 1, Chord(480, 400, { 1 }));
    m_doc->GetSelection()->SelectItem(First(0, 1, kNoteItem), CSelect::kWholeItem, TrkBar(0, 1));
    RunAndCheckUndo(CAddAcciTask::kDeleteCommand);
    auto notes = OfType(0, 1, kNoteItem);
    ASSERT_EQ(notes.size(), 2u);
    // The second note on the same line took a natural to get its pitch from the line in C.
    m_doc->GetSelection()->SelectItem(notes[1], CSelect::kWholeItem, TrkBar(0, 1));
    m_doc->DoCommand(CAddAcciTask::kNaturalCommand);
    // Both notes are fetched again after the command before their keys are compared.
    notes = OfType(0, 1, kNoteItem);
    EXPECT_EQ(NoteOf(notes[0])->GetHeadAccidental(0), 0);
    EXPECT_EQ(NoteOf(notes[0])->GetHeadKey(0), NoteOf(notes[1])->GetHeadKey(0));
}

// A quarter of 480 ticks becomes 720 with one dot, so the next note of the voice has to move from
// 480 to 720.
TEST_F(InsertCommands, AddDotCyclesAndRetimesTheVoice)
{
    fixture::NoteSpec first = Chord(0, 100, { 0 });
    first.dots = 0;
    Add(0, 1, first);
    Add(0, 1, Chord(480, 400, { 2 }));
    m_doc->GetSelection()->SelectItem(First(0, 1, kNoteItem), CSelect::kWholeItem, TrkBar(0, 1));
    RunAndCheckUndo(CAddDotTask::kCommand);
    auto notes = OfType(0, 1, kNoteItem);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(NoteOf(notes[0])->GetDots(), 1);
    EXPECT_EQ(notes[1]->GetTime(), 720);
}

// Code 70 adds one mark for each selected head and code 24 one for the whole note. Both kinds are
// stored in the note's list of marks.
TEST_F(InsertCommands, AJazzMarkStacksOnEverySelectedHead)
{
    struct Case {
        int16_t code;
        int marks;
    };
    for (const Case& c : { Case { 70, 2 }, Case { 24, 1 } }) {
        SCOPED_TRACE(c.code);
        Reset();
        Add(0, 1, Chord(0, 100, { 0, 4 }));
        SelectAll(0, 1);
        CValueScope<int16_t> cell(CurrentTool().paletteCell, c.code);
        RunAndCheckUndo(CAddMarkTask::kCommand);
        CRawNote* note = NoteOf(First(0, 1, kNoteItem));
        ASSERT_EQ(note->GetMarkCount(), c.marks);
        if (c.marks == 2) {
            const int16_t y0 = LoadI16(note->GetMark(0) + MarkRecord::kYOffset);
            const int16_t y1 = LoadI16(note->GetMark(1) + MarkRecord::kYOffset);
            // The heads are four lines apart at 60 units a line, so the offsets differ by 240. The
            // absolute value leaves open which mark comes first.
            EXPECT_EQ(std::abs(y1 - y0), 4 * 60) << "stacked by the distance of the heads";
        }
        EXPECT_TRUE(m_doc->GetSelection()->IsEmpty());
    }
}

// Four eighths of 240 ticks are built anew for each command. The whole saved files are compared,
// so a difference in any stored field would show, not only one in the number of beams.
TEST_F(InsertCommands, BeamManuallyGivesTheBeamsOfBeamBasedOnMeter)
{
    Bytes results[2];
    int i = 0;
    for (UINT command : { CAddBeamTask::kMeterCommand, CAddBeamTask::kManualCommand }) {
        Reset();
        for (int16_t k = 0; k < 4; ++k) {
            Add(0, 1, Chord(static_cast<int16_t>(k * 240), static_cast<uint16_t>(50 + k * 120), { 0 }, 4));
        }
        SelectAll(0, 1);
        RunAndCheckUndo(command);
        EXPECT_FALSE(OfType(0, 1, kBeamItem).empty());
        results[i++] = Saved();
    }
    EXPECT_EQ(results[0], results[1]);
}

} // namespace

namespace {

// Each code down doubles the length: 240 ticks is 4, 480 is 3, and 3840 is 0. So 720 over 3 gives
// 4 and 960 over 2 gives 3, while 721 over 3 is just past 240 and takes the longer code 3. 7681
// over 2 lies beyond 3840 and still gives 0. A count of zero also has to give 0, with no division
// by it.
TEST(TupletUnit, TheUnitIsTheMeanValueOrOneLongerAndNeverBelowZero)
{
    struct Row {
        int32_t total;
        int count;
        int code;
    };
    // 240 ticks is an eighth (code 4); a mean beyond the longest value stays at code 0.
    for (const Row& r : { Row { 720, 3, 4 }, Row { 720, 2, 4 }, Row { 960, 2, 3 }, Row { 721, 3, 3 },
                          Row { 7681, 2, 0 }, Row { 7680, 2, 0 }, Row { 0, 0, 0 } }) {
        EXPECT_EQ(CAddTupletTask::UnitCode(r.total, r.count), r.code) << r.total << "/" << r.count;
    }
}

// The triplet flag records three in the time of two, which makes an eighth 160 ticks instead of
// 240. The builder does not adjust the time, so callers pass 0, 160 and 320 themselves.
fixture::NoteSpec Eighth(int16_t time, uint16_t pos, bool triplet = false)
{
    fixture::NoteSpec n { .time = time, .pos = pos, .value = 4 };
    if (triplet) {
        n.tupletCount = 3;
        n.tupletNormal = 2;
    }
    return n;
}

TEST_F(InsertCommands, ATripletOnTheBeatIsBeamedAloneAndOffTheBeatTheVoiceAgain)
{
    for (bool onBeat : { true, false }) {
        SCOPED_TRACE(onBeat);
        Reset();
        std::vector<CBarItem*> selected;
        if (onBeat) {
            Add(0, 1, Eighth(0, 50, true));
            Add(0, 1, Eighth(160, 150, true));
            Add(0, 1, Eighth(320, 250, true));
        } else {
            Add(0, 1, Eighth(240, 150));
            Add(0, 1, Eighth(480, 300));
            Add(0, 1, Eighth(720, 450));
        }
        // The selection is made before the two later eighths are added, which keeps them out of
        // it.
        for (CBarItem* note : OfType(0, 1, kNoteItem)) {
            m_doc->GetSelection()->SelectItem(note, CSelect::kWholeItem, TrkBar(0, 1));
        }
        // Two more eighths of the voice, not selected and not beamed.
        fixture::AddTrackItems(Score(), 0, 1, { fixture::Note(Eighth(1440, 700)), fixture::Note(Eighth(1680, 800)) });
        RunAndCheckUndo(CAddTupletTask::kTripletCommand);
        auto tuplets = OfType(0, 1, kTupletItem);
        ASSERT_EQ(tuplets.size(), 1u);
        if (!onBeat) {
            // The top three bits of the style byte hold the unit code. Three eighths are 720
            // ticks, and 720 over 3 is 240, code 4.
            EXPECT_EQ(LoadU8(tuplets[0]->Rec() + TupletRecord::kStyle) >> 5, 4) << "three eighths: an eighth's code";
        }
        bool laterBeamed = false;
        for (CBarItem* beam : OfType(0, 1, kBeamItem)) {
            // The selected notes were placed at 450 or less and the later eighths at 700 and 800,
            // so a beam from 700 on belongs to the later ones.
            laterBeamed = laterBeamed || beam->GetPos() >= 700;
        }
        EXPECT_EQ(laterBeamed, !onBeat) << "only beaming the voice again reaches the later eighths";
        EXPECT_FALSE(OfType(0, 1, kBeamItem).empty());
    }
}

// With Alt held, the triplet command on beamed notes makes no tuplet and leaves their tuplet count
// at 0. It only flips whether the beam shows its number.
TEST_F(InsertCommands, ATupletCommandWithAltOnlyTogglesTheBeamsNumber)
{
    Add(0, 1, Eighth(0, 50));
    Add(0, 1, Eighth(240, 150));
    SelectAll(0, 1);
    m_doc->DoCommand(CAddBeamTask::kMeterCommand);
    ASSERT_EQ(OfType(0, 1, kBeamItem).size(), 1u);
    const BYTE before = LoadU8(First(0, 1, kBeamItem)->Rec() + BeamRecord::kStaffByte);
    SelectAll(0, 1);
    // Pressed only after the beam exists, so that the beam command itself runs without a modifier.
    GetModifierKeys().alt = true;
    m_doc->DoCommand(CAddTupletTask::kTripletCommand);
    EXPECT_TRUE(OfType(0, 1, kTupletItem).empty());
    ASSERT_EQ(OfType(0, 1, kBeamItem).size(), 1u);
    // The exclusive or proves two things at once: the hidden bit changed, and the other bits of
    // the byte did not.
    EXPECT_EQ(LoadU8(First(0, 1, kBeamItem)->Rec() + BeamRecord::kStaffByte), before ^ BeamRecord::kNumberHidden);
    for (CBarItem* note : OfType(0, 1, kNoteItem)) {
        EXPECT_EQ(NoteOf(note)->GetTupletCount(), 0);
    }
}

// A clef gives the command no notes to span, so the ottava takes the whole measure at the cursor,
// from position 0 to 1023.
TEST_F(InsertCommands, AddOttavaWithOnlyAClefSelectedCoversTheCursorMeasure)
{
    fixture::AddTrackItems(Score(), 1, 2, { fixture::Item({ .type = kClefItem, .pos = 300 }) });
    m_doc->GetSelection()->SelectItem(First(1, 2, kClefItem), CSelect::kWholeItem, TrkBar(1, 2));
    // The cursor has to name the measure to cover, because the selection holds no note that could.
    m_doc->GetCursor().track = 1;
    m_doc->GetCursor().bar = 2;
    RunAndCheckUndo(CAddOttavaTask::kAddDownCommand);
    auto ottavas = OfType(1, 2, kOttavaItem);
    ASSERT_EQ(ottavas.size(), 1u);
    EXPECT_EQ(ottavas[0]->GetPos(), 0);
    EXPECT_EQ(LoadI16(ottavas[0]->Rec() + OttavaRecord::kEndPos), 1023);
    EXPECT_EQ(LoadU8(ottavas[0]->Rec() + OttavaRecord::kFlags) >> OttavaRecord::kKindShift, 1);
    EXPECT_GT(LoadI16(ottavas[0]->Rec() + OttavaRecord::kYOffset), 0) << "8vb goes under the staff";
}

// The notes stand in measures 0 and 2, yet the empty measure between them gets a piece too.
// Selecting just one piece and confirming the dialog must change all three.
TEST_F(InsertCommands, EditOttavaChangesEveryPieceOfASelectedOttava)
{
    Add(0, 0, NoteAt(0, 100, 0));
    Add(0, 2, NoteAt(0, 300, 0));
    SelectAll(0, 0);
    SelectAll(0, 2);
    m_doc->DoCommand(CAddOttavaTask::kAddUpCommand);
    for (int b = 0; b < 3; ++b) {
        ASSERT_EQ(OfType(0, b, kOttavaItem).size(), 1u) << b;
    }
    int dialogs = 0;
    SetDialogResponder([&](const DialogTurn& turn) {
        ++dialogs;
        EXPECT_EQ(turn.templateId, CAddOttavaDlg::kTemplate);
        // Checking the button sends no click, so HitItem follows to let the dialog act on the
        // choice.
        turn.dialog->CheckRadioButton(3, 5, 5);
        static_cast<CStdDlg*>(turn.dialog)->HitItem(5);
        PressDialogButton(turn.hwnd, IDOK);
    });
    m_doc->GetCursor().track = 0;
    m_doc->GetCursor().bar = 0;
    // Without a selected ottava at the cursor nothing is asked.
    m_doc->DoCommand(CAddOttavaTask::kEditCommand);
    EXPECT_EQ(dialogs, 0);
    m_doc->GetSelection()->SelectItem(First(0, 0, kOttavaItem), CSelect::kWholeItem, TrkBar(0, 0));
    // The command that added the ottava is already on the history, hence the one earlier step.
    RunAndCheckUndoAfter(1, CAddOttavaTask::kEditCommand);
    // Redo ran inside the check as well, so a count of one shows that it applies the stored choice
    // without asking again.
    EXPECT_EQ(dialogs, 1);
    for (int b = 0; b < 3; ++b) {
        // Button 5 is the third of the group 3 to 5 and stands for kind 2; the kind sits in the
        // upper bits of the flags byte.
        EXPECT_EQ(LoadU8(First(0, b, kOttavaItem)->Rec() + OttavaRecord::kFlags) >> OttavaRecord::kKindShift, 2)
            << "measure " << b;
    }
}

} // namespace
