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
#include <memory>

#include "foundation/CommandIds.h"
#include "platform/core/CRect.h"
#include "views/CSplitterView.h"

class CBarItem;
class CPianoRollTool;
class CPianoRollViewFrame;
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
    static constexpr LPARAM kHintCursorTime = Cmd::kViewCursorTime;
    static constexpr LPARAM kHintTrackChanged = Cmd::kViewCursorTrack;
    // Names of the undo steps.
    static constexpr uint32_t kModifyNotesUndo = Cmd::kModify;
    static constexpr uint32_t kAddNoteUndo = 6620;
    static constexpr UINT kEraseItemCommand = Cmd::kEraseItem;

    CPianoRollView();
    ~CPianoRollView() override;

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
    // The length and velocity a note drawn next gets; the draw tool passes on those of the note it edited last.
    int32_t GetNewNoteLength() const { return m_nNewNoteLength; }
    void SetNewNoteLength(int32_t length) { m_nNewNoteLength = length > 0 ? length : 1; }
    void SetVelocity(int velocity) { m_nVelocity = velocity; }
    void SetHideNotes(bool hide) { m_bHideNotes = hide; }
    CScore* GetScore() const { return m_pScore; }
    CTrack* GetTrackRecord() const { return m_pTrack; }
    // The frame the view is a pane of; null on its own.
    CPianoRollViewFrame* GetFrame() const;
    // The client area's size (the last one reported while there is no window).
    CRect GetClientArea() const { return ClientRect(); }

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
    // Repaints every selected head of the shown track that lies in the pane (with the look-back before it).
    void InvalidateSelectedNotes();
    // Paints one note bar as the pane draws it (coordinates held to the 16-bit range first); a displaced note,
    // played outside the measure that holds it, is framed in green.
    void PaintNote(CDC* dc, RECT rect, bool selected, bool displaced = false) const;

    /// The corner's readout: "bar:beat:tick", and the pitch's name and number unless pitch is -1
    void ShowPosition(int32_t time, int pitch);
    void ShowValue(bool show, long value);

    /// The time marker (drawn inverted: twice removes it)
    void SetTimeMarker(int32_t time);
    void DrawTimeMarker(CDC* dc, int32_t time);

    /// Score edits of the tools; each is one undo step and FALSE when nothing was changed
    BOOL EraseNoteAt(int x, int y);
    // "Erase Item" on one head (the document's command, so it is one undo step).
    BOOL EraseNote(CTrkBar* trkBar, CBarItem* item, int head);
    BOOL ModifyNote(CBarItem* item, int head, CTrkBar* trkBar, const PianoRollNote& note);
    BOOL AddNote(const PianoRollNote& note);

    /// Scrolling in time (low byte of the code) and pitch (high byte); TRUE when either changed or would change
    BOOL OnScroll(UINT scrollCode, UINT pos, BOOL doScroll = TRUE) override;
    // The note row's shared vertical bar: range min(127, rows)..127, top pitch 127 at its minimum.
    void UpdateVScrollBar();

    // One scroll step through the splitter (the ruler, keyboard and lane follow); TRUE when this pane moved.
    BOOL ScrollStep(UINT scrollCode);

    /// The editing tool: the frame's tool commands (33192 select .. 33196 scrub) make a new one; the class of the
    /// current tool is the one choice the whole window reads (null when none could be made)
    void SetSelectTool();
    void SetDrawTool();
    void SetLineTool();
    void SetEraseTool();
    void SetScrubTool();
    CPianoRollTool* GetTool() const { return m_pTool.get(); }
    // The command of the current tool's class; 0 without a tool.
    UINT GetToolCommand() const;
    // Makes the tool of a command current; FALSE for an id that is no tool command.
    BOOL SetToolCommand(UINT command);
    bool IsButtonDown() const { return m_bButtonDown; }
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
    // Escape (cancel) and Delete while a gesture holds the mouse go to the tool, and so does Ctrl.
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    void OnKeyUp(UINT key, UINT repeat, UINT flags) override;
    void OnContextMenu(CWnd* wnd, CPoint point) override;
    /// Mouse and timer messages go to the current tool
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnCancelMode() override;
    void OnTimer(UINT_PTR id) override;
    BOOL OnEraseBkgnd(CDC* dc) override;

private:
    // The client rectangle, from the window when there is one.
    CRect ClientRect() const;
    void SetTool(std::unique_ptr<CPianoRollTool> tool);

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
    int32_t m_nNewNoteLength { 480 };
    int m_nVelocity { 100 };
    std::unique_ptr<CPianoRollTool> m_pTool;
    bool m_bPercussion { false };
    bool m_bHideNotes { false };
    bool m_bButtonDown { false };
};
