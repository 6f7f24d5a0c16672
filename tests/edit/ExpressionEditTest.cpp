// The expression edit task: a new text resizes the record, and Undo puts the record back byte for byte.
#include "tests/items/ItemPageTest.h"

#include <cstring>
#include <string>
#include <vector>

#include "edit/CEditExprTask.h"
#include "items/CExpression.h"
#include "items/CTempo.h"
#include "items/ExpressionRecord.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "tests/items/MarkRecordBytes.h"
#include "tests/support/ItemBuilders.h"

namespace {

using markbytes::ExprBytes;

// Applies a changed definition to an expression in a measure, then undoes it, and compares the
// record before and after. A definition is filled from the item, edited in place and handed to
// Apply, which puts a record of another size in the measure. Pointers taken before Apply or Undo
// are not used to look at the result; the tests search the measure's live items again instead.
class Expressions : public ItemPageTest {
protected:
    void Prepare() override { ResetTempoNumberFont(); }
};

TEST_F(Expressions, EditingTheTextResizesTheRecordAndUndoPutsItBack)
{
    // The value packs two bytes: 7 in the low one and 64 in the next, as 64 << 8. The edit below
    // changes the second byte to 100, which is what GetValue then returns.
    CExpression* e = Put<CExpression>(0, 1, ExprBytes(3, 7 | (64u << 8), "abc"));
    ASSERT_NE(e, nullptr);
    const int countBefore = TrkBar(0, 1)->CountRecords();
    const std::vector<BYTE> before(reinterpret_cast<BYTE*>(e), reinterpret_cast<BYTE*>(e) + e->GetSize());
    CEditExprTask task;
    task.Init(m_doc.get(), CEditExprTask::kCommand);
    const std::string twenty = "poco a poco crescend";
    ASSERT_EQ(twenty.size(), 20u);
    BYTE definition[ExpressionDefRecord::kSize];
    CEditExprTask::FillDefinition(e, definition);
    std::memcpy(definition + ExpressionDefRecord::kText, twenty.data(), twenty.size());
    definition[ExpressionDefRecord::kValue + 1] = 100;
    ASSERT_TRUE(task.Apply(0, 1, e, definition));
    CExpression* grown = nullptr;
    for (CBarItem* rec : TrkBar(0, 1)->LiveItems()) {
        if (rec->GetType() == kExpressionItem) {
            grown = static_cast<CExpression*>(rec);
        }
    }
    ASSERT_NE(grown, nullptr);
    // The text grows from 3 to 20 characters, so the record cannot keep its old size.
    EXPECT_EQ(grown->GetSize(), CExpression::MemorySizeFor(20));
    EXPECT_EQ(grown->GetDisplayText(), twenty);
    EXPECT_EQ(grown->GetValue(), 100);
    task.Undo();
    EXPECT_EQ(TrkBar(0, 1)->CountRecords(), countBefore);
    CExpression* back = nullptr;
    for (CBarItem* rec : TrkBar(0, 1)->LiveItems()) {
        if (rec->GetType() == kExpressionItem) {
            back = static_cast<CExpression*>(rec);
        }
    }
    ASSERT_NE(back, nullptr);
    // Bytes in front of kObjectWord are left out on both sides; from there to the end of the
    // record everything has to match.
    const std::vector<BYTE> after(reinterpret_cast<BYTE*>(back) + ItemRecord::kObjectWord,
                                  reinterpret_cast<BYTE*>(back) + back->GetSize());
    EXPECT_EQ(after, std::vector<BYTE>(before.begin() + ItemRecord::kObjectWord, before.end()));
    // An item that is not in the measure is refused.
    EXPECT_FALSE(task.Apply(0, 2, back, definition));
}

} // namespace
