#pragma once
// The clef tool places the clef chosen on the clef palette. Dropped at the very start of the first measure it
// changes the track's clef instead of inserting a clef change; the movable C clef is dragged up and down by whole
// lines. The notes after the change keep their pitches and move to the lines of the new clef.

#include "edit/CEditTool.h"

class CClefTool : public CEditTool {
public:
    // The clef kind of each palette cell.
    static int ClefOfCell(int cell);
    // The movable C clef's kind from the line it was dragged to.
    static int MovableClefOfLine(int line);

    // Saves the system array, the track array when the cursor is in the first measure, and the track measures of
    // the tracks around the cursor's from the first measure to the score's end.
    BOOL BackupRegion(int firstTrack, int firstBar, int lastTrack, int lastBar) override;
    void DragItem(CDragState* state) override;
    void PrepareItem() override;
    CBarItem* InsertItem() override;

private:
    int m_cell { 0 };
};
