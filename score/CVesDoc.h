#pragma once
// A score document: the score with its insertion cursor, the title-page, header and footer text blocks, the
// engraving settings, the allotment table, the music-font map, the printer settings and page geometry, and the
// native document file they are saved in. A document whose file is refused stays exactly as it was.
//
// This class is the model's document: its code, virtual table and all, stands on the model's floor, and it behaves as
// a document that no window shows and that has no commands (DoCommand answers FALSE). The editor's document, with
// its score window, commands, keys and play, is the subclass CScoreWindowDoc (document/CScoreWindowDoc.h), which
// the program makes through Make and its runtime class.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "draw/CPaper.h"
#include "draw/CPrinterSetup.h"
#include "foundation/CommandIds.h"
#include "platform/app/CDocument.h"
#include "platform/core/CRect.h"
#include "platform/core/WinTypes.h"
#include "score/AllotTable.h"
#include "score/CEngraverSettings.h"
#include "score/CScoreCursor.h"
#include "score/CSelect.h"
#include "score/CTaskHistory.h"
#include "score/CTitleBlock.h"
#include "score/DocHeaderRecord.h"
#include "score/IScoreDocument.h"

class CFile;
class CFontMap;
class CPagePane;
class CVesView;
class CView;
class CVesWnd;
class CWnd;
class CScore;
class CScoreTask;
class CShellParts;
class CRepaintTarget;

class CVesDoc : public CDocument, public IScoreDocument {
    DECLARE_DYNCREATE(CVesDoc)

public:
    // An empty document: an empty score, the default title blocks, engraving settings from the preferences, a copy
    // of the current allotment table, no font map, zoom and page scale 100.
    CVesDoc();
    ~CVesDoc() override;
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
    int16_t GetPageScale() const override;
    // The page rectangle and its printable area in pixels at the zoom (every page stands at the same place).
    void GetPageGeometry(RECT& page, RECT& area) const override;
    // Gives every page of the score the page geometry.
    void RecalcPageRects() override;
    // The paper follows the printer: its page size (`CPrinterSetup::GetPaperMetrics`) with margins of 720 twips,
    // both brought back from the page scale as `ApplyPageScale` does; with pages, every page takes it at once.
    void InitPageGeometry(BOOL pages) override;
    // Distances (twips) and the two page settings new pages take.
    int16_t GetStaffDistance() const override;
    int16_t GetSystemDistance() const override;
    int16_t GetGroupDistance() const override;
    int16_t GetPageSetting(int i) const override;

    /// The native file (score/CVesDocFile.cpp)
    // Reads a document file. Raises CFileException (end of file) for a file shorter than one chunk head, and
    // CUserException with error 101 (not a document file, a damaged one) or 103 (written by a newer version);
    // memory running out raises CMemoryException. On any failure the document is left as it was. Answers 0.
    WORD ReadNative(CFile& file);
    // A document read as the copy of an open one (an extracted part) keeps the ports its voices had there: reading
    // neither remaps them nor tells the user about ports this machine lacks, as opening that file did already.
    void SetReadingCopy(bool on) { m_readingCopy = on; }
    // Writes the document file; answers the error code (0). The zoom goes to 100 % while writing and comes back
    // on every path.
    WORD WriteNative(CFile& file);
    // What the file would keep of the score and the document's records, as they stand (no zoom change, no tables
    // prepared, nothing of the window): two answers are equal when nothing was edited between them. False, with
    // `bytes` empty, when memory ran out.
    bool ContentBytes(std::vector<BYTE>* bytes) override;
    // Opens a document file into the document; a refused file is reported to the user and answers FALSE.
    BOOL OnOpenDocument(const char* path) override;

    /// Standard MIDI Files, imported by the editor's document
    // Imports run without the dialog and report to standard error while this is on.
    static void SetCommandLineImport(bool on);
    // Whether the last import read a file whose track ran past its end (what it held was imported, with a
    // warning naming the file and where it ends).
    static bool WasLastImportCutShort();
    void SetPathName(LPCSTR path, BOOL addToRecentFiles = TRUE) override;
    // Saves the document into a temporary file beside `path`, then puts it in place of the old file; a failed save
    // is reported, leaves the old file as it was and answers FALSE.
    BOOL OnSaveDocument(const char* path) override;

    /// Layout, cursor and editing services (score/CVesDocLayout.cpp)
    // Lays out the systems of every page again; with panes also the view's page panes.
    void LayoutAllPages(BOOL panes) override;
    void LayoutPage(int page) override;
    // Builds and places the view's page panes; FALSE when one cannot be made. TRUE without a view.
    BOOL UpdatePagePanes() override;
    // Every repaint of the document goes through AddPageRect to the view installed as its repaint target; without
    // one there is nothing to repaint.
    void SetRepaintTarget(CRepaintTarget* target) { m_repaintTarget = target; }
    CRepaintTarget* GetRepaintTarget() const { return m_repaintTarget; }
    // Records an area of a page (view pixels) to repaint: painted now, or while a task is current kept in the task's
    // redraw list, which the task paints when it has finished.
    void AddPageRect(const RECT& rect, int page) override;
    // Repaints every page whole.
    void RedrawPanes() override;
    // Repaints redraw records (RedrawRecord.h), each widened by 6, in the pane showing its page.
    void RedrawRects(const void* records, int count) override;
    // When items are selected, deselects and repaints them and empties the selection.
    void RedrawSelection() override;
    // Repaints the whole view, every page with the space between; without a view every page whole.
    void InvalidateView() override;
    // Moves the insertion cursor to a measure (clamped to the score) with its system and page; with onVisibleStaff
    // the cursor's staff moves to a visible one, and a system without one gets one made visible.
    void SetCursorBar(int bar, BOOL onVisibleStaff) override;
    // The page-scale percentage; applying one scales the paper and its margins by 100 / percentage.
    void ApplyPageScale(int16_t percent) override;
    // Paper size in twips; the page rectangles follow.
    void SetPaperSize(int32_t width, int32_t height) override;
    BOOL IsModified() override { return m_bModified; }
    // Sets the framework's modified flag and the title again from the base title, so the frame's "*" follows.
    void SetModified(bool on = true) override;
    // Remembers the document's bytes as the ones on the disk (after an open, a save or a new score's start).
    void RememberSavedContent();
    // Sets the modified mark by whether the bytes now differ from those remembered; marked when none are.
    void MarkModifiedByContent() override;
    // The part files of File > Extract Parts: the file title their names begin with and the folder they go to,
    // as last chosen (the title starts as the document's title).
    std::string& PartFileTitle() { return m_partFileTitle; }
    std::string& PartFileFolder() { return m_partFileFolder; }
    // Multi-measure rest runs: shortest and longest run of measures gathered into one rest.
    int16_t GetMinRestRun() const { return m_minRestRun; }
    int16_t GetMaxRestRun() const { return m_maxRestRun; }
    void SetRestRuns(int16_t minimum, int16_t maximum) override;
    int16_t GetVerseCount() const { return m_verseCount; }
    void SetVerseCount(int16_t count) { m_verseCount = count; }
    // The view shows hidden items.
    bool GetShowHidden() const { return m_showHidden; }
    void SetShowHidden(bool on) { m_showHidden = on; }

    /// Tasks and the undo history (score/CVesDocLayout.cpp; the editor's document runs the tasks)
    CScoreTask* GetCurrentTask() const { return m_currentTask; }
    void SetCurrentTask(CScoreTask* task) { m_currentTask = task; }
    // Takes a finished task onto the history at the current place (dropping the redo tail) and marks the
    // document modified; a task whose run left the document's bytes as they were is deleted instead and the
    // modified mark is given back as it was at the task's start (false then).
    bool AddUndoTask(std::unique_ptr<CScoreTask> task) override;
    // The task Undo would undo, or null.
    CScoreTask* GetUndoTask() const override;
    // The task Redo would redo, or null.
    CScoreTask* GetRedoTask() const;
    void UndoTask() override;
    void RedoTask();
    void ClearUndoList();
    CTaskHistory& GetHistory() { return m_history; }
    // Lets the current task save a measure and a track measure for undo; TRUE when both are saved or no task runs.
    BOOL BackupTrackBar(int bar, int track) override;
    // A menu or key command: FALSE, as the model's document, whose tasks stand on the floors above, has none. The
    // editor's document carries them out (CScoreWindowDoc::DoCommand). Virtual so that a test document can see
    // which commands the windows and items send.
    BOOL DoCommand(UINT id) override;
    // Moves a track to another place, the tracks between moving up or down by one, as one undoable step; refused
    // while a cross-staff item touches any track that moves (as Swap Tracks is). The model's document, which has
    // no tasks, refuses it.
    BOOL MoveTrack(int from, int to) override;
    // Ties again the pasted notes of a region (tracks and measures of the range) that came tied, after Merge. No
    // step of the history of its own: the calling task saved the region and stays the current task. Raises the
    // out-of-memory error when the tie task cannot be made (always on the model's document, which has none).
    void AddTiesForPaste(const CSelect::Range& range) override;

    /// The score window, its view and page panes (score/CVesDoc.cpp without a window; the window's side:
    /// document/CScoreWindowDoc.cpp)
    // The document's title with "*" appended while it is modified; GetBaseTitle gives it without.
    void SetTitle(LPCSTR title) override;
    void SetModifiedFlag(BOOL modified = TRUE) override;
    // A new document's score: a page of measures on two tracks.
    BOOL OnNewDocument() override;
    const CString& GetBaseTitle() const override { return m_baseTitle; }
    CVesView* GetView() const { return m_view; }
    void SetView(CVesView* view) { m_view = view; }
    CVesWnd* GetFrame() const { return m_frame; }
    void SetFrame(CVesWnd* frame) { m_frame = frame; }
    // Page arrangement: 0 one page at a time, 1 side by side, 2 one below the other.
    int16_t GetArrangement() const { return m_arrangement; }
    void SetArrangement(int16_t arrangement) { m_arrangement = arrangement; }
    bool IsSinglePage() const { return m_arrangement <= 0; }
    bool IsMultiPage() const { return m_arrangement > 0; }
    bool IsHorizontalPages() const { return m_arrangement == 1; }
    bool IsVerticalPages() const { return m_arrangement > 1; }
    // The page's size on screen at the zoom.
    SIZE GetScreenPageSize() const override;
    // (page width + 6) x pages across + 6 by (page height + 6) x pages down + 6.
    void GetDesktopSize(SIZE& size) const override;
    // The pane showing the page when it is on screen, else null (also without a view).
    CPagePane* GetPagePane(int page) const override;
    CPagePane* GetCurrentPane() const { return m_currentPane; }
    // The same panes as windows, for the editing floor's drawing and coordinates.
    CWnd* GetPagePaneWindow(int page) const override;
    CWnd* GetCurrentPaneWindow() const override;
    // The view's ruler marks shown or hidden; nothing without a view.
    void SetViewRulerMarks(BOOL show) override;
    // Scrolls the view so a screen point outside its window comes into it; TRUE when it scrolled (FALSE without a
    // view).
    BOOL AutoScrollViewTo(POINT screen) override;
    // Pane 0 in single-page mode, else the pane of the cursor page, which takes the cursor page as its page.
    void SetCurrentPane() override;
    // Makes the page the cursor page (ignored out of range), refreshes the status bar and scrolls the view there.
    void GoToPage(int page) override;
    // Moves the cursor to the measure and brings it into view; TRUE when that repainted (scrolled or turned the
    // page): with invalidate the whole view window, else the panes.
    BOOL ScrollToBar(int bar, BOOL invalidate) override;
    // The view percentage, held to 10..800; 0 fits the page in the window. Pages and systems are laid out again,
    // and with relayoutView the view too, the cursor's measure brought into view.
    void SetZoom(int16_t percent, BOOL relayoutView) override;
    // Page geometry from the paper into every page, each laid out; with relayout the view's tiles again, with
    // both flags the view invalidated; the scroll sizes follow.
    void UpdatePageRects(BOOL relayout, BOOL invalidate) override;
    void UpdateScrollSizes() override;
    void HideCursor() override;
    void SetCursorStaff(int staff) override;
    // Negative: every voice.
    void SetCurrentVoice(int voice) override;
    // Page 0, system 0, measure 0, first staff.
    void ResetCursor() override;
    // Idle work: the current pane's tick (caret blink), then the status bar (none without a window).
    void OnIdle() override;
    // A key typed in the score view; TRUE when it did something: Space plays (Ctrl+Space from the beginning),
    // Enter stops, keypad Enter records, Backspace clears the selection, the arrows (28-31) nudge it; any other
    // key goes to the tool keys. The model's document, shown in no view, takes no key.
    virtual BOOL HandleKey(UINT code, UINT flags);
    /// Caret, time marker and entry state shared with the page panes
    bool IsCaretDrawn() const { return m_caretDrawn; }
    void SetCaretDrawn(bool on) { m_caretDrawn = on; }
    bool IsCaretEnabled() const { return m_caretEnabled; }
    void SetCaretEnabledFlag(bool on) { m_caretEnabled = on; }
    bool IsTimeMarkerEnabled() const { return m_timeMarkerEnabled; }
    void SetTimeMarkerEnabled(bool on) { m_timeMarkerEnabled = on; }
    bool IsTimeMarkerDrawn() const { return m_timeMarkerDrawn; }
    void SetTimeMarkerDrawn(bool on) { m_timeMarkerDrawn = on; }
    uint32_t GetNextBlink() const { return m_nextBlink; }
    void SetNextBlink(uint32_t ticks) { m_nextBlink = ticks; }
    // The in-place text editor window while a text is edited, else null.
    CWnd* GetTextEditor() const { return m_textEditor; }
    void SetTextEditor(CWnd* editor) { m_textEditor = editor; }
    // The zoom kept while the score prints at 100 %.
    int16_t GetPrintZoom() const { return m_printZoom; }
    void SetPrintZoom(int16_t zoom) { m_printZoom = zoom; }
    // Sheets a page needs on the printer paper across and down (at least 1 each).
    void GetPrintTiles(int& across, int& down) const override;
    // The score window's place as the file kept it (empty when it kept none) and whether it was maximized.
    const RECT& GetWindowRect() const { return m_windowRect; }
    void SetWindowRect(const RECT& rect) { m_windowRect = rect; }
    bool IsWindowMaximized() const { return m_windowMaximized; }
    // Where the score window stands now, for the file to keep: false when the document has no window.
    bool GetFramePlacement(BOOL& maximized, RECT& rect) const override;
    void SetCurrentPanePointer(CPagePane* pane) { m_currentPane = pane; }

    // While the document is printed its Edit commands are off.
    bool IsPrinting() const { return m_printing; }
    void SetPrinting(bool on) { m_printing = on; }
    // Whether an edit (or an Undo or Redo) since the last full relayout may have left the systems and pages where a
    // relayout would not put them: printing lays the score out first, so the page never shows a stale layout.
    bool IsLayoutStale() const { return m_layoutStale; }
    // Lays a stale score out as Score > Recalc Layout does, from its first system, as one Undo step (a task of the
    // editor's document: the model's document leaves the layout as it is).
    void RefreshLayoutForPrinting() override;

    /// Score time for the performance views (score/CVesDocTime.cpp); 480 ticks a quarter
    // The insertion cursor's score time: the lengths of the measures before its measure plus its time there.
    int32_t GetCursorTime() const override;
    // Moves the insertion cursor to the measure holding the time (past the end: the last measure), to the time
    // within it (held to the measure) and the position there.
    void SetCursorTime(int32_t time) override;
    // Measure and beat counted from 1 and the tick within the beat; past the last measure its length and meter
    // go on. A negative time counts from the first measure backwards.
    void TimeToBarBeatTick(int32_t time, int& bar, int& beat, int& tick) const override;
    // The time of a measure, beat (both from 1) and tick, the last meter going on past the end; negative before
    // the score.
    int32_t BarBeatTickToTime(int bar, int beat, int tick) const override;
    // The sum of the measure lengths.
    int32_t GetScoreLength() const override;
    // A view other than the score view took the selection: unless it is the active view the selection's collected
    // redraws are painted, then the piano-roll panes other than that view are repainted.
    void SelectInView(CView* view) override;
    // What repaints the piano-roll panes but one (installed by the piano-roll window; nothing without it).
    using PaneInvalidator = std::function<void(CView* except)>;
    static void SetPaneInvalidator(PaneInvalidator invalidator);
    // Repaints the piano-roll panes but one through the installed invalidator.
    static void InvalidateGraphicPanes(CView* except);

    /// Update hints to the program's tool windows
    static constexpr int kChordWindow = 0;
    static constexpr int kGraphicWindow = 1;
    // The track list: 4316, 4321 and 4336 redraw the cursor track's rows, 4332 rebuilds them.
    static constexpr int kTrackWindow = 4;
    static constexpr int kHintBarCount = Cmd::kBarCountChanged;
    static constexpr int kHintRebuildAll = Cmd::kRefreshAll;
    // The Step Input window: a click placed the insertion cursor.
    static constexpr int kStepInputWindow = 6;
    static constexpr int kHintCursorPlaced = Cmd::kCursorPlaced;
    // Receives every hint a document passes (kind of window, hint); the tool windows install it.
    using ToolWindowNotifier = std::function<void(int kind, int hint)>;
    static void SetToolWindowNotifier(ToolWindowNotifier notifier);
    // Passes an update hint to one of the tool windows; nothing when none listens. No score needs to be open.
    static void NotifyToolWindow(int kind, int hint);
    // Makes this the program's active score again: the status bar, the tool windows and the drawing state take it
    // up. Nothing without the program's application object.
    void MakeActiveScore() override;
    // Adds the views' tool windows (piano roll, track list, chord palette) to the shell's parts at start-up,
    // through what ConnectFloors installed: the views stand above the shell that asks. Nothing before that.
    static void AddToolWindowParts(CShellParts& parts);
    using ToolWindowPartsMaker = void (*)(CShellParts& parts);
    static void SetToolWindowPartsMaker(ToolWindowPartsMaker maker);
    // A new empty document: the editor's document as ConnectFloors installed its maker, the model's document (as
    // the constructor makes it) before that. The floors below the document's code make one through this (and the
    // runtime class's CreateObject).
    static std::unique_ptr<CVesDoc> Make();
    using Maker = CVesDoc* (*)();
    static void SetMaker(Maker maker);
    // The document behind a framework document, or null when it is none (or null).
    static CVesDoc* From(CDocument* doc);

protected:
    // The header and the title blocks of a new document.
    void SetFileDefaults();
    // The file's chunks in their order, shared by a save and by the look that tells an edit from none. With
    // `prepareScore` the score derives its tables and counts first, as a save does.
    void WriteChunks(CFile& file, bool prepareScore);
    // Maps the font map's and the text blocks' font numbers through the score's font table (writing: the table is
    // rebuilt first). Font numbers stay as stored until the program's font table is there to map them.
    void ResolveFonts(bool writing);
    // The score window's placement into the header when the document has a window (else the header keeps the
    // placement it was read with), and back out of it after reading.
    void KeepWindowPlacement();
    void TakeWindowPlacement();
    void ReportReadError(WORD code) const;

    // Set around an import from the command line, and by an import that read a track past the file's end.
    static bool s_commandLineImport;
    static bool s_lastImportCutShort;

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
    std::string m_partFileTitle;
    bool m_readingCopy { false };
    // The file being opened, for the missing-device check (told once per file and set of missing ports).
    std::string m_readingPath;
    std::string m_partFileFolder;
    bool m_showHidden { false };

    // The score window (document/CScoreWindowDoc.cpp).
    CString m_baseTitle;
    CVesView* m_view { nullptr };
    CVesWnd* m_frame { nullptr };
    CPagePane* m_currentPane { nullptr };
    CWnd* m_textEditor { nullptr };
    RECT m_windowRect {};
    bool m_windowMaximized { false };
    uint32_t m_nextBlink { 0 };
    int16_t m_arrangement { 2 };
    int16_t m_printZoom { 100 };
    bool m_caretDrawn { false };
    bool m_caretEnabled { false };
    bool m_timeMarkerEnabled { false };
    bool m_timeMarkerDrawn { false };
    bool m_printing { false };
    bool m_layoutStale { false };
    // Set by an import until the framework names the document: the MIDI file's path is not the document's.
    bool m_imported { false };
    // The bytes of the last open or save, so that Undo back to them takes the modified mark away again.
    std::vector<BYTE> m_savedContent;
    bool m_savedContentKnown { false };
};
