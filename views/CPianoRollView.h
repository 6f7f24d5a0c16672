#pragma once
// The piano roll's note pane: the notes and raw notes of the insertion cursor's track as bars on a grid of the 128
// pitches, time to the right and pitch upwards, with measure and beat lines from the score's meters and a
// current-time marker. It converts between pixels, ticks and pitches for the mouse tools and carries their score
// edits (add, change, erase a note), each one undo step.
//
// Geometry: a pitch row is (2 x line height) / row divisor pixels, the quotient taken first; the horizontal scale
// and the snap come from the time ruler. Without a row divisor (no frame) or without a ruler the conversions
// answer 0.

#include <cstdint>

#include "platform/core/CRect.h"
#include "views/CSplitterView.h"

class CBarItem;
class CScore;
class CTimeRulerView;
class CTrack;
class CTrkBar;

// A note as the draw tool describes it: absolute start and length in ticks, pitch, velocity and voice.
struct PianoRollNote {
    int32_t start { 0 };
    int32_t length { 480 };
    BYTE pitch { 60 };
    BYTE velocity { 100 };
    BYTE voice { 0 };
};

// What a hit test found under a point.
struct PianoRollHit {
    int zone { 0 }; // 0 none, 1 near the start, 2 the middle, 3 near the end (percussion: 1 or 2)
    int32_t time { 0 }; // the pointer's time in ticks
    CTrkBar* trkBar { nullptr };
    CBarItem* item { nullptr };
    int head { 0 };
};

class CPianoRollView : public CSplitterView {
    DECLARE_DYNCREATE(CPianoRollView)
public:
    static constexpr int kTicksPerQuarter = 480;
    static constexpr int kShortestBar = 60;
    static constexpr int kLookBackQuarters = 8;
    // Update hints: the cursor's time moved (value: the time), the cursor's track changed.
    static constexpr LPARAM kHintCursorTime = 32000;
    static constexpr LPARAM kHintTrackChanged = 32002;
    // Names of the undo steps.
    static constexpr uint32_t kModifyNotesUndo = 35001;
    static constexpr uint32_t kAddNoteUndo = 6620;
    static constexpr UINT kEraseItemCommand = 4207;

    CPianoRollView() = default;

    /// Layout the frame gives: the ruler of the column and the row divisor (2, 3, 4, 6, 8 or 12; 0 none)
    void SetRuler(CTimeRulerView* ruler) { m_pRuler = ruler; }
    CTimeRulerView* GetRuler() const { return m_pRuler; }
    void SetRowDivisor(int divisor) { m_nRowDivisor = divisor; }
    int GetRowDivisor() const { return m_nRowDivisor; }

    /// Coordinates (all integer)
    int PixelsToRows(int y) const;
    int RowsToPixels(int rows) const;
    int32_t PixelsToTicks(int32_t x) const;
    int32_t TicksToPixels(int32_t ticks) const;
    int PitchFromY(int y) const;
    int32_t SnapXToTime(int x) const;
    // No bar is shorter than 60 ticks; on a percussion track every bar is 60.
    int32_t GetDisplayLength(int32_t length) const;
    int32_t GetLookBackTicks() const { return m_nLookBack * kTicksPerQuarter; }

    int32_t GetOrigin() const { return m_nOrigin; }
    void SetOrigin(int32_t origin) { m_nOrigin = origin; }
    int GetTopPitch() const { return m_nTopPitch; }
    void SetTopPitch(int pitch) { m_nTopPitch = pitch < 0 ? 0 : (pitch > 127 ? 127 : pitch); }
    int32_t GetMarker() const { return m_nMarker; }
    int GetTrack() const { return m_nTrack; }
    bool IsPercussion() const { return m_bPercussion; }
    uint16_t GetNewNoteLength() const { return m_nNewNoteLength; }
    void SetHideNotes(bool hide) { m_bHideNotes = hide; }

    /// The track shown: always the insertion cursor's
    void RefreshTrackContext();
    // Calls OnTrackChanged when the cursor's track is not the one shown.
    void CheckTrack();
    void OnTrackChanged();
    // A top pitch that centres the track's notes (72 without a document or notes).
    int GetFitTopPitch();

    /// Hit testing and repainting single notes
    PianoRollHit HitTestNote(POINT point);
    // The bar of one head: left at its start, the display length long, one row high.
    void GetNoteRect(CBarItem* item, int head, int32_t measureStart, RECT* rect);
    void InvalidateNote(CBarItem* item, int head, int32_t measureStart);

    /// The time marker (drawn inverted: twice removes it)
    void SetTimeMarker(int32_t time);
    void DrawTimeMarker(CDC* dc, int32_t time);

    /// Score edits of the tools; each is one undo step and FALSE when nothing was changed
    BOOL EraseNoteAt(int x, int y);
    BOOL ModifyNote(CBarItem* item, int head, CTrkBar* trkBar, const PianoRollNote& note);
    BOOL AddNote(const PianoRollNote& note);

    /// Scrolling in time (low byte of the code) and pitch (high byte); TRUE when either changed or would change
    BOOL OnScroll(UINT scrollCode, UINT pos, BOOL doScroll = TRUE) override;
    // The note row's shared vertical bar: range min(127, rows)..127, top pitch 127 at its minimum.
    void UpdateVScrollBar();

    /// The editing tool the frame's tool commands chose (the command id, 33192 select .. 33196 scrub). The tools'
    /// mouse editing joins with the editing tools; until then the choice is kept and shown on the tool bar.
    UINT GetToolCommand() const { return m_nToolCommand; }
    void SetToolCommand(UINT command) { m_nToolCommand = command; }
    int GetVelocity() const { return m_nVelocity; }

    void OnDraw(CDC* dc) override;
    void OnInitialUpdate() override;
    void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject) override;
    // A hint's value (a time, a track) travels as the hint object's pointer value.
    static CObject* HintValue(intptr_t value) { return reinterpret_cast<CObject*>(value); }

protected:
    void OnSize(UINT type, int cx, int cy) override;
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar) override;
    void OnVScroll(UINT code, UINT pos, CScrollBar* bar) override;
    // Page Up/Down, Home, End and the arrows scroll the pitch rows (the keyboard with them).
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    void OnContextMenu(CWnd* wnd, CPoint point) override;

private:
    // The client rectangle, from the window when there is one.
    CRect ClientRect() const;
    // Paints one note bar (coordinates held to the 16-bit range first).
    void PaintNote(CDC* dc, RECT rect, bool selected) const;

    CTimeRulerView* m_pRuler { nullptr };
    int m_nRowDivisor { 0 };
    CScore* m_pScore { nullptr };
    CTrack* m_pTrack { nullptr };
    int m_nTrack { -1 };
    int32_t m_nOrigin { 0 };
    int32_t m_nMarker { 0 };
    CRect m_rcClient;
    int m_nLookBack { kLookBackQuarters };
    int m_nTopPitch { 0 };
    uint16_t m_nNewNoteLength { 480 };
    int m_nVelocity { 100 };
    bool m_bPercussion { false };
    bool m_bHideNotes { false };
    UINT m_nToolCommand { 33193 };
};
