/*
 * Finds what lies under a point on a score page, and which area of a staff a point falls in. Find
 * lets the score fill the cursor record with the point's staff and measure, then runs its tests in
 * a fixed order in which the first match wins: measure parts, items of measures that can reach the
 * point, page texts, line indicators, title blocks and the system's left edge. The item tests
 * write to a shared hit state, which Find saves and puts back after misses. StaffArea needs a
 * record that is already filled and works from layout widths.
 */
#include "app/CPageHitTest.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "draw/CurrentContext.h"
#include "items/CJumper.h"
#include "items/CPageText.h"
#include "items/ItemShared.h"
#include "items/KeyClefTables.h"
#include "items/OttavaRecord.h"
#include "platform/core/MulDiv.h"
#include "score/CBar.h"
#include "score/CBarItem.h"
#include "score/CItemArray.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/CScoreArray.h"
#include "score/CSelect.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ContextScope.h"
#include "score/ItemTypes.h"
#include "score/LayoutSettings.h"

namespace {

// Pixels either side of a barline or a staff's left edge that still hit it.
constexpr int kEdgeSlop = 2;

CLine* LineOf(CScore& score, const CScoreCursor& record)
{
    return record.line >= 0 && record.line < score.GetLineCount() ? score.GetLine(record.line) : nullptr;
}

// Null covers a missing system, a system without staves and a staff index out of range, so callers
// need a single check.
CStaff* StaffOf(CScore& score, const CScoreCursor& record)
{
    CLine* line = LineOf(score, record);
    CStaffArray* staves = line != nullptr ? line->GetStaffArray() : nullptr;
    if (staves == nullptr || record.staff < 0 || record.staff >= staves->GetCount())
        return nullptr;
    return staves->GetStaff(record.staff);
}

// The top line of the system's first visible staff and the bottom line of its last.
bool VisibleSpan(const CLine& line, int32_t& top, int32_t& bottom)
{
    // The staves are taken to run from top to bottom, since the last visible one gives the bottom.
    // Without a visible staff both outputs stay untouched, so a caller must look at the result
    // before using them.
    CStaffArray* staves = line.GetStaffArray();
    bool any = false;
    for (int s = 0; staves != nullptr && s < staves->GetCount(); ++s) {
        const CStaff* staff = staves->GetStaff(s);
        if (!staff->IsVisible())
            continue;
        RECT r;
        staff->GetStaffRect(r);
        if (!any)
            top = r.top;
        bottom = r.bottom;
        any = true;
    }
    return any;
}

// Fills the fields that hits on measure parts, items and page texts share, and marks the hit as a
// bar item. The part, the drag object and the ending flag are left to the caller; the track
// measure is null for hits that belong to no track.
void SetItemHit(PageHitResult& result, int16_t kind, CBarItem* item, int bar, CBar* barObject, CTrkBar* trkBar)
{
    PageHit& hit = result.hit;
    hit.hoverKind = kind;
    hit.hasItem = true;
    hit.itemType = item->GetType();
    hit.isBarItem = true;
    hit.itemSelected = item->IsSelected(CSelect::kWholeItem) != FALSE;
    hit.recordFlagHigh = (item->GetFlags() & 0x80) != 0;
    result.item = item;
    result.bar = bar;
    result.barObject = barObject;
    result.trkBar = trkBar;
}

// The start piece of an ottava chain and its measure, walking back through the pieces of earlier measures.
void FindOttavaStart(CScore& score, CBarItem* ottava, int bar, int track, PageHitResult& result)
{
    CBarItem* piece = ottava;
    int at = bar;
    const auto starts = [](CBarItem* item) {
        return (LoadU8(item->Rec() + OttavaRecord::kFlags) & OttavaRecord::kStarts) != 0;
    };
    // Goes back one measure at a time until a piece carries the start flag. A piece hit in measure
    // 7 whose start lies in measure 6 ends with that start, partner measure 6 and secondOttava
    // set. If a measure holds no partner, the earliest piece reached stands in for the start.
    while (!starts(piece) && at > 0) {
        CTrkBar* earlier = score.GetTrackBar(track, at - 1);
        CBarItem* found = earlier != nullptr ? earlier->FindOttavaPartner(piece) : nullptr;
        if (found == nullptr)
            break;
        piece = found;
        --at;
    }
    result.hit.secondOttava = piece != ottava;
    result.dragObject = piece;
    result.partner = piece != ottava ? piece : nullptr;
    result.partnerBar = piece != ottava ? at : -1;
}

bool TestItem(CBarItem* item, int x, int y)
{
    if (item == nullptr || item->IsRemoved() || item->IsEndRecord() || item->IsData())
        return false;
    // The shared hit state is set to the whole item before the item's own test, so that a part
    // recorded for an item tried earlier is not taken for this one's. This happens on misses too,
    // which is why Find keeps a copy of the state.
    RecordHit(kWholeItemPart, 0);
    return item->HitTest(x, y) != FALSE;
}

// The measures whose items may reach the point: the hit measure, the earlier ones of this page (or whose items
// span into the hit measure) and the later ones of the hit measure's system.
std::vector<int> BarsToTry(CScore& score, int hitBar, int pageIndex)
{
    std::vector<int> bars;
    if (hitBar < 0 || hitBar >= score.GetBarCount())
        return bars;
    // The order matters, because Find stops at the first measure with a hit: the hit measure, then
    // the earlier ones from near to far, then the later ones.
    bars.push_back(hitBar);
    for (int b = hitBar - 1; b >= 0; --b) {
        CLine* line = score.GetBar(b)->GetLine();
        const bool onPage = line != nullptr && line->GetPageIndex() == pageIndex;
        bool reaches = onPage;
        for (int t = 0; !reaches && t < score.GetTrackCount(); ++t) {
            CTrkBar* trkBar = score.GetTrackBar(t, b);
            if (trkBar == nullptr)
                continue;
            for (CBarItem* item : trkBar->LiveItems()) {
                // The item's end bar counts from its own measure: an item in measure 10 with an
                // end bar of 2 reaches measure 12, so a point in 12 must try measure 10 as well.
                if (b + item->GetEndBar() >= hitBar) {
                    reaches = true;
                    break;
                }
            }
        }
        // Measures on this page are tried in any case. Before the page, the walk goes on while
        // each measure has an item reaching the hit measure, and it stops at the first that has
        // none instead of running to the start of the score.
        if (reaches)
            bars.push_back(b);
        else if (!onPage)
            break;
    }
    CLine* line = score.GetBar(hitBar)->GetLine();
    const int end =
        line != nullptr ? std::min<int>(line->GetFirstBar() + line->GetBarCount(), score.GetBarCount()) : hitBar + 1;
    for (int b = hitBar + 1; b < end; ++b)
        bars.push_back(b);
    return bars;
}

bool FindPageText(CScore& score, int pageIndex, int x, int y, PageHitResult& result)
{
    const CContextScope keep;
    if (pageIndex < 0 || pageIndex >= score.GetPageCount())
        return false;
    // Page texts belong to the page, not to a measure or a staff.
    score.GetPage(pageIndex)->SetContext();
    Current().line = nullptr;
    Current().bar = nullptr;
    Current().staff = nullptr;
    for (int i = 0; i < score.GetPageTextCount(); ++i) {
        CPageText* text = score.GetPageText(i);
        if (text == nullptr || text->IsRemoved() || !text->IsOnPage(static_cast<int16_t>(pageIndex)))
            continue;
        if (text->HitTest(x, y)) {
            SetItemHit(result, kHoverBarItem, text, -1, nullptr, nullptr);
            // SetItemHit has just marked the text as a bar item. The flag is taken back because a
            // page text has no measure, and the Shift selection must not treat it as the end of a
            // range.
            result.hit.isBarItem = false;
            return true;
        }
    }
    return false;
}

// Brackets left of the system, then the staff names further left (the track), then a staff's left edge.
bool FindSystemEdge(CScore& score, int x, int y, const CScoreCursor& record, PageHitResult& result)
{
    CLine* line = LineOf(score, record);
    CStaffArray* staves = line != nullptr ? line->GetStaffArray() : nullptr;
    if (staves == nullptr)
        return false;
    const CPage* page = line->GetPage();
    // Bracket offsets and widths are stored in twips. The page converts them; without a page 20
    // twips make one pixel, so 240 become 12.
    auto pixels = [page](int32_t twips) { return page != nullptr ? page->UnitsToPixels(twips) : twips / 20; };
    RECT system;
    line->GetLineRect(system);
    const int space = std::max<int>(line->GetSpace(), 1);
    const int count = staves->GetCount();
    for (int i = 0; i < count; ++i) {
        CStaff* owner = staves->GetStaff(i);
        for (int slot = 0; slot < StaffRecord::kBracketCount; ++slot) {
            if (owner->GetBracketKind(slot) == 0)
                continue;
            // The span counts the staves after the owner and is cut at the last staff of the
            // system: an owner at 2 with a span of 3 among 4 staves ends at 3, not 5.
            const int last = std::min(i + owner->GetBracketSpan(slot), count - 1);
            int32_t top = 0;
            int32_t bottom = 0;
            bool any = false;
            for (int s = i; s <= last; ++s) {
                if (!staves->GetStaff(s)->IsVisible())
                    continue;
                RECT r;
                staves->GetStaff(s)->GetStaffRect(r);
                if (!any)
                    top = r.top;
                bottom = r.bottom;
                any = true;
            }
            // With the system at 100, a bracket at 80 that is 6 wide and a space of 10, the right
            // end is 80 + 5 + 5 for the minimum width, or 80 + 6 + 5 = 91 here, as 6 is the
            // larger. The cap of 97 keeps the area clear of the staff edge's own slop, which
            // starts at 98.
            const int left = system.left + pixels(owner->GetBracketOffset(slot));
            // The bracket's hooks reach right towards the staves; the staves' own edge begins at the system.
            const int right =
                std::min<int>(left + std::max<int>(pixels(owner->GetBracketWidth(slot)), space / 2) + space / 2,
                              system.left - kEdgeSlop - 1);
            if (any && x >= left - kEdgeSlop && x <= right && y >= top - space && y <= bottom + space) {
                result.hit.hoverKind = kHoverBracket;
                result.hit.hasItem = true;
                result.hit.itemType = kStaffItem;
                result.item = owner;
                result.part = static_cast<int16_t>(slot);
                return true;
            }
        }
    }
    // Brackets were tried for every staff of the system, but the track and the staff edge are
    // tested just for the staff the record names, and no more than one space above or below it.
    CStaff* staff = StaffOf(score, record);
    if (staff == nullptr || !staff->IsVisible())
        return false;
    RECT r;
    staff->GetStaffRect(r);
    if (y < r.top - space || y > r.bottom + space)
        return false;
    const int bracketLeft = system.left - line->GetBracketIndent();
    if (x < bracketLeft - kEdgeSlop && record.track >= 0 && record.track < score.GetTrackCount()) {
        CTrack* track = score.GetTrack(record.track);
        result.hit.hoverKind = kHoverTrack;
        result.hit.hasItem = true;
        result.hit.itemType = kTrackItem;
        result.item = track;
        result.dragObject = track;
        return true;
    }
    // The edge must be met within the staff's own height, without the extra space the track area
    // allows above and below.
    if (std::abs(x - system.left) <= kEdgeSlop && y >= r.top && y <= r.bottom) {
        result.hit.hoverKind = kHoverStaff;
        result.hit.hasItem = true;
        result.hit.itemType = kStaffItem;
        result.item = staff;
        result.dragObject = staff;
        return true;
    }
    return false;
}

// The line indicators a position display shows at the left of the staves of the point's system. The press
// drags the indicator on the staff it belongs to: the record names that staff, the shared hit part the indicator.
bool FindIndicator(CScore& score, int x, int y, CScoreCursor& record, PageHitResult& result)
{
    // This empty range makes the loop below do nothing unless ShownIndicators sets it.
    int first = 0;
    int last = -1;
    const CVesDoc* doc = score.GetDocument();
    if (!CStaff::ShownIndicators(record.state, doc != nullptr ? doc->GetVerseCount() : 1, &first, &last))
        return false;
    CLine* line = LineOf(score, record);
    CStaffArray* staves = line != nullptr ? line->GetStaffArray() : nullptr;
    if (staves == nullptr)
        return false;
    for (int s = 0; s < staves->GetCount(); ++s) {
        CStaff* staff = staves->GetStaff(s);
        if (!staff->IsVisible())
            continue;
        for (int i = first; i <= last; ++i) {
            RECT r;
            staff->GetIndicatorRect(i, r);
            // The comparisons let the area grow by a pixel on each side, as a RECT's right and
            // bottom already lie just outside it.
            if (x < r.left - 1 || x > r.right || y < r.top - 1 || y > r.bottom)
                continue;
            result.hit.hoverKind = kHoverIndicator;
            result.hit.hasItem = true;
            result.hit.itemType = kStaffItem;
            result.item = staff;
            result.part = static_cast<int16_t>(i);
            // The index goes into the shared hit state as well as the result. The record is moved
            // to the indicator's staff, which need not be the one nearest the point; its measure
            // stays as it was.
            GetHitState().part = static_cast<int16_t>(i);
            record.staff = static_cast<int16_t>(s);
            record.track = staff->GetTrack();
            return true;
        }
    }
    return false;
}

} // namespace

// Tries the bar number, then the measure's own items, then the barlines, and takes the first hit.
// The record must name a visible measure of a system; a barline hit may report the measure before
// it.
bool CPageHitTest::FindBarPart(CScore& score, int x, int y, const CScoreCursor& record, PageHitResult& result)
{
    if (record.bar < 0 || record.bar >= score.GetBarCount())
        return false;
    CBar* bar = score.GetBar(record.bar);
    CLine* line = bar->GetLine();
    if (bar->IsHidden() || line == nullptr)
        return false;
    const CContextScope keep;
    auto found = [&](CBarItem* item, int16_t part) {
        SetItemHit(result, kHoverBarPart, item, record.bar, bar, nullptr);
        result.hit.hitPart = part;
        result.hit.isEnding = part == kEndingPart;
        result.dragObject = bar;
        result.part = kWholeItemPart;
        return true;
    };
    // The number is read before the number test, which forgets a source outside the score.
    const int16_t source = bar->GetBarNumberSource();
    // Null when the measure has no number of its own. The hit then uses the number it shows from
    // elsewhere: with a source of 4, measure 8 reports ownBarNumber false and referredBar 4.
    CBarItem* own = bar->GetBarNumber(true);
    if (bar->HitTestBarNumber(x, y)) {
        found(own != nullptr ? own : bar->GetBarNumber(), kBarNumberPart);
        result.hit.ownBarNumber = own != nullptr;
        result.hit.referredBar = own != nullptr ? record.bar : source;
        return true;
    }
    line->SetActiveStaff(-1);
    bar->SetContext();
    // These items belong to the measure and not to a track, so no track may be left in the context
    // while they are tested.
    Current().track = nullptr;
    Current().trkBar = nullptr;
    if (CItemArray* items = bar->GetItems()) {
        for (int i = 0; i < items->GetCount(); ++i) {
            auto* item = static_cast<CBarItem*>(items->GetAt(i));
            // The bar number has had its test above, with its source worked out, and must not be
            // found a second time as a plain measure item.
            if (item->GetType() == kBarNumberItem || item->IsRemoved())
                continue;
            item->PrepareDraw();
            if (!TestItem(item, x, y))
                continue;
            int16_t part = kMeasureItemPart;
            if (item->GetType() == kBeatChartItem)
                part = kBeatChartPart;
            else if (item->GetType() == kJumperItem)
                part = static_cast<CJumper*>(item)->IsEndingKind() ? kEndingPart : kJumpPart;
            return found(item, part);
        }
    }
    // A barline belongs to the measure it ends: this one's, or the one before on the same system.
    int32_t top = 0;
    int32_t bottom = 0;
    if (!VisibleSpan(*line, top, bottom) || y < top || y > bottom)
        return false;
    // With measure 5 running from 200 to 300, x = 302 gives 5 and x = 199 gives 4. The left edge
    // of a system's first measure gives nothing, since the measure before it ends on another
    // system.
    int ends = -1;
    if (std::abs(x - bar->GetRight()) <= kEdgeSlop)
        ends = record.bar;
    else if (std::abs(x - bar->GetLeft()) <= kEdgeSlop && record.bar > line->GetFirstBar())
        ends = record.bar - 1;
    if (ends < 0)
        return false;
    CBar* ended = score.GetBar(ends);
    result.hit.hoverKind = kHoverBarPart;
    result.hit.hasItem = true;
    result.hit.itemType = kBarItemType;
    result.hit.hitPart = kBarlinePart;
    result.item = ended;
    result.dragObject = ended;
    result.bar = ends;
    result.barObject = ended;
    return true;
}

bool CPageHitTest::FindItemInBar(CScore& score, int bar, int x, int y, const CScoreCursor& record,
                                 PageHitResult& result)
{
    if (bar < 0 || bar >= score.GetBarCount() || score.GetBar(bar)->IsHidden())
        return false;
    CBar* barObject = score.GetBar(bar);
    CLine* line = barObject->GetLine();
    CStaffArray* staves = line != nullptr ? line->GetStaffArray() : nullptr;
    if (staves == nullptr)
        return false;
    const CContextScope keep;
    // Items answer on active staves only; every staff of the system is active for the mouse, as for a drag.
    line->SetActiveStaff(-1);
    // One index serves for both the track and its staff, so it must stay below both counts.
    const int tracks = std::min<int>(score.GetTrackCount(), staves->GetCount());
    // The staff nearest the point first, then the others in order.
    std::vector<int> order;
    // With the record on staff 2 of 4 the order is 2, 0, 1, 3. Where items overlap, the staff of
    // the point therefore wins. A staff out of range is left out and the others are tried in plain
    // order.
    if (record.staff >= 0 && record.staff < tracks)
        order.push_back(record.staff);
    for (int t = 0; t < tracks; ++t)
        if (t != record.staff)
            order.push_back(t);
    for (int t : order) {
        CTrkBar* trkBar = score.GetTrackBar(t, bar);
        if (trkBar == nullptr || !staves->GetStaff(t)->IsVisible())
            continue;
        for (CBarItem* item : trkBar->LiveItems()) {
            trkBar->SetContext();
            if (!TestItem(item, x, y))
                continue;
            SetItemHit(result, kHoverBarItem, item, bar, barObject, trkBar);
            // TestItem has just filled this state for the item that was hit, so it is read before
            // another item can be tested.
            const HitState& state = GetHitState();
            result.part = state.part;
            result.hit.hitPart = state.tool;
            // A negative part names no single head, so there is no head whose selection could be
            // asked for.
            if (item->IsNoteOrRaw() && state.part >= 0)
                result.hit.hitHeadSelected = item->IsSelected(state.part) != FALSE;
            if (item->IsOttava())
                FindOttavaStart(score, item, bar, t, result);
            return true;
        }
    }
    return false;
}

PageHitResult CPageHitTest::Find(CScore& score, int x, int y, CScoreCursor& record)
{
    PageHitResult result;
    // The page is read before FindStaffAt, which is given the record to fill and may change it.
    // Page texts and title blocks are looked up on this page.
    const int pageIndex = record.page;
    if (!score.FindStaffAt(x, y, &record))
        return result;
    // Set ahead of the tests, so the measure is known even when nothing in it is hit; tests that
    // find an object in a measure replace it.
    result.bar = record.bar;

    // A copy, not a reference: the tests below overwrite the shared state even when they miss.
    const HitState saved = GetHitState();
    if (FindBarPart(score, x, y, record, result))
        return result;
    GetHitState() = saved;
    for (int bar : BarsToTry(score, record.bar, pageIndex))
        if (FindItemInBar(score, bar, x, y, record, result))
            return result;
    if (FindPageText(score, pageIndex, x, y, result))
        return result;
    if (FindBarPart(score, x, y, record, result))
        return result;
    // Item tests that found nothing leave the hit results of the last hit.
    GetHitState() = saved;
    // Must come after the restore, because a hit writes its index into the shared state and a
    // later restore would wipe it out.
    if (FindIndicator(score, x, y, record, result))
        return result;
    if (pageIndex >= 0 && pageIndex < score.GetPageCount()) {
        const int block = score.GetPage(pageIndex)->FindTitleBlockAt(x, y);
        if (block >= 0) {
            result.hit.hoverKind = kHoverTitle;
            result.hit.titleBlock = static_cast<int16_t>(block);
            return result;
        }
    }
    // The last test, so its answer is not needed: without a match the hover kind stays
    // kHoverNothing.
    FindSystemEdge(score, x, y, record, result);
    result.bar = record.bar;
    return result;
}

// Returns the codes AreaCommand takes: 1 clef, 2 key signature, 3 meter, and 0 elsewhere. The
// start of the system is split by its header widths, any later point by the key and meter areas of
// the record's measure.
int CPageHitTest::StaffArea(CScore& score, int x, int y, const CScoreCursor& record)
{
    CLine* line = LineOf(score, record);
    CStaff* staff = StaffOf(score, record);
    if (line == nullptr || staff == nullptr || !staff->IsVisible())
        return 0;
    RECT r;
    staff->GetStaffRect(r);
    const int space = std::max<int>(line->GetSpace(), 1);
    if (y < r.top - space || y > r.bottom + space)
        return 0;
    RECT system;
    line->GetLineRect(system);
    const int32_t barStart = system.left + line->GetStartWidth();
    if (x >= system.left && x < barStart) {
        const int32_t headerEnd = system.left + line->GetHeaderWidth();
        const int accidentals =
            (staff->GetShowFlags() & StaffRecord::kShowKey) ? GetKeyAccidentalCount(staff->GetKey()) : 0;
        // The key signature sits at the right end of the header, so its width is taken off the
        // header's end. Without shown accidentals the two ends coincide, and the whole header
        // counts as clef.
        int32_t keyStart = headerEnd;
        if (accidentals > 0) {
            const LayoutSettings settings = GetLayoutSettings(&score);
            const bool timeShown = line->GetTimeWidth() > 0;
            // Widths are in 120ths of a staff space, one space for each accidental plus a margin.
            // Three accidentals, a margin of 60 and a space of 10 give 420 * 10 / 120 = 35, so a
            // header ending at 100 has its key from 65.
            keyStart -=
                MulDiv(accidentals * 120 + (timeShown ? settings.keyWithTime : settings.keyWithoutTime), space, 120);
        }
        if (x < keyStart)
            return 1;
        return x < headerEnd ? 2 : 3;
    }
    if (record.bar < 0 || record.bar >= score.GetBarCount())
        return 0;
    const CBar* bar = score.GetBar(record.bar);
    // The key area comes first and the meter follows it: with the left at 200, a key area of 30
    // and a meter area of 20, x from 200 to 229 gives 2 and from 230 to 249 gives 3. An area of
    // width 0 cannot be hit.
    const int32_t keyEnd = bar->GetLeft() + bar->GetKeyArea();
    if (x >= bar->GetLeft() && x < keyEnd)
        return 2;
    if (x >= keyEnd && x < keyEnd + bar->GetMeterArea())
        return 3;
    return 0;
}
