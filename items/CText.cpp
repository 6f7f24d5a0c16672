/*
 * Reads, draws, hit-tests and moves a text stored as one packed record: a fixed part, then the
 * characters, then the font data. Everything behind the characters is found from the stored text
 * length, so each reader checks its offsets against the record's size first. Drawing takes the box
 * from the record in pixels, has ReadLayout pick out the usable runs and lines, and gets back an
 * ink rectangle that a frame is fitted to. Drags write straight into the record, and Relocate then
 * recounts the offsets from the new place. Bar, staff, artist and the hit part are shared through
 * the current context.
 */
#include "items/CText.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "draw/CArtist.h"
#include "draw/CurrentContext.h"
#include "draw/DrawHelpers.h"
#include "draw/DrawSettings.h"
#include "draw/FontRefs.h"
#include "items/ItemDrawing.h"
#include "platform/core/CRect.h"
#include "score/CBar.h"
#include "score/CDragState.h"
#include "score/CScore.h"
#include "score/CScoreCursor.h"
#include "score/CStaff.h"
#include "score/CTrkBar.h"
#include "score/ContextScope.h"
#include "score/ItemTypes.h"

namespace {

// Colour of the selection box round a selected text, and the colour drawn with otherwise.
constexpr int kSelectionBoxColor = 6;
constexpr int kNormalColor = 1;

} // namespace

// Empty until assigned. Calling an empty std::function throws, which is why Edit tests each hook
// before using it.
std::function<void(int, int)> CText::s_setToolButtonImage;
std::function<void(CText*)> CText::s_beginTextEdit;

CText::CText()
{
    SetType(kTextItem);
    // The item's size counts the object word, but offsets from Rec() do not, so the bounds checks
    // here subtract it from GetSize() before comparing.
    SetSize(static_cast<int16_t>(TextRecord::kFixedSize + ItemRecord::kObjectWord));
}

// The text length and record size must be final before this call, because the font area begins
// right behind the characters. If the spec would not fit, the record stays as it was.
void CText::SetFont(const BYTE* spec)
{
    BYTE* area = GetFontArea();
    const int storedSize = GetSize() - ItemRecord::kObjectWord;
    if (GetTextLength() >= 0 && area - Rec() + FontSpecRecord::kSize <= storedSize) {
        std::memmove(area, spec, FontSpecRecord::kSize);
    }
}

void CText::ResolveFonts(CFontArray* table)
{
    ForEachFontNumber([table](BYTE* number) { ResolveFontField(table, number); });
}

// The runs point into the record itself, so a layout is good only until the record is moved or
// rewritten. Damaged data ends the reading early with what was collected so far, and the drawing
// methods treat missing runs as nothing to draw.
CText::Layout CText::ReadLayout()
{
    Layout layout;
    const int storedSize = GetSize() - ItemRecord::kObjectWord;
    const int area = TextRecord::kText + GetTextLength();
    if (GetTextLength() < 0 || area > storedSize) {
        return layout;
    }
    const BYTE* text = GetText();
    // A NUL shortens only the drawn length. With a stored length of 10 and a NUL at index 4,
    // length becomes 4 while the font data is still looked for 10 bytes into the text.
    while (layout.length < GetTextLength() && text[layout.length] != 0) {
        ++layout.length;
    }
    if (IsSingleRun()) {
        if (area + FontSpecRecord::kSize <= storedSize) {
            layout.runs.push_back({ 0, Rec() + area });
        }
        // The single line carries no metrics because DrawSingleRun measures with the selected font
        // instead.
        layout.lines.push_back({ 0, 0, 0, 0 });
        return layout;
    }
    if (area + TextRecord::kRuns > storedSize) {
        return layout;
    }
    const int runCount = LoadI16(Rec() + area + TextRecord::kRunCount);
    int at = area + TextRecord::kRuns;
    for (int i = 0; i < runCount && at + TextRecord::kRunSize <= storedSize; ++i, at += TextRecord::kRunSize) {
        const int start = LoadI16(Rec() + at);
        // The first run kept must start at 0 and later ones must rise. For a text of 8 characters,
        // starts 0, 5, 5, 3, 9 leave 0 and 5. The max with 1 lets an empty text keep its run at 0.
        const bool ascending = layout.runs.empty() ? start == 0 : start > layout.runs.back().start;
        if (ascending && start < std::max(layout.length, 1)) {
            layout.runs.push_back({ start, Rec() + at + TextRecord::kRunFont });
        }
    }
    // The lines follow all stored runs, including those left out above, so the stored count gives
    // the position. A negative count is taken as 0.
    at = area + TextRecord::kRuns + TextRecord::kRunSize * std::max(runCount, 0);
    if (at + 2 > storedSize) {
        return layout;
    }
    const int lineCount = LoadI16(Rec() + at);
    at += 2;
    for (int j = 0; j < lineCount && at + TextRecord::kLineSize <= storedSize; ++j, at += TextRecord::kLineSize) {
        const Line line { LoadI16(Rec() + at), LoadI16(Rec() + at + TextRecord::kLineWidth),
                          LoadI16(Rec() + at + TextRecord::kLineHeight),
                          LoadI16(Rec() + at + TextRecord::kLineAscent) };
        const bool ascending = layout.lines.empty() ? line.start == 0 : line.start > layout.lines.back().start;
        if (ascending && line.start < std::max(layout.length, 1)) {
            layout.lines.push_back(line);
        }
    }
    return layout;
}

void CText::NormalizeBox()
{
    StoreI32(Rec() + TextRecord::kWidth, std::abs(GetBoxWidth()));
    StoreI32(Rec() + TextRecord::kHeight, std::abs(GetBoxHeight()));
}

void CText::GetRect(CRect* rect)
{
    // Emptied first so that a caller gets an empty rectangle when there is no bar or staff to
    // place the box on.
    rect->SetRectEmpty();
    PrepareDraw();
    const CurrentContext& c = Current();
    if (c.bar == nullptr || c.staff == nullptr) {
        return;
    }
    const int32_t left = c.bar->PosToXScaled(GetPos(), GetBoxXOffset());
    const int32_t top = c.staff->OffsetToY(GetBoxYOffset());
    rect->SetRect(left, top, left + UnitsToPixels(GetBoxWidth()), top + UnitsToPixels(GetBoxHeight()));
}

RECT CText::DrawText(const RECT& box)
{
    return IsSingleRun() ? DrawSingleRun(box) : DrawMultiRun(box);
}

// Walks the characters once, collecting them in a buffer that is drawn at each font change and
// line end. The ink runs from the box's left edge, whatever the alignment, to the furthest pen
// position, and down to the last baseline.
RECT CText::DrawMultiRun(const RECT& box)
{
    CArtist* artist = Current().artist;
    // 32767 stands for "no top yet", so that the first font's ascent replaces it.
    RECT ink { box.left, 32767, 0, 0 };
    const Layout layout = ReadLayout();
    // Returns before PushFont, so there is no font to restore.
    if (layout.runs.empty() || layout.lines.empty()) {
        return RECT { box.left, box.top, box.left, box.top };
    }
    artist->PushFont();
    if (IsOpaque() && !GetDrawFlags().dragFeedback) {
        artist->FillRect(box);
    }
    FontMetrics metrics {};
    int lineAscent = 0;
    int lineHeight = 0;
    const bool oneRun = layout.runs.size() == 1;
    if (oneRun) {
        // One font: its own metrics space every line, whatever the lines store.
        SelectFont(layout.runs[0].font);
        metrics = artist->GetFontMetrics();
        lineAscent = metrics.ascent;
        lineHeight = metrics.ascent + metrics.descent + metrics.externalLeading;
    }
    const BYTE* text = GetText();
    size_t nextLine = 0;
    size_t nextRun = 0;
    int x = box.left;
    int baseline = box.top;
    int lineTop = box.top;
    std::string buffer;
    auto flush = [&]() {
        if (buffer.empty()) {
            return;
        }
        artist->DrawTextLeft(x, baseline, buffer.c_str());
        x += artist->GetTextWidth(buffer.c_str());
        ink.right = std::max<LONG>(ink.right, x);
        ink.bottom = baseline;
        buffer.clear();
    };
    for (int k = 0; k < layout.length; ++k) {
        // A line start is handled before a run start at the same index, because the ink top below
        // needs the new baseline. The buffer is already empty here, since the previous line's last
        // character flushed it.
        if (nextLine < layout.lines.size() && layout.lines[nextLine].start == k) {
            const Line& line = layout.lines[nextLine++];
            const int width = UnitsToPixels(line.width);
            switch (GetAlignment()) {
            case 1:
                x = (box.left + box.right) / 2 - (width + 1) / 2;
                break;
            case 2:
                x = box.right - width;
                break;
            default:
                x = box.left;
                break;
            }
            if (!oneRun) {
                lineAscent = UnitsToPixels(line.ascent);
                lineHeight = UnitsToPixels(line.height);
            }
            // With the top at 100, an ascent of 12 and a height of 16, the first two baselines are
            // 112 and 128.
            baseline = lineTop + lineAscent;
            lineTop += lineHeight;
        }
        if (nextRun < layout.runs.size() && layout.runs[nextRun].start == k) {
            // Must come before SelectFont, or the characters collected so far would be measured
            // and drawn in the new font.
            flush();
            SelectFont(layout.runs[nextRun++].font);
            metrics = artist->GetFontMetrics();
            // nextLine is already 1 while the first line is being read, so only fonts starting on
            // that line can raise the ink top.
            if (nextLine <= 1 && baseline - metrics.ascent < ink.top) {
                ink.top = baseline - metrics.ascent;
            }
        }
        const BYTE ch = text[k];
        // Line break characters count as positions but are not drawn; only the stored line starts
        // break lines.
        if (ch != '\r' && ch != '\n') {
            buffer += static_cast<char>(ch);
        }
        const bool lineEnds = nextLine < layout.lines.size() && layout.lines[nextLine].start == k + 1;
        if (lineEnds || k + 1 == layout.length) {
            flush();
        }
    }
    // An empty text never enters the loop and leaves the marker value in place.
    if (ink.top == 32767) {
        ink.top = box.top;
    }
    // The ink of a rehearsal mark ends at the baseline; other texts add the descent of the last
    // font selected.
    if (!IsRehearsalMark()) {
        ink.bottom += metrics.descent;
    }
    artist->PopFont();
    return ink;
}

// Puts the whole text on one line, dropping line breaks, and aligns it by its measured width.
RECT CText::DrawSingleRun(const RECT& box)
{
    CArtist* artist = Current().artist;
    const Layout layout = ReadLayout();
    if (layout.runs.empty()) {
        return RECT { box.left, box.top, box.left, box.top };
    }
    artist->PushFont();
    if (IsOpaque() && !GetDrawFlags().dragFeedback) {
        artist->FillRect(box);
    }
    SelectFont(layout.runs[0].font);
    const FontMetrics metrics = artist->GetFontMetrics();
    const int baseline = box.top + metrics.ascent;
    std::string text;
    for (int k = 0; k < layout.length; ++k) {
        const char ch = static_cast<char>(GetText()[k]);
        if (ch != '\r' && ch != '\n') {
            text += ch;
        }
    }
    const int w = artist->GetTextWidth(text.c_str());
    int x = box.left;
    if (GetAlignment() == 1) {
        x = (box.left + box.right) / 2 - (w + 1) / 2;
    } else if (GetAlignment() == 2) {
        x = box.right - w;
    }
    artist->DrawTextLeft(x, baseline, text.c_str());
    // Padded by 2 on each side. A left-aligned text 40 wide at (100, 50) with ascent 12 gives 98,
    // 48, 142, 64, and a descent of 3 makes the bottom 67.
    RECT ink { box.left - 2, box.top - 2, x + w + 2, baseline + 2 };
    if (!IsRehearsalMark()) {
        ink.bottom += metrics.descent;
    }
    artist->PopFont();
    return ink;
}

void CText::DrawShape()
{
    CurrentContext& c = Current();
    if (c.artist == nullptr) {
        return;
    }
    // Has to precede GetRect, which adds the width and height to the corner and would otherwise
    // give a reversed rectangle for negative values.
    NormalizeBox();
    CRect box;
    GetRect(&box);
    const RECT ink = DrawText(box);
    const bool selected = (GetFlags() & BarItemRecord::kSelected) != 0;
    if (!selected && IsFramed() && c.staff != nullptr) {
        // A line width of 2 is an old default that draws too thin: it is drawn and kept as 10.
        if (LoadI16(Rec() + TextRecord::kFrameLineWidth) == 2) {
            StoreI16(Rec() + TextRecord::kFrameLineWidth, 10);
        }
        // The frame follows the ink, whereas the selection box below follows the stored box.
        c.staff->DrawFrame(ink, Rec() + TextRecord::kFrameReserved);
    }
    if (selected && !GetDrawFlags().printing) {
        const int32_t m = ScaleToView(4);
        c.artist->SetColor(kSelectionBoxColor);
        c.artist->FrameRect(RECT { box.left - m, box.top - m, box.right + m, box.bottom + m });
        c.artist->SetColor(kNormalColor);
    }
}

BOOL CText::HitTest(int32_t x, int32_t y)
{
    const bool selected = (GetFlags() & BarItemRecord::kSelected) != 0;
    if (!IsSelectable() && !selected) {
        return FALSE;
    }
    CRect r;
    GetRect(&r);
    const int32_t m = ScaleToView(4);
    // The same margin as the selection box, so that the drawn outline can be hit too.
    r.InflateRect(m, m);
    if (x < r.left || x > r.right || y < r.top || y > r.bottom) {
        return FALSE;
    }
    // A reference into the shared context: the part is written there directly, and a miss leaves
    // the old value.
    int16_t& part = Current().handleHit;
    const POINT p { x, y };
    // Edges take 40 twentieths of a point (2 points at 100 %) either side, so that the body stays reachable.
    const int32_t t = std::max<int32_t>(ScaleToView(40) / 20, 1);
    // Corners are tried before edges because each corner also lies on two edges.
    if (HitHandle(p, r.left, r.top)) {
        part = 1;
    } else if (HitHandle(p, r.right, r.bottom)) {
        part = 3;
    } else if (HitHandle(p, r.left, r.bottom)) {
        part = 0;
    } else if (HitHandle(p, r.right, r.top)) {
        part = 2;
    } else if (y >= r.top && y <= r.bottom && std::abs(x - r.left) <= t) {
        part = 5;
    } else if (y >= r.top && y <= r.bottom && std::abs(x - r.right) <= t) {
        part = 6;
    } else if (x >= r.left && x <= r.right && std::abs(y - r.top) <= t) {
        part = 7;
    } else if (x >= r.left && x <= r.right && std::abs(y - r.bottom) <= t) {
        part = 8;
    } else {
        part = kBodyPart;
    }
    return TRUE;
}

void CText::BeginDrag(CDragState*)
{
    DrawDragImage();
}

void CText::DragMove(CDragState* state)
{
    if (state == nullptr) {
        return;
    }
    if (!state->frame) {
        // Each call adds the state's offsets to what the record already holds, so applying the
        // same state twice moves the box twice.
        StoreI32(Rec() + TextRecord::kXOffset, GetBoxXOffset() + state->xOffset);
        StoreI32(Rec() + TextRecord::kYOffset, GetBoxYOffset() + state->yOffset);
        return;
    }
    StoreI16(Rec() + TextRecord::kFrameMarginX,
             static_cast<int16_t>(LoadI16(Rec() + TextRecord::kFrameMarginX) + state->xOffset));
    StoreI16(Rec() + TextRecord::kFrameMarginY,
             static_cast<int16_t>(LoadI16(Rec() + TextRecord::kFrameMarginY) + state->yOffset));
}

CBarItem* CText::Relocate(const CScoreCursor& from, const CScoreCursor& to)
{
    if (IsPageText()) {
        return nullptr;
    }
    // The box stays where the drag left it: the text takes the place under its corner, and its offsets are counted
    // from that place instead of the old one.
    CRect box;
    // Taken before the base class moves the item, while the context and offsets still describe the
    // old place.
    GetRect(&box);
    CBarItem* moved = CBarItem::Relocate(from, to);
    CScore* score = Current().score;
    if (moved == nullptr || !moved->IsText() || score == nullptr) {
        return moved;
    }
    CTrkBar* trkBar = score->GetTrackBar(to.track, to.bar);
    if (trkBar == nullptr) {
        return moved;
    }
    const CContextScope keep;
    // From here the bar and staff are those of the target track measure, which the new offsets
    // must be counted from.
    trkBar->SetContext();
    const CurrentContext& c = Current();
    if (c.bar != nullptr && c.staff != nullptr) {
        auto* text = static_cast<CText*>(moved);
        // Written to the item the base returned, which need not be this one. A box left at 340
        // over a position at 300 stores 40 pixels converted to staff units.
        StoreI32(text->Rec() + TextRecord::kXOffset, c.staff->PixelsToUnits(box.left - c.bar->PosToX(text->GetPos())));
        StoreI32(text->Rec() + TextRecord::kYOffset, c.staff->YToOffset(box.top));
    }
    return moved;
}

void CText::Edit()
{
    if (s_setToolButtonImage) {
        s_setToolButtonImage(kTextTool, IsPageText() ? TextRecord::kRehearsalMark : GetKind());
    }
    if (s_beginTextEdit) {
        s_beginTextEdit(this);
    }
}
