#pragma once
// The edits a page click makes at once, without a task of its own: selecting with a rubber band or by Shift-click,
// marking a measure with Ctrl, putting a head in parentheses, and finding the barline gap the eraser breaks. Each
// edit that changes the score leaves an undo step, which also marks the document modified.

#include <cstdint>

#include "app/CPageDispatch.h"
#include "platform/core/CRect.h"
#include "score/CScoreCursor.h"

class CPagePane;
class CScore;
class CVesDoc;
struct PageHitResult;

class CPageEdit {
public:
    // The undo step of the measure mark is named after the barline tool, whose measures it marks.
    static constexpr uint32_t kBarMarkUndo = 916;

    // Tracks a rubber band from the point and selects the items of the pane's page it meets; false when the band
    // was cancelled or empty.
    static bool RubberBand(CPagePane& pane, POINT point);
    // Selects every live item of the page whose area meets the rectangle (notes head by head, page texts as well)
    // and repaints them; the number of items selected.
    static int SelectInRect(CVesDoc& doc, CScore& score, int page, const RECT& rect);

    // Shift-click: with an empty selection and a bar item hit that item alone; otherwise the range between the
    // anchor and the cursor over the staves between theirs.
    static void ExtendSelection(CVesDoc& doc, const PageHitResult& hover, const CPageDispatch::SelectionEnd& anchor,
                                const CScoreCursor& cursor);

    // Ctrl-click on a measure part: flips the measure's mark with an undo step and repaints the square about its
    // top-right corner; false when no measure is hovered or the step cannot be saved.
    static bool FlipBarMark(CPagePane& pane, CVesDoc& doc, const PageHitResult& hover, int track);
    // Cell 12 of the groups on a note: flips the hit head's parentheses with an undo step; false when the hover is
    // no note head or the step cannot be saved.
    static bool FlipParentheses(CVesDoc& doc, const PageHitResult& hover, const CScoreCursor& cursor);

    // The eraser over nothing: when x is the left x of the cursor's measure and y lies between a staff whose
    // barlines join the next visible staff and that staff, the next staff's index; else -1.
    static int BarlineGapStaff(CScore& score, const CScoreCursor& cursor, int x, int y);
};
