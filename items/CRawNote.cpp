#include "items/CRawNote.h"

#include <algorithm>
#include <cstring>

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
