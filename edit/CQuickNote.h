#pragma once
// Quick note entry: a click with the notes tool enters a note or a rest at the clicked place in one step, from
// the current note settings, as one undoable edit named "Note".

#include <cstdint>

#include "foundation/CommandIds.h"
#include "score/CScoreTask.h"

struct CClickLocation;
class CRawNote;

class CQuickNote : public CScoreTask {
public:
    // The undo name's string.
    static constexpr uint32_t kUndoName = Cmd::kEnterNote;
    // The location's flag for a line the click chose, and the velocity of an entered note.
    static constexpr BYTE kLineChosen = 0x10;
    static constexpr uint16_t kEntryVelocity = 64;

    // Fills the location from the current note settings and enters a note (note tool choice) or a rest at the
    // place: the track and measure of place, the location's voice, position, time and line. FALSE when nothing
    // could be entered; the measure is then as it was.
    BOOL EnterFromSettings(CVesDoc* doc, const CScoreCursor& place, CClickLocation* location);
    BOOL EnterAt(CVesDoc* doc, const CScoreCursor& place, CClickLocation* location, bool note);

    // What a new note made at a place of a track measure takes from the measure (the track measure is current):
    // the pitch of its line in the clef and key there, and with "Drag Notes Chromatically" the accidental and
    // pitch of the voice's last earlier note on that line; a whole-measure rest of the voice at time 0 is deleted.
    // Nothing on a tablature track. Answers whether a rest was deleted.
    static bool TakePitchFromMeasure(CTrkBar* trkBar, CRawNote* note, uint16_t position);
};
