// The one rule of the task framework: a command whose run leaves the document's bytes as they were leaves no Undo
// step and does not mark the score modified, whichever task it is; one that changes them leaves one step that Undo
// takes back byte for byte. Each command runs on a selection it leaves unchanged (notes in another voice than the
// cursor's, nothing selected, or a state it has made already) and on one it changes.
#include "document/CScoreWindowDoc.h"
#include "tests/platform/WinTestSupport.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "edit/CAddBeamTask.h"
#include "edit/CEnharmonicTask.h"
#include "edit/CFillRestTask.h"
#include "edit/CMoveTrackTask.h"
#include "edit/CNotateAsTask.h"
#include "edit/CRebarTask.h"
#include "edit/CRespaceTask.h"
#include "edit/CVoiceTask.h"
#include "foundation/CommandIds.h"
#include "platform/commdlg/MessageBox.h"
#include "score/CScore.h"
#include "score/CSelect.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "tests/support/ItemBuilders.h"
#include "tests/support/MessageLog.h"
#include "tests/support/ScoreBuilders.h"

namespace {

using fixture::Bytes;

constexpr int16_t kNoChangeEighth = 240;

class NoChangeNoStep : public wintest::WinTest {
protected:
    void SetUp() override
    {
        wintest::WinTest::SetUp();
        RegisterStringTable();
        SetMessageBoxResponder(RecordMessages(m_messages));
    }
    void TearDown() override
    {
        SetMessageBoxResponder({});
        m_doc.reset();
        wintest::WinTest::TearDown();
    }

public:
    // Three tracks of two measures; the notes go into the first measure of the first track.
    void Reset(const std::vector<fixture::NoteSpec>& notes)
    {
        m_doc = std::make_unique<CScoreWindowDoc>();
        ASSERT_TRUE(m_doc->GetScore()->BuildStructure(2, 3));
        std::vector<Bytes> records;
        for (const fixture::NoteSpec& n : notes) {
            records.push_back(fixture::Note(n));
        }
        fixture::AddTrackItems(*m_doc->GetScore(), 0, 0, records);
        m_doc->LayoutAllPages(FALSE);
    }
    void SelectFirstMeasure()
    {
        CTrkBar* trkBar = m_doc->GetScore()->GetTrackBar(0, 0);
        for (CBarItem* rec : fixture::Records(*trkBar)) {
            if (rec->IsNoteRestOrRaw()) {
                m_doc->GetSelection()->SelectItem(rec, CSelect::kWholeItem, trkBar);
            }
        }
    }
    // The bytes with nothing selected, so that only what the command did is compared.
    Bytes Saved() { return fixture::SaveToBytes(*m_doc); }

    std::unique_ptr<CVesDoc> m_doc;
    std::vector<std::string> m_messages;
};

fixture::NoteSpec NoStepNote(int16_t time, BYTE value, BYTE voice, BYTE key = 60, int accidental = 0, int8_t line = -6)
{
    fixture::NoteSpec n { .time = time, .pos = static_cast<uint16_t>(100 + time / 4), .voice = voice, .value = value };
    n.heads = { fixture::HeadSpec { .line = line, .key = key, .accidental = accidental } };
    return n;
}

// Two eighths on middle C sharp, in a voice.
std::vector<fixture::NoteSpec> NoStepSharpEighths(BYTE voice)
{
    return { NoStepNote(0, 4, voice, 61, 1), NoStepNote(kNoChangeEighth, 4, voice, 61, 1) };
}

// Two quarters on middle C, in a voice.
std::vector<fixture::NoteSpec> NoStepQuarters(BYTE voice)
{
    return { NoStepNote(0, 3, voice), NoStepNote(480, 3, voice) };
}

// Four quarters: the first measure full.
std::vector<fixture::NoteSpec> NoStepFullMeasure()
{
    return { NoStepNote(0, 3, 0), NoStepNote(480, 3, 0), NoStepNote(960, 3, 0), NoStepNote(1440, 3, 0) };
}

struct NoStepCase {
    const char* name;
    UINT command;
    std::vector<fixture::NoteSpec> notes;
    bool select;     // the first measure's notes selected
    int16_t voice;   // the cursor's voice
    int runsBefore;  // the command run this many times first (its own state made already)
    bool changes;
};

TEST_F(NoChangeNoStep, ACommandThatChangesNothingLeavesNoStepAndNoModifiedMarkOneThatDoesLeavesOneStep)
{
    const std::vector<NoStepCase> cases = {
        // The selected notes are in voice 2, the cursor in voice 1: the walk visits none of them.
        { "enharmonic, other voice", CEnharmonicTask::kEnharmonicCommand, NoStepSharpEighths(1), true, 0, 0, false },
        { "enharmonic", CEnharmonicTask::kEnharmonicCommand, NoStepSharpEighths(0), true, 0, 0, true },
        { "sharps to flats, other voice", CEnharmonicTask::kSharpsToFlatsCommand, NoStepSharpEighths(1), true, 0, 0, false },
        { "sharps to flats", CEnharmonicTask::kSharpsToFlatsCommand, NoStepSharpEighths(0), true, 0, 0, true },
        { "beam by meter, other voice", CAddBeamTask::kMeterCommand, NoStepSharpEighths(1), true, 0, 0, false },
        { "beam by meter, quarters", CAddBeamTask::kMeterCommand, NoStepQuarters(0), true, 0, 0, false },
        { "beam by meter", CAddBeamTask::kMeterCommand, NoStepSharpEighths(0), true, 0, 0, true },
        // The first track has no track before it.
        { "move to previous track, first track", CMoveTrackTask::kPrevCommand, NoStepQuarters(0), true, 0, 0, false },
        { "move to next track", CMoveTrackTask::kNextCommand, NoStepQuarters(0), true, 0, 0, true },
        { "set to voice 2, other voice", CVoiceTask::kFirstCommand + 1, NoStepQuarters(1), true, 0, 0, false },
        { "set to voice 2", CVoiceTask::kFirstCommand + 1, NoStepQuarters(0), true, 0, 0, true },
        { "set to voice 1, in voice 1", CVoiceTask::kFirstCommand, NoStepQuarters(0), true, 0, 0, false },
        { "set to voice 1", CVoiceTask::kFirstCommand, NoStepQuarters(1), true, 1, 0, true },
        { "swing eighths, other voice", Cmd::kNotateSwingEighths, NoStepSharpEighths(1), true, 0, 0, false },
        { "swing eighths", Cmd::kNotateSwingEighths, NoStepSharpEighths(0), true, 0, 0, true },
        // The cursor's measure filled already by the run before.
        { "fill in rests again, nothing selected", CFillRestTask::kCommand, NoStepQuarters(0), false, 0, 1, false },
        { "respace, again", CRespaceTask::kCommand, NoStepQuarters(0), false, 0, 1, false },
        { "fill in rests", CFillRestTask::kCommand, NoStepQuarters(0), false, 0, 0, true },
        { "rebar, measures full already", CRebarTask::kCommand, NoStepFullMeasure(), true, 0, 0, false },
    };
    for (const NoStepCase& c : cases) {
        SCOPED_TRACE(c.name);
        Reset(c.notes);
        m_doc->GetCursor().voice = c.voice;
        for (int i = 0; i < c.runsBefore; ++i) {
            ASSERT_TRUE(m_doc->DoCommand(c.command));
        }
        m_doc->GetSelection()->Clear();
        if (c.select) {
            SelectFirstMeasure();
        }
        m_doc->SetModified(false);
        const int steps = m_doc->GetHistory().GetPosition();
        const Bytes before = Saved();
        ASSERT_TRUE(m_doc->DoCommand(c.command));
        m_doc->GetSelection()->Clear();
        const Bytes after = Saved();
        EXPECT_EQ(after != before, c.changes) << "the command changed the bytes or not as the case says";
        if (!c.changes) {
            EXPECT_EQ(m_doc->GetHistory().GetPosition(), steps) << "no Undo step";
            EXPECT_FALSE(m_doc->IsModified()) << "the modified mark as it was";
            continue;
        }
        ASSERT_EQ(m_doc->GetHistory().GetPosition(), steps + 1) << "one Undo step";
        EXPECT_TRUE(m_doc->IsModified());
        m_doc->UndoTask();
        m_doc->GetSelection()->Clear();
        EXPECT_EQ(Saved(), before) << "one Undo gives the bytes back";
    }
    EXPECT_TRUE(m_messages.empty());
}

// Nothing changed keeps a score that was modified before modified: the rule gives the mark back as it was.
TEST_F(NoChangeNoStep, ACommandThatChangesNothingKeepsAModifiedScoreModified)
{
    Reset(NoStepSharpEighths(1));
    SelectFirstMeasure();
    m_doc->SetModified(true);
    const int steps = m_doc->GetHistory().GetPosition();
    ASSERT_TRUE(m_doc->DoCommand(CEnharmonicTask::kEnharmonicCommand));
    EXPECT_EQ(m_doc->GetHistory().GetPosition(), steps);
    EXPECT_TRUE(m_doc->IsModified());
}

} // namespace
