/*
 * Draws small interface and notation pieces, and tests handle hits, through the shared artist and
 * the context on top of the drawing stack. FillGradientRect is the exception and paints into the
 * context it is given. Helpers that lack the artist or context they need return without drawing.
 * Those that change the artist's font, clip or background colour push it first and pop it before
 * they return, so the caller's state survives.
 */
#include "draw/DrawHelpers.h"

#include "draw/CArtist.h"
#include "draw/CurrentContext.h"
#include "draw/DrawContext.h"
#include "platform/dlg/CImageList.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/shell/SystemMetrics.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int kOpeningParen = 40;
constexpr int kClosingParen = 41;
constexpr char kDots[] = "...";

} // namespace

bool HitHandle(POINT point, int handleX, int handleY)
{
    // The tolerance grows with the artist's zoom and is 2 without an artist. Its edge counts as a
    // hit: with h = 2, a handle at x = 100 is hit from 98 to 102.
    const int h = Current().artist ? Current().artist->Scale(2) : 2;
    return std::abs(point.x - handleX) <= h && std::abs(point.y - handleY) <= h;
}

int DrawParenGlyph(int x, int top, int bottom, bool opening)
{
    CArtist* artist = Current().artist;
    if (!artist)
        return x;
    const int code = opening ? kOpeningParen : kClosingParen;
    artist->PushFont();
    // The music face's parentheses stand half an em tall on their baseline.
    artist->SelectDorirFont(2 * (bottom - top));
    artist->DrawChar(x, bottom, code);
    // The width has to be read while the music font is still selected; after PopFont it would come
    // from the caller's font.
    const int after = x + artist->GetCharWidth(code);
    artist->PopFont();
    return after;
}

void EllipsizeText(char* text, size_t size, int width)
{
    CArtist* artist = Current().artist;
    if (!text || size == 0 || !artist)
        return;
    // Terminated first, so that neither the measuring nor the copy into a string can run past the
    // buffer.
    text[size - 1] = 0;
    if (artist->GetTextWidth(text) <= width)
        return;
    const std::string original(text);
    // sizeof counts the terminating zero, so this is 3.
    const size_t dots = sizeof kDots - 1;
    // The dots take the place of the last characters; fewer are kept until the whole fits in width and buffer.
    size_t keep = size > dots ? std::min(original.size(), size - 1 - dots) : 0;
    // For "Allegro" in a buffer of 8, keep starts at min(7, 8 - 1 - 3) = 4, and "Alle..." with its
    // zero fills the buffer exactly. Each further pass drops one more character until the width
    // fits too. A buffer of 3 or less cannot hold the dots and ends empty.
    while (true) {
        const std::string candidate = original.substr(0, keep) + kDots;
        if (candidate.size() < size && artist->GetTextWidth(candidate.c_str()) <= width) {
            std::memcpy(text, candidate.c_str(), candidate.size() + 1);
            return;
        }
        if (keep == 0) {
            text[0] = 0;
            return;
        }
        --keep;
    }
}

void FillGradientRect(CDC* dc, const RECT& rect, COLORREF start, COLORREF end, int direction)
{
    if (!dc || dc->GetDeviceCaps(BITSPIXEL) * dc->GetDeviceCaps(PLANES) < 8)
        return;
    const bool rows = direction == 0;
    const int first = rows ? rect.top : rect.left;
    const int last = rows ? rect.bottom : rect.right;
    const int steps = last - first;
    if (steps <= 0 || rect.right <= rect.left || rect.bottom <= rect.top)
        return;
    // Blends one colour byte. Dividing by steps - 1 lets the last band reach the end colour
    // exactly: 0 to 255 in 5 steps gives 0, 63, 127, 191, 255. A single step takes the start
    // colour, which also avoids dividing by zero.
    auto channel = [&](int shift, int i) {
        const int a = static_cast<int>((start >> shift) & 0xFF);
        const int b = static_cast<int>((end >> shift) & 0xFF);
        return static_cast<COLORREF>(steps > 1 ? a + (b - a) * i / (steps - 1) : a);
    };
    for (int i = 0; i < steps; ++i) {
        const COLORREF color = channel(0, i) | (channel(8, i) << 8) | (channel(16, i) << 16);
        const RECT band = rows ? RECT { rect.left, first + i, rect.right, first + i + 1 }
                               : RECT { first + i, rect.top, first + i + 1, rect.bottom };
        dc->FillSolidRect(&band, color);
    }
}

void DrawEdgeRect(const RECT& rect, bool sunken)
{
    if (CDC* dc = GetDrawDC()) {
        // DrawEdge takes a rectangle it may modify, so it gets a copy of the caller's.
        RECT edge = rect;
        dc->DrawEdge(&edge, sunken ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    }
}

void DrawSunkenFrame(int left, int top, int right, int bottom, bool scroll)
{
    CDC* dc = GetDrawDC();
    if (!dc)
        return;
    RECT frame { left - 1, top - 1, right + GetSystemMetrics(SM_CXEDGE), bottom + GetSystemMetrics(SM_CYEDGE) };
    if (scroll)
        frame.right += GetSystemMetrics(SM_CXVSCROLL);
    dc->DrawEdge(&frame, EDGE_SUNKEN, BF_RECT);
}

void DrawBitmapState(int x, int y, HBITMAP bitmap, UINT state)
{
    CDC* dc = GetDrawDC();
    const BitmapPixels pixels = GetBitmapPixels(bitmap);
    if (!dc || !pixels.bits)
        return;
    dc->DrawState(POINT { x, y }, SIZE { pixels.width, pixels.height }, bitmap, DST_BITMAP | state);
}

void ScrollDCArea(const RECT& rect, int dx, int dy, RECT& update)
{
    // Cleared first, so the caller reads an empty rectangle when there is no context.
    update = RECT {};
    CDC* dc = GetDrawDC();
    if (!dc)
        return;
    // The same rectangle serves as scroll area and clip, so nothing is moved to places outside it.
    dc->ScrollDC(dx, dy, &rect, &rect, nullptr, &update);
    if (CArtist* artist = Current().artist)
        artist->FillRect(update);
}

void DrawStripImage(int x, int y, int bitmapId, int index, int mode)
{
    CDC* dc = GetDrawDC();
    if (!dc || index < 0)
        return;
    constexpr int kCellWidth = 16;
    constexpr COLORREF kSeeThrough = RGB(192, 192, 192);
    constexpr int kCopyMode = 13;
    // The strip is loaded anew on each call, and the list must be destroyed once it has been made,
    // even when the index turns out to be too high.
    HIMAGELIST list = ImageList_LoadBitmap(static_cast<UINT>(bitmapId), kCellWidth, 0, kSeeThrough);
    if (!list)
        return;
    if (index < ImageList_GetImageCount(list)) {
        UINT style = ILD_TRANSPARENT;
        if (mode != kCopyMode) {
            // With a background colour set, ILD_NORMAL paints the see-through pixels in that
            // colour instead of leaving what lies beneath.
            ImageList_SetBkColor(list, GetSysColor(COLOR_BTNFACE));
            style = ILD_NORMAL;
        }
        ImageList_Draw(list, index, dc->GetSafeHdc(), x, y, style);
    }
    ImageList_Destroy(list);
}

void DrawStaffStepPreview(const RECT& cell, int step)
{
    CArtist* artist = Current().artist;
    if (!artist || cell.right <= cell.left || cell.bottom <= cell.top)
        return;
    // Lines 4 pixels apart, the staff's middle line on the cell's middle.
    constexpr int kSpace = 4;
    // A cell from 0 to 40 has its middle at 20 and its bottom line at 28, so the lines fall at 28,
    // 24, 20, 16 and 12.
    const int middle = (cell.top + cell.bottom) / 2;
    const int bottomLine = middle + 2 * kSpace;
    artist->PushClip();
    artist->SetClipRect(cell);
    artist->SetBlackPen();
    for (int line = 0; line < 5; ++line) {
        const int y = bottomLine - line * kSpace;
        artist->DrawLine(cell.left + 2, y, cell.right - 2, y);
    }
    const int centre = (cell.left + cell.right) / 2;
    // One step is half a space, 2 pixels: with the bottom line at 28, step 1 lies at 26 in the
    // first space and step 4 at 20 on the middle line. Steps far off the staff are cut by the
    // clip.
    const int y = bottomLine - step * kSpace / 2;
    const RECT head { centre - 3, y - 2, centre + 3, y + 2 };
    // Ellipses are filled with the background colour.
    artist->PushBkColor();
    artist->SetBkColorIndex(CArtist::kBlack);
    artist->FillEllipse(head);
    artist->PopBkColor();
    artist->PopClip();
}
