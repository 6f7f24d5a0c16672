#pragma once
// The numbers of measures (type 10): a measure's own bar-number item governs it and the later measures that name
// it as their bar-number source. The item says which measures show a number, how it is written (digits or letters,
// a prefix), where it stands over which staff and in which font; each measure keeps its own adjustment of where.

#include <string>

#include "foundation/CommandIds.h"
#include "items/BarNumberRecord.h"
#include "score/CBarItem.h"

class CBar;

class CBarNumber : public CBarItem {
public:
    // A cleared record: mode 0, digits, left-aligned at the measure's left edge over the first staff.
    CBarNumber();

    /// Record fields
    BYTE GetOptions() const { return LoadU8(Rec() + BarNumberRecord::kOptions); }
    void SetOptions(BYTE options) { StoreU8(Rec() + BarNumberRecord::kOptions, options); }
    int GetMode() const { return LoadU8(Rec() + BarNumberRecord::kMode); }
    int GetAlignment() const { return (GetOptions() >> BarNumberRecord::kAlignShift) & 3; }
    int GetAnchor() const { return (GetOptions() >> BarNumberRecord::kAnchorShift) & 3; }
    int16_t GetTextWidth() const { return LoadI16(Rec() + BarNumberRecord::kTextWidth); }

    /// Numbers
    // k of a measure: its index minus the index of the measure that holds the governing item.
    static int GetDistance(const CBar* bar);
    // Whether the measure shows a number by the display mode (its system's option for mode 0).
    bool ShowsNumber(const CBar* bar) const;
    // The text for measure number m at distance k: the prefix, then m + the number offset + 1 in digits, or
    // letters counted from the first letter (A..Z, AA..ZZ, AAA..; repeated: one letter written k / 26 + 1 times).
    std::string FormatNumber(int m, int k) const;

    /// Operations of the item base
    // The number of the current measure, when it shows one, over the staff PrepareDraw chose.
    void DrawShape() override;
    // The drawn text's box (its frame's box when framed); empty when the current measure shows no number.
    void GetRect(CRect* rect) override;
    // Changes the current measure's own adjustment: the horizontal change counts leftwards for the right-edge
    // anchor.
    void DragMove(CDragState* state) override;
    // Clears the being-dragged flag; the number stays where the adjustment put it.
    void EndDrag(CDragState* state) override;
    void ResolveFonts(CFontArray* table) override;
    // Sends Edit Measure Number.
    void Edit() override;
    // The staff index limited to the system's staves, moved down to the next shown staff (back up when none below
    // is shown).
    void PrepareDraw() override;
    BOOL IsInTrack() override { return FALSE; }

    static constexpr unsigned kEditCommand = Cmd::kEditMeasureNumber;

private:
    struct Placement {
        std::string text;
        int32_t x { 0 };
        int32_t y { 0 };
        int width { 0 };
        int ascent { 0 };
        int descent { 0 };
    };
    // Selects the font and places the current measure's number; false when it shows none.
    bool Place(Placement& place);
};
