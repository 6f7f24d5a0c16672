#pragma once
// An edit of one score document, undoable. At its start it caches the editing context (the document's insertion
// cursor and the score's counts); before it changes anything it saves copies of exactly what it is about to change,
// each only once; undoing exchanges the copies with the live data, so a second undo redoes the task. It also keeps
// the screen areas it changed, one rectangle per page, and repaints them.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "draw/CPaper.h"
#include "platform/core/CRect.h"
#include "platform/core/WinTypes.h"
#include "score/CMouseTask.h"
#include "score/CRedrawList.h"
#include "score/CScoreCursor.h"
#include "score/CSelect.h"

class CBar;
class CBarArray;
class CLine;
class CLineArray;
class CPage;
class CPageArray;
class CPageTextArray;
class CScore;
class CBarItem;
class CScoreItem;
class CStaff;
class CTrack;
class CTrackArray;
class CTrkBar;
class CTrkBarArray;
class CVesDoc;

class CScoreTask : public CMouseTask {
public:
    // Track measures are saved for every track the score has, up to the 64 a score can hold.
    static constexpr int kTrackSlots = 64;

    CScoreTask();
    // Frees every copy the task made and leaves the document's current-task link.
    ~CScoreTask() override;

    // Starts the task on a document: the command id, the flags, the cursor and its records, the counts.
    void Init(CVesDoc* doc, uint32_t commandId);

    /// Virtual operations (slot order)
    // Asks for the task's options; FALSE cancels the task.
    virtual BOOL DoDialog() { return TRUE; }
    // Saves the page and system arrays, measures first..last and the track measures of the rectangle.
    virtual BOOL BackupRegion(int firstTrack, int firstBar, int lastTrack, int lastBar);
    virtual BOOL BackupTracks(int firstTrack, int lastTrack);
    virtual BOOL BackupBars(int first, int last);
    virtual BOOL BackupBar(int bar);
    virtual BOOL BackupTrackBar(int track, int bar);
    virtual BOOL BackupTrackBars(int firstTrack, int firstBar, int lastTrack, int lastBar);
    virtual BOOL BackupTrackArray();
    virtual BOOL BackupPageArray();
    virtual BOOL BackupLineArray();
    virtual BOOL BackupBarArray();
    virtual BOOL BackupTrkBarArrays(int firstTrack, int lastTrack);
    virtual BOOL BackupLayout();
    // Saves the (empty) track-measure lists of slots past the last track too, for a task that adds tracks there:
    // Undo then empties them again.
    BOOL BackupEmptyTrackSlots(int firstTrack, int lastTrack);
    virtual BOOL BackupPageTextArray();
    // Exchanges the saved copies with the live data (again: redo), then lays out and repaints.
    virtual void Undo();
    // Repaints the recorded rectangles, or the whole score with redraw-all.
    virtual void UpdateViews();

    /// Page setup
    void BackupPageSetup();

    /// Redraw list
    // Unites a rectangle with the page's redraw record (a new record when the page has none); empty ones are
    // ignored.
    void AddPageRect(const RECT& rect, int page) { m_redraw.AddPageRect(rect, page); }
    void InflateRects(int amount) { m_redraw.InflateRects(amount); }
    // Adds a track measure's area, with room for what stands above and below its staff.
    void AddTrackBarRect(CTrkBar* trkBar);
    // Adds what a track measure draws as it stands now: its area as above and every live item's own (an item
    // spanning systems on each of them), so that stems, beams, ledger lines and accidentals are all inside.
    void AddTrackBarArea(CTrkBar* trkBar);
    int GetRedrawCount() const { return m_redraw.GetRedrawCount(); }
    // Redraw record i: its page and rectangle.
    void GetRedrawRect(int i, int16_t* page, RECT* rect) const { m_redraw.GetRedrawRect(i, page, rect); }

    /// Items and the selection
    // Makes the track measure current and marks the item's area for repainting.
    void InvalidateItem(CBarItem* item, CTrkBar* trkBar);
    // Marks a new item for repainting and selects the whole of it in the document's selection.
    void SelectNewItem(CBarItem* item, CTrkBar* trkBar);
    // Deselects the selected items of every saved track measure and empties the saved selection, for tasks whose
    // undo must not bring a selection back.
    void ClearSavedSelection();
    // The first selected item of a type in the track measure at the document's cursor; null when there is none.
    CBarItem* FindSelectedAtCursor(BYTE type) const;
    // The copy of the document's selection taken at the start; null before Init or when memory ran out.
    CSelect* GetSavedSelection() const { return m_savedSelection.get(); }

    /// Flags
    void SetChanged(bool on) { m_changed = on; }
    bool IsChanged() const { return m_changed; }
    void SetRedrawAll(bool on) { m_redrawAll = on; }
    bool IsRedrawAll() const { return m_redrawAll; }
    bool IsUndoable() const { return m_undoable; }
    void SetUndoable(bool on) { m_undoable = on; }
    bool IsBackupValid() const { return m_backupValid; }
    bool IsLayoutChanged() const { return m_layoutChanged; }
    bool IsUndone() const { return m_undone; }
    void ToggleUndone() { m_undone = !m_undone; }

    /// What the run changed: the document's bytes are kept at Init and compared when the task is recorded
    // Whether the document's stored bytes differ from those at Init (also when they could not be kept or compared,
    // or the task keeps its step without a change). The kept bytes are freed.
    bool LeftChange();
    // The document's modified mark at Init, which a task that changed nothing gives back.
    bool WasModifiedAtStart() const { return m_modifiedAtStart; }
    // The task is recorded as a step even when its run changes nothing (a step recorded before its edit is made,
    // or a command that counts as an edit by itself).
    void KeepStepWithoutChange();
    // Whether the score's systems and pages stand after the run as a full relayout leaves them (Recalc Layout); any
    // other edit leaves the layout to be worked out again before the score is printed.
    virtual bool LeavesLayoutFresh() const { return false; }

    /// Context
    CVesDoc* GetDocument() const { return m_doc; }
    CScore* GetScore() const { return m_score; }
    const CScoreCursor& GetSavedCursor() const { return m_savedCursor; }
    // What the task saved: null until saved.
    CBarArray* GetSavedBars() const { return m_savedBars.get(); }
    CTrkBarArray* GetSavedTrkBars(int track) const;
    // Whether the task keeps its start's bytes, so that LeftChange compares.
    bool HasStartBytes() const { return !m_startBytes.empty(); }

protected:
    // The counts and fields the task started with.
    int16_t m_startTracks { 0 };
    int16_t m_startPages { 0 };
    int16_t m_startLines { 0 };
    int16_t m_startBars { 0 };
    int16_t m_startZoom { 100 };
    BYTE m_savedHeaderByte { 0 };
    int16_t m_barsAtStart { 0 };
    CPaper m_savedPaper;
    CScoreCursor m_savedCursor;
    CRedrawList m_redraw;

    bool m_changed { false };
    bool m_signaturePass { false };
    bool m_layoutChanged { false };
    bool m_redrawAll { false };
    bool m_undoable { true };
    bool m_backupValid { true };
    bool m_pageSetupSaved { false };
    bool m_undone { false };
    bool m_modifiedAtStart { false };
    // The document's stored bytes at the start; empty when the run is to count as a change whatever it did.
    std::vector<BYTE> m_startBytes;

    // The item being processed and the position the walkers are at.
    CScoreItem* m_item { nullptr };
    int16_t m_bar { 0 };
    int16_t m_line { 0 };
    int16_t m_page { 0 };
    int16_t m_track { 0 };
    int16_t m_voice { 0 };
    CVesDoc* m_doc { nullptr };
    CScore* m_score { nullptr };
    CPage* m_pageRec { nullptr };
    CLine* m_lineRec { nullptr };
    CBar* m_barRec { nullptr };
    CStaff* m_staffRec { nullptr };
    CTrack* m_trackRec { nullptr };
    CTrkBar* m_trkBarRec { nullptr };

private:
    /// Undo: one exchange per part the task saved (each of them undoes itself when run again)
    // A part of the document the task may have saved: whether it did (no test: always), and the exchange of the copy
    // with the live data.
    struct SavedPart {
        bool (CScoreTask::*isSaved)() const;
        void (CScoreTask::*exchange)();
    };
    static const SavedPart kSavedParts[];
    // Saves the track-measure lists of slots first..last (already within the slots), each once.
    BOOL SaveTrackSlots(int firstTrack, int lastTrack);
    bool HasPageSetup() const { return m_pageSetupSaved; }
    bool HasPageTexts() const { return m_savedPageTexts != nullptr; }
    bool HasSelection() const { return m_savedSelection != nullptr; }
    bool HasTracks() const { return m_savedTracks != nullptr; }
    bool HasPages() const { return m_savedPages != nullptr; }
    bool HasLines() const { return m_savedLines != nullptr; }
    bool HasBars() const { return m_savedBars != nullptr; }
    bool HasTrackMeasures() const;
    void ExchangePageSetup();
    void ExchangeCounts();
    void ExchangePageTexts();
    void ExchangeSelection();
    void ExchangeTracks();
    void ExchangePages();
    void ExchangeLines();
    void ExchangeBars();
    void ExchangeTrackMeasures();
    void ExchangeTrkBars(int track);
    // After the exchanges: the selection recounted from the restored marks, the cursor back (its page kept), the
    // panes, layout and page rectangles brought up to date.
    void RecountSelection();
    void RestoreCursor();
    // The redraw list's records, made at the zoom the task last knew, scaled to the zoom in force; true when the
    // zoom had changed.
    bool ScaleRedrawToZoom();
    // What the saved track measures draw now, as they are live (a view to paint them and no redraw-all).
    bool RecordsAreas() const;
    void AddSavedTrackBarAreas();

    std::unique_ptr<CTrackArray> m_savedTracks;
    std::unique_ptr<CPageArray> m_savedPages;
    std::unique_ptr<CLineArray> m_savedLines;
    std::unique_ptr<CBarArray> m_savedBars;
    std::unique_ptr<CPageTextArray> m_savedPageTexts;
    std::unique_ptr<CSelect> m_savedSelection;
    std::array<std::unique_ptr<CTrkBarArray>, kTrackSlots> m_savedTrkBars;
    // Which records of the saved measure and track-measure arrays hold a copy: a measure without an item array
    // (a track measure without a buffer) looks the same saved or not.
    std::vector<bool> m_barSaved;
    std::array<std::vector<bool>, kTrackSlots> m_trkBarSaved;
};

// An undo step for an edit made outside a task: the whole layout when track is -1, else the track's measures
// firstBar..lastBar; appended to the document's history. Null when the copies cannot be made.
CScoreTask* CreateUndoTask(CVesDoc* doc, uint32_t kind, int track, int firstBar, int lastBar);
