// The Repeats and Set Ending dialogs from their templates, driven by a responder as their user, and the Set
// Repeats, Edit Repeat and Edit Ending commands that run them on the cursor's measure and are undone byte for byte.
#include "document/CScoreWindowDoc.h"
#include "tests/platform/WinTestSupport.h"

#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "draw/CurrentContext.h"
#include "edit/CEndingDlg.h"
#include "edit/CEndingTask.h"
#include "edit/CJumperDlg.h"
#include "edit/CJumperTask.h"
#include "foundation/CValueScope.h"
#include "foundation/ResString.h"
#include "items/CEnding.h"
#include "items/CTextJumper.h"
#include "items/RepeatDialogs.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/dlg/CDialog.h"
#include "platform/win/Window.h"
#include "score/CBar.h"
#include "score/CItemArray.h"
#include "score/CPreferences.h"
#include "score/CScore.h"
#include "score/CVesDoc.h"
#include "tests/support/ItemBuilders.h"
#include "tests/support/ScoreBuilders.h"

using namespace wintest;

namespace {

// The zeroed 64-byte buffer holds at most 63 characters and the terminator, so a longer text would
// compare as cut off.
std::string TextOf(HWND dialog, int id)
{
    char text[64] {};
    ::GetDlgItemText(dialog, id, text, sizeof text);
    return text;
}

// A text jumper or ending record with its defaults, in memory form.
struct Record {
    // Kinds from kJumperFirstEnding upward become a CEnding, lower ones a CTextJumper. The object
    // is built inside the byte array, and no destructor is run on it when the Record goes.
    explicit Record(BYTE kind)
    {
        auto* jumper = kind >= kJumperFirstEnding ? static_cast<CJumper*>(new (bytes) CEnding)
                                                  : static_cast<CJumper*>(new (bytes) CTextJumper);
        jumper->SetDefaults(kind);
    }
    // The record offsets used in these tests, such as JumperRecord::kKind, count from this address
    // and not from the start of bytes.
    BYTE* Stored() { return StoredPart(bytes); }
    int16_t Field(int offset) { return LoadI16(Stored() + offset); }
    // Placement new checks neither size nor alignment, so this buffer must be large and aligned
    // enough for whichever of the two classes is built in it.
    alignas(void*) BYTE bytes[256] {};
};

class RepeatDialogs : public WinTest {
protected:
    // The document has four measures on two tracks. The cursor is put on index 2, counted from
    // zero, which the dialog shows as measure 3.
    void SetUp() override
    {
        WinTest::SetUp();
        RegisterStringTable();
        GetPreferences().SetDefaults();
        ASSERT_TRUE(RegisterRepeatDialogs());
        m_doc = std::make_unique<CScoreWindowDoc>();
        ASSERT_TRUE(m_doc->GetScore()->BuildStructure(4, 2));
        m_doc->LayoutAllPages(FALSE);
        m_doc->GetCursor().bar = 2;
    }
    // The responder goes first because the tests' lambdas capture their locals by reference. The
    // current context is reset last, so that nothing set during this test carries over into the
    // next one.
    void TearDown() override
    {
        SetDialogResponder({});
        m_doc.reset();
        Current() = CurrentContext {};
        WinTest::TearDown();
    }
    // The bytes of a measure's own item list.
    std::vector<BYTE> ListBytes(int bar)
    {
        // The items lie one after another in a single block, so the first item's address and the
        // list's byte size cover the whole list. An empty list has no first item and returns
        // before GetAt.
        CItemArray* items = m_doc->GetScore()->GetBar(bar)->GetItems();
        if (items == nullptr || items->GetCount() == 0) {
            return {};
        }
        const auto* first = static_cast<const BYTE*>(items->GetAt(0));
        return std::vector<BYTE>(first, first + items->GetByteSize());
    }
    std::unique_ptr<CVesDoc> m_doc;
};

TEST_F(RepeatDialogs, AKindChangePutsInItsTextAndOkNeedsAText)
{
    // The check box of a kind has the id kind + 4: kind 3 is box 7 here, box 6 is kind 2, and box
    // 11 is kind 7, the kind read back at the end.
    Record r(3);
    CJumper::WriteText(r.Stored() + TextJumperRecord::kText, "D.S. al Coda");
    // Any value but 0 will do, so that the reset to the default offset can be seen after OK.
    StoreI16(r.Stored() + TextJumperRecord::kXOffset, 77);
    CJumperDlg dialog(r.Stored(), m_doc.get());
    SetDialogResponder([&](const DialogTurn& t) {
        EXPECT_EQ(t.templateId, CJumperDlg::kTemplate);
        EXPECT_EQ(TextOf(t.hwnd, CJumperDlg::kMeasure), "3");
        EXPECT_TRUE(dialog.IsItemChecked(7));
        EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(t.hwnd, IDOK)));
        // The button must follow the text within this call, since nothing else happens before the
        // next check.
        dialog.SetItemText(CJumperDlg::kText, "");
        EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(t.hwnd, IDOK))) << "no empty mark";
        // A picture chooses its kind: the coda beside To Coda.
        dialog.HitItem(CJumperDlg::kToCodaPicture);
        EXPECT_TRUE(dialog.IsItemChecked(6));
        EXPECT_FALSE(dialog.IsItemChecked(7));
        EXPECT_EQ(TextOf(t.hwnd, CJumperDlg::kText), "To Coda #2");
        EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(t.hwnd, IDOK)));
        // Choosing a kind replaces the text with that kind's own, here Fine. The text typed
        // afterwards must win over it when OK is pressed.
        dialog.HitItem(11);
        EXPECT_EQ(TextOf(t.hwnd, CJumperDlg::kText), "Fine");
        dialog.SetItemText(CJumperDlg::kText, "Fine #1");
        PressDialogButton(t.hwnd, IDOK);
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(r.Stored()[JumperRecord::kKind], 7);
    EXPECT_EQ(CJumper::ReadText(r.Stored() + TextJumperRecord::kText), "Fine #1");
    EXPECT_EQ(r.Field(TextJumperRecord::kXOffset), 0) << "another kind starts from the default offsets";
    EXPECT_EQ(r.Field(JumperRecord::kTarget), -1);
}

TEST_F(RepeatDialogs, TheSameKindKeepsItsOffsetsAndCancelKeepsAll)
{
    // Both rounds make the same edit without touching the kind. OK must store the new text yet
    // leave the offset at 33, and Cancel must leave both as they were.
    for (int button : { IDOK, IDCANCEL }) {
        Record r(1);
        CJumper::WriteText(r.Stored() + TextJumperRecord::kText, "#2 Coda");
        StoreI16(r.Stored() + TextJumperRecord::kCodaY, 33);
        CJumperDlg dialog(r.Stored(), m_doc.get());
        SetDialogResponder([&](const DialogTurn& t) {
            dialog.SetItemText(CJumperDlg::kText, "Coda #2");
            PressDialogButton(t.hwnd, button);
        });
        EXPECT_EQ(dialog.DoModal(), button);
        EXPECT_EQ(r.Field(TextJumperRecord::kCodaY), 33);
        EXPECT_EQ(CJumper::ReadText(r.Stored() + TextJumperRecord::kText), button == IDOK ? "Coda #2" : "#2 Coda");
    }
}

TEST_F(RepeatDialogs, SetEndingWritesTheLabelFromThePassesInOrder)
{
    struct Case {
        std::vector<int> clicks; // check boxes, by pass number
        std::string label;
        // Pass p is bit p - 1, so passes 1, 3 and 8 give 1 + 4 + 0x80 = 0x85.
        BYTE mask;
    };
    // The clicks come out of order to show that the label is sorted by pass. A second click on a
    // box takes its check away, so 2, 2 ends with nothing checked.
    const Case cases[] = {
        { { 2, 1 }, "1,2.", 3 },
        { { 2, 2 }, "", 0 }, // no pass checked: no label
        { { 8, 3, 1 }, "1,3,8.", 0x85 },
    };
    for (const Case& c : cases) {
        Record r(kJumperFirstEnding);
        // 0x10 is bit 4, which is pass 5, so the box at kFirstPass + 4 must open checked.
        r.Stored()[JumperRecord::kPasses] = 0x10;
        CJumper::WriteText(r.Stored() + EndingRecord::kLabel, "5.");
        CEndingDlg dialog(r.Stored());
        SetDialogResponder([&](const DialogTurn& t) {
            EXPECT_TRUE(dialog.IsItemChecked(CEndingDlg::kFirstPass + 4));
            EXPECT_EQ(TextOf(t.hwnd, CEndingDlg::kLabel), "5.");
            // This takes the check off pass 5, so that the label and the mask come from the case's
            // own clicks alone.
            dialog.HitItem(CEndingDlg::kFirstPass + 4);
            for (int pass : c.clicks) {
                dialog.HitItem(CEndingDlg::kFirstPass + pass - 1);
            }
            PressDialogButton(t.hwnd, IDOK);
        });
        // Unlike the Repeats dialog, this one accepts OK with an empty label, which the second
        // case depends on.
        ASSERT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(CJumper::ReadText(r.Stored() + EndingRecord::kLabel), c.label) << c.label;
        EXPECT_EQ(r.Stored()[JumperRecord::kPasses], c.mask) << c.label;
    }
}

TEST_F(RepeatDialogs, SetRepeatsPlacesAFineBelowTheSystemAndUndoesByteForByte)
{
    CScore& score = *m_doc->GetScore();
    // The tempo mark at 240 gives the new mark something to be sorted against, and makes the list
    // before the command more than empty.
    fixture::AddBarItem(*score.GetBar(2), fixture::Tempo(240, 90));
    const std::vector<BYTE> before = ListBytes(2);
    SetDialogResponder([&](const DialogTurn& t) {
        // The command creates the dialog itself, so the responder has to get the object back from
        // the window handle.
        auto* dialog = dynamic_cast<CJumperDlg*>(CWnd::FromHandlePermanent(t.hwnd));
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(TextOf(t.hwnd, CJumperDlg::kText), "#1") << "a new mark starts as a segno";
        dialog->HitItem(11);
        PressDialogButton(t.hwnd, IDOK);
    });
    ASSERT_TRUE(m_doc->DoCommand(CJumperTask::kNewCommand));
    CItemArray* items = score.GetBar(2)->GetItems();
    int at = -1;
    int tempoAt = -1;
    // Both indexes stay -1 when no such item is found. The check on at must therefore come before
    // GetAt uses it, and a lost tempo mark fails the comparison.
    for (int i = 0; i < items->GetCount(); ++i) {
        const auto* item = static_cast<CBarItem*>(items->GetAt(i));
        at = item->IsJumper() ? i : at;
        tempoAt = item->IsTempo() ? i : tempoAt;
    }
    ASSERT_GE(at, 0);
    EXPECT_LT(at, tempoAt) << "time 0 goes before the tempo mark at 240";
    auto* fine = static_cast<CTextJumper*>(items->GetAt(at));
    EXPECT_EQ(fine->GetKind(), 7);
    EXPECT_EQ(fine->GetText(), "Fine");
    EXPECT_EQ(LoadI16(fine->Rec() + TextJumperRecord::kHeight), TextJumperRecord::kFineHeight);
    ASSERT_TRUE(m_doc->DoCommand(57643)); // Undo
    EXPECT_EQ(ListBytes(2), before);
}

TEST_F(RepeatDialogs, EditRepeatAndEditEndingChangeTheCursorsMarksAndUndo)
{
    CScore& score = *m_doc->GetScore();
    Record segno(0);
    CJumper::WriteText(segno.Stored() + TextJumperRecord::kText, "#1");
    Record ending(kJumperFirstEnding);
    // The size field of a record in memory also counts the object word. The copy leaves that word
    // out, and its size field must be rewritten to the shorter length before the record goes into
    // the measure.
    for (Record* r : { &segno, &ending }) {
        const int16_t memSize = LoadI16(r->Stored() + ItemRecord::kSize);
        std::vector<BYTE> stored(r->Stored(), r->Stored() + memSize - ItemRecord::kObjectWord);
        StoreI16(stored.data() + ItemRecord::kSize, static_cast<int16_t>(stored.size()));
        fixture::AddBarItem(*score.GetBar(2), stored);
    }
    // A score's repeats are always linked (the segno's target is -1 then), as undo leaves them.
    score.Relink();
    const std::vector<BYTE> before = ListBytes(2);
    // One responder serves both commands and tells the dialogs apart by template: the Repeats
    // dialog gets box 5, which is kind 1, and the other one gets pass 2.
    SetDialogResponder([&](const DialogTurn& t) {
        auto* dialog = dynamic_cast<CStdDlg*>(CWnd::FromHandlePermanent(t.hwnd));
        ASSERT_NE(dialog, nullptr);
        if (t.templateId == CJumperDlg::kTemplate) {
            dialog->HitItem(5); // coda
        } else {
            dialog->HitItem(CEndingDlg::kFirstPass + 1);
        }
        PressDialogButton(t.hwnd, IDOK);
    });
    ASSERT_TRUE(m_doc->DoCommand(CJumperTask::kEditCommand));
    ASSERT_TRUE(m_doc->DoCommand(CEndingTask::kCommand));
    // The last argument picks the sort of mark: false finds the text mark and true the ending,
    // which is why the second result can be cast to CEnding.
    auto* mark = CJumper::FindAtCursor(m_doc.get(), &score, false);
    auto* end = static_cast<CEnding*>(CJumper::FindAtCursor(m_doc.get(), &score, true));
    ASSERT_NE(mark, nullptr);
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(mark->GetKind(), 1);
    EXPECT_EQ(static_cast<CTextJumper*>(mark)->GetText(), "#2 Coda");
    EXPECT_EQ(end->GetLabel(), "1,2.");
    // Pass 1 was already checked by the defaults, so adding pass 2 gives 1 + 2 = 3.
    EXPECT_EQ(end->GetPasses(), 3);
    // Each command left its own undo step, so it takes two to get back: the ending's edit goes
    // first, then the mark's.
    ASSERT_TRUE(m_doc->DoCommand(57643));
    ASSERT_TRUE(m_doc->DoCommand(57643));
    EXPECT_EQ(ListBytes(2), before);
}

TEST_F(RepeatDialogs, EditingAMeasureWithoutMarksOpensNothing)
{
    int opened = 0;
    SetDialogResponder([&](const DialogTurn& t) {
        ++opened;
        // A dialog that opens against expectation is cancelled, so the test fails on the count and
        // does not wait for an answer.
        PressDialogButton(t.hwnd, IDCANCEL);
    });
    EXPECT_FALSE(m_doc->DoCommand(CJumperTask::kEditCommand));
    EXPECT_FALSE(m_doc->DoCommand(CEndingTask::kCommand));
    EXPECT_EQ(opened, 0);
}

} // namespace
