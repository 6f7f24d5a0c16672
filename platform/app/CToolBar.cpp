/*
 * Lays out, paints and runs a bar of picture buttons, turning mouse clicks into WM_COMMAND
 * messages for the bar's owner. Painting, hit testing and sizing all take their rectangles from
 * Layout, so what is drawn and what can be clicked agree. A button's state changes by three
 * routes: the command update adapter, the TB_ messages and the mouse handlers. A press runs from
 * OnLButtonDown through OnMouseMove to OnLButtonUp or OnCancelMode, with m_pressed holding the
 * button's index. Hovering is tracked apart from this by two timers, one that delays the tip and
 * one that notices the mouse has left.
 */
#include "platform/app/CToolBar.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "platform/app/CFrameWnd.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/res/StringTable.h"
#include "platform/win/Input.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Painting.h"
#include "platform/win/Window.h"

IMPLEMENT_DYNAMIC(CToolBar, CControlBar)

namespace {
constexpr int kSeparatorWidth = 8;
constexpr UINT_PTR kTipTimer = 0xE0F1;
constexpr UINT_PTR kLeaveTimer = 0xE0F2;
// The pause before a tip shows, and how often the bar looks whether the mouse has left it.
constexpr UINT kTipDelay = 500;
// Polling is used because no mouse move reaches the bar once the pointer is outside it.
constexpr UINT kLeaveCheck = 100;
constexpr char kTipClass[] = "ToolTipWindow";

// A tool tip: a borderless pop-up that shows its window text on the info colours.
LRESULT TipProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        CDC dc;
        dc.Attach(hdc);
        RECT rc;
        GetClientRect(hwnd, &rc);
        dc.FillSolidRect(&rc, GetSysColor(COLOR_INFOBK));
        dc.FrameRect(&rc, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        char text[256] {};
        GetWindowText(hwnd, text, sizeof text);
        dc.SelectObject(GetStockObject(DEFAULT_GUI_FONT));
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(GetSysColor(COLOR_INFOTEXT));
        dc.TextOut(3, 1, text, static_cast<int>(strlen(text)));
        // The DC belongs to BeginPaint and EndPaint, so the wrapper lets go of it before it goes
        // out of scope.
        dc.Detach();
        EndPaint(hwnd, &ps);
        return 0;
    }
    // Lets mouse input fall through to the bar beneath, so a tip under the pointer does not take
    // the clicks.
    case WM_NCHITTEST:
        return HTTRANSPARENT;
    default:
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

void RegisterTipClass()
{
    WNDCLASS probe;
    // Each bar that makes its first tip comes here, so a class that is already registered is left
    // alone.
    if (GetClassInfo(nullptr, kTipClass, &probe))
        return;
    WNDCLASS wc;
    wc.lpfnWndProc = TipProc;
    wc.lpszClassName = kTipClass;
    RegisterClass(&wc);
}

struct ToolBarResource {
    std::vector<UINT> buttons;
    CSize imageSize;
    HBITMAP strip { nullptr };
};
// A static inside the function is built on first use, so registration also works from code that
// runs during static initialization.
std::map<UINT, ToolBarResource>& Resources()
{
    static std::map<UINT, ToolBarResource> resources;
    return resources;
}

// Applies update handlers to one button.
class CToolCmdUI : public CCmdUI {
public:
    CToolBar* bar { nullptr };
    void Enable(BOOL on) override
    {
        CCmdUI::Enable(on);
        UINT style = bar->GetButtonStyle(static_cast<int>(m_nIndex));
        // A disabled button also loses its pressed look. OnLButtonDown refuses disabled buttons,
        // so no new press can start on it.
        UINT next = on ? (style & ~TBBS_DISABLED) : ((style | TBBS_DISABLED) & ~TBBS_PRESSED);
        if (next != style)
            bar->SetButtonStyle(static_cast<int>(m_nIndex), next);
    }
    void SetCheck(int check) override
    {
        UINT style = bar->GetButtonStyle(static_cast<int>(m_nIndex));
        // Any call, even with 0, marks the button as a check box, and OnLButtonUp toggles such a
        // button when it is clicked. Checked and indeterminate exclude each other, so both are
        // cleared before one is set.
        UINT next = (style & ~(TBBS_CHECKED | TBBS_INDETERMINATE)) | TBBS_CHECKBOX;
        if (check == 1)
            next |= TBBS_CHECKED;
        else if (check == 2)
            next |= TBBS_INDETERMINATE;
        if (next != style)
            bar->SetButtonStyle(static_cast<int>(m_nIndex), next);
    }
    // Buttons show pictures only, so a handler's text has nowhere to go.
    void SetText(const char*) override {}
};
} // namespace

// Makes a bar description available to LoadToolBar under the id; registering the same id again
// replaces it. Just the bitmap handle is stored, so the bitmap has to stay valid as long as bars
// draw from it.
bool RegisterToolBarResource(UINT id, const std::vector<UINT>& buttons, CSize imageSize, HBITMAP strip)
{
    if (buttons.empty() || imageSize.cx <= 0 || imageSize.cy <= 0)
        return false;
    Resources()[id] = ToolBarResource { buttons, imageSize, strip };
    return true;
}

BOOL CToolBar::Create(CWnd* parent, DWORD style, UINT id)
{
    return CreateEx(parent, 0, style, CRect(6, 2, 6, 2), id);
}

BOOL CToolBar::CreateEx(CWnd* parent, DWORD, DWORD style, CRect borders, UINT id)
{
    if (!parent)
        return FALSE;
    // Separates the bar's CBRS bits from the window's WS bits, which are masked below. WS_CHILD is
    // forced on whatever the caller passes.
    m_dwStyle = style & (CBRS_ALIGN_ANY | CBRS_BORDER_ANY | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC |
                         CBRS_SIZE_FIXED | CBRS_GRIPPER);
    if (!(m_dwStyle & CBRS_ALIGN_ANY))
        m_dwStyle |= CBRS_ALIGN_TOP;
    SetBorders(borders.left, borders.top, borders.right, borders.bottom);
    DWORD windowStyle = (style & (WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN)) | WS_CHILD;
    RECT rect {};
    if (!CWnd::CreateEx(0, RegisterFrameworkClass(CS_DBLCLKS, LoadCursor(nullptr, IDC_ARROW)), "", windowStyle, rect,
                        parent, id))
        return FALSE;
    AttachToFrame();
    return TRUE;
}

// The bar description must have been registered first, or this returns FALSE and leaves the bar
// unchanged.
BOOL CToolBar::LoadToolBar(UINT resourceId)
{
    auto it = Resources().find(resourceId);
    if (it == Resources().end())
        return FALSE;
    const ToolBarResource& r = it->second;
    // The 7 extra pixels leave room for the edge and for the shift of a pressed picture: a 16 by
    // 15 picture makes a 23 by 22 button.
    SetSizes(SIZE { r.imageSize.cx + 7, r.imageSize.cy + 7 }, r.imageSize);
    SetBitmap(r.strip);
    return SetButtons(r.buttons.data(), static_cast<int>(r.buttons.size()));
}

BOOL CToolBar::SetBitmap(HBITMAP strip)
{
    m_hbmImageWell = strip;
    if (m_hWnd)
        Invalidate();
    return TRUE;
}

// Replaces the whole list and resets the states to those of a new button. Only real buttons use up
// a picture from the strip: the ids 10, ID_SEPARATOR, 11 get picture 0, a gap of 8 pixels and
// picture 1.
BOOL CToolBar::SetButtons(const UINT* ids, int count)
{
    if (count < 0 || (count > 0 && !ids))
        return FALSE;
    m_buttons.clear();
    int image = 0;
    for (int i = 0; i < count; ++i) {
        Button b;
        b.id = ids[i];
        if (ids[i] == ID_SEPARATOR) {
            b.style = TBBS_SEPARATOR;
            // For a separator the image field holds its width in pixels, and the layout code reads
            // it that way.
            b.image = kSeparatorWidth;
        } else {
            b.image = image++;
        }
        m_buttons.push_back(b);
    }
    m_nCount = count;
    if (m_hWnd)
        Invalidate();
    return TRUE;
}

void CToolBar::SetSizes(SIZE button, SIZE image)
{
    m_sizeButton = button;
    m_sizeImage = image;
    if (m_hWnd)
        Invalidate();
}

// Returns the first match, so with a repeated id the later buttons cannot be reached through the
// messages that name a button by id.
int CToolBar::CommandToIndex(UINT id) const
{
    for (size_t i = 0; i < m_buttons.size(); ++i)
        if (m_buttons[i].id == id)
            return static_cast<int>(i);
    return -1;
}

UINT CToolBar::GetItemID(int index) const
{
    return (index >= 0 && static_cast<size_t>(index) < m_buttons.size()) ? m_buttons[static_cast<size_t>(index)].id : 0;
}

// Gives one rectangle per button, in list order, and the size of the whole bar with its borders.
// Hidden buttons keep an empty rectangle and take no room, so the indexes still match m_buttons.
void CToolBar::Layout(std::vector<RECT>& rects, CSize& extent) const
{
    rects.assign(m_buttons.size(), RECT {});
    // Column mode fills each column from top to bottom before starting the next, and a separator
    // takes a full cell. With 5 shown buttons and m_columnRows at 2 there are (5 + 1) / 2 = 3
    // columns and 2 rows.
    if (m_columnRows > 0) {
        int shown = 0;
        for (size_t i = 0; i < m_buttons.size(); ++i) {
            if (m_buttons[i].state & TBSTATE_HIDDEN)
                continue;
            const int x = m_cxLeftBorder + (shown / m_columnRows) * m_sizeButton.cx;
            const int y = m_cyTopBorder + (shown % m_columnRows) * m_sizeButton.cy;
            rects[i] = RECT { x, y, x + m_sizeButton.cx, y + m_sizeButton.cy };
            ++shown;
        }
        // At least one cell is counted, so a bar with nothing to show still has a size.
        const int columns = std::max(1, (shown + m_columnRows - 1) / m_columnRows);
        const int rows = std::max(1, std::min(shown, m_columnRows));
        extent = CSize(m_cxLeftBorder + columns * m_sizeButton.cx + m_cxRightBorder,
                       m_cyTopBorder + rows * m_sizeButton.cy + m_cyBottomBorder);
        return;
    }
    int x = m_cxLeftBorder, y = m_cyTopBorder, rowWidth = 0;
    int rows = 1;
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        const Button& b = m_buttons[i];
        if (b.state & TBSTATE_HIDDEN)
            continue;
        int width = (b.style & TBBS_SEPARATOR) ? b.image : m_sizeButton.cx;
        rects[i] = RECT { x, y, x + width, y + m_sizeButton.cy };
        x += width;
        rowWidth = std::max(rowWidth, x);
        // The wrap bit breaks the row after its button. On the last button it is ignored, which
        // avoids an empty row at the end, and on a hidden button it was already skipped above.
        if ((b.state & TBSTATE_WRAP) && i + 1 < m_buttons.size()) {
            x = m_cxLeftBorder;
            y += m_sizeButton.cy;
            ++rows;
        }
    }
    extent = CSize(std::max(rowWidth, m_cxLeftBorder) + m_cxRightBorder,
                   m_cyTopBorder + rows * m_sizeButton.cy + m_cyBottomBorder);
}

void CToolBar::GetItemRect(int index, LPRECT rect) const
{
    if (!rect)
        return;
    *rect = RECT {};
    if (index < 0 || static_cast<size_t>(index) >= m_buttons.size())
        return;
    std::vector<RECT> rects;
    CSize extent;
    Layout(rects, extent);
    *rect = rects[static_cast<size_t>(index)];
}

// Packs style and state into one value, the style in the low word and the state in the high word.
// The enabled bit is turned round, since the style word says disabled where the state says
// enabled: a state of enabled and checked gives TBBS_CHECKED alone, and a state of 0 gives
// TBBS_DISABLED.
UINT CToolBar::GetButtonStyle(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_buttons.size())
        return 0;
    const Button& b = m_buttons[static_cast<size_t>(index)];
    UINT state = b.state & ~TBSTATE_ENABLED;
    return b.style | (state << 16) | ((b.state & TBSTATE_ENABLED) ? 0 : TBBS_DISABLED);
}

// The reverse of GetButtonStyle. The value replaces the style and state completely, so a caller
// who wants to change one bit must read the old value first, as CToolCmdUI does.
void CToolBar::SetButtonStyle(int index, UINT style)
{
    if (index < 0 || static_cast<size_t>(index) >= m_buttons.size())
        return;
    Button& b = m_buttons[static_cast<size_t>(index)];
    Button before = b;
    b.style = style & 0xFFFF;
    b.state = ((style >> 16) & ~(TBBS_DISABLED >> 16)) | ((style & TBBS_DISABLED) ? 0 : TBSTATE_ENABLED);
    if (before.state != b.state || before.style != b.style)
        InvalidateButton(index);
}

void CToolBar::GetButtonInfo(int index, UINT& id, UINT& style, int& image) const
{
    id = GetItemID(index);
    style = GetButtonStyle(index);
    image =
        (index >= 0 && static_cast<size_t>(index) < m_buttons.size()) ? m_buttons[static_cast<size_t>(index)].image : 0;
}

// The image of a separator is its width, so a change here can move the buttons after it; that is
// why the whole bar is repainted and the frame laid out again.
void CToolBar::SetButtonInfo(int index, UINT id, UINT style, int image)
{
    if (index < 0 || static_cast<size_t>(index) >= m_buttons.size())
        return;
    Button& b = m_buttons[static_cast<size_t>(index)];
    b.id = id;
    b.image = image;
    SetButtonStyle(index, style);
    if (m_hWnd) {
        Invalidate();
        if (CFrameWnd* frame = GetParentFrame())
            frame->RecalcLayout();
    }
}

// A number above 0 switches to column mode with that many buttons per column. Zero or less goes
// back to rows that follow the wrap bits.
void CToolBar::SetColumnLayout(int rows)
{
    m_columnRows = std::max(0, rows);
    if (m_hWnd) {
        Invalidate();
        if (CFrameWnd* frame = GetParentFrame())
            frame->RecalcLayout();
    }
}

// In row mode this rewrites the wrap bits from scratch. Four buttons of 23 and a separator of 8
// after the second make 100; for 3 rows the share is 34, so the breaks fall after the second
// button (46 >= 34) and the third (77 >= 68). Fewer rows than asked for can result when there are
// not enough buttons.
void CToolBar::SetRows(int rows)
{
    rows = std::max(1, rows);
    if (m_columnRows > 0) {
        SetColumnLayout(rows);
        return;
    }
    int total = 0;
    for (Button& b : m_buttons) {
        b.state &= ~TBSTATE_WRAP;
        if (!(b.state & TBSTATE_HIDDEN))
            total += (b.style & TBBS_SEPARATOR) ? b.image : m_sizeButton.cx;
    }
    // Rows of about equal width, broken after the button that reaches each share.
    int share = (total + rows - 1) / rows, run = 0, made = 1;
    for (size_t i = 0; i < m_buttons.size() && made < rows; ++i) {
        Button& b = m_buttons[i];
        if (b.state & TBSTATE_HIDDEN)
            continue;
        run += (b.style & TBBS_SEPARATOR) ? b.image : m_sizeButton.cx;
        if (run >= share * made && i + 1 < m_buttons.size()) {
            b.state |= TBSTATE_WRAP;
            ++made;
        }
    }
    if (m_hWnd)
        Invalidate();
}

// Counts breaks by the same rules as Layout: a wrap bit on a hidden or last button does not count.
int CToolBar::GetRows() const
{
    if (m_columnRows > 0)
        return m_columnRows;
    int rows = 1;
    for (size_t i = 0; i + 1 < m_buttons.size(); ++i)
        if ((m_buttons[i].state & TBSTATE_WRAP) && !(m_buttons[i].state & TBSTATE_HIDDEN))
            ++rows;
    return rows;
}

// Both arguments are ignored, so the size depends on the buttons, their wrap bits and the borders
// alone.
CSize CToolBar::CalcFixedLayout(BOOL, BOOL)
{
    std::vector<RECT> rects;
    CSize extent;
    Layout(rects, extent);
    return extent;
}

CSize CToolBar::CalcDynamicLayout(int, DWORD mode)
{
    return CalcFixedLayout((mode & LM_STRETCH) != 0, TRUE);
}

// Separators are found too, so callers that want a real button have to check the style. The right
// and bottom edges are outside, which keeps neighbouring buttons from both claiming a point.
int CToolBar::HitTest(POINT point) const
{
    std::vector<RECT> rects;
    CSize extent;
    Layout(rects, extent);
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        const RECT& r = rects[i];
        if (!(m_buttons[i].state & TBSTATE_HIDDEN) && point.x >= r.left && point.x < r.right && point.y >= r.top &&
            point.y < r.bottom)
            return static_cast<int>(i);
    }
    return -1;
}

void CToolBar::InvalidateButton(int index)
{
    if (!m_hWnd)
        return;
    RECT r;
    GetItemRect(index, &r);
    InvalidateRect(&r, TRUE);
}

void CToolBar::OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler)
{
    CToolCmdUI ui;
    ui.bar = this;
    ui.m_pOther = this;
    ui.m_nIndexMax = static_cast<UINT>(m_buttons.size());
    for (ui.m_nIndex = 0; ui.m_nIndex < ui.m_nIndexMax; ++ui.m_nIndex) {
        const Button& b = m_buttons[ui.m_nIndex];
        // Separators have no command, so no handler is asked about them.
        if (b.style & TBBS_SEPARATOR)
            continue;
        ui.m_nID = b.id;
        ui.DoUpdate(target, disableIfNoHandler);
    }
}

void CToolBar::DrawItems(CDC* dc)
{
    std::vector<RECT> rects;
    CSize extent;
    Layout(rects, extent);
    CDC images;
    // Without a strip or a memory DC the buttons are still drawn, just with no pictures.
    bool haveImages = m_hbmImageWell && images.CreateCompatibleDC(dc);
    HGDIOBJ old = haveImages ? images.SelectObject(m_hbmImageWell) : nullptr;
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        const Button& b = m_buttons[i];
        if ((b.style & TBBS_SEPARATOR) || (b.state & TBSTATE_HIDDEN))
            continue;
        RECT r = rects[i];
        bool down = (b.state & (TBSTATE_PRESSED | TBSTATE_CHECKED)) != 0;
        if (b.state & TBSTATE_CHECKED)
            dc->FillSolidRect(&r, GetSysColor(COLOR_3DLIGHT));
        dc->DrawEdge(&r, down ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
        if (haveImages) {
            // Centres the picture in the button and moves it one pixel right and down while the
            // button is held or checked. A 16-pixel picture in a 23-pixel button starts 3 pixels
            // in, or 4 when down.
            int x = r.left + (m_sizeButton.cx - m_sizeImage.cx) / 2 + (down ? 1 : 0);
            int y = r.top + (m_sizeButton.cy - m_sizeImage.cy) / 2 + (down ? 1 : 0);
            dc->BitBlt(x, y, m_sizeImage.cx, m_sizeImage.cy, &images, b.image * m_sizeImage.cx, 0, SRCCOPY);
            if (!(b.state & TBSTATE_ENABLED)) {
                // A disabled button's picture is greyed with a light veil.
                RECT img { x, y, x + m_sizeImage.cx, y + m_sizeImage.cy };
                // Paints every second pixel in the face colour, with the start shifted on odd
                // lines to make a checkerboard.
                for (int py = img.top; py < img.bottom; ++py)
                    for (int px = img.left + (py & 1); px < img.right; px += 2)
                        dc->SetPixel(px, py, GetSysColor(COLOR_BTNFACE));
            }
        }
    }
    if (haveImages)
        images.SelectObject(old);
}

// Answers the toolbar control messages from m_buttons, so code written for the system control can
// drive this bar. Most messages name a button by command id; TB_DELETEBUTTON and TB_GETITEMRECT
// take a position instead.
BOOL CToolBar::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    auto indexOf = [&](WPARAM id) { return CommandToIndex(static_cast<UINT>(id)); };
    // Returns FALSE for an unknown button and TRUE otherwise, even if the bit already had that
    // value. The repaint happens only on a real change, and hiding or showing also resizes the
    // bar, so the frame is laid out again.
    auto setState = [&](int index, UINT bit, bool on) {
        if (index < 0)
            return FALSE;
        Button& b = m_buttons[static_cast<size_t>(index)];
        UINT before = b.state;
        b.state = on ? (b.state | bit) : (b.state & ~bit);
        if (before != b.state) {
            InvalidateButton(index);
            if (bit == TBSTATE_HIDDEN)
                if (CFrameWnd* frame = GetParentFrame())
                    frame->RecalcLayout();
        }
        return TRUE;
    };
    LRESULT r = 0;
    switch (message) {
    case TB_ENABLEBUTTON:
        r = setState(indexOf(wParam), TBSTATE_ENABLED, LOWORD(static_cast<DWORD>(lParam)) != 0);
        break;
    case TB_CHECKBUTTON:
        r = setState(indexOf(wParam), TBSTATE_CHECKED, LOWORD(static_cast<DWORD>(lParam)) != 0);
        break;
    case TB_PRESSBUTTON:
        r = setState(indexOf(wParam), TBSTATE_PRESSED, LOWORD(static_cast<DWORD>(lParam)) != 0);
        break;
    case TB_HIDEBUTTON:
        r = setState(indexOf(wParam), TBSTATE_HIDDEN, LOWORD(static_cast<DWORD>(lParam)) != 0);
        break;
    case TB_INDETERMINATE:
        r = setState(indexOf(wParam), TBSTATE_INDETERMINATE, LOWORD(static_cast<DWORD>(lParam)) != 0);
        break;
    case TB_ISBUTTONENABLED:
    case TB_ISBUTTONCHECKED:
    case TB_ISBUTTONPRESSED:
    case TB_ISBUTTONHIDDEN: {
        int i = indexOf(wParam);
        UINT bit = message == TB_ISBUTTONENABLED   ? TBSTATE_ENABLED
                   : message == TB_ISBUTTONCHECKED ? TBSTATE_CHECKED
                   : message == TB_ISBUTTONPRESSED ? TBSTATE_PRESSED
                                                   : TBSTATE_HIDDEN;
        // An unknown id gives the same 0 as a clear bit; TB_GETSTATE tells the two apart.
        r = i < 0 ? 0 : ((m_buttons[static_cast<size_t>(i)].state & bit) ? 1 : 0);
        break;
    }
    case TB_GETSTATE: {
        int i = indexOf(wParam);
        // The answer is -1 because 0 is a possible state, that of a disabled button with no other
        // bits.
        r = i < 0 ? -1 : static_cast<LRESULT>(m_buttons[static_cast<size_t>(i)].state);
        break;
    }
    case TB_SETSTATE: {
        int i = indexOf(wParam);
        if (i >= 0) {
            m_buttons[static_cast<size_t>(i)].state = LOWORD(static_cast<DWORD>(lParam));
            InvalidateButton(i);
            r = 1;
        }
        break;
    }
    case TB_DELETEBUTTON:
        if (wParam < m_buttons.size()) {
            // The buttons behind the deleted one move down by one, so positions held by a caller
            // are no longer right.
            m_buttons.erase(m_buttons.begin() + static_cast<std::ptrdiff_t>(wParam));
            m_nCount = static_cast<int>(m_buttons.size());
            Invalidate();
            if (CFrameWnd* frame = GetParentFrame())
                frame->RecalcLayout();
            r = 1;
        }
        break;
    case TB_BUTTONCOUNT:
        r = static_cast<LRESULT>(m_buttons.size());
        break;
    case TB_COMMANDTOINDEX:
        r = indexOf(wParam);
        break;
    case TB_GETITEMRECT:
        GetItemRect(static_cast<int>(wParam), reinterpret_cast<LPRECT>(lParam));
        r = (wParam < m_buttons.size() && lParam) ? 1 : 0;
        break;
    case TB_SETBUTTONSIZE:
        m_sizeButton = CSize(LOWORD(static_cast<DWORD>(lParam)), HIWORD(static_cast<DWORD>(lParam)));
        r = 1;
        break;
    case TB_SETBITMAPSIZE:
        m_sizeImage = CSize(LOWORD(static_cast<DWORD>(lParam)), HIWORD(static_cast<DWORD>(lParam)));
        r = 1;
        break;
    case TB_SETROWS:
        SetRows(LOWORD(static_cast<DWORD>(wParam)));
        // The caller may pass a rectangle to learn the size the bar wants with the new rows; it
        // starts at 0, 0 and includes the borders.
        if (lParam) {
            CSize e = CalcFixedLayout(FALSE, TRUE);
            *reinterpret_cast<LPRECT>(lParam) = RECT { 0, 0, e.cx, e.cy };
        }
        break;
    case TB_GETROWS:
        r = GetRows();
        break;
    case TB_CHANGEBITMAP: {
        int i = indexOf(wParam);
        if (i >= 0) {
            m_buttons[static_cast<size_t>(i)].image = LOWORD(static_cast<DWORD>(lParam));
            InvalidateButton(i);
            r = 1;
        }
        break;
    }
    case TB_GETBITMAP: {
        int i = indexOf(wParam);
        r = i < 0 ? 0 : m_buttons[static_cast<size_t>(i)].image;
        break;
    }
    default:
        // Leaves through the base class, so the result set there is not overwritten by r.
        return CControlBar::OnWndMsg(message, wParam, lParam, result);
    }
    if (result)
        *result = r;
    return TRUE;
}

// Starts a press but sends no command; that waits for the release. Separators and disabled buttons
// hide the tip and do nothing more.
void CToolBar::OnLButtonDown(UINT, CPoint point)
{
    int i = HitTest(point);
    if (i < 0)
        return;
    HideTip();
    Button& b = m_buttons[static_cast<size_t>(i)];
    if ((b.style & TBBS_SEPARATOR) || !(b.state & TBSTATE_ENABLED))
        return;
    m_pressed = i;
    b.state |= TBSTATE_PRESSED;
    InvalidateButton(i);
    // With the capture held, the release reaches this bar even when the mouse is let go outside
    // it.
    SetCapture();
}

// The window class has CS_DBLCLKS, so the second press of two quick clicks arrives here and would
// otherwise be lost.
void CToolBar::OnLButtonDblClk(UINT flags, CPoint point)
{
    // The bar's own press, not a derived bar's press handler: that one would take the double click for a
    // single one.
    CToolBar::OnLButtonDown(flags, point);
}

void CToolBar::OnMouseMove(UINT, CPoint point)
{
    int over = HitTest(point);
    if (m_pressed >= 0) {
        // The pressed look follows the mouse while it is held.
        Button& b = m_buttons[static_cast<size_t>(m_pressed)];
        bool inside = over == m_pressed;
        // Acts only when the pointer crosses the button's edge, which avoids a repaint on each
        // move.
        if (inside != ((b.state & TBSTATE_PRESSED) != 0)) {
            b.state ^= TBSTATE_PRESSED;
            InvalidateButton(m_pressed);
        }
        // While a button is held, neither the tip nor the frame's message changes.
        return;
    }
    // A separator counts as empty space for the tip and the message.
    if (over >= 0 && (m_buttons[static_cast<size_t>(over)].style & TBBS_SEPARATOR))
        over = -1;
    // The frame is told only when the button changes. An id of 0 is sent when the pointer is over
    // no button.
    if ((m_dwStyle & CBRS_FLYBY) && over != m_flyBy) {
        m_flyBy = over;
        UINT id = over >= 0 ? m_buttons[static_cast<size_t>(over)].id : 0;
        if (CFrameWnd* frame = GetTopLevelFrame())
            frame->SendMessage(WM_SETMESSAGESTRING, id, 0);
    }
    if (m_dwStyle & CBRS_TOOLTIPS)
        TrackTip(over);
    // One leave timer serves both the message and the tip, and m_watching keeps it from being
    // restarted with each move.
    if (!m_watching && (m_flyBy >= 0 || m_tipButton >= 0)) {
        m_watching = true;
        SetTimer(kLeaveTimer, kLeaveCheck, nullptr);
    }
}

// Keeps m_tipButton on the button under the pointer. Moves within one button return at once, so
// they do not restart the delay, and a tip hidden by a click stays away until the pointer goes
// elsewhere.
void CToolBar::TrackTip(int over)
{
    if (over == m_tipButton)
        return;
    const bool shown = m_hWndTip && ::IsWindowVisible(m_hWndTip);
    m_tipButton = over;
    KillTimer(kTipTimer);
    if (over < 0)
        HideTip();
    else if (shown)
        ShowTip(over); // moving along the bar, the next tip follows at once
    else
        SetTimer(kTipTimer, kTipDelay, nullptr);
}

// Looks for the text in two places: first a TTN_NEEDTEXT notification, which lets a handler supply
// it, then the string resource with the command's id. If both give nothing, any tip on show is
// hidden.
void CToolBar::ShowTip(int index)
{
    if (index < 0 || index >= static_cast<int>(m_buttons.size()))
        return;
    const UINT id = m_buttons[static_cast<size_t>(index)].id;
    TOOLTIPTEXT tt;
    tt.hdr.hwndFrom = m_hWndTip;
    tt.hdr.idFrom = id;
    tt.hdr.code = TTN_NEEDTEXT;
    LRESULT r = 0;
    std::string text;
    if (OnNotify(id, reinterpret_cast<LPARAM>(&tt), &r)) {
        // The handler may have filled the buffer to the end, so it is closed before it is read as
        // a string.
        tt.szText[sizeof tt.szText - 1] = '\0';
        text = tt.lpszText ? tt.lpszText : tt.szText;
    } else if (LoadStringResource(id, text)) {
        // A command string holds the prompt, a line break and the tip: "Save the file\nSave" gives
        // "Save". Without a break the whole string is shown.
        const size_t nl = text.find('\n');
        if (nl != std::string::npos)
            text = text.substr(nl + 1);
    }
    if (text.empty()) {
        HideTip();
        return;
    }
    // The tip window is made on first need and then kept, so later tips only change its text, size
    // and place.
    if (!m_hWndTip) {
        RegisterTipClass();
        m_hWndTip = CreateWindowEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kTipClass, "", WS_POPUP, 0, 0, 0, 0, m_hWnd,
                                   nullptr, nullptr, nullptr);
        if (!m_hWndTip)
            return;
    }
    ::SetWindowText(m_hWndTip, text.c_str());
    CDC measure;
    measure.Attach(::GetDC(m_hWndTip));
    // The same font as in TipProc, so the measured width fits the drawn text. The 6 and 2 pixels
    // added below leave a margin around the text, which starts at 3, 1.
    measure.SelectObject(GetStockObject(DEFAULT_GUI_FONT));
    const CSize extent = measure.GetTextExtent(text.c_str(), static_cast<int>(text.size()));
    ::ReleaseDC(m_hWndTip, measure.Detach());
    // Below the mouse pointer, clear of the cursor picture.
    POINT at;
    GetCursorPos(&at);
    ::SetWindowPos(m_hWndTip, HWND_TOPMOST, at.x, at.y + 20, extent.cx + 6, extent.cy + 2, SWP_NOACTIVATE);
    ::ShowWindow(m_hWndTip, SW_SHOWNOACTIVATE);
    ::InvalidateRect(m_hWndTip, nullptr, TRUE);
}

// Also stops a tip that is still waiting for its delay. The window is hidden and not destroyed,
// and m_tipButton stays as it was.
void CToolBar::HideTip()
{
    KillTimer(kTipTimer);
    if (m_hWndTip && ::IsWindowVisible(m_hWndTip))
        ::ShowWindow(m_hWndTip, SW_HIDE);
}

HWND CToolBar::GetToolTipWindow() const
{
    return m_hWndTip && ::IsWindowVisible(m_hWndTip) ? m_hWndTip : nullptr;
}

// Runs from the leave timer. While the bar is the window under the pointer it returns and the
// timer goes on; otherwise it stops the timer and undoes the hover state.
void CToolBar::CheckLeave()
{
    POINT at;
    GetCursorPos(&at);
    if (::WindowFromPoint(at) == m_hWnd)
        return;
    m_watching = false;
    KillTimer(kLeaveTimer);
    m_tipButton = -1;
    HideTip();
    if (m_flyBy >= 0) {
        // Cleared before the message is sent, and the id of 0 tells the frame that no button is
        // under the pointer.
        m_flyBy = -1;
        if (CFrameWnd* frame = GetTopLevelFrame())
            frame->SendMessage(WM_SETMESSAGESTRING, 0, 0);
    }
}

void CToolBar::OnTimer(UINT_PTR id)
{
    if (id == kTipTimer) {
        // Windows timers repeat, so this one is stopped to make the delay run once.
        KillTimer(kTipTimer);
        // A press that began during the delay keeps the tip away.
        if (m_tipButton >= 0 && m_pressed < 0)
            ShowTip(m_tipButton);
    } else if (id == kLeaveTimer) {
        CheckLeave();
    } else {
        CControlBar::OnTimer(id);
    }
}

void CToolBar::OnDestroy()
{
    // The tip may be gone already, so its handle is tested before use and then cleared.
    if (m_hWndTip && ::IsWindow(m_hWndTip))
        ::DestroyWindow(m_hWndTip);
    m_hWndTip = nullptr;
    CControlBar::OnDestroy();
}

void CToolBar::OnLButtonUp(UINT, CPoint point)
{
    if (m_pressed < 0)
        return;
    int index = m_pressed;
    // Cleared before the capture is released, so a cancel handler that runs because of the release
    // finds no press to undo.
    m_pressed = -1;
    ReleaseCapture();
    Button& b = m_buttons[static_cast<size_t>(index)];
    // Letting go outside the button gives the press up: the button returns to its old look and no
    // command is sent.
    bool inside = HitTest(point) == index;
    b.state &= ~TBSTATE_PRESSED;
    // Toggled before the command goes out, so a handler that reads the button sees the new check
    // state.
    if (inside && (b.style & TBBS_CHECKBOX))
        b.state ^= TBSTATE_CHECKED;
    InvalidateButton(index);
    if (inside) {
        // The command goes to the bar's owner, as a control's notification (it comes back as a command).
        CWnd* owner = GetOwner();
        if (owner)
            owner->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<int>(b.id), 0), reinterpret_cast<LPARAM>(m_hWnd));
    }
}

// Ends a held press without a command, for instance when a dialog takes over the input.
void CToolBar::OnCancelMode()
{
    if (m_pressed >= 0) {
        m_buttons[static_cast<size_t>(m_pressed)].state &= ~TBSTATE_PRESSED;
        InvalidateButton(m_pressed);
        m_pressed = -1;
        // Another window may hold the capture by now, and that one must not be released.
        if (GetCapture() == this)
            ReleaseCapture();
    }
    CControlBar::OnCancelMode();
}
