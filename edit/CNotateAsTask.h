#pragma once
// Notes > Notate As: rewrites the selected notes and rests of each voice in another notation. Of its commands the
// program has Reduced Rests, Swing Eighths, Two Tied Notes and Cue Notes; each is one undoable step, and a
// rewritten note keeps its heads' performed starts and ends.

#include <cstdint>

#include "edit/CCruise.h"

class CNotateAsTask : public CCruise {
public:
    static constexpr uint32_t kReducedRestsCommand = 35701;
    static constexpr uint32_t kSwingEighthsCommand = 35702;
    static constexpr uint32_t kTwoTiedNotesCommand = 35707;
    static constexpr uint32_t kCueNotesCommand = 35708;

    void Execute() override;
    // Collects the selected notes and rests of the voice (flag bit 2); other items are deselected.
    void ProcessItem() override;
    // Rewrites the voice's collected items, deselects the track measure and times it again.
    void EndVoice() override;

private:
    bool ReducedRests(const std::vector<uint32_t>& items);
    bool SwingEighths(const std::vector<uint32_t>& items);
    bool TwoTiedNotes(const std::vector<uint32_t>& items);
    void CueNotes(const std::vector<uint32_t>& items);
};
