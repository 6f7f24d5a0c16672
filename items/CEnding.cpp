/*
 * Lays out, draws, hit-tests and drags the bracket of a first or second ending, which spans one or
 * more measures and may run on over several systems. Its geometry is computed per measure by
 * GetSegment from the record's fields, and drawing, bounds, hit-testing and invalidation all build
 * on that. The record does not name its own measure, so FindFirstBar recovers it from the record's
 * address. GetLift raises line and label together above notes and other items. A drag depends on
 * the part that HitTest recorded earlier.
 */
#include "items/CEnding.h"

#include <algorithm>
#include <cstdlib>
#include <map>

#include "draw/CArtist.h"
#include "draw/CurrentContext.h"
#include "draw/DrawHelpers.h"
#include "draw/DrawSettings.h"
#include "draw/FontRefs.h"
#include "items/ItemShared.h"
#include "platform/core/CRect.h"
#include "score/CBar.h"
#include "score/CDragState.h"
#include "score/CItemArray.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ContextScope.h"
#include "score/ItemEditing.h"
#include "score/ItemTypes.h"

namespace {

// Bracket pen: nominal width, scaled by the staff space; the width put back afterwards.
constexpr int kBracketPen = 15;
constexpr int kNormalPen = 20;

// The bracket is placed against the first visible staff of the measure's system. The result is
// null for a measure without a system, and callers test for that.
CStaff* TopStaff(const CBar* bar)
{
    const CLine* line = bar != nullptr ? bar->GetLine() : nullptr;
    return line != nullptr ? line->GetStaff(line->GetFirstVisibleStaff()) : nullptr;
}

// The measure's link serves as its index in the score: the loops below start from it and pass it
// to GetBar.
int16_t EndingIndex(const CBar* bar)
{
    return static_cast<int16_t>(bar->GetLink());
}

} // namespace

CEnding::CEnding()
{
    SetType(kJumperItem);
    SetSize(static_cast<int16_t>(EndingRecord::kStoredSize + ItemRecord::kObjectWord));
}

void CEnding::SetDefaults(BYTE kind)
{
    // Any kind other than a second ending is treated as a first ending.
    CJumper::SetDefaults(kind == kJumperSecondEnding ? kJumperSecondEnding : kJumperFirstEnding);
    SetSize(static_cast<int16_t>(EndingRecord::kStoredSize + ItemRecord::kObjectWord));
    SetField(EndingRecord::kLeftEnd, 0);
    SetField(EndingRecord::kLeftHook, EndingRecord::kDefaultHook);
    SetField(EndingRecord::kRightEnd, EndingRecord::kDefaultRightEnd);
    SetField(EndingRecord::kRightHook, EndingRecord::kDefaultHook);
    SetField(EndingRecord::kHeight, EndingRecord::kDefaultHeight);
    SetField(EndingRecord::kLabelX, EndingRecord::kDefaultLabelX);
    SetField(EndingRecord::kLabelHeight, EndingRecord::kDefaultLabelHeight);
    EndingFont().Store(Rec() + EndingRecord::kLabelFont);
    SetLabel("1.");
}

// Finds the measure whose item buffer contains this record, by comparing addresses. It therefore
// works only while the record lies in a measure's buffer; for a copy held elsewhere it returns
// null, and the callers then do nothing.
CBar* CEnding::FindFirstBar() const
{
    const CurrentContext& c = Current();
    const BYTE* self = reinterpret_cast<const BYTE*>(this);
    auto holds = [self](const CBar* bar) {
        const CItemArray* items = bar != nullptr ? bar->GetItems() : nullptr;
        if (items == nullptr || items->GetCount() == 0) {
            return false;
        }
        const auto* first = static_cast<const BYTE*>(items->GetAt(0));
        // The items lie in one block, so being inside the half-open range from the first item's
        // address over the buffer's byte size means belonging to this measure.
        return self >= first && self < first + items->GetByteSize();
    };
    // The current measure is tried first, which usually spares the walk through the score.
    if (holds(c.bar)) {
        return c.bar;
    }
    CScore* score = c.score != nullptr ? c.score : c.bar != nullptr ? c.bar->GetScore() : nullptr;
    if (score == nullptr) {
        return nullptr;
    }
    for (int m = 0; m < score->GetBarCount(); ++m) {
        if (holds(score->GetBar(m))) {
            return score->GetBar(m);
        }
    }
    return nullptr;
}

// Returns how many pixels the bracket and label must rise to clear the items beneath them, never
// less than 0. Y grows downwards: with the staff top at 100, a label height of 30 and a half-space
// of 4, the floor is 74, and an item reaching up to 60 gives a lift of 14.
int32_t CEnding::GetLift(CBar* first) const
{
    CScore* score = first != nullptr ? first->GetScore() : nullptr;
    const CStaff* staff = TopStaff(first);
    if (score == nullptr || staff == nullptr || staff->GetTrack() < 0 || staff->GetTrack() >= score->GetTrackCount()) {
        return 0;
    }
    const int32_t top = SystemTop(first);
    // The label stands on its baseline inside the bracket: what keeps clear of it keeps clear of the line above too.
    const int32_t floor =
        top - staff->UnitsToPixels(GetField(EndingRecord::kLabelHeight)) + staff->HalfSpacesToPixels(1);
    // Starting at the floor means that items which stay below it cause no lift.
    int32_t highest = floor;
    {
        const CContextScope keep;
        CArtist* artist = Current().artist;
        if (artist != nullptr) {
            artist->PushFont();
            artist->SelectDorirFont(staff->GetPenWidth());
        }
        // The span counts the first measure, hence the minus 1. The limit to the score's last
        // measure keeps GetBar in range when the span reaches past the end.
        const int last = std::min<int>(EndingIndex(first) + GetSpan() - 1, score->GetBarCount() - 1);
        for (int m = EndingIndex(first); m <= last; ++m) {
            // Only the measures on the label's system: a bracket continued on the next system has no label.
            if (score->GetBar(m)->GetLine() != first->GetLine()) {
                break;
            }
            CTrkBar* trkBar = score->GetTrackBar(staff->GetTrack(), m);
            if (trkBar == nullptr) {
                continue;
            }
            // GetRect of an item works from the current context, so each track measure has to be
            // made current before its items are measured.
            trkBar->SetContext();
            for (CBarItem* item : trkBar->LiveItems()) {
                CRect rect;
                item->GetRect(&rect);
                rect.NormalizeRect();
                // Items under the staff's top line have nothing to do with the bracket.
                if (!rect.IsRectEmpty() && rect.top < top) {
                    highest = std::min<int32_t>(highest, rect.top);
                }
            }
        }
        if (artist != nullptr) {
            artist->PopFont();
        }
    }
    return floor - highest;
}

// Computes the part of the bracket over one measure. It returns false, leaving the segment
// unfilled, when the first measure or the top staff is missing, so the segment may be read only
// after true.
bool CEnding::GetSegment(CBar* first, CBar* bar, Segment& s) const
{
    const CStaff* staff = TopStaff(bar);
    if (first == nullptr || staff == nullptr) {
        return false;
    }
    s.isStart = bar == first;
    // With the first measure at index 4 and a span of 3, the end is measure 6. If the span runs
    // past the score, no measure satisfies this, and the bracket stays open on the right.
    s.isEnd = EndingIndex(bar) == EndingIndex(first) + GetSpan() - 1;
    s.top = SystemTop(bar);
    // The lift always comes from the first measure, so all segments stand equally high above their
    // own staff, even on a later system.
    s.y = s.top - staff->UnitsToPixels(GetField(EndingRecord::kHeight)) - GetLift(first);
    // Only the outer ends carry an offset; inner segments run from edge to edge of their measure
    // and so join into one line.
    s.x0 = bar->GetLeft() + (s.isStart ? PageToPixels(GetField(EndingRecord::kLeftEnd)) : 0);
    s.x1 = bar->GetRight() + (s.isEnd ? PageToPixels(GetField(EndingRecord::kRightEnd)) : 0);
    s.leftHook = staff->UnitsToPixels(GetField(EndingRecord::kLeftHook));
    s.rightHook = staff->UnitsToPixels(GetField(EndingRecord::kRightHook));
    return true;
}

// Draws the segment over the current measure, with hooks, label and handles where they belong. The
// first measure is passed separately because label and lift are reckoned from it. The current
// staff is left set to the top staff.
void CEnding::DrawBracket(CBar* first)
{
    CurrentContext& c = Current();
    CArtist* artist = c.artist;
    CBar* bar = c.bar;
    Segment s;
    if (artist == nullptr || bar == nullptr || !GetSegment(first, bar, s)) {
        return;
    }
    // The top staff becomes current before the pen and label font are chosen, so both follow the
    // staff the bracket stands on.
    c.staff = TopStaff(bar);
    artist->PushFont();
    c.staff->SetScaledPenWidth(kBracketPen);
    artist->DrawLine(s.x0, s.y, s.x1, s.y);
    // A hook length of 0 or less means no hook, and then no handle is drawn for it either.
    const bool leftHook = s.isStart && GetField(EndingRecord::kLeftHook) > 0;
    const bool rightHook = s.isEnd && GetField(EndingRecord::kRightHook) > 0;
    if (leftHook) {
        artist->DrawLine(s.x0, s.y, s.x0, s.y + s.leftHook);
    }
    if (rightHook) {
        artist->DrawLine(s.x1, s.y, s.x1, s.y + s.rightHook);
    }
    const std::string label = GetLabel();
    if (s.isStart && !label.empty()) {
        SelectFont(Rec() + EndingRecord::kLabelFont);
        artist->DrawTextLeft(first->GetLeft() + PageToPixels(GetField(EndingRecord::kLabelX)),
                             SystemTop(first) - c.staff->UnitsToPixels(GetField(EndingRecord::kLabelHeight)) -
                                 GetLift(first),
                             label.c_str());
    }
    const bool handles =
        c.doc != nullptr && (c.doc->GetCursor().state & kShowHandles) != 0 && !GetItemDrawState().dragInProgress;
    if (handles) {
        if (s.isStart) {
            artist->DrawHandle(s.x0, s.y, true);
            if (leftHook) {
                artist->DrawHandle(s.x0, s.y + s.leftHook, true);
            }
        }
        if (s.isEnd) {
            artist->DrawHandle(s.x1, s.y, true);
            if (rightHook) {
                artist->DrawHandle(s.x1, s.y + s.rightHook, true);
            }
        }
    }
    // The pen width is set back explicitly, apart from the font that PopFont restores.
    artist->SetPenWidth(kNormalPen);
    artist->PopFont();
}

void CEnding::DrawShape()
{
    // The current measure is passed as the first one too, so left hook and label are drawn here,
    // while the right hook appears only for a span of 1.
    if (CBar* bar = Current().bar) {
        DrawBracket(bar);
    }
}

void CEnding::DrawDragImage()
{
    CurrentContext& c = Current();
    CBar* first = FindFirstBar();
    CScore* score = first != nullptr ? first->GetScore() : nullptr;
    if (score == nullptr) {
        return;
    }
    const int last = std::min<int>(EndingIndex(first) + GetSpan() - 1, score->GetBarCount() - 1);
    for (int m = EndingIndex(first); m <= last; ++m) {
        // DrawBracket reads the measure from the current context, so each measure is made current
        // in turn; afterwards the context is put on the first measure.
        score->GetBar(m)->SetContext();
        c.staff = TopStaff(c.bar);
        DrawBracket(first);
    }
    first->SetContext();
}

// Returns the label's rectangle, or an empty one if there is no label, artist or staff. Position
// and font are found just as in DrawBracket, and the two must stay in step or clicks and
// repainting will miss the drawn text.
CRect CEnding::GetLabelBox(CBar* first)
{
    CurrentContext& c = Current();
    CRect box;
    box.SetRectEmpty();
    const std::string label = GetLabel();
    CStaff* staff = TopStaff(first);
    if (c.artist == nullptr || staff == nullptr || label.empty()) {
        return box;
    }
    CStaff* saved = c.staff;
    c.staff = staff;
    c.artist->PushFont();
    const int size = SelectFont(Rec() + EndingRecord::kLabelFont);
    const int width = c.artist->GetTextWidth(label.c_str());
    c.artist->PopFont();
    const int32_t x = first->GetLeft() + PageToPixels(GetField(EndingRecord::kLabelX));
    const int32_t y = SystemTop(first) - staff->UnitsToPixels(GetField(EndingRecord::kLabelHeight)) - GetLift(first);
    c.staff = saved;
    // The y value is the text's baseline: size 12 on baseline 70 gives a box from 58 to 70.
    box.SetRect(x, y - size, x + width, y);
    return box;
}

void CEnding::GetRect(CRect* rect)
{
    rect->SetRectEmpty();
    CBar* first = FindFirstBar();
    CScore* score = first != nullptr ? first->GetScore() : nullptr;
    if (score == nullptr) {
        return;
    }
    CRect box = GetLabelBox(first);
    const int last = std::min<int>(EndingIndex(first) + GetSpan() - 1, score->GetBarCount() - 1);
    for (int m = EndingIndex(first); m <= last; ++m) {
        CBar* bar = score->GetBar(m);
        Segment s;
        // Only segments on the first measure's system count, since one rectangle over several
        // systems would cover the music between them.
        if (bar->GetLine() != first->GetLine() || !GetSegment(first, bar, s)) {
            continue;
        }
        const int32_t hook = std::max({ s.isStart ? s.leftHook : 0, s.isEnd ? s.rightHook : 0, 0 });
        // The extra pixel on each side keeps the rectangle from being empty when there is no hook:
        // a line at y 50 gives 49 to 51.
        const CRect part(std::min(s.x0, s.x1), s.y - 1, std::max(s.x0, s.x1) + 1, s.y + hook + 1);
        if (box.IsRectEmpty()) {
            box = part;
        } else {
            box.UnionRect(box, part);
        }
    }
    *rect = box;
}

BOOL CEnding::HitTest(int32_t x, int32_t y)
{
    CBar* first = FindFirstBar();
    CScore* score = first != nullptr ? first->GetScore() : nullptr;
    if (score == nullptr) {
        return FALSE;
    }
    const POINT point { x, y };
    int16_t part = -1;
    const CRect label = GetLabelBox(first);
    Segment start;
    Segment end;
    const int lastIndex = std::min<int>(EndingIndex(first) + GetSpan() - 1, score->GetBarCount() - 1);
    CBar* last = score->GetBar(lastIndex);
    // Start and end are read below only if their flag is true. The end must also be the real end,
    // because a span cut off at the score's end has no right corner to grab.
    const bool hasStart = GetSegment(first, first, start);
    // The right end is hit only on the page the pointer is on.
    const int page = first->GetLine() != nullptr ? first->GetLine()->GetPageIndex() : 0;
    const bool lastHere = last->GetLine() != nullptr && last->GetLine()->GetPageIndex() == page;
    const bool hasEnd = lastHere && GetSegment(first, last, end);
    // The order decides overlaps: the label wins over the handles, and a corner wins over its hook
    // end.
    if (!label.IsRectEmpty() && label.PtInRect(point)) {
        part = kLabelPart;
    } else if (hasStart && HitHandle(point, start.x0, start.y)) {
        part = kLeftCornerPart;
    } else if (hasStart && GetField(EndingRecord::kLeftHook) > 0 &&
               HitHandle(point, start.x0, start.y + start.leftHook)) {
        part = kLeftHookPart;
    } else if (hasEnd && end.isEnd && HitHandle(point, end.x1, end.y)) {
        part = kRightCornerPart;
    } else if (hasEnd && end.isEnd && GetField(EndingRecord::kRightHook) > 0 &&
               HitHandle(point, end.x1, end.y + end.rightHook)) {
        part = kRightHookPart;
    }
    if (part < 0) {
        return FALSE;
    }
    // DragMove later reads this part to decide which fields to change.
    RecordHit(part, 0);
    GetHitState().level = kHitLevel;
    return TRUE;
}

void CEnding::Invalidate()
{
    CurrentContext& c = Current();
    CBar* first = FindFirstBar();
    CScore* score = first != nullptr ? first->GetScore() : nullptr;
    if (c.doc == nullptr || score == nullptr) {
        return;
    }
    const int firstPage = first->GetLine() != nullptr ? first->GetLine()->GetPageIndex() : 0;
    CRect label = GetLabelBox(first);
    if (!label.IsRectEmpty()) {
        label.InflateRect(2, 2);
        c.doc->AddPageRect(label, firstPage);
    }
    // One rectangle per page: the bracket's segments on it, from the line down to the longer hook.
    std::map<int, CRect> pages;
    const int last = std::min<int>(EndingIndex(first) + GetSpan() - 1, score->GetBarCount() - 1);
    for (int m = EndingIndex(first); m <= last; ++m) {
        CBar* bar = score->GetBar(m);
        Segment s;
        if (bar->GetLine() == nullptr || !GetSegment(first, bar, s)) {
            continue;
        }
        // Both hooks are counted for every segment, even inner ones, so the area may be larger
        // than what is drawn but not smaller.
        const int32_t hook = std::max({ s.leftHook, s.rightHook, static_cast<int32_t>(0) });
        CRect rect(std::min(s.x0, s.x1), std::min(s.y, s.y + hook), std::max(s.x0, s.x1) + 1,
                   std::max(s.y, s.y + hook) + 1);
        rect.InflateRect(4, 4);
        const int page = bar->GetLine()->GetPageIndex();
        auto found = pages.find(page);
        if (found == pages.end()) {
            pages.emplace(page, rect);
        } else {
            // Segments on different systems of one page are merged, so the rectangle also takes in
            // the space between those systems.
            found->second.UnionRect(found->second, rect);
        }
    }
    for (const auto& [page, rect] : pages) {
        c.doc->AddPageRect(rect, page);
    }
}

void CEnding::DragMove(CDragState* state)
{
    if (state == nullptr) {
        return;
    }
    int dx = state->dx;
    int dy = state->dy;
    // One axis at a time: a drag not yet found horizontal moves vertically only.
    if ((state->flags & 1) == 0) {
        dx = 0;
    } else {
        dy = 0;
    }
    // Heights are measured upwards from the staff while y grows downwards, so they take -dy below;
    // hooks hang downwards and take dy.
    auto add = [this](int offset, int delta) { SetField(offset, GetField(offset) + delta); };
    switch (GetHitState().part) {
    case kLeftHookPart: {
        add(EndingRecord::kLeftEnd, dx);
        // The left hook cannot shrink below the minimum, and an existing right hook takes the same
        // length. A right hook of 0 stays absent.
        const int hook = std::max<int>(EndingRecord::kMinimumHook, GetField(EndingRecord::kLeftHook) + dy);
        SetField(EndingRecord::kLeftHook, hook);
        if (GetField(EndingRecord::kRightHook) != 0) {
            SetField(EndingRecord::kRightHook, hook);
        }
        break;
    }
    case kLeftCornerPart:
        add(EndingRecord::kLeftEnd, dx);
        add(EndingRecord::kHeight, -dy);
        // The label moves along with the corner, so its place relative to the bracket's start is
        // kept.
        add(EndingRecord::kLabelX, dx);
        add(EndingRecord::kLabelHeight, -dy);
        break;
    case kLabelPart:
        add(EndingRecord::kLabelX, dx);
        add(EndingRecord::kLabelHeight, -dy);
        break;
    case kRightCornerPart: {
        CBar* first = FindFirstBar();
        CScore* score = first != nullptr ? first->GetScore() : nullptr;
        if ((state->flags & 1) != 0 && score != nullptr && first->GetLine() != nullptr) {
            // The measure under the pointer on the first measure's page, never one before the first.
            const int page = first->GetLine()->GetPageIndex();
            int best = -1;
            int32_t bestDistance = 0;
            for (int m = EndingIndex(first); m < score->GetBarCount(); ++m) {
                CBar* bar = score->GetBar(m);
                const CLine* line = bar->GetLine();
                if (line == nullptr || line->GetPageIndex() != page) {
                    continue;
                }
                RECT system;
                line->GetLineRect(system);
                const int32_t px = state->point.x;
                const int32_t py = state->point.y;
                const int32_t outX = px < bar->GetLeft()    ? bar->GetLeft() - px
                                     : px > bar->GetRight() ? px - bar->GetRight()
                                                            : 0;
                const int32_t outY = py < system.top ? system.top - py : py > system.bottom ? py - system.bottom : 0;
                // Vertical distance weighs four times as much, so the pointer tends to stay with
                // its system: 30 pixels beside a measure counts 30, while 10 pixels above another
                // counts 40. On a tie the earlier measure stays.
                const int32_t distance = outX + 4 * outY;
                if (best < 0 || distance < bestDistance) {
                    best = m;
                    bestDistance = distance;
                }
            }
            if (best >= 0) {
                CBar* last = score->GetBar(best);
                // The span counts both ends: first 4 and best 6 give 3, which makes measure 6 the
                // end in GetSegment. The right end is then set from the pointer, so a pointer 20
                // pixels left of the measure's edge gives a negative offset.
                SetSpan(best - EndingIndex(first) + 1);
                SetField(EndingRecord::kRightEnd, PixelsToPage(state->point.x - last->GetRight()));
            }
        }
        // In a horizontal drag dy is 0 here, so these lines change the height only in a vertical
        // one, carrying the label along.
        add(EndingRecord::kHeight, -dy);
        add(EndingRecord::kLabelHeight, -dy);
        break;
    }
    case kRightHookPart:
        // This hook has no minimum, so it can be shortened to nothing and changes independently of
        // the left one.
        add(EndingRecord::kRightHook, dy);
        break;
    default:
        break;
    }
}

std::unique_ptr<CMouseTask> CEnding::NewDragTask(int16_t)
{
    return MakeDragTask(DragTaskKind::kEnding);
}

void CEnding::ResolveFonts(CFontArray* table)
{
    // Only the face field inside the stored label font is passed on for resolving against the
    // table.
    ResolveFontField(table, Rec() + EndingRecord::kLabelFont + FontSpec::kFaceOffset);
}
