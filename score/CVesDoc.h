#pragma once
// A score document: the score with its insertion cursor, the title-page, header and footer text blocks, the
// engraving settings, the allotment table, the music-font map, the printer settings and page geometry, and the
// native document file they are saved in. A document whose file is refused stays exactly as it was.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "InstrMgr/AllotTable.h"
#include "app/CEngraverSettings.h"
#include "draw/CPaper.h"
#include "draw/CPrinterSetup.h"
#include "edit/CTaskHistory.h"
#include "platform/core/CRect.h"
#include "platform/core/WinTypes.h"
#include "score/CScoreCursor.h"
#include "score/CTitleBlock.h"
#include "score/DocHeaderRecord.h"

class CCmdUI;
class CCruise;
class CFile;
class CFontMap;
class CScore;
class CScoreTask;
class CRepaintTarget;
class CSelect;

class CVesDoc {
public:
    // An empty document: an empty score, the default title blocks, engraving settings from the preferences, a copy
    // of the current allotment table, no font map, zoom and page scale 100.
    CVesDoc();
    ~CVesDoc();
    CVesDoc(const CVesDoc&) = delete;
    CVesDoc& operator=(const CVesDoc&) = delete;

    CScore* GetScore() const { return m_score.get(); }
    CScoreCursor& GetCursor() { return m_cursor; }
    const CScoreCursor& GetCursor() const { return m_cursor; }
    // The document's selection; the same object for the document's life (undo exchanges its contents).
    CSelect* GetSelection() const { return m_selection.get(); }
    CTitleBlock& GetTitleBlock(int i) { return m_titles[static_cast<size_t>(i)]; }
    BYTE* GetHeader() { return m_header; }
    CEngraverSettings& GetEngraving() { return m_engraving; }
    const CEngraverSettings& GetEngraving() const { return m_engraving; }
    // The document's allotment table (64 bytes), null when it has none.
    BYTE* GetAllotTable() const { return m_allot ? m_allot->data() : nullptr; }
    void SetHasAllotTable(bool has);
    CFontMap* GetFontMap() const { return m_fontMap.get(); }
    // Gives the document a font map (a blank one when it had none); the map.
    CFontMap* MakeFontMap();
    CPrinterSetup& GetPrinterSetup() { return m_printer; }
    CPaper& GetPaper() { return m_paper; }

    /// View and page geometry
    // The view percentages a document can be shown at.
    static constexpr int16_t kMinZoom = 10;
    static constexpr int16_t kMaxZoom = 800;
    int16_t GetZoom() const { return m_zoom; }
    void SetZoom(int16_t percent) { m_zoom = percent > 0 ? percent : 100; }
    int16_t GetViewOption() const { return m_viewOption; }
    void SetViewOption(int16_t value) { m_viewOption = value; }
    int16_t GetPageScale() const;
    // The page rectangle and its printable area in pixels at the zoom (every page stands at the same place).
    void GetPageGeometry(RECT& page, RECT& area) const;
    // Gives every page of the score the page geometry.
    void RecalcPageRects();
    // Distances (twips) and the two page settings new pages take.
    int16_t GetStaffDistance() const;
    int16_t GetSystemDistance() const;
    int16_t GetGroupDistance() const;
    int16_t GetPageSetting(int i) const;

    /// The native file
    // Reads a document file. Raises CFileException (end of file) for a file shorter than one chunk head, and
    // CUserException with error 101 (not a document file, a damaged one) or 103 (written by a newer version);
    // memory running out raises CMemoryException. On any failure the document is left as it was. Answers 0.
    WORD ReadNative(CFile& file);
    // Writes the document file; answers the error code (0). The zoom goes to 100 % while writing and comes back
    // on every path.
    WORD WriteNative(CFile& file);
    // Opens a file into the document; a refused file is reported to the user and answers FALSE.
    BOOL OnOpenDocument(const char* path);
    // Saves the document into a temporary file beside `path`, then puts it in place of the old file; a failed save
    // is reported, leaves the old file as it was and answers FALSE.
    BOOL OnSaveDocument(const char* path);

    /// Layout, cursor and editing services (score/CVesDocLayout.cpp)
    // Lays out the systems of every page again; with panes also the view's page panes.
    void LayoutAllPages(BOOL panes);
    void LayoutPage(int page);
    // Builds and places the view's page panes; FALSE when one cannot be made. TRUE without a view.
    BOOL UpdatePagePanes();
    // Every repaint of the document goes through AddPageRect to the view installed as its repaint target; without
    // one there is nothing to repaint.
    void SetRepaintTarget(CRepaintTarget* target) { m_repaintTarget = target; }
    CRepaintTarget* GetRepaintTarget() const { return m_repaintTarget; }
    // Records an area of a page (view pixels) to repaint.
    void AddPageRect(const RECT& rect, int page);
    // Repaints every page whole.
    void RedrawPanes();
    // Repaints redraw records (RedrawRecord.h), each widened by 6, in the pane showing its page.
    void RedrawRects(const void* records, int count);
    // When items are selected, deselects and repaints them and empties the selection.
    void RedrawSelection();
    // Brings a measure into view; with invalidate the view repaints when it scrolled.
    // TRUE when the view was repainted.
    BOOL ScrollToBar(int bar, BOOL invalidate);
    // The view's scroll range for the zoom and the pages.
    void UpdateScrollSizes();
    // Repaints the whole view, every page with the space between.
    void InvalidateView();
    // Moves the insertion cursor to a measure (clamped to the score) with its system and page; with onVisibleStaff
    // the cursor's staff moves to a visible one, and a system without one gets one made visible.
    void SetCursorBar(int bar, BOOL onVisibleStaff);
    // The page-scale percentage; applying one scales the paper and its margins by 100 / percentage.
    void ApplyPageScale(int16_t percent);
    // Paper size in twips; the page rectangles follow.
    void SetPaperSize(int32_t width, int32_t height);
    bool IsModified() const { return m_modified; }
    void SetModified(bool on = true) { m_modified = on; }
    // The document's title: the base title (as the window shows it, a file name) with a trailing "*" while the
    // document is modified, so that the frame's title follows the modified flag.
    void SetBaseTitle(const std::string& title) { m_baseTitle = title; }
    const std::string& GetBaseTitle() const { return m_baseTitle; }
    std::string GetTitle() const { return m_modified ? m_baseTitle + "*" : m_baseTitle; }
    // Multi-measure rest runs: shortest and longest run of measures gathered into one rest.
    int16_t GetMinRestRun() const { return m_minRestRun; }
    int16_t GetMaxRestRun() const { return m_maxRestRun; }
    void SetRestRuns(int16_t minimum, int16_t maximum);
    int16_t GetVerseCount() const { return m_verseCount; }
    void SetVerseCount(int16_t count) { m_verseCount = count; }
    // The view shows hidden items.
    bool GetShowHidden() const { return m_showHidden; }
    void SetShowHidden(bool on) { m_showHidden = on; }

    /// Tasks and the undo history (score/CVesDocTasks.cpp)
    CScoreTask* GetCurrentTask() const { return m_currentTask; }
    void SetCurrentTask(CScoreTask* task) { m_currentTask = task; }
    // Runs a task that has been begun: its dialog, its execution, the repaint, then onto the history when it is
    // undoable. A task whose saving failed changes nothing and reports out of memory; a task that raised an
    // exception is undone and reported. Either way the history stays as it was.
    void RunTask(std::unique_ptr<CCruise> task);
    // Takes a finished task onto the history at the current place (dropping the redo tail) and marks the
    // document modified.
    void AddUndoTask(std::unique_ptr<CScoreTask> task);
    // The task Undo would undo, or null.
    CScoreTask* GetUndoTask() const;
    // The task Redo would redo, or null.
    CScoreTask* GetRedoTask() const;
    void UndoTask();
    void RedoTask();
    void ClearUndoList();
    CTaskHistory& GetHistory() { return m_history; }
    // Lets the current task save a measure and a track measure for undo; TRUE when both are saved or no task runs.
    BOOL BackupTrackBar(int bar, int track);
    // Runs a document command; FALSE for a command the document does not take.
    BOOL DoCommand(int command);
    // Enables, disables and names the Edit menu's commands.
    void UpdateEditMenu(CCmdUI* cmdUI);
    // While the document is printed its Edit commands are off.
    bool IsPrinting() const { return m_printing; }
    void SetPrinting(bool on) { m_printing = on; }

    /// Update hints to the program's tool windows
    static constexpr int kGraphicWindow = 1;
    static constexpr int kHintBarCount = 4319;
    static constexpr int kHintRebuildAll = 4332;
    // Receives every hint a document passes (kind of window, hint); the tool windows install it.
    using ToolWindowNotifier = std::function<void(int kind, int hint)>;
    static void SetToolWindowNotifier(ToolWindowNotifier notifier);
    // Passes an update hint to one of the tool windows; nothing when none listens.
    void NotifyToolWindow(int kind, int hint);

private:
    // Maps the font map's and the text blocks' font numbers through the score's font table (writing: the table is
    // rebuilt first). Font numbers stay as stored until the program's font table is there to map them.
    void ResolveFonts(bool writing);
    void ReportReadError(WORD code) const;

    BYTE m_header[DocHeaderRecord::kSize] {};
    std::unique_ptr<CScore> m_score;
    std::unique_ptr<CSelect> m_selection;
    CRepaintTarget* m_repaintTarget { nullptr };
    CScoreCursor m_cursor;
    std::array<CTitleBlock, TitleBlockRecord::kBlockCount> m_titles;
    CEngraverSettings m_engraving;
    std::unique_ptr<std::array<BYTE, kAllotTableSize>> m_allot;
    std::unique_ptr<CFontMap> m_fontMap;
    CPrinterSetup m_printer;
    CPaper m_paper;
    int16_t m_zoom { 100 };
    int16_t m_viewOption { 0 };

    // Layout and editing state (score/CVesDocLayout.cpp).
    CScoreTask* m_currentTask { nullptr };
    // Declared after the score, so its tasks go before the score they saved copies of.
    CTaskHistory m_history;
    int16_t m_minRestRun { 2 };
    int16_t m_maxRestRun { 999 };
    int16_t m_verseCount { 1 };
    bool m_modified { false };
    bool m_showHidden { false };
    bool m_printing { false };
    std::string m_baseTitle;
};
