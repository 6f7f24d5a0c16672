/*
 * Keeps a measure as a byte record whose items live in a separate array, found through an id
 * stored in the record. The ending, beat chart and bar number are cached as positions in that
 * array, so code that inserts, replaces or reads items finishes with RelinkItems. Meter, key
 * width, barlines and flags feed CalcMargins, which stores the scaled areas that the position
 * methods read afterwards. The score and the system are also reached through stored numbers and
 * can come back null, for which the methods have fallbacks.
 */
#include "score/CBar.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "draw/CurrentContext.h"
#include "foundation/CRollback.h"
#include "foundation/ChunkIo.h"
#include "foundation/ErrorCode.h"
#include "items/CBeatChart.h"
#include "items/CRawHead.h"
#include "items/CTempo.h"
#include "platform/core/MulDiv.h"
#include "platform/file/CFile.h"
#include "score/AllotTable.h"
#include "score/CEngraverSettings.h"
#include "score/CItemArray.h"
#include "score/CLine.h"
#include "score/CMeter.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ItemEditing.h"
#include "score/ItemFactory.h"
#include "score/ItemTypes.h"
#include "score/ObjectIds.h"

namespace {

const DWORD kItemChunkTag = MakeTag("BDAT");

// Stands in for the system's space when the measure has no system or the system's space is not
// positive.
constexpr int kDefaultSizeValue = 6;

void DeleteItems(uint32_t id)
{
    CItemArray* items = CObjectIds<CItemArray>::Get(id);
    // The id goes before the object, so that a lookup cannot return an array that is already
    // deleted.
    CObjectIds<CItemArray>::Remove(id);
    delete items;
}

// A new item array with an id; 0 when memory runs out.
uint32_t NewItems(CItemArray** array)
{
    auto items = std::unique_ptr<CItemArray>(new (std::nothrow) CItemArray);
    if (!items) {
        return 0;
    }
    // The unique_ptr owns the array until it has an id; when no id is given the array is freed on
    // return and the caller's pointer stays as it was.
    const uint32_t id = CObjectIds<CItemArray>::Add(items.get());
    if (id != 0) {
        *array = items.release();
    }
    return id;
}

// The allotment class of a beat: 1 whole note, 2 half, 3 quarter ... 7 sixty-fourth (a dotted beat takes the class
// of its undotted value).
int BeatClass(int beatTicks)
{
    int ticks = 1920;
    int cls = 1;
    // A quarter, 480, passes 1920 and 960 and stops at class 3. The cap at 8 ends the loop for
    // very short beats.
    while (ticks > beatTicks && cls < 8) {
        ticks /= 2;
        ++cls;
    }
    return ticks < beatTicks && cls > 1 ? cls - 1 : cls;
}

constexpr int kStartStyleNarrow = 1;
constexpr int kStartStyleMedium = 7;
constexpr int kStartStyleWide = 2;
constexpr int kEndStyleFinal = 4;
constexpr int kEndStyleRepeat = 3;

} // namespace

CBar::CBar()
{
    SetType(kBarItemType);
    // The size counts the object word that the record carries in memory; Write puts the smaller
    // stored size in the file.
    SetSize(static_cast<int16_t>(BarRecord::kMemorySize));
}

BOOL CBar::Init()
{
    // The items word must be 0 or the id of an array this measure owns, because that array is
    // deleted here before a new one takes its place.
    FreeItems(true);
    CItemArray* items = nullptr;
    StoreU32(Rec() + BarRecord::kItems, NewItems(&items));
    BYTE* meter = Meter();
    std::memset(meter, 0, MeterRecord::kSize);
    StoreU8(meter + MeterRecord::kNumerator, 4);
    StoreU8(meter + MeterRecord::kDenominator, 4);
    StoreU16(meter + MeterRecord::kUnitTicks, 480);
    StoreU16(meter + MeterRecord::kBarLength, 1920);
    StoreU16(meter + MeterRecord::kBarLength2, 1920);
    StoreU16(meter + MeterRecord::kBeatLength, 480);
    StoreU8(meter + MeterRecord::kDisplayWidth, 3);
    StoreU8(meter + MeterRecord::kBeats, 4);
    StoreU8(meter + MeterRecord::kFlags1, 0x01);
    BYTE flags2 = LoadU8(meter + MeterRecord::kFlags2);
    flags2 = static_cast<int16_t>(GetLink()) <= 0 ? (flags2 | 0x01) : (flags2 & ~0x01);
    StoreU8(meter + MeterRecord::kFlags2, flags2 & ~0x20);
    StoreU8(meter + MeterRecord::kGroups, 4);
    StoreU8(meter + MeterRecord::kSixteenthGroup, 4);
    SetTempo(96);
    SetPlayedLength(1920);
    StoreU16(Rec() + BarRecord::kReserved1, 2880);
    StoreU16(Rec() + BarRecord::kReserved2, 2880);
    StoreU32(Rec() + BarRecord::kEndingRef, 0);
    StoreU32(Rec() + BarRecord::kChartRef, 0);
    StoreU32(Rec() + BarRecord::kBarNumberRef, 0);
    StoreU8(Rec() + BarRecord::kChartStaff, 0);
    // Must follow the storing of the array id and the beat length: the chart is built from the
    // beat length and inserted in the array. Without an array no chart is made.
    MakeBeatChart(GetBeatsPerBar());
    StoreI16(Rec() + BarRecord::kBarNumberSource, -1);
    StoreI16(Rec() + BarRecord::kSecondLink, -1);
    StoreU8(Rec() + BarRecord::kBarlines, 0);
    return TRUE;
}

// Changes the meter record alone. The played length and the beat chart keep their old values until
// they are set by their own calls.
void CBar::SetMeter(BYTE numerator, BYTE denominator)
{
    BYTE* meter = Meter();
    // A zero in either part leaves the old meter standing and keeps the division below from
    // dividing by zero.
    if (numerator == 0 || denominator == 0) {
        return;
    }
    // A whole note is 1920 ticks, so 6/8 gives a unit of 240, a bar of 1440 and six beats of 240
    // each.
    const int unit = 1920 / denominator;
    StoreU8(meter + MeterRecord::kNumerator, numerator);
    StoreU8(meter + MeterRecord::kDenominator, denominator);
    StoreU16(meter + MeterRecord::kUnitTicks, static_cast<uint16_t>(unit));
    StoreU16(meter + MeterRecord::kBarLength, static_cast<uint16_t>(unit * numerator));
    StoreU16(meter + MeterRecord::kBarLength2, static_cast<uint16_t>(unit * numerator));
    StoreU16(meter + MeterRecord::kBeatLength, static_cast<uint16_t>(unit));
    StoreU8(meter + MeterRecord::kBeats, numerator);
    // Beams follow the new meter's own groups, not the ones of the meter it replaces.
    BYTE groups[CMeter::kGroupCount];
    CMeter::DefaultGroups(numerator, denominator, groups);
    for (int i = 0; i < CMeter::kGroupCount; ++i) {
        StoreU8(meter + MeterRecord::kGroups + i, groups[i]);
    }
    StoreU8(meter + MeterRecord::kSixteenthGroup, groups[0]);
}

int16_t CBar::GetMeterWidth() const
{
    // The stored byte counts half spaces, since 120 unscaled units make one space: the initial 3
    // gives 180, a space and a half.
    return static_cast<int16_t>(LoadU8(Meter() + MeterRecord::kDisplayWidth) * 60);
}

bool CBar::ShowsMeter() const
{
    // The link is the measure's index, read as signed. Index 0 shows its meter even without the
    // flag.
    return static_cast<int16_t>(GetLink()) <= 0 || (GetFlagsB() & BarRecord::kShowMeter) != 0;
}

uint16_t CBar::GetPlayLength() const
{
    // The stored played length counts only in a measure flagged as partial; otherwise it is
    // ignored, even right after CalcActualLength has changed it.
    return (GetFlagsB() & BarRecord::kPartial) ? GetPlayedLength() : GetBarLength();
}

uint16_t CBar::GetPickupGap() const
{
    // A partial measure of 480 in a bar of 1920 leaves a gap of 1440. The comparison keeps the
    // unsigned difference from wrapping when the played length exceeds the bar.
    if ((GetFlagsB() & BarRecord::kPartial) && GetPlayedLength() < GetBarLength()) {
        return static_cast<uint16_t>(GetBarLength() - GetPlayedLength());
    }
    return 0;
}

// Measures from the earliest start to the latest end of the notes and rests on all tracks, and
// stores the result as the played length. Notes filling 960 to 1920 give 960. Times are signed, so
// a note starting at -120 and another ending at 1920 give 2040.
uint16_t CBar::CalcActualLength()
{
    const int32_t barLength = GetBarLength();
    int32_t earliest = barLength;
    int32_t latest = 0;
    CScore* score = GetScore();
    const int index = static_cast<int16_t>(GetLink());
    for (int t = 0; score != nullptr && t < score->GetTrackCount() && index < score->GetBarCount(); ++t) {
        CTrkBar* trkBar = score->GetTrackBar(t, index);
        for (CBarItem* rec : trkBar->LiveItems()) {
            if (!rec->IsNoteOrRest()) {
                continue;
            }
            auto* item = static_cast<CRawHead*>(rec);
            const int32_t time = item->GetSignedTime();
            earliest = std::min(earliest, time);
            latest = std::max(latest, time + static_cast<int32_t>(item->GetDuration()));
        }
    }
    // latest stays 0 when no note or rest was found, and the measure then counts as a full bar.
    const int32_t played = latest == 0 ? barLength : latest - earliest;
    SetPlayedLength(static_cast<uint16_t>(played));
    return GetPlayedLength();
}

CItemArray* CBar::GetItems() const
{
    return CObjectIds<CItemArray>::Get(LoadU32(Rec() + BarRecord::kItems));
}

CItemArray* CBar::GetOrMakeItems()
{
    if (CItemArray* items = GetItems()) {
        return items;
    }
    CItemArray* items = nullptr;
    const uint32_t id = NewItems(&items);
    if (id == 0) {
        return nullptr;
    }
    StoreU32(Rec() + BarRecord::kItems, id);
    // The new array is empty, so this just clears references left from an earlier one.
    RelinkItems();
    return items;
}

CBarItem* CBar::GetFirstItem() const
{
    CItemArray* items = GetItems();
    // Removal marks are not tested here: element 0 is answered even when it is marked as removed.
    return items != nullptr && items->GetCount() > 0 ? static_cast<CBarItem*>(items->GetAt(0)) : nullptr;
}

CBarItem* CBar::CachedItem(int field) const
{
    // References are one-based so that 0 can mean none: 3 stands for element 2. One beyond the
    // count gives null, and the typed getters check the item's kind as well, so a stale reference
    // does not pass for another kind of item.
    const uint32_t ref = LoadU32(Rec() + field);
    CItemArray* items = GetItems();
    if (ref == 0 || items == nullptr || ref > static_cast<uint32_t>(items->GetCount())) {
        return nullptr;
    }
    return static_cast<CBarItem*>(items->GetAt(static_cast<int>(ref - 1)));
}

std::unique_ptr<CMouseTask> CBar::NewDragTask(int16_t part)
{
    switch (part) {
    case 0:
    case 2:
    case 3:
        return MakeDragTask(DragTaskKind::kItem);
    case 1:
        return MakeDragTask(DragTaskKind::kBeatChart);
    // Parts outside 0 to 3 have no drag task.
    default:
        return nullptr;
    }
}

CBarItem* CBar::GetEnding() const
{
    CBarItem* item = CachedItem(BarRecord::kEndingRef);
    return item != nullptr && item->IsEnding() ? item : nullptr;
}

CBeatChart* CBar::GetBeatChart() const
{
    CBarItem* item = CachedItem(BarRecord::kChartRef);
    return item != nullptr && item->IsBeatChart() ? static_cast<CBeatChart*>(item) : nullptr;
}

// The measure's own number wins. Without one, the source index names the measure whose number is
// used instead, unless the caller asks for the own one only.
CBarItem* CBar::GetBarNumber(bool ownOnly)
{
    CBarItem* item = CachedItem(BarRecord::kBarNumberRef);
    CBarItem* own = item != nullptr && item->IsBarNumber() ? item : nullptr;
    const int16_t source = GetBarNumberSource();
    if (own != nullptr || ownOnly || source < 0) {
        return own;
    }
    CScore* score = GetScore();
    if (score == nullptr || source >= score->GetBarCount()) {
        DebugTrace("Beyond Score");
        // The source is reset here, so the next call returns at the test above without looking for
        // the score.
        StoreI16(Rec() + BarRecord::kBarNumberSource, -1);
        return nullptr;
    }
    // Asking with ownOnly set limits the search to one step, so two measures naming each other
    // cannot recurse without end. A measure naming itself has already been found to have no
    // number.
    return source == static_cast<int16_t>(GetLink()) ? nullptr : score->GetBar(source)->GetBarNumber(true);
}

CBarItem* CBar::InsertItem(const void* record)
{
    CItemArray* items = GetItems();
    if (items == nullptr || record == nullptr) {
        return nullptr;
    }
    const int16_t time = static_cast<const CBarItem*>(record)->GetSignedTime();
    int index = 0;
    const int count = items->GetCount();
    // Stops at the first live item with a later time, so items at equal times keep their order of
    // insertion. With times 0, 480, 480 and 960, a new item at 480 goes to index 3. Removed items
    // are passed over, whatever their time.
    while (index < count) {
        const auto* item = static_cast<const CBarItem*>(items->GetAt(index));
        if (!item->IsRemoved() && item->GetSignedTime() > time) {
            break;
        }
        ++index;
    }
    if (items->InsertCopyAt(index, record) == nullptr) {
        return nullptr;
    }
    // The insertion shifts the items behind it, which makes the cached positions stale.
    RelinkItems();
    return static_cast<CBarItem*>(items->GetAt(index));
}

// Clears the words without deleting the array. The caller must hold the id or know that another
// record owns the array, or it leaks.
void CBar::ForgetItems()
{
    for (int field : { BarRecord::kItems, BarRecord::kEndingRef, BarRecord::kChartRef, BarRecord::kBarNumberRef }) {
        StoreU32(Rec() + field, 0);
    }
}

void CBar::FreeItems(bool deleteArray)
{
    // Read first, because ForgetItems clears the word that holds the id.
    const uint32_t id = LoadU32(Rec() + BarRecord::kItems);
    ForgetItems();
    if (deleteArray && id != 0) {
        DeleteItems(id);
    }
}

// Rebuilds the cached positions from scratch in one pass over the live items. When there are
// several of a kind, the last one is kept. Call it after any change to the array's order or
// content.
void CBar::RelinkItems()
{
    StoreU32(Rec() + BarRecord::kEndingRef, 0);
    StoreU32(Rec() + BarRecord::kChartRef, 0);
    StoreU32(Rec() + BarRecord::kBarNumberRef, 0);
    CItemArray* items = GetItems();
    if (items == nullptr) {
        return;
    }
    // The records lie in one block, so its byte size gives the address where the walk has to stop.
    BYTE* end = items->GetCount() > 0 ? static_cast<BYTE*>(items->GetAt(0)) + items->GetByteSize() : nullptr;
    for (int i = 0; i < items->GetCount(); ++i) {
        auto* item = static_cast<CBarItem*>(items->GetAt(i));
        if (reinterpret_cast<BYTE*>(item) >= end) {
            break;
        }
        if (item->IsRemoved()) {
            continue;
        }
        const uint32_t ref = static_cast<uint32_t>(i + 1);
        if (item->IsBeatChart()) {
            StoreU32(Rec() + BarRecord::kChartRef, ref);
        } else if (item->IsEnding()) {
            StoreU32(Rec() + BarRecord::kEndingRef, ref);
        } else if (item->IsBarNumber()) {
            StoreU32(Rec() + BarRecord::kBarNumberRef, ref);
        } else if (item->IsTempo() && item->GetTime() == 0) {
            // A tempo item at the very start of the measure overrides the stored tempo; without
            // one the stored value stays.
            SetTempo(static_cast<uint16_t>(static_cast<CTempo*>(item)->GetValue()));
        }
    }
}

BOOL CBar::MakeBeatChart(int beats)
{
    CItemArray* items = GetItems();
    if (items == nullptr) {
        return FALSE;
    }
    // A meter without beats still gets a chart of one slot.
    beats = std::clamp(beats, 1, 255);
    // Owns the bytes of the chart under construction. The chart pointer is good only while this
    // vector lives, and the array receives a copy.
    std::vector<uint64_t> storage;
    CBeatChart* chart = NewChartRecord(storage, beats);
    const int beatTicks = GetBeatLength() > 0 ? GetBeatLength() : 480;
    CVesDoc* doc = GetScore() ? GetScore()->GetDocument() : nullptr;
    chart->FillUniform(static_cast<int16_t>(BeatClass(beatTicks)), static_cast<int16_t>(beatTicks),
                       doc ? doc->GetAllotTable() : nullptr);
    return InstallBeatChart(*items, chart);
}

CBeatChart* CBar::NewChartRecord(std::vector<uint64_t>& storage, int slots)
{
    // The size is stored in 16 bits, so the slots together must fit in that range. The buffer is
    // made of 8-byte elements to align the object and is rounded up: 50 bytes would take 7
    // elements.
    const int memorySize = ItemRecord::kObjectWord + BeatChartRecord::kSlots + BeatChartRecord::kSlotSize * slots;
    storage.assign(static_cast<size_t>(memorySize + 7) / 8, 0);
    auto* record = reinterpret_cast<BYTE*>(storage.data());
    StoreI16(StoredPart(record) + ItemRecord::kSize, static_cast<int16_t>(memorySize));
    auto* chart = static_cast<CBeatChart*>(CreateItem(kBeatChartItem, record));
    chart->SetCount(static_cast<int16_t>(slots));
    return chart;
}

BOOL CBar::InstallBeatChart(CItemArray& items, CBeatChart* chart)
{
    // The new chart goes in first, so a failure keeps the old one.
    if (items.InsertCopyAt(0, chart) == nullptr) {
        return FALSE;
    }
    // Runs from the back so that a removal cannot shift elements still to be visited, and stops at
    // 1 to spare the new chart at 0.
    for (int i = items.GetCount() - 1; i >= 1; --i) {
        auto* item = static_cast<CBarItem*>(items.GetAt(i));
        if (item->IsBeatChart()) {
            items.Remove(item);
        }
    }
    RelinkItems();
    return TRUE;
}

int16_t CBar::CalcMargins()
{
    return CalcMargins(StartsSystem());
}

bool CBar::StartsSystem() const
{
    const CLine* line = GetLine();
    // A measure that is on no system counts as not starting one, so its meter keeps its room in
    // the margins.
    return line != nullptr && static_cast<int16_t>(GetLink()) == line->GetFirstBar();
}

int16_t CBar::CalcMargins(bool startsSystem)
{
    CLine* line = GetLine();
    const int16_t size = line != nullptr && line->GetSpace() > 0 ? line->GetSpace() : kDefaultSizeValue;
    CScore* score = GetScore();
    CVesDoc* doc = score ? score->GetDocument() : nullptr;
    if (doc != nullptr) {
        return CalcMargins(size, doc->GetEngraving(), startsSystem);
    }
    // A measure without a document still gets margins, worked out from default settings.
    const CEngraverSettings defaults;
    return CalcMargins(size, defaults, startsSystem);
}

int16_t CBar::CalcMargins(int16_t sizeValue, const CEngraverSettings& settings)
{
    return CalcMargins(sizeValue, settings, StartsSystem());
}

int16_t CBar::CalcMargins(int16_t sizeValue, const CEngraverSettings& settings, bool startsSystem)
{
    // The first measure of a system leaves its meter to the system's start, which keeps room for it.
    const bool showMeter = (GetFlagsB() & BarRecord::kShowMeter) != 0 && !startsSystem;
    // A key width of 0 means no key, and then the gap is left out too. The gap depends on whether
    // a meter is shown in this measure.
    const int32_t key = GetKeyWidth() == 0 ? 0 : GetKeyWidth() + settings.GetKeyGap(showMeter);
    int32_t meter = 0;
    int32_t startGap = settings.GetStartGap();
    if (showMeter) {
        meter = GetMeterWidth() + settings.GetMeterGap();
        // With a meter shown, a fixed gap of one space replaces the start gap from the settings.
        startGap = 120;
    }
    int32_t barline = 20;
    // The low nibble is the start style. Styles not listed here keep the 20 units of a plain
    // barline.
    switch (GetBarlines() & 0x0F) {
    case kStartStyleNarrow:
        barline = 60;
        break;
    case kStartStyleMedium:
        barline = 120;
        break;
    case kStartStyleWide:
        barline = 240;
        break;
    default:
        break;
    }
    const int32_t lead = key + meter + startGap + barline;
    const int endStyle = GetBarlines() >> 4;
    // At a size of 6, a plain end takes 120 units or 6, a final one 240 or 12, and a repeat 360 or
    // 18, before any extra room is added.
    int32_t tail = endStyle == kEndStyleFinal ? 240 : endStyle == kEndStyleRepeat ? 360 : 120;
    if (GetFlagsB() & BarRecord::kExtraEnd) {
        tail += GetExtraEndSpace();
    }
    // Courtesy key changes for the next measure stand in the tail.
    tail += GetCourtesyKeyWidth();
    // Everything up to here is in 1/120 of a space and is scaled by the size as it is stored. The
    // lead-in already contains the key and meter areas. These stores must come before the note
    // area, which reads the lead-in and tail back.
    BYTE* r = Rec();
    StoreI16(r + BarRecord::kKeyArea, static_cast<int16_t>(MulDiv(key, sizeValue, 120)));
    StoreI16(r + BarRecord::kMeterArea, static_cast<int16_t>(MulDiv(meter, sizeValue, 120)));
    StoreI16(r + BarRecord::kLeadIn, static_cast<int16_t>(MulDiv(lead, sizeValue, 120)));
    StoreI16(r + BarRecord::kTail, static_cast<int16_t>(MulDiv(tail, sizeValue, 120)));
    // A laid-out measure narrower than its margins (one under a multi-measure rest takes a pixel) keeps a note area
    // of a pixel: the position scale needs something to map onto, and every path that works the margins out again
    // must store what the system's layout stores.
    int32_t noteArea = GetWidth() - GetLeadIn() - GetTail();
    // With a width of 1, a lead-in of 8 and a tail of 6, the difference of -13 becomes 1. A width
    // of 0 keeps the plain difference, which can be negative.
    if (GetWidth() > 0) {
        noteArea = std::max<int32_t>(noteArea, 1);
    }
    SetNoteAreaWidth(static_cast<int16_t>(noteArea));
    return GetNoteAreaWidth();
}

void CBar::GetBarRect(RECT& rect) const
{
    CLine* line = GetLine();
    if (line != nullptr) {
        line->GetLineRect(rect);
    } else {
        rect = RECT {};
    }
    // Left and right are the measure's own, so they are set even when there is no system to give
    // the top and bottom, which are then 0.
    rect.left = GetLeft();
    rect.right = GetRight();
}

void CBar::GetRect(CRect* rect)
{
    GetBarRect(*rect);
}

int32_t CBar::GetCenterX() const
{
    CLine* line = GetLine();
    const int16_t size = line != nullptr && line->GetSpace() > 0 ? line->GetSpace() : kDefaultSizeValue;
    // The middle of the note area, moved one space left when a key or meter stands before it. Left
    // 100, lead-in 20, note area 80 and a key area at size 6 give 160 - 6 = 154.
    int32_t x = GetLeft() + GetLeadIn() + GetNoteAreaWidth() / 2;
    if (GetKeyArea() != 0 || GetMeterArea() != 0) {
        x -= size;
    }
    return x;
}

int32_t CBar::GetNotesStartX() const
{
    CLine* line = GetLine();
    const int16_t size = line != nullptr && line->GetSpace() > 0 ? line->GetSpace() : kDefaultSizeValue;
    // Starts from the key area, not from the stored lead-in, and adds room by start style. Left
    // 100, key area 10 and the wide style at size 6 give 100 + 10 + 6 + 9 = 125.
    int32_t x = GetLeft() + GetKeyArea() + size;
    switch (GetBarlines() & 0x0F) {
    case kStartStyleMedium:
        x += size;
        break;
    case kStartStyleWide:
        x += size * 3 / 2;
        break;
    default:
        break;
    }
    return x;
}

// Answers the end of the voice's last note or rest that starts before the given time, or 0 when
// there is none or the track or measure does not exist. It relies on the items being in time
// order, since the first one at or after that time ends the walk.
int32_t CBar::GetVoiceEndBefore(int track, int voice, int32_t time) const
{
    CScore* score = GetScore();
    const int index = static_cast<int16_t>(GetLink());
    if (score == nullptr || track < 0 || track >= score->GetTrackCount() || index < 0 ||
        index >= score->GetBarCount()) {
        return 0;
    }
    CTrkBar* trkBar = score->GetTrackBar(track, index);
    int32_t end = 0;
    for (CBarItem* rec : trkBar->LiveItems()) {
        if (!rec->IsNoteOrRest() || rec->GetVoice() != voice) {
            continue;
        }
        auto* item = static_cast<CRawHead*>(rec);
        // Tested before the time, so a grace note neither sets the end nor stops the walk.
        if (item->IsGrace()) {
            continue;
        }
        if (item->GetSignedTime() >= time) {
            break;
        }
        end = static_cast<int32_t>(item->GetEndTime());
    }
    return end;
}

CScore* CBar::GetScore() const
{
    return CObjectIds<CScore>::Get(LoadU32(Rec() + BarRecord::kScoreRef));
}

void CBar::SetScore(const CScore* score)
{
    // The 32-bit word holds the score's id, not a pointer, so GetScore looks it up on each call; 0
    // means no score.
    StoreU32(Rec() + BarRecord::kScoreRef, score ? score->GetId() : 0);
}

int16_t CBar::GetLineIndex() const
{
    // Stored one-based: 1 is system 0, and a stored 0 gives -1 for no system. SetLineIndex does
    // the reverse and stores 0 for a negative index.
    return static_cast<int16_t>(static_cast<int32_t>(LoadU32(Rec() + BarRecord::kLineRef)) - 1);
}

void CBar::SetLineIndex(int16_t line)
{
    StoreU32(Rec() + BarRecord::kLineRef, line >= 0 ? static_cast<uint32_t>(line + 1) : 0);
}

CLine* CBar::GetLine() const
{
    CScore* score = GetScore();
    const int index = GetLineIndex();
    // An index kept from a layout with more systems gives null instead of reaching past the last
    // one.
    return score != nullptr && index >= 0 && index < score->GetLineCount() ? score->GetLine(index) : nullptr;
}

void CBar::SetContext()
{
    // These fields are all overwritten, with null where this measure has no system or score, so
    // none keeps a value from the measure that was current before.
    CurrentContext& c = Current();
    c.bar = this;
    c.barLength = static_cast<int16_t>(GetBarLength());
    c.line = GetLine();
    c.page = c.line ? c.line->GetPage() : nullptr;
    c.score = GetScore();
    c.doc = c.score ? c.score->GetDocument() : nullptr;
}

BOOL CBar::CopyTo(void* dest)
{
    auto* target = static_cast<CBar*>(dest);
    // Stops a copy onto itself, which would copy the item array onto itself.
    if (target == this) {
        return TRUE;
    }
    // The target's own array is filled first, so a failure leaves the target as it was.
    CItemArray* source = GetItems();
    // Read now, because the base copy overwrites this word with the source's id.
    const uint32_t targetItems = LoadU32(target->Rec() + BarRecord::kItems);
    if (source == nullptr) {
        // Nothing to copy: the target ends without items, as this measure is.
        CArrayItem::CopyTo(dest);
        // After the base copy the target names this measure's words, so they are cleared before
        // its old array is deleted.
        target->ForgetItems();
        if (targetItems != 0) {
            DeleteItems(targetItems);
        }
        target->RelinkItems();
        return TRUE;
    }
    CItemArray* own = target->GetItems();
    uint32_t ownId = targetItems;
    if (own == nullptr) {
        ownId = NewItems(&own);
        if (ownId == 0) {
            return FALSE;
        }
    }
    if (!source->CopyTo(*own)) {
        // Only an array made in this call is discarded; one the target already had stays with it.
        if (ownId != targetItems) {
            DeleteItems(ownId);
        }
        return FALSE;
    }
    CArrayItem::CopyTo(dest);
    // The base copy left this measure's id in the target. Putting the target's own id back keeps
    // the two from sharing, and later deleting, one array.
    StoreU32(target->Rec() + BarRecord::kItems, ownId);
    target->RelinkItems();
    return TRUE;
}

int32_t CBar::GetTotalSize()
{
    CItemArray* items = GetItems();
    return GetSize() + (items ? items->GetByteSize() : 0);
}

void CBar::Read(CFile* file)
{
    Init();
    // Init supplies the default fields, but its array and chart are dropped again because the
    // items come from the file.
    FreeItems(true);
    CScoreItem::Read(file);
    // Tells whether an item chunk follows, so it is taken before ForgetItems clears the word.
    const uint32_t hadItems = LoadU32(Rec() + BarRecord::kItems);
    // The stored words mean nothing here: the array is made afresh and the links rebuilt.
    ForgetItems();
    StoreU32(Rec() + BarRecord::kScoreRef, 0);
    StoreU32(Rec() + BarRecord::kLineRef, 0);
    if (hadItems != 0) {
        CItemArray* items = nullptr;
        const uint32_t id = NewItems(&items);
        if (id == 0) {
            ThrowMemoryError();
        }
        // Deletes the new array if the tag or the items fail to read with an exception. The id
        // enters the record only after the commit, so the record cannot name an array deleted by
        // the rollback.
        CRollback discard([id] { DeleteItems(id); });
        ExpectTag(*file, kItemChunkTag);
        items->Read(*file);
        discard.Commit();
        StoreU32(Rec() + BarRecord::kItems, id);
    }
    // Also lets a tempo item at time 0 replace the tempo just read with the record.
    RelinkItems();
}

void CBar::Write(CFile* file)
{
    BYTE stored[BarRecord::kStoredSize];
    // The edits are made on a copy, so the measure in memory keeps its ids and references.
    std::memcpy(stored, Rec(), sizeof stored);
    StoreI16(stored + ItemRecord::kSize, BarRecord::kStoredSize);
    CItemArray* items = GetItems();
    StoreU32(stored + BarRecord::kItems, items ? 1 : 0);
    // Ids and cached positions have meaning only in the running program; they are written as 0,
    // and Read clears or rebuilds them.
    for (int field : { BarRecord::kScoreRef, BarRecord::kEndingRef, BarRecord::kChartRef, BarRecord::kBarNumberRef,
                       BarRecord::kLineRef }) {
        StoreU32(stored + field, 0);
    }
    file->Write(stored, sizeof stored);
    if (items != nullptr) {
        // The items must come directly after the record, where Read expects their tag.
        items->Write(*file, kItemChunkTag);
    }
}

void CBar::ResolveFonts(CFontArray* table)
{
    CItemArray* items = GetItems();
    if (items != nullptr) {
        items->ForEachResolveFonts(table);
    }
}

BOOL CBar::TakeOwnCopyOfItems(const CBar* source)
{
    // The words found here are taken to belong to another measure, as after a bytewise copy of the
    // record, so the array is dropped without being deleted. If the copy then fails, the measure
    // is left without items rather than sharing the source's.
    ForgetItems();
    CItemArray* from = source->GetItems();
    if (from == nullptr) {
        return TRUE;
    }
    CItemArray* own = nullptr;
    const uint32_t id = NewItems(&own);
    if (id == 0) {
        return FALSE;
    }
    if (!from->CopyTo(*own)) {
        DeleteItems(id);
        return FALSE;
    }
    StoreU32(Rec() + BarRecord::kItems, id);
    RelinkItems();
    return TRUE;
}
