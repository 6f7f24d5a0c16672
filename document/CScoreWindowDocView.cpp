// The score window's commands the document carries out itself (the view's zoom and page arrangement) and the
// repaint of the panes that show.

#include <algorithm>

#include "app/CVesView.h"
#include "document/CScoreWindowDoc.h"
#include "edit/CViewPctDlg.h"
#include "foundation/CommandIds.h"

namespace {

// The zoom steps of Zoom In and Zoom Out.
constexpr int16_t kZoomSteps[] = { 50, 75, 100, 150, 200 };

// The document's commands: a range of ids and its worker.
struct DocCommand {
    // The ids of a row run from first to last, both included. The worker gets the id because one
    // worker serves the whole range.
    UINT first;
    UINT last;
    void (CScoreWindowDoc::*handler)(UINT id);
};
constexpr DocCommand kDocCommands[] = {
    { Cmd::kZoom250, Cmd::kZoom75, &CScoreWindowDoc::DoViewCommand },
    { Cmd::kRecord, Cmd::kPlayFromBeginning, &CScoreWindowDoc::DoTransportCommand },
};

} // namespace

void CScoreWindowDoc::RedrawVisiblePanes()
{
    if (m_view != nullptr)
        m_view->RedrawVisiblePanes();
}

BOOL CScoreWindowDoc::IsCommandEnabled(UINT id) const
{
    // Pause does nothing.
    return id != Cmd::kPause;
}

// Calls the worker of the first range that holds the id. FALSE means that no range holds it or
// that IsCommandEnabled refuses it, and then nothing was done.
BOOL CScoreWindowDoc::DoOwnCommand(UINT id)
{
    for (const DocCommand& command : kDocCommands) {
        if (id >= command.first && id <= command.last) {
            if (!IsCommandEnabled(id))
                return FALSE;
            (this->*command.handler)(id);
            return TRUE;
        }
    }
    return FALSE;
}

void CScoreWindowDoc::DoViewCommand(UINT id)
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
        // Stepping works only from a zoom in the table: from 100, Zoom In gives 150 and Zoom Out
        // gives 75. From 70 or 250, which have commands of their own but no entry here, both do
        // nothing, and so does a step past either end.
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
        // The arrangement is stored as the distance from kSinglePage, which itself gives 0, so the
        // stored numbers depend on the order of the three ids.
        m_arrangement = static_cast<int16_t>(id - Cmd::kSinglePage);
        UpdatePagePanes();
        UpdateScrollSizes();
        return;
    default:
        return;
    }
    // Only the fixed percentages and the steps get here; the other cases have returned.
    SetZoom(zoom, TRUE);
    UpdateScrollSizes();
}

