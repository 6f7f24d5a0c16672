/*
 * Packs and unpacks the rhythm fields of a head record, walks the marks stored behind them and
 * turns value, dots and tuplet into ticks. Several fields share a byte, so each setter for such a
 * field rewrites its own bits and keeps the rest. GetMark depends on GetFirstMarkOffset and on
 * each mark's stored size, as marks differ in length.
 */
#include "items/CRawHead.h"

#include <algorithm>
#include <iterator>

#include "draw/CurrentContext.h"

namespace {
// Indexed by value code, each entry half the one before; code 3 is the quarter.
constexpr int kValueTicks[] = { 3840, 1920, 960, 480, 240, 120, 60, 30, 15 };
}

int CRawHead::GetValueTicks(int code)
{
    return code >= 0 && code < std::ssize(kValueTicks) ? kValueTicks[code] : 0;
}

void CRawHead::SetValueCode(BYTE code)
{
    BYTE* p = Rec() + NoteRecord::kValue;
    // The mark count and the half-length bit live in this same byte and must survive a change of
    // value.
    StoreU8(p, static_cast<BYTE>((LoadU8(p) & 0x0F) | (code << NoteRecord::kValueShift)));
}

void CRawHead::SetDots(BYTE dots)
{
    BYTE* p = Rec() + NoteRecord::kShape;
    StoreU8(p, static_cast<BYTE>((LoadU8(p) & 0x3F) | ((dots & 3) << NoteRecord::kDotsShift)));
}

void CRawHead::SetTuplet(BYTE count, BYTE normal)
{
    StoreU8(Rec() + NoteRecord::kTupletCount, count);
    StoreU8(Rec() + NoteRecord::kTupletNormal, normal);
}

int CRawHead::GetMarkCount() const
{
    return (LoadU8(Rec() + NoteRecord::kValue) & NoteRecord::kMarkCountMask) >> NoteRecord::kMarkCountShift;
}

void CRawHead::SetMarkCount(int count)
{
    BYTE* p = Rec() + NoteRecord::kValue;
    // Masking keeps a count that is too large from spilling into the neighbouring bits.
    const BYTE bits = static_cast<BYTE>((count << NoteRecord::kMarkCountShift) & NoteRecord::kMarkCountMask);
    StoreU8(p, static_cast<BYTE>((LoadU8(p) & ~NoteRecord::kMarkCountMask) | bits));
}

void CRawHead::CycleDots()
{
    SetDots(static_cast<BYTE>((GetDots() + 1) & 3));
}

int CRawHead::GetFirstMarkOffset() const
{
    // A rest has no heads, so its marks follow the fixed fields directly; otherwise they start
    // after the last head.
    if (GetType() == kRestItem) {
        return NoteRecord::kRestFixedSize;
    }
    return NoteRecord::kHeads + NoteRecord::kHeadSize * LoadU8(Rec() + NoteRecord::kHeadCount);
}

BYTE* CRawHead::GetMark(int16_t i)
{
    // The record's size includes the object word, while offsets from Rec() do not.
    const int storedSize = GetSize() - ItemRecord::kObjectWord;
    int offset = std::min(GetFirstMarkOffset(), storedSize);
    for (int k = 0; k < i; ++k) {
        if (offset + MarkRecord::kHeaderSize > storedSize) {
            break;
        }
        const int markSize = LoadI16(Rec() + offset + MarkRecord::kSize);
        // A mark whose size is too small or runs past the record ends the walk at the record's end.
        if (markSize < MarkRecord::kHeaderSize || offset + markSize > storedSize) {
            offset = storedSize;
            break;
        }
        offset += markSize;
    }
    return Rec() + offset;
}

double CRawHead::GetDuration()
{
    const int code = GetValueCode();
    double duration;
    if (code == 0) {
        // The whole-measure value lasts the current measure; with none current the table's double whole stands.
        const int16_t barLength = Current().barLength;
        duration = barLength > 0 ? barLength : GetValueTicks(0);
    } else {
        const int value = GetValueTicks(code);
        int total = value;
        // Each dot adds half of the previous addition: code 3 with two dots gives 480 + 240 + 120
        // = 840. The halves are whole numbers, so a dotted 15 gives 22.
        int half = value / 2;
        for (int dot = 0; dot < GetDots(); ++dot) {
            total += half;
            half /= 2;
        }
        duration = total;
        // A count of 0 means no tuplet and also avoids dividing by zero. Code 4 in a 3:2 tuplet
        // lasts 240 * 2 / 3 = 160 ticks.
        if (GetTupletCount() != 0) {
            duration = duration * GetTupletNormal() / GetTupletCount();
        }
    }
    // Applies to the whole-measure value too, which skips dots and tuplet.
    if (IsHalfLength()) {
        duration /= 2;
    }
    return duration;
}

double CRawHead::GetEndTime()
{
    return GetSignedTime() + GetDuration();
}

int16_t CRawHead::GetFlagCount()
{
    const int code = GetValueCode();
    // Values down to the quarter have no flag; code 4 has one and code 8 five.
    return static_cast<int16_t>(code <= 3 ? 0 : code - 3);
}

void CRawHead::SetBeamed(BOOL beamed)
{
    BYTE* p = Rec() + NoteRecord::kShape;
    StoreU8(p, beamed ? (LoadU8(p) | NoteRecord::kBeamed) : (LoadU8(p) & ~NoteRecord::kBeamed));
}

void CRawHead::SetLinkBit(int offset, BYTE bit, BOOL on)
{
    BYTE* p = Rec() + offset;
    StoreU8(p, on ? (LoadU8(p) | bit) : (LoadU8(p) & ~bit));
}
