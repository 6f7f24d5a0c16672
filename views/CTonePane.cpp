/*
 * Draws a row of small cells, either note letters or a sharp and a flat, and keeps which one is
 * chosen. A click is only turned into a cell number and handed to the chord window's ChooseInPane;
 * the selection itself changes through SetSelection and ClearSelection, which repaint just the
 * cells concerned. Drawing, redraw and click each work out positions from kCellSpacing, so a
 * layout change has to reach all three.
 */
#include "views/CTonePane.h"

#include <string>

#include "draw/CArtist.h"
#include "draw/CurrentContext.h"
#include "draw/DrawContext.h"
#include "draw/DrawDCScope.h"
#include "draw/DrawHelpers.h"
#include "draw/DrawSettings.h"
#include "foundation/ResString.h"
#include "platform/app/CPaintDC.h"
#include "platform/gdi/CDC.h"
#include "score/CPreferences.h"
#include "views/CChordWnd.h"

namespace {
constexpr UINT kTonePaneLetterNames = 3000;
constexpr int kTonePaneSharpGlyph = 33;
constexpr int kTonePaneFlatGlyph = 34;
constexpr int kLetterPoints = 12;
constexpr int kGlyphPoints = 16;
} // namespace

BOOL CTonePane::CreatePane(CChordWnd* window, CWnd* parent, UINT id, const RECT& rect, int16_t selection)
{
    m_window = window;
    m_selection = selection;
    return CreateButton(parent, rect, id, 0, kCellSpacing, rect.bottom - rect.top);
}

int CTonePane::GetCellCount() const
{
    if (!IsStepPane())
        return kAccidentalCells;
    return GetPreferences().IsGermanNames() ? kLetterCells + 1 : kLetterCells;
}

RECT CTonePane::GetCellRect(int cell)
{
    return RECT { kCellSpacing * cell + 2, 2, kCellSpacing * cell + 21, 20 };
}

void CTonePane::SetSelection(int16_t entry, BOOL redraw)
{
    const int16_t old = m_selection;
    // Choosing the selected entry again clears it, except in the root step pane, where it stays
    // chosen.
    if (entry == m_selection && GetCommandId() != kRootStep)
        m_selection = kNone;
    else
        m_selection = entry;
    if (redraw && old != m_selection) {
        RedrawCell(old);
        RedrawCell(m_selection);
    }
}

void CTonePane::ClearSelection(BOOL redraw)
{
    const int16_t old = m_selection;
    m_selection = kNone;
    if (redraw)
        RedrawCell(old);
}

void CTonePane::RedrawCell(int cell)
{
    if (cell < 0 || m_hWnd == nullptr)
        return;
    RECT rect = GetCellRect(cell);
    InvalidateRect(&rect, TRUE);
}

void CTonePane::DrawPane(const RECT&)
{
    CDC* dc = GetDrawDC();
    CArtist* artist = Current().artist;
    if (dc == nullptr || artist == nullptr)
        return;
    RECT client {};
    GetClientRect(&client);
    dc->FillSolidRect(&client, GetSysColor(COLOR_BTNFACE));
    artist->PushFont();
    const int zoom = artist->GetZoom();
    // Cell coordinates are plain pixels, so the zoom is held at 100 while drawing. The previous
    // zoom and font are put back at the end; a return added in between would leave the artist
    // altered.
    artist->SetZoom(100);
    dc->SetTextColor(GetSysColor(COLOR_BTNTEXT));
    const int cells = GetCellCount();
    for (int cell = 0; cell < cells; ++cell) {
        const RECT rect = GetCellRect(cell);
        DrawEdgeRect(rect, cell == m_selection);
        if (IsStepPane()) {
            artist->SelectLabelFont();
            FontSpec font = artist->GetFontSpec();
            font.size = kLetterPoints;
            font.style |= FontSpec::kBold;
            artist->SetFontSpec(font);
            // H is written out here and not looked up at kTonePaneLetterNames + cell. For the
            // other cells only the first character of the loaded string is drawn.
            const std::string letter =
                cell == kHCell ? std::string("H") : LoadCachedString(kTonePaneLetterNames + static_cast<UINT>(cell));
            artist->DrawTextLeft(kCellSpacing * cell + 6, 15, letter.substr(0, 1).c_str());
        } else {
            artist->SetScaledFontSpec(FontSpec { GetDefaultFonts().music.face, kGlyphPoints, 0, 0 });
            const bool sharp = cell == 0;
            artist->DrawSymbol(kCellSpacing * cell + 8, sharp ? 11 : 13,
                               sharp ? kTonePaneSharpGlyph : kTonePaneFlatGlyph);
        }
    }
    artist->SetZoom(zoom);
    artist->PopFont();
}

void CTonePane::OnClick(int x, int, UINT)
{
    const int cell = x / kCellSpacing;
    // The sign of x is tested separately because division truncates toward zero: x = -1 would
    // otherwise count as cell 0.
    if (x < 0 || cell >= GetCellCount())
        return;
    if (m_window != nullptr)
        m_window->ChooseInPane(*this, static_cast<int16_t>(cell));
}
