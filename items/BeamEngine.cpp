/*
 * Turns runs of notes and rests into beam records, and lays existing beams out again when their
 * notes change. A run starts with Begin, which clears the shared engine's lists; candidates then
 * come from AddNote or GroupRange, and MakeBeams splits them into groups, gives a group its line
 * and cuts that line into segments level by level. The group being beamed sits in m_members, which
 * the line and segment steps read by index. The line has to stand before the segments, because
 * stem directions are read off it. LayoutBeam reuses the same members and mode fields, so a caller
 * in the middle of a run has to restore them.
 */
#include "items/BeamEngine.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "draw/CurrentContext.h"
#include "foundation/Geometry.h"
#include "items/CBeam.h"
#include "items/CNote.h"
#include "items/CNoteMark.h"
#include "items/CRawNote.h"
#include "items/CTieType.h"
#include "items/NoteRecord.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CMeter.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ContextScope.h"
#include "score/ItemTypes.h"
#include "score/MeterRecord.h"

namespace {

constexpr BYTE kSixteenthGrouping = 0x20;
constexpr BYTE kThirtySecondGrouping = 0x40;
constexpr int kFarShift = 3;
constexpr BYTE kFarMask = 0x38;
// Shares a byte with the head's ties. It is set for a head the beam line leaves on its outer side,
// such as a head above the beam while the stem goes up.
constexpr BYTE kBeyondBeam = 0x40;

bool IsNote(const CBarItem* item)
{
    return item != nullptr && (item->GetType() == kNoteItem || item->GetType() == kRawNoteItem);
}
bool IsRest(const CBarItem* item)
{
    return item != nullptr && item->GetType() == kRestItem;
}
// Notes and rests come in time order; other items may stand anywhere, so only these end a walk.
bool BeamEngineIsRhythm(const CBarItem* item)
{
    return IsNote(item) || IsRest(item);
}
// The cast is unchecked: the item has to be a note or a rest, which callers establish with
// BeamEngineIsRhythm or by taking it from the members.
CRawHead* Head(CBarItem* item)
{
    return static_cast<CRawHead*>(item);
}
// Gives null for a rest, so loops over the members use it both to filter and to convert.
CRawNote* NoteOf(CBarItem* item)
{
    return IsNote(item) ? static_cast<CRawNote*>(item) : nullptr;
}
int Duration(CBarItem* item)
{
    return static_cast<int>(Head(item)->GetDuration());
}
int TupletOf(CBarItem* item)
{
    return LoadU8(item->Rec() + NoteRecord::kTupletCount);
}
int SecondOf(CBarItem* item)
{
    return LoadU8(item->Rec() + NoteRecord::kTupletNormal);
}
bool IsBracketed(CBarItem* item)
{
    return (LoadU8(item->Rec() + NoteRecord::kShape) & NoteRecord::kInTuplet) != 0;
}
// The written length: value and dots, before any tuplet or tremolo shortens it.
int WrittenDuration(CBarItem* item)
{
    const int value = CRawHead::GetValueTicks(Head(item)->GetValueCode());
    int total = value;
    int half = value / 2;
    // Each dot adds half of what the one before it added: a value of 240 with two dots gives 240 +
    // 120 + 60 = 420.
    for (int dot = 0; dot < Head(item)->GetDots(); ++dot) {
        total += half;
        half /= 2;
    }
    return total;
}
int Flags(CBarItem* item)
{
    return Head(item)->GetFlagCount();
}
bool RhythmHidden(CBarItem* item)
{
    return IsNote(item) && (static_cast<CRawNote*>(item)->GetNoteFlags() & NoteRecord::kRhythmHidden) != 0;
}

// The staff `offset` staves from the engine's track staff on the current system.
CStaff* StaffFor(int staffIndex, int offset)
{
    const CurrentContext& c = Current();
    if (c.line == nullptr) {
        return c.staff;
    }
    // The offset may be negative. An index outside the line, or a slot without a staff, falls back
    // to the context's staff, so the result is null only when the context has no staff either;
    // callers test for that.
    const int index = staffIndex + offset;
    if (index < 0 || index >= c.line->GetStaffCount()) {
        return c.staff;
    }
    CStaff* staff = c.line->GetStaff(index);
    return staff != nullptr ? staff : c.staff;
}

// The count shares its byte with other note flags, so only bits 3 to 5 are replaced. It is held to
// 0-7, the range of three bits; a count of 2 is stored as 0x10.
void SetFarCount(CRawNote* note, int count)
{
    BYTE* p = note->Rec() + NoteRecord::kNoteFlags;
    StoreU8(p, static_cast<BYTE>((LoadU8(p) & ~kFarMask) | ((std::clamp(count, 0, 7) << kFarShift) & kFarMask)));
}

} // namespace

// There is one engine for the whole program, and what one run leaves in its fields is still there
// for the next. That is why Begin comes before candidates are added.
BeamEngine& GetBeamEngine()
{
    static BeamEngine engine;
    return engine;
}

// Only this call empties m_candidates. GroupRange and AddNote append to the list, so without Begin
// the notes of an earlier run would be beamed again.
void BeamEngine::Begin(CTrkBar* trkBar, bool automatic, int fixedBeams)
{
    m_trkBar = trkBar;
    m_automatic = automatic;
    m_fixedBeams = fixedBeams;
    m_staffIndex = trkBar != nullptr ? trkBar->GetTrackIndex() : 0;
    m_candidates.clear();
    m_cursor = 0;
    m_members.clear();
    m_graceMet = 0;
}

// Candidates beyond kMaxMembers are dropped without a sign to the caller. The tuplet item is
// looked up here once and travels with the candidate, so later steps can compare tuplets by
// pointer.
void BeamEngine::AddNote(CBarItem* item, CTrkBar* trkBar)
{
    if (m_candidates.size() < kMaxMembers) {
        CBarItem* tuplet = nullptr;
        if (trkBar != nullptr && (LoadU8(item->Rec() + NoteRecord::kShape) & NoteRecord::kInTuplet)) {
            tuplet = trkBar->FindTuplet(item, false);
        }
        m_candidates.push_back({ item, trkBar, tuplet });
    }
}

void BeamEngine::AddMember(CBarItem* item, CTrkBar* trkBar, CBarItem* tuplet)
{
    if (m_members.size() < kMaxMembers) {
        m_members.push_back({ item, trkBar, tuplet });
        // When Begin was given no track measure, the first member supplies it, together with the
        // staff index from which head offsets are counted.
        if (m_trkBar == nullptr) {
            m_trkBar = trkBar;
            m_staffIndex = trkBar != nullptr ? trkBar->GetTrackIndex() : 0;
        }
    }
}

// Counts measures from the first member, so members in the beam's own measure give 0 and those in
// the next give 1. A member without a track measure also gives 0. The index has to be valid.
int BeamEngine::MeasureOf(int i) const
{
    const CTrkBar* first = m_members.empty() ? nullptr : m_members[0].trkBar;
    const CTrkBar* own = m_members[static_cast<size_t>(i)].trkBar;
    if (first == nullptr || own == nullptr) {
        return 0;
    }
    return own->GetMeasure() - first->GetMeasure();
}

// Puts positions of several measures on one axis by giving each measure 1024 units: position 256
// in the measure after the first becomes 1280.
int32_t BeamEngine::SpanPos(int i) const
{
    return m_members[static_cast<size_t>(i)].item->GetPos() + 1024 * MeasureOf(i);
}

const CBar* BeamEngine::BarOf(int i) const
{
    const CTrkBar* trkBar = m_members[static_cast<size_t>(i)].trkBar;
    return trkBar != nullptr ? trkBar->GetBar() : nullptr;
}

int32_t BeamEngine::MemberTime(int i) const
{
    return m_members[static_cast<size_t>(i)].item->GetTime();
}

// The number of beams a member asks for, which decides how many levels BuildLevel is run for. An
// index outside the members gives 0, so callers may look one past the end.
int BeamEngine::GetBeamCount(int i) const
{
    if (i < 0 || i >= static_cast<int>(m_members.size())) {
        return 0;
    }
    // In a tremolo beam the requested number stands for each member, whatever its own flags.
    if (m_fixedBeams > 0) {
        return m_fixedBeams;
    }
    CBarItem* item = m_members[static_cast<size_t>(i)].item;
    if (IsRest(item) && m_automatic) {
        return 0;
    }
    int count = Flags(item);
    if (Head(item)->IsGrace()) {
        const size_t n = m_members.size();
        // Grace notes take their count from the size of the group rather than from their flags:
        // four or more get 3 beams, two or three get 2, and a single one at most 1.
        count = n >= 4 ? 3 : n >= 2 ? 2 : std::min(count, 1);
    }
    // A beam made by hand gives even an unflagged member one beam, so the primary can run over it;
    // automatic beams keep to the flags.
    return m_automatic ? count : std::max(count, 1);
}

/// Beat grid

void BeamEngine::GetGroups(const CBar* bar, int groups[4], int* sub16, int* sub32)
{
    // Sizes come out as counts of the meter's units, not as ticks; SetBeatGrid multiplies them by
    // the length of the unit.
    const BYTE* meter = bar->Meter();
    for (int i = 0; i < 4; ++i) {
        groups[i] = LoadU8(meter + MeterRecord::kGroups + i);
    }
    *sub16 = LoadU8(meter + MeterRecord::kSixteenthGroup);
    *sub32 = LoadU8(meter + MeterRecord::kThirtySecondGroup);
    if (groups[0] == 0) {
        // A meter without stored groups (or with a first size of 0, which would never advance) takes its defaults.
        BYTE defaults[CMeter::kGroupCount];
        // The numerator is raised to at least 1 before the defaults are asked for.
        CMeter::DefaultGroups(std::max<int>(1, LoadU8(meter + MeterRecord::kNumerator)),
                              LoadU8(meter + MeterRecord::kDenominator), defaults);
        for (int i = 0; i < 4; ++i) {
            groups[i] = defaults[i];
        }
    }
    // A subgroup size of 0 takes the first group's size. This has to follow the defaults above, or
    // it would copy a 0.
    if (*sub16 == 0) {
        *sub16 = groups[0];
    }
    if (*sub32 == 0) {
        *sub32 = groups[0];
    }
}

// Finds the beat group that holds `time` and the ends of its subgroups, and replaces the whole
// grid. The level set with the unit is the number of beams a note of that unit carries: 240 ticks
// go with 1 beam, 120 with 2.
void BeamEngine::SetBeatGrid(const CBar* bar, int time)
{
    Grid g;
    if (bar == nullptr) {
        m_grid = g;
        return;
    }
    const BYTE* meter = bar->Meter();
    switch (LoadU8(meter + MeterRecord::kDenominator)) {
    case 16:
        g.unit = 120, g.level = 2;
        break;
    case 32:
        g.unit = 60, g.level = 3;
        break;
    case 64:
        g.unit = 30, g.level = 4;
        break;
    case 128:
        g.unit = 15, g.level = 5;
        break;
    default:
        g.unit = 240, g.level = 1;
        break;
    }
    int groups[4];
    int sub16 = 0;
    int sub32 = 0;
    GetGroups(bar, groups, &sub16, &sub32);
    g.index = 0;
    g.groupStart = 0;
    g.groupLength = g.unit * groups[0];
    g.groupEnd = g.groupLength;
    // A time on a boundary belongs to the group it opens. With a unit of 240 and groups 3, 2, 0,
    // 0, time 800 passes the end at 720 and lands in the group from 720 to 1200; time 1300 meets
    // the size 0 and starts again with 3 units at 1200.
    while (g.groupEnd <= time) {
        g.index = (g.index + 1) % 4;
        if (groups[g.index] == 0) {
            g.index = 0;
        }
        g.groupStart = g.groupEnd;
        g.groupLength = g.unit * groups[g.index];
        g.groupEnd += g.groupLength;
    }
    const BYTE flags = LoadU8(meter + MeterRecord::kFlags2);
    // Subgroups are counted from the start of the group, not of the measure. When the meter does
    // not ask for them, or the length is 0, the whole group serves as one subgroup, so the end is
    // still a usable limit.
    auto sub = [&](bool on, int length, int* outLength, int* outEnd) {
        if (on && length > 0) {
            *outLength = length;
            *outEnd = g.groupStart + length;
            while (*outEnd <= time) {
                *outEnd += length;
            }
        } else {
            *outLength = g.groupLength;
            *outEnd = g.groupEnd;
        }
    };
    // The sizes count halves of the unit here and quarters of it in the next call: with a unit of
    // 240, a size of 2 gives 240 ticks here and 120 there.
    sub((flags & kSixteenthGrouping) != 0, g.unit * sub16 / 2, &g.sub16Length, &g.sub16End);
    sub((flags & kThirtySecondGrouping) != 0, g.unit * sub32 / 4, &g.sub32Length, &g.sub32End);
    m_grid = g;
}

// Moves the subgroup ends past `time` and leaves the group itself alone. The ends only go forward,
// so members have to be passed in time order, and a new measure needs SetBeatGrid first. The tests
// for a positive length keep the loops from standing still.
void BeamEngine::AdvanceSubGroups(const CBar* bar, int time)
{
    const BYTE flags = bar != nullptr ? LoadU8(bar->Meter() + MeterRecord::kFlags2) : 0;
    if ((flags & kSixteenthGrouping) && m_grid.sub16Length > 0) {
        while (m_grid.sub16End <= time) {
            m_grid.sub16End += m_grid.sub16Length;
        }
    }
    if ((flags & kThirtySecondGrouping) && m_grid.sub32Length > 0) {
        while (m_grid.sub32End <= time) {
            m_grid.sub32End += m_grid.sub32Length;
        }
    }
}

/// The beam line

// What the line's steps share: the end notes, what the scan found and the line as it forms.
struct BeamEngine::LineState {
    CBeam* beam { nullptr };
    CRawNote* first { nullptr };
    CRawNote* last { nullptr };
    int startOffset { 0 };
    int endOffset { 0 };
    CStaff* firstStaff { nullptr };
    bool sameStaff { true };
    CTrack* track { nullptr };
    bool autoDir { false };
    // The highest and lowest positions over all notes and over the inner notes, with their notes.
    int highest { -32768 };
    int lowest { 32767 };
    CRawNote* highNote { nullptr };
    CRawNote* lowNote { nullptr };
    int innerHigh { -32768 };
    int innerLow { 32767 };
    int32_t innerHighX { 0 };
    int32_t innerLowX { 0 };
    CRawNote* innerHighNote { nullptr };
    CRawNote* innerLowNote { nullptr };
    int notes { 0 };
    int above { 0 };
    int below { 0 };
    // Holds one entry per note with rests left out, so an index here is a place among the notes
    // and not a member index.
    std::vector<int> lines;
    // The line as it forms: direction, the end notes' lines on the stem's side, the ends and their fine offsets.
    bool flat { false };
    bool up { true };
    // These two stay as the notes gave them while start and end move; LevelEnds compares them, and
    // FineTuneEnds measures its scaling from them.
    int a { 0 };
    int b { 0 };
    int start { 0 };
    int end { 0 };
    int startFine { 0 };
    int endFine { 0 };
};

namespace {

int HalfStem(CRawNote* n)
{
    return n->CalcStemLength() / 2;
}
int DownLine(CRawNote* n)
{
    return n->GetStemSideLine() - HalfStem(n) + 1;
}
int UpLine(CRawNote* n)
{
    // The counterpart for stems up, without the extra 1: line -2 with a half length of 3 gives 1.
    return n->GetHeadSideLine() + HalfStem(n);
}

} // namespace

// Computes where the beam's two ends lie and writes them to the beam. The order matters: the
// direction decides which side the ends are measured from, the slope is limited before inner notes
// are checked against it, and the fine offsets depend on the final lines. Without end notes or
// members the beam is left untouched.
void BeamEngine::CalcLine(CBeam* beam, CRawNote* first, CRawNote* last, bool allowAuto)
{
    if (first == nullptr || last == nullptr || m_members.empty()) {
        return;
    }
    LineState s;
    s.beam = beam;
    s.first = first;
    s.last = last;
    StartLine(s, allowAuto);
    // After this: the ends' staves are known and whether the engine may choose the direction.
    ScanLineNotes(s);
    ChooseDirection(s);
    if (s.flat) {
        FlatEnds(s);
    } else {
        SlantedEnds(s);
        if (s.sameStaff && (IsHorizontal(s) || s.start == s.end)) {
            LevelEnds(s);
        }
    }
    // Ends on different staves count their lines from different reference lines, so they cannot be
    // compared with each other; the slope limit and the check of inner notes are left to beams on
    // one staff.
    if (!s.sameStaff) {
        CrossStaffEnds(s);
    } else {
        LimitSlope(s);
        ClearInnerNotes(s);
    }
    FineTuneEnds(s);
    // The line is held to the range of a signed byte before it is stored.
    beam->SetStartLine(std::clamp(s.start, -128, 127));
    beam->SetEndLine(std::clamp(s.end, -128, 127));
    beam->SetStartFine(s.startFine);
    beam->SetEndFine(s.endFine);
}

void BeamEngine::StartLine(LineState& s, bool allowAuto)
{
    // The first head of an end note decides which staff that end of the beam belongs to.
    s.startOffset = s.first->GetHeadStaffOffset(0);
    s.endOffset = s.last->GetHeadStaffOffset(0);
    s.beam->SetStartStaffOffset(static_cast<int16_t>(s.startOffset));
    s.beam->SetEndStaffOffset(static_cast<int16_t>(s.endOffset));
    s.beam->SetStartFine(0);
    s.beam->SetEndFine(0);
    s.firstStaff = StaffFor(m_staffIndex, s.startOffset);
    s.sameStaff = s.firstStaff == StaffFor(m_staffIndex, s.endOffset);

    CTrkBar* trkBar = m_members[0].trkBar;
    s.track = trkBar != nullptr ? trkBar->GetTrack() : nullptr;
    bool twoVoices = false;
    // BuildGroupBeams finds the answer once for the measure its candidates start in. A beam that
    // starts elsewhere, or one laid out again outside such a run, asks its own track measure.
    if (trkBar != nullptr && trkBar == m_voicesKnownFor) {
        twoVoices = m_twoVoicesKnown;
    } else {
        twoVoices = trkBar != nullptr && trkBar->HasNotesInTwoVoices();
    }
    // The engine may turn stems only if nothing else decides them: no global fixed direction, no
    // second voice in the measure, the caller's consent, and a track that leaves this voice's
    // stems automatic.
    s.autoDir = !g_fixedStemDirection && !twoVoices && allowAuto &&
                (s.track == nullptr || s.track->IsVoiceStemAuto(s.first->GetVoice()));
    m_autoDirection = s.autoDir;
}

// Collects the extremes that the direction, the level test and the clearance of inner notes work
// from. As a side effect it marks the members as beamed, rests included.
void BeamEngine::ScanLineNotes(LineState& s)
{
    s.highNote = s.first;
    s.lowNote = s.first;
    // At least 1, because the distance between staves is divided by it below.
    const int space = s.firstStaff != nullptr ? std::max<int32_t>(1, s.firstStaff->HalfSpacesToPixels(2)) : 1;
    for (int i = 0; i < static_cast<int>(m_members.size()); ++i) {
        CBarItem* item = m_members[static_cast<size_t>(i)].item;
        Head(item)->SetBeamed(TRUE);
        CRawNote* note = NoteOf(item);
        if (note == nullptr) {
            continue;
        }
        const int32_t x = SpanPos(i);
        const int heads = note->IsFixedLine() ? 1 : note->GetHeadCount();
        for (int h = 0; h < heads; ++h) {
            int pos = note->GetHeadLine(h);
            CStaff* staff = StaffFor(m_staffIndex, note->GetHeadStaffOffset(h));
            if (staff != s.firstStaff && staff != nullptr && s.firstStaff != nullptr) {
                // A head on another staff is restated in lines of the first staff, so that the
                // extremes compare. If its staff lies 80 pixels lower and a space is 8, the head
                // counts 80 * 2 / 8 = 20 lines lower.
                pos -= (staff->StaffPosToY(0) - s.firstStaff->StaffPosToY(0)) * 2 / space;
            }
            if (pos > s.highest) {
                s.highest = pos, s.highNote = note;
            }
            if (pos < s.lowest) {
                s.lowest = pos, s.lowNote = note;
            }
            // The ends are kept out of the inner extremes because the line is measured from them
            // already; ClearInnerNotes needs the notes between.
            if (note != s.first && note != s.last) {
                if (pos > s.innerHigh) {
                    s.innerHigh = pos, s.innerHighX = x, s.innerHighNote = note;
                }
                if (pos < s.innerLow) {
                    s.innerLow = pos, s.innerLowX = x, s.innerLowNote = note;
                }
            }
        }
        s.lines.push_back(note->GetLine());
        ++s.notes;
        if (note->GetStemSideLine() > 0) {
            ++s.above;
        }
        if (note->GetHeadSideLine() < 0) {
            ++s.below;
        }
    }
}

void BeamEngine::ChooseDirection(LineState& s)
{
    // The first note's own stem is the answer unless the beam is neither flat nor withheld from
    // automatic choice.
    s.up = s.first->IsStemUp();
    s.flat = s.first->IsFixedLine() || (s.track != nullptr && (s.track->GetDisplayFlags() & TrackRecord::kFlatBeams));
    if (!s.flat && s.autoDir) {
        if (s.notes < 3) {
            if (s.highest == s.lowest) {
                s.up = s.highest < 0;
            } else if (s.sameStaff) {
                s.up = std::abs(s.highest) < std::abs(s.lowest);
            } else {
                s.up = s.endOffset < s.startOffset && s.first->GetLine() < 0;
            }
        } else if (s.notes == 3 && s.first->GetLine() == s.last->GetLine()) {
            // With three notes whose ends share a line, the extremes decide instead of a majority,
            // in the same way as for two notes.
            s.up = s.highest == s.lowest ? s.highest < 0 : std::abs(s.highest) < std::abs(s.lowest);
        } else if (s.highest == s.lowest && s.highest < 0) {
            s.up = true;
        } else if (s.below < s.above) {
            s.up = false;
        } else if (s.above < s.below) {
            s.up = true;
        } else {
            s.up = std::abs(s.highest) < std::abs(s.lowest);
        }
    }
    // The end notes' lines on the stem's side; the sized beam measures its ends from them.
    s.a = s.up ? s.first->GetHeadSideLine() : s.first->GetStemSideLine();
    s.b = s.up ? s.last->GetHeadSideLine() : s.last->GetStemSideLine();
}

void BeamEngine::FlatEnds(LineState& s)
{
    // A flat beam keeps the first note's direction and lies clear of the outermost note.
    s.start = s.end = s.up ? s.highNote->GetLine() + HalfStem(s.first) : s.lowNote->GetLine() - HalfStem(s.first) + 1;
}

void BeamEngine::SlantedEnds(LineState& s)
{
    s.start = s.up ? UpLine(s.first) : DownLine(s.first);
    s.end = s.up ? UpLine(s.last) : DownLine(s.last);
}

// Decides from the contour of the notes whether the beam should lie level. Beams whose direction
// was not chosen automatically answer no, though CalcLine still levels them if their ends come out
// equal.
bool BeamEngine::IsHorizontal(const LineState& s)
{
    if (!s.autoDir) {
        return false;
    }
    const std::vector<int>& lines = s.lines;
    const int n = static_cast<int>(lines.size());
    const int a = s.a;
    const int b = s.b;
    auto innerAll = [&](auto pred) {
        for (int i = 1; i + 1 < n; ++i) {
            if (!pred(lines[static_cast<size_t>(i)])) {
                return false;
            }
        }
        return true;
    };
    auto allSame = [&](int from, int to) {
        for (int i = from; i <= to; ++i) {
            if (lines[static_cast<size_t>(i)] != lines[static_cast<size_t>(from)]) {
                return false;
            }
        }
        return true;
    };
    // True if at least one inner note stands on the line v, found by negating "no inner note
    // does".
    auto someInnerOn = [&](int v) { return !innerAll([v](int l) { return l != v; }); };
    if (a == b) {
        return true;
    }
    if (s.notes == 3) {
        // Three notes lie level when the middle one sticks out towards the beam: stems up, ends on
        // 0 and 2 and the highest note on 4.
        return s.up ? (s.highest > a && s.highest > b) : (s.lowest < a && s.lowest < b);
    }
    if (s.notes <= 3) {
        return false;
    }
    const int lo = std::min(a, b);
    const int hi = std::max(a, b);
    return (s.highest > hi && s.lowest < lo) ||
           (lines[static_cast<size_t>(n - 2)] == a && lines[static_cast<size_t>(n - 1)] == lines[1]) ||
           (!s.up && s.lowest != a && s.lowest != b && s.lowest < hi && (someInnerOn(a) || someInnerOn(b))) ||
           (s.up && s.highest != a && s.highest != b && s.highest > lo && (someInnerOn(a) || someInnerOn(b))) ||
           allSame(0, n - 2) || allSame(1, n - 1) || innerAll([&](int l) { return l >= hi; }) ||
           innerAll([&](int l) { return l <= lo; }) ||
           (a < b && (innerAll([&](int l) { return l <= a; }) || innerAll([&](int l) { return l >= b; }))) ||
           (a >= b && (innerAll([&](int l) { return l >= a; }) || innerAll([&](int l) { return l <= b; })));
}

void BeamEngine::LevelEnds(LineState& s)
{
    // This has to be read before the next line makes the ends equal: it tells a slant that
    // happened to cancel out from a contour that was judged level.
    const bool cameEqual = s.start == s.end && s.a != s.b;
    // The beam is placed by the note nearest to it, the highest for stems up and the lowest for
    // stems down, so the others have room as well.
    s.start = s.end = s.up ? UpLine(s.highNote) : DownLine(s.lowNote);
    if (cameEqual) {
        // A slight slant keeps the direction of the notes.
        if (!s.up) {
            (s.a < s.b ? s.startFine : s.endFine) = 45;
        } else {
            (s.a > s.b ? s.startFine : s.endFine) = -30;
        }
    }
}

// Puts each end on the side of its staff that faces the other staff. If the beam ends on the staff
// with the smaller index, it starts at 8 on its first staff and ends at -8 on the other.
void BeamEngine::CrossStaffEnds(LineState& s)
{
    const bool endAbove = s.endOffset < s.startOffset;
    s.start = endAbove ? 8 : -8;
    s.end = endAbove ? -8 : 8;
}

// Lets the ends differ by no more than two lines. The end that moves goes away from the notes, so
// stems grow and do not shrink: stems up with 3 and 8 become 6 and 8, stems down with -8 and -3
// become -8 and -6.
void BeamEngine::LimitSlope(LineState& s)
{
    if (s.end > s.start + 2) {
        (s.up ? s.start : s.end) = s.up ? s.end - 2 : s.start + 2;
    } else if (s.end < s.start - 2) {
        (s.up ? s.end : s.start) = s.up ? s.start - 2 : s.end + 2;
    }
    if (s.notes == 1) {
        s.end = s.start;
    }
}

// Shifts the whole line outwards, one step at a time and with its slope kept, until it clears the
// extreme inner note. Two notes have nothing between them.
void BeamEngine::ClearInnerNotes(LineState& s)
{
    if (s.notes <= 2) {
        return;
    }
    const int32_t sx = SpanPos(0);
    const int32_t ex = SpanPos(static_cast<int>(m_members.size()) - 1);
    auto lineAt = [&](int32_t x) {
        return InterpolateYShort(static_cast<SHORT>(sx), static_cast<SHORT>(s.start), static_cast<SHORT>(ex),
                                 static_cast<SHORT>(s.end), static_cast<SHORT>(x));
    };
    for (int guard = 0; guard < 64; ++guard) {
        if (!s.up && s.innerLowNote != nullptr &&
            lineAt(s.innerLowX) >
                s.innerLow - (s.innerLowNote->GetValueCode() + s.innerLowNote->GetStemAdjustment() / 2)) {
            --s.start, --s.end;
        } else if (s.up && s.innerHighNote != nullptr &&
                   lineAt(s.innerHighX) <
                       s.innerHigh + (s.innerHighNote->GetValueCode() + s.innerHighNote->GetStemAdjustment() / 2)) {
            ++s.start, ++s.end;
        } else {
            break;
        }
    }
}

void BeamEngine::FineTuneEnds(LineState& s)
{
    const int percent = LoadU8(s.beam->Rec() + ItemRecord::kScale);
    if (percent == 0) {
        auto odd = [](int v) { return (v & 1) != 0; };
        // Offsets are added to what LevelEnds may have set. Stems down get one only on a slanted
        // beam whose outer end is odd: ends at -5 and -4 give -60 and -30. Stems up treat the two
        // ends separately, 30 for an odd one.
        if (!s.up) {
            if (odd(s.start) && s.start < s.end) {
                s.startFine += -60, s.endFine += -30;
            } else if (odd(s.end) && s.end < s.start) {
                s.startFine += -30, s.endFine += -60;
            }
        } else {
            s.startFine += odd(s.start) ? 30 : 0;
            s.endFine += odd(s.end) ? 30 : 0;
        }
        return;
    }
    auto scale = [percent](int line, int note, int& fine) {
        const int d = line - note;
        const int scaled = std::abs(d) * percent / 100;
        const int rest = std::abs(d) * percent % 100;
        if (rest != 0) {
            fine += d > 0 ? -30 : 30;
        }
        return note + (d < 0 ? -scaled : scaled);
    };
    s.start = scale(s.start, s.a, s.startFine);
    s.end = scale(s.end, s.b, s.endFine);
}

/// Segments

// What a run's steps share while it extends from its first member.
struct BeamEngine::RunState {
    int level { 1 };
    int n { 0 };
    int prev { 0 };
    int tupletStart { 0 };
    // One past the last member the run may take; StopAtNextTupletGroup lowers it while
    // ExtendSegment is looping.
    int stopAt { 0 };
    // The member at hand, the one before it and the meter that holds it.
    int i { 0 };
    CBarItem* m { nullptr };
    CBarItem* p { nullptr };
    const CBar* bar { nullptr };
    BYTE meterFlags { 0 };
    int bc { 0 };
    // True if neither this member nor the one before it needs more beams than this level, so a
    // break here leaves no deeper beam running across.
    bool bothFit { false };
    // Set once the member's written length has gone into the running length.
    bool counted { false };
};

// Extends a run from member s for as long as the members belong under one beam of this level. The
// last member taken goes to *end, which stays s if none joined, and BuildSegment then makes a
// hook. The result is 1 only when a tuplet boundary ended the run, which SetHookLeft uses.
int BeamEngine::ExtendSegment(int s, int level, BYTE* segment, int* end)
{
    RunState r;
    r.level = level;
    r.n = static_cast<int>(m_members.size());
    r.prev = s;
    r.tupletStart = s;
    r.stopAt = r.n;
    RunStep step = RunStep::kGoOn;
    for (int i = s + 1; i < r.n && i < r.stopAt; ++i) {
        TakeRunMember(r, i);
        step = RunEndsBefore(r);
        if (step != RunStep::kGoOn) {
            break;
        }
        StoreU8(segment + BeamSegment::kEndBar, static_cast<BYTE>(MeasureOf(i)));
        if (level > 1) {
            step = SecondaryRunStep(r);
            if (step != RunStep::kGoOn) {
                break;
            }
        }
        // TupletRunStep adds a tuplet member's length itself, since it tests the running length in
        // the middle; the mark keeps the member from being counted twice.
        if (!r.counted) {
            m_running += WrittenDuration(r.m);
        }
        // The subgroup ends move only after the member has joined. While the next one is tested
        // they still describe the subgroup of its predecessor, and that is what shows a crossing.
        AdvanceSubGroups(r.bar, MemberTime(i));
        r.prev = i;
    }
    *end = r.prev;
    return step == RunStep::kBoundary ? 1 : 0;
}

void BeamEngine::TakeRunMember(RunState& r, int i) const
{
    r.i = i;
    r.m = m_members[static_cast<size_t>(i)].item;
    r.p = m_members[static_cast<size_t>(r.prev)].item;
    r.bar = BarOf(i);
    r.meterFlags = r.bar != nullptr ? LoadU8(r.bar->Meter() + MeterRecord::kFlags2) : 0;
    r.bc = GetBeamCount(i);
    r.bothFit = r.bc <= r.level && GetBeamCount(r.prev) <= r.level;
    r.counted = false;
}

// Tests what can end a run before the member at hand without changing any state. The later tests
// concern secondary beams, except that an automatic primary also examines rests.
BeamEngine::RunStep BeamEngine::RunEndsBefore(const RunState& r) const
{
    const int i = r.i;
    const int n = r.n;
    const int level = r.level;
    if (IsNote(r.m) && r.bc != 0 && r.bc < level) {
        return RunStep::kEnd;
    }
    if (level > 1) {
        // Where the meter asks for subgroups, secondary beams stop at the barline while the
        // primary runs on.
        if (MeasureOf(i) != MeasureOf(r.prev) && (r.meterFlags & (kSixteenthGrouping | kThirtySecondGrouping))) {
            return RunStep::kEnd;
        }
        if (m_members[static_cast<size_t>(i)].tuplet != m_members[static_cast<size_t>(r.prev)].tuplet && r.bothFit) {
            return RunStep::kBoundary;
        }
    }
    // A run passes over a rest only to reach a further note that has beams of this level; at the
    // secondary levels the rest has to be short enough itself. Otherwise the run ends before the
    // rest.
    if (IsRest(r.m) && (level > 1 || m_automatic)) {
        int next = i + 1;
        while (next < n && !IsNote(m_members[static_cast<size_t>(next)].item)) {
            ++next;
        }
        if (next >= n || GetBeamCount(next) < level || (level > 1 && Flags(r.m) < level)) {
            return RunStep::kEnd;
        }
    }
    // A short note on an even place followed by its dotted complement starts a new run, so it
    // pairs with what follows. A sixteenth of 120 ticks at time 480 before a dotted eighth fits:
    // 480 divides by 240, and the eighth's code 4 plus one dot equals the sixteenth's code 5.
    if (level > 1 && IsNote(r.m) && TupletOf(r.m) == 0 && i + 1 < n) {
        const int dur = Duration(r.m);
        CRawHead* next = Head(m_members[static_cast<size_t>(i + 1)].item);
        if (dur > 0 && MemberTime(i) % (2 * dur) == 0 && r.bc <= level && next->GetDots() > 0 &&
            next->GetValueCode() + next->GetDots() == Head(r.m)->GetValueCode()) {
            return RunStep::kEnd;
        }
    }
    return RunStep::kGoOn;
}

// Adds the breaks of the secondary levels: tuplet changes first, then the meter's subgroups for
// plain notes, and separate rules for tuplet members.
BeamEngine::RunStep BeamEngine::SecondaryRunStep(RunState& r)
{
    const int number = TupletOf(r.m);
    if (number != 0) {
        StopAtNextTupletGroup(r);
    }
    if (number != TupletOf(r.p) ||
        m_members[static_cast<size_t>(r.i)].tuplet != m_members[static_cast<size_t>(r.prev)].tuplet) {
        if (r.bothFit) {
            return RunStep::kBoundary;
        }
        // The tuplet changed but a deeper beam crosses the change, so the run goes on and the
        // count of tuplet members starts again here.
        r.tupletStart = r.i;
    }
    if (number == 0) {
        const int t = MemberTime(r.i);
        if ((r.meterFlags & kSixteenthGrouping) && t >= m_grid.sub16End) {
            return RunStep::kEnd;
        }
        // The finer subgroups apply from the third level on, so second-level beams run across
        // them.
        if (r.level > 2 && (r.meterFlags & kThirtySecondGrouping) && t >= m_grid.sub32End) {
            return RunStep::kEnd;
        }
        return RunStep::kGoOn;
    }
    return TupletRunStep(r);
}

void BeamEngine::StopAtNextTupletGroup(RunState& r) const
{
    // A run of one tuplet kind to the beam's end breaks where the next group of the tuplet starts.
    const int number = TupletOf(r.m);
    // One member of another number, normal count or value is enough to leave the run's limit as it
    // was.
    bool same = true;
    for (int j = r.i + 1; j < r.n && same; ++j) {
        CBarItem* o = m_members[static_cast<size_t>(j)].item;
        same = TupletOf(o) == number && SecondOf(o) == SecondOf(r.m) &&
               Head(o)->GetValueCode() == Head(r.m)->GetValueCode();
    }
    // The time one group of the tuplet fills: three members of 160 ticks make 480, so the run
    // stops at the next member whose time divides by 480.
    const int span = Duration(r.m) * number;
    for (int j = r.i + 1; same && span > 0 && j < r.n; ++j) {
        if (MemberTime(j) % span == 0) {
            r.stopAt = std::min(r.stopAt, j);
            break;
        }
    }
}

BeamEngine::RunStep BeamEngine::TupletRunStep(RunState& r)
{
    CBarItem* m = r.m;
    const int i = r.i;
    const int number = TupletOf(m);
    if (Head(m)->GetValueCode() != Head(r.p)->GetValueCode() && r.bothFit) {
        return RunStep::kBoundary;
    }
    // After a full group of equal values the next group gets a beam of its own. This holds for
    // numbers divisible by 3, and not if the member is the last, which would be left alone as a
    // hook.
    if (i - r.tupletStart == number && i != r.n - 1 && number % 3 == 0) {
        bool alike = true;
        for (int j = r.tupletStart; j < i && alike; ++j) {
            alike = Head(m_members[static_cast<size_t>(j)].item)->GetValueCode() == Head(m)->GetValueCode();
        }
        if (alike) {
            return RunStep::kBoundary;
        }
    }
    // Written lengths are compared here instead of times, because a tuplet's members do not fall
    // on the meter's ticks. The remainder is kept, so the count goes on from the place within the
    // subgroup.
    if (((r.meterFlags & kSixteenthGrouping) && m_grid.sub16Length > 0 && m_running >= m_grid.sub16Length) ||
        ((r.meterFlags & kThirtySecondGrouping) && r.level > 2 && m_grid.sub32Length > 0 &&
         m_running >= m_grid.sub32Length)) {
        m_running = m_grid.sub16Length > 0 ? m_running % m_grid.sub16Length : 0;
        return RunStep::kEnd;
    }
    m_running += WrittenDuration(m);
    r.counted = true;
    // Two normal values' worth for each normal member: triplet sixteenths, with 2 in the time of
    // 3, give 2 * 120 * 2 = 480 ticks, and a member on a multiple of that opens a new run.
    const int group = 2 * CRawHead::GetValueTicks(Head(m)->GetValueCode()) * SecondOf(m);
    if (group > 0 && MemberTime(i) % group == 0) {
        return RunStep::kEnd;
    }
    return RunStep::kGoOn;
}

// Chooses the side of a beam that covers a single member. The ends are settled first, since a hook
// has to point into the group: the last member's goes left and the first one's right.
bool BeamEngine::SetHookLeft(int s, bool tupletBoundary)
{
    const int n = static_cast<int>(m_members.size());
    if (s == n - 1) {
        return true;
    }
    if (s == 0) {
        return false;
    }
    CBarItem* m = m_members[static_cast<size_t>(s)].item;
    const int ticks = CRawHead::GetValueTicks(Head(m)->GetValueCode());
    // A plain note off the grid of twice its value belongs to the note before it: a sixteenth at
    // 360 after a dotted eighth leaves 360 % 240 = 120 and points left, while one at 480 does not.
    if (TupletOf(m) == 0 && ticks > 0 && MemberTime(s) % (2 * ticks) != 0) {
        return true;
    }
    if (TupletOf(m) != 0 && TupletOf(m) == TupletOf(m_members[static_cast<size_t>(s - 1)].item)) {
        return true;
    }
    return tupletBoundary;
}

void BeamEngine::MarkFarSide(int s, int e, int level, BYTE* segments, int k, BYTE* segment)
{
    const int n = static_cast<int>(m_members.size());
    // Compares with the stem of the beam's first note, so SetStemsFromLine must already have
    // turned the stems.
    auto against = [&](int i) {
        CRawNote* note = NoteOf(m_members[static_cast<size_t>(i)].item);
        return note != nullptr && note->IsStemUp() != m_referenceUp;
    };
    // The highest near-side level and the highest far-side level covering the run's start.
    const int32_t start = SpanPos(s);
    int nearLevel = 1;
    int farLevel = 1;
    for (int j = 0; j < k; ++j) {
        // Only segments written before this one are looked at. Since levels are built in ascending
        // order, these are the beams this run has to be stacked on.
        const BYTE* seg = segments + BeamRecord::kSegmentSize * j;
        const int32_t a = LoadU16(seg + BeamSegment::kStartPos) + 1024 * LoadU8(seg + BeamSegment::kStartBar);
        const int32_t b = LoadU16(seg + BeamSegment::kEndPos) + 1024 * LoadU8(seg + BeamSegment::kEndBar);
        if (a <= start && start <= b) {
            int& top = (LoadU8(seg) & BeamSegment::kFarSide) ? farLevel : nearLevel;
            top = std::max(top, CBeam::SegmentLevel(seg));
        }
    }
    // Notes against the beam's direction carry this level on the far side of their stems; the inner ones count.
    int againstInner = 0;
    for (int i = s; i <= e; ++i) {
        if (CRawNote* note = NoteOf(m_members[static_cast<size_t>(i)].item)) {
            // A first assumption that the segment stays on the near side: notes turned the other
            // way then carry the lower levels beyond the stem side. The branches below overwrite
            // it if the segment changes sides.
            SetFarCount(note, against(i) ? level - 1 : 0);
            if (against(i) && i > 0 && i < n - 1) {
                ++againstInner;
            }
        }
    }
    // Trailing rests have no stem, so the last note stands in for the end of the run; without one
    // this falls back to s.
    int lastNote = e;
    while (lastNote > s && !IsNote(m_members[static_cast<size_t>(lastNote)].item)) {
        --lastNote;
    }
    // The primary takes level 1, so the far side starts at 2 even when no beam lies there yet.
    const int far = std::max(2, farLevel + 1);
    auto toFarSide = [&] {
        StoreU8(segment, static_cast<BYTE>((LoadU8(segment) & 0x1F) | BeamSegment::kFarSide |
                                           (far << BeamSegment::kLevelShift)));
    };
    const bool lone = s == e && against(s);
    // A run inside the beam moves over if its own notes call for it: a lone note turned the other
    // way, or at least two such inner notes. Its notes then all carry the near-side beams on the
    // other side.
    if ((lone || (s > 0 && againstInner > 1)) && ((n > 1 && against(1)) || against(e))) {
        toFarSide();
        for (int i = s; i <= e; ++i) {
            if (CRawNote* note = NoteOf(m_members[static_cast<size_t>(i)].item)) {
                SetFarCount(note, nearLevel - 1);
            }
        }
    } else if ((against(s) || against(lastNote)) && (s == 0 || e == n - 1)) {
        // A run touching an end of the beam moves over if one of its end notes is turned the other
        // way. With one near level and far at 2, the turned notes get 0 and the others 1.
        toFarSide();
        for (int i = s; i <= e; ++i) {
            if (CRawNote* note = NoteOf(m_members[static_cast<size_t>(i)].item)) {
                SetFarCount(note, against(i) ? nearLevel - 1 : far - 1);
            }
        }
    }
}

// Decides whether this segment shows the tuplet number; 0 means it does not. The number of the
// latest unbracketed starter is passed in, because the run's own first member may be bracketed.
int BeamEngine::TupletNumberFor(int s, int e, int level, int k, int starterNumber)
{
    CBarItem* first = m_members[static_cast<size_t>(s)].item;
    CBarItem* last = m_members[static_cast<size_t>(e)].item;
    if (IsBracketed(last)) {
        // Over a bracketed tuplet the first secondary beam shows the number, unless the tuplet item has an end at
        // this run and shows it itself.
        if (TupletOf(last) == 0 || level != 2 || TupletOf(first) == 0 || TupletItemAtRun(s, e)) {
            return 0;
        }
        return TupletOf(first);
    }
    // The run has to end in the tuplet kind it started with, or the number would stand over
    // foreign notes.
    if (starterNumber == 0 || starterNumber != TupletOf(last)) {
        return 0;
    }
    // A primary over more than one group of the tuplet would show one number for them all: each group's secondary
    // beam takes its own instead.
    int members = 0;
    for (const Member& m : m_members) {
        members += TupletOf(m.item) == starterNumber ? 1 : 0;
    }
    // Six members of triplets make 6 > 3, so the primary does not count as holder and each
    // secondary run may take its own 3; with three members the primary keeps it.
    const bool onPrimary = LoadU8(m_segments + BeamSegment::kTuplet) == starterNumber && members <= starterNumber;
    if (k == 0 || (GetBeamCount(s) == level && !onPrimary)) {
        return starterNumber;
    }
    return 0;
}

// Looks for a tuplet item of the same voice that starts at the run's first member or ends at its
// last. Both measures are searched, as the item lies in the measure where it starts; if they are
// the same one, it is merely searched twice.
bool BeamEngine::TupletItemAtRun(int s, int e) const
{
    const Member& first = m_members[static_cast<size_t>(s)];
    const Member& last = m_members[static_cast<size_t>(e)];
    const BYTE voice = first.item->GetVoice();
    const int lastMeasure = last.trkBar != nullptr ? last.trkBar->GetMeasure() : 0;
    for (CTrkBar* tb : { first.trkBar, last.trkBar }) {
        if (tb == nullptr) {
            continue;
        }
        for (CBarItem* item : tb->LiveItems()) {
            if (item->GetType() != kTupletItem || item->GetVoice() != voice) {
                continue;
            }
            if (tb == first.trkBar && item->GetPos() == first.item->GetPos()) {
                return true;
            }
            // The item's end is given as a number of measures after its own, so it is turned into
            // a measure number before the comparison.
            if (tb->GetMeasure() + item->GetEndBar() == lastMeasure && item->GetEndPos() == last.item->GetPos()) {
                return true;
            }
        }
    }
    return false;
}

// What the segment builder's steps share: the list being written and how far it has come.
struct BeamEngine::SegmentState {
    BYTE* segments { nullptr };
    int maxSegments { 0 };
    int level { 1 };
    int k { 0 };
    bool full { false };
    // The tuplet number of the latest member outside a bracketed tuplet that started a segment.
    int starterNumber { 0 };
};

// Writes the segments of the members into the beam and returns their number: 0 if there are no
// members or no room for a single one, -1 if the room ran out. In the last case the stored count
// and size stay unchanged, and callers treat both as no result.
int BeamEngine::BuildSegments(CBeam* beam, int capacity)
{
    const int n = static_cast<int>(m_members.size());
    SegmentState st;
    // The capacity covers the whole object in bytes, so the object word and the record up to its
    // first segment come off before dividing.
    st.maxSegments = std::min(BeamRecord::kMaxSegments,
                              (capacity - ItemRecord::kObjectWord - BeamRecord::kSegments) / BeamRecord::kSegmentSize);
    if (n == 0 || st.maxSegments < 1) {
        return 0;
    }
    SetStemsFromLine(beam);
    // After this: every note's stem points at the beam line and notes whose stems turned are laid out again.
    st.segments = beam->Segment(0);
    m_segments = st.segments;
    int firstNote = 0;
    while (firstNote < n && !IsNote(m_members[static_cast<size_t>(firstNote)].item)) {
        ++firstNote;
    }
    // Read after the stems have been set from the line; before that it could be the direction of
    // an earlier beam.
    m_referenceUp = firstNote < n && NoteOf(m_members[static_cast<size_t>(firstNote)].item)->IsStemUp();
    // Levels go outwards from the primary until one finds no member with that many beams. The
    // order is needed because MarkFarSide and TupletNumberFor look back at segments already
    // written.
    for (st.level = 1; st.level <= 8 && !st.full; ++st.level) {
        if (!BuildLevel(st)) {
            break;
        }
    }
    if (st.full) {
        return -1;
    }
    StoreSegmentCount(beam, st.k);
    LayOutMembers();
    return st.k;
}

// Derives the stem directions from the finished line, which is what lets one beam have stems on
// both sides. The end measure is turned into positions at 1024 a measure, to match SpanPos.
void BeamEngine::SetStemsFromLine(CBeam* beam)
{
    CStaff* startStaff = StaffFor(m_staffIndex, beam->GetStartStaffOffset());
    CStaff* endStaff = StaffFor(m_staffIndex, beam->GetEndStaffOffset());
    const int32_t sx = beam->GetPos();
    const int32_t ex = beam->GetEndPos() + 1024 * beam->GetEndBar();
    const int32_t sy = startStaff ? startStaff->StaffPosOffsetToY(beam->GetStartLine(), beam->GetStartFine()) : 0;
    const int32_t ey = endStaff ? endStaff->StaffPosOffsetToY(beam->GetEndLine(), beam->GetEndFine()) : 0;
    std::vector<CRawNote*> changed;
    for (int i = 0; i < static_cast<int>(m_members.size()); ++i) {
        CBarItem* item = m_members[static_cast<size_t>(i)].item;
        Head(item)->SetBeamed(TRUE);
        BYTE* shape = item->Rec() + NoteRecord::kShape;
        // Members after the first measure are marked as continuing a beam, and the mark is taken
        // off the others, since a note may have moved from one case to the other.
        StoreU8(shape, MeasureOf(i) > 0 ? (LoadU8(shape) | NoteRecord::kBeamContinues)
                                        : (LoadU8(shape) & ~NoteRecord::kBeamContinues));
        BYTE* value = item->Rec() + NoteRecord::kValue;
        StoreU8(value, m_fixedBeams > 0 ? (LoadU8(value) | NoteRecord::kHalfLength)
                                        : (LoadU8(value) & ~NoteRecord::kHalfLength));
        CRawNote* note = NoteOf(item);
        if (note == nullptr) {
            continue;
        }
        SetFarCount(note, 0);
        const int32_t beamY = InterpolateY(sx, sy, ex, ey, SpanPos(i));
        CStaff* staff = StaffFor(m_staffIndex, note->GetHeadStaffOffset(0));
        const int32_t noteY = staff ? staff->StaffPosToY(note->GetLine()) : 0;
        // Y grows downwards, so a smaller y for the beam means it lies above the note and the stem
        // goes up.
        const bool up = beamY < noteY;
        bool change = up != note->IsStemUp();
        note->SetStemUp(up);
        for (int h = 0; h < note->GetHeadCount(); ++h) {
            CStaff* hs = StaffFor(m_staffIndex, note->GetHeadStaffOffset(h));
            const int32_t hy = hs ? hs->StaffPosToY(note->GetHeadLine(h)) : 0;
            const bool beyond = up ? beamY > hy : beamY < hy;
            BYTE* ties = note->GetHead(h) + HeadRecord::kTies;
            const BYTE old = LoadU8(ties);
            const BYTE now = beyond ? (old | kBeyondBeam) : (old & ~kBeyondBeam);
            // A head changing sides counts as a change even if the stem keeps its direction, so a
            // chord crossed by the beam is laid out again too.
            change = change || now != old;
            StoreU8(ties, now);
        }
        if (change) {
            changed.push_back(note);
        }
    }
    // The layouts wait until the stems and marks of the whole group are set.
    for (CRawNote* note : changed) {
        note->Layout();
    }
}

// Writes the runs of one level from left to right. False means that no member reaches this level,
// which ends the building.
bool BeamEngine::BuildLevel(SegmentState& st)
{
    const int n = static_cast<int>(m_members.size());
    const int level = st.level;
    int i = 0;
    m_running = 0;
    while (i < n && GetBeamCount(i) < level && !(level == 1 && !m_automatic)) {
        // Skipped members still count towards the running length, so the first run knows how far
        // into its subgroup it starts.
        m_running += WrittenDuration(m_members[static_cast<size_t>(i)].item);
        ++i;
    }
    if (i >= n) {
        return false;
    }
    SetBeatGrid(BarOf(i), MemberTime(i));
    if (m_grid.sub16Length > 0) {
        m_running %= m_grid.sub16Length;
    }
    for (; i < n; ++i) {
        CBarItem* m = m_members[static_cast<size_t>(i)].item;
        m_running += WrittenDuration(m);
        // Member times start again with the measure, so the grid of the measure before would not
        // fit.
        if (i > 0 && MeasureOf(i) != MeasureOf(i - 1)) {
            SetBeatGrid(BarOf(i), MemberTime(i));
        }
        AdvanceSubGroups(BarOf(i), MemberTime(i));
        // Once a segment stands, a rest may not start another. This also passes over the rests
        // that BuildSegment trimmed from the end of a run.
        if (st.k > 0 && !IsNote(m)) {
            continue;
        }
        if (GetBeamCount(i) < level && !(IsRest(m) && !m_automatic)) {
            continue;
        }
        if (st.k >= st.maxSegments) {
            st.full = true;
            break;
        }
        // The index comes back as the last member of the run, and the loop's increment goes on to
        // the one after it.
        i = BuildSegment(st, i);
        ++st.k;
    }
    return true;
}

// Writes one segment starting at member s and returns the last member it covers.
int BeamEngine::BuildSegment(SegmentState& st, int s)
{
    const int n = static_cast<int>(m_members.size());
    CBarItem* m = m_members[static_cast<size_t>(s)].item;
    BYTE* seg = OpenSegment(st, s);
    if (!IsBracketed(m)) {
        st.starterNumber = TupletOf(m);
    }
    int e = s;
    const int boundary = ExtendSegment(s, st.level, seg, &e);
    if (st.level > 1) {
        MarkFarSide(s, e, st.level, st.segments, st.k, seg);
    }
    // Loaded after MarkFarSide, which may have rewritten the level and side in this byte.
    BYTE flags = LoadU8(seg);
    // Trailing rests are left out where the run ends.
    if (e > s && !IsNote(m_members[static_cast<size_t>(e)].item) && (m_automatic || (e - s >= 2 && e + 1 < n - 1))) {
        while (e > s && !IsNote(m_members[static_cast<size_t>(e)].item)) {
            --e;
        }
    }
    CBarItem* last = m_members[static_cast<size_t>(e)].item;
    StoreU16(seg + BeamSegment::kEndPos, last->GetPos());
    StoreU8(seg + BeamSegment::kEndBar, static_cast<BYTE>(MeasureOf(e)));
    CRawNote* lastNote = NoteOf(last);
    const bool lastUp = lastNote != nullptr ? lastNote->IsStemUp() : true;
    if (e == s) {
        flags |= BeamSegment::kHook;
        if (SetHookLeft(s, boundary == 1)) {
            flags |= BeamSegment::kHookLeft;
        }
        // A hook has one stem, so both direction bits are set from it, replacing the one
        // OpenSegment had put in.
        flags = static_cast<BYTE>((flags & ~(BeamSegment::kFirstUp | BeamSegment::kLastUp)) |
                                  (lastUp ? BeamSegment::kFirstUp | BeamSegment::kLastUp : 0));
    } else if (lastUp) {
        flags |= BeamSegment::kLastUp;
    }
    StoreU8(seg, flags);
    StoreU8(seg + BeamSegment::kTuplet, static_cast<BYTE>(TupletNumberFor(s, e, st.level, st.k, st.starterNumber)));
    if (st.k > 0 && LoadU8(seg + BeamSegment::kTuplet) != 0 && !IsBracketed(last)) {
        // The number moves from the primary to the secondary beam that spans its group.
        StoreU8(st.segments + BeamSegment::kTuplet, 0);
    }
    return e;
}

// Clears the slot and fills in the start. The end measure is set to the start's as well, which is
// right for a run that takes no further member.
BYTE* BeamEngine::OpenSegment(const SegmentState& st, int s)
{
    CBarItem* m = m_members[static_cast<size_t>(s)].item;
    BYTE* seg = st.segments + BeamRecord::kSegmentSize * st.k;
    BYTE keep[BeamRecord::kSegmentSize];
    // The old contents are saved because the slot is wiped as a whole, and some adjustments have
    // to survive that.
    std::memcpy(keep, seg, sizeof keep);
    std::memset(seg, 0, BeamRecord::kSegmentSize);
    // The primary keeps its adjustments (its y fields are the line's fine offsets), a tremolo beam all.
    if (st.k == 0 || m_fixedBeams > 0) {
        std::memcpy(seg + BeamSegment::kStartX, keep + BeamSegment::kStartX, 8);
    }
    BYTE flags = static_cast<BYTE>(st.level << BeamSegment::kLevelShift);
    CRawNote* note = NoteOf(m);
    // A segment that starts on a rest takes the direction of the beam's first note.
    if (note != nullptr ? note->IsStemUp() : m_referenceUp) {
        flags |= BeamSegment::kFirstUp;
    }
    StoreU8(seg, flags);
    StoreU16(seg + BeamSegment::kStartPos, m->GetPos());
    StoreU8(seg + BeamSegment::kStartBar, static_cast<BYTE>(MeasureOf(s)));
    StoreU8(seg + BeamSegment::kEndBar, static_cast<BYTE>(MeasureOf(s)));
    return seg;
}

// Brings the record in line with the segments written: the count, the mode bits from the engine's
// current run, and the size that follows from the count.
void BeamEngine::StoreSegmentCount(CBeam* beam, int k) const
{
    beam->SetSegmentCount(k);
    BYTE flags = beam->GetBeamFlags();
    flags = static_cast<BYTE>(m_automatic ? flags | BeamRecord::kAutomatic : flags & ~BeamRecord::kAutomatic);
    flags = static_cast<BYTE>(m_fixedBeams > 0 ? flags | BeamRecord::kTremolo : flags & ~BeamRecord::kTremolo);
    beam->SetBeamFlags(flags);
    beam->SetSize(CBeam::SizeFor(k));
}

void BeamEngine::LayOutMembers() const
{
    // The flag's former value is put back at the end, so a call made while it is already set
    // leaves it set.
    const bool saved = g_layingOutBeams;
    g_layingOutBeams = true;
    CTrkBar* seen = nullptr;
    for (const Member& m : m_members) {
        if (m.trkBar != seen) {
            seen = m.trkBar;
            CContextScope scope;
            if (m.trkBar != nullptr) {
                m.trkBar->SetContext();
            }
            m.item->Layout();
        }
    }
    g_layingOutBeams = saved;
}

/// Relayout of one beam

// The line a beam had before its relayout, to keep its slope where an end moves in.
struct BeamEngine::OldLine {
    int32_t start { 0 };
    int startLine { 0 };
    int32_t end { 0 };
    int endLine { 0 };

    SHORT At(int32_t x) const
    {
        return InterpolateYShort(static_cast<SHORT>(start), static_cast<SHORT>(startLine), static_cast<SHORT>(end),
                                 static_cast<SHORT>(endLine), static_cast<SHORT>(x));
    }
};

// Lays out one beam of the context's track measure again. Bit 1 of the options recomputes the
// line, and bit 2 lets that choose the direction. The caller has to go on with the returned
// pointer: the beam may have grown into another place, or be null because it was dissolved or
// could not grow.
CBeam* BeamEngine::LayoutBeam(CBeam* beam, int options)
{
    CTrkBar* trkBar = Current().trkBar;
    if (beam == nullptr || trkBar == nullptr) {
        return beam;
    }
    // Taken before anything changes the beam, because recalculating the line below overwrites its
    // ends.
    const OldLine old { beam->GetPos(), beam->GetStartLine(), beam->GetEndPos() + 1024 * beam->GetEndBar(),
                        beam->GetEndLine() };
    m_members.clear();
    m_trkBar = trkBar;
    m_staffIndex = trkBar->GetTrackIndex();
    m_automatic = (beam->GetBeamFlags() & BeamRecord::kAutomatic) != 0;
    // A tremolo beam has one segment per beam, so its count gives back the number the run was
    // started with.
    m_fixedBeams = beam->IsTremolo() ? beam->GetSegmentCount() : 0;
    CollectBeamNotes(beam, trkBar);
    // A rest left alone under the beam keeps the beam as it stands.
    if (m_members.size() == 1 && IsRest(m_members.front().item)) {
        return beam;
    }
    MarkBracketedMembers();
    if (DissolvesOnRelayout(beam)) {
        for (const Member& m : m_members) {
            Head(m.item)->SetBeamed(FALSE);
        }
        beam->Delete();
        return nullptr;
    }
    if (options & 1) {
        RecalcLineOverMembers(beam, (options & 2) != 0);
    }
    beam->SetKindByte(beam->GetKindByte() & ~BeamRecord::kRegroup);
    // The work buffer holds the largest beam, and the record as it stands when that is larger still.
    std::vector<BYTE> work(
        static_cast<size_t>(std::max<int>(CBeam::SizeFor(BeamRecord::kMaxSegments), beam->GetSize())), 0);
    // Segments are built in a copy, as the record in the measure may have no room for more of
    // them. If building fails, that record still has its old segments.
    std::memcpy(work.data(), beam, static_cast<size_t>(beam->GetSize()));
    CBeam* w = reinterpret_cast<CBeam*>(work.data());
    SetExtentFromMembers(w, old, (options & 1) != 0);
    const int16_t oldSize = beam->GetSize();
    if (BuildSegments(w, static_cast<int>(work.size())) <= 0) {
        return beam;
    }
    return CopyBackRelaidBeam(beam, w, oldSize, trkBar);
}

// Gathers the members from the notes the beam covers, in its own measure and the later ones up to
// its end measure.
void BeamEngine::CollectBeamNotes(CBeam* beam, CTrkBar* trkBar)
{
    for (int bar = 0; bar <= beam->GetEndBar(); ++bar) {
        CTrkBar* tb = bar == 0 ? trkBar : trkBar->GetLaterTrkBar(bar);
        if (tb == nullptr) {
            break;
        }
        // The stems of the notes in a later measure change with the beam: the edit that lays it out saves that
        // measure too, as it may have saved only the beam's own.
        if (bar > 0) {
            CScore* score = tb->FindScore();
            if (CVesDoc* doc = score != nullptr ? score->GetDocument() : nullptr) {
                doc->BackupTrackBar(tb->GetMeasure(), tb->GetTrackIndex());
            }
        }
        for (CBarItem* item : tb->LiveItems()) {
            // In the end measure the first note or rest past the beam's end stops the walk; items
            // of other kinds are not in time order and do not.
            if (bar == beam->GetEndBar() && BeamEngineIsRhythm(item) && item->GetPos() > beam->GetEndPos()) {
                break;
            }
            if (!beam->CoversNote(item, bar)) {
                continue;
            }
            // Notes with a hidden rhythm leave the beam, and so do rests outside tuplets if it is
            // automatic. Their mark is cleared, so they do not pass for beamed notes.
            if (RhythmHidden(item) || (IsRest(item) && m_automatic && TupletOf(item) == 0)) {
                Head(item)->SetBeamed(FALSE);
                continue;
            }
            CBarItem* tuplet = (LoadU8(item->Rec() + NoteRecord::kShape) & NoteRecord::kInTuplet)
                                   ? tb->FindTuplet(item, false)
                                   : nullptr;
            AddMember(item, tb, tuplet);
        }
    }
}

void BeamEngine::MarkBracketedMembers()
{
    // Notes whose tuplet item stands take its mark.
    for (const Member& m : m_members) {
        if (m.tuplet != nullptr) {
            BYTE* shape = m.item->Rec() + NoteRecord::kShape;
            StoreU8(shape, LoadU8(shape) | NoteRecord::kInTuplet);
        }
    }
}

// An automatic beam needs two members at different positions; one inside a single measure whose
// first and last member coincide has no length. A beam made by hand goes only when it has no
// members.
bool BeamEngine::DissolvesOnRelayout(CBeam* beam) const
{
    const int n = static_cast<int>(m_members.size());
    return n == 0 ||
           (m_automatic &&
            (n < 2 || (m_members.front().item->GetPos() == m_members.back().item->GetPos() && beam->GetEndBar() == 0)));
}

// Rests may stand at the ends of the members, but the line has to hang on notes, so the first and
// last note are looked up. Without a note the line stays as it is.
void BeamEngine::RecalcLineOverMembers(CBeam* beam, bool allowAuto)
{
    CRawNote* first = nullptr;
    CRawNote* last = nullptr;
    for (const Member& m : m_members) {
        if (CRawNote* note = NoteOf(m.item)) {
            first = first ? first : note;
            last = note;
        }
    }
    if (first != nullptr) {
        CalcLine(beam, first, last, allowAuto);
    }
}

// Fits the copy's start and end to the members that are left.
void BeamEngine::SetExtentFromMembers(CBeam* w, const OldLine& old, bool keepSlope)
{
    const int n = static_cast<int>(m_members.size());
    CBarItem* firstItem = m_members.front().item;
    CBarItem* lastItem = m_members.back().item;
    w->SetTime(firstItem->GetTime());
    w->SetPos(firstItem->GetPos());
    StoreU8(w->Segment(0) + BeamSegment::kStartBar, 0);
    w->SetStartStaffOffset(firstItem->GetPartStaffOffset(0));
    const int16_t endBar = static_cast<int16_t>(MeasureOf(n - 1));
    const int32_t newEnd = lastItem->GetPos() + 1024 * endBar;
    // Only an end that moved inwards takes its height from the old line; one that moved outwards
    // has no point on it to read.
    if (keepSlope && firstItem->GetPos() > old.start) {
        w->SetStartLine(old.At(firstItem->GetPos()));
    }
    w->SetEnd(endBar, lastItem->GetPos());
    w->SetEndStaffOffset(lastItem->GetPartStaffOffset(0));
    if (endBar != 0) {
        StoreU8(lastItem->Rec() + NoteRecord::kShape,
                LoadU8(lastItem->Rec() + NoteRecord::kShape) | NoteRecord::kBeamContinues);
    }
    if (keepSlope && newEnd < old.end) {
        w->SetEndLine(old.At(newEnd));
    }
}

CBeam* BeamEngine::CopyBackRelaidBeam(CBeam* beam, CBeam* w, int16_t oldSize, CTrkBar* trkBar)
{
    const int16_t newSize = w->GetSize();
    // The record grows when needed but does not shrink: a smaller result is written with the old
    // size, so the other records of the measure stay where they are.
    if (newSize > oldSize) {
        CBarItem* grown = trkBar->ResizeItem(beam, newSize - oldSize);
        if (grown == nullptr) {
            return nullptr;
        }
        beam = static_cast<CBeam*>(grown);
    } else {
        w->SetSize(oldSize);
    }
    // Copy all but the object word.
    std::memcpy(beam->Rec(), w->Rec(), static_cast<size_t>(w->GetSize() - ItemRecord::kObjectWord));
    return beam;
}

/// Grouping

// What the steps of taking a group by the meter share: the group's first note and where it stands in its beat.
struct BeamEngine::MeterGroup {
    bool onStart { false };
    int beatLength { 480 };
    int firstBeat { 0 };
    int firstDuration { 0 };
    // Every member so far has the grid's number of beams.
    bool uniform { true };
    // The group's size after its last whole member: a tuplet cut short falls back to it.
    size_t cutBack { 0 };
};

// Takes the next automatic group from the candidates, starting at m_cursor. Grace notes are
// counted and passed over, for the second pass of BuildGroupBeams. A group of one is emptied, as
// it needs no beam.
bool BeamEngine::TakeMeterGroup(std::vector<Member>& group)
{
    MeterGroup g;
    while (m_cursor < m_candidates.size()) {
        const Member& c = m_candidates[m_cursor];
        CBarItem* item = c.item;
        if (Head(item)->IsGrace()) {
            ++m_graceMet;
            ++m_cursor;
            continue;
        }
        // A rest outside a tuplet, an unflagged note or one with a hidden rhythm ends the group
        // and is used up; rests inside tuplets may be beamed over.
        if ((IsRest(item) && TupletOf(item) == 0) || (IsNote(item) && (Flags(item) == 0 || RhythmHidden(item)))) {
            ++m_cursor;
            break;
        }
        if (group.empty()) {
            OpenMeterGroup(g, c);
        } else {
            const MeterStep step = NextMeterStep(g, group, c);
            if (step == MeterStep::kCut) {
                group.resize(g.cutBack);
            }
            // The cursor stays on the member that did not join, so it opens the next group.
            if (step != MeterStep::kJoin) {
                break;
            }
        }
        group.push_back(c);
        g.cutBack = group.size();
        ++m_cursor;
    }
    if (group.size() == 1) {
        group.clear();
    }
    return true;
}

// Sets the grid by the group's first member and notes what later ones are compared with. A bar of
// 1920 ticks with 4 beats has beats of 480, so time 960 lies in beat 2, counted from 0.
void BeamEngine::OpenMeterGroup(MeterGroup& g, const Member& c)
{
    const int time = c.item->GetTime();
    const CBar* bar = c.trkBar ? c.trkBar->GetBar() : nullptr;
    SetBeatGrid(bar, time);
    g.onStart = time == m_grid.groupStart;
    if (bar != nullptr && bar->GetBeatsPerBar() > 0) {
        g.beatLength = std::max(1, bar->GetBarLength() / bar->GetBeatsPerBar());
    }
    g.firstBeat = time / g.beatLength;
    g.firstDuration = Duration(c.item);
    g.uniform = Flags(c.item) == m_grid.level;
}

BeamEngine::MeterStep BeamEngine::NextMeterStep(MeterGroup& g, const std::vector<Member>& group, const Member& c) const
{
    CBarItem* item = c.item;
    const int time = item->GetTime();
    // The end of the beat group is a hard limit, and a tremolo beam joins two notes at most.
    if (time >= m_grid.groupEnd || (m_fixedBeams > 0 && group.size() >= 2)) {
        return MeterStep::kStop;
    }
    CBarItem* first = group.front().item;
    const int duration = Duration(item);
    const int span = TupletOf(item) * duration;
    if (time / g.beatLength == g.firstBeat) {
        // A tuplet of notes with the grid's single beam has nowhere but that beam to show its number: the next
        // tuplet group of the beat takes a beam of its own (two triplets of eighths in a 2/2 beat).
        if (TupletOf(item) != 0 && TupletOf(item) == TupletOf(first) && duration == g.firstDuration &&
            Flags(item) <= m_grid.level && span > 0 && time % span == 0) {
            return MeterStep::kCut;
        }
        if (Flags(item) != m_grid.level) {
            g.uniform = false;
        }
        return MeterStep::kJoin;
    }
    if (TupletOf(item) == 0 || duration != g.firstDuration) {
        const CBar* bar = c.trkBar ? c.trkBar->GetBar() : nullptr;
        // Beats of a quarter or longer are joined only for a plain row: started on the group's
        // start, equal in value and length, with one flag. Eighths from 0 go on over 480 if the
        // group does, while a sixteenth at 480 starts its own beam.
        const int denominator = bar != nullptr ? LoadU8(bar->Meter() + MeterRecord::kDenominator) : 4;
        const bool cut =
            Flags(item) < m_grid.level ||
            (denominator < 8 && (!g.onStart || duration != g.firstDuration || !g.uniform ||
                                 Head(item)->GetValueCode() != Head(first)->GetValueCode() || Flags(item) > 1));
        return cut ? MeterStep::kCut : MeterStep::kJoin;
    }
    // A tuplet may cross a beat, but a new group of it starts a new beam: with 3 members of 160
    // ticks that is each multiple of 480.
    return span > 0 && time % span == 0 ? MeterStep::kCut : MeterStep::kJoin;
}

// Pass 0 takes ordinary notes and pass 1 grace notes, so the two do not share a beam. A group may
// come back empty; the caller repeats until the cursor reaches the end.
bool BeamEngine::TakeGroup(int pass, std::vector<Member>& group)
{
    group.clear();
    if (m_automatic && pass == 0) {
        return TakeMeterGroup(group);
    }
    bool graceSeen = false;
    while (m_cursor < m_candidates.size()) {
        const Member& c = m_candidates[m_cursor];
        CBarItem* item = c.item;
        const bool grace = Head(item)->IsGrace();
        if (grace) {
            ++m_graceMet;
        }
        // The first ordinary note after grace notes closes their group and is left for the next
        // call, which skips it.
        if (pass == 1 && !grace && graceSeen) {
            break;
        }
        ++m_cursor;
        if (grace != (pass == 1)) {
            continue;
        }
        if (pass == 1 && m_automatic && IsNote(item) && (Flags(item) == 0 || RhythmHidden(item))) {
            break;
        }
        graceSeen = graceSeen || grace;
        group.push_back(c);
        if (m_fixedBeams > 0 && group.size() >= 2) {
            break;
        }
    }
    return true;
}

// Builds a whole beam in the given buffer and returns its number of segments, or 0 if the group
// gives none. The members are taken before the end is set, since MeasureOf reads them, and the
// line is computed before the segments, since stems follow it.
int BeamEngine::BuildBeam(CBeam* beam, int capacity, const std::vector<Member>& group)
{
    new (beam) CBeam;
    beam->InitNew();
    const auto [first, last] = MarkBeamFromGroup(beam, group);
    if (first == nullptr || (m_automatic && first == last)) {
        return 0;
    }
    // If an end note is still in a beam, CalcLine may not turn the stems, and the first note's
    // direction stands.
    const bool endsBeamed = first->IsBeamed() || last->IsBeamed();
    // The beam takes over a scale only if both end notes have one.
    if (LoadU8(first->Rec() + ItemRecord::kScale) != 0 && LoadU8(last->Rec() + ItemRecord::kScale) != 0) {
        StoreU8(beam->Rec() + ItemRecord::kScale, LoadU8(first->Rec() + ItemRecord::kScale));
    }
    CBarItem* from = m_automatic ? static_cast<CBarItem*>(first) : group.front().item;
    CBarItem* to = m_automatic ? static_cast<CBarItem*>(last) : group.back().item;
    TakeBeamMembers(group, from, to);
    beam->SetVoice(first->GetVoice());
    beam->SetTime(from->GetTime());
    beam->SetPos(from->GetPos());
    beam->SetEnd(static_cast<int16_t>(MeasureOf(static_cast<int>(m_members.size()) - 1)), to->GetPos());
    CalcLine(beam, first, last, !endsBeamed);
    const int code = first->GetValueCode();
    if (code <= 1 || (m_fixedBeams > 0 && (code == 2 || code == 3))) {
        beam->SetBeamFlags(beam->GetBeamFlags() | BeamRecord::kOwnStems);
    }
    if (beam->IsGraceBeam()) {
        StoreU8(beam->Rec() + ItemRecord::kScale, LoadU8(first->Rec() + ItemRecord::kScale));
    }
    const int k = BuildSegments(beam, capacity);
    if (k <= 0) {
        return 0;
    }
    if (m_fixedBeams > 0) {
        SetTremoloSegments(beam, code, k);
    }
    return k;
}

// The hidden flag is set first and falls with the first visible member, so a beam is hidden only
// if its whole group is; one grace note is enough for the grace flag.
std::pair<CRawNote*, CRawNote*> BeamEngine::MarkBeamFromGroup(CBeam* beam, const std::vector<Member>& group)
{
    beam->SetBeamFlags(beam->GetBeamFlags() & ~BeamRecord::kGrace);
    beam->SetFlags(beam->GetFlags() | BarItemRecord::kHidden);
    CRawNote* first = nullptr;
    CRawNote* last = nullptr;
    for (const Member& m : group) {
        if (Head(m.item)->IsGrace()) {
            beam->SetBeamFlags(beam->GetBeamFlags() | BeamRecord::kGrace);
        }
        if (!m.item->IsHidden()) {
            beam->SetFlags(beam->GetFlags() & ~BarItemRecord::kHidden);
        }
        if (CRawNote* note = NoteOf(m.item)) {
            first = first ? first : note;
            last = note;
        }
    }
    return { first, last };
}

void BeamEngine::TakeBeamMembers(const std::vector<Member>& group, const CBarItem* from, const CBarItem* to)
{
    m_members.clear();
    for (const Member& m : group) {
        AddMember(m.item, m.trkBar, m.tuplet);
    }
    if (!m_automatic) {
        return;
    }
    // The automatic extent runs from the first note to the last: rests around them are left out.
    std::vector<Member> kept;
    bool in = false;
    for (const Member& m : m_members) {
        in = in || m.item == from;
        if (in) {
            kept.push_back(m);
        }
        if (m.item == to) {
            break;
        }
    }
    m_members = kept;
}

// Codes up to 1 and code 3 detach all the beams from the stems. For the others the primary stays
// joined and the inset of 120 at either end starts with the second segment.
void BeamEngine::SetTremoloSegments(CBeam* beam, int code, int k)
{
    const bool joins = !(code <= 1 || code == 3);
    BYTE staffByte = LoadU8(beam->Rec() + BeamRecord::kStaffByte);
    staffByte =
        static_cast<BYTE>(joins ? staffByte | BeamRecord::kPrimaryJoins : staffByte & ~BeamRecord::kPrimaryJoins);
    StoreU8(beam->Rec() + BeamRecord::kStaffByte, staffByte);
    for (int i = joins ? 1 : 0; i < k; ++i) {
        StoreI16(beam->Segment(i) + BeamSegment::kStartX, 120);
        StoreI16(beam->Segment(i) + BeamSegment::kEndX, -120);
    }
}

// A beam built for a group, waiting in its work buffer to go into the track measure of the group's first member.
struct BeamEngine::BuiltBeam {
    std::vector<BYTE> record;
    CTrkBar* trkBar;
};

// Beams the collected candidates. A single one in a tremolo run has no partner to be beamed to, so
// it gets a tremolo mark.
bool BeamEngine::MakeBeams(bool invalidate)
{
    if (m_candidates.size() == 1 && m_fixedBeams > 0) {
        return MakeTremoloMark();
    }
    std::vector<BuiltBeam> built;
    BuildGroupBeams(built);
    // The remembered answer about voices belongs to this run alone; a later relayout has to ask
    // again.
    m_voicesKnownFor = nullptr;
    return PlaceBuiltBeams(built, invalidate);
}

bool BeamEngine::MakeTremoloMark()
{
    CRawNote* note = NoteOf(m_candidates[0].item);
    if (note == nullptr) {
        return false;
    }
    // Removing a mark may move the note: each removal answers where it now lies. Code 35 (the natural
    // harmonic) is no tremolo and stays.
    for (int i = note->GetMarkCount() - 1; i >= 0; --i) {
        const int code = LoadU8(note->GetMark(static_cast<int16_t>(i)) + MarkRecord::kCode);
        if (CNoteMark::IsTremolo(code)) {
            note = static_cast<CRawNote*>(note->RemoveMark(static_cast<int16_t>(i)));
        }
    }
    BYTE mark[MarkRecord::kLargestSize] {};
    // One beam gives the first tremolo code, and larger numbers count up from it to the last code.
    const int code = std::min<int>(CNoteMark::kFirstTremolo - 1 + m_fixedBeams, CNoteMark::kLastTremolo);
    if (!note->InitMark(mark, code, 0)) {
        StoreI16(mark + MarkRecord::kSize, 8);
        StoreU8(mark + MarkRecord::kCode, static_cast<BYTE>(code));
    }
    // A mark that could not be added (a full list, a buffer that cannot grow) leaves the count as it was.
    const int before = note->GetMarkCount();
    return note->AddMark(mark)->GetMarkCount() == before + 1;
}

// Beams wait in their buffers until the groups are done, so nothing is inserted into a track
// measure while the candidates are still being read.
void BeamEngine::BuildGroupBeams(std::vector<BuiltBeam>& built)
{
    // Building the beams changes no note's voice: whether the first candidate's measure has notes in two voices
    // is found once for every beam of the run that starts there.
    m_voicesKnownFor = m_candidates.empty() ? nullptr : m_candidates.front().trkBar;
    m_twoVoicesKnown = m_voicesKnownFor != nullptr && m_voicesKnownFor->HasNotesInTwoVoices();
    std::vector<Member> group;
    for (int pass = 0; pass < 2; ++pass) {
        // Pass 0 has counted the grace notes it passed over, so a run without them saves the
        // second walk.
        if (pass == 1 && m_graceMet == 0) {
            break;
        }
        m_cursor = 0;
        m_graceMet = 0;
        while (m_cursor < m_candidates.size()) {
            TakeGroup(pass, group);
            // An automatic beam needs two members. By hand one is enough, and BuildBeam decides
            // what comes of it.
            if (static_cast<int>(group.size()) < (m_automatic ? 2 : 1)) {
                continue;
            }
            LeaveBeamsOfGroup(group);
            std::vector<BYTE> buffer(static_cast<size_t>(CBeam::SizeFor(BeamRecord::kMaxSegments)), 0);
            CBeam* beam = reinterpret_cast<CBeam*>(buffer.data());
            if (BuildBeam(beam, static_cast<int>(buffer.size()), group) > 0) {
                buffer.resize(static_cast<size_t>(beam->GetSize()));
                built.push_back({ std::move(buffer), group.front().trkBar });
            } else {
                // No beam for the group: its notes keep their own stems and flags.
                for (const Member& m : group) {
                    Head(m.item)->SetBeamed(FALSE);
                }
            }
        }
    }
}

void BeamEngine::LeaveBeamsOfGroup(const std::vector<Member>& group)
{
    for (const Member& m : group) {
        if (m.trkBar == nullptr || !(LoadU8(m.item->Rec() + NoteRecord::kShape) & NoteRecord::kBeamed)) {
            continue;
        }
        for (CBarItem* old : m.trkBar->CollectAttached(m.item, CTrkBar::kBeams)) {
            CBeam* oldBeam = static_cast<CBeam*>(old);
            // A tremolo beam is removed only through the note it starts at; an ordinary one goes
            // with whichever member it holds.
            if (!oldBeam->IsTremolo() || oldBeam->GetPos() == m.item->GetPos()) {
                CContextScope scope;
                m.trkBar->SetContext();
                oldBeam->Delete();
            }
        }
    }
}

bool BeamEngine::PlaceBuiltBeams(std::vector<BuiltBeam>& built, bool invalidate)
{
    for (BuiltBeam& b : built) {
        if (b.trkBar == nullptr) {
            return false;
        }
        CBarItem* placed = b.trkBar->InsertItem(reinterpret_cast<CBarItem*>(b.record.data()));
        if (placed == nullptr) {
            return false;
        }
        if (invalidate) {
            placed->Invalidate();
        }
    }
    std::vector<CTrkBar*> touched;
    for (const BuiltBeam& b : built) {
        // Several beams may have gone into one track measure, whose times are worked out once.
        if (std::find(touched.begin(), touched.end(), b.trkBar) == touched.end()) {
            touched.push_back(b.trkBar);
            b.trkBar->RecalcTimes();
        }
    }
    return true;
}

// What the steps of grouping a range share: the range as it settles and the run's options to restore.
struct BeamEngine::RangeState {
    CTrkBar* trkBar { nullptr };
    const CBar* bar { nullptr };
    BYTE voice { 0 };
    int32_t start { 0 };
    int32_t from { 0 };
    int32_t end { 0 };
    bool automatic { true };
    int fixedBeams { 0 };
    // Beams from earlier measures that range members left, with their own track measures.
    struct Earlier {
        CBarItem* beam;
        CTrkBar* home;
    };
    std::vector<Earlier> earlier;
    // Whether a beam of this measure lost a member and is marked for relayout.
    bool ownBeams { false };

    // The range includes both of its ends. It follows from and end as they stand at the time of
    // the call, so it is meaningful once DeleteRangeBeams has settled them.
    bool InRange(CBarItem* item) const
    {
        return BeamEngineIsRhythm(item) && item->GetVoice() == voice && item->GetTime() >= from &&
               item->GetTime() <= end;
    }
};

// Beams one voice again between two times of the track measure given to Begin; without one it
// fails. Fewer than two candidates leave nothing to beam, which counts as success.
bool BeamEngine::GroupRange(BYTE voice, int32_t start, int32_t end)
{
    CTrkBar* trkBar = m_trkBar;
    if (trkBar == nullptr) {
        return false;
    }
    RangeState r;
    r.trkBar = trkBar;
    r.bar = trkBar->GetBar();
    r.voice = voice;
    r.start = start;
    r.end = end;
    FindRangeStart(r);
    // After this: the range runs from r.from to r.end.
    DeleteRangeBeams(r);
    // Laying a beam out again may grow it and move the records of its track measure, so the range's notes first
    // leave their beams, then those beams are laid out again, and only then are the candidates taken.
    r.automatic = m_automatic;
    r.fixedBeams = m_fixedBeams;
    LeaveOldBeams(r);
    RelayOldBeams(r);
    RestoreRun(r);
    const bool tuplets = CollectRangeCandidates(r);
    if (m_candidates.size() > 1) {
        if (!MakeBeams(false)) {
            return false;
        }
        if (tuplets) {
            trkBar->UpdateMarkedItems();
        }
    }
    return true;
}

// Moves the start back to a place where a beam may begin, normally the start of its beat group.
// The walk ends at the first note that is not of the grid's value, and a group without one is
// taken whole.
void BeamEngine::FindRangeStart(RangeState& r)
{
    SetBeatGrid(r.bar, r.start);
    r.from = m_grid.groupStart;
    // A beat group whose notes are not all of the grid's value is regrouped only from the meter unit holding the
    // start; a tuplet member standing at the start on a group boundary of its own starts it there.
    const int unit = r.bar != nullptr ? std::max<int>(1, LoadU16(r.bar->Meter() + MeterRecord::kUnitTicks)) : 480;
    int firstTuplet = -1;
    for (CBarItem* item : r.trkBar->LiveItems()) {
        if (!BeamEngineIsRhythm(item) || item->GetVoice() != r.voice || item->GetTime() < r.from ||
            item->GetTime() > r.end) {
            continue;
        }
        const int time = item->GetTime();
        if (time >= m_grid.groupEnd) {
            break;
        }
        if (firstTuplet < 0) {
            firstTuplet = TupletOf(item);
        }
        const int dur = Duration(item);
        if (TupletOf(item) != 0 && time == r.start && dur > 0 && time % (TupletOf(item) * dur) == 0) {
            r.from = r.start;
            break;
        }
        if (Flags(item) != m_grid.level) {
            if (m_grid.groupStart + unit <= r.start && (TupletOf(item) == 0 || TupletOf(item) != firstTuplet)) {
                r.from = m_grid.groupStart;
                // Steps by meter units to the last one not after the start: with a unit of 480 and
                // a start of 1000, it goes from 0 over 480 to 960.
                while (r.from + unit <= r.start) {
                    r.from += unit;
                }
            }
            break;
        }
    }
}

void BeamEngine::DeleteRangeBeams(RangeState& r)
{
    // Beams of the voice starting in the range go; their notes leave them. A range with an end takes in the rest
    // of each such beam, so none of its notes is left beamed without it.
    for (CBarItem* item : r.trkBar->LiveItems()) {
        if (item->GetType() == kBeamItem && item->GetVoice() == r.voice && item->GetTime() >= r.from &&
            item->GetTime() <= r.end) {
            // The end can grow during the walk, so beams further on that start in the added part
            // are removed as well.
            if (r.end != 32767) {
                const int32_t reach = item->GetEndBar() != 0 ? (r.bar != nullptr ? r.bar->GetBarLength() : r.end)
                                                             : r.trkBar->GetVoiceEndBefore(r.voice, item->GetEndPos());
                r.end = std::max(r.end, reach);
            }
            item->Delete();
        }
    }
}

void BeamEngine::LeaveOldBeams(RangeState& r)
{
    // Notes of the range leave the beams that started before it (here or in an earlier measure); those beams are
    // laid out again without them. The engine's own state is kept meanwhile.
    CTrkBar* trkBar = r.trkBar;
    CScore* score = trkBar->FindScore();
    bool unbeamedMet = false;
    for (CBarItem* item : trkBar->LiveItems()) {
        if (!r.InRange(item)) {
            continue;
        }
        if (!(LoadU8(item->Rec() + NoteRecord::kShape) & NoteRecord::kBeamed)) {
            unbeamedMet = true;
            continue;
        }
        // FindBeam reports how many measures earlier the beam starts; 0 means it lies in this
        // measure.
        int16_t back = 0;
        CBarItem* old = trkBar->FindBeam(item, &back);
        CTrkBar* home = back == 0 || score == nullptr
                            ? nullptr
                            : score->GetTrackBar(trkBar->GetTrackIndex(), trkBar->GetMeasure() - back);
        if (old != nullptr && back == 0) {
            // A beam of this measure is only marked here and laid out later, as doing it now could
            // move the records being walked.
            static_cast<CBeam*>(old)->MarkRegroup();
            r.ownBeams = true;
        } else if (old != nullptr && home != nullptr) {
            // A beam from an earlier measure running over an unbeamed note of the range ends with its own measure.
            if (unbeamedMet) {
                CContextScope scope;
                home->SetContext();
                old->SetEnd(0, 1024);
                // The relayout may move the beam or dissolve it, so the pointer is replaced, and
                // RestoreRun brings back the engine fields it changed.
                old = LayoutBeam(static_cast<CBeam*>(old), 0);
                RestoreRun(r);
            }
            // Several notes may leave the same beam, which is to be laid out once.
            const bool known = std::any_of(r.earlier.begin(), r.earlier.end(),
                                           [old](const RangeState::Earlier& e) { return e.beam == old; });
            if (old != nullptr && !known) {
                r.earlier.push_back({ old, home });
            }
        }
        Head(item)->SetBeamed(FALSE);
    }
}

// Lays out the beams the range's notes have left, each in the context of its own measure. Option 3
// recomputes the line and may turn the stems, as the notes that set them may be gone. LayoutBeam
// changes the engine's fields, so GroupRange calls RestoreRun next.
void BeamEngine::RelayOldBeams(const RangeState& r)
{
    for (const RangeState::Earlier& e : r.earlier) {
        if (!e.beam->IsRemoved()) {
            CContextScope scope;
            e.home->SetContext();
            LayoutBeam(static_cast<CBeam*>(e.beam), 3);
        }
    }
    if (r.ownBeams) {
        CContextScope scope;
        r.trkBar->SetContext();
        for (CBarItem* item : r.trkBar->LiveItems()) {
            if (item->GetType() == kBeamItem && (item->GetKindByte() & BeamRecord::kRegroup)) {
                LayoutBeam(static_cast<CBeam*>(item), 3);
            }
        }
    }
}

// Puts back what LayoutBeam overwrites: the mode, the track measure, the staff index and the
// members. The candidates are not touched by it and are left alone here.
void BeamEngine::RestoreRun(const RangeState& r)
{
    m_automatic = r.automatic;
    m_fixedBeams = r.fixedBeams;
    m_trkBar = r.trkBar;
    m_staffIndex = r.trkBar->GetTrackIndex();
    m_members.clear();
}

// Takes the notes and rests of the range as candidates, now that the old beams are settled and
// their records have stopped moving. The result tells GroupRange whether tuplet items were marked
// for an update after the beams are placed.
bool BeamEngine::CollectRangeCandidates(const RangeState& r)
{
    for (CBarItem* item : r.trkBar->LiveItems()) {
        if (r.InRange(item)) {
            Head(item)->SetBeamed(FALSE);
            AddNote(item, r.trkBar);
        }
    }
    // Bracketed tuplets of eighths and shorter are rebuilt once the beams stand.
    bool tuplets = false;
    for (const Member& c : m_candidates) {
        if (c.tuplet != nullptr && Head(c.item)->GetValueCode() >= 4) {
            c.tuplet->SetKindByte(c.tuplet->GetKindByte() | BeamRecord::kRegroup);
            tuplets = true;
        }
    }
    return tuplets;
}
