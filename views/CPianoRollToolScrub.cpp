/*
 * Drags a time line over the note pane and lets ScrubTo play what it meets. The press brings the
 * line in from kNoLine, moves take it from m_nLineX to the new x, and the release sends it back to
 * kNoLine, which erases it and stops the notes under it.
 */
#include "views/CPianoRollToolScrub.h"

#include <algorithm>

#include "foundation/AppCursor.h"
#include "platform/app/CWnd.h"
#include "views/CPianoRollView.h"

CPianoRollToolScrub::CPianoRollToolScrub() : CPianoRollTool(LoadAppCursor(kCursor)) {}

void CPianoRollToolScrub::OnLButtonDown(CWnd* view, UINT, CPoint point)
{
    CPianoRollView* notes = NoteView(view);
    if (notes == nullptr || CWnd::GetCapture() == view) {
        return;
    }
    const int32_t x = std::max<int32_t>(0, point.x);
    ScrubTo(notes, kNoLine, x);
    m_nLineX = x;
    view->SetCapture();
}

void CPianoRollToolScrub::OnMouseMove(CWnd* view, UINT, CPoint point)
{
    CPianoRollView* notes = NoteView(view);
    if (notes == nullptr) {
        return;
    }
    if (CWnd::GetCapture() != view) {
        SetToolCursor();
        notes->ShowPosition(std::max<int32_t>(0, notes->GetOrigin() + notes->PixelsToTicks(point.x)),
                            notes->PitchFromY(point.y));
        return;
    }
    const int32_t x = std::max<int32_t>(0, point.x);
    // Inverting twice at one x would only flicker, and no note would change.
    if (x != m_nLineX) {
        ScrubTo(notes, m_nLineX, x);
        m_nLineX = x;
    }
}

void CPianoRollToolScrub::OnLButtonUp(CWnd* view, UINT flags, CPoint point)
{
    CPianoRollView* notes = NoteView(view);
    if (notes == nullptr || CWnd::GetCapture() != view) {
        return;
    }
    // A cancel ends here too; its point does not matter, since m_nLineX says where the line is.
    ScrubTo(notes, m_nLineX, kNoLine);
    m_nLineX = kNoLine;
    CTool::OnLButtonUp(view, flags, point);
}
