// The track measure's voice services: raw notes put in from a performance, gaps of a voice and the rests that fill
// them, stems by voice, tie chains, notes split over a barline and positions worked out again from times.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "draw/CurrentContext.h"
#include "items/CBeam.h"
#include "items/CNote.h"
#include "items/CRawNote.h"
#include "items/CRest.h"
#include "items/CSlur.h"
#include "items/CTie.h"
#include "items/CTieType.h"
#include "items/CTuplet.h"
#include "items/HeadShape.h"
#include "items/NoteRecord.h"
#include "items/SpannerRecord.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ItemFactory.h"
#include "score/ItemRecord.h"
#include "score/ItemTypes.h"
#include "score/MeterRecord.h"

namespace {

constexpr int kTrkBarVoicesFirstValue = 1; // the whole note; code 0 is the whole-measure value
constexpr int kLastValue = 8;
constexpr int kRestLift = 8; // steps a rest moves up or down while the measure holds several voices
// Bounds a walk along ties, which a damaged score could close into a ring.
constexpr int kMaxChainSteps = 4096;

bool TrkBarVoicesIsRhythm(const CBarItem* item)
{
    const BYTE t = item->GetType();
    return t == kNoteItem || t == kRestItem || t == kRawNoteItem;
}

int32_t RoundTicks(double ticks)
{
    return static_cast<int32_t>(std::lround(ticks));
}

struct Value {
    BYTE code;
    BYTE dots;
    int32_t ticks;
};

int32_t DottedTicks(int code, int dots)
{
    int32_t total = CRawHead::GetValueTicks(code);
    int32_t half = total / 2;
    for (int d = 0; d < dots; ++d) {
        total += half;
        half /= 2;
    }
    return total;
}

// A triplet rest value (two thirds of a plain value) for a stretch off the plain values' grid: the longest that fits
// and starts on a multiple of itself, else the longest that fits; 0 ticks when none does.
Value TripletRestAt(int32_t time, int32_t length)
{
    for (const bool aligned : { true, false }) {
        for (int code = kTrkBarVoicesFirstValue; code <= kLastValue; ++code) {
            const int32_t ticks = CRawHead::GetValueTicks(code) * 2 / 3;
            if (ticks > 0 && ticks <= length && (!aligned || time % ticks == 0)) {
                return Value { static_cast<BYTE>(code), 0, ticks };
            }
        }
    }
    return Value { 0, 0, 0 };
}

// The values that add up to a length, longest first; with dots allowed a value may carry up to two dots. A
// remainder shorter than the shortest value is left out.
// The longest value that fits in a length, with up to two dots when allowed; 0 ticks when none does.
Value LongestValueIn(int32_t length, bool dotted)
{
    // Every value's ticks with each count of dots, worked out once: an import asks this for every note it reads.
    static const auto kTicks = [] {
        std::array<std::array<int32_t, 3>, kLastValue + 1> ticks {};
        for (int code = kTrkBarVoicesFirstValue; code <= kLastValue; ++code) {
            for (int dots = 0; dots <= 2; ++dots) {
                ticks[static_cast<size_t>(code)][static_cast<size_t>(dots)] = DottedTicks(code, dots);
            }
        }
        return ticks;
    }();
    Value best { 0, 0, 0 };
    for (int code = kTrkBarVoicesFirstValue; code <= kLastValue; ++code) {
        for (int dots = dotted ? 2 : 0; dots >= 0; --dots) {
            const int32_t ticks = kTicks[static_cast<size_t>(code)][static_cast<size_t>(dots)];
            if (ticks <= length && ticks > best.ticks) {
                best = Value { static_cast<BYTE>(code), static_cast<BYTE>(dots), ticks };
            }
        }
    }
    return best;
}

std::vector<Value> SplitIntoValues(int32_t length, bool dotted)
{
    std::vector<Value> values;
    while (length >= CRawHead::GetValueTicks(kLastValue)) {
        const Value best = LongestValueIn(length, dotted);
        if (best.ticks == 0) {
            break;
        }
        values.push_back(best);
        length -= best.ticks;
    }
    return values;
}

// A rest value for a stretch starting at a time: the longest that fits and starts on a multiple of itself, else the
// longest that fits; 0 ticks when none does. In compound meters rests show where the dotted beats are: a stretch
// from a beat's start takes dotted rests of whole beats (two beats at once only where the measure holds whole
// pairs, as 12/8 does), and inside a beat a rest never crosses the beat's end.
Value RestValueAt(const CBar* bar, int32_t time, int32_t length)
{
    if (bar != nullptr) {
        const BYTE* meter = bar->Meter();
        const int numerator = LoadU8(meter + MeterRecord::kNumerator);
        const int denominator = LoadU8(meter + MeterRecord::kDenominator);
        if (denominator >= 8 && numerator % 3 == 0 && time >= 0) {
            const int32_t unit = 1920 / denominator;
            const int32_t beat = 3 * unit;
            const int32_t offset = time % beat;
            if (offset == 0) {
                for (int code = kTrkBarVoicesFirstValue; code <= kLastValue; ++code) {
                    const int32_t ticks = DottedTicks(code, 1);
                    if (ticks >= beat && ticks % beat == 0 && ticks <= length && time % ticks == 0 &&
                        (ticks == beat || bar->GetBarLength() % ticks == 0)) {
                        return Value { static_cast<BYTE>(code), 1, ticks };
                    }
                }
            }
            // Inside the beat: a plain value on a multiple of itself, or one that runs from a unit to the beat's end
            // (the quarter rest after the first eighth of 6/8).
            const int32_t toEnd = beat - offset;
            const int32_t room = std::min(length, toEnd);
            for (int code = kTrkBarVoicesFirstValue; code <= kLastValue; ++code) {
                const int32_t ticks = CRawHead::GetValueTicks(code);
                if (ticks <= room && (offset % ticks == 0 || (ticks == toEnd && offset % unit == 0))) {
                    return Value { static_cast<BYTE>(code), 0, ticks };
                }
            }
        }
    }
    for (int code = kTrkBarVoicesFirstValue; code <= kLastValue; ++code) {
        const int32_t ticks = CRawHead::GetValueTicks(code);
        if (ticks <= length && time % ticks == 0) {
            return Value { static_cast<BYTE>(code), 0, ticks };
        }
    }
    for (int code = kTrkBarVoicesFirstValue; code <= kLastValue; ++code) {
        const int32_t ticks = CRawHead::GetValueTicks(code);
        if (ticks <= length) {
            return Value { static_cast<BYTE>(code), 0, ticks };
        }
    }
    return Value { 0, 0, 0 };
}

// How far each rest glyph reaches above and below the line it is drawn at, in steps, by value code: a whole rest
// hangs from the line two steps up, a half rest sits on its line, the flagged rests grow downward with their flags.
constexpr int kRestReachUp[9] = { 2, 2, 1, 3, 2, 3, 4, 5, 6 };
constexpr int kRestReachDown[9] = { -1, -1, 0, -3, -2, -3, -3, -3, -3 };
// A rest of a middle voice counts as inside its staff while it reaches no more than a step past the outer lines.
constexpr int kInsideReach = 5;

int RestReachUp(int code) { return kRestReachUp[std::clamp(code, 0, 8)]; }
int RestReachDown(int code) { return kRestReachDown[std::clamp(code, 0, 8)]; }

// What another voice holds on the staff while a rest lasts, as the lines it reaches from `low` to `high`.
struct Obstacle {
    int low;
    int high;
    bool rest;
};

// The other voices' notes, raw notes and rests sounding during the rest: a head reaches a step past its line, a
// stem (with its beam or flag) up to its end, a step short of the line a mark would attach at; a rest its glyph.
std::vector<Obstacle> ObstaclesDuring(const CTrkBar* trkBar, CRest* rest)
{
    const CBar* bar = trkBar->GetBar();
    // An item of value code 0 spans its measure, whatever its duration says.
    auto endOf = [&](CRawHead* item) {
        const int32_t start = item->GetSignedTime();
        return item->GetValueCode() == 0 && bar != nullptr ? start + bar->GetBarLength()
                                                           : start + RoundTicks(item->GetDuration());
    };
    const int32_t from = rest->GetSignedTime();
    const int32_t to = endOf(rest);
    std::vector<Obstacle> obstacles;
    for (CBarItem* rec : trkBar->LiveItems()) {
        if (!TrkBarVoicesIsRhythm(rec) || rec->GetVoice() == rest->GetVoice() ||
            static_cast<CRawHead*>(rec)->IsGrace()) {
            continue;
        }
        auto* item = static_cast<CRawHead*>(rec);
        if (endOf(item) <= from || item->GetSignedTime() >= to) {
            continue;
        }
        if (rec->IsRest()) {
            const int line = rec->GetPartLine(0);
            const int code = item->GetValueCode();
            obstacles.push_back(Obstacle { line + RestReachDown(code), line + RestReachUp(code), true });
            continue;
        }
        auto* note = static_cast<CRawNote*>(rec);
        int high = note->GetPartLine(0);
        int low = high;
        for (int h = 1; h < note->GetHeadCount(); ++h) {
            high = std::max<int>(high, note->GetPartLine(static_cast<int16_t>(h)));
            low = std::min<int>(low, note->GetPartLine(static_cast<int16_t>(h)));
        }
        Obstacle reach { low - 1, high + 1, false };
        if (rec->IsNote()) {
            if (note->IsStemUp() != FALSE) {
                reach.high = std::max(reach.high, static_cast<CNote*>(rec)->CalcAttachLine(true) - 1);
            } else {
                reach.low = std::min(reach.low, static_cast<CNote*>(rec)->CalcAttachLine(false) + 1);
            }
        }
        obstacles.push_back(reach);
    }
    return obstacles;
}

// A record copied out of a buffer, in memory of its own, aligned for the item classes.
class TrkBarVoicesRecordCopy {
public:
    TrkBarVoicesRecordCopy(const CBarItem* item, int extra = 0)
        : m_storage(static_cast<size_t>(item->GetSize() + extra + 7) / 8, 0)
    {
        std::memcpy(m_storage.data(), item, static_cast<size_t>(item->GetSize()));
    }
    template <class T> T* As() { return reinterpret_cast<T*>(m_storage.data()); }

private:
    std::vector<uint64_t> m_storage;
};

} // namespace

bool CTrkBar::AddRawNote(const PendingNote& pending, uint32_t* searchFrom)
{
    SetContext();
    CBar* bar = GetBar();
    const int32_t time = std::clamp<int32_t>(pending.time, 0, 32767);
    CBarItem* made = AddNewItem(kRawNoteItem, static_cast<int16_t>(time), searchFrom != nullptr ? *searchFrom : 0);
    if (made == nullptr) {
        return false;
    }
    if (searchFrom != nullptr) {
        *searchFrom = static_cast<uint32_t>(reinterpret_cast<BYTE*>(made) - reinterpret_cast<BYTE*>(GetItemBuffer())) +
                      static_cast<uint32_t>(made->GetSize());
    }
    auto* note = static_cast<CRawNote*>(made);
    std::memset(note->Rec() + NoteRecord::kTupletCount, 0, NoteRecord::kNewNoteStoredSize - NoteRecord::kTupletCount);
    note->SetVoice(static_cast<BYTE>(pending.voice & 7));
    note->SetHeadCount(1);
    // The note's value is the first its length splits into: the longest that fits (a list of them is not needed).
    const int32_t length = std::max<int32_t>(pending.length, 1);
    const Value longest =
        length >= CRawHead::GetValueTicks(kLastValue) ? LongestValueIn(length, true) : Value { 0, 0, 0 };
    const Value value = longest.ticks == 0 ? Value { kLastValue, 0, 0 } : longest;
    note->SetValueCode(value.code);
    note->SetDots(value.dots);
    CTrack* track = GetTrack();
    int pitch = pending.pitch;
    if (track != nullptr && track->IsShownTransposed()) {
        pitch += track->GetTransposition();
    }
    BYTE* head = note->GetHead(0);
    note->SetHeadKey(0, std::clamp(pitch, 0, 127));
    StoreU8(head + HeadRecord::kVelocity, pending.velocity);
    StoreU8(head + HeadRecord::kVelocity2, pending.releaseVelocity);
    StoreI32(head + HeadRecord::kPlayLength, std::max<int32_t>(pending.length, 1));
    const uint16_t pos = bar != nullptr ? static_cast<uint16_t>(std::max<int16_t>(bar->TimeToPos(time), 0)) : 0;
    note->SetPos(pos);
    int16_t clef = 0;
    int16_t key = 0;
    GetClefAndKeyInForce(pos, &clef, &key);
    note->SetHeadFromPitch(0, clef, key);
    if (track != nullptr) {
        const int shape = track->GetHeadForPitch(note->GetHeadKey(0), -1);
        StoreHeadShape(head + HeadRecord::kShape, shape, 0);
    }
    if (pending.noBeamsOrTuplets && !note->IsFixedLine()) {
        // The stem the direction gives, set first: with nothing to mark, the stem is then not a change.
        CTrack* current = Current().track;
        const int voiceStem = current != nullptr ? current->GetVoiceStemDir(note->GetVoice()) : 0;
        note->SetStemUp(voiceStem == 1 || (voiceStem != 2 && note->GetAutoStemUp()));
    }
    note->SetStemDirection(3, FALSE);
    return true;
}

int CTrkBar::FindVoiceGaps(BYTE voice, std::vector<int32_t>* starts, std::vector<int32_t>* lengths, bool replace)
{
    SetContext();
    const CBar* bar = GetBar();
    const int32_t end = bar != nullptr ? bar->GetPlayLength() : 0;
    struct Span {
        int32_t start;
        int32_t end;
    };
    std::vector<Span> spans;
    for (CBarItem* rec : LiveItems()) {
        if (!TrkBarVoicesIsRhythm(rec) || rec->GetVoice() != voice || static_cast<CRawHead*>(rec)->IsGrace()) {
            continue;
        }
        if (replace && rec->IsRest()) {
            rec->SetFlags(rec->GetFlags() | BarItemRecord::kRemoved);
            continue;
        }
        auto* item = static_cast<CRawHead*>(rec);
        const int32_t start = item->GetSignedTime();
        spans.push_back(Span { start, start + RoundTicks(item->GetDuration()) });
    }
    std::stable_sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.start < b.start; });
    int count = 0;
    auto add = [&](int32_t from, int32_t to) {
        if (to <= from) {
            return;
        }
        if (starts != nullptr) {
            starts->push_back(from);
        }
        if (lengths != nullptr) {
            lengths->push_back(to - from);
        }
        ++count;
    };
    int32_t covered = 0;
    for (const Span& span : spans) {
        if (covered >= end) {
            break;
        }
        add(covered, std::min(span.start, end));
        covered = std::max(covered, span.end);
    }
    add(covered, end);
    return count;
}

void CTrkBar::GetRestLifts(int lifts[8], bool middle[8])
{
    // Raw notes and rests count as well as notes: while a transcription writes one voice after the other, the
    // voices not yet written hold raw notes, and a voice of rests alone still shares the staff.
    bool present[8] = {};
    int notes[8] = {};
    int32_t sums[8] = {};
    for (CBarItem* rec : LiveItems()) {
        if (!TrkBarVoicesIsRhythm(rec)) {
            continue;
        }
        const BYTE v = rec->GetVoice() & 7;
        present[v] = true;
        if (rec->IsNoteOrRaw()) {
            ++notes[v];
            sums[v] += rec->GetPartLine(0);
        }
    }
    for (int voice = 0; voice < 8; ++voice) {
        bool others = false;
        bool upper = true;
        bool lower = true;
        const bool mineKnown = notes[voice] > 0;
        const int32_t mine = mineKnown ? sums[voice] / notes[voice] : 0;
        for (int v = 0; v < 8; ++v) {
            if (v == voice || !present[v]) {
                continue;
            }
            others = true;
            // Two voices with notes rank by their average line; where either has none, or the lines are equal,
            // the lower voice number is the upper voice.
            const int32_t line = notes[v] > 0 ? sums[v] / notes[v] : 0;
            const bool byNumber = !mineKnown || notes[v] == 0 || line == mine;
            if (byNumber ? v < voice : line > mine) {
                upper = false;
            } else {
                lower = false;
            }
        }
        lifts[voice] = !others ? 0 : upper ? kRestLift : -kRestLift;
        if (middle != nullptr) {
            middle[voice] = present[voice] && !upper && !lower;
        }
    }
}

int CTrkBar::GetRestLift(BYTE voice)
{
    int lifts[8];
    GetRestLifts(lifts);
    return lifts[voice & 7];
}

int CTrkBar::ClearRestLine(CRest* rest, int side)
{
    const int code = rest->GetValueCode();
    const int usual = CRest::GetDefaultLine(code);
    if (side == 0) {
        return usual;
    }
    // The far edge of what sounds in the other voices during the rest, on the rest's side.
    bool any = false;
    int edge = 0;
    for (const Obstacle& o : ObstaclesDuring(this, rest)) {
        // Two voices resting at once share the staff: each rest keeps to its own half.
        const int line = o.rest ? 0 : side > 0 ? o.high : o.low;
        edge = !any ? line : side > 0 ? std::max(edge, line) : std::min(edge, line);
        any = true;
    }
    if (!any) {
        return usual;
    }
    // A step's room from the other voice, moved by whole spaces from the usual line, and never past it inward.
    int line = side > 0 ? std::max(usual, edge + 1 - RestReachDown(code))
                        : std::min(usual, edge - 1 - RestReachUp(code));
    if ((line - usual) % 2 != 0) {
        line += side;
    }
    return line;
}

int CTrkBar::FitMiddleRestLine(CRest* rest)
{
    const int code = rest->GetValueCode();
    const int usual = CRest::GetDefaultLine(code);
    const int up = RestReachUp(code);
    const int down = RestReachDown(code);
    const std::vector<Obstacle> obstacles = ObstaclesDuring(this, rest);
    // A step's room from everything the other voices hold during the rest.
    auto clear = [&](int line) {
        return std::all_of(obstacles.begin(), obstacles.end(), [&](const Obstacle& o) {
            return line + down >= o.high + 1 || line + up <= o.low - 1;
        });
    };
    auto inside = [&](int line) { return line + down >= -kInsideReach && line + up <= kInsideReach; };
    // Inside the staff, by whole spaces from the usual line, nearest first; of two as near, the one nearer the
    // staff's middle, then the upper.
    for (int step = 0;; step += 2) {
        int tries[2] = { usual + step, usual - step };
        if (std::abs(2 * tries[1] + up + down) < std::abs(2 * tries[0] + up + down)) {
            std::swap(tries[0], tries[1]);
        }
        if (!inside(tries[0]) && !inside(tries[1])) {
            break;
        }
        for (int line : tries) {
            if (inside(line) && clear(line)) {
                return line;
            }
        }
    }
    // No room inside: out past all of them, on the side the rest moves less far to.
    int top = usual;
    int bottom = usual;
    for (const Obstacle& o : obstacles) {
        top = std::max(top, o.high + 1 - down);
        bottom = std::min(bottom, o.low - 1 - up);
    }
    top += (top - usual) % 2;
    bottom -= (usual - bottom) % 2;
    return top - usual <= usual - bottom ? top : bottom;
}

int CTrkBar::KeepRestOffOwnBeam(CRest* rest, int line)
{
    for (CBarItem* rec : LiveItems()) {
        if (rec->GetType() != kBeamItem || rec->GetVoice() != rest->GetVoice()) {
            continue;
        }
        auto* beam = static_cast<CBeam*>(rec);
        if (beam->IsGraceBeam() || !beam->CoversNote(rest, 0)) {
            continue;
        }
        // The beam's side is its notes' stem side; its line at the rest lies between its end lines by position.
        bool up = true;
        bool found = false;
        for (CBarItem* other : LiveItems()) {
            if (!found && other->IsNote() && beam->CoversNote(other, 0)) {
                up = static_cast<CRawNote*>(other)->IsStemUp() != FALSE;
                found = true;
            }
        }
        if (!found) {
            continue;
        }
        const int from = beam->GetPos();
        const int to = beam->GetEndBar() == 0 ? beam->GetEndPos() : from;
        const int at = std::clamp<int>(rest->GetPos(), std::min(from, to), std::max(from, to));
        const int beamLine = to == from ? beam->GetStartLine()
                                        : beam->GetStartLine() + (beam->GetEndLine() - beam->GetStartLine()) *
                                                                     (at - from) / (to - from);
        // The primary takes about two steps from the stem's end inward and each further level a step more (a
        // secondary lies a beam's thickness and a gap further in); a step keeps the rest clear. Two steps a level
        // sent a sixteenth triplet's rest out of a staff it had room in.
        int levels = 1;
        for (int s = 0; s < beam->GetSegmentCount() && s < beam->SegmentsInRecord(); ++s) {
            levels = std::max(levels, CBeam::SegmentLevel(beam->Segment(s)));
        }
        const int inward = levels + 1;
        const int code = rest->GetValueCode();
        if (up) {
            const int highest = beamLine - inward - 1 - RestReachUp(code);
            while (line > highest) {
                line -= 2;
            }
        } else {
            const int lowest = beamLine + inward + 1 - RestReachDown(code);
            while (line < lowest) {
                line += 2;
            }
        }
    }
    return line;
}

void CTrkBar::PlaceRests(bool all)
{
    SetContext();
    int lifts[8];
    bool middle[8] = {};
    GetRestLifts(lifts, middle);
    // The upper and lower voices first; a middle voice's rests then find room between what they hold.
    for (const bool middlePass : { false, true }) {
        for (CBarItem* rec : LiveItems()) {
            const int voice = rec->GetVoice() & 7;
            if (rec->GetType() != kRestItem || middle[voice] != middlePass) {
                continue;
            }
            auto* rest = static_cast<CRest*>(rec);
            const int usual = CRest::GetDefaultLine(rest->GetValueCode());
            const int off = rest->GetLine() - usual;
            if (!all && off != 0 && off != kRestLift && off != -kRestLift) {
                continue;
            }
            const int lift = lifts[voice];
            const int line =
                middlePass ? FitMiddleRestLine(rest) : ClearRestLine(rest, lift > 0 ? 1 : lift < 0 ? -1 : 0);
            rest->SetLine(static_cast<int16_t>(KeepRestOffOwnBeam(rest, line)));
        }
    }
}

bool CTrkBar::FillRests(BYTE voice, bool replace)
{
    std::vector<int32_t> starts;
    std::vector<int32_t> lengths;
    const int gaps = FindVoiceGaps(voice, &starts, &lengths, replace);
    CBar* bar = GetBar();
    if (gaps == 0 || bar == nullptr) {
        RespaceItems(voice);
        return true;
    }
    const int lift = GetRestLift(voice);
    auto insertRest = [&](int32_t time, const Value& value, bool triplet = false) {
        CBarItem* made = AddNewItem(kRestItem, static_cast<int16_t>(time));
        if (made == nullptr) {
            return false;
        }
        auto* rest = static_cast<CRest*>(made);
        std::memset(rest->Rec() + NoteRecord::kTupletCount, 0, NoteRecord::kRestFixedSize - NoteRecord::kTupletCount);
        if (triplet) {
            StoreU8(rest->Rec() + NoteRecord::kTupletCount, 3);
            StoreU8(rest->Rec() + NoteRecord::kTupletNormal, 2);
        }
        rest->SetVoice(voice);
        rest->SetValueCode(value.code);
        rest->SetDots(value.dots);
        rest->SetLine(static_cast<int16_t>(CRest::GetDefaultLine(value.code) + lift));
        rest->SetPos(static_cast<uint16_t>(std::max<int16_t>(bar->TimeToPos(static_cast<int16_t>(time)), 0)));
        return true;
    };
    const bool partial = bar->GetPickupGap() != 0;
    for (int g = 0; g < gaps; ++g) {
        int32_t time = starts[static_cast<size_t>(g)];
        int32_t left = lengths[static_cast<size_t>(g)];
        if (time == 0 && left >= bar->GetBarLength() && !partial) {
            // A voice silent for the whole measure takes one whole-measure rest.
            if (!insertRest(0, Value { 0, 0, left })) {
                return false;
            }
            continue;
        }
        // A gap that starts or ends inside a triplet (after pasted or re-timed triplet notes) is off the grid of
        // the plain values: triplet rests take it back onto the grid, so the voice's next item starts where the
        // rests end.
        // A raw note's performed time is no point of that grid: a gap up to one takes plain values.
        const int32_t grid = CRawHead::GetValueTicks(kLastValue);
        bool toRawNote = false;
        if (time % grid != 0 || left % grid != 0)
            for (CBarItem* item : LiveItems())
                toRawNote = toRawNote || (item->GetType() == kRawNoteItem && item->GetVoice() == voice &&
                                          item->GetSignedTime() == time + left);
        while (!toRawNote && left > 0 && (time % grid != 0 || left % grid != 0)) {
            const Value value = TripletRestAt(time, left);
            if (value.ticks == 0) {
                break;
            }
            if (!insertRest(time, value, true)) {
                return false;
            }
            time += value.ticks;
            left -= value.ticks;
        }
        while (left > 0) {
            const Value value = RestValueAt(bar, time, left);
            if (value.ticks == 0) {
                break;
            }
            if (!insertRest(time, value)) {
                return false;
            }
            time += value.ticks;
            left -= value.ticks;
        }
    }
    RespaceItems(voice);
    return true;
}

void CTrkBar::AutoStemVoices()
{
    SetContext();
    VoiceUsage usage;
    if (GetVoiceUsage(&usage) < 2) {
        return;
    }
    int high = -1;
    int low = -1;
    for (int v = 0; v < 8; ++v) {
        if (usage.voices[v].count == 0) {
            continue;
        }
        if (high < 0 || usage.voices[v].line > usage.voices[high].line) {
            high = v;
        }
        if (low < 0 || usage.voices[v].line < usage.voices[low].line ||
            (usage.voices[v].line == usage.voices[low].line && low == high)) {
            low = v;
        }
    }
    if (high < 0 || low < 0 || high == low) {
        return;
    }
    bool restemmed[8] = {};
    for (CBarItem* rec : LiveItems()) {
        if (!rec->IsNoteOrRaw()) {
            continue;
        }
        const BYTE voice = rec->GetVoice();
        if (voice == high || voice == low) {
            auto* note = static_cast<CRawNote*>(rec);
            const bool wasUp = note->IsStemUp() != FALSE;
            note->SetStemDirection(voice == high ? 1 : 2, TRUE);
            restemmed[voice] = restemmed[voice] || wasUp != (note->IsStemUp() != FALSE);
        }
    }
    UpdateMarkedItems();
    // The ties, slurs and tuplets that start in this measure in those two voices go to their stems' side (the
    // upper voice's above, the lower's below) and take their ends from the new stems; where neither the side nor
    // a stem changed, a slur or tuplet keeps the shape it was given.
    for (CBarItem* rec : LiveItems()) {
        const BYTE voice = rec->GetVoice();
        if (voice != high && voice != low) {
            continue;
        }
        const bool up = voice == high;
        switch (rec->GetType()) {
        case kTieItem:
            if ((static_cast<CTie*>(rec)->IsUpward() != FALSE) != up) {
                rec->Flip(0);
            }
            break;
        case kSlurItem: {
            auto* slur = static_cast<CSlur*>(rec);
            if (slur->LiesAbove() != up || restemmed[voice]) {
                slur->PlaceOnSide(up);
            }
            break;
        }
        case kTupletItem: {
            auto* tuplet = static_cast<CTuplet*>(rec);
            if ((tuplet->IsUpward() != FALSE) != up) {
                tuplet->Flip(0);
            } else if (restemmed[voice]) {
                tuplet->Flip(-1);
            }
            break;
        }
        default:
            break;
        }
    }
}

void CTrkBar::SyncSpannerSides()
{
    // Only a note on the staff's fixed line has its stem set by that line rather than by a person, so only the
    // ties, slurs and tuplets that start from such notes follow it; the others keep the side they were given
    // (by their insert command, a flip or a drag), whatever else changed in the measure.
    SetContext();
    for (CBarItem* rec : LiveItems()) {
        if (rec->GetType() == kNoteItem && static_cast<CNote*>(rec)->IsFixedLine()) {
            static_cast<CNote*>(rec)->SetTieDirections();
        }
    }
    for (CBarItem* rec : LiveItems()) {
        const int type = rec->GetType();
        if (type != kSlurItem && type != kTupletItem) {
            continue;
        }
        CBarItem* start = FindStartNote(rec);
        if (start == nullptr || !start->IsNoteOrRaw() || !static_cast<CRawNote*>(start)->IsFixedLine()) {
            continue;
        }
        const bool up = static_cast<CRawNote*>(start)->IsStemUp();
        if (type == kSlurItem) {
            // The side the Slur command gives: over the heads when either end's stem points down, else under
            // them, away from the stems.
            CBarItem* end = FindEndNote(rec);
            const bool endDown = end != nullptr && end->IsNoteOrRaw() && !static_cast<CRawNote*>(end)->IsStemUp();
            const bool above = !up || endDown;
            auto* slur = static_cast<CSlur*>(rec);
            if (slur->LiesAbove() != above) {
                slur->PlaceOnSide(above);
            }
        } else if ((static_cast<CTuplet*>(rec)->IsUpward() != FALSE) != up) {
            rec->Flip(0);
        }
    }
    UpdateMarkedItems();
}

CRawNote* CTrkBar::GetTiedToNote(CRawNote* note, int16_t* head)
{
    if (note == nullptr || head == nullptr) {
        return nullptr;
    }
    CTieType* tie = FindTieFrom(note, *head);
    if (tie == nullptr) {
        return nullptr;
    }
    int16_t other = 0;
    CBarItem* found = FindOtherEnd(tie, &other, false);
    CTrkBar* where = GetLaterTrkBar(tie->GetEndBar());
    if (found == nullptr || where == nullptr) {
        return nullptr;
    }
    Current().foundTrkBar = where;
    *head = other;
    return static_cast<CRawNote*>(found);
}

CRawNote* CTrkBar::GetTiedFromNote(CRawNote* note, int16_t* head)
{
    if (note == nullptr || head == nullptr) {
        return nullptr;
    }
    CTieType* tie = FindTieTo(note, *head);
    if (tie == nullptr) {
        return nullptr;
    }
    CTrkBar* owner = this;
    if (!HoldsRecord(tie)) {
        CScore* score = FindScore();
        owner = score != nullptr && GetMeasure() > 0 ? score->GetTrackBar(GetTrackIndex(), GetMeasure() - 1) : nullptr;
        if (owner == nullptr || !owner->HoldsRecord(tie)) {
            return nullptr;
        }
    }
    int16_t other = 0;
    CBarItem* found = owner->FindOtherEnd(tie, &other, true);
    if (found == nullptr || found == note) {
        return nullptr;
    }
    Current().foundTrkBar = owner;
    *head = other;
    return static_cast<CRawNote*>(found);
}

int32_t CTrkBar::GetTieChainLength(CRawNote* note, int16_t head, TieChainSpan* span)
{
    CScore* score = FindScore();
    if (note == nullptr || score == nullptr) {
        return 0;
    }
    CTrkBar* bar = this;
    CRawNote* at = note;
    int16_t h = head;
    for (int step = 0; step < kMaxChainSteps; ++step) {
        CRawNote* previous = bar->GetTiedFromNote(at, &h);
        if (previous == nullptr) {
            break;
        }
        bar = Current().foundTrkBar;
        at = previous;
    }
    TieChainSpan result;
    result.startBar = static_cast<int16_t>(bar->GetMeasure());
    result.startTime = at->GetSignedTime();
    for (int step = 0; step < kMaxChainSteps; ++step) {
        CRawNote* next = bar->GetTiedToNote(at, &h);
        if (next == nullptr) {
            break;
        }
        bar = Current().foundTrkBar;
        at = next;
    }
    bar->SetContext();
    result.endBar = static_cast<int16_t>(bar->GetMeasure());
    result.endTime = RoundTicks(at->GetEndTime());
    SetContext();
    int32_t length = result.endTime - result.startTime;
    for (int b = result.startBar; b < result.endBar && b < score->GetBarCount(); ++b) {
        length += score->GetBar(b)->GetBarLength();
    }
    if (span != nullptr) {
        *span = result;
    }
    return length;
}

namespace {

// One piece of a note or rest split over barlines: where it starts (track measure and time) and its value.
struct BarlinePiece {
    CTrkBar* trkBar;
    int32_t time;
    Value value;
    uint16_t pos;
};

// The pieces of a note or rest of `total` ticks from `start`, `fit` of them in `home`: notes take the values that
// add up to each measure's share, rests the rest values of their places. Each piece's position is set.
std::vector<BarlinePiece> PlanBarlinePieces(CTrkBar& home, bool isNote, int32_t start, int32_t fit, int32_t total)
{
    std::vector<BarlinePiece> pieces;
    auto addPieces = [&](CTrkBar* trkBar, int32_t time, int32_t length) {
        if (isNote) {
            for (const Value& v : SplitIntoValues(length, true)) {
                pieces.push_back(BarlinePiece { trkBar, time, v, 0 });
                time += v.ticks;
            }
            return;
        }
        while (length > 0) {
            const Value v = RestValueAt(trkBar->GetBar(), time, length);
            if (v.ticks == 0) {
                break;
            }
            pieces.push_back(BarlinePiece { trkBar, time, v, 0 });
            time += v.ticks;
            length -= v.ticks;
        }
    };
    addPieces(&home, start, fit);
    int32_t carried = total - fit;
    for (CTrkBar* next = home.GetLaterTrkBar(1); next != nullptr && carried > 0; next = next->GetLaterTrkBar(1)) {
        const CBar* nextBar = next->GetBar();
        const int32_t room = nextBar != nullptr ? nextBar->GetPlayLength() : 0;
        if (room <= 0) {
            break;
        }
        const int32_t here = std::min(carried, room);
        addPieces(next, 0, here);
        carried -= here;
    }
    for (BarlinePiece& piece : pieces) {
        const CBar* pieceBar = piece.trkBar->GetBar();
        piece.pos =
            pieceBar != nullptr
                ? static_cast<uint16_t>(std::max<int16_t>(pieceBar->TimeToPos(static_cast<int16_t>(piece.time)), 0))
                : 0;
    }
    return pieces;
}

// Splitting one note or rest over the barline, once its pieces are planned: the attached items taken out, the
// piece records written, the ties between them and the taken items put back at their piece.
class BarlineSplit {
public:
    BarlineSplit(CTrkBar& home, CBarItem* item, std::vector<BarlinePiece> pieces)
        : m_home(home), m_item(item), m_pieces(std::move(pieces)), m_original(item)
    {
        m_isNote = item->IsNoteOrRaw();
        m_voice = item->GetVoice();
        m_carriedWhole = m_pieces.front().trkBar != &home;
        m_source = m_original.As<CRawHead>();
        m_headCount = m_isNote ? static_cast<CRawNote*>(item)->GetHeadCount() : 0;
        m_linkOffset = m_isNote ? NoteRecord::kNoteLink : NoteRecord::kRestLink;
        m_sourceLink = LoadU8(m_source->Rec() + m_linkOffset);
    }

    void TakeAttached();
    // False when a track measure cannot take a record.
    bool WritePieces();
    bool TiePieces();
    bool PutBackTaken();

private:
    struct Taken {
        std::vector<uint64_t> record;
        int endMeasure;
        bool toLast;
    };

    const BarlinePiece& First() const { return m_pieces.front(); }
    const BarlinePiece& Last() const { return m_pieces.back(); }
    void Take(CBarItem* rec, bool toLast);
    void EndAt(CBarItem* rec, const BarlinePiece& piece);
    CRawHead* MakePiece(const BarlinePiece& piece, bool withMarks, std::vector<uint64_t>& storage);
    void MarkPiece(CRawHead* rec, size_t i);
    void MarkPieceHeads(CRawNote* note, size_t i);
    void ReshapeOriginal();

    CTrkBar& m_home;
    CBarItem* m_item;
    std::vector<BarlinePiece> m_pieces;
    TrkBarVoicesRecordCopy m_original;
    bool m_isNote { false };
    BYTE m_voice { 0 };
    // Nothing of the item stays in its measure when it starts at or after the measure's end.
    bool m_carriedWhole { false };
    CRawHead* m_source { nullptr };
    int m_headCount { 0 };
    int m_linkOffset { 0 };
    BYTE m_sourceLink { 0 };
    std::vector<Taken> m_taken;
};

void BarlineSplit::Take(CBarItem* rec, bool toLast)
{
    std::vector<uint64_t> copy(static_cast<size_t>(rec->GetSize() + 7) / 8, 0);
    std::memcpy(copy.data(), rec, static_cast<size_t>(rec->GetSize()));
    m_taken.push_back(Taken { std::move(copy), m_home.GetMeasure() + rec->GetEndBar(), toLast });
    rec->SetFlags(rec->GetFlags() | BarItemRecord::kRemoved);
}

// An item ending at the original (its record in this or an earlier measure) ends at a piece instead.
void BarlineSplit::EndAt(CBarItem* rec, const BarlinePiece& piece)
{
    const int owner = m_home.GetMeasure() - rec->GetEndBar();
    rec->SetEnd(static_cast<int16_t>(std::max(piece.trkBar->GetMeasure() - owner, 0)), piece.pos);
}

void BarlineSplit::TakeAttached()
{
    // The attached items go with the piece they belong to. What leaves the item's end leaves its last piece: the
    // heads' ties and glissandos (their records move there) and the slurs and other spanners that end at it (their
    // ends move there). What starts at it stays with the first piece, which keeps the item's marks; when that
    // piece is carried, the items starting at it move with it and those ending at it follow it. Records are
    // taken out before anything is inserted, so no buffer moves under the pointers.
    for (int h = 0; h < m_headCount; ++h) {
        auto* note = static_cast<CRawNote*>(m_item);
        if (CTieType* tie = m_home.FindTieFrom(note, static_cast<int16_t>(h))) {
            Take(tie, true);
        }
        if (CTieType* gliss = m_home.FindGlissFrom(note, static_cast<int16_t>(h))) {
            Take(gliss, true);
        }
        if (m_carriedWhole) {
            if (CTieType* tie = m_home.FindTieTo(note, static_cast<int16_t>(h))) {
                EndAt(tie, First());
            }
            if (CTieType* gliss = m_home.FindGlissTo(note, static_cast<int16_t>(h))) {
                EndAt(gliss, First());
            }
        }
    }
    for (CBarItem* spanner : m_home.CollectAttached(m_item, CTrkBar::kSpannersEnding)) {
        EndAt(spanner, Last());
    }
    if (m_carriedWhole) {
        for (CBarItem* spanner : m_home.CollectAttached(m_item, CTrkBar::kSpannersStarting)) {
            Take(spanner, false);
        }
    }
}

// A piece record: the original's fixed fields and heads, beam and tuplet bits cleared; the marks only on the first
// piece.
CRawHead* BarlineSplit::MakePiece(const BarlinePiece& piece, bool withMarks, std::vector<uint64_t>& storage)
{
    const int fixedStored =
        m_isNote ? NoteRecord::kHeads + NoteRecord::kHeadSize * m_headCount : NoteRecord::kRestFixedSize;
    const int size = withMarks ? m_source->GetSize() : fixedStored + ItemRecord::kObjectWord;
    storage.assign(static_cast<size_t>(size + 7) / 8, 0);
    std::memcpy(storage.data(), m_source, static_cast<size_t>(size));
    auto* rec = reinterpret_cast<CRawHead*>(storage.data());
    if (!withMarks) {
        rec->SetSize(static_cast<int16_t>(size));
        rec->SetMarkCount(0);
    }
    rec->SetFlags(static_cast<BYTE>(rec->GetFlags() & ~(BarItemRecord::kSelected | BarItemRecord::kPartSelected)));
    BYTE* shape = rec->Rec() + NoteRecord::kShape;
    StoreU8(shape, static_cast<BYTE>(LoadU8(shape) &
                                     ~(NoteRecord::kBeamed | NoteRecord::kBeamContinues | NoteRecord::kInTuplet)));
    rec->SetTuplet(0, 0);
    rec->SetValueCode(piece.value.code);
    rec->SetDots(piece.value.dots);
    StoreU8(rec->Rec() + NoteRecord::kValue,
            static_cast<BYTE>(LoadU8(rec->Rec() + NoteRecord::kValue) & ~NoteRecord::kHalfLength));
    rec->SetTime(static_cast<uint16_t>(piece.time));
    return rec;
}

// The link and head bits a piece carries: starts on the first, ends on the last, ties between them.
void BarlineSplit::MarkPiece(CRawHead* rec, size_t i)
{
    constexpr BYTE kStartLinks = NoteRecord::kSlurStarts | NoteRecord::kSpanStarts;
    constexpr BYTE kEndLinks = NoteRecord::kSlurEnds | NoteRecord::kSpanEnds;
    const bool isFirst = i == 0;
    const bool isLast = i + 1 == m_pieces.size();
    BYTE* link = rec->Rec() + m_linkOffset;
    BYTE linkBits = LoadU8(link) & static_cast<BYTE>(~NoteRecord::kLinkMask);
    linkBits |= static_cast<BYTE>((isFirst ? m_sourceLink & kStartLinks : 0) | (isLast ? m_sourceLink & kEndLinks : 0));
    StoreU8(link, linkBits);
    if (m_isNote) {
        MarkPieceHeads(reinterpret_cast<CRawNote*>(rec), i);
    }
}

void BarlineSplit::MarkPieceHeads(CRawNote* note, size_t i)
{
    const bool isFirst = i == 0;
    const bool isLast = i + 1 == m_pieces.size();
    for (int h = 0; h < m_headCount; ++h) {
        const BYTE old = LoadU8(m_source->Rec() + NoteRecord::kHeads + NoteRecord::kHeadSize * h + HeadRecord::kTies);
        BYTE bits = old & static_cast<BYTE>(~(HeadRecord::kTieStarts | HeadRecord::kTieEnds | HeadRecord::kGlissStarts |
                                              HeadRecord::kGlissEnds));
        if (isFirst) {
            bits |= old & (HeadRecord::kTieEnds | HeadRecord::kGlissEnds);
        } else {
            bits |= HeadRecord::kTieEnds;
        }
        if (isLast) {
            bits |= old & (HeadRecord::kTieStarts | HeadRecord::kGlissStarts);
        } else {
            bits |= HeadRecord::kTieStarts;
        }
        StoreU8(note->GetHead(h) + HeadRecord::kTies, bits);
        // Each piece plays its own length; the ties carry the sound on.
        BYTE* play = note->GetHead(h) + HeadRecord::kPlayLength;
        if (m_pieces.size() > 1) {
            StoreI32(play, isFirst ? std::min(LoadI32(play), m_pieces[i].value.ticks) : m_pieces[i].value.ticks);
        }
    }
}

// The original record becomes the first piece when that piece stays in its measure.
void BarlineSplit::ReshapeOriginal()
{
    auto* rhythm = static_cast<CRawHead*>(m_item);
    rhythm->SetValueCode(First().value.code);
    rhythm->SetDots(First().value.dots);
    rhythm->SetTuplet(0, 0);
    StoreU8(rhythm->Rec() + NoteRecord::kValue,
            static_cast<BYTE>(LoadU8(rhythm->Rec() + NoteRecord::kValue) & ~NoteRecord::kHalfLength));
    BYTE* shape = rhythm->Rec() + NoteRecord::kShape;
    StoreU8(shape, static_cast<BYTE>(LoadU8(shape) & ~NoteRecord::kInTuplet));
    MarkPiece(rhythm, 0);
}

bool BarlineSplit::WritePieces()
{
    if (!m_carriedWhole) {
        ReshapeOriginal();
    } else {
        m_item->SetFlags(m_item->GetFlags() | BarItemRecord::kRemoved);
    }
    for (size_t i = m_carriedWhole ? 0 : 1; i < m_pieces.size(); ++i) {
        std::vector<uint64_t> storage;
        CRawHead* rec = MakePiece(m_pieces[i], i == 0, storage);
        MarkPiece(rec, i);
        rec->SetPos(m_pieces[i].pos);
        if (m_pieces[i].trkBar->InsertItem(rec) == nullptr) {
            return false;
        }
    }
    return true;
}

// Ties between neighbouring pieces, each in the measure of the piece it starts from.
bool BarlineSplit::TiePieces()
{
    if (!m_isNote) {
        return true;
    }
    auto* model = reinterpret_cast<CRawNote*>(m_source);
    for (size_t i = 0; i + 1 < m_pieces.size(); ++i) {
        for (int h = 0; h < m_headCount; ++h) {
            alignas(8) BYTE buffer[TieRecord::kStoredSize + ItemRecord::kObjectWord + 8] {};
            StoreI16(StoredPart(buffer) + ItemRecord::kSize,
                     static_cast<int16_t>(TieRecord::kStoredSize + ItemRecord::kObjectWord));
            auto* tie = static_cast<CTie*>(CreateItem(kTieItem, buffer));
            const bool crosses = m_pieces[i + 1].trkBar != m_pieces[i].trkBar;
            tie->InitTie(model->GetHeadStaffOffset(h), static_cast<uint16_t>(m_pieces[i].time), m_pieces[i].pos,
                         m_pieces[i + 1].pos, model->GetHeadLine(h), m_voice, crosses, !model->IsStemUp(),
                         m_pieces[i].value.code > 3);
            tie->SetPairId(static_cast<BYTE>(model->GetHeadKey(h) & 0x7F));
            if (m_pieces[i].trkBar->InsertItem(tie) == nullptr) {
                return false;
            }
        }
    }
    return true;
}

// The taken records go to their piece, their ends counted from its measure again.
bool BarlineSplit::PutBackTaken()
{
    for (Taken& m : m_taken) {
        const BarlinePiece& to = m.toLast ? Last() : First();
        auto* rec = reinterpret_cast<CBarItem*>(m.record.data());
        rec->SetFlags(static_cast<BYTE>(rec->GetFlags() & ~BarItemRecord::kRemoved));
        rec->SetTime(static_cast<uint16_t>(to.time));
        rec->SetPos(to.pos);
        rec->SetEnd(static_cast<int16_t>(std::max(m.endMeasure - to.trkBar->GetMeasure(), 0)), rec->GetEndPos());
        if (to.trkBar->InsertItem(rec) == nullptr) {
            return false;
        }
    }
    return true;
}

} // namespace

bool CTrkBar::SplitOverBarline(CBarItem* item)
{
    if (item == nullptr || !TrkBarVoicesIsRhythm(item) || !HoldsRecord(item)) {
        return true;
    }
    SetContext();
    CBar* bar = GetBar();
    auto* rhythm = static_cast<CRawHead*>(item);
    if (bar == nullptr || rhythm->IsGrace()) {
        return true;
    }
    const int32_t barEnd = bar->GetPlayLength();
    const int32_t start = rhythm->GetSignedTime();
    const int32_t total = RoundTicks(rhythm->GetDuration());
    if (start + total <= barEnd || GetLaterTrkBar(1) == nullptr) {
        return true;
    }
    std::vector<BarlinePiece> pieces =
        PlanBarlinePieces(*this, item->IsNoteOrRaw(), start, std::max<int32_t>(barEnd - start, 0), total);
    if (pieces.empty()) {
        return true;
    }
    BarlineSplit split(*this, item, std::move(pieces));
    split.TakeAttached();
    // After this: the attached items that move are out of their buffers, so inserting moves nothing under them.
    if (!split.WritePieces() || !split.TiePieces() || !split.PutBackTaken()) {
        return false;
    }
    SetContext();
    return true;
}

CTrkBar::VoiceTimes CTrkBar::GetVoiceTimes() const
{
    VoiceTimes times;
    for (CBarItem* rec : LiveItems()) {
        if (TrkBarVoicesIsRhythm(rec) && rec->GetVoice() < times.size()) {
            times[rec->GetVoice()].push_back(rec->GetSignedTime());
        }
    }
    return times;
}

void CTrkBar::RespaceRetimed(const VoiceTimes& before)
{
    const VoiceTimes now = GetVoiceTimes();
    bool respaced = false;
    for (size_t v = 0; v < now.size(); ++v) {
        if (now[v] == before[v]) {
            continue;
        }
        respaced = true;
        if (now[v].size() != before[v].size()) {
            RespaceVoice(static_cast<int>(v), nullptr);
            continue;
        }
        std::vector<bool> moved(now[v].size());
        for (size_t i = 0; i < moved.size(); ++i) {
            moved[i] = now[v][i] != before[v][i];
        }
        RespaceVoice(static_cast<int>(v), &moved);
    }
    if (respaced) {
        UpdateMarkedItems();
    }
}

void CTrkBar::RespaceItems(int voice)
{
    // A voice without notes or rests has nothing to place: one walk finds the voices in use rather than one walk
    // for each of the eight (voice 0 is always placed, as it places the clefs too).
    unsigned used = 1;
    if (voice < 0) {
        for (CBarItem* rec : LiveItems()) {
            if (TrkBarVoicesIsRhythm(rec)) {
                used |= 1U << (rec->GetVoice() & 7);
            }
        }
    }
    for (int v = 0; v < 8; ++v) {
        if (voice < 0 ? (used & (1U << v)) != 0 : v == voice) {
            RespaceVoice(v, nullptr);
        }
    }
    UpdateMarkedItems();
}

void CTrkBar::RespaceVoice(int v, const std::vector<bool>* only)
{
    SetContext();
    CBar* bar = GetBar();
    if (bar == nullptr) {
        return;
    }
    struct Move {
        CBarItem* item;
        uint16_t from;
        uint16_t to;
    };
    std::vector<Move> moves;
    std::vector<CBarItem*> items;
    // Each item's place among the voice's notes and rests (-1 for a clef): its entry in `only`.
    std::vector<int> order;
    int rhythmCount = 0;
    int rhythmIndex = 0;
    // Whether the voice has a lyric, dynamic or hairpin here that a moved note takes along (most measures have none,
    // and each move would look for them through the whole measure).
    bool carried = false;
    for (CBarItem* rec : LiveItems()) {
        const BYTE type = rec->GetType();
        if (!TrkBarVoicesIsRhythm(rec) && rec->GetVoice() == v &&
            (type == kLyricItem || type == kDynamicItem || type == kCrescItem)) {
            carried = true;
        }
        if (TrkBarVoicesIsRhythm(rec) && rec->GetVoice() == v) {
            items.push_back(rec);
            order.push_back(rhythmIndex++);
            rhythmCount += static_cast<CRawHead*>(rec)->IsGrace() ? 0 : 1;
        } else if (rec->IsClef() && v == 0 && rec->GetSignedTime() > 0) {
            items.push_back(rec);
            order.push_back(-1);
        }
    }
    auto newPos = [&](CBarItem* rec) {
        return static_cast<uint16_t>(std::max<int16_t>(bar->TimeToPos(rec->GetSignedTime()), 0));
    };
    // Without a list every item is placed; with one, those it marks (and what leads them).
    auto marked = [&](size_t i) {
        return only == nullptr || (order[i] >= 0 && static_cast<size_t>(order[i]) < only->size() &&
                                   (*only)[static_cast<size_t>(order[i])]);
    };
    for (size_t i = 0; i < items.size(); ++i) {
        CBarItem* rec = items[i];
        const bool leads = rec->IsClef() || static_cast<CRawHead*>(rec)->IsGrace();
        uint16_t to = newPos(rec);
        bool placed = marked(i);
        if (!leads && rhythmCount == 1 && rec->IsRest() && static_cast<CRawHead*>(rec)->GetValueCode() == 0) {
            to = BarRecord::kPositionScale / 2;
        } else if (leads) {
            // A grace note or clef keeps its distance to the note it stands before, and moves when that note does.
            for (size_t k = i + 1; k < items.size(); ++k) {
                CBarItem* next = items[k];
                if (next->IsClef() || static_cast<CRawHead*>(next)->IsGrace() || next->GetVoice() != v) {
                    continue;
                }
                placed = marked(k);
                if (next->GetPos() >= rec->GetPos()) {
                    to = static_cast<uint16_t>(std::max(0, newPos(next) - (next->GetPos() - rec->GetPos())));
                }
                break;
            }
        }
        if (!placed) {
            continue;
        }
        if (to != rec->GetPos()) {
            moves.push_back(Move { rec, rec->GetPos(), to });
        }
    }
    // Moving right from the last item and left from the first, no item lands where one not yet moved stands,
    // so the links found by position stay the note's own.
    auto apply = [&](const Move& m) {
        CBarItem* rec = m.item;
        if (rec->IsClef()) {
            rec->SetPos(m.to);
            return;
        }
        if (carried) {
            for (CBarItem* other : LiveItems()) {
                if (other == rec || TrkBarVoicesIsRhythm(other) || other->GetVoice() != v ||
                    other->GetPos() != m.from || other->GetTime() != rec->GetTime()) {
                    continue;
                }
                const BYTE t = other->GetType();
                if (t == kLyricItem || t == kDynamicItem || t == kCrescItem) {
                    other->SetPos(m.to);
                }
            }
        }
        if (rec->IsNoteOrRaw()) {
            auto* note = static_cast<CRawNote*>(rec);
            for (int h = 0; h < note->GetHeadCount(); ++h) {
                const BYTE ties = note->GetHeadTies(h);
                CTieType* from = (ties & HeadRecord::kTieStarts) ? FindTieFrom(note, static_cast<int16_t>(h)) : nullptr;
                CTieType* to = (ties & HeadRecord::kTieEnds) ? FindTieTo(note, static_cast<int16_t>(h)) : nullptr;
                CTrkBar* toHolder = Current().foundTrkBar;
                if (from != nullptr) {
                    from->SetPos(m.to);
                }
                if (to != nullptr && to->GetEndPos() != m.to) {
                    // A tie from the measure before changes that measure, which the edit may not have saved.
                    CScore* score = FindScore();
                    if (toHolder != this && toHolder != nullptr && score != nullptr &&
                        score->GetDocument() != nullptr) {
                        score->GetDocument()->BackupTrackBar(toHolder->GetMeasure(), toHolder->GetTrackIndex());
                    }
                    to->SetEndPos(m.to);
                }
            }
        }
        // The base's move: a note's own would clear the tie marks of ties not made yet (a paste ties its notes
        // once they are all in place).
        static_cast<CRawHead*>(rec)->CRawHead::MoveToPos(m.to);
    };
    for (auto it = moves.rbegin(); it != moves.rend(); ++it) {
        if (it->to > it->from) {
            apply(*it);
        }
    }
    for (const Move& m : moves) {
        if (m.to < m.from) {
            apply(m);
        }
    }
}
