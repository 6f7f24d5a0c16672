#pragma once
// Edit Expression: the task that shows the selected expression of the cursor's track measure in the Expression
// dialog and writes the definition chosen there back into it, growing or shrinking its record in the measure's
// buffer for its own text; the measure is saved first for undo.

#include <cstdint>

#include "foundation/CommandIds.h"
#include "items/ExpressionDefRecord.h"
#include "score/CCruise.h"

class CExpression;

class CEditExprTask : public CCruise {
public:
    static constexpr uint32_t kCommand = Cmd::kEditExpression;

    // The selected expression in the cursor's track measure, or null.
    CExpression* FindExpression() const;
    // Fills a definition from an expression: kind, options, font, value and own text (empty without one).
    static void FillDefinition(CExpression* expression, BYTE* definition);

    // Fills the definition from the selected expression and runs the dialog on it; FALSE when there is no
    // expression or the dialog is cancelled.
    BOOL DoDialog() override;
    // Writes the definition into the selected expression of the cursor's track measure.
    BOOL Apply();
    // Apply as a command: when it changes nothing the document reports that memory ran out.
    void Execute() override;
    // Writes a definition into an expression of the track measure (track, bar); FALSE, changing nothing, when the
    // measure is outside the score, the item is not an expression of it, or its record cannot be resized.
    BOOL Apply(int track, int bar, CExpression* expression, const BYTE* definition);

    BYTE* Definition() { return m_definition; }

private:
    BYTE m_definition[ExpressionDefRecord::kSize] {};
};
