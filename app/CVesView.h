#pragma once
// The view of a score document inside its score window: the pages as page panes (tiles) side by side, one below
// the other or one at a time, with 6-pixel gaps. Tiles are placed block by block so that none lies further than
// about 30000 pixels from the view's origin; the view paints only the gaps and frames, prints the pages, turns
// keys into document commands and keeps the window's rulers in step with scrolling.

#include <cstdint>
#include <memory>
#include <vector>

#include "app/CScorePrint.h"
#include "app/CScrollView32.h"
#include "platform/core/CRect.h"
#include "score/RepaintTarget.h"

class CPagePane;
class CScore;
class CVesDoc;
class CVesWnd;

class CVesView : public CScrollView32, public CRepaintTarget {
    DECLARE_DYNCREATE(CVesView)
public:
    static constexpr int kGap = 6;
    static constexpr int kBlockLimit = 30000;
    static constexpr int kParkedAt = -16384;
    static constexpr int kRulerSize = 16;

    // One sheet of a print job: the score page (0-based) and where the sheet's tile lies on it (points).
    using PrintSheet = CScorePrint::Sheet;

    CVesView() = default;
    ~CVesView() override;

    CVesDoc* GetVesDoc() const { return m_doc; }

    /// Tiles
    BOOL UpdatePaneLayout();
    BOOL LayoutPagePanes();
    void UpdateDocumentArea();
    // The pane at index i of the array (callers pass valid indexes).
    CPagePane* GetPagePane(int i) const { return m_panes[static_cast<size_t>(i)].get(); }
    int GetPaneCount() const { return static_cast<int>(m_panes.size()); }
    int GetTileCount() const { return m_tileCount; }
    int GetPagesPerBlock() const { return m_pagesPerBlock; }
    int GetCurrentBlock() const { return m_currentBlock; }
    const RECT& GetDocumentArea() const { return m_documentArea; }
    CPagePane* FindPagePane(int page) const;
    CPagePane* GetVisiblePagePane(int page) const;
    void RedrawVisiblePanes();
    void GoToPage(int page);
    BOOL AutoScrollTo(POINT client);
    void ScrollBy(int dx, int dy, BOOL update);
    void TrackHandScroll();

    /// Rulers
    void ShowRulers(BOOL show);
    BOOL AreRulersShown() const { return m_rulersShown != 0; }
    void ResetRulers();
    // Every score window's rulers again (the ruler unit is the same for all).
    static void ResetAllRulers();
    void SetRulerMarks(BOOL show);

    /// Printing
    // The next sheet of a job: the page, its tile's origin; holds the job's page back while tiles of the page
    // are left.
    PrintSheet NextSheet(CPrintInfo* info)
    {
        m_print.SetDocument(m_doc);
        return m_print.NextSheet(info);
    }
    int GetPagesPerSheet() const { return m_print.GetPagesPerSheet(); }

    void RepaintPageRect(const RECT& rect, int page) override;

    /// Slots
    void CalcWindowRect(LPRECT clientRect, UINT adjustType = adjustBorder) override;
    BOOL OnScroll(UINT scrollCode, UINT pos, BOOL doScroll = TRUE) override;
    void OnPrepareDC(CDC* dc, CPrintInfo* info = nullptr) override;
    void OnInitialUpdate() override;
    void OnActivateView(BOOL activate, CView* activated, CView* deactivated) override;
    void OnDraw(CDC* dc) override;
    BOOL OnPreparePrinting(CPrintInfo* info) override;
    void OnBeginPrinting(CDC* dc, CPrintInfo* info) override;
    void OnPrint(CDC* dc, CPrintInfo* info) override;
    void OnEndPrinting(CDC* dc, CPrintInfo* info) override;
    void ScrollDevicePosition(POINT position) override;
    void OnChar(UINT ch, UINT repeat, UINT flags) override;
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;

protected:
    void OnDestroy() override;

private:
    // The scroll sizes of the desktop: total, a window's page, the default line.
    void SetDesktopScrollSizes();
    // Scrolls the rulers' contents with the view's (device units the view moved).
    void ScrollRulers(int dx, int dy);
    // Places the tiles of block b for a scroll position within it.
    void PlaceBlock(int block, int remainder, int otherAxis);

    CScorePrint m_print;
    int16_t m_rulersShown { 0 };
    int16_t m_rulersBeforePreview { 0 };
    CVesDoc* m_doc { nullptr };
    CScore* m_score { nullptr };
    CVesWnd* m_frame { nullptr };
    std::vector<std::unique_ptr<CPagePane>> m_panes;
    int32_t m_tileCount { 0 };
    int32_t m_pageWidth { 0 };
    int32_t m_pageHeight { 0 };
    int32_t m_pagesPerBlock { 1 };
    int32_t m_blockSpanX { 0 };
    int32_t m_blockSpanY { 0 };
    int32_t m_currentBlock { -1 };
    RECT m_documentArea {};
};
