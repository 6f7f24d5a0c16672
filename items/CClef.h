#pragma once
// A clef change inside a measure (type 18): its kind selects one of the clef table's entries, and it is drawn
// at its own staff position just before the notes it governs.

#include "items/ClefRecord.h"
#include "score/CBarItem.h"

class CClef : public CBarItem {
public:
    // A treble clef change at time 0.
    CClef();

    int GetKind() const { return LoadU8(Rec() + ClefRecord::kKind); }

    /// Operations of the bar item
    int16_t GetLine() override { return LoadI8(Rec() + ClefRecord::kLine); }
    void SetLine(int16_t line) override { StoreI8(Rec() + ClefRecord::kLine, static_cast<int8_t>(line)); }
    // The clef kind.
    int16_t GetValue() override { return static_cast<int16_t>(GetKind()); }
    // Sets the kind; a kind outside the clef table is refused.
    void SetValue(int16_t kind) override;
    // Clef and key changes belong to no voice: the voice bits are cleared whatever voice is asked for.
    void SetVoice(BYTE voice) override;
    int16_t GetXOffset() override { return LoadI16(Rec() + ClefRecord::kXOffset); }
    void SetXOffset(int16_t offset) override { StoreI16(Rec() + ClefRecord::kXOffset, offset); }
    // Removes the change; the notes it governed move to the lines of the clef now in force there.
    void Delete() override;
    // From the track measure's measure to the last one the change governs.
    void GetBarRange(int16_t* first, int16_t* last, CTrkBar* trkBar) override;

    /// Drawing and dragging
    // The kind's glyph, ending at the measure's x of the position plus the horizontal offset, on the clef's line.
    void DrawShape() override;
    // The glyph's box: one space below the line to one space above it (a third more for the treble clef).
    void GetRect(CRect* rect) override;
    // Marks the clef as being dragged and keeps its position in the drag state.
    void BeginDrag(CDragState* state) override;
    // Moves the change from where the drag began to where it ended: the notes between follow the clef now in
    // force over them, here and in the measures after.
    void EndDrag(CDragState* state) override;
    // Only the Scale Tool drags a clef elsewhere.
    BOOL CanDragElsewhere() override;

private:
    // The x where the glyph ends.
    int32_t GetAnchorX();
};
