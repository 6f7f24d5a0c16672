#pragma once
// Transpose: the selected items move up or down by a diatonic or chromatic interval; percussion and tablature
// tracks are left alone, and each visited track measure works out its accidentals and marked items again.

#include <cstdint>

#include "foundation/CommandIds.h"
#include "score/CCruise.h"

// The choices Transpose keeps while the program runs.
struct TransposeSettings {
    BYTE diatonic { 1 };
    BYTE up { 1 };
    int16_t diatonicIndex { 7 };  // 0 unison ... 7 octave
    int16_t chromaticIndex { 7 }; // 0 augmented unison ... 18 perfect octave
};
TransposeSettings& GetTransposeSettings();

class CTransposeTask : public CCruise {
public:
    static constexpr uint32_t kCommand = Cmd::kTranspose;
    static constexpr int kDiatonicCount = 8;
    static constexpr int kChromaticCount = 19;

    // Takes the kept choices as they stand: the run works with its own copy, whatever changes them meanwhile.
    void Begin(CVesDoc* doc, uint32_t commandId, int32_t parameter) override;
    // The dialog shows the kept choices; OK keeps the ones chosen and gives them to this task.
    BOOL DoDialog() override;
    // The walk; one that moved no pitch and found the accidentals as stored is no Undo step.
    void Execute() override;
    void ProcessItem() override;
    void EndVoice() override;

    // The amount the items receive: the diatonic index, or the chromatic index + 1, negated for down.
    static int16_t Amount(const TransposeSettings& settings);

private:
    TransposeSettings m_settings;
    bool m_visited { false };
};
