#pragma once
// Flip Direction, Stem Up and Stem Down: the selected notes take the stem direction asked for (Flip turns each
// over), their ties, beams and tuplets follow; Flip also turns the other selected items over.

#include <vector>

#include "foundation/CommandIds.h"
#include "score/CCruise.h"

class CFlipTask : public CCruise {
public:
    static constexpr uint32_t kFlipCommand = Cmd::kFlipDirection;
    static constexpr uint32_t kStemUpCommand = Cmd::kStemUp;
    static constexpr uint32_t kStemDownCommand = Cmd::kStemDown;

    // The walk; a walk that turned nothing (the notes already point the way asked, the other items lay as they
    // were) is no Undo step.
    void Execute() override;
    void ProcessItem() override;
    void EndVoice() override;

private:
    // The notes of the voice being walked, turned in EndVoice.
    std::vector<CBarItem*> m_notes;
};
