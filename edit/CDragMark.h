#pragma once
// Dragging a mark of a note or rest (articulation, ornament, trill, arpeggio, jazz mark) or one of its handles:
// a trill's line end, an arpeggio's length, a jazz line's start or end. A mark dragged past the note to its other
// side flips there. The mark changes in place; the measure was saved when the drag began.

#include <cstdint>

#include "edit/CDragTask.h"

class CRawHead;

class CDragMark : public CDragTask {
public:
    // The handle of the whole mark.
    static constexpr int16_t kWholeMark = -32767;
    // The glyph that is grabbed by halves (the arpeggio's).
    static constexpr int kHalvesGlyph = 172;

    void BeginItemDrag(CDragState* state) override;
    void DragItem(CDragState* state) override;
    void DropItem(CDragState* state) override;
    void DrawDragImage(CDragState* state) override;

    int16_t GetHandle() const { return m_handle; }

protected:
    BYTE m_upperHalf { 1 };
    int16_t m_handle { 0 };
    int32_t m_noteX { 0 };
    BYTE* m_mark { nullptr };

private:
    CRawHead* Owner() const;
    void SideRule(int dy, int target);
};
