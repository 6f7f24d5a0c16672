/*
 * Adds a tempo mark to the cursor's measure or edits one already there. PrepareMark fills the
 * buffer with a new mark or a copy of the found one and notes its index in m_edited; DoDialog lets
 * the user change that buffer, and Execute writes it back over the indexed mark or inserts it.
 * PrepareMark must therefore run before Execute, and the measure's item list must not be reordered
 * in between.
 */
#include "edit/CAddTempoTask.h"

#include <algorithm>
#include <cstring>

#include "edit/CTempoDlg.h"
#include "edit/MeasureDialogs.h"
#include "items/CTempo.h"
#include "items/ItemShared.h"
#include "items/TempoRecord.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/core/CException.h"
#include "platform/core/LittleEndian.h"
#include "score/CBar.h"
#include "score/CItemArray.h"
#include "score/CPreferences.h"
#include "score/CScore.h"
#include "score/CVesDoc.h"
#include "score/ItemTypes.h"

namespace {
constexpr int kVoices = 8;
constexpr BYTE kShowBits = 0x03;
} // namespace

CTempo* CAddTempoTask::GetMark()
{
    return reinterpret_cast<CTempo*>(m_buffer.data());
}

CTempo* CAddTempoTask::TempoAt(CBar* bar, int index) const
{
    CItemArray* items = bar != nullptr ? bar->GetItems() : nullptr;
    if (items == nullptr || index < 0 || index >= items->GetCount()) {
        // An index of -1, the value for "no mark found", ends here too, which is how Execute
        // learns that it must insert.
        return nullptr;
    }
    auto* item = static_cast<CBarItem*>(items->GetAt(index));
    if (item->GetType() != kTempoItem || item->IsRemoved()) {
        return nullptr;
    }
    return static_cast<CTempo*>(item);
}

BOOL CAddTempoTask::PrepareMark()
{
    if (m_doc == nullptr || m_score == nullptr) {
        return FALSE;
    }
    const CScoreCursor& cursor = m_doc->GetCursor();
    if (cursor.bar < 0 || cursor.bar >= m_score->GetBarCount()) {
        return FALSE;
    }
    CBar* bar = m_score->GetBar(cursor.bar);
    m_buffer.fill(0);
    m_edited = -1;
    // The new mark starts from the measure's current tempo, and is overwritten further down if an
    // existing mark is found.
    CTempo* mark = MakeTempoItem(m_buffer.data(), static_cast<int16_t>(bar->GetTempo()));
    BYTE* rec = mark->Rec();
    StoreU8(rec + TempoRecord::kMarkFlags,
            static_cast<BYTE>((LoadU8(rec + TempoRecord::kMarkFlags) & ~kShowBits) | GetPreferences().GetTempoShow()));
    mark->SetPos(cursor.position);

    // The mark found under the mouse is taken only when it is a tempo mark of this measure's own list.
    CItemArray* items = bar->GetItems();
    const int count = items != nullptr ? items->GetCount() : 0;
    CBarItem* hit = GetHitState().item;
    for (int i = 0; i < count && hit != nullptr; ++i) {
        // The hit item is only compared by address until it is found in this list, so a pointer to
        // an item elsewhere is never followed.
        if (items->GetAt(i) == hit && TempoAt(bar, i) != nullptr) {
            m_edited = i;
        }
    }
    if (m_edited < 0) {
        // Else a mark (shown or hidden) where the cursor track's notes before the cursor end.
        int32_t time = 0;
        const int32_t before = bar->PosToTime(cursor.position);
        for (int v = 0; v < kVoices; ++v) {
            // Takes the latest end among the eight voices: ends at 240 and 480 give 480, and no
            // notes before the cursor give 0.
            time = std::max(time, bar->GetVoiceEndBefore(cursor.track, v, before));
        }
        mark->SetTime(static_cast<uint16_t>(time));
        for (int i = 0; i < count; ++i) {
            CTempo* tempo = TempoAt(bar, i);
            // The first mark at exactly this time wins; a mark even slightly off it is not
            // matched, and a new one is made.
            if (tempo != nullptr && tempo->GetTime() == time) {
                m_edited = i;
                break;
            }
        }
    }
    if (m_edited >= 0) {
        CTempo* tempo = TempoAt(bar, m_edited);
        // Capped at the buffer's length, so an oversized item cannot write past its end.
        const size_t size = std::min<size_t>(static_cast<size_t>(tempo->GetSize()), kBufferSize);
        std::memcpy(static_cast<void*>(m_buffer.data()), static_cast<const void*>(tempo), size);
    }
    rec = GetMark()->Rec();
    BYTE second = LoadU8(rec + TempoRecord::kSecondFlags);
    // Only an upper half of zero is filled in, with 4, and the lower four bits stay: 0x03 becomes
    // 0x43.
    if ((second >> 4) == 0) {
        StoreU8(rec + TempoRecord::kSecondFlags, static_cast<BYTE>(second | (4 << 4)));
    }
    return TRUE;
}

BOOL CAddTempoTask::DoDialog()
{
    if (!RegisterMeasureDialogs() || !PrepareMark()) {
        return FALSE;
    }
    // The dialog edits the buffer, not the score, so cancelling changes nothing in the measure.
    CTempoDlg dialog(GetMark());
    return dialog.DoModal() == IDOK;
}

void CAddTempoTask::Execute()
{
    if (m_doc == nullptr || m_score == nullptr) {
        return;
    }
    const CScoreCursor& cursor = m_doc->GetCursor();
    if (cursor.bar < 0 || cursor.bar >= m_score->GetBarCount()) {
        return;
    }
    // Both copies are made before anything changes, so a failure here leaves the score untouched.
    if (!BackupBar(cursor.bar) || !BackupTrackBar(cursor.track, cursor.bar)) {
        AfxThrowMemoryException();
    }
    m_layoutChanged = true;
    CBar* bar = m_score->GetBar(cursor.bar);
    bar->SetContext();
    BYTE* mark = GetMark()->Rec();
    // A hidden mark becomes visible once the edit is sure to happen, after its copy is saved.
    StoreU8(mark + BarItemRecord::kFlags, LoadU8(mark + BarItemRecord::kFlags) & ~BarItemRecord::kHidden);
    // Looked up afresh by index, as no pointer to the mark is kept from PrepareMark.
    CTempo* target = TempoAt(bar, m_edited);
    if (target == nullptr) {
        if (bar->InsertItem(m_buffer.data()) == nullptr) {
            AfxThrowMemoryException();
        }
    } else {
        // The record's own stored size: the object word in front stays the live item's.
        const int stored = std::min<int>(target->GetSize(), GetMark()->GetSize()) - ItemRecord::kObjectWord;
        // Copying starts at the type field, so that offset is taken off the length. The smaller of
        // the two sizes limits it, so neither record is overrun.
        std::memcpy(target->Rec() + ItemRecord::kType, mark + ItemRecord::kType,
                    static_cast<size_t>(stored - ItemRecord::kType));
        bar->RelinkItems();
    }
    m_score->UpdateSignatures(0, TRUE);
    SetRedrawAll(true);
    SetChanged(true);
    m_doc->SetModified();
}
