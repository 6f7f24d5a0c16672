// Paste and Paste Special from blocks written by the real Copy: where the items land, what they replace, measures
// appended at the end, voices beyond the last dropped, clefs kept apart from pitches, and each paste one Undo step
// that gives the file back byte for byte.
#include "document/CScoreWindowDoc.h"
#include "tests/platform/WinTestSupport.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "draw/CurrentContext.h"
#include "edit/CClipboard.h"
#include "edit/CPasteTask.h"
#include "edit/ClipboardRecord.h"
#include "foundation/CValueScope.h"
#include "foundation/ResString.h"
#include "items/COttava.h"
#include "items/CRawNote.h"
#include "items/KeyClefTables.h"
#include "items/NoteRecord.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/core/LittleEndian.h"
#include "platform/dlg/CDialog.h"
#include "platform/mem/GlobalMemory.h"
#include "score/CBar.h"
#include "score/CBarItem.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CPreferences.h"
#include "score/CScore.h"
#include "score/CSelect.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ItemList.h"
#include "score/ItemTypes.h"
#include "score/ScoreHeader.h"
#include "score/ScorePages.h"
#include "tests/draw/ArtistTestSupport.h"
#include "tests/support/ItemBuilders.h"
#include "tests/support/MessageLog.h"
#include "tests/support/PagePictures.h"
#include "tests/support/ScoreBuilders.h"
#include "tests/support/ScoreInvariants.h"

using namespace wintest;
using fixture::Bytes;

namespace {

// These ids go straight to DoCommand on the document, so no menu or window message is involved.
// Merge has no constant here because its id comes from CPasteTask::kMergeCommand.
constexpr UINT kCopy = 57634;
constexpr UINT kPaste = 57637;
constexpr UINT kPasteSpecial = 57639;

// A live note or rest as the tests compare it.
struct PastedItem {
    // Holds kNoteItem or kRestItem only, since Notes() skips every other kind of record.
    BYTE type;
    int time;
    int voice;
    int key; // first head's key, -1 for a rest
    // Field-by-field equality lets whole vectors be compared in one EXPECT_EQ. Horizontal
    // position, note value and staff line are not part of it, so tests that care about those read
    // them from the record itself.
    bool operator==(const PastedItem&) const = default;
};

// Lets a failed comparison print its items in readable form. The type is cast to int because a
// BYTE would otherwise be streamed as a character.
std::ostream& operator<<(std::ostream& out, const PastedItem& p)
{
    return out << "{" << int(p.type) << " t" << p.time << " v" << p.voice << " k" << p.key << "}";
}

// Common ground for the paste tests. The usual order is Build, then Copy, then Save for the bytes
// to return to, then SetCursor and the command, and last ExpectUndoRedo. The copied block lives in
// TheClipboard() and not in the document, so it outlasts a rebuilt score until it is cleared or
// copied over.
class PasteCommands : public WinTest {
protected:
    void SetUp() override
    {
        WinTest::SetUp();
        RegisterStringTable();
        // Preferences, clipboard and Paste Special choices are reached through global accessors
        // and would carry over from one test to the next. They are therefore put into a known
        // state before each test, and the last two are cleared again in TearDown.
        GetPreferences().SetDefaults();
        TheClipboard().Clear();
        CPasteTask::SpecialOptions().fill(0);
        // Every message box is answered by the recorder and its text kept in m_messages, so a test
        // can require silence or an exact message, and no box waits for a user.
        SetMessageBoxResponder(RecordMessages(m_messages));
    }
    void TearDown() override
    {
        SetDialogResponder({});
        SetMessageBoxResponder({});
        TheClipboard().Clear();
        CPasteTask::SpecialOptions().fill(0);
        // The document goes before the base class tears down, so its destructor still runs in the
        // environment it was created in.
        m_doc.reset();
        WinTest::TearDown();
    }

    // `bars` measures on two tracks, every track measure four quarter rests; track 0's first measure holds four
    // quarter notes (keys 60, 62, 64, 65) instead.
    void Build(int bars)
    {
        // Each call replaces the document, history included. That is why the tests that loop over
        // cases call Build first: ExpectUndoRedo needs exactly one step in the history.
        m_doc = std::make_unique<CScoreWindowDoc>();
        m_doc->GetEngraving().Set(EngravingRecord::kBarsPerSystem, 3);
        // An ASSERT in a helper such as this leaves only the helper, not the test that called it.
        // The failure is still recorded, but the caller's next line runs.
        ASSERT_TRUE(Score().BuildStructure(bars, 2));
        m_doc->LayoutAllPages(TRUE);
        for (int t = 0; t < 2; ++t) {
            for (int b = 0; b < bars; ++b) {
                if (t == 0 && b == 0) {
                    AddQuarters(0, 0, { 60, 62, 64, 65 });
                    continue;
                }
                std::vector<Bytes> rests;
                // Rests stand at times 0, 480, 960 and 1440 and at positions 100, 350, 600 and
                // 850. AddQuarters uses the same grid, so notes added to a measure line up with
                // its rests.
                for (int q = 0; q < 4; ++q) {
                    rests.push_back(fixture::Note({ .type = kRestItem,
                                                    .time = static_cast<int16_t>(q * 480),
                                                    .pos = static_cast<uint16_t>(100 + q * 250) }));
                }
                fixture::AddTrackItems(Score(), t, b, rests);
            }
        }
        // Four quarters of 480 make 1920. The times and barline crossings expected throughout
        // these tests are worked out from this length.
        ASSERT_EQ(Score().GetBar(0)->GetBarLength(), 1920);
    }
    // Adds to the measure without removing what is there, so in any measure but track 0's first
    // the notes lie over the rests from Build. Every head gets the same staff line whatever its
    // key; tests that look at lines must pass or build their own.
    void AddQuarters(int t, int b, const std::vector<int>& keys, BYTE voice = 0, int8_t line = 0)
    {
        std::vector<Bytes> notes;
        for (size_t q = 0; q < keys.size(); ++q) {
            fixture::NoteSpec spec { .time = static_cast<int16_t>(q * 480),
                                     .pos = static_cast<uint16_t>(100 + q * 250),
                                     .voice = voice };
            spec.heads = { fixture::HeadSpec { .line = line, .key = static_cast<BYTE>(keys[q]) } };
            notes.push_back(fixture::Note(spec));
        }
        fixture::AddTrackItems(Score(), t, b, notes);
    }
    CScore& Score() { return *m_doc->GetScore(); }
    CTrkBar* TrkBar(int t, int b) { return Score().GetTrackBar(t, b); }
    // Selects every live item of a type in the track measure.
    void SelectAll(int t, int b, BYTE type)
    {
        // Records gives the live items by default; passing true as its second argument includes
        // the removed ones as well.
        for (CBarItem* rec : fixture::Records(*TrkBar(t, b))) {
            if (rec->GetType() == type) {
                m_doc->GetSelection()->SelectItem(rec, CSelect::kWholeItem, TrkBar(t, b));
            }
        }
    }
    // Selects the notes of the given measures on top of whatever is already selected. A test that
    // wants ties, tempo marks or ottavas in the block calls SelectAll for them before Copy. Rests
    // are never selected here, so they stay out of the block.
    void Copy(const std::vector<int>& bars, int track = 0)
    {
        for (int b : bars) {
            SelectAll(track, b, kNoteItem);
        }
        ASSERT_TRUE(m_doc->DoCommand(kCopy));
        ASSERT_FALSE(TheClipboard().IsEmpty());
        // The selection list is emptied and then each record in the copied measures is deselected
        // too, so neither trace of the selection is left when the paste starts. Only the given
        // track and measures are visited.
        m_doc->GetSelection()->RemoveAll();
        for (int b : bars) {
            for (CBarItem* rec : fixture::Records(*TrkBar(track, b))) {
                rec->Deselect();
            }
        }
    }
    // Writes the cursor's fields directly, with no check or rounding, so a time equal to the
    // measure's length can be set on purpose. The measure itself must exist, because its line is
    // looked up for the page.
    void SetCursor(int track, int bar, int time, int voice = 0)
    {
        CScoreCursor& cursor = m_doc->GetCursor();
        cursor.track = static_cast<int16_t>(track);
        cursor.bar = static_cast<int16_t>(bar);
        cursor.time = static_cast<int16_t>(time);
        cursor.voice = static_cast<int16_t>(voice);
        // The page follows from the measure through its line. Setting the measure alone would
        // leave the cursor naming the page of its former place.
        cursor.page = Score().GetLine(Score().GetBar(bar)->GetLineIndex())->GetPageIndex();
    }
    // Items come in the order of the measure's list, not sorted by time or voice. Plain paste
    // tests compare that order as it is; the merge tests sort both sides first.
    std::vector<PastedItem> Notes(int t, int b)
    {
        std::vector<PastedItem> out;
        for (CBarItem* rec : fixture::Records(*TrkBar(t, b))) {
            if (rec->GetType() == kNoteItem || rec->GetType() == kRestItem) {
                const int key = rec->GetType() == kNoteItem ? static_cast<CRawNote*>(rec)->GetHeadKey(0) : -1;
                out.push_back({ rec->GetType(), rec->GetSignedTime(), rec->GetVoice(), key });
            }
        }
        return out;
    }
    // Short forms for expected items: N is a note with its first head's key, R is a rest, whose
    // key is -1 to match what Notes() reports.
    static PastedItem N(int time, int key, int voice = 0) { return { kNoteItem, time, voice, key }; }
    static PastedItem R(int time, int voice = 0) { return { kRestItem, time, voice, -1 }; }
    Bytes Save() { return fixture::SaveToBytes(*m_doc); }
    // Needs `before` saved right before the command and a history that was empty then. It leaves
    // the paste redone, not undone, so a test that wants the original score afterwards must call
    // UndoTask once more.
    void ExpectUndoRedo(const Bytes& before, const std::string& name)
    {
        ASSERT_EQ(m_doc->GetHistory().GetCount(), 1) << name;
        const Bytes after = Save();
        // Without this a command that recorded a step but changed nothing would pass, as undone
        // and redone bytes would both equal the starting ones.
        ASSERT_NE(before, after) << name;
        m_doc->UndoTask();
        EXPECT_EQ(Save(), before) << name << " undone";
        EXPECT_EQ(fixture::CheckScoreInvariants(Score()), "") << name;
        m_doc->RedoTask();
        EXPECT_EQ(Save(), after) << name << " redone";
        EXPECT_EQ(fixture::CheckScoreInvariants(Score()), "") << name;
    }
    // Runs Paste Special, pressing the boxes then the button.
    void RunSpecial(std::vector<int> pressed)
    {
        // The buttons are pressed in the order given, so the one that closes the dialog, IDOK or
        // IDCANCEL, has to come last. The lambda holds `pressed` by reference, which is why the
        // responder is taken away again before this function returns.
        SetDialogResponder([&](const DialogTurn& t) {
            for (int id : pressed) {
                PressDialogButton(t.hwnd, id);
            }
        });
        m_doc->DoCommand(kPasteSpecial);
        SetDialogResponder({});
    }

    std::unique_ptr<CVesDoc> m_doc;
    std::vector<std::string> m_messages;
};

TEST_F(PasteCommands, NotesLandAtTheCursorReplacingTheTargetVoiceAndUndoIsByteExact)
{
    struct Case {
        const char* name;
        int bar;
        int time;
        std::vector<PastedItem> first;  // target track 1, measure 1
        std::vector<PastedItem> second; // measure 2
    };
    // Time 1920 in measure 0 is the same moment as time 0 in measure 1, so the second case expects
    // what the first does. In the third, a start at 960 puts the four quarters at 960, 1440, 1920
    // and 2400, and the last two become 0 and 480 of measure 2. Rests outside the pasted stretch
    // stay.
    const std::vector<Case> cases = {
        { "at a measure's start",
          1,
          0,
          { N(0, 60), N(480, 62), N(960, 64), N(1440, 65) },
          { R(0), R(480), R(960), R(1440) } },
        { "past its measure's end",
          0,
          1920,
          { N(0, 60), N(480, 62), N(960, 64), N(1440, 65) },
          { R(0), R(480), R(960), R(1440) } },
        // The paste writes into the measure after the cursor's, which Undo must give back as well.
        { "from mid-measure across the barline",
          1,
          960,
          { R(0), R(480), N(960, 60), N(1440, 62) },
          { N(0, 64), N(480, 65), R(960), R(1440) } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build(4);
        Copy({ 0 });
        const Bytes before = Save();
        SetCursor(1, c.bar, c.time);
        ASSERT_TRUE(m_doc->DoCommand(kPaste));
        EXPECT_EQ(Notes(1, 1), c.first);
        EXPECT_EQ(Notes(1, 2), c.second);
        // The source measure must still hold its notes: the block is a copy, and only the cursor's
        // track is written.
        EXPECT_EQ(Notes(0, 0), (std::vector<PastedItem> { N(0, 60), N(480, 62), N(960, 64), N(1440, 65) }));
        EXPECT_TRUE(m_doc->IsModified());
        ExpectUndoRedo(before, c.name);
        EXPECT_TRUE(m_messages.empty());
    }
}

TEST_F(PasteCommands, ANoteRunningPastTheBarlineIsSplitIntoTiedNotes)
{
    Build(3);
    // A half note of 960 is pasted at 1440, where only 480 remain before the barline. The expected
    // result is a quarter at 1440 in measure 1 and another at 0 in measure 2, which replaces just
    // the first rest there.
    fixture::NoteSpec half { .time = 0, .pos = 100, .value = 2 };
    half.heads = { fixture::HeadSpec { .line = 1, .key = 67, .playLength = 960 } };
    fixture::AddTrackItems(Score(), 0, 1, { fixture::Note(half) });
    Copy({ 1 });
    const Bytes before = Save();
    SetCursor(1, 1, 1440);
    ASSERT_TRUE(m_doc->DoCommand(kPaste));
    EXPECT_EQ(Notes(1, 1), (std::vector<PastedItem> { R(0), R(480), R(960), N(1440, 67) }));
    EXPECT_EQ(Notes(1, 2), (std::vector<PastedItem> { N(0, 67), R(480), R(960), R(1440) }));
    // Looks at the first live note only, which is enough since each target measure gets one. A
    // result of -1 means there was no note at all, which no combination of the two tie bits can
    // give.
    auto tieBits = [](CTrkBar* trkBar) {
        for (CBarItem* rec : fixture::Records(*trkBar)) {
            if (rec->GetType() == kNoteItem) {
                return static_cast<CRawNote*>(rec)->GetHeadTies(0) & (HeadRecord::kTieStarts | HeadRecord::kTieEnds);
            }
        }
        return -1;
    };
    EXPECT_EQ(tieBits(TrkBar(1, 1)), HeadRecord::kTieStarts);
    EXPECT_EQ(tieBits(TrkBar(1, 2)), HeadRecord::kTieEnds);
    int ties = 0;
    for (CBarItem* rec : fixture::Records(*TrkBar(1, 1))) {
        // The end measure is counted from the tie's own measure: this tie lies in measure 1, ends
        // in measure 2, and so has the value 1. A tie closed within its measure would not be
        // counted.
        ties += rec->GetType() == kTieItem && rec->GetEndBar() == 1 ? 1 : 0;
    }
    EXPECT_EQ(ties, 1);
    ExpectUndoRedo(before, "split");
}

TEST_F(PasteCommands, APasteLongerThanTheScoreAppendsMeasuresAndUndoRemovesThem)
{
    Build(3);
    // Two quarters at 0 and 480 make the second copied measure only half full, which is what lets
    // the test see how the rest of the appended measure is filled.
    AddQuarters(0, 1, { 67, 69 });
    // Measure 1's rests stay under the notes added: only the notes are copied.
    Copy({ 0, 1 });
    const Bytes before = Save();
    // Measure 2 is the last of three. The first copied measure fits into it, and the second needs
    // a measure 3 that does not exist yet.
    SetCursor(1, 2, 0);
    ASSERT_TRUE(m_doc->DoCommand(kPaste));
    ASSERT_EQ(Score().GetBarCount(), 4);
    EXPECT_EQ(Notes(1, 2), (std::vector<PastedItem> { N(0, 60), N(480, 62), N(960, 64), N(1440, 65) }));
    // The appended measure's voice is filled up with rests behind the notes.
    EXPECT_EQ(Notes(1, 3), (std::vector<PastedItem> { N(0, 67), N(480, 69), R(960) }));
    ExpectUndoRedo(before, "appended");
    // ExpectUndoRedo ended with the paste redone, so one more undo is needed to see that the
    // appended measure goes with it.
    m_doc->UndoTask();
    EXPECT_EQ(Score().GetBarCount(), 3);
}

TEST_F(PasteCommands, APasteStartingAfterANoteThatEndsTheLastMeasureAppendsOneUndoTakesAway)
{
    // The cursor stands inside the last measure, so no room looks needed; the paste starts where the voice's note
    // ends, at the barline, and a measure is appended only while the notes are placed.
    Build(3);
    AddQuarters(0, 1, { 67 });
    Copy({ 1 });
    // Voice 1 of the last measure holds a half note from 960 to 1920, and the cursor stands at
    // 1200, inside it. Pasting into that voice therefore begins at 1920, which is time 0 of a
    // measure still to be added.
    fixture::NoteSpec half { .time = 960, .pos = 600, .voice = 1, .value = 2 };
    half.heads = { fixture::HeadSpec { .line = 1, .key = 72, .playLength = 960 } };
    fixture::AddTrackItems(Score(), 1, 2, { fixture::Note(half) });
    const Bytes before = Save();
    SetCursor(1, 2, 1200, 1);
    ASSERT_TRUE(m_doc->DoCommand(kPaste));
    ASSERT_EQ(Score().GetBarCount(), 4);
    // Source voice 0 arrives as voice 1, the cursor's voice. Only the first item is compared, as
    // what fills the remainder of the measure is not the point here.
    EXPECT_EQ(Notes(1, 3).front(), N(0, 67, 1));
    ExpectUndoRedo(before, "appended while placing");
    m_doc->UndoTask();
    EXPECT_EQ(Score().GetBarCount(), 3);
    const Bytes undone = Save();
    EXPECT_EQ(undone, before);
    // A second document reads the undone bytes and saves them again, which shows that the file is
    // not only equal but can be opened and written without a change.
    CScoreWindowDoc reopened;
    ASSERT_NO_THROW(fixture::ReadFromBytes(reopened, undone));
    EXPECT_EQ(fixture::SaveToBytes(reopened), before);
}

TEST_F(PasteCommands, VoicesMappedPastTheLastAreDropped)
{
    Build(3);
    AddQuarters(0, 1, { 70 }, 0);
    AddQuarters(0, 1, { 71 }, 1);
    AddQuarters(0, 1, { 72 }, 2);
    // Selects and copies directly instead of through Copy, so the source notes are still selected
    // when the paste runs.
    SelectAll(0, 1, kNoteItem);
    ASSERT_TRUE(m_doc->DoCommand(kCopy));
    const Bytes before = Save();
    // Source voices 0, 1 and 2 are counted up from the cursor's voice and become 6, 7 and 8. Voice
    // 7 is the last one, so key 72 has nowhere to go and is dropped without a message.
    SetCursor(1, 2, 0, 6);
    ASSERT_TRUE(m_doc->DoCommand(kPaste));
    std::vector<PastedItem> voices67;
    // Rests are left out of the comparison, since the measure also holds the rests Build put into
    // voice 0.
    for (const PastedItem& p : Notes(1, 2)) {
        if (p.type == kNoteItem) {
            voices67.push_back(p);
        }
    }
    EXPECT_EQ(voices67, (std::vector<PastedItem> { N(0, 70, 6), N(0, 71, 7) }));
    ExpectUndoRedo(before, "voices");
}

TEST_F(PasteCommands, NotesCopiedUnderAnotherClefKeepTheirPitches)
{
    Build(4);
    int16_t target = 0;
    int16_t key = 0;
    TrkBar(1, 1)->GetStartClefAndKey(&target, &key);
    int other = 0;
    // Takes the first clef whose middle C stands on another line than the target's. With two clefs
    // that agree, a head left on its old line would still pass and the test would show nothing.
    while (GetClefMiddleCStep(other) == GetClefMiddleCStep(target)) {
        ++other;
    }
    Bytes clef = fixture::Item({ .type = kClefItem, .time = 0, .pos = 20, .storedSize = 14 });
    // The clef number is written into the stored record before the item is added, so the measures
    // after it start under the other clef.
    clef[10] = static_cast<BYTE>(other);
    fixture::AddTrackItems(Score(), 0, 0, { clef });
    // Middle C sits on the other clef's middle-C line in measure 1.
    AddQuarters(0, 1, { 60 }, 0, static_cast<int8_t>(GetClefMiddleCStep(other)));
    Copy({ 1 });
    const Bytes before = Save();
    SetCursor(1, 2, 0);
    ASSERT_TRUE(m_doc->DoCommand(kPaste));
    CBarItem* note = nullptr;
    int clefs = 0;
    // Removed records are included, so the count of clefs must be 0 even among those: a clef
    // merely marked as removed would be found here.
    for (CBarItem* rec : fixture::Records(*TrkBar(1, 2), true)) {
        note = rec->GetType() == kNoteItem ? rec : note;
        clefs += rec->GetType() == kClefItem ? 1 : 0;
    }
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(static_cast<CRawNote*>(note)->GetHeadKey(0), 60);
    // The key stays 60 while the line changes from the source clef's middle C to the target
    // clef's. Together the two checks show that pitch is kept and the staff line worked out anew.
    EXPECT_EQ(static_cast<CRawNote*>(note)->GetHeadLine(0), GetClefMiddleCStep(target));
    EXPECT_EQ(clefs, 0) << "the clef-change marker does not stay";
    ExpectUndoRedo(before, "clef");
}

TEST_F(PasteCommands, AClefAtTheVeryEndOfACopiedMeasureEndsThePreviousTargetMeasure)
{
    Build(5);
    // The clef stands at 1920, the very end of measure 0, a moment that could also be read as time
    // 0 of measure 1. Measures 0 and 1 go to 2 and 3, and the clef must stay at 1920 in measure 2
    // and not turn up at the start of 3.
    Bytes clef = fixture::Item({ .type = kClefItem, .time = 1920, .pos = 1000, .storedSize = 14 });
    clef[10] = 1;
    fixture::AddTrackItems(Score(), 0, 0, { clef });
    AddQuarters(0, 1, { 60 });
    Copy({ 0, 1 });
    const Bytes before = Save();
    SetCursor(1, 2, 0);
    ASSERT_TRUE(m_doc->DoCommand(kPaste));
    const auto clefTimes = [&](int b) {
        std::vector<int> times;
        for (CBarItem* rec : fixture::Records(*TrkBar(1, b))) {
            if (rec->GetType() == kClefItem) {
                times.push_back(rec->GetSignedTime());
            }
        }
        return times;
    };
    EXPECT_EQ(clefTimes(2), std::vector<int> { 1920 });
    EXPECT_TRUE(clefTimes(3).empty());
    ExpectUndoRedo(before, "clef at the end");
}

TEST_F(PasteCommands, NothingHappensForAnEmptyClipboardOrABlockOfANewerVersion)
{
    Build(3);
    const Bytes before = Save();
    SetCursor(1, 1, 0);
    // With nothing to paste the command still returns true, and no step reaches the history. An
    // empty step would give the user an Undo that does nothing.
    ASSERT_TRUE(m_doc->DoCommand(kPaste));
    EXPECT_EQ(m_doc->GetHistory().GetCount(), 0);
    Copy({ 0 });
    // The lock gives access to the clipboard's own memory, so the change is made in the very block
    // the next paste reads. It is unlocked again before the command runs.
    BYTE* block = static_cast<BYTE*>(GlobalLock(TheClipboard().GetBlock()));
    // 0x7FFF is the largest signed 16-bit number, so the block asks for a version above the
    // program's own. The paste declines it quietly, with no message and no history step.
    StoreU16(block + ClipboardRecord::kNeedVersion, 0x7FFF);
    GlobalUnlock(TheClipboard().GetBlock());
    ASSERT_TRUE(m_doc->DoCommand(kPaste));
    EXPECT_EQ(m_doc->GetHistory().GetCount(), 0);
    EXPECT_EQ(Save(), before);
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(PasteCommands, PasteSpecialTakesTheChosenKindsOnly)
{
    struct Case {
        const char* name;
        std::vector<int> boxes;
        bool notes;
        bool tempo;
    };
    // The boxes have the dialog ids 3 to 8 and stand for options 0 to 5, so id 3 sets option 0 and
    // id 7 sets option 4. The check at the end of the loop uses the same shift.
    const std::vector<Case> cases = {
        { "notes", { 3 }, true, false },
        { "tempo changes", { 7 }, false, true },
        { "all off", {}, false, false },
        { "notes and tempo", { 3, 7 }, true, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The choices outlive the dialog and the document. Pressing a box that was still set from
        // the case before would turn it off instead of on.
        CPasteTask::SpecialOptions().fill(0);
        Build(3);
        fixture::AddTrackItems(Score(), 0, 0, { fixture::Tempo(0, 90) });
        // Selected before Copy so that the block holds the tempo mark along with the notes;
        // otherwise leaving it out would prove nothing.
        SelectAll(0, 0, kTempoItem);
        Copy({ 0 });
        const Bytes before = Save();
        // Building the score may already have marked the document as changed. Clearing the flag
        // makes the later IsModified check speak for Paste Special alone.
        m_doc->SetModifiedFlag(FALSE);
        SetCursor(1, 1, 0);
        std::vector<int> pressed = c.boxes;
        pressed.push_back(IDOK);
        RunSpecial(pressed);
        // Accepting the dialog makes one step even with every box off, although the score's bytes
        // do not change then.
        ASSERT_EQ(m_doc->GetHistory().GetCount(), 1);
        EXPECT_TRUE(m_doc->IsModified());
        const std::vector<PastedItem> notes = Notes(1, 1);
        EXPECT_EQ(notes.front(), c.notes ? N(0, 60) : R(0));
        const std::vector<CBarItem*> items = fixture::Records(*TrkBar(1, 1));
        const bool tempo =
            std::any_of(items.begin(), items.end(), [](CBarItem* rec) { return rec->GetType() == kTempoItem; });
        EXPECT_EQ(tempo, c.tempo);
        // ExpectUndoRedo requires the bytes to differ, so the case with all boxes off cannot use
        // it and is compared directly.
        if (c.notes || c.tempo) {
            ExpectUndoRedo(before, c.name);
        } else {
            EXPECT_EQ(Save(), before);
        }
        // The choices stay for the next Paste Special.
        for (int id = 3; id <= 8; ++id) {
            const bool chosen = std::find(c.boxes.begin(), c.boxes.end(), id) != c.boxes.end();
            EXPECT_EQ(CPasteTask::SpecialOptions()[static_cast<size_t>(id - 3)] != 0, chosen) << id;
        }
    }
}

TEST_F(PasteCommands, CancelInPasteSpecialKeepsTheChoicesAndChangesNothing)
{
    Build(3);
    Copy({ 0 });
    CPasteTask::SpecialOptions()[CPasteTask::kLyrics] = 1;
    // This is a copy of the options, not a reference, so it still holds the values from before the
    // dialog. One choice is set beforehand because six zeros would not show whether an old choice
    // is kept.
    const auto options = CPasteTask::SpecialOptions();
    const Bytes before = Save();
    SetCursor(1, 1, 0);
    // Three boxes are changed before Cancel, so a dialog that wrote each press straight into the
    // stored options would be caught.
    RunSpecial({ 3, 5, 8, IDCANCEL });
    EXPECT_EQ(CPasteTask::SpecialOptions(), options);
    EXPECT_EQ(m_doc->GetHistory().GetCount(), 0);
    EXPECT_EQ(Save(), before);
}

TEST_F(PasteCommands, MergeGivesEachNoteTheFirstVoiceFreeOverItsTimeOrDropsIt)
{
    struct Case {
        const char* name;
        int fullVoices; // voices 0.. of the target holding a whole note at 0
        std::vector<PastedItem> expected;
    };
    // In the second case voice 7 is empty and yet all four notes are dropped: merge places notes
    // in voices 0 to 6 only, while a plain paste can reach voice 7. Voice 0 also keeps its later
    // rests there, as no merged note covers them.
    const std::vector<Case> cases = {
        // Voice 0's half note takes the first half: the first two quarters go to voice 1, which is filled up with
        // a rest; the rests the notes merged into voice 0 cover give way.
        { "voice 0 busy for a half", 0, { N(0, 48), N(0, 60, 1), N(480, 62, 1), N(960, 64), R(960, 1), N(1440, 65) } },
        { "voices 0 to 6 full",
          7,
          { N(0, 48), N(0, 40, 0), N(0, 41, 1), N(0, 42, 2), N(0, 43, 3), N(0, 44, 4), N(0, 45, 5), N(0, 46, 6), R(480),
            R(960), R(1440) } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build(3);
        Copy({ 0 });
        // Target: a half note in voice 0 where the first rest stood, and whole notes in the voices asked for.
        CTrkBar* target = TrkBar(1, 1);
        // Delete only marks a record as removed and PurgeDeleted then takes the marked ones out of
        // the list, so the measure is free at time 0 before the new notes go in.
        for (CBarItem* rec : fixture::Records(*target)) {
            if (rec->GetSignedTime() == 0) {
                rec->Delete();
            }
        }
        target->PurgeDeleted();
        fixture::NoteSpec half { .time = 0, .pos = 100, .value = 2 };
        half.heads = { fixture::HeadSpec { .key = 48, .playLength = 960 } };
        std::vector<Bytes> notes { fixture::Note(half) };
        // With seven voices asked for, keys 40 to 46 fill voices 0 to 6 for the whole 1920. Each
        // key names its voice, so a mistake in the expected list is easy to trace.
        for (int v = 0; v < c.fullVoices; ++v) {
            fixture::NoteSpec whole { .time = 0, .pos = 100, .voice = static_cast<BYTE>(v), .value = 1 };
            whole.heads = { fixture::HeadSpec { .key = static_cast<BYTE>(40 + v), .playLength = 1920 } };
            notes.push_back(fixture::Note(whole));
        }
        fixture::AddTrackItems(Score(), 1, 1, notes);
        const Bytes before = Save();
        SetCursor(1, 1, 0);
        ASSERT_TRUE(m_doc->DoCommand(CPasteTask::kMergeCommand));
        std::vector<PastedItem> placed = Notes(1, 1);
        std::vector<PastedItem> expected = c.expected;
        // Merge puts notes of different voices into one list, and the order of records at the same
        // time is not what is tested. Both sides are sorted by time, voice, type and key to
        // compare content only.
        const auto order = [](std::vector<PastedItem>& v) {
            std::sort(v.begin(), v.end(), [](const PastedItem& a, const PastedItem& b) {
                return std::tie(a.time, a.voice, a.type, a.key) < std::tie(b.time, b.voice, b.type, b.key);
            });
        };
        order(placed);
        order(expected);
        EXPECT_EQ(placed, expected);
        EXPECT_EQ(fixture::Records(*TrkBar(1, 1), true).size(), fixture::Records(*TrkBar(1, 1)).size())
            << "no merged record is left behind removed";
        ExpectUndoRedo(before, c.name);
    }
}

// Track 0's second measure: keys 60 tied to 60, then 62 and 62 untied on one line.
void AddTiedSource(CScore& score)
{
    CTrkBar* source = score.GetTrackBar(0, 1);
    for (CBarItem* rec : fixture::Records(*source)) {
        rec->Delete();
    }
    source->PurgeDeleted();
    std::vector<Bytes> items;
    // The two 62s have the same pitch and follow each other directly, just like the two 60s, but
    // carry no marks. Code that tied any equal neighbours would tie them as well and be found out.
    const BYTE ties[] = { HeadRecord::kTieStarts, HeadRecord::kTieEnds, 0, 0 };
    const BYTE keys[] = { 60, 60, 62, 62 };
    for (int q = 0; q < 4; ++q) {
        fixture::NoteSpec spec { .time = static_cast<int16_t>(q * 480), .pos = static_cast<uint16_t>(100 + q * 250) };
        spec.heads = { fixture::HeadSpec {
            .line = static_cast<int8_t>(keys[q] == 60 ? -6 : -5), .key = keys[q], .tieBits = ties[q] } };
        items.push_back(fixture::Note(spec));
    }
    // The tie item joins the notes by position and key: it runs from 100 to 350, where the second
    // quarter stands, and its pairId is the key 60 of the heads it connects.
    items.push_back(
        fixture::Span({ .type = kTieItem, .pos = 100, .startLine = -6, .endLine = -6, .endPos = 350, .pairId = 60 }));
    fixture::AddTrackItems(score, 0, 1, items);
}

// Each live note's first head's tie marks, in time order, and the number of live ties.
std::pair<std::vector<int>, int> TieMarks(CTrkBar& trkBar)
{
    std::vector<std::pair<int, int>> marks;
    int ties = 0;
    for (CBarItem* rec : fixture::Records(trkBar)) {
        if (rec->GetType() == kNoteItem) {
            // Only the two tie bits are kept, as other bits in the same byte have no bearing on
            // the comparison.
            const BYTE bits = static_cast<CRawNote*>(rec)->GetHead(0)[HeadRecord::kTies];
            marks.emplace_back(rec->GetSignedTime(), bits & (HeadRecord::kTieStarts | HeadRecord::kTieEnds));
        }
        ties += rec->GetType() == kTieItem ? 1 : 0;
    }
    // The list need not be in time order, so the marks are sorted by time. With one note at each
    // time the result reads as the passage does from left to right.
    std::sort(marks.begin(), marks.end());
    std::vector<int> out;
    for (const auto& m : marks) {
        out.push_back(m.second);
    }
    return { out, ties };
}

TEST_F(PasteCommands, MergeTiesAgainTheNotesThatCameTiedAndOnlyThoseInTheOneStep)
{
    Build(3);
    AddTiedSource(Score());
    // The tie has to be in the block too. Notes copied without their tie lose their marks on
    // pasting, and merge would then have nothing to say which ones belong together.
    SelectAll(0, 1, kTieItem);
    Copy({ 1 });
    const Bytes before = Save();
    SetCursor(1, 2, 0);
    ASSERT_TRUE(m_doc->DoCommand(CPasteTask::kMergeCommand));
    const auto [marks, ties] = TieMarks(*TrkBar(1, 2));
    EXPECT_EQ(marks, (std::vector<int> { HeadRecord::kTieStarts, HeadRecord::kTieEnds, 0, 0 }));
    EXPECT_EQ(ties, 1);
    ExpectUndoRedo(before, "merge with a tie");
}

TEST_F(PasteCommands, TyingAPastedRegionLeavesTheCallingTaskCurrentAndAddsNoStep)
{
    Build(3);
    AddTiedSource(Score());
    // The tie item is gone, as after a merge: the marks alone say which notes came tied.
    for (CBarItem* rec : fixture::Records(*TrkBar(0, 1))) {
        if (rec->GetType() == kTieItem) {
            rec->Delete();
        } else {
            // Everything but the tie gets the selected flag directly on the record, without going
            // through the selection list, which leaves the notes looking like freshly placed ones.
            rec->SetFlags(rec->GetFlags() | BarItemRecord::kSelected);
        }
    }
    TrkBar(0, 1)->PurgeDeleted();
    CPasteTask caller;
    // A merge task is made current by hand, standing in for the command in whose middle the tying
    // normally runs. The checks below need a caller that could be displaced.
    caller.Begin(m_doc.get(), CPasteTask::kMergeCommand, 1);
    ASSERT_EQ(m_doc->GetCurrentTask(), &caller);
    // A copy of the cursor, so that a change of voice made while tying cannot also change the
    // value it is compared with.
    const CScoreCursor cursor = m_doc->GetCursor();
    // Both ends of the range are included: tracks 0 to 1 and measures 0 to 2 cover the whole
    // score. Only the marked pair may be tied, although the range takes in much more.
    CSelect::Range range;
    range.firstTrack = 0;
    range.lastTrack = 1;
    range.firstBar = 0;
    range.lastBar = 2;
    m_doc->AddTiesForPaste(range);
    EXPECT_EQ(m_doc->GetCurrentTask(), &caller);
    // The ties belong to the calling task's own step. A step recorded here would make the user
    // undo twice for one merge.
    EXPECT_EQ(m_doc->GetHistory().GetCount(), 0);
    EXPECT_EQ(m_doc->GetCursor().voice, cursor.voice);
    EXPECT_EQ(m_doc->GetCursor().allVoices, cursor.allVoices);
    const auto [marks, ties] = TieMarks(*TrkBar(0, 1));
    EXPECT_EQ(marks, (std::vector<int> { HeadRecord::kTieStarts, HeadRecord::kTieEnds, 0, 0 }));
    EXPECT_EQ(ties, 1);
    EXPECT_EQ(fixture::CheckScoreInvariants(Score()), "");
}

TEST_F(PasteCommands, AMergedTwoVoicePassageDrawsOnItsPage)
{
    StartDrawingTest();
    Build(3);
    // Quarters 72 and 74 keep voice 0 busy at 0 and 480, so the first two merged notes have to go
    // to voice 1 and the measure really has two voices to draw.
    AddQuarters(1, 1, { 72, 74 }, 0);
    Copy({ 0 });
    SetCursor(1, 1, 0);
    ASSERT_TRUE(m_doc->DoCommand(CPasteTask::kMergeCommand));
    // The flag is static and shared by all items, so it is set through a scope object and not
    // assigned, to keep it from reaching the tests that follow.
    CValueScope<bool> noBoxes(CBarItem::s_suppressPlaceholders, true);
    const std::filesystem::path file = fixture::SavePagePicture(*m_doc, 100, "paste-merged-two-voices.png");
    ASSERT_FALSE(file.empty());
    // Shows that drawing runs through and writes a picture with something in it; what the picture
    // looks like is not compared.
    EXPECT_GT(std::filesystem::file_size(file), 0u);
}

} // namespace

namespace {

TEST_F(PasteCommands, APasteThatRunsOutOfMemoryAnywhereChangesNothingOrCompletes)
{
    // Each allocation in turn fails; some failures are borne (a selection copy), so the walk goes on until a run of
    // pastes completes, the failure then lying past the command's allocations.
    int completedInARow = 0;
    // Counts the pastes that were given up, so the end of the test can tell that the failures
    // really reached the command.
    int failed = 0;
    // `skip` is the number of allocations let through before one fails. Ten completed pastes in a
    // row end the walk; the limit of 2000 keeps it finite if that never comes about, and the check
    // after the loop then fails.
    for (int skip = 0; skip < 2000 && completedInARow < 10; ++skip) {
        SCOPED_TRACE(skip);
        Build(3);
        AddQuarters(0, 1, { 67, 69 });
        Copy({ 0, 1 });
        const Bytes before = Save();
        m_messages.clear();
        // Starting in the middle of the last measure with two measures to place makes the paste
        // both cross a barline and append, so the walk also hits allocations made while the score
        // grows.
        SetCursor(1, 2, 960);
        // The failure is armed for the one command only and lifted right after it. Building,
        // copying and saving must not meet it, or the test would fail for reasons of its own.
        SetAllocFailure(skip, 1);
        m_doc->DoCommand(kPaste);
        SetAllocFailure(0, 0);
        // One step in the history is taken as the sign of a completed paste. A paste that gave up
        // must have left none, the bytes as they were, and exactly one message.
        const bool completed = m_doc->GetHistory().GetCount() == 1;
        // A paste that gives up starts the count again, so a single borne failure between two
        // fatal ones does not end the walk early.
        completedInARow = completed ? completedInARow + 1 : 0;
        if (!completed) {
            ++failed;
            EXPECT_EQ(Save(), before);
            EXPECT_EQ(m_messages.size(), 1u);
        } else {
            m_doc->UndoTask();
            EXPECT_EQ(Save(), before);
        }
    }
    EXPECT_EQ(completedInARow, 10);
    EXPECT_GT(failed, 0);
}

TEST_F(PasteCommands, NotesPastedWithoutTheirBeamOrTieLetThemGo)
{
    Build(3);
    // Only the notes are copied: the beam and the tie they belong to stay behind.
    fixture::NoteSpec spec { .time = 0, .pos = 100, .beamed = true };
    // The note is marked as beamed and as the start of a tie, but no beam or tie item is added to
    // the measure. Pasted as it is, it would point to partners that do not exist in the target.
    spec.heads = { fixture::HeadSpec { .key = 72, .tieBits = HeadRecord::kTieStarts } };
    fixture::AddTrackItems(Score(), 0, 1, { fixture::Note(spec) });
    SelectAll(0, 1, kNoteItem);
    ASSERT_TRUE(m_doc->DoCommand(kCopy));
    const Bytes before = Save();
    SetCursor(1, 2, 0);
    ASSERT_TRUE(m_doc->DoCommand(kPaste));
    CRawNote* pasted = nullptr;
    for (CBarItem* rec : fixture::Records(*TrkBar(1, 2))) {
        pasted = rec->GetType() == kNoteItem ? static_cast<CRawNote*>(rec) : pasted;
    }
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(pasted->GetHeadKey(0), 72);
    EXPECT_FALSE(pasted->IsBeamed());
    // Both links must be gone from the pasted note while its key stays, so it stands as a plain
    // single note.
    EXPECT_EQ(pasted->GetHead(0)[HeadRecord::kTies] & HeadRecord::kTieStarts, 0);
    ExpectUndoRedo(before, "links");
}

TEST_F(PasteCommands, AHeadShownOnAStaffBeyondTheScoreComesBackToItsOwn)
{
    Build(3);
    fixture::NoteSpec spec { .time = 0, .pos = 100 };
    // An offset of 1 shows the head one staff below its own, which for the source on track 0 is
    // track 1. Pasted into track 1 the same offset would mean a track 2, and the score has only
    // two.
    spec.heads = { fixture::HeadSpec { .key = 72, .staffOffset = 1 } };
    fixture::AddTrackItems(Score(), 0, 1, { fixture::Note(spec) });
    SelectAll(0, 1, kNoteItem);
    ASSERT_TRUE(m_doc->DoCommand(kCopy));
    const Bytes before = Save();
    // Track 1 is the last: the staff below it is not there.
    SetCursor(1, 2, 0);
    ASSERT_TRUE(m_doc->DoCommand(kPaste));
    CRawNote* pasted = nullptr;
    for (CBarItem* rec : fixture::Records(*TrkBar(1, 2))) {
        pasted = rec->GetType() == kNoteItem ? static_cast<CRawNote*>(rec) : pasted;
    }
    ASSERT_NE(pasted, nullptr);
    // The offset falls back to 0, which puts the head on the staff of the track it was pasted
    // into; the note itself is kept.
    EXPECT_EQ(pasted->GetHeadStaffOffset(0), 0);
    EXPECT_EQ(pasted->GetHeadKey(0), 72);
    ExpectUndoRedo(before, "staff offset");
}

TEST_F(PasteCommands, ADamagedHeaderNeitherHangsNorWritesBeforeThePaste)
{
    Build(3);
    Copy({ 0 });
    BYTE* block = static_cast<BYTE*>(GlobalLock(TheClipboard().GetBlock()));
    // 0xFFFFFFF0 is nearly the largest 32-bit number and reads as -16 when taken as signed. A loop
    // that appended measures until this length was covered would practically never end.
    StoreU32(block + ClipboardRecord::kExtent, 0xFFFFFFF0u);
    StoreU32(block + ClipboardRecord::kSpan, 0xFFFFFFF0u);
    // The block now claims to begin at 1000 while its first note stands at 0. A place counted from
    // that claim could fall before the cursor, so every time in the target track is checked below
    // not to be negative.
    StoreI16(block + ClipboardRecord::kFirstTime, 1000);
    GlobalUnlock(TheClipboard().GetBlock());
    const Bytes before = Save();
    SetCursor(1, 1, 0);
    ASSERT_TRUE(m_doc->DoCommand(kPaste));
    // The exact number of measures is left open on purpose. The bound only shows that the claimed
    // length was not taken at its word.
    EXPECT_LT(Score().GetBarCount(), 30);
    for (int b = 0; b < Score().GetBarCount(); ++b) {
        for (CBarItem* rec : fixture::Records(*TrkBar(1, b))) {
            EXPECT_GE(rec->GetSignedTime(), 0);
        }
    }
    m_doc->UndoTask();
    EXPECT_EQ(Save(), before);
    EXPECT_EQ(Score().GetBarCount(), 3);
}

TEST_F(PasteCommands, PastedOttavasBecomeOneChainWhateverTheyWereWhereCopied)
{
    using namespace OttavaRecord;
    // A chain is described by two flags: kStarts on its first piece, kEnds on its last, neither on
    // those between, and both on an ottava that stands alone.
    struct Case {
        const char* name;
        std::vector<int> copied; // the flags of the ottava in copied measures 0 and 1, -1 for none
        std::vector<int> pasted; // the chain flags of the pasted ones, same order
    };
    // Whatever came along, the first pasted piece starts the chain and the last one ends it. Flags
    // 0 and kEnds become kStarts and kEnds, and a lone middle piece with 0 becomes both at once.
    const std::vector<Case> cases = {
        { "the start and middle of a longer chain", { kStarts, 0 }, { kStarts, kEnds } },
        { "two ottavas of their own", { kStarts | kEnds, kStarts | kEnds }, { kStarts, kEnds } },
        { "the middle and end", { 0, kEnds }, { kStarts, kEnds } },
        { "one middle piece", { 0, -1 }, { kStarts | kEnds, -1 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build(4);
        for (int b = 0; b < 2; ++b) {
            if (c.copied[b] < 0) {
                continue;
            }
            fixture::AddTrackItems(Score(), 0, b, { fixture::Item({ .type = kOttavaItem, .time = 0, .pos = 200 }) });
            for (CBarItem* rec : fixture::Records(*TrkBar(0, b))) {
                if (rec->IsOttava()) {
                    // The flags are set on the live record after it was added. The line and dash
                    // bits are put in as well, to see that rewriting the chain flags leaves the
                    // others alone.
                    static_cast<COttava*>(rec)->SetOttavaFlags(static_cast<BYTE>(c.copied[b] | kLine | kDashed));
                }
            }
            SelectAll(0, b, kOttavaItem);
        }
        Copy({ 0, 1 });
        const Bytes before = Save();
        SetCursor(1, 1, 0);
        ASSERT_TRUE(m_doc->DoCommand(kPaste));
        for (int b = 0; b < 2; ++b) {
            // Stays -1 if the measure has no ottava, the same value the table uses for none, so a
            // missing piece and an unexpected one both show up.
            int flags = -1;
            for (CBarItem* rec : fixture::Records(*TrkBar(1, 1 + b))) {
                if (rec->IsOttava()) {
                    flags = static_cast<COttava*>(rec)->GetOttavaFlags();
                }
            }
            // The line's own look stays as it was.
            EXPECT_EQ(flags, c.pasted[b] < 0 ? -1 : c.pasted[b] | kLine | kDashed) << "measure " << b;
        }
        ExpectUndoRedo(before, c.name);
    }
}

TEST_F(PasteCommands, HeadsPastedOntoAPercussionTrackStandWhereItsDrumMapPutsThem)
{
    Build(3);
    // Copied from a normal staff with every head on line 0: a tied pair of 38s, a 42 and a 50 the map lacks.
    const BYTE keys[] = { 38, 38, 42, 50 };
    const BYTE ties[] = { HeadRecord::kTieStarts, HeadRecord::kTieEnds, 0, 0 };
    std::vector<Bytes> items;
    for (int q = 0; q < 4; ++q) {
        fixture::NoteSpec spec { .time = static_cast<int16_t>(q * 480), .pos = static_cast<uint16_t>(100 + q * 250) };
        spec.heads = { fixture::HeadSpec { .line = 0, .key = keys[q], .tieBits = ties[q] } };
        items.push_back(fixture::Note(spec));
    }
    items.push_back(
        fixture::Span({ .type = kTieItem, .pos = 100, .startLine = 0, .endLine = 0, .endPos = 350, .pairId = 38 }));
    fixture::AddTrackItems(Score(), 0, 1, items);
    CTrack* drums = Score().GetTrack(1);
    drums->SetStaffKind(TrackRecord::kPercussionStaff);
    drums->SetDrumEntry(0, 3, 0, 38, 0);
    drums->SetDrumEntry(1, 9, 0, 42, 0);
    int16_t clef = 0;
    int16_t key = 0;
    TrkBar(1, 2)->GetStartClefAndKey(&clef, &key);
    const int spelled = drums->PitchToStaffPos(50, clef, key);
    ASSERT_NE(spelled, 0);
    SelectAll(0, 1, kTieItem);
    Copy({ 1 });
    // Both commands have to place heads by the drum map, and both run on the same score with the
    // same block, which pasting does not use up.
    for (UINT command : { kPaste, CPasteTask::kMergeCommand }) {
        const Bytes before = Save();
        SetCursor(1, 2, 0);
        ASSERT_TRUE(m_doc->DoCommand(command));
        std::vector<std::pair<int, int>> lines;
        int tieLine = 99;
        for (CBarItem* rec : fixture::Records(*TrkBar(1, 2))) {
            if (rec->GetType() == kNoteItem) {
                lines.emplace_back(static_cast<CRawNote*>(rec)->GetHeadKey(0),
                                   static_cast<CRawNote*>(rec)->GetHeadLine(0));
            }
            if (rec->GetType() == kTieItem) {
                tieLine = rec->GetPartLine(0);
            }
        }
        std::sort(lines.begin(), lines.end());
        EXPECT_EQ(lines, (std::vector<std::pair<int, int>> { { 38, 3 }, { 38, 3 }, { 42, 9 }, { 50, spelled } }))
            << command;
        EXPECT_EQ(tieLine, 3) << "the tie goes with its heads";
        ExpectUndoRedo(before, command == kPaste ? "paste" : "merge");
        // Takes the redone paste away and empties the history, so that the merge starts from the
        // same score and again finds itself the only step.
        m_doc->UndoTask();
        m_doc->GetHistory().Clear();
    }
}

TEST_F(PasteCommands, AMergedTieChainTakesOneVoiceFreeOverAllItsNotes)
{
    struct Case {
        const char* name;
        int busyVoices; // voices 0.. of target measure 2 holding a quarter at 480
        std::vector<PastedItem> first;
        std::vector<PastedItem> second;
    };
    // The chain covers 2880: two halves in target measure 1 and one at the start of measure 2. A
    // quarter at 480 there falls under the last half, which reaches to 960, so in the second case
    // all three notes move to voice 1, even the two that voice 0 could have held.
    const std::vector<Case> cases = {
        { "voice 0 free throughout", 0, { N(0, 60), N(960, 60) }, { N(0, 60), R(960) } },
        // Measure 1's voice 0 is free, but the chain's last note would run into the quarter of measure 2.
        { "voice 0 busy where the chain ends",
          1,
          { R(0), R(480), R(960), R(1440), N(0, 60, 1), N(960, 60, 1) },
          { R(0), N(480, 40), R(960), R(1440), N(0, 60, 1), R(960, 1) } },
        // No voice holds the whole chain: none of it is merged, its last note included.
        { "no voice free",
          7,
          { R(0), R(480), R(960), R(1440) },
          { R(0), N(480, 40), R(960), R(1440), N(480, 41, 1), N(480, 42, 2), N(480, 43, 3), N(480, 44, 4),
            N(480, 45, 5), N(480, 46, 6) } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build(3);
        // Track 0: a half 60 tied to a half 60 tied over the barline to a half 60.
        for (int b = 0; b < 2; ++b) {
            for (CBarItem* rec : fixture::Records(*TrkBar(0, b))) {
                rec->Delete();
            }
            TrkBar(0, b)->PurgeDeleted();
        }
        const auto half = [](int16_t time, BYTE ties) {
            // The position grows by half the time: 0 gives 100 and 960 gives 580. The tie items
            // below name exactly these positions as their ends.
            fixture::NoteSpec spec { .time = time, .pos = static_cast<uint16_t>(100 + time / 2), .value = 2 };
            spec.heads = { fixture::HeadSpec { .line = -6, .key = 60, .tieBits = ties, .playLength = 960 } };
            return fixture::Note(spec);
        };
        fixture::AddTrackItems(
            Score(), 0, 0,
            { half(0, HeadRecord::kTieStarts), half(960, HeadRecord::kTieStarts | HeadRecord::kTieEnds),
              fixture::Span(
                  { .type = kTieItem, .pos = 100, .startLine = -6, .endLine = -6, .endPos = 580, .pairId = 60 }),
              fixture::Span({ .type = kTieItem,
                              .pos = 580,
                              .startLine = -6,
                              .endLine = -6,
                              .endBar = 1,
                              .endPos = 100,
                              .pairId = 60 }) });
        fixture::AddTrackItems(Score(), 0, 1, { half(0, HeadRecord::kTieEnds) });
        // Both ties are stored in measure 0, the one across the barline included, since a tie
        // belongs to the measure it starts in. Measure 1 has none to select.
        SelectAll(0, 0, kTieItem);
        Copy({ 0, 1 });
        // Target measure 2: quarters at 480 in the voices asked for, voice 0's in place of its rest.
        for (CBarItem* rec : fixture::Records(*TrkBar(1, 2))) {
            // Clears only the place at 480, the one rest the quarter in voice 0 replaces. The
            // others remain and appear again in the expected lists.
            if (rec->GetSignedTime() == 480) {
                rec->Delete();
            }
        }
        TrkBar(1, 2)->PurgeDeleted();
        std::vector<Bytes> notes;
        for (int v = 0; v < c.busyVoices; ++v) {
            fixture::NoteSpec q { .time = 480, .pos = 350, .voice = static_cast<BYTE>(v) };
            q.heads = { fixture::HeadSpec { .key = static_cast<BYTE>(40 + v) } };
            notes.push_back(fixture::Note(q));
        }
        // With no busy voice the rest just removed is put back, so that voice 0 of the target
        // measure is complete again and counts as free.
        if (c.busyVoices == 0) {
            notes.push_back(fixture::Note({ .type = kRestItem, .time = 480, .pos = 350 }));
        }
        fixture::AddTrackItems(Score(), 1, 2, notes);
        const Bytes before = Save();
        SetCursor(1, 1, 0);
        ASSERT_TRUE(m_doc->DoCommand(CPasteTask::kMergeCommand));
        const auto order = [](std::vector<PastedItem> v) {
            std::sort(v.begin(), v.end(), [](const PastedItem& a, const PastedItem& b) {
                return std::tie(a.voice, a.time, a.type, a.key) < std::tie(b.voice, b.time, b.type, b.key);
            });
            return v;
        };
        EXPECT_EQ(order(Notes(1, 1)), order(c.first));
        EXPECT_EQ(order(Notes(1, 2)), order(c.second));
        if (c.busyVoices < 7) {
            // Tied again from end to end in the voice they went to.
            const int voice = c.busyVoices;
            // The first free voice equals the number of busy ones: 0 in the first case, 1 in the
            // second. Only notes of key 60 in that voice are looked at, in order over both
            // measures, which passes over the quarter the target had already.
            std::vector<int> marks;
            int ties = 0;
            for (int b = 1; b <= 2; ++b) {
                for (CBarItem* rec : fixture::Records(*TrkBar(1, b))) {
                    if (rec->GetType() == kNoteItem && rec->GetVoice() == voice &&
                        static_cast<CRawNote*>(rec)->GetHeadKey(0) == 60) {
                        marks.push_back(static_cast<CRawNote*>(rec)->GetHead(0)[HeadRecord::kTies] &
                                        (HeadRecord::kTieStarts | HeadRecord::kTieEnds));
                    }
                    ties += rec->GetType() == kTieItem ? 1 : 0;
                }
            }
            EXPECT_EQ(marks, (std::vector<int> { HeadRecord::kTieStarts, HeadRecord::kTieStarts | HeadRecord::kTieEnds,
                                                 HeadRecord::kTieEnds }));
            // Two ties for three notes, counted over both measures, so a tie lost at the barline
            // or made twice would show.
            EXPECT_EQ(ties, 2);
        }
        ExpectUndoRedo(before, c.name);
    }
}

TEST_F(PasteCommands, ADamagedItemRecordRefusesThePasteWithAMessageAndChangesNothing)
{
    // A record that a file's item list could not hold would be pasted into a score that saves to a file nobody can
    // open again: the whole block is refused, the user told why, and the score and history stay as they were.
    using namespace ClipboardRecord;
    struct Case {
        const char* name;
        // Gets the start of the record itself, past the word stored ahead of it, so the record
        // offsets can be used directly as indexes.
        std::function<void(BYTE* firstNote)> damage;
    };
    // Each case spoils one field of an otherwise good note. The first three make its inner counts
    // disagree with its size; the last two give it a kind that does not belong in a measure's item
    // list.
    const std::vector<Case> cases = {
        { "a note's heads run past its record", [](BYTE* note) { note[NoteRecord::kHeadCount] = 130; } },
        { "a note without heads", [](BYTE* note) { note[NoteRecord::kHeadCount] = 0; } },
        { "marks run past the note", [](BYTE* note) { note[NoteRecord::kValue] |= NoteRecord::kMarkCountMask; } },
        { "a page record among a measure's items", [](BYTE* note) { note[ItemRecord::kType] = kPageItem; } },
        { "a lyric line among a measure's items", [](BYTE* note) { note[ItemRecord::kType] = kLyricLineItem; } },
    };
    char expected[kResStringSize];
    LoadResString(10050, expected);
    // If the string could not be loaded, the later comparison would only be between empty texts,
    // so the test stops here first.
    ASSERT_NE(std::string(expected), "");
    for (const UINT command : { kPaste, CPasteTask::kMergeCommand }) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            Build(3);
            Copy({ 0 });
            // The first item of the first copied track measure is the first quarter note (stored bytes).
            BYTE* block = static_cast<BYTE*>(GlobalLock(TheClipboard().GetBlock()));
            // Finds the first item by stepping over the block's header, the part holding the
            // measures, whose length the header gives, and the fixed head of the first track
            // measure. The check after it makes sure that the bytes about to be spoiled are really
            // a note's.
            BYTE* firstItem = block + kSize + LoadU32(block + kBarsLength) + kTrkBarSize;
            ASSERT_EQ(firstItem[kObjectWord + ItemRecord::kType], kNoteItem);
            c.damage(firstItem + kObjectWord);
            GlobalUnlock(TheClipboard().GetBlock());
            const Bytes before = Save();
            m_messages.clear();
            SetCursor(1, 1, 0);
            // A refusal still counts as the command being handled, so the result is true. What
            // tells the cases apart is the message and the unchanged history.
            ASSERT_TRUE(m_doc->DoCommand(command));
            EXPECT_EQ(m_messages, std::vector<std::string> { expected });
            EXPECT_EQ(m_doc->GetHistory().GetCount(), 0);
            EXPECT_EQ(Save(), before);
        }
    }
}

TEST_F(PasteCommands, BlocksCopiedFromRealScoresPasteAndTheScoreOpensAgain)
{
    // Every kind of record a track measure holds, as the program makes and saves it, passes the paste's checks:
    // the fixture document's tracks, and a measure holding one sound record of every other kind.
    auto check = [this](const char* name) {
        // Expects a filled clipboard, an empty history and a score with a second track and a
        // second measure. It ends with the paste undone and so leaves the score as it found it.
        SCOPED_TRACE(name);
        const Bytes before = Save();
        m_messages.clear();
        SetCursor(1, 1, 0);
        ASSERT_TRUE(m_doc->DoCommand(kPaste));
        EXPECT_TRUE(m_messages.empty());
        ASSERT_EQ(m_doc->GetHistory().GetCount(), 1);
        const Bytes after = Save();
        EXPECT_NE(after, before);
        // Reading the pasted score back into a new document is the real test: a record that a
        // paste lets through but a file's reader rejects would fail here.
        CScoreWindowDoc reopened;
        EXPECT_NO_THROW(fixture::ReadFromBytes(reopened, after));
        m_doc->UndoTask();
        EXPECT_EQ(Save(), before);
    };

    m_doc = fixture::MakeFixtureDocument();
    m_doc->LayoutAllPages(TRUE);
    m_doc->GetSelection()->SelectTracks(0, Score().GetTrackCount() - 1, FALSE);
    ASSERT_TRUE(m_doc->DoCommand(kCopy));
    m_doc->GetSelection()->Clear();
    check("the fixture document");

    Build(3);
    std::vector<Bytes> records;
    fixture::NoteSpec note { .time = 0, .pos = 100 };
    note.marks = { fixture::MarkSpec {} };
    records.push_back(fixture::Note(note));
    records.push_back(fixture::Note({ .type = kRestItem, .time = 480, .pos = 350 }));
    records.push_back(fixture::Note({ .type = kRawNoteItem, .time = 960, .pos = 600 }));
    // These kinds reach from one place to another and are built with an end position, so they are
    // written by hand and not by the general loop below.
    for (const BYTE span : { kTieItem, kSlurItem, kGlissandoItem, kTupletItem, kCrescItem }) {
        records.push_back(fixture::Span({ .type = span, .time = 0, .pos = 100, .endPos = 600 }));
    }
    for (int type = 0; type < kEndItem; ++type) {
        // Kinds without a positive stored size cannot be built as a plain fixed-size item and are
        // passed over.
        if (GetStoredItemSize(static_cast<BYTE>(type), 0) <= 0) {
            continue;
        }
        const Bytes item = fixture::Item({ .type = static_cast<BYTE>(type), .time = 1440, .pos = 850 });
        const bool placed = type == kNoteItem || type == kRestItem || type == kRawNoteItem || type == kTieItem ||
                            type == kSlurItem || type == kGlissandoItem || type == kTupletItem || type == kCrescItem;
        // Three conditions decide: not already added above, allowed in a track measure's list, and
        // sound as a stored record in its plain form. The kinds are found by asking the program's
        // own functions, so a new one joins the test without a change here.
        if (!placed && ListAcceptsKind(ItemListKind::trackMeasureItems, static_cast<BYTE>(type)) &&
            IsSoundStoredRecord(item.data(), static_cast<int>(item.size()))) {
            records.push_back(item);
        }
    }
    // Eight records are added by hand, so more than 20 means the loop found at least 13 further
    // kinds. This guards against filters that turn nearly everything away and leave little to
    // test.
    ASSERT_GT(records.size(), 20u);
    fixture::AddTrackItems(Score(), 0, 1, records);
    {
        // The source is read back before anything is copied. If the score could not be opened even
        // now, a later failure would wrongly point to the paste.
        CScoreWindowDoc source;
        ASSERT_NO_THROW(fixture::ReadFromBytes(source, Save())) << "the score to copy from opens again";
    }
    m_doc->GetSelection()->SelectTracks(0, 0, FALSE);
    ASSERT_TRUE(m_doc->DoCommand(kCopy));
    m_doc->GetSelection()->Clear();
    check("every kind of record");
}

} // namespace
