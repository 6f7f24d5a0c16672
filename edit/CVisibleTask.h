#pragma once
// Make Invisible and Make Visible: hide or show the selected heads of notes (a note is hidden when all its heads
// are) and the selected rests, beams, ties, expressions and tempo marks.

#include "score/CCruise.h"

class CVisibleTask : public CCruise {
public:
    static constexpr uint32_t kHideCommand = 32873;
    static constexpr uint32_t kShowCommand = 32874;

    // The walk; items already shown (hidden) as asked make no Undo step.
    void Execute() override;
    void ProcessItem() override;
};
