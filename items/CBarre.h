#pragma once
// The guitar barre: a label (a prefix letter and the fret in Roman numerals, with an optional fraction in front)
// followed by a dashed extension line and an end hook.

#include <string>

#include "foundation/CommandIds.h"
#include "items/CBend.h"

class CBarre : public CBend {
public:
    // The document command that edits the selected barre.
    static constexpr uint32_t kEditCommand = Cmd::kEditBarre;

    CBarre();

    int GetFraction() const { return static_cast<int8_t>(LoadU8(Rec() + BarreRecord::kFraction)); }
    int GetFret() const { return LoadU8(Rec() + BarreRecord::kFret) >> BarreRecord::kFretShift; }
    void SetFret(int fret);
    BYTE GetStyle() const { return LoadU8(Rec() + BarreRecord::kStyle); }
    void SetStyle(BYTE style) { StoreU8(Rec() + BarreRecord::kStyle, style); }
    bool HasHook() const { return (GetStyle() & BarreRecord::kHook) != 0; }
    int GetLineStyle() const { return (GetStyle() >> BarreRecord::kLineStyleShift) & 7; }
    int GetPrefix() const { return GetStyle() >> BarreRecord::kPrefixShift; }
    // The label: the prefix letter (none for 0), then the fret in Roman numerals.
    std::string Label() const;
    // A fret in Roman numerals (tens as X; 1-9 as I..IX).
    static std::string Roman(int fret);

    /// Operations of the bases
    void Edit() override;
    void DragMove(CDragState* state) override;
    void InitAtLocation(const CClickLocation* location) override;
    // The label box (from the start one space right and one space up) is handle 0, the end point handle 1.
    BOOL HitTestHandle(int32_t x, int32_t y) override;
    void DrawCurve(const POINT* points, int count) override;
    // The two ends with the end hook on, else the start alone.
    int GetPoints(POINT* points) override;
    int PointCapacity() override { return kMaxPoints; }
    // Handle 1 toggles the end hook; otherwise fraction or fret (kind 0) or the line style (other kinds) steps.
    void DragPoint(CDragState* state) override;
};
