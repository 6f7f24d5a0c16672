#pragma once
// Edit > MIDI Data: the editor changes the cursor's measure and track measure while it is open; the task saves both
// first, so OK leaves one undo step and Cancel puts them back at once.

#include "foundation/CommandIds.h"
#include "score/CCruise.h"

class CEditData : public CCruise {
public:
    static constexpr UINT kCommand = Cmd::kMidiData;

    BOOL DoDialog() override;
    // The changes are in the score already.
    void Execute() override { SetChanged(true); }
};
