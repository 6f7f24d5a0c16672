/*
 * Shapes a slur as a curve of four points, tests and drags its handles, and places it above or
 * below its notes. Each end is stored as a staff line plus a fine offset, and the two control
 * points relative to the start, so GetPoints has to turn them into pixels for the hit test.
 * HitTestHandle leaves the handle it found in the shared context, where DragMove reads it. Flip
 * works out the present side with LiesAbove and hands the other to PlaceOnSide, which sets lines,
 * direction and depth anew.
 */
#include "items/CSlur.h"

#include <algorithm>

#include "draw/CArtist.h"
#include "draw/CurrentContext.h"
#include "draw/DrawSettings.h"
#include "foundation/Geometry.h"
#include "items/CNote.h"
#include "platform/core/MulDiv.h"
#include "score/CDragState.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrkBar.h"
#include "score/ItemTypes.h"

namespace {

// Where a slur attaches to a note or rest on one side.
int AttachLine(CBarItem* note, bool above)
{
    if (note->IsNote()) {
        return static_cast<CNote*>(note)->CalcAttachLine(above);
    }
    return note->GetPartLine(0) + (above ? 2 : -2);
}

} // namespace

CSlur::CSlur()
{
    SetType(kSlurItem);
    SetSize(static_cast<int16_t>(SlurRecord::kStoredSize + ItemRecord::kObjectWord));
}

// Any index but 0 writes the second control point.
void CSlur::SetControl(int i, int16_t x, int16_t y)
{
    StoreI16(Rec() + (i == 0 ? SlurRecord::kControl1X : SlurRecord::kControl2X), x);
    StoreI16(Rec() + (i == 0 ? SlurRecord::kControl1Y : SlurRecord::kControl2Y), y);
}

// The type check guards the cast: only notes, rests and raw heads are read as CRawHead, and a null
// or other item has no mark.
BOOL CSlur::HasEndMark(CBarItem* note, int16_t)
{
    return note != nullptr && note->IsNoteRestOrRaw() ? static_cast<CRawHead*>(note)->HasSlurEndMark() : FALSE;
}

BOOL CSlur::HasStartMark(CBarItem* note, int16_t)
{
    return note != nullptr && note->IsNoteRestOrRaw() ? static_cast<CRawHead*>(note)->HasSlurStartMark() : FALSE;
}

void CSlur::SetEndMark(CBarItem* note, BOOL on, int16_t)
{
    if (note != nullptr && note->IsNoteRestOrRaw()) {
        static_cast<CRawHead*>(note)->SetSlurEndMark(on);
    }
}

void CSlur::SetStartMark(CBarItem* note, BOOL on, int16_t)
{
    if (note != nullptr && note->IsNoteRestOrRaw()) {
        static_cast<CRawHead*>(note)->SetSlurStartMark(on);
    }
}

int CSlur::GetPoints(POINT* points)
{
    CPoint start;
    CPoint end;
    GetEndPoints(&start, &end);
    const int32_t w = end.x - start.x;
    points[0] = start;
    for (int i = 0; i < 2; ++i) {
        // The x control is in 1024ths of the slur's width, so 256 on a width of 200 gives 50
        // pixels. Both y controls count from the start point, even the one nearer the end.
        points[1 + i] = POINT { start.x + MulDiv(w, GetControlX(i), 1024), start.y + UnitsToPixels(GetControlY(i)) };
    }
    points[3] = end;
    return 4;
}

void CSlur::DrawCurve(const POINT* points, int count)
{
    CArtist* artist = Current().artist;
    if (artist == nullptr || count < 4) {
        return;
    }
    const BYTE percent = LoadU8(Rec() + ItemRecord::kScale);
    // A scale of zero means full thickness, 20; a scale of 50 gives 10.
    const int thickness = percent != 0 ? MulDiv(20, percent, 100) : 20;
    if (GetDrawFlags().dragFeedback) {
        artist->DrawCurve(points, 1, false, 0);
        return;
    }
    // Pen styles: 1 dashed, 0 solid.
    artist->DrawCurve(points, thickness, true, HasStyle() ? 1 : 0);
}

BOOL CSlur::HitTestHandle(int32_t x, int32_t y)
{
    if (CTieType::HitTestHandle(x, y)) {
        return TRUE;
    }
    POINT points[kMaxPoints];
    if (GetPoints(points) < 4) {
        return FALSE;
    }
    // Ten segments need eleven points, so the array and the step count must change together.
    POINT16 curve[11];
    const int n = EvalBezier(points, curve, 10);
    for (int i = 1; i < n; ++i) {
        const POINT16 a = curve[i - 1];
        const POINT16 b = curve[i];
        if (x < std::min(a.x, b.x) || x > std::max(a.x, b.x)) {
            continue;
        }
        const int32_t dx = b.x - a.x;
        // Interpolates the curve's height at x: from (10,20) to (20,30), x = 14 gives 24, so y
        // from 23 to 25 hits. A vertical segment would divide by zero and uses its first point
        // instead.
        const int32_t yOnSegment = dx == 0 ? a.y : a.y + MulDiv(b.y - a.y, x - a.x, dx);
        if (std::abs(y - yOnSegment) <= 1) {
            Current().handleHit = kCurveHandle;
            return TRUE;
        }
    }
    return FALSE;
}

void CSlur::DragMove(CDragState* state)
{
    if (state == nullptr) {
        return;
    }
    const int16_t dx = state->dx;
    const int16_t dy = state->dy;
    const int16_t dpos = state->dpos;
    const int16_t handle = Current().handleHit;
    auto add = [](int16_t a, int b) { return static_cast<int16_t>(a + b); };
    // Moving the whole slur needs only the end offsets, because the control points are relative to
    // the ends and follow.
    if (state->alt || state->ctrl) {
        SetXOffset(add(GetStartX(), dx));
        SetEndXOffset(add(GetEndX(), dx));
        SetYOffset(add(GetStartY(), dy));
        SetEndYOffset(add(GetEndY(), dy));
    } else if (handle == 0) {
        SetXOffset(add(GetStartX(), dx));
        SetYOffset(add(GetStartY(), dy));
    } else if (handle == 1 || handle == 2) {
        const int i = handle - 1;
        SetControl(i, add(GetControlX(i), dpos / 2), add(GetControlY(i), dy));
    } else if (handle == 3) {
        SetEndXOffset(add(GetEndX(), dx));
        SetEndYOffset(add(GetEndY(), dy));
    } else if (handle == kCurveHandle) {
        for (int i = 0; i < 2; ++i) {
            SetControl(i, add(GetControlX(i), dpos), add(GetControlY(i), dy));
        }
    }
    // Each end takes the nearest staff position, the rest kept as its fine offset.
    CPoint start;
    CPoint end;
    // Both ends are read once, after the drag's offsets are in and before either is split into
    // line and remainder. Without a staff, an end keeps its line and its full offset.
    GetEndPoints(&start, &end);
    int16_t line = 0;
    int16_t offset = 0;
    if (const CStaff* staff = StaffAt(GetStartStaffOffset())) {
        line = staff->YToStaffPosOffset(start.y, &offset);
        SetStartLine(line);
        SetYOffset(offset);
    }
    if (const CStaff* staff = StaffAt(GetEndStaffOffset())) {
        line = staff->YToStaffPosOffset(end.y, &offset);
        SetEndLine(line);
        SetEndYOffset(offset);
    }
}

bool CSlur::LiesAbove()
{
    CTrkBar* trkBar = Current().trkBar;
    CBarItem* start = trkBar != nullptr ? trkBar->FindStartNote(this) : nullptr;
    if (start == nullptr) {
        return IsUpward() != FALSE;
    }
    return start->GetPartLine(0) < GetStartLine();
}

void CSlur::Flip(int16_t)
{
    CTrkBar* trkBar = Current().trkBar;
    if (trkBar == nullptr || trkBar->FindStartNote(this) == nullptr) {
        return;
    }
    // Records the present side first, so the flag is still right if PlaceOnSide finds no end note
    // and returns early.
    SetUpwardFlag(LiesAbove());
    PlaceOnSide(!LiesAbove());
}

// Both end notes are looked up before anything is written, so a slur missing either one stays
// unchanged.
void CSlur::PlaceOnSide(bool above)
{
    const CurrentContext& c = Current();
    CTrkBar* trkBar = c.trkBar;
    if (trkBar == nullptr) {
        return;
    }
    CBarItem* start = trkBar->FindStartNote(this);
    if (start == nullptr) {
        return;
    }
    const int startLine = AttachLine(start, above);
    CBarItem* end = trkBar->FindEndNote(this);
    if (end == nullptr) {
        return;
    }
    const int endLine = AttachLine(end, above);
    SetStartLine(static_cast<int16_t>(startLine));
    SetEndLine(static_cast<int16_t>(endLine));
    SetUpwardFlag(above);

    // The highest and lowest attach lines of the voice's notes under the slur.
    int highest = -32767;
    int lowest = 32767;
    const BYTE voice = start->GetVoice();
    // Keeps the walk inside the score: with 6 bars, a slur from measure 3 with end bar 4 looks at
    // most 2 bars ahead.
    const int lastBars = c.score != nullptr
                             ? std::min<int>(GetEndBar(), c.score->GetBarCount() - 1 - trkBar->GetMeasure())
                             : GetEndBar();
    bool started = false;
    for (int k = 0; k <= lastBars; ++k) {
        CTrkBar* bar = trkBar->GetLaterTrkBar(k);
        if (bar == nullptr) {
            break;
        }
        bool first = true;
        bool stop = false;
        for (CBarItem* rec = bar->GetItemBuffer(); rec != nullptr && !rec->IsEndRecord(); rec = bar->NextRecord(rec)) {
            if (rec->IsRemoved()) {
                continue;
            }
            // An end note that comes first in a later bar ends the search and does not count
            // toward the depth.
            if (k > 0 && first && rec == end) {
                stop = true;
                break;
            }
            first = false;
            if (rec == start) {
                started = true;
            }
            // Notes after the end position are not under the slur.
            if (k == GetEndBar() && rec->GetPos() > GetEndPos()) {
                break;
            }
            if (!started || !rec->IsNote() || rec->GetVoice() != voice) {
                continue;
            }
            auto* note = static_cast<CNote*>(rec);
            highest = std::max<int>(highest, note->CalcAttachLine(true));
            lowest = std::min<int>(lowest, note->CalcAttachLine(false));
        }
        if (stop) {
            break;
        }
    }
    // No note was counted, as can happen when the slur starts on a rest, so the start line stands
    // in for both limits.
    if (highest == -32767) {
        highest = startLine;
        lowest = startLine;
    }
    // The span counts 1024 per bar: from position 768 to position 0 of the next bar is 256, which
    // makes the curve two lines shallower.
    const int32_t span = static_cast<int32_t>(GetEndPos()) - GetPos() + static_cast<int32_t>(GetEndBar()) * 1024;
    int depth;
    if (above) {
        depth = startLine - (highest + 4) + (span < 1024 ? 2 : 0);
    } else {
        depth = startLine - (lowest - 4) - (span < 1024 ? 2 : 0);
    }
    StoreI16(Rec() + SlurRecord::kControl1Y, static_cast<int16_t>(depth * 60));
    StoreI16(Rec() + SlurRecord::kControl2Y, static_cast<int16_t>(depth * 60));
    // The new lines already place the ends, so fine offsets left from a drag would shift them.
    SetYOffset(0);
    SetEndYOffset(0);
}
