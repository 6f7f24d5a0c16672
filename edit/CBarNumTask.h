#pragma once
// Measures > Set Numbers, and Edit Measure Number on an existing number: the bar-number item of one measure set
// through the dialog. The score's measure-number font follows the item's, and comes back with Undo.

#include <array>
#include <cstdint>

#include "foundation/CommandIds.h"
#include "score/CCruise.h"

class CBarNumber;

class CBarNumTask : public CCruise {
public:
    static constexpr UINT kCommand = Cmd::kSetNumbers;
    static constexpr UINT kEditCommand = Cmd::kEditMeasureNumber;
    static constexpr int kBufferSize = 256;

    CBarNumTask() = default;

    // Prepares the record and runs the dialog; FALSE when it is cancelled or an edited number's measure lies
    // outside the score.
    BOOL DoDialog() override;
    void Execute() override;
    // Exchanges the score's measure-number font too.
    void Undo() override;

    // Builds the record as DoDialog does, without the dialog (the parameter says whether an existing number is
    // edited); FALSE when there is nothing to edit.
    BOOL PrepareItem();
    CBarNumber* GetItem();
    int GetBar() const { return m_bar; }

private:
    alignas(8) std::array<BYTE, kBufferSize> m_buffer {};
    int16_t m_bar { 0 };
    // The score's font before Execute, given back (and taken again) by Undo.
    std::array<BYTE, 6> m_savedFont {};
    bool m_fontSaved { false };
};

// The score's measure-number font: the third of the score header's font records.
BYTE* ScoreBarNumberFont(class CScore* score);
