// Texts dragged on a real page: the drag hands the text the mouse's movement in its own units, so the text's box
// follows the mouse (a measure text in staff units, a page text in page units), and a press on a framed text's edge
// widens its frame instead.
#include "tests/document/edit/DragTestSupport.h"

#include "items/CPageText.h"
#include "items/CText.h"
#include "items/TextRecord.h"
#include "platform/core/CRect.h"
#include "platform/core/LittleEndian.h"
#include "score/CPage.h"

using namespace dragtest;

namespace {

// A single-run measure text at a position of a measure, framed or not.
fixture::Bytes MeasureText(uint16_t pos, bool framed)
{
    fixture::Bytes b = fixture::PageText(0, "Dolce", 0);
    b[ItemRecord::kType] = kTextItem;
    b[TextRecord::kTextFlags] = static_cast<BYTE>(TextRecord::kSingleRun |
                                                  (TextRecord::kMeasureText << TextRecord::kKindShift) |
                                                  (framed ? TextRecord::kFramed : 0));
    StoreI32(b.data() + TextRecord::kXOffset, 0);
    StoreI32(b.data() + TextRecord::kYOffset, -900);
    StoreU16(b.data() + BarItemRecord::kPos, pos);
    return b;
}

class TextDrag : public DragTest {
protected:
    CText* MeasureTextItem()
    {
        for (CBarItem* item : fixture::Records(*TrackBar()))
            if (item->GetType() == kTextItem)
                return static_cast<CText*>(item);
        return nullptr;
    }
    CRect BoxOf(CText* text)
    {
        TrackBar()->SetContext();
        text->PrepareDraw();
        CRect r;
        text->GetRect(&r);
        return r;
    }
    // Mouse over the point (the hover finds the text and the part of it under the mouse), then the drag.
    void DragText(CBarItem* text, POINT from, POINT to)
    {
        pane->OnMouseOver(from.x, from.y, 0);
        Drag(text, from, { POINT { (from.x + to.x) / 2, (from.y + to.y) / 2 }, to });
    }
    static int16_t Margin(CText* text, int field) { return LoadI16(text->Rec() + field); }
};

TEST_F(TextDrag, AMeasureTextFollowsTheMouse)
{
    OpenWith({ MeasureText(300, false) });
    CText* text = MeasureTextItem();
    ASSERT_NE(text, nullptr);
    const CRect before = BoxOf(text);
    const POINT from = On(text);
    DragText(text, from, POINT { from.x + 24, from.y + 12 });
    ASSERT_FALSE(probe.moves.empty());
    EXPECT_FALSE(probe.moves.back().frame);
    text = MeasureTextItem();
    ASSERT_NE(text, nullptr);
    const CRect after = BoxOf(text);
    EXPECT_NEAR(after.left - before.left, 24, 1);
    EXPECT_NEAR(after.top - before.top, 12, 1);
    EXPECT_EQ(after.Width(), before.Width());
}

TEST_F(TextDrag, APressOnAFramedTextsEdgeWidensTheFrame)
{
    OpenWith({ MeasureText(300, true) });
    CText* text = MeasureTextItem();
    ASSERT_NE(text, nullptr);
    const CRect before = BoxOf(text);
    const int16_t marginX = Margin(text, TextRecord::kFrameMarginX);
    const int16_t marginY = Margin(text, TextRecord::kFrameMarginY);
    // The right edge of the hit area (the box widened by 4 pixels), halfway down.
    const POINT edge { before.right + 4, (before.top + before.bottom) / 2 };
    DragText(text, edge, POINT { edge.x + 20, edge.y });
    ASSERT_FALSE(probe.moves.empty());
    EXPECT_TRUE(probe.moves.back().frame);
    text = MeasureTextItem();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(BoxOf(text), before) << "the text stays where it is";
    EXPECT_NEAR(Margin(text, TextRecord::kFrameMarginX) - marginX, staff->PixelsToUnits(20), staff->PixelsToUnits(1));
    EXPECT_EQ(Margin(text, TextRecord::kFrameMarginY), marginY);
}

TEST_F(TextDrag, APageTextFollowsTheMouseInPageUnits)
{
    OpenWith({});
    fixture::AddPageText(*doc->GetScore(), fixture::PageText(0, "Page text", 0));
    doc->RedrawPanes();
    CPageText* text = doc->GetScore()->GetPageText(0);
    doc->GetScore()->GetPage(0)->SetContext();
    doc->GetScore()->GetPage(0)->SetCurrentRect();
    CRect before;
    text->GetRect(&before);
    const POINT from { before.left + before.Width() / 3, (before.top + before.bottom) / 2 };
    DragText(text, from, POINT { from.x - 30, from.y + 16 });
    ASSERT_FALSE(probe.moves.empty());
    text = doc->GetScore()->GetPageText(0);
    doc->GetScore()->GetPage(0)->SetContext();
    doc->GetScore()->GetPage(0)->SetCurrentRect();
    CRect after;
    text->GetRect(&after);
    EXPECT_NEAR(after.left - before.left, -30, 1);
    EXPECT_NEAR(after.top - before.top, 16, 1);
}

} // namespace
