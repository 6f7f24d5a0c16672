#pragma once
// A tie joins a note head to the head of the same pitch on the next note. Its curvature gives its direction
// (0 or more bends upward); it always stays level.

#include <cstddef>
#include <utility>

#include "items/CTieType.h"
#include "platform/core/CRect.h"

class CNote;

class CTie : public CTieType {
public:
    CTie();

    int16_t GetCurvature() const { return LoadI16(Rec() + TieRecord::kCurvature); }
    void SetCurvature(int16_t value) { StoreI16(Rec() + TieRecord::kCurvature, value); }

    // Fills a tie from a head: staff offsets, time, position, end position, both lines, voice, end bar 1 when it
    // crosses a bar line, curvature 60 (short notes) or 120 negated for a downward tie, ends 45 units toward the
    // tie's side.
    void InitTie(int16_t endStaffOffset, uint16_t time, uint16_t pos, uint16_t endPos, int16_t line, BYTE voice,
                 bool crossesBar, bool upward, bool shortNote);

    /// Operations of the bases
    void DragMove(CDragState* state) override;
    BOOL CanMoveInTime() override { return FALSE; }
    void Delete() override;
    // A tie's marks are its heads' tie marks; only notes carry them.
    BOOL HasEndMark(CBarItem* note, int16_t head) override;
    BOOL HasStartMark(CBarItem* note, int16_t head) override;
    void SetEndMark(CBarItem* note, BOOL on, int16_t head) override;
    void SetStartMark(CBarItem* note, BOOL on, int16_t head) override;
    // Turns the tie over: curvature and both y offsets negated.
    void Flip(int16_t) override;
    void DrawCurve(const POINT* points, int count) override;
    // Start, apex and end.
    int GetPoints(POINT* points) override;
    BOOL IsUpward() override { return GetCurvature() >= 0; }

private:
    // Keeps the piece drawn on the current system between its opening signs and its right edge; true for the
    // piece that continues a tie from an earlier system.
    bool ClipToSystem(CPoint* start, CPoint* end);
};

// The start and end x offsets a tie from head `head` of a note takes where its heads stand now (in 1/120 space):
// from beside the head, or past the dots of a dotted chord of three heads or more, to just before the next head
// (before a head set left of its stem when this one is).
std::pair<int16_t, int16_t> TieOffsets(const CNote* note, int head);

// Writes the ties of a note's heads (or of its heads marked selected, whose marks are then cleared) one after
// another into a buffer of `capacity` bytes as memory-form records; the ties go to the note at endTime/endPos (an
// end time of 0: the first note of the next measure). Side mode below 2 turns a single tie away from the stem,
// 2 and above by voice. Answers the number of ties written; a tie that does not fit is not written.
int BuildNoteTies(CNote* note, uint16_t endTime, uint16_t endPos, int sideMode, BYTE* buffer, size_t capacity,
                  bool onlyMarked);
