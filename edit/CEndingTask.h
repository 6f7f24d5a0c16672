#pragma once
// Edit Ending: the task that shows the ending of the cursor's measure in the Set Ending dialog and writes the
// passes and label chosen there back into it, the measure saved first for undo.

#include <cstdint>

#include "foundation/CommandIds.h"
#include "score/CCruise.h"

class CEnding;

class CEndingTask : public CCruise {
public:
    static constexpr uint32_t kCommand = Cmd::kEditEnding;
    static constexpr int kBufferSize = 256;

    // The ending of the cursor's measure: the selected one, else the measure's own; null when it has none.
    CEnding* FindEnding() const;
    // Copies the ending and runs the dialog on the copy; FALSE without an ending or when cancelled.
    BOOL DoDialog() override;
    // Saves the measure, then writes the copy back over the ending; FALSE (nothing changed) without an ending or
    // when the measure cannot be saved.
    BOOL Apply();
    // Apply as a command: when it changes nothing the document reports that memory ran out.
    void Execute() override;

    BYTE* Buffer() { return m_buffer; }

private:
    alignas(void*) BYTE m_buffer[kBufferSize] {};
};
