// Edits of a measure as a whole: its beat chart rebuilt from the notes, and its repeat sign and endings.
#include <algorithm>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "items/CBeatChart.h"
#include "items/CJumper.h"
#include "items/CLyric.h"
#include "items/CLyricLine.h"
#include "items/CNote.h"
#include "items/CRawHead.h"
#include "items/CRawNote.h"
#include "items/CTie.h"
#include "items/JumperRecord.h"
#include "score/AllotTable.h"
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
constexpr int32_t kBarEditsSpace = 120;
// A note head's width, in 1/120 space: a head of a second set on the far side of its stem takes that much more.
constexpr int32_t kSideHeadWidth = 142;
// The least length of a tie's arc between close heads, in 1/120 space: shorter, it hides between the heads.
constexpr int32_t kTieRoom = 180;

// How far a chord's heads set beside the stem (the seconds) reach left and right of its column, in 1/120 space.
std::pair<int32_t, int32_t> SideHeadReach(const CRawNote& note)
{
    int left = 0;
    int right = 0;
    for (int h = 0; h < note.GetHeadCount(); ++h) {
        left = std::max(left, -note.GetHeadSide(h));
        right = std::max(right, note.GetHeadSide(h));
    }
    return { kSideHeadWidth * left, kSideHeadWidth * right };
}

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

// Words under the notes, in 1/120 staff space: syllables of one voice and verse stand at least a gap apart, a
// hyphen between two with a gap on either side. A syllable's half stands on each side of its note's centre, half a
// space right of the note's position.
constexpr int32_t kSyllableGap = 60;
constexpr int32_t kHeadCentre = 60;

struct Syllable {
    int slot { 0 };
    int32_t half { 0 };
    int32_t hyphen { 0 };      // the width of the hyphen that follows it, 0 for none
    bool hyphenAcross { false }; // that hyphen stands on the barline: the next syllable is in a later measure
};

// Points at 100 % to staff units: a point is 20 twips, and at full size a staff unit is a twip.
int32_t SyllableUnits(CScore& score, CLyric& lyric)
{
    CLyricLine* line = score.GetLyricLine(lyric.GetLineIndex());
    if (line == nullptr) {
        return 0;
    }
    const BYTE* entry = line->GetSyllable(lyric.GetSyllableIndex());
    if (entry == nullptr ||
        (LoadU8(entry + SyllableRecord::kKindRun) & SyllableRecord::kKindMask) == SyllableRecord::kExtenderToken) {
        return 0;
    }
    const BYTE percent = LoadU8(lyric.Rec() + ItemRecord::kScale);
    return line->SyllableWidth(lyric.GetSyllableIndex()) * 20 * (percent != 0 ? percent : 100) / 100;
}

// The syllables of each voice and verse of a track measure in time order, each on the slot of its note.
std::map<int, std::vector<Syllable>> SyllablesOf(CScore& score, CTrkBar* trkBar, const std::vector<int32_t>& slots,
                                                 int count, int32_t length)
{
    std::map<int, std::vector<Syllable>> rows;
    if (trkBar == nullptr) {
        return rows;
    }
    std::map<int, std::map<int32_t, Syllable>> byTime;
    for (CBarItem* item : trkBar->LiveItems()) {
        if (!item->IsLyric() || item->GetSignedTime() < 0 || item->GetSignedTime() >= length) {
            continue;
        }
        auto* lyric = static_cast<CLyric*>(item);
        const int key = item->GetVoice() * 8 + std::clamp<int>(lyric->GetVerse(), 0, 7);
        const auto after = std::upper_bound(slots.begin(), slots.begin() + count, item->GetSignedTime());
        const int slot = std::max<int>(static_cast<int>(after - slots.begin()) - 1, 0);
        Syllable& s = byTime[key][item->GetSignedTime()];
        s.slot = slot;
        const int32_t width = SyllableUnits(score, *lyric);
        // A hyphen item stands on the note of the syllable before it.
        if ((lyric->GetLyricFlags() & LyricRecord::kHyphen) != 0) {
            s.hyphen = std::max(s.hyphen, width);
            s.hyphenAcross = s.hyphenAcross || (lyric->GetLyricFlags() & LyricRecord::kNextLater) != 0;
        } else {
            s.half = std::max(s.half, width / 2);
        }
    }
    for (auto& [key, times] : byTime) {
        for (auto& [time, s] : times) {
            rows[key].push_back(s);
        }
    }
    return rows;
}

// Whether the measure before holds a hyphen of this voice and verse that stands on the barline.
bool HyphenComesIn(CScore& score, int track, int bar, int key)
{
    CTrkBar* before = bar > 0 ? score.GetTrackBar(track, bar - 1) : nullptr;
    if (before == nullptr) {
        return false;
    }
    for (CBarItem* item : before->LiveItems()) {
        if (item->IsLyric()) {
            auto* lyric = static_cast<CLyric*>(item);
            const BYTE across = LyricRecord::kHyphen | LyricRecord::kNextLater;
            if ((lyric->GetLyricFlags() & across) == across &&
                item->GetVoice() * 8 + std::clamp<int>(lyric->GetVerse(), 0, 7) == key) {
                return true;
            }
        }
    }
    return false;
}

// Widens the slots so that the measure's words do not touch: the distance between two syllables' notes holds both
// halves and the gap (and a hyphen with its gaps), and the first and last syllables keep their half and half a gap
// inside the measure (with half of a hyphen on the barline and its gap), so the next measure's words keep clear.
void AddSyllableRoom(CScore& score, int bar, int firstTrack, int lastTrack, const std::vector<int32_t>& slots,
                     int count, int32_t length, std::vector<int32_t>& allotments, std::vector<int32_t>& extras)
{
    for (int t = firstTrack; t <= lastTrack; ++t) {
        for (const auto& [key, row] : SyllablesOf(score, score.GetTrackBar(t, bar), slots, count, length)) {
            const Syllable& first = row.front();
            int32_t before = kHeadCentre;
            for (int k = 0; k <= first.slot; ++k) {
                before += extras[static_cast<size_t>(k)] + (k < first.slot ? allotments[static_cast<size_t>(k)] : 0);
            }
            const int32_t hyphenIn = HyphenComesIn(score, t, bar, key) ? kSyllableGap : 0;
            const int32_t needBefore = first.half + kSyllableGap / 2 + hyphenIn;
            if (before < needBefore) {
                extras[static_cast<size_t>(first.slot)] += needBefore - before;
            }
            for (size_t i = 1; i < row.size(); ++i) {
                const Syllable& a = row[i - 1];
                const Syllable& b = row[i];
                if (b.slot <= a.slot) {
                    continue;
                }
                int32_t distance = 0;
                for (int k = a.slot; k < b.slot; ++k) {
                    distance += allotments[static_cast<size_t>(k)] + extras[static_cast<size_t>(k + 1)];
                }
                const int32_t need =
                    a.half + b.half + kSyllableGap + (a.hyphen > 0 ? a.hyphen + kSyllableGap : 0);
                if (distance < need) {
                    allotments[static_cast<size_t>(b.slot - 1)] += need - distance;
                }
            }
            const Syllable& last = row.back();
            int32_t after = -kHeadCentre;
            for (int k = last.slot; k < count; ++k) {
                after += allotments[static_cast<size_t>(k)] + (k > last.slot ? extras[static_cast<size_t>(k)] : 0);
            }
            const int32_t needAfter =
                last.half + kSyllableGap / 2 + (last.hyphenAcross ? last.hyphen / 2 + kSyllableGap / 2 : 0);
            if (after < needAfter) {
                allotments[static_cast<size_t>(count - 1)] += needAfter - after;
            }
        }
    }
}

} // namespace

BOOL CBar::RebuildBeatChart(int firstTrack, int lastTrack)
{
    // A measure read without an item array (the record allows one) gets one for its chart.
    CScore* score = GetScore();
    CItemArray* items = score != nullptr ? GetOrMakeItems() : nullptr;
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
    // What notes draw right of their heads (dots, an up stem's flag) before the next column of their staff, their
    // own voice's or another's (a flag otherwise lies under the next note or rest of its voice): from the notes'
    // time, to that column's, how far.
    struct Trail {
        int32_t from;
        int32_t to;
        int32_t reach;
    };
    std::vector<Trail> trails;
    for (int t = firstTrack; t <= lastTrack; ++t) {
        std::map<int32_t, unsigned> voices; // the voices with an item at each time of the staff
        std::map<std::pair<int32_t, BYTE>, int32_t> trailing; // by time and voice, the widest reach
        std::map<std::pair<int32_t, BYTE>, bool> tied;         // by time and voice, a tie starts there
        for (CBarItem* rec : score->GetTrackBar(t, index)->LiveItems()) {
            if (rec->IsNoteRestOrRaw() && !static_cast<CRawHead*>(rec)->IsGrace() && rec->GetSignedTime() >= 0 &&
                rec->GetSignedTime() < length) {
                times.insert(rec->GetSignedTime());
                voices[rec->GetSignedTime()] |= 1u << (rec->GetVoice() & 31);
                if (rec->GetType() == kNoteItem || rec->GetType() == kRawNoteItem) {
                    // A head left of a down stem reaches out in front as an accidental does (the accidentals of
                    // such a chord stand beyond it already).
                    const auto* note = static_cast<CRawNote*>(rec);
                    const int32_t reach = std::max(note->GetAccidentalReach(), SideHeadReach(*note).first);
                    int32_t& widest = accidentals[rec->GetSignedTime()];
                    widest = std::max(widest, reach);
                }
                if (rec->GetType() == kNoteItem) {
                    // A head right of an up stem stands before the dots and the flag.
                    const int32_t reach = kBarEditsSpace * static_cast<CNote*>(rec)->GetTrailingSpaces() +
                                          SideHeadReach(*static_cast<CRawNote*>(rec)).second;
                    int32_t& widest = trailing[{ rec->GetSignedTime(), rec->GetVoice() }];
                    widest = std::max(widest, reach);
                    // A tie's arc needs its own length between where it starts (beside its head, past the dots
                    // of a dotted chord) and where it ends (before the next head, or before the next chord's heads
                    // set left of its stem, which that column's reach in front holds); on a one-line staff the tie
                    // stands half a space in from each end.
                    const auto* note = static_cast<CNote*>(rec);
                    for (int h = 0; h < note->GetHeadCount(); ++h) {
                        if ((note->GetHeadTies(h) & HeadRecord::kTieStarts) != 0) {
                            const auto [startX, endX] = TieOffsets(note, h);
                            const int32_t endInset = endX <= -kBarEditsSpace ? endX + kBarEditsSpace : endX;
                            const int32_t tieReach = kTieRoom + (note->IsFixedLine() ? kBarEditsSpace : 0) + startX +
                                                     kSideHeadWidth - endInset - kHeadRoom;
                            widest = std::max(widest, tieReach);
                            tied[{ rec->GetSignedTime(), rec->GetVoice() }] = true;
                        }
                    }
                }
            }
        }
        for (const auto& [key, reach] : trailing) {
            const auto next = voices.upper_bound(key.first);
            if (reach > 0 && next != voices.end() && next->second != 0) {
                trails.push_back({ key.first, next->first, reach });
            } else if (next == voices.end() && tied[key]) {
                // A tie over the barline runs to the end of the measure.
                trails.push_back({ key.first, length, reach });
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
    std::vector<int32_t> allotments(static_cast<size_t>(count), 0);
    std::vector<int32_t> extras(static_cast<size_t>(count), 0);
    std::vector<int32_t> starts(static_cast<size_t>(count), 0); // where each slot's share starts
    int previousAllotment = 0;
    for (int i = 0; i < count; ++i) {
        const int32_t time = slots[static_cast<size_t>(i)];
        const int32_t next = i + 1 < count ? slots[static_cast<size_t>(i + 1)] : length;
        const int allotment = SlotAllotment(table, std::max<int32_t>(next - time, 1));
        if (i > 0) {
            starts[static_cast<size_t>(i)] = starts[static_cast<size_t>(i - 1)] + previousAllotment +
                                             extras[static_cast<size_t>(i - 1)];
        }
        // Accidentals take room in front of their notes: at the measure's start all of their reach (else they
        // would run into the barline), later what the previous slot's share leaves beside its heads.
        const auto found = accidentals.find(time);
        const int32_t reach = found != accidentals.end() ? found->second : 0;
        int32_t extra = reach == 0 ? 0
                        : i == 0   ? reach
                                   : std::max<int32_t>(0, reach + kHeadRoom - previousAllotment);
        // The dots and flags of earlier notes take room before the next items: the gap between the columns holds
        // them besides a head, its gap and the accidentals here.
        for (const Trail& trail : trails) {
            if (trail.to != time) {
                continue;
            }
            const auto from = static_cast<size_t>(std::lower_bound(slots.begin(), slots.end(), trail.from) -
                                                  slots.begin());
            const int32_t between = starts[static_cast<size_t>(i)] - starts[from] - extras[from];
            extra = std::max<int32_t>(extra, trail.reach + reach + kHeadRoom - between);
        }
        allotments[static_cast<size_t>(i)] = allotment;
        extras[static_cast<size_t>(i)] = extra;
        previousAllotment = allotment;
    }
    // A tie from the last notes over the barline has its length before the barline.
    for (const Trail& trail : trails) {
        if (trail.to != length || count == 0) {
            continue;
        }
        const auto from =
            static_cast<size_t>(std::lower_bound(slots.begin(), slots.begin() + count, trail.from) - slots.begin());
        const auto last = static_cast<size_t>(count - 1);
        if (from > last) {
            continue;
        }
        const int32_t toEnd = starts[last] + extras[last] + allotments[last] - starts[from] - extras[from];
        allotments[last] += std::max<int32_t>(0, trail.reach + kHeadRoom - toEnd);
    }
    if (count > 0) {
        AddSyllableRoom(*score, index, firstTrack, lastTrack, slots, count, length, allotments, extras);
    }
    std::vector<BYTE> sources(static_cast<size_t>(SlotSourceRecord::kSize * count), 0);
    int32_t units = 0;
    for (int i = 0; i < count; ++i) {
        BYTE* source = sources.data() + SlotSourceRecord::kSize * i;
        const auto allotment =
            static_cast<uint16_t>(std::clamp<int32_t>(allotments[static_cast<size_t>(i)], 0, 0xFFFF));
        const auto extra = static_cast<uint16_t>(std::clamp<int32_t>(extras[static_cast<size_t>(i)], 0, 0xFFFF));
        StoreU16(source + SlotSourceRecord::kIndex, static_cast<uint16_t>(i));
        StoreU16(source + SlotSourceRecord::kTime, static_cast<uint16_t>(slots[static_cast<size_t>(i)]));
        StoreU16(source + SlotSourceRecord::kAllotment, allotment);
        StoreU16(source + SlotSourceRecord::kExtra, extra);
        units += allotment + extra;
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
        // The kind picks the class, as when the record is read: a repeat made as a text jump would give its file a
        // font the repeat read back does not have.
        StoreU8(StoredPart(record) + BarItemRecord::kSubtype, kJumperRepeat);
        auto* jumper = static_cast<CJumper*>(CreateItem(kJumperItem, record));
        jumper->SetDefaults(kJumperRepeat);
        if (InsertItem(jumper) == nullptr) {
            return FALSE;
        }
    }
    SetBarlines(GetBarlines() & 0x0F, kRepeatEnd);
    return TRUE;
}
