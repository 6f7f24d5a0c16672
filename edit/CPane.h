#pragma once
// A light child window of the program's own (strips of controls, rulers, corner boxes, page surfaces): it keeps
// its place and size, paints through DrawPane with its paint context as the drawing context, and turns the mouse
// into OnClick, OnRightClick and OnMouseOver. Every click first ends the number entry under way.

#include <cstdint>

#include "platform/app/CWnd.h"

class CMouseTask;

class CPane : public CWnd {
public:
    // Every pane carries this window text; AdjustBy finds its sibling panes by it.
    static constexpr const char* kWindowText = "Pane";

    CPane() = default;

    // Creates the pane in owner (child, visible, control id 0) and enables it. Anchors: 0 at the owner's
    // left (top), 1 at its right (bottom), 3 moved and stretched with it, 2 unchanged.
    BOOL Create(CWnd* owner, UINT commandId, const RECT& rect, int16_t horizontalAnchor = 2,
                int16_t verticalAnchor = 2);

    /// Slots
    virtual void DrawPane(const RECT& update);
    virtual void OnClick(int x, int y, UINT flags);
    virtual void OnRightClick(int x, int y, UINT flags);
    // A character given to the pane.
    virtual void OnPaneChar(UINT character, UINT flags);
    virtual void OnMouseOver(int x, int y, UINT flags);
    virtual void MoveTo(int x, int y, BOOL invalidate);
    virtual void SetBounds(int x, int y, int width, int height);
    // Moves and sizes by a delta (dx, dy, dwidth, dheight); the following sibling panes hear of it.
    virtual void AdjustBy(const RECT& delta, BOOL update);
    virtual void StretchToParent(BOOL byWidth, BOOL byHeight);
    virtual void OnParentAdjusted(const RECT& rect);

    void Enable(BOOL flag);
    BOOL IsVisible() const;
    // The client rectangle at (0, 0).
    void GetLocalRect(RECT* rect) const;
    void ConvertPoint(int x, int y, POINT* out) const;
    // Drives a mouse task from a press at start until the button is released: button-down once, a move for every
    // mouse message that moves (in order, at the message's own point, held inside clip) and for every poll that
    // brings nothing, button-up once at the release's point (moved there first when it is not the last move's); each phase with a client context as the drawing
    // context.
    void TrackMouseTask(CMouseTask& task, POINT start, const RECT& clip);

    UINT GetCommandId() const { return m_commandId; }

protected:
    void OnPaint() override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnRButtonDown(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) override;
    void OnChar(UINT character, UINT repeat, UINT flags) override;

    int32_t m_x { 0 };
    int32_t m_y { 0 };
    int16_t m_width { 0 };
    int16_t m_height { 0 };
    int16_t m_horizontalAnchor { 2 };
    int16_t m_verticalAnchor { 2 };
    RECT m_ownerRect {};
    uint8_t m_enabled { 0 };
    UINT m_commandId { 0 };
    CWnd* m_owner { nullptr };

private:
    // Tells the sibling panes after this one of a change.
    void AdjustFollowing(const RECT& rect);
};
