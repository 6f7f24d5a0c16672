#pragma once
// One press-move-release of the mouse on a page pane as an undoable edit of one score item. At the press the
// task saves what the drag may change; past a 2-pixel threshold it shows an inverted outline of the item and hands
// every move to the item's drag operations; at release it drops the item, or, when the mouse did not move, takes
// the press as a click that changes the selection. The item drag tasks and the insertion tools derive from it and
// override single slots.

#include <cstdint>
#include <vector>

#include "platform/core/CRect.h"
#include "platform/core/WinTypes.h"
#include "score/CDragState.h"
#include "score/CScoreTask.h"

class CRawNote;
class CScoreItem;
class CStaff;
class CVesDoc;

// The staff step nearest to a y: a line owns a fifth of a space above and below it, the rest of a space belongs to
// the space. Steps count half spaces from the reference line, upward.
int16_t DragStaffStep(const CStaff* staff, int32_t y);

class CDragTask : public CScoreTask {
public:
    // Moves of less than this many pixels in both directions after the press do not start a drag.
    static constexpr int kThreshold = 2;
    // Raster operations of the outline: the first drawing erases the item, later ones invert.
    static constexpr int kDrawCopy = 13;  // R2_COPYPEN
    static constexpr int kDrawWhite = 16; // R2_WHITE
    static constexpr int kDrawInvert = 6; // R2_NOT

    CDragTask();
    // Silences what sounded and gives the pointer back if the task ends in the middle of a drag.
    ~CDragTask() override;

    void OnButtonDown(CPoint point) override;
    void OnMouseMove(CPoint current, CPoint previous, CPoint down) override;
    void OnButtonUp(CPoint current, CPoint previous, CPoint down) override;
    // What the item's kind may change: track records save the track array, page texts the page-text array, staff
    // records also the page setup; a clef or key signature extends the saved measures to the score's end.
    BOOL BackupRegion(int firstTrack, int firstBar, int lastTrack, int lastBar) override;

    /// Virtual operations (slot order)
    // Starts the task on an item (null: the subclass builds one). With Ctrl (not Alt) and the selection tool a
    // copy drag: a duplicate of a copy-draggable item stays behind.
    virtual void Begin(CVesDoc* doc, CScoreItem* item, uint32_t commandId);
    // The item's own drag operations; nothing without a current item.
    virtual void BeginItemDrag(CDragState* state);
    virtual void DragItem(CDragState* state);
    virtual void DropItem(CDragState* state);
    virtual void DrawDragImage(CDragState* state);
    // Draws the outline: the first call of a drag erases the item (white), later ones invert.
    virtual void ToggleFeedback(CDragState* state);
    // Repaints the staves of the current system that are marked for redrawing.
    virtual void RedrawLine();
    // The first outline of a drag; a copy drag erases nothing.
    virtual void ShowFeedback();
    virtual int32_t ClampX(int32_t x);
    virtual int32_t ClampY(int32_t y);
    // The selection change of a release without movement on a bar item.
    virtual void ClickItem();
    // Moves one head of a note a step in the direction of the vertical pixel change; with play, the old pitch is
    // silenced and the new one sounded. TRUE when the head moved.
    virtual BOOL StepHead(CDragState* state, CRawNote* note, int16_t head, BOOL play);
    // Sounds (velocity 0: silences) a pitch on the task's track when the preference allows and the track is not
    // tablature.
    virtual void PlayNote(int16_t pitch, int16_t velocity, int16_t voice);
    virtual void StopNote() {}

    /// State the derived tasks and the insertion tools read
    // Whether the pointer has left the threshold since the press.
    bool MovedPastThreshold() const { return m_notYetMoved == 0; }
    // Whether an insertion placed its item.
    bool ItemPlaced() const { return m_itemPlaced != 0; }
    bool IsMoveInTime() const { return m_moveInTime != 0; }
    bool IsCopyDrag() const { return m_copyDrag != 0; }
    bool IsBarItemDrag() const { return m_barItem != 0; }
    CScoreItem* GetItem() const { return m_item; }
    CScoreItem* GetCopyPartner() const { return m_copyPartner; }
    const CDragState& GetDragState() const { return m_state; }
    const RECT& GetLimits() const { return m_limits; }

    // A press on an edge or corner of a framed text resizes the frame instead of moving the text.
    static bool GrabsTextFrame(CScoreItem* item, int16_t hitPart);
    // Hide and show the mouse pointer, balancing the system's show count.
    static void HideMouseCursor();
    static void ShowMouseCursor();

protected:
    void SetItemPlaced(bool on) { m_itemPlaced = on ? 1 : 0; }
    void SetMoveInTime(bool on) { m_moveInTime = on ? 1 : 0; }
    void SetAxisLockAllowed(bool on) { m_axisLockAllowed = on ? 1 : 0; }
    void SetLimits(const RECT& limits) { m_limits = limits; }
    CDragState& DragState() { return m_state; }
    // The drawing context of the task's page and system: staves active, measure and track measure current, the
    // task's staff and its music font, inverting raster operations.
    void PrepareContext();
    // The raster operation of the outline drawing now in progress (white for the first, else invert).
    int FeedbackMode() const;
    // The shared modifier states for the rest of the drag; a subclass may clear one it has used up.
    bool CtrlHeld() const;
    bool AltHeld() const;
    bool ShiftHeld() const;
    void ClearCtrl() { m_ctrlCleared = true; }
    void ClearAlt() { m_altCleared = true; }

    BYTE m_barItem { 0 };
    BYTE m_copyDrag { 0 };
    BYTE m_notYetMoved { 1 };
    BYTE m_axisLockAllowed { 1 };
    RECT m_limits {};
    CDragState m_state;
    CScoreItem* m_copyPartner { nullptr };

private:
    // The pane point converted into the staff's or the page's units.
    void ConvertPoints(CPoint current, CPoint previous, CPoint down);
    void UpdateUnits(int32_t x, int32_t y);
    // Saves the track measure holding the item when it is not the cursor's.
    void BackupItemsMeasure();
    void DuplicateForCopy();
    // Takes the duplicate of a copy-drag that never moved out of its measure's list.
    void DropCopyPartner(bool inTrack);
    void ClearSharedFlags();
    // The drawing context marks every staff of the system active; the marks the staves had are put back at the
    // release, so a drag leaves the active staves as it found them.
    void KeepActiveStaves();
    void RestoreActiveStaves();

    BYTE m_itemPlaced { 0 };
    BYTE m_moveInTime { 0 };
    bool m_cursorHidden { false };
    bool m_ctrlCleared { false };
    bool m_altCleared { false };
    std::vector<bool> m_activeStaves;
};
