#pragma once
// Edit Expression: the task that gives an expression in a track measure a new own text, growing or shrinking its
// record in the measure's buffer, and the kind and value the dialog chose; the measure is saved first for undo.

#include <cstdint>
#include <string>

#include "edit/CScoreTask.h"

class CExpression;

// What the Expression dialog chose.
struct ExprEdit {
    std::string text; // empty: the expression shows its kind's word
    int kind { 0 };
    uint32_t value { 0 };
};

class CEditExprTask : public CScoreTask {
public:
    static constexpr uint32_t kCommand = 4105;

    // Applies the choices to an expression of the track measure (track, bar); FALSE, changing nothing, when the
    // measure is outside the score, the item is not an expression of it, or its record cannot be resized.
    BOOL Execute(int track, int bar, CExpression* expression, const ExprEdit& edit);
};
