// The marks a spanner leaves on the notes and rests it starts and ends at.

#include "items/CRawHead.h"
#include "score/CBarItem.h"

namespace {

CRawHead* AsHead(CBarItem* note)
{
    return note != nullptr && note->IsNoteRestOrRaw() ? static_cast<CRawHead*>(note) : nullptr;
}

} // namespace

BOOL CBarItem::HasEndMark(CBarItem* note, int16_t)
{
    CRawHead* head = AsHead(note);
    return head != nullptr ? head->HasSpanEndMark() : FALSE;
}

void CBarItem::SetEndMark(CBarItem* note, BOOL on, int16_t)
{
    if (CRawHead* head = AsHead(note)) {
        head->SetSpanEndMark(on);
    }
}

BOOL CBarItem::HasStartMark(CBarItem* note, int16_t)
{
    CRawHead* head = AsHead(note);
    return head != nullptr ? head->HasSpanStartMark() : FALSE;
}

void CBarItem::SetStartMark(CBarItem* note, BOOL on, int16_t)
{
    if (CRawHead* head = AsHead(note)) {
        head->SetSpanStartMark(on);
    }
}
