#pragma once
// The track list's column header strip: the header texts over their columns (drawn shifted by the grid's
// horizontal scroll position), a press at a column's right edge resizes it, a press inside moves it.

#include "platform/app/CView.h"

class CTrackView;

class CTVLabels : public CView {
    DECLARE_DYNAMIC(CTVLabels)
public:
    static constexpr int kResizeCursor = 513;
    static constexpr int kHeaderImages = 107;
    static constexpr int kHeaderImage = 10;
    // Columns from this position on can be resized; from kFirstMovable on moved.
    static constexpr int kFirstResizable = 3;
    static constexpr int kFirstMovable = 2;

    CTVLabels() = default;
    BOOL CreateStrip(CWnd* frame, CTrackView* owner);
    void OnDraw(CDC* dc) override;

    // What a press at a strip x (window coordinates) would do: the column position to resize (its right edge
    // within a pixel) or to move; -1 when none.
    int ResizeColumnAt(int x) const;
    int MoveColumnAt(int x) const;

protected:
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;

private:
    // The grid's horizontal scroll position: strip x + scroll is the column table's x.
    int ScrollX() const;
    void Resize(int position, POINT start);
    void Move(int position, POINT start);
    // The window takes the new table as for hint 4332.
    void RefreshWindow();

    CTrackView* m_owner { nullptr };
};
