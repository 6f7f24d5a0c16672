#pragma once
// The controller lane under the piano roll: one kind of performance value of the cursor's track over time as
// vertical bars (tempo as a step curve), on the note column's time scale, with a value scale beside it (the
// controller label view). The frame's four combo boxes choose the kind, the controller (picked or typed by name or
// number), the track and the ruler's grid; the lane fills them and answers their notifications.
//
// A value v stands at y = (top value - v) / values per pixel; the top value is the lane's vertical scroll place.

#include <cstdint>
#include <string>

#include "platform/core/CRect.h"
#include "views/CSplitterView.h"

class CBarItem;
class CComboBox;
class CControllerLabelView;
class CNameList;
class CPianoRollViewFrame;
class CTimeRulerView;

class CControllerView : public CSplitterView {
    DECLARE_DYNCREATE(CControllerView)
public:
    static constexpr int kTicksPerQuarter = 480;
    static constexpr LPARAM kHintPlayTime = 32000;
    static constexpr LPARAM kHintRepaint = 32002;
    static constexpr int kRowScrollBar = 59922;
    static constexpr int kGridCount = 11;
    static const char* const kGridNames[kGridCount];
    static const int32_t kGridTicks[kGridCount];
    // The kind texts are string resources 6025 to 6029.
    static constexpr UINT kFirstKindString = 6025;

    CControllerView() = default;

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
};
