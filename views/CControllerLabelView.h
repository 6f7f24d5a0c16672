#pragma once
// The value scale left of the controller lane: evenly spaced numbers of the lane's kind ("%d ", right-aligned),
// scrolled vertically together with the lane through row 2's scroll bar. The wheel is labelled from -8192.

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/core/CRect.h"
#include "views/CSplitterView.h"

class CControllerView;

class CControllerLabelView : public CSplitterView {
    DECLARE_DYNCREATE(CControllerLabelView)
public:
    CControllerLabelView() = default;

    void SetTopValue(int32_t value);
    int32_t GetTopValue() const { return m_nTopValue; }
    CControllerView* GetControllerView() const { return m_pControllerView; }

    void OnSplitterChanged() override;
    BOOL OnScroll(UINT scrollCode, UINT pos, BOOL doScroll = TRUE) override;
    void UpdateScrollInfo();
    void OnDraw(CDC* dc) override;
    // The scale's labels, bottom to top: the number shown and the y it stands at (the range's label hangs from
    // its y, the others are centred on theirs, 0's label stands on its y).
    std::vector<std::pair<int32_t, int>> GetLabels() const;

protected:
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnVScroll(UINT code, UINT pos, CScrollBar* bar) override;

private:
    CControllerView* m_pControllerView { nullptr };
    int32_t m_nTopValue { 127 };
    CRect m_rcClient;
};
