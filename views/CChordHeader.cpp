/*
 * Paints the strip above the chord grid, background and edge first, then the labels and the name
 * box over them. Drawing also stores the palette's current selections in the shared chord choice,
 * which is read back for the symbol. RedrawNameBox draws nothing itself: it invalidates the box
 * and leaves the work to the next paint.
 */
#include "views/CChordHeader.h"

#include "InstrMgr/CChordLib.h"
#include "draw/CArtist.h"
#include "draw/CurrentContext.h"
#include "draw/DrawContext.h"
#include "draw/DrawHelpers.h"
#include "edit/CChordTool.h"
#include "foundation/ResString.h"
#include "platform/gdi/CDC.h"
#include "views/CChordWnd.h"

namespace {
constexpr RECT kStrip { 0, 0, 10000, 60 };
constexpr int kLabelRight = 50;
constexpr POINT kSymbolAt { 298, 34 };
} // namespace

BOOL CChordHeader::CreateHeader(CChordWnd* window)
{
    m_window = window;
    return Create(window, 0, kStrip);
}

void CChordHeader::DrawPane(const RECT&)
{
    if (CDC* dc = GetDrawDC()) {
        RECT client {};
        GetClientRect(&client);
        dc->FillSolidRect(&client, GetSysColor(COLOR_BTNFACE));
        DrawEdgeRect(client, false);
    }
    DrawFace();
}

void CChordHeader::RedrawNameBox()
{
    if (m_hWnd == nullptr)
        return;
    RECT box = kNameBox;
    InvalidateRect(&box, TRUE);
}

void CChordHeader::DrawFace()
{
    if (m_window == nullptr)
        return;
    // Comes before the check for a drawing context, so the choice is stored even when nothing can
    // be drawn.
    m_window->StoreSelection();
    CDC* dc = GetDrawDC();
    CArtist* artist = Current().artist;
    if (dc == nullptr || artist == nullptr)
        return;
    artist->PushFont();
    artist->PushColor();
    const int zoom = artist->GetZoom();
    // The strip's positions are fixed, so it is drawn at zoom 100 whatever was set; zoom, colour
    // and font are put back at the end.
    artist->SetZoom(100);
    artist->SelectLabelFont();
    FontSpec bold = artist->GetFontSpec();
    bold.style |= FontSpec::kBold;
    artist->SetFontSpec(bold);
    dc->SetTextColor(GetSysColor(COLOR_BTNTEXT));
    artist->DrawTextRight(kLabelRight, 21, LoadCachedString(CChordWnd::kRootString));
    artist->DrawTextRight(kLabelRight, 45, LoadCachedString(CChordWnd::kBassString));
    artist->SetColor(CArtist::kBlack);
    artist->FillRectColor(kNameBox, CArtist::kWhite);
    artist->FrameRect(kNameBox);
    const ChordChoice& choice = CurrentChordChoice();
    GetChordLib().DrawChordSymbol(kSymbolAt.x, kSymbolAt.y, choice.rootStep, choice.rootAccidental, choice.bassStep,
                                  choice.bassAccidental, choice.hasBass, false, static_cast<uint16_t>(choice.entry));
    artist->SetZoom(zoom);
    artist->PopColor();
    artist->PopFont();
}
