/*
 * Reads and edits a note or chord kept as one packed record: a fixed header, then the heads, then
 * the marks, all reached through byte offsets. A head's pitch, staff line and accidental are
 * stored separately, so an edit changes one and works out the others from the clef and key. The
 * current track, staff and measure come from Current(), which has to be set for this note before
 * the stem, accidental, moving and placing methods run. Edits then lay the note out or flag it for
 * layout, and carry the change to ties, beams, tuplets and other items attached to it. Because the
 * heads lie in front of the marks, removing a head moves everything behind it.
 */
#include "items/CRawNote.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <vector>

#include "draw/CurrentContext.h"
#include "foundation/ModifierKeys.h"
#include "items/CBeam.h"
#include "items/CItemLinks.h"
#include "items/CNote.h"
#include "items/CTie.h"
#include "items/CTieType.h"
#include "items/CTuplet.h"
#include "items/HeadShape.h"
#include "items/PitchSpelling.h"
#include "score/CClickLocation.h"
#include "score/CLine.h"
#include "score/CPreferences.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/ItemTypes.h"

namespace {
// Passed as a part number to mean the whole chord; being negative, it can't be mistaken for a head
// index.
constexpr int16_t kWholeItem = -32767;

// The clef kind and key in force at a position of the current track measure.
void ClefAndKeyAt(uint16_t pos, int& clef, int& key)
{
    // With no current measure these zeros are the answer, so callers get clef 0 and key 0 rather
    // than unset values.
    int16_t c = 0;
    int16_t k = 0;
    if (CTrkBar* bar = Current().trkBar)
        bar->GetClefAndKeyInForce(pos, &c, &k);
    clef = c;
    key = k;
}

// The pitch range of the current track; every pitch while no track is current.
int LowestPitch()
{
    return Current().track != nullptr ? Current().track->GetLowestPitch() : 0;
}

int HighestPitch()
{
    return Current().track != nullptr ? Current().track->GetHighestPitch() : 127;
}

// Both ends of the range count as inside. MoveHeadTo asks this before it writes a pitch, so a
// refused move leaves the head as it was.
bool RawNoteInRange(int pitch)
{
    return pitch >= LowestPitch() && pitch <= HighestPitch();
}

// Location flag bits.
constexpr BYTE kRawNoteLocationPitchFixed = 0x08;
// The two slash bits are tested in this order when a note is created, so the first wins if both
// are set.
constexpr BYTE kLocationSlashes = 0x20;
constexpr BYTE kLocationSecondSlashes = 0x40;
constexpr BYTE kRawNoteLocationGrace = 0x80;

// Head shapes of the two slash families.
constexpr int kSlashShort = 2;
// InitAtLocation picks within a family by note value: above 2 takes the short shape, 2 and below
// the long one.
constexpr int kSlashLong = 5;
constexpr int kSecondSlashShort = 6;
constexpr int kSecondSlashLong = 7;

// A trill mark: code 0, 16 bytes.
constexpr int kTrillMarkSize = 16;
constexpr BYTE kMajorTrillCode = 0;
// Bits 4-7 of the link byte hold the trill rate.
constexpr int kRateShift = 4;
// Half a staff space in staff units: one line.
constexpr int kUnitsPerLine = 60;

} // namespace

CRawNote::CRawNote()
{
    // The new-note size already includes room for one head, which is why CalcSize adds head space
    // just for the second head onward.
    SetType(kRawNoteItem);
    SetSize(static_cast<int16_t>(NoteRecord::kNewNoteStoredSize + ItemRecord::kObjectWord));
}

// For the whole chord this is the average play length, cut to a whole number: heads of 480 and 241
// give 721 / 2 = 360. The sum is 64-bit so that long heads can't overflow it. A head index out of
// range, or a note without heads, gives 0.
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

// Looks just at heads drawn on the given staff offset. MoveHeadStaff uses it to find the note
// where a tie began.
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

// Selection is held twice: the base class handles the item's part, and a bit in the head's shape
// byte marks the single head. A part that is neither kWholeItem nor a valid index marks no head.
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

// Mirrors SelectPart and clears just the selected bit, so the shape and the hidden bit in the same
// byte survive.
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

// Goes from the last head to the first, so the indices still to be visited stay valid. RemoveHead
// deletes the item itself when it reaches the last remaining head.
void CRawNote::Delete()
{
    for (int h = GetHeadCount() - 1; h >= 0; --h) {
        RemoveHead(static_cast<int16_t>(h));
    }
}

// Runs backward because RemoveHead moves the later heads down one place; going forward would skip
// the head after a removed one. If all heads are selected, the final removal, at index 0, deletes
// the whole item, and the loop ends there.
void CRawNote::DeleteSelected()
{
    for (int h = GetHeadCount() - 1; h >= 0; --h) {
        if ((LoadU8(GetHead(h) + HeadRecord::kShape) & HeadRecord::kSelected) != 0) {
            RemoveHead(static_cast<int16_t>(h));
        }
    }
}

// A note can't stay without heads, so removing its single head deletes the item. After that path
// the record must not be used as a live note. An index out of range does nothing.
void CRawNote::RemoveHead(int16_t i)
{
    const int n = GetHeadCount();
    if (i < 0 || i >= n) {
        return;
    }
    // Done while the index still names this head; after the move below it would name the next one.
    DeselectPart(i);
    if (n == 1) {
        CBarItem::Delete();
        return;
    }
    // The following heads and the marks move down over the removed head.
    BYTE* head = GetHead(i);
    // Asking for the mark after the last one gives the end of the used bytes. It is taken before
    // the head count drops, because the marks start where the heads end.
    BYTE* end = GetMark(static_cast<int16_t>(GetMarkCount()));
    std::memmove(head, head + NoteRecord::kHeadSize, static_cast<size_t>(end - head - NoteRecord::kHeadSize));
    SetHeadCount(n - 1);
    Layout();
}

// Moves the drawn line and leaves pitch and accidental alone, so callers that change the pitch
// store it themselves. The sum is narrowed to a signed byte.
void CRawNote::ShiftLine(int16_t i, int16_t delta, bool)
{
    if (i >= 0 && i < GetHeadCount()) {
        BYTE* p = GetHead(i) + HeadRecord::kLine;
        StoreI8(p, static_cast<int8_t>(LoadI8(p) + delta));
    }
}

// Works out the record's size from its present contents. With three heads that is the new-note
// size, the object word, two more heads and the marks. A headless record still counts as having
// one head, since that space is part of the fixed size.
int16_t CRawNote::CalcSize()
{
    // Marks carry their own size, so their total is measured as the distance from the first mark
    // to the end of the last, not as count times size.
    const int marksSize = static_cast<int>(GetMark(static_cast<int16_t>(GetMarkCount())) - GetMark(0));
    const int heads = std::max(GetHeadCount(), 1);
    return static_cast<int16_t>(NoteRecord::kNewNoteStoredSize + ItemRecord::kObjectWord +
                                NoteRecord::kHeadSize * (heads - 1) + marksSize);
}

// A head starts at the note's time plus its own signed offset, so it can sound before or after the
// written time. An invalid part number falls back to head 0; a note without heads gives its own
// time.
uint16_t CRawNote::GetPartStart(int16_t part)
{
    const int n = GetHeadCount();
    if (n == 0) {
        return GetTime();
    }
    auto startOf = [this](int h) { return GetSignedTime() + LoadI16(GetHead(h) + HeadRecord::kStartOffset); };
    if (part == kWholeItem && n > 1) {
        // The average of the heads' own start times: averaging the offsets alone rounds negative ones the wrong
        // way.
        int32_t sum = 0;
        // Example: time 100 with offsets -1 and 0 gives (99 + 100) / 2 = 99, while 100 + (-1 / 2)
        // would give 100.
        for (int h = 0; h < n; ++h) {
            sum += startOf(h);
        }
        return static_cast<uint16_t>(sum / n);
    }
    const int h = (part == kWholeItem || part < 0 || part >= n) ? 0 : part;
    return static_cast<uint16_t>(startOf(h));
}

// The end is the start as in GetPartStart plus the play length, with the same fallbacks. The terms
// are widened to 64 bits before they are added, and the average is cut to a whole number.
int32_t CRawNote::GetPartEnd(int16_t part)
{
    const int n = GetHeadCount();
    if (n == 0) {
        return GetTime();
    }
    auto endOf = [this](int h) {
        return static_cast<int64_t>(GetSignedTime()) + LoadI16(GetHead(h) + HeadRecord::kStartOffset) +
               LoadI32(GetHead(h) + HeadRecord::kPlayLength);
    };
    if (part == kWholeItem && n > 1) {
        int64_t sum = 0;
        for (int h = 0; h < n; ++h) {
            sum += endOf(h);
        }
        return static_cast<int32_t>(sum / n);
    }
    const int h = (part == kWholeItem || part < 0 || part >= n) ? 0 : part;
    return static_cast<int32_t>(endOf(h));
}

// kWholeItem and any other invalid part number answer with the line of head 0.
int16_t CRawNote::GetPartLine(int16_t part)
{
    const int n = GetHeadCount();
    if (n == 0) {
        return 0;
    }
    // Fixed-line notes sit on the staff's fixed line whatever their heads hold.
    if (IsFixedLine() && Current().staff != nullptr) {
        return Current().staff->GetFixedLine();
    }
    const int h = (part < 0 || part >= n) ? 0 : part;
    return GetHeadLine(h);
}

// Writes the line as a signed byte and leaves the pitch as it is. MoveHeadTo, TransposeIn and
// others rely on that when they store line and pitch in separate steps.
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

// A head counts as selected when both the item's flag and the head's own bit are set. A bit left
// on a head of an unselected item therefore doesn't count. The whole item, or an invalid part, is
// judged by the item's flag alone.
BOOL CRawNote::IsSelected(int16_t part)
{
    const bool selected = (GetFlags() & BarItemRecord::kSelected) != 0;
    if (part == kWholeItem || part < 0 || part >= GetHeadCount()) {
        return selected;
    }
    return selected && (LoadU8(GetHead(part) + HeadRecord::kShape) & HeadRecord::kSelected) != 0;
}

// Takes the heads as ordered from the lowest line to the highest: with the stem up the last head
// is nearest the stem's tip, with the stem down the first is.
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

// Bit 0 of the stem byte is the direction and the upper seven bits are the length. This setter and
// SetStemLength each keep the other's bits.
void CRawNote::SetStemUp(bool up)
{
    BYTE* p = Rec() + NoteRecord::kStem;
    StoreU8(p, static_cast<BYTE>((LoadU8(p) & ~1) | (up ? 1 : 0)));
}

// Reads the head's bit alone, unlike IsSelected, which also wants the item's flag. Respelling and
// transposing go by this one.
bool CRawNote::IsHeadSelected(int i) const
{
    return (LoadU8(GetHead(i) + HeadRecord::kShape) & HeadRecord::kSelected) != 0;
}

// Asked of head 0 when kFretHeads is set on the note; with that flag on, respelling and
// transposing return at once.
bool CRawNote::IsFretHead(int i) const
{
    const int shape = GetHeadShape(i);
    return shape >= HeadRecord::kFirstFretShape && shape <= HeadRecord::kLastFretShape;
}

// Replaces the whole byte, which also holds the head's side. A caller that wants to keep the side
// has to include its bits.
void CRawNote::SetHeadTies(int i, BYTE ties)
{
    StoreU8(GetHead(i) + HeadRecord::kTies, ties);
}

void CRawNote::SetHeadScale(int i, BYTE percent)
{
    StoreU8(GetHead(i) + HeadRecord::kScale, percent);
}

// Pitches are held to 0..127, so a transposition that runs past the end stops there: 130 is stored
// as 127. Without the clamp a negative pitch would wrap to a high byte value.
void CRawNote::SetHeadKey(int i, int pitch)
{
    StoreU8(GetHead(i) + HeadRecord::kKey, static_cast<BYTE>(std::clamp(pitch, 0, 127)));
}

// The three-bit code shares its byte with the shown, kept and parentheses flags and the dot
// offset, so the low five bits are carried over.
void CRawNote::SetHeadAccidentalCode(int i, int code)
{
    BYTE* p = GetHead(i) + HeadRecord::kAccidental;
    StoreU8(p, static_cast<BYTE>((LoadU8(p) & 0x1F) | ((code & 7) << HeadRecord::kAccCodeShift)));
}

bool CRawNote::IsHeadAccidentalShown(int i) const
{
    return (LoadU8(GetHead(i) + HeadRecord::kAccidental) & HeadRecord::kAccShown) != 0;
}

// The shown flag is separate from the code: a head can have an accidental in its spelling without
// the sign being marked as shown.
void CRawNote::SetHeadAccidentalShown(int i, bool shown)
{
    BYTE* p = GetHead(i) + HeadRecord::kAccidental;
    StoreU8(p, static_cast<BYTE>(shown ? (LoadU8(p) | HeadRecord::kAccShown) : (LoadU8(p) & ~HeadRecord::kAccShown)));
}

bool CRawNote::IsHeadAccidentalInParens(int i) const
{
    return (LoadU8(GetHead(i) + HeadRecord::kAccidental) & HeadRecord::kAccParens) != 0;
}

// The distance has one byte, so larger values stop at 255 instead of wrapping to a small one.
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

// The side takes two bits beside the tie bits: -1 is stored as 3 and sign-extended again by
// GetHeadSide.
void CRawNote::SetHeadSide(int i, int side)
{
    BYTE* p = GetHead(i) + HeadRecord::kTies;
    StoreU8(p, static_cast<BYTE>((LoadU8(p) & ~HeadRecord::kSideMask) | ((side & 3) << HeadRecord::kSideShift)));
}

// Holds 0..127; higher bits are cut off. A length of 34 with the stem up is stored as 34 * 2 + 1 =
// 69.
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
    // Hidden heads at the far end don't lengthen the stem. The search stops at head 0 even if that
    // one is hidden too.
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
    // Value code 6 adds 2, code 7 adds 4 and so on. A stem already stretched to the middle line is
    // left out of this.
    if (!limited && code > 5)
        length += code * 2 - 10;
    // A chord over two staves reaches from one staff to the other: 4 quarter spaces per space between them.
    const int nearOffset = GetHeadStaffOffset(0);
    const int farOffset = GetHeadStaffOffset(last);
    const CurrentContext& c = Current();
    // The distance is multiplied by 4 before the division, so part of a space isn't lost: staves
    // 80 apart with a space of 8 add 40. A missing staff or a zero space skips this step.
    if (nearOffset != farOffset && c.line != nullptr && c.staff != nullptr && c.staff->GetSpace() > 0) {
        const int track = c.staff->GetTrack();
        CStaff* nearStaff = c.line->GetStaff(track + nearOffset);
        CStaff* farStaff = c.line->GetStaff(track + farOffset);
        if (nearStaff != nullptr && farStaff != nullptr)
            length += 4 * std::abs(farStaff->GetReferenceY() - nearStaff->GetReferenceY()) / c.staff->GetSpace();
    }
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

// Mode 1 is up, 2 is down, and 3 takes the voice's direction from the track; anything else,
// including a voice with no set direction, goes to GetAutoStemUp. Fixed-line notes are left
// untouched. Without a current measure and its item buffer the stem is still set and laid out, but
// attached items are not visited.
void CRawNote::SetStemDirection(int16_t mode, BOOL flipTies)
{
    if (IsFixedLine())
        return;
    CTrack* track = Current().track;
    const int voiceStem = track != nullptr ? track->GetVoiceStemDir(GetVoice()) : 0;
    if (mode == 3)
        mode = static_cast<int16_t>(voiceStem);
    const bool wasUp = IsStemUp();
    const bool up = mode == 1 ? true : mode == 2 ? false : GetAutoStemUp();
    SetStemUp(up);
    Layout();
    CTrkBar* bar = Current().trkBar;
    if (bar == nullptr || bar->GetItemBuffer() == nullptr)
        return;
    if (flipTies) {
        // The ties are collected first because their sides depend on how many there are and on
        // which come first and last.
        std::vector<CTieType*> ties;
        for (int h = 0; h < GetHeadCount(); ++h) {
            BYTE* bits = GetHead(h) + HeadRecord::kTies;
            if ((LoadU8(bits) & HeadRecord::kTieStarts) == 0)
                continue;
            CTieType* tie = bar->FindLinkedItem(this, static_cast<int16_t>(h), kTieItem, 1, false);
            // A head marked as starting a tie that has no tie item loses the mark here, so the bit
            // and the items agree again.
            if (tie == nullptr)
                StoreU8(bits, LoadU8(bits) & ~HeadRecord::kTieStarts);
            else
                ties.push_back(tie);
        }
        for (size_t k = 0; k < ties.size(); ++k) {
            // The voice's direction overrides everything else. Without one, a lone tie and the
            // inner ties of a chord keep the side they have.
            const bool upward = ties[k]->IsUpward() != FALSE;
            bool wanted = upward;
            if (voiceStem != 0)
                wanted = voiceStem == 1;
            else if (ties.size() > 1 && k == 0)
                wanted = !up;
            else if (ties.size() > 1 && k == ties.size() - 1)
                wanted = up;
            if (wanted != upward)
                ties[k]->Flip(0);
        }
    }
    // Beams and tuplets that start or end at the note follow a new stem.
    if (wasUp != up) {
        MarkAttachedForLayout();
        MarkLinksForNewStem(up);
    }
}

// Needs a current measure, which SetStemDirection has checked before it calls this. The cast to
// CNote holds because other item types return first.
void CRawNote::MarkLinksForNewStem(bool up)
{
    if (!IsNote())
        return;
    CTrkBar* bar = Current().trkBar;
    CItemLinks links;
    static_cast<CNote*>(this)->GetLinks(links, CNote::kAllHeads, true);
    for (const CItemLinks::Link& link : links.GetLinks()) {
        CBarItem* item = link.item;
        // Items kept in an earlier measure lie outside what the calling edit saved for Undo: they are left alone.
        if (item->GetType() == kPedalItem || !bar->HoldsRecord(item))
            continue;
        item->SetKindByte(static_cast<BYTE>(item->GetKindByte() | NoteRecord::kNeedsLayout));
        if (item->GetType() != kTupletItem)
            continue;
        // A tuplet starting here goes to the stem's new side; over any other member its lines are worked out again.
        const bool startsHere = bar->FindStartNote(item) == this;
        item->Flip(startsHere && (static_cast<CTuplet*>(item)->IsUpward() != FALSE) != up ? 0 : -1);
    }
}

// Takes the stored pitch as the truth and derives accidental and line from it. The pitch therefore
// has to be set first, as MoveHeadTo and PlaceNewHead do.
void CRawNote::SetHeadFromPitch(int i, int clef, int key)
{
    if (i < 0 || i >= GetHeadCount())
        return;
    const int pitch = GetHeadKey(i);
    SetHeadAccidentalCode(i, GetKeyAccidental(pitch, key));
    SetPartLine(static_cast<int16_t>(i), static_cast<int16_t>(PitchToStaffPosition(pitch, clef, key)));
}

// The reverse of SetHeadFromPitch: the stored line is the truth, and the pitch follows from the
// line and the accidental.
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

// A negative accidental removes the sign, and the pitch returns to what clef and key give the
// line. Any other value is taken as written, and the pitch is worked out again from the line. The
// line doesn't change in either case.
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
        // The additions stack: with a preferred distance of 10, a cautionary double flat ends at
        // 10 + 24 + 12 = 46.
        if (accidental == kAccDoubleFlat)
            distance += 24;
        if (cautionary)
            distance += 12;
        BYTE b = static_cast<BYTE>(LoadU8(bits) & ~(HeadRecord::kAccKept | HeadRecord::kAccParens));
        if (cautionary)
            b |= HeadRecord::kAccParens;
        // Both old flags were cleared just above, so the kept flag reflects this call alone: set
        // for a cautionary accidental or while Alt is held down.
        if (cautionary || GetModifierKeys().alt)
            b |= HeadRecord::kAccKept;
        StoreU8(bits, b);
    }
    SetHeadAccDistance(i, distance);
    CTrkBar* bar = Current().trkBar;
    // A note that isn't in a measure with a buffer has no neighbours to update, so laying out the
    // note itself is enough.
    if (bar == nullptr || bar->GetItemBuffer() == nullptr) {
        Layout();
        return;
    }
    // The measure's other accidentals may change with this one; the record does not move.
    const BYTE voice = GetVoice();
    const uint16_t pos = GetPos();
    bar->UpdateAccidentals();
    bar->LayoutNotesFrom(voice, pos);
}

// The kFretHeads and fixed-line flags belong to the note as a whole, so they are cleared and then
// worked out again from head 0. Giving another head a slash shape does not by itself make the note
// fixed-line.
void CRawNote::SetHeadShape(int16_t i, int16_t shape)
{
    if (i < 0 || i >= GetHeadCount())
        return;
    BYTE* head = GetHead(i) + HeadRecord::kShape;
    // Shape 1 means hide: just the hidden bit is added, and the shape already stored stays beneath
    // it.
    if (shape == 1) {
        StoreU8(head, LoadU8(head) | HeadRecord::kHidden);
        return;
    }
    BYTE* flags = Rec() + NoteRecord::kNoteFlags;
    BYTE* shapeByte = Rec() + NoteRecord::kShape;
    StoreU8(flags, LoadU8(flags) & ~NoteRecord::kFretHeads);
    StoreU8(shapeByte, LoadU8(shapeByte) & ~NoteRecord::kFixedLine);
    StoreHeadShape(head, shape, HeadRecord::kSelected);
    if (IsFretHead(0))
        StoreU8(flags, LoadU8(flags) | NoteRecord::kFretHeads);
    // Slash heads sit on the staff's fixed note line; drum maps place percussion heads themselves.
    const int first = GetHeadShape(0);
    const CTrack* track = Current().track;
    const bool percussion = track != nullptr && track->IsPercussion();
    if (!percussion && GetHeadCount() > 0 && (first == 2 || first == 5 || first == 6 || first == 7))
        StoreU8(shapeByte, LoadU8(shapeByte) | NoteRecord::kFixedLine);
}

// Moves one head a single step and returns FALSE when it can't, which TransposeIn uses to stop
// early. Percussion steps through pitches, tablature changes string at the same pitch, and other
// tracks step by semitone or by staff line.
BOOL CRawNote::MoveHeadTo(int16_t i, int16_t clef, int16_t key, BOOL up, BOOL chromatic)
{
    if (i < 0 || i >= GetHeadCount())
        return FALSE;
    const int pitch = GetHeadKey(i);
    const int line = GetHeadLine(i);
    const int step = up ? 1 : -1;
    CTrack* track = Current().track;
    if (track != nullptr && track->IsPercussion()) {
        const int moved = pitch + step;
        if (!RawNoteInRange(moved))
            return FALSE;
        SetHeadKey(i, moved);
        // The track maps the new pitch to its line, so a semitone on a percussion track can move
        // the head by any number of lines, or none.
        SetPartLine(i, static_cast<int16_t>(track->PitchToStaffPos(moved, clef, key)));
        SetHeadAccidentalShown(i, false);
        return TRUE;
    }
    if (track != nullptr && track->IsTablature()) {
        const int string = track->GetStringAtLine(line);
        const int target = string + step;
        // A head that isn't on a string stays put and still reports TRUE, as does one whose
        // neighbouring string can't play the pitch.
        if (string < 0)
            return TRUE;
        // The pitch has to be playable on the target string. Moving up the string numbers, pitch
        // 64 fits a string tuned to 45 (fret 19) but not one tuned to 38 (fret 26). Moving down,
        // the pitch may not lie below the open string.
        if (up ? (target < track->GetStringCount() && pitch - track->GetStringTuning(target) <= 25)
               : (target >= 0 && pitch >= track->GetStringTuning(target))) {
            SetPartLine(i, static_cast<int16_t>(track->GetStringLine(target)));
            BYTE* shape = GetHead(i) + HeadRecord::kShape;
            const int fret = track->GetHeadForPitch(pitch, target);
            StoreHeadShape(shape, fret);
        }
        return TRUE;
    }
    if (chromatic) {
        // If the next line is more than a semitone away, the pitch moves by one and is spelled by
        // the key. In a key without accidentals, C at 60 going up finds D at 62, so it becomes 61.
        // E at 64 finds F at 65, exactly one away, and falls through to the plain line step.
        const int neighbour = StaffPositionToPitch(line + step, clef, key);
        const bool reachesNeighbour = up ? neighbour <= pitch + 1 : neighbour >= pitch - 1;
        if (!reachesNeighbour) {
            const int moved = pitch + step;
            if (!RawNoteInRange(moved))
                return FALSE;
            SetHeadKey(i, moved);
            SetHeadFromPitch(i, clef, key);
            SetHeadAccidentalShown(i, GetHeadAccidental(i) != kAccNone);
            return TRUE;
        }
    }
    const int target = StaffPositionToPitch(line + step, clef, key);
    // The next line's pitch can lie on the wrong side of an altered head: an E raised to 66 has F
    // at 65 above it, so going up would lower the sound. Such a move is refused.
    if ((up && target < pitch) || (!up && target > pitch) || !RawNoteInRange(target))
        return FALSE;
    SetHeadAccidentalCode(i, kAccNone);
    SetHeadAccidentalShown(i, false);
    SetPartLine(i, static_cast<int16_t>(line + step));
    SetHeadKey(i, target);
    return TRUE;
}

// Keeps the pitch and changes the staff, so the line, the accidental and the attached items are
// worked out for the target staff's clef and key. The move is dropped when the new offset leaves
// -2..2 or the target track doesn't exist.
void CRawNote::MoveHeadStaff(int16_t i, int16_t delta)
{
    if (i < 0 || i >= GetHeadCount())
        return;
    const int oldOffset = GetHeadStaffOffset(i);
    const int offset = oldOffset + delta;
    CTrkBar* bar = Current().trkBar;
    if (offset < -2 || offset > 2 || delta == 0 || bar == nullptr)
        return;
    CScore* score = bar->FindScore();
    const int targetTrack = bar->GetTrackIndex() + offset;
    if (score == nullptr || targetTrack < 0 || targetTrack >= score->GetTrackCount())
        return;
    CTrkBar* target = score->GetTrackBar(targetTrack, bar->GetMeasure());
    int16_t clef = 0;
    int16_t key = 0;
    target->GetClefAndKeyInForce(GetPos(), &clef, &key);
    // A tied-to head keeps the clef in force where its tie started.
    if (LoadU8(GetHead(i) + HeadRecord::kTies) & HeadRecord::kTieEnds) {
        int16_t tieClef = clef;
        bool found = false;
        // There is no break, so the last earlier note in this voice with a tie starting on the old
        // staff offset supplies the clef.
        for (CBarItem* rec : bar->LiveItems()) {
            if (rec == this || rec->GetType() != GetType() || rec->GetVoice() != GetVoice() ||
                rec->GetTime() >= GetTime())
                continue;
            if (static_cast<CRawNote*>(rec)->HasHeadTie(TRUE, static_cast<int16_t>(oldOffset))) {
                target->GetClefAndKeyInForce(rec->GetPos(), &tieClef, nullptr);
                found = true;
            }
        }
        // A tie into the first note of a measure can come from the measure before, so the clef at
        // that measure's end is used; position 0xFFFF lies past its items. The null pointer leaves
        // the key as it is.
        if (!found && GetTime() == 0 && bar->GetMeasure() > 0)
            score->GetTrackBar(targetTrack, bar->GetMeasure() - 1)->GetClefAndKeyInForce(0xFFFF, &tieClef, nullptr);
        clef = tieClef;
    }
    const int pitch = GetHeadKey(i);
    const int oldLine = GetHeadLine(i);
    const int line = PitchToStaffPosition(pitch, clef, key);
    const int change = line - oldLine;
    // A tie joins two heads of the same pitch, so both its ends take the new staff and line.
    if (CTieType* tie = bar->FindLinkedItem(this, i, kTieItem, 1, false)) {
        tie->SetStartStaffOffset(static_cast<int16_t>(offset));
        tie->SetEndStaffOffset(static_cast<int16_t>(offset));
        tie->SetStartLine(static_cast<int16_t>(line));
        tie->SetEndLine(static_cast<int16_t>(line));
        tie->SetPairId(static_cast<BYTE>(pitch));
        tie->SetKindByte(tie->GetKindByte() | NoteRecord::kNeedsLayout);
    }
    // Spanners and the beam follow head 0 alone; moving another head of the chord leaves them
    // where they are.
    if (i == 0) {
        // The spanners hanging from the note move their end here by the line change (y grows downward).
        for (CBarItem* rec : bar->LiveItems()) {
            const BYTE type = rec->GetType();
            // The range test depends on the order of the item type constants: a type added between
            // kBendItem and kGroupItem would be treated as a spanner here.
            const bool spanner = type == kSlurItem || (type >= kBendItem && type <= kGroupItem);
            if (!spanner || rec->GetVoice() != GetVoice())
                continue;
            auto* span = static_cast<CTieType*>(rec);
            bool moved = false;
            // Start and end are tested separately, so an end resting on another note or another
            // staff stays put.
            if (span->GetPos() == GetPos() && span->GetStartStaffOffset() == oldOffset) {
                span->SetStartStaffOffset(static_cast<int16_t>(offset));
                StoreI16(span->Rec() + SpannerRecord::kStartY,
                         static_cast<int16_t>(LoadI16(span->Rec() + SpannerRecord::kStartY) - kUnitsPerLine * change));
                moved = true;
            }
            if (span->GetEndBar() == 0 && span->GetEndPos() == GetPos() && span->GetEndStaffOffset() == oldOffset) {
                span->SetEndStaffOffset(static_cast<int16_t>(offset));
                StoreI16(span->Rec() + SpannerRecord::kEndY,
                         static_cast<int16_t>(LoadI16(span->Rec() + SpannerRecord::kEndY) - kUnitsPerLine * change));
                moved = true;
            }
            if (moved)
                span->SetKindByte(span->GetKindByte() | NoteRecord::kNeedsLayout);
        }
    }
    // A beam starting or ending at the note takes that end's new staff and line.
    if (i == 0 && IsBeamed()) {
        int16_t back = 0;
        if (CBarItem* found = bar->FindBeam(this, &back)) {
            CBeam* beam = static_cast<CBeam*>(found);
            // The beam may begin in an earlier measure, in which case back isn't 0 and this note
            // can't be its start. The end matches when the beam's end measure is this one.
            if (back == 0 && beam->GetPos() == GetPos()) {
                beam->SetStartStaffOffset(static_cast<int16_t>(offset));
                beam->SetStartLine(beam->GetStartLine() + change);
            } else if (beam->GetEndBar() == back && beam->GetEndPos() == GetPos()) {
                beam->SetEndStaffOffset(static_cast<int16_t>(offset));
                beam->SetEndLine(beam->GetEndLine() + change);
            }
            beam->MarkRegroup();
        }
    }
    // The staff offset shares its byte with the trill interval, which is kept. Three bits hold the
    // signed offset, so -1 is stored as 7.
    BYTE* trill = GetHead(i) + HeadRecord::kTrill;
    StoreU8(trill, static_cast<BYTE>((LoadU8(trill) & HeadRecord::kTrillIntervalMask) |
                                     ((offset & 7) << HeadRecord::kStaffOffsetShift)));
    SetPartLine(i, static_cast<int16_t>(line));
    SetHeadAccidentalCode(i, GetKeyAccidental(pitch, key));
}

// Builds a one-head note from a click. The order matters: the header is filled, the rest is
// zeroed, then head, shape and flags are written, and the stem comes last because its direction
// depends on the head's line.
void CRawNote::InitAtLocation(const CClickLocation* location)
{
    if (location == nullptr)
        return;
    // Read first and written back after the base class has set up the header, so the item keeps
    // the type it had.
    const BYTE type = GetType();
    CBarItem::InitAtLocation(location);
    // Everything after the bar-item header starts afresh: one head, no marks.
    std::memset(Rec() + NoteRecord::kTupletCount, 0, NoteRecord::kNewNoteStoredSize - NoteRecord::kTupletCount);
    SetType(type);
    SetSize(static_cast<int16_t>(NoteRecord::kNewNoteStoredSize + ItemRecord::kObjectWord));
    // Set before the head is filled in, since the head methods further on loop over this count or
    // check against it.
    SetHeadCount(1);
    SetValueCode(static_cast<BYTE>(location->noteValue));
    BYTE* head = GetHead(0);
    StoreI8(head + HeadRecord::kLine, static_cast<int8_t>(location->line));
    SetHeadKey(0, location->pitch);
    SetHeadAccidentalCode(0, location->accidental);
    SetHeadAccDistance(0, GetPreferences().GetAccidentalDistance());
    BYTE* shapeByte = Rec() + NoteRecord::kShape;
    BYTE* flags = Rec() + NoteRecord::kNoteFlags;
    int shape = 0;
    CTrack* track = Current().track;
    if (location->flags & kLocationSlashes) {
        StoreU8(shapeByte, LoadU8(shapeByte) | NoteRecord::kFixedLine);
        shape = location->noteValue > 2 ? kSlashShort : kSlashLong;
    } else if (location->flags & kLocationSecondSlashes) {
        StoreU8(shapeByte, LoadU8(shapeByte) | NoteRecord::kFixedLine);
        shape = location->noteValue < 3 ? kSecondSlashLong : kSecondSlashShort;
        StoreU8(flags, LoadU8(flags) | NoteRecord::kRhythmHidden);
    } else if (track != nullptr && track->IsTablature()) {
        StoreU8(flags, LoadU8(flags) | NoteRecord::kRhythmHidden);
        // The clicked line picks the string, and the open string's tuning replaces the location's
        // pitch. A line without a string keeps that pitch and shape 0.
        const int string = track->GetStringAtLine(location->line);
        if (string >= 0) {
            SetHeadKey(0, track->GetStringTuning(string));
            shape = track->GetHeadForPitch(GetHeadKey(0), string);
        }
    } else if (track != nullptr) {
        shape = track->GetHeadForPitch(GetHeadKey(0), -1);
    }
    StoreHeadShape(head + HeadRecord::kShape, shape, 0);
    if (IsFretHead(0))
        StoreU8(flags, LoadU8(flags) | NoteRecord::kFretHeads);
    SetDots(static_cast<BYTE>(location->dots));
    if (location->flags & kRawNoteLocationGrace)
        StoreU8(shapeByte, LoadU8(shapeByte) | NoteRecord::kGrace);
    SetHeadDotOffset(0, location->dots != 0 && (location->line & 1) == 0 ? 1 : 0);
    SetTuplet(static_cast<BYTE>(location->tupletCount), static_cast<BYTE>(location->tupletNormal));
    SetHeadSide(0, 0);
    StoreU8(head + HeadRecord::kVelocity, static_cast<BYTE>(location->velocity));
    StoreU8(head + HeadRecord::kVelocity2, static_cast<BYTE>(location->velocity2));
    StoreI32(head + HeadRecord::kPlayLength, location->playLength);
    SetStemDirection(static_cast<int16_t>(location->stemMode), FALSE);
    SetStemLength(0);
}

// Fills in a head that is already in the record. With the pitch-fixed bit the location's pitch
// decides and the line follows; without it the clicked line decides and the pitch follows.
// Percussion uses the track's own mapping in both cases.
void CRawNote::PlaceNewHead(int16_t head, const CClickLocation* location, int16_t clef, int16_t key)
{
    if (location == nullptr || head < 0 || head >= GetHeadCount())
        return;
    SetPartLine(head, location->line);
    CTrack* track = Current().track;
    const bool pitchFixed = (location->flags & kRawNoteLocationPitchFixed) != 0;
    if (track != nullptr && track->IsPercussion()) {
        if (pitchFixed) {
            SetHeadKey(head, location->pitch);
            SetPartLine(head, static_cast<int16_t>(track->PitchToStaffPos(location->pitch, clef, key)));
        } else {
            SetHeadKey(head, track->StaffPosToPitch(location->line, clef, key));
        }
        BYTE* shape = GetHead(head) + HeadRecord::kShape;
        const int drumHead = track->GetHeadForPitch(GetHeadKey(head), -1);
        StoreHeadShape(shape, drumHead);
    } else {
        if (location->flags & (kLocationSlashes | kLocationSecondSlashes)) {
            BYTE* shapeByte = Rec() + NoteRecord::kShape;
            StoreU8(shapeByte, LoadU8(shapeByte) | NoteRecord::kFixedLine);
        }
        if (!pitchFixed) {
            int accidental = location->accidental;
            // An accidental written earlier on this line in the voice holds for the new head too.
            CTrkBar* bar = Current().trkBar;
            CRawNote* before = nullptr;
            // The last earlier note found in the voice is the one examined. If none of its heads
            // lies on the clicked line, the location's accidental stands.
            for (CBarItem* rec : bar != nullptr ? bar->LiveItems() : CTrkBar::LiveRange(nullptr)) {
                if (rec != this && rec->GetType() == GetType() && rec->GetVoice() == GetVoice() &&
                    rec->GetTime() < GetTime())
                    before = static_cast<CRawNote*>(rec);
            }
            for (int h = 0; before != nullptr && h < before->GetHeadCount(); ++h) {
                if (before->GetHeadLine(h) == location->line) {
                    accidental = before->GetHeadAccidental(h);
                    break;
                }
            }
            SetHeadFromLine(head, accidental, clef, key);
        } else {
            SetHeadKey(head, location->pitch);
            SetHeadFromPitch(head, clef, key);
            // The key may spell the pitch otherwise than the click asked: 61 can come out as C
            // sharp when a flat was wanted. Heads spelled plain or with a natural are left alone.
            const int spelled = GetHeadAccidental(head);
            if (spelled != kAccNone && spelled != kAccNatural && location->accidental != 0 &&
                spelled != location->accidental) {
                // The pitch is spelled the other way, as the location's accidental asks.
                std::vector<bool> selected(static_cast<size_t>(GetHeadCount()));
                // RespellIn works on selected heads, so the selection is saved, narrowed to this
                // head for the call and then restored. Otherwise other selected heads would be
                // respelled too.
                for (int h = 0; h < GetHeadCount(); ++h)
                    selected[static_cast<size_t>(h)] = IsHeadSelected(h);
                BYTE* bits = GetHead(head) + HeadRecord::kShape;
                for (int h = 0; h < GetHeadCount(); ++h) {
                    BYTE* p = GetHead(h) + HeadRecord::kShape;
                    StoreU8(p, LoadU8(p) & ~HeadRecord::kSelected);
                }
                StoreU8(bits, LoadU8(bits) | HeadRecord::kSelected);
                RespellIn(clef, key);
                for (int h = 0; h < GetHeadCount(); ++h) {
                    BYTE* p = GetHead(h) + HeadRecord::kShape;
                    StoreU8(p, static_cast<BYTE>((LoadU8(p) & ~HeadRecord::kSelected) |
                                                 (selected[static_cast<size_t>(h)] ? HeadRecord::kSelected : 0)));
                }
            }
        }
    }
    SetStemDirection(3, TRUE);
}

void CRawNote::Respell()
{
    int clef = 0;
    int key = 0;
    ClefAndKeyAt(GetPos(), clef, key);
    RespellIn(clef, key);
}

// Changes how selected heads are written, never how they sound: C sharp becoming D flat gets a new
// accidental and moves up one line, with pitch 61 untouched. A head with no other spelling is
// skipped. Layout is left to whoever acts on the flag set at the end.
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

// Moves the selected heads: mode 0 by a written interval, mode 1 by staff lines within the key,
// mode 2 by semitones. Notes with fret heads are left alone. Stem, layout and attached items are
// dealt with once, after all heads are done.
void CRawNote::TransposeIn(int amount, int mode, int clef, int key)
{
    if (GetNoteFlags() & NoteRecord::kFretHeads)
        return;
    for (int h = 0; h < GetHeadCount(); ++h) {
        if (!IsHeadSelected(h))
            continue;
        const int line = GetHeadLine(h);
        CTrkBar* bar = Current().trkBar;
        // Fetched while the head still has its old pitch, which the tie carries as its pair id.
        CTieType* tie = bar != nullptr && bar->GetItemBuffer() != nullptr
                            ? bar->FindLinkedItem(this, static_cast<int16_t>(h), kTieItem, 1, false)
                            : nullptr;
        if (mode == 1) {
            // Adding the difference between the two lines keeps the head's own alteration. In a
            // key without accidentals, F sharp at 66 moved one line up becomes 66 + 67 - 65 = 68,
            // a G sharp.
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
            // MoveHeadTo stores the line directly, so the old line is put back first and the whole
            // change is then made in one shift. If the range ended the loop early, the head keeps
            // the steps already made.
            const int moved = GetHeadLine(h);
            SetPartLine(static_cast<int16_t>(h), static_cast<int16_t>(line));
            ShiftLine(static_cast<int16_t>(h), static_cast<int16_t>(moved - line));
        }
        CTrack* track = Current().track;
        // On percussion tracks the line and head shape from the track's mapping replace whatever
        // the mode above worked out; just the pitch is kept.
        if (track != nullptr && track->IsPercussion()) {
            const int pitch = GetHeadKey(h);
            SetPartLine(static_cast<int16_t>(h), static_cast<int16_t>(track->PitchToStaffPos(pitch, clef, key)));
            BYTE* shape = GetHead(h) + HeadRecord::kShape;
            const int drumHead = track->GetHeadForPitch(pitch, -1);
            StoreHeadShape(shape, drumHead);
            SetHeadAccidentalShown(h, false);
        }
        // The tie from the head keeps its pairing: the new pitch, and its lines moved with the head's.
        if (tie != nullptr) {
            // A note's own line shift may have moved the tie already: it goes to the head's line from where it is.
            const int moved = GetHeadLine(h) - tie->GetStartLine();
            tie->SetPairId(GetHeadKey(h));
            tie->SetStartLine(static_cast<int16_t>(tie->GetStartLine() + moved));
            tie->SetEndLine(static_cast<int16_t>(tie->GetEndLine() + moved));
        }
    }
    if (!IsFixedLine())
        SetStemDirection(3, TRUE);
    Layout();
    MarkAttachedForLayout();
}

// Flags beams and tuplets of the same voice that start at this note or end at it within the same
// measure; an end bar of 0 means the end isn't in a later one. The flag asks for a later layout,
// nothing is redrawn here.
void CRawNote::MarkAttachedForLayout()
{
    CTrkBar* bar = Current().trkBar;
    if (bar == nullptr)
        return;
    for (CBarItem* rec : bar->LiveItems()) {
        if (rec->GetVoice() != GetVoice())
            continue;
        if ((rec->GetType() == kBeamItem || rec->GetType() == kTupletItem) &&
            (rec->GetPos() == GetPos() || (rec->GetEndBar() == 0 && rec->GetEndPos() == GetPos())))
            rec->SetKindByte(rec->GetKindByte() | NoteRecord::kNeedsLayout);
    }
}

// Moves the heads from one key to another, selected or not. Whole octaves are split off: 14
// semitones give one octave, which adds 12 to the pitch and 7 to the line, while RespellInKey
// handles the rest and returns its shift in semitones.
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
        // Line and accidental are passed in and come back changed, which is why the old line is
        // kept aside for the shift below.
        const int shift = RespellInKey(line, accidental, clef, oldKey, newKey, direction);
        SetHeadKey(h, GetHeadKey(h) + shift + 12 * octaves);
        SetHeadAccidentalCode(h, accidental);
        ShiftLine(static_cast<int16_t>(h), static_cast<int16_t>(line + 7 * octaves - oldLine));
    }
    Layout();
}

// Turns a run of heads alternating between two pitches into two heads with a trill mark. All the
// checks come before the first write, so a FALSE return leaves the record unchanged. The capacity
// has to hold the finished record.
BOOL CRawNote::NotateTrill(int capacity)
{
    const int n = GetHeadCount();
    // The two pitches, highest first, from the first half of the heads, each with its first head.
    int pitches[2] = { -1, -1 };
    int firstHead[2] = { -1, -1 };
    // For heads 60, 62, 60, 62 the scan covers the first two and ends with 62 from head 1 and 60
    // from head 0. A third pitch pushes out the lowest.
    for (int h = 0; h < n / 2; ++h) {
        const int pitch = GetHeadKey(h);
        if (pitch == pitches[0] || pitch == pitches[1])
            continue;
        if (pitch > pitches[0]) {
            pitches[1] = pitches[0];
            firstHead[1] = firstHead[0];
            pitches[0] = pitch;
            firstHead[0] = h;
        } else if (pitch > pitches[1]) {
            pitches[1] = pitch;
            firstHead[1] = h;
        }
    }
    if (firstHead[1] < 0)
        return FALSE;
    auto startOf = [this](int h) { return static_cast<int>(LoadI16(GetHead(h) + HeadRecord::kStartOffset)); };
    // After the swap, index 0 is the pitch that sounds first, which the timing loop below counts
    // on.
    const bool secondFirst = startOf(firstHead[1]) < startOf(firstHead[0]);
    if (secondFirst) {
        std::swap(pitches[0], pitches[1]);
        std::swap(firstHead[0], firstHead[1]);
    }
    // Time from each head of the first pitch to the next head of the second.
    int64_t sum = 0;
    // Example: first pitch at 0 and 120, second at 60 and 180, gives gaps of 60 and 60, so the
    // average is 60. A second pitch heard before any first one isn't counted.
    int count = 0;
    int lastFirst = -1;
    int latestEnd = 0;
    for (int h = 0; h < n; ++h) {
        const int start = startOf(h);
        // The latest end is relative to the note's time. Both remaining heads are stretched to it:
        // with starts 0 and 60 and an end of 480 they get lengths of 480 and 420.
        latestEnd = std::max(latestEnd, start + LoadI32(GetHead(h) + HeadRecord::kPlayLength));
        if (GetHeadKey(h) == pitches[0]) {
            lastFirst = start;
        } else if (GetHeadKey(h) == pitches[1] && h > 0 && lastFirst >= 0 && lastFirst <= start) {
            sum += start - lastFirst;
            ++count;
        }
    }
    // Two heads stay and one trill mark comes behind them.
    const int needed = NoteRecord::kHeads + 2 * NoteRecord::kHeadSize +
                       (GetMark(static_cast<int16_t>(GetMarkCount())) - GetMark(0)) + kTrillMarkSize +
                       ItemRecord::kObjectWord;
    if (count == 0 || GetMarkCount() >= NoteRecord::kMaxMarks || capacity < needed || n > 255)
        return FALSE;
    BYTE* flags = Rec() + NoteRecord::kNoteFlags;
    StoreU8(flags, static_cast<BYTE>(secondFirst ? (LoadU8(flags) | NoteRecord::kTrillFromUpper)
                                                 : (LoadU8(flags) & ~NoteRecord::kTrillFromUpper)));
    const int64_t average = sum / count;
    int rate = 1;
    // Finds the first rate whose step, 480 halved that many times, isn't longer than the average
    // gap: 60 gives rate 3, 50 gives rate 4 (step 30). The limit of 15 is what four bits can hold.
    while (rate < 15 && average < (480 >> rate))
        ++rate;
    BYTE* link = Rec() + NoteRecord::kNoteLink;
    StoreU8(link, static_cast<BYTE>((LoadU8(link) & 0x0F) | (rate << kRateShift)));
    // The hidden bit serves as the removal mark for the next loop. It is cleared on the two heads
    // that stay, so one that was hidden before isn't removed by mistake.
    for (int h = 0; h < n; ++h) {
        BYTE* shape = GetHead(h) + HeadRecord::kShape;
        const bool keep = h == firstHead[0] || h == firstHead[1];
        StoreU8(shape, static_cast<BYTE>(keep ? (LoadU8(shape) & ~HeadRecord::kHidden)
                                              : (LoadU8(shape) | HeadRecord::kHidden)));
        if (keep) {
            // The interval points from a head to the other pitch: with 60 and 62, the lower head
            // stores 2 and the upper -2, cut to the field's bits.
            const int interval = (h == firstHead[0] ? pitches[1] - pitches[0] : pitches[0] - pitches[1]);
            BYTE* trill = GetHead(h) + HeadRecord::kTrill;
            StoreU8(trill, static_cast<BYTE>((LoadU8(trill) & ~HeadRecord::kTrillIntervalMask) |
                                             (interval & HeadRecord::kTrillIntervalMask)));
        }
    }
    // Backward, so that closing a gap doesn't shift heads still to be checked. The end is found
    // anew on each pass because the marks move down with each removal.
    for (int h = n - 1; h >= 0; --h) {
        if (!IsHeadHidden(h))
            continue;
        BYTE* head = GetHead(h);
        BYTE* end = GetMark(static_cast<int16_t>(GetMarkCount()));
        std::memmove(head, head + NoteRecord::kHeadSize, static_cast<size_t>(end - head - NoteRecord::kHeadSize));
        SetHeadCount(GetHeadCount() - 1);
        SetSize(static_cast<int16_t>(GetSize() - NoteRecord::kHeadSize));
    }
    // Every head sounds to the end of the latest one.
    for (int h = 0; h < GetHeadCount(); ++h)
        StoreI32(GetHead(h) + HeadRecord::kPlayLength, latestEnd - startOf(h));
    BYTE* mark = GetMark(static_cast<int16_t>(GetMarkCount()));
    std::memset(mark, 0, kTrillMarkSize);
    // The mark's size and code are written before the mark count rises, so the new mark is
    // complete by the time it is counted.
    StoreI16(mark + MarkRecord::kSize, kTrillMarkSize);
    StoreU8(mark + MarkRecord::kCode, kMajorTrillCode);
    SetMarkCount(GetMarkCount() + 1);
    SetSize(static_cast<int16_t>(GetSize() + kTrillMarkSize));
    return TRUE;
}
