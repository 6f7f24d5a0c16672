#pragma once
// Make Invisible and Make Visible: hide or show the selected heads of notes (a note is hidden when all its heads
// are) and the selected rests, beams, ties, expressions and tempo marks.

#include "foundation/CommandIds.h"
#include "score/CCruise.h"

class CVisibleTask : public CCruise {
public:
    static constexpr uint32_t kHideCommand = Cmd::kMakeInvisible;
    static constexpr uint32_t kShowCommand = Cmd::kMakeVisible;

    // The walk; items already shown (hidden) as asked make no Undo step.
    void Execute() override;
    void ProcessItem() override;
};
