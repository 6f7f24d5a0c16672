#pragma once
// How a scrolling view lays out its own scroll bars: the room they take, the client area as if they were gone,
// and which bars the content needs with the range and the clamped position. Shared by the framework's scroll
// view and the program's 32-bit one, which keep their totals and positions in their own fields.

#include "platform/core/CRect.h"
#include "platform/core/WinTypes.h"

class CWnd;

// The width of a vertical and the height of a horizontal bar of the window's own; 0 where a shared bar control
// stands in for it.
void GetWindowScrollBarSizes(const CWnd& wnd, CSize& barSizes);
// The client size counting the window's shown bars as client area; FALSE when it is too small for the bars.
BOOL GetWindowTrueClientSize(const CWnd& wnd, CSize& client, CSize& barSizes);
// Which bars a content of `total` device units needs in `client` (needBars.cx horizontal, .cy vertical), their
// ranges, and the scroll position `position` clamped into them; with insideClient each bar takes its room from
// the client.
void CalcScrollBarState(const CWnd& wnd, CSize total, CPoint position, CSize client, CSize& needBars, CSize& range,
                        CPoint& move, BOOL insideClient);
