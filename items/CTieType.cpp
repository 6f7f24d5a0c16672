/*
 * Holds what two-ended items have in common: packed end data, screen points, bounds, hits,
 * drawing, nudging and dropping. GetEndPoints places the two ends, GetPoints builds on it, and
 * bounds, handles and drawing take their points from there, so an override of GetPoints reshapes
 * them together. Coordinates depend on the score, measure, line and staff of the current context
 * as well as on the record, so the context must fit the item first. EndDrag is the longest path:
 * it reads the drop points, saves the measures concerned, releases the old notes, relocates the
 * item, and then attaches it to the notes nearest the drop.
 */
#include "items/CTieType.h"

#include <algorithm>

#include "draw/CArtist.h"
#include "draw/CurrentContext.h"
#include "draw/DrawHelpers.h"
#include "draw/DrawSettings.h"
#include "items/CRawNote.h"
#include "items/ItemShared.h"
#include "score/CBar.h"
#include "score/CDragState.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CScoreCursor.h"
#include "score/CStaff.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"

namespace {

int16_t SignExtend3Bits(int bits)
{
    // Bits above the lowest three are ignored. 0 to 3 stay as they are and 4 to 7 become -4 to -1,
    // so 7 reads as -1.
    return static_cast<int16_t>((bits & 4) ? (bits & 7) - 8 : (bits & 7));
}

// The head's mark byte, or null when the item is no note or has no such head.
BYTE* HeadMarkByte(CBarItem* note, int16_t head)
{
    if (note == nullptr || !note->IsNote()) {
        return nullptr;
    }
    auto* n = static_cast<CRawNote*>(note);
    if (head < 0 || head >= n->GetHeadCount()) {
        return nullptr;
    }
    return n->GetHead(head) + HeadRecord::kTies;
}

} // namespace

bool CTieType::HasHeadMark(CBarItem* note, int16_t head, BYTE bit)
{
    const BYTE* p = HeadMarkByte(note, head);
    return p != nullptr && (LoadU8(p) & bit) != 0;
}

void CTieType::SetHeadMark(CBarItem* note, int16_t head, BYTE bit, BOOL on)
{
    // A null item, a non-note or a head out of range gives no byte, and the call then changes
    // nothing.
    if (BYTE* p = HeadMarkByte(note, head)) {
        StoreU8(p, static_cast<BYTE>(on ? LoadU8(p) | bit : LoadU8(p) & ~bit));
    }
}

CTieType::PointBuffer::PointBuffer(int capacity)
{
    // Small capacities allocate nothing here; only a larger one makes the vector grow.
    if (capacity > kMaxPoints) {
        m_heap.resize(static_cast<size_t>(capacity));
    }
}

void CTieType::SetPairId(BYTE id)
{
    BYTE* p = Rec() + SpannerRecord::kKeyByte;
    // Keeps the one-line staff flag that shares the byte. Bits of the id that the shift pushes
    // past the byte are lost.
    StoreU8(p, static_cast<BYTE>((LoadU8(p) & SpannerRecord::kFixedLine) | (id << SpannerRecord::kPairShift)));
}

void CTieType::SetUpwardFlag(bool on)
{
    SetSpanFlags(
        static_cast<BYTE>(on ? GetSpanFlags() | SpannerRecord::kUpward : GetSpanFlags() & ~SpannerRecord::kUpward));
}

int16_t CTieType::GetStartStaffOffset()
{
    return SignExtend3Bits(GetSpanFlags() >> SpannerRecord::kStartStaffShift);
}

int16_t CTieType::GetEndStaffOffset()
{
    return SignExtend3Bits(GetSpanFlags() >> SpannerRecord::kEndStaffShift);
}

void CTieType::SetStaffBits(int shift, int16_t offset)
{
    const BYTE mask = static_cast<BYTE>(7 << shift);
    // Only three bits are kept, so offsets must lie between -4 and 3. An offset of -1 is stored as
    // 7 and reads back as -1, but 4 would read back as -4.
    SetSpanFlags(static_cast<BYTE>((GetSpanFlags() & ~mask) | ((offset & 7) << shift)));
}

void CTieType::SetStartStaffOffset(int16_t offset)
{
    SetStaffBits(SpannerRecord::kStartStaffShift, offset);
}

void CTieType::SetEndStaffOffset(int16_t offset)
{
    SetStaffBits(SpannerRecord::kEndStaffShift, offset);
}

void CTieType::SetEnd(int16_t endBar, uint16_t endPos)
{
    // The end bar counts measures from the item's own, so 0 means that it ends where it starts.
    StoreI16(Rec() + SpannerRecord::kEndBar, endBar);
    StoreU16(Rec() + SpannerRecord::kEndPos, endPos);
}

int16_t CTieType::GetPartLine(int16_t part)
{
    // A one-line staff's notes all sit on its reference line.
    if (IsOnFixedLine()) {
        return 0;
    }
    return part == 0 ? GetStartLine() : GetEndLine();
}

CStaff* CTieType::StaffAt(int16_t offset)
{
    const CurrentContext& c = Current();
    if (c.line == nullptr || c.staff == nullptr) {
        return c.staff;
    }
    const int index = c.staff->GetTrack() + offset;
    // An offset that leads off the system falls back to the current staff: from staff 0, an offset
    // of -1 gives staff 0 again. The answer is null only when there is no current staff.
    if (offset == 0 || index < 0 || index >= c.line->GetStaffCount()) {
        return c.staff;
    }
    CStaff* staff = c.line->GetStaff(index);
    return staff != nullptr ? staff : c.staff;
}

void CTieType::GetEndPoints(CPoint* start, CPoint* end)
{
    PrepareDraw();
    const CurrentContext& c = Current();
    CPoint s(0, 0);
    CPoint e(0, 0);
    if (c.score != nullptr && c.trkBar != nullptr && c.staff != nullptr) {
        CScore* score = c.score;
        const int startBar = c.trkBar->GetMeasure();
        if (GetEndBar() != 0 && startBar + GetEndBar() >= score->GetBarCount()) {
            // An end beyond the score is pulled back to the last position of the item's own
            // measure. With 12 measures, a start in measure 10 and an end bar of 2 trigger this.
            // It rewrites the record, so even measuring the item can change it.
            SetEnd(0, 1023);
        }
        if (startBar < score->GetBarCount()) {
            const CBar* bar = score->GetBar(startBar);
            const int here = c.bar != nullptr ? c.bar->GetLineIndex() : bar->GetLineIndex();
            // One shift serves both ends, so the item keeps its length when it is shown on another
            // system's row.
            const int32_t shift = RowShift(score, bar->GetLineIndex(), here);
            s.x = bar->PosToXScaled(GetPos(), GetStartX()) - shift;
            s.y = StaffAt(GetStartStaffOffset())->StaffPosOffsetToY(GetPartLine(0), GetStartY());
            // A measure spans 1024 positions: an end bar of 2 with position 512 gives 2560.
            const int32_t span = static_cast<int32_t>(GetEndBar()) * 1024 + GetEndPos();
            e.x = bar->SpanPosToX(startBar, span, GetEndX()) - shift;
            e.y = StaffAt(GetEndStaffOffset())->StaffPosOffsetToY(GetPartLine(1), GetEndY());
        }
    }
    // Either pointer may be null when a caller wants one end only. Without a score, track bar or
    // staff the results are zero points.
    if (start != nullptr) {
        *start = s;
    }
    if (end != nullptr) {
        *end = e;
    }
}

// Overrides may add points between the ends, but the first must remain the start and the last the
// end, because EndDrag reads them so. The count must not exceed PointCapacity, which sizes the
// callers' buffers.
int CTieType::GetPoints(POINT* points)
{
    CPoint start;
    CPoint end;
    GetEndPoints(&start, &end);
    points[0] = start;
    points[1] = end;
    return 2;
}

CRect CTieType::RectThrough(const POINT* points, int count)
{
    if (count <= 0) {
        return CRect(0, 0, 0, 0);
    }
    if (count == 1) {
        return CRect(points[0].x - 1, points[0].y - 1, points[0].x + 1, points[0].y + 1);
    }
    // The points may come in any order, hence the normalizing. The extra pixel gives a level pair
    // some area: (10,20) and (50,20) become 9, 19, 51, 21.
    CRect rect(points[0].x, points[0].y, points[1].x, points[1].y);
    rect.NormalizeRect();
    rect.InflateRect(1, 1);
    for (int i = 2; i < count; ++i) {
        // A flat pair still counts: the union is taken by hand, not by the rule that skips empty rectangles.
        rect.left = std::min<LONG>({ rect.left, points[i - 1].x, points[i].x });
        rect.right = std::max<LONG>({ rect.right, points[i - 1].x, points[i].x });
        rect.top = std::min<LONG>({ rect.top, points[i - 1].y, points[i].y });
        rect.bottom = std::max<LONG>({ rect.bottom, points[i - 1].y, points[i].y });
    }
    return rect;
}

void CTieType::GetRect(CRect* rect)
{
    PointBuffer buffer(PointCapacity());
    const int n = GetPoints(buffer.Data());
    *rect = RectThrough(buffer.Data(), n);
}

BOOL CTieType::IntersectsRect(const RECT* marquee)
{
    PointBuffer buffer(PointCapacity());
    const int n = GetPoints(buffer.Data());
    CRect area(*marquee);
    // The marquee may have been drawn from any corner. Only the item's points are tested, edges
    // included; crossing the curve between them does not count.
    area.NormalizeRect();
    for (int i = 0; i < n; ++i) {
        const POINT& p = buffer.Data()[i];
        if (p.x >= area.left && p.x <= area.right && p.y >= area.top && p.y <= area.bottom) {
            return TRUE;
        }
    }
    return FALSE;
}

BOOL CTieType::HitTestHandle(int32_t x, int32_t y)
{
    // A miss leaves 0 here, which is also the number of the first handle, so callers must go by
    // the return value. Where points coincide, the lowest index wins.
    Current().handleHit = 0;
    PointBuffer buffer(PointCapacity());
    const int n = GetPoints(buffer.Data());
    for (int i = 0; i < n; ++i) {
        if (HitHandle(POINT { x, y }, buffer.Data()[i].x, buffer.Data()[i].y)) {
            Current().handleHit = static_cast<int16_t>(i);
            return TRUE;
        }
    }
    return FALSE;
}

void CTieType::DrawShape()
{
    CArtist* artist = Current().artist;
    if (artist == nullptr) {
        return;
    }
    PointBuffer buffer(PointCapacity());
    POINT* points = buffer.Data();
    const int n = GetPoints(points);
    // A tie drawn right to left is drawn left to right.
    if (IsTie() && n >= 3 && points[2].x < points[0].x) {
        // Only the x values trade places; each end keeps its y, and the apex stays where it is.
        std::swap(points[0].x, points[2].x);
    }
    DrawCurve(points, n);
    const DrawFlags& flags = GetDrawFlags();
    // Handles are an aid on the screen: they are left out in print, in drag feedback and for an
    // item whose end bar is -1.
    if ((GetFlags() & BarItemRecord::kSelected) != 0 && GetEndBar() != -1 && !flags.printing && !flags.dragFeedback) {
        for (int i = 0; i < n; ++i) {
            artist->DrawHandle(points[i].x, points[i].y, true);
        }
    }
}

void CTieType::Delete()
{
    // The notes are looked up and released before the item is flagged as removed. This version
    // deals with head 0 alone; a type that marks single heads needs its own.
    if (CTrkBar* trkBar = Current().trkBar) {
        if (CBarItem* note = trkBar->FindStartNote(this)) {
            SetStartMark(note, FALSE, 0);
        }
        if (CBarItem* note = trkBar->FindEndNote(this)) {
            SetEndMark(note, FALSE, 0);
        }
    }
    SetFlags(GetFlags() | BarItemRecord::kRemoved);
}

BOOL CTieType::RemoveIfEmpty(BOOL remove)
{
    if (CTrkBar* trkBar = Current().trkBar) {
        for (CBarItem* rec = trkBar->GetItemBuffer(); rec != nullptr && !rec->IsEndRecord();
             rec = trkBar->NextRecord(rec)) {
            // One surviving note of the same voice is enough to keep the item. Both limits count:
            // for positions 256 to 512, a note at 512 does.
            if (!rec->IsRemoved() && rec->IsNoteOrRaw() && rec->GetVoice() == GetVoice() && rec->GetPos() >= GetPos() &&
                rec->GetPos() <= GetEndPos()) {
                return FALSE;
            }
        }
    }
    // With remove off this is a plain query. TRUE means that no note was found, which includes
    // having no track bar to search.
    if (remove) {
        Delete();
    }
    return TRUE;
}

void CTieType::MoveBy(int16_t dx, int16_t dy)
{
    const CurrentContext& c = Current();
    CTrkBar* trkBar = c.trkBar;
    if (trkBar == nullptr || c.staff == nullptr) {
        return;
    }
    const auto headSelected = [](CBarItem* note, int16_t head) {
        if (note == nullptr || !note->IsNoteOrRaw()) {
            return false;
        }
        auto* raw = static_cast<CRawNote*>(note);
        return head >= 0 && head < raw->GetHeadCount() && raw->IsHeadSelected(head);
    };
    int16_t head = 0;
    CBarItem* end = trkBar->FindOtherEnd(this, &head, false);
    // A selected head at either end leaves the item's offsets untouched. Each search fills in head
    // anew, so each result is tested before the next search.
    if (headSelected(end, head)) {
        return;
    }
    CBarItem* start = trkBar->FindOtherEnd(this, &head, true);
    if (headSelected(start, head)) {
        return;
    }
    // Each offset moves until its place on the screen really changes.
    const CStaff* staff = c.staff;
    if (dx != 0) {
        // Stepping by pixels matters when zoomed out, where adding one unit might not show.
        SetXOffset(staff->NextPixelOffset(GetStartX(), dx > 0 ? 1 : -1));
        SetEndXOffset(staff->NextPixelOffset(GetEndX(), dx > 0 ? 1 : -1));
    }
    if (dy != 0) {
        // The direction is reversed against dx: a positive dy lowers the offset, which moves the
        // item up.
        SetYOffset(staff->NextPixelOffset(GetStartY(), dy > 0 ? -1 : 1));
        SetEndYOffset(staff->NextPixelOffset(GetEndY(), dy > 0 ? -1 : 1));
    }
}

void CTieType::EndDrag(CDragState* state)
{
    // Comes before every exit, so a press without movement also leaves the item present.
    SetFlags(GetFlags() & ~BarItemRecord::kRemoved);
    if (state == nullptr || !state->moved) {
        return;
    }
    Invalidate();
    // For a type that stays with its notes, such as a tie, the offsets set while dragging are the
    // final result.
    if (!CanMoveInTime()) {
        return;
    }
    CurrentContext& c = Current();
    if (c.doc == nullptr || c.score == nullptr || c.trkBar == nullptr || c.line == nullptr) {
        return;
    }
    PointBuffer buffer(PointCapacity());
    const int n = GetPoints(buffer.Data());
    const int16_t handle = c.handleHit;
    // Only an end, the whole item or a ctrl drag can attach the item to other notes. An inner
    // handle changes the shape and is finished here.
    if (n < 1 || !(handle == 0 || handle == n - 1 || handle == kWholeItem || state->ctrl)) {
        return;
    }
    // Read now, while the record and the context still describe the dragged position; the steps
    // below change both.
    const POINT dropStart = buffer.Data()[0];
    const POINT dropEnd = buffer.Data()[n - 1];
    CScore* score = c.score;
    CTrkBar* trkBar = c.trkBar;
    const CScoreCursor from = c.doc->GetCursor();
    // Kept for types whose end or end line must not follow the drop; they are put back last.
    const int16_t keptEndLine = GetEndLine();
    const int16_t keptEndY = GetEndY();
    const int16_t keptEndX = GetEndX();
    // Filled with the item's present place before the search by coordinates. The end's search in
    // turn starts from the place found for the start.
    CScoreCursor to = from;
    to.track = static_cast<int16_t>(trkBar->GetTrackIndex());
    to.bar = static_cast<int16_t>(trkBar->GetMeasure());
    to.voice = GetVoice();
    to.time = static_cast<int16_t>(GetTime());
    to.position = GetPos();
    c.line->FindBarAt(dropStart.x, dropStart.y, &to);
    CScoreCursor toEnd = to;
    c.line->FindBarAt(dropEnd.x, dropEnd.y, &toEnd);
    // The drag saved only the measure pressed and the one holding the item; the notes losing their marks and those
    // taking them (and the measure the item moves to) may lie in later measures, saved before they change.
    const auto saveSpan = [&](int track, int first, int bars) {
        // The range includes both ends: from measure 5 with 2 bars it saves 5, 6 and 7. A negative
        // count is taken as 0, and the score's last measure is the limit.
        for (int b = first; b <= first + std::max(bars, 0) && b < score->GetBarCount(); ++b) {
            if (!c.doc->BackupTrackBar(b, track)) {
                return false;
            }
        }
        return true;
    };
    // A failed save ends the drop before a mark is cleared, so notes and item still agree.
    if (!saveSpan(trkBar->GetTrackIndex(), trkBar->GetMeasure(), GetEndBar()) ||
        !saveSpan(to.track, to.bar, toEnd.bar - to.bar)) {
        return;
    }
    // A drag with ctrl leaves the marks of the old notes in place.
    if (!state->ctrl) {
        if (CBarItem* note = trkBar->FindStartNote(this)) {
            SetStartMark(note, FALSE, 0);
        }
        if (CBarItem* note = trkBar->FindEndNote(this)) {
            SetEndMark(note, FALSE, 0);
        }
    }
    // The result may be another record than this one, so the new values are written through item
    // from here on.
    CBarItem* moved = Relocate(from, to);
    c.doc->GetCursor() = from;
    if (moved == nullptr || !IsSpannerType(moved->GetType())) {
        return;
    }
    auto* item = static_cast<CTieType*>(moved);
    CTrkBar* newBar = score->GetTrackBar(to.track, to.bar);
    // The conversions below, StaffAt among them, read the current context, so it must point to the
    // new measure first.
    newBar->SetContext();
    item->PrepareDraw();
    CBar* bar = score->GetBar(to.bar);
    if (CBarItem* note = newBar->FindNearestNote(item->GetVoice(), static_cast<int16_t>(bar->XToPos(dropStart.x)))) {
        item->SetStartMark(note, TRUE, 0);
        item->SetPos(note->GetPos());
        item->SetTime(note->GetTime());
        item->SetStartStaffOffset(note->GetPartStaffOffset(0));
        // The item takes the note's position and time; the distance left over goes into the x
        // offset, so it stays where it was dropped.
        item->SetXOffset(static_cast<int16_t>(bar->XToOffset(dropStart.x, note->GetPos(), item)));
    }
    // An end dropped in an earlier measure than the start is held to the start's measure: start 4
    // and end 3 give 0.
    const int endBars = std::max(0, toEnd.bar - to.bar);
    CTrkBar* endTrkBar = newBar->GetLaterTrkBar(endBars);
    const CBar* endBar = score->GetBar(to.bar + endBars);
    CBarItem* endNote =
        endTrkBar != nullptr
            ? endTrkBar->FindNearestNote(item->GetVoice(), static_cast<int16_t>(endBar->XToPos(dropEnd.x)))
            : nullptr;
    if (endNote != nullptr && item->CanMoveEnd()) {
        item->SetEndMark(endNote, TRUE, 0);
        item->SetEnd(static_cast<int16_t>(endBars), endNote->GetPos());
        item->SetEndStaffOffset(endNote->GetPartStaffOffset(0));
        item->SetEndXOffset(static_cast<int16_t>(endBar->XToOffset(dropEnd.x, endNote->GetPos(), item)));
    }
    int16_t line = 0;
    int16_t offset = 0;
    // Must follow the setting of the staff offsets, which decide the staff that y is measured on.
    // The position goes to the line, and what remains to the offset.
    line = StaffAt(item->GetStartStaffOffset())->YToStaffPosOffset(dropStart.y, &offset);
    item->SetStartLine(line);
    item->SetYOffset(offset);
    line = StaffAt(item->GetEndStaffOffset())->YToStaffPosOffset(dropEnd.y, &offset);
    item->SetEndLine(line);
    item->SetEndYOffset(offset);
    if (!item->CanMoveEnd()) {
        // Without a movable end, the end falls together with the start's position and keeps only
        // its old x offset.
        item->SetEnd(0, item->GetPos());
        item->SetEndXOffset(keptEndX);
    }
    // Runs after the drop's values have been written, so the kept line and offset win.
    if (!item->CanMoveEndLine()) {
        item->SetEndLine(keptEndLine);
        item->SetEndYOffset(keptEndY);
    }
    item->Invalidate();
}
