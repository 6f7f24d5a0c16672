/*
 * Applies one chosen operation to the selected heads of each note it is given. DoDialog runs the
 * dialog, whose OK calls SetChoice; ProcessItem then computes each new value with Apply, limits it
 * and stores it in the head's bytes. Legato starts from NextNoteDistance instead of the old
 * duration.
 */
#include "edit/CModifyTask.h"
#include "edit/NoteDialogs.h"

#include <algorithm>

#include "edit/CModifyDlg.h"
#include "items/CRawNote.h"
#include "items/NoteRecord.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/core/LittleEndian.h"
#include "score/CBar.h"
#include "score/CTrkBar.h"

namespace {

constexpr int32_t kMaxPlayLength = 32767;

// Limits in 64 bits before narrowing, so a large product cannot wrap.
int32_t Clamp(int64_t value, int32_t low, int32_t high)
{
    return static_cast<int32_t>(std::clamp<int64_t>(value, low, high));
}

int32_t HeadStart(CRawNote* note, int head)
{
    return note->GetTime() + LoadI16(note->GetHead(head) + HeadRecord::kStartOffset);
}

// The first live note, raw note or rest of a voice in a track measure starting after a time.
CBarItem* FirstAfter(CTrkBar* trkBar, BYTE voice, int32_t time, const CBarItem* skip)
{
    // The time must be strictly later, so items at the same time are passed over, and a time of -1
    // lets in an item at 0. The first match is the nearest only while the items run in time order.
    for (CBarItem* item : trkBar->LiveItems()) {
        if (item != skip && item->IsNoteRestOrRaw() && item->GetVoice() == voice && item->GetTime() > time) {
            return item;
        }
    }
    return nullptr;
}

} // namespace

BOOL CModifyTask::DoDialog()
{
    SetDeselectItems(false);
    if (!RegisterNoteDialogs()) {
        return FALSE;
    }
    CModifyDlg dialog(this);
    return dialog.DoModal() == IDOK ? TRUE : FALSE;
}

void CModifyTask::SetChoice(int16_t operation, int16_t property, int32_t amount)
{
    m_operation = std::clamp<int16_t>(operation, kSet, kLegato);
    m_property = std::clamp<int16_t>(property, kDuration, kReleaseVelocity);
    m_amount = amount;
}

int64_t CModifyTask::Apply(int16_t operation, int32_t amount, int64_t value)
{
    switch (operation) {
    case kSet:
        return amount;
    case kScale:
    case kLegato:
        // Integer division drops the fraction: 50 percent of 75 gives 3750 / 100 = 37.
        return value * amount / 100;
    case kAdd:
        return value + amount;
    case kMaxLimit:
        return std::min<int64_t>(value, amount);
    case kMinLimit:
        return std::max<int64_t>(value, amount);
    default:
        return value;
    }
}

int32_t CModifyTask::NextNoteDistance(CTrkBar* trkBar, CRawNote* note, int head)
{
    if (trkBar == nullptr || note == nullptr) {
        return -1;
    }
    // The search starts from the note's time, but the distance runs from the head's own start,
    // which its offset can shift. The result can thus be negative, and ProcessItem treats that
    // like -1.
    const int32_t start = HeadStart(note, head);
    const BYTE voice = note->GetVoice();
    if (CBarItem* next = FirstAfter(trkBar, voice, note->GetTime(), note)) {
        return next->GetTime() - start;
    }
    // A next note past the barline lies a whole measure length further on; its real distance is what counts.
    CTrkBar* later = trkBar->GetLaterTrkBar(1);
    CBar* bar = trkBar->GetBar();
    if (later == nullptr || bar == nullptr) {
        return -1;
    }
    if (CBarItem* next = FirstAfter(later, voice, -1, nullptr)) {
        // With a bar length of 1920, a head at 1440 and a next note at 0, the distance is 480.
        return static_cast<int32_t>(bar->GetBarLength()) + next->GetTime() - start;
    }
    return -1;
}

void CModifyTask::ProcessItem()
{
    auto* item = static_cast<CBarItem*>(m_item);
    if (item == nullptr || !item->IsNoteOrRaw()) {
        return;
    }
    auto* note = static_cast<CRawNote*>(item);
    bool durationChanged = false;
    for (int i = 0; i < note->GetHeadCount(); ++i) {
        if (!note->IsHeadSelected(i)) {
            continue;
        }
        BYTE* head = note->GetHead(i);
        switch (m_property) {
        case kDuration: {
            const int32_t old = LoadI32(head + HeadRecord::kPlayLength);
            int64_t value = 0;
            if (m_operation == kLegato) {
                const int32_t g = NextNoteDistance(m_trkBarRec, note, i);
                if (g < 0) {
                    continue;
                }
                // One tick is taken off so that the head ends before the next note: a distance of
                // 480 at 100 percent gives 479.
                value = Apply(kLegato, m_amount, int64_t { g } - 1);
            } else {
                value = Apply(m_operation, m_amount, old);
            }
            // The floor is 1: adding -1080 to 480 gives -600, which is stored as 1.
            const int32_t limited = Clamp(value, 1, kMaxPlayLength);
            StoreI32(head + HeadRecord::kPlayLength, limited);
            durationChanged = durationChanged || limited != old;
            break;
        }
        case kKeyVelocity:
            StoreU8(
                head + HeadRecord::kVelocity,
                static_cast<BYTE>(Clamp(Apply(m_operation, m_amount, LoadU8(head + HeadRecord::kVelocity)), 1, 127)));
            break;
        // SetChoice limits the property, so only the release velocity gets here. The result is
        // limited before it is narrowed to a byte: 100 + 64 becomes 127.
        default:
            StoreU8(
                head + HeadRecord::kVelocity2,
                static_cast<BYTE>(Clamp(Apply(m_operation, m_amount, LoadU8(head + HeadRecord::kVelocity2)), 1, 127)));
            break;
        }
    }
    SetChanged(true);
    // Only a raw note shows its durations.
    if (durationChanged && note->IsRawNote()) {
        note->Invalidate();
    }
}
