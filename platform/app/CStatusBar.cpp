/*
 * Keeps a row of text panes, works out where each one lies, and paints them. SetIndicators builds
 * the pane list, and Layout then turns the stored widths into rectangles afresh whenever painting,
 * invalidating or an outside query needs them, so no rectangle is cached. State reaches the panes
 * by two routes: command update handlers act through a small CCmdUI adapter, and window text
 * messages are redirected to the message pane. The setters change the list first and repaint only
 * if the window exists, so panes may be set up before Create.
 */
#include "platform/app/CStatusBar.h"

#include <algorithm>

#include "platform/app/CFrameWnd.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/res/StringTable.h"
#include "platform/win/Input.h"

IMPLEMENT_DYNAMIC(CStatusBar, CControlBar)

namespace {
constexpr int kGap = 2;        // between panes
constexpr int kPaneBorder = 2; // sunken edge and text inset

// Updates one pane from the update handlers.
class CStatusCmdUI : public CCmdUI {
public:
    // Must be set before DoUpdate runs, because the overrides below reach the pane through it,
    // with m_nIndex as the pane's position.
    CStatusBar* bar { nullptr };
    // A disabled pane keeps its border and its stored text, but DrawItems leaves the text out,
    // which is how an indicator goes blank.
    void Enable(BOOL on) override
    {
        CCmdUI::Enable(on);
        UINT style = bar->GetPaneStyle(static_cast<int>(m_nIndex));
        UINT next = on ? (style & ~SBPS_DISABLED) : (style | SBPS_DISABLED);
        // Update handlers run again and again, so an unchanged style is not written back.
        if (next != style)
            bar->SetPaneStyle(static_cast<int>(m_nIndex), next);
    }
    // A checked pane gets the raised edge in DrawItems instead of the sunken one.
    void SetCheck(int check) override
    {
        UINT style = bar->GetPaneStyle(static_cast<int>(m_nIndex));
        UINT next = check ? (style | SBPS_POPOUT) : (style & ~SBPS_POPOUT);
        if (next != style)
            bar->SetPaneStyle(static_cast<int>(m_nIndex), next);
    }
    void SetText(const char* text) override { bar->SetPaneText(static_cast<int>(m_nIndex), text); }
};
} // namespace

BOOL CStatusBar::Create(CWnd* parent, DWORD style, UINT id)
{
    if (!parent)
        return FALSE;
    // The bar's own CBRS bits are kept in m_dwStyle, while the window is created from a separate
    // mask of WS bits. A style that names no side docks at the bottom.
    m_dwStyle = style & (CBRS_ALIGN_ANY | CBRS_BORDER_ANY | CBRS_TOOLTIPS | CBRS_FLYBY);
    if (!(m_dwStyle & CBRS_ALIGN_ANY))
        m_dwStyle |= CBRS_ALIGN_BOTTOM;
    SetBorders(0, 2, 0, 0);
    RECT rect {};
    DWORD windowStyle = (style & (WS_VISIBLE | WS_CLIPSIBLINGS)) | WS_CHILD;
    if (!CWnd::CreateEx(0, RegisterFrameworkClass(CS_DBLCLKS, LoadCursor(nullptr, IDC_ARROW)), "", windowStyle, rect,
                        parent, id))
        return FALSE;
    m_hFont = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    AttachToFrame();
    return TRUE;
}

// Measures on a display information context, so it works before the window exists. If no context
// can be had it assumes 7 pixels a character, so a text of 4 characters counts as 28.
int CStatusBar::TextWidth(const std::string& text) const
{
    CDC dc;
    if (!dc.CreateIC("DISPLAY", nullptr, nullptr, nullptr))
        return static_cast<int>(text.size()) * 7;
    HGDIOBJ old = m_hFont ? dc.SelectObject(m_hFont) : nullptr;
    CSize size = dc.GetTextExtent(text.c_str(), static_cast<int>(text.size()));
    // The earlier font goes back in before the context is destroyed, so m_hFont is not left
    // selected in it.
    if (old)
        dc.SelectObject(old);
    return size.cx;
}

// Adds the borders, the font's line height, the pane edges and 2 spare pixels. With a top border
// of 2, no bottom border and 13-pixel text this gives 2 + 0 + 13 + 4 + 2 = 21.
int CStatusBar::BarHeight() const
{
    CDC dc;
    int text = 13;
    if (dc.CreateIC("DISPLAY", nullptr, nullptr, nullptr)) {
        HGDIOBJ old = m_hFont ? dc.SelectObject(m_hFont) : nullptr;
        text = dc.GetTextExtent("Xg", 2).cy;
        if (old)
            dc.SelectObject(old);
    }
    return m_cyTopBorder + m_cyBottomBorder + text + 2 * kPaneBorder + 2;
}

// Replaces the whole pane list, so earlier texts, styles and widths are lost. Bad arguments are
// refused before anything is cleared, and a count of 0 leaves an empty bar.
BOOL CStatusBar::SetIndicators(const UINT* ids, int count)
{
    if (count < 0 || (count > 0 && !ids))
        return FALSE;
    m_panes.clear();
    bool stretched = false;
    for (int i = 0; i < count; ++i) {
        Pane p;
        p.id = ids[i];
        if (p.id != 0) {
            // A missing string does not fail the call: the pane stays, with empty text and no text
            // width.
            if (!LoadStringResource(p.id, p.text))
                p.text.clear();
            p.width = TextWidth(p.text);
        } else if (!stretched) {
            // The message pane stretches over the room the others leave.
            p.style = SBPS_NOBORDERS | SBPS_STRETCH;
            // Later panes with id 0 do not stretch; they keep the normal style and a width of 0.
            stretched = true;
        }
        m_panes.push_back(p);
    }
    m_nCount = count;
    if (m_hWnd)
        Invalidate();
    return TRUE;
}

int CStatusBar::CommandToIndex(UINT id) const
{
    for (size_t i = 0; i < m_panes.size(); ++i)
        if (m_panes[i].id == id)
            return static_cast<int>(i);
    return -1;
}

UINT CStatusBar::GetItemID(int index) const
{
    return (index >= 0 && static_cast<size_t>(index) < m_panes.size()) ? m_panes[static_cast<size_t>(index)].id : 0;
}

// Example with no side borders, a client 400 wide, one stretching pane and one pane of width 30:
// fixed is 30 + 4 + 2 * 2 = 38 and spare is 362. The panes then lie at 0 to 362 and 364 to 398,
// with the last gap ending at 400.
std::vector<RECT> CStatusBar::Layout() const
{
    RECT client {};
    if (m_hWnd)
        GetClientRect(&client);
    int height = client.bottom;
    std::vector<RECT> rects(m_panes.size());
    // Fixed panes take their width plus an edge; stretching panes share what is left.
    int fixed = m_cxLeftBorder + m_cxRightBorder, stretchers = 0;
    for (const Pane& p : m_panes) {
        if (p.style & SBPS_STRETCH)
            ++stretchers;
        else
            fixed += p.width + 2 * kPaneBorder;
        fixed += kGap;
    }
    // In a window too narrow for the fixed panes the stretching ones shrink to nothing, and the
    // fixed ones run on past the right edge.
    int spare = std::max(0, static_cast<int>(client.right) - fixed);
    int x = m_cxLeftBorder;
    for (size_t i = 0; i < m_panes.size(); ++i) {
        const Pane& p = m_panes[i];
        // The division rounds down, so a few pixels can stay unused at the right when several
        // panes stretch.
        int width = (p.style & SBPS_STRETCH) ? spare / std::max(1, stretchers) : p.width + 2 * kPaneBorder;
        rects[i] = RECT { x, m_cyTopBorder, x + width, height - m_cyBottomBorder };
        x += width + kGap;
    }
    return rects;
}

void CStatusBar::GetItemRect(int index, LPRECT rect) const
{
    if (!rect)
        return;
    *rect = RECT {};
    if (index < 0 || static_cast<size_t>(index) >= m_panes.size())
        return;
    *rect = Layout()[static_cast<size_t>(index)];
}

void CStatusBar::GetPaneInfo(int index, UINT& id, UINT& style, int& width) const
{
    id = 0;
    style = 0;
    width = 0;
    if (index < 0 || static_cast<size_t>(index) >= m_panes.size())
        return;
    const Pane& p = m_panes[static_cast<size_t>(index)];
    id = p.id;
    style = p.style;
    width = p.width;
}

void CStatusBar::SetPaneInfo(int index, UINT id, UINT style, int width)
{
    if (index < 0 || static_cast<size_t>(index) >= m_panes.size())
        return;
    Pane& p = m_panes[static_cast<size_t>(index)];
    p.id = id;
    p.style = style;
    p.width = std::max(0, width);
    if (m_hWnd)
        Invalidate();
}

UINT CStatusBar::GetPaneStyle(int index) const
{
    return (index >= 0 && static_cast<size_t>(index) < m_panes.size()) ? m_panes[static_cast<size_t>(index)].style : 0;
}

// Repaints the whole bar, since a change of the stretch bit moves other panes too.
void CStatusBar::SetPaneStyle(int index, UINT style)
{
    if (index < 0 || static_cast<size_t>(index) >= m_panes.size() || m_panes[static_cast<size_t>(index)].style == style)
        return;
    m_panes[static_cast<size_t>(index)].style = style;
    if (m_hWnd)
        Invalidate();
}

CString CStatusBar::GetPaneText(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_panes.size())
        return CString();
    return CString(m_panes[static_cast<size_t>(index)].text.c_str());
}

// Leaves the pane's width as it is, even if the new text is longer; DrawItems clips what does not
// fit. Returns FALSE just for a bad index, and an unchanged text counts as success without a
// repaint.
BOOL CStatusBar::SetPaneText(int index, LPCSTR text, BOOL update)
{
    if (index < 0 || static_cast<size_t>(index) >= m_panes.size())
        return FALSE;
    Pane& p = m_panes[static_cast<size_t>(index)];
    std::string t = text ? text : "";
    if (p.text == t)
        return TRUE;
    p.text = t;
    if (m_hWnd) {
        RECT r = Layout()[static_cast<size_t>(index)];
        // The background is erased too, because the text is drawn transparently and would
        // otherwise lie over the old one.
        InvalidateRect(&r, TRUE);
        // Paints at once, so a message shows even while the program is too busy to handle its
        // queued paint.
        if (update)
            UpdateWindow();
    }
    return TRUE;
}

// The base class decides the width; the height always comes from the font.
CSize CStatusBar::CalcFixedLayout(BOOL stretch, BOOL horizontal)
{
    CSize size = CControlBar::CalcFixedLayout(stretch, horizontal);
    size.cy = BarHeight();
    return size;
}

void CStatusBar::OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler)
{
    CStatusCmdUI ui;
    ui.bar = this;
    ui.m_pOther = this;
    ui.m_nIndexMax = static_cast<UINT>(m_panes.size());
    for (ui.m_nIndex = 0; ui.m_nIndex < ui.m_nIndexMax; ++ui.m_nIndex) {
        ui.m_nID = m_panes[ui.m_nIndex].id;
        // The message pane has no command to ask about; its text arrives through WM_SETTEXT.
        if (ui.m_nID == 0)
            continue;
        // Panes without an update handler keep their state.
        ui.DoUpdate(target, FALSE);
    }
    (void)disableIfNoHandler;
}

void CStatusBar::DrawItems(CDC* dc)
{
    std::vector<RECT> rects = Layout();
    HGDIOBJ old = m_hFont ? dc->SelectObject(m_hFont) : nullptr;
    dc->SetBkMode(TRANSPARENT);
    for (size_t i = 0; i < m_panes.size(); ++i) {
        const Pane& p = m_panes[i];
        RECT r = rects[i];
        if (!(p.style & SBPS_NOBORDERS))
            dc->DrawEdge(&r, (p.style & SBPS_POPOUT) ? BDR_RAISEDINNER : BDR_SUNKENOUTER, BF_RECT);
        if (p.style & SBPS_DISABLED)
            continue;
        dc->SetTextColor(GetSysColor(COLOR_BTNTEXT));
        // The text is clipped to this inner box, so a long prompt cannot run over the edge or into
        // the next pane.
        RECT inner { r.left + kPaneBorder, r.top + 1, r.right - kPaneBorder, r.bottom - 1 };
        dc->ExtTextOut(inner.left, inner.top + 1, ETO_CLIPPED, &inner, p.text.c_str(), static_cast<UINT>(p.text.size()),
                       nullptr);
    }
    if (old)
        dc->SelectObject(old);
}

BOOL CStatusBar::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    switch (message) {
    case WM_SETTEXT: {
        // The window text is the message pane's (the first pane with id 0).
        int index = CommandToIndex(0);
        // Without a pane of id 0 the first pane stands in for it, here and in the two queries
        // below.
        SetPaneText(index < 0 ? 0 : index, reinterpret_cast<LPCSTR>(lParam));
        if (result)
            *result = TRUE;
        return TRUE;
    }
    case WM_GETTEXT: {
        int index = CommandToIndex(0);
        std::string text = static_cast<const char*>(GetPaneText(index < 0 ? 0 : index));
        auto* buffer = reinterpret_cast<LPSTR>(lParam);
        int size = static_cast<int>(wParam);
        int n = 0;
        if (buffer && size > 0) {
            // One place is kept for the ending zero: with a buffer of 5, "Ready" is copied as
            // "Read" and the result is 4. A null or empty buffer yields 0.
            n = std::min<int>(size - 1, static_cast<int>(text.size()));
            std::copy(text.begin(), text.begin() + n, buffer);
            buffer[n] = 0;
        }
        if (result)
            *result = n;
        return TRUE;
    }
    case WM_GETTEXTLENGTH: {
        int index = CommandToIndex(0);
        if (result)
            *result = GetPaneText(index < 0 ? 0 : index).GetLength();
        return TRUE;
    }
    default:
        return CControlBar::OnWndMsg(message, wParam, lParam, result);
    }
}
