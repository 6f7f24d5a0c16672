#pragma once
// An ending (volta bracket, kinds 9 and 10): a line above the system over one or more measures, with a hook
// down at either end and a label ("1.", "1,2.") over its first measure. The ending lives in its first measure's
// own item list; the measures it covers after that one draw their part of the bracket through DrawBracket.
// Horizontal offsets are page units (1/20 point), vertical ones 1/120 of the top staff's space.

#include <memory>
#include <string>

#include "items/CJumper.h"

class CBar;

class CEnding : public CJumper {
public:
    CEnding();

    // Hit parts: left hook end, left corner, right corner, right hook end, label.
    static constexpr int16_t kLeftHookPart = 0;
    static constexpr int16_t kLeftCornerPart = 1;
    static constexpr int16_t kRightCornerPart = 2;
    static constexpr int16_t kRightHookPart = 3;
    static constexpr int16_t kLabelPart = 4;
    static constexpr int16_t kHitLevel = 4;
    // The document cursor's state bit that lets endings show their handles.
    static constexpr BYTE kShowHandles = 0x04;

    // Number of measures covered; a stored span below 1 reads as 1.
    int GetSpan() const { return GetTarget() < 1 ? 1 : GetTarget(); }
    void SetSpan(int span) { SetTarget(static_cast<int16_t>(span < 1 ? 1 : span)); }
    std::string GetLabel() const { return ReadText(Rec() + EndingRecord::kLabel); }
    void SetLabel(const std::string& label) { WriteText(Rec() + EndingRecord::kLabel, label); }
    int16_t GetField(int offset) const { return LoadI16(Rec() + offset); }
    void SetField(int offset, int value) { StoreI16(Rec() + offset, static_cast<int16_t>(value)); }

    // The measure whose item list holds the ending; null when it is in none of the score's measures.
    CBar* FindFirstBar() const;
    // Draws the part of the bracket that lies over the current measure, `first` being the ending's first measure.
    void DrawBracket(CBar* first);

    /// Operations of the item base
    // The bracket over the ending's own (current) measure.
    void Draw() override { DrawShape(); }
    void DrawShape() override;
    // Level 4: the label (part 4), the left corner (1), the left hook end (0), the right corner on the last measure
    // (2), the right hook end (3), in that order.
    BOOL HitTest(int32_t x, int32_t y) override;
    // The label and, page by page, the bracket from its line down to the longer hook.
    void Invalidate() override;
    // Nothing to mark: the ending stays in its measure's list while it is dragged.
    void BeginDrag(CDragState*) override {}
    // The ending's own drag task (begun by whoever starts it).
    std::unique_ptr<CMouseTask> NewDragTask(int16_t part) override;
    // Moves the hit part, one axis at a time (see docs/notation-items.md); the left hook stays at least 240 long,
    // and the right corner dragged onto another measure makes that measure the last.
    void DragMove(CDragState* state) override;
    // The bracket over every measure it covers.
    void DrawDragImage() override;
    // The label and the bracket's parts on the first measure's system, from the line down to the longer hook: the
    // room the ending takes over its system, which the staves and systems above keep clear of.
    void GetRect(CRect* rect) override;
    void ResolveFonts(CFontArray* table) override;
    // The bracket defaults: hooks 270, right end -11, height 576, label at 120 and 306 in the "Ending" font, label
    // "1."; kind 9 unless a second ending is asked for.
    void SetDefaults(BYTE kind) override;

private:
    struct Segment {
        bool isStart { false };
        bool isEnd { false };
        int32_t top { 0 }; // top of the measure's system
        int32_t x0 { 0 };
        int32_t x1 { 0 };
        int32_t y { 0 };
        int32_t leftHook { 0 };  // pixels, drawn only at the start
        int32_t rightHook { 0 }; // pixels, drawn only at the end
    };
    // The bracket's part over measure `bar` (the ending starting at `first`); false when the measure has no staff.
    bool GetSegment(CBar* first, CBar* bar, Segment& s) const;
    // The label's box from its first measure; empty without a label.
    CRect GetLabelBox(CBar* first);
    // Pixels the bracket and its label stand higher than their stored heights put them, so that the label keeps
    // half a space clear above the items of the top staff in the measures the ending covers (chord symbols, high
    // notes): 0 when they are clear already.
    int32_t GetLift(CBar* first) const;
};
