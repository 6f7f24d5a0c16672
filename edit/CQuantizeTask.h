#pragma once
// Quantize: moves the play start and play duration of the selected notes' heads towards a grid of its own (the
// written rhythm stays), with strength, swing, a capture window and an offset.

#include <cstdint>

#include "foundation/CommandIds.h"
#include "score/CCruise.h"

// The choices of one Quantize: the grid, what moves and how far.
struct QuantizeSettings {
    int16_t resolution { 3 }; // 0 half ... 4 thirty-second
    int16_t triplet { 0 };
    int16_t changeStarts { 1 };
    int16_t changeDurations { 1 };
    int16_t strength { 100 }; // percent
    int16_t swing { 50 };     // percent, 50 = straight
    int16_t window { 100 };   // percent of the grid
    int16_t offset { 0 };     // ticks
};

class CQuantizeTask : public CCruise {
public:
    static constexpr uint32_t kCommand = Cmd::kQuantize;

    // Runs with the default choices (sixteenths, at full strength) until its dialog gives others.
    CQuantizeTask() = default;
    // Runs with these choices.
    explicit CQuantizeTask(const QuantizeSettings& settings) : m_settings(settings) {}
    // The dialog shows the choices it keeps; OK gives the ones chosen to this task.
    BOOL DoDialog() override;
    void Execute() override;
    void ProcessItem() override;

    // The grid in ticks of the settings' resolution, two thirds of it for triplets.
    static int16_t Grid(const QuantizeSettings& settings);
    // A time (ticks from the measure's start) moved towards the grid.
    static int32_t QuantizeTime(int32_t t, int32_t grid, const QuantizeSettings& settings);

private:
    QuantizeSettings m_settings;
    int16_t m_grid { 120 };
};
