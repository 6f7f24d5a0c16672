#pragma once
// Sets (or, with a negative code, removes) the accidental of the selected heads. The heads tied to a changed head,
// in whatever measure, take the same accidental; with Ctrl and a mouse button held so do the later notes of the
// voice on the same line in the measure. Each note's measures are saved as it is reached; the accidental update
// saves those of the tracks whose heads share its staves before it rewrites their shown accidentals.

#include "foundation/CommandIds.h"
#include "score/CCruise.h"

class CRawNote;

class CAddAcciTask : public CCruise {
public:
    static constexpr uint32_t kSharpCommand = Cmd::kSharp;
    static constexpr uint32_t kFlatCommand = Cmd::kFlat;
    static constexpr uint32_t kNaturalCommand = Cmd::kNatural;
    static constexpr uint32_t kAddCommand = Cmd::kAddAccidental;
    static constexpr uint32_t kDeleteCommand = Cmd::kDeleteAccidental;

    // The accidental code (1 sharp, 2 flat, 3 natural, 4 double sharp, 5 double flat) of a notes palette cell
    // (22-31: the plain accidentals, then their cautionary forms, whose double sharp and double flat stand the
    // other way round); 0 for a cell that is no accidental. Add Accidental's palette value is such a cell.
    static int AccidentalOfCell(int cell);

    // Nothing is saved before the walk: each note saves its own measures.
    BOOL BackupRegion(int, int, int, int) override { return TRUE; }
    void ProcessItem() override;

private:
    // Gives the heads along a head's tie chain (backward and forward) the code.
    void FollowTies(CTrkBar* trkBar, int bar, CRawNote* note, int head, int code);
};
