/*
 * Shows a pop-up box of items in columns and follows a held mouse press until the release picks
 * one. DoMenu creates the window when needed, has CalcLayout work out columns, rows and scrolling,
 * and passes control to Open, whose loop feeds pointer positions to TrackMouse for highlighting,
 * scrolling and sounding notes. Drawing and hit testing share the layout fields and the top row,
 * so CalcLayout has to run before either. CMenuFontBox takes its count and names from the
 * application's font table instead of the item records. PrefixItemNumber stands apart and puts a
 * number in front of a text.
 */
#include "InstrMgr/CMenuBox.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "draw/AppFontTable.h"
#include "draw/CArtist.h"
#include "draw/CurrentContext.h"
#include "draw/DrawDCScope.h"
#include "draw/DrawHelpers.h"
#include "draw/DrawSettings.h"
#include "edit/PaletteResources.h"
#include "foundation/InputState.h"
#include "foundation/ScreenAreas.h"
#include "midi/EngineLinks.h"
#include "platform/app/CPaintDC.h"
#include "platform/gdi/CDC.h"
#include "platform/win/Input.h"
#include "platform/win/InputWait.h"
#include "platform/win/Window.h"

namespace {

constexpr int kTextColour = 1;
constexpr int kHighlightFill = 10;
constexpr int kHighlightText = 11;
constexpr int kBoxFill = 12;
constexpr int kNoteVelocity = 64;
constexpr int kMenuBoxSharpGlyph = '!';
constexpr int kMenuBoxFlatGlyph = '"';

int RowsFor(int count, int columns)
{
    // Rounds up, so 10 items in 3 columns need 4 rows.
    return columns > 0 ? (count + columns - 1) / columns : count;
}

} // namespace

CMenuBox::CMenuBox()
{
    m_font = GetDefaultFonts().label;
}

// DoMenu merely hides the window when it ends and uses it again next time, so it lives until here.
CMenuBox::~CMenuBox()
{
    if (m_hWnd != nullptr)
        DestroyWindow();
}

BOOL CMenuBox::AllocItems(int count)
{
    // The count is kept in 16 bits, hence the upper limit. A refused or failed call leaves the
    // earlier count in place.
    if (count < 0 || count > 32767)
        return FALSE;
    try {
        m_items.assign(static_cast<size_t>(count) * kItemSize, 0);
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
    // The first byte of a record is its enabled flag; items start enabled with an empty text.
    for (int i = 0; i < count; ++i)
        m_items[static_cast<size_t>(i) * kItemSize] = 1;
    m_count = static_cast<int16_t>(count);
    return TRUE;
}

void CMenuBox::SetItemText(int item, const char* text)
{
    if (item < 0 || item >= m_count || m_items.empty())
        return;
    char* field = reinterpret_cast<char*>(&m_items[static_cast<size_t>(item) * kItemSize + kTextOffset]);
    std::snprintf(field, kTextSize, "%s", text != nullptr ? text : "");
}

void CMenuBox::GetItemText(int item, char* buffer, size_t size)
{
    if (buffer == nullptr || size == 0)
        return;
    buffer[0] = '\0';
    if (item < 0 || item >= m_count || m_items.empty())
        return;
    const char* field = reinterpret_cast<const char*>(&m_items[static_cast<size_t>(item) * kItemSize + kTextOffset]);
    // The precision bounds the read to the text field, and the size bounds the write to the
    // caller's buffer; a longer text is cut.
    std::snprintf(buffer, size, "%.*s", kTextSize - 1, field);
}

BOOL CMenuBox::IsItemEnabled(int item)
{
    // Without item records any index counts as enabled, so range checks are left to the callers.
    if (m_items.empty())
        return TRUE;
    if (item < 0 || item >= m_count)
        return FALSE;
    return m_items[static_cast<size_t>(item) * kItemSize] != 0 ? TRUE : FALSE;
}

void CMenuBox::SetItemEnabled(int item, BOOL enabled)
{
    if (item >= 0 && item < m_count && !m_items.empty())
        m_items[static_cast<size_t>(item) * kItemSize] = enabled ? 1 : 0;
}

// Measures in whatever font the current artist has selected, which is why CalcLayout selects the
// box's font first. Without an artist the width is 0.
int CMenuBox::MeasureText(const char* text)
{
    CArtist* artist = Current().artist;
    if (artist == nullptr || text == nullptr)
        return 0;
    return artist->GetTextWidth(text);
}

int CMenuBox::CalcItemWidth()
{
    int widest = 0, prefix = 0;
    for (int i = 0; i < m_count; ++i) {
        char text[kTextSize + 1] {};
        GetItemText(i, text, sizeof text);
        widest = std::max(widest, MeasureText(text));
        if (m_splitPosition > 0) {
            // Cuts the text down to its prefix after the whole width was taken; a text shorter
            // than the split position counts whole as prefix.
            text[std::min<size_t>(static_cast<size_t>(m_splitPosition), std::strlen(text))] = '\0';
            prefix = std::max(prefix, MeasureText(text));
        }
    }
    m_prefixWidth = static_cast<int16_t>(m_splitPosition > 0 ? prefix : 0);
    // The padding depends on m_columns, which must be set by now: a widest text of 80 gives 84 in
    // a single column and 90 in one of several.
    return widest + ((widest < 1 || m_columns == 1) ? 4 : 10);
}

void CMenuBox::CalcLayout()
{
    // Texts are measured on the box's own context.
    std::unique_ptr<CClientDC> dc;
    // Declared after the device context so that it is destroyed first, while the context it draws
    // on still exists.
    std::unique_ptr<CDrawDCScope> scope;
    if (m_hWnd != nullptr) {
        dc = std::make_unique<CClientDC>(this);
        scope = std::make_unique<CDrawDCScope>(dc.get());
    }
    CArtist* artist = Current().artist;
    if (artist != nullptr) {
        artist->PushFont();
        artist->SetFontSpec(m_font);
    }
    const int n = m_count;
    int columns = 0;
    // For example, 8 items get 1 column, 20 get 2, 96 get 6 (a multiple of 16), 100 get 4 with 25
    // rows, and 200 get 6.
    if (n < 9)
        columns = 1;
    else if (n < 65)
        columns = std::max(n / 16, 2);
    else if (n < 128)
        columns = std::clamp(n % 16 == 0 ? n / 16 : n / 24, 2, 8);
    else
        columns = std::min(n / 32, 6);
    m_columns = static_cast<int16_t>(columns);
    m_rows = static_cast<int16_t>(RowsFor(n, columns));
    m_itemHeight = static_cast<int16_t>(m_font.size + 6);
    m_columnWidth = static_cast<int16_t>(CalcItemWidth());
    const int splitExtra = m_splitPosition > 0 ? 10 : 0;
    int width = m_columns * m_columnWidth + splitExtra;
    int height = m_rows * m_itemHeight;
    GetCaptionScreenMetrics(&m_workArea);
    m_workArea.top += m_itemHeight;
    m_workArea.bottom -= m_itemHeight;
    const int workWidth = m_workArea.right - m_workArea.left;
    const int workHeight = m_workArea.bottom - m_workArea.top;
    m_upArrow = m_downArrow = 0;
    bool removed = false;
    // Too wide: columns are dropped one at a time and the rows recounted. The height is set one
    // row short of the full list, so the down arrow goes on and the box scrolls.
    while (width > workWidth && m_columns > 1) {
        --m_columns;
        m_rows = static_cast<int16_t>(RowsFor(n, m_columns));
        width = m_columns * m_columnWidth + splitExtra;
        height = m_rows * m_itemHeight - m_itemHeight;
        m_downArrow = 1;
        removed = true;
    }
    // Too tall but with room at the side: one more column is tried before the box resorts to
    // scrolling.
    if (!removed && height >= workHeight && width + m_columnWidth <= workWidth) {
        ++m_columns;
        m_rows = static_cast<int16_t>(RowsFor(n, m_columns));
        width = m_columns * m_columnWidth + splitExtra;
        height = m_rows * m_itemHeight;
    }
    // Whole rows are taken off until the box fits, with one row left at the least; what is cut off
    // is reached by the down arrow.
    while (height >= workHeight && height > m_itemHeight) {
        height -= m_itemHeight;
        m_downArrow = 1;
    }
    m_boxWidth = static_cast<int16_t>(width);
    m_boxHeight = static_cast<int16_t>(height);
    m_topRow = 0;
    m_openedScrolled = 0;
    m_visibleRows = static_cast<int16_t>(std::max(1, height / std::max<int>(1, m_itemHeight)));
    if (m_initialItem > 0 && m_downArrow) {
        // The item's own row (the row above it would put an item at the top of a later column at the end).
        const int row = m_rowMajor ? m_initialItem / m_columns : m_initialItem % m_rows;
        if (row >= m_visibleRows - 1) {
            // Keeps the up arrow from scrolling at once when the box opens under a pointer on its
            // first row; TrackMouse clears it when the pointer is on another row.
            m_openedScrolled = 1;
            m_upArrow = 1;
            const int step = std::max(1, m_visibleRows - 1);
            // Pages down until the row lies above the last visible one, which the down arrow
            // covers. With 40 rows, 10 visible and row 25, the step is 9 and the top goes 0, 9,
            // 18, so rows 18 to 27 show.
            while (row > m_topRow + m_visibleRows - 2)
                m_topRow = static_cast<int16_t>(m_topRow + step);
            if (m_topRow + m_visibleRows >= m_rows) {
                m_topRow = static_cast<int16_t>(m_rows - m_visibleRows);
                m_downArrow = 0;
            }
            // A row that lands right at the top would be hidden by the up arrow, so the list moves
            // back to one row before it: row 18 with top 18 gives top 17.
            if (row <= m_topRow)
                m_topRow = static_cast<int16_t>(std::max(0, row - 1));
        }
    }
    if (artist != nullptr)
        artist->PopFont();
}

// Rows count from the top row, so an item scrolled out gets a negative top or one below the box,
// which DrawItem tests for. With 20 rows filled column by column and top row 3, item 25 falls in
// column 1, row 2.
void CMenuBox::GetItemRect(int item, RECT* rect)
{
    if (rect == nullptr)
        return;
    int column = 0, row = 0;
    if (m_rowMajor) {
        row = item / std::max<int>(1, m_columns) - m_topRow;
        column = item % std::max<int>(1, m_columns);
    } else {
        column = item / std::max<int>(1, m_rows);
        row = item % std::max<int>(1, m_rows) - m_topRow;
    }
    *rect = RECT { column * m_columnWidth, row * m_itemHeight, (column + 1) * m_columnWidth, (row + 1) * m_itemHeight };
}

void CMenuBox::DrawItemContent(int item, const RECT& rect)
{
    CArtist* artist = Current().artist;
    if (artist == nullptr)
        return;
    char text[kTextSize + 1] {};
    GetItemText(item, text, sizeof text);
    const int baseline = rect.top + 11;
    const size_t length = std::strlen(text);
    const size_t split = m_splitPosition > 0 ? std::min<size_t>(static_cast<size_t>(m_splitPosition), length) : 0;
    const bool accidentals = m_mode == kPlayNotes && (std::strchr(text, '#') != nullptr || std::strchr(text, 'b'));
    if (!accidentals) {
        if (m_splitPosition > 0) {
            // The rest is drawn before the terminator is written, because that overwrites its
            // first character. The prefix then ends at the common prefix width, so that numbers
            // line up on the right.
            artist->DrawTextLeft(rect.left + m_prefixWidth + 1, baseline, text + split);
            text[split] = '\0';
            artist->DrawTextRight(rect.left + m_prefixWidth, baseline, text);
        } else {
            artist->DrawTextLeft(rect.left + 2, baseline, text);
        }
        return;
    }
    // Note names: each "#" or "b" leaves a gap in which the last one is drawn as the music face's sharp or flat.
    int x = m_splitPosition > 0 ? rect.left + m_prefixWidth + 1 : rect.left + 2;
    int accidentalX = -1;
    char accidental = 0;
    for (size_t i = 0; i < length; ++i) {
        const char c = text[i];
        if (c == '#' || c == 'b') {
            accidentalX = x;
            accidental = c;
            x += 4;
            continue;
        }
        const char one[2] = { c, '\0' };
        artist->DrawTextLeft(x, baseline, one);
        x += artist->GetTextWidth(one);
    }
    // Drawn after the loop, since it needs another font than the letters. For "C#4" starting at 2
    // with a "C" 7 wide, the sharp goes at 9 and the "4" at 13.
    if (accidentalX >= 0) {
        artist->PushFont();
        artist->SelectDorirFont(12);
        if (accidental == '#')
            artist->DrawChar(accidentalX, rect.top + 8, kMenuBoxSharpGlyph);
        else
            artist->DrawChar(accidentalX, rect.top + 10, kMenuBoxFlatGlyph);
        artist->PopFont();
    }
}

void CMenuBox::DrawItem(int item, BOOL highlighted)
{
    // A disabled item is not drawn at all: its place stays blank in the box.
    if (item < 0 || item >= m_count || !IsItemEnabled(item) || m_hWnd == nullptr)
        return;
    RECT rect {};
    GetItemRect(item, &rect);
    if (rect.top < 0 || rect.bottom > m_visibleRows * m_itemHeight)
        return;
    CClientDC dc(this);
    CDrawDCScope scope(&dc);
    CArtist* artist = Current().artist;
    if (artist == nullptr)
        return;
    artist->PushFont();
    artist->SetFontSpec(m_font);
    artist->FillRectColor(rect, highlighted ? kHighlightFill : kBoxFill);
    artist->SetTextColorIndex(highlighted ? kHighlightText : kTextColour);
    DrawItemContent(item, rect);
    artist->SetTextColorIndex(kTextColour);
    artist->PopFont();
}

// Paints one visible row: the band is cleared, then filled with an arrow or with that row's items.
// An arrow takes the whole row, so the items behind it show only after scrolling.
void CMenuBox::DrawScrollArrows(int row)
{
    if (m_hWnd == nullptr)
        return;
    CClientDC dc(this);
    CDrawDCScope scope(&dc);
    CArtist* artist = Current().artist;
    const RECT band { 0, row * m_itemHeight, m_boxWidth + 5, (row + 1) * m_itemHeight };
    if (artist != nullptr)
        artist->FillRectColor(band, kBoxFill);
    if (row == 0 && m_upArrow) {
        DrawStripImage(m_boxWidth / 2 - 8, 2, static_cast<int>(kArrowBitmap), 1, 13);
        return;
    }
    if (row == m_visibleRows - 1 && m_downArrow) {
        DrawStripImage(m_boxWidth / 2 - 8, m_boxHeight - m_itemHeight, static_cast<int>(kArrowBitmap), 0, 13);
        return;
    }
    const int itemRow = m_topRow + row;
    for (int column = 0; column < m_columns; ++column) {
        const int item = m_rowMajor ? itemRow * m_columns + column : column * m_rows + itemRow;
        // The row test matters when items run down the columns: with 4 rows, row 4 of column 0
        // would give item 4, which belongs at the top of column 1.
        if (itemRow < m_rows && item < m_count)
            DrawItem(item, FALSE);
    }
}

void CMenuBox::DrawBox()
{
    for (int row = 0; row < m_visibleRows; ++row)
        DrawScrollArrows(row);
}

void CMenuBox::OnPaint()
{
    // Constructed for its effect on the window's update region, which it validates; the drawing
    // itself goes through client contexts made in the row and item methods.
    CPaintDC dc(this);
    DrawBox();
}

int CMenuBox::ItemAt(POINT point) const
{
    // Negative points are refused before dividing, because -3 / 18 is 0 and would hit the first
    // row or column.
    if (point.x < 0 || point.y < 0 || m_columnWidth <= 0 || m_itemHeight <= 0)
        return -1;
    const int column = point.x / m_columnWidth;
    const int row = m_topRow + point.y / m_itemHeight;
    if (column >= m_columns || row >= m_rows)
        return -1;
    const int item = m_rowMajor ? row * m_columns + column : column * m_rows + row;
    return item < m_count ? item : -1;
}

void CMenuBox::StopNote()
{
    // 0x80 is the MIDI note-off status, with the channel in the low four bits. Setting the note to
    // -1 afterwards makes a second call do nothing.
    if (m_soundingNote >= 0 && m_midiPort != -1)
        SendMidiShortMessage(m_midiPort, static_cast<uint8_t>(0x80 + (m_midiChannel & 15)),
                             static_cast<uint8_t>(m_soundingNote), kNoteVelocity);
    m_soundingNote = -1;
}

// Moves by one row and holds the top row between 0 and m_rows - m_visibleRows. Reaching an end
// turns that arrow off, and moving away from the other end turns the other on.
void CMenuBox::ScrollStep(bool up)
{
    if (up) {
        --m_topRow;
        if (m_topRow <= 0) {
            m_topRow = 0;
            m_upArrow = 0;
        }
        m_downArrow = 1;
    } else {
        ++m_topRow;
        if (m_topRow >= m_rows - m_visibleRows) {
            m_topRow = static_cast<int16_t>(m_rows - m_visibleRows);
            m_downArrow = 0;
        }
        m_upArrow = 1;
    }
    DrawBox();
}

// Handles one look at the pointer, given in client coordinates. chosen is the highlighted item, or
// -1, and carries over from one look to the next.
void CMenuBox::TrackMouse(POINT point, int16_t& chosen)
{
    int row = std::max<int>(point.y / std::max<int>(1, m_itemHeight), 0);
    auto onArrowRow = [&] {
        return (row == 0 && m_upArrow && !m_openedScrolled) || (row == m_visibleRows - 1 && m_downArrow);
    };
    if (row != 0)
        m_openedScrolled = 0;
    if (onArrowRow()) {
        // One step for each look while the press stays on the arrow row (the box's loop looks again meanwhile).
        if (point.x >= 0 && point.x < m_boxWidth) {
            // The highlight is taken off before the step, while the item's rectangle still matches
            // where it was drawn.
            if (chosen >= 0) {
                DrawItem(chosen, FALSE);
                chosen = -1;
            }
            ScrollStep(row == 0);
            m_scrolled = true;
        }
        return;
    }
    if (m_openingPending) {
        // Open has already drawn the initial item highlighted, so here it just becomes the chosen
        // one. Clearing m_initialItem makes this happen once; later looks are measured from the
        // opening point instead.
        if (m_initialItem >= 0) {
            chosen = m_initialItem;
            m_initialItem = -1;
            m_openingPoint = point;
            // The initial item stays only under a hand still where it pressed. A hand seen first inside the box
            // somewhere else has moved there already (on a busy machine its moves come as one): the item under it
            // is its choice, or releasing there would answer the initial item instead.
            if (std::abs(point.x - m_pressPoint.x) < 2 && std::abs(point.y - m_pressPoint.y) < 2)
                return;
        } else {
            if (std::abs(point.x - m_openingPoint.x) < 2 && std::abs(point.y - m_openingPoint.y) < 2)
                return;
            m_openingPending = false;
        }
    }
    int item = ItemAt(point);
    if (item >= 0 && !IsItemEnabled(item))
        item = -1;
    // Moving about within one item neither redraws it nor strikes its note again.
    if (item == chosen)
        return;
    if (chosen >= 0)
        DrawItem(chosen, FALSE);
    chosen = static_cast<int16_t>(item);
    if (item >= 0)
        DrawItem(item, TRUE);
    if (m_playNotes && m_midiPort != -1) {
        StopNote();
        if (item >= 0) {
            // The item's index serves as the note number, held to 127, the highest in MIDI. The
            // old note is stopped first, so one sounds at a time.
            m_soundingNote = static_cast<int16_t>(std::min(item, 127));
            SendMidiShortMessage(m_midiPort, static_cast<uint8_t>(0x90 + (m_midiChannel & 15)),
                                 static_cast<uint8_t>(m_soundingNote), kNoteVelocity);
        }
    }
}

int CMenuBox::Open(int x, int y, int initial)
{
    const int width = 5 + m_columns * m_columnWidth, height = 5 + m_visibleRows * m_itemHeight;
    RECT work {};
    GetWorkArea(&work);
    InflateRect(&work, -2, -2);
    if (x < work.left)
        x = work.left;
    if (y < work.top)
        y = work.top;
    // The box is pushed back inside the work area, but never past its left edge: with the right
    // edge at 1278, a box 200 wide asked for at 1200 opens at 1078.
    if (x + width > work.right)
        x = std::max<int>(work.left, work.right - width);
    if (y + height > work.bottom)
        y = std::max<int>(work.top, work.bottom - height);
    m_boxRect = RECT { x, y, x + width, y + height };
    ::SetWindowPos(m_hWnd, HWND_TOPMOST, x, y, width, height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    DrawBox();
    if (initial >= 0)
        DrawItem(initial, TRUE);
    SetCapture();
    // Converted after the window has been placed, since client coordinates depend on its final
    // position.
    ScreenToClient(&m_openingPoint);
    m_openingPending = true;
    int16_t chosen = -1;
    bool beenInside = false;
    // The box follows the mouse messages in order up to the release, which chooses where it comes: on a busy
    // machine the moves and the release may all be waiting by the time the box looks.
    CHeldPress press(m_hWnd);
    m_pressPoint = press.Start();
    ScreenToClient(&m_pressPoint);
    POINT now {};
    // The input count before each look: what comes during the look ends the wait after it at once.
    for (DWORD seen = InputSequence(); press.Next(&now); seen = InputSequence()) {
        m_scrolled = false;
        // m_boxRect is in screen coordinates, so the test comes before the point is converted.
        // Leaving the box drops the choice, and a release outside returns -1.
        if (!::PtInRect(&m_boxRect, now)) {
            if (chosen >= 0 && beenInside) {
                DrawItem(chosen, FALSE);
                chosen = -1;
                StopNote();
            }
        } else {
            beenInside = true;
            ScreenToClient(&now);
            TrackMouse(now, chosen);
        }
        // A hand at rest waits for its next move or the release; one resting on an arrow row scrolls on meanwhile.
        if (!m_scrolled && !press.MoveWaiting())
            WaitForInputAfter(seen);
    }
    ReleaseCapture();
    return chosen;
}

// On entry item names the initial item, and a value out of range means none. It is written only
// when something was chosen; FALSE covers both a cancelled box and a window that could not be
// made.
BOOL CMenuBox::DoMenu(int x, int y, int16_t& item)
{
    m_openingPoint = POINT { x, y };
    m_playNotes = m_mode == kPlayNotes ? 1 : 0;
    m_soundingNote = -1;
    m_initialItem = (item >= 0 && item < m_count) ? item : static_cast<int16_t>(-1);
    if (!EnsurePaletteResources() || (m_hWnd == nullptr && !Create(kTemplate, nullptr)))
        return FALSE;
    // Needs the window, for measuring on its context, and m_initialItem, for the opening scroll
    // position.
    CalcLayout();
    const int initial = m_initialItem;
    const int chosen = Open(x, y, initial);
    // The note under the pointer would sound on after the box: it ends with the box, chosen or not.
    StopNote();
    ShowWindow(SW_HIDE);
    if (chosen < 0)
        return FALSE;
    item = static_cast<int16_t>(chosen);
    return TRUE;
}

BOOL CMenuFontBox::DoMenu(int x, int y, int16_t& item)
{
    // Done at each opening, so the count follows the font table as it is now. The records supply
    // just the enabled flags; the names come from GetItemText.
    if (!AllocItems(GetAppFontCount()))
        return FALSE;
    return CMenuBox::DoMenu(x, y, item);
}

void CMenuFontBox::GetItemText(int item, char* buffer, size_t size)
{
    if (buffer == nullptr || size == 0)
        return;
    buffer[0] = '\0';
    if (item >= 0 && item < GetAppFontCount())
        GetAppFontName(item, buffer, size);
}

// Puts a five-character number prefix in front of text in place; a buffer too small to hold it is
// left unchanged.
void PrefixItemNumber(char* text, size_t size, int number, int width)
{
    constexpr size_t kPrefix = 5;
    if (text == nullptr || size <= kPrefix)
        return;
    size_t length = strnlen(text, size - 1);
    text[length] = '\0';
    // A long text ends in "..." after 24 characters, where the buffer has room for it and its terminator.
    if (static_cast<int>(length) > width - 6 && length > 24 && size > 27) {
        std::memcpy(text + 24, "...", 4);
        length = 27;
    }
    // The number goes in front: the text is cut first so that it still fits with its terminator.
    length = std::min(length, size - 1 - kPrefix);
    text[length] = '\0';
    // Source and target overlap, hence memmove; the extra byte carries the terminator along.
    std::memmove(text + kPrefix, text, length + 1);
    char prefix[8] {};
    // The clamp keeps the prefix at exactly five characters: 7 gives "  7. " and 1200 gives "999.
    // ".
    std::snprintf(prefix, sizeof prefix, "%3d. ", std::clamp(number, 0, 999));
    std::memcpy(text, prefix, kPrefix);
}
