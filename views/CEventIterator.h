#pragma once
// A walk over the events of one track (or, with track -1, over the measures' own items such as tempo marks)
// across measure boundaries, in stored order. An event's absolute time is its measure's start plus the item's time.
// The iterator holds pointers into the score's records and owns nothing: a caller that inserts or removes items
// starts the walk again.

#include <cstdint>

class CBar;
class CBarItem;
class CScore;
class CTrkBar;

class CEventIterator {
public:
    CEventIterator() = default;

    // Starts at a measure of the score: with a track, the first record of its track measure; with track -1, the
    // measure's first own item.
    void Begin(CScore* score, int track, uint16_t measure);
    // The next live event, advancing past it; null after the last event of the score. Removed items are skipped.
    CBarItem* Next();
    // Starts again at measure 0 and stops before the first event at or after `time` (absolute ticks): a note or
    // raw note when any of its heads starts there or later. Past every event the walk is exhausted.
    void SeekTime(int32_t time);

    // The start time of the measure of the event Next handed out last (or is about to look at).
    int32_t GetMeasureStart() const { return m_nMeasureStart; }
    CTrkBar* GetTrackBar() const { return m_pTrkBar; }
    CBar* GetBar() const { return m_pBar; }

private:
    // The next live event without consuming it; moves past ends of measures and removed items on the way.
    CBarItem* Peek();
    // Steps to the following measure; false at the score's last measure.
    bool NextMeasure();

    int32_t m_nTrack { -1 };
    int32_t m_nIndex { 0 };
    int32_t m_nMeasureStart { 0 };
    CScore* m_pScore { nullptr };
    CBarItem* m_pItem { nullptr };
    CTrkBar* m_pTrkBar { nullptr };
    CBar* m_pBar { nullptr };
    int32_t m_nMeasure { 0 };
};
