#pragma once
// Transpose: the selected items move up or down by a diatonic or chromatic interval; percussion and tablature
// tracks are left alone, and each visited track measure works out its accidentals and marked items again.

#include <cstdint>

#include "foundation/CommandIds.h"
#include "score/CCruise.h"

// The choices of one Transpose: the kind of interval, its direction and the interval of each kind.
struct TransposeSettings {
    BYTE diatonic { 1 };
    BYTE up { 1 };
    int16_t diatonicIndex { 7 };  // 0 unison ... 7 octave
    int16_t chromaticIndex { 7 }; // 0 augmented unison ... 18 perfect octave
};

class CTransposeTask : public CCruise {
public:
    static constexpr uint32_t kCommand = Cmd::kTranspose;
    static constexpr int kDiatonicCount = 8;
    static constexpr int kChromaticCount = 19;

    // Runs with the default choices (up an octave) until its dialog gives others.
    CTransposeTask() = default;
    // Runs with these choices.
    explicit CTransposeTask(const TransposeSettings& settings) : m_settings(settings) {}
    // The dialog opens on the choices last confirmed in it; OK gives this task the ones chosen.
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
