// Inserting and deleting whole tracks: the track records, their track-measure lists, their staff on every system,
// and what names tracks by number (the track measures, the staves' brackets and joined barlines, the lyric lines).

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "items/LyricLineRecord.h"
#include "items/LyricRecord.h"
#include "platform/core/LittleEndian.h"
#include "score/CBarItem.h"
#include "score/CLine.h"
#include "score/CLyricArray.h"
#include "score/CScore.h"
#include "score/CScoreArray.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/ItemTypes.h"
#include "score/ScoreHeader.h"
#include "score/StaffRecord.h"
#include "score/TrackRecord.h"

namespace {

// Clef codes a new track's staff takes.
constexpr BYTE kScoreTracksTrebleClef = 0;
constexpr BYTE kScoreTracksBassClef = 1;
constexpr BYTE kScoreTracksPercussionClef = 11;
constexpr BYTE kTablatureClef = 13;
// Bracket kinds: a brace, and the continuation mark a bracket leaves on the staves inside its group.
constexpr BYTE kScoreTracksBraceKind = 1;
constexpr BYTE kLastBracketKind = 4;
constexpr BYTE kContinuationKind = 7;
constexpr int kJoinedBarlines = 0x7F;
// A tablature staff is drawn larger than a five-line staff by this fraction.
constexpr int kTablatureSizeNum = 5;
constexpr int kTablatureSizeDen = 4;
constexpr int kTablatureSize = 125;
constexpr uint16_t kSixLines = 0x7E0;
constexpr uint16_t kFourLines = 0x3C0;

// One new track: the look of its record and staves.
struct NewTrack {
    BYTE kind { TrackRecord::kNormalStaff };
    BYTE clef { kScoreTracksTrebleClef };
    uint16_t lines { StaffRecord::kFiveLines };
    int size { 100 };
};

bool IsGroupBracket(BYTE kind)
{
    return kind >= kScoreTracksBraceKind && kind <= kLastBracketKind;
}

int FreeBracketSlot(const CStaff* staff)
{
    for (int slot = 0; slot < StaffRecord::kBracketCount; ++slot) {
        if (staff->GetBracketKind(slot) == 0) {
            return slot;
        }
    }
    return -1;
}

// Empties a bracket slot, the later slots moving up so that the free ones stay at the end.
void ClearBracketSlot(CStaff* staff, int slot)
{
    for (int k = slot; k < StaffRecord::kBracketCount - 1; ++k) {
        staff->SetBracket(k, staff->GetBracketKind(k + 1), staff->GetBracketSpan(k + 1),
                          staff->GetBracketWidth(k + 1), staff->GetBracketOffset(k + 1));
    }
    staff->SetBracket(StaffRecord::kBracketCount - 1, 0, 0, 0, 0);
}

// The tracks a staff-type code makes, with the staff above the insertion point (null at the top).
std::vector<NewTrack> PlanTracks(int type, const CTrack* above)
{
    switch (type) {
    case 0:
    case 1:
    case 2:
    case 3:
        return { NewTrack { TrackRecord::kNormalStaff, static_cast<BYTE>(type), StaffRecord::kFiveLines, 100 } };
    case 4:
        return { NewTrack { TrackRecord::kPercussionStaff, kScoreTracksPercussionClef, StaffRecord::kFiveLines, 100 } };
    case 5: {
        // Under a bass staff the instrument is a bass guitar: four strings.
        const bool underBass = above != nullptr && above->GetClef() == kScoreTracksBassClef;
        const int size = above != nullptr ? above->GetStaffSize() * kTablatureSizeNum / kTablatureSizeDen
                                          : kTablatureSize;
        return { NewTrack { TrackRecord::kTablatureStaff, kTablatureClef, underBass ? kFourLines : kSixLines,
                            std::clamp(size, TrackRecord::kMinStaffSize, TrackRecord::kMaxStaffSize) } };
    }
    case 6:
        return { NewTrack {},
                 NewTrack { TrackRecord::kNormalStaff, kScoreTracksBassClef, StaffRecord::kFiveLines, 100 } };
    case 7:
        return { NewTrack {}, NewTrack {},
                 NewTrack { TrackRecord::kNormalStaff, kScoreTracksBassClef, StaffRecord::kFiveLines, 100 } };
    default:
        return {};
    }
}

// The measure lists of `added` new tracks from `index` on, every track measure empty; none when memory runs out.
std::vector<std::unique_ptr<CTrkBarArray>> MakeTrackMeasureLists(int index, int added, int barCount)
{
    std::vector<std::unique_ptr<CTrkBarArray>> lists;
    auto dropLists = [&lists]() {
        for (auto& list : lists) {
            for (int b = 0; b < list->GetCount(); ++b) {
                list->GetTrkBar(b)->Destroy();
            }
        }
        lists.clear();
    };
    for (int i = 0; i < added; ++i) {
        auto list = std::unique_ptr<CTrkBarArray>(new (std::nothrow) CTrkBarArray);
        if (!list || !list->AppendElements(barCount)) {
            dropLists();
            return {};
        }
        for (int b = 0; b < list->GetCount(); ++b) {
            if (!list->GetTrkBar(b)->InitEmpty(static_cast<BYTE>(index + i), static_cast<uint16_t>(b))) {
                for (int c = 0; c < b; ++c) {
                    list->GetTrkBar(c)->Destroy();
                }
                dropLists();
                return {};
            }
        }
        lists.push_back(std::move(list));
    }
    return lists;
}

void InitNewTrack(CTrack* track, const NewTrack& look, bool shownTransposed)
{
    track->SetDefaults();
    track->SetStaffKind(look.kind);
    track->SetClef(look.clef);
    track->SetTransposedClef(look.clef);
    track->SetLineMask(look.lines);
    track->SetStaffSize(look.size);
    // The new staff reads as its neighbours do while the score shows transposed pitch; it transposes nothing.
    track->SetStaffFlag(TrackRecord::kShownTransposed, shownTransposed);
    if (track->IsTablature()) {
        // The tuning follows the number of strings, known only now the lines are set.
        track->SetDefaultTuning();
    }
}

// A group bracket over the insertion point now reaches over the new staves too, which carry its mark.
void ExtendGroupBrackets(CStaffArray* staves, int index, int added)
{
    for (int s = 0; s < index; ++s) {
        CStaff* owner = staves->GetStaff(s);
        for (int k = 0; k < StaffRecord::kBracketCount; ++k) {
            const BYTE kind = owner->GetBracketKind(k);
            const int span = owner->GetBracketSpan(k);
            if (!IsGroupBracket(kind) || s + span < index) {
                continue;
            }
            owner->SetBracket(k, kind, static_cast<BYTE>(span + added), owner->GetBracketWidth(k),
                              owner->GetBracketOffset(k));
            for (int i = 0; i < added; ++i) {
                CStaff* inner = staves->GetStaff(index + i);
                const int free = FreeBracketSlot(inner);
                if (free >= 0) {
                    inner->SetBracket(free, kContinuationKind, 0, owner->GetBracketWidth(k),
                                      owner->GetBracketOffset(k));
                }
            }
        }
    }
}

// The new staves of one system: each takes its track's look (and the key of the staff above), the first place
// keeps its gap, brackets and joined barlines over the insertion point take the new staves in, and a piano pair
// gets its brace.
void SetUpNewStaves(CScore& score, CLine* line, int index, int added)
{
    CStaffArray* staves = line->GetStaffArray();
    staves->Renumber();
    line->SyncStaffCount();
    const CStaff* neighbour = staves->GetCount() > added ? staves->GetStaff(index > 0 ? index - 1 : added) : nullptr;
    for (int i = 0; i < added; ++i) {
        CStaff* staff = staves->GetStaff(index + i);
        const CTrack* track = score.GetTrack(index + i);
        staff->SetDefaults();
        staff->SetClef(track->GetDisplayClef());
        staff->SetLineMask(track->GetLineMask());
        staff->CScoreItem::SetScale(static_cast<int16_t>(track->GetStaffSize()));
        if (neighbour != nullptr && track->IsNormalStaff()) {
            staff->SetKey(neighbour->GetKey());
        }
    }
    if (index == 0 && staves->GetCount() > added) {
        // The system's first staff keeps the first place's gap (counted from the system's top); the staff it
        // was moves down by a new staff's gap.
        CStaff* former = staves->GetStaff(added);
        const int16_t firstGap = former->GetGap();
        former->SetGap(staves->GetStaff(0)->GetGap());
        staves->GetStaff(0)->SetGap(firstGap);
    }
    ExtendGroupBrackets(staves, index, added);
    // Inside a run of joined barlines the new staves join too.
    if (index > 0 && (staves->GetStaff(index - 1)->GetStaffFlags() & StaffRecord::kJoinBarlines) != 0) {
        for (int i = 0; i < added; ++i) {
            CStaff* staff = staves->GetStaff(index + i);
            staff->SetStaffFlags(staff->GetStaffFlags() | StaffRecord::kJoinBarlines);
        }
    }
    if (added > 1) {
        // A piano pair (under a melody staff for three): its barlines joined and a brace before it.
        const int first = index + added - 2;
        line->AddBracket(kJoinedBarlines, first, first + 1);
        line->AddBracket(kScoreTracksBraceKind, first, first + 1);
    }
}

// Lyric lines name their track by number: those at or after the insertion point move down with their tracks.
void ShiftLyricLineTracks(CLyricArray* lyrics, int index, int added)
{
    for (int i = 0; lyrics != nullptr && i < lyrics->GetCount(); ++i) {
        BYTE* rec = static_cast<CScoreItem*>(lyrics->GetAt(i))->Rec();
        const int track = LoadI8(rec + LyricLineRecord::kTrack);
        if (track >= index) {
            StoreI8(rec + LyricLineRecord::kTrack, static_cast<signed char>(track + added));
        }
    }
}

} // namespace

int CScore::CountTracksOfType(int type)
{
    return type == 6 ? 2 : type == 7 ? 3 : type >= 0 && type <= 7 ? 1 : 0;
}

void CScore::RenumberTrackMeasures(int from)
{
    for (int t = std::max(from, 0); t < ScoreHeader::kMaxTracks; ++t) {
        CTrkBarArray* list = m_trkBars[static_cast<size_t>(t)].get();
        for (int j = 0; list != nullptr && j < list->GetCount(); ++j) {
            SetTrkBarTrack(list->GetTrkBar(j), static_cast<BYTE>(t));
        }
    }
}

namespace {

// Inserting tracks in place: the track records, then a staff on every system. Whatever fails part way is taken out
// again, with the measure lists made aside for them.
class TrackInsertion {
public:
    TrackInsertion(CScore& score, int index, int added, std::vector<std::unique_ptr<CTrkBarArray>>& lists)
        : m_score(score), m_index(index), m_added(added), m_lists(lists)
    {
    }

    // False, with the tracks inserted so far taken out, when a record cannot be made.
    bool InsertTrackRecords(const std::vector<NewTrack>& plan);
    // False, with the staves and tracks inserted so far taken out, when a staff cannot be made.
    bool InsertStaves();

private:
    bool RollBack();

    CScore& m_score;
    int m_index;
    int m_added;
    std::vector<std::unique_ptr<CTrkBarArray>>& m_lists;
    int m_linesDone { 0 };
    int m_tracksDone { 0 };
};

bool TrackInsertion::InsertTrackRecords(const std::vector<NewTrack>& plan)
{
    for (int i = 0; i < m_added; ++i) {
        auto* track = static_cast<CTrack*>(m_score.GetTrackArray()->NewElement(m_index + i));
        if (track == nullptr) {
            return RollBack();
        }
        ++m_tracksDone;
        InitNewTrack(track, plan[static_cast<size_t>(i)], m_score.IsShownTransposed());
    }
    return true;
}

bool TrackInsertion::InsertStaves()
{
    for (int l = 0; l < m_score.GetLineCount(); ++l) {
        CStaffArray* staves = m_score.GetLine(l)->GetStaffArray();
        if (staves == nullptr) {
            return RollBack();
        }
        int made = 0;
        for (; made < m_added; ++made) {
            if (staves->NewElement(m_index + made) == nullptr) {
                break;
            }
        }
        if (made < m_added) {
            for (int i = 0; i < made; ++i) {
                staves->RemoveAt(m_index);
            }
            staves->Renumber();
            return RollBack();
        }
        ++m_linesDone;
    }
    return true;
}

bool TrackInsertion::RollBack()
{
    for (int l = 0; l < m_linesDone; ++l) {
        CLine* line = m_score.GetLine(l);
        CStaffArray* staves = line->GetStaffArray();
        for (int i = 0; i < m_added; ++i) {
            staves->RemoveAt(m_index);
        }
        staves->Renumber();
        line->SyncStaffCount();
    }
    CTrackArray* tracks = m_score.GetTrackArray();
    for (int i = 0; i < m_tracksDone; ++i) {
        tracks->RemoveAt(m_index);
    }
    tracks->Renumber();
    m_score.SyncCounts();
    for (auto& list : m_lists) {
        for (int b = 0; b < list->GetCount(); ++b) {
            list->GetTrkBar(b)->Destroy();
        }
    }
    return false;
}

} // namespace

bool CScore::InsertTracks(int index, int type)
{
    const int count = GetTrackCount();
    const std::vector<NewTrack> plan = PlanTracks(type, index > 0 && index <= count ? GetTrack(index - 1) : nullptr);
    const int added = static_cast<int>(plan.size());
    if (added == 0 || index < 0 || index > count || count + added > ScoreHeader::kMaxTracks) {
        return false;
    }
    // Everything that can run out of memory is made first, aside: the measure lists, then each system's staves.
    std::vector<std::unique_ptr<CTrkBarArray>> lists = MakeTrackMeasureLists(index, added, GetBarCount());
    if (lists.empty()) {
        return false;
    }
    TrackInsertion insertion(*this, index, added, lists);
    if (!insertion.InsertTrackRecords(plan) || !insertion.InsertStaves()) {
        return false;
    }
    // From here on nothing fails.
    SyncCounts();
    PlaceTrackMeasureLists(index, count, added, lists);
    for (int l = 0; l < GetLineCount(); ++l) {
        SetUpNewStaves(*this, GetLine(l), index, added);
    }
    ShiftLyricLineTracks(m_lyrics.get(), index, added);
    Relink();
    return true;
}

void CScore::PlaceTrackMeasureLists(int index, int count, int added, std::vector<std::unique_ptr<CTrkBarArray>>& lists)
{
    for (int i = 0; i < added; ++i) {
        auto& slot = m_trkBars[static_cast<size_t>(count + i)];
        // The slot past the last track holds an empty list; the new list takes its place.
        slot = std::move(lists[static_cast<size_t>(i)]);
    }
    std::rotate(m_trkBars.begin() + index, m_trkBars.begin() + count, m_trkBars.begin() + count + added);
    for (int i = 0; i < added; ++i) {
        auto& slot = m_trkBars[static_cast<size_t>(count + i)];
        if (!slot) {
            slot = std::make_unique<CTrkBarArray>();
        }
    }
    RenumberTrackMeasures(index);
}

bool CScore::DeleteTrack(int index)
{
    const int count = GetTrackCount();
    // A score keeps at least one track.
    if (index < 0 || index >= count || count <= 1) {
        return false;
    }
    for (int l = 0; l < GetLineCount(); ++l) {
        CLine* line = GetLine(l);
        CStaffArray* staves = line->GetStaffArray();
        if (staves == nullptr || index >= staves->GetCount()) {
            continue;
        }
        // Brackets over the staff lose it; one that starts on it moves to the staff below when it covers that.
        for (int s = 0; s < index; ++s) {
            CStaff* owner = staves->GetStaff(s);
            for (int k = 0; k < StaffRecord::kBracketCount; ++k) {
                const BYTE kind = owner->GetBracketKind(k);
                const int span = owner->GetBracketSpan(k);
                if (IsGroupBracket(kind) && span > 0 && s + span >= index) {
                    owner->SetBracket(k, kind, static_cast<BYTE>(span - 1), owner->GetBracketWidth(k),
                                      owner->GetBracketOffset(k));
                }
            }
        }
        CStaff* gone = staves->GetStaff(index);
        if (index + 1 < staves->GetCount()) {
            CStaff* below = staves->GetStaff(index + 1);
            for (int k = 0; k < StaffRecord::kBracketCount; ++k) {
                const BYTE kind = gone->GetBracketKind(k);
                const int span = gone->GetBracketSpan(k);
                if (!IsGroupBracket(kind) || span == 0) {
                    continue;
                }
                // The staff below carries the bracket's continuation mark (or has a free slot): the bracket goes there.
                int slot = -1;
                for (int m = 0; m < StaffRecord::kBracketCount && slot < 0; ++m) {
                    if (below->GetBracketKind(m) == kContinuationKind &&
                        below->GetBracketOffset(m) == gone->GetBracketOffset(k)) {
                        slot = m;
                    }
                }
                if (slot < 0) {
                    slot = FreeBracketSlot(below);
                }
                if (slot >= 0) {
                    below->SetBracket(slot, kind, static_cast<BYTE>(span - 1), gone->GetBracketWidth(k),
                                      gone->GetBracketOffset(k));
                }
            }
            // A single staff is no group: a bracket that now covers only its own staff stays, as drawn ones do.
        }
        // The staff above joins its barline to the staff below only when the deleted one did as well.
        if (index > 0 && (gone->GetStaffFlags() & StaffRecord::kJoinBarlines) == 0) {
            CStaff* above = staves->GetStaff(index - 1);
            above->SetStaffFlags(above->GetStaffFlags() & ~StaffRecord::kJoinBarlines);
        }
        if (index == 0 && staves->GetCount() > 1) {
            // The staff that becomes the system's first takes the first place's gap.
            staves->GetStaff(1)->SetGap(gone->GetGap());
        }
        gone->Destroy();
        staves->RemoveAt(index);
        staves->Renumber();
        line->SyncStaffCount();
        // Continuation marks of brackets that no longer reach a staff are dropped.
        for (int s = 0; s < staves->GetCount(); ++s) {
            CStaff* staff = staves->GetStaff(s);
            for (int k = StaffRecord::kBracketCount - 1; k >= 0; --k) {
                if (staff->GetBracketKind(k) != kContinuationKind) {
                    continue;
                }
                bool covered = false;
                for (int o = 0; o < s && !covered; ++o) {
                    const CStaff* owner = staves->GetStaff(o);
                    for (int m = 0; m < StaffRecord::kBracketCount; ++m) {
                        covered = covered || (IsGroupBracket(owner->GetBracketKind(m)) &&
                                              o + owner->GetBracketSpan(m) >= s &&
                                              owner->GetBracketOffset(m) == staff->GetBracketOffset(k));
                    }
                }
                if (!covered) {
                    ClearBracketSlot(staff, k);
                }
            }
        }
    }
    CTrkBarArray* list = m_trkBars[static_cast<size_t>(index)].get();
    for (int b = 0; b < list->GetCount(); ++b) {
        list->GetTrkBar(b)->Destroy();
    }
    list->RemoveAll();
    // The emptied list goes to the end, behind the last track.
    std::rotate(m_trkBars.begin() + index, m_trkBars.begin() + index + 1, m_trkBars.begin() + count);
    RenumberTrackMeasures(index);
    m_tracks->RemoveAt(index);
    m_tracks->Renumber();
    SyncCounts();
    if (m_lyrics != nullptr) {
        // The deleted track's lyric lines go; the lyrics of the other tracks name their lines again by index.
        std::vector<int> newIndex(static_cast<size_t>(m_lyrics->GetCount()), -1);
        int kept = 0;
        for (int i = 0; i < m_lyrics->GetCount(); ++i) {
            const int track = LoadI8(static_cast<CScoreItem*>(m_lyrics->GetAt(i))->Rec() + LyricLineRecord::kTrack);
            newIndex[static_cast<size_t>(i)] = track == index ? -1 : kept++;
        }
        for (int i = m_lyrics->GetCount() - 1; i >= 0; --i) {
            BYTE* rec = static_cast<CScoreItem*>(m_lyrics->GetAt(i))->Rec();
            const int track = LoadI8(rec + LyricLineRecord::kTrack);
            if (track == index) {
                m_lyrics->RemoveAt(i);
            } else if (track > index) {
                StoreI8(rec + LyricLineRecord::kTrack, static_cast<signed char>(track - 1));
            }
        }
        if (kept != static_cast<int>(newIndex.size())) {
            for (int t = 0; t < GetTrackCount(); ++t) {
                CTrkBarArray* bars = GetTrkBarArray(t);
                for (int b = 0; b < bars->GetCount(); ++b) {
                    for (CBarItem* item : bars->GetTrkBar(b)->LiveItems()) {
                        if (item->GetType() != kLyricItem) {
                            continue;
                        }
                        const int line = LoadI16(item->Rec() + LyricRecord::kLine);
                        if (line >= 0 && line < static_cast<int>(newIndex.size()) &&
                            newIndex[static_cast<size_t>(line)] >= 0) {
                            StoreI16(item->Rec() + LyricRecord::kLine,
                                     static_cast<int16_t>(newIndex[static_cast<size_t>(line)]));
                        }
                    }
                }
            }
        }
    }
    Relink();
    return true;
}
