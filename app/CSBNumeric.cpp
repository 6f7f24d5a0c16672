/*
 * Shows the cursor's 0-based measure or page as a number counted from 1, and turns an entered
 * number back into a cursor move. The command id given to CreateField decides which of the two it
 * is. Without a document the text is empty and entries have no effect.
 */
#include "app/CSBNumeric.h"

#include <algorithm>

#include "score/CScore.h"
#include "score/CVesDoc.h"

BOOL CSBNumeric::CreateField(CWnd* parent, const RECT& rect, UINT commandId)
{
    m_fieldId = commandId;
    m_doc = nullptr;
    if (!Create(parent, rect, 1, 1, 99))
        return FALSE;
    m_commandId = commandId;
    return TRUE;
}

void CSBNumeric::GetText(char* buffer, size_t size)
{
    if (m_doc == nullptr) {
        if (size > 0)
            buffer[0] = 0;
        return;
    }
    CNumericPane::GetText(buffer, size);
}

void CSBNumeric::Refresh()
{
    if (m_doc == nullptr)
        return;
    m_doc->HideCursor();
    const CScoreCursor& cursor = m_doc->GetCursor();
    CScore* score = m_doc->GetScore();
    if (m_fieldId == kMeasureField) {
        // An empty score still gets the valid range 1 to 1.
        const int count = std::max<int>(score->GetBarCount(), 1);
        SetValueRange(static_cast<int16_t>(cursor.bar + 1), 1, static_cast<int16_t>(count));
    } else {
        const int count = std::max<int>(score->GetPageCount(), 1);
        SetValueRange(static_cast<int16_t>(cursor.page + 1), 1, static_cast<int16_t>(count));
    }
}

void CSBNumeric::OnValueEntered()
{
    const int value = GetValue() - 1;
    if (m_doc == nullptr)
        return;
    m_doc->HideCursor();
    if (m_fieldId == kMeasureField) {
        m_doc->ScrollToBar(value, FALSE);
    } else if (value != m_doc->GetCursor().page) {
        // Entering the current page again moves nothing, whereas the measure field scrolls even to
        // the current measure.
        m_doc->GoToPage(value);
    }
}
