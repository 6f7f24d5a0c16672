#pragma once
// The base of the insertion tools: a drag task that builds a new item (the prototype) in a buffer of its own,
// lets the user drag its outline to a place on the page and, at the release, inserts a copy of it into the track
// measure under the drop point. A click without movement places it at the end of the cursor's measure (the chord
// tool's where the pointer is).

#include <cstdint>

#include "edit/CDragTask.h"
#include "score/CScoreCursor.h"

class CBarItem;

class CEditTool : public CDragTask {
public:
    static constexpr int kPrototypeSize = 4096;
    // The end of a measure's 0..1024 scale, where a click without movement places the item.
    static constexpr uint16_t kClickPosition = 1023;

    CEditTool();
    ~CEditTool() override;

    // The track measures of the tracks over one more measure on each side, with the page and system arrays.
    BOOL BackupRegion(int firstTrack, int firstBar, int lastTrack, int lastBar) override;
    // The press's height as a vertical offset, then the prototype and its first outline.
    void BeginItemDrag(CDragState* state) override;
    // The drop point located, the item inserted, the selection cleared.
    void DropItem(CDragState* state) override;
    void DrawDragImage(CDragState* state) override;
    // A click with a tool places the item at the measure's end; it selects nothing.
    void ClickItem() override {}

    /// Virtual operations added by the insertion tools (slot order)
    // Starts the task at the document's insertion cursor with a plain bar item as the prototype.
    virtual void BeginTool(CVesDoc* doc, CScoreItem* item, uint32_t commandId);
    // Fills the prototype in; the base leaves it as it is.
    virtual void PrepareItem() {}
    // Inserts a copy of the prototype at the drop place; the new item, or null when it could not be inserted.
    virtual CBarItem* InsertItem();

    CBarItem* GetPrototype() const { return m_prototypeItem; }
    const CScoreCursor& GetDropCursor() const { return m_drop; }
    int16_t GetPressOffset() const { return m_yOffset; }

protected:
    // Zeroes the buffer and builds an item of a type (stored size) over it; answers it.
    CBarItem* BuildPrototype(BYTE type, int storedSize);
    // Saves the drop measure and its track measure of the drop track for undo.
    BOOL SaveDropPlace();
    // The drop place's track measure (clamped to the score), made current.
    CTrkBar* DropTrackBar();
    // A copy of the prototype just inserted: marks the item placed, lets it finish the drag where it was dropped
    // (EndDrag does not move it again), invalidates it and makes it the current item. Answers it.
    CBarItem* FinishPlacing(CBarItem* inserted);

    alignas(8) BYTE m_prototype[kPrototypeSize] {};
    CBarItem* m_prototypeItem { nullptr };
    CScoreCursor* m_cursor { nullptr };
    CScoreCursor m_drop;
    int16_t m_yOffset { 0 };
    // A click without movement places the item where the pointer is, not at the measure's end (the chord tool: a
    // chord symbol names the harmony from a beat on, and one at the end would stand over the barline).
    bool m_clickAtPoint { false };
};
