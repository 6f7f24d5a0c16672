#pragma once
// The task that turns the selected notes back into raw notes, and the base of the tasks that move notes out of
// their track measures. What it has so far is what those share: the region it saves for undo reaches every
// measure that a selected long note runs into, and the run clears the per-voice record of the voices it touched.

#include <array>
#include <cstdint>

#include "edit/CCruise.h"
#include "items/NoteRecord.h"
#include "score/ItemRecord.h"

class CNoteToRawTask : public CCruise {
public:
    static constexpr uint32_t kCommand = 35801;

    // Clears the voices used, then runs the walk.
    void Execute() override;
    // Saves the track measures of the rectangle, down to the last measure a selected note reaches, plus one.
    BOOL BackupRegion(int firstTrack, int firstBar, int lastTrack, int lastBar) override;

protected:
    // The last measure a note of measure `bar` reaches with its end (the average end of its heads).
    int LastMeasureReached(CBarItem* note, int bar) const;

    BYTE m_noteChanged { 0 };
    std::array<uint16_t, 8> m_voiceUsed {};
    // A one-head raw note, the pattern the heads of a chord are split over.
    std::array<BYTE, ItemRecord::kObjectWord + NoteRecord::kNewNoteStoredSize> m_template {};
};
