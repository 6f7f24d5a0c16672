#pragma once
// The piano roll's line tool: in the note pane it draws, moves, copies and lengthens notes exactly as the draw
// tool does, through a draw tool of its own.

#include "views/CPianoRollToolDraw.h"

class CPianoRollToolLine : public CPianoRollTool {
public:
    CPianoRollToolLine();

    void OnLButtonDown(CWnd* view, UINT flags, CPoint point) override { m_draw.OnLButtonDown(view, flags, point); }
    void OnMouseMove(CWnd* view, UINT flags, CPoint point) override { m_draw.OnMouseMove(view, flags, point); }
    void OnLButtonUp(CWnd* view, UINT flags, CPoint point) override { m_draw.OnLButtonUp(view, flags, point); }
    void CancelTracking(CWnd* view) override { m_draw.CancelTracking(view); }

private:
    CPianoRollToolDraw m_draw;
};
