/*
 * Shows a score as a scrolling desktop of page panes with rulers along two edges, and routes its
 * keys and printing. OnInitialUpdate ties view, document and frame together, and LayoutPagePanes
 * makes one pane per page and places them. Scrolling ends in ScrollDevicePosition, which shifts
 * the window's contents or, when a multi-page score enters another block of pages, has PlaceBlock
 * move the panes near the origin again. OnDraw paints only the desktop and borders around the
 * pages, since the panes draw the music. OnDestroy clears m_doc, so several methods begin by
 * testing it.
 */
#include "app/CVesView.h"

#include <algorithm>

#include "app/CPagePane.h"
#include "app/CVesApp.h"
#include "app/CVesWnd.h"
#include "draw/CArtist.h"
#include "draw/CurrentContext.h"
#include "draw/DrawContext.h"
#include "draw/DrawDCScope.h"
#include "draw/DrawSettings.h"
#include "edit/CNumeric.h"
#include "foundation/InputState.h"
#include "platform/app/CPaintDC.h"
#include "platform/app/CPrintInfo.h"
#include "platform/app/CWinApp.h"
#include "platform/gdi/CDC.h"
#include "platform/shell/SystemMetrics.h"
#include "platform/win/Input.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Window.h"
#include "score/CBar.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/CVesDoc.h"
#include "score/ContextScope.h"
#include "score/ScoreHeader.h"
#include "score/ScorePages.h"

IMPLEMENT_DYNCREATE(CVesView, CScrollView32)

namespace {

constexpr int kDesktopColour = 7;
// The extended-key bit of a key message's flags, which tells the keypad's Enter from the main one.
constexpr UINT kExtendedKey = 0x100;
constexpr UINT kVesViewKeypadEnter = 3;

// Every score view with a document, for the ruler unit that they share.
std::vector<CVesView*>& LiveViews()
{
    // The pointers are not owned: OnInitialUpdate adds a view, and OnDestroy or the destructor
    // takes it out before it can dangle.
    static std::vector<CVesView*> views;
    return views;
}

// The client context made the drawing context; with the drawing state saved around it.
class ClientDrawScope {
public:
    explicit ClientDrawScope(CWnd* wnd) : m_dc(wnd), m_scope(&m_dc) {}

private:
    // The order of these two members matters: the scope refers to m_dc, so the context must be
    // made before it and released after it.
    CClientDC m_dc;
    CDrawDCScope m_scope;
};

} // namespace

// Covers a view that goes without OnDestroy having run; after OnDestroy the erase finds nothing
// and changes nothing.
CVesView::~CVesView()
{
    std::erase(LiveViews(), this);
}

void CVesView::OnDestroy()
{
    // The document may go with its last view: it forgets the view while both are there.
    std::erase(LiveViews(), this);
    if (m_doc != nullptr) {
        // Cleared only when the document still points at this view, so that another view
        // registered since keeps its place.
        if (m_doc->GetView() == this) {
            m_doc->SetView(nullptr);
            m_doc->SetCurrentPanePointer(nullptr);
        }
        if (m_doc->GetRepaintTarget() == this)
            m_doc->SetRepaintTarget(nullptr);
        // Messages that arrive during the rest of the teardown find a null document and leave it
        // alone.
        m_doc = nullptr;
        m_score = nullptr;
    }
    CScrollView32::OnDestroy();
}

// Links the document, frame and view, sizes the frame and creates the rulers. The order counts:
// the rulers must exist before ShowRulers shows or hides them, and the document must know its view
// before the page rectangles are updated. Without a score document only the base class runs;
// without a score frame the placement and the rulers are skipped.
void CVesView::OnInitialUpdate()
{
    m_doc = CVesDoc::From(GetDocument());
    m_frame = dynamic_cast<CVesWnd*>(GetParentFrame());
    if (m_doc == nullptr) {
        CScrollView32::OnInitialUpdate();
        return;
    }
    m_score = m_doc->GetScore();
    LiveViews().push_back(this);
    m_doc->SetView(this);
    m_doc->SetFrame(m_frame);
    m_doc->SetRepaintTarget(this);
    if (m_frame != nullptr) {
        m_frame->SetDocument(m_doc);
        const RECT& saved = m_doc->GetWindowRect();
        // An empty or inverted rectangle means that no placement was saved, so the size is worked
        // out from the page instead.
        if (saved.right > saved.left && saved.bottom > saved.top) {
            m_frame->RestorePlacement(m_doc->IsWindowMaximized() ? TRUE : FALSE, saved);
        } else {
            // The page with its scroll bars, frame borders and 12 pixels.
            const SIZE page = m_doc->GetScreenPageSize();
            RECT now;
            m_frame->GetWindowRect(&now);
            // The rectangle comes in screen coordinates, but a child frame is placed in its
            // parent's client coordinates. Only its top left corner is used below.
            CWnd* parent = m_frame->GetParent();
            if (parent != nullptr)
                parent->ScreenToClient(&now);
            const int width = page.cx + GetSystemMetrics(SM_CXVSCROLL) + 2 * GetSystemMetrics(SM_CXFRAME) +
                              2 * GetSystemMetrics(SM_CXEDGE) + 12 + kRulerSize;
            const int height = page.cy + GetSystemMetrics(SM_CYHSCROLL) + 2 * GetSystemMetrics(SM_CYFRAME) +
                               2 * GetSystemMetrics(SM_CYEDGE) + 12 + kRulerSize;
            m_frame->RestorePlacement(FALSE, RECT { now.left, now.top, now.left + width, now.top + height });
        }
        const RECT corner { 0, 0, kRulerSize, kRulerSize };
        // The lengths here are provisional: CalcWindowRect fits both rulers to the view at layout.
        const RECT across { kRulerSize, 0, 10000, kRulerSize };
        const RECT down { 0, kRulerSize, kRulerSize, 10000 };
        m_frame->GetCorner().Create(m_frame, 0, corner, 2, 2);
        m_frame->GetHorizontalRuler().Create(m_frame, 0, across, 2, 2);
        m_frame->GetVerticalRuler().Create(m_frame, 0, down, 2, 2);
        m_frame->GetCorner().SetDocument(m_doc);
        m_frame->GetHorizontalRuler().SetDocument(m_doc);
        m_frame->GetVerticalRuler().SetDocument(m_doc);
        m_frame->GetHorizontalRuler().SetHorizontal(true);
        m_frame->GetVerticalRuler().SetHorizontal(false);
    }
    m_doc->UpdatePageRects(TRUE, TRUE);
    m_doc->ResetCursor();
    ShowRulers(m_score->Header()[ScoreHeader::kShowRulers] > 0);
    CScrollView32::OnInitialUpdate();
}

void CVesView::OnActivateView(BOOL activate, CView* activated, CView* deactivated)
{
    CScrollView32::OnActivateView(activate, activated, deactivated);
    // The tool windows and bars follow this score now: on a busy machine the next idle pass can come after the
    // first click or key meant for it.
    if (activate && m_doc != nullptr)
        if (CVesApp* app = GetVesApp())
            app->FollowActiveDoc();
}

BOOL CVesView::UpdatePaneLayout()
{
    return LayoutPagePanes();
}

// Gives the scroll bars the whole desktop as their range and the frame window's outer size as the
// page step; the step is zero without a frame.
void CVesView::SetDesktopScrollSizes()
{
    SIZE total {};
    m_doc->GetDesktopSize(total);
    RECT frame {};
    if (m_frame != nullptr)
        m_frame->GetWindowRect(&frame);
    SetScrollSizes(MM_TEXT, total, SIZE { frame.right - frame.left, frame.bottom - frame.top });
}

// Rebuilds the tiling from the document's page count, page size and page mode. It starts from
// scroll position (0, 0) because the panes are placed as for an unscrolled view, and ends by
// scrolling back to the cursor's bar. Returns FALSE when a pane cannot be created, leaving the
// layout half done with m_currentBlock at -1; with no document or window there is nothing to do
// and it returns TRUE.
BOOL CVesView::LayoutPagePanes()
{
    if (m_doc == nullptr || m_hWnd == nullptr)
        return TRUE;
    SetDesktopScrollSizes();
    ScrollToPosition(POINT { 0, 0 });
    m_currentBlock = -1;
    // A score without pages still gets one pane, so code that uses pane 0 finds it.
    m_tileCount = std::max<int>(m_score->GetPageCount(), 1);
    const SIZE page = m_doc->GetScreenPageSize();
    m_pageWidth = page.cx;
    m_pageHeight = page.cy;
    if (m_doc->IsSinglePage()) {
        m_pagesPerBlock = 1;
    } else if (m_doc->IsHorizontalPages()) {
        // The two pages held back leave room for the extra panes PlaceBlock puts past the block.
        // If the limit holds 30 pages with their gaps, a block has 28, and the last pane placed,
        // 29 steps from the first, ends at 30 steps, within the limit. A page too large for this
        // still gets a block of one.
        m_pagesPerBlock = std::max(kBlockLimit / (m_pageWidth + kGap) - 2, 1);
    } else {
        m_pagesPerBlock = std::max(kBlockLimit / (m_pageHeight + kGap) - 2, 1);
    }
    // Along the direction of the pages a block spans all its pages; across it, just one page and
    // its gap.
    m_blockSpanX = (m_pageWidth + kGap) * (m_doc->IsHorizontalPages() ? m_pagesPerBlock : 1);
    m_blockSpanY = (m_pageHeight + kGap) * (m_doc->IsVerticalPages() ? m_pagesPerBlock : 1);

    // Existing panes are reused: surplus ones are destroyed from the end, and missing ones are
    // added with their index as window id.
    if (static_cast<int>(m_panes.size()) > m_tileCount)
        m_panes.resize(static_cast<size_t>(m_tileCount));
    while (static_cast<int>(m_panes.size()) < m_tileCount) {
        auto pane = std::make_unique<CPagePane>();
        if (!pane->Create(this, m_doc, RECT {}, static_cast<int>(m_panes.size())))
            return FALSE;
        m_panes.push_back(std::move(pane));
    }
    POINT at { kGap, kGap };
    for (int i = 0; i < m_tileCount; ++i) {
        CPagePane* pane = m_panes[static_cast<size_t>(i)].get();
        pane->SetIndex(i);
        pane->SetPageNumber(i);
        pane->AttachDocument(m_doc);
        pane->MoveWindow(at.x, at.y, m_pageWidth, m_pageHeight, TRUE);
        // The page is drawn anew at its new size: a resize alone repaints only what it uncovers, and the parts of
        // the old picture outside the window would show when scrolled in.
        pane->Invalidate(TRUE);
        if (m_doc->IsMultiPage()) {
            pane->ShowWindow(SW_SHOW);
            if (m_doc->IsHorizontalPages())
                at.x += m_pageWidth + kGap;
            else
                at.y += m_pageHeight + kGap;
        } else {
            // In single-page mode the other panes exist but stay hidden; GoToPage changes the page
            // that pane 0 shows.
            pane->ShowWindow(i == 0 ? SW_SHOW : SW_HIDE);
        }
    }
    // The view stands at (0, 0): block 0 is placed, and the tiles beyond it are parked rather than left further
    // than the block limit from the origin.
    if (m_doc->IsMultiPage())
        PlaceBlock(0, 0, 0);
    // Must be set before the next scroll, which compares its block with this one to decide whether
    // to place the panes again.
    m_currentBlock = 0;
    UpdateDocumentArea();
    m_doc->SetCurrentPane();
    if (m_rulersShown && m_frame != nullptr) {
        m_frame->GetHorizontalRuler().Invalidate(TRUE);
        m_frame->GetVerticalRuler().Invalidate(TRUE);
    }
    // When the cursor's bar needs no scroll, nothing else would repaint the desktop around the
    // panes.
    if (!m_doc->ScrollToBar(m_doc->GetCursor().bar, FALSE))
        Invalidate(TRUE);
    return TRUE;
}

// Works out the rectangle that AutoScrollTo keeps its target in, and gives each pane its own page
// number again, which also takes pane 0 back to the first page in single-page mode.
void CVesView::UpdateDocumentArea()
{
    const SIZE step = m_doc->IsVerticalPages() ? SIZE { 0, m_pageHeight + kGap } : SIZE { m_pageWidth + kGap, 0 };
    for (int i = 0; i < m_tileCount && i < GetPaneCount(); ++i)
        GetPagePane(i)->SetPageNumber(i);
    // One page with a gap on each side, moved below to start at (0, 0). With a page 600 wide and a
    // gap of 10 it runs from -10 to 610, then 0 to 620, and ends at 619 because right and bottom
    // are the last pixels inside. Three pages side by side add 2 * 610, giving 1839.
    RECT area { -kGap, -kGap, m_pageWidth + kGap, m_pageHeight + kGap };
    if (m_doc->IsMultiPage() && m_tileCount > 1) {
        area.right += step.cx * (m_tileCount - 1);
        area.bottom += step.cy * (m_tileCount - 1);
    }
    ::OffsetRect(&area, -area.left, -area.top);
    area.right -= 1;
    area.bottom -= 1;
    m_documentArea = area;
    SetDesktopScrollSizes();
}

// In multi-page mode a page's number is its pane's index. In single-page mode only pane 0 counts,
// and only while it shows that page. Null for a page that has no pane.
CPagePane* CVesView::FindPagePane(int page) const
{
    if (m_doc == nullptr || page < 0 || m_panes.empty())
        return nullptr;
    if (m_doc->IsMultiPage())
        return page < GetPaneCount() ? GetPagePane(page) : nullptr;
    return GetPagePane(0)->GetPageNumber() == page ? GetPagePane(0) : nullptr;
}

CPagePane* CVesView::GetVisiblePagePane(int page) const
{
    if (page < 0 || page >= m_tileCount)
        return nullptr;
    CPagePane* pane = FindPagePane(page);
    return pane != nullptr && pane->IsShowing() ? pane : nullptr;
}

void CVesView::RedrawVisiblePanes()
{
    if (m_doc == nullptr || m_panes.empty())
        return;
    if (m_doc->IsSinglePage()) {
        if (CPagePane* pane = m_doc->GetCurrentPane())
            pane->RedrawAll();
        return;
    }
    const int current = m_doc->GetCurrentPane() != nullptr ? m_doc->GetCurrentPane()->GetPageNumber() : 0;
    for (int i = 0; i < GetPaneCount(); ++i) {
        CPagePane* pane = GetPagePane(i);
        // Hidden panes before the current page are passed over, but the first hidden one after it
        // ends the loop, since the panes on show lie in one run.
        if (pane->IsShowing())
            pane->RedrawAll();
        else if (pane->GetPageNumber() > current)
            break;
    }
}

void CVesView::RepaintPageRect(const RECT& rect, int page)
{
    if (CPagePane* pane = GetVisiblePagePane(page))
        pane->DrawPageRect(rect);
}

void CVesView::GoToPage(int page)
{
    if (m_doc == nullptr || m_panes.empty())
        return;
    if (m_doc->IsSinglePage()) {
        GetPagePane(0)->SetPageNumber(page);
        GetPagePane(0)->RedrawAll();
        return;
    }
    if (m_doc->IsHorizontalPages())
        ScrollToPosition(POINT { page * (m_pageWidth + kGap), 0 });
    else
        ScrollToPosition(POINT { 0, page * (m_pageHeight + kGap) });
    UpdateWindow();
}

// Places the panes of one block, with one before it and two after it, relative to the block's
// first page, and parks the rest. The remainder is the scroll distance into the block along the
// pages; otherAxis is the full scroll position across them. With 28 pages to a block, block 1
// starts at pane 28, so panes 27 to 57 are placed.
void CVesView::PlaceBlock(int block, int remainder, int otherAxis)
{
    const int first = block * m_pagesPerBlock;
    const bool across = m_doc->IsHorizontalPages();
    for (int i = 0; i < GetPaneCount(); ++i) {
        CPagePane* pane = GetPagePane(i);
        if (i < first - 1 || i > first + m_pagesPerBlock + 1) {
            pane->ShowWindow(SW_HIDE);
            pane->SetWindowPos(nullptr, kParkedAt, kParkedAt, 1, 1, SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE);
            continue;
        }
        // Negative for the pane just before the block, which therefore lies one page step ahead of
        // the origin.
        const int offset = (i - first) * (across ? m_pageWidth + kGap : m_pageHeight + kGap);
        RECT rect = across ? RECT { offset + kGap, kGap, offset + kGap + m_pageWidth, kGap + m_pageHeight }
                           : RECT { kGap, offset + kGap, kGap + m_pageWidth, offset + kGap + m_pageHeight };
        if (across)
            ::OffsetRect(&rect, -remainder, -otherAxis);
        else
            ::OffsetRect(&rect, -otherAxis, -remainder);
        pane->MoveWindow(&rect, TRUE);
        pane->ShowWindow(SW_SHOW);
    }
}

// Moves the view to a scroll position, clamped to the bars' limits. Within a block the window
// contents are shifted, panes included; on entering another block the panes are placed afresh. The
// scroll bars, m_currentBlock and the rulers are then brought up to date.
void CVesView::ScrollDevicePosition(POINT position)
{
    if (m_tileCount == 0 || m_doc == nullptr) {
        CScrollView32::ScrollDevicePosition(position);
        return;
    }
    // The old positions are read before the bars are set, because the distances below and the
    // rulers depend on them.
    const int cx = GetScrollPos(SB_HORZ);
    const int cy = GetScrollPos(SB_VERT);
    const int x = std::clamp<int>(position.x, 0, std::max(0, GetScrollLimit(SB_HORZ)));
    const int y = std::clamp<int>(position.y, 0, std::max(0, GetScrollLimit(SB_VERT)));
    int block = m_currentBlock;
    int dx = x - cx;
    int dy = y - cy;
    if (m_doc->IsMultiPage()) {
        const bool across = m_doc->IsHorizontalPages();
        const int span = across ? m_blockSpanX : m_blockSpanY;
        const int along = across ? x : y;
        // With a block span of 28000, position 28500 falls in block 1 with a remainder of 500, so
        // that block's first page is placed 500 pixels back from its unscrolled position.
        block = along / std::max(span, 1);
        const int remainder = along % std::max(span, 1);
        if (block != m_currentBlock)
            PlaceBlock(block, remainder, across ? y : x);
        // Along the pages this changes nothing while the block stays the same, as two positions in
        // one block are less than a span apart. In a new block the distances are not used.
        dx = (x - cx) % std::max<int>(m_blockSpanX, 1);
        dy = (y - cy) % std::max<int>(m_blockSpanY, 1);
    }
    if (x != cx)
        SetScrollPos(SB_HORZ, x, TRUE);
    if (y != cy)
        SetScrollPos(SB_VERT, y, TRUE);
    if (block == m_currentBlock || m_doc->IsSinglePage()) {
        if (dx != 0 || dy != 0)
            ScrollWindow(-dx, -dy);
    } else {
        // The tiles were placed anew: the gaps between them are painted again.
        Invalidate(TRUE);
    }
    m_currentBlock = block;
    // The rulers know no blocks, so they get the full distance even when the panes were placed
    // anew.
    ScrollRulers(x - cx, y - cy);
}

void CVesView::ScrollRulers(int dx, int dy)
{
    // Every scroll ends here (bars, keys, wheel, following playback, dragging past the edge), so the rulers
    // follow from here rather than from the bars' handler alone.
    if (!m_rulersShown || m_frame == nullptr || m_frame->GetHorizontalRuler().m_hWnd == nullptr)
        return;
    if (dx != 0) {
        m_frame->GetHorizontalRuler().ScrollWindow(-dx, 0);
        m_frame->GetHorizontalRuler().UpdateWindow();
    }
    if (dy != 0) {
        m_frame->GetVerticalRuler().ScrollWindow(0, -dy);
        m_frame->GetVerticalRuler().UpdateWindow();
    }
}

// Scrolls just far enough to bring a point in client coordinates into view, and returns TRUE when
// it asked for a scroll. In a window 500 wide scrolled to 200, a pointer at 530 is desktop point
// 730; the visible part ends at 700, so the view scrolls by 30 to 230.
BOOL CVesView::AutoScrollTo(POINT client)
{
    const CPoint scroll = GetScrollPosition();
    POINT point { client.x + scroll.x, client.y + scroll.y };
    // Held inside the document area, so dragging far outside the window does not aim beyond the
    // desktop.
    point.x = std::clamp<LONG>(point.x, m_documentArea.left, m_documentArea.right);
    point.y = std::clamp<LONG>(point.y, m_documentArea.top, m_documentArea.bottom);
    RECT visible;
    GetClientRect(&visible);
    ::OffsetRect(&visible, scroll.x, scroll.y);
    const int dx = point.x < visible.left    ? point.x - visible.left
                   : point.x > visible.right ? point.x - visible.right
                                             : 0;
    const int dy = point.y < visible.top      ? point.y - visible.top
                   : point.y > visible.bottom ? point.y - visible.bottom
                                              : 0;
    if (dx == 0 && dy == 0)
        return FALSE;
    // The marks are taken away before the scroll moves the rulers' pictures, which would carry
    // them along.
    SetRulerMarks(FALSE);
    ScrollToPosition(POINT { std::max<LONG>(scroll.x + dx, 0), std::max<LONG>(scroll.y + dy, 0) });
    UpdateWindow();
    return TRUE;
}

void CVesView::ScrollBy(int dx, int dy, BOOL update)
{
    const CPoint scroll = GetScrollPosition();
    POINT to { scroll.x + dx, scroll.y + dy };
    if (to.x < 1)
        to.x = 0;
    if (to.y < 1)
        to.y = 0;
    if (to.x == scroll.x && to.y == scroll.y)
        return;
    {
        // The drawing state is saved around the scroll and restored before UpdateWindow starts
        // painting.
        SaveDrawState();
        ScrollToPosition(to);
        PopDrawDC();
    }
    if (update)
        UpdateWindow();
}

// Runs its own message loop until the left button is released, scrolling the view with each mouse
// message. It returns only after the drag, with the capture given back to whichever window held it
// before.
void CVesView::TrackHandScroll()
{
    ClientDrawScope scope(this);
    // The page follows the mouse messages in the order they came, from the press's own point: on a busy machine
    // the whole drag may be waiting by the time this looks, and the pointer's position then already tells of its
    // end. The view holds the capture meanwhile, so moves over other windows (or none) count too.
    const DWORD pressedAt = ::GetMessagePos();
    POINT last { GET_X_LPARAM(pressedAt), GET_Y_LPARAM(pressedAt) };
    const auto follow = [&](POINT now) {
        if (now.x != last.x || now.y != last.y) {
            // Negated because the page follows the hand: moving the pointer 5 to the right lowers
            // the scroll position by 5. Both points are screen positions, so scrolling the view
            // does not disturb the difference.
            ScrollBy(-static_cast<int16_t>(now.x - last.x), -static_cast<int16_t>(now.y - last.y), TRUE);
            last = now;
        }
    };
    const HWND held = ::GetCapture();
    if (held != m_hWnd)
        ::SetCapture(m_hWnd);
    for (;;) {
        MSG msg {};
        bool released = false;
        while (!released && ::PeekMessage(&msg, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
            // The release is followed too, so movement since the last move message is not lost.
            if (msg.message == WM_MOUSEMOVE || msg.message == WM_LBUTTONUP)
                follow(msg.pt);
            released = msg.message == WM_LBUTTONUP;
        }
        if (released)
            break;
        // Polling the button takes in the input that arrived meanwhile; what it brought is read first.
        const bool down = IsMouseButtonDown() != FALSE;
        if (::PeekMessage(&msg, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_NOREMOVE))
            continue;
        // Ends the drag when the button is up and no mouse message is waiting, for instance when
        // another window took the release.
        if (!down)
            break;
    }
    if (held != m_hWnd) {
        if (held != nullptr)
            ::SetCapture(held);
        else
            ::ReleaseCapture();
    }
}

void CVesView::ShowRulers(BOOL show)
{
    // Set before the layout, because CalcWindowRect reads it to decide whether to leave room for
    // the rulers. It is kept even when there is no frame.
    m_rulersShown = show ? 1 : 0;
    if (m_frame == nullptr)
        return;
    m_frame->RecalcLayout();
    const int cmd = show ? SW_SHOW : SW_HIDE;
    m_frame->GetCorner().ShowWindow(cmd);
    m_frame->GetHorizontalRuler().ShowWindow(cmd);
    m_frame->GetVerticalRuler().ShowWindow(cmd);
    SetRulerMarks(FALSE);
}

void CVesView::ResetRulers()
{
    SetRulerMarks(FALSE);
    if (!m_rulersShown || m_frame == nullptr)
        return;
    for (CRuler* ruler : { &m_frame->GetHorizontalRuler(), &m_frame->GetVerticalRuler() }) {
        ruler->Invalidate(TRUE);
        ruler->UpdateWindow();
    }
}

void CVesView::ResetAllRulers()
{
    for (CVesView* view : LiveViews())
        view->ResetRulers();
}

void CVesView::SetRulerMarks(BOOL show)
{
    if (!m_rulersShown || m_frame == nullptr || m_frame->GetHorizontalRuler().m_hWnd == nullptr)
        return;
    // A position of -1 stands for no mark.
    if (!show) {
        m_frame->GetHorizontalRuler().SetMark(-1);
        m_frame->GetVerticalRuler().SetMark(-1);
        return;
    }
    POINT cursor {};
    ::GetCursorPos(&cursor);
    ScreenToClient(&cursor);
    m_frame->GetHorizontalRuler().SetMark(cursor.x + 2);
    m_frame->GetVerticalRuler().SetMark(cursor.y);
}

BOOL CVesView::OnScroll(UINT scrollCode, UINT pos, BOOL doScroll)
{
    if (m_doc != nullptr)
        m_doc->HideCursor();
    SetRulerMarks(FALSE);
    // The rulers follow in ScrollDevicePosition.
    return CScrollView32::OnScroll(scrollCode, pos, doScroll);
}

// Keeps the view clear of the ruler strips by moving its left and top edges in, while right and
// bottom stay. The rulers then get the width and height that remain, so they match the view's
// extent.
void CVesView::CalcWindowRect(LPRECT clientRect, UINT adjustType)
{
    if (m_doc != nullptr)
        m_doc->HideCursor();
    if (m_rulersShown && m_frame != nullptr && m_frame->GetHorizontalRuler().m_hWnd != nullptr) {
        clientRect->left = std::max<LONG>(clientRect->left, kRulerSize);
        clientRect->top = std::max<LONG>(clientRect->top, kRulerSize);
        const int width = clientRect->right - clientRect->left;
        const int height = clientRect->bottom - clientRect->top;
        m_frame->GetHorizontalRuler().SetBounds(kRulerSize, 0, width, kRulerSize);
        m_frame->GetVerticalRuler().SetBounds(0, kRulerSize, kRulerSize, height);
    }
    CScrollView32::CalcWindowRect(clientRect, adjustType);
}

// Paints the desktop strips above and left of the pages, then for each tile the strip to its
// right, the strip below it and a border one pixel outside the page. With a gap of 10, a page of
// 600 by 800 and no scroll, the page covers 10 to 610 and 10 to 810, and its border starts at 9.
void CVesView::OnDraw(CDC* dc)
{
    if (m_doc == nullptr)
        return;
    CDrawDCScope scope(dc);
    CArtist* artist = Current().artist;
    if (artist == nullptr)
        return;
    RECT client;
    GetClientRect(&client);
    const CPoint scroll = GetScrollPosition();
    artist->FillRectColor(RECT { client.left, -scroll.y, client.right, -scroll.y + kGap }, kDesktopColour);
    artist->FillRectColor(RECT { -scroll.x, client.top, -scroll.x + kGap, client.bottom }, kDesktopColour);
    const int tiles = m_doc->IsSinglePage() ? 1 : m_tileCount;
    int px = -scroll.x;
    int py = -scroll.y;
    RECT meet;
    for (int i = 0; i < tiles; ++i) {
        const bool last = i == tiles - 1;
        const int x = px + kGap + m_pageWidth;
        const int y = py + kGap + m_pageHeight;
        // The gaps of a tile are filled over the tile's own band only: the tiles' bands together cover what one
        // fill per tile across the whole window would, and tiles out of the window cost nothing.
        RECT column { x, client.top, x + kGap, client.bottom };
        RECT row { client.left, y, client.right, y + kGap };
        if (m_doc->IsVerticalPages()) {
            // The last tile's strip runs on to the window's edge, so desktop left over past the
            // final page is filled as well.
            column = RECT { x, py, client.right, last ? client.bottom : y + kGap };
            row.bottom = last ? std::max<LONG>(row.bottom, client.bottom) : row.bottom;
        } else if (m_doc->IsHorizontalPages()) {
            row = RECT { px, y, last ? client.right : x + kGap, client.bottom };
            column.right = last ? std::max<LONG>(column.right, client.right) : column.right;
        } else {
            column.right = std::max<LONG>(column.right, client.right);
            row.bottom = std::max<LONG>(row.bottom, client.bottom);
        }
        if (::IntersectRect(&meet, &column, &client))
            artist->FillRectColor(meet, kDesktopColour);
        if (::IntersectRect(&meet, &row, &client))
            artist->FillRectColor(meet, kDesktopColour);
        const RECT frame { px + kGap - 1, py + kGap - 1, x + 1, y + 1 };
        if (::IntersectRect(&meet, &frame, &client))
            artist->FrameRect(frame);
        if (m_doc->IsSinglePage())
            break;
        if (m_doc->IsHorizontalPages())
            px += m_pageWidth + kGap;
        else
            py += m_pageHeight + kGap;
        // Tiles past the window's far edge show nothing.
        if (px > client.right || py > client.bottom)
            break;
    }
}

void CVesView::OnChar(UINT ch, UINT repeat, UINT flags)
{
    UINT code = ch;
    // Keypad Enter arrives as the same character as the main Enter and gets its own code here, so
    // the receivers can tell them apart.
    if (code == VK_RETURN && (flags & kExtendedKey))
        code = kVesViewKeypadEnter;
    // An active numeric field takes the key before the score sees it.
    if (g_activeNumeric != nullptr) {
        g_activeNumeric->OnChar(code, flags);
        return;
    }
    (void)repeat;
    if (m_doc != nullptr)
        m_doc->HandleKey(code, flags);
    else if (CVesApp* app = GetVesApp())
        app->HandleToolKey(code);
}

void CVesView::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    switch (key) {
    case VK_PRIOR:
        // The low byte is the horizontal scroll code and the high byte the vertical one; 0xFF
        // leaves the horizontal direction alone.
        OnScroll(MAKEWORD(0xFF, SB_PAGEUP), 0);
        break;
    case VK_NEXT:
        OnScroll(MAKEWORD(0xFF, SB_PAGEDOWN), 0);
        break;
    case VK_END:
        OnScroll(MAKEWORD(0xFF, SB_BOTTOM), 0);
        break;
    case VK_HOME:
        OnScroll(MAKEWORD(0xFF, SB_TOP), 0);
        if (m_doc != nullptr)
            m_doc->SetCursorBar(0, TRUE);
        break;
    case VK_LEFT:
        // Arrow keys produce no character message, so they go through OnChar as codes 28 to 31 and
        // reach a numeric field or the score by the same path as typed keys. Delete likewise goes
        // in as 8, the code of Backspace.
        OnChar(28, repeat, flags);
        break;
    case VK_RIGHT:
        OnChar(29, repeat, flags);
        break;
    case VK_UP:
        OnChar(30, repeat, flags);
        break;
    case VK_DOWN:
        OnChar(31, repeat, flags);
        break;
    case VK_DELETE:
        OnChar(8, repeat, flags);
        break;
    default:
        break;
    }
}

void CVesView::OnPrepareDC(CDC* dc, CPrintInfo* info)
{
    // Stays set over all the sheets of a print job until OnEndPrinting clears it.
    if (dc != nullptr && dc->IsPrinting())
        GetDrawFlags().printing = true;
    CScrollView32::OnPrepareDC(dc, info);
}

BOOL CVesView::OnPreparePrinting(CPrintInfo* info)
{
    // The page a person prints (or previews) is the one Recalc Layout would give, never a layout an edit left.
    if (m_doc != nullptr)
        m_doc->RefreshLayoutForPrinting();
    // The print job is prepared from the refreshed layout, and before DoPreparePrinting, which
    // works on the info filled in here.
    m_print.SetDocument(m_doc);
    m_print.Prepare(info);
    const BOOL prepared = DoPreparePrinting(info);
    if (m_doc != nullptr && m_doc->GetPrintZoom() != 100)
        UpdateWindow();
    return prepared;
}

void CVesView::OnBeginPrinting(CDC*, CPrintInfo* info)
{
    if (m_doc == nullptr)
        return;
    m_print.SetDocument(m_doc);
    m_print.Begin(info);
    // Remembered so that OnEndPrinting shows the rulers again only if they were on before the
    // preview.
    m_rulersBeforePreview = m_rulersShown;
    if (info->m_bPreview) {
        GetDrawFlags().printPreview = true;
        ShowRulers(FALSE);
    }
}

void CVesView::OnPrint(CDC* dc, CPrintInfo* info)
{
    m_print.SetDocument(m_doc);
    m_print.PrintSheet(dc, info);
}

void CVesView::OnEndPrinting(CDC*, CPrintInfo* info)
{
    m_print.End();
    if (info != nullptr && info->m_bPreview && m_rulersBeforePreview)
        ShowRulers(TRUE);
    // Both flags are shared drawing state, so they are cleared here whether this was a print or a
    // preview; otherwise later screen drawing would still count as printing.
    GetDrawFlags().printPreview = false;
    GetDrawFlags().printing = false;
}
