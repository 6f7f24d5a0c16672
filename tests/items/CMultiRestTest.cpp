// Multi-measure rests: the number or range of measures and where it stands, the end caps, the inset that shrinks to
// fit a narrow measure, the handles a click finds and the drags that move them, on one staff or, with Ctrl, on all.
#include "items/CMultiRest.h"
#include "platform/core/CRect.h"
#include "score/CDragState.h"
#include "tests/items/NoteItemsOnStaff.h"

namespace {

// Puts multi-measure rests into a score whose bars are indexed from 0 and numbered from 1. The
// widest range below starts at bar index 9 and ends at number 13, so 14 bars hold it.
class MultiRests : public NoteItemsOnStaff {
protected:
    int Bars() const override { return 14; }
    // A rest of a style in a measure that stands for count measures.
    CMultiRest* AddRest(int bar, int count, BYTE style, int track = 0)
    {
        // The count belongs to the bar, while style and inset belong to the rest's record. All
        // three are in place before PrepareDraw runs.
        Score().GetBar(bar)->SetMultiSpan(static_cast<int16_t>(count));
        fixture::Bytes record = fixture::Item({ .type = kMultiRestItem });
        record[MultiRestRecord::kStyle] = style;
        StoreI16(record.data() + MultiRestRecord::kInset, MultiRestRecord::kDefaultInset);
        auto* rest = static_cast<CMultiRest*>(Add(record, track, bar));
        rest->PrepareDraw();
        return rest;
    }
    int32_t Space() { return Current().staff->GetSpace(); }
};

TEST_F(MultiRests, NumbersAndRangesStandOverTheBarsMiddle)
{
    struct Case {
        const char* name;
        int bar;
        int count;
        int first;
        int last;
        bool shifted;
    };
    // The last number is the bar's own number plus the count less one: bar index 5 is number 6,
    // and 8 measures end at 13. The shift applies where the two numbers differ in length, but a
    // range ending on 10 itself is exempt although 9 has one digit.
    const Case cases[] = {
        { "10 to 13: digits alike", 9, 4, 10, 13, false },
        { "6 to 13: one digit to two", 5, 8, 6, 13, true },
        { "9 to 10 ends on ten itself", 8, 2, 9, 10, false },
    };
    for (const Case& c : cases) {
        // The test framework has already run SetUp once, so this repeats it to give the case a
        // score and a list of drawing calls of its own. SetUp therefore has to bear being called
        // twice in a row.
        SetUp();
        CMultiRest* rest = AddRest(c.bar, c.count, MultiRestRecord::kRange);
        CPoint a;
        CPoint b;
        rest->GetEndPoints(&a, &b);
        Draw(rest);
        const int32_t s = Space();
        // A shifted range moves half a space to the left as a whole; the gap between its two
        // numbers stays two spaces.
        const int32_t cx = (a.x + b.x) / 2 - (c.shifted ? s / 2 : 0);
        const auto first = m_artist.CallsOf("DrawNumberRight");
        const auto last = m_artist.CallsOf("DrawNumberLeft");
        ASSERT_EQ(first.size(), 1u) << c.name;
        ASSERT_EQ(last.size(), 1u) << c.name;
        EXPECT_EQ(first[0].args[0], cx - s) << c.name;
        EXPECT_EQ(first[0].args[2], c.first) << c.name;
        EXPECT_EQ(last[0].args[0], cx + s) << c.name;
        EXPECT_EQ(last[0].args[2], c.last) << c.name;
        // Above the staff by three spaces.
        EXPECT_EQ(first[0].args[1], Current().staff->GetReferenceY() - 3 * s) << c.name;
        TearDown();
    }
    // Without a range the count alone, centred.
    SetUp();
    CMultiRest* rest = AddRest(3, 7, 0);
    CPoint a;
    CPoint b;
    rest->GetEndPoints(&a, &b);
    Draw(rest);
    ASSERT_EQ(m_artist.CallsOf("DrawNumberCentered").size(), 1u);
    EXPECT_EQ(m_artist.CallsOf("DrawNumberCentered")[0].args,
              (std::vector<int> { (a.x + b.x) / 2, Current().staff->GetReferenceY() - 3 * Space(), 7 }));
}

TEST_F(MultiRests, EndCapsAreDrawnUnlessNone)
{
    struct Case {
        const char* name;
        int caps;
        size_t extraLines;
    };
    const Case cases[] = { { "thin", MultiRestRecord::kThinCaps, 2 },
                           { "thick", MultiRestRecord::kThickCaps, 2 },
                           { "none", MultiRestRecord::kNoCaps, 0 } };
    for (const Case& c : cases) {
        SetUp();
        // The cap kind is a small number kept in the upper part of the style byte, so it has to be
        // shifted before it is stored.
        CMultiRest* rest = AddRest(1, 3, static_cast<BYTE>(c.caps << MultiRestRecord::kCapsShift));
        Draw(rest);
        // The bar is an odd number of lines as thick as a space less one.
        const size_t barLines = static_cast<size_t>((Space() - 1) | 1);
        EXPECT_EQ(m_artist.CallsOf("DrawLine").size(), barLines + c.extraLines) << c.name;
        EXPECT_EQ(m_artist.CallsOf("DrawNumberCentered").size(), 1u) << c.name;
        TearDown();
    }
}

TEST_F(MultiRests, TheInsetShrinksUntilTheBarFitsAndStaysShrunk)
{
    CMultiRest* rest = AddRest(1, 2, 0);
    rest->SetInset(30000);
    CPoint a;
    CPoint b;
    // GetEndPoints does more than read: it writes the reduced inset back into the rest, so the
    // inset has to be fetched after this call.
    rest->GetEndPoints(&a, &b);
    const int16_t fitted = rest->GetInset();
    EXPECT_LT(fitted, 30000);
    EXPECT_GE(b.x - a.x, Space());
    // One unit more would not fit.
    const CBar* bar = Score().GetBar(1);
    const int32_t left = bar->GetLeft() + bar->GetLeadIn();
    const int32_t right = bar->GetRight();
    const CStaff* staff = Current().staff;
    // The inset is taken off both ends, so one more unit counts twice and leaves less than a space
    // between them.
    EXPECT_LT(right - staff->UnitsToPixels(fitted + 1) - Space(), left + staff->UnitsToPixels(fitted + 1));
    // A measure narrower than a space stops at no inset at all.
    Score().GetBar(1)->SetWidth(static_cast<int16_t>(bar->GetLeadIn() + 2));
    // The inset fitted above is still stored, and this call starts from it. Shrinking has to end
    // at 0 even though the bar still does not fit there.
    rest->GetEndPoints(&a, &b);
    EXPECT_EQ(rest->GetInset(), 0);
}

TEST_F(MultiRests, HandlesAndDragsOfEndsAndNumber)
{
    CMultiRest* rest = AddRest(1, 2, 0);
    // Gives the drag of the number at the end of this test its starting distance: 60 plus 20 makes
    // 80.
    rest->SetDistance(60);
    CPoint a;
    CPoint b;
    rest->GetEndPoints(&a, &b);
    struct Case {
        const char* name;
        CPoint at;
        int16_t part;
    };
    const int32_t numberY = Current().staff->GetReferenceY() - (3 * Space() + 3);
    const Case cases[] = {
        { "left end", a, 0 },
        { "number", CPoint(Score().GetBar(1)->GetCenterX(), numberY), 1 },
        { "right end", b, 2 },
    };
    for (const Case& c : cases) {
        GetHitState() = HitState {};
        ASSERT_TRUE(rest->HitTest(c.at.x, c.at.y)) << c.name;
        EXPECT_EQ(GetHitState().part, c.part) << c.name;
    }
    EXPECT_FALSE(rest->HitTest((a.x + b.x) / 2, a.y + 3 * Space()));

    CDragState drag;
    // DragMove is not told what is dragged. It takes the part from the shared hit state: 0 is the
    // left end, 1 the number, 2 the right end.
    GetHitState().part = 0;
    drag.dx = 30;
    rest->DragMove(&drag);
    EXPECT_EQ(rest->GetInset(), MultiRestRecord::kDefaultInset + 30);
    GetHitState().part = 2;
    // Both ends share one inset. Moving the left end right by 30 widens it, and the same move of
    // the right end narrows it again, back to the default.
    rest->DragMove(&drag);
    EXPECT_EQ(rest->GetInset(), MultiRestRecord::kDefaultInset);
    drag.dx = 1000;
    rest->DragMove(&drag);
    EXPECT_EQ(rest->GetInset(), 0) << "never below 0";
    // Up moves a number above the staff away from it.
    GetHitState().part = 1;
    drag.dy = -20;
    rest->DragMove(&drag);
    EXPECT_EQ(rest->GetDistance(), 80);
}

TEST_F(MultiRests, ACtrlDropCopiesTheNumberToEveryStaff)
{
    for (const bool ctrl : { false, true }) {
        SetUp();
        AddRest(1, 2, 0, 1);
        CMultiRest* rest = AddRest(1, 2, 0, 0);
        GetHitState().part = 1;
        CDragState drag;
        drag.dy = 40;
        // Below the staff the sign turns round: dragging down by 40 raises the distance from 0 to
        // 40. The side is set on the dragged rest alone, so finding it on the other staff shows
        // that the drop copied it along with the distance.
        rest->SetStyle(MultiRestRecord::kBelow);
        rest->DragMove(&drag);
        // The key state is set after the move and before EndDrag, since copying to the other staff
        // belongs to the drop.
        GetModifierKeys().ctrl = ctrl;
        rest->EndDrag(&drag);
        auto* other = static_cast<CMultiRest*>(Item(1, 1, 0, kMultiRestItem));
        ASSERT_NE(other, nullptr);
        EXPECT_EQ(other->GetDistance(), ctrl ? 40 : 0) << (ctrl ? "with Ctrl" : "without");
        EXPECT_EQ((other->GetStyle() & MultiRestRecord::kBelow) != 0, ctrl);
        EXPECT_EQ(other->GetInset(), MultiRestRecord::kDefaultInset);
        TearDown();
    }
}

} // namespace
