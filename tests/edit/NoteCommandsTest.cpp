// The Notes commands that change the selected notes in place: spelling, stem direction and the staff a head or
// rest is drawn on. Each checks the records it should change and that Undo and Redo give the file back.
#include "tests/platform/WinTestSupport.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "edit/CEnharmonicTask.h"
#include "edit/CFlipTask.h"
#include "edit/CNewStaffTask.h"
#include "foundation/ResString.h"
#include "items/CRawNote.h"
#include "items/NoteRecord.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/core/LittleEndian.h"
#include "score/CScore.h"
#include "score/CSelect.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "tests/support/ItemBuilders.h"
#include "tests/support/ScoreBuilders.h"

namespace {

using fixture::Bytes;

class NoteCommands : public wintest::WinTest {
protected:
    void SetUp() override
    {
        wintest::WinTest::SetUp();
        RegisterStringTable();
        SetMessageBoxResponder([this](const MessageBoxRequest& request) {
            m_messages.push_back(request.text);
            return IDOK;
        });
        Reset();
    }
    void TearDown() override
    {
        SetMessageBoxResponder({});
        m_doc.reset();
        wintest::WinTest::TearDown();
    }

public:
    // Tracks of 2 empty measures.
    void Reset(int tracks = 3)
    {
        m_doc = std::make_unique<CVesDoc>();
        ASSERT_TRUE(Score().BuildStructure(2, tracks));
        m_doc->LayoutAllPages(FALSE);
    }
    CScore& Score() { return *m_doc->GetScore(); }
    CTrkBar* TrkBar(int t, int b) { return Score().GetTrackBar(t, b); }
    void Add(int t, int b, const fixture::NoteSpec& spec)
    {
        fixture::AddTrackItems(Score(), t, b, { fixture::Note(spec) });
    }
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
        EXPECT_TRUE(m_doc->DoCommand(command));
        const Bytes after = Saved();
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

int RestOffset(CBarItem* rest)
{
    return SignExtend3(LoadU8(rest->Rec() + NoteRecord::kRestLink) >> HeadRecord::kStaffOffsetShift);
}

TEST_F(NoteCommands, DisplayOnAnotherStaffStaysWithinTwoStavesAndTheScore)
{
    // A head on the last track cannot go further down.
    Add(2, 0, Quarter(0, { Head(0, 71) }));
    SelectAll(2, 0);
    RunAndCheckUndo(CNewStaffTask::kNextCommand);
    EXPECT_EQ(NoteAt(2, 0, 0)->GetHeadStaffOffset(0), 0);

    // A rest on the first of six tracks pushed down five times stops two staves down; a 3-bit offset let
    // grow without bound would wrap round to -4.
    Reset(6);
    fixture::NoteSpec rest { .type = kRestItem, .time = 0, .pos = 100, .value = 3 };
    Add(0, 0, rest);
    const std::vector<int> expected = { 1, 2, 2, 2, 2 };
    for (int expect : expected) {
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
    m_doc->GetSelection()->SelectItem(NoteAt(0, 0, 0), 1, TrkBar(0, 0));
    EXPECT_TRUE(RunAndCheckUndo(CNewStaffTask::kNextCommand));
    CRawNote* note = NoteAt(0, 0, 0);
    for (int h = 0; h < 2; ++h) {
        EXPECT_EQ(note->GetHeadStaffOffset(h), note->GetHeadKey(h) == 77 ? 1 : 0) << h;
    }
}

} // namespace
