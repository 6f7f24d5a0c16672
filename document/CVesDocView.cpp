// The document's side of its score window: title and modified mark, the page arrangement and tiles, scrolling to
// measures and pages, zoom, the cursor moves the status bar and the view ask for, idle work and the document's
// command table.

#include <algorithm>

#include "app/CPagePane.h"
#include "app/CStatBar.h"
#include "app/CVesView.h"
#include "edit/CViewPctDlg.h"
#include "foundation/CommandIds.h"
#include "midi/CMidi.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/CTitleBlock.h"
#include "score/CVesDoc.h"
#include "score/ScorePages.h"

// The runtime class and CreateObject are defined with the model (score/CVesDoc.cpp), where the floors below can
// name them; this, the class's first virtual function, keeps its virtual table here beside the code it points at.
const CRuntimeClass* CVesDoc::GetRuntimeClass() const
{
    return RUNTIME_CLASS(CVesDoc);
}

namespace {

// The space between page tiles and around the outermost ones. GetDesktopSize and ScrollToBar must
// both count with it, or measures would be sought beside their tiles.
constexpr int kGap = 6;
// SetZoom clamps to these limits, which also catches the fit computed for a tiny window, where the
// result can fall below zero.
constexpr int16_t kMinZoom = 10;
constexpr int16_t kMaxZoom = 800;

// The zoom steps of Zoom In and Zoom Out.
constexpr int16_t kZoomSteps[] = { 50, 75, 100, 150, 200 };

// The document's commands: a range of ids and its worker.
struct DocCommand {
    UINT first;
    UINT last;
    void (CVesDoc::*handler)(UINT id);
};
// Both ends of a range are included, and DoOwnCommand takes the first entry that fits, so the
// ranges must not overlap.
constexpr DocCommand kDocCommands[] = {
    { Cmd::kZoom250, Cmd::kZoom75, &CVesDoc::DoViewCommand },
    { Cmd::kRecord, Cmd::kPlayFromBeginning, &CVesDoc::DoTransportCommand },
};

constexpr int16_t kTitleBlockKind = 0;

void RefreshStatusBar()
{
    if (CStatBar* bar = CStatBar::Get())
        bar->UpdatePanes();
}

} // namespace

BOOL CVesDoc::OnNewDocument()
{
    if (!CDocument::OnNewDocument())
        return FALSE;
    // A new score prints no placeholder title; the block keeps its font and place for the Title Page sheet.
    for (int b = 0; b < TitleBlockRecord::kBlockCount; ++b) {
        if (GetTitleBlock(b).GetKind() == kTitleBlockKind)
            GetTitleBlock(b).SetText(0, "");
    }
    if (!m_score->BuildNewScore())
        return FALSE;
    // A new document also succeeds without a MIDI object; input capture is then simply not
    // switched on.
    if (CMidi* midi = GetMidi()) {
        midi->SetInputCapture(TRUE);
    }
    return TRUE;
}

// The title is kept without its mark in m_baseTitle, and the asterisk goes only on the copy that
// is passed on. Null means showing the kept title again, as SetModifiedFlag does; adding the mark
// to the kept title instead would pile up asterisks.
void CVesDoc::SetTitle(LPCSTR title)
{
    if (title != nullptr)
        m_baseTitle = title;
    CString shown = m_baseTitle;
    if (m_bModified)
        shown += "*";
    CDocument::SetTitle(shown);
}

void CVesDoc::SetModifiedFlag(BOOL modified)
{
    // The base class comes first because SetTitle reads m_bModified to decide on the asterisk.
    CDocument::SetModifiedFlag(modified);
    SetTitle(nullptr);
}

void CVesDoc::SetModified(bool on)
{
    if ((m_bModified != FALSE) != on)
        SetModifiedFlag(on ? TRUE : FALSE);
}

void CVesDoc::RememberSavedContent()
{
    // A failed capture is remembered as unknown content, which MarkModifiedByContent then treats
    // as modified.
    m_savedContentKnown = ContentBytes(&m_savedContent);
}

void CVesDoc::MarkModifiedByContent()
{
    std::vector<BYTE> now;
    // Comparing bytes lets the mark go off again when edits have led back to the saved content. If
    // either side cannot be captured, the document counts as modified.
    SetModified(!m_savedContentKnown || !ContentBytes(&now) || now != m_savedContent);
}

SIZE CVesDoc::GetScreenPageSize() const
{
    RECT page;
    RECT area;
    GetPageGeometry(page, area);
    return SIZE { page.right - page.left, page.bottom - page.top };
}

void CVesDoc::GetDesktopSize(SIZE& size) const
{
    const SIZE page = GetScreenPageSize();
    // A score without pages is measured as if it had one. Three pages of 600 by 800 side by side
    // give a width of 606 * 3 + 6 = 1824 and a height of 806 + 6 = 812.
    const int count = std::max<int>(m_score->GetPageCount(), 1);
    const int across = IsHorizontalPages() ? count : 1;
    const int down = IsVerticalPages() ? count : 1;
    size = SIZE { (page.cx + kGap) * across + kGap, (page.cy + kGap) * down + kGap };
}

CPagePane* CVesDoc::GetPagePane(int page) const
{
    return m_view != nullptr ? m_view->GetVisiblePagePane(page) : nullptr;
}

CWnd* CVesDoc::GetPagePaneWindow(int page) const
{
    return GetPagePane(page);
}

CWnd* CVesDoc::GetCurrentPaneWindow() const
{
    return m_currentPane;
}

void CVesDoc::SetViewRulerMarks(BOOL show)
{
    if (m_view != nullptr)
        m_view->SetRulerMarks(show);
}

BOOL CVesDoc::AutoScrollViewTo(POINT screen)
{
    if (m_view == nullptr)
        return FALSE;
    // The point came by value, so converting it here leaves the caller's screen coordinates alone.
    m_view->ScreenToClient(&screen);
    return m_view->AutoScrollTo(screen);
}

void CVesDoc::SetCurrentPane()
{
    // Cleared first, so that no old pane stays current when the view has none.
    m_currentPane = nullptr;
    if (m_view == nullptr || m_view->GetPaneCount() == 0)
        return;
    // Only the multi-page arrangements pick a pane by page number, clamped to the panes that
    // exist; otherwise pane 0 serves and is told which page to show.
    const int page = std::clamp<int>(m_cursor.page, 0, std::max(m_view->GetPaneCount() - 1, 0));
    CPagePane* pane = IsSinglePage() ? m_view->GetPagePane(0) : m_view->GetPagePane(IsMultiPage() ? page : 0);
    pane->SetPageNumber(m_cursor.page);
    m_currentPane = pane;
}

void CVesDoc::GoToPage(int page)
{
    if (page < 0 || page >= m_score->GetPageCount())
        return;
    // The cursor must be hidden while m_currentPane is still the pane that shows it, before
    // SetCurrentPane picks another.
    HideCursor();
    m_cursor.page = static_cast<int16_t>(page);
    SetCurrentPane();
    RefreshStatusBar();
    if (m_view != nullptr)
        m_view->GoToPage(page);
}

// Moves the cursor to the measure even without a view. The result is TRUE only if the shown page
// was turned or the view really scrolled.
BOOL CVesDoc::ScrollToBar(int bar, BOOL invalidate)
{
    HideCursor();
    SetCursorBar(bar, FALSE);
    if (m_view == nullptr || m_view->GetPaneCount() == 0)
        return FALSE;
    if (IsSinglePage()) {
        CPagePane* pane = m_view->GetPagePane(0);
        // This has to be read before SetCurrentPane, which gives the pane the cursor's page number
        // and would make the two equal.
        const bool turned = pane->GetPageNumber() != m_cursor.page;
        SetCurrentPane();
        if (!turned)
            return FALSE;
        if (invalidate) {
            m_view->Invalidate(TRUE);
            pane->Invalidate(TRUE);
        } else {
            pane->RedrawAll();
        }
        return TRUE;
    }
    SetCurrentPane();
    if (m_score->GetBarCount() == 0 || m_cursor.bar < 0 || m_cursor.bar >= m_score->GetBarCount())
        return FALSE;
    CBar* measure = m_score->GetBar(m_cursor.bar);
    const int lineIndex = measure->GetLineIndex();
    if (lineIndex < 0 || lineIndex >= m_score->GetLineCount())
        return FALSE;
    RECT system;
    m_score->GetLine(lineIndex)->GetLineRect(system);
    const SIZE page = GetScreenPageSize();
    // The measure's place on the desktop: its page's tile plus its place on the page.
    const POINT tile = IsHorizontalPages() ? POINT { kGap + m_cursor.page * (page.cx + kGap), kGap }
                                           : POINT { kGap, kGap + m_cursor.page * (page.cy + kGap) };
    // With pages 600 wide in a row, page index 2 has its tile at 6 + 2 * 606 = 1218, and the
    // measure's left edge is added to that.
    const RECT target { tile.x + measure->GetLeft(), tile.y + system.top, tile.x + measure->GetRight(),
                        tile.y + system.bottom };
    RECT client;
    m_view->GetClientRect(&client);
    const CPoint scroll = m_view->GetScrollPosition();
    POINT to = scroll;
    // The measure's start must show, and its system as far as the window is high.
    if (target.left < scroll.x || target.left >= scroll.x + client.right)
        to.x = std::max<LONG>(target.left - kGap, 0);
    // Only as much of the system as the window can hold is asked for: in a window 500 high, the
    // first 500 of a system of 700. Asking for all of it could never be met.
    if (target.top < scroll.y || std::min<LONG>(target.bottom, target.top + client.bottom) > scroll.y + client.bottom)
        to.y = std::max<LONG>(target.top - kGap, 0);
    if (to.x == scroll.x && to.y == scroll.y)
        return FALSE;
    m_view->ScrollToPosition(to);
    // The view may limit the position to its scroll range, so it is read back; if it did not move,
    // no repaint is needed.
    if (m_view->GetScrollPosition() == scroll)
        return FALSE;
    if (invalidate)
        m_view->Invalidate(TRUE);
    m_view->UpdateWindow();
    return TRUE;
}

void CVesDoc::SetZoom(int16_t percent, BOOL relayoutView)
{
    int zoom = percent;
    if (zoom == 0) {
        // The zoom at which the whole page fits the view's window; 100 % without a window.
        zoom = 100;
        if (m_view != nullptr && m_view->m_hWnd != nullptr) {
            RECT client;
            m_view->GetClientRect(&client);
            const int width = std::max<int>(m_paper.GetWidth(), 1);
            const int height = std::max<int>(m_paper.GetHeight(), 1);
            // The tighter direction wins. A window of 812 by 612 and paper of 400 by 600 give 200
            // and 100, so the zoom is 100.
            zoom = std::min((client.right - 2 * kGap) * 100 / width, (client.bottom - 2 * kGap) * 100 / height);
        }
    }
    zoom = std::clamp<int>(zoom, kMinZoom, kMaxZoom);
    HideCursor();
    LayOutForZoom(*this, zoom);
    if (!relayoutView)
        return;
    if (IsSinglePage() && m_view != nullptr && m_view->GetPaneCount() > 0) {
        // The single pane may show another page than the cursor's. Moving the cursor to the first
        // measure of the shown page keeps ScrollToBar below from turning away from it.
        const int shown = m_view->GetPagePane(0)->GetPageNumber();
        if (shown != m_cursor.page && shown >= 0 && shown < m_score->GetPageCount()) {
            CPage* page = m_score->GetPage(shown);
            if (page->GetFirstLine() >= 0 && page->GetFirstLine() < m_score->GetLineCount())
                SetCursorBar(m_score->GetLine(page->GetFirstLine())->GetFirstBar(), FALSE);
        }
    }
    UpdatePagePanes();
    ScrollToBar(m_cursor.bar, FALSE);
}

void CVesDoc::UpdatePageRects(BOOL relayout, BOOL invalidate)
{
    HideCursor();
    // Page and printable rectangles from the paper, every staff at the zoom, every page laid out.
    LayOutForZoom(*this, m_zoom);
    // The invalidate argument has an effect only together with relayout; the scroll sizes are
    // brought up to date in either case.
    if (relayout && m_view != nullptr) {
        m_view->UpdatePaneLayout();
        if (invalidate)
            m_view->Invalidate(TRUE);
    }
    UpdateScrollSizes();
}

void CVesDoc::UpdateScrollSizes()
{
    if (m_view != nullptr && m_view->m_hWnd != nullptr)
        m_view->UpdateDocumentArea();
}

void CVesDoc::HideCursor()
{
    if (m_currentPane != nullptr && m_currentPane->m_hWnd != nullptr)
        m_currentPane->HideCursor();
}

void CVesDoc::RedrawVisiblePanes()
{
    if (m_view != nullptr)
        m_view->RedrawVisiblePanes();
}

void CVesDoc::SetCursorStaff(int staff)
{
    HideCursor();
    const int count = m_score->GetTrackCount();
    // Without tracks the upper limit becomes 0, not -1, so the clamp keeps a valid range.
    staff = std::clamp(staff, 0, std::max(count - 1, 0));
    m_cursor.staff = static_cast<int16_t>(staff);
    m_cursor.track = static_cast<int16_t>(staff);
}

void CVesDoc::SetCurrentVoice(int voice)
{
    HideCursor();
    // A negative number selects all voices and leaves the last single voice stored; a number above
    // 7 is taken as 7.
    if (voice < 0) {
        m_cursor.allVoices = true;
    } else {
        m_cursor.allVoices = false;
        m_cursor.voice = static_cast<int16_t>(std::min(voice, 7));
    }
    RedrawVisiblePanes();
    RefreshStatusBar();
}

void CVesDoc::ResetCursor()
{
    // Only the cursor's place is reset; its voice and display state stay as they are.
    HideCursor();
    m_cursor.page = 0;
    m_cursor.line = 0;
    m_cursor.bar = 0;
    m_cursor.staff = 0;
    m_cursor.track = 0;
    m_cursor.position = 0;
    m_cursor.time = 0;
}

void CVesDoc::OnIdle()
{
    if (m_currentPane != nullptr && m_currentPane->m_hWnd != nullptr)
        m_currentPane->OnIdleTick();
    RefreshStatusBar();
}

BOOL CVesDoc::IsCommandEnabled(UINT id) const
{
    // Pause does nothing.
    return id != Cmd::kPause;
}

BOOL CVesDoc::DoOwnCommand(UINT id)
{
    for (const DocCommand& command : kDocCommands) {
        if (id >= command.first && id <= command.last) {
            // FALSE is returned for Pause just as for an id outside the table.
            if (!IsCommandEnabled(id))
                return FALSE;
            (this->*command.handler)(id);
            return TRUE;
        }
    }
    return FALSE;
}

void CVesDoc::DoViewCommand(UINT id)
{
    int16_t zoom = 0;
    switch (id) {
    case Cmd::kZoom250:
        zoom = 250;
        break;
    case Cmd::kZoom200:
        zoom = 200;
        break;
    case Cmd::kZoom150:
        zoom = 150;
        break;
    case Cmd::kZoom100:
        zoom = 100;
        break;
    case Cmd::kZoom75:
        zoom = 75;
        break;
    case Cmd::kZoom70:
        zoom = 70;
        break;
    case Cmd::kZoom50:
        zoom = 50;
        break;
    case Cmd::kFitInWindow:
        SetZoom(0, TRUE);
        return;
    case Cmd::kZoomPercent:
        CViewPctDlg::Run(this);
        return;
    case Cmd::kZoomIn:
    case Cmd::kZoomOut: {
        // Stepping needs a current zoom that is in the table: from 100, Zoom In gives 150 and Zoom
        // Out 75. From 70 or 250, or past either end of the table, nothing happens.
        const int16_t* step = std::find(std::begin(kZoomSteps), std::end(kZoomSteps), m_zoom);
        if (step == std::end(kZoomSteps))
            return;
        if (id == Cmd::kZoomIn && step + 1 != std::end(kZoomSteps))
            zoom = step[1];
        else if (id == Cmd::kZoomOut && step != std::begin(kZoomSteps))
            zoom = step[-1];
        else
            return;
        break;
    }
    case Cmd::kSinglePage:
    case Cmd::kHorizontalPages:
    case Cmd::kVerticalPages:
        HideCursor();
        // The arrangement is stored as the distance from kSinglePage, so the three ids must stay
        // consecutive.
        m_arrangement = static_cast<int16_t>(id - Cmd::kSinglePage);
        UpdatePagePanes();
        UpdateScrollSizes();
        return;
    default:
        return;
    }
    // Each path that gets here has set a zoom; a 0 would make SetZoom fit the page to the window.
    SetZoom(zoom, TRUE);
    UpdateScrollSizes();
}

void CVesDoc::GetPrintTiles(int& across, int& down) const
{
    const SIZE sheet = m_printer.GetPageSetup().PrintablePoints();
    // Rounds up to whole sheets: paper 800 wide on sheets of 595 gives (800 + 594) / 595 = 2, and
    // paper of exactly 595 gives 1.
    across = std::max<int>((m_paper.GetWidth() + sheet.cx - 1) / sheet.cx, 1);
    down = std::max<int>((m_paper.GetHeight() + sheet.cy - 1) / sheet.cy, 1);
}

void CVesDoc::InvalidateView()
{
    if (m_view != nullptr && m_view->m_hWnd != nullptr) {
        m_view->Invalidate(TRUE);
    } else {
        RedrawPanes();
    }
}
