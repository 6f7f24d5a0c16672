// The bar-item base's placing, selection, dragging, dropping and drawing call sites.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "draw/CArtist.h"
#include "draw/CurrentContext.h"
#include "foundation/ErrorCode.h"
#include "items/TextRecord.h"
#include "platform/core/CRect.h"
#include "score/CBar.h"
#include "score/CBarItem.h"
#include "score/CClickLocation.h"
#include "score/CDragState.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CScoreCursor.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ContextScope.h"
#include "score/ItemEditing.h"

// While this is true, DrawShape returns before it draws the crossed box. It is shared by all
// items, so whoever sets it must clear it again.
bool CBarItem::s_suppressPlaceholders = false;
// Lets EndDrag move an item that cannot move in time, but only if the item's CanDragElsewhere
// agrees as well.
bool CBarItem::s_dragElsewhere = false;

namespace {

// The measure of the current context, or -1.
int CurrentBarIndex()
{
    const CBar* bar = Current().bar;
    // The link is read as a signed 16-bit number, so low bits of 0xFFFF also give -1 and callers
    // need only test for a negative index.
    return bar != nullptr ? static_cast<int16_t>(bar->GetLink()) : -1;
}

// A copy of a record placed at a location in its track measure; null when it cannot be inserted.
CBarItem* InsertCopyAt(CBarItem* item, const CScoreCursor& at, bool removeOriginal)
{
    CScore* score = Current().score;
    if (score == nullptr || at.bar < 0 || at.bar >= score->GetBarCount() || at.track < 0 ||
        at.track >= score->GetTrackCount()) {
        return nullptr;
    }
    const int size = item->GetSize();
    // Whole 64-bit words keep the record aligned: a size of 30 takes (30 + 7) / 8 = 4 words. The
    // buffer dies on return, so only the pointer InsertItem gives back may be kept.
    std::vector<uint64_t> storage(static_cast<size_t>(size + 7) / 8, 0);
    auto* copy = reinterpret_cast<CBarItem*>(storage.data());
    std::memcpy(static_cast<void*>(copy), static_cast<const void*>(item), static_cast<size_t>(size));
    // An original marked as removed must not pass that mark on to its copy.
    copy->SetFlags(copy->GetFlags() & ~BarItemRecord::kRemoved);
    copy->SetVoice(static_cast<BYTE>(at.voice));
    copy->SetTime(static_cast<uint16_t>(at.time));
    copy->SetPos(at.position);
    // The original is marked before the copy goes in: the buffer may move under it.
    if (removeOriginal) {
        item->SetFlags(item->GetFlags() | BarItemRecord::kRemoved);
    }
    return score->GetTrackBar(at.track, at.bar)->InsertItem(copy);
}

} // namespace

// A null location leaves the item as it was. Otherwise voice, time and position come from the
// location, and the size is worked out last from the item itself.
void CBarItem::InitAtLocation(const CClickLocation* location)
{
    if (location == nullptr) {
        return;
    }
    SetVoice(static_cast<BYTE>(location->voice));
    // Ticks are kept whole: a fractional time is cut toward zero.
    SetTime(static_cast<uint16_t>(static_cast<int32_t>(location->time)));
    SetPos(location->position);
    SetSize(GetItemSize(this));
}

// GetEndBar is an offset, not a measure index: an item in measure 4 with an end bar of 2 gives 4
// and 6. Either pointer may be null. Without a track measure the range starts at 0.
void CBarItem::GetBarRange(int16_t* first, int16_t* last, CTrkBar* trkBar)
{
    const int16_t bar = trkBar != nullptr ? static_cast<int16_t>(trkBar->GetMeasure()) : 0;
    if (first != nullptr) {
        *first = bar;
    }
    if (last != nullptr) {
        *last = static_cast<int16_t>(bar + GetEndBar());
    }
}

BOOL CBarItem::IsSelectable()
{
    const CurrentContext& c = Current();
    if (c.line == nullptr) {
        return FALSE;
    }
    // An item of a track stands on its track's staff; a measure's own item on the system's first shown staff.
    const int staffIndex = !IsInTrack()           ? c.line->GetFirstVisibleStaff()
                           : c.trkBar != nullptr ? c.trkBar->GetTrackIndex()
                           : c.staff != nullptr  ? c.staff->GetTrack()
                                                 : 0;
    const CStaff* staff = c.line->GetStaff(staffIndex);
    // A staff that is not drawn on this system takes its items out of reach, even when hidden
    // items are shown.
    if (staff == nullptr || (staff->GetStaffFlags() & StaffRecord::kDrawn) == 0) {
        return FALSE;
    }
    const bool showHidden = c.doc != nullptr && c.doc->GetShowHidden();
    return !IsHidden() || showHidden ? TRUE : FALSE;
}

// Besides testing, this can change the item: an end past the last measure is cut back here and
// stored. Outside a score or measure only the current context is tested.
BOOL CBarItem::HitTest(int32_t x, int32_t y)
{
    // An item that is already selected can still be hit after it has stopped being selectable.
    if (!IsSelectable() && !IsSelected(-32767)) {
        return FALSE;
    }
    const CurrentContext& c = Current();
    const int current = CurrentBarIndex();
    if (c.score == nullptr || c.line == nullptr || current < 0) {
        return HitTestHandle(x, y);
    }
    int end = current + GetEndBar();
    if (end >= c.score->GetBarCount()) {
        // An item that runs past the last measure is cut back to end there.
        end = c.score->GetBarCount() - 1;
        // With 10 measures, an item in measure 8 reaching 4 further has end 12. It is cut to 9 and
        // stored as offset 1, at the last position below the scale's 1024.
        SetEnd(static_cast<int16_t>(end - current), 1023);
    }
    if (end < c.line->GetFirstBar() + c.line->GetBarCount()) {
        return HitTestHandle(x, y);
    }
    // Each spanned system is made current in turn, because the item's x and staff differ there.
    // The first hit ends the walk.
    return ForEachSpannedSystem([x, y](CBarItem* item) { return item->HitTestHandle(x, y) != FALSE; }) ? TRUE : FALSE;
}

// Only the signs of dx and dy count: a call moves the item one visible step, however large the
// numbers are.
void CBarItem::MoveBy(int16_t dx, int16_t dy)
{
    if (IsData()) {
        return;
    }
    const CurrentContext& c = Current();
    if (dx != 0 && c.bar != nullptr) {
        // The position walks on until its x changes. In a note area 256 pixels wide about four
        // positions share a pixel, so adding 1 would often show no movement.
        SetPos(static_cast<uint16_t>(c.bar->StepPosToNextX(static_cast<int16_t>(GetPos()), dx > 0 ? 1 : -1)));
    }
    if (dy != 0 && c.staff != nullptr) {
        // The sign is turned round here: a positive dy asks the staff for a step of -1.
        SetYOffset(c.staff->NextPixelOffset(GetYOffset(), dy > 0 ? -1 : 1));
    }
}

std::unique_ptr<CMouseTask> CBarItem::NewDragTask(int16_t)
{
    return MakeDragTask(DragTaskKind::kItem);
}

// The removed mark stays on while the drag lasts. EndDrag takes it off before any of its early
// returns, so a drag that goes nowhere leaves the item in its measure.
void CBarItem::BeginDrag(CDragState*)
{
    SetFlags(GetFlags() | BarItemRecord::kRemoved);
}

void CBarItem::DragMove(CDragState* state)
{
    if (state == nullptr) {
        return;
    }
    // The step is added to the position left by the previous call and held to the scale of the
    // present measure. Landing in another measure is left to EndDrag.
    SetPos(static_cast<uint16_t>(std::clamp<int>(GetPos() + state->dpos, 0, BarRecord::kPositionScale)));
    if (state->dy != 0) {
        // The sum is made as an int and then clamped, so 32760 + 20 ends at 32767 instead of
        // wrapping to a negative offset.
        SetYOffset(static_cast<int16_t>(std::clamp<int>(GetYOffset() + state->dy, INT16_MIN, INT16_MAX)));
    }
}

// Unmarks the item, finds the place under its start point and lets Relocate put it there. An
// unmoved drag stops after the unmarking, as does an item allowed to move neither in time nor
// elsewhere.
void CBarItem::EndDrag(CDragState* state)
{
    SetFlags(GetFlags() & ~BarItemRecord::kRemoved);
    if (state == nullptr || !state->moved) {
        return;
    }
    if (!CanMoveInTime() && !(s_dragElsewhere && CanDragElsewhere())) {
        return;
    }
    CurrentContext& c = Current();
    if (c.doc == nullptr || c.score == nullptr) {
        return;
    }
    // A copy, not a reference, so that the cursor can be put back after the move.
    const CScoreCursor from = c.doc->GetCursor();
    CTrkBar* trkBar = c.trkBar;
    // An item outside a track borrows the track measure at the cursor, so the cursor is checked
    // against the score first.
    if (!IsInTrack() || trkBar == nullptr) {
        if (from.track < 0 || from.track >= c.score->GetTrackCount() || from.bar < 0 ||
            from.bar >= c.score->GetBarCount()) {
            return;
        }
        trkBar = c.score->GetTrackBar(from.track, from.bar);
    }
    // The context must be set before the end points and the system are read below, as both depend
    // on it. The reference c sees the change.
    trkBar->SetContext();
    // The new place follows the item's start point: the visible measure of the system under it, the position and
    // the time there.
    CPoint start;
    CPoint end;
    GetEndPoints(&start, &end);
    // The target starts out as the item's present place, which stands if there is no system to
    // search.
    CScoreCursor to = from;
    to.bar = static_cast<int16_t>(trkBar->GetMeasure());
    to.track = static_cast<int16_t>(trkBar->GetTrackIndex());
    to.voice = GetVoice();
    to.time = static_cast<int16_t>(GetTime());
    to.position = GetPos();
    if (const CLine* line = c.line) {
        line->FindBarAt(start.x, start.y, &to);
    }
    // The measure it lands in may be another than the one the drag saved.
    if (IsInTrack() && (to.bar != trkBar->GetMeasure() || to.track != trkBar->GetTrackIndex()) &&
        !c.doc->BackupTrackBar(to.bar, to.track)) {
        // Without a backup of the target measure there is no move: the item stays in its old
        // measure, with the position and offset DragMove gave it.
        return;
    }
    // From here on only the returned pointer is used, since the insertion may move the buffer this
    // item lives in.
    CBarItem* moved = Relocate(from, to);
    if (moved != nullptr) {
        if (moved->IsInTrack()) {
            c.doc->GetCursor() = from;
        }
        moved->Invalidate();
    }
}

// The base moves only items of a track. Others get null, and EndDrag then neither resets the
// cursor nor redraws.
CBarItem* CBarItem::Relocate(const CScoreCursor&, const CScoreCursor& to)
{
    return IsInTrack() ? InsertCopyAt(this, to, true) : nullptr;
}

// Unlike Relocate this leaves the original unmarked, so both records stay. The result is null when
// the place lies outside the score.
CBarItem* CBarItem::PlaceCopy(const CScoreCursor& at)
{
    return InsertCopyAt(this, at, false);
}

// Calls BackupTrackBar for each measure the item covers on its track, the last one included: a
// start of 4 and an end bar of 2 give 4, 5 and 6.
void CBarItem::InvalidateBars()
{
    const CurrentContext& c = Current();
    if (c.doc == nullptr || c.trkBar == nullptr) {
        return;
    }
    const int first = c.trkBar->GetMeasure();
    const int track = c.trkBar->GetTrackIndex();
    for (int b = first; b <= first + GetEndBar(); ++b) {
        c.doc->BackupTrackBar(b, track);
    }
}

// Sets the current staff, which DrawShape and the unit conversions read, and the font size. It has
// to run before the item is drawn or measured.
void CBarItem::PrepareDraw()
{
    CurrentContext& c = Current();
    if (c.line == nullptr) {
        return;
    }
    // The system's first shown staff is looked for only for a measure's own item: an item of a track (nearly every
    // item measured or drawn) stands on its track's staff.
    int staffIndex = 0;
    if (!IsInTrack()) {
        staffIndex = c.line->GetFirstVisibleStaff();
    } else {
        staffIndex = c.track != nullptr ? c.track->GetLink() : 0;
        // A mismatch is only traced; the staff still follows the track's link.
        if (c.trkBar != nullptr && c.trkBar->GetTrackIndex() != staffIndex) {
            DebugTrace("Track not in sync");
        }
    }
    c.staff = c.line->GetStaff(staffIndex);
    if (c.artist != nullptr && c.staff != nullptr) {
        const BYTE percent = LoadU8(Rec() + ItemRecord::kScale);
        // A scale of 0 means the item has none of its own and takes the staff's plain size.
        if (percent != 0) {
            c.artist->SetFontSizeScaled(percent, c.staff->GetPenWidth());
        } else {
            c.artist->SetFontSize(c.staff->GetPenWidth());
        }
    }
}

// Draws the part on the current system only; DrawItem chooses the systems.
void CBarItem::Draw()
{
    const CurrentContext& c = Current();
    const int current = CurrentBarIndex();
    if (c.score == nullptr || c.line == nullptr || current < 0) {
        DrawShape();
        return;
    }
    const int end = std::min(current + GetEndBar(), c.score->GetBarCount() - 1);
    const int lineEnd = c.line->GetFirstBar() + c.line->GetBarCount();
    // On a system of measures 4 to 7, an item from 5 to 7 is drawn unclipped, while one from 5 to
    // 9 or from 2 to 5 needs the clip.
    if ((end < lineEnd && current >= c.line->GetFirstBar()) || c.artist == nullptr) {
        DrawShape();
        return;
    }
    // An item spanning systems is drawn clipped to this one.
    CArtist* artist = c.artist;
    artist->PushClip();
    const CRect box = artist->GetClipBox();
    RECT system;
    c.line->GetLineRect(system);
    RECT clip = box;
    // Both sides are cut against the clip already in force, so the area can only shrink. On the
    // left, half the start width before the first measure stays visible.
    clip.left = std::max<LONG>({ box.left, c.line->GetBarStartX() - c.line->GetStartWidth() / 2, c.pageRect.left });
    clip.right = std::min<LONG>(box.right, system.right);
    artist->SetClipRect(clip);
    DrawShape();
    // Must match the PushClip above, or the narrowed clip would stay on for later items.
    artist->PopClip();
}

// The base shape is a placeholder: a crossed box 360 units wide, starting at the item's x and kept
// 2 pixels inside the staff's top and bottom.
void CBarItem::DrawShape()
{
    const CurrentContext& c = Current();
    if (s_suppressPlaceholders || c.artist == nullptr || c.bar == nullptr || c.staff == nullptr) {
        return;
    }
    const int32_t x = c.bar->PosToX(GetPos());
    RECT staff;
    c.staff->GetStaffRect(staff);
    const RECT box { x, staff.top + 2, x + c.staff->UnitsToPixels(360), staff.bottom - 2 };
    c.artist->FrameRect(box);
    c.artist->FrameRect(box);
    c.artist->DrawLine(box.left, box.top, box.right, box.bottom);
    c.artist->DrawLine(box.left, box.bottom, box.right, box.top);
}

void CBarItem::DrawItem()
{
    const CurrentContext& c = Current();
    const int current = CurrentBarIndex();
    // An item that ends on the current system needs no walk and is drawn once, in the context as
    // it stands.
    if (GetEndBar() == 0 || c.line == nullptr || current < 0 ||
        current + GetEndBar() < c.line->GetFirstBar() + c.line->GetBarCount()) {
        Draw();
        return;
    }
    // A page shows its own systems only: the part of the item on a system of another page is drawn with that page.
    const int page = c.pageIndex;
    ForEachSpannedSystem([page](CBarItem* item) {
        const CLine* line = Current().line;
        if (line == nullptr || line->GetPageIndex() == page) {
            item->Draw();
        }
        return false;
    });
}

// Returns the size in view scale even when there is no artist to set it on; a null spec gives 0.
int16_t CBarItem::SelectFont(const BYTE* fontSpec)
{
    if (fontSpec == nullptr) {
        return 0;
    }
    int32_t size = LoadI16(fontSpec + FontSpecRecord::kPoints);
    const BYTE percent = LoadU8(Rec() + ItemRecord::kScale);
    if (percent != 0) {
        // Whole-number division cuts the fraction: 11 points at 75 percent become 8.
        size = size * percent / 100;
    }
    size = ScaleToView(size);
    if (CArtist* artist = Current().artist) {
        artist->SetFont(LoadI16(fontSpec + FontSpecRecord::kNumber), size, LoadU8(fontSpec + FontSpecRecord::kStyle));
    }
    return static_cast<int16_t>(size);
}

void CBarItem::DrawDragImage()
{
    PrepareDraw();
    DrawItem();
}

void CBarItem::Invalidate()
{
    if (GetEndBar() == 0) {
        CScoreItem::Invalidate();
        return;
    }
    ForEachSpannedSystem([](CBarItem* item) {
        // The qualified call goes straight to the base. A plain Invalidate would come back here
        // and start the walk again without end.
        item->CScoreItem::Invalidate();
        return false;
    });
}

// Here and in the three conversions below the current staff's scale comes first, with the general
// one as fallback. Results therefore change with the context, for instance from system to system
// in VisitSpannedSystems.
int32_t CBarItem::ScaleToView(int32_t value) const
{
    const CStaff* staff = Current().staff;
    return staff != nullptr ? staff->ScaleToView(value) : CScoreItem::ScaleToView(value);
}

int32_t CBarItem::ScaleFromView(int32_t value) const
{
    const CStaff* staff = Current().staff;
    return staff != nullptr ? staff->ScaleFromView(value) : CScoreItem::ScaleFromView(value);
}

int32_t CBarItem::UnitsToPixels(int32_t units) const
{
    const CStaff* staff = Current().staff;
    return staff != nullptr ? staff->UnitsToPixels(units) : CScoreItem::UnitsToPixels(units);
}

int32_t CBarItem::PixelsToUnits(int32_t pixels) const
{
    const CStaff* staff = Current().staff;
    return staff != nullptr ? staff->PixelsToUnits(pixels) : CScoreItem::PixelsToUnits(pixels);
}

// Calls visit once for each system the item touches, with that system made current, until visit
// returns true. Without a score or measure there is a single call in the present context.
bool CBarItem::VisitSpannedSystems(bool (*visit)(CBarItem*, void*), void* arg)
{
    CurrentContext& c = Current();
    const int current = CurrentBarIndex();
    if (c.score == nullptr || current < 0) {
        return visit(this, arg);
    }
    // The loop overwrites the current context, so the scope object has to stand before it.
    CContextScope context;
    CScore* score = c.score;
    const int end = std::min(current + GetEndBar(), score->GetBarCount() - 1);
    const int track = c.trkBar != nullptr ? c.trkBar->GetTrackIndex() : -1;
    bool stopped = false;
    for (int b = current; b <= end && !stopped;) {
        CBar* bar = score->GetBar(b);
        bar->SetContext();
        if (track >= 0 && c.line != nullptr) {
            // The new system has its own staff for the same track, so it is fetched again. A track
            // of -1 skips this.
            c.staff = c.line->GetStaff(track);
        }
        stopped = visit(this, arg);
        const CLine* line = score->GetBar(b)->GetLine();
        // From measure 5 on a system of 4 to 7 the walk jumps to 8. Taking at least b + 1 makes
        // sure it always advances.
        b = line != nullptr ? std::max(b + 1, line->GetFirstBar() + line->GetBarCount()) : b + 1;
    }
    return stopped;
}
