#pragma once
// The piano roll's eraser: a press erases the head under it, and a move with the button held erases each head it
// passes over, one "Erase Item" step per head. It takes no capture.

#include "views/CPianoRollTool.h"

class CPianoRollToolErase : public CPianoRollTool {
public:
    static constexpr int kCursor = 200;
    CPianoRollToolErase();

    void OnLButtonDown(CWnd* view, UINT flags, CPoint point) override;
    void OnMouseMove(CWnd* view, UINT flags, CPoint point) override;
    // Nothing to cancel: no gesture holds the mouse.
    void CancelTracking(CWnd* view) override { CTool::CancelTracking(view); }
};
