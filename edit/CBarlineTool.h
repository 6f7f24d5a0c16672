#pragma once
// The barline tool sets the barline style of the palette cell at the start of the clicked measure (a click in its
// first half) or at its end (second half); the start and end cells always set their own side. The style-0 cell at
// the start of the first measure switches the system's opening barline of a one-track score.

#include "edit/CEditTool.h"
#include "foundation/CommandIds.h"
#include "score/CCruise.h"

class CBarlineTool : public CEditTool {
public:
    // The cells that always set the start and the end barline.
    static constexpr int kStartCell = 2;
    static constexpr int kEndCell = 4;
    // The cell that puts a repeat sign, with its repeat end barline, on the measure.
    static constexpr int kRepeatCell = 3;

    void PrepareItem() override;
    CBarItem* InsertItem() override;
    // The header byte the tool may change comes back with the rest.
    void Undo() override;

private:
    BYTE m_savedHeaderByte2 { 0 };
    bool m_headerSaved { false };
};

// "Break Barline": the barlines of the cursor's track no longer join the staff below, on every system.
class CBreakLineTask : public CCruise {
public:
    static constexpr uint32_t kCommand = Cmd::kBreakBarline;

    void Execute() override;
};
