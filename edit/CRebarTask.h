#pragma once
// Measures > Re-bar: from the cursor's measure on, the contents of every track are poured again into measures
// whose contents match their meters. The run of measures whose lengths disagree is found, emptied and filled
// again from copies of what it held, each item at the same time counted from the run's start; notes that now
// cross a barline are split and tied, gaps get rests, beams are made again and the beat charts rebuilt. Measures
// are appended at the end of the score while the run holds more than its meters.

#include <cstdint>
#include <vector>

#include "foundation/CommandIds.h"
#include "score/CCruise.h"

class CTrkBar;

class CRebarTask : public CCruise {
public:
    static constexpr uint32_t kCommand = Cmd::kRebar;
    static constexpr uint32_t kBarCountChanged = Cmd::kBarCountChanged;

    void Execute() override;

private:
    using Record = std::vector<BYTE>;

    // The measures from the start measure on whose contents and meters first balance; false when the start
    // measure matches its meter.
    bool FindRun(int start);
    // Copies every item of the run's track measures, then empties them.
    void EmptyRun();
    void AppendMeasures();
    // Puts the copies of one track back, measure by measure.
    void Replace(int track);
    // Splits over barlines, refills gaps, beams again and rebuilds the beat charts of the run.
    void FinishRun();
    // Fills the gaps of the voices (a bit per voice) with rests.
    void FillVoices(CTrkBar* trkBar, unsigned voices);
    // A beam was cut or dropped in the track's measure: its voices are beamed again.
    void MarkNeedsBeaming(int track, int bar);
    // The start of measure `bar` in ticks from the run's start, by the meters.
    int32_t MeterStart(int bar);
    // The measure that holds the time (ticks from the run's start), appending measures at the score's end.
    int MeasureAt(int32_t time, int from);

    int16_t m_firstBar { 0 };
    int16_t m_lastBar { 0 };    // the run's last measure before any were appended
    int16_t m_lastFilled { 0 }; // the last measure items were put into
    int16_t m_barsBefore { 0 }; // the score's measure count before any were appended
    int32_t m_excess { 0 };
    std::vector<int32_t> m_meterStarts;                     // from the run's first measure on
    std::vector<int32_t> m_contents;                        // contents length of each measure of the run
    std::vector<std::vector<std::vector<Record>>> m_copies; // per track, per measure of the run
    std::vector<std::vector<bool>> m_needsBeaming;          // per track, per measure from the first
};
