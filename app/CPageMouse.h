#pragma once
// The page pane's mouse: the mouse-over that finds what lies under the point, chooses the cursor and shows the
// note-entry marker; the left click that turns the current tool into a task, a tool or a document command; and
// the right click's edit menu. The decisions come from CPageDispatch; this carries them out on a pane.

#include "platform/core/WinTypes.h"

class CPagePane;

class CPageMouse {
public:
    static void MouseOver(CPagePane& pane, int x, int y, UINT flags);
    static void Click(CPagePane& pane, int x, int y, UINT flags);
    static void RightClick(CPagePane& pane, int x, int y, UINT flags);
};
