#pragma once
// Dragging an ending's hooks, corners or label, and drawing a new ending with the ending tool. The ending's own
// move rules apply; its horizontal offsets are page units, so the pointer's horizontal movement reaches it
// converted through the page rather than the measure. Releasing the end handle settles the last measure, the end
// offset and, for a first ending, the repeat sign that closes it.

#include <cstdint>

#include "edit/CDragTask.h"

class CEnding;

class CDragEnding : public CDragTask {
public:
    // Pixels past a system's edge beyond which the end handle reaches the system before or after it.
    static constexpr int kEdgeSlack = 8;
    // Positions of a measure's first part that still belong to the measure before.
    static constexpr int kFirstQuarter = 256;
    // The end offset a first ending takes when its last measure changes (room for the repeat barline).
    static constexpr int16_t kFirstEndingRightEnd = -60;
    // The pointer shown while a new ending is drawn.
    static constexpr int kEndingCursor = 502;

    // Where the released end handle lies: the measure and position found a little below it, its x, and the
    // system found there.
    struct EndProbe {
        int bar { 0 };
        int position { 0 };
        int32_t x { 0 };
        int32_t systemLeft { 0 };
        int32_t systemRight { 0 };
        int systemFirstBar { 0 };
        int systemBarCount { 0 };
    };
    struct EndChoice {
        int bar { 0 };
        // The probe's x is taken to be the chosen measure's right edge.
        bool atBarEnd { false };
    };
    // The ending's last measure for a release: past a system's right edge the measure after the system, before
    // its left edge the one before it, else the measure there (the one before when in its first quarter); never
    // before the first measure nor past the score's last.
    static EndChoice ChooseEndBar(const EndProbe& probe, int startBar, int barCount);

    void BeginItemDrag(CDragState* state) override;
    void DragItem(CDragState* state) override;
    void DropItem(CDragState* state) override;

    // The ending's first measure and its last one when the drag began (-1 before a drag).
    int GetStartBar() const { return m_startBar; }
    int GetOldLastBar() const { return m_oldLastBar; }
    // Whether the drag drew a new ending.
    bool IsNewEnding() const { return m_newEnding; }

private:
    // Builds a new ending of the current palette cell's kind on the start measure, its end handle under the press.
    CEnding* InsertNewEnding(CDragState* state);
    // Settles the last measure, the end offset and the closing repeat after the end handle was released.
    void DropEndHandle(CDragState* state, CEnding* ending);

    int m_startBar { -1 };
    int m_oldLastBar { -1 };
    bool m_newEnding { false };
    // The pointer's x at the last move, in page units.
    int32_t m_pageX { 0 };
};
