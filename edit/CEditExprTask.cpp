/*
 * Edits the selected expression through a flat definition record held in m_definition. DoDialog
 * fills that record and hands it to the dialog; Execute then runs Apply, which looks the
 * expression up again and writes the record back. The write saves the measure first, resizes the
 * item to fit the new text and only then stores the fields.
 */
#include "edit/CEditExprTask.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "draw/FontSpec.h"
#include "edit/CExprDlg.h"
#include "items/CExpression.h"
#include "score/CScore.h"
#include "score/CScoreCursor.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ItemTypes.h"

CExpression* CEditExprTask::FindExpression() const
{
    return static_cast<CExpression*>(FindSelectedAtCursor(kExpressionItem));
}

void CEditExprTask::FillDefinition(CExpression* expression, BYTE* definition)
{
    // Clears the whole record so that the bytes after a short text are zero, which Apply relies on
    // to find its end.
    std::memset(definition, 0, ExpressionDefRecord::kSize);
    definition[ExpressionDefRecord::kKind] = static_cast<BYTE>(expression->GetKind());
    definition[ExpressionDefRecord::kOptions] = expression->GetOptions();
    std::memcpy(definition + ExpressionDefRecord::kFont, expression->Rec() + ExpressionRecord::kFont,
                FontSpec::kStoredSize);
    std::memcpy(definition + ExpressionDefRecord::kValue, expression->Rec() + ExpressionRecord::kValue, 4);
    const std::string text = expression->GetText();
    std::memcpy(definition + ExpressionDefRecord::kText, text.data(),
                std::min<size_t>(text.size(), ExpressionDefRecord::kTextMax));
}

BOOL CEditExprTask::DoDialog()
{
    CExpression* expression = FindExpression();
    if (expression == nullptr) {
        return FALSE;
    }
    FillDefinition(expression, m_definition);
    CExprDlg dialog;
    return dialog.Edit(m_definition, 0, 0, 1);
}

BOOL CEditExprTask::Apply()
{
    CExpression* expression = FindExpression();
    if (expression == nullptr) {
        return FALSE;
    }
    const CScoreCursor& cursor = GetDocument()->GetCursor();
    return Apply(cursor.track, cursor.bar, expression, m_definition);
}

BOOL CEditExprTask::Apply(int track, int bar, CExpression* expression, const BYTE* definition)
{
    CScore* score = GetScore();
    if (score == nullptr || expression == nullptr || definition == nullptr || bar < 0 || bar >= score->GetBarCount() ||
        track < 0 || track >= score->GetTrackCount()) {
        return FALSE;
    }
    CTrkBar* trkBar = score->GetTrackBar(track, bar);
    // The place among the live items survives a move of the buffer: the third item gives 2. If it
    // stays -1, the expression is not in this measure and nothing is saved.
    int index = -1;
    int i = 0;
    for (CBarItem* rec : trkBar->LiveItems()) {
        if (rec == expression) {
            index = i;
        }
        ++i;
    }
    if (index < 0 || !BackupTrackBar(track, bar)) {
        return FALSE;
    }
    // Saving may have moved the measure's buffer: the expression is found again by its place.
    expression = nullptr;
    i = 0;
    for (CBarItem* rec : trkBar->LiveItems()) {
        if (i++ == index) {
            expression = static_cast<CExpression*>(rec);
        }
    }
    if (expression == nullptr) {
        return FALSE;
    }
    expression->Invalidate();
    // One zeroed byte more than the field, so strlen stops even when the text fills all of
    // kTextMax.
    char text[ExpressionDefRecord::kTextMax + 1] {};
    std::memcpy(text, definition + ExpressionDefRecord::kText, ExpressionDefRecord::kTextMax);
    const int length = static_cast<int>(std::strlen(text));
    // Bytes to add, or to remove when negative: a record of 60 bytes that needs 52 gives -8. An
    // empty text is passed as -1, not 0.
    const int delta = CExpression::MemorySizeFor(length == 0 ? -1 : length) - expression->GetSize();
    if (delta != 0) {
        expression = static_cast<CExpression*>(trkBar->ResizeItem(expression, delta));
        if (expression == nullptr) {
            return FALSE;
        }
    }
    const int kind = definition[ExpressionDefRecord::kKind] & 0x0F;
    // Replaces the kind and keeps the low four flag bits: with a shift of 4, flags 0x25 and kind 3
    // give 0x35.
    expression->SetExprFlags(
        static_cast<BYTE>((expression->GetExprFlags() & 0x0F) | (kind << ExpressionRecord::kKindShift)));
    expression->SetOptions(definition[ExpressionDefRecord::kOptions]);
    std::memcpy(expression->Rec() + ExpressionRecord::kFont, definition + ExpressionDefRecord::kFont,
                FontSpec::kStoredSize);
    std::memcpy(expression->Rec() + ExpressionRecord::kValue, definition + ExpressionDefRecord::kValue, 4);
    // Has to follow the resize, which fitted the record to this text.
    expression->StoreText(text);
    expression->Invalidate();
    SetChanged(true);
    return TRUE;
}

void CEditExprTask::Execute()
{
    // The dialog found what it works on: a refusal now means a copy or a grown record could not be made.
    if (!Apply()) {
        SetBackupFailed();
    }
}
