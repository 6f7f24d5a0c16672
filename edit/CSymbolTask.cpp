#include "edit/CSymbolTask.h"

#include "edit/CSymbolDlg.h"
#include "items/CSymbol.h"
#include "score/CScoreCursor.h"
#include "score/CVesDoc.h"
#include "score/ItemTypes.h"

CSymbol* CSymbolTask::FindSymbol() const
{
    auto* symbol = static_cast<CSymbol*>(FindSelectedAtCursor(kSymbolItem));
    return symbol != nullptr && symbol->IsFontSymbol() ? symbol : nullptr;
}

BOOL CSymbolTask::DoDialog()
{
    CSymbol* symbol = FindSymbol();
    if (symbol == nullptr) {
        return FALSE;
    }
    m_font = symbol->GetFont();
    m_character = symbol->GetCode();
    return CSymbolDlg::Run(m_font, m_character, false) ? TRUE : FALSE;
}

BOOL CSymbolTask::Apply()
{
    if (FindSymbol() == nullptr) {
        return FALSE;
    }
    const CScoreCursor& cursor = GetDocument()->GetCursor();
    if (!BackupTrackBar(cursor.track, cursor.bar)) {
        return FALSE;
    }
    // The saved copy may have moved buffers: the symbol is looked up again.
    CSymbol* symbol = FindSymbol();
    if (symbol == nullptr) {
        return FALSE;
    }
    symbol->Invalidate();
    symbol->SetFont(m_font);
    symbol->SetCode(m_character);
    symbol->Invalidate();
    SetChanged(true);
    return TRUE;
}

void CSymbolTask::Execute()
{
    // The dialog found what it works on: a refusal now means a copy or a grown record could not be made.
    if (!Apply()) {
        SetBackupFailed();
    }
}
