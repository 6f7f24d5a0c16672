#pragma once
// The piano roll's select tool. A click selects the note under it (Shift or Ctrl add to the selection, Ctrl on a
// selected note takes it out); a press on empty space draws a rubber band whose wholly enclosed heads are selected
// (with Ctrl turned over). A press on a selected note held for 100 ms, or moved 30 pixels, drags the whole
// selection: its outline follows the grid, and the drop moves the selected heads by whole grid steps in time and
// by rows in pitch as one undo step. Ctrl shows the copy cursor; the drop moves in either case.

#include <cstdint>

#include "platform/core/CRect.h"
#include "views/CPianoRollTool.h"

class CPianoRollView;

class CPianoRollToolSelect : public CPianoRollTool {
public:
    enum State { kIdle = 0, kPressed = 1, kDragging = 2, kBand = 3 };
    static constexpr UINT_PTR kHoldTimer = 1;
    static constexpr UINT kHoldTime = 100;
    static constexpr int kDragDistance = 30;
    static constexpr int kMoveCursor = 198;
    static constexpr int kCopyCursor = 199;

    CPianoRollToolSelect();

    void OnLButtonDown(CWnd* view, UINT flags, CPoint point) override;
    void OnMouseMove(CWnd* view, UINT flags, CPoint point) override;
    void OnLButtonUp(CWnd* view, UINT flags, CPoint point) override;
    void OnCtrlKey(CWnd* view, BOOL down) override;
    void OnTimer(CWnd* view, UINT_PTR id) override;

    int GetState() const { return m_nState; }

private:
    void DrawRubberBand(CPianoRollView* view);
    void DrawDragOutline(CPianoRollView* view);
    void StartDrag(CPianoRollView* view, bool copy);
    // Scrolls when the pointer is held beyond an edge and holds it inside; the rectangle keeps its place on the
    // notes. TRUE when the pane scrolled.
    BOOL AutoScroll(CPianoRollView* view, CPoint& point);
    bool SelectInBand(CPianoRollView* view, bool toggle);
    bool MoveSelection(CPianoRollView* view);

    int m_nState { kIdle };
    CRect m_rc;
    int m_nGrabX { 0 };
    int m_nGrabY { 0 };
    int m_nStartLeft { 0 };
    int m_nStartTop { 0 };
    int m_nSnapOffset { 0 };
    HCURSOR m_hMoveCursor { nullptr };
    HCURSOR m_hCopyCursor { nullptr };
    bool m_bWasSelected { false };
};
