#pragma once
// A run of empty measures shown as one (type 39): a thick bar across the measure that starts the run, with the
// number of measures it stands for. The score's grouping pass puts one in every track; the item measures itself
// from the measure and staff that are current.

#include "foundation/CommandIds.h"
#include "items/MultiRestRecord.h"
#include "score/CBarItem.h"

struct CDragState;

class CMultiRest : public CBarItem {
public:
    // A thin-capped rest with the default inset.
    CMultiRest();

    BYTE GetStyle() const { return LoadU8(Rec() + MultiRestRecord::kStyle); }
    void SetStyle(BYTE style) { StoreU8(Rec() + MultiRestRecord::kStyle, style); }
    int GetCaps() const { return (GetStyle() & MultiRestRecord::kCapsMask) >> MultiRestRecord::kCapsShift; }
    int16_t GetInset() const { return LoadI16(Rec() + MultiRestRecord::kInset); }
    void SetInset(int16_t units) { StoreI16(Rec() + MultiRestRecord::kInset, units); }
    int16_t GetDistance() const { return LoadI16(Rec() + MultiRestRecord::kDistance); }
    void SetDistance(int16_t units) { StoreI16(Rec() + MultiRestRecord::kDistance, units); }

    // The two ends of the bar in the current measure and staff; a measure too narrow for the inset shrinks the
    // stored inset until the bar fits.
    void GetEndPoints(CPoint* start, CPoint* end) override;
    void GetRect(CRect* rect) override;
    // The bar, the number (or range) of measures and the end caps.
    void DrawShape() override;
    // The document's "Edit Multi-Rest" command.
    void Edit() override;
    // The handles: part 0 the left end, 1 the number, 2 the right end (in the hit state).
    BOOL HitTest(int32_t x, int32_t y) override;
    // Hit part 1 moves the number away from the staff or toward it; the ends (0 and 2) move both ends in or out.
    void DragMove(CDragState* state) override;
    // With Ctrl held, every staff's rest in this measure takes the change.
    void EndDrag(CDragState* state) override;

    static constexpr int kEditCommand = Cmd::kEditMultiRest;
    // Only whole rests are deleted with their measures: deleting the selection leaves them.
    void DeleteSelected() override {}
};
