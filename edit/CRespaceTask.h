#pragma once
// Score > Respace Staves: the staves and systems of the cursor's page and every later page spread with fixed
// spacings, kept clear of each other's items and filled to the page's bottom. The preferences and the document's
// engraving record come out unchanged.

#include <cstdint>

#include "foundation/CommandIds.h"
#include "score/CCruise.h"

class CRespaceTask : public CCruise {
public:
    static constexpr UINT kCommand = Cmd::kRespaceStaves;
    static constexpr int16_t kStaffSpace = 720;
    static constexpr int16_t kSystemSpace = 1080;
    static constexpr int16_t kGroupSpace = 840;

    CRespaceTask() = default;

    // No dialog: the spacings are always the fixed ones.
    BOOL DoDialog() override { return TRUE; }
    // Raises the memory exception when the copies cannot be had.
    void Execute() override;
    // The systems and pages stand as the person laid them out: printing keeps them.
    bool LeavesLayoutFresh() const override { return true; }
};
