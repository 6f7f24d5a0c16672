/*
 * Edits, sizes and draws the pedal line on top of the bend record: fixed fields followed by an
 * array of points, one per pedal change. The stored point count ties the methods together:
 * InitAtLocation sets it, RemovePoint lowers it and CalcSize turns it into a byte size. DrawCurve
 * works only from the points handed to it, the two ends being the first and last.
 */
#include "items/CPedal.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "draw/CArtist.h"
#include "draw/CurrentContext.h"
#include "score/CClickLocation.h"
#include "score/CStaff.h"
#include "score/ItemEditing.h"
#include "score/ItemTypes.h"

CPedal::CPedal()
{
    SetType(kPedalItem);
    SetSize(static_cast<int16_t>(BendRecord::kStoredSize + ItemRecord::kObjectWord));
}

void CPedal::RemovePoint(int i)
{
    const int n = GetPointCount();
    if (i < 1 || i > n) {
        SetFlags(GetFlags() | BarItemRecord::kRemoved);
        return;
    }
    // Point i sits at index i - 1. With n = 4 and i = 2, points 3 and 4 slide down over index 1;
    // for i = n nothing is moved and the lower count alone drops the point.
    BYTE* at = GetPoint(i - 1);
    std::memmove(at, at + BendRecord::kPointSize, static_cast<size_t>(n - i) * BendRecord::kPointSize);
    StoreI16(Rec() + BendRecord::kPointCount, static_cast<int16_t>(n - 1));
    if (n - 1 == 0) {
        SetFlags(GetFlags() | BarItemRecord::kRemoved);
    }
}

int16_t CPedal::CalcSize()
{
    return static_cast<int16_t>(BendRecord::kStoredSize + BendRecord::kPointSize * GetPointCount() +
                                ItemRecord::kObjectWord);
}

void CPedal::Flip(int16_t)
{
    SetUpwardFlag(!IsUpward());
}

void CPedal::InitAtLocation(const CClickLocation* location)
{
    if (location == nullptr) {
        return;
    }
    // The kind is read before the base call and written back after it, so the tool's choice holds
    // whatever the base does to the record.
    const BYTE kind = GetKind();
    SetType(kPedalItem);
    CBarItem::InitAtLocation(location);
    SetKind(kind);
    SetEnd(0, static_cast<uint16_t>(GetPos() + 256));
    SetEndYOffset(-360);
    SetUpwardFlag(true);
    StoreI16(Rec() + BendRecord::kPointCount, 0);
    if (kind == 1) {
        // Only the stored size grows here, nothing is allocated, so the caller's buffer must
        // already have room for the point written below.
        SetSize(static_cast<int16_t>(GetSize() + BendRecord::kPointSize));
        StoreI16(Rec() + BendRecord::kPointCount, 1);
        BYTE* p = GetPoint(0);
        std::fill(p, p + BendRecord::kPointSize, BYTE { 0 });
        StoreI16(p + BendRecord::kPointPos, 128);
        SetYOffset(0);
        SetEndYOffset(0);
    }
}

std::unique_ptr<CMouseTask> CPedal::NewDragTask(int16_t)
{
    return MakeDragTask(DragTaskKind::kPedal);
}

void CPedal::DragMove(CDragState* state)
{
    DragBend(state, true);
}

void CPedal::DrawCurve(const POINT* points, int count)
{
    const CurrentContext& c = Current();
    CArtist* artist = c.artist;
    if (artist == nullptr || c.staff == nullptr || count < 2) {
        return;
    }
    const int space = c.staff->GetSpace();
    const POINT& s = points[0];
    const POINT& e = points[count - 1];
    artist->SetPenWidth(ScaleToView(10));
    // Kind 0 ignores the upward flag and any inner points, and its line may slope from s.y to e.y.
    // The other kinds stay level at s.y.
    if (GetKind() == 0) {
        artist->MoveTo(s.x, s.y - space);
        artist->LineTo(s.x, s.y);
        artist->LineTo(e.x, e.y);
        artist->LineTo(e.x, e.y + space);
    } else {
        // Ticks and notches point up from the line while the pedal is upward, else down.
        int h = std::max(space, 2);
        if (!IsUpward()) {
            h = -h;
        }
        // A space of 12 gives h = 12 and a notch 9 high and 9 wide to each side. Pointing down, d
        // is -9 while a stays 9, so x still runs left to right. The minimum h of 2 keeps d at 1,
        // so a notch never goes flat.
        const int d = 3 * h / 4;
        const int a = std::abs(d);
        artist->MoveTo(s.x, s.y - h);
        artist->LineTo(s.x, s.y);
        for (int i = 1; i + 1 < count; ++i) {
            const int x = points[i].x;
            artist->LineTo(x - a, s.y);
            artist->LineTo(x, s.y - d);
            artist->LineTo(x + a, s.y);
        }
        artist->LineTo(e.x, s.y);
        artist->LineTo(e.x, s.y - h);
    }
    artist->SetPenWidth(20);
}
