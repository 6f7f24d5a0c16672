/*
 * Shows one track's notes as bars on a grid of time and pitch, and turns input into scrolling,
 * tool gestures and score edits. m_nOrigin, the time at the left edge, and m_nTopPitch, the pitch
 * of the top row, place everything: painting, hit tests and invalidation share the same
 * conversions and so agree. Mouse, timer and key events go to the current tool, which calls back
 * to find, add, change or erase notes. RefreshTrackContext ties the score and track to the
 * document's cursor and has to run before they are used. Adding or changing a note takes an undo
 * step before the first write.
 */
#include "views/CPianoRollView.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "app/CSplitterWndEx.h"
#include "foundation/InputState.h"
#include "foundation/MulDivTrunc.h"
#include "items/CRawNote.h"
#include "items/ItemShared.h"
#include "items/NoteRecord.h"
#include "midi/PatchNames.h"
#include "platform/app/CPaintDC.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/dlg/CScrollBar.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/win/Input.h"
#include "platform/win/Window.h"
#include "score/CBar.h"
#include "score/CBarItem.h"
#include "score/CScore.h"
#include "score/CScoreTask.h"
#include "score/CUndoTaskScope.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/TransportState.h"
#include "views/CEventIterator.h"
#include "views/CPianoRollToolDraw.h"
#include "views/CPianoRollToolErase.h"
#include "views/CPianoRollToolLine.h"
#include "views/CPianoRollToolScrub.h"
#include "views/CPianoRollToolSelect.h"
#include "views/CPianoRollViewFrame.h"
#include "views/CTimeRulerView.h"
#include "views/PianoRollFonts.h"

// Lets the framework create the view from its runtime class, which needs the default constructor.
IMPLEMENT_DYNCREATE(CPianoRollView, CSplitterView)

CPianoRollView::CPianoRollView() = default;
CPianoRollView::~CPianoRollView() = default;

namespace {

// The grid's and the notes' colours.
constexpr COLORREF kRowLine = RGB(0, 128, 128);
// Also used for the line at each measure's start, while beat lines take the row colour.
constexpr COLORREF kOctaveLine = RGB(0, 0, 255);
// Also the frame of every note that is not displaced, selected or not.
constexpr COLORREF kNote = RGB(0, 0, 0);
constexpr COLORREF kSelectedNote = RGB(255, 0, 0);
// The frame of a note that plays outside the measure holding it (its start offset moved by the select tool).
constexpr COLORREF kDisplacedNote = RGB(0, 176, 0);
// The control ID of the pitch scroll bar, which is a child of the splitter and not of this view.
constexpr int kPianoRollViewNoteRowScrollBar = 0xEA11;

// A head's start in ticks from its measure's start: the item's time plus the head's own onset offset.
int32_t PianoRollViewHeadStart(CBarItem* item, int head)
{
    // The result can be negative or beyond the measure's end: an item at 10 with offset -30 starts
    // at -20, which is in the measure before. The cast needs a note or raw note.
    auto* note = static_cast<CRawNote*>(item);
    return item->GetSignedTime() + LoadI16(note->GetHead(head) + HeadRecord::kStartOffset);
}

int HeadPitch(CBarItem* item, int head)
{
    return static_cast<CRawNote*>(item)->GetHeadKey(head);
}

bool IsHeadShownSelected(CBarItem* item, int head)
{
    // Both the item's flag and the head's mark must be set, so that a chord can show some heads
    // red and others black.
    return (item->GetFlags() & BarItemRecord::kSelected) != 0 && static_cast<CRawNote*>(item)->IsHeadSelected(head);
}

// An edit that failed half-way: its undo step puts the score back and goes from the history.
void PianoRollViewDropFailedStep(CVesDoc* doc)
{
    // Undo comes first, which turns the step into a redo task; dropping the redo tasks then keeps
    // a redo from bringing the half-made edit back.
    doc->GetHistory().Undo();
    doc->GetHistory().DropRedoTasks();
}

int PianoRollViewClamp16(LONG v)
{
    // A long note or a far scroll can give coordinates well outside the pane; 40000 becomes 32767,
    // which still lies beyond any edge that shows.
    return static_cast<int>(std::clamp<LONG>(v, -32768, 32767));
}

} // namespace

/// Coordinates

int CPianoRollView::PixelsToRows(int y) const
{
    // A line height of 16 and a divisor of 3 give rows of 32 / 3 = 10 pixels, so y 47 lies in row
    // 4. A missing divisor or a row height of 0 gives row 0 instead of a division by zero.
    const int row = m_nRowDivisor > 0 ? (2 * PianoRollLineHeight()) / m_nRowDivisor : 0;
    return row > 0 ? y / row : 0;
}

int CPianoRollView::RowsToPixels(int rows) const
{
    // The division comes before the multiplication, so that rows land where PixelsToRows looks for
    // them: four rows of 32 / 3 are 40 pixels, not 128 / 3 = 42.
    return m_nRowDivisor > 0 ? ((2 * PianoRollLineHeight()) / m_nRowDivisor) * rows : 0;
}

int32_t CPianoRollView::PixelsToTicks(int32_t x) const
{
    // Converts a distance, not a place: callers add m_nOrigin to get a time. Without a ruler there
    // is no scale and the result is 0.
    return m_pRuler != nullptr ? m_pRuler->PixelsToTicks(x) : 0;
}

int32_t CPianoRollView::TicksToPixels(int32_t ticks) const
{
    // Takes a distance too; callers pass a time less m_nOrigin, so times left of the pane give
    // negative pixels.
    return m_pRuler != nullptr ? m_pRuler->TicksToPixels(ticks) : 0;
}

int CPianoRollView::PitchFromY(int y) const
{
    // Pitch falls as y grows: with 80 on top, row 4 is pitch 76. Rows under pitch 0 count as 0, so
    // the result is a valid pitch for any y.
    return std::clamp(m_nTopPitch - PixelsToRows(y), 0, 127);
}

int32_t CPianoRollView::SnapXToTime(int x) const
{
    // The time is held at 0 before it is snapped, for a pointer dragged left of the score's start.
    const int32_t time = std::max<int32_t>(0, m_nOrigin + PixelsToTicks(x));
    return m_pRuler != nullptr ? m_pRuler->Snap(time) : time;
}

int32_t CPianoRollView::GetDisplayLength(int32_t length) const
{
    // Percussion notes share one width whatever their length. Others are widened to the shortest
    // bar if need be, so that a very short note can still be seen and clicked.
    return m_bPercussion ? kShortestBar : std::max<int32_t>(length, kShortestBar);
}

CRect CPianoRollView::ClientRect() const
{
    // Before there is a window, the size last given to OnSize stands in.
    if (m_hWnd == nullptr) {
        return m_rcClient;
    }
    CRect client;
    GetClientRect(&client);
    return client;
}

void CPianoRollView::OnSize(UINT type, int cx, int cy)
{
    CSplitterView::OnSize(type, cx, cy);
    m_rcClient = CRect(0, 0, cx, cy);
    // The rows that fit set the bar's range, and whether it has anything to scroll.
    UpdateVScrollBar();
}

/// Scrolling

void CPianoRollView::UpdateVScrollBar()
{
    // The bar is looked up in the splitter that holds the view; without a window, a parent or the
    // bar there is nothing to set.
    CWnd* splitter = m_hWnd != nullptr ? GetParent() : nullptr;
    HWND bar = splitter != nullptr ? ::GetDlgItem(splitter->m_hWnd, kPianoRollViewNoteRowScrollBar) : nullptr;
    if (bar == nullptr) {
        return;
    }
    const int minimum = std::min(127, PixelsToRows(ClientRect().Height()));
    SCROLLINFO info;
    info.fMask = SIF_RANGE | SIF_POS;
    info.nMin = minimum;
    info.nMax = 127;
    // The bar runs against the pitch. With 30 rows its range is 30 to 127: top pitch 127 gives
    // position 30, the upper end, and top pitch 30 gives 127, the lower end. OnScroll turns a
    // thumb position back in the same way.
    info.nPos = 127 - m_nTopPitch + minimum;
    ::SetScrollInfo(bar, SB_CTL, &info, TRUE);
    // Every pitch fits: nothing to scroll.
    ::EnableWindow(bar, minimum != 127);
}

BOOL CPianoRollView::OnScroll(UINT scrollCode, UINT pos, BOOL doScroll)
{
    // One code carries both axes, time in the low byte and pitch in the high byte. A byte that
    // matches no case, such as 0xFF, leaves its axis alone. With doScroll FALSE the method only
    // tells whether the scroll would change anything.
    const UINT timeCode = scrollCode & 0xFF, pitchCode = (scrollCode >> 8) & 0xFF;
    const CRect client = ClientRect();
    const int32_t page = PixelsToTicks(client.Width());
    const int rows = PixelsToRows(client.Height());
    int32_t origin = m_nOrigin;
    switch (timeCode) {
    case SB_LINELEFT:
        // An origin less than a quarter from the start stays where it is, so line steps never make
        // it negative; a page step goes to 0 instead.
        origin = m_nOrigin >= kTicksPerQuarter ? m_nOrigin - kTicksPerQuarter : m_nOrigin;
        break;
    case SB_LINERIGHT:
        origin = m_nOrigin + kTicksPerQuarter;
        break;
    case SB_PAGELEFT:
        origin = m_nOrigin < page ? 0 : m_nOrigin - page;
        break;
    case SB_PAGERIGHT:
        origin = m_nOrigin + page;
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        // The thumb counts in quarters. The limit keeps the product within 32 bits for any
        // position.
        origin = static_cast<int32_t>(std::min<UINT>(pos, INT32_MAX / kTicksPerQuarter)) * kTicksPerQuarter;
        break;
    case SB_LEFT:
        origin = 0;
        break;
    case SB_RIGHT:
        origin = GetOwnerDoc() != nullptr ? GetOwnerDoc()->GetScoreLength() : m_nOrigin;
        break;
    default:
        break;
    }
    int top = m_nTopPitch;
    bool thumb = false;
    switch (pitchCode) {
    case SB_LINEUP:
        top = m_nTopPitch < 127 ? m_nTopPitch + 1 : m_nTopPitch;
        break;
    case SB_LINEDOWN:
        // The top row stops at the number of rows that fit, so that line steps do not run on below
        // pitch 0.
        top = m_nTopPitch > rows ? m_nTopPitch - 1 : m_nTopPitch;
        break;
    case SB_PAGEUP:
        top = m_nTopPitch + rows < 128 ? m_nTopPitch + rows : 127;
        break;
    case SB_PAGEDOWN:
        // With more rows than pitches the top row stays at 127, in step with the keyboard.
        top = m_nTopPitch - rows >= rows ? m_nTopPitch - rows : std::min(rows, 127);
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: {
        // The reverse of the position set in UpdateVScrollBar: with 30 rows, position 30 gives
        // pitch 127 and position 127 gives pitch 30. A position that gives no valid pitch shows
        // the top of the range.
        const int v = 127 - static_cast<int>(pos) + std::min(rows, 127);
        top = v >= 0 && v <= 127 ? v : 127;
        thumb = true;
        break;
    }
    case SB_TOP:
        top = 127;
        break;
    case SB_BOTTOM:
        top = std::min(rows, 127);
        break;
    default:
        break;
    }
    const bool timeChanged = origin != m_nOrigin;
    // A thumb code counts as a change even if the top pitch stays the same, so that
    // UpdateVScrollBar sets the thumb to the place that belongs to the pitch.
    const bool pitchChanged = top != m_nTopPitch || thumb;
    if (!timeChanged && !pitchChanged) {
        return FALSE;
    }
    if (doScroll) {
        m_nOrigin = origin;
        m_nTopPitch = top;
        if (m_hWnd != nullptr) {
            Invalidate();
            UpdateWindow();
            if (timeChanged) {
                if (m_pRuler != nullptr) {
                    // The time scroll bar is brought up to date through the ruler, the pitch bar
                    // by the view itself just below.
                    m_pRuler->UpdateScrollBars();
                }
            }
        }
        if (pitchChanged) {
            UpdateVScrollBar();
        }
    }
    return TRUE;
}

void CPianoRollView::OnHScroll(UINT code, UINT pos, CScrollBar*)
{
    OnScroll(MAKEWORD(static_cast<BYTE>(code), 0xFF), pos, TRUE);
}

void CPianoRollView::OnVScroll(UINT code, UINT pos, CScrollBar*)
{
    OnScroll(MAKEWORD(0xFF, static_cast<BYTE>(code)), pos, TRUE);
}

void CPianoRollView::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    int code = -1;
    switch (key) {
    case VK_PRIOR:
        code = SB_PAGEUP;
        break;
    case VK_NEXT:
        code = SB_PAGEDOWN;
        break;
    case VK_HOME:
        code = SB_TOP;
        break;
    case VK_END:
        code = SB_BOTTOM;
        break;
    case VK_UP:
        code = SB_LINEUP;
        break;
    case VK_DOWN:
        code = SB_LINEDOWN;
        break;
    case VK_ESCAPE:
    case VK_DELETE:
    case VK_CONTROL:
        // These keys mean something only to a gesture that holds the mouse. At other times they
        // are swallowed without reaching the base class.
        if (m_pTool != nullptr && m_hWnd != nullptr && GetCapture() == this) {
            if (key == VK_ESCAPE) {
                m_pTool->CancelTracking(this);
            } else if (key == VK_DELETE) {
                m_bButtonDown = false;
                // Delete ends the gesture as a release with its own flags, so the tool goes
                // through its normal clean-up. The point is a dummy, not a place on the grid.
                m_pTool->OnLButtonUp(this, CPianoRollTool::kDeleteFlags, CPoint(0, 0));
            } else {
                m_pTool->OnCtrlKey(this, TRUE);
            }
        }
        return;
    default:
        CSplitterView::OnKeyDown(key, repeat, flags);
        return;
    }
    // The keyboard in the same row scrolls with the notes.
    if (auto* splitter = dynamic_cast<CSplitterWndEx*>(GetParent())) {
        splitter->SyncScroll(this, -1, code, 0, TRUE);
    } else {
        // Outside such a splitter the view scrolls by itself; 0xFF keeps the time where it is.
        OnScroll(MAKEWORD(0xFF, static_cast<BYTE>(code)), 0, TRUE);
    }
}

void CPianoRollView::OnKeyUp(UINT key, UINT repeat, UINT flags)
{
    // The release of Ctrl matters to the tool only while it tracks the mouse; otherwise the base
    // class gets the key.
    if (key == VK_CONTROL && m_pTool != nullptr && GetCapture() == this) {
        m_pTool->OnCtrlKey(this, FALSE);
        return;
    }
    CSplitterView::OnKeyUp(key, repeat, flags);
}

BOOL CPianoRollView::ScrollStep(UINT scrollCode)
{
    // The place is compared before and after, so the result says whether this view really moved.
    // The select tool shifts its rectangle on that answer and would drift off the notes if a
    // scroll stopped at the end were reported as done.
    const int32_t origin = m_nOrigin;
    const int top = m_nTopPitch;
    if (auto* splitter = dynamic_cast<CSplitterWnd*>(m_hWnd != nullptr ? GetParent() : nullptr)) {
        splitter->DoScroll(this, scrollCode, TRUE);
    } else {
        OnScroll(scrollCode, 0, TRUE);
    }
    return origin != m_nOrigin || top != m_nTopPitch;
}

CPianoRollViewFrame* CPianoRollView::GetFrame() const
{
    // The frame is two parents up, with the splitter between. The result is null without a window
    // or when that parent is another kind of window, so callers test it.
    CWnd* splitter = m_hWnd != nullptr ? GetParent() : nullptr;
    return splitter != nullptr ? dynamic_cast<CPianoRollViewFrame*>(splitter->GetParent()) : nullptr;
}

/// Tools

void CPianoRollView::SetTool(std::unique_ptr<CPianoRollTool> tool)
{
    // A gesture of the old tool ends first, so it lets go of the mouse and silences what it sounds.
    if (m_pTool != nullptr && m_hWnd != nullptr && GetCapture() == this) {
        m_pTool->CancelTracking(this);
    }
    // The assignment destroys the old tool, so pointers to it are dead from here on.
    m_pTool = std::move(tool);
}

void CPianoRollView::SetSelectTool()
{
    SetTool(std::make_unique<CPianoRollToolSelect>());
}

void CPianoRollView::SetDrawTool()
{
    SetTool(std::make_unique<CPianoRollToolDraw>());
}

void CPianoRollView::SetLineTool()
{
    SetTool(std::make_unique<CPianoRollToolLine>());
}

void CPianoRollView::SetEraseTool()
{
    SetTool(std::make_unique<CPianoRollToolErase>());
}

void CPianoRollView::SetScrubTool()
{
    SetTool(std::make_unique<CPianoRollToolScrub>());
}

UINT CPianoRollView::GetToolCommand() const
{
    // The command is read from the tool's type, so no separate number has to be kept in step. A
    // new tool needs a case both here and in SetToolCommand.
    CPianoRollTool* tool = m_pTool.get();
    if (tool == nullptr) {
        return 0;
    }
    if (dynamic_cast<CPianoRollToolSelect*>(tool) != nullptr) {
        return CPianoRollViewFrame::kSelectTool;
    }
    if (dynamic_cast<CPianoRollToolDraw*>(tool) != nullptr) {
        return CPianoRollViewFrame::kDrawTool;
    }
    if (dynamic_cast<CPianoRollToolLine*>(tool) != nullptr) {
        return CPianoRollViewFrame::kLineTool;
    }
    if (dynamic_cast<CPianoRollToolErase*>(tool) != nullptr) {
        return CPianoRollViewFrame::kEraseTool;
    }
    if (dynamic_cast<CPianoRollToolScrub*>(tool) != nullptr) {
        return CPianoRollViewFrame::kScrubTool;
    }
    return 0;
}

BOOL CPianoRollView::SetToolCommand(UINT command)
{
    switch (command) {
    case CPianoRollViewFrame::kSelectTool:
        SetSelectTool();
        return TRUE;
    case CPianoRollViewFrame::kDrawTool:
        SetDrawTool();
        return TRUE;
    case CPianoRollViewFrame::kLineTool:
        SetLineTool();
        return TRUE;
    case CPianoRollViewFrame::kEraseTool:
        SetEraseTool();
        return TRUE;
    case CPianoRollViewFrame::kScrubTool:
        SetScrubTool();
        return TRUE;
    default:
        // An unknown command leaves the present tool in place.
        return FALSE;
    }
}

void CPianoRollView::OnLButtonDown(UINT flags, CPoint point)
{
    m_bButtonDown = true;
    // Keys (Escape, Delete, Ctrl) come here while a gesture runs.
    if (GetFocus() != this) {
        SetFocus();
    }
    // The tools draw, move and erase notes: none starts while the score plays.
    if (m_pTool != nullptr && ScoreEditsAllowed()) {
        // Only presses and double clicks are held back. Moves and releases still go to the tool,
        // so a gesture that has begun can finish.
        m_pTool->OnLButtonDown(this, flags, point);
    }
}

void CPianoRollView::OnLButtonDblClk(UINT flags, CPoint point)
{
    if (m_pTool != nullptr && ScoreEditsAllowed()) {
        m_pTool->OnLButtonDblClk(this, flags, point);
    }
}

void CPianoRollView::OnMouseMove(UINT flags, CPoint point)
{
    if (m_pTool != nullptr) {
        m_pTool->OnMouseMove(this, flags, point);
    }
}

void CPianoRollView::OnLButtonUp(UINT flags, CPoint point)
{
    m_bButtonDown = false;
    if (m_pTool != nullptr) {
        m_pTool->OnLButtonUp(this, flags, point);
    }
}

void CPianoRollView::OnCancelMode()
{
    // Windows sends this when something such as a dialog takes over the input. The tool gives its
    // gesture up, because the release may never arrive.
    CSplitterView::OnCancelMode();
    if (m_pTool != nullptr) {
        m_pTool->CancelTracking(this);
    }
}

void CPianoRollView::OnTimer(UINT_PTR id)
{
    if (m_pTool != nullptr) {
        // Tools set their timers on this view's window, so the ticks arrive here; each tool checks
        // the ID itself.
        m_pTool->OnTimer(this, id);
    }
}

BOOL CPianoRollView::OnEraseBkgnd(CDC* dc)
{
    if (dc != nullptr) {
        const CRect client = ClientRect();
        dc->FillSolidRect(&client, GetSysColor(COLOR_WINDOW));
    }
    // TRUE tells Windows that the background is done.
    return TRUE;
}

void CPianoRollView::OnContextMenu(CWnd*, CPoint point)
{
    // The message gives screen coordinates, while the hit test works in client pixels.
    ScreenToClient(&point);
    if (HitTestNote(point).zone == 0) {
        MessageBeep(0);
    }
}

/// The track shown

void CPianoRollView::RefreshTrackContext()
{
    CVesDoc* doc = GetOwnerDoc();
    if (doc == nullptr) {
        m_pScore = nullptr;
        m_pTrack = nullptr;
        return;
    }
    m_pScore = doc->GetScore();
    const int track = doc->GetCursor().track;
    const bool valid = m_pScore != nullptr && track >= 0 && track < m_pScore->GetTrackCount();
    // -1 stands for no track, also when the document's cursor names one the score does not have.
    // Code that indexes by track tests for it first.
    m_nTrack = valid ? track : -1;
    m_pTrack = valid ? m_pScore->GetTrack(track) : nullptr;
}

void CPianoRollView::CheckTrack()
{
    CVesDoc* doc = GetOwnerDoc();
    if (doc != nullptr && doc->GetCursor().track != m_nTrack) {
        OnTrackChanged();
    }
}

void CPianoRollView::OnTrackChanged()
{
    if (GetOwnerDoc() == nullptr) {
        return;
    }
    RefreshTrackContext();
    // The percussion flag is set here and not in RefreshTrackContext, so a change of track has to
    // come through this method for notes to take the right shape and width.
    m_bPercussion = m_pTrack != nullptr && m_pTrack->IsPercussion();
    m_nNewNoteLength = m_bPercussion ? kShortestBar : kTicksPerQuarter;
    if (m_hWnd != nullptr) {
        Invalidate();
    }
}

int CPianoRollView::GetFitTopPitch()
{
    // The top pitch for a track with nothing to fit.
    constexpr int kNoNotes = 72;
    if (GetOwnerDoc() == nullptr) {
        return kNoNotes;
    }
    RefreshTrackContext();
    if (m_pScore == nullptr || m_nTrack < 0) {
        return kNoNotes;
    }
    // Both start outside the range of pitches, so the first head replaces them; a highest still at
    // -1 means that the track has no heads.
    int lowest = 128, highest = -1;
    for (int bar = 0; bar < m_pScore->GetBarCount(); ++bar) {
        for (CBarItem* item : m_pScore->GetTrackBar(m_nTrack, bar)->LiveItems()) {
            if (!item->IsNoteOrRaw()) {
                continue;
            }
            for (int h = 0; h < item->GetPartCount(); ++h) {
                lowest = std::min(lowest, HeadPitch(item, h));
                highest = std::max(highest, HeadPitch(item, h));
            }
        }
    }
    if (highest < 0) {
        return kNoNotes;
    }
    const int rows = PixelsToRows(ClientRect().Height());
    if (rows < 1) {
        return highest;
    }
    // The spare rows are split above and below the notes. Pitches 60 to 76 in 30 rows give 76 +
    // (30 - 16) / 2 = 83. When the notes need more rows than fit, the spare is negative and both
    // ends are cut alike.
    const int middle = highest + (rows - (highest - lowest)) / 2;
    // Low notes would leave empty rows under pitch 0: pitches 5 to 10 in 30 rows give 22, which is
    // raised to 30.
    return std::clamp(std::max(middle, rows), 0, 127);
}

void CPianoRollView::OnInitialUpdate()
{
    m_nOrigin = 0;
    m_nMarker = 0;
    m_nLookBack = kLookBackQuarters;
    m_bHideNotes = false;
    m_bPercussion = false;
    CheckTrack();
    // CheckTrack sets the length only if the track differs from the one held, so it is set here
    // for either case.
    m_nNewNoteLength = m_bPercussion ? kShortestBar : kTicksPerQuarter;
    m_nVelocity = 100;
    SetDrawTool();
    m_nTopPitch = 0;
    // The splitter's vertical scrolling places the fitted pitch; until then the view shows it directly.
    const int rows = PixelsToRows(ClientRect().Height());
    // Works out the scroll bar position for the fitted pitch, holds it to 127 and turns it back
    // into a pitch. Fit 83 with 30 rows gives position 74 and then 83 again; the 72 for an empty
    // track with 80 rows gives 135, held to 127, and so pitch 80.
    SetTopPitch(127 - std::min(127, 127 - GetFitTopPitch() + rows) + rows);
    CSplitterView::OnInitialUpdate();
}

void CPianoRollView::OnUpdate(CView*, LPARAM hint, CObject* hintObject)
{
    if (hint == kHintCursorTime) {
        // With this hint the object pointer is no object but the time itself, so it must not be
        // followed.
        SetTimeMarker(static_cast<int32_t>(reinterpret_cast<intptr_t>(hintObject)));
    } else if (hint == kHintTrackChanged) {
        OnTrackChanged();
    }
}

/// Drawing

void CPianoRollView::PaintNote(CDC* dc, RECT rect, bool selected, bool displaced) const
{
    const int l = PianoRollViewClamp16(rect.left), t = PianoRollViewClamp16(rect.top),
              r = PianoRollViewClamp16(rect.right), b = PianoRollViewClamp16(rect.bottom);
    if (!m_bPercussion) {
        const CRect bar(l, t, r, b);
        dc->FillSolidRect(&bar, selected ? kSelectedNote : kNote);
        // A displaced note keeps its fill, red or black, and shows its state by the frame alone.
        CBrush frame(displaced ? kDisplacedNote : kNote);
        dc->FrameRect(&bar, &frame);
        if (displaced) {
            // Two pixels thick, so that it shows beside the selection's red.
            const CRect inner(l + 1, t + 1, r - 1, b - 1);
            if (!inner.IsRectEmpty()) {
                dc->FrameRect(&inner, &frame);
            }
            return;
        }
        // Bars of five pixels or less are too low for the edge and stay plain.
        if (t + 5 < b) {
            // A raised edge just inside the frame.
            const int l1 = l + 1, t1 = t + 1, r1 = r - 1, b1 = b - 1;
            const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT), shadow = GetSysColor(COLOR_BTNSHADOW);
            dc->FillSolidRect(l1, t1, r1 - l1, 1, light);
            dc->FillSolidRect(r1 - 1, t1 + 1, 1, b1 - (t1 + 1), shadow);
            dc->FillSolidRect(l1, b1 - 1, r1 - l1, 1, shadow);
        }
        return;
    }
    const int w = r - l, h = b - t, cx = l + w / 2, cy = t + h / 2;
    // The halves are whole pixels, so the diamond is even about its centre: 9 by 9 at 0, 0 has its
    // centre at 4, 4 and points from 0 to 8.
    const POINT diamond[4] = { { cx, cy - h / 2 }, { cx + w / 2, cy }, { cx, cy + h / 2 }, { cx - w / 2, cy } };
    // The diamond has one colour for both states, and displaced wins over selected.
    CPen pen(PS_SOLID, 1, displaced ? kDisplacedNote : selected ? kSelectedNote : kNote);
    HGDIOBJ oldPen = dc->SelectObject(pen);
    dc->Polygon(diamond, 4);
    // The old pen goes back before the local pen is destroyed, since a GDI object must not be
    // deleted while selected into a device context.
    if (oldPen != nullptr) {
        dc->SelectObject(oldPen);
    }
}

void CPianoRollView::OnDraw(CDC* dc)
{
    if (dc == nullptr) {
        return;
    }
    CRect clip;
    dc->GetClipBox(&clip);
    const CRect client = ClientRect();
    const int rowHeight = RowsToPixels(1);
    // The row the pane's bottom edge cuts through is included: with rows of 10 pixels, a height of
    // 305 and top pitch 80, the lowest pitch drawn is 50.
    const int lowest = std::max(0, m_nTopPitch - PixelsToRows(client.Height()));
    dc->FillSolidRect(&clip, GetSysColor(COLOR_WINDOW));

    // Row lines, under each row; blue between B and C and under pitch 0.
    if (rowHeight > 0) {
        // Starts at the first row line the clip can hold, so a small repaint does not walk the
        // whole pane.
        int r = std::max(1, PixelsToRows(clip.top));
        for (int p = m_nTopPitch - r; p >= -1; --p, ++r) {
            const int y = RowsToPixels(r);
            if (y > clip.bottom) {
                break;
            }
            // p is the pitch under the line. 59 is a B with the C of 60 above it, and 59 % 12 is
            // 11; -1 is the line below the last row.
            const bool octave = p == -1 || p % 12 == 11;
            dc->FillSolidRect(clip.left, y - 1, clip.Width(), 1, octave ? kOctaveLine : kRowLine);
        }
    }

    // Measures that begin a little left of the pane are drawn too, since their notes may reach
    // into it.
    const int32_t start = std::max<int32_t>(0, m_nOrigin - GetLookBackTicks());
    // Beat lines are drawn only while a pixel covers no more ticks than the shortest bar. Zoomed
    // out further they would crowd together, and only the measure lines remain.
    const bool fineGrid = PixelsToTicks(1) <= kShortestBar;
    int beats = 4;
    int32_t beatLength = kTicksPerQuarter;
    CVesDoc* doc = GetOwnerDoc();
    if (doc != nullptr) {
        RefreshTrackContext();
    }
    const bool notes = doc != nullptr && m_pScore != nullptr && m_pScore->GetBarCount() > 0;
    if (notes) {
        const CBar* first = m_pScore->GetBar(0);
        beats = first->GetBeatsPerBar();
        beatLength = first->GetBeatLength();
    }
    // t is the start of the measure being drawn and index its number. Without a ruler each time
    // converts to pixel 0 and the walk would not reach the clip's edge, which is why the loop
    // tests for one.
    int32_t t = 0;
    int index = 0;
    // A grid of measures and beats as far as the clip reaches; ticks too fine to tell apart stop the walk.
    while (m_pRuler != nullptr && TicksToPixels(t - m_nOrigin) <= clip.right) {
        if (t >= start) {
            for (int k = 0; k < (fineGrid ? std::max(1, beats) : 1); ++k) {
                const int x = TicksToPixels(t + k * beatLength - m_nOrigin);
                dc->FillSolidRect(x, clip.top, 1, clip.Height(), k == 0 ? kOctaveLine : kRowLine);
            }
        }
        if (!notes) {
            // With no score to ask, the grid goes on in measures of 1920 ticks with the four beats
            // set above.
            t += 1920;
            ++index;
            continue;
        }
        const int count = m_pScore->GetBarCount();
        // Beyond the last measure the index runs on, and the last measure keeps giving the length
        // and the meter.
        const CBar* bar = m_pScore->GetBar(std::min(index, count - 1));
        if (!m_bHideNotes && t >= start && index < count && m_nTrack >= 0) {
            CTrkBar* trkBar = m_pScore->GetTrackBar(m_nTrack, index);
            for (CBarItem* item : trkBar->LiveItems()) {
                if (!item->IsNoteOrRaw()) {
                    continue;
                }
                for (int h = 0; h < item->GetPartCount(); ++h) {
                    const int pitch = HeadPitch(item, h);
                    if (pitch < lowest || pitch > m_nTopPitch) {
                        continue;
                    }
                    const int32_t offset = PianoRollViewHeadStart(item, h);
                    const int32_t headStart = t + offset;
                    const int32_t length =
                        GetDisplayLength(static_cast<CRawNote*>(item)->GetHeadDuration(static_cast<int16_t>(h)));
                    // A head that ends before the look-back span cannot show and is passed over.
                    if (headStart + length < start) {
                        continue;
                    }
                    const LONG x = TicksToPixels(headStart - m_nOrigin);
                    const LONG y = RowsToPixels(m_nTopPitch - pitch);
                    // The notation keeps a note in its measure while the roll plays it where its offset says.
                    const bool displaced = offset < 0 || offset >= bar->GetPlayLength();
                    // One pixel less than the row's height leaves the row line under the note
                    // visible.
                    PaintNote(dc, RECT { x, y, x + TicksToPixels(length), y + rowHeight - 1 },
                              IsHeadShownSelected(item, h), displaced);
                }
            }
        }
        // Past the last measure the grid goes on in its meter.
        const int32_t length = std::max<int32_t>(1, bar->GetPlayLength());
        if (index + 1 < count && !bar->IsLastBar()) {
            t = m_pScore->GetBarStartTime(index + 1);
            bar = m_pScore->GetBar(index + 1);
        } else {
            t += length;
        }
        // bar may now be the following measure, so these are the beats for the next turn of the
        // loop.
        beats = bar->GetBeatsPerBar();
        beatLength = bar->GetBeatLength();
        ++index;
    }
    const int32_t end = m_nOrigin + PixelsToTicks(client.Width());
    // The marker inverts what lies under it, so it comes after the grid and notes. SetTimeMarker
    // uses the same bounds, with the right end left out, to know whether a line is on the screen.
    if (m_nOrigin <= m_nMarker && m_nMarker < end) {
        DrawTimeMarker(dc, m_nMarker);
    }
}

void CPianoRollView::DrawTimeMarker(CDC* dc, int32_t time)
{
    if (dc == nullptr) {
        return;
    }
    const CRect client = ClientRect();
    const int x = TicksToPixels(time - m_nOrigin);
    // R2_NOT inverts the pixels whatever the pen's colour, so a second call with the same time and
    // origin removes the line.
    const int old = dc->SetROP2(R2_NOT);
    CPen pen(PS_SOLID, 1, kNote);
    HGDIOBJ oldPen = dc->SelectObject(pen);
    dc->MoveTo(x, client.top);
    dc->LineTo(x, client.bottom);
    if (oldPen != nullptr) {
        dc->SelectObject(oldPen);
    }
    dc->SetROP2(old);
}

void CPianoRollView::SetTimeMarker(int32_t time)
{
    const int32_t end = m_nOrigin + PixelsToTicks(ClientRect().Width());
    const auto visible = [&](int32_t t) { return m_nOrigin <= t && t < end; };
    if (m_hWnd != nullptr && (visible(time) || visible(m_nMarker))) {
        CClientDC dc(this);
        // The old line is removed by drawing it again. If the new time equals the old one, the two
        // drawings cancel out and the line stays as it was.
        if (visible(m_nMarker)) {
            DrawTimeMarker(&dc, m_nMarker);
        }
        if (visible(time)) {
            DrawTimeMarker(&dc, time);
        }
    }
    // Stored last, because the erasing above needs the old time; without a window this is all that
    // happens.
    m_nMarker = time;
}

/// Hit testing

PianoRollHit CPianoRollView::HitTestNote(POINT point)
{
    PianoRollHit hit;
    const int pitch = PitchFromY(point.y);
    // The time is filled in even when no note is hit.
    hit.time = m_nOrigin + PixelsToTicks(point.x);
    if (GetOwnerDoc() == nullptr) {
        return hit;
    }
    RefreshTrackContext();
    if (m_pScore == nullptr || m_nTrack < 0) {
        return hit;
    }
    const int32_t first = m_nOrigin - GetLookBackTicks();
    // The span reaches past the right edge as well, because a head with a negative offset can show
    // in the pane while its measure begins beyond it.
    const int32_t last = m_nOrigin + PixelsToTicks(ClientRect().Width()) + GetLookBackTicks();
    int32_t bestStart = INT32_MIN;
    int32_t measureStart = 0;
    for (int bar = 0; bar < m_pScore->GetBarCount(); ++bar) {
        if (bar > 0) {
            // Added up before the tests below, so that measures passed over still count towards
            // the start of later ones.
            measureStart += m_pScore->GetBar(bar - 1)->GetPlayLength();
        }
        if (measureStart > last) {
            break;
        }
        if (measureStart < first) {
            continue;
        }
        CTrkBar* trkBar = m_pScore->GetTrackBar(m_nTrack, bar);
        for (CBarItem* item : trkBar->LiveItems()) {
            if (!item->IsNoteOrRaw()) {
                continue;
            }
            for (int h = 0; h < item->GetPartCount(); ++h) {
                if (HeadPitch(item, h) != pitch) {
                    continue;
                }
                const int32_t start = measureStart + PianoRollViewHeadStart(item, h);
                const int32_t length =
                    GetDisplayLength(static_cast<CRawNote*>(item)->GetHeadDuration(static_cast<int16_t>(h)));
                const int32_t x1 = TicksToPixels(start - m_nOrigin), x2 = TicksToPixels(start + length - m_nOrigin);
                // Among overlapping heads the latest start wins: with one from 0 to 960 and
                // another from 480 to 720, a click at 500 takes the second. On equal starts the
                // one later in the walk wins.
                if (point.x < x1 || point.x > x2 || start < bestStart) {
                    continue;
                }
                bestStart = start;
                hit.trkBar = trkBar;
                hit.item = item;
                hit.head = h;
                if (m_bPercussion) {
                    // A percussion note has two zones, split at the middle of its drawn width.
                    hit.zone = hit.time > start + length / 2 ? 2 : 1;
                } else {
                    // Other notes are split in thirds: a head of 480 ticks gives zone 1 up to tick
                    // 160, zone 2 up to 320 and zone 3 after that.
                    hit.zone = hit.time > start + (2 * length) / 3 ? 3 : (hit.time > start + length / 3 ? 2 : 1);
                }
            }
        }
    }
    return hit;
}

void CPianoRollView::GetNoteRect(CBarItem* item, int head, int32_t measureStart, RECT* rect)
{
    // Gives the same rectangle that OnDraw paints, so repaints and the select tool's outline fit
    // the notes. It is in client pixels and may lie outside the pane. measureStart must be the
    // start of the measure holding the item.
    const int32_t start = measureStart + PianoRollViewHeadStart(item, head);
    const int32_t length = GetDisplayLength(static_cast<CRawNote*>(item)->GetHeadDuration(static_cast<int16_t>(head)));
    const LONG x = TicksToPixels(start - m_nOrigin);
    const LONG y = RowsToPixels(m_nTopPitch - HeadPitch(item, head));
    *rect = RECT { x, y, x + TicksToPixels(length), y + RowsToPixels(1) - 1 };
}

void CPianoRollView::InvalidateNote(CBarItem* item, int head, int32_t measureStart)
{
    if (m_hWnd == nullptr) {
        return;
    }
    RECT rect;
    GetNoteRect(item, head, measureStart, &rect);
    // The frame's last pixel row and column are painted too.
    ++rect.right;
    ++rect.bottom;
    InvalidateRect(&rect, TRUE);
}

void CPianoRollView::InvalidateSelectedNotes()
{
    RefreshTrackContext();
    if (m_hWnd == nullptr || m_pScore == nullptr || m_nTrack < 0 || m_pScore->GetBarCount() <= 0) {
        return;
    }
    const int32_t first = std::max<int32_t>(0, m_nOrigin - GetLookBackTicks());
    const int32_t last = m_nOrigin + PixelsToTicks(ClientRect().Width());
    CEventIterator walk;
    walk.Begin(m_pScore, m_nTrack, 0);
    while (CBarItem* item = walk.Next()) {
        // The walk goes forward through the measures, so nothing after this one can lie in the
        // pane.
        if (walk.GetMeasureStart() > last) {
            break;
        }
        if (!item->IsNoteOrRaw() || (item->GetFlags() & BarItemRecord::kSelected) == 0) {
            continue;
        }
        for (int h = 0; h < item->GetPartCount(); ++h) {
            const int32_t start = walk.GetMeasureStart() + PianoRollViewHeadStart(item, h);
            const int32_t end =
                start + GetDisplayLength(static_cast<CRawNote*>(item)->GetHeadDuration(static_cast<int16_t>(h)));
            if (start >= first && end <= last) {
                InvalidateNote(item, h, walk.GetMeasureStart());
            }
        }
    }
}

/// The corner's readout

void CPianoRollView::ShowPosition(int32_t time, int pitch)
{
    CPianoRollViewFrame* frame = GetFrame();
    CVesDoc* doc = GetOwnerDoc();
    if (frame == nullptr || doc == nullptr) {
        return;
    }
    int bar = 0, beat = 0, tick = 0;
    // Times before the score's start are shown as its start.
    doc->TimeToBarBeatTick(std::max<int32_t>(0, time), bar, beat, tick);
    char text[160];
    std::snprintf(text, sizeof text, "%d:%d:%03d", bar, beat, tick);
    // A negative pitch asks for the time alone.
    if (pitch >= 0) {
        char name[64] = "";
        RefreshTrackContext();
        if (m_pTrack != nullptr) {
            // The name depends on the device, channel and patch of the track's first voice;
            // without a track it stays empty and the number still shows.
            GetNoteName(m_pTrack->GetVoiceDevice(0), m_pTrack->GetVoiceChannel(0), m_pTrack->GetVoicePatch(0), pitch,
                        name, sizeof name);
        }
        // Room for the longest parts: 159 characters of time, 63 of name, the number and the signs
        // between them.
        char both[240];
        std::snprintf(both, sizeof both, "%s\n%s (%d)", text, name, pitch);
        frame->SetCornerText(both);
        return;
    }
    frame->SetCornerText(text);
}

void CPianoRollView::ShowValue(bool show, long value)
{
    CPianoRollViewFrame* frame = GetFrame();
    if (frame == nullptr) {
        return;
    }
    char text[32] = "";
    // With show false the empty text clears the corner.
    if (show) {
        std::snprintf(text, sizeof text, "%ld", value);
    }
    frame->SetCornerText(text);
}

/// Score edits

BOOL CPianoRollView::EraseNoteAt(int x, int y)
{
    const PianoRollHit hit = HitTestNote(POINT { x, y });
    return hit.item != nullptr ? EraseNote(hit.trkBar, hit.item, hit.head) : FALSE;
}

BOOL CPianoRollView::EraseNote(CTrkBar* trkBar, CBarItem* item, int head)
{
    CVesDoc* doc = GetOwnerDoc();
    // The tool may still hold a pointer from before an edit, so the item must still be in this
    // measure.
    if (doc == nullptr || trkBar == nullptr || item == nullptr || !trkBar->HoldsRecord(item)) {
        return FALSE;
    }
    // The erase command takes no arguments: it works from the document's cursor, the context and
    // the hit state, so all three are set before it runs.
    doc->SetCursorBar(trkBar->GetMeasure(), TRUE);
    trkBar->SetContext();
    GetHitState().item = item;
    GetHitState().part = static_cast<int16_t>(head);
    GetHitState().tool = 0;
    const BOOL done = doc->DoCommand(kEraseItemCommand);
    // The erased item's record may be gone, so the shared state must not keep pointing to it.
    GetHitState().item = nullptr;
    if (m_hWnd != nullptr) {
        Invalidate();
    }
    return done;
}

// Gives one head a new start, length and pitch as one undo step. The start is absolute score time,
// and the item may end up in another measure.
BOOL CPianoRollView::ModifyNote(CBarItem* item, int head, CTrkBar* trkBar, const PianoRollNote& note)
{
    CVesDoc* doc = GetOwnerDoc();
    if (doc == nullptr || doc->GetScore() == nullptr || item == nullptr || trkBar == nullptr ||
        !item->IsNoteOrRaw() || head < 0 || head >= item->GetPartCount() || !trkBar->HoldsRecord(item)) {
        return FALSE;
    }
    CScore* score = doc->GetScore();
    const int bar = trkBar->GetMeasure();
    const int track = trkBar->GetTrackIndex();
    const int32_t barStart = score->GetBarStartTime(bar);
    // The item moves by the change of its head's start: the other heads keep their onsets.
    const int32_t offset = PianoRollViewHeadStart(item, head) - item->GetSignedTime();
    // The head's offset is taken off again: in a measure at 1920, with offset 20, a wanted start
    // of 2420 puts the item at 480.
    const int32_t itemTime = std::max<int32_t>(0, note.start) - barStart - offset;
    // A start outside the measure takes the note to the measure holding it.
    int target = bar;
    if (itemTime < 0 || itemTime >= score->GetBar(bar)->GetPlayLength()) {
        target = std::clamp<int32_t>(score->TimeToBar(std::max<int32_t>(0, barStart + itemTime)), 0,
                                     score->GetBarCount() - 1);
    }
    CUndoTaskScope current(doc);
    CScoreTask* task =
        current.Take(CreateUndoTask(doc, kModifyNotesUndo, track, std::min(bar, target), std::max(bar, target)));
    if (task == nullptr) {
        return FALSE;
    }
    auto* raw = static_cast<CRawNote*>(item);
    trkBar->SetContext();
    // A length of at least one tick, so that the head keeps some duration.
    StoreI32(raw->GetHead(head) + HeadRecord::kPlayLength, std::max<int32_t>(1, note.length));
    const int difference = note.pitch - raw->GetHeadKey(head);
    if (difference != 0) {
        // Only this head is marked while it moves; the other heads keep their marks.
        std::vector<bool> marks(static_cast<size_t>(raw->GetPartCount()));
        for (int h = 0; h < raw->GetPartCount(); ++h) {
            BYTE* shape = raw->GetHead(h) + HeadRecord::kShape;
            marks[static_cast<size_t>(h)] = (LoadU8(shape) & HeadRecord::kSelected) != 0;
            StoreU8(shape, static_cast<BYTE>(h == head ? LoadU8(shape) | HeadRecord::kSelected
                                                       : LoadU8(shape) & ~HeadRecord::kSelected));
        }
        // Each call asks for the distance still missing, since one call may not reach the pitch.
        // At most as many calls as semitones are made, so a head that will not move cannot hold
        // the loop: 60 to 64 gives up after four.
        for (int k = 0; k < std::abs(difference) && note.pitch != raw->GetHeadKey(head); ++k) {
            raw->Transpose(static_cast<int16_t>(note.pitch - raw->GetHeadKey(head)), 2);
        }
        for (int h = 0; h < raw->GetPartCount(); ++h) {
            BYTE* shape = raw->GetHead(h) + HeadRecord::kShape;
            StoreU8(shape, static_cast<BYTE>(marks[static_cast<size_t>(h)] ? LoadU8(shape) | HeadRecord::kSelected
                                                                           : LoadU8(shape) & ~HeadRecord::kSelected));
        }
    }
    if (target == bar) {
        if (itemTime != item->GetSignedTime()) {
            const CBar* measure = score->GetBar(bar);
            // The position on the page is worked out again from the new time; then the items are
            // sorted, as the note may have passed others.
            item->SetTimeAndPos(static_cast<uint16_t>(itemTime),
                                static_cast<uint16_t>(measure->TimeToPos(static_cast<int16_t>(itemTime))));
            trkBar->SortItems();
        }
    } else {
        const int32_t targetStart = score->GetBarStartTime(target);
        const CBar* measure = score->GetBar(target);
        // The time within the new measure, held inside it: an absolute 3920 in a measure starting
        // at 3840 gives 80.
        const int32_t moved =
            std::clamp<int32_t>(barStart + itemTime - targetStart, 0, std::max<int32_t>(0, measure->GetPlayLength() - 1));
        CTrkBar* destination = score->GetTrackBar(track, target);
        // The copy goes in first: removing the item leaves its record in place until the measure is purged.
        const uint16_t oldTime = item->GetTime();
        const uint16_t oldPos = item->GetPos();
        // InsertItem copies the item as it stands, so the item carries the new time just for that
        // call and then gets its old one back.
        item->SetTimeAndPos(static_cast<uint16_t>(moved),
                            static_cast<uint16_t>(measure->TimeToPos(static_cast<int16_t>(moved))));
        CBarItem* copy = destination->InsertItem(item);
        item->SetTimeAndPos(oldTime, oldPos);
        if (copy == nullptr) {
            PianoRollViewDropFailedStep(doc);
            return FALSE;
        }
        item->Delete();
        // After the purge the item pointer is dead. A caller has to find the note again before
        // using it.
        trkBar->PurgeDeleted();
    }
    task->UpdateViews();
    CVesDoc::InvalidateGraphicPanes(this);
    return TRUE;
}

BOOL CPianoRollView::AddNote(const PianoRollNote& note)
{
    CVesDoc* doc = GetOwnerDoc();
    RefreshTrackContext();
    if (doc == nullptr || m_pScore == nullptr || m_nTrack < 0 || m_pScore->GetBarCount() <= 0 || note.start < 0) {
        return FALSE;
    }
    CScore* score = m_pScore;
    const int count = score->GetBarCount();
    CUndoTaskScope current(doc);
    CScoreTask* task = nullptr;
    int target = 0;
    // The score must hold the whole note, its end as well as its start: a note running past the last barline
    // would show on the page as a line beyond the system's end.
    const int32_t end = note.start + std::max<int32_t>(1, note.length);
    // The start time asked for one past the last measure is the score's end. A note that ends
    // exactly there still fits.
    if (end <= score->GetBarStartTime(count)) {
        target = score->TimeToBar(note.start);
        task = current.Take(CreateUndoTask(doc, kAddNoteUndo, m_nTrack, target, target));
        if (task == nullptr) {
            return FALSE;
        }
    } else {
        // Appended measures change the layout: the whole of it is saved, so one Undo takes them away again.
        task = current.Take(CreateUndoTask(doc, kAddNoteUndo, -1, 0, 0));
        if (task == nullptr || !task->BackupTrkBarArrays(0, score->GetTrackCount() - 1)) {
            return FALSE;
        }
        // A note starting in the last measure changes that measure too: its items are kept by their own copy.
        if (note.start < score->GetBarStartTime(count)) {
            // With four measures of 1920 ticks the score ends at 7680. A note at 7600 of length
            // 200 ends at 7800: a measure is appended, but the note begins in the old last one,
            // whose items are saved here.
            const int first = score->TimeToBar(note.start);
            if (!task->BackupTrackBars(m_nTrack, first, m_nTrack, first)) {
                PianoRollViewDropFailedStep(doc);
                return FALSE;
            }
        }
        // A note far past the end would append measures without end: a score holds at most this many.
        constexpr int kMostMeasures = 9999;
        while (end > score->GetBarStartTime(score->GetBarCount())) {
            if (score->GetBarCount() >= kMostMeasures || score->AppendBar(FALSE) == nullptr) {
                // Undoing the step also takes away the measures this loop has already appended.
                PianoRollViewDropFailedStep(doc);
                return FALSE;
            }
        }
        // count is still the number from before the loop, so this names the measure that used to
        // be the last.
        score->CarryFinalBarline(count - 1);
        // Looked up after the appending, because the note may start in a measure that did not
        // exist before.
        target = score->TimeToBar(note.start);
    }
    CTrkBar* trkBar = score->GetTrackBar(m_nTrack, target);
    trkBar->SetContext();
    PendingNote pending;
    // The record holds its time from the measure's start, not from the score's.
    pending.time = note.start - score->GetBarStartTime(target);
    pending.length = std::max<int32_t>(1, note.length);
    pending.voice = note.voice;
    pending.pitch = note.pitch;
    pending.velocity = note.velocity;
    if (!trkBar->AddRawNote(pending)) {
        PianoRollViewDropFailedStep(doc);
        return FALSE;
    }
    task->UpdateViews();
    return TRUE;
}
