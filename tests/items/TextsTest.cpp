// Texts on the page: measure texts, system texts and rehearsal marks drawn through the recording artist (both
// record forms, alignments, fills, frames, ink), their hit parts and drags; page texts placed from the margins of a
// five-page score, drawn and hit only on their pages; and a page of texts written out as a picture to look at.
#include "tests/items/ItemPageTest.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "foundation/CValueScope.h"
#include "foundation/ResString.h"
#include "items/CPageText.h"
#include "items/CText.h"
#include "items/LyricTokens.h"
#include "items/TextRecord.h"
#include "score/CBar.h"
#include "score/CDragState.h"
#include "score/CLine.h"
#include "score/CLyricArray.h"
#include "score/CPage.h"
#include "score/CPreferences.h"
#include "score/CScore.h"
#include "score/CScoreArray.h"
#include "score/CStaff.h"
#include "score/CTitleBlock.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ItemList.h"
#include "score/ScorePages.h"
#include "score/StaffRecord.h"
#include "tests/items/TextRecordBytes.h"
#include "tests/platform/WinTestSupport.h"
#include "tests/support/ItemBuilders.h"
#include "tests/support/RecordingArtist.h"
#include "tests/support/ScoreBuilders.h"

namespace {

using fixture::Bytes;
using textbytes::LineSpec;
using textbytes::RunSpec;
using textbytes::TextBytes;

// Twelve measures on two systems of six, two tracks; the texts stand in its first measures.
class Texts : public ItemPageTest {
protected:
    // The texts' measures keep their placeholders in the drawing.
    Texts() : ItemPageTest(false) {}

    // Puts a text into track 0 of measure 1 and answers it with its track measure current.
    CText* Put(const Bytes& stored)
    {
        fixture::AddTrackItems(Score(), 0, 1, { stored });
        for (CBarItem* rec : TrkBar(0, 1)->LiveItems()) {
            if (rec->GetType() == kTextItem) {
                TrkBar(0, 1)->SetContext();
                return static_cast<CText*>(rec);
            }
        }
        return nullptr;
    }
    CRect BoxOf(CText* text)
    {
        CRect r;
        text->GetRect(&r);
        return r;
    }
    std::vector<RecordingArtist::Call> Draw(CText* text)
    {
        m_recorder.Clear();
        text->PrepareDraw();
        text->DrawShape();
        return m_recorder.CallsOf("DrawTextLeft");
    }
    // The artist's metrics for the default text face at a size in points on the current staff.
    FontMetrics MetricsAt(CText* text, int16_t points)
    {
        BYTE spec[FontSpecRecord::kSize] {};
        StoreI16(spec + FontSpecRecord::kNumber, GetDefaultFonts().text.face);
        StoreI16(spec + FontSpecRecord::kPoints, points);
        m_recorder.PushFont();
        text->SelectFont(spec);
        const FontMetrics m = m_recorder.GetFontMetrics();
        m_recorder.PopFont();
        return m;
    }
};

// One font over two lines: lines are placed by the alignment from their stored widths, and spaced by the font,
// whatever heights the record stores.
TEST_F(Texts, AlignmentsPlaceEachLineAndOneFontSpacesTheLines)
{
    for (int align = 0; align < 3; ++align) {
        SCOPED_TRACE(align);
        Empty(0, 1);
        CText* text =
            Put(TextBytes(TextRecord::kMeasureText, static_cast<BYTE>(align << TextRecord::kAlignShift), 0, -480, 2400,
                          600, "Ab\r\nCdef", { { 0, 12, 0 } }, { { 0, 240, 999, 999 }, { 4, 480, 999, 999 } }));
        ASSERT_NE(text, nullptr);
        const CRect box = BoxOf(text);
        const std::vector<RecordingArtist::Call> calls = Draw(text);
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[0].text, "Ab");
        EXPECT_EQ(calls[1].text, "Cdef");
        const int widths[] = { text->UnitsToPixels(240), text->UnitsToPixels(480) };
        for (int j = 0; j < 2; ++j) {
            const int expected = align == 0   ? box.left
                                 : align == 2 ? box.right - widths[j]
                                              : (box.left + box.right) / 2 - (widths[j] + 1) / 2;
            EXPECT_EQ(calls[j].args[0], expected) << j;
        }
        const FontMetrics m = MetricsAt(text, 12);
        EXPECT_EQ(calls[0].args[1], box.top + m.ascent);
        EXPECT_EQ(calls[1].args[1] - calls[0].args[1], m.ascent + m.descent + m.externalLeading);
    }
}

// Several fonts: each run is drawn in its own font after the one before, lines take their stored heights.
TEST_F(Texts, RunsFollowEachOtherAndLinesTakeTheirStoredMetrics)
{
    CText* text = Put(TextBytes(TextRecord::kMeasureText, 0, 0, -480, 2400, 900, "Big small\nnext",
                                { { 0, 18, 1 }, { 4, 10, 0 } }, { { 0, 1200, 360, 240 }, { 10, 600, 300, 200 } }));
    ASSERT_NE(text, nullptr);
    const CRect box = BoxOf(text);
    const std::vector<RecordingArtist::Call> calls = Draw(text);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].text, "Big ");
    EXPECT_EQ(calls[1].text, "small");
    EXPECT_EQ(calls[2].text, "next");
    const int firstBaseline = box.top + text->UnitsToPixels(240);
    EXPECT_EQ(calls[0].args[1], firstBaseline);
    EXPECT_GT(calls[1].args[0], calls[0].args[0]);
    EXPECT_EQ(calls[1].args[1], firstBaseline);
    EXPECT_EQ(calls[2].args[0], box.left);
    EXPECT_EQ(calls[2].args[1], box.top + text->UnitsToPixels(360) + text->UnitsToPixels(200));
}

// The frame goes round the ink; a rehearsal mark's ink stops at the baseline, another text's takes the descent;
// a stored line width of 2 draws as 10 and stays 10.
TEST_F(Texts, FramesGoRoundTheInkAndAnOldLineWidthIsRewritten)
{
    struct Case {
        BYTE kind;
        bool descent;
    };
    for (const Case& c : { Case { TextRecord::kMeasureText, true }, Case { TextRecord::kRehearsalMark, false } }) {
        SCOPED_TRACE(c.kind);
        Empty(0, 1);
        Bytes b = TextBytes(c.kind, TextRecord::kFramed, 0, -480, 1200, 300, "A", { { 0, 12, 0 } }, {});
        StoreI16(b.data() + TextRecord::kFrameLineWidth, 2);
        CText* text = Put(b);
        ASSERT_NE(text, nullptr);
        const std::vector<RecordingArtist::Call> calls = Draw(text);
        ASSERT_EQ(calls.size(), 1u);
        const std::vector<RecordingArtist::Call> frames = m_recorder.CallsOf("FrameRect");
        ASSERT_EQ(frames.size(), 1u);
        const CStaff* staff = Current().staff;
        const int my = staff->UnitsToPixels(30);
        const int baseline = calls[0].args[1];
        const FontMetrics m = MetricsAt(text, 12);
        EXPECT_EQ(frames[0].args[3], baseline + 2 + (c.descent ? m.descent : 0) + my);
        EXPECT_EQ(LoadI16(text->Rec() + TextRecord::kFrameLineWidth), 10);
    }
}

// An opaque text fills its box first (not while drag feedback draws); a selected text shows its box instead of
// its frame; a negative width and height are made positive in the record.
TEST_F(Texts, FillSelectionBoxAndNegativeSizes)
{
    CText* text = Put(TextBytes(TextRecord::kMeasureText, TextRecord::kOpaque | TextRecord::kFramed, 0, -480, -1200,
                                -300, "A", { { 0, 12, 0 } }, {}));
    ASSERT_NE(text, nullptr);
    Draw(text);
    EXPECT_EQ(text->GetBoxWidth(), 1200);
    EXPECT_EQ(text->GetBoxHeight(), 300);
    const CRect box = BoxOf(text);
    ASSERT_EQ(m_recorder.CallsOf("FillRect").size(), 1u);
    EXPECT_EQ(m_recorder.CallsOf("FillRect")[0].args, (std::vector<int> { box.left, box.top, box.right, box.bottom }));
    GetDrawFlags().dragFeedback = true;
    Draw(text);
    EXPECT_TRUE(m_recorder.CallsOf("FillRect").empty());
    GetDrawFlags().dragFeedback = false;

    text->Select();
    Draw(text);
    const int m = text->ScaleToView(4);
    ASSERT_EQ(m_recorder.CallsOf("FrameRect").size(), 1u);
    EXPECT_EQ(m_recorder.CallsOf("FrameRect")[0].args,
              (std::vector<int> { box.left - m, box.top - m, box.right + m, box.bottom + m }));
    GetDrawFlags().printing = true;
    Draw(text);
    EXPECT_TRUE(m_recorder.CallsOf("FrameRect").empty());
}

// Damaged records: no NUL in the text area, a line starting past the text, runs out of order. The walk stays in
// the text area and draws its characters once.
TEST_F(Texts, DamagedRunsAndLinesAreLeftOut)
{
    Bytes b = TextBytes(TextRecord::kMeasureText, 0, 0, -480, 2400, 600, "abcd",
                        { { 0, 12, 0 }, { 3, 12, 1 }, { 2, 14, 0 } }, { { 0, 480, 300, 200 }, { 400, 480, 300, 200 } });
    // Fill the padding so that nothing ends the text but the area's end.
    const int length = LoadI16(b.data() + TextRecord::kTextLength);
    std::memset(b.data() + TextRecord::kText, 'x', static_cast<size_t>(length));
    CText* text = Put(b);
    ASSERT_NE(text, nullptr);
    const CText::Layout layout = text->ReadLayout();
    EXPECT_EQ(layout.length, length);
    EXPECT_EQ(layout.runs.size(), 2u);
    EXPECT_EQ(layout.lines.size(), 1u);
    std::string drawn;
    for (const RecordingArtist::Call& call : Draw(text)) {
        drawn += call.text;
    }
    EXPECT_EQ(drawn, std::string(static_cast<size_t>(length), 'x'));
}

// Handles, edges and body; an unselectable text hits only while it is selected.
TEST_F(Texts, HitPartsOnEveryHandleAndEdge)
{
    CText* text = Put(TextBytes(TextRecord::kMeasureText, 0, 0, -960, 4800, 1200, "Hit", { { 0, 12, 0 } }, {}));
    ASSERT_NE(text, nullptr);
    // Items are hit on selected staves.
    CStaff* staff = Score().GetLine(0)->GetStaff(0);
    staff->SetStaffFlags(staff->GetStaffFlags() | StaffRecord::kDrawn);
    CRect r = BoxOf(text);
    const int m = text->ScaleToView(4);
    r.InflateRect(m, m);
    const int cx = (r.left + r.right) / 2;
    const int cy = (r.top + r.bottom) / 2;
    struct Case {
        int x, y;
        int16_t part;
    };
    const Case cases[] = {
        { r.left, r.top, 1 },  { r.right, r.bottom, 3 }, { r.left, r.bottom, 0 },
        { r.right, r.top, 2 }, { r.left, cy, 5 },        { r.right, cy, 6 },
        { cx, r.top, 7 },      { cx, r.bottom, 8 },      { cx, cy, CText::kBodyPart },
    };
    for (const Case& c : cases) {
        Current().handleHit = -1;
        TrkBar(0, 1)->SetContext();
        EXPECT_TRUE(text->HitTest(c.x, c.y)) << c.x << "," << c.y;
        EXPECT_EQ(Current().handleHit, c.part) << c.x << "," << c.y;
    }
    TrkBar(0, 1)->SetContext();
    EXPECT_FALSE(text->HitTest(r.right + 1, cy));
    EXPECT_FALSE(text->HitTest(cx, r.top - 1));

    // Hidden and hidden items not shown: not selectable.
    text->SetFlags(text->GetFlags() | BarItemRecord::kHidden);
    TrkBar(0, 1)->SetContext();
    EXPECT_FALSE(text->HitTest(cx, cy));
    text->Select();
    TrkBar(0, 1)->SetContext();
    EXPECT_TRUE(text->HitTest(cx, cy));
}

// Offsets are sign-extended into their 32-bit fields; a drag moves the box or, on the frame, its margins.
TEST_F(Texts, OffsetsAndDrags)
{
    CText* text = Put(TextBytes(TextRecord::kMeasureText, 0, 0x12345, 0x23456, 1200, 300, "A", { { 0, 12, 0 } }, {}));
    ASSERT_NE(text, nullptr);
    text->SetXOffset(-5);
    text->SetYOffset(-32768);
    EXPECT_EQ(LoadI32(text->Rec() + TextRecord::kXOffset), -5);
    EXPECT_EQ(LoadI32(text->Rec() + TextRecord::kYOffset), -32768);
    CDragState state;
    state.xOffset = 40;
    state.yOffset = -20;
    text->DragMove(&state);
    EXPECT_EQ(text->GetBoxXOffset(), 35);
    EXPECT_EQ(text->GetBoxYOffset(), -32788);
    state.frame = true;
    text->DragMove(&state);
    EXPECT_EQ(text->GetBoxXOffset(), 35);
    EXPECT_EQ(LoadI16(text->Rec() + TextRecord::kFrameMarginX), 100);
    EXPECT_EQ(LoadI16(text->Rec() + TextRecord::kFrameMarginY), 10);
    EXPECT_TRUE(text->CanDragElsewhere());
}

// A page text of a mode and anchor on a page index, in one 12-point font.
Bytes PageTextBytes(int16_t page, BYTE mode, BYTE anchor, BYTE kind, int32_t x, int32_t y, const std::string& text)
{
    Bytes b = TextBytes(kind, 0, x, y, 2400, 480, text, { { 0, 12, 0 } }, {}, kPageTextItem);
    b[TextRecord::kPagePlacement] =
        static_cast<BYTE>((mode << TextRecord::kPageModeShift) | (anchor << TextRecord::kAnchorShift));
    StoreI16(b.data() + TextRecord::kPageIndex, page);
    return b;
}

// The same score with three more pages, five in all; the page texts hang on them.
class PageTexts : public Texts {
protected:
    static constexpr int kPages = 5;
    void SetUp() override
    {
        Texts::SetUp();
        fixture::ScoreBuilder builder(Score());
        while (Score().GetPageCount() < kPages) {
            builder.AddPage();
        }
        builder.Finish();
        LayOut(100);
        ASSERT_EQ(Score().GetPageCount(), kPages);
    }
    CPage* Page(int p) { return Score().GetPage(p); }
    CPageText* Text(int i) { return Score().GetPageText(i); }
    // Draws page p through the recorder; the texts drawn.
    std::vector<std::string> DrawnOn(int p)
    {
        RECT page;
        Page(p)->GetPageRect(page);
        m_recorder.Clear();
        DrawScorePage(*m_doc, p, page);
        std::vector<std::string> texts;
        for (const RecordingArtist::Call& call : m_recorder.CallsOf("DrawTextLeft")) {
            texts.push_back(call.text);
        }
        return texts;
    }
    void OnPage(int p)
    {
        Page(p)->SetContext();
        Page(p)->SetCurrentRect();
    }
    CRect BoxOn(int p, CPageText* text)
    {
        OnPage(p);
        CRect r;
        text->GetRect(&r);
        return r;
    }
};

TEST_F(PageTexts, ModesShowTheTextOnTheirPagesOnly)
{
    struct Case {
        BYTE mode;
        int16_t page;
        std::vector<bool> shown;
    };
    const Case cases[] = {
        { 0, 2, { false, false, true, false, false } }, { 1, 2, { true, true, true, true, true } },
        { 2, 0, { false, true, false, true, false } },  { 3, 0, { true, false, true, false, true } },
        { 4, 3, { false, false, false, true, true } },  { 5, 0, { false, false, false, false, false } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        while (Score().GetPageTextCount() > 0) {
            Score().RemovePageText(0);
        }
        fixture::AddPageText(Score(), PageTextBytes(c.page, c.mode, 0, TextRecord::kPageTextKind, 0, 0, "Mode"));
        for (int p = 0; p < kPages; ++p) {
            const std::vector<std::string> drawn = DrawnOn(p);
            const bool drawnHere = std::find(drawn.begin(), drawn.end(), "Mode") != drawn.end();
            EXPECT_EQ(drawnHere, c.shown[p]) << "page " << p;
            const CRect box = BoxOn(p, Text(0));
            EXPECT_EQ(Text(0)->HitTest(box.left + 3, box.top + 3) != FALSE, c.shown[p]) << "page " << p;
        }
    }
}

// Anchors: left and right margin edges, centred between them; kind 2 hangs from the bottom margin edge.
TEST_F(PageTexts, AnchorsAndTheBottomMargin)
{
    fixture::AddPageText(Score(), PageTextBytes(0, 1, 0, TextRecord::kPageTextKind, 200, 400, "L"));
    fixture::AddPageText(Score(), PageTextBytes(0, 1, 1, TextRecord::kPageTextKind, 200, 400, "C"));
    fixture::AddPageText(Score(), PageTextBytes(0, 1, 2, TextRecord::kPageTextKind, 200, 400, "R"));
    fixture::AddPageText(Score(), PageTextBytes(0, 1, 3, TextRecord::kRehearsalMark, 0, -600, "B"));
    RECT area;
    Page(1)->GetAreaRect(area);
    const int w = Page(1)->UnitsToPixels(2400);
    const int dx = Page(1)->UnitsToPixels(200);
    EXPECT_EQ(BoxOn(1, Text(0)).left, area.left + dx);
    EXPECT_EQ(BoxOn(1, Text(1)).left, area.left + (area.right - area.left - w) / 2 + dx);
    EXPECT_EQ(BoxOn(1, Text(2)).left, area.right - w + dx);
    EXPECT_EQ(BoxOn(1, Text(0)).top, area.top + Page(1)->UnitsToPixels(400));
    EXPECT_EQ(BoxOn(1, Text(0)).Width(), w);
    const int distance = area.bottom - BoxOn(1, Text(3)).top;
    EXPECT_EQ(distance, Page(1)->UnitsToPixels(600));
    // A taller page: the text keeps its distance from the bottom margin.
    RECT taller = area;
    taller.bottom += 300;
    Page(1)->SetAreaRect(taller);
    EXPECT_EQ(taller.bottom - BoxOn(1, Text(3)).top, distance);
    // The resize corner is part 2, the rest 0.
    const CRect box = BoxOn(1, Text(0));
    EXPECT_TRUE(Text(0)->HitTest(box.right + 1, box.bottom + 1));
    EXPECT_EQ(Current().handleHit, 2);
    EXPECT_TRUE(Text(0)->HitTest(box.left, box.top));
    EXPECT_EQ(Current().handleHit, 0);
    EXPECT_FALSE(Text(0)->HitTest(box.right + 2, box.top));
}

// A page text put over a system's staff takes its room: the staff and what stands on it move down below the text,
// and the staves after it with them.
TEST_F(PageTexts, AStaffUnderAPageTextMovesBelowIt)
{
    RECT area;
    Page(0)->GetAreaRect(area);
    RECT staff;
    Score().GetLine(1)->GetStaff(0)->GetStaffRect(staff);
    const int32_t y = (staff.top + 2 - area.top) * 20;
    fixture::AddPageText(Score(), PageTextBytes(0, 0, 0, TextRecord::kPageTextKind, 0, y, "Over the staff"));
    const CRect text = BoxOn(0, Text(0));
    ASSERT_LT(text.top, staff.bottom) << "the text stands on the staff before the spacing";
    // As Recalc Layout and Respace space each page.
    Page(0)->SpaceForCollisions();
    std::vector<RECT> own;
    Score().GetLine(1)->CollectRects(0, &own, nullptr);
    for (const RECT& r : own) {
        EXPECT_FALSE(r.left < text.right && text.left < r.right && r.top < text.bottom && text.top < r.bottom)
            << "(" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom << ")";
    }
    RECT moved;
    Score().GetLine(1)->GetStaff(0)->GetStaffRect(moved);
    EXPECT_GE(moved.top, text.bottom);
    // The system above keeps its place.
    RECT first;
    Score().GetLine(0)->GetStaff(0)->GetStaffRect(first);
    EXPECT_LT(first.bottom, text.top);
}

// A move smaller than a pixel still moves the text one pixel; a zero delta leaves the offset; Delete takes the text
// out of the score.
TEST_F(PageTexts, MovesAtLeastOnePixelAndDeletes)
{
    fixture::AddPageText(Score(), PageTextBytes(0, 0, 0, TextRecord::kPageTextKind, 200, 400, "M"));
    for (int zoom : { 100, 50, 200 }) {
        SCOPED_TRACE(zoom);
        LayOut(zoom);
        const CRect before = BoxOn(0, Text(0));
        const int32_t y = Text(0)->GetBoxYOffset();
        Text(0)->MoveBy(1, 0);
        const CRect after = BoxOn(0, Text(0));
        EXPECT_EQ(after.left, before.left + 1);
        EXPECT_EQ(Text(0)->GetBoxYOffset(), y);
        Text(0)->MoveBy(0, -1);
        EXPECT_EQ(BoxOn(0, Text(0)).top, before.top - 1);
    }
    OnPage(0);
    Text(0)->Delete();
    EXPECT_EQ(Score().GetPageTextCount(), 0);
}

} // namespace
