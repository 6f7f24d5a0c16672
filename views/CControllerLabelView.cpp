/*
 * Draws the number scale beside a value lane and scrolls it in step with that lane. The top value
 * is held here as a copy, while the range, label step and values per pixel are asked from the
 * controller view at each use. OnSplitterChanged finds that view through the splitter's parent
 * frame; without it, scrolling and drawing do nothing. Scroll positions come from the lane's own
 * ScrolledTopValue, so the same scroll code moves both panes to the same top.
 */
#include "views/CControllerLabelView.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/gdi/CDC.h"
#include "platform/win/Window.h"
#include "score/LaneEvents.h"
#include "views/CControllerView.h"
#include "views/CPianoRollViewFrame.h"
#include "views/PianoRollFonts.h"

IMPLEMENT_DYNCREATE(CControllerLabelView, CSplitterView)

void CControllerLabelView::SetTopValue(int32_t value)
{
    m_nTopValue = value;
    if (m_hWnd != nullptr) {
        Invalidate();
    }
    UpdateScrollInfo();
}

void CControllerLabelView::OnSplitterChanged()
{
    CWnd* splitter = m_hWnd != nullptr ? GetParent() : nullptr;
    auto* frame = splitter != nullptr ? dynamic_cast<CPianoRollViewFrame*>(splitter->GetParent()) : nullptr;
    // Without a window, splitter or matching frame the pointer becomes null, and the methods below
    // then treat the scale as empty.
    m_pControllerView = frame != nullptr ? frame->GetControllerView() : nullptr;
    if (m_pControllerView != nullptr) {
        m_nTopValue = m_pControllerView->GetValueRange();
    }
}

BOOL CControllerLabelView::OnEraseBkgnd(CDC* dc)
{
    CRect client;
    GetClientRect(&client);
    dc->FillSolidRect(&client, GetSysColor(COLOR_BTNFACE));
    return TRUE;
}

void CControllerLabelView::OnSize(UINT type, int cx, int cy)
{
    CSplitterView::OnSize(type, cx, cy);
    m_rcClient = CRect(0, 0, cx, cy);
    UpdateScrollInfo();
}

void CControllerLabelView::OnVScroll(UINT code, UINT pos, CScrollBar*)
{
    // The vertical scroll code travels in the high byte; the 0xFF in the low byte stands for no
    // horizontal movement.
    OnScroll(MAKEWORD(0xFF, static_cast<BYTE>(code)), pos, TRUE);
}

BOOL CControllerLabelView::OnScroll(UINT scrollCode, UINT pos, BOOL doScroll)
{
    const UINT code = (scrollCode >> 8) & 0xFF;
    if (m_pControllerView == nullptr || code == 0xFF) {
        return FALSE;
    }
    // The page is the pane's height in values, so 100 pixels at 128 values each make a page of
    // 12800.
    const int32_t top = CControllerView::ScrolledTopValue(
        code, pos, m_nTopValue, m_pControllerView->GetValueRange(),
        m_rcClient.Height() * m_pControllerView->GetValuesPerPixel(), m_pControllerView->IsTempoKind() ? 10 : 1);
    if (top == m_nTopValue) {
        return FALSE;
    }
    if (doScroll) {
        m_nTopValue = top;
        if (m_hWnd != nullptr) {
            Invalidate();
            UpdateWindow();
        }
        UpdateScrollInfo();
    }
    return TRUE;
}

void CControllerLabelView::UpdateScrollInfo()
{
    if (m_pControllerView != nullptr) {
        m_pControllerView->UpdateVScrollInfo();
    }
}

std::vector<std::pair<int32_t, int>> CControllerLabelView::GetLabels() const
{
    std::vector<std::pair<int32_t, int>> labels;
    if (m_pControllerView == nullptr) {
        return labels;
    }
    const int32_t shift = m_pControllerView->GetEventType() == LaneEvents::kWheel ? LaneEvents::kWheelCentre : 0;
    const int32_t range = m_pControllerView->GetValueRange();
    const int32_t step = std::max(m_pControllerView->GetLabelStep(), 1);
    const int32_t perPixel = std::max(m_pControllerView->GetValuesPerPixel(), 1);
    // Rows count down from the top value: with a top of 127 and 1 value per pixel, 32 stands at y
    // 95.
    const auto yOf = [&](int32_t v) { return static_cast<int>((m_nTopValue - v) / perPixel); };
    labels.emplace_back(0 - shift, yOf(0));
    // The loop stops short of the range, which gets its own label below. A range of 127 with step
    // 32 gives 0, 32, 64, 96 and 127.
    for (int32_t v = step; v < range; v += step) {
        labels.emplace_back(v - shift, yOf(v));
    }
    labels.emplace_back(range - shift, yOf(range));
    return labels;
}

void CControllerLabelView::OnDraw(CDC* dc)
{
    if (dc == nullptr || m_pControllerView == nullptr) {
        return;
    }
    CRect client;
    GetClientRect(&client);
    dc->FillSolidRect(&client, GetSysColor(COLOR_BTNFACE));
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(GetSysColor(COLOR_BTNTEXT));
    HGDIOBJ oldFont = dc->SelectObject(PianoRollFont());
    const int lineHeight = dc->GetTextExtent("0", 1).cy;
    const std::vector<std::pair<int32_t, int>> labels = GetLabels();
    for (size_t i = 0; i < labels.size(); ++i) {
        char text[16];
        std::snprintf(text, sizeof text, "%d ", labels[i].first);
        const int length = static_cast<int>(std::char_traits<char>::length(text));
        const int width = dc->GetTextExtent(text, length).cx;
        // 0 stands on its line, the top value hangs from its line, the others are centred.
        int y = labels[i].second - lineHeight / 2;
        if (i == 0) {
            y = labels[i].second - lineHeight;
        } else if (i + 1 == labels.size()) {
            y = labels[i].second;
        }
        dc->TextOut(client.right - width, y, text, length);
    }
    // The former font goes back into the device context, which the caller still owns.
    dc->SelectObject(oldFont);
}
