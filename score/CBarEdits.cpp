// Edits of a measure as a whole: its beat chart rebuilt from the notes, and its repeat sign and endings.
#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "InstrMgr/AllotTable.h"
#include "items/CBeatChart.h"
#include "items/CJumper.h"
#include "items/CRawHead.h"
#include "items/CRawNote.h"
#include "items/JumperRecord.h"
#include "score/CBar.h"
#include "score/CItemArray.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ItemFactory.h"
#include "score/ItemTypes.h"

namespace {

constexpr int32_t kMinimumUnits = 1440;
constexpr int32_t kEmptyUnits = 2880;
// A note head and the least gap after it, in 1/120 staff space: what a slot's share holds besides the head.
constexpr int32_t kHeadRoom = 160;
constexpr BYTE kRepeatEnd = 3; // end barline style of a repeat
constexpr int kJumperRoom = ItemRecord::kObjectWord + TextJumperRecord::kStoredSize + EndingRecord::kStoredSize;

// Room of a slot lasting `ticks` from the allotment table: the class of its value, dotted or triplet when it is one.
int SlotAllotment(const BYTE* table, int32_t ticks)
{
    for (int cls = 1; cls <= 7; ++cls) {
        const int32_t base = 1920 >> (cls - 1);
        if (ticks == base) {
            return GetAllotSpacing(table, cls, false, false);
        }
        if (ticks == base + base / 2) {
            return GetAllotSpacing(table, cls, true, false);
        }
        if (ticks * 3 == base * 2) {
            return GetAllotSpacing(table, cls, false, true);
        }
    }
    // Any other length takes the class of the longest plain value it holds.
    int cls = 1;
    for (int32_t base = 1920; base > ticks && cls < 7; base /= 2) {
        ++cls;
    }
    return GetAllotSpacing(table, cls, false, false);
}

} // namespace

BOOL CBar::RebuildBeatChart(int firstTrack, int lastTrack)
{
    CItemArray* items = GetItems();
    CScore* score = GetScore();
    if (items == nullptr || score == nullptr) {
        return FALSE;
    }
    const int index = static_cast<int16_t>(GetLink());
    const int32_t length = std::max<int32_t>(GetBarLength(), GetPlayedLength());
    firstTrack = std::max(firstTrack, 0);
    lastTrack = std::min(lastTrack, score->GetTrackCount() - 1);
    std::set<int32_t> times;
    // The widest reach of the accidentals in front of the notes starting at a time.
    std::map<int32_t, int32_t> accidentals;
    for (int t = firstTrack; t <= lastTrack; ++t) {
        for (CBarItem* rec : score->GetTrackBar(t, index)->LiveItems()) {
            if (rec->IsNoteRestOrRaw() && !static_cast<CRawHead*>(rec)->IsGrace() && rec->GetSignedTime() >= 0 &&
                rec->GetSignedTime() < length) {
                times.insert(rec->GetSignedTime());
                if (rec->GetType() == kNoteItem || rec->GetType() == kRawNoteItem) {
                    const int32_t reach = static_cast<CRawNote*>(rec)->GetAccidentalReach();
                    int32_t& widest = accidentals[rec->GetSignedTime()];
                    widest = std::max(widest, reach);
                }
            }
        }
    }
    const bool empty = times.empty();
    // Empty beats get a slot of their own.
    const int32_t beat = GetBeatLength() > 0 ? GetBeatLength() : 480;
    for (int32_t t = 0; t < length; t += beat) {
        times.insert(t);
    }
    const std::vector<int32_t> slots(times.begin(), times.end());
    const int count = std::min<int>(static_cast<int>(slots.size()), 255);
    CVesDoc* doc = score->GetDocument();
    const BYTE* table =
        doc != nullptr && doc->GetAllotTable() != nullptr ? doc->GetAllotTable() : GetCurrentAllotTable();
    std::vector<BYTE> sources(static_cast<size_t>(SlotSourceRecord::kSize * count), 0);
    int32_t units = 0;
    int previousAllotment = 0;
    for (int i = 0; i < count; ++i) {
        const int32_t time = slots[static_cast<size_t>(i)];
        const int32_t next = i + 1 < count ? slots[static_cast<size_t>(i + 1)] : length;
        const int allotment = SlotAllotment(table, std::max<int32_t>(next - time, 1));
        // Accidentals take room in front of their notes: at the measure's start all of their reach (else they
        // would run into the barline), later what the previous slot's share leaves beside its heads.
        const auto found = accidentals.find(time);
        const int32_t reach = found != accidentals.end() ? found->second : 0;
        const int32_t extra = reach == 0 ? 0
                              : i == 0   ? reach
                                         : std::max<int32_t>(0, reach + kHeadRoom - previousAllotment);
        BYTE* source = sources.data() + SlotSourceRecord::kSize * i;
        StoreU16(source + SlotSourceRecord::kIndex, static_cast<uint16_t>(i));
        StoreU16(source + SlotSourceRecord::kTime, static_cast<uint16_t>(time));
        StoreU16(source + SlotSourceRecord::kAllotment, static_cast<uint16_t>(allotment));
        StoreU16(source + SlotSourceRecord::kExtra, static_cast<uint16_t>(extra));
        units += allotment + extra;
        previousAllotment = allotment;
    }
    if (!IsFixedWidth()) {
        units = std::max(units, empty ? kEmptyUnits : kMinimumUnits);
    }
    std::vector<uint64_t> storage;
    CBeatChart* chart = NewChartRecord(storage, count);
    if (!chart->FillFromSlots(sources.data(), units) || !InstallBeatChart(*items, chart)) {
        return FALSE;
    }
    for (int t = 0; t < score->GetTrackCount(); ++t) {
        score->GetTrackBar(t, index)->RespaceItems(-1);
    }
    return TRUE;
}

BOOL CBar::RemoveJumperOfKind(BYTE kind)
{
    CItemArray* items = GetItems();
    if (items == nullptr) {
        return FALSE;
    }
    BOOL removed = FALSE;
    for (int i = items->GetCount() - 1; i >= 0; --i) {
        auto* item = static_cast<CBarItem*>(items->GetAt(i));
        if (item != nullptr && item->IsJumper() && !item->IsRemoved() &&
            static_cast<CJumper*>(item)->GetKind() == kind) {
            items->RemoveAt(i);
            removed = TRUE;
        }
    }
    if (kind == kJumperRepeat && (GetBarlines() >> 4) == kRepeatEnd) {
        SetBarlines(GetBarlines() & 0x0F, 0);
        removed = TRUE;
    }
    RelinkItems();
    return removed;
}

BOOL CBar::AddRepeat()
{
    CItemArray* items = GetItems();
    if (items == nullptr) {
        return FALSE;
    }
    bool present = false;
    for (int i = 0; i < items->GetCount(); ++i) {
        auto* item = static_cast<CBarItem*>(items->GetAt(i));
        if (item != nullptr && item->IsJumper() && !item->IsRemoved() &&
            static_cast<CJumper*>(item)->GetKind() == kJumperRepeat) {
            present = true;
        }
    }
    if (!present) {
        const int memorySize = GetMemoryItemSize(kJumperItem, kJumperRepeat);
        // Room for the largest jumper record: the class builds its defaults before the size is set.
        std::vector<uint64_t> storage(static_cast<size_t>(kJumperRoom + 7) / 8, 0);
        auto* record = reinterpret_cast<BYTE*>(storage.data());
        StoreI16(StoredPart(record) + ItemRecord::kSize, static_cast<int16_t>(memorySize));
        auto* jumper = static_cast<CJumper*>(CreateItem(kJumperItem, record));
        jumper->SetDefaults(kJumperRepeat);
        if (InsertItem(jumper) == nullptr) {
            return FALSE;
        }
    }
    SetBarlines(GetBarlines() & 0x0F, kRepeatEnd);
    return TRUE;
}
