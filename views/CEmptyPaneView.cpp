/*
 * Paints a splitter cell that shows only its window text, centred line by line on the button face
 * colour inside a raised frame. The text is read afresh at each paint, so the view keeps no copy.
 * Background erasing is left to the drawing, and activation passes the focus to the splitter's
 * parent.
 */
#include "views/CEmptyPaneView.h"

#include <string>

#include "app/PerformanceViewLabelFont.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiObjects.h"

IMPLEMENT_DYNCREATE(CEmptyPaneView, CSplitterView)

void CEmptyPaneView::OnDraw(CDC* dc)
{
    if (!dc)
        return;
    RECT client {};
    GetClientRect(&client);
    dc->FillSolidRect(&client, GetSysColor(COLOR_BTNFACE));
    dc->SetTextColor(GetSysColor(COLOR_BTNTEXT));
    dc->SetBkMode(TRANSPARENT);
    HGDIOBJ oldFont = dc->SelectObject(PerformanceViewLabelFont());
    const UINT oldAlign = dc->SetTextAlign(TA_LEFT | TA_TOP);
    // Each line of the text centred across the cell from its top, not clipped.
    CString text;
    GetWindowText(text);
    const std::string all = static_cast<const char*>(text);
    int y = client.top;
    size_t start = 0;
    // With "A\r\nB" (size 4) the passes start at 0 and 3; the last sets start to 5, past the size,
    // and ends the loop. Empty text draws no line.
    while (start <= all.size() && !all.empty()) {
        size_t end = all.find('\n', start);
        if (end == std::string::npos)
            end = all.size();
        std::string line = all.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const CSize extent = dc->GetTextExtent(line.c_str(), static_cast<int>(line.size()));
        if (!line.empty())
            dc->TextOut((client.left + client.right - extent.cx) / 2, y, line.c_str(), static_cast<int>(line.size()));
        y += extent.cy;
        start = end + 1;
    }
    dc->SetTextAlign(oldAlign);
    if (oldFont)
        dc->SelectObject(oldFont);
    // A raised frame: light along the top and left, shadow along the bottom and right.
    const int width = client.right - client.left, height = client.bottom - client.top;
    const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT), shadow = GetSysColor(COLOR_BTNSHADOW);
    dc->FillSolidRect(client.left, client.top, width, 1, light);
    dc->FillSolidRect(client.left, client.top, 1, height, light);
    // Right and bottom are exclusive, so the last row is bottom - 1. Drawn after the light edges,
    // the shadow takes the top right and bottom left corners.
    dc->FillSolidRect(client.left, client.bottom - 1, width, 1, shadow);
    dc->FillSolidRect(client.right - 1, client.top, 1, height, shadow);
}

void CEmptyPaneView::OnActivateView(BOOL activate, CView* activated, CView* deactivated)
{
    if (!activate) {
        CSplitterView::OnActivateView(activate, activated, deactivated);
        return;
    }
    // The cell takes no keys: the frame holding the splitter keeps them.
    CWnd* splitter = GetParent();
    if (CWnd* frame = splitter ? splitter->GetParent() : nullptr)
        frame->SetFocus();
}

BOOL CEmptyPaneView::OnEraseBkgnd(CDC*)
{
    // OnDraw fills the whole client area, so erasing first would only add flicker.
    return FALSE;
}
