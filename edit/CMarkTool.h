#pragma once
// The mark tool: a press on a note or rest makes a mark of the current palette entry for it, the drag moves the
// mark (a trill's line grows with the horizontal movement; other marks flip to the other side when dragged
// past the note) and the release adds it. The trill-section entry pressed on a note whose trill has no line yet
// gives that trill its line instead of adding a mark.

#include <cstdint>

#include "edit/CEditTool.h"
#include "items/NoteRecord.h"

class CRawHead;

class CMarkTool : public CEditTool {
public:
    ~CMarkTool() override;

    void PrepareItem() override;
    void DragItem(CDragState* state) override;
    void DrawDragImage(CDragState* state) override;
    CBarItem* InsertItem() override;

    const BYTE* GetMark() const { return m_mark; }
    // The index of the trill being extended, -1 when a new mark is being made.
    int GetExtending() const { return m_extending; }

private:
    BYTE* EditedMark();

    alignas(8) BYTE m_mark[256] {};
    CRawHead* m_target { nullptr };
    int m_extending { -1 };
};
