#pragma once
// What the model asks of the document it belongs to: repainting, laying pages out again, the page geometry it
// stores in new pages, saving what a task is about to change, the undo history, the cursor's place and the
// document's commands. The document (score/CVesDoc.h) implements it with code that stands on the top floor; the
// model reaches that code only through these entries, never by naming one of its functions.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/CRect.h"
#include "platform/core/WinTypes.h"

class CScoreTask;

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
};
