#pragma once
// Edit Symbol: the task that shows the selected font symbol of the cursor's track measure in the Font Symbol
// dialog and writes the font and character chosen there back into it, the measure saved first for undo.

#include <cstdint>

#include "draw/FontSpec.h"
#include "foundation/CommandIds.h"
#include "score/CCruise.h"

class CSymbol;

class CSymbolTask : public CCruise {
public:
    static constexpr uint32_t kCommand = Cmd::kEditSymbol;

    // The selected font symbol in the cursor's track measure, or null (music-font and barline symbols have
    // nothing to choose).
    CSymbol* FindSymbol() const;
    // Runs the dialog on the symbol's font and character; FALSE without a font symbol or when cancelled.
    BOOL DoDialog() override;
    // Saves the measure, then writes the font and character; FALSE (nothing changed) without the symbol or when
    // the measure cannot be saved.
    BOOL Apply();
    // Apply as a command: when it changes nothing the document reports that memory ran out.
    void Execute() override;

private:
    FontSpec m_font;
    int m_character { 0 };
};
