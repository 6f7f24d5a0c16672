/*
 * Shows a grid of cells in a topmost window and lets the user pick one by dragging with the mouse
 * button held. CreatePopup sets the grid and resets the options, then Track places the window,
 * draws it, follows the pointer until the button is released and hides it again. The number, clef
 * and quantize menus turn their value into a cell before Track and the answer back afterwards.
 * m_hotCell links tracking and drawing: Track changes it, and DrawCell reads it to choose the
 * colours.
 */
#include "edit/CPopup.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "draw/CArtist.h"
#include "draw/CurrentContext.h"
#include "draw/DrawDCScope.h"
#include "draw/DrawHelpers.h"
#include "draw/DrawSettings.h"
#include "edit/PaletteResources.h"
#include "foundation/InputState.h"
#include "items/KeyClefTables.h"
#include "platform/app/CPaintDC.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/shell/SystemMetrics.h"
#include "platform/win/Input.h"
#include "platform/win/InputWait.h"
#include "platform/win/Painting.h"
#include "platform/win/Window.h"

namespace {

constexpr COLORREF kPopupSeeThrough = RGB(192, 192, 192);
constexpr int kPopupTextColour = 1;
constexpr int kPopupHighlightFill = 10;
constexpr int kPopupHighlightText = 11;
constexpr int kPopupBoxFill = 12;
constexpr int kDisabledText = 8;

// Without an artist in the current context the system colours stand in, so cells can still be
// filled; an index with no system match gives black.
COLORREF TableColour(int index)
{
    CArtist* artist = Current().artist;
    if (artist != nullptr)
        return artist->GetColorValue(index);
    switch (index) {
    case kPopupHighlightFill:
        return GetSysColor(COLOR_HIGHLIGHT);
    case kPopupHighlightText:
        return GetSysColor(COLOR_HIGHLIGHTTEXT);
    case kPopupBoxFill:
        return GetSysColor(COLOR_BTNFACE);
    case kDisabledText:
        return GetSysColor(COLOR_GRAYTEXT);
    default:
        return RGB(0, 0, 0);
    }
}

LRESULT OutlineProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        CDC dc;
        dc.Attach(BeginPaint(hwnd, &ps));
        RECT r {};
        GetClientRect(hwnd, &r);
        dc.FillSolidRect(&r, GetSysColor(COLOR_BTNFACE));
        // The rectangle shrinks by one pixel after each pass, so two one-pixel frames make a
        // border two pixels thick.
        for (int i = 0; i < 2; ++i) {
            dc.FrameRect(&r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
            InflateRect(&r, -1, -1);
        }
        // The device context belongs to BeginPaint and EndPaint, so the wrapper lets go of it
        // before EndPaint gives it back.
        dc.Detach();
        EndPaint(hwnd, &ps);
        return 0;
    }
    // The outline sits right at the pointer; answering transparent lets mouse hits go through to
    // the window of this thread below it.
    if (message == WM_NCHITTEST)
        return HTTRANSPARENT;
    return DefWindowProc(hwnd, message, wParam, lParam);
}

const char* OutlineClass()
{
    // The static initialiser runs on the first call only, so the window class is registered once
    // however many outlines are made.
    static const char* name = [] {
        WNDCLASS wc;
        wc.lpfnWndProc = OutlineProc;
        wc.lpszClassName = "PopupTearOffOutline";
        RegisterClass(&wc);
        return "PopupTearOffOutline";
    }();
    return name;
}

} // namespace

CPopup::CPopup()
{
    m_font = GetDefaultFonts().label;
}

// The outline is created without an owner, so destroying the pop-up's window would not take it
// along; it has to go separately.
CPopup::~CPopup()
{
    HideOutline();
    if (m_hWnd != nullptr)
        DestroyWindow();
}

// Prepares the grid and creates the window if there is none yet; an existing window is used again.
// Options such as m_layout, m_pressedStyle and m_labelPrefix go back to zero here, so a caller
// sets them after this call and before Track.
BOOL CPopup::CreatePopup(int rows, int count, int cellWidth, int cellHeight, UINT bitmapId, int imageWidth)
{
    if (!EnsurePaletteResources())
        return FALSE;
    rows = std::max(1, rows);
    count = std::max(0, count);
    m_hotCell = -1;
    m_layout = m_pressedStyle = m_raisedFrames = m_keepOnTop = 0;
    m_labelPrefix = 0;
    m_rows = static_cast<int16_t>(rows);
    m_count = static_cast<int16_t>(count);
    // Rounds up so that a partly filled last column counts: 13 cells in 5 rows give (13 + 4) / 5 =
    // 3 columns.
    m_columns = static_cast<int16_t>(std::max(1, (count + rows - 1) / rows));
    m_cellWidth = static_cast<int16_t>(cellWidth);
    m_cellHeight = static_cast<int16_t>(cellHeight);
    m_bitmapId = bitmapId;
    m_font = GetDefaultFonts().label;
    m_images.DeleteImageList();
    if (bitmapId != 0) {
        if (!m_images.Create(bitmapId, imageWidth, 1, kPopupSeeThrough))
            return FALSE;
        ImageList_GetIconSize(m_images, &m_imageWidth, &m_imageHeight);
    }
    return m_hWnd != nullptr || Create(kTemplate, nullptr);
}

// Layout 0 numbers the cells down each column, other layouts along each row. With 5 rows, cell 7
// in layout 0 is column 1, row 2. CellAt is the inverse and must change together with this.
void CPopup::GetCellRect(int cell, RECT* rect)
{
    if (rect == nullptr)
        return;
    int column = 0, row = 0;
    if (m_layout == 0) {
        column = cell / m_rows;
        row = cell % m_rows;
    } else {
        row = cell / m_columns;
        column = cell % m_columns;
    }
    *rect = RECT { column * m_cellWidth, row * m_cellHeight, (column + 1) * m_cellWidth, (row + 1) * m_cellHeight };
}

int CPopup::CellAt(POINT client) const
{
    // Negative coordinates are refused before dividing, since -3 / 20 is 0 in C++ and would count
    // as the first column.
    if (client.x < 0 || client.y < 0 || m_cellWidth <= 0 || m_cellHeight <= 0)
        return -1;
    const int column = client.x / m_cellWidth, row = client.y / m_cellHeight;
    // Without this test a column past the edge would, in the row layout, come out as a cell of the
    // next row.
    if (column >= m_columns || row >= m_rows)
        return -1;
    const int cell = m_layout == 0 ? column * m_rows + row : row * m_columns + column;
    // The last column or row may be partly empty; a place there has a number of m_count or more
    // and is no cell.
    return cell < m_count ? cell : -1;
}

BOOL CPopup::IsCellEnabled(int)
{
    return TRUE;
}

int CPopup::GetCellImage(int cell)
{
    return cell;
}

void CPopup::GetCellLabel(int, char* buffer, size_t size)
{
    if (buffer != nullptr && size > 0)
        buffer[0] = '\0';
}

// Widens the cells to fit, then moves the window to stay two pixels inside the screen. On a 1920
// pixel wide screen the right limit is 1918, so a window 165 wide asked for at 1800 goes to 1753.
// If it is wider than the screen, the left edge wins.
void CPopup::PlaceAt(int x, int y)
{
    CArtist* artist = Current().artist;
    if (m_bitmapId == 0 && artist != nullptr) {
        // Cells are as wide as the widest label needs.
        CClientDC dc(this);
        CDrawDCScope scope(&dc);
        artist->PushFont();
        artist->SetFontSpec(m_font);
        for (int i = 0; i < m_count; ++i) {
            char label[64] {};
            GetCellLabel(i, label, sizeof label);
            m_cellWidth = static_cast<int16_t>(std::max<int>(m_cellWidth, artist->GetTextWidth(label) + 4));
        }
        artist->PopFont();
    }
    // Room for the prefix column is added on each call, so CreatePopup, which sets the width
    // afresh, has to come before each Track.
    m_cellWidth = static_cast<int16_t>(m_cellWidth + 6 * m_labelPrefix);
    const int width = 5 + m_columns * m_cellWidth, height = 5 + m_rows * m_cellHeight;
    RECT screen { 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN) };
    InflateRect(&screen, -2, -2);
    if (x < screen.left)
        x = screen.left;
    if (y < screen.top)
        y = screen.top;
    if (x + width > screen.right)
        x = std::max<int>(screen.left, screen.right - width);
    if (y + height > screen.bottom)
        y = std::max<int>(screen.top, screen.bottom - height);
    ::SetWindowPos(m_hWnd, HWND_TOPMOST, x, y, width, height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

// Copies the image pixel by pixel so that its black parts can take another colour. Pixels with
// alpha 0 are skipped, pure black becomes the ink, and other colours stay; CLR_NONE as ink keeps
// black too. It draws to the current drawing context, which DrawCell sets up.
void CPopup::DrawImage(int index, int x, int y, COLORREF ink)
{
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    CDC* dc = GetDrawDC();
    if (dc == nullptr || !ImageList_GetPixels(m_images, index, pixels, w, h))
        return;
    for (int py = 0; py < h; ++py)
        for (int px = 0; px < w; ++px) {
            const uint32_t p = pixels[static_cast<size_t>(py * w + px)];
            if ((p >> 24) == 0)
                continue;
            const COLORREF colour = RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
            dc->SetPixel(x + px, y + py, (ink != CLR_NONE && colour == RGB(0, 0, 0)) ? ink : colour);
        }
}

void CPopup::DrawCellContent(int cell, const RECT& rect)
{
    CArtist* artist = Current().artist;
    const bool enabled = IsCellEnabled(cell) != FALSE;
    const bool hot = cell == m_hotCell && m_pressedStyle == 0;
    if (m_bitmapId == 0) {
        if (artist == nullptr)
            return;
        char label[64] {};
        GetCellLabel(cell, label, sizeof label);
        const int baseline = rect.bottom - 4;
        // Splits the label so that its first m_labelPrefix characters end at a common right edge.
        // With a prefix of 2 they end 12 pixels into the cell and the rest starts at 14. The split
        // is held to the label's length, so a shorter label has an empty rest.
        if (m_labelPrefix > 0) {
            const size_t split = std::min<size_t>(static_cast<size_t>(m_labelPrefix), std::strlen(label));
            const char rest = label[split];
            // A terminator is put at the split for the first draw, and the saved character goes
            // back before the second.
            label[split] = '\0';
            artist->DrawTextRight(rect.left + 6 * m_labelPrefix, baseline, label);
            label[split] = rest;
            artist->DrawTextLeft(rect.left + 6 * m_labelPrefix + 2, baseline, label + split);
        } else {
            artist->DrawTextLeft(rect.left + 2, baseline, label);
        }
        return;
    }
    const int image = GetCellImage(cell);
    const int x = rect.left + (rect.right - rect.left - m_imageWidth) / 2;
    const int y = rect.top + (rect.bottom - rect.top - m_imageHeight) / 2;
    // Disabled is tested first, so such a cell's image stays grey even if it is the hot one.
    const COLORREF ink = !enabled ? TableColour(kDisabledText) : hot ? TableColour(kPopupHighlightText) : CLR_NONE;
    DrawImage(image, x, y, ink);
    if (m_raisedFrames)
        DrawEdgeRect(rect, false);
}

// Redraws one cell from its background up. Track passes the old hot cell here even when it is -1,
// and the range test turns that into no drawing.
void CPopup::DrawCell(int cell)
{
    if (cell < 0 || cell >= m_count || m_hWnd == nullptr)
        return;
    RECT rect {};
    GetCellRect(cell, &rect);
    CClientDC dc(this);
    CDrawDCScope scope(&dc);
    CArtist* artist = Current().artist;
    const bool enabled = IsCellEnabled(cell) != FALSE;
    const bool hot = cell == m_hotCell;
    int fill = kPopupBoxFill, text = enabled ? kPopupTextColour : kDisabledText;
    if (hot && enabled && m_pressedStyle == 0) {
        fill = kPopupHighlightFill;
        text = kPopupHighlightText;
    }
    dc.FillSolidRect(&rect, TableColour(fill));
    if (artist != nullptr) {
        artist->PushFont();
        artist->SetFontSpec(m_font);
        artist->SetTextColorIndex(text);
    }
    DrawCellContent(cell, rect);
    if (artist != nullptr) {
        artist->SetTextColorIndex(kPopupTextColour);
        artist->PopFont();
    }
    // The pressed style shows the hot cell by inverting it, which must come after the content so
    // that background and content change together.
    if (hot && m_pressedStyle != 0)
        dc.InvertRect(&rect);
}

void CPopup::DrawAll()
{
    if (m_hWnd == nullptr)
        return;
    CClientDC dc(this);
    RECT client {};
    GetClientRect(&client);
    // The window is 5 pixels larger than the grid each way and the last column may have empty
    // places; no DrawCell covers these, so the whole area is filled first.
    dc.FillSolidRect(&client, TableColour(kPopupBoxFill));
    for (int i = 0; i < m_count; ++i)
        DrawCell(i);
}

void CPopup::OnPaint()
{
    // DrawAll paints through its own client contexts, but the paint context is still needed: it
    // validates the window, and without it WM_PAINT would keep coming.
    CPaintDC dc(this);
    DrawAll();
}

// Puts a frame of the pop-up's size with its top left corner at the pointer. The window is created
// on the first call and only moved after that, and it is shown without taking the activation.
void CPopup::ShowOutline(POINT at)
{
    RECT window {};
    GetWindowRect(&window);
    const RECT rect { at.x, at.y, at.x + window.right - window.left, at.y + window.bottom - window.top };
    if (m_outline == nullptr)
        m_outline = CreateWindowEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, OutlineClass(), "", WS_POPUP, rect.left, rect.top,
                                   rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr, nullptr, nullptr);
    else
        ::SetWindowPos(m_outline, nullptr, rect.left, rect.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ::ShowWindow(m_outline, SW_SHOWNA);
    // Kept apart from the window, because Track still needs the position for m_tearOff at the end.
    m_outlineRect = rect;
}

void CPopup::HideOutline()
{
    if (m_outline != nullptr && ::IsWindow(m_outline))
        ::DestroyWindow(m_outline);
    // Null also means that no tear-off is under way; Track tests it after the release.
    m_outline = nullptr;
}

// Runs its own loop until the mouse button is up, so the button should be down on entry. TRUE puts
// the chosen cell in cell; on FALSE cell keeps its value. A tear-off also answers FALSE, with
// m_torn set and the place in m_tearOff, so a caller that allows tearing off has to look at
// m_torn.
BOOL CPopup::Track(int x, int y, int16_t& cell)
{
    if (m_hWnd == nullptr)
        return FALSE;
    m_torn = false;
    // A preselection outside the grid (or a disabled cell) is no cell: never drawn hot, never answered.
    m_hotCell = (cell >= 0 && cell < m_count && IsCellEnabled(cell)) ? cell : static_cast<int16_t>(-1);
    // Where the pointer was before the pop-up showed: a hand quick enough to be over a cell by the time it is
    // drawn has still moved there.
    POINT start {};
    GetCursorPos(&start);
    PlaceAt(x, y);
    DrawAll();
    bool moved = false;
    // One reading of the pointer: the hot cell and the tear-off outline follow it.
    auto follow = [&](POINT now) {
        RECT window {};
        GetWindowRect(&window);
        // Compared with the place before the window showed. Until the pointer has left it, the
        // preselected cell stays hot, and releasing without a move answers that cell.
        const bool here = now.x != start.x || now.y != start.y;
        if (!::PtInRect(&window, now)) {
            // Only the pressed style can be torn off. Once shown, the outline stays while the
            // pointer is outside the window and goes away when it comes back in.
            if (m_pressedStyle != 0 &&
                (now.x > window.left + kTearOffDistance || now.y > window.top + kTearOffDistance))
                ShowOutline(now);
            if (here) {
                moved = true;
                if (m_hotCell >= 0) {
                    const int old = m_hotCell;
                    // Cleared before the redraw, so the cell is drawn as a normal one; a release
                    // outside the window then chooses nothing.
                    m_hotCell = -1;
                    DrawCell(old);
                }
            }
            return;
        }
        HideOutline();
        if (here)
            moved = true;
        if (!moved)
            return;
        POINT client = now;
        ScreenToClient(&client);
        const int over = CellAt(client);
        // Over a disabled cell, an empty place or the margin nothing changes: the last hot cell
        // stays hot, and a release there still chooses it.
        if (over >= 0 && over != m_hotCell && IsCellEnabled(over)) {
            const int old = m_hotCell;
            m_hotCell = static_cast<int16_t>(over);
            DrawCell(old);
            DrawCell(over);
        }
    };
    POINT now {};
    for (;;) {
        // The input count before the look: what comes during the look ends the wait at once.
        const DWORD seen = InputSequence();
        if (!IsMouseButtonDown())
            break;
        GetCursorPos(&now);
        follow(now);
        WaitForInputAfter(seen);
    }
    // The release point too: a quick hand's last move can come in with the release, after the last reading.
    GetCursorPos(&now);
    follow(now);
    // An outline still showing at the release means a tear-off, which takes precedence over any
    // hot cell.
    if (m_outline != nullptr) {
        m_tearOff = POINT { m_outlineRect.left, m_outlineRect.top };
        m_torn = true;
        HideOutline();
        ShowWindow(SW_HIDE);
        return FALSE;
    }
    ShowWindow(SW_HIDE);
    if (m_hotCell < 0)
        return FALSE;
    cell = m_hotCell;
    return TRUE;
}

/// Number menus

BOOL CNumMenu::Choose(int x, int y, int min, int max, int16_t& value, BOOL withNone)
{
    // An empty range shows no menu and leaves value alone.
    if (max < min)
        return FALSE;
    m_withNone = withNone ? 1 : 0;
    m_first = static_cast<int16_t>(min);
    const int count = max - min + 1 + m_withNone;
    if (!CreatePopup(std::min(count, kMaxRows), count, 32, 16, 0, 0))
        return FALSE;
    // The current value's cell, one further with the none cell; a value outside the range is no cell.
    int16_t cell = -1;
    // value counts from min and is not the number shown. With min 1, max 4 and a none cell, value
    // 2 is cell 3, labelled 1 + 3 - 1 = 3.
    if (value >= 0 && value <= max - min)
        cell = static_cast<int16_t>(value + m_withNone);
    else if (value == -1 && m_withNone)
        cell = 0;
    if (!Track(x, y, cell))
        return FALSE;
    // Undoes the shift above: cell 3 gives 2 again, and the none cell gives -1.
    value = static_cast<int16_t>(cell - m_withNone);
    return TRUE;
}

void CNumMenu::GetCellLabel(int cell, char* buffer, size_t size)
{
    if (buffer == nullptr || size == 0)
        return;
    if (m_withNone && cell == 0)
        std::snprintf(buffer, size, "-");
    else
        std::snprintf(buffer, size, "%d", m_first + cell - m_withNone);
}

/// Clef menu

BOOL CClefMenu::Choose(int x, int y, int16_t& clef)
{
    if (!CreatePopup(2, kCells, 44, 64, 0, 0))
        return FALSE;
    int16_t cell = -1;
    // kLastClef has the last cell whatever its number; the other clefs have the cell of their own
    // number.
    if (clef == kLastClef)
        cell = kCells - 1;
    else if (clef >= 0 && clef < kCells - 1)
        cell = clef;
    if (!Track(x, y, cell))
        return FALSE;
    clef = static_cast<int16_t>(CellClef(cell));
    return TRUE;
}

BOOL CClefMenu::IsCellEnabled(int cell)
{
    // Only the last cell can be switched off. Track then also drops it as a preselection.
    return (cell != kCells - 1 || m_lastEnabled) ? TRUE : FALSE;
}

void CClefMenu::DrawCellContent(int cell, const RECT& rect)
{
    CArtist* artist = Current().artist;
    if (artist == nullptr)
        return;
    artist->PushFont();
    // A menu given no font draws with the program's music font: any other face shows the glyph codes as stray
    // marks of a text font.
    artist->SetFontSpec(m_clefFont.face >= 0 ? m_clefFont : GetDefaultFonts().music);
    // The staff is as wide as the music face's staff character; a face without one gets the cell's width.
    int width = artist->GetCharWidth(61);
    // Keeps a staff that has no width or would not fit inside the cell: a cell 44 wide gives one
    // of 36.
    if (width <= 0 || width > rect.right - rect.left - 4)
        width = rect.right - rect.left - 8;
    const int space = 6;
    const int left = rect.left + (rect.right - rect.left - width) / 2;
    const int middle = (rect.top + rect.bottom) / 2;
    for (int line = -2; line <= 2; ++line)
        artist->DrawLine(left, middle + line * space, left + width, middle + line * space);
    const int clef = CellClef(cell);
    // One step of the clef's staff line is 3 pixels, half the distance between two lines, and
    // positive steps go up.
    artist->DrawChar(left + 4, middle - 3 * GetClefStaffLine(clef), GetClefGlyph(clef));
    artist->PopFont();
}

/// Quantize menu

BOOL CQuantizeMenu::Choose(int x, int y, int16_t& value)
{
    if (!CreatePopup(1, 6, 20, 20, 1000, 16))
        return FALSE;
    // Values 2..7 are cells 5..0; any other value preselects nothing.
    int16_t cell = (value >= 2 && value <= 7) ? static_cast<int16_t>(7 - value) : static_cast<int16_t>(-1);
    // With nothing preselected, a release before any cell was hot answers FALSE and value stays as
    // it was.
    if (!Track(x, y, cell))
        return FALSE;
    // The same reflection leads back: cell 0 gives 7 and cell 5 gives 2.
    value = static_cast<int16_t>(7 - cell);
    return TRUE;
}
