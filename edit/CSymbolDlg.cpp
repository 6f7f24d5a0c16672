/*
 * Lets the user choose a font and one of its characters from a scrolling grid, working on copies
 * until OK. InitItems fills the controls from the caller's font and character and calls BuildGrid,
 * which measures the font and sets the cell size, columns and first row that drawing, clicking and
 * scrolling then share. The grid control passes its painting to DrawGrid and its presses to
 * ClickGrid, and a double click reaches OK through PressOk when the button comes up. OnItemHit
 * rebuilds the grid after a font change and writes the choice back on OK.
 */
#include "edit/CSymbolDlg.h"

#include <algorithm>
#include <cstdio>

#include "draw/CArtist.h"
#include "draw/CurrentContext.h"
#include "draw/DrawDCScope.h"
#include "draw/DrawSettings.h"
#include "foundation/CValueScope.h"
#include "foundation/ClickCount.h"
#include "foundation/ProgramResources.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/dlg/CButton.h"
#include "platform/gdi/CDC.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Painting.h"
#include "platform/win/WinDefs.h"
#include "platform/win/WinMessages.h"
#include "platform/win/Window.h"

namespace {

constexpr int16_t kSymbolDlgDefaultSize = 12;
constexpr int kSymbolDlgSelectedFill = 10;
constexpr int kSymbolDlgSelectedText = 11;

// Draws through a fresh artist onto a context for the scope's life; the context is popped while the artist is
// still current.
class GridScope {
public:
    explicit GridScope(CDC& dc) : m_current(Current().artist, &m_artist), m_dc(&dc) {}
    CArtist& Artist() { return m_artist; }

private:
    // Declared first so that it is destroyed last: m_dc pops its context, then m_current restores
    // the previous artist, and only then does this one end.
    CArtist m_artist;
    CValueScope<CArtist*> m_current;
    CDrawDCScope m_dc;
};

} // namespace

FontSymbolChoice& CurrentFontSymbol()
{
    // Built on the first call, so the default fonts must be set up before that. Callers get the
    // object itself and may change it.
    static FontSymbolChoice choice = [] {
        FontSymbolChoice c;
        c.font = GetDefaultFonts().text;
        c.font.size = 24;
        return c;
    }();
    return choice;
}

/// The grid

void CSymbolGrid::DrawItem(LPDRAWITEMSTRUCT drawItem)
{
    if (drawItem == nullptr || drawItem->hDC == nullptr) {
        return;
    }
    CDC dc;
    dc.Attach(drawItem->hDC);
    m_dialog.DrawGrid(dc, drawItem->rcItem);
    // The context belongs to the sender of the draw request, so it is let go before dc is
    // destroyed.
    dc.Detach();
}

// ClickGrid runs whatever the click count, so a single press selects too, and a press that finds
// no character clears the flag.
void CSymbolGrid::OnLButtonDown(UINT flags, CPoint point)
{
    // The dialog hands a person's second press on as a press with the click count 2: that one chooses and closes.
    m_okOnRelease = m_dialog.ClickGrid(point) && g_clickCount == 2;
    CStatic::OnLButtonDown(flags, point);
}

void CSymbolGrid::OnLButtonDblClk(UINT flags, CPoint point)
{
    // The dialog closes when the button comes up, so the release does not reach the window beneath.
    m_okOnRelease = m_dialog.ClickGrid(point);
    CStatic::OnLButtonDblClk(flags, point);
}

void CSymbolGrid::OnLButtonUp(UINT flags, CPoint point)
{
    CStatic::OnLButtonUp(flags, point);
    if (m_okOnRelease) {
        // Cleared before PressOk, whose message is handled before the call returns.
        m_okOnRelease = false;
        m_dialog.PressOk();
    }
}

/// The dialog

CSymbolDlg::CSymbolDlg(FontSpec& font, int& character, bool fontOnly, CWnd* parent)
    : CStdDlg(kTemplateId, parent), m_font(font), m_characterOut(character), m_fontOnly(fontOnly)
{
    RegisterTemplate();
}

bool CSymbolDlg::RegisterTemplate()
{
    return RegisterDialogFile("symbol-dialog.txt", { kTemplateId });
}

bool CSymbolDlg::Run(FontSpec& font, int& character, bool fontOnly)
{
    // The constructor registers the template too but ignores the result; the check here stops a
    // dialog that has no template.
    if (!RegisterTemplate()) {
        return false;
    }
    CSymbolDlg dialog(font, character, fontOnly);
    return dialog.DoModal() == IDOK;
}

// Half of the other visible rows, rounded down, go above the selected one, and the result is kept
// between 0 and the last full page. With 6 of 23 rows visible, row 10 gives 10 - 2 = 8, while row
// 21 gives 19, cut to 17.
int CSymbolDlg::FirstRowFor(int selectedRow, int visibleRows, int rows)
{
    const int visible = std::max(visibleRows, 1);
    int first = std::max(selectedRow - (visible - 1) / 2, 0);
    first = std::min(first, std::max(rows - visible, 0));
    // Moved down until the selected row shows.
    while (selectedRow >= first + visible) {
        ++first;
    }
    return first;
}

void CSymbolDlg::InitItems()
{
    m_working = m_font;
    if (m_working.size == 0) {
        m_working.size = kSymbolDlgDefaultSize;
    }
    m_character = std::clamp(m_characterOut, kFirstCode, kFirstCode + kCodeCount - 1);
    m_grid.SubclassDlgItem(kGrid, this);
    // The template's rectangle and the bar's width are noted before BuildGrid moves both controls,
    // so each rebuild starts from the full room and not from a grid already cut down.
    GetItemRect(kGrid, &m_gridArea);
    RECT bar {};
    GetItemRect(kScroll, &bar);
    m_barWidth = bar.right - bar.left;
    FillFontCombo(kFontName);
    SelectComboFont(kFontName, m_working.face);
    SelectComboFontSize(kSize, m_working.size);
    SelectComboFontStyle(kStyle, m_working.style & (FontSpec::kBold | FontSpec::kItalic));
    if (m_fontOnly) {
        for (int id : { kSize, kStyleLabel, kStyle, kSizeLabel }) {
            HideItem(id);
        }
    }
    BuildGrid();
}

// A negative face or a size of zero or less is not taken over; the previous value stays.
void CSymbolDlg::ReadFontControls()
{
    const int face = GetComboFont(kFontName);
    if (face >= 0) {
        m_working.face = static_cast<int16_t>(face);
    }
    if (!m_fontOnly) {
        const int size = GetComboFontSize(kSize);
        if (size > 0) {
            m_working.size = static_cast<int16_t>(size);
        }
        m_working.style = static_cast<uint8_t>(GetComboFontStyle(kStyle));
    }
}

void CSymbolDlg::BuildGrid()
{
    CWnd* grid = GetDlgItem(kGrid);
    if (grid == nullptr) {
        return;
    }
    // Laid out in the room the template gives, whatever an earlier layout left.
    const RECT& area = m_gridArea;
    int widest = 0;
    {
        const HDC hdc = ::GetDC(grid->m_hWnd);
        CDC dc;
        dc.Attach(hdc);
        {
            // The inner block ends this scope before dc is detached and the window's context
            // released.
            GridScope scope(dc);
            CArtist& artist = scope.Artist();
            artist.SetFont(m_working.face, m_working.size, m_working.style);
            for (int c = kFirstCode; c < kFirstCode + kCodeCount; ++c) {
                widest = std::max(widest, artist.GetCharWidth(c));
            }
        }
        dc.Detach();
        ::ReleaseDC(grid->m_hWnd, hdc);
    }
    // With an area of 500 by 300 and a widest character of 30 pixels, the cell is 48, giving 10
    // columns and 6 visible rows; the grid becomes 480 by 288 and the 224 characters fill 23 rows.
    m_cell = CellSize(widest);
    m_columns = Columns(area.right - area.left, m_cell);
    m_visibleRows = std::max<int>((area.bottom - area.top) / m_cell, 1);
    // The grid takes a whole number of columns and rows; its scroll bar stays beside it.
    RECT placed = m_gridArea;
    placed.right = placed.left + m_columns * m_cell;
    placed.bottom = placed.top + m_visibleRows * m_cell;
    MoveItem(kGrid, placed);
    MoveItem(kScroll, RECT { placed.right, placed.top, placed.right + m_barWidth, placed.bottom });
    // The column count may have changed, so the selected character's row is worked out anew and
    // brought into view.
    const int selectedRow = (m_character - kFirstCode) / m_columns;
    m_firstRow = FirstRowFor(selectedRow, m_visibleRows, GetRows());
    SCROLLINFO info;
    info.fMask = SIF_ALL;
    info.nMin = 0;
    info.nPage = static_cast<UINT>(m_visibleRows);
    // The range counts rows and includes its end. Windows stops the thumb at nMax - nPage + 1,
    // here 22 - 6 + 1 = 17, the same limit GetScrollMax gives.
    info.nMax = GetRows() - 1;
    info.nPos = m_firstRow;
    if (CWnd* scroll = GetDlgItem(kScroll)) {
        ::SetScrollInfo(scroll->m_hWnd, SB_CTL, &info, TRUE);
    }
    RedrawGrid();
}

// Only marks the grid for painting; the drawing comes later through CSymbolGrid::DrawItem.
void CSymbolDlg::RedrawGrid()
{
    if (CWnd* grid = GetDlgItem(kGrid)) {
        ::InvalidateRect(grid->m_hWnd, nullptr, TRUE);
    }
}

void CSymbolDlg::OnItemHit(int id)
{
    CStdDlg::OnItemHit(id);
    switch (id) {
    case kFontName:
    case kSize:
    case kStyle:
        ReadFontControls();
        BuildGrid();
        break;
    case IDOK:
        // Read once more, so the result does not depend on an earlier hit having reported the last
        // change. The caller's font and character are written only in this case.
        ReadFontControls();
        m_font.face = m_working.face;
        if (!m_fontOnly) {
            m_font.size = m_working.size;
            m_font.style = m_working.style;
        }
        m_characterOut = m_character;
        break;
    default:
        break;
    }
}

int CSymbolDlg::GetScrollPage(int id)
{
    return id == kScroll ? m_visibleRows : CStdDlg::GetScrollPage(id);
}

int16_t CSymbolDlg::GetScrollMax(int id)
{
    return id == kScroll ? static_cast<int16_t>(std::max(GetRows() - m_visibleRows, 0)) : CStdDlg::GetScrollMax(id);
}

void CSymbolDlg::SetScrollPos(int id, int16_t pos)
{
    if (id != kScroll) {
        CStdDlg::SetScrollPos(id, pos);
        return;
    }
    const int first = std::clamp<int>(pos, 0, std::max(GetRows() - m_visibleRows, 0));
    if (first == m_firstRow) {
        return;
    }
    m_firstRow = first;
    CStdDlg::SetScrollPos(kScroll, static_cast<int16_t>(first));
    RedrawGrid();
}

bool CSymbolDlg::ClickGrid(CPoint point)
{
    // Division rounds toward zero, so a point at -10 would otherwise count as column or row 0.
    if (point.x < 0 || point.y < 0) {
        return false;
    }
    const int column = point.x / m_cell;
    const int row = m_firstRow + point.y / m_cell;
    // With 48-pixel cells, 10 columns and first row 1, the point (100, 60) is column 2 of row 2:
    // 32 + 20 + 2 = 54.
    const int code = kFirstCode + row * m_columns + column;
    // A column past the last would otherwise pick a character of the next row; the second test
    // rejects the empty cells after code 255.
    if (column >= m_columns || code >= kFirstCode + kCodeCount) {
        return false;
    }
    m_character = code;
    RedrawGrid();
    return true;
}

void CSymbolDlg::PressOk()
{
    if (m_hWnd == nullptr) {
        return;
    }
    const HWND ok = ::GetDlgItem(m_hWnd, IDOK);
    ::SendMessage(m_hWnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(ok));
}

void CSymbolDlg::DrawGrid(CDC& dc, const RECT& rect)
{
    GridScope scope(dc);
    CArtist& artist = scope.Artist();
    artist.FillRectColor(rect, CArtist::kWhite);
    // One row beyond the counted ones is drawn as well, for a rectangle that shows part of it.
    for (int row = m_firstRow; row < m_firstRow + m_visibleRows + 1; ++row) {
        for (int column = 0; column < m_columns; ++column) {
            const int code = kFirstCode + row * m_columns + column;
            if (code < kFirstCode + kCodeCount) {
                DrawCell(artist, rect, code);
            }
        }
    }
    artist.SetBlackPen();
    for (int x = rect.left + m_cell; x < rect.right; x += m_cell) {
        artist.DrawLine(x, rect.top, x, rect.bottom);
    }
    for (int y = rect.top + m_cell; y < rect.bottom; y += m_cell) {
        artist.DrawLine(rect.left, y, rect.right, y);
    }
}

void CSymbolDlg::DrawCell(CArtist& artist, const RECT& grid, int code)
{
    const int index = code - kFirstCode;
    const int left = grid.left + (index % m_columns) * m_cell;
    const int top = grid.top + (index / m_columns - m_firstRow) * m_cell;
    // The first pixel column and row of the cell are left to the grid lines.
    const RECT cell { left + 1, top + 1, left + m_cell, top + m_cell };
    const bool selected = code == m_character;
    artist.FillRectColor(cell, selected ? kSymbolDlgSelectedFill : CArtist::kWhite);
    if (selected) {
        artist.SetTextColorIndex(kSymbolDlgSelectedText);
    }
    artist.SetFont(m_working.face, m_working.size, m_working.style);
    const FontMetrics metrics = artist.GetFontMetrics();
    const char text[2] = { static_cast<char>(code), 0 };
    // The height is a baseline that centres ascent and descent together: in a cell from 1 to 48
    // with ascent 20 and descent 6 it is 31, so the text spans 11 to 37.
    artist.DrawTextCentered((cell.left + cell.right) / 2,
                            (cell.top + cell.bottom + metrics.ascent - metrics.descent) / 2, text);
    artist.SelectLabelFont();
    char number[16];
    std::snprintf(number, sizeof number, "%d", code);
    artist.DrawTextRight(cell.right - 2, cell.top + artist.GetFontMetrics().ascent, number);
    // The artist is shared by all cells, so the selected colour must not carry over to the next
    // one.
    artist.SetTextColorIndex(CArtist::kBlack);
}
