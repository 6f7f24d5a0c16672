/*
 * Paints the ruler pane and keeps an inverted mark line on it. DrawPane fills the background,
 * chooses the scale by RulerUnitsMetric and hands it the tile pitch and the view's scroll offset.
 * The scale methods walk the ticks from the first page on, skip those before the update area and
 * stop past its end. SetMark works outside painting through its own client context, and DrawPane
 * calls it last to put the mark over the fresh scale.
 */
#include "app/CRuler.h"

#include "app/CVesView.h"
#include "draw/CArtist.h"
#include "draw/CurrentContext.h"
#include "draw/DrawDCScope.h"
#include "platform/app/CPaintDC.h"
#include "platform/core/MulDiv.h"
#include "score/CVesDoc.h"

uint8_t RulerUnitsMetric = 0;

namespace {

constexpr int kRulerColour = 6;
constexpr int kRulerNotMode = 6;
constexpr int kRulerCopyMode = 13;
// The scale of the first page starts this far in, where the first tile starts.
constexpr int kOrigin = 6;

} // namespace

int CRuler::InchTick(int i, int zoom)
{
    // A sixteenth of an inch is 4.5 points. Adding 7 before dividing by 16 rounds to whole points
    // with halves going down: tick 1 gives 79 / 16 = 4, tick 16 gives 72, which is 144 at zoom
    // 200.
    return MulDiv((72 * i + 7) / 16, zoom, 100);
}

int CRuler::CentimetreTick(int i, int zoom)
{
    // A millimetre is 720 / 254 points, and 126 rounds to the nearest point before the zoom is
    // applied: tick 10 gives 7326 / 254 = 28, which is 42 at zoom 150.
    return (720 * i + 126) / 254 * zoom / 100;
}

bool CRuler::TilesRepeat() const
{
    return m_horizontal ? m_doc->IsHorizontalPages() : m_doc->IsVerticalPages();
}

void CRuler::DrawTick(int v, int to)
{
    CArtist* artist = Current().artist;
    if (m_horizontal)
        artist->DrawLine(v, kThickness, v, to);
    else
        artist->DrawLine(kThickness, v, to, v);
}

void CRuler::DrawInchScale(const RECT& update, int pitch, int scroll)
{
    CArtist* artist = Current().artist;
    const int zoom = m_doc->GetZoom();
    const int first = m_horizontal ? update.left : update.top;
    const int end = m_horizontal ? update.right : update.bottom;
    int origin = kOrigin;
    for (int i = 0;; ++i) {
        const int p = InchTick(i, zoom);
        if (p >= pitch) {
            // The next page's scale starts at the next tile; where no tile follows along the ruler, it ends.
            if (!TilesRepeat())
                break;
            origin += pitch;
            // The loop's increment turns this into tick 0 of the next page.
            i = -1;
            continue;
        }
        // Pane position of the tick: at zoom 100 and no scrolling, the first page's one-inch tick
        // is at 6 + 1 + 72 = 79.
        const int v = origin + 1 + p - scroll;
        if (m_horizontal ? v > end - 1 : v >= end - 1)
            break;
        // Ticks slightly before the update area are still drawn, because the number beside one can
        // reach into it.
        if (v < first - 12)
            continue;
        // Lines start at kThickness, so a smaller end value means a longer tick: 2 for whole
        // inches, then 8, 10 and 12 down to 14 for odd sixteenths.
        const int to = i % 16 == 0 ? 2 : i % 8 == 0 ? 8 : i % 4 == 0 ? 10 : i % 2 == 0 ? 12 : 14;
        DrawTick(v, to);
        if (i % 16 == 0 && i > 0) {
            if (m_horizontal)
                artist->DrawNumberLeft(v + 1, 11, static_cast<SHORT>(i / 16));
            else
                artist->DrawNumberRight(12, v - 2, static_cast<SHORT>(i / 16));
        }
    }
}

void CRuler::DrawCentimetreScale(const RECT& update, int pitch, int scroll)
{
    CArtist* artist = Current().artist;
    const int zoom = m_doc->GetZoom();
    const bool wide = zoom >= 100;
    const int first = m_horizontal ? update.left : update.top;
    const int end = m_horizontal ? update.right : update.bottom;
    int origin = kOrigin;
    for (int i = 0;; ++i) {
        const int p = CentimetreTick(i, zoom);
        if (p >= pitch) {
            if (!TilesRepeat())
                break;
            origin += pitch;
            i = -1;
            continue;
        }
        const int v = origin + 1 + p - scroll;
        if (m_horizontal ? v >= end : v >= end - 1)
            break;
        if (v < first - 10)
            continue;
        if (i % 10 == 0) {
            // Below zoom 100 the scale thins out: at 50, centimetres 5 and 10 get long ticks and
            // numbers, 1 to 4 get short ticks, and single millimetres are left out.
            const bool labelled = wide || (i / 10) % 5 == 0;
            DrawTick(v, labelled ? 2 : 12);
            if (labelled && i > 0) {
                if (m_horizontal)
                    artist->DrawNumberLeft(v + 1, 11, static_cast<SHORT>(i / 10));
                else
                    artist->DrawNumberRight(12, v - 2, static_cast<SHORT>(i / 10));
            }
        } else if (i % 5 == 0) {
            DrawTick(v, wide ? 12 : 14);
        } else if (wide) {
            DrawTick(v, 14);
        }
    }
}

void CRuler::DrawPane(const RECT& update)
{
    CArtist* artist = Current().artist;
    if (artist == nullptr)
        return;
    artist->FillRectColor(update, kRulerColour);
    if (m_doc == nullptr)
        return;
    artist->PushFont();
    artist->SelectLabelFont();
    if (m_horizontal)
        artist->DrawLine(0, 0, update.right, 0);
    else
        artist->DrawLine(0, 0, 0, update.bottom);
    // The scale follows the tiles: each page's scale starts where its tile starts, at every zoom.
    const SIZE page = m_doc->GetScreenPageSize();
    const int pitch = (m_horizontal ? page.cx : page.cy) + CVesView::kGap;
    CPoint scroll(0, 0);
    if (CVesView* view = m_doc->GetView())
        scroll = view->GetScrollPosition();
    // With a pitch of 0, tick 0 would already count as past the page, and repeating tiles would
    // restart the scale endlessly.
    if (pitch > 0) {
        if (RulerUnitsMetric)
            DrawCentimetreScale(update, pitch, m_horizontal ? scroll.x : scroll.y);
        else
            DrawInchScale(update, pitch, m_horizontal ? scroll.x : scroll.y);
    }
    artist->PopFont();
    const int mark = m_mark;
    // Forgetting the mark makes SetMark draw one line at the old position. With m_mark unchanged
    // it would return at once.
    m_mark = -1;
    SetMark(mark);
}

void CRuler::SetMark(int position)
{
    if (position == m_mark)
        return;
    CArtist* artist = Current().artist;
    if (m_hWnd != nullptr && artist != nullptr) {
        CClientDC dc(this);
        CDrawDCScope scope(&dc);
        artist->SetDrawMode(kRulerNotMode);
        // Inverting a line twice restores the pixels, so drawing at the old position erases the
        // mark and drawing at the new one shows it.
        for (int v : { m_mark, position }) {
            if (v == -1)
                continue;
            if (m_horizontal)
                artist->DrawLine(v, 0, v, kThickness);
            else
                artist->DrawLine(0, v, kThickness, v);
        }
        artist->SetDrawMode(kRulerCopyMode);
    }
    // The position is kept even when nothing could be drawn, so the next DrawPane can show it.
    m_mark = position;
}
