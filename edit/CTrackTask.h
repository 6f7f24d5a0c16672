#pragma once
// Insert Track and Delete Track: a staff cell of the staves palette clicked on a staff inserts the cell's tracks
// there (one, or two or three for the piano and organ cells), the eraser on a staff deletes its track. A system
// holds at most 16 staves and a score keeps at least one track; each change is one Undo step.

#include <memory>

#include "foundation/CommandIds.h"
#include "score/CCruise.h"

class CLyricArray;

class CTrackTask : public CCruise {
public:
    static constexpr UINT kDeleteCommand = Cmd::kDeleteTrack;
    static constexpr UINT kInsertCommand = Cmd::kInsertTrack;
    // The staves a system may hold.
    static constexpr int kMaxStaves = 16;
    // "Adding that staff would put you over the limit of 16 staves per system."
    static constexpr UINT kTooManyStavesMessage = 10012;

    CTrackTask();
    ~CTrackTask() override;

    // Parameter 1 inserts the tracks of the staves palette's current cell at the cursor's track (after it when the
    // click was below the staff's middle line), 0 deletes the cursor's track. Raises the memory exception when a
    // copy or a track cannot be had.
    void Execute() override;
    // The saved copies back (again: redo), the lyric lines with them, and the signatures carried again.
    void Undo() override;

    // Tracks added: 1 to 3, or -1 when deleting; 0 before Execute.
    int GetCountAdded() const { return m_countAdded; }

private:
    int16_t m_countAdded { 0 };
    std::unique_ptr<CLyricArray> m_savedLyrics;
    bool m_lyricsSaved { false };
};
