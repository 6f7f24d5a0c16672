#pragma once
// The keyboard left of the piano roll's note view: the note view's pitch rows as piano keys with octave labels,
// or, for a percussion track whose instrument names its keys, those drum names. Its rows are always the note
// view's (same height, same top pitch through the shared vertical scroll bar). Pressing a key plays that pitch on
// the shown track's first voice; dragging over keys selects the track's notes whose pitch lies in the range.

#include <cstdint>

#include "views/CSplitterView.h"

class CPianoRollView;
class CPianoRollViewFrame;

class CPianoRollLabelView : public CSplitterView {
    DECLARE_DYNCREATE(CPianoRollLabelView)
public:
    static constexpr COLORREF kKeyboardBackground = RGB(255, 255, 239);
    static constexpr COLORREF kLabelText = RGB(0, 0, 64);
    static constexpr DWORD kAutoScrollDelay = 100;
    // From this row divisor on only the C lines and the octave labels are drawn.
    static constexpr int kSmallRows = 7;

    CPianoRollLabelView() = default;

    int GetTopPitch() const { return m_nTopPitch; }
    void SetTopPitch(int pitch) { m_nTopPitch = pitch < 0 ? 0 : (pitch > 127 ? 127 : pitch); }
    // Keyboard style, unless the track is a percussion track whose instrument names its keys.
    bool ShowsKeyboard();
    // The pitch of a row under a point's y, held to 0..127.
    int PitchAt(int y) const;
    bool IsDragging() const { return m_bDragging; }

    void OnSplitterChanged() override;
    void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject) override;
    // Vertical scrolling (the high byte of the code); TRUE when the top pitch changed or would change.
    BOOL OnScroll(UINT scrollCode, UINT pos, BOOL doScroll = TRUE) override;
    void UpdateScrollBar();
    void OnDraw(CDC* dc) override;

protected:
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnCancelMode() override;
    void OnVScroll(UINT code, UINT pos, CScrollBar* bar) override;

private:
    int RowHeight() const;
    int PixelsToRows(int y) const;
    int RowsToPixels(int rows) const;
    int Rows() const;
    // Ends a drag: note-off, feedback removed, the range's notes selected as the keys held ask.
    void EndDrag(UINT flags);
    // Inverted lines around the pitch range in this view and the note view; drawing it twice removes it.
    void DrawRange(int from, int to);
    void SelectRange(int low, int high, UINT flags);
    void PlayPitch(int pitch, bool on);

    CPianoRollViewFrame* m_pFrame { nullptr };
    CPianoRollView* m_pNoteView { nullptr };
    int m_nTopPitch { 72 };
    bool m_bDragging { false };
    int m_nDragPitch { 0 };
    int m_nAnchorPitch { 0 };
    int m_nVelocity { 100 };
};
