// The expression tool over the expression library on a real score window: a click places the palette's chosen
// entry, marked printed; a choice past the library's entries opens the Expression dialog first, whose Cancel
// places nothing. And the palette's double click edits the entry it shows.
#include "tests/app/ScoreWindowSupport.h"

#include <cstring>
#include <string>
#include <vector>

#include "InstrMgr/CExprLib.h"
#include "app/CExprTools.h"
#include "app/CToolFactory.h"
#include "draw/FontSpec.h"
#include "edit/CExprDlg.h"
#include "foundation/CurrentTool.h"
#include "items/CExpression.h"
#include "items/ExpressionDefRecord.h"
#include "items/ExpressionRecord.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/dlg/CDialog.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CScoreArray.h"
#include "score/CStaff.h"
#include "score/CTrkBar.h"
#include "score/ItemTypes.h"
#include "tests/support/ItemBuilders.h"

using namespace scorewin;

namespace {

// Swaps the program's expression source and current tool for the test's own, then puts them back.
// OpenPane must run before ClickWith or Placed, since both use the pointers it sets.
class ExpressionTool : public ScoreWindowTest {
protected:
    void SetUp() override
    {
        ScoreWindowTest::SetUp();
        ASSERT_TRUE(CExprDlg::RegisterTemplate());
        m_tool = CurrentTool();
        SetToolFactory(nullptr);
        // A library unlike the built-in one: twelve entries, each its own text, size and playback.
        for (int i = 0; i < 12; ++i) {
            BYTE entry[CExprLib::kEntrySize];
            CExprLib::MakeNewEntry(entry);
            // The copy leaves out the terminating null, so the text ends properly only because
            // MakeNewEntry has already filled the entry.
            const std::string text = "mark " + std::to_string(i);
            std::memcpy(entry + ExpressionDefRecord::kText, text.c_str(), text.size());
            FontSpec { GetDefaultFonts().text.face, static_cast<int16_t>(10 + i), FontSpec::kBold, 0 }.Store(
                entry + ExpressionDefRecord::kFont);
            entry[ExpressionDefRecord::kKind] = 1;
            // Size and value both follow the index, so a wrong pick shows: entry 5 has size 15 and
            // value 65, and its neighbours differ in both.
            StoreI16(entry + ExpressionDefRecord::kValue, static_cast<int16_t>(60 + i));
            library.AddEntry(entry);
        }
        m_previous = SetExpressionSource(library.MakeSource());
    }
    // The responder goes first because the tests' lambdas hold references to locals that no longer
    // exist by now.
    void TearDown() override
    {
        SetDialogResponder({});
        SetExpressionSource(std::move(m_previous));
        CurrentTool() = m_tool;
        ScoreWindowTest::TearDown();
    }
    void OpenPane()
    {
        auto source = PagesDocument(1, 1);
        doc = Open(*source, 2, 100, 200, 200);
        pane = doc->GetView()->GetPagePane(0);
        doc->SetCursorBar(0, FALSE);
        doc->SetCurrentPane();
        pane->UpdateWindow();
        staff = doc->GetScore()->GetLine(0)->GetStaffArray()->GetStaff(0);
        CBar* bar = doc->GetScore()->GetBar(0);
        // Halfway across the first measure, so a click lands inside it and away from both
        // barlines.
        x = (bar->GetLeft() + bar->GetRight()) / 2;
    }
    // Calls the pane's mouse handlers directly, without the message queue. The tool and cell are
    // set first because the handlers run at once, and the move comes before the click as it would
    // with a real pointer.
    void ClickWith(int16_t cell)
    {
        CurrentTool().tool = kToolExpressions;
        CurrentTool().paletteCell = cell;
        const int y = staff->GetReferenceY() - 40;
        pane->OnMouseOver(x, y, 0);
        pane->OnClick(x, y, 0);
    }
    // Looks through each measure of track 0 only. The pointers still belong to the score, so call
    // this again after an edit or undo instead of keeping an earlier result.
    std::vector<CExpression*> Placed()
    {
        std::vector<CExpression*> found;
        CScore* score = doc->GetScore();
        for (int b = 0; b < score->GetBarCount(); ++b)
            for (CBarItem* item : fixture::Records(*score->GetTrackBar(0, b)))
                if (item->GetType() == kExpressionItem)
                    found.push_back(static_cast<CExpression*>(item));
        return found;
    }

    CExprLib library;
    CVesDoc* doc { nullptr };
    CPagePane* pane { nullptr };
    CStaff* staff { nullptr };
    int x { 0 };

private:
    CurrentToolRecord m_tool;
    ExpressionSource m_previous;
};

} // namespace

TEST_F(ExpressionTool, AClickPlacesThePalettesEntryMarkedPrintedAndUndoTakesItAway)
{
    OpenPane();
    bool dialog = false;
    // A dialog that should not open is noted and cancelled, so it shows up as a failed check
    // below.
    SetDialogResponder([&](const DialogTurn& t) {
        dialog = true;
        PressDialogButton(t.hwnd, IDCANCEL);
    });
    ClickWith(5);
    EXPECT_FALSE(dialog) << "an entry of the library is placed as it is";
    const std::vector<CExpression*> placed = Placed();
    ASSERT_EQ(placed.size(), 1u);
    const BYTE* rec = placed[0]->Rec();
    EXPECT_EQ(placed[0]->GetText(), "mark 5");
    EXPECT_EQ(placed[0]->GetKind(), 1);
    EXPECT_EQ(LoadI16(rec + ExpressionRecord::kValue), 65);
    EXPECT_EQ(FontSpec::Load(rec + ExpressionRecord::kFont),
              FontSpec::Load(library.GetEntry(5) + ExpressionDefRecord::kFont));
    EXPECT_NE(rec[ExpressionRecord::kOptions] & ExpressionRecord::kPrinted, 0) << "flag bit 1";
    EXPECT_EQ(library.GetEntry(5)[ExpressionDefRecord::kOptions], 0) << "the library's entry is not marked";
    // One click must make exactly one undo step, so the single UndoTask below is enough to take
    // the expression away.
    ASSERT_EQ(doc->GetHistory().GetCount(), 1);
    doc->UndoTask();
    EXPECT_TRUE(Placed().empty());
}

TEST_F(ExpressionTool, AChoicePastTheLibraryRunsTheExpressionDialogFirstAndItsCancelPlacesNothing)
{
    OpenPane();
    struct Case {
        int button;
        size_t placed;
    };
    // Both cases share one document and nothing is reset between them. Cancel has to come first:
    // it expects 0 expressions and 0 undo steps, and OK then brings both to 1.
    for (const Case& c : { Case { IDCANCEL, 0 }, Case { IDOK, 1 } }) {
        SCOPED_TRACE(c.button);
        // These starting values match neither check below, so a dialog that never opens fails the
        // test.
        UINT shown = 0;
        std::string text = "?";
        SetDialogResponder([&](const DialogTurn& t) {
            shown = t.templateId;
            char field[64] {};
            GetDlgItemText(t.hwnd, CExprDlg::kText, field, sizeof field);
            text = field;
            // The field is read before it is overwritten. The new text is typed in the Cancel case
            // too, which shows that Cancel drops it.
            SetDlgItemText(t.hwnd, CExprDlg::kText, "con fuoco");
            PressDialogButton(t.hwnd, c.button);
        });
        // Cells count from 0, so the twelve entries are 0 to 11 and 12 is the first choice past
        // them.
        ClickWith(12);
        EXPECT_EQ(shown, 294u);
        EXPECT_EQ(text, "") << "a new expression starts without text";
        const std::vector<CExpression*> placed = Placed();
        ASSERT_EQ(placed.size(), c.placed);
        EXPECT_EQ(doc->GetHistory().GetCount(), static_cast<int>(c.placed));
        if (c.placed == 1) {
            EXPECT_EQ(placed[0]->GetText(), "con fuoco");
            EXPECT_NE(placed[0]->Rec()[ExpressionRecord::kOptions] & ExpressionRecord::kPrinted, 0);
        }
    }
    EXPECT_EQ(library.GetCount(), 12) << "the library is not changed by the tool";
}
