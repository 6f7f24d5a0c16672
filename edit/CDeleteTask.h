#pragma once
// The task behind Clear, Cut and the Notes menu's Delete commands. Its parameter is the command, and the command
// decides what happens to each selected item: deleted (a note's selected heads only), stripped of its marks, or
// stripped of its beams. Selected page texts go with every one of the four commands.

#include <cstdint>

#include "foundation/CommandIds.h"
#include "score/CCruise.h"

class CDeleteTask : public CCruise {
public:
    static constexpr int32_t kClear = Cmd::kClear;
    static constexpr int32_t kCut = Cmd::kCut;
    static constexpr int32_t kDeleteMarks = Cmd::kDeleteMarks;
    static constexpr int32_t kDeleteBeams = Cmd::kDeleteBeams;

    CDeleteTask() = default;

    // The region widened by one on every side (neighbouring measures hold beams and spanners the items reach),
    // and the page texts when one of them is selected.
    BOOL BackupRegion(int firstTrack, int firstBar, int lastTrack, int lastBar) override;
    void Execute() override;
    void ProcessItem() override;
    // Brings the track measure's accidentals up to date after its items changed.
    void EndVoice() override;
    // A purge of records an earlier edit left removed changes the file: the command keeps its step.
    void FinishTrackBar() override;

    bool WasTempoDeleted() const { return m_tempoDeleted != 0; }

private:
    BYTE m_tempoDeleted { 0 };
    // Whether anything was deleted (or purged): a command that found nothing of its kind leaves no Undo step.
    bool m_deletedAny { false };
};
