#pragma once
// The page pane's mouse: the mouse-over that finds what lies under the point, chooses the cursor and shows the
// note-entry marker; the left click that turns the current tool into a task, a tool or a document command; and
// the right click's edit menu. The decisions come from CPageDispatch; this carries them out on a pane.

#include <cstdint>
#include <memory>

#include "platform/core/WinTypes.h"

class CMouseTask;
class CPagePane;
struct ClickPlan;

class CPageMouse {
public:
    static void MouseOver(CPagePane& pane, int x, int y, UINT flags);
    static void Click(CPagePane& pane, int x, int y, UINT flags);
    static void RightClick(CPagePane& pane, int x, int y, UINT flags);

    // Clears the selection when it holds items, makes the insertion cursor's measure and track measure the drawing
    // context and its staff the current staff.
    static void SelectHoverContext(CPagePane& pane);
    // The right-click edit of what the mouse-over found: the item's own edit (the measure's for a barline), or over
    // nothing the command of the clef, key or meter area under the point. False when nothing was done.
    static bool EditAt(CPagePane& pane, int x, int y);

private:
    // The mouse-over's look at a press's point, unless it looked there last.
    static void LookBeforePress(CPagePane& pane, int x, int y);
    // A task whose click ran out of memory: what it changed is undone, it goes, and the tool the click started
    // with comes back. The caller passes the error on.
    static void Abandon(std::unique_ptr<CMouseTask>& task, uint16_t tool);
    // The creator's work for the plan: selections and edits done at once, the commands passed to the document,
    // and the task or tool the pane then tracks (null when none).
    static std::unique_ptr<CMouseTask> Carry(CPagePane& pane, const ClickPlan& plan, int x, int y);
};
