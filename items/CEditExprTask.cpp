/*
 * Applies the dialog's choices to an expression in a fixed order: validate, back up the measure,
 * resize the record, then write kind, value and text into it.
 */
#include "items/CEditExprTask.h"

#include "items/CExpression.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"

BOOL CEditExprTask::Execute(int track, int bar, CExpression* expression, const ExprEdit& edit)
{
    CScore* score = GetScore();
    if (score == nullptr || expression == nullptr || bar < 0 || bar >= score->GetBarCount() || track < 0 ||
        track >= score->GetTrackCount()) {
        return FALSE;
    }
    CTrkBar* trkBar = score->GetTrackBar(track, bar);
    bool found = false;
    // The pointer is only compared here, so it is not dereferenced until it is known to be an item
    // of this measure.
    for (CBarItem* rec : trkBar->LiveItems()) {
        found = found || rec == expression;
    }
    if (!found || !BackupTrackBar(track, bar)) {
        return FALSE;
    }
    const int wanted = CExpression::MemorySizeFor(edit.text.empty() ? -1 : static_cast<int>(edit.text.size()));
    const int delta = wanted - expression->GetSize();
    if (delta != 0) {
        // Resizing may move the record, so from here on only the returned pointer may be used.
        expression = static_cast<CExpression*>(trkBar->ResizeItem(expression, delta));
        if (expression == nullptr) {
            return FALSE;
        }
    }
    const BYTE flags = expression->GetExprFlags();
    expression->SetExprFlags(static_cast<BYTE>((flags & 0x0F) | ((edit.kind & 0x0F) << ExpressionRecord::kKindShift)));
    StoreU32(expression->Rec() + ExpressionRecord::kValue, edit.value);
    expression->StoreText(edit.text.c_str());
    SetChanged(true);
    return TRUE;
}
