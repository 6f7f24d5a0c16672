#pragma once
// A splitter pane with no content of its own (the corner beside a ruler and a label column): a flat, raised cell
// showing its window text, which hands the keyboard focus on to the frame that holds the splitter. Splitters
// make it from its runtime class.

#include "views/CSplitterView.h"

class CEmptyPaneView : public CSplitterView {
    DECLARE_DYNCREATE(CEmptyPaneView)
public:
    CEmptyPaneView() = default;

    void OnDraw(CDC* dc) override;
    void OnActivateView(BOOL activate, CView* activated, CView* deactivated) override;

protected:
    // The painting covers the whole cell: nothing is erased before it.
    BOOL OnEraseBkgnd(CDC* dc) override;
};
