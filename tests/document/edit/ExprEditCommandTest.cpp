// Editing an expression asks the editor's document for Edit Expression, whose dialog rewrites the selected one.
#include "document/CScoreWindowDoc.h"
#include "tests/edit/NoteDialogFixtures.h"
#include "tests/platform/WinTestSupport.h"

#include <cstring>
#include <memory>
#include <string>

#include "draw/CurrentContext.h"
#include "edit/CExprDlg.h"
#include "foundation/CValueScope.h"
#include "foundation/ResString.h"
#include "items/CExpression.h"
#include "items/ExpressionRecord.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/dlg/CDialog.h"
#include "score/CPreferences.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "tests/support/ItemBuilders.h"
#include "tests/support/ScoreBuilders.h"

namespace {

// Takes one expression through a whole edit. A selected expression with its own text is put into a
// two-measure score, Edit() on the item reaches the dialog through the current document, and a
// responder plays the user who empties the text, presses a button and confirms. The checks then
// read the rewritten record. The lambda searches the measure on each call, so no item pointer is
// kept across the edit.
TEST_F(ExprDialog, EditExpressionRewritesTheSelectedExpression)
{
    auto doc = std::make_unique<CScoreWindowDoc>();
    CScore& score = *doc->GetScore();
    ASSERT_TRUE(score.BuildStructure(2, 1));
    doc->LayoutAllPages(FALSE);
    fixture::Bytes b = fixture::Item({ .type = kExpressionItem, .flags = BarItemRecord::kSelected, .storedSize = 40 });
    // Everything behind the header goes to zero first, so the own-text flag and the characters are
    // the only payload this test sets.
    std::fill(b.begin() + BarItemRecord::kHeaderSize, b.end(), 0);
    b[ExpressionRecord::kFlags] = ExpressionRecord::kOwnText;
    // The three characters are copied without a terminator; the zeros filled in above end the
    // string.
    std::memcpy(b.data() + ExpressionRecord::kText, "pp.", 3);
    fixture::AddTrackItems(score, 0, 1, { b });
    doc->GetCursor().track = 0;
    doc->GetCursor().bar = 1;
    auto expression = [&]() -> CExpression* {
        for (CBarItem* rec : fixture::Records(*score.GetTrackBar(0, 1))) {
            if (rec->GetType() == kExpressionItem) {
                return static_cast<CExpression*>(rec);
            }
        }
        return nullptr;
    };
    std::string opened;
    SetDialogResponder([&](const DialogTurn& t) {
        // Read before the field is emptied, so this is the text the dialog opened with.
        opened = FieldText(t.hwnd, CExprDlg::kText);
        SetDlgItemText(t.hwnd, CExprDlg::kText, "");
        PressDialogButton(t.hwnd, CExprDlg::kNone + 1);
        PressDialogButton(t.hwnd, IDOK);
    });
    {
        // Editing the expression asks the document for Edit Expression.
        CValueScope<CVesDoc*> current(Current().doc, doc.get());
        expression()->Edit();
    }
    EXPECT_EQ(opened, "pp.");
    ASSERT_NE(expression(), nullptr);
    EXPECT_EQ(expression()->GetSize(), CExpression::MemorySizeFor(-1)) << "no own text: the fixed part only";
    // With the own text gone, name and value are those of the button pressed after kNone.
    EXPECT_EQ(expression()->GetDisplayText(), "Tempo");
    EXPECT_EQ(expression()->GetValue(), 120);
}

} // namespace
