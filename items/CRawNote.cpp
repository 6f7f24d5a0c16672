#include "items/CRawNote.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "app/CPreferences.h"
#include "app/ModifierKeys.h"
#include "items/PitchSpelling.h"
#include "score/CTrkBar.h"
#include "score/CurrentContext.h"

namespace {
constexpr int16_t kWholeItem = -32767;
}

CRawNote::CRawNote()
{
    SetType(kRawNoteItem);
    SetSize(static_cast<int16_t>(NoteRecord::kNewNoteStoredSize + ItemRecord::kObjectWord));
}

int CRawNote::GetHeadCount() const
{
    const int fit = (GetSize() - ItemRecord::kObjectWord - NoteRecord::kHeads) / NoteRecord::kHeadSize;
    return std::clamp<int>(LoadU8(Rec() + NoteRecord::kHeadCount), 0, std::max(fit, 0));
}

int16_t CRawNote::GetHeadStaffOffset(int i) const
{
    return SignExtend3(LoadU8(GetHead(i) + HeadRecord::kTrill) >> HeadRecord::kStaffOffsetShift);
}

int32_t CRawNote::GetHeadDuration(int16_t i)
{
    const int n = GetHeadCount();
    if (i == kWholeItem) {
        if (n <= 1) {
            return n == 1 ? LoadI32(GetHead(0) + HeadRecord::kPlayLength) : 0;
        }
        int64_t sum = 0;
        for (int h = 0; h < n; ++h) {
            sum += LoadI32(GetHead(h) + HeadRecord::kPlayLength);
        }
        return static_cast<int32_t>(sum / n);
    }
    return i >= 0 && i < n ? LoadI32(GetHead(i) + HeadRecord::kPlayLength) : 0;
}

BOOL CRawNote::HasHeadTie(BOOL starts, int16_t staffOffset)
{
    const BYTE bit = starts ? HeadRecord::kTieStarts : HeadRecord::kTieEnds;
    for (int h = 0; h < GetHeadCount(); ++h) {
        if (GetHeadStaffOffset(h) == staffOffset && (LoadU8(GetHead(h) + HeadRecord::kTies) & bit) != 0) {
            return TRUE;
        }
    }
    return FALSE;
}

void CRawNote::SelectPart(int16_t part)
{
    CRawHead::SelectPart(part);
    for (int h = 0; h < GetHeadCount(); ++h) {
        if (part == kWholeItem || part == h) {
            BYTE* p = GetHead(h) + HeadRecord::kShape;
            StoreU8(p, LoadU8(p) | HeadRecord::kSelected);
        }
    }
}

void CRawNote::DeselectPart(int16_t part)
{
    CRawHead::DeselectPart(part);
    for (int h = 0; h < GetHeadCount(); ++h) {
        if (part == kWholeItem || part == h) {
            BYTE* p = GetHead(h) + HeadRecord::kShape;
            StoreU8(p, LoadU8(p) & ~HeadRecord::kSelected);
        }
    }
}

void CRawNote::Delete()
{
    for (int h = GetHeadCount() - 1; h >= 0; --h) {
        RemoveHead(static_cast<int16_t>(h));
    }
}

void CRawNote::DeleteSelected()
{
    for (int h = GetHeadCount() - 1; h >= 0; --h) {
        if ((LoadU8(GetHead(h) + HeadRecord::kShape) & HeadRecord::kSelected) != 0) {
            RemoveHead(static_cast<int16_t>(h));
        }
    }
}

void CRawNote::RemoveHead(int16_t i)
{
    const int n = GetHeadCount();
    if (i < 0 || i >= n) {
        return;
    }
    DeselectPart(i);
    if (n == 1) {
        CBarItem::Delete();
        return;
    }
    // The following heads and the marks move down over the removed head.
    BYTE* head = GetHead(i);
    BYTE* end = GetMark(static_cast<int16_t>(GetMarkCount()));
    std::memmove(head, head + NoteRecord::kHeadSize, static_cast<size_t>(end - head - NoteRecord::kHeadSize));
    SetHeadCount(n - 1);
    Layout();
}

void CRawNote::ShiftLine(int16_t i, int16_t delta)
{
    if (i >= 0 && i < GetHeadCount()) {
        BYTE* p = GetHead(i) + HeadRecord::kLine;
        StoreI8(p, static_cast<int8_t>(LoadI8(p) + delta));
    }
}

int16_t CRawNote::CalcSize()
{
    const int marksSize = static_cast<int>(GetMark(static_cast<int16_t>(GetMarkCount())) - GetMark(0));
    const int heads = std::max(GetHeadCount(), 1);
    return static_cast<int16_t>(NoteRecord::kNewNoteStoredSize + ItemRecord::kObjectWord +
                                NoteRecord::kHeadSize * (heads - 1) + marksSize);
}

uint16_t CRawNote::GetPartStart(int16_t part)
{
    const int n = GetHeadCount();
    if (n == 0) {
        return GetTime();
    }
    if (part == kWholeItem && n > 1) {
        int32_t sum = 0;
        for (int h = 0; h < n; ++h) {
            sum += LoadI16(GetHead(h) + HeadRecord::kStartOffset);
        }
        return static_cast<uint16_t>(GetTime() + sum / n);
    }
    const int h = (part == kWholeItem || part < 0 || part >= n) ? 0 : part;
    return static_cast<uint16_t>(GetTime() + LoadI16(GetHead(h) + HeadRecord::kStartOffset));
}

int16_t CRawNote::GetPartLine(int16_t part)
{
    const int n = GetHeadCount();
    if (n == 0) {
        return 0;
    }
    const int h = (part < 0 || part >= n) ? 0 : part;
    return GetHeadLine(h);
}

void CRawNote::SetPartLine(int16_t part, int16_t line)
{
    if (part >= 0 && part < GetHeadCount()) {
        StoreI8(GetHead(part) + HeadRecord::kLine, static_cast<int8_t>(line));
    }
}

BOOL CRawNote::HasStaffOffset()
{
    for (int h = 0; h < GetHeadCount(); ++h) {
        if (GetHeadStaffOffset(h) != 0) {
            return TRUE;
        }
    }
    return FALSE;
}

BOOL CRawNote::IsSelected(int16_t part)
{
    const bool selected = (GetFlags() & BarItemRecord::kSelected) != 0;
    if (part == kWholeItem || part < 0 || part >= GetHeadCount()) {
        return selected;
    }
    return selected && (LoadU8(GetHead(part) + HeadRecord::kShape) & HeadRecord::kSelected) != 0;
}

int16_t CRawNote::GetStemSideLine()
{
    const int n = GetHeadCount();
    return n == 0 ? 0 : GetHeadLine(IsStemUp() ? n - 1 : 0);
}

int16_t CRawNote::GetHeadSideLine()
{
    const int n = GetHeadCount();
    return n == 0 ? 0 : GetHeadLine(IsStemUp() ? 0 : n - 1);
}

void CRawNote::SetStemUp(bool up)
{
    BYTE* p = Rec() + NoteRecord::kStem;
    StoreU8(p, static_cast<BYTE>((LoadU8(p) & ~1) | (up ? 1 : 0)));
}

bool CRawNote::IsHeadSelected(int i) const
{
    return (LoadU8(GetHead(i) + HeadRecord::kShape) & HeadRecord::kSelected) != 0;
}

bool CRawNote::IsFretHead(int i) const
{
    const int shape = GetHeadShape(i);
    return shape >= HeadRecord::kFirstFretShape && shape <= HeadRecord::kLastFretShape;
}

void CRawNote::SetHeadKey(int i, int pitch)
{
    StoreU8(GetHead(i) + HeadRecord::kKey, static_cast<BYTE>(std::clamp(pitch, 0, 127)));
}

void CRawNote::SetHeadAccidentalCode(int i, int code)
{
    BYTE* p = GetHead(i) + HeadRecord::kAccidental;
    StoreU8(p, static_cast<BYTE>((LoadU8(p) & 0x1F) | ((code & 7) << HeadRecord::kAccCodeShift)));
}

bool CRawNote::IsHeadAccidentalShown(int i) const
{
    return (LoadU8(GetHead(i) + HeadRecord::kAccidental) & HeadRecord::kAccShown) != 0;
}

void CRawNote::SetHeadAccidentalShown(int i, bool shown)
{
    BYTE* p = GetHead(i) + HeadRecord::kAccidental;
    StoreU8(p, static_cast<BYTE>(shown ? (LoadU8(p) | HeadRecord::kAccShown) : (LoadU8(p) & ~HeadRecord::kAccShown)));
}

bool CRawNote::IsHeadAccidentalInParens(int i) const
{
    return (LoadU8(GetHead(i) + HeadRecord::kAccidental) & HeadRecord::kAccParens) != 0;
}

void CRawNote::SetHeadAccDistance(int i, int distance)
{
    StoreU8(GetHead(i) + HeadRecord::kAccDistance, static_cast<BYTE>(std::clamp(distance, 0, 255)));
}

void CRawNote::SetHeadDotOffset(int i, int offset)
{
    BYTE* p = GetHead(i) + HeadRecord::kAccidental;
    StoreU8(p, static_cast<BYTE>((LoadU8(p) & ~HeadRecord::kDotMask) | (offset & HeadRecord::kDotMask)));
}

int CRawNote::GetHeadSide(int i) const
{
    return SignExtend2(LoadU8(GetHead(i) + HeadRecord::kTies) >> HeadRecord::kSideShift);
}

void CRawNote::SetHeadSide(int i, int side)
{
    BYTE* p = GetHead(i) + HeadRecord::kTies;
    StoreU8(p, static_cast<BYTE>((LoadU8(p) & ~HeadRecord::kSideMask) | ((side & 3) << HeadRecord::kSideShift)));
}

void CRawNote::SetStemLength(int16_t value)
{
    BYTE* p = Rec() + NoteRecord::kStem;
    StoreU8(p, static_cast<BYTE>(((value & 0x7F) << 1) | (LoadU8(p) & 1)));
}

int16_t CRawNote::CalcStemLength()
{
    const int adjustment = GetStemAdjustment();
    const int n = GetHeadCount();
    if (IsFixedLine() || n == 0)
        return static_cast<int16_t>(14 + adjustment);
    int last = n - 1;
    while (last > 0 && IsHeadHidden(last))
        --last;
    int farLine = GetHeadLine(last);
    const int nearLine = GetHeadLine(0);
    bool limited = false;
    int length;
    // A note far off the staff gets a stem that reaches the middle line, and no extra length.
    if (IsStemUp()) {
        if (farLine < -7 && !IsGrace()) {
            farLine = -7;
            limited = true;
        }
        length = (nearLine - farLine) * -2;
    } else {
        if (farLine > 7 && !IsGrace()) {
            farLine = 7;
            limited = true;
        }
        length = (nearLine - farLine) * 2;
    }
    length += 14;
    const int code = GetValueCode();
    if (!limited && code > 5)
        length += code * 2 - 10;
    // A chord over two staves would add the distance between the staves; staff geometry comes with the staves
    // of the system, and heads on one staff add nothing.
    return static_cast<int16_t>(length + adjustment);
}

bool CRawNote::GetAutoStemUp()
{
    int above = 0;
    int below = 0;
    int farthest = 0;
    for (int h = 0; h < GetHeadCount(); ++h) {
        const int line = GetHeadLine(h);
        above += line > 0;
        below += line < 0;
        if (std::abs(line) > std::abs(farthest) || (std::abs(line) == std::abs(farthest) && line > farthest))
            farthest = line;
    }
    // The farthest head decides; equally far heads on both sides leave it to the counts.
    bool balanced = false;
    for (int h = 0; h < GetHeadCount(); ++h)
        balanced |= GetHeadLine(h) == -farthest && farthest != 0;
    if (farthest != 0 && !balanced)
        return farthest < 0;
    return above < below;
}

void CRawNote::SetStemDirection(int16_t mode, BOOL)
{
    if (IsFixedLine())
        return;
    // The voice's own setting belongs to the track; without one the direction is automatic.
    if (mode == 3)
        mode = 0;
    const bool up = mode == 1 ? true : mode == 2 ? false : GetAutoStemUp();
    SetStemUp(up);
    Layout();
}

namespace {

// The pitch range of the track; the whole MIDI range until the track's own range is at hand.
constexpr int kLowestPitch = 0;
constexpr int kHighestPitch = 127;

// The clef kind and key in force at a position of the current track measure.
void ClefAndKeyAt(uint16_t pos, int& clef, int& key)
{
    int16_t c = 0;
    int16_t k = 0;
    if (CTrkBar* bar = Current().trkBar)
        bar->GetClefAndKeyAt(pos, &c, &k);
    clef = c;
    key = k;
}

} // namespace

void CRawNote::SetHeadFromPitch(int i, int clef, int key)
{
    if (i < 0 || i >= GetHeadCount())
        return;
    const int pitch = GetHeadKey(i);
    SetHeadAccidentalCode(i, GetKeyAccidental(pitch, key));
    SetPartLine(static_cast<int16_t>(i), static_cast<int16_t>(PitchToStaffPosition(pitch, clef, key)));
}

void CRawNote::SetHeadFromLine(int i, int accidental, int clef, int key)
{
    if (i < 0 || i >= GetHeadCount())
        return;
    SetHeadAccidentalCode(i, accidental);
    const int line = GetHeadLine(i);
    // A written accidental alters the letter's natural pitch, not the pitch the key gives the letter.
    SetHeadKey(i, WrittenNoteToPitch(line, accidental, clef, key));
    if (accidental == kAccDoubleFlat)
        SetHeadAccDistance(i, 24);
}

void CRawNote::SetHeadAccidental(int16_t i, int16_t accidental, BOOL cautionary)
{
    int clef = 0;
    int key = 0;
    ClefAndKeyAt(GetPos(), clef, key);
    SetHeadAccidentalIn(i, accidental, cautionary != FALSE, clef, key);
}

void CRawNote::SetHeadAccidentalIn(int i, int accidental, bool cautionary, int clef, int key)
{
    if (i < 0 || i >= GetHeadCount())
        return;
    int distance = GetPreferences().GetAccidentalDistance();
    BYTE* bits = GetHead(i) + HeadRecord::kAccidental;
    if (accidental < 0) {
        SetHeadAccidentalCode(i, kAccNone);
        StoreU8(bits, LoadU8(bits) & ~(HeadRecord::kAccKept | HeadRecord::kAccParens));
        SetHeadKey(i, StaffPositionToPitch(GetHeadLine(i), clef, key));
    } else {
        SetHeadAccidentalCode(i, accidental);
        SetHeadKey(i, WrittenNoteToPitch(GetHeadLine(i), accidental, clef, key));
        if (accidental == kAccDoubleFlat)
            distance += 24;
        if (cautionary)
            distance += 12;
        BYTE b = static_cast<BYTE>(LoadU8(bits) & ~(HeadRecord::kAccKept | HeadRecord::kAccParens));
        if (cautionary)
            b |= HeadRecord::kAccParens;
        if (cautionary || GetModifierKeys().alt)
            b |= HeadRecord::kAccKept;
        StoreU8(bits, b);
    }
    SetHeadAccDistance(i, distance);
    // The measure's accidentals and the voice's layout follow from the track measure's own passes.
    Layout();
}

void CRawNote::SetHeadShape(int16_t i, int16_t shape)
{
    if (i < 0 || i >= GetHeadCount())
        return;
    BYTE* head = GetHead(i) + HeadRecord::kShape;
    if (shape == 1) {
        StoreU8(head, LoadU8(head) | HeadRecord::kHidden);
        return;
    }
    BYTE* flags = Rec() + NoteRecord::kNoteFlags;
    BYTE* shapeByte = Rec() + NoteRecord::kShape;
    StoreU8(flags, LoadU8(flags) & ~NoteRecord::kFretHeads);
    StoreU8(shapeByte, LoadU8(shapeByte) & ~NoteRecord::kFixedLine);
    StoreU8(head,
            static_cast<BYTE>((LoadU8(head) & HeadRecord::kSelected) | ((shape & 0x3F) << HeadRecord::kShapeShift)));
    if (IsFretHead(0))
        StoreU8(flags, LoadU8(flags) | NoteRecord::kFretHeads);
    // Slash heads sit on the staff's fixed note line; drum maps place percussion heads themselves.
    const int first = GetHeadShape(0);
    if (GetHeadCount() > 0 && (first == 2 || first == 5 || first == 6 || first == 7))
        StoreU8(shapeByte, LoadU8(shapeByte) | NoteRecord::kFixedLine);
}

BOOL CRawNote::MoveHeadTo(int16_t i, int16_t clef, int16_t key, BOOL up, BOOL chromatic)
{
    if (i < 0 || i >= GetHeadCount())
        return FALSE;
    const int pitch = GetHeadKey(i);
    const int line = GetHeadLine(i);
    const int step = up ? 1 : -1;
    if (chromatic) {
        const int neighbour = StaffPositionToPitch(line + step, clef, key);
        const bool reachesNeighbour = up ? neighbour <= pitch + 1 : neighbour >= pitch - 1;
        if (!reachesNeighbour) {
            const int moved = pitch + step;
            if (moved < kLowestPitch || moved > kHighestPitch)
                return FALSE;
            SetHeadKey(i, moved);
            SetHeadFromPitch(i, clef, key);
            SetHeadAccidentalShown(i, GetHeadAccidental(i) != kAccNone);
            return TRUE;
        }
    }
    const int target = StaffPositionToPitch(line + step, clef, key);
    if ((up && target < pitch) || (!up && target > pitch) || target < kLowestPitch || target > kHighestPitch)
        return FALSE;
    SetHeadAccidentalCode(i, kAccNone);
    SetHeadAccidentalShown(i, false);
    SetPartLine(i, static_cast<int16_t>(line + step));
    SetHeadKey(i, target);
    return TRUE;
}

void CRawNote::Respell()
{
    int clef = 0;
    int key = 0;
    ClefAndKeyAt(GetPos(), clef, key);
    RespellIn(clef, key);
}

void CRawNote::RespellIn(int clef, int key)
{
    if (GetNoteFlags() & NoteRecord::kFretHeads)
        return;
    for (int h = 0; h < GetHeadCount(); ++h) {
        if (!IsHeadSelected(h))
            continue;
        const WrittenNote note { GetHeadLine(h), GetHeadKey(h), GetHeadAccidental(h) };
        WrittenNote respelled;
        if (!RespellWrittenNote(note, clef, key, respelled))
            continue;
        SetHeadAccidentalCode(h, respelled.accidental);
        ShiftLine(static_cast<int16_t>(h), static_cast<int16_t>(respelled.line - note.line));
    }
    BYTE* state = Rec() + BarItemRecord::kKindByte;
    StoreU8(state, LoadU8(state) | NoteRecord::kNeedsLayout);
}

void CRawNote::Transpose(int16_t amount, int16_t mode)
{
    int clef = 0;
    int key = 0;
    ClefAndKeyAt(GetPos(), clef, key);
    TransposeIn(amount, mode, clef, key);
}

void CRawNote::TransposeIn(int amount, int mode, int clef, int key)
{
    if (GetNoteFlags() & NoteRecord::kFretHeads)
        return;
    for (int h = 0; h < GetHeadCount(); ++h) {
        if (!IsHeadSelected(h))
            continue;
        const int line = GetHeadLine(h);
        if (mode == 1) {
            const int pitch =
                GetHeadKey(h) + StaffPositionToPitch(line + amount, clef, key) - StaffPositionToPitch(line, clef, key);
            SetHeadKey(h, pitch);
            ShiftLine(static_cast<int16_t>(h), static_cast<int16_t>(amount));
        } else if (mode == 0) {
            const WrittenNote moved =
                TransposeWrittenNote(WrittenNote { line, GetHeadKey(h), GetHeadAccidental(h) }, clef, key, amount);
            SetHeadKey(h, moved.pitch);
            SetHeadAccidentalCode(h, moved.accidental);
            SetHeadAccidentalShown(h, true);
            ShiftLine(static_cast<int16_t>(h), static_cast<int16_t>(moved.line - line));
        } else if (mode == 2) {
            // Semitone by semitone; the line change then goes through ShiftLine so attached items follow.
            for (int k = 0; k < std::abs(amount); ++k)
                if (!MoveHeadTo(static_cast<int16_t>(h), static_cast<int16_t>(clef), static_cast<int16_t>(key),
                                amount > 0, TRUE))
                    break;
            const int moved = GetHeadLine(h);
            SetPartLine(static_cast<int16_t>(h), static_cast<int16_t>(line));
            ShiftLine(static_cast<int16_t>(h), static_cast<int16_t>(moved - line));
        }
    }
    if (!IsFixedLine())
        SetStemDirection(3, TRUE);
    Layout();
}

void CRawNote::TransposeSemitones(int16_t oldKey, int16_t newKey, int16_t clef, int16_t semitones)
{
    if (GetNoteFlags() & NoteRecord::kFretHeads)
        return;
    const int octaves = semitones / 12;
    const int direction = semitones > 0 ? 1 : semitones < 0 ? -1 : 0;
    for (int h = 0; h < GetHeadCount(); ++h) {
        const int oldLine = GetHeadLine(h);
        int line = oldLine;
        int accidental = GetHeadAccidental(h);
        const int shift = RespellInKey(line, accidental, clef, oldKey, newKey, direction);
        SetHeadKey(h, GetHeadKey(h) + shift + 12 * octaves);
        SetHeadAccidentalCode(h, accidental);
        ShiftLine(static_cast<int16_t>(h), static_cast<int16_t>(line + 7 * octaves - oldLine));
    }
    Layout();
}
