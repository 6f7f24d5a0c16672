#include "edit/CBracketTool.h"

#include <algorithm>

#include "draw/CArtist.h"
#include "draw/CurrentContext.h"
#include "foundation/CurrentTool.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CVesDoc.h"

int CBracketTool::KindOfCell(int cell)
{
    switch (cell) {
    case 8:
        return 3;
    case 9:
        return 2;
    case 10:
        return 1;
    default:
        return 127;
    }
}

BOOL CBracketTool::BackupRegion(int, int, int, int)
{
    // A new bracket widens the systems' indent, and the systems laid out again rewrite what the track measures
    // keep of them (places, the order of items at one time): every track measure is saved, so Undo gives each back.
    return BackupLayout() && BackupTracks(0, m_score != nullptr ? m_score->GetTrackCount() - 1 : -1) ? TRUE : FALSE;
}

void CBracketTool::BeginItemDrag(CDragState* state)
{
    m_frame = RECT { state->down.x - 1, state->down.y - 1, state->down.x - 1, state->down.y - 1 };
}

void CBracketTool::DragItem(CDragState* state)
{
    m_frame.right = state->point.x;
    m_frame.bottom = state->point.y;
}

void CBracketTool::DrawDragImage(CDragState*)
{
    if (CArtist* artist = Current().artist) {
        RECT r { std::min(m_frame.left, m_frame.right), std::min(m_frame.top, m_frame.bottom),
                 std::max(m_frame.left, m_frame.right), std::max(m_frame.top, m_frame.bottom) };
        artist->FrameRectDotted(r);
    }
}

void CBracketTool::DropItem(CDragState* state)
{
    if (!state->moved || m_score == nullptr || m_doc == nullptr) {
        // Nothing changes: the drawing state the press gave the staves goes back too.
        Undo();
        SetUndoable(false);
        return;
    }
    const int32_t top = std::min(state->down.y, state->point.y);
    const int32_t bottom = std::max(state->down.y, state->point.y);
    CScoreCursor upper = m_doc->GetCursor();
    CScoreCursor lower = upper;
    if (!m_score->FindStaffAt(state->down.x, top, &upper) || !m_score->FindStaffAt(state->point.x, bottom, &lower)) {
        SetUndoable(false);
        return;
    }
    m_staffRec = m_score->GetLine(upper.line)->GetStaff(upper.staff);
    const int first = upper.staff;
    const int last = lower.line == upper.line ? lower.staff : m_score->GetLine(upper.line)->GetStaffCount() - 1;
    const int kind = KindOfCell(CurrentTool().paletteCell);
    for (int l = 0; l < m_score->GetLineCount(); ++l) {
        m_score->GetLine(l)->AddBracket(kind, first, std::max(first, last));
    }
    SetChanged(true);
    SetItemPlaced(true);
    SetRedrawAll(true);
}
