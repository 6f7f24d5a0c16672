#pragma once
// The piano roll's draw tool. A press on empty space places a new note (a raw note of the cursor's voice with the
// view's last length and velocity) that follows the pointer in time and pitch until the release adds it. A press
// on a note picks it up: by its first third it moves in time, by its middle in pitch (each pitch sounding as it is
// reached), by its last third its length follows the pointer in steps of the grid; with Ctrl the drop adds a copy
// and leaves the note where it was. On a percussion track the two halves move in time and in pitch. The dragged
// bar is drawn over a saved copy of the screen under it, moved through a work bitmap when old and new places
// meet, so it does not flicker. Each drop is one undo step; Escape ends the gesture with nothing changed, and
// Delete during a length drag erases the note.

#include <cstdint>

#include "platform/core/CRect.h"
#include "platform/gdi/GdiObjects.h"
#include "views/CPianoRollTool.h"
#include "views/CPianoRollView.h"

class CBarItem;
class CDC;
class CTrkBar;

class CPianoRollToolDraw : public CPianoRollTool {
public:
    static constexpr int kCursor = 202;
    CPianoRollToolDraw();
    ~CPianoRollToolDraw() override;

    void OnLButtonDown(CWnd* view, UINT flags, CPoint point) override;
    void OnMouseMove(CWnd* view, UINT flags, CPoint point) override;
    void OnLButtonUp(CWnd* view, UINT flags, CPoint point) override;

    bool IsDragging() const { return m_bMoveTime || m_bMovePitch || m_bResize; }

private:
    // Hover: the position readout and a cursor by the part of the note under the pointer.
    void Hover(CPianoRollView* view, CPoint point);
    void DragLength(CPianoRollView* view, CPoint point);
    void DragNote(CPianoRollView* view, CPoint point);
    // Scrolls the pane when the pointer is held beyond an edge the drag moves across, and holds the point inside;
    // TRUE when the pane scrolled.
    BOOL AutoScroll(CPianoRollView* view, CPoint& point);
    // The point as the drag takes it: a direction the drag does not move in is held where the bar is.
    void HoldPoint(CPianoRollView* view, CPoint& point);
    void ReleaseLength(CPianoRollView* view, UINT flags);
    void ReleaseMove(CPianoRollView* view, UINT flags, CPoint point);
    void Sound(CPianoRollView* view, const PianoRollNote& note, bool on);
    // The head's length in the score record (the length drag shows it there while it runs).
    void SetHeadLength(int32_t length);
    int32_t HeadLength() const;

    /// The drag image: a save-under of the screen, the bar's picture and a work area twice the bar's size
    bool MakeImages(CPianoRollView* view, bool selected);
    void DeleteImages();
    // Copies a bitmap of the bar's size onto the screen at the bar.
    void CopyToBar(CDC* screen, CBitmap& bitmap);
    void DrawImage(CDC* screen);
    void RestoreUnder(CDC* screen);
    void MoveImage(CPianoRollView* view, int left, int top);

    bool m_bMoveTime { false };
    bool m_bMovePitch { false };
    bool m_bResize { false };
    bool m_bMoveOriginal { false };
    PianoRollNote m_noteSounding;
    PianoRollNote m_note;
    PianoRollNote m_noteStart;
    CTrkBar* m_pTrkBar { nullptr };
    CBarItem* m_pItem { nullptr };
    int m_nHead { 0 };
    int32_t m_nGrab { 0 };
    CPoint m_offset;
    CRect m_bar;
    // What a length drag puts back before it records its step, and what the view's next note had.
    int32_t m_nOldLength { 0 };
    int32_t m_nOldNewNoteLength { 0 };
    int m_nOldVelocity { 0 };
    CBitmap m_saveUnder;
    CBitmap m_image;
    CBitmap m_work;
    bool m_bImageShown { false };
};
