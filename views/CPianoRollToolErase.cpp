/*
 * Hands the pointer's position to the view's EraseNoteAt on a press and on each move with the
 * button down.
 */
#include "views/CPianoRollToolErase.h"

#include "foundation/AppCursor.h"
#include "views/CPianoRollView.h"

CPianoRollToolErase::CPianoRollToolErase() : CPianoRollTool(LoadAppCursor(kCursor)) {}

void CPianoRollToolErase::OnLButtonDown(CWnd* view, UINT, CPoint point)
{
    if (CPianoRollView* notes = NoteView(view)) {
        notes->EraseNoteAt(point.x, point.y);
    }
}

void CPianoRollToolErase::OnMouseMove(CWnd* view, UINT flags, CPoint point)
{
    SetToolCursor();
    CPianoRollView* notes = NoteView(view);
    // The button is read from the flags, as no capture marks a gesture.
    if (notes != nullptr && (flags & MK_LBUTTON) != 0) {
        notes->EraseNoteAt(point.x, point.y);
    }
}
