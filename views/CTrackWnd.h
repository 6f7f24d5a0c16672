#pragma once
// The track list window: a tool window made once at start-up, shown by Window > Tracks Window and hidden when
// closed, holding the column header strip and the grid of the active score's tracks. The document's update hints
// for tool-window kind 4 arrive at Refresh.

#include "app/CStdWnd.h"
#include "foundation/CommandIds.h"

class CTrackView;
class CVesDoc;

class CTrackWnd : public CStdWnd {
    DECLARE_DYNAMIC(CTrackWnd)
public:
    static constexpr UINT kShowCommand = Cmd::kTracksWindow;
    static constexpr UINT kTitleString = 6000;

    CTrackWnd() = default;

    // The frame in (30, 100)-(708, 400) of the main frame, then the grid and its header strip; once at start-up.
    BOOL CreateTrackList();
    void SetDocument(CVesDoc* doc);
    CVesDoc* GetDocument() const { return m_doc; }
    // 4316, 4321 and 4336 redraw the rows of the document cursor's track while the window is open; 4332 rebuilds
    // the rows and the size limits.
    void Refresh(int hint);
    CTrackView* GetView() const { return m_view; }

    void ShowWnd() override;
    void HideWnd() override;
    void OnWndChar(UINT character, UINT flags) override;
    // At least 300 x 200; at most 400 x 300 until the grid exists, then the maximized size.
    void InitPlacement() override;

private:
    void SetCaption();

    CVesDoc* m_doc { nullptr };
    CTrackView* m_view { nullptr };
};
