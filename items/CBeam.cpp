/*
 * Measures, draws, hit tests and drags a beam over a run of notes, held as a list of segments:
 * segment 0 is the primary beam and carries the whole span, later ones are the further beams.
 * Measures in a segment count from the beam's own first measure. Drawing goes from SettleEnds
 * (GetEndPoints, then PrepareStems) to SegmentLine and TupletNumberPlaces, and rectangles and hit
 * tests reuse the same end points. PrepareStems writes the stem direction bits that GetEndPoints
 * and SegmentLine read, so their order matters. Nearly everything works from Current(), whose
 * track bar must be the beam's first one.
 */
#include "items/CBeam.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "draw/CArtist.h"
#include "draw/CurrentContext.h"
#include "draw/DrawHelpers.h"
#include "draw/DrawSettings.h"
#include "foundation/CValueScope.h"
#include "foundation/Geometry.h"
#include "foundation/ModifierKeys.h"
#include "items/CNote.h"
#include "items/ItemShared.h"
#include "items/NoteRecord.h"
#include "score/CBar.h"
#include "score/CDragState.h"
#include "score/CLine.h"
#include "score/CPreferences.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ContextScope.h"
#include "score/ItemEditing.h"
#include "score/ItemTypes.h"

namespace {

// Turns a staff offset into a staff of the current line. An offset that leads off the line falls
// back to the current staff: on track 0 an offset of -1 gives index -1, and so the current staff.
// The result is null only when the context has no staff.
CStaff* StaffAtOffset(int offset)
{
    const CurrentContext& c = Current();
    if (c.line == nullptr || c.staff == nullptr || offset == 0) {
        return c.staff;
    }
    const int index = c.staff->GetTrack() + offset;
    if (index < 0 || index >= c.line->GetStaffCount()) {
        return c.staff;
    }
    CStaff* staff = c.line->GetStaff(index);
    return staff != nullptr ? staff : c.staff;
}

// Rests count as well, since a beam may run over them and a segment may start or end at one.
bool IsRhythmItem(const CBarItem* item)
{
    const BYTE t = item->GetType();
    return t == kNoteItem || t == kRawNoteItem || t == kRestItem;
}

} // namespace

// Sets the type and the room for one segment; the count and the first segment's level come from
// InitNew.
CBeam::CBeam()
{
    SetType(kBeamItem);
    SetSize(SizeFor(1));
}

void CBeam::InitNew()
{
    // The clear comes first, so that the type, size, count and level written below survive it.
    std::memset(Rec(), 0, static_cast<size_t>(SizeFor(1) - ItemRecord::kObjectWord));
    SetType(kBeamItem);
    SetSize(SizeFor(1));
    SetSegmentCount(1);
    // Levels count from 1: SegmentLine places a segment (level - 1) spacings off the beam line, so
    // level 1 lies on the line itself. The other bits of the byte stay clear.
    StoreU8(Segment(0), static_cast<BYTE>(1 << BeamSegment::kLevelShift));
}

// The size counts the object word although Rec() does not include it. InitNew and SegmentsInRecord
// therefore take that word off again before they work with record bytes.
int16_t CBeam::SizeFor(int segments)
{
    return static_cast<int16_t>(BeamRecord::kSegments + BeamRecord::kSegmentSize * segments + ItemRecord::kObjectWord);
}

// The inverse of SizeFor: the stored count is held to what the record's size has room for, so the
// loops over segments stay within the record. A count of 5 in a record with room for 3 gives 3,
// and a negative room gives 0. Segment 0 is used without asking here, so a beam needs at least one
// segment.
int CBeam::SegmentsInRecord() const
{
    const int room = (GetSize() - ItemRecord::kObjectWord - BeamRecord::kSegments) / BeamRecord::kSegmentSize;
    return std::clamp(GetSegmentCount(), 0, std::max(0, room));
}

// The position is kept twice, and segment 0 is the master. Reading it also refreshes the copy in
// the item header, so this getter writes to the record; MoveBy calls it for that effect alone.
uint16_t CBeam::GetPos()
{
    const uint16_t pos = LoadU16(Segment(0) + BeamSegment::kStartPos);
    StoreU16(Rec() + BarItemRecord::kPos, pos);
    return pos;
}

// Writes both copies, so that a later GetPos does not bring back the old position from segment 0.
void CBeam::SetPos(uint16_t pos)
{
    StoreU16(Rec() + BarItemRecord::kPos, pos);
    StoreU16(Segment(0) + BeamSegment::kStartPos, pos);
}

// The end measure is relative to the beam's first one (0 for a beam within one measure) and is
// stored in a single byte.
void CBeam::SetEnd(int16_t endBar, uint16_t endPos)
{
    StoreU8(Segment(0) + BeamSegment::kEndBar, static_cast<BYTE>(endBar));
    StoreU16(Segment(0) + BeamSegment::kEndPos, endPos);
}

// The offset takes the low three bits, so -1 is stored as 7. The rest of the byte must be kept: it
// holds the end offset and the flags for a hidden number and for joined tremolo strokes.
void CBeam::SetStartStaffOffset(int16_t offset)
{
    BYTE* p = Rec() + BeamRecord::kStaffByte;
    StoreU8(p, static_cast<BYTE>((LoadU8(p) & ~0x07) | (offset & 0x07)));
}

// The same three-bit form as the start offset, in the bits of mask 0x38; the start offset below
// them and the flags above stay as they are.
void CBeam::SetEndStaffOffset(int16_t offset)
{
    BYTE* p = Rec() + BeamRecord::kStaffByte;
    StoreU8(p, static_cast<BYTE>((LoadU8(p) & ~0x38) | ((offset & 0x07) << BeamRecord::kEndStaffShift)));
}

// The one test of whether a note or rest hangs on this beam: live, of the same voice, marked as
// beamed, grace or not as the beam is, and inside the span with both ends included. The bar counts
// from the beam's first measure. For a beam from position 512 in bar 0 to 256 in bar 1, a note at
// 511 in bar 0 is out, one at 512 is in, and in bar 1 256 is in and 257 out.
bool CBeam::CoversNote(CBarItem* item, int bar)
{
    if (item == nullptr || item->IsRemoved() || !IsRhythmItem(item) || item->GetVoice() != GetVoice()) {
        return false;
    }
    const BYTE shape = LoadU8(item->Rec() + NoteRecord::kShape);
    if (!(shape & NoteRecord::kBeamed) || ((shape & NoteRecord::kGrace) != 0) != IsGraceBeam()) {
        return false;
    }
    const uint16_t pos = item->GetPos();
    if (bar == 0 && pos < GetPos()) {
        return false;
    }
    return !(bar == GetEndBar() && pos > GetEndPos()) && bar <= GetEndBar();
}

// Releases the notes and then only flags the beam as removed; the object itself is not freed here.
// The context's track bar must be the beam's first one, as the bars are counted from it. Without a
// track bar the beam is flagged and the notes stay as they are.
void CBeam::Delete()
{
    CTrkBar* trkBar = Current().trkBar;
    if (trkBar != nullptr) {
        CScore* score = trkBar->FindScore();
        for (int bar = 0; bar <= GetEndBar(); ++bar) {
            CTrkBar* tb = bar == 0 ? trkBar : trkBar->GetLaterTrkBar(bar);
            // A span that reaches past the end of the score stops at the last measure there is.
            if (tb == nullptr || (score != nullptr && tb->GetMeasure() >= score->GetBarCount())) {
                break;
            }
            // Saved before its notes change, so that Undo gives them back beamed.
            if (CVesDoc* doc = Current().doc) {
                doc->BackupTrackBar(tb->GetMeasure(), tb->GetTrackIndex());
            }
            for (CBarItem* item : tb->LiveItems()) {
                if (item != this && CoversNote(item, bar)) {
                    static_cast<CRawHead*>(item)->SetBeamed(FALSE);
                    item->Layout();
                }
            }
        }
    }
    SetFlags(GetFlags() | BarItemRecord::kRemoved);
}

// Keeps the segments attached when a note moves from one position to another in the given bar.
// SegmentLine looks up stems by exact position, so an entry left at the old position would no
// longer find its stem. The regroup mark is set even when no entry matched.
void CBeam::MoveEntries(int bar, uint16_t old, uint16_t pos)
{
    for (int i = 0; i < SegmentsInRecord(); ++i) {
        BYTE* seg = Segment(i);
        if (LoadU8(seg + BeamSegment::kStartBar) == bar && LoadU16(seg + BeamSegment::kStartPos) == old) {
            StoreU16(seg + BeamSegment::kStartPos, pos);
            // The start of segment 0 is also the beam's own position, so the copy in the item
            // header has to follow.
            if (i == 0) {
                SetPos(pos);
            }
        } else if (LoadU8(seg + BeamSegment::kEndBar) == bar && LoadU16(seg + BeamSegment::kEndPos) == old) {
            StoreU16(seg + BeamSegment::kEndPos, pos);
        }
    }
    MarkRegroup();
}

// Flips the feathering of one end and clears every segment's own vertical shift there, so that the
// spread at that end comes from the levels alone. SegmentLine then draws the level offsets at a
// quarter of their size.
void CBeam::ToggleFeather(bool end)
{
    SetBeamFlags(GetBeamFlags() ^ (end ? BeamRecord::kFeatherEnd : BeamRecord::kFeatherStart));
    for (int i = 0; i < SegmentsInRecord(); ++i) {
        StoreI16(Segment(i) + (end ? BeamSegment::kEndY : BeamSegment::kStartY), 0);
    }
}

/// Drawing

CBeam::Metrics CBeam::PrepareMetrics()
{
    Metrics m;
    CArtist* artist = Current().artist;
    const CStaff* staff = Current().staff;
    const BYTE* eng = GetCurrentEngraving();
    const int percent = LoadU8(Rec() + ItemRecord::kScale);
    // A scale of 0 means unscaled. At 75 percent 8 pixels become 6, and nothing gets thinner than
    // one pixel.
    auto scaled = [&](int v) { return std::max(1, percent != 0 ? v * percent / 100 : v); };
    m.thickness = scaled(UnitsToPixels(LoadI16(eng + EngravingRecord::kBeamThickness)));
    // The spacing runs from the top of one beam to the top of the next: a thickness of 6 and a gap
    // of 4 give 10.
    m.spacing = m.thickness + scaled(UnitsToPixels(LoadI16(eng + EngravingRecord::kBeamGap)));
    m.space = staff != nullptr ? std::max<int32_t>(1, staff->HalfSpacesToPixels(2)) : 8;
    if (artist != nullptr) {
        artist->CalcNoteMetrics(nullptr, nullptr, LoadI16(eng + EngravingRecord::kStemThickness),
                                IsGraceBeam() || staff == nullptr ? 0 : staff->GetPenWidth());
        m.head = artist->GetHeadWidth();
        m.stem = artist->GetStemWidth();
    }
    return m;
}

// Gives the two ends of the beam line in pixels. They depend on the direction bits of segment 0,
// so they are only final once PrepareStems has settled those bits. Without a score, track bar or
// staff both points are (0, 0), and either pointer may be null.
void CBeam::GetEndPoints(CPoint* start, CPoint* end)
{
    const CurrentContext& c = Current();
    CPoint s(0, 0);
    CPoint e(0, 0);
    if (c.score != nullptr && c.trkBar != nullptr && c.staff != nullptr) {
        const Metrics m = PrepareMetrics();
        const int startBar = c.trkBar->GetMeasure();
        // A beam that would end beyond the last measure is cut back in the record itself, to the
        // last position of its first measure; positions in a measure run from 0 to 1023.
        if (startBar + GetEndBar() >= c.score->GetBarCount()) {
            SetEnd(0, 1023);
        }
        if (startBar < c.score->GetBarCount()) {
            const CBar* bar = c.score->GetBar(startBar);
            const BYTE flags = LoadU8(Segment(0));
            const int32_t shift = RowShiftHere();
            s.x = bar->PosToXScaled(GetPos(), LoadI16(Segment(0) + BeamSegment::kStartX)) - shift;
            // The position gives the left side of the head, while an up stem stands at its right
            // side: a head of 12 and a stem of 2 pixels move the end by 10.
            if (flags & BeamSegment::kFirstUp) {
                s.x += m.head - m.stem;
            }
            // The end is counted as one position from the start of the first measure, 1024 to a
            // measure: bar 2, position 512 is 2560.
            e.x =
                bar->SpanPosToX(startBar, GetEndBar() * 1024 + GetEndPos(), LoadI16(Segment(0) + BeamSegment::kEndX)) -
                shift;
            if (flags & BeamSegment::kLastUp) {
                e.x += m.head - m.stem;
            }
            // Each end takes its height from its own staff, which lets a beam run from one staff
            // to another.
            s.y = StaffAtOffset(GetStartStaffOffset())->StaffPosOffsetToY(GetStartLine(), GetStartFine());
            e.y = StaffAtOffset(GetEndStaffOffset())->StaffPosOffsetToY(GetEndLine(), GetEndFine());
        }
    }
    if (start != nullptr) {
        *start = s;
    }
    if (end != nullptr) {
        *end = e;
    }
}

// Returns the size to pass to SelectNoteSize, or 0 when the beam's own metrics fit the note.
int CBeam::NoteSize(CRawNote* note)
{
    // A note of its own size, or on a staff of another size, has heads and a stem of its own width.
    const CStaff* home = Current().staff;
    const CStaff* staff = StaffAtOffset(note->GetHeadStaffOffset(0));
    const int percent = LoadU8(note->Rec() + ItemRecord::kScale);
    if (Current().artist == nullptr || home == nullptr || staff == nullptr || IsGraceBeam() ||
        (percent == 0 && staff->GetPenWidth() == home->GetPenWidth())) {
        return 0;
    }
    // With a pen width of 8 a note at 75 percent gets 6. The result is kept at 1 or more because 0
    // already means the beam's own size.
    return std::max(1, percent != 0 ? staff->GetPenWidth() * percent / 100 : staff->GetPenWidth());
}

// Changes the artist's shared note metrics. A size of 0 restores what PrepareMetrics chose, so a
// caller that selects another size must end with 0, or the following stems take the wrong width.
void CBeam::SelectNoteSize(int size)
{
    CArtist* artist = Current().artist;
    const CStaff* home = Current().staff;
    if (artist == nullptr) {
        return;
    }
    const int thickness = LoadI16(GetCurrentEngraving() + EngravingRecord::kStemThickness);
    artist->CalcNoteMetrics(nullptr, nullptr, thickness,
                            size != 0 ? size : (IsGraceBeam() || home == nullptr ? 0 : home->GetPenWidth()));
}

int32_t CBeam::RowShiftHere() const
{
    // Drawn on a later system the beam's row runs on from the earlier systems: x counts from where that row
    // reaches this system.
    const CurrentContext& c = Current();
    // When the context cannot tell which system is being drawn, the beam is taken to be on its own
    // one and nothing is shifted.
    if (c.score == nullptr || c.trkBar == nullptr || c.bar == nullptr) {
        return 0;
    }
    const int startBar = c.trkBar->GetMeasure();
    if (startBar < 0 || startBar >= c.score->GetBarCount()) {
        return 0;
    }
    return RowShift(c.score, c.score->GetBar(startBar)->GetLineIndex(), c.bar->GetLineIndex());
}

int32_t CBeam::LineYAt(CPoint start, CPoint end, int32_t x) const
{
    return InterpolateY(start.x, start.y, end.x, end.y, x);
}

// Collects a stem for each covered note and rest in two passes: the first finds x, head height and
// size, the second the final height at the beam, once it is known which entries are first and
// last. It also writes the direction of the end stems into segment 0. A beam whose notes keep
// their own stems gets those drawn right here and an empty list back.
std::vector<CBeam::Stem> CBeam::PrepareStems(CPoint start, CPoint end)
{
    std::vector<Stem> stems;
    const CurrentContext& c = Current();
    if (c.trkBar == nullptr || c.score == nullptr) {
        return stems;
    }
    const bool ownStems = (GetBeamFlags() & BeamRecord::kOwnStems) != 0;
    CTrkBar* trkBar = c.trkBar;
    const int startBar = trkBar->GetMeasure();
    const CBar* bar = c.score->GetBar(startBar);
    CArtist* artist = c.artist;
    const Metrics m = PrepareMetrics();
    const int32_t shift = RowShiftHere();
    const CLine* drawnLine = c.bar != nullptr ? c.bar->GetLine() : nullptr;
    // Every measure the beam spans: on each system the beam's row shows its own part, clipped to the system.
    for (int b = 0; b <= GetEndBar() && stems.size() < 256; ++b) {
        CTrkBar* tb = b == 0 ? trkBar : trkBar->GetLaterTrkBar(b);
        if (tb == nullptr) {
            break;
        }
        for (CBarItem* item : tb->LiveItems()) {
            // Ending the measure at the first item past the beam's end relies on the items coming
            // in order of position.
            if (b == GetEndBar() && IsRhythmItem(item) && item->GetPos() > GetEndPos()) {
                break;
            }
            if (!CoversNote(item, b) || stems.size() >= 256) {
                continue;
            }
            // These notes draw their stems themselves, so nothing is collected. The empty list
            // makes SegmentLine measure from the stored positions instead.
            if (ownStems) {
                if (item->GetType() == kNoteItem && static_cast<CNote*>(item)->GetValueCode() >= 2) {
                    GetItemDrawState().x = bar->SpanPosToX(startBar, b * 1024 + item->GetPos(), 0) - shift;
                    static_cast<CNote*>(item)->DrawStem();
                }
                continue;
            }
            Stem s;
            s.item = item;
            s.bar = b;
            // A note of another system keeps its place in the row but draws its stem there.
            s.elsewhere = drawnLine != nullptr && tb->GetBar() != nullptr && tb->GetBar()->GetLine() != drawnLine;
            s.pos = item->GetPos();
            s.x = bar->SpanPosToX(startBar, b * 1024 + item->GetPos(), 0) - shift;
            // 0 is the first note, 2 the last and 1 an inner one. The second pass uses it to stop
            // inner down stems a pixel short.
            s.place = (b == 0 && s.pos == GetPos()) ? 0 : (b == GetEndBar() && s.pos == GetEndPos()) ? 2 : 1;
            // A rest gets no stem but stays in the list, so that FindStemX can still find a
            // segment end that falls on it.
            if (item->GetType() == kRestItem) {
                const int code = static_cast<CRawHead*>(item)->GetValueCode();
                s.x += artist != nullptr ? artist->GetSymbolWidth(96 + code) : 0;
                stems.push_back(s);
                continue;
            }
            CRawNote* note = static_cast<CRawNote*>(item);
            // The number of beams on the far side at this note, 0 to 7; the second pass lengthens
            // the stem by that many spacings.
            s.farLevels = (note->GetNoteFlags() >> 3) & 7;
            if (item->GetType() == kNoteItem) {
                // The head y on the note's own staff (a cross-staff note's lies on another).
                CValueScope<CStaff*> staff(Current().staff, StaffAtOffset(note->GetHeadStaffOffset(0)));
                CNote* n = static_cast<CNote*>(item);
                GetItemDrawState().x = s.x;
                s.headY = n->GetStemStartY();
            } else {
                s.headY = StaffAtOffset(note->GetHeadStaffOffset(0))->StaffPosToY(note->GetLine());
            }
            if (note->GetNoteFlags() & NoteRecord::kFretHeads) {
                // Fret numbers take no stem; the beam passes over their middle.
                s.x += m.space / 2;
                s.beamY = LineYAt(start, end, s.x);
                stems.push_back(s);
                continue;
            }
            // A first measure at the left side of the head, only to tell whether the beam is above
            // it (y grows downward, so a smaller y means an up stem). An up stem then moves to the
            // right, and on a sloped beam its height has to be measured again there.
            s.beamY = LineYAt(start, end, s.x);
            s.size = NoteSize(note);
            if (s.beamY < s.headY) {
                // The up stem stands at the right edge of the note's own head, at the note's own stem width.
                int head = m.head;
                int stemWidth = m.stem;
                // The size is selected only to read the two widths and is put back at once. A size
                // other than 0 also means that there is an artist, as NoteSize returns 0 without
                // one.
                if (s.size != 0) {
                    SelectNoteSize(s.size);
                    head = artist->GetHeadWidth();
                    stemWidth = artist->GetStemWidth();
                    SelectNoteSize(0);
                }
                s.x += head - stemWidth;
                s.beamY = LineYAt(start, end, s.x);
            }
            s.hasStem = true;
            // A head with this bit gets a second stroke from the beam in DrawShape. If several
            // heads have it the last one counts, and 0 stands for none.
            for (int h = 0; h < note->GetHeadCount(); ++h) {
                if (LoadU8(note->GetHead(h) + HeadRecord::kTies) & 0x40) {
                    s.beyondY = StaffAtOffset(note->GetHeadStaffOffset(h))->StaffPosToY(note->GetHeadLine(h));
                }
            }
            stems.push_back(s);
        }
    }
    if (!stems.empty()) {
        stems.front().beamY = start.y;
        stems.back().beamY = end.y;
    }
    BYTE* primary = Segment(0);
    for (size_t i = 0; i < stems.size(); ++i) {
        Stem& s = stems[i];
        if (s.item->GetType() == kRestItem) {
            s.hasStem = false;
            continue;
        }
        // The first and last stems take the exact end points, so that rounding along the slope
        // cannot leave them off the beam's ends.
        const bool first = i == 0;
        const bool last = i + 1 == stems.size();
        s.beamY = first ? start.y : last ? end.y : LineYAt(start, end, s.x);
        const bool up = s.beamY < s.headY;
        // The directions found here are what GetEndPoints reads next time. A rest at either end
        // has been skipped above and leaves its bit as it was.
        if (first || last) {
            const BYTE bit = first ? BeamSegment::kFirstUp : BeamSegment::kLastUp;
            StoreU8(primary, up ? (LoadU8(primary) | bit) : (LoadU8(primary) & ~bit));
        }
        // The stem goes on through the primary beam to the outermost far-side one: two far levels
        // at a spacing of 10 add 20 pixels, upward for an up stem and downward for a down stem.
        if (s.farLevels > 0) {
            s.beamY += up ? -s.farLevels * m.spacing : s.farLevels * m.spacing;
        }
        if (!up) {
            // A down stem reaches the beam's lower edge; an inner one stops a pixel short of it.
            s.beamY += m.thickness - (s.place == 1 ? 1 : 0);
        }
    }
    return stems;
}

std::vector<CBeam::Stem> CBeam::SettleEnds(CPoint* start, CPoint* end)
{
    // The end points stand over the stems of the first and last notes, so they hang on those stems' directions;
    // the stem pass settles the directions the record holds. Where it changed one, the end points are measured
    // again, else the first drawing after a change would differ from every later one.
    constexpr BYTE kDirections = BeamSegment::kFirstUp | BeamSegment::kLastUp;
    const BYTE held = LoadU8(Segment(0)) & kDirections;
    GetEndPoints(start, end);
    std::vector<Stem> stems = PrepareStems(*start, *end);
    // One repeat is made, with the directions the first pass found. Where the notes draw their own
    // stems the list is empty and no direction bit changes, so those stems are not drawn a second
    // time.
    if ((LoadU8(Segment(0)) & kDirections) != held) {
        GetEndPoints(start, end);
        stems = PrepareStems(*start, *end);
    }
    return stems;
}

// Finds the deepest near-side level present where the given segment starts, counting positions
// through the measures at 1024 each. With near-side segments of levels 2 and 3 over that point the
// result is 3; with none but the primary it is 1. Both ends of a segment count as inside.
int CBeam::NearLevelAt(int segment)
{
    const BYTE* seg = Segment(segment);
    const int32_t at = LoadU16(seg + BeamSegment::kStartPos) + 1024 * LoadU8(seg + BeamSegment::kStartBar);
    int level = 1;
    for (int j = 0; j < SegmentsInRecord(); ++j) {
        const BYTE* other = Segment(j);
        const int32_t a = LoadU16(other + BeamSegment::kStartPos) + 1024 * LoadU8(other + BeamSegment::kStartBar);
        const int32_t b = LoadU16(other + BeamSegment::kEndPos) + 1024 * LoadU8(other + BeamSegment::kEndBar);
        if (!(LoadU8(other) & BeamSegment::kFarSide) && a <= at && at <= b) {
            level = std::max(level, SegmentLevel(other));
        }
    }
    return level;
}

// The match is exact in bar and position, and 0 comes back when no stem stands there. Segment ends
// must therefore agree with the positions of the notes, which MoveEntries looks after.
int32_t CBeam::FindStemX(const std::vector<Stem>& stems, int bar, uint16_t pos)
{
    for (const Stem& s : stems) {
        if (s.bar == bar && s.pos == pos) {
            return s.x;
        }
    }
    return 0;
}

// With y at 100 and a space of 8 the baseline is 92 for up stems and 116 for down stems.
int32_t CBeam::TupletNumberBaseline(bool firstUp, int32_t y, int32_t space)
{
    // The number is about a space high; over the beams its foot keeps a space clear of the line, below them its
    // head keeps the line's own beam thickness clear.
    return firstUp ? y - space : y + 2 * space;
}

void CBeam::DrawTupletNumber(int number, bool firstUp, int32_t x, int32_t y)
{
    CArtist* artist = Current().artist;
    const CStaff* staff = Current().staff;
    if (artist == nullptr || staff == nullptr) {
        return;
    }
    char text[8];
    // Only the last two digits are shown, and they fit the buffer. GetTupletNumberRects shortens
    // the number in the same way, so the measured width is that of the drawn text.
    std::snprintf(text, sizeof text, "%d", number % 100);
    ToTupletDigits(text);
    artist->PushFont();
    artist->SelectDorirFont(staff->GetPenWidth());
    artist->DrawTextCentered(x, TupletNumberBaseline(firstUp, y, staff->HalfSpacesToPixels(2)), text);
    artist->PopFont();
}

// Gives the line of one segment, a hook with its left end first. It fails only when the context
// has no bar to measure from. The direction bit of segment 0 decides on which side of the beam
// line the levels stack, so the bits must be settled before.
bool CBeam::SegmentLine(int i, const Metrics& m, CPoint start, CPoint end, const std::vector<Stem>& stems,
                        CPoint* from, CPoint* to)
{
    const int startBar = Current().trkBar ? Current().trkBar->GetMeasure() : 0;
    const CBar* bar = Current().score ? Current().score->GetBar(startBar) : nullptr;
    if (bar == nullptr) {
        return false;
    }
    const int32_t shift = RowShiftHere();
    const bool firstUp = (LoadU8(Segment(0)) & BeamSegment::kFirstUp) != 0;
    BYTE* seg = Segment(i);
    const BYTE f = LoadU8(seg);
    int sb = LoadU8(seg + BeamSegment::kStartBar);
    int eb = LoadU8(seg + BeamSegment::kEndBar);
    int32_t sp = LoadU16(seg + BeamSegment::kStartPos);
    int32_t ep = LoadU16(seg + BeamSegment::kEndPos);
    // A segment that runs past the last measure is cut back to the end bar of the beam, as
    // GetEndPoints does for the beam as a whole; its start may then not lie in a later bar than
    // its end.
    if (startBar + eb >= Current().score->GetBarCount()) {
        eb = GetEndBar();
        ep = 1023;
        sb = std::min(sb, eb);
    }
    int32_t x1 = 0;
    int32_t x2 = 0;
    // Without stems, and for a tremolo, the ends come from the stored positions and horizontal
    // shifts. Otherwise they stand on the stems themselves, so the beam meets them exactly.
    if (stems.empty() || IsTremolo()) {
        x1 = bar->SpanPosToX(startBar, sb * 1024 + sp, LoadI16(seg + BeamSegment::kStartX)) - shift +
             ((f & BeamSegment::kFirstUp) ? m.head : 0);
        x2 = bar->SpanPosToX(startBar, eb * 1024 + ep, LoadI16(seg + BeamSegment::kEndX)) - shift +
             ((f & BeamSegment::kLastUp) ? m.head - m.stem : 0);
    } else {
        x1 = FindStemX(stems, sb, static_cast<uint16_t>(sp));
        x2 = FindStemX(stems, eb, static_cast<uint16_t>(ep));
    }
    // Further beams stack from the primary towards the heads: at a spacing of 10, level 3 lies 20
    // pixels lower with up stems and 20 higher with down stems. A far-side segment takes the
    // opposite side.
    int32_t d = (SegmentLevel(seg) - 1) * m.spacing;
    if (!firstUp) {
        d = -d;
    }
    if (f & BeamSegment::kFarSide) {
        d = -d;
    }
    const int32_t adj1 = LoadI16(seg + BeamSegment::kStartY) ? UnitsToPixels(LoadI16(seg + BeamSegment::kStartY)) : 0;
    const int32_t adj2 = LoadI16(seg + BeamSegment::kEndY) ? UnitsToPixels(LoadI16(seg + BeamSegment::kEndY)) : 0;
    // At a feathered end the levels draw together to a quarter: an offset of 16 becomes 4.
    const int32_t d1 = (GetBeamFlags() & BeamRecord::kFeatherStart) ? d / 4 : d;
    const int32_t d2 = (GetBeamFlags() & BeamRecord::kFeatherEnd) ? d / 4 : d;
    CPoint p1(x1, LineYAt(start, end, x1) + adj1 + d1);
    CPoint p2(x2, LineYAt(start, end, x2) + adj2 + d2);
    if (f & BeamSegment::kHook) {
        // A hook is a short piece from its start, no longer than a head or a space. It keeps the
        // start's offset at both ends, so it runs parallel to the beam line.
        const int32_t len = std::min(m.head, m.space);
        p2.x = (f & BeamSegment::kHookLeft) ? p1.x - len : p1.x + len;
        p2.y = LineYAt(start, end, p2.x) + adj1 + d1;
        if (p2.x < p1.x) {
            std::swap(p1, p2);
        }
    }
    *from = p1;
    *to = p2;
    return true;
}

// Finds where each tuplet number goes, for both drawing and measuring, so the two agree on the
// rules. A segment whose number is 0 has none.
std::vector<CBeam::NumberPlace> CBeam::TupletNumberPlaces(const Metrics& m, CPoint start, CPoint end,
                                                          const std::vector<Stem>& stems)
{
    std::vector<NumberPlace> places;
    const BYTE* primary = Segment(0);
    if (LoadU8(primary + BeamSegment::kTuplet) != 0) {
        const int32_t mx = (start.x + end.x) / 2;
        places.push_back({ mx, LineYAt(start, end, mx), (LoadU8(primary) & BeamSegment::kFirstUp) != 0,
                           LoadU8(primary + BeamSegment::kTuplet) });
    }
    for (int i = 1; i < SegmentsInRecord(); ++i) {
        const BYTE* seg = Segment(i);
        const BYTE f = LoadU8(seg);
        CPoint p1;
        CPoint p2;
        if (LoadU8(seg + BeamSegment::kTuplet) == 0) {
            continue;
        }
        if (!SegmentLine(i, m, start, end, stems, &p1, &p2)) {
            break;
        }
        const int32_t mx = (p1.x + p2.x) / 2;
        int32_t my = (p1.y + p2.y) / 2;
        if (f & BeamSegment::kFarSide) {
            // Past the near-side beams that lie between the far-side one and the notes.
            const int32_t past = (NearLevelAt(i) - 1) * m.spacing;
            my += (f & BeamSegment::kFirstUp) ? past : -past;
        } else {
            // The number stands outside the beams: measured from the secondary beam it would sit on the
            // primary, which lies between the secondary and the number.
            my = LineYAt(start, end, mx);
        }
        places.push_back({ mx, my, (f & BeamSegment::kFirstUp) != 0, LoadU8(seg + BeamSegment::kTuplet) });
    }
    return places;
}

// Measures the numbers without drawing. The list comes back empty when the numbers are hidden or
// there is no staff.
void CBeam::GetTupletNumberRects(std::vector<CRect>* rects)
{
    rects->clear();
    CArtist* artist = Current().artist;
    const CStaff* staff = Current().staff;
    if ((LoadU8(Rec() + BeamRecord::kStaffByte) & BeamRecord::kNumberHidden) || staff == nullptr) {
        return;
    }
    const Metrics m = PrepareMetrics();
    CPoint start;
    CPoint end;
    GetEndPoints(&start, &end);
    const int32_t space = staff->HalfSpacesToPixels(2);
    // With no stems passed the places come from the stored positions. PrepareStems is not run, as
    // it could draw stems and change the direction bits.
    for (const NumberPlace& place : TupletNumberPlaces(m, start, end, {})) {
        char text[8];
        std::snprintf(text, sizeof text, "%d", place.number % 100);
        const size_t digits = std::strlen(text);
        ToTupletDigits(text);
        // Without an artist the digits count a space each; the stems stand a head's width from the positions.
        int32_t width = space * static_cast<int32_t>(digits);
        if (artist != nullptr) {
            artist->PushFont();
            artist->SelectDorirFont(staff->GetPenWidth());
            width = artist->GetTextWidth(text);
            artist->PopFont();
        }
        const int32_t y = TupletNumberBaseline(place.up, place.y, space);
        // The halves are rounded apart so that no pixel of an odd width is lost: a width of 15
        // gives 7 to the left and 8 to the right, each widened by half a head. The text stands on
        // the baseline and reaches one space above it.
        rects->push_back(CRect(place.x - width / 2 - m.head / 2, y - space, place.x + (width + 1) / 2 + m.head / 2, y));
    }
}

// Draws the primary beam, then the stems, the further beams, the numbers and, when selected, the
// two handles.
void CBeam::DrawShape()
{
    CArtist* artist = Current().artist;
    if (artist == nullptr || Current().staff == nullptr) {
        return;
    }
    const Metrics m = PrepareMetrics();
    CPoint start;
    CPoint end;
    // This has to come before the flags of segment 0 are read, since it may change the direction
    // bits in them.
    const std::vector<Stem> stems = SettleEnds(&start, &end);
    BYTE* primary = Segment(0);
    const BYTE pflags = LoadU8(primary);
    const bool firstUp = (pflags & BeamSegment::kFirstUp) != 0;
    const bool hidden = (LoadU8(Rec() + BeamRecord::kStaffByte) & BeamRecord::kNumberHidden) != 0;
    CPoint q1 = start;
    CPoint q2 = end;
    // A primary hook is one head wide and follows the slope of the line. Its ends are swapped when
    // it points left, so the drawn piece still runs from left to right.
    if (pflags & BeamSegment::kHook) {
        q2.x = (pflags & BeamSegment::kHookLeft) ? start.x - m.head : start.x + m.head;
        q2.y = LineYAt(start, end, q2.x);
        if (q2.x < q1.x) {
            std::swap(q1, q2);
        }
    }
    artist->DrawBeam(start, end, q1, q2, m.thickness, firstUp, (pflags & BeamSegment::kLastUp) != 0);
    if (!(GetBeamFlags() & BeamRecord::kOwnStems) || IsTremolo()) {
        const int32_t left = std::min(start.x, end.x);
        const int32_t right = std::max(start.x, end.x);
        int selected = 0;
        for (const Stem& s : stems) {
            // Leaves out rests and fret numbers, stems that belong to another system, stems of no
            // length and those outside the beam's own width.
            if (!s.hasStem || s.elsewhere || s.headY == s.beamY || s.x < left || s.x > right) {
                continue;
            }
            // Each stem is drawn at its own note's width.
            if (s.size != selected) {
                SelectNoteSize(s.size);
                selected = s.size;
            }
            artist->DrawStem(s.x, s.headY, s.beamY, s.beamY < s.headY);
            if (s.beyondY != 0) {
                artist->DrawStem(s.x, s.beyondY, s.beamY, s.beamY < s.beyondY);
            }
        }
        // The artist goes back to the beam's metrics, or the size of the last note would stay in
        // force after this.
        if (selected != 0) {
            SelectNoteSize(0);
        }
    }
    for (int i = 1; i < SegmentsInRecord(); ++i) {
        BYTE* seg = Segment(i);
        const BYTE f = LoadU8(seg);
        CPoint p1;
        CPoint p2;
        if (!SegmentLine(i, m, start, end, stems, &p1, &p2)) {
            break;
        }
        artist->DrawBeam(p1, p2, p1, p2, m.thickness, (f & BeamSegment::kFirstUp) != 0,
                         (f & BeamSegment::kLastUp) != 0);
    }
    if (!hidden) {
        for (const NumberPlace& place : TupletNumberPlaces(m, start, end, stems)) {
            DrawTupletNumber(place.number, place.up, place.x, place.y);
        }
    }
    const DrawFlags& flags = GetDrawFlags();
    // Handles are a screen aid: they are left out in print and while the drag feedback is drawn.
    if ((GetFlags() & BarItemRecord::kSelected) && !flags.printing && !flags.dragFeedback) {
        artist->DrawHandle(start.x, start.y, true);
        artist->DrawHandle(end.x, end.y, true);
    }
}

// Covers the beam line and its numbers, not the stems. The margin of a third of a space gives even
// a level beam some height; with a space of 9 it is 3 pixels.
void CBeam::GetRect(CRect* rect)
{
    CPoint start;
    CPoint end;
    GetEndPoints(&start, &end);
    const CStaff* staff = Current().staff;
    const int32_t space = staff != nullptr ? staff->HalfSpacesToPixels(2) : 8;
    const int32_t third = space / 3;
    CRect r(std::min(start.x, end.x) - third, std::min(start.y, end.y) - third, std::max(start.x, end.x) + third,
            std::max(start.y, end.y) + third);
    std::vector<CRect> numbers;
    GetTupletNumberRects(&numbers);
    for (const CRect& n : numbers) {
        r.UnionRect(&r, &n);
    }
    *rect = r;
}

// Handle 0 is the start, 2 the end and 1 the beam between them; DragMove reads the number back.
// The ends are tested first because they lie on the beam too. A miss also leaves 0, so only the
// return value tells it from a hit on the start.
BOOL CBeam::HitTestHandle(int32_t x, int32_t y)
{
    Current().handleHit = 0;
    CPoint start;
    CPoint end;
    GetEndPoints(&start, &end);
    if (HitHandle(POINT { x, y }, start.x, start.y)) {
        Current().handleHit = 0;
        return TRUE;
    }
    if (HitHandle(POINT { x, y }, end.x, end.y)) {
        Current().handleHit = 2;
        return TRUE;
    }
    const Metrics m = PrepareMetrics();
    // Tested before the height is computed, as the line would otherwise be extended beyond its
    // ends. The beam is then hit from the line down to its thickness.
    if (x >= std::min(start.x, end.x) && x <= std::max(start.x, end.x)) {
        const int32_t ly = LineYAt(start, end, x);
        if (y >= ly && y <= ly + m.thickness) {
            Current().handleHit = 1;
            return TRUE;
        }
    }
    return FALSE;
}

std::unique_ptr<CMouseTask> CBeam::NewDragTask(int16_t)
{
    return MakeDragTask(DragTaskKind::kBeam);
}

// Applies one step of a drag to the handle found by HitTestHandle. Heights collect in the fine
// offsets during the drag, and EndDrag turns them into staff lines. With Shift, dragging an end
// feathers the beam instead of moving it, unless it is a tremolo.
void CBeam::DragMove(CDragState* state)
{
    if (state == nullptr) {
        return;
    }
    const int handle = Current().handleHit;
    const bool feather = GetModifierKeys().shift;
    // Both ends move by the same amount, so the slope is kept.
    if (handle == 1) {
        SetStartFine(GetStartFine() + state->dy);
        SetEndFine(GetEndFine() + state->dy);
    } else if (handle == 0 || handle == 2) {
        const bool atEnd = handle == 2;
        if (!IsTremolo()) {
            if (feather && SegmentsInRecord() >= 2) {
                // Only the first step of the drag toggles; doing so at each step would flip the
                // feathering back and forth.
                if (!state->moved) {
                    ToggleFeather(atEnd);
                }
            } else if (atEnd) {
                SetEndFine(GetEndFine() + state->dy);
            } else {
                SetStartFine(GetStartFine() + state->dy);
            }
        } else {
            const bool joins = (LoadU8(Rec() + BeamRecord::kStaffByte) & BeamRecord::kPrimaryJoins) != 0;
            // When the primary joins the stems its ends stay in place and only the other strokes
            // change length. Shift includes the primary.
            for (int i = (joins && !feather) ? 1 : 0; i < SegmentsInRecord(); ++i) {
                BYTE* field = Segment(i) + (atEnd ? BeamSegment::kEndX : BeamSegment::kStartX);
                const int v = LoadI16(field) + state->dx;
                // The start may only move right and the end only left of its stem, so strokes
                // shrink inward and never stick out: an end at -5 dragged by 8 would be 3 and is
                // held at 0.
                StoreI16(field, static_cast<int16_t>(atEnd ? std::min(v, 0) : std::max(v, 0)));
            }
            if (atEnd) {
                SetEndFine(GetEndFine() + state->dy);
            } else {
                SetStartFine(GetStartFine() + state->dy);
            }
        }
    }
    if (CTrkBar* trkBar = Current().trkBar) {
        trkBar->RegroupBeam(this);
    }
}

void CBeam::EndDrag(CDragState* state)
{
    // Done before the early return, so that a beam flagged as removed is live again even when the
    // drag ended without a move.
    SetFlags(GetFlags() & ~BarItemRecord::kRemoved);
    if (state == nullptr || !state->moved) {
        return;
    }
    CPoint start;
    CPoint end;
    // Both ends are measured before either is stored, so each new line and offset comes from the
    // place where the drag left the beam.
    GetEndPoints(&start, &end);
    if (start.y == end.y && GetStartStaffOffset() == GetEndStaffOffset()) {
        end.y = start.y;
    }
    int16_t fine = 0;
    // Splits the height into a staff line and the fine remainder, the reverse of what GetEndPoints
    // does; each end uses its own staff.
    const int16_t sl = StaffAtOffset(GetStartStaffOffset())->YToStaffPosOffset(start.y, &fine);
    SetStartLine(sl);
    SetStartFine(fine);
    const int16_t el = StaffAtOffset(GetEndStaffOffset())->YToStaffPosOffset(end.y, &fine);
    SetEndLine(el);
    SetEndFine(fine);
    CTrkBar* trkBar = Current().trkBar;
    if (trkBar == nullptr) {
        return;
    }
    // Notes in later measures, on this system or the next, hang on the beam as well: each is repainted where it
    // lies, and the beam on every system it reaches.
    for (int bar = 0; bar <= GetEndBar(); ++bar) {
        CTrkBar* tb = bar == 0 ? trkBar : trkBar->GetLaterTrkBar(bar);
        if (tb == nullptr) {
            break;
        }
        CContextScope scope;
        tb->SetContext();
        for (CBarItem* item : tb->LiveItems()) {
            if (CoversNote(item, bar)) {
                item->Invalidate();
            }
        }
    }
    // The beam itself is repainted here only when it reaches into a later measure.
    if (GetEndBar() != 0) {
        Invalidate();
    }
}

// Moves by one step, with only the signs of dx and dy counting. A sideways step affects a tremolo
// alone.
void CBeam::MoveBy(int16_t dx, int16_t dy)
{
    const CurrentContext& c = Current();
    const CBar* bar = c.bar;
    if (IsTremolo() && dx != 0 && bar != nullptr) {
        const int step = dx > 0 ? 1 : -1;
        for (int i = 1; i < SegmentsInRecord(); ++i) {
            BYTE* seg = Segment(i);
            // Start and end step in opposite directions, so a positive dx shortens the strokes and
            // a negative one lengthens them. The primary is left out, as its ends are the beam's
            // span.
            StoreU16(seg + BeamSegment::kStartPos,
                     static_cast<uint16_t>(bar->StepPosToNextX(LoadI16(seg + BeamSegment::kStartPos), step)));
            StoreU16(seg + BeamSegment::kEndPos,
                     static_cast<uint16_t>(bar->StepPosToNextX(LoadI16(seg + BeamSegment::kEndPos), -step)));
        }
    }
    if (dy != 0) {
        const CStaff* staff = StaffAtOffset(GetStartStaffOffset());
        if (staff != nullptr) {
            const int16_t old = GetStartFine();
            const int16_t moved = staff->NextPixelOffset(old, dy > 0 ? -1 : 1);
            SetStartFine(moved);
            // The end gets the same change as the start, not a step of its own, so the slope
            // stays: a start going from 4 to 7 takes an end at 10 to 13.
            SetEndFine(GetEndFine() + (moved - old));
        }
    }
    // Called for its side effect, which brings the position in the item header in line with
    // segment 0.
    GetPos();
}
