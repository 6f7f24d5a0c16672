#pragma once
// A rubber band: while the left button is held, a rectangle from the press point to the pointer is shown in
// inverted lines on the window; the release ends it, and Escape or the right button cancel it.

#include "platform/core/CRect.h"
#include "platform/core/WinTypes.h"

class CWnd;

class CRectTracker {
public:
    CRectTracker() = default;
    CRectTracker(LPCRECT rect, UINT style);

    // Outline kinds.
    enum StyleFlags {
        solidLine = 1,
        dottedLine = 2,
        hatchedBorder = 4,
        resizeInside = 8,
        resizeOutside = 16,
        hatchInside = 32
    };

    CRect m_rect;
    UINT m_nStyle { dottedLine };

    // Tracks from the point (client coordinates of the window) until the button is released; the rectangle, in the
    // window's client coordinates, is in m_rect, turned the right way round unless allowInvert. TRUE when the
    // pointer moved and the rectangle is not empty; FALSE when cancelled (m_rect is then the press point).
    BOOL TrackRubberBand(CWnd* wnd, CPoint point, BOOL allowInvert = TRUE);
};
