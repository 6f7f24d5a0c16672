// Expressions over a twelve-measure score of two systems: their records and texts, the extension line drawn and
// hidden by dragging its end, and printing.
#include "tests/items/ItemPageTest.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "foundation/ResString.h"
#include "items/CExpression.h"
#include "items/CTempo.h"
#include "items/ItemShared.h"
#include "score/CBar.h"
#include "score/CDragState.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CPreferences.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/LineRecord.h"
#include "score/ScorePages.h"
#include "tests/items/MarkRecordBytes.h"
#include "tests/platform/WinTestSupport.h"
#include "tests/support/ItemBuilders.h"
#include "tests/support/RecordingArtist.h"
#include "tests/support/ScoreBuilders.h"

namespace {

using fixture::Bytes;
using markbytes::ExprBytes;

// Prepare calls a free function, so what it resets lives outside the fixture and could carry over
// from an earlier test.
class Expressions : public ItemPageTest {
protected:
    void Prepare() override { ResetTempoNumberFont(); }
};

TEST(ExpressionRecord, OwnTextsSizeTheRecordAndAreReadNoFurtherThanIt)
{
    struct Case {
        std::string text;
        int stored;
    };
    // A record without an own text takes 36 bytes. An own text adds its characters and a NUL,
    // rounded up to an even size: "pizz" needs 36 + 4 + 1 = 41 and is stored in 42, while "arco."
    // fills 42 exactly.
    const Case cases[] = { { "", 36 }, { "pizz", 42 }, { "arco.", 42 }, { "a", 38 } };
    for (const Case& c : cases) {
        // A length of -1 stands for no own text; otherwise the length leaves out the NUL.
        EXPECT_EQ(ExpressionRecord::StoredSizeFor(c.text.empty() ? -1 : static_cast<int>(c.text.size())), c.stored)
            << c.text;
        fixture::ItemFixture item(ExprBytes(0, 0, c.text));
        EXPECT_EQ(item.Stored().size(), static_cast<size_t>(c.stored)) << c.text;
        EXPECT_EQ(item.As<CExpression>()->GetText(), c.text);
    }
    // Without an own text the kind's word shows.
    const char* words[] = { "Expr", "Tempo", "Patch", "Ctrl" };
    for (int kind = 0; kind < 4; ++kind) {
        fixture::ItemFixture item(ExprBytes(kind, 0, ""));
        EXPECT_EQ(item.As<CExpression>()->GetDisplayText(), words[kind]);
    }
    // A damaged record: the own-text bit set and no NUL before the record ends.
    Bytes damaged = ExprBytes(0, 0, "ab");
    // By the size rule "ab" takes 39 bytes, stored as 40, so these two writes replace the NUL and
    // the padding byte. Only the record's end is left to stop the reader.
    damaged[ExpressionRecord::kText + 2] = 'c';
    damaged[ExpressionRecord::kText + 3] = 'd';
    fixture::ItemFixture item(damaged);
    EXPECT_EQ(item.As<CExpression>()->GetDisplayText(), "abcd");
}

TEST(ExpressionRecord, SetupGivesTheDefaultsAndValuesReadByKind)
{
    fixture::ItemFixture item(ExprBytes(0, 0, "", 300, 700));
    auto* e = item.As<CExpression>();
    // Any offset but 0 will do here: the 0 expected after Setup then shows that Setup cleared it.
    e->SetTimeOffset(-30);
    e->Setup(ExpressionRecord::kTempoChange, 96);
    EXPECT_EQ(e->GetKind(), ExpressionRecord::kTempoChange);
    EXPECT_EQ(e->GetValue(), 96);
    EXPECT_EQ(e->GetTimeOffset(), 0);
    EXPECT_EQ(e->GetYOffset(), -360);
    // The end stood at 700; Setup moves it back to the expression's own position, 300.
    EXPECT_EQ(e->GetEndPos(), 300);
    EXPECT_EQ(e->GetLineStyle(), 1);
    EXPECT_EQ(e->GetHook(), 0);
    EXPECT_EQ(e->GetOptions() & (ExpressionRecord::kCopied | ExpressionRecord::kPrinted), 0);
    EXPECT_EQ(FontSpec::Load(e->Rec() + ExpressionRecord::kFont).size, 9);
    // The low byte holds the controller's number and the high byte its value, so GetValue returns
    // 90 and drops the 7.
    e->Setup(ExpressionRecord::kControllerChange, 7 | (90u << 8));
    EXPECT_EQ(e->GetValue(), 90);
    e->Setup(ExpressionRecord::kPatchChange, 41);
    // For a patch change GetValue answers -1, not the 41 given to Setup.
    EXPECT_EQ(e->GetValue(), -1);
}

TEST(ExpressionRecord, APlaybackOffsetBeforeTheMeasureStartNeverWraps)
{
    struct Case {
        uint16_t time;
        int16_t offset;
        uint16_t plays;
    };
    // The sum is held within the range of 16 unsigned bits: 10 - 30 gives 0, not 65516, and 65530
    // + 30 gives 65535, not 24.
    const Case cases[] = { { 0, -30, 0 }, { 480, -30, 450 }, { 10, -30, 0 }, { 960, 0, 960 }, { 65530, 30, 65535 } };
    for (const Case& c : cases) {
        Bytes b = ExprBytes(0, 0, "");
        StoreU16(b.data() + BarItemRecord::kTime, c.time);
        fixture::ItemFixture item(b);
        item.As<CExpression>()->SetTimeOffset(c.offset);
        EXPECT_EQ(item.As<CExpression>()->GetTime(), c.plays) << c.time << " " << c.offset;
    }
}

TEST_F(Expressions, TheExtensionLineShowsAndHidesAsItsEndIsDragged)
{
    CExpression* e = Put<CExpression>(0, 1, ExprBytes(0, 0, "rit.", 100, 900, ExpressionRecord::kLine));
    ASSERT_NE(e, nullptr);
    // The hook is a small number packed into the option byte, so it is shifted into place and the
    // other options are kept.
    e->SetOptions(static_cast<BYTE>(e->GetOptions() | (2 << ExpressionRecord::kHookShift)));
    Draw(e);
    const CStaff* staff = Staff(0, 1);
    const int32_t x = Bar(1)->PosToX(100);
    const int32_t y = staff->OffsetToY(-360);
    const int size = e->ScaleToView(9);
    // Each of the four characters of "rit." counts as half the font size. The halving comes first
    // and drops the remainder, so a size of 9 gives 16 pixels, not 18.
    const int32_t textEnd = x + 4 * (size / 2);
    const int32_t endX = Bar(1)->PosToX(900);
    EXPECT_EQ(Args("DrawTextLeft"), (std::vector<std::vector<int>> { { x, y } }));
    // The line starts where the text ends, not at the expression's position; the last argument is
    // the line style.
    EXPECT_EQ(Args("DrawDashedLine"), (std::vector<std::vector<int>> { { textEnd, y, endX, y, 1 } }));
    // Hook 2 is a stroke of three quarters of a staff space, going down from the line's end.
    const int hook = staff->GetSpace() * 3 / 4;
    EXPECT_EQ(Args("DrawLine"), (std::vector<std::vector<int>> { { endX, y, endX, y + hook } }));

    // The end handle is hit at the end; dragged left of the text's end the line goes.
    ASSERT_TRUE(e->HitTestHandle(endX, y));
    // HitTestHandle leaves the part it found in the shared state, and DragMove takes it from
    // there, so the hit has to come before the drag.
    ASSERT_EQ(Current().handleHit, CExpression::kEndHandle);
    CDragState drag;
    drag.flags = 1;
    // Pixels are turned into staff units, as the drag state expects. Moving by the whole distance
    // from end to start puts the end left of the text's end, where no line fits.
    drag.dx = static_cast<int16_t>(-staff->PixelsToUnits(endX - x));
    e->DragMove(&drag);
    // The move itself clears the line flag in the record; it does not wait for the drop.
    EXPECT_EQ(e->GetExprFlags() & ExpressionRecord::kLine, 0);
    Draw(e);
    // This relies on Draw starting a new recording; the dashed line of the first drawing would
    // otherwise still be found.
    EXPECT_TRUE(Args("DrawDashedLine").empty());
    // The text box hits as the whole item while there is no line.
    ASSERT_TRUE(e->HitTestHandle(x + 2, y - 1));
    EXPECT_EQ(Current().handleHit, kWholeItemPart);
    // Dragged right again the line comes back.
    Current().handleHit = CExpression::kEndHandle;
    // The last hit test left the whole item as the part, hence the end handle set again by hand.
    // The opposite dx then brings the end back to where it was.
    drag.dx = static_cast<int16_t>(-drag.dx);
    e->DragMove(&drag);
    EXPECT_NE(e->GetExprFlags() & ExpressionRecord::kLine, 0);
    Draw(e);
    EXPECT_EQ(Args("DrawDashedLine").size(), 1u);

    // Alt on the end handle: the moves change nothing; each drop steps once, a click (or a drag that is not
    // mainly horizontal) the hook, a horizontal drag the line style.
    CDragState alt;
    alt.alt = true;
    alt.dx = 120;
    // Kept to show that with Alt down the dx of 120 never reaches the end's offset.
    const int16_t endOffset = e->GetEndXOffset();
    for (int move = 0; move < 3; ++move)
        e->DragMove(&alt);
    EXPECT_EQ(e->GetHook(), 2);
    EXPECT_EQ(e->GetEndXOffset(), endOffset);
    // The flags decide what a drop steps, not dx: without kDragHorizontal the hook goes from 2 to
    // 3 and then wraps to 0.
    e->EndDrag(&alt);
    EXPECT_EQ(e->GetHook(), 3);
    e->EndDrag(&alt);
    EXPECT_EQ(e->GetHook(), 0);
    alt.flags = kDragHorizontal;
    for (int move = 0; move < 3; ++move)
        e->DragMove(&alt);
    EXPECT_EQ(e->GetLineStyle(), 1);
    // With the horizontal flag the style steps from 1 to 2 and wraps to 0, and the hook stays as
    // it was.
    e->EndDrag(&alt);
    EXPECT_EQ(e->GetLineStyle(), 2);
    e->EndDrag(&alt);
    EXPECT_EQ(e->GetLineStyle(), 0);
    EXPECT_EQ(e->GetHook(), 0);
}

TEST_F(Expressions, ALineNeedsASpaceToSpareOrAnEndInALaterMeasure)
{
    struct Case {
        const char* name;
        uint16_t endPos;
        int16_t endBar;
        bool line;
    };
    // The end's measure is counted from the expression's own. An end at 50 lies before the text at
    // 100 in the same measure, but with endBar 1 it is a measure further on and leaves room.
    const Case cases[] = {
        { "far end", 900, 0, true },
        { "end at the text", 100, 0, false },
        { "end in the next measure", 50, 1, true },
    };
    for (const Case& c : cases) {
        CExpression* e =
            Put<CExpression>(0, 1, ExprBytes(0, 0, "rit.", 100, c.endPos, ExpressionRecord::kLine, c.endBar));
        ASSERT_NE(e, nullptr);
        Draw(e);
        EXPECT_EQ(Args("DrawDashedLine").size(), c.line ? 1u : 0u) << c.name;
        CPoint start;
        CPoint end;
        e->GetEndPoints(&start, &end);
        // This holds for the case without a line too: there the stored end is the text's start,
        // and the end returned is still moved right, past the text.
        EXPECT_GE(end.x, start.x + 4 * (e->ScaleToView(9) / 2)) << c.name << ": never left of the text's end";
    }
}

TEST_F(Expressions, ThePrinterLeavesOutAnExpressionNotMarkedPrinted)
{
    CExpression* e = Put<CExpression>(0, 1, ExprBytes(0, 0, "pizz."));
    ASSERT_NE(e, nullptr);
    // The draw flags are shared, so printing stays on for both drawings below until it is switched
    // off.
    GetDrawFlags().printing = true;
    Draw(e);
    EXPECT_EQ(Texts("DrawTextLeft"), (std::vector<std::string> { "pizz." }));
    // Only the printed bit is cleared, so a change in what is drawn can come from nothing else.
    e->SetOptions(static_cast<BYTE>(e->GetOptions() & ~ExpressionRecord::kPrinted));
    Draw(e);
    EXPECT_TRUE(Texts("DrawTextLeft").empty());
    EXPECT_TRUE(Args("DrawDashedLine").empty());
    GetDrawFlags().printing = false;
    Draw(e);
    EXPECT_EQ(Texts("DrawTextLeft"), (std::vector<std::string> { "pizz." })) << "the screen shows every expression";
}

} // namespace
