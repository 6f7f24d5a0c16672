#include "items/CNote.h"

CNote::CNote()
{
    SetType(kNoteItem);
    SetSize(static_cast<int16_t>(NoteRecord::kNewNoteStoredSize + ItemRecord::kObjectWord));
}
