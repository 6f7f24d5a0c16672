// Step input at the insertion cursor: played steps drained from the step queue, the computer keyboard's keys, rests,
// tuplet groups, notes running past the last barline, chord symbols and Backspace; every entry is undone back to the
// very bytes the score had, also on a track far down the score.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "InstrMgr/CChordLib.h"
#include "app/CStepWnd.h"
#include "document/CScoreWindowDoc.h"
#include "edit/CChordTool.h"
#include "foundation/ResString.h"
#include "foundation/Ticks.h"
#include "items/CRawNote.h"
#include "items/ChordRecord.h"
#include "items/NoteRecord.h"
#include "midi/CMidi.h"
#include "midi/EngineLinks.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/kernel/Kernel.h"
#include "platform/win/WinDefs.h"
#include "score/CBar.h"
#include "score/CBarItem.h"
#include "score/CPreferences.h"
#include "score/CScore.h"
#include "score/CScoreTask.h"
#include "score/CTaskHistory.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ItemTypes.h"
#include "score/TransportState.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/MessageLog.h"
#include "tests/support/ScoreBuilders.h"

namespace {

using fixture::Bytes;

// Feeds a note-on (status 0x90, first channel) straight into the queue's MIDI entry point, with no
// device or thread between. Nothing reaches the score here: a test calls DrainStepInput afterwards
// to turn the finished steps into entries.
void Press(CStepQueue& queue, BYTE key, BYTE velocity = 100)
{
    queue.OnMidiEvent(MIDIEVENT { 0, 0x90, key, velocity, 0 });
}
// A note-off proper (status 0x80). The release velocity of 40 is not zero, so this differs from
// LiftByZero in both the status byte and the velocity.
void Lift(CStepQueue& queue, BYTE key)
{
    queue.OnMidiEvent(MIDIEVENT { 0, 0x80, key, 40, 0 });
}
// A note-on of velocity 0 releases the key.
void LiftByZero(CStepQueue& queue, BYTE key)
{
    // The status byte is the same as in Press; by the MIDI convention the zero velocity alone
    // turns it into a release.
    queue.OnMidiEvent(MIDIEVENT { 0, 0x90, key, 0, 0 });
}

// A plain copy of one item, with no pointer into the score, so a list of these can still be
// compared after later edits. The time is in ticks from the start of the measure, 480 to a
// quarter.
struct StepItem {
    int bar;
    BYTE type;
    int time;
    std::vector<int> keys; // heads of a note
};

// Builds a document with a step window attached to it. A test calls Make first, since neither
// object exists before that; tests that loop over cases call it again to start from a fresh score.
// Transport state, keyboard thru and the message box responder are global to the program, so SetUp
// and TearDown bracket them.
class StepInput : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterStringTable();
        // Answers message boxes with OK at once, so that a test that raises one does not wait for
        // a person.
        SetMessageBoxResponder([](const MessageBoxRequest&) { return IDOK; });
        m_state = GetTransportState();
        // Entry needs a stopped transport: while it plays, DrainStepInput enters nothing and
        // OnStepKey refuses the key, as StepsWaitWhileTheTransportRuns checks.
        SetTransportState(kTransportStopped);
        // Steps make the keyboard thru follow the cursor's voice.
        m_thru = GetPreferences().GetThru();
    }
    void TearDown() override
    {
        // The window goes first, while the document it is attached to still exists. The thru is
        // put back after that, when there is no step window left that could make it follow a voice
        // again.
        m_wnd.reset();
        GetPreferences().SetThru(m_thru);
        SetTransportState(m_state);
        // Clears the responder. One test installs a responder that records into a vector of its
        // own, which is gone once the test body ends, so it must not stay installed for the tests
        // that follow.
        SetMessageBoxResponder({});
    }
    // A score of `bars` 4/4 measures and `tracks` tracks, the cursor on a track at the start of a measure.
    void Make(int bars, int tracks, int track, int bar = 0)
    {
        m_doc = std::make_unique<CScoreWindowDoc>();
        ASSERT_TRUE(m_doc->GetScore()->BuildStructure(bars, tracks));
        m_doc->LayoutAllPages(FALSE);
        // The cursor gets its track and measure before the window is attached and opened, so the
        // window starts out on the place the test asked for.
        CScoreCursor& cursor = m_doc->GetCursor();
        cursor.track = static_cast<int16_t>(track);
        m_doc->SetCursorBar(bar, FALSE);
        m_wnd = std::make_unique<CStepWnd>();
        m_wnd->Attach(m_doc.get());
        m_wnd->Open();
    }
    CScore& Score() { return *m_doc->GetScore(); }
    // The live notes, rests, ties, tuplets and chord symbols of the cursor's track, measure by measure.
    std::vector<StepItem> Items()
    {
        // The list follows the measures and, inside a measure, the order in which LiveItems gives
        // the items. Tests compare the resulting text as a whole, so that order is part of what
        // they check.
        std::vector<StepItem> items;
        const int track = m_doc->GetCursor().track;
        for (int bar = 0; bar < Score().GetBarCount(); ++bar) {
            for (CBarItem* item : Score().GetTrackBar(track, bar)->LiveItems()) {
                const BYTE type = item->GetType();
                // Other kinds, beams among them, are skipped, so the expected texts stay the same
                // whether or not automatic beaming adds items of its own.
                if (type != kNoteItem && type != kRestItem && type != kTieItem && type != kTupletItem &&
                    type != kChordItem) {
                    continue;
                }
                // The key list stays empty unless the item is a note; a rest or a tie is therefore
                // described by its type and time alone.
                StepItem found { bar, type, item->GetTime(), {} };
                if (type == kNoteItem) {
                    auto* note = static_cast<CRawNote*>(item);
                    for (int h = 0; h < note->GetHeadCount(); ++h) {
                        found.keys.push_back(note->GetHeadKey(h));
                    }
                }
                items.push_back(found);
            }
        }
        return items;
    }
    std::string Describe(const std::vector<StepItem>& items)
    {
        // Writes measure, type and time, then the keys, and closes the item with a semicolon and a
        // space. A chord of C and E on beat 2 of the first measure gives "0:144@480 60 64; ". The
        // expected texts need that trailing space too.
        std::string text;
        for (const StepItem& item : items) {
            text += std::to_string(item.bar) + ":" + std::to_string(item.type) + "@" + std::to_string(item.time);
            for (int key : item.keys) {
                text += " " + std::to_string(key);
            }
            text += "; ";
        }
        return text;
    }
    // Sends a key that the window must accept. isChar is true for a typed character and false for
    // a virtual key such as VK_RETURN. Tests that expect a refusal call OnStepKey themselves.
    void Key(UINT code, bool isChar = true) { EXPECT_TRUE(m_wnd->OnStepKey(code, isChar)) << code; }
    // Three quarter rests, then a half note from beat 4, tied into the next measure; the cursor after it, the quarter
    // chosen again.
    void EnterTieOverTheBarline()
    {
        // Note value 2 is the quarter (480 ticks) and 1 the half (960). Three rests bring the
        // cursor to tick 1440 of a 1920-tick measure, so the half note has 480 ticks before the
        // barline and 480 after it: two tied quarters, with the cursor left at tick 480 of the
        // next measure.
        m_wnd->SetNoteValue(2);
        for (int i = 0; i < 3; ++i)
            Key(' ');
        m_wnd->SetNoteValue(1);
        Key(VK_RETURN, false);
        m_wnd->SetNoteValue(2);
    }
    // What is wrong with the ties of the cursor's track: a tie whose first or last note is missing, a head marked as
    // starting or ending a tie that is not there. Empty when nothing is.
    std::string TieFaults()
    {
        // Checks both directions: from each tie item to its two notes, and from the marks on the
        // note heads back to a tie. An edit that removes one side and forgets the other shows up
        // here, with the measure and tick of the fault in the text.
        std::string faults;
        const int track = m_doc->GetCursor().track;
        for (int bar = 0; bar < Score().GetBarCount(); ++bar) {
            CTrkBar* trkBar = Score().GetTrackBar(track, bar);
            trkBar->SetContext();
            for (CBarItem* item : trkBar->LiveItems()) {
                const std::string at = std::to_string(bar) + "@" + std::to_string(item->GetTime()) + "; ";
                if (item->GetType() == kTieItem) {
                    int16_t head = 0;
                    if (trkBar->FindStartNote(item) == nullptr) {
                        faults += "tie without its first note " + at;
                    }
                    // A tie over a barline is kept in the measure of its first note, so its last
                    // note can lie in the next measure. The head argument has to be passed, but
                    // its value is not looked at here.
                    if (trkBar->FindOtherEnd(item, &head, false) == nullptr) {
                        faults += "tie without its last note " + at;
                    }
                    continue;
                }
                if (item->GetType() != kNoteItem) {
                    continue;
                }
                auto* note = static_cast<CRawNote*>(item);
                for (int16_t h = 0; h < note->GetHeadCount(); ++h) {
                    // The two marks are separate bits, and a note in the middle of a chain of ties
                    // carries both, so they are tested independently of each other.
                    const BYTE ties = note->GetHeadTies(h);
                    if ((ties & HeadRecord::kTieStarts) != 0 && trkBar->FindTieFrom(note, h) == nullptr) {
                        faults += "start mark without a tie " + at;
                    }
                    if ((ties & HeadRecord::kTieEnds) != 0 && trkBar->FindTieTo(note, h) == nullptr) {
                        faults += "end mark without a tie " + at;
                    }
                }
            }
        }
        return faults;
    }
    // One measure's part of Describe, without the measure number.
    std::string DescribeBar(int bar)
    {
        // Sets the measure number to 0 in a copy of each item, so that two measures with equal
        // content give equal text and can be compared directly.
        std::vector<StepItem> items;
        for (StepItem item : Items()) {
            if (item.bar == bar) {
                item.bar = 0;
                items.push_back(item);
            }
        }
        return Describe(items);
    }
    // Collects the whole track again on each call, so the number reflects the score as it stands
    // at that moment, also after an edit or an Undo.
    int Count(int bar, BYTE type)
    {
        int count = 0;
        for (const StepItem& item : Items()) {
            count += item.bar == bar && item.type == type ? 1 : 0;
        }
        return count;
    }

    std::unique_ptr<CVesDoc> m_doc;
    // Declared after the document and therefore destroyed before it, which keeps the same order as
    // TearDown should the window still exist by then.
    std::unique_ptr<CStepWnd> m_wnd;

private:
    // The global values found by SetUp, kept so that TearDown can give them back.
    int16_t m_state { 0 };
    CPreferences::Thru m_thru {};
};

// One row of the entry table: what is done, and the track, cursor and number of measures it must
// leave behind. An empty expected text selects the separate check for a note running past the last
// barline.
struct EntryCase {
    const char* name;
    std::function<void(CStepWnd&, CStepQueue&)> act;
    // Notes (type 144), rests, ties, tuplets and chord symbols of the track afterwards.
    std::string expected;
    int cursorBar;
    int cursorTime;
    int bars; // measures afterwards
};

// Runs the table on the first track and on the nineteenth of twenty. The bytes saved before the
// entry are compared with those saved after undoing the whole history, so a change that Undo
// misses anywhere in the saved score fails the test, not just one on the track in question.
TEST_F(StepInput, EachEntryLandsAtTheCursorAndUndoesToTheSameBytes)
{
    const std::string note = std::to_string(kNoteItem);
    const std::string rest = std::to_string(kRestItem);
    const std::vector<EntryCase> cases = {
        { "three-key chord, one key released by velocity 0",
          [](CStepWnd& w, CStepQueue& q) {
              // The step ends when the last held key goes up, here 67, whichever way the keys are
              // released. Three presses and three releases therefore make one step, and the cursor
              // moves on by one quarter to 480.
              Press(q, 60);
              Press(q, 64);
              Press(q, 67);
              Lift(q, 64);
              LiftByZero(q, 60);
              Lift(q, 67);
              EXPECT_EQ(w.DrainStepInput(), 1);
          },
          "0:" + note + "@0 60 64 67; ", 0, 480, 2 },
        { "a released key the step never held completes nothing",
          [](CStepWnd& w, CStepQueue& q) {
              // The release of 61 must not close the step that 60 has opened, so the first drain
              // finds nothing. After 60 is lifted, 62 forms a second step, and one drain enters
              // both, at ticks 0 and 480.
              Press(q, 60);
              Lift(q, 61);
              EXPECT_EQ(w.DrainStepInput(), 0);
              Lift(q, 60);
              Press(q, 62);
              Lift(q, 62);
              EXPECT_EQ(w.DrainStepInput(), 2);
          },
          "0:" + note + "@0 60; 0:" + note + "@480 62; ", 0, 960, 2 },
        { "keypad Enter then Return build one chord, then move on",
          [](CStepWnd& w, CStepQueue&) {
              // Keypad Enter puts the current pitch, 60, at tick 0 and leaves the cursor there.
              // Return then adds 64 to the same note and moves on to 480, where the last Return
              // enters 67 and leaves the cursor at 960.
              EXPECT_TRUE(w.OnStepKey(CStepWnd::kKeypadEnter, false));
              EXPECT_TRUE(w.OnStepKey('e', true));
              EXPECT_TRUE(w.OnStepKey(VK_RETURN, false));
              EXPECT_TRUE(w.OnStepKey('g', true));
              EXPECT_TRUE(w.OnStepKey(VK_RETURN, false));
          },
          "0:" + note + "@0 60 64; 0:" + note + "@480 67; ", 0, 960, 2 },
        { "rests: space, and Return in rest mode",
          [](CStepWnd& w, CStepQueue&) {
              // Space enters a rest in either mode, while Return follows the mode. The equals key
              // switches rest mode on for the second rest and off again, so the third entry is a
              // note at tick 960.
              EXPECT_TRUE(w.OnStepKey(' ', true));
              EXPECT_TRUE(w.OnStepKey('=', true));
              EXPECT_TRUE(w.OnStepKey(VK_RETURN, false));
              EXPECT_TRUE(w.OnStepKey('=', true));
              EXPECT_TRUE(w.OnStepKey(VK_RETURN, false));
          },
          "0:" + rest + "@0; 0:" + rest + "@480; 0:" + note + "@960 60; ", 0, 1440, 2 },
        { "a half note from beat 4 of the last measure runs into an appended one, tied",
          [](CStepWnd& w, CStepQueue&) {
              // Starts in the last of two measures. The rests end at tick 1440, so half of the
              // 960-tick note has no room; a third measure is appended for it, and the cursor ends
              // at tick 480 there.
              w.SetNoteValue(2);
              for (int i = 0; i < 3; ++i) {
                  EXPECT_TRUE(w.OnStepKey(' ', true));
              }
              w.SetNoteValue(1);
              EXPECT_TRUE(w.OnStepKey(VK_RETURN, false));
          },
          "", 2, 480, 3 },
        { "Backspace erases the last step and steps back",
          [](CStepWnd& w, CStepQueue&) {
              // Two notes bring the cursor to 960; Backspace removes the second and returns to
              // 480. The erasure is a history entry of its own, the third after the two notes,
              // hence index 2, and it is undone like the others.
              EXPECT_TRUE(w.OnStepKey(VK_RETURN, false));
              EXPECT_TRUE(w.OnStepKey('d', true));
              EXPECT_TRUE(w.OnStepKey(VK_RETURN, false));
              EXPECT_TRUE(w.OnStepKey(VK_BACK, false));
              EXPECT_EQ(w.GetDocument()->GetHistory().GetTask(2)->GetCommandID(), CStepWnd::kEraseUndo);
          },
          "0:" + note + "@0 60; ", 0, 480, 2 },
    };
    for (const int track : { 0, 18 }) {
        for (const EntryCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " on track " + std::to_string(track));
            // A row that expects three measures must start in the last of the two given, or
            // nothing would be appended; the other rows start in the first.
            Make(2, 20, track, c.bars == 3 ? 1 : 0);
            const Bytes before = fixture::SaveToBytes(*m_doc);
            c.act(*m_wnd, m_wnd->GetQueue());
            const std::string items = Describe(Items());
            if (!c.expected.empty()) {
                EXPECT_EQ(items, c.expected);
            } else {
                // Past the barline: the last measure ends with a tied quarter, the new one starts with its rest.
                EXPECT_NE(items.find("1:" + note + "@1440 60"), std::string::npos) << items;
                EXPECT_NE(items.find("2:" + note + "@0 60"), std::string::npos) << items;
                EXPECT_NE(items.find(std::to_string(kTieItem) + "@"), std::string::npos) << items;
            }
            EXPECT_EQ(m_doc->GetCursor().bar, c.cursorBar);
            EXPECT_EQ(m_doc->GetCursor().time, c.cursorTime);
            EXPECT_EQ(Score().GetBarCount(), c.bars);
            ASSERT_GT(m_doc->GetHistory().GetCount(), 0);
            // Entry 0 is the oldest. Rests carry the same command as notes: two of the rows begin
            // with a rest and are held to it as well.
            EXPECT_EQ(m_doc->GetHistory().GetTask(0)->GetCommandID(), CStepWnd::kNoteUndo);
            // Takes back the entries one by one until none is left. In the row that appended a
            // measure, this has to remove the measure too for the bytes to match.
            while (m_doc->GetHistory().CanUndo()) {
                ASSERT_TRUE(m_doc->GetHistory().Undo());
            }
            EXPECT_TRUE(fixture::SaveToBytes(*m_doc) == before);
        }
    }
}

} // namespace

namespace {

// Choice 16 is the triplet quarter: 480 × 2 / 3 = 320 ticks. A single triplet note gets no tuplet
// item, the second brings one, and the third must extend the group without leaving a second item.
// Three steps end at 960, the length of two plain quarters.
TEST_F(StepInput, ThreeTripletQuartersGetATupletItemOnceTheGroupHasTwo)
{
    Make(2, 3, 1);
    ASSERT_TRUE(m_wnd->ChooseValue(16));
    EXPECT_EQ(m_wnd->GetStepLength(), 320);
    const Bytes before = fixture::SaveToBytes(*m_doc);
    auto tuplets = [this] {
        int count = 0;
        for (const StepItem& item : Items()) {
            count += item.type == kTupletItem ? 1 : 0;
        }
        return count;
    };
    Key(VK_RETURN, false);
    EXPECT_EQ(tuplets(), 0);
    Key(VK_RETURN, false);
    EXPECT_EQ(tuplets(), 1);
    Key(VK_RETURN, false);
    EXPECT_EQ(tuplets(), 1) << "the group's item is replaced, not doubled";
    EXPECT_EQ(m_doc->GetCursor().time, 960);
    for (CBarItem* item : Score().GetTrackBar(1, 0)->LiveItems()) {
        // The ratio is also stored in the note heads, three in the time of two, and not just in
        // the tuplet item, so both have to agree once the group is complete.
        if (item->GetType() == kNoteItem) {
            EXPECT_EQ(static_cast<CRawHead*>(item)->GetTupletCount(), 3);
            EXPECT_EQ(static_cast<CRawHead*>(item)->GetTupletNormal(), 2);
        }
    }
    while (m_doc->GetHistory().CanUndo()) {
        ASSERT_TRUE(m_doc->GetHistory().Undo());
    }
    EXPECT_TRUE(fixture::SaveToBytes(*m_doc) == before);
}

// In chord symbol mode a step of one key is taken from the queue and dropped without a history
// entry. A step of several keys becomes a symbol at the cursor, which then moves on by the step
// length as it does for a note.
TEST_F(StepInput, ChordSymbolModeNamesPlayedChordsAndIgnoresSingleNotes)
{
    Make(2, 3, 2);
    m_wnd->SetMode(CStepWnd::kChordSymbols);
    const Bytes before = fixture::SaveToBytes(*m_doc);
    CStepQueue& queue = m_wnd->GetQueue();
    Press(queue, 62);
    Lift(queue, 62);
    EXPECT_EQ(m_wnd->DrainStepInput(), 0);
    EXPECT_TRUE(fixture::SaveToBytes(*m_doc) == before);
    EXPECT_EQ(m_doc->GetHistory().GetCount(), 0);
    for (BYTE key : { 60, 64, 67 }) {
        Press(queue, key);
    }
    // The keys go up in another order than they went down; the chord is named from the keys of the
    // step, once the last of them is lifted.
    for (BYTE key : { 67, 60, 64 }) {
        Lift(queue, key);
    }
    EXPECT_EQ(m_wnd->DrainStepInput(), 1);
    CBarItem* symbol = nullptr;
    for (CBarItem* item : Score().GetTrackBar(2, 0)->LiveItems()) {
        if (item->GetType() == kChordItem) {
            symbol = item;
        }
    }
    ASSERT_NE(symbol, nullptr);
    EXPECT_EQ(symbol->GetTime(), 0);
    // Root steps count letters from C, so C is 0. The lowest key played is the root itself, so the
    // symbol must not carry a bass.
    EXPECT_EQ(LoadU8(symbol->Rec() + ChordRecord::kRootStep), 0);
    EXPECT_EQ(LoadU8(symbol->Rec() + ChordRecord::kBits) & ChordRecord::kHasBass, 0);
    EXPECT_EQ(m_doc->GetCursor().time, 480);
    ASSERT_TRUE(m_doc->GetHistory().Undo());
    EXPECT_TRUE(fixture::SaveToBytes(*m_doc) == before);
}

TEST_F(StepInput, WithAShippedChordLibraryPlayedChordsAreNamedByItsKinds)
{
    std::filesystem::path shipped;
    // Climbs from the folder of the test program towards the root until a folder with
    // resources/libraries is found, so the test does not depend on the folder it is started from
    // or on how deep the build folder lies.
    for (auto dir = std::filesystem::canonical("/proc/self/exe").parent_path(); dir != dir.parent_path();
         dir = dir.parent_path())
        if (std::filesystem::is_directory(dir / "resources" / "libraries")) {
            shipped = dir / "resources" / "libraries";
            break;
        }
    ASSERT_FALSE(shipped.empty());
    // The user folder is one that does not exist, so a library of the person running the test
    // cannot take the place of the shipped one.
    SetLibraryFolders("/nonexistent-user-libraries", shipped.string());
    CChordLib library;
    CFileRecord record;
    ASSERT_TRUE(library.Open(record, "Chord Library (Times 12pt)"));
    SetLibrary(LibraryKind::kChord, &library);
    Make(2, 1, 0);
    m_wnd->SetMode(CStepWnd::kChordSymbols);
    struct Case {
        std::vector<BYTE> keys;
        std::vector<int> tones;
        int rootStep;
        int bassStep; // -1: no bass
    };
    // Tones are semitones above the root, not above the lowest key. For 52, 55, 60 the root is C,
    // which gives 0, 4, 7, and the low E becomes the bass, letter step 2. For 57, 60, 64, 67 the
    // lowest key is the root: 0, 3, 7, 10 above A, step 5.
    const Case cases[] = {
        { { 57, 60, 64, 67 }, { 0, 3, 7, 10 }, 5, -1 }, // A C E G: Am7
        { { 52, 55, 60 }, { 0, 4, 7 }, 0, 2 },          // E G C: C over E
        { { 59, 62, 65, 69 }, { 0, 3, 6, 10 }, 6, -1 }, // B D F A: Bm7b5
    };
    CStepQueue& queue = m_wnd->GetQueue();
    for (const Case& c : cases) {
        for (BYTE key : c.keys)
            Press(queue, key);
        for (BYTE key : c.keys)
            Lift(queue, key);
        EXPECT_EQ(m_wnd->DrainStepInput(), 1);
    }
    // The library is a local object, so the global pointer to it is cleared here, ahead of the
    // ASSERT below that could leave the test early.
    SetLibrary(LibraryKind::kChord, nullptr);
    SetLibraryFolders({}, {});
    std::vector<CBarItem*> symbols;
    for (CBarItem* item : Score().GetTrackBar(0, 0)->LiveItems())
        if (item->GetType() == kChordItem)
            symbols.push_back(item);
    ASSERT_EQ(symbols.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const Case& c = cases[i];
        std::vector<int8_t> tones(c.tones.begin(), c.tones.end());
        // The stored entry is compared with a code built from the tones alone; the root and the
        // bass are stored apart from it and are checked separately.
        EXPECT_EQ(LoadU16(symbols[i]->Rec() + ChordRecord::kEntry),
                  CChordLib::MakeChordCode(0, tones.data(), static_cast<int>(tones.size())));
        EXPECT_EQ(LoadU8(symbols[i]->Rec() + ChordRecord::kRootStep), c.rootStep);
        const bool hasBass = (LoadU8(symbols[i]->Rec() + ChordRecord::kBits) & ChordRecord::kHasBass) != 0;
        EXPECT_EQ(hasBass, c.bassStep >= 0);
        if (c.bassStep >= 0) {
            EXPECT_EQ(LoadU8(symbols[i]->Rec() + ChordRecord::kBassStep), c.bassStep);
        }
    }
}

TEST_F(StepInput, ReturnInChordSymbolModeEntersThePalettesChoiceWithItsOption)
{
    Make(1, 1, 0);
    m_wnd->SetMode(CStepWnd::kChordSymbols);
    // The palette's choice is global and is reached by reference. It is put back straight after
    // the key press, before the checks, so a failing ASSERT cannot leave the changed choice to
    // other tests.
    const ChordChoice saved = CurrentChordChoice();
    CurrentChordChoice() = ChordChoice { .entry = 3, .rootStep = 4, .bassStep = 1, .hasBass = true, .option = true };
    Key(VK_RETURN, false);
    CurrentChordChoice() = saved;
    CBarItem* symbol = nullptr;
    for (CBarItem* item : Score().GetTrackBar(0, 0)->LiveItems()) {
        if (item->GetType() == kChordItem) {
            symbol = item;
        }
    }
    ASSERT_NE(symbol, nullptr);
    EXPECT_EQ(LoadI16(symbol->Rec() + ChordRecord::kEntry), 3);
    EXPECT_EQ(LoadU8(symbol->Rec() + ChordRecord::kRootStep), 4);
    EXPECT_EQ(LoadU8(symbol->Rec() + ChordRecord::kBassStep), 1);
    // Both bits are expected together: the bass is stored as present, and the choice's option
    // shows up as the hidden-bass bit. Masking with both leaves the other bits of the byte out of
    // the comparison.
    EXPECT_EQ(LoadU8(symbol->Rec() + ChordRecord::kBits) & (ChordRecord::kHasBass | ChordRecord::kBassHidden),
              ChordRecord::kHasBass | ChordRecord::kBassHidden);
}

TEST_F(StepInput, AChordTheLibraryCannotNameSoundsOnceAndEntersNothing)
{
    Make(1, 1, 0);
    m_wnd->SetMode(CStepWnd::kChordSymbols);
    // The keyboard thru follows the cursor's voice, so the chord sounds where that voice plays.
    const MidiThruSettings thru = MidiThru();
    // The thru starts on port 0 and channel 0, away from the voice's port 2 and channel 5. If the
    // chord arrives at port 2 with status 0x95, the thru must have followed the voice.
    SetMidiThru({ 0, 0, -1 });
    Score().GetTrack(0)->SetVoiceDevice(0, 2);
    Score().GetTrack(0)->SetVoiceChannel(0, 5);
    std::vector<std::vector<int>> sent;
    const ShortMessageSender previous = SetShortMessageSender([&](int16_t port, uint8_t s, uint8_t d1, uint8_t d2) {
        sent.push_back({ port, s, d1, d2, static_cast<int>(GetTicks60()) });
    });
    std::vector<std::string> messages;
    SetMessageBoxResponder(RecordMessages(messages));
    const Bytes before = fixture::SaveToBytes(*m_doc);
    CStepQueue& queue = m_wnd->GetQueue();
    // Two steps of one key come first. They must neither sound nor raise a message, so what is
    // recorded below can come only from the two-key step after them.
    for (BYTE key : { 60, 61 }) {
        Press(queue, key);
        Lift(queue, key);
    }
    for (BYTE key : { 60, 61 }) {
        Press(queue, key);
    }
    for (BYTE key : { 60, 61 }) {
        Lift(queue, key);
    }
    // The chord is held for a while before it is released. Under the virtual clock the time
    // between the two is exact and can be compared as a number; the real clock comes back right
    // after the drain.
    UseVirtualClock(1000);
    {
        apptest::ClockTender tender;
        EXPECT_EQ(m_wnd->DrainStepInput(), 0);
    }
    UseRealClock();
    // The recording sender writes into a local vector, so the previous one is put back before the
    // test ends.
    SetShortMessageSender(previous);
    SetMidiThru(thru);
    EXPECT_TRUE(fixture::SaveToBytes(*m_doc) == before);
    EXPECT_EQ(m_doc->GetHistory().GetCount(), 0);
    ASSERT_EQ(sent.size(), 4u) << "only the two-key step is sounded, once";
    const int t0 = sent[0][4];
    // Times are taken relative to the first message. Both keys start together with velocity 64 on
    // channel index 5 and are released 30 ticks later by note-ons of velocity 0.
    const std::vector<std::vector<int>> expected = {
        { 2, 0x95, 60, 64, t0 }, { 2, 0x95, 61, 64, t0 }, { 2, 0x95, 60, 0, t0 + 30 }, { 2, 0x95, 61, 0, t0 + 30 }
    };
    EXPECT_EQ(sent, expected);
    // The player is told, once, after hearing it.
    EXPECT_EQ(messages, std::vector<std::string> { "The chord you played was not recognized." });
}

TEST_F(StepInput, PitchKeysMoveTheCurrentPitch)
{
    Make(1, 1, 0);
    struct Case {
        int start;
        UINT code;
        bool isChar;
        int pitch;
    };
    // A letter picks its note within the octave from C to B that holds the current pitch, not the
    // nearest one: from 65, c gives 60. Semitone keys stop at 0 and 127. An octave that would
    // leave the range is refused whole: 120 up would be 132 and 11 down would be -1, so both stay.
    const Case cases[] = {
        { 60, 'a', true, 69 },    { 60, 'b', true, 71 }, { 65, 'c', true, 60 },   { 71, 'g', true, 67 },
        { 60, VK_UP, false, 61 }, { 60, '#', true, 61 }, { 127, '+', true, 127 }, { 60, VK_DOWN, false, 59 },
        { 0, '@', true, 0 },      { 60, 'o', true, 72 }, { 120, 'o', true, 120 }, { 60, 'O', true, 48 },
        { 11, 'O', true, 11 },
    };
    for (const Case& c : cases) {
        m_wnd->SetCurrentPitch(c.start);
        Key(c.code, c.isChar);
        EXPECT_EQ(m_wnd->GetCurrentPitch(), c.pitch) << c.start << " key " << c.code;
    }
    EXPECT_EQ(m_doc->GetHistory().GetCount(), 0) << "moving the pitch enters nothing";
}

TEST_F(StepInput, DotAndRestKeysAndArrowsChangeTheStepNotTheScore)
{
    Make(2, 1, 0);
    // The dot is a switch: a quarter of 480 becomes 720, and the second press brings back 480.
    Key('.');
    EXPECT_EQ(m_wnd->GetStepLength(), 720);
    Key('.');
    EXPECT_EQ(m_wnd->GetStepLength(), 480);
    Key('=');
    EXPECT_EQ(m_wnd->GetMode(), CStepWnd::kRests);
    Key(VK_UP, false);
    EXPECT_EQ(m_wnd->GetMode(), CStepWnd::kNotes) << "moving the pitch ends rest mode";
    Key(VK_RIGHT, false);
    Key(VK_RIGHT, false);
    EXPECT_EQ(m_doc->GetCursor().time, 960);
    // Left goes to the previous note and not back by one step. With nothing entered it lands on
    // the start of the measure, so the cursor jumps from 960 to 0 and not to 480.
    Key(VK_LEFT, false);
    EXPECT_EQ(m_doc->GetCursor().time, 0) << "no note before: back to the measure's start";
    EXPECT_EQ(m_doc->GetHistory().GetCount(), 0);
}

TEST_F(StepInput, BackspaceWithNothingBeforeTheCursorOnlyStepsBack)
{
    Make(2, 1, 0, 1);
    // Building the score may have marked it as changed. The flag is cleared here, so that finding
    // it set later could only be the work of the key presses.
    m_doc->SetModified(false);
    const Bytes before = fixture::SaveToBytes(*m_doc);
    // Inside the empty measure, then from its start into the empty one before.
    Key(VK_RIGHT, false);
    ASSERT_EQ(m_doc->GetCursor().time, 480);
    Key(VK_BACK, false);
    EXPECT_EQ(m_doc->GetCursor().bar, 1);
    EXPECT_EQ(m_doc->GetCursor().time, 0);
    Key(VK_BACK, false);
    EXPECT_EQ(m_doc->GetCursor().bar, 0);
    EXPECT_EQ(m_doc->GetHistory().GetCount(), 0);
    EXPECT_FALSE(m_doc->IsModified());
    EXPECT_EQ(fixture::SaveToBytes(*m_doc), before);
}

TEST_F(StepInput, StepsWaitWhileTheTransportRuns)
{
    Make(2, 1, 0);
    CStepQueue& queue = m_wnd->GetQueue();
    // The step is complete before the transport starts. It has to stay in the queue while playing
    // and be entered once, after the stop; the Return refused in between must leave nothing
    // behind.
    Press(queue, 60);
    Lift(queue, 60);
    SetTransportState(kTransportPlaying);
    EXPECT_EQ(m_wnd->DrainStepInput(), 0);
    EXPECT_FALSE(m_wnd->OnStepKey(VK_RETURN, false));
    SetTransportState(kTransportStopped);
    EXPECT_EQ(m_wnd->DrainStepInput(), 1);
    EXPECT_EQ(Describe(Items()), "0:" + std::to_string(kNoteItem) + "@0 60; ");
}

TEST_F(StepInput, DuplicatePreviousCopiesTheMeasureBeforeAndUndoes)
{
    Make(3, 2, 1);
    // The source measure holds an E at tick 0 and a rest at 480. From the second measure, the
    // command to the end fills measures 1 and 2 with the same content.
    Key('e');
    Key(VK_RETURN, false);
    Key(' ');
    m_doc->SetCursorBar(1, FALSE);
    m_doc->GetCursor().entry.time = 0;
    const Bytes before = fixture::SaveToBytes(*m_doc);
    EXPECT_TRUE(m_wnd->OnOptionCommand(CStepWnd::kDuplicateToEnd));
    const std::string note = std::to_string(kNoteItem);
    const std::string rest = std::to_string(kRestItem);
    EXPECT_EQ(Describe(Items()), "0:" + note + "@0 64; 0:" + rest + "@480; 1:" + note + "@0 64; 1:" + rest +
                                     "@480; 2:" + note + "@0 64; 2:" + rest + "@480; ");
    // Again over measures that hold the same already: nothing changes and no step is taken.
    const Bytes copied = fixture::SaveToBytes(*m_doc);
    const int steps = m_doc->GetHistory().GetCount();
    for (const UINT command : { CStepWnd::kDuplicatePrevious, CStepWnd::kDuplicateToEnd }) {
        EXPECT_FALSE(m_wnd->OnOptionCommand(command)) << command;
        EXPECT_EQ(m_doc->GetHistory().GetCount(), steps) << command;
        EXPECT_TRUE(fixture::SaveToBytes(*m_doc) == copied) << command;
    }
    // Both measures were filled as one history entry, and the repeated commands added none, so a
    // single Undo has to bring back the state before the copy.
    ASSERT_TRUE(m_doc->GetHistory().Undo());
    EXPECT_TRUE(fixture::SaveToBytes(*m_doc) == before);
    m_doc->SetCursorBar(0, FALSE);
    EXPECT_FALSE(m_wnd->OnOptionCommand(CStepWnd::kDuplicatePrevious)) << "nothing before the first measure";
}

TEST_F(StepInput, WholeMeasureStepsFillTheMeasureAndAppendAtTheEnd)
{
    Make(1, 2, 0);
    const Bytes before = fixture::SaveToBytes(*m_doc);
    // The 0 key chooses the whole note, 1920 ticks. The first one fills the measure exactly, and
    // the cursor rests at tick 1920, one past the last tick, until another step makes an appended
    // measure necessary.
    Key('0');
    Key(VK_RETURN, false);
    EXPECT_EQ(m_doc->GetCursor().bar, 0);
    EXPECT_EQ(m_doc->GetCursor().time, 1920) << "the cursor waits at the end of the last measure";
    EXPECT_EQ(Score().GetBarCount(), 1);
    Key(VK_RETURN, false);
    EXPECT_EQ(Score().GetBarCount(), 2) << "the next step needs a new measure";
    const std::string note = std::to_string(kNoteItem);
    EXPECT_EQ(Describe(Items()), "0:" + note + "@0 60; 1:" + note + "@0 60; ");
    auto* first = static_cast<CRawHead*>(Score().GetTrackBar(0, 0)->GetItemBuffer());
    // The type is confirmed before the value is read, since the pointer was cast without a check
    // and the first item in the buffer might be of another kind.
    ASSERT_EQ(first->GetType(), kNoteItem);
    EXPECT_EQ(first->GetValueCode(), 1) << "a whole note";
    while (m_doc->GetHistory().CanUndo()) {
        ASSERT_TRUE(m_doc->GetHistory().Undo());
    }
    EXPECT_EQ(Score().GetBarCount(), 1);
    EXPECT_TRUE(fixture::SaveToBytes(*m_doc) == before);
}

TEST_F(StepInput, AutomaticPositioningAndBeamingActOnEachNoteStep)
{
    // A pointer into the live preference block: writing to it changes the settings for the whole
    // program, so both bytes are saved here and put back after the loop.
    BYTE* prefs = GetPreferences().GetBlock();
    const BYTE position = prefs[PrefField::kAutoPosition];
    const BYTE beam = prefs[PrefField::kAutoBeam];
    struct Case {
        BYTE position;
        BYTE beam;
    };
    for (const Case c : { Case { 1, 1 }, Case { 0, 1 }, Case { 1, 0 }, Case { 0, 0 } }) {
        SCOPED_TRACE(testing::Message() << "positioning " << int(c.position) << ", beaming " << int(c.beam));
        prefs[PrefField::kAutoPosition] = c.position;
        prefs[PrefField::kAutoBeam] = c.beam;
        Make(1, 1, 0);
        // An eighth, moved off the place its time gives it (as a drag leaves a note), then three more eighths.
        Key('8');
        Key(VK_RETURN, false);
        CTrkBar* trkBar = Score().GetTrackBar(0, 0);
        trkBar->SetContext();
        const CBar* bar = Score().GetBar(0);
        CBarItem* first = nullptr;
        for (CBarItem* item : trkBar->LiveItems()) {
            if (item->GetType() == kNoteItem) {
                first = item;
            }
        }
        ASSERT_NE(first, nullptr);
        const uint16_t byTime = static_cast<uint16_t>(bar->TimeToPos(0));
        // Puts the first note 37 units to the right of the place its time gives. The later steps
        // respace it if positioning is on and leave the offset alone if it is off, which makes the
        // setting's effect visible.
        first->SetPos(static_cast<uint16_t>(byTime + 37));
        for (int i = 0; i < 3; ++i) {
            Key(VK_RETURN, false);
        }
        // The measure is fetched again instead of using the pointers taken before the three
        // entries.
        trkBar = Score().GetTrackBar(0, 0);
        trkBar->SetContext();
        int beams = 0;
        int notes = 0;
        uint16_t firstPos = 0;
        for (CBarItem* item : trkBar->LiveItems()) {
            beams += item->GetType() == kBeamItem ? 1 : 0;
            if (item->GetType() == kNoteItem) {
                // Keeps the position of the first note met and merely counts the others.
                firstPos = notes++ == 0 ? item->GetPos() : firstPos;
            }
        }
        EXPECT_EQ(notes, 4);
        EXPECT_EQ(beams > 0, c.beam != 0);
        EXPECT_EQ(firstPos, c.position != 0 ? byTime : byTime + 37) << "the first note respaced by its time";
    }
    prefs[PrefField::kAutoPosition] = position;
    prefs[PrefField::kAutoBeam] = beam;
}

TEST_F(StepInput, SemicolonTiesThePreviousTwoNotes)
{
    // With one note before the cursor there is nothing to tie, and the key is refused. With notes
    // at 0 and 480 it adds one tie as its own history entry, while the cursor stays at 960.
    Make(2, 2, 1);
    Key(VK_RETURN, false);
    EXPECT_FALSE(m_wnd->OnStepKey(';', true)) << "one note is not enough";
    Key(VK_RETURN, false);
    const Bytes before = fixture::SaveToBytes(*m_doc);
    Key(';');
    int ties = 0;
    for (const StepItem& item : Items()) {
        ties += item.type == kTieItem ? 1 : 0;
    }
    EXPECT_EQ(ties, 1);
    EXPECT_EQ(m_doc->GetCursor().time, 960) << "the cursor stays where the entry goes on";
    ASSERT_TRUE(m_doc->GetHistory().Undo());
    EXPECT_TRUE(fixture::SaveToBytes(*m_doc) == before);
}

TEST_F(StepInput, ForcedStemsAndAccidentalsReachTheEnteredNote)
{
    Make(1, 1, 0);
    EXPECT_TRUE(m_wnd->OnOptionCommand(CStepWnd::kForceStemsDown));
    EXPECT_TRUE(m_wnd->OnOptionCommand(CStepWnd::kForceFlats));
    // Key 61 is entered twice under different forcing: as D flat with flats, then as C sharp with
    // sharps. The sounding pitch is the same, so only the staff line tells the two spellings
    // apart.
    m_wnd->SetCurrentPitch(61);
    Key(VK_RETURN, false);
    EXPECT_TRUE(m_wnd->OnOptionCommand(CStepWnd::kForceSharps));
    Key(VK_RETURN, false);
    std::vector<int> lines;
    for (CBarItem* item : Score().GetTrackBar(0, 0)->LiveItems()) {
        if (item->GetType() == kNoteItem) {
            lines.push_back(static_cast<CRawNote*>(item)->GetHeadLine(0));
        }
    }
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], lines[1] + 1) << "D flat stands a letter above C sharp";
    EXPECT_EQ(m_doc->GetCursor().entry.stemMode, 2);
    EXPECT_TRUE(m_wnd->OnOptionCommand(CStepWnd::kForceStemsDown));
    EXPECT_EQ(m_wnd->GetStemForcing(), 0) << "choosing the active forcing turns it off";
}

TEST_F(StepInput, OverwritingATiedNoteLeavesNoTiePointingIntoTheStep)
{
    const std::string note = std::to_string(kNoteItem);
    const std::string rest = std::to_string(kRestItem);
    struct Case {
        const char* name;
        std::function<void()> before; // ends with the cursor on the tied note
        std::string expected;         // after a D is entered there
    };
    // The tie over the barline, the cursor back on its second piece.
    const auto TieOverTheBarline = [this] {
        EnterTieOverTheBarline();
        Key(VK_LEFT, false);
    };
    const std::vector<Case> cases = {
        { "the second note of a tie from the measure before", TieOverTheBarline,
          "0:" + rest + "@0; 0:" + rest + "@480; 0:" + rest + "@960; 0:" + note + "@1440 60; 1:" + note + "@0 62; " },
        { "the second of two notes tied in one measure",
          [this] {
              Key(VK_RETURN, false);
              Key(VK_RETURN, false);
              Key(';');
              Key(VK_LEFT, false);
          },
          "0:" + note + "@0 60; 0:" + note + "@480 62; " },
        { "a note tied on into the next measure",
          [this, TieOverTheBarline] {
              // A second Left crosses the barline to the first half of the tie at tick 1440.
              // Replacing that note must also free the C after the barline, which stays as a plain
              // quarter.
              TieOverTheBarline();
              Key(VK_LEFT, false);
          },
          "0:" + rest + "@0; 0:" + rest + "@480; 0:" + rest + "@960; 0:" + note + "@1440 62; 1:" + note + "@0 60; " },
    };
    for (const int track : { 0, 18 }) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " on track " + std::to_string(track));
            Make(2, 20, track);
            c.before();
            // Makes sure that the setup did produce a sound tie; without one, the checks after the
            // overwrite would pass without testing anything.
            ASSERT_NE(Describe(Items()).find(std::to_string(kTieItem) + "@"), std::string::npos);
            ASSERT_EQ(TieFaults(), "");
            const Bytes before = fixture::SaveToBytes(*m_doc);
            Key('d');
            Key(VK_RETURN, false);
            EXPECT_EQ(Describe(Items()), c.expected);
            EXPECT_EQ(TieFaults(), "");
            ASSERT_TRUE(m_doc->GetHistory().Undo());
            EXPECT_TRUE(fixture::SaveToBytes(*m_doc) == before) << "one Undo gives the tie back";
        }
    }
}

TEST_F(StepInput, DuplicatePreviousCarriesTiesAndTupletsButNoTieOutOfTheMeasure)
{
    struct Row {
        const char* name;
        UINT command;
        int bar;
    };
    const Row rows[] = {
        { "one measure", CStepWnd::kDuplicatePrevious, 1 },
        { "to the end", CStepWnd::kDuplicateToEnd, 1 },
        { "a measure that begins with the end of a tie", CStepWnd::kDuplicatePrevious, 2 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Make(3, 2, 1);
        // Triplet quarters with the last two tied, then a whole note from beat 3 tied into the next measure.
        ASSERT_TRUE(m_wnd->ChooseValue(16));
        // The triplets start at 0, 320 and 640, and the semicolon ties the last two. The whole
        // note starts at 960 and has 960 ticks on either side of the barline, so the first measure
        // ends up with two ties: one inside it and one leading out.
        for (int i = 0; i < 3; ++i) {
            Key(VK_RETURN, false);
        }
        Key(';');
        ASSERT_TRUE(m_wnd->ChooseValue(0));
        Key(VK_RETURN, false);
        ASSERT_EQ(Count(0, kTupletItem), 1);
        ASSERT_EQ(Count(0, kTieItem), 2);
        ASSERT_EQ(TieFaults(), "");
        m_doc->SetCursorBar(row.bar, FALSE);
        m_doc->GetCursor().entry.time = 0;
        const Bytes before = fixture::SaveToBytes(*m_doc);
        ASSERT_TRUE(m_wnd->OnOptionCommand(row.command));
        EXPECT_EQ(TieFaults(), "");
        // Read after the command and not before: replacing the second measure removes the tie
        // leading into it, so the source itself has one tie fewer by now.
        const std::string source = DescribeBar(row.bar - 1);
        const int last = row.command == CStepWnd::kDuplicateToEnd ? 2 : row.bar;
        for (int bar = row.bar; bar <= last; ++bar) {
            EXPECT_EQ(DescribeBar(bar), source) << bar;
        }
        if (row.bar == 1) {
            EXPECT_EQ(Count(0, kTieItem), 1) << "the tie into the replaced measure went with its last note";
            EXPECT_EQ(Count(last, kTupletItem), 1);
            EXPECT_EQ(Count(last, kTieItem), 1);
            for (CBarItem* item : Score().GetTrackBar(1, last)->LiveItems()) {
                // Notes before tick 960 are the triplets; the one at 960 is the plain half note
                // and carries no such ratio.
                if (item->GetType() == kNoteItem && item->GetTime() < 960) {
                    EXPECT_EQ(static_cast<CRawHead*>(item)->GetTupletCount(), 3) << item->GetTime();
                }
            }
        } else {
            EXPECT_EQ(Count(0, kTieItem), 2) << "the measure before the copy keeps its ties";
            // The source begins with the end of a tie whose first note lies a measure earlier. The
            // copy has no such note before it, so it must come without a tie.
            EXPECT_EQ(Count(row.bar, kTieItem), 0);
        }
        ASSERT_TRUE(m_doc->GetHistory().Undo());
        EXPECT_TRUE(fixture::SaveToBytes(*m_doc) == before);
    }
}

TEST_F(StepInput, AfterAClickTheNextStepGoesToTheCursorAndTheThruFollowsItsVoice)
{
    for (const bool follow : { true, false }) {
        SCOPED_TRACE(follow ? "thru follows the tracks" : "thru stays");
        Make(2, 3, 1);
        // Four quarters fill the first measure, so that the step after the click has to replace a
        // note and not merely fill a gap.
        for (int i = 0; i < 4; ++i) {
            Key(VK_RETURN, false);
        }
        CTrack* track = Score().GetTrack(1);
        track->SetVoiceDevice(0, 3);
        track->SetVoiceChannel(0, 7);
        track->SetVoicePatch(0, 12);
        // The thru starts on values that differ from the voice's in port, channel and patch, so
        // following and staying give different results for each of the three. TearDown puts the
        // original back.
        CPreferences::Thru thru = GetPreferences().GetThru();
        thru.follow = follow;
        thru.port = 0;
        thru.channel = 0;
        thru.patch = -1;
        GetPreferences().SetThru(thru);
        // The click placed the cursor on the second note of the first measure.
        m_doc->SetCursorBar(0, FALSE);
        CScoreCursor& cursor = m_doc->GetCursor();
        cursor.time = 480;
        cursor.position = static_cast<uint16_t>(Score().GetBar(0)->TimeToPos(480));
        // The window reports whether a hint concerned it: a changed number of measures does not, a
        // newly placed cursor does and updates both the thru and the display.
        EXPECT_FALSE(m_wnd->OnDocumentHint(CVesDoc::kHintBarCount));
        EXPECT_TRUE(m_wnd->OnDocumentHint(CVesDoc::kHintCursorPlaced));
        const CPreferences::Thru now = GetPreferences().GetThru();
        EXPECT_EQ(now.port, follow ? 3 : 0);
        EXPECT_EQ(now.channel, follow ? 7 : 0);
        EXPECT_EQ(now.patch, follow ? 12 : -1);
        // The display counts from 1: measure index 0 shows as 1, and tick 480 shows as beat 2.
        EXPECT_EQ(m_wnd->GetDisplay().measure, 1);
        EXPECT_EQ(m_wnd->GetDisplay().beat, 2);
        Key('e');
        Key(VK_RETURN, false);
        const std::string note = std::to_string(kNoteItem);
        EXPECT_EQ(Describe(Items()),
                  "0:" + note + "@0 60; 0:" + note + "@480 64; 0:" + note + "@960 60; 0:" + note + "@1440 60; ");
    }
}

TEST_F(StepInput, AClickBetweenBeatsStartsTheStepOnTheBeatAtOrBeforeIt)
{
    struct Case {
        int clicked; // the tick under the mouse in the second measure
        int start;   // where the step entered after the click starts
    };
    // The clicked tick is rounded down to a multiple of 480: 479 still belongs to beat 1, 480
    // starts beat 2, 1000 goes to 960 and 1919 to 1440.
    const Case cases[] = { { 0, 0 }, { 181, 0 }, { 479, 0 }, { 480, 480 }, { 1000, 960 }, { 1919, 1440 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clicked);
        Make(3, 1, 0);
        // No pane: the click hit nothing the cursor could take its time from.
        m_doc->SetCursorBar(1, FALSE);
        CScoreCursor& cursor = m_doc->GetCursor();
        cursor.time = static_cast<int16_t>(c.clicked);
        cursor.position = static_cast<uint16_t>(Score().GetBar(1)->TimeToPos(cursor.time));
        EXPECT_TRUE(m_wnd->OnDocumentHint(CVesDoc::kHintCursorPlaced));
        EXPECT_EQ(m_wnd->GetDisplay().beat, c.start / 480 + 1);
        EXPECT_EQ(m_wnd->GetDisplay().tick, 0);
        // Quarters to the measure's end fill it: none crosses the barline (the empty voice packs them from its
        // start).
        std::string expected;
        const std::string note = std::to_string(kNoteItem);
        // Enters as many quarters as fit between the beat and the barline. For a click at 1000 the
        // start is 960, so two are entered, and they are expected at ticks 0 and 480.
        for (int time = c.start; time < 1920; time += 480) {
            Key(VK_RETURN, false);
            expected += "1:" + note + "@" + std::to_string(time - c.start) + " 60; ";
        }
        EXPECT_EQ(Describe(Items()), expected);
    }
}

} // namespace

namespace {

// A step respaces the voice of its measure, which moves a note tied from the measure before back to its spaced place
// and the tie's end with it; the tie lies in that earlier measure, which the step's record must hold for Undo.
TEST_F(StepInput, AStepMovingANoteTiedFromTheMeasureBeforeUndoesTheTie)
{
    // The tie leads once out of the first measure and once out of a later one, from measure 0 into
    // 1 and from 2 into 3.
    for (const int bar : { 1, 3 }) {
        SCOPED_TRACE("tie into measure " + std::to_string(bar));
        Make(4, 3, 1, bar - 1);
        EnterTieOverTheBarline();
        // The tied note and the tie's end off the spaced place, as a sideways drag leaves them.
        constexpr uint16_t kDragged = 80;
        // Looks the tie up afresh on each call, so the test does not hold on to a pointer across
        // the step that changes the score.
        const auto tie = [this, bar] {
            CBarItem* found = nullptr;
            for (CBarItem* item : Score().GetTrackBar(1, bar - 1)->LiveItems())
                found = item->GetType() == kTieItem ? item : found;
            return found;
        };
        CBarItem* tied = Score().GetTrackBar(1, bar)->FindItemAt(0, 0, kNoteItem);
        ASSERT_NE(tie(), nullptr);
        ASSERT_NE(tied, nullptr);
        tied->SetPos(kDragged);
        tie()->SetEndPos(kDragged);
        // Taken after the drag, so Undo has to give back the dragged positions and not the spaced
        // ones.
        const Bytes before = fixture::SaveToBytes(*m_doc);
        Key('d');
        Key(VK_RETURN, false);
        ASSERT_NE(tie(), nullptr);
        // Guards the point of the test: if the step left the tie's end where it was, the
        // comparison after Undo would pass without showing that the earlier measure was recorded.
        ASSERT_NE(tie()->GetEndPos(), kDragged) << "the step no longer moves the tied note";
        ASSERT_TRUE(m_doc->GetHistory().Undo());
        EXPECT_TRUE(fixture::SaveToBytes(*m_doc) == before) << "Undo gives back the tie's end";
    }
}

} // namespace
