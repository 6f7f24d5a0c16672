#pragma once
// Where a document's areas to repaint go: the score view that shows the document's pages. The view installs
// itself on the document; a document shown by no view has nothing to repaint.

#include "platform/core/CRect.h"

class CRepaintTarget {
public:
    // Repaints an area of a page (view pixels) in the pane that shows that page, if any.
    virtual void RepaintPageRect(const RECT& rect, int page) = 0;

protected:
    ~CRepaintTarget() = default;
};
