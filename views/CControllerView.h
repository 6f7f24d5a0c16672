#pragma once
// The controller lane under the piano roll: one kind of performance value of the cursor's track over time as
// vertical bars (tempo as a step curve), on the note column's time scale, with a value scale beside it (the
// controller label view). The frame's four combo boxes choose the kind, the controller (picked or typed by name or
// number), the track and the ruler's grid; the lane fills them and answers their notifications.
//
// A value v stands at y = (top value - v) / values per pixel; the top value is the lane's vertical scroll place.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/CommandIds.h"
#include "platform/core/CRect.h"
#include "views/CSplitterView.h"

class CBarItem;
class CComboBox;
class CControllerLabelView;
class CNameList;
class CPianoRollViewFrame;
class CTimeRulerView;
class CTrkBar;
class CValueTool;

class CControllerView : public CSplitterView {
    DECLARE_DYNCREATE(CControllerView)
public:
    static constexpr int kTicksPerQuarter = 480;
    static constexpr LPARAM kHintPlayTime = Cmd::kViewCursorTime;
    static constexpr LPARAM kHintRepaint = Cmd::kViewCursorTrack;
    static constexpr int kRowScrollBar = 59922;
    static constexpr int kGridCount = 11;
    static const char* const kGridNames[kGridCount];
    static const int32_t kGridTicks[kGridCount];
    // The kind texts are string resources 6025 to 6029.
    static constexpr UINT kFirstKindString = 6025;

    // The unnamed undo step of the value tools, and the one of velocity strokes ("Modifies notes").
    static constexpr uint32_t kValuesUndo = 0;
    static constexpr uint32_t kVelocitiesUndo = Cmd::kModify;

    CControllerView();
    ~CControllerView() override;

    /// Kind and controller
    // Sets the kind; the controller goes back to 0, the top value to the range; the label view follows.
    void SetEventType(int kind);
    int GetEventType() const { return m_nKind; }
    int GetController() const { return m_nController; }
    int32_t GetValueRange() const;
    int32_t GetValuesPerPixel() const { return m_nValuesPerPixel; }
    // (range + 1) / 4, tempo (range + 1) / 10.
    int32_t GetLabelStep() const;
    bool IsTempoKind() const { return m_nKind == 4; }
    int32_t GetTopValue() const { return m_nTopValue; }
    int32_t GetScrollTime() const { return m_nScrollTime; }
    // The controller names of the instrument on the track's first voice's port and channel (kind 3 only).
    CNameList* GetControllerNames() const;
    // A typed name the list knows (numbers 0..127 only) or a number 0..127 becomes the controller.
    void ApplyControllerText(const std::string& text);

    /// Conversions
    bool IsLaneEvent(CBarItem* item) const;
    bool GetLaneValue(CBarItem* item, int head, int32_t* value) const;
    int32_t PointToValue(int y) const;
    int ValueToY(int32_t value) const;
    int TimeToX(int32_t time) const;
    int32_t XToTime(int x) const;
    // "bar:beat:tick\nvalue" for the frame's corner pane (the wheel less 8192).
    void ShowTip(int32_t time, int32_t value);
    int32_t GetLaneHeightValues() const;

    /// Value tools
    // The frame's tool commands (select, draw, line, erase, scrub) give the lane the matching tool.
    BOOL SetToolCommand(UINT command);
    UINT GetToolCommand() const;
    CValueTool* GetTool() const { return m_pTool.get(); }
    CRect GetLaneRect() const { return ClientRect(); }
    // Drawn values of the data kinds and tempo into the score, one undo step: the range's lane events go, then an
    // event is made where the drawn y changes (tempo: by more than 4 pixels). Mode 0 takes the straight line from
    // start to end, mode 1 the columns (entry = y + 1, 0 = not drawn). Measures are appended when the range
    // reaches past the score.
    void ApplyValues(CPoint start, int endX, int endY, int mode, const std::vector<int32_t>& columns);
    // A ramp from anchor to end; the inverted feedback line to the last drawn point is erased first.
    void CommitLine(CPoint anchor, CPoint last, CPoint end);
    // Velocities of the heads between t0 and t1 from a value per column (y + 1), or along a line when columns is
    // null; one "Modifies notes" step.
    void SetVelocities(int32_t t0, int32_t t1, const std::vector<int32_t>* columns, CPoint from, CPoint to);
    // One undo step removing the lane's events of t0..t1 (kind 0 removes nothing).
    void EraseValues(int32_t t0, int32_t t1);
    // Marks removed the lane's events in t0..t1 of the track (tempo: the measures' own marks); answers how many.
    int EraseRange(int track, int32_t t0, int32_t t1);
    // y0 + (y1 - y0) * (x - x0) / (x1 - x0), the product first; y0 when x0 == x1 or y0 == y1.
    static int Interpolate(int x, int x0, int x1, int y0, int y1);
    // The event head whose bar tip holds the point (kinds 0..3).
    bool HitTest(CPoint point, int32_t* time, CTrkBar** trkBar, CBarItem** item, int* head) const;
    void GetEventRect(CBarItem* item, int head, int32_t barStart, CRect* rect, bool tipOnly) const;
    // Selects (or with toggle flips) the lane's events of t0..t1 whose value lies in low..high.
    void SelectRange(int32_t t0, int32_t t1, int32_t low, int32_t high, bool toggle);

    /// Combo boxes of the frame
    void FillEventTypeCombo();
    void FillControllerCombo();
    void FillTrackCombo();
    void FillGridCombo();
    void OnEventTypeChosen();
    void OnTrackChosen();
    void OnGridChosen();
    // Enter (apply) or Esc (not) in the controller box: the box shows the current controller again.
    void EndControllerEdit(bool apply);

    /// Scrolling: time in the low byte of the code, values in the high byte
    BOOL OnScroll(UINT scrollCode, UINT pos, BOOL doScroll = TRUE) override;
    // One scroll of the lane that the splitter passes on (time to the ruler and the note pane, values to the scale),
    // every moved pane painted at once; whether the lane moved.
    BOOL ScrollStep(UINT scrollCode);
    void UpdateVScrollInfo();
    // The top value after a vertical scroll code (line steps of `line` values, pages of `page`), kept between the
    // lowest top that still shows 0 and the range. The value scale scrolls by the same rule.
    static int32_t ScrolledTopValue(UINT code, UINT pos, int32_t top, int32_t range, int32_t page, int32_t line);

    void OnDraw(CDC* dc) override;
    void OnInitialUpdate() override;
    void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject) override;
    BOOL OnCmdMsg(UINT id, int code, void* extra, CCmdHandlerInfo* handlerInfo) override;

protected:
    void OnSize(UINT type, int cx, int cy) override;
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar) override;
    void OnVScroll(UINT code, UINT pos, CScrollBar* bar) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnCancelMode() override;
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;

private:
    CPianoRollViewFrame* Frame() const;
    CComboBox* Combo(UINT id) const;
    CRect ClientRect() const;
    void DrawBar(CDC* dc, int x, int baseY, int valueY, bool selected) const;
    void DrawPlayMarker(CDC* dc, int32_t time) const;
    // The tempo of the first measure starting at or after the left edge (the last measure's when none does).
    int32_t TempoAtScrollTime() const;

    CControllerLabelView* m_pLabelView { nullptr };
    CTimeRulerView* m_pRuler { nullptr };
    int32_t m_nPlayTime { 0 };
    int32_t m_nScrollTime { 0 };
    int m_nKind { 0 };
    int m_nController { 0 };
    int32_t m_nTopValue { 127 };
    CRect m_rcClient;
    int32_t m_nValuesPerPixel { 1 };
    int32_t m_nTipTime { INT32_MIN };
    int32_t m_nTipValue { INT32_MIN };
    std::unique_ptr<CValueTool> m_pTool;
};
