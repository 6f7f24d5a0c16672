// Modify Notes: the value function over each operation and property with its limits, legato to the next note
// (also across the barline), the dialog's choices and memory driven by a responder, and Undo and Redo byte-exact.
#include "document/CScoreWindowDoc.h"
#include "tests/platform/DlgTestSupport.h"
#include "tests/platform/WinTestSupport.h"

#include <memory>
#include <string>
#include <vector>

#include "edit/CModifyDlg.h"
#include "edit/CModifyTask.h"
#include "edit/NoteDialogs.h"
#include "foundation/ResString.h"
#include "items/CRawNote.h"
#include "items/NoteRecord.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/core/LittleEndian.h"
#include "platform/dlg/CComboBox.h"
#include "platform/dlg/CDialog.h"
#include "score/CScore.h"
#include "score/CSelect.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "tests/support/ItemBuilders.h"
#include "tests/support/ScoreBuilders.h"

namespace {

using dlgtest::PickCombo;
using fixture::Bytes;

// Each test drives the Modify command through its dialog on a small document, with a responder
// standing in for the person. A test adds notes, selects heads, installs an answer and then calls
// Run, which compares the document's saved bytes around the command, Undo and Redo. The answer
// must be installed before Run, because the command opens the dialog itself.
class ModifyNotes : public wintest::WinTest {
protected:
    void SetUp() override
    {
        wintest::WinTest::SetUp();
        RegisterStringTable();
        ASSERT_TRUE(RegisterNoteDialogs());
        // The dialog's remembered choice outlives a document, so it is put back to its defaults
        // here and again in TearDown; otherwise one test's operation, amount and sign would greet
        // the next.
        GetModifyMemory() = ModifyMemory {};
        Reset();
    }
    void TearDown() override
    {
        SetDialogResponder({});
        GetModifyMemory() = ModifyMemory {};
        // The document goes before the base class tears down the environment it was built in.
        m_doc.reset();
        wintest::WinTest::TearDown();
    }

public:
    // 1 track of 2 empty 4/4 measures.
    void Reset()
    {
        // A new document also brings an empty history, which Run's counts of 0 and 1 rely on. The
        // dialog memory is left alone, so loops over cases clear it themselves.
        m_doc = std::make_unique<CScoreWindowDoc>();
        ASSERT_TRUE(m_doc->GetScore()->BuildStructure(2, 1));
        m_doc->LayoutAllPages(FALSE);
    }
    CTrkBar* TrkBar(int b) { return m_doc->GetScore()->GetTrackBar(0, b); }
    // Adds one note with the given heads to measure b. The position grows with time, so later
    // notes lie further right: time 0 gives 100, time 480 gives 220.
    void Add(int b, int16_t time, std::vector<fixture::HeadSpec> heads)
    {
        fixture::NoteSpec n { .time = time, .pos = static_cast<uint16_t>(100 + time / 4), .value = 3 };
        n.heads = std::move(heads);
        fixture::AddTrackItems(*m_doc->GetScore(), 0, b, { fixture::Note(n) });
    }
    // The pointers belong to the document and die with it, so tests fetch them again after Reset
    // or Run.
    std::vector<CRawNote*> Notes(int b)
    {
        std::vector<CRawNote*> notes;
        for (CBarItem* rec : fixture::Records(*TrkBar(b))) {
            if (rec->IsNoteOrRaw()) {
                notes.push_back(static_cast<CRawNote*>(rec));
            }
        }
        return notes;
    }
    // The part is either the whole item or the index of one head, applied to each note of the
    // measure.
    void Select(int b, int16_t part = CSelect::kWholeItem)
    {
        for (CRawNote* n : Notes(b)) {
            m_doc->GetSelection()->SelectItem(n, part, TrkBar(b));
        }
    }
    // Runs Modify with the choice the responder's dialog gives.
    void Run()
    {
        // Comparing whole saved documents catches a change anywhere in the score, not just in the
        // heads a test reads.
        const Bytes before = fixture::SaveToBytes(*m_doc);
        ASSERT_TRUE(m_doc->DoCommand(CModifyTask::kCommand));
        const Bytes after = fixture::SaveToBytes(*m_doc);
        // Scaling key velocity 1 by 50 percent comes this way: the result is lifted back to 1, the
        // value it already had.
        if (after == before) {
            // The heads were at the operation's limit already: nothing changed, and no step is taken.
            EXPECT_EQ(m_doc->GetHistory().GetCount(), 0);
            return;
        }
        ASSERT_EQ(m_doc->GetHistory().GetCount(), 1);
        // Undo must give back the exact bytes from before and Redo those from after. Ending on
        // Redo leaves the modified values in place for the caller to read.
        m_doc->UndoTask();
        EXPECT_EQ(fixture::SaveToBytes(*m_doc), before);
        m_doc->RedoTask();
        EXPECT_EQ(fixture::SaveToBytes(*m_doc), after);
    }

    std::unique_ptr<CVesDoc> m_doc;
};

// Counts the entries a combo box offers at this moment, which shows whether Legato or the
// velocities have been withdrawn.
int ComboCount(HWND dialog, int id)
{
    return static_cast<int>(SendMessage(GetDlgItem(dialog, id), CB_GETCOUNT, 0, 0));
}

std::string ModifyItemText(HWND dialog, int id)
{
    char text[64] = {};
    GetDlgItemText(dialog, id, text, sizeof text);
    return text;
}

// IsWindowVisible also needs the parent to be visible, so this is meaningful while the dialog is
// on screen.
bool Visible(HWND dialog, int id)
{
    return IsWindowVisible(GetDlgItem(dialog, id)) != FALSE;
}

// A scripted user of dialog 250: picks the operation and property, types the fields, flips the sign, presses OK.
struct Choice {
    // As the cases use them: 0 sets, 1 scales, 2 adds, 3 is the upper limit, 4 the lower limit, 5
    // legato.
    int operation;
    // 0 is duration, 1 key velocity, 2 release velocity.
    int property;
    // Null here means the answer goes into the single value field; otherwise units must be given
    // too.
    const char* quarters; // for the duration's Set, Add and limits
    const char* units;
    const char* value; // otherwise
    bool minus;
};

void AnswerChoice(const Choice& c)
{
    // The choice is captured by copy, since the responder runs later, when a temporary passed in
    // is already gone.
    SetDialogResponder([c](const DialogTurn& t) {
        // The picks come before the typing because changing them changes which field is shown and
        // what it holds. The operation comes first, as it decides which properties are offered.
        PickCombo(t.hwnd, CModifyDlg::kOperation, c.operation);
        PickCombo(t.hwnd, CModifyDlg::kProperty, c.property);
        if (c.quarters != nullptr) {
            SetDlgItemText(t.hwnd, CModifyDlg::kQuarters, c.quarters);
            SetDlgItemText(t.hwnd, CModifyDlg::kUnits, c.units);
        } else {
            SetDlgItemText(t.hwnd, CModifyDlg::kValue, c.value);
        }
        if (c.minus) {
            // The button toggles, so one press means minus only when the dialog opens on plus, as
            // it does with fresh memory.
            PressDialogButton(t.hwnd, CModifyDlg::kSign);
        }
        PressDialogButton(t.hwnd, IDOK);
    });
}

TEST_F(ModifyNotes, EachOperationChangesTheSelectedHeadsWithinTheirLimits)
{
    struct Case {
        const char* name;
        Choice choice;
        int32_t play;
        BYTE velocity;
        BYTE release;
        int32_t wantPlay;
        BYTE wantVelocity;
        BYTE wantRelease;
    };
    // Durations count 480 ticks to the quarter, so 1:120 is 600. Scaling drops the fraction: 301
    // at 50 percent is 150. Results are then held in range: 100 - 479 becomes 1, release 20 - 30
    // becomes 1, and 999 percent of 64 becomes 127.
    const std::vector<Case> cases = {
        { "set duration 1:120", { 0, 0, "1", "120", nullptr, false }, 100, 90, 64, 600, 90, 64 },
        { "scale duration 50", { 1, 0, nullptr, nullptr, "50", false }, 301, 90, 64, 150, 90, 64 },
        { "add duration -0:479 stays 1", { 2, 0, "0", "479", nullptr, true }, 100, 90, 64, 1, 90, 64 },
        { "min limit 1:0 raises", { 4, 0, "1", "0", nullptr, false }, 100, 90, 64, 480, 90, 64 },
        { "max limit 1:0 lowers", { 3, 0, "1", "0", nullptr, false }, 900, 90, 64, 480, 90, 64 },
        // 99 quarters and 479 units are 47 999 ticks: kept whole, then limited to the play duration's range.
        { "set 99 quarters", { 0, 0, "99", "479", nullptr, false }, 100, 90, 64, 32767, 90, 64 },
        { "add 99 quarters", { 2, 0, "99", "0", nullptr, false }, 100, 90, 64, 32767, 90, 64 },
        { "scale key velocity 50 of 1", { 1, 1, nullptr, nullptr, "50", false }, 480, 1, 64, 480, 1, 64 },
        { "set key velocity 127", { 0, 1, nullptr, nullptr, "127", false }, 480, 1, 64, 480, 127, 64 },
        { "add release -30 to 20", { 2, 2, nullptr, nullptr, "30", true }, 480, 90, 20, 480, 90, 1 },
        { "scale release 999 of 64", { 1, 2, nullptr, nullptr, "999", false }, 480, 90, 64, 480, 90, 127 },
        { "min limit key velocity 40", { 4, 1, nullptr, nullptr, "40", false }, 480, 12, 64, 480, 40, 64 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        // Without this, the minus of an earlier case would be remembered and the next press of the
        // sign would turn it back to plus.
        GetModifyMemory() = ModifyMemory {};
        Add(0, 0, { fixture::HeadSpec { .line = 0, .playLength = c.play, .velocity = c.velocity } });
        // The release velocity is written straight into the head's bytes, before Run takes its
        // first snapshot.
        StoreU8(Notes(0)[0]->GetHead(0) + HeadRecord::kVelocity2, c.release);
        Select(0);
        AnswerChoice(c.choice);
        Run();
        CRawNote* note = Notes(0).at(0);
        // All three values are checked in each case, so a change that spills into a property not
        // chosen shows up.
        EXPECT_EQ(LoadI32(note->GetHead(0) + HeadRecord::kPlayLength), c.wantPlay);
        EXPECT_EQ(LoadU8(note->GetHead(0) + HeadRecord::kVelocity), c.wantVelocity);
        EXPECT_EQ(LoadU8(note->GetHead(0) + HeadRecord::kVelocity2), c.wantRelease);
    }
}

TEST_F(ModifyNotes, HeadsLeftOutOfTheSelectionKeepTheirValues)
{
    Add(0, 0, { fixture::HeadSpec { .line = 0, .velocity = 90 }, fixture::HeadSpec { .line = 4, .velocity = 90 } });
    // Part 1 is the second head, so the first head of the same note must stay at 90.
    Select(0, 1);
    AnswerChoice({ 0, 1, nullptr, nullptr, "30", false });
    Run();
    EXPECT_EQ(LoadU8(Notes(0)[0]->GetHead(0) + HeadRecord::kVelocity), 90);
    EXPECT_EQ(LoadU8(Notes(0)[0]->GetHead(1) + HeadRecord::kVelocity), 30);
}

TEST_F(ModifyNotes, LegatoReachesTheNextNoteOfTheVoice)
{
    struct Case {
        const char* name;
        int16_t second;      // time of the next note, -1: none in this measure
        int16_t nextBarTime; // time of a note in the next measure, -1: none
        const char* percent;
        int32_t want;
    };
    // The wanted length ends one tick before the next note: 480 gives 479, and 720 across the
    // barline gives 719. At 50 percent, 240 less one and 479 halved both come to 239.
    const std::vector<Case> cases = {
        { "next at 480", 480, -1, "100", 479 },
        { "half of it", 480, -1, "50", 239 },
        // The note after the barline lies 1920 - 1440 + 240 ticks on.
        { "across the barline", -1, 240, "100", 719 },
        { "nothing follows", -1, -1, "100", 333 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        GetModifyMemory() = ModifyMemory {};
        // With no second note in the measure, the first one starts on its last quarter, 480 ticks
        // before the barline at 1920.
        const int16_t first = c.second >= 0 ? 0 : 1440;
        Add(0, first, { fixture::HeadSpec { .line = 0, .playLength = 333 } });
        if (c.second >= 0) {
            Add(0, c.second, { fixture::HeadSpec { .line = 2, .playLength = 333 } });
        }
        if (c.nextBarTime >= 0) {
            Add(1, c.nextBarTime, { fixture::HeadSpec { .line = 2, .playLength = 333 } });
        }
        // The following note stays unselected; legato still has to find it.
        m_doc->GetSelection()->SelectItem(Notes(0).at(0), CSelect::kWholeItem, TrkBar(0));
        AnswerChoice({ 5, 0, nullptr, nullptr, c.percent, false });
        // 333 is the length the note started with, so this case expects the command to succeed and
        // leave it unchanged.
        if (c.want == 333) {
            ASSERT_TRUE(m_doc->DoCommand(CModifyTask::kCommand));
        } else {
            Run();
        }
        EXPECT_EQ(LoadI32(Notes(0).at(0)->GetHead(0) + HeadRecord::kPlayLength), c.want);
    }
}

TEST_F(ModifyNotes, TheDialogOffersTheFieldsOfTheChoiceAndRemembersIt)
{
    struct Seen {
        int operations;
        int properties;
        bool quarters;
        bool value;
        bool sign;
        std::string separator;
        std::string field;
    };
    std::vector<Seen> seen;
    // Records what the dialog shows at one moment; fieldId names the edit field whose text is
    // wanted, as that differs with the choice.
    auto look = [&](HWND h, int fieldId) {
        seen.push_back({ ComboCount(h, CModifyDlg::kOperation), ComboCount(h, CModifyDlg::kProperty),
                         Visible(h, CModifyDlg::kQuarters), Visible(h, CModifyDlg::kValue),
                         Visible(h, CModifyDlg::kSign), ModifyItemText(h, CModifyDlg::kSeparator),
                         ModifyItemText(h, fieldId) });
    };
    SetDialogResponder([&](const DialogTurn& t) {
        look(t.hwnd, CModifyDlg::kUnits); // first run: Set Duration, 0 quarters 240 units
        PickCombo(t.hwnd, CModifyDlg::kOperation, CModifyTask::kLegato);
        look(t.hwnd, CModifyDlg::kValue);
        // Legato offers Duration alone, so the operation has to move to Add before a velocity can
        // be picked.
        PickCombo(t.hwnd, CModifyDlg::kOperation, CModifyTask::kAdd);
        PickCombo(t.hwnd, CModifyDlg::kProperty, CModifyTask::kKeyVelocity);
        look(t.hwnd, CModifyDlg::kValue);
        PressDialogButton(t.hwnd, CModifyDlg::kSign);
        SetDlgItemText(t.hwnd, CModifyDlg::kValue, "12");
        PressDialogButton(t.hwnd, IDOK);
    });
    // The task's dialog is run on its own, without a document, so its parsed choice can be read
    // directly.
    CModifyTask task;
    ASSERT_TRUE(task.DoDialog());
    EXPECT_EQ(task.GetOperation(), CModifyTask::kAdd);
    EXPECT_EQ(task.GetProperty(), CModifyTask::kKeyVelocity);
    // The typed 12 and one press of the sign combine into a single signed amount.
    EXPECT_EQ(task.GetAmount(), -12);
    ASSERT_EQ(seen.size(), 3u);
    // Set Duration: quarters and units; Legato: Duration only, percent; a velocity: no Legato, the sign for Add.
    EXPECT_EQ(seen[0].operations, 6);
    EXPECT_EQ(seen[0].properties, 3);
    EXPECT_TRUE(seen[0].quarters);
    EXPECT_FALSE(seen[0].value);
    EXPECT_EQ(seen[0].separator, ":");
    EXPECT_EQ(seen[0].field, "240");
    EXPECT_EQ(seen[1].properties, 1);
    EXPECT_TRUE(seen[1].value);
    EXPECT_EQ(seen[1].separator, "%");
    EXPECT_EQ(seen[1].field, "100");
    EXPECT_EQ(seen[2].operations, 5);
    EXPECT_TRUE(seen[2].sign);
    EXPECT_EQ(seen[2].field, "64");

    // The next run opens on the same choice with the amount and sign kept; back to Duration brings Legato back.
    seen.clear();
    // This answer replaces the first one and looks before touching anything, so the first entry
    // shows what was remembered.
    SetDialogResponder([&](const DialogTurn& t) {
        look(t.hwnd, CModifyDlg::kValue);
        EXPECT_EQ(ModifyItemText(t.hwnd, CModifyDlg::kSign), "-");
        PickCombo(t.hwnd, CModifyDlg::kProperty, CModifyTask::kDuration);
        look(t.hwnd, CModifyDlg::kQuarters);
        PressDialogButton(t.hwnd, IDCANCEL);
    });
    CModifyTask again;
    // Cancel makes DoDialog report false.
    EXPECT_FALSE(again.DoDialog());
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].field, "12");
    EXPECT_EQ(seen[0].operations, 5);
    EXPECT_EQ(seen[1].operations, 6);
    // The quarters field has its own content: it still shows 0, not the 12 typed for the velocity.
    EXPECT_EQ(seen[1].field, "0");
}

} // namespace
