#pragma once
// Set Repeats and Edit Repeat: the task that places a new text jump mark in the cursor's measure, or edits the
// selected one there, through the Repeats dialog. The measure is saved first for undo; the score's repeats are
// linked again afterwards.

#include <cstdint>

#include "foundation/CommandIds.h"
#include "score/CCruise.h"

class CTextJumper;

class CJumperTask : public CCruise {
public:
    static constexpr uint32_t kNewCommand = Cmd::kSetRepeats;
    static constexpr uint32_t kEditCommand = Cmd::kEditJump;
    static constexpr int kBufferSize = 256;

    // The text jump mark of the cursor's measure the edit works on: the selected one, else the first; null when
    // the measure has none.
    CTextJumper* FindMark() const;
    // Copies the mark (Edit Repeat) or builds a new segno in the buffer, then runs the dialog on it; FALSE when
    // there is nothing to edit or the dialog is cancelled.
    BOOL DoDialog() override;
    // Saves the measure, then writes the mark back or inserts the new one; FALSE (nothing changed) when there is
    // no measure or mark, or the measure cannot be saved or grown.
    BOOL Apply();
    // Apply as a command: when it changes nothing the document reports that memory ran out.
    void Execute() override;

    // The working record (memory form).
    BYTE* Buffer() { return m_buffer; }

private:
    alignas(void*) BYTE m_buffer[kBufferSize] {};
};
