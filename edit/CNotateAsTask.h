#pragma once
// Notes > Notate As: rewrites the selected notes and rests of each voice in another notation (an arpeggio, reduced
// rests, swing eighths, a trill, triplets, a turn, a single note, two tied notes, cue notes); each is one undoable
// step, and a rewritten note keeps its heads' performed starts and ends.

#include <cstdint>
#include <vector>

#include "score/CCruise.h"

class CRawNote;
class CTrkBar;

class CNotateAsTask : public CCruise {
public:
    void Execute() override;
    // Collects the selected notes and rests of the voice (flag bit 2); other items are deselected.
    void ProcessItem() override;
    // Rewrites the voice's collected items, deselects the track measure and times it again.
    void EndVoice() override;

private:
    bool ReducedRests(const std::vector<uint32_t>& items);
    bool SwingEighths(const std::vector<uint32_t>& items);
    bool TwoTiedNotes(const std::vector<uint32_t>& items);
    // Where the second part of a split note stands.
    static uint16_t SecondPartPos(CTrkBar* trkBar, CRawNote* note, int32_t firstLength);
    bool Triplets(const std::vector<uint32_t>& items);
    bool SingleNote(const std::vector<uint32_t>& items);
    // Arpeggio, Trill and Turn: the collected notes become one chord note; answers its offset, or -1.
    int64_t Combine(const std::vector<uint32_t>& items);
    bool Combining() const;

    bool m_afterNote { false };
    // Earlier measures of the track holding a beam over a collected note, laid out again when the voice ends.
    std::vector<int16_t> m_beamBars;
    void CueNotes(const std::vector<uint32_t>& items);
};
