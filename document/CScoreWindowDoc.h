#pragma once
// The editor's document: the model's document (score/CVesDoc.h) with what the floors above the model give it, its
// score window, view and page panes, its commands and tasks, the keys of its view, play and the MIDI import. The
// program makes every document as one of these, through CVesDoc::Make and the runtime class that ConnectFloors
// connects, so the floors below see only the model's class.

#include <memory>

#include "score/CVesDoc.h"

class CCmdUI;
class CCruise;

class CScoreWindowDoc : public CVesDoc {
public:
    // A document as the model makes it; keys played are taken only once its score is built or read.
    CScoreWindowDoc();
    // The Lyrics window and the tape deck let go of the document first.
    ~CScoreWindowDoc() override;

    /// The file (document/CScoreWindowDoc.cpp)
    // A MIDI file is imported; a document file is read as the model reads it, and the score then takes keys played.
    BOOL OnOpenDocument(const char* path) override;
    // The words typed in the Lyrics window so far go into the file.
    BOOL OnSaveDocument(const char* path) override;
    // A text being typed is ended first, so that the question about saving and the file see it.
    BOOL SaveModified() override;
    // A new score takes keys played once it is built.
    BOOL OnNewDocument() override;
    bool GetFramePlacement(BOOL& maximized, RECT& rect) const override;

    /// The score window, its view and page panes (document/CScoreWindowDoc.cpp)
    BOOL UpdatePagePanes() override;
    void InvalidateView() override;
    CPagePane* GetPagePane(int page) const override;
    CWnd* GetPagePaneWindow(int page) const override;
    CWnd* GetCurrentPaneWindow() const override;
    void SetViewRulerMarks(BOOL show) override;
    BOOL AutoScrollViewTo(POINT screen) override;
    void SetCurrentPane() override;
    void GoToPage(int page) override;
    BOOL ScrollToBar(int bar, BOOL invalidate) override;
    using CVesDoc::SetZoom;
    void SetZoom(int16_t percent, BOOL relayoutView) override;
    void UpdatePageRects(BOOL relayout, BOOL invalidate) override;
    void UpdateScrollSizes() override;
    void HideCursor() override;
    void SetCurrentVoice(int voice) override;
    void OnIdle() override;
    void SelectInView(CView* view) override;
    void MakeActiveScore() override;

    // Repaints the panes that are showing.
    void RedrawVisiblePanes();

    /// Standard MIDI Files (document/CScoreWindowDocImport.cpp, CScoreWindowDocExport.cpp)
    // A name ending in "." and the MIDI extension (string 3403), in any case.
    static bool IsMidiFileName(const char* path);
    // Imports a MIDI file into this new document: the scan, the Import File dialog (skipped while importing from
    // the command line, the scan's rows taken as OK would take them) and the conversion. The document keeps no
    // path (Save asks where), is titled with the file's stem and plays as recorded. A refused file is reported
    // (on standard error from the command line); Cancel opens nothing. TRUE when the score was made.
    BOOL ImportMidi(const char* path);
    // File > Export: asks for a file name and writes the score there as a Standard MIDI File; a cancelled or failed
    // write leaves no file behind.
    void ExportMidiFile();

    /// Commands, tasks and keys (document/CScoreWindowDocCommands.cpp, CScoreWindowDocPlay.cpp,
    /// CScoreWindowDocTasks.cpp, CScoreWindowDocView.cpp)
    // The command handler: a command with a task runs it, TRUE when it ran to its end and went onto the undo
    // history; the document's own commands (view and zoom, the transport) are carried out directly. FALSE for a
    // cancelled or failed task and for a command the document does not have.
    BOOL DoCommand(UINT id) override;
    // Runs a task that has been begun: its dialog, its execution, the repaint, then onto the history when it is
    // undoable. A task whose saving failed changes nothing and reports out of memory; a task that raised an
    // exception is undone and reported. Either way the history stays as it was.
    void RunTask(std::unique_ptr<CCruise> task);
    // Exchanges two tracks as one undoable step. Refused with a beep, nothing changed, while an item drawn on
    // another staff than its own stands on either track or on the other's staff; TRUE when the tracks changed.
    BOOL SwapTracks(int first, int second);
    BOOL MoveTrack(int from, int to) override;
    void AddTiesForPaste(const CSelect::Range& range) override;
    void RefreshLayoutForPrinting() override;
    BOOL HandleKey(UINT code, UINT flags) override;
    // The commands the document carries out itself, without a task; TRUE when the id is one of them.
    BOOL DoOwnCommand(UINT id);
    // The View menu's zoom and page-arrangement commands.
    void DoViewCommand(UINT id);
    // Record, Stop, Play and Play From Beginning: an idle transport starts through the transport bar; a running
    // one is stopped on the document it plays.
    void DoTransportCommand(UINT id);
    // Ends following playback: time marker off, the transport bar at Stop, the cursor's measure in view.
    void StopPlayDisplay();
    // Gives the voices being worked on in the cursor's track the keyboard thru's port, channel and patch.
    void PasteThruSettings();
    // With the thru following the tracks, gives the keyboard thru the settings of the cursor's voice and tells the
    // application (4336) when they changed.
    void CopyThruSettings();
    static constexpr UINT kVoiceSettingsChanged = Cmd::kVoiceSettingsChanged;
    // Whether DoCommand would act on the id now.
    BOOL IsCommandEnabled(UINT id) const;

    /// Menu commands and their states (document/CScoreWindowDocMenus.cpp)
    // The per-menu workers DoCommand hands its ids to.
    void DoFileCommand(UINT id);
    void DoScoreCommand(UINT id);
    void DoOptionsCommand(UINT id);
    // Reads the document's file again in place of the open score; the undo history goes. Nothing for a document
    // that was never saved; a refused file is reported and leaves the document as it was.
    BOOL Revert();
    // Shows or hides the beat chart of the cursor's measure (with everyMeasure, of every measure), showing the
    // cursor's track's.
    void ToggleBeatCharts(bool everyMeasure);
    // From the cursor's measure on, the first track measure whose rhythm does not fill its meter or, with range,
    // the first measure of the cursor's track holding a note outside the track's range: the cursor goes there and
    // the program beeps. Nothing found changes nothing.
    void FindFault(bool range);
    // Whether this program carries the command out at all: a command whose task, dialog or engine is not part of
    // it yet stays disabled and does nothing.
    static bool IsCommandWired(UINT id);
    // True while the score plays or records, prints, or has a text edit open: the menus' commands are off.
    bool IsTransportRunning() const;
    // The update handlers of the document's menus.
    void UpdateFileMenu(CCmdUI* cmdUI);
    void UpdateScoreMenu(CCmdUI* cmdUI);
    void UpdateMeasuresMenu(CCmdUI* cmdUI);
    void UpdateNotesMenu(CCmdUI* cmdUI);
    void UpdateOptionsMenu(CCmdUI* cmdUI);
    void UpdateViewMenu(CCmdUI* cmdUI);
    void UpdateGeneralCommand(CCmdUI* cmdUI);
    // Enables, disables and names the Edit menu's commands.
    void UpdateEditMenu(CCmdUI* cmdUI);

protected:
    // Every menu and accelerator id of a score window lands in DoCommand (document/CScoreWindowDocMenus.cpp).
    const CCommandMap* GetCommandMap() const override;
    // The command map's entry: every menu and accelerator id of a score window lands in DoCommand.
    void OnDocCommand(UINT id);
    // Swap Tracks and Move Track: one task exchanging two tracks, or moving the first to the second's place.
    BOOL ExchangeTracks(int first, int second, bool move);
    // Whether the insertion cursor stands in the score (a measure and a track that exist).
    bool IsCursorPlaced() const;
};
