#pragma once
// The driver of the click and menu tasks: it walks the items of the selection track by track, measure by measure
// and voice by voice, and hands each selected item to one overridable operation. Redrawing the items, finishing
// the track measures that hold removed items and deselecting the items can each be switched off after Begin.

#include <cstdint>
#include <vector>

#include "score/CScoreTask.h"
#include "score/CSelect.h"

class CCruise : public CScoreTask {
public:
    CCruise() = default;

    /// Virtual operations (slot order)
    // Starts the task on a document with its parameter; takes the selection's range and switches the three
    // flags on.
    virtual void Begin(CVesDoc* doc, uint32_t commandId, int32_t parameter);
    // The selection walk: the range taken again and clamped to the score, saved for undo, walked, the selection
    // reset when items are deselected, and no saved copy left with selected items.
    virtual void Run();
    virtual void CruiseSelection();
    // One track measure, the cursor's voice (and with all voices the higher voices that hold items).
    virtual void CruiseTrackBar();
    // The selected staves of the cursor's page, each handed to ProcessItem with its selected bit cleared; nothing
    // when the layout cannot be saved.
    virtual void CruiseStaves();
    virtual void Execute() { Run(); }
    // Acts on the current item (m_item); the base marks the task changed.
    virtual void ProcessItem() { SetChanged(true); }
    virtual void EndVoice() {}
    // Purges the removed records of the current track measure; the task counts as changed when any went.
    virtual void FinishTrackBar();

    void SetRedrawItems(bool on) { m_redrawItems = on ? 1 : 0; }
    void SetDeselectItems(bool on) { m_deselectItems = on ? 1 : 0; }
    void SetFinishTrackBars(bool on) { m_finishTrackBars = on ? 1 : 0; }
    // Deselects every live selected item of the range and zeroes the selection's counts.
    void DeselectRange();
    // Selects the notes tied to the selected heads of the range, forward and backward along the ties, saving their
    // track measures and widening the range over their measures; a widened range is saved whole, as it is walked.
    void SelectTiedNotes();
    // Run could not save what the walk would change: nothing was changed.
    bool BackupFailed() const { return m_backupFailed; }

    const CSelect::Range& GetRange() const { return m_range; }
    int32_t GetParameter() const { return m_parameter; }

protected:
    // A record's stored bytes and a track measure's item bytes as they are now, for the tasks that tell a change from
    // a command that found everything as asked already (no Undo step then).
    static std::vector<BYTE> RecordBytes(CBarItem* item);
    static std::vector<BYTE> ItemBytes(CTrkBar* trkBar);
    // Deletes the beam of a note of the current track measure; the beam's record may lie in an earlier measure,
    // which is saved, made current while the beam goes and purged (the walk purges only its own track measure).
    // True when the note had a beam.
    bool DeleteBeamOf(CBarItem* note);
    // Run over every voice that holds selected items, whatever voice the cursor is on (an imported score keeps its
    // notes in other voices than the cursor's); the cursor keeps its voice and its all-voices setting.
    void RunInEveryVoice();
    // Ends a walk that changed nothing: no Undo step, no modified mark.
    void KeepOnlyIfChanged()
    {
        if (!m_backupFailed && !IsChanged()) {
            m_undoable = false;
        }
    }

    // For tasks that change the score without the walk: what they needed could not be saved or made, so they
    // changed nothing; the document reports it and keeps no Undo step.
    void SetBackupFailed()
    {
        m_backupFailed = true;
        m_undoable = false;
    }

    int16_t m_redrawItems { 0 };
    int16_t m_deselectItems { 0 };
    int16_t m_finishTrackBars { 0 };
    CSelect::Range m_range;
    int32_t m_parameter { 0 };

private:
    // Selects the note at the other end of a head's tie (forward or backward) and goes on along the chain.
    void FollowTie(CTrkBar* trkBar, int bar, CBarItem* note, int head, bool forward);

    bool m_backupFailed { false };
};
