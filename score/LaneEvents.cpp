/*
 * Reads, draws and erases the performance events of one measure by kind, hiding where each kind is
 * stored. Velocities sit in the heads of notes, tempo marks among the measure's own items, and
 * wheel, pressure and controller events among the track measure's data items. IsLaneEvent decides
 * what belongs to a kind; GetLaneValue builds on it, as does EraseRange for data items. New values
 * pass through ClampValue in the lane's scale, and the wheel alone is then shifted to a signed
 * stored form.
 */
#include "score/LaneEvents.h"

#include <algorithm>
#include <array>

#include "items/CData.h"
#include "items/CRawNote.h"
#include "items/CTempo.h"
#include "items/NoteRecord.h"
#include "items/TempoRecord.h"
#include "score/CBar.h"
#include "score/CBarItem.h"
#include "score/CItemArray.h"
#include "score/CTrkBar.h"
#include "score/ItemRecord.h"
#include "score/ItemTypes.h"

namespace LaneEvents {

namespace {

// Gives 0 for velocity and tempo, which are not data items; AddEvent takes that 0 as a refusal.
BYTE DataType(int kind)
{
    switch (kind) {
    case kWheel:
        return kPitchBendItem;
    case kChannelPressure:
        return kChannelPressureItem;
    case kControl:
        return kControllerItem;
    default:
        return 0;
    }
}

// The live tempo marks of a measure's own items.
template <typename Visit> void ForEachTempo(CBar* bar, Visit visit)
{
    // The count is read once up front, so a visitor may mark items removed but must not shrink the
    // array.
    CItemArray* items = bar != nullptr ? bar->GetItems() : nullptr;
    const int count = items != nullptr ? items->GetCount() : 0;
    for (int i = 0; i < count; ++i) {
        auto* item = static_cast<CBarItem*>(items->GetAt(i));
        if (item != nullptr && item->IsTempo() && !item->IsRemoved()) {
            visit(item);
        }
    }
}

} // namespace

int32_t ValueRange(int kind)
{
    return kind == kWheel ? 16383 : kind == kTempo ? TempoRecord::kMaxTempo : 127;
}

int32_t ClampValue(int kind, int32_t value)
{
    return std::clamp<int32_t>(value, kind == kTempo ? TempoRecord::kMinTempo : 0, ValueRange(kind));
}

bool IsLaneEvent(CBarItem* item, int kind, int controller)
{
    if (item == nullptr || item->IsEndRecord()) {
        return false;
    }
    switch (kind) {
    case kVelocity:
        return item->IsNoteOrRaw();
    case kTempo:
        return item->IsTempo();
    case kControl:
        return item->GetType() == kControllerItem && static_cast<CData*>(item)->GetData1() == controller;
    default:
        return item->GetType() == DataType(kind);
    }
}

bool GetLaneValue(CBarItem* item, int head, int kind, int controller, int32_t* value)
{
    *value = 0;
    if (!IsLaneEvent(item, kind, controller)) {
        return false;
    }
    if (kind == kVelocity) {
        auto* note = static_cast<CRawNote*>(item);
        // Velocity is kept per head, so the index is checked before the head's record is read.
        if (head < 0 || head >= note->GetHeadCount()) {
            return false;
        }
        *value = LoadU8(note->GetHead(head) + HeadRecord::kVelocity);
        return true;
    }
    *value = item->GetValue() + (kind == kWheel ? kWheelCentre : 0);
    return true;
}

void SetHeadVelocity(CBarItem* note, int head, int32_t velocity)
{
    auto* raw = static_cast<CRawNote*>(note);
    if (note != nullptr && note->IsNoteOrRaw() && head >= 0 && head < raw->GetHeadCount()) {
        // Clamping comes before the cast to a byte: -3 becomes 0, where the cast alone would give
        // 253.
        StoreU8(raw->GetHead(head) + HeadRecord::kVelocity, static_cast<BYTE>(ClampValue(kVelocity, velocity)));
    }
}

bool IsHeadSelected(CBarItem* note, int head)
{
    auto* raw = static_cast<CRawNote*>(note);
    return note != nullptr && note->IsNoteOrRaw() && head >= 0 && head < raw->GetHeadCount() &&
           (LoadU8(raw->GetHead(head) + HeadRecord::kShape) & HeadRecord::kSelected) != 0;
}

int EraseRange(CTrkBar* trkBar, CBar* bar, int kind, int controller, int32_t from, int32_t to)
{
    int erased = 0;
    const auto inRange = [&](CBarItem* item) {
        const int32_t time = item->GetSignedTime();
        // Both ends count, so equal bounds erase the events at exactly that tick.
        return time >= from && time <= to;
    };
    if (kind == kTempo) {
        ForEachTempo(bar, [&](CBarItem* item) {
            if (inRange(item)) {
                item->Delete();
                ++erased;
            }
        });
        return erased;
    }
    if (kind == kVelocity || trkBar == nullptr) {
        return 0;
    }
    for (CBarItem* item : trkBar->LiveItems()) {
        if (IsLaneEvent(item, kind, controller) && inRange(item)) {
            item->Delete();
            ++erased;
        }
    }
    return erased;
}

CBarItem* AddEvent(CTrkBar* trkBar, CBar* bar, int kind, int controller, int32_t time, int32_t value, bool hiddenTempo)
{
    // Held to what a signed 16-bit time can carry: 40000 becomes 32767 and -5 becomes 0.
    const auto at = static_cast<int16_t>(std::clamp<int32_t>(time, 0, 32767));
    value = ClampValue(kind, value);
    if (kind == kTempo) {
        if (bar == nullptr) {
            return nullptr;
        }
        alignas(8) std::array<BYTE, 256> buffer {};
        CTempo* mark = MakeTempoItem(buffer.data(), static_cast<int16_t>(value));
        mark->SetTime(static_cast<uint16_t>(at));
        // A negative position is raised to 0 first, since the unsigned cast would turn -1 into
        // 65535.
        mark->SetPos(static_cast<uint16_t>(std::max<int16_t>(bar->TimeToPos(at), 0)));
        if (hiddenTempo) {
            mark->SetFlags(mark->GetFlags() | BarItemRecord::kHidden);
        }
        // The caller gets the item InsertItem reports, never the buffer, which ends with this
        // call.
        return bar->InsertItem(buffer.data());
    }
    const BYTE type = DataType(kind);
    if (type == 0 || trkBar == nullptr) {
        return nullptr;
    }
    auto* item = static_cast<CData*>(trkBar->AddNewItem(type, at));
    if (item == nullptr) {
        return nullptr;
    }
    item->InitAt(0, static_cast<uint16_t>(at), 0);
    item->SetType(type);
    if (kind == kControl) {
        item->SetData(controller, value);
    } else if (kind == kWheel) {
        // The lane's 0..16383 becomes -8192..8191, which fits 16 bits; GetLaneValue adds the
        // centre back.
        item->SetValue(static_cast<int16_t>(value - kWheelCentre));
    } else {
        // Channel pressure has one data byte, so the second is 0.
        item->SetData(value, 0);
    }
    return item;
}

} // namespace LaneEvents
