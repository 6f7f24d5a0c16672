// Edit Dynamic through the document's command, its dialog answered by a responder: the edited mark, or every mark
// of its old kind, takes the new kind, velocity and play state in one undo step; Cancel changes nothing.
#include "document/CScoreWindowDoc.h"
#include "tests/platform/WinTestSupport.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "edit/CDynaDlg.h"
#include "edit/CEditDynamicTask.h"
#include "foundation/ResString.h"
#include "items/CDynamic.h"
#include "items/DynamicRecord.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/dlg/CDialog.h"
#include "platform/win/Window.h"
#include "score/CBarItem.h"
#include "score/CPreferences.h"
#include "score/CScore.h"
#include "score/CScoreTask.h"
#include "score/CSelect.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ItemTypes.h"
#include "score/ScoreHeader.h"
#include "tests/support/ItemBuilders.h"
#include "tests/support/ScoreBuilders.h"

using namespace wintest;
using fixture::Bytes;

namespace {

// These numbers are the kinds as Add shifts them into the record's mark byte and as GetMark is
// expected to hand them back.
constexpr int kPiano = 3;
constexpr int kMezzoForte = 5;
constexpr int kForte = 6;

// A plain copy of what one dynamic holds and where it stands. The defaulted comparison lets a test
// check the whole score as one vector, so a change to a mark that should have been left alone
// fails too.
struct Mark {
    int track;
    int bar;
    int kind;
    int velocity;
    bool silent;
    bool operator==(const Mark&) const = default;
};

// Lets a failed comparison print readable marks. It has to stay in the namespace of Mark for the
// test library to find it.
std::ostream& operator<<(std::ostream& out, const Mark& m)
{
    return out << "{t" << m.track << " b" << m.bar << " kind " << m.kind << " vel " << m.velocity
               << (m.silent ? " silent}" : "}");
}

class EditDynamic : public WinTest {
protected:
    void SetUp() override
    {
        WinTest::SetUp();
        RegisterStringTable();
        GetPreferences().SetDefaults();
        // This setting is shared by all edits and outlives a document, so it is reset both here
        // and in TearDown to keep tests independent of their order.
        CEditDynamicTask::ChangeAll() = 0;
        SetMessageBoxResponder([](const MessageBoxRequest&) { return IDOK; });
        Build();
    }
    // Three measures on two tracks; dynamics: piano 50 (track 0, measure 0, selected at the cursor), forte 90,
    // mezzo-forte 70 and piano 40.
    void Build()
    {
        // Replaces any earlier document, so a test may call Build again to start over with the
        // same four marks and a fresh history.
        m_doc = std::make_unique<CScoreWindowDoc>();
        ASSERT_TRUE(Score().BuildStructure(3, 2));
        m_doc->LayoutAllPages(TRUE);
        Add(0, 0, kPiano, 50);
        Add(0, 1, kForte, 90);
        Add(1, 1, kMezzoForte, 70);
        Add(1, 2, kPiano, 40);
        // Taking the first record relies on the Add for track 0, measure 0 having run already.
        CBarItem* edited = fixture::Records(*Score().GetTrackBar(0, 0)).front();
        m_doc->GetSelection()->SelectItem(edited, CSelect::kWholeItem, Score().GetTrackBar(0, 0));
        m_doc->GetCursor().track = 0;
        m_doc->GetCursor().bar = 0;
    }
    void TearDown() override
    {
        SetDialogResponder({});
        SetMessageBoxResponder({});
        CEditDynamicTask::ChangeAll() = 0;
        m_doc.reset();
        WinTest::TearDown();
    }
    // Writes the mark as a raw record at time 0 of the measure. Kind and velocity each go into a
    // single byte, so a velocity must lie within 0 to 255.
    void Add(int t, int b, int kind, int velocity)
    {
        Bytes dynamic = fixture::Item({ .type = kDynamicItem, .time = 0, .pos = 200, .storedSize = 16 });
        dynamic[DynamicRecord::kMark] = static_cast<BYTE>(kind << DynamicRecord::kMarkShift);
        dynamic[DynamicRecord::kValue] = static_cast<BYTE>(velocity);
        fixture::AddTrackItems(Score(), t, b, { dynamic });
    }
    CScore& Score() { return *m_doc->GetScore(); }
    // Collects the dynamics by track, then by measure, so the edited mark comes first and the
    // piano 40 of track 1 comes last. The loop bounds must match the structure made in Build.
    std::vector<Mark> Marks()
    {
        std::vector<Mark> out;
        for (int t = 0; t < 2; ++t) {
            for (int b = 0; b < 3; ++b) {
                for (CBarItem* rec : fixture::Records(*Score().GetTrackBar(t, b))) {
                    // The type check is what makes the downcast below valid.
                    if (rec->GetType() == kDynamicItem) {
                        auto* d = static_cast<CDynamic*>(rec);
                        out.push_back({ t, b, d->GetMark(), d->GetValue(), d->IsSilent() });
                    }
                }
            }
        }
        return out;
    }
    // Runs the command; the responder acts on the dialog, picking a kind as the pop-up would.
    void Run(std::function<void(CDynaDlg&, HWND)> act)
    {
        // The responder holds act by reference, so it is removed again before Run returns.
        SetDialogResponder([&](const DialogTurn& t) {
            auto* dialog = dynamic_cast<CDynaDlg*>(t.dialog);
            // If another dialog opens, the cast gives null and the assertion leaves the responder
            // before act can use it.
            ASSERT_NE(dialog, nullptr);
            act(*dialog, t.hwnd);
        });
        m_doc->DoCommand(CEditDynamicTask::kCommand);
        SetDialogResponder({});
    }
    Bytes Save() { return fixture::SaveToBytes(*m_doc); }

    // Each Build replaces this object, so record pointers taken from the score must not be kept
    // across it.
    std::unique_ptr<CVesDoc> m_doc;
};

TEST_F(EditDynamic, TheMarkOrEveryMarkOfItsKindTakesTheNewKindInOneUndoStep)
{
    const int forte = GetPreferences().GetDynamicVelocity(kForte);
    struct Case {
        const char* name;
        bool changeAll;
        std::vector<Mark> expected;
    };
    // The edited piano 50 takes forte and its preference velocity in both cases; the piano 40 in
    // track 1 follows only in the second. The existing forte stays at 90, as its old kind is not
    // piano.
    const std::vector<Case> cases = {
        { "this mark",
          false,
          { { 0, 0, kForte, forte, false },
            { 0, 1, kForte, 90, false },
            { 1, 1, kMezzoForte, 70, false },
            { 1, 2, kPiano, 40, false } } },
        { "all of this type",
          true,
          { { 0, 0, kForte, forte, false },
            { 0, 1, kForte, 90, false },
            { 1, 1, kMezzoForte, 70, false },
            { 1, 2, kForte, forte, false } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CEditDynamicTask::ChangeAll() = 0;
        Build();
        const Bytes before = Save();
        Run([&](CDynaDlg& dialog, HWND hwnd) {
            if (c.changeAll) {
                PressDialogButton(hwnd, CDynaDlg::kChangeAll);
            }
            dialog.PickKind(kForte);
            PressDialogButton(hwnd, IDOK);
        });
        EXPECT_EQ(Marks(), c.expected);
        EXPECT_EQ(CEditDynamicTask::ChangeAll() != 0, c.changeAll) << "the choice stays for the next edit";
        // One entry is expected even when two marks change. Asserting it first also guards the use
        // of the undo task below.
        ASSERT_EQ(m_doc->GetHistory().GetCount(), 1);
        char name[kResStringSize] = {};
        EXPECT_TRUE(LoadTipString(m_doc->GetUndoTask()->GetCommandID(), name));
        EXPECT_STREQ(name, "Edit Dynamic");
        // Taken before the undo, so that the redo can be compared byte for byte with the first
        // result.
        const Bytes after = Save();
        m_doc->UndoTask();
        EXPECT_EQ(Save(), before);
        m_doc->RedoTask();
        EXPECT_EQ(Save(), after);
    }
}

TEST_F(EditDynamic, TypedVelocityAndPlayAreWrittenAndCancelChangesNothing)
{
    const Bytes before = Save();
    // Changes velocity, play state, scope and kind before cancelling, so a value written too early
    // would show up in the saved bytes or in ChangeAll.
    Run([](CDynaDlg& dialog, HWND hwnd) {
        SetDlgItemText(hwnd, CDynaDlg::kVelocity, "77");
        PressDialogButton(hwnd, CDynaDlg::kPlay);
        PressDialogButton(hwnd, CDynaDlg::kChangeAll);
        dialog.PickKind(kForte);
        PressDialogButton(hwnd, IDCANCEL);
    });
    EXPECT_EQ(Save(), before);
    EXPECT_EQ(m_doc->GetHistory().GetCount(), 0);
    EXPECT_EQ(CEditDynamicTask::ChangeAll(), 0);

    // No kind is picked here, so the mark stays piano while its velocity goes from 50 to 77 and it
    // turns silent. The other piano keeps 40.
    Run([](CDynaDlg&, HWND hwnd) {
        SetDlgItemText(hwnd, CDynaDlg::kVelocity, "77");
        PressDialogButton(hwnd, CDynaDlg::kPlay);
        PressDialogButton(hwnd, IDOK);
    });
    EXPECT_EQ(Marks().front(), (Mark { 0, 0, kPiano, 77, true }));
    EXPECT_EQ(Marks().back(), (Mark { 1, 2, kPiano, 40, false }));
}

TEST_F(EditDynamic, WithoutADynamicAtTheCursorNoDialogOpens)
{
    // The mark stays in its measure and the cursor stays there too; only the selection is cleared,
    // both in the selection object and on each record.
    m_doc->GetSelection()->RemoveAll();
    for (CBarItem* rec : fixture::Records(*Score().GetTrackBar(0, 0))) {
        rec->Deselect();
    }
    bool opened = false;
    SetDialogResponder([&](const DialogTurn& t) {
        opened = true;
        // Closes the dialog should one open after all, so the test fails on the flag instead of
        // waiting for input.
        PressDialogButton(t.hwnd, IDCANCEL);
    });
    m_doc->DoCommand(CEditDynamicTask::kCommand);
    SetDialogResponder({});
    EXPECT_FALSE(opened);
    EXPECT_EQ(m_doc->GetHistory().GetCount(), 0);
}

} // namespace
