/*
 * Shows one kind of timed value of the cursor's track, or the score's tempo, as a lane of bars or
 * a curve, and edits it. Mouse input goes to the current value tool; the edit methods turn pixels
 * into times and values, record an undo step, change the score through LaneEvents and update the
 * views. The scroll time and top value are the base of the conversions in both directions.
 * OnInitialUpdate has to fetch the ruler and label view from the frame first, since without a
 * ruler times and x positions come out as 0. Combo box notifications arrive in OnCmdMsg, which
 * switches kind, controller, track or grid.
 */
#include "views/CControllerView.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "InstrMgr/CInstrument.h"
#include "InstrMgr/CNameList.h"
#include "InstrMgr/CNameMgr.h"
#include "foundation/ResString.h"
#include "platform/app/CPaintDC.h"
#include "platform/app/CSplitterWnd.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/dlg/CComboBox.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/win/Input.h"
#include "platform/win/Window.h"
#include "score/CBar.h"
#include "score/CBarItem.h"
#include "score/CItemArray.h"
#include "score/CScore.h"
#include "score/CScoreTask.h"
#include "score/CUndoTaskScope.h"
#include "score/CSelect.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/LaneEvents.h"
#include "views/CControllerLabelView.h"
#include "views/CPianoRollView.h"
#include "views/CPianoRollViewFrame.h"
#include "views/CTimeRulerView.h"
#include "views/CValueTool.h"

IMPLEMENT_DYNCREATE(CControllerView, CSplitterView)

const char* const CControllerView::kGridNames[kGridCount] = {
    "Whole",          "Half",      "Half Triplet",      "Quarter",       "Quarter Triplet",      "Eighth",
    "Eighth Triplet", "Sixteenth", "Sixteenth Triplet", "Thirty Second", "Thirty Second Triplet",
};
// Runs parallel to kGridNames: one index serves both tables and the grid combo, so entries must be
// added or moved in step. A quarter is 480 ticks and a triplet two thirds of its plain value, as
// 480 * 2 / 3 = 320.
const int32_t CControllerView::kGridTicks[kGridCount] = { 1920, 960, 640, 480, 320, 240, 160, 120, 80, 60, 40 };

namespace {

constexpr COLORREF kBackground = RGB(255, 255, 255);
constexpr COLORREF kGridLine = RGB(208, 208, 208);
constexpr COLORREF kMeasureLine = RGB(128, 128, 128);
constexpr COLORREF kValue = RGB(0, 0, 0);
constexpr COLORREF kSelectedValue = RGB(0, 0, 255);
constexpr COLORREF kTempoCurve = RGB(0, 0, 0);
// Measures this far left of the edge are not drawn (their events cannot reach into the lane).
constexpr int32_t kLookBack = 3840;

// Keeps a coordinate inside the signed 16-bit range with some margin. A far-off position such as
// 50000 becomes 32000, which still lies on the same side of the lane.
int ControllerViewClamp16(int32_t v)
{
    return std::clamp<int32_t>(v, -32000, 32000);
}

// A score holds at most this many measures: a stroke far past the end appends no more.
constexpr int kMostMeasures = 9999;

// Takes back the newest history step and then clears the redo list, so the step cannot be brought
// back with Redo. The step to drop must therefore still be the newest one when this is called.
void DropFailedStep(CVesDoc* doc)
{
    doc->GetHistory().Undo();
    doc->GetHistory().DropRedoTasks();
}

// A lane edit's step is recorded before the edit is made. A stroke that leaves the score as it was (values over a
// stretch without notes, an eraser over no event) takes no step: the step is dropped again and the modified mark
// given back.
class LaneStepProof {
public:
    // Build this before the undo step is made and before the first change: the content bytes and
    // the modified mark taken here are what the edit is later compared with.
    explicit LaneStepProof(CVesDoc* doc) : m_doc(doc), m_modified(doc->IsModified() != FALSE)
    {
        m_kept = doc->ContentBytes(&m_before);
    }
    // True when the step was dropped.
    bool DropIfUnchanged()
    {
        std::vector<BYTE> now;
        // If either snapshot could not be taken, the edit counts as changed and its step is kept,
        // so a real change is not thrown away in doubt.
        if (!m_kept || !m_doc->ContentBytes(&now) || now != m_before) {
            return false;
        }
        DropFailedStep(m_doc);
        // The mark is given back after the undo, so that it ends as it was before the edit
        // whatever the undo did to it.
        m_doc->SetModified(m_modified);
        return true;
    }

private:
    CVesDoc* m_doc;
    bool m_modified;
    bool m_kept { false };
    std::vector<BYTE> m_before;
};

// The undo step of a lane edit. Tempo marks live in the measures and appended measures change the layout: then the
// whole layout and every track's measures are saved, so one Undo takes the marks and the new measures back.
CScoreTask* LaneUndo(CVesDoc* doc, uint32_t name, bool wholeLayout, int track, int first, int last)
{
    CScore* score = doc->GetScore();
    // The score must have at least one measure, because clamp needs an upper bound not below 0.
    // Callers may pass measures outside the score: with 8 measures, -1 to 9 becomes 0 to 7.
    const int end = score->GetBarCount() - 1;
    first = std::clamp(first, 0, end);
    last = std::clamp(last, 0, end);
    if (!wholeLayout) {
        return CreateUndoTask(doc, name, track, first, last);
    }
    // The arrays hold the measures' records; their items are kept by the measures' own copies.
    CScoreTask* task = CreateUndoTask(doc, name, -1, 0, 0);
    // A tempo edit can run without a valid cursor track; then there are no track measures to save.
    const bool hasTrack = track >= 0 && track < score->GetTrackCount();
    // The backups run in order and stop at the first failure. A partly filled step could not
    // restore the score, so it is dropped and the null result tells the caller to leave the score
    // alone.
    if (task != nullptr &&
        (!task->BackupTrkBarArrays(0, score->GetTrackCount() - 1) || !task->BackupBars(first, last) ||
         (hasTrack && !task->BackupTrackBars(track, first, track, last)))) {
        DropFailedStep(doc);
        return nullptr;
    }
    return task;
}

// The start of a head (velocity) or an item within its measure.
int32_t EventTime(CBarItem* item, int head, bool velocity)
{
    // The cast makes a head's start signed, since a head may begin before its item's measure:
    // 0xFFEC reads as -20, not 65516.
    return velocity ? static_cast<int16_t>(item->GetPartStart(static_cast<int16_t>(head))) : item->GetSignedTime();
}

// Waits shown over a lane edit.
class WaitScope {
public:
    explicit WaitScope(CCmdTarget* target) : m_target(target) { m_target->BeginWaitCursor(); }
    // Ending the wait cursor in the destructor covers the early returns of an edit as well as its
    // normal end.
    ~WaitScope() { m_target->EndWaitCursor(); }
    WaitScope(const WaitScope&) = delete;
    WaitScope& operator=(const WaitScope&) = delete;

private:
    CCmdTarget* m_target;
};

} // namespace

CControllerView::CControllerView() = default;
CControllerView::~CControllerView() = default;

/// Kind

void CControllerView::SetEventType(int kind)
{
    // The kind is set first because the range, the scroll line and the values per pixel depend on
    // it. A kind outside the list is moved to the nearest valid one.
    m_nKind = std::clamp(kind, 0, LaneEvents::kKindCount - 1);
    m_nController = 0;
    // The wheel's span is far wider than the other scales can show at 1 value per pixel; at 128
    // per pixel, 16384 values take 128 pixels.
    m_nValuesPerPixel = m_nKind == LaneEvents::kWheel ? 128 : 1;
    // A new kind starts scrolled to its highest value. The label view keeps its own copy of the
    // top, so it has to be told here or its numbers would belong to the former scale.
    m_nTopValue = GetValueRange();
    if (m_pLabelView != nullptr) {
        m_pLabelView->SetTopValue(m_nTopValue);
    }
    UpdateVScrollInfo();
}

int32_t CControllerView::GetValueRange() const
{
    return LaneEvents::ValueRange(m_nKind);
}

int32_t CControllerView::GetLabelStep() const
{
    // The added 1 makes the steps even: a range of 127 gives 128 / 4 = 32. A very small range
    // would give 0, which is why the drawing code raises the step to at least 1.
    return (GetValueRange() + 1) / (IsTempoKind() ? 10 : 4);
}

// Looks up the instrument assigned to the output port and channel of the cursor track's voice 0
// and returns its controller names. Null is a normal result, for another kind, no score, no valid
// track or no instrument; callers then work with plain numbers.
CNameList* CControllerView::GetControllerNames() const
{
    CVesDoc* doc = GetOwnerDoc();
    if (m_nKind != LaneEvents::kControl || doc == nullptr || doc->GetScore() == nullptr) {
        return nullptr;
    }
    CScore* score = doc->GetScore();
    const int track = doc->GetCursor().track;
    if (track < 0 || track >= score->GetTrackCount()) {
        return nullptr;
    }
    CTrack* t = score->GetTrack(track);
    const CInstrument* instrument =
        NameMgr().GetAssignedInstrument(CNameMgr::OutputPortIndex(t->GetVoiceDevice(0)), t->GetVoiceChannel(0));
    return instrument != nullptr ? instrument->GetControllerNames() : nullptr;
}

// Tries the text as a controller name first and as a number second, so a name made of digits wins
// over the number. Text that is neither leaves the current controller as it is.
void CControllerView::ApplyControllerText(const std::string& text)
{
    int number = m_nController;
    bool found = false;
    // Names of numbers past 127 are not controllers: they cannot be sent as a data byte.
    if (CNameList* names = GetControllerNames()) {
        int pos = -1, n = 0;
        std::string name;
        while (!found && names->GetNextName(&pos, &n, &name)) {
            // Case does not matter, and the first matching name ends the search.
            if (n >= 0 && n <= 127 && strcasecmp(name.c_str(), text.c_str()) == 0) {
                number = n;
                found = true;
            }
        }
    }
    if (!found) {
        char* end = nullptr;
        const long value = std::strtol(text.c_str(), &end, 10);
        // The whole text has to be a number: "7" is taken, "7x" is not. The test for empty text is
        // needed because strtol gives 0 for it with the end pointer on the terminator, which would
        // choose controller 0.
        if (!text.empty() && end != nullptr && *end == '\0' && value >= 0 && value <= 127) {
            number = static_cast<int>(value);
        }
    }
    if (number != m_nController) {
        m_nController = number;
        if (m_hWnd != nullptr) {
            Invalidate();
        }
    }
}

/// Conversions

bool CControllerView::IsLaneEvent(CBarItem* item) const
{
    return LaneEvents::IsLaneEvent(item, m_nKind, m_nController);
}

bool CControllerView::GetLaneValue(CBarItem* item, int head, int32_t* value) const
{
    return LaneEvents::GetLaneValue(item, head, m_nKind, m_nController, value);
}

int32_t CControllerView::PointToValue(int y) const
{
    // With a top of 127 and 1 value per pixel, y 27 gives 100. Points above or below the scale
    // give its nearest end.
    return std::clamp<int32_t>(m_nTopValue - y * m_nValuesPerPixel, 0, GetValueRange());
}

int CControllerView::ValueToY(int32_t value) const
{
    // The division drops the remainder, so a value does not survive the way to a row and back
    // exactly on the wheel. With a top of 16383, 8192 falls on row 63, and row 63 reads back as
    // 8319.
    return ControllerViewClamp16((m_nTopValue - value) / m_nValuesPerPixel);
}

int CControllerView::TimeToX(int32_t time) const
{
    // x counts from the scroll time, so a time left of the edge gives a negative x. XToTime is the
    // way back, within the ruler's resolution.
    return m_pRuler != nullptr ? ControllerViewClamp16(m_pRuler->TicksToPixels(time - m_nScrollTime)) : 0;
}

int32_t CControllerView::XToTime(int x) const
{
    return m_pRuler != nullptr ? m_nScrollTime + m_pRuler->PixelsToTicks(x) : 0;
}

int32_t CControllerView::GetLaneHeightValues() const
{
    // The lane's height expressed in values is the page size for vertical scrolling and for the
    // scroll bar's thumb.
    return ClientRect().Height() * m_nValuesPerPixel;
}

void CControllerView::ShowTip(int32_t time, int32_t value)
{
    // Mouse moves that stay on the same tick and value do not set the text again. The pair is
    // remembered even when there is no frame to show it.
    if (time == m_nTipTime && value == m_nTipValue) {
        return;
    }
    m_nTipTime = time;
    m_nTipValue = value;
    CVesDoc* doc = GetOwnerDoc();
    CPianoRollViewFrame* frame = Frame();
    if (doc == nullptr || frame == nullptr) {
        return;
    }
    // A point left of the score's start is shown as time 0. The wheel is shown relative to its
    // centre, so a stored 8192 reads as 0.
    int bar = 0, beat = 0, tick = 0;
    doc->TimeToBarBeatTick(std::max(time, 0), bar, beat, tick);
    char text[64];
    // The measure and beat come 1-based, as the note pane shows them.
    std::snprintf(text, sizeof text, "%d:%d:%03d\n%d", bar, beat, tick,
                  m_nKind == LaneEvents::kWheel ? value - LaneEvents::kWheelCentre : value);
    frame->SetCornerText(text);
}

void CControllerView::OnMouseMove(UINT flags, CPoint point)
{
    // With a tool set, showing the tip during a move is left to the tool; the base class gets the
    // move in both cases.
    if (m_pTool != nullptr) {
        m_pTool->OnMouseMove(this, flags, point);
    } else {
        ShowTip(XToTime(point.x), PointToValue(point.y));
    }
    CSplitterView::OnMouseMove(flags, point);
}

void CControllerView::OnLButtonDown(UINT flags, CPoint point)
{
    // Escape comes here while a gesture runs.
    if (GetFocus() != this) {
        SetFocus();
    }
    if (m_pTool != nullptr) {
        m_pTool->OnLButtonDown(this, flags, point);
    }
}

void CControllerView::OnLButtonUp(UINT flags, CPoint point)
{
    if (m_pTool != nullptr) {
        m_pTool->OnLButtonUp(this, flags, point);
    }
}

void CControllerView::OnCancelMode()
{
    CSplitterView::OnCancelMode();
    // When the system cancels the mode, for instance as a dialog opens, the mouse button's release
    // may not come here, so a running gesture has to end now.
    if (m_pTool != nullptr) {
        m_pTool->CancelTracking(this);
    }
}

void CControllerView::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    // Escape is used up just while this view holds the mouse capture, that is during a gesture.
    // Otherwise it goes on to the base class like other keys.
    if (key == VK_ESCAPE && m_pTool != nullptr && GetCapture() == this) {
        m_pTool->CancelTracking(this);
        return;
    }
    CSplitterView::OnKeyDown(key, repeat, flags);
}

/// Value tools

BOOL CControllerView::SetToolCommand(UINT command)
{
    // The new tool is built before the old one is touched, so an unknown command returns FALSE
    // with the current tool and its gesture still in place.
    std::unique_ptr<CValueTool> tool;
    switch (command) {
    case CPianoRollViewFrame::kSelectTool:
        tool = std::make_unique<CValueToolSelect>();
        break;
    case CPianoRollViewFrame::kDrawTool:
        tool = std::make_unique<CValueToolDraw>();
        break;
    case CPianoRollViewFrame::kLineTool:
        tool = std::make_unique<CValueToolLine>();
        break;
    case CPianoRollViewFrame::kEraseTool:
        tool = std::make_unique<CValueToolErase>();
        break;
    case CPianoRollViewFrame::kScrubTool:
        tool = std::make_unique<CValueToolScrub>();
        break;
    default:
        return FALSE;
    }
    // A gesture of the old tool ends unapplied.
    if (m_pTool != nullptr && m_hWnd != nullptr && GetCapture() == this) {
        m_pTool->CancelTracking(this);
    }
    m_pTool = std::move(tool);
    return TRUE;
}

UINT CControllerView::GetToolCommand() const
{
    // Finds the command from the tool's class, the reverse of the switch in SetToolCommand. A new
    // tool needs an entry in both; without a tool the casts give null and the result is 0.
    CValueTool* tool = m_pTool.get();
    if (dynamic_cast<CValueToolSelect*>(tool) != nullptr) {
        return CPianoRollViewFrame::kSelectTool;
    }
    if (dynamic_cast<CValueToolDraw*>(tool) != nullptr) {
        return CPianoRollViewFrame::kDrawTool;
    }
    if (dynamic_cast<CValueToolLine*>(tool) != nullptr) {
        return CPianoRollViewFrame::kLineTool;
    }
    if (dynamic_cast<CValueToolErase*>(tool) != nullptr) {
        return CPianoRollViewFrame::kEraseTool;
    }
    return dynamic_cast<CValueToolScrub*>(tool) != nullptr ? CPianoRollViewFrame::kScrubTool : 0;
}

int CControllerView::Interpolate(int x, int x0, int x1, int y0, int y1)
{
    // Equal x ends would divide by zero, so a vertical line answers with its first y. A level line
    // gives the same y without calculation.
    if (x0 == x1 || y0 == y1) {
        return y0;
    }
    // The product is formed in 64 bits before dividing, so long lines do not overflow. From (0,
    // 20) to (10, 40), x 5 gives 20 + 20 * 5 / 10 = 30.
    return static_cast<int>(y0 + static_cast<int64_t>(y1 - y0) * (x - x0) / (x1 - x0));
}

void CControllerView::ApplyValues(CPoint start, int endX, int endY, int mode, const std::vector<int32_t>& columns)
{
    CVesDoc* doc = GetOwnerDoc();
    CScore* score = doc != nullptr ? doc->GetScore() : nullptr;
    // Velocities belong to notes that already exist and cannot be placed freely, so that kind is
    // turned away here and goes through SetVelocities.
    if (score == nullptr || score->GetBarCount() <= 0 || m_nKind == LaneEvents::kVelocity) {
        return;
    }
    const bool tempo = IsTempoKind();
    const int track = doc->GetCursor().track;
    // Tempo marks live in the score's measures, so tempo can be drawn without a valid track.
    if (!tempo && (track < 0 || track >= score->GetTrackCount())) {
        return;
    }
    WaitScope wait(this);
    // A stroke may run from right to left. The sorted ends serve the loop and the erased stretch,
    // while Interpolate below still gets the ends in the order they were drawn.
    const int x0 = std::min<int>(start.x, endX), x1 = std::max<int>(start.x, endX);
    const int32_t t0 = std::max<int32_t>(XToTime(x0), 0), t1 = std::max<int32_t>(XToTime(x1), 0);
    // A time past the end gives a measure index at or beyond the measure count. That is how a
    // stroke into empty space is noticed and new measures are asked for.
    const int first = score->TimeToBar(t0), last = score->TimeToBar(t1);
    // The snapshot must come before the undo step and before measures are appended, as it has to
    // hold the untouched score.
    LaneStepProof proof(doc);
    CUndoTaskScope current(doc);
    // One measure on each side is saved as well; LaneUndo cuts the range to the score. Tempo edits
    // and strokes past the end ask for the whole layout.
    CScoreTask* task =
        current.Take(LaneUndo(doc, kValuesUndo, tempo || last >= score->GetBarCount(), track, first - 1, last + 1));
    if (task == nullptr) {
        return;
    }
    // The index of the last measure before appending is kept, because CarryFinalBarline is told
    // where the final barline stood.
    const int formerLast = score->GetBarCount() - 1;
    while (last >= score->GetBarCount()) {
        // When the limit is reached or a measure cannot be added, no values are written. Measures
        // already appended stay part of the undo step, so the views are updated before leaving.
        if (score->GetBarCount() >= kMostMeasures || score->AppendBar(FALSE) == nullptr) {
            score->CarryFinalBarline(formerLast);
            task->UpdateViews();
            return;
        }
    }
    score->CarryFinalBarline(formerLast);
    // The stretch is emptied before the new values go in. The stroke thus replaces what was there,
    // and old events do not remain between the new ones.
    EraseRange(track, t0, t1);
    int lastY = CValueTool::kNone;
    for (int x = x0; x <= x1; ++x) {
        int y = 0;
        if (mode == 0) {
            y = Interpolate(x, start.x, endX, start.y, endY);
        } else if (x >= 0 && x < static_cast<int>(columns.size()) && columns[static_cast<size_t>(x)] != 0) {
            // A column stores its y plus 1, so that 0 can mean the stroke did not touch it: row 0
            // is stored as 1. Untouched columns are skipped and get no event.
            y = columns[static_cast<size_t>(x)] - 1;
        } else {
            continue;
        }
        // Thins the events by comparing with the last row written, not the last column seen. For
        // tempo, rows 50, 52, 54, 55 write just 50 and 55, since a move of up to 4 pixels is
        // passed over; other kinds skip an unchanged row.
        if (lastY != CValueTool::kNone && (tempo ? std::abs(y - lastY) <= 4 : y == lastY)) {
            continue;
        }
        lastY = y;
        const int32_t time = std::max<int32_t>(XToTime(x), 0);
        const int bar = std::min(score->TimeToBar(time), score->GetBarCount() - 1);
        // The extra 1 puts wheel values on multiples of 128: with a top of 16383, row 64 gives
        // 8192 instead of 8191.
        int32_t value = m_nTopValue - y * m_nValuesPerPixel + (m_nKind == LaneEvents::kWheel ? 1 : 0);
        CTrkBar* trkBar = tempo ? nullptr : score->GetTrackBar(track, bar);
        // Events are stored relative to their measure, hence the subtracted start time. If one
        // cannot be added, the loop ends and the values written so far stay.
        if (LaneEvents::AddEvent(trkBar, score->GetBar(bar), m_nKind, m_nController,
                                 time - score->GetBarStartTime(bar), value, true) == nullptr) {
            break;
        }
    }
    // Changed tempo marks need the score's signatures updated from the first measure. This happens
    // before the comparison below, so that the compared content is the finished state.
    if (tempo) {
        score->UpdateSignatures(0, FALSE);
    }
    // Once the step is dropped, the task must not be used any more, so the method leaves before
    // updating views through it.
    if (proof.DropIfUnchanged()) {
        return;
    }
    task->UpdateViews();
    CVesDoc::InvalidateGraphicPanes(this);
}

void CControllerView::CommitLine(CPoint anchor, CPoint last, CPoint end)
{
    // The line from anchor to last is inverted before the edit repaints the lane. The values
    // themselves run to end, which may be another point than last.
    CValueTool::InvertLine(this, anchor, last);
    if (m_nKind != LaneEvents::kVelocity) {
        ApplyValues(anchor, end.x, end.y, 0, {});
        return;
    }
    // Only the times are sorted. The two points keep their order, so that each end of the line
    // stays paired with its own y.
    const int32_t ta = XToTime(anchor.x), te = XToTime(end.x);
    SetVelocities(std::min(ta, te), std::max(ta, te), nullptr, anchor, end);
}

// Gives new velocities to the heads between t0 and t1. Without columns the value is read off the
// line between the two points; with columns it comes from the freehand rows. No events are created
// and no measures appended, so a stroke over empty time changes nothing.
void CControllerView::SetVelocities(int32_t t0, int32_t t1, const std::vector<int32_t>* columns, CPoint from, CPoint to)
{
    CVesDoc* doc = GetOwnerDoc();
    CScore* score = doc != nullptr ? doc->GetScore() : nullptr;
    const int track = doc != nullptr ? doc->GetCursor().track : -1;
    if (score == nullptr || track < 0 || track >= score->GetTrackCount() || score->GetBarCount() <= 0) {
        return;
    }
    // A freehand stroke starts a measure early: a head's offset may place it before its item's measure.
    const int first = std::max(score->TimeToBar(t0) - (columns != nullptr ? 1 : 0), 0);
    // A stroke that begins past the last measure has no heads to change and makes no undo step.
    if (first >= score->GetBarCount()) {
        return;
    }
    const int last = std::min(score->TimeToBar(t1), score->GetBarCount() - 1);
    LaneStepProof proof(doc);
    CUndoTaskScope current(doc);
    CScoreTask* task = current.Take(CreateUndoTask(doc, kVelocitiesUndo, track, first, std::max(first, last)));
    if (task == nullptr) {
        return;
    }
    const int32_t reach = t1 + (columns != nullptr ? kTicksPerQuarter : 0);
    for (int b = first; b < score->GetBarCount() && score->GetBarStartTime(b) <= reach; ++b) {
        const int32_t barStart = score->GetBarStartTime(b);
        for (CBarItem* item : score->GetTrackBar(track, b)->LiveItems()) {
            for (int h = 0; item->IsNoteOrRaw() && h < item->GetPartCount(); ++h) {
                const int32_t time = barStart + EventTime(item, h, true);
                // The outer loop works in whole measures, so each head is tested against the exact
                // stretch, both ends included.
                if (time < t0 || time > t1) {
                    continue;
                }
                const int x = TimeToX(time);
                int y = 0;
                if (columns == nullptr) {
                    y = Interpolate(x, from.x, to.x, from.y, to.y);
                } else if (x >= 0 && x < static_cast<int>(columns->size()) && (*columns)[static_cast<size_t>(x)] != 0) {
                    // The same column coding as in ApplyValues: y plus 1, with 0 for a column the
                    // stroke did not touch.
                    y = (*columns)[static_cast<size_t>(x)] - 1;
                } else {
                    continue;
                }
                // The row becomes a value in the same way as in PointToValue, but without its
                // clamp to the range.
                LaneEvents::SetHeadVelocity(item, h, m_nTopValue - y * m_nValuesPerPixel);
            }
        }
    }
    if (proof.DropIfUnchanged()) {
        return;
    }
    task->UpdateViews();
    CVesDoc::InvalidateGraphicPanes(this);
}

void CControllerView::EraseValues(int32_t t0, int32_t t1)
{
    CVesDoc* doc = GetOwnerDoc();
    CScore* score = doc != nullptr ? doc->GetScore() : nullptr;
    const int track = doc != nullptr ? doc->GetCursor().track : -1;
    if (score == nullptr || m_nKind == LaneEvents::kVelocity || track < 0 || track >= score->GetTrackCount()) {
        return;
    }
    const int first = score->TimeToBar(t0);
    // Unlike drawing, erasing adds no measures: a stretch that begins past the end is ignored.
    if (first >= score->GetBarCount()) {
        return;
    }
    LaneStepProof proof(doc);
    CUndoTaskScope current(doc);
    // The last measure may lie past the end here, since LaneUndo limits it to the score.
    CScoreTask* task = current.Take(LaneUndo(doc, kValuesUndo, IsTempoKind(), track, first, score->TimeToBar(t1)));
    if (task == nullptr) {
        return;
    }
    EraseRange(track, t0, t1);
    if (IsTempoKind()) {
        score->UpdateSignatures(0, FALSE);
    }
    // An eraser that met no event leaves the content equal, and the empty step is taken out of the
    // history again.
    if (proof.DropIfUnchanged()) {
        return;
    }
    task->UpdateViews();
    CVesDoc::InvalidateGraphicPanes(this);
}

// Removes the events of the shown kind between t0 and t1, both in score time, and returns how many
// went. It records no undo step, so the caller must have made one before; ApplyValues and
// EraseValues both do.
int CControllerView::EraseRange(int track, int32_t t0, int32_t t1)
{
    CVesDoc* doc = GetOwnerDoc();
    CScore* score = doc != nullptr ? doc->GetScore() : nullptr;
    if (score == nullptr || (!IsTempoKind() && (track < 0 || track >= score->GetTrackCount()))) {
        return 0;
    }
    int erased = 0;
    for (int b = score->TimeToBar(t0); b < score->GetBarCount() && score->GetBarStartTime(b) <= t1; ++b) {
        const int32_t barStart = score->GetBarStartTime(b);
        CTrkBar* trkBar = IsTempoKind() ? nullptr : score->GetTrackBar(track, b);
        // The limits are turned into the measure's own time and may fall outside it. For 1000 to
        // 3000 and a measure at 1920 they are -920 and 1080.
        erased += LaneEvents::EraseRange(trkBar, score->GetBar(b), m_nKind, m_nController, t0 - barStart,
                                         t1 - barStart);
        // Tempo marks have no track measure, so there is nothing to purge for them.
        if (trkBar != nullptr) {
            trkBar->PurgeDeleted();
        }
    }
    return erased;
}

void CControllerView::GetEventRect(CBarItem* item, int head, int32_t barStart, CRect* rect, bool tipOnly) const
{
    int32_t value = 0;
    GetLaneValue(item, head, &value);
    // The rectangle is 2 pixels wide like the bar DrawBar paints. For velocity the time is that of
    // the single head, for other kinds that of the item.
    const int x = TimeToX(barStart + EventTime(item, head, m_nKind == LaneEvents::kVelocity));
    const int valueY = ValueToY(value);
    // Wheel bars grow up or down from the centre line, the other kinds from the zero line. That is
    // why the full rectangle sorts its two ends.
    const int baseY = m_nKind == LaneEvents::kWheel ? ValueToY(LaneEvents::kWheelCentre) : ValueToY(0) + 1;
    if (tipOnly) {
        *rect = CRect(x, valueY, x + 2, valueY + 1);
    } else {
        *rect = CRect(x, std::min(valueY, baseY), x + 2, std::max(valueY, baseY) + 1);
    }
}

// Finds the first event whose tip lies under the point, in measure and item order. The outputs are
// set before the search, so a miss still gives the time under the point, with null pointers and
// head 0. Tempo marks are not found, as they belong to no track.
bool CControllerView::HitTest(CPoint point, int32_t* time, CTrkBar** trkBar, CBarItem** item, int* head) const
{
    *time = XToTime(point.x);
    *trkBar = nullptr;
    *item = nullptr;
    *head = 0;
    CVesDoc* doc = GetOwnerDoc();
    CScore* score = doc != nullptr ? doc->GetScore() : nullptr;
    const int track = doc != nullptr ? doc->GetCursor().track : -1;
    if (score == nullptr || IsTempoKind() || track < 0 || track >= score->GetTrackCount()) {
        return false;
    }
    const int right = ClientRect().right;
    const bool velocity = m_nKind == LaneEvents::kVelocity;
    // The search begins a quarter before the left edge and ends at the first measure that starts
    // right of the lane.
    for (int b = score->TimeToBar(std::max<int32_t>(m_nScrollTime - kTicksPerQuarter, 0));
         b < score->GetBarCount() && TimeToX(score->GetBarStartTime(b)) <= right; ++b) {
        const int32_t barStart = score->GetBarStartTime(b);
        CTrkBar* measure = score->GetTrackBar(track, b);
        for (CBarItem* event : measure->LiveItems()) {
            const int heads = velocity && event->IsNoteOrRaw() ? event->GetPartCount() : 1;
            for (int h = 0; IsLaneEvent(event) && h < heads; ++h) {
                CRect tip;
                // The tip alone counts as a hit, so a click on the body of a tall bar does not
                // pick its event.
                GetEventRect(event, h, barStart, &tip, true);
                if (tip.PtInRect(point)) {
                    *time = barStart + EventTime(event, h, velocity);
                    *trkBar = measure;
                    *item = event;
                    *head = h;
                    return true;
                }
            }
        }
    }
    return false;
}

// Selects the cursor track's events whose time and value lie in the given ranges, ends included.
// The earlier selection is not cleared here. With toggle, events that were already selected are
// deselected; without it they stay selected. Tempo has no selectable items.
void CControllerView::SelectRange(int32_t t0, int32_t t1, int32_t low, int32_t high, bool toggle)
{
    CVesDoc* doc = GetOwnerDoc();
    CScore* score = doc != nullptr ? doc->GetScore() : nullptr;
    const int track = doc != nullptr ? doc->GetCursor().track : -1;
    if (score == nullptr || IsTempoKind() || track < 0 || track >= score->GetTrackCount()) {
        return;
    }
    CSelect* selection = doc->GetSelection();
    const bool velocity = m_nKind == LaneEvents::kVelocity;
    for (int b = 0; b < score->GetBarCount() && score->GetBarStartTime(b) <= t1; ++b) {
        const int32_t barStart = score->GetBarStartTime(b);
        CTrkBar* measure = score->GetTrackBar(track, b);
        for (CBarItem* event : measure->LiveItems()) {
            const int heads = velocity && event->IsNoteOrRaw() ? event->GetPartCount() : 1;
            for (int h = 0; IsLaneEvent(event) && h < heads; ++h) {
                int32_t value = 0;
                const int32_t time = barStart + EventTime(event, h, velocity);
                if (!GetLaneValue(event, h, &value) || value < low || value > high || time < t0 || time > t1) {
                    continue;
                }
                // A chord carries the selected flag when just some of its heads are chosen, so for
                // velocity the head itself has to be asked too.
                const bool selected = (event->GetFlags() & BarItemRecord::kSelected) != 0 &&
                                      (!velocity || LaneEvents::IsHeadSelected(event, h));
                if (!selected) {
                    selection->SelectItem(event, static_cast<int16_t>(h), measure);
                } else if (selected && toggle) {
                    selection->DeselectItem(event, static_cast<int16_t>(h), measure);
                }
            }
        }
    }
    // The lane is repainted after the loop, once for the whole range and not for each event.
    doc->SelectInView(this);
    if (m_hWnd != nullptr) {
        Invalidate();
    }
}

/// Frame and combos

CPianoRollViewFrame* CControllerView::Frame() const
{
    // The view's parent is the splitter and the splitter's parent the frame. Without a window
    // there is no parent to ask, and callers have to expect null.
    CWnd* splitter = m_hWnd != nullptr ? GetParent() : nullptr;
    return splitter != nullptr ? dynamic_cast<CPianoRollViewFrame*>(splitter->GetParent()) : nullptr;
}

CComboBox* CControllerView::Combo(UINT id) const
{
    CPianoRollViewFrame* frame = Frame();
    if (frame == nullptr) {
        return nullptr;
    }
    CComboBox& combo = frame->GetCombo(id);
    // A combo whose window does not exist yet counts as missing, so callers need just one null
    // test.
    return combo.m_hWnd != nullptr ? &combo : nullptr;
}

void CControllerView::FillEventTypeCombo()
{
    CComboBox* combo = Combo(CPianoRollViewFrame::kEventTypeCombo);
    if (combo == nullptr) {
        return;
    }
    combo->SetRedraw(FALSE);
    combo->ResetContent();
    // The kinds are added in numeric order, so that a list index is the kind itself.
    // OnEventTypeChosen relies on this, and sorting the list would break it.
    for (int k = 0; k < LaneEvents::kKindCount; ++k) {
        char text[kResStringSize] = {};
        combo->AddString(LoadResString(kFirstKindString + static_cast<UINT>(k), text));
    }
    combo->SetCurSel(m_nKind);
    combo->EnableWindow(TRUE);
    combo->SetRedraw(TRUE);
}

void CControllerView::FillControllerCombo()
{
    CComboBox* combo = Combo(CPianoRollViewFrame::kControllerCombo);
    if (combo == nullptr) {
        return;
    }
    combo->SetRedraw(FALSE);
    combo->ResetContent();
    // Other kinds have no controller number: the box is emptied and disabled. Redrawing has to be
    // turned on again before this early return, or the box would stay frozen.
    if (m_nKind != LaneEvents::kControl) {
        combo->EnableWindow(FALSE);
        combo->SetWindowText("");
        combo->SetRedraw(TRUE);
        combo->Invalidate();
        return;
    }
    combo->EnableWindow(TRUE);
    int selected = -1;
    if (CNameList* names = GetControllerNames()) {
        int pos = -1, n = 0;
        std::string name;
        while (names->GetNextName(&pos, &n, &name)) {
            // The same limit as in ApplyControllerText, so that the list offers no entry that
            // could not be chosen.
            if (n < 0 || n > 127) {
                continue;
            }
            const int index = combo->AddString(name.c_str());
            // The list index need not match the controller number, as skipped entries shift it, so
            // the number is stored with the entry.
            combo->SetItemData(index, static_cast<DWORD_PTR>(n));
            if (n == m_nController) {
                selected = index;
            }
        }
    }
    // With no matching name this clears the selection, and the box then shows the bare number.
    combo->SetCurSel(selected);
    if (selected < 0) {
        combo->SetWindowText(std::to_string(m_nController).c_str());
    } else {
        char text[kResStringSize] = {};
        combo->GetLBText(selected, text);
        combo->SetWindowText(text);
    }
    combo->SetRedraw(TRUE);
    combo->Invalidate();
}

void CControllerView::FillTrackCombo()
{
    CComboBox* combo = Combo(CPianoRollViewFrame::kTrackCombo);
    CVesDoc* doc = GetOwnerDoc();
    if (combo == nullptr) {
        return;
    }
    combo->SetRedraw(FALSE);
    combo->ResetContent();
    CScore* score = doc != nullptr ? doc->GetScore() : nullptr;
    if (score != nullptr) {
        // Tracks are added in score order, so OnTrackChosen can use the list index as the track
        // number.
        for (int t = 0; t < score->GetTrackCount(); ++t) {
            char name[64] = {};
            score->GetTrack(t)->GetName(name, sizeof name);
            combo->AddString(name);
        }
        combo->SetCurSel(doc->GetCursor().track);
    }
    combo->EnableWindow(score != nullptr ? TRUE : FALSE);
    combo->SetRedraw(TRUE);
}

void CControllerView::FillGridCombo()
{
    CComboBox* combo = Combo(CPianoRollViewFrame::kGridCombo);
    if (combo == nullptr) {
        return;
    }
    combo->SetRedraw(FALSE);
    combo->ResetContent();
    int selected = -1;
    for (int i = 0; i < kGridCount; ++i) {
        combo->AddString(kGridNames[i]);
        // If the ruler's grid is none of the listed values, or there is no ruler, the selection
        // stays at -1 and the box shows no choice.
        if (m_pRuler != nullptr && kGridTicks[i] == m_pRuler->GetGrid()) {
            selected = i;
        }
    }
    combo->SetCurSel(selected);
    combo->EnableWindow(TRUE);
    combo->SetRedraw(TRUE);
}

int32_t CControllerView::TempoAtScrollTime() const
{
    CVesDoc* doc = GetOwnerDoc();
    CScore* score = doc != nullptr ? doc->GetScore() : nullptr;
    if (score == nullptr || score->GetBarCount() <= 0) {
        return 96;
    }
    for (int b = 0; b < score->GetBarCount(); ++b) {
        // Takes the first measure that starts at or after the scroll time. With measures at 0,
        // 1920 and 3840, a scroll time of 2000 uses the one at 3840; past the last start, the last
        // measure counts.
        if (score->GetBarStartTime(b) >= m_nScrollTime) {
            return score->GetBar(b)->GetTempo();
        }
    }
    return score->GetBar(score->GetBarCount() - 1)->GetTempo();
}

void CControllerView::OnEventTypeChosen()
{
    CComboBox* combo = Combo(CPianoRollViewFrame::kEventTypeCombo);
    const int kind = combo != nullptr ? combo->GetCurSel() : -1;
    // Choosing the same kind again does nothing, because SetEventType would reset the controller
    // and the vertical scroll position.
    if (kind < 0 || kind == m_nKind) {
        return;
    }
    SetEventType(kind);
    FillControllerCombo();
    Invalidate();
    if (m_pLabelView != nullptr) {
        m_pLabelView->Invalidate();
    }
    if (IsTempoKind()) {
        // The tempo at the left edge stands in the middle of the lane.
        const int32_t position = m_nTopValue - TempoAtScrollTime() - ClientRect().Height() / 2;
        // Thumb positions count down from the range, where SetEventType has just put the top. With
        // a range of 500, tempo 120 and a height of 200, the position is 500 - 120 - 100 = 280 and
        // the top 220, so 120 lands on row 100.
        const UINT code = MAKEWORD(0xFF, SB_THUMBPOSITION);
        const UINT pos = static_cast<UINT>(std::max(position, 0));
        OnScroll(code, pos, TRUE);
        // OnScroll does not move the label view, so the scale is sent the same code and position.
        if (m_pLabelView != nullptr) {
            m_pLabelView->OnScroll(code, pos, TRUE);
        }
    }
    UpdateWindow();
}

void CControllerView::OnTrackChosen()
{
    CComboBox* combo = Combo(CPianoRollViewFrame::kTrackCombo);
    CVesDoc* doc = GetOwnerDoc();
    const int track = combo != nullptr ? combo->GetCurSel() : -1;
    // Only the document's cursor is moved; the lane reads its track from there each time it draws
    // or edits.
    if (doc != nullptr && track >= 0) {
        doc->SetCursorStaff(track);
    }
}

void CControllerView::OnGridChosen()
{
    CComboBox* combo = Combo(CPianoRollViewFrame::kGridCombo);
    const int index = combo != nullptr ? combo->GetCurSel() : -1;
    // The index is checked against the table, and a grid the ruler already has is not set again.
    if (index >= 0 && index < kGridCount && m_pRuler != nullptr && kGridTicks[index] != m_pRuler->GetGrid()) {
        m_pRuler->SetGrid(kGridTicks[index]);
    }
}

void CControllerView::EndControllerEdit(bool apply)
{
    CComboBox* combo = Combo(CPianoRollViewFrame::kControllerCombo);
    if (combo == nullptr) {
        return;
    }
    // With apply false the typed text is ignored, and the lines below put the former name or
    // number back.
    if (apply) {
        char text[kResStringSize] = {};
        combo->GetWindowText(text, sizeof text);
        ApplyControllerText(text);
    }
    // The text is written anew from the controller in force, so an entry that was not accepted
    // does not stay in the box. A number typed by hand turns into its name where the instrument
    // has one.
    std::string shown = std::to_string(m_nController);
    if (CNameList* names = GetControllerNames()) {
        if (names->HasName(m_nController)) {
            shown = names->GetName(m_nController);
        }
    }
    combo->SetWindowText(shown.c_str());
    if (m_hWnd != nullptr) {
        // The focus leaves the box, so that keys such as Escape reach the lane again.
        SetFocus();
    }
}

BOOL CControllerView::OnCmdMsg(UINT id, int code, void* extra, CCmdHandlerInfo* handlerInfo)
{
    const bool combo = id >= CPianoRollViewFrame::kEventTypeCombo && id <= CPianoRollViewFrame::kGridCombo;
    if (!combo && id != IDOK && id != IDCANCEL) {
        return CSplitterView::OnCmdMsg(id, code, extra, handlerInfo);
    }
    // Searches for a handler and state updates are not notifications. The base class answers them,
    // so asking about a command does not carry it out.
    if (handlerInfo != nullptr || code == CN_UPDATE_COMMAND_UI) {
        return CSplitterView::OnCmdMsg(id, code, extra, handlerInfo);
    }
    // These two ids end the typing in the controller box: IDOK takes the text over, IDCANCEL
    // restores what was there.
    if (id == IDOK || id == IDCANCEL) {
        EndControllerEdit(id == IDOK);
        return TRUE;
    }
    if (code == CBN_SELCHANGE) {
        switch (id) {
        case CPianoRollViewFrame::kEventTypeCombo:
            OnEventTypeChosen();
            break;
        case CPianoRollViewFrame::kControllerCombo:
            // During CBN_SELCHANGE the box's edit field does not hold the new choice yet, so the
            // text is read from the list and put there by hand.
            if (CComboBox* box = Combo(id); box != nullptr && box->GetCurSel() >= 0) {
                char text[kResStringSize] = {};
                box->GetLBText(box->GetCurSel(), text);
                box->SetWindowText(text);
                ApplyControllerText(text);
            }
            break;
        case CPianoRollViewFrame::kTrackCombo:
            OnTrackChosen();
            break;
        default:
            OnGridChosen();
            break;
        }
        return TRUE;
    }
    if (code == CBN_CLOSEUP) {
        // Closing the controller list also takes over typed text, while the other boxes just hand
        // the focus back to the lane.
        if (id == CPianoRollViewFrame::kControllerCombo) {
            EndControllerEdit(true);
        } else if (m_hWnd != nullptr) {
            SetFocus();
        }
        return TRUE;
    }
    // Other notifications of these combos count as handled and are not passed on.
    return TRUE;
}

/// Scrolling

CRect CControllerView::ClientRect() const
{
    // Without a window, the size from the last OnSize stands in, so the conversions and scroll
    // limits can still be worked out.
    if (m_hWnd == nullptr) {
        return m_rcClient;
    }
    CRect client;
    GetClientRect(&client);
    return client;
}

void CControllerView::OnSize(UINT type, int cx, int cy)
{
    CSplitterView::OnSize(type, cx, cy);
    m_rcClient = CRect(0, 0, cx, cy);
    // The page size follows the lane's height, so the scroll bar has to be set again after a
    // resize.
    UpdateVScrollInfo();
}

void CControllerView::OnHScroll(UINT code, UINT pos, CScrollBar*)
{
    // The ruler gets the same code as the lane; if one of them were left out, the bars would no
    // longer stand under their times.
    if (m_pRuler != nullptr) {
        m_pRuler->OnScroll(MAKEWORD(static_cast<BYTE>(code), 0xFF), pos, TRUE);
    }
    OnScroll(MAKEWORD(static_cast<BYTE>(code), 0xFF), pos, TRUE);
}

void CControllerView::OnVScroll(UINT code, UINT pos, CScrollBar*)
{
    OnScroll(MAKEWORD(0xFF, static_cast<BYTE>(code)), pos, TRUE);
}

BOOL CControllerView::OnScroll(UINT scrollCode, UINT pos, BOOL doScroll)
{
    // One call can scroll both ways: time in the low byte, value in the high byte. A byte of 0xFF
    // matches no case and leaves its direction as it is.
    const UINT timeCode = scrollCode & 0xFF, valueCode = (scrollCode >> 8) & 0xFF;
    const CRect client = ClientRect();
    const int32_t width = m_pRuler != nullptr ? m_pRuler->PixelsToTicks(client.Width()) : 0;
    int32_t time = m_nScrollTime;
    switch (timeCode) {
    case SB_LINELEFT:
        // A step to the left that would pass the start is not taken at all: at 300 ticks the lane
        // stays at 300. A page step stops at 0 instead.
        time = m_nScrollTime >= kTicksPerQuarter ? m_nScrollTime - kTicksPerQuarter : m_nScrollTime;
        break;
    case SB_LINERIGHT:
        time = m_nScrollTime + kTicksPerQuarter;
        break;
    case SB_PAGELEFT:
        time = m_nScrollTime >= width ? m_nScrollTime - width : 0;
        break;
    case SB_PAGERIGHT:
        time = m_nScrollTime + width;
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        // The thumb counts in quarters, so position 4 means 1920 ticks. The limit is applied
        // before multiplying, so that the product fits 32 bits.
        time = static_cast<int32_t>(std::min<UINT>(pos, INT32_MAX / kTicksPerQuarter)) * kTicksPerQuarter;
        break;
    case SB_LEFT:
        time = 0;
        break;
    case SB_RIGHT:
        time = GetOwnerDoc() != nullptr ? GetOwnerDoc()->GetScoreLength() : m_nScrollTime;
        break;
    default:
        break;
    }
    const int32_t top =
        ScrolledTopValue(valueCode, pos, m_nTopValue, GetValueRange(), GetLaneHeightValues(), IsTempoKind() ? 10 : 1);
    const bool changed = time != m_nScrollTime || top != m_nTopValue;
    // With doScroll false the call just answers whether the lane would move, and nothing is
    // changed.
    if (!doScroll || !changed) {
        return changed ? TRUE : FALSE;
    }
    m_nScrollTime = time;
    m_nTopValue = top;
    if (m_hWnd != nullptr) {
        // The wheel's 128 values a pixel make a scroll by pixels uneven: the lane is repainted.
        Invalidate();
    }
    // The scroll bar is set after the new top is stored, since its position is worked out from
    // that member.
    UpdateVScrollInfo();
    return TRUE;
}

BOOL CControllerView::ScrollStep(UINT scrollCode)
{
    // The position is noted first, so the result can tell whether the step moved the lane. A
    // caller gets false at the end of the scroll range.
    const int32_t time = m_nScrollTime, top = m_nTopValue;
    if (auto* splitter = dynamic_cast<CSplitterWnd*>(m_hWnd != nullptr ? GetParent() : nullptr)) {
        // Going through the splitter lets it scroll the panes that share a scroll bar with this
        // one; a direct OnScroll would move this lane alone.
        splitter->DoScroll(this, scrollCode, TRUE);
    } else {
        OnScroll(scrollCode, 0, TRUE);
    }
    // A held drag posts its next move before the queue is idle: the panes are painted now, not after the drag.
    if (CPianoRollViewFrame* frame = Frame()) {
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < 2; ++col) {
                // A cell may have no pane or a pane without a window, so both are tested before
                // painting.
                if (CWnd* pane = frame->GetPane(row, col); pane != nullptr && pane->m_hWnd != nullptr) {
                    pane->UpdateWindow();
                }
            }
        }
    }
    return time != m_nScrollTime || top != m_nTopValue;
}

// Works out the new top value for a vertical scroll code. It depends on its arguments alone, which
// lets the label view call it with its own top. Unknown codes, 0xFF among them, return the top as
// given.
int32_t CControllerView::ScrolledTopValue(UINT code, UINT pos, int32_t top, int32_t range, int32_t page, int32_t line)
{
    // The lowest top value still fills the lane down to 0.
    const int32_t lowest = std::min(range, page + 1);
    switch (code) {
    case SB_LINEUP:
        return top < range ? std::min(range, top + line) : top;
    case SB_LINEDOWN:
        return top > lowest ? std::max(lowest, top - line) : top;
    case SB_PAGEUP:
        return std::min(range, top + page);
    case SB_PAGEDOWN:
        return std::max(lowest, top - page);
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        // The thumb counts down from the range: position 27 with a range of 127 gives a top of
        // 100. The limit on pos keeps the cast to a signed number in range.
        return std::clamp<int32_t>(range - static_cast<int32_t>(std::min<UINT>(pos, 65535)), lowest, range);
    case SB_TOP:
        return range;
    case SB_BOTTOM:
        return lowest;
    default:
        return top;
    }
}

void CControllerView::UpdateVScrollInfo()
{
    CWnd* splitter = m_hWnd != nullptr ? GetParent() : nullptr;
    // The bar belongs to the splitter, not to this view. Before the view sits in a splitter, or
    // when that has no such bar, there is nothing to set.
    HWND bar = splitter != nullptr ? ::GetDlgItem(splitter->m_hWnd, kRowScrollBar) : nullptr;
    if (bar == nullptr) {
        return;
    }
    SCROLLINFO info {};
    info.fMask = SIF_RANGE | SIF_POS | SIF_PAGE;
    info.nMin = 0;
    info.nMax = GetValueRange();
    info.nPage = static_cast<UINT>(std::max<int32_t>(GetLaneHeightValues(), 0));
    // The bar's 0 is the highest value, so the position is the distance from it: a top of 100 in a
    // range of 127 gives 27, which the thumb case of ScrolledTopValue turns back into 100.
    info.nPos = GetValueRange() - m_nTopValue;
    ::SetScrollInfo(bar, SB_CTL, &info, TRUE);
}

/// Updates and drawing

void CControllerView::OnInitialUpdate()
{
    // These pointers come first: SetEventType below passes the new top to the label view, and the
    // scroll time is read from the ruler.
    if (CPianoRollViewFrame* frame = Frame()) {
        m_pRuler = frame->GetTimeRuler();
        m_pLabelView = frame->GetControllerLabelView();
    }
    m_nPlayTime = 0;
    m_nScrollTime = m_pRuler != nullptr ? m_pRuler->GetOrigin() : 0;
    // Setting the same kind again brings the top value, the pixel scale, the labels and the scroll
    // bar into agreement.
    SetEventType(m_nKind);
    if (m_pTool == nullptr) {
        // The lane starts with the note pane's tool.
        CPianoRollViewFrame* frame = Frame();
        CPianoRollView* notes = frame != nullptr ? frame->GetNoteView() : nullptr;
        const UINT command = notes != nullptr ? notes->GetToolCommand() : 0;
        // A note pane that is missing or reports no tool leaves the lane with the draw tool.
        SetToolCommand(command != 0 ? command : CPianoRollViewFrame::kDrawTool);
    }
    CSplitterView::OnInitialUpdate();
}

void CControllerView::DrawPlayMarker(CDC* dc, int32_t time) const
{
    const CRect client = ClientRect();
    const int x = TimeToX(time);
    // R2_NOT inverts the pixels under the line, so drawing the marker a second time at the same x
    // removes it. The former mode is restored for later drawing.
    const int old = dc->SetROP2(R2_NOT);
    dc->MoveTo(x, client.top);
    dc->LineTo(x, client.bottom);
    dc->SetROP2(old);
}

void CControllerView::OnUpdate(CView*, LPARAM hint, CObject* hintObject)
{
    if (hint == kHintPlayTime) {
        // For this hint the object pointer carries the time as a plain number and must not be used
        // as an object.
        const auto time = static_cast<int32_t>(reinterpret_cast<intptr_t>(hintObject));
        const int32_t width = m_pRuler != nullptr ? m_pRuler->PixelsToTicks(ClientRect().Width()) : 0;
        const auto shown = [&](int32_t t) { return t >= m_nScrollTime && t <= m_nScrollTime + width; };
        if (m_hWnd != nullptr && m_pRuler != nullptr) {
            CClientDC dc(this);
            // A new time on the same pixel column counts as no move, so nothing is drawn and the
            // marker does not flicker.
            const bool newShown = shown(time) && TimeToX(time) != TimeToX(m_nPlayTime);
            // The old marker is inverted away if it was in view and the new one stands elsewhere
            // or out of view. Without this step the old line would stay behind.
            if (shown(m_nPlayTime) && (newShown || !shown(time))) {
                DrawPlayMarker(&dc, m_nPlayTime);
            }
            if (newShown) {
                DrawPlayMarker(&dc, time);
            }
        }
        // The time is stored even when nothing was drawn, because the next call and OnDraw take it
        // as the marker's present place.
        m_nPlayTime = time;
    } else if (hint == kHintRepaint) {
        if (m_hWnd != nullptr) {
            Invalidate();
        }
        FillTrackCombo();
        // Another track may play on another instrument, with other controller names.
        if (m_nKind == LaneEvents::kControl) {
            FillControllerCombo();
        }
    }
}

void CControllerView::DrawBar(CDC* dc, int x, int baseY, int valueY, bool selected) const
{
    const COLORREF colour = selected ? kSelectedValue : kValue;
    // A bar without height would be hard to see, so a value on the base line gets a dot instead.
    if (baseY == valueY) {
        // A value on the base line: a 5 x 5 dot.
        CBrush brush(colour);
        CPen pen(PS_SOLID, 1, colour);
        HBRUSH oldBrush = dc->SelectObject(&brush);
        HPEN oldPen = dc->SelectObject(&pen);
        dc->Ellipse(x - 2, valueY - 2, x + 3, valueY + 3);
        // The former pen and brush go back in before the local ones are destroyed, as a GDI object
        // should not be deleted while it is selected.
        dc->SelectObject(oldPen);
        dc->SelectObject(oldBrush);
        return;
    }
    const int top = std::min(baseY, valueY), bottom = std::max(baseY, valueY);
    // The added 1 includes both end rows. Sorting the ends first lets a wheel bar run downward
    // from the centre as well as upward.
    dc->FillSolidRect(x, top, 2, bottom - top + 1, colour);
}

void CControllerView::OnDraw(CDC* dc)
{
    CVesDoc* doc = GetOwnerDoc();
    if (dc == nullptr) {
        return;
    }
    CRect clip;
    dc->GetClipBox(&clip);
    dc->FillSolidRect(&clip, kBackground);
    CScore* score = doc != nullptr ? doc->GetScore() : nullptr;
    if (score == nullptr || score->GetBarCount() <= 0) {
        return;
    }
    const int zeroY = ValueToY(0);
    // Nothing but background belongs below the zero line, so a clip area lying wholly below it is
    // finished here.
    const int bottom = std::min<int>(clip.bottom, zeroY);
    if (clip.top > bottom) {
        return;
    }
    const int32_t range = GetValueRange();
    const int32_t step = std::max(GetLabelStep(), 1);
    for (int32_t v = 0; v <= range; v += step) {
        dc->FillSolidRect(clip.left, ValueToY(v), clip.Width(), 1, kGridLine);
    }
    const int track = doc->GetCursor().track;
    const bool hasTrack = track >= 0 && track < score->GetTrackCount();
    const int32_t lowest =
        std::max<int32_t>(0, m_nTopValue - ClientRect().Height() * m_nValuesPerPixel - m_nValuesPerPixel);
    const int baseY = std::min<int>(zeroY, clip.bottom);
    const int centreY = ValueToY(LaneEvents::kWheelCentre);
    // Beat lines are drawn while a pixel covers at most 60 ticks, which leaves at least 8 pixels
    // for a quarter; in a smaller scale they would run together.
    const bool fine = m_pRuler != nullptr && m_pRuler->PixelsToTicks(1) <= 60;
    const int count = score->GetBarCount();
    int32_t start = 0;
    int32_t tempo = score->GetBar(0)->GetTempo();
    int tempoX = TimeToX(0);
    int tempoY = ValueToY(tempo);
    CPen curvePen(PS_SOLID, 2, kTempoCurve);
    // The loop does not stop at the measure count. Past the end it goes on with the last measure's
    // layout, so that the grid fills the lane to its right edge.
    for (int b = 0; m_pRuler != nullptr; ++b) {
        const CBar* bar = score->GetBar(std::min(b, count - 1));
        // Measures take their played length (a pickup its notes' length), as in the note pane above.
        const int32_t length = std::max<int32_t>(bar->GetPlayLength(), 1);
        const int x = TimeToX(start);
        if (x > clip.right) {
            break;
        }
        if (start + length + kLookBack >= m_nScrollTime) {
            dc->FillSolidRect(x, clip.top, 1, clip.Height(), kMeasureLine);
            for (int k = 1; fine && k < bar->GetBeatsPerBar(); ++k) {
                dc->FillSolidRect(TimeToX(start + k * bar->GetBeatLength()), clip.top, 1, clip.Height(), kGridLine);
            }
        }
        // The curve is followed from the first measure, even far left of the view, because each
        // mark's height carries on until the next. Skipping hidden measures would start the
        // visible part at a wrong height.
        if (b < count && IsTempoKind()) {
            CBar* own = score->GetBar(b);
            HPEN old = dc->SelectObject(&curvePen);
            // Tempo is drawn as steps: level at the former value up to the new position, then
            // straight up or down to the new one.
            dc->MoveTo(tempoX, tempoY);
            dc->LineTo(x, tempoY);
            tempoX = x;
            tempoY = ValueToY(own->GetTempo());
            dc->LineTo(tempoX, tempoY);
            if (CItemArray* items = own->GetItems()) {
                for (int i = 0; i < items->GetCount(); ++i) {
                    auto* item = static_cast<CBarItem*>(items->GetAt(i));
                    int32_t value = 0;
                    // Removed items and items that give no value for the shown kind add no step to
                    // the curve.
                    if (item == nullptr || item->IsRemoved() || !GetLaneValue(item, 0, &value)) {
                        continue;
                    }
                    const int ix = TimeToX(start + item->GetSignedTime());
                    dc->LineTo(ix, tempoY);
                    tempoX = ix;
                    tempoY = ValueToY(value);
                    dc->LineTo(tempoX, tempoY);
                }
            }
            dc->SelectObject(old);
        } else if (b < count && hasTrack && start + length + kLookBack >= m_nScrollTime) {
            CTrkBar* trkBar = score->GetTrackBar(track, b);
            // Bars are drawn one for each head with velocity and one for each item otherwise, as
            // in HitTest and SelectRange, so what is seen matches what can be picked.
            for (CBarItem* item : trkBar->LiveItems()) {
                const int heads = m_nKind == LaneEvents::kVelocity && item->IsNoteOrRaw() ? item->GetPartCount() : 1;
                for (int h = 0; h < heads; ++h) {
                    int32_t value = 0;
                    if (!GetLaneValue(item, h, &value) || value < lowest) {
                        continue;
                    }
                    const bool velocity = m_nKind == LaneEvents::kVelocity;
                    const int32_t at =
                        start + (velocity ? static_cast<int16_t>(item->GetPartStart(static_cast<int16_t>(h)))
                                          : item->GetSignedTime());
                    // As in SelectRange, a head shows as selected when both its item and the head
                    // itself are marked.
                    const bool selected = velocity ? (item->GetFlags() & BarItemRecord::kSelected) != 0 &&
                                                         LaneEvents::IsHeadSelected(item, h)
                                                   : (item->GetFlags() & BarItemRecord::kSelected) != 0;
                    DrawBar(dc, TimeToX(at), m_nKind == LaneEvents::kWheel ? centreY : baseY, ValueToY(value),
                            selected);
                }
            }
        }
        start += length;
        // Leaves as soon as the score is used up and the next measure would begin outside the clip
        // area.
        if (b >= count - 1 && TimeToX(start) > clip.right) {
            break;
        }
    }
    if (IsTempoKind()) {
        // The last tempo holds to the end, so its level line runs on to the right edge.
        HPEN old = dc->SelectObject(&curvePen);
        dc->MoveTo(tempoX, tempoY);
        dc->LineTo(clip.right, tempoY);
        dc->SelectObject(old);
    }
    // The marker comes last because it inverts the finished picture. OnUpdate later inverts the
    // same column to remove it, which needs the line to be there.
    DrawPlayMarker(dc, m_nPlayTime);
}
