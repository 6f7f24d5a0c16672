/*
 * Keeps the track grid's frame in step with the document: the grid is made once, is handed each
 * new document, and gets the update hints as row redraws or a full rebuild. Until CreateTrackList
 * succeeds m_view is null, and the other methods skip the grid.
 */
#include "views/CTrackWnd.h"

#include <string>

#include "foundation/CommandIds.h"
#include "foundation/ResString.h"
#include "platform/shell/SystemMetrics.h"
#include "score/CVesDoc.h"
#include "views/CTrackView.h"

IMPLEMENT_DYNAMIC(CTrackWnd, CStdWnd)

namespace {
constexpr RECT kTrackWndPlacement { 30, 100, 708, 400 };
constexpr UINT kTrackWndHintPortsChanged = Cmd::kPortsChanged;
constexpr UINT kHintVoiceSettings = Cmd::kVoiceSettingsChanged;
} // namespace

BOOL CTrackWnd::CreateTrackList()
{
    if (!CreateWnd(kTitleString, 0, kTrackWndPlacement))
        return FALSE;
    // The frame owns its child windows: the grid is deleted with its window.
    auto* view = new CTrackView;
    // m_view is set only after this succeeds, so a failed grid is deleted here and leaves no
    // dangling pointer.
    if (!view->CreateView(this)) {
        delete view;
        return FALSE;
    }
    m_view = view;
    // Has to follow the assignment: with m_view still null the limits would stop at 400 x 300,
    // narrower than the 678 pixels the frame starts with.
    InitPlacement();
    RecalcLayout();
    return TRUE;
}

void CTrackWnd::SetCaption()
{
    char title[kTitleSize];
    std::string caption = LoadResString(kTitleString, title, sizeof title);
    if (m_doc != nullptr)
        caption += static_cast<const char*>(m_doc->GetBaseTitle());
    SetWindowText(caption.c_str());
}

void CTrackWnd::SetDocument(CVesDoc* doc)
{
    m_doc = doc;
    if (m_view != nullptr)
        m_view->SetDocument(doc);
    SetCaption();
}

void CTrackWnd::Refresh(int hint)
{
    if (m_view == nullptr)
        return;
    switch (hint) {
    case kTrackWndHintPortsChanged:
    case CTrackView::kHintMuteSolo:
    case kHintVoiceSettings:
        // A closed window can skip the redraw, because ShowWnd rebuilds the rows before it opens.
        if (IsOpen() && m_doc != nullptr)
            m_view->RedrawTrack(m_doc->GetCursor().track, hint);
        break;
    case CTrackView::kHintRebuild:
        m_view->RebuildRows();
        m_view->InvalidateAll();
        InitPlacement();
        break;
    default:
        break;
    }
}

void CTrackWnd::ShowWnd()
{
    if (m_view != nullptr)
        m_view->RebuildRows();
    InitPlacement();
    CStdWnd::ShowWnd();
}

void CTrackWnd::HideWnd()
{
    CStdWnd::HideWnd();
}

void CTrackWnd::OnWndChar(UINT character, UINT flags)
{
    if (m_view != nullptr)
        m_view->OnViewChar(character, flags);
}

void CTrackWnd::InitPlacement()
{
    constexpr int kMinWidth = 300, kMinHeight = 200, kMaxWidth = 400, kMaxHeight = 300;
    constexpr int kMaximizedHeightLess = 24;
    if (m_view == nullptr)
        m_sizeLimits = RECT { kMinWidth, kMinHeight, kMaxWidth, kMaxHeight };
    else
        m_sizeLimits = RECT { kMinWidth, kMinHeight, GetSystemMetrics(SM_CXMAXIMIZED),
                              GetSystemMetrics(SM_CYMAXIMIZED) - kMaximizedHeightLess };
}
