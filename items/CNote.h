#pragma once
// The notated note or chord (type 144): one record with one or more heads sharing a time, a note value,
// a stem and a voice. Layout, drawing and editing of notes grow on this class.

#include <vector>

#include "items/CRawNote.h"

// While set, note layout keeps every accidental distance: the beam engine sets it while it lays out again the
// notes it has just built.
inline bool g_keepAccidentalOffsets = false;

class CNote : public CRawNote {
public:
    // A note with one head and no marks.
    CNote();

    // Re-derives the layout fields of every head: the order of the heads, which heads move to the other side of
    // the stem, where dots sit, and the accidental columns. Pitches, lines, times and values stay as they are.
    void Layout() override;
    // Staff position where a slur, tie or mark attaches above or below the note.
    int16_t CalcAttachLine(bool above);
    // Marks the heads where the ties of the current track measure start and turns each tie over or under.
    void SetTieDirections();
    // Whether the tie of each listed head goes over, deciding the last listed first. voiceStem is the voice's
    // stem setting (0 automatic, 1 up, 2 down).
    std::vector<bool> DecideTieSides(const std::vector<int>& heads, int voiceStem);

private:
    void SortHeads();
    // Accidental distances of the displayed accidentals, heads given top-down.
    void PlaceAccidentals(const int* visible, int visibleCount, const int* accidentals, int accidentalCount);
};
