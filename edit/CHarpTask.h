#pragma once
// Edit Harp: the task that shows the selected harp pedal diagram of the cursor's track measure in its dialog and
// writes the chosen pedal states back, the measure saved first for undo.

#include "foundation/CommandIds.h"
#include "items/HarpPedalRecord.h"
#include "score/CCruise.h"

class CHarpPed;

class CHarpTask : public CCruise {
public:
    static constexpr unsigned kCommand = Cmd::kEditHarpPedals;

    // The selected diagram in the cursor's track measure, or null.
    CHarpPed* FindDiagram() const;
    // Copies the diagram's state bytes and runs the dialog on them; FALSE when there is no diagram or the dialog
    // is cancelled.
    BOOL DoDialog() override;
    // Saves the measure, then writes the chosen states into the diagram; FALSE (nothing changed) without a
    // diagram or when the measure cannot be saved.
    BOOL Apply();
    // Apply as a command: when it changes nothing the document reports that memory ran out.
    void Execute() override;

    // The states the dialog works on.
    BYTE* States() { return m_states; }

private:
    BYTE m_states[HarpPedalRecord::kStateBytes] {};
};
