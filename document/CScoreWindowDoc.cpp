// The editor's document: what the floors above the model add to it. The model's side of every function here
// (score/CVesDoc.cpp and beside it) is what a document that no window shows does.
#include "document/CScoreWindowDoc.h"

#include <algorithm>

#include "app/CPagePane.h"
#include "app/CStatBar.h"
#include "app/CVesView.h"
#include "app/CVesWnd.h"
#include "edit/CLyricWnd.h"
#include "midi/CMidi.h"
#include "midi/CTapeDeck.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/ScorePages.h"

namespace {

constexpr int kGap = 6;

void RefreshStatusBar()
{
    if (CStatBar* bar = CStatBar::Get())
        bar->UpdatePanes();
}

// Keys played (a take, the step input) are taken only into a score that is whole: not while one is built or read.
void CaptureInput(BOOL on)
{
    if (CMidi* midi = GetMidi()) {
        midi->SetInputCapture(on);
    }
}

} // namespace

CScoreWindowDoc::CScoreWindowDoc()
{
    CaptureInput(FALSE);
}

CScoreWindowDoc::~CScoreWindowDoc()
{
    CLyricWnd::DocumentClosing(this);
    GetTapeDeck().DocumentClosing(this);
}

BOOL CScoreWindowDoc::OnOpenDocument(const char* path)
{
    if (IsMidiFileName(path)) {
        return ImportMidi(path);
    }
    if (!CVesDoc::OnOpenDocument(path)) {
        return FALSE;
    }
    CaptureInput(TRUE);
    return TRUE;
}

BOOL CScoreWindowDoc::SaveModified()
{
    if (m_textEditor != nullptr && m_currentPane != nullptr) {
        m_currentPane->EndTextEdit();
    }
    // Words typed in the Lyrics window count as an edit of the score: closing asks to save them.
    CLyricWnd::StorePendingLine(this);
    return CDocument::SaveModified();
}

BOOL CScoreWindowDoc::OnSaveDocument(const char* path)
{
    // The file holds the words typed in the Lyrics window so far.
    CLyricWnd::StorePendingLine(this);
    return CVesDoc::OnSaveDocument(path);
}

BOOL CScoreWindowDoc::OnNewDocument()
{
    if (!CVesDoc::OnNewDocument())
        return FALSE;
    CaptureInput(TRUE);
    return TRUE;
}

bool CScoreWindowDoc::GetFramePlacement(BOOL& maximized, RECT& rect) const
{
    if (m_frame == nullptr || m_frame->m_hWnd == nullptr) {
        return false;
    }
    m_frame->GetPlacement(maximized, rect);
    return true;
}

BOOL CScoreWindowDoc::UpdatePagePanes()
{
    return m_view != nullptr ? m_view->UpdatePaneLayout() : TRUE;
}

void CScoreWindowDoc::SelectInView(CView* view)
{
    if (view != static_cast<CView*>(m_view) && m_selection != nullptr) {
        m_selection->FlushRedraw();
    }
    InvalidateGraphicPanes(view);
}

CPagePane* CScoreWindowDoc::GetPagePane(int page) const
{
    return m_view != nullptr ? m_view->GetVisiblePagePane(page) : nullptr;
}

CWnd* CScoreWindowDoc::GetPagePaneWindow(int page) const
{
    return GetPagePane(page);
}

CWnd* CScoreWindowDoc::GetCurrentPaneWindow() const
{
    return m_currentPane;
}

void CScoreWindowDoc::SetViewRulerMarks(BOOL show)
{
    if (m_view != nullptr)
        m_view->SetRulerMarks(show);
}

BOOL CScoreWindowDoc::AutoScrollViewTo(POINT screen)
{
    if (m_view == nullptr)
        return FALSE;
    m_view->ScreenToClient(&screen);
    return m_view->AutoScrollTo(screen);
}

void CScoreWindowDoc::SetCurrentPane()
{
    m_currentPane = nullptr;
    if (m_view == nullptr || m_view->GetPaneCount() == 0)
        return;
    const int page = std::clamp<int>(m_cursor.page, 0, std::max(m_view->GetPaneCount() - 1, 0));
    CPagePane* pane = IsSinglePage() ? m_view->GetPagePane(0) : m_view->GetPagePane(IsMultiPage() ? page : 0);
    pane->SetPageNumber(m_cursor.page);
    m_currentPane = pane;
}

void CScoreWindowDoc::GoToPage(int page)
{
    if (page < 0 || page >= m_score->GetPageCount())
        return;
    // The cursor's page and pane as without a window, then the status bar and the view follow.
    CVesDoc::GoToPage(page);
    RefreshStatusBar();
    if (m_view != nullptr)
        m_view->GoToPage(page);
}

BOOL CScoreWindowDoc::ScrollToBar(int bar, BOOL invalidate)
{
    HideCursor();
    SetCursorBar(bar, FALSE);
    if (m_view == nullptr || m_view->GetPaneCount() == 0)
        return FALSE;
    if (IsSinglePage()) {
        CPagePane* pane = m_view->GetPagePane(0);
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
    const RECT target { tile.x + measure->GetLeft(), tile.y + system.top, tile.x + measure->GetRight(),
                        tile.y + system.bottom };
    RECT client;
    m_view->GetClientRect(&client);
    const CPoint scroll = m_view->GetScrollPosition();
    POINT to = scroll;
    // The measure's start must show, and its system as far as the window is high.
    if (target.left < scroll.x || target.left >= scroll.x + client.right)
        to.x = std::max<LONG>(target.left - kGap, 0);
    if (target.top < scroll.y || std::min<LONG>(target.bottom, target.top + client.bottom) > scroll.y + client.bottom)
        to.y = std::max<LONG>(target.top - kGap, 0);
    if (to.x == scroll.x && to.y == scroll.y)
        return FALSE;
    m_view->ScrollToPosition(to);
    if (m_view->GetScrollPosition() == scroll)
        return FALSE;
    if (invalidate)
        m_view->Invalidate(TRUE);
    m_view->UpdateWindow();
    return TRUE;
}

void CScoreWindowDoc::SetZoom(int16_t percent, BOOL relayoutView)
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
            zoom = std::min((client.right - 2 * kGap) * 100 / width, (client.bottom - 2 * kGap) * 100 / height);
        }
    }
    zoom = std::clamp<int>(zoom, kMinZoom, kMaxZoom);
    HideCursor();
    LayOutForZoom(*this, zoom);
    if (!relayoutView)
        return;
    if (IsSinglePage() && m_view != nullptr && m_view->GetPaneCount() > 0) {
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

void CScoreWindowDoc::UpdatePageRects(BOOL relayout, BOOL invalidate)
{
    HideCursor();
    // Page and printable rectangles from the paper, every staff at the zoom, every page laid out.
    LayOutForZoom(*this, m_zoom);
    if (relayout && m_view != nullptr) {
        m_view->UpdatePaneLayout();
        if (invalidate)
            m_view->Invalidate(TRUE);
    }
    UpdateScrollSizes();
}

void CScoreWindowDoc::UpdateScrollSizes()
{
    if (m_view != nullptr && m_view->m_hWnd != nullptr)
        m_view->UpdateDocumentArea();
}

void CScoreWindowDoc::HideCursor()
{
    if (m_currentPane != nullptr && m_currentPane->m_hWnd != nullptr)
        m_currentPane->HideCursor();
}

void CScoreWindowDoc::SetCurrentVoice(int voice)
{
    HideCursor();
    if (voice < 0) {
        m_cursor.allVoices = true;
    } else {
        m_cursor.allVoices = false;
        m_cursor.voice = static_cast<int16_t>(std::min(voice, 7));
    }
    RedrawVisiblePanes();
    RefreshStatusBar();
}

void CScoreWindowDoc::OnIdle()
{
    if (m_currentPane != nullptr && m_currentPane->m_hWnd != nullptr)
        m_currentPane->OnIdleTick();
    RefreshStatusBar();
}

void CScoreWindowDoc::InvalidateView()
{
    if (m_view != nullptr && m_view->m_hWnd != nullptr) {
        m_view->Invalidate(TRUE);
    } else {
        RedrawPanes();
    }
}
