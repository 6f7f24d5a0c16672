/*
 * Puts a number item on one measure by way of a modal dialog. PrepareItem builds the item in
 * m_buffer, either as a copy of an existing one or from defaults, the dialog works on it there,
 * and Execute inserts it into measure m_bar. Execute takes both the buffer and m_bar from
 * PrepareItem, so that has to succeed first. The font lives in two places, the item's record and
 * the score header: Execute copies it from the first to the second, and Undo exchanges the
 * header's bytes with the saved ones.
 */
#include "edit/CBarNumTask.h"

#include <algorithm>
#include <cstring>

#include "edit/CBarNumDlg.h"
#include "edit/MeasureDialogs.h"
#include "items/CBarNumber.h"
#include "items/ItemShared.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/core/CException.h"
#include "platform/core/LittleEndian.h"
#include "score/CBar.h"
#include "score/CItemArray.h"
#include "score/CScore.h"
#include "score/CVesDoc.h"
#include "score/ItemTypes.h"
#include "score/ScoreHeader.h"

BYTE* ScoreBarNumberFont(CScore* score)
{
    // Skips two font records to reach the third. The result points into the header itself, so
    // writing through it changes the score at once.
    return score->Header() + ScoreHeader::kDefaults + 2 * ScoreHeader::kFontSpecSize;
}

CBarNumber* CBarNumTask::GetItem()
{
    // The buffer holds an item only once PrepareItem has constructed one in it; until then it is
    // plain zero bytes.
    return reinterpret_cast<CBarNumber*>(m_buffer.data());
}

BOOL CBarNumTask::PrepareItem()
{
    if (m_doc == nullptr || m_score == nullptr) {
        return FALSE;
    }
    const int barCount = m_score->GetBarCount();
    m_bar = m_doc->GetCursor().bar;
    if (m_bar < 0 || m_bar >= barCount) {
        return FALSE;
    }
    // Zeroing first means that bytes which neither the constructor nor the defaults below set read
    // as 0.
    m_buffer.fill(0);
    new (m_buffer.data()) CBarNumber;
    CBarItem* source = nullptr;
    if (static_cast<UINT>(m_parameter) == kEditCommand) {
        CBar* bar = m_score->GetBar(m_bar);
        if (bar->GetBarNumber(true) == nullptr) {
            // A measure without a number of its own edits the one of the measure it refers to.
            const int ref = bar->GetBarNumberSource();
            if (ref < 0 || ref >= barCount) {
                return FALSE;
            }
            m_bar = static_cast<int16_t>(ref);
            bar = m_score->GetBar(m_bar);
        }
        source = bar->GetBarNumber(true);
        // The number under the mouse is taken when it is the one of that measure.
        CItemArray* items = bar->GetItems();
        for (int i = 0; items != nullptr && i < items->GetCount(); ++i) {
            auto* item = static_cast<CBarItem*>(items->GetAt(i));
            if (item == GetHitState().item && item->GetType() == kBarNumberItem && !item->IsRemoved()) {
                source = item;
            }
        }
        if (source == nullptr) {
            return FALSE;
        }
    } else {
        // Here a null source is no failure: the defaults further down then make a new record.
        source = m_score->GetBar(m_bar)->GetBarNumber(false);
    }
    if (source != nullptr) {
        // Copies at most kBufferSize bytes, so an item of 300 bytes would fill the 256-byte buffer
        // and not run past it.
        const size_t size = std::min<size_t>(static_cast<size_t>(source->GetSize()), kBufferSize);
        std::memcpy(static_cast<void*>(m_buffer.data()), static_cast<const void*>(source), size);
        return TRUE;
    }
    BYTE* rec = GetItem()->Rec();
    StoreU8(rec + BarNumberRecord::kOptions,
            static_cast<BYTE>(BarNumberRecord::kRepeatedLetters | (1 << BarNumberRecord::kAlignShift)));
    StoreU8(rec + BarNumberRecord::kMode, BarNumberRecord::kModeSystemStart);
    StoreU8(rec + BarNumberRecord::kFirstLetter, 'A');
    StoreI16(rec + BarNumberRecord::kXOffset, 0);
    StoreI16(rec + BarNumberRecord::kYOffset, -480);
    StoreI16(rec + BarNumberRecord::kInterval, 1);
    StoreI16(rec + BarNumberRecord::kNumberOffset, 0);
    std::memcpy(rec + BarNumberRecord::kFont, ScoreBarNumberFont(m_score), ScoreHeader::kFontSpecSize);
    return TRUE;
}

BOOL CBarNumTask::DoDialog()
{
    // The templates are registered before the record is built, and a failure of either ends the
    // command with no dialog shown.
    if (!RegisterMeasureDialogs() || !PrepareItem()) {
        return FALSE;
    }
    CBarNumDlg dialog(GetItem(), m_bar, m_doc->GetCursor().track);
    return dialog.DoModal() == IDOK;
}

void CBarNumTask::Execute()
{
    if (m_doc == nullptr || m_score == nullptr || m_bar < 0 || m_bar >= m_score->GetBarCount()) {
        // Nothing changed: no step for Undo.
        SetUndoable(false);
        return;
    }
    // The backup must come before the first change to the measure, since Undo restores from it.
    if (!BackupBar(m_bar)) {
        AfxThrowMemoryException();
    }
    m_layoutChanged = true;
    CBar* bar = m_score->GetBar(m_bar);
    // The measure's own number is taken out first; otherwise the insertion below would leave it
    // with two.
    if (CBarItem* own = bar->GetBarNumber(true)) {
        bar->GetItems()->Remove(own);
        bar->RelinkItems();
    }
    if (bar->InsertItem(m_buffer.data()) == nullptr) {
        AfxThrowMemoryException();
    }
    m_score->Relink();
    BYTE* font = ScoreBarNumberFont(m_score);
    // The header's font is saved before the next copy overwrites it. m_fontSaved tells Undo that
    // these bytes are real and not the initial zeros.
    std::memcpy(m_savedFont.data(), font, m_savedFont.size());
    m_fontSaved = true;
    std::memcpy(font, GetItem()->Rec() + BarNumberRecord::kFont, m_savedFont.size());
    SetRedrawAll(true);
    SetChanged(true);
    m_doc->SetModified();
}

void CBarNumTask::Undo()
{
    if (m_fontSaved && m_score != nullptr && IsBackupValid()) {
        BYTE* font = ScoreBarNumberFont(m_score);
        // A three-way exchange through live: the header gets the saved font and m_savedFont gets
        // the one just replaced, so calling Undo again puts the newer font back.
        std::array<BYTE, 6> live {};
        std::memcpy(live.data(), font, live.size());
        std::memcpy(font, m_savedFont.data(), live.size());
        m_savedFont = live;
    }
    CCruise::Undo();
}
