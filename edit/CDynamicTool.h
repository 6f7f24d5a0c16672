#pragma once
// The dynamics tool places the dynamic mark chosen on the dynamics palette; with Ctrl held when the drag starts it
// also copies the mark into every later track whose staff shows in the system, with Alt into the later tracks
// that hold a note in the measure. The crescendo tool places hairpins and "cresc." texts by the same rule.

#include <array>
#include <cstdint>

#include "edit/CEditTool.h"

class CDynamicTool : public CEditTool {
public:
    ~CDynamicTool() override;

    void DrawDragImage(CDragState* state) override;
    void PrepareItem() override;
    CBarItem* InsertItem() override;

    bool AllTracks() const { return m_allTracks != 0; }
    bool NotedTracks() const { return m_notedTracks != 0; }
    bool IsCopyTrack(int track) const
    {
        return track >= 0 && track < static_cast<int>(m_copyTracks.size()) && m_copyTracks[static_cast<size_t>(track)];
    }

protected:
    // The Ctrl and Alt states taken now, and the tracks a copy goes to from them.
    void TakeCopyKeys();
    // With Alt, the tracks with a note in that measure.
    void ComputeCopyTracks(int bar);
    // Copies the placed record into the later flagged tracks whose staves show; every later track's measure is
    // saved for undo. Stops at the first measure that cannot be saved or copy that cannot be inserted.
    void CopyIntoLaterTracks(const CBarItem* placed);
    // Copies the placed item into the later flagged tracks, then finds it again in its own track measure (the
    // copies may have moved that buffer) and makes it the current item. Answers it.
    CBarItem* CopyAndRefetch(CTrkBar* trkBar, CBarItem* placed);
    // Moves the prototype mark, on the side of the staff it was dropped on, out of the staff's lines and off the
    // notes and rests of the drop measure it meets.
    void KeepClearOfStaff(CTrkBar* trkBar);
    // A copy goes on when the staff of the track shows in the drop measure's system.
    bool StaffShows(int track) const;

    BYTE m_allTracks { 0 };
    BYTE m_notedTracks { 0 };
    std::array<BYTE, 64> m_copyTracks {};
};

class CCrescTool : public CDynamicTool {
public:
    ~CCrescTool() override;

    void PrepareItem() override;
    CBarItem* InsertItem() override;
};
