#pragma once
// The note-head palettes: the selected heads of notes take the chosen shape (tablature shapes from 32 on). On a
// percussion track a head takes the pitch of the drum-map entry with that shape on its line.

#include "foundation/CommandIds.h"
#include "score/CCruise.h"

// Raised when a head change gave a percussion head another pitch, for whatever keeps data derived from the
// pitches of the score's notes; whoever reads it lowers it.
inline bool g_drumPitchChanged = false;

class CHeadTask : public CCruise {
public:
    static constexpr uint32_t kHeadCommand = Cmd::kSetNoteHead;
    static constexpr uint32_t kTablatureCommand = Cmd::kSetTablatureHead;
    static constexpr int kTablatureBase = 32;

    // The tablature palette's cell counts from the first fret shape.
    void Begin(CVesDoc* doc, uint32_t commandId, int32_t parameter) override;
    // The processed items end deselected, whatever the command asked.
    void Execute() override;
    void ProcessItem() override;
    void EndVoice() override;
};
