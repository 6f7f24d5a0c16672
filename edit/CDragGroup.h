#pragma once
// Moving every selected item of the selection's range at once: notes step their selected heads in pitch or move
// in position, rests and other items move by their offsets, and spanners between selected notes follow their
// notes. With Ctrl a horizontal drag stretches the notes' positions. The list of moved items holds at most
// kCapacity entries; items past that stay where they are.

#include <cstdint>
#include <vector>

#include "edit/CDragTask.h"

class CBarItem;
class CRawNote;
class CTrkBar;

class CDragGroup : public CDragTask {
public:
    static constexpr int kCapacity = 1024;

    struct Entry {
        CBarItem* item;
        CTrkBar* trkBar;
        // Measure offset of the entry from the selection's first measure, 1024 a measure.
        int32_t barOffset;
    };

    void BeginItemDrag(CDragState* state) override;
    void DragItem(CDragState* state) override;
    void DropItem(CDragState* state) override;
    void ToggleFeedback(CDragState* state) override;
    void StopNote() override;

    const std::vector<Entry>& GetEntries() const { return m_links; }

protected:
    int32_t m_lastStep { 0 };
    int32_t m_anchor { -1 };
    int32_t m_firstNotePos { 0 };
    int32_t m_lastNotePos { 0 };
    std::vector<Entry> m_links;

private:
    bool Append(CBarItem* item, CTrkBar* trkBar, int32_t barOffset);
    void AppendLinks(CRawNote* note, CTrkBar* trkBar, int32_t barOffset);
    void StepNote(CDragState* state, CRawNote* note, CTrkBar* trkBar);
    int32_t StretchedPos(int32_t cumulative, int32_t barOffset, int32_t delta) const;
    bool HasSelectedEnd(CBarItem* spanner, CTrkBar* trkBar);
    CRawNote* PressedNote() const;
    // After a drop with motion: the selected items of the group not bound to notes end their drag in place.
    void FinishItems();
};
