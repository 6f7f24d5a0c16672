#pragma once
// What the floors below the document ask of it: repainting, laying pages out again, the page geometry it stores in
// new pages, saving what a task is about to change, the undo history, the cursor's place, the score window's place
// the native file keeps (the file itself is read and written on the model's floor) and the document's commands for
// the model; the part copy's settings, the panes and the view for the editing floor; the score window's pages,
// cursor and idle work for the shell; score time for the performance views. The model's document
// (score/CVesDoc.h) implements it as a document no window shows; the editor's document (document/CScoreWindowDoc.h)
// overrides it with code that stands on the top floor, which the floors below reach only through these entries,
// never by naming one of its functions, so that their libraries link without it.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/CRect.h"
#include "platform/core/WinTypes.h"
#include "score/CSelect.h"

class CPagePane;
class CScoreTask;
class CView;
class CWnd;

class IScoreDocument {
public:
    virtual ~IScoreDocument() = default;

    /// Repainting
    // Records an area of a page (view pixels) to repaint, now or when the current task has finished.
    virtual void AddPageRect(const RECT& rect, int page) = 0;
    // Repaints every page whole.
    virtual void RedrawPanes() = 0;
    // Repaints redraw records (RedrawRecord.h), each widened by 6, in the pane showing its page.
    virtual void RedrawRects(const void* records, int count) = 0;
    // When items are selected, deselects and repaints them and empties the selection.
    virtual void RedrawSelection() = 0;
    // Repaints the whole view, every page with the space between.
    virtual void InvalidateView() = 0;

    /// Laying out and the page geometry
    // Lays out the systems of every page again; with panes also the view's page panes.
    virtual void LayoutAllPages(BOOL panes) = 0;
    // Builds and places the view's page panes; FALSE when one cannot be made. TRUE without a view.
    virtual BOOL UpdatePagePanes() = 0;
    // Gives every page of the score the page geometry.
    virtual void RecalcPageRects() = 0;
    virtual void UpdateScrollSizes() = 0;
    // The page-scale percentage; applying one scales the paper and its margins by 100 / percentage.
    virtual int16_t GetPageScale() const = 0;
    virtual void ApplyPageScale(int16_t percent) = 0;
    // Paper size in twips; the page rectangles follow.
    virtual void SetPaperSize(int32_t width, int32_t height) = 0;
    // The page rectangle and its printable area in pixels at the zoom.
    virtual void GetPageGeometry(RECT& page, RECT& area) const = 0;
    // Distances (twips) and the two page settings new pages take.
    virtual int16_t GetStaffDistance() const = 0;
    virtual int16_t GetSystemDistance() const = 0;
    virtual int16_t GetGroupDistance() const = 0;
    virtual int16_t GetPageSetting(int i) const = 0;

    /// Saving for undo and the history
    // Lets the current task save a measure and a track measure for undo; TRUE when both are saved or no task runs.
    virtual BOOL BackupTrackBar(int bar, int track) = 0;
    // Takes a finished task onto the history; false when its run changed nothing and it was deleted.
    virtual bool AddUndoTask(std::unique_ptr<CScoreTask> task) = 0;
    // What the file would keep, as it stands; false, with `bytes` empty, when memory ran out.
    virtual bool ContentBytes(std::vector<BYTE>* bytes) = 0;
    // Sets the modified mark (the frame's "*" follows).
    virtual void SetModified(bool on = true) = 0;

    /// The cursor
    // Moves the insertion cursor to a measure with its system and page (see CVesDoc::SetCursorBar).
    virtual void SetCursorBar(int bar, BOOL onVisibleStaff) = 0;
    // Moves the cursor to the measure and brings it into view; TRUE when that repainted.
    virtual BOOL ScrollToBar(int bar, BOOL invalidate) = 0;

    /// Commands
    // Carries out a menu or key command as the score window would; TRUE when a task ran to its end.
    virtual BOOL DoCommand(UINT id) = 0;

    /// The native file and a part's copy (the editing floor's Extract Parts)
    // Where the score window stands, which the file keeps: its normal rectangle and whether it is maximized; false
    // when the document has no window.
    virtual bool GetFramePlacement(BOOL& maximized, RECT& rect) const = 0;
    // The paper follows the printer; with pages every page takes it at once.
    virtual void InitPageGeometry(BOOL pages) = 0;
    virtual void SetRestRuns(int16_t minimum, int16_t maximum) = 0;
    // Page 0, system 0, measure 0, first staff.
    virtual void ResetCursor() = 0;
    // Sets the modified mark by whether the bytes differ from those last opened or saved.
    virtual void MarkModifiedByContent() = 0;
    // Makes this the program's active score again.
    virtual void MakeActiveScore() = 0;

    /// Editing services
    virtual void LayoutPage(int page) = 0;
    // Ties again the pasted notes of a region that came tied (see CVesDoc::AddTiesForPaste).
    virtual void AddTiesForPaste(const CSelect::Range& range) = 0;
    virtual CScoreTask* GetUndoTask() const = 0;
    virtual void UndoTask() = 0;
    // Moves a track to another place as one undoable step; TRUE when the tracks changed.
    virtual BOOL MoveTrack(int from, int to) = 0;

    /// The score window: its view, page panes and pages
    // The pane showing the page when it is on screen, else null; the panes as windows for drawing and coordinates.
    virtual CPagePane* GetPagePane(int page) const = 0;
    virtual CWnd* GetPagePaneWindow(int page) const = 0;
    virtual CWnd* GetCurrentPaneWindow() const = 0;
    virtual void SetViewRulerMarks(BOOL show) = 0;
    // Scrolls the view so a screen point outside its window comes into it; TRUE when it scrolled.
    virtual BOOL AutoScrollViewTo(POINT screen) = 0;
    virtual void SetCurrentPane() = 0;
    virtual void GoToPage(int page) = 0;
    // The view percentage (0 fits the page), the pages laid out again; with relayoutView the view too.
    virtual void SetZoom(int16_t percent, BOOL relayoutView) = 0;
    virtual void UpdatePageRects(BOOL relayout, BOOL invalidate) = 0;
    virtual SIZE GetScreenPageSize() const = 0;
    virtual void GetDesktopSize(SIZE& size) const = 0;
    virtual void GetPrintTiles(int& across, int& down) const = 0;
    // Lays a stale score out as Recalc Layout does before it prints.
    virtual void RefreshLayoutForPrinting() = 0;
    virtual void HideCursor() = 0;
    virtual void SetCursorStaff(int staff) = 0;
    // Negative: every voice.
    virtual void SetCurrentVoice(int voice) = 0;
    // Idle work: the current pane's tick, then the status bar.
    virtual void OnIdle() = 0;

    /// Score time for the performance views (480 ticks a quarter; see CVesDoc::GetCursorTime and the rest)
    virtual int32_t GetCursorTime() const = 0;
    virtual void SetCursorTime(int32_t time) = 0;
    virtual void TimeToBarBeatTick(int32_t time, int& bar, int& beat, int& tick) const = 0;
    virtual int32_t BarBeatTickToTime(int bar, int beat, int tick) const = 0;
    virtual int32_t GetScoreLength() const = 0;
    // A view other than the score view took the selection.
    virtual void SelectInView(CView* view) = 0;
};
