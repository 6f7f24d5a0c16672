#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "draw/CArtist.h"
#include "draw/CMeasureScope.h"
#include "foundation/ErrorCode.h"
#include "items/CLyric.h"
#include "items/KeyClefTables.h"
#include "platform/core/MulDiv.h"
#include "score/CBar.h"
#include "score/CBarItem.h"
#include "score/CItemArray.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/CScoreArray.h"
#include "score/CStaff.h"
#include "score/CStaffReads.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ContextScope.h"
#include "score/ItemTypes.h"
#include "score/LayoutSettings.h"
#include "score/StaffNameWidth.h"
#include "score/TrackRecord.h"
#include "score/ViewScale.h"

namespace {

// The clef code whose staves never give the system its space.
constexpr BYTE kClefWithoutSpace = 13;
// Clef codes that, shown alone, leave part of the clef's room unused.
constexpr BYTE kNarrowClef1 = 11;
constexpr BYTE kNarrowClef2 = 12;
constexpr int16_t kNarrowClefAllowance = 180;
// Room a measure asks for before the relayout gave it a natural width, in twips.
constexpr int16_t kDefaultNaturalWidth = 1440;

int ZoomOf(const CScore* score)
{
    const CVesDoc* doc = score != nullptr ? score->GetDocument() : nullptr;
    return doc != nullptr && doc->GetZoom() > 0 ? doc->GetZoom() : 100;
}

// Twips to pixels by the page's conversion, or by the score's zoom when the system has no page yet.
int32_t TwipsToPixels(const CPage* page, const CScore* score, int32_t twips)
{
    return page != nullptr ? page->UnitsToPixels(twips) : TwipsToPixelsAt(twips, ZoomOf(score));
}

int AccidentalCount(BYTE key)
{
    return GetKeyRecord(key).accidentalCount;
}

// Calls visit(item, rect) for each live item of one track measure with an area, as it is drawn.
template <class Visit> void ForEachItemRect(CTrkBar* trkBar, Visit visit)
{
    if (trkBar == nullptr) {
        return;
    }
    trkBar->SetContext();
    for (CBarItem* rec : trkBar->LiveItems()) {
        CRect rect;
        {
            // What the item reads of its system, for a caller that listens (CStaffReads).
            const CStaffReads::Window reading;
            rec->GetRect(&rect);
        }
        rect.NormalizeRect();
        if (!rect.IsRectEmpty()) {
            visit(rec, rect);
        }
    }
}

// Live items of one track measure with an area. Words and chord symbols stand in rows that read across the
// system: each takes the system's width from `left` to `right`, so that a row of one staff or system never stands
// at the height of a row of the next, where a syllable and a chord would read as one line.
void CollectItemRects(CTrkBar* trkBar, const CStaff* staff, std::vector<RECT>* out, int32_t left, int32_t right)
{
    if (out != nullptr) {
        ForEachItemRect(trkBar, [&](CBarItem* item, const CRect& rect) {
            RECT kept = rect;
            if ((item->IsLyric() || item->GetType() == kChordItem) && left < right) {
                kept.left = std::min<LONG>(kept.left, left);
                kept.right = std::max<LONG>(kept.right, right);
            }
            // A rest pushed out past its staff by another voice stands among the next staff's ledger lines: it
            // keeps a whole space from that staff's items (half a space more on its outer side), or it reads as
            // part of their chord.
            if (item->GetType() == kRestItem && staff != nullptr) {
                RECT lines;
                staff->GetStaffRect(lines);
                const int32_t half = staff->HalfSpacesToPixels(1);
                if (kept.top < lines.top) {
                    kept.top -= half;
                }
                if (kept.bottom > lines.bottom) {
                    kept.bottom += half;
                }
            }
            out->push_back(kept);
        });
    }
}

// The rectangles of the own items of measures first..end-1 of a system (tempo marks, endings, numbers), as the
// measures draw them over the system's first shown staff.
void CollectBarItemRects(const CLine& line, int first, int end, std::vector<RECT>* out)
{
    CScore* score = line.GetScore();
    CArtist* artist = Current().artist;
    const CContextScope keep;
    for (int b = first; b < end; ++b) {
        CBar* bar = score->GetBar(b);
        CItemArray* items = bar->GetItems();
        for (int i = 0; items != nullptr && i < items->GetCount(); ++i) {
            auto* item = static_cast<CBarItem*>(items->GetAt(i));
            if (item->IsRemoved() || item->IsHidden()) {
                continue;
            }
            bar->SetContext();
            Current().staff = line.GetStaff(line.GetFirstVisibleStaff());
            Current().track = nullptr;
            Current().trkBar = nullptr;
            if (artist != nullptr) {
                artist->SelectDorirFont(line.GetPenWidth());
            }
            item->PrepareDraw();
            CRect rect;
            item->GetRect(&rect);
            rect.NormalizeRect();
            if (!rect.IsRectEmpty()) {
                out->push_back(rect);
            }
        }
    }
}

} // namespace

void CLine::CalcStaffPositions()
{
    SetSpace(0);
    CScore* score = GetScore();
    CPage* page = GetPage();
    int32_t y = page != nullptr ? page->UnitsToY(GetTop()) : TwipsToPixels(nullptr, score, GetTop());
    RECT rect;
    GetLineRect(rect);
    const int32_t left = rect.left;
    const int32_t width = rect.right - rect.left;
    CStaffArray* staves = GetStaffArray();
    const int count = staves != nullptr ? staves->GetCount() : 0;
    bool anyVisible = false;
    int32_t top = y;
    int32_t bottom = y;
    int16_t space = 0;
    int16_t pen = 0;
    for (int i = 0; i < count; ++i) {
        CStaff* staff = staves->GetStaff(i);
        staff->SetLink(static_cast<uint16_t>(i));
        const bool visible = staff->IsVisible();
        if (visible && anyVisible) {
            y += TwipsToPixels(page, score, staff->GetGap());
        }
        staff->SetGeometry(left, y + 2 * staff->GetSpace(), width);
        if (!visible) {
            continue;
        }
        RECT sr;
        staff->GetStaffRect(sr);
        int32_t staffTop = sr.top;
        int32_t staffBottom = sr.bottom;
        if (staff->GetTopLine() == staff->GetBottomLine()) {
            staffTop += 2 * staff->GetSpace();
            staffBottom -= 2 * staff->GetSpace();
        }
        if (!anyVisible) {
            top = staffTop;
        }
        bottom = staffBottom;
        anyVisible = true;
        if (staff->GetClef() != kClefWithoutSpace && staff->GetSpace() > space) {
            space = staff->GetSpace();
            pen = staff->GetPenWidth();
        }
    }
    if (space == 0 && count > 0) {
        space = staves->GetStaff(0)->GetSpace();
        pen = staves->GetStaff(0)->GetPenWidth();
    }
    SetSpace(space);
    if (count > 0) {
        SetPenWidth(pen);
        rect.top = top;
        rect.bottom = bottom == top ? bottom + 1 : bottom;
        SetRect(rect);
    }
}

int32_t CLine::CalcHeight()
{
    const LayoutSettings settings = GetLayoutSettings(GetScore());
    int32_t height = settings.systemDistance + 480;
    CStaffArray* staves = GetStaffArray();
    for (int i = 0; staves != nullptr && i < staves->GetCount(); ++i) {
        CStaff* staff = staves->GetStaff(i);
        if (i == 0 || !staff->IsVisible()) {
            staff->SetGap(0);
        } else {
            height += staff->GetGap();
        }
    }
    return height;
}

CLine::StartUnits CLine::CalcStartUnits() const
{
    return CalcStartUnits(GetFirstBar(), nullptr);
}

CLine::StartUnits CLine::CalcStartUnits(int firstBarIndex, const std::vector<StaffStart>* starts) const
{
    const LayoutSettings settings = GetLayoutSettings(GetScore());
    CStaffArray* staves = GetStaffArray();
    int accidentals = 0;
    bool clefShown = false;
    bool narrowClef = false;
    bool otherClef = false;
    bool timeShown = false;
    for (int i = 0; staves != nullptr && i < staves->GetCount(); ++i) {
        const CStaff* staff = staves->GetStaff(i);
        const BYTE show = staff->GetShowFlags();
        const bool given = starts != nullptr && i < static_cast<int>(starts->size());
        const BYTE key = given ? static_cast<BYTE>((*starts)[static_cast<size_t>(i)].key) : staff->GetKey();
        const BYTE clef = given ? static_cast<BYTE>((*starts)[static_cast<size_t>(i)].clef) : staff->GetClef();
        if (show & StaffRecord::kShowKey) {
            accidentals = std::max(accidentals, AccidentalCount(key));
        }
        if (show & StaffRecord::kShowClef) {
            clefShown = true;
            if (clef == kNarrowClef1 || clef == kNarrowClef2) {
                narrowClef = true;
            } else {
                otherClef = true;
            }
        }
        if (show & StaffRecord::kShowTime) {
            timeShown = true;
        }
    }
    StartUnits units;
    const int32_t allowance = narrowClef && !otherClef ? kNarrowClefAllowance : 0;
    units.clef = settings.startWidth;
    units.key = units.clef;
    if (clefShown) {
        units.key += (timeShown || accidentals > 0 ? settings.clefWithOther : settings.clefAlone) - allowance;
    }
    units.header = units.key;
    if (accidentals > 0) {
        units.header += accidentals * 120 + (timeShown ? settings.keyWithTime : settings.keyWithoutTime);
    }
    CScore* score = GetScore();
    const CBar* firstBar = score != nullptr && firstBarIndex >= 0 && firstBarIndex < score->GetBarCount()
                               ? score->GetBar(firstBarIndex)
                               : nullptr;
    if (timeShown) {
        // A system whose first measure continues the meter shows none and keeps no room for it.
        const int32_t meterWidth = firstBar != nullptr && firstBar->ShowsMeter() ? firstBar->GetMeterWidth() : 0;
        units.time = meterWidth + settings.timeGap;
        if (meterWidth == 0) {
            units.time -= settings.noTime;
        }
    }
    return units;
}

void CLine::CalcStartWidths()
{
    const StartUnits units = CalcStartUnits();
    const int32_t header = units.header;
    const int32_t time = units.time;
    const int32_t space = GetSpace();
    const int32_t headerWidth = MulDiv(header, space, 120);
    const int32_t timeWidth = MulDiv(time, space, 120);
    StoreI16(Rec() + LineRecord::kHeaderWidth, static_cast<int16_t>(headerWidth));
    StoreI16(Rec() + LineRecord::kTimeWidth, static_cast<int16_t>(timeWidth));
    SetStartWidth(static_cast<int16_t>(headerWidth + timeWidth));
    RECT rect;
    GetLineRect(rect);
    SetBarStart(static_cast<int16_t>(rect.left + GetStartWidth()));
}

void CLine::LayoutBars()
{
    CScore* score = GetScore();
    if (score == nullptr) {
        return;
    }
    CPage* page = GetPage();
    RECT rect;
    GetLineRect(rect);
    if (page != nullptr) {
        RECT area;
        page->GetAreaRect(area);
        rect.left = area.left + TwipsToPixels(page, score, GetLeftIndent());
        rect.right = area.right + TwipsToPixels(page, score, GetRightOffset()) - 1;
        SetRect(rect);
    }
    // The staves set the system's space, which the start widths are measured in.
    CalcStaffPositions();
    CalcStartWidths();

    const int first = std::max<int>(GetFirstBar(), 0);
    const int end = std::min<int>(first + std::max<int>(GetBarCount(), 0), score->GetBarCount());
    if (end <= first) {
        return;
    }
    auto natural = [](const CBar* bar) -> int32_t {
        return bar->GetNaturalWidth() > 0 ? bar->GetNaturalWidth() : kDefaultNaturalWidth;
    };
    int32_t total = 0;
    for (int b = first; b < end; ++b) {
        const CBar* bar = score->GetBar(b);
        if (!bar->IsHidden()) {
            total += natural(bar);
        }
    }
    if (total == 0) {
        DebugTrace("No Bars");
        return;
    }
    const int32_t space = GetSpace();
    const CBar* lastBar = score->GetBar(end - 1);
    int32_t tail = 0;
    if (lastBar->GetFlagsB() & BarRecord::kExtraEnd) {
        tail = lastBar->GetExtraEndSpace() + 120;
    }
    const int32_t barStart = GetBarStart();
    const int32_t available = rect.right - barStart - MulDiv(tail + GetEndGap(), space, 120);
    const int16_t lineIndex = static_cast<int16_t>(GetLink());

    auto layOut = [lineIndex](CBar* bar) {
        bar->SetLineIndex(lineIndex);
        bar->CalcMargins();
    };
    int32_t x = barStart;
    for (int b = first; b < end; ++b) {
        CBar* bar = score->GetBar(b);
        bar->SetLeft(x);
        if (bar->IsHidden()) {
            bar->SetWidth(1);
        } else {
            const int32_t width = std::max<int32_t>(MulDiv(natural(bar), available, total), 1);
            bar->SetWidth(static_cast<int16_t>(width));
            x += width;
        }
        layOut(bar);
    }
    // The measures end exactly at the right edge; hidden measures at the end stand one pixel apart before it.
    const int32_t edge = barStart + available;
    int last = end - 1;
    int32_t right = edge;
    while (last > first && score->GetBar(last)->IsHidden()) {
        CBar* hidden = score->GetBar(last);
        hidden->SetLeft(--right);
        hidden->SetWidth(1);
        layOut(hidden);
        --last;
    }
    CBar* shown = score->GetBar(last);
    shown->SetWidth(static_cast<int16_t>(std::max<int32_t>(right - shown->GetLeft(), 1)));
    layOut(shown);
}

int CLine::CountVisibleBars(bool all) const
{
    if (all) {
        return GetBarCount();
    }
    CScore* score = GetScore();
    if (score == nullptr) {
        return 0;
    }
    const int first = std::max<int>(GetFirstBar(), 0);
    const int end = std::min<int>(first + std::max<int>(GetBarCount(), 0), score->GetBarCount());
    int count = 0;
    for (int b = first; b < end; ++b) {
        count += score->GetBar(b)->IsHidden() ? 0 : 1;
    }
    return count;
}

void CLine::AddBracket(int kind, int first, int last)
{
    CStaffArray* staves = GetStaffArray();
    if (staves == nullptr || staves->GetCount() == 0) {
        return;
    }
    const int count = staves->GetCount();
    first = std::clamp(first, 0, count - 1);
    last = std::clamp(last, 0, count - 1);
    if (first > last) {
        return;
    }
    if (kind == 0x7F) {
        for (int i = first; i <= last; ++i) {
            CStaff* staff = staves->GetStaff(i);
            const BYTE flags = staff->GetStaffFlags();
            staff->SetStaffFlags(i < last ? (flags | StaffRecord::kJoinBarlines)
                                          : (flags & ~StaffRecord::kJoinBarlines));
        }
        if (first > 0) {
            CStaff* above = staves->GetStaff(first - 1);
            above->SetStaffFlags(above->GetStaffFlags() & ~StaffRecord::kJoinBarlines);
        }
        RecalcIndent();
        return;
    }
    auto freeSlot = [](const CStaff* staff) {
        for (int slot = 0; slot < StaffRecord::kBracketCount; ++slot) {
            if (staff->GetBracketKind(slot) == 0) {
                return slot;
            }
        }
        return -1;
    };
    auto offsetOf = [](const CStaff* staff, int slot) {
        return LoadI16(staff->Rec() + StaffRecord::kBrackets + StaffRecord::kBracketSize * slot +
                       StaffRecord::kBracketOffset);
    };
    CStaff* staff = staves->GetStaff(first);
    const int slot = freeSlot(staff);
    if (slot < 0) {
        return;
    }
    // A new bracket goes outside those already drawn on its first staff, or outside those that cover that staff.
    bool found = false;
    int16_t base = 0;
    for (int s = 0; s < StaffRecord::kBracketCount; ++s) {
        if (staff->GetBracketKind(s) != 0) {
            base = found ? std::min(base, offsetOf(staff, s)) : offsetOf(staff, s);
            found = true;
        }
    }
    if (!found) {
        for (int i = 0; i < first; ++i) {
            const CStaff* other = staves->GetStaff(i);
            for (int s = 0; s < StaffRecord::kBracketCount; ++s) {
                const BYTE k = other->GetBracketKind(s);
                if (k >= 1 && k <= 4 && i + other->GetBracketSpan(s) >= first) {
                    base = found ? std::min(base, offsetOf(other, s)) : offsetOf(other, s);
                    found = true;
                }
            }
        }
    }
    const int16_t width = kind == 1 ? 140 : 100;
    const int16_t offset = static_cast<int16_t>(base - width);
    staff->SetBracket(slot, static_cast<BYTE>(kind), static_cast<BYTE>(last - first), width, offset);
    for (int i = first + 1; i < last; ++i) {
        CStaff* inner = staves->GetStaff(i);
        const int s = freeSlot(inner);
        if (s >= 0) {
            inner->SetBracket(s, 7, 0, width, offset);
        }
    }
    RecalcIndent();
}

std::string CLine::GetShownStaffName(int staff) const
{
    CStaffArray* staves = GetStaffArray();
    CScore* score = GetScore();
    if (staves == nullptr || score == nullptr || staff < 0 || staff >= staves->GetCount()) {
        return {};
    }
    const CStaff* shown = staves->GetStaff(staff);
    const int track = shown->GetTrack();
    if (!shown->IsVisible() || track < 0 || track >= score->GetTrackCount()) {
        return {};
    }
    const bool firstSystem = GetLink() == 0;
    const CTrack* owner = score->GetTrack(track);
    if ((owner->GetStaffFlags() & (firstSystem ? TrackRecord::kShowName : TrackRecord::kShowShortName)) == 0) {
        return {};
    }
    char name[TrackRecord::kNameSize + 1] {};
    if (firstSystem) {
        owner->GetName(name, sizeof name, true);
    } else {
        owner->GetShortName(name, sizeof name);
    }
    return name;
}

int32_t CLine::GetBracketExtent() const
{
    CStaffArray* staves = GetStaffArray();
    int32_t extent = 0;
    for (int i = 0; staves != nullptr && i < staves->GetCount(); ++i) {
        const CStaff* staff = staves->GetStaff(i);
        for (int s = 0; s < StaffRecord::kBracketCount; ++s) {
            if (staff->GetBracketKind(s) != 0) {
                extent = std::max<int32_t>(extent, -staff->GetBracketOffset(s));
            }
        }
    }
    return extent;
}

namespace {

// The widest staff name the system shows with its gap to the brackets, in twips: long names on the score's first
// system, abbreviations on the others. Names have no offset of their own.
int32_t WidestShownName(const CLine& line)
{
    CStaffArray* staves = line.GetStaffArray();
    const bool shortNames = line.GetLink() != 0;
    int32_t nameWidth = 0;
    for (int i = 0; staves != nullptr && i < staves->GetCount(); ++i) {
        const int32_t width = MeasureStaffName(line.GetShownStaffName(i).c_str(), shortNames);
        if (width > 0) {
            nameWidth = std::max(nameWidth, width + CLine::kStaffNameGap);
        }
    }
    return nameWidth;
}

} // namespace

int32_t CLine::CalcNamesIndent() const
{
    const int32_t nameWidth = WidestShownName(*this);
    return nameWidth / 2 + GetBracketExtent() + nameWidth / 2;
}

void CLine::GrowIndent()
{
    const int32_t nameWidth = WidestShownName(*this);
    const int32_t bracketIndent = nameWidth / 2 + GetBracketExtent();
    StoreI16(Rec() + LineRecord::kBracketIndent, static_cast<int16_t>(bracketIndent));
    const int32_t needed = bracketIndent + nameWidth / 2;
    if (needed > GetLeftIndent()) {
        SetLeftIndent(static_cast<int16_t>(std::min<int32_t>(needed, 32767)));
    }
}

void CLine::RecalcIndent()
{
    GrowIndent();
    LayoutBars();
}

void CLine::CollectRects(int staffIndex, std::vector<RECT>* own, std::vector<RECT>* above) const
{
    CScore* score = GetScore();
    CStaffArray* staves = GetStaffArray();
    if (score == nullptr || staves == nullptr || staffIndex < 0 || staffIndex >= staves->GetCount()) {
        return;
    }
    const int first = std::max<int>(GetFirstBar(), 0);
    const int end = std::min<int>(first + std::max<int>(GetBarCount(), 0), score->GetBarCount());
    // Items are measured as they will be drawn, also when layout runs with nothing on screen (an import, a
    // relayout before the first paint): without fonts their symbols and texts would have no extent.
    const CVesDoc* doc = score->GetDocument();
    CMeasureScope measuring(doc != nullptr ? doc->GetZoom() : 100);
    // Each staff's items are measured in the music font at the staff's size, which the page selects before it draws
    // them: a head measured in whatever font was selected last (none at all in a new measuring artist) is narrower
    // than drawn, and the stems and beams placed from it stand off their drawn places.
    CArtist* artist = Current().artist;
    if (artist != nullptr) {
        artist->PushFont();
    }
    RECT span {};
    GetLineRect(span);
    auto staffItems = [&](int index, std::vector<RECT>* out) {
        const CStaff* staff = staves->GetStaff(index);
        const int track = staff->GetTrack();
        if (track < 0 || track >= score->GetTrackCount()) {
            return;
        }
        if (artist != nullptr) {
            artist->SelectDorirFont(staff->GetPenWidth());
        }
        for (int b = first; b < end; ++b) {
            CollectItemRects(score->GetTrackBar(track, b), staff, out, span.left, span.right);
        }
    };
    if (own != nullptr) {
        RECT rect;
        staves->GetStaff(staffIndex)->GetStaffRect(rect);
        own->push_back(rect);
        staffItems(staffIndex, own);
        // The measures' own items (tempo marks, endings, numbers) stand over the system's first staff, as the
        // measures draw them: they keep clear of the system above like the staff's items.
        if (staffIndex == GetFirstVisibleStaff()) {
            // They are placed from the system as a whole.
            {
                const CStaffReads::Window reading;
                CStaffReads::NoteWhole(this);
            }
            CollectBarItemRects(*this, first, end, own);
        }
    }
    if (above != nullptr) {
        for (int i = 0; i < staffIndex; ++i) {
            if (!staves->GetStaff(i)->IsVisible()) {
                continue;
            }
            RECT rect;
            staves->GetStaff(i)->GetStaffRect(rect);
            above->push_back(rect);
            staffItems(i, above);
        }
    }
    if (artist != nullptr) {
        artist->PopFont();
    }
}

int32_t CLine::LargestOverlap(const std::vector<RECT>& lower, const std::vector<RECT>& upper, int32_t clearance,
                              int32_t floor)
{
    int32_t overlap = 0;
    // The reaches deepest first: a pair counts only when its reach ends below the lower rectangle's top, by as much
    // as it overlaps, so once one cannot beat the overlap found none after it can, and a system's many items are
    // not all compared with all.
    std::vector<RECT> reaches;
    reaches.reserve(upper.size());
    for (const RECT& up : upper) {
        reaches.push_back({ up.left, up.top, up.right, up.bottom + clearance });
    }
    std::stable_sort(reaches.begin(), reaches.end(), [](const RECT& a, const RECT& b) { return a.bottom > b.bottom; });
    for (const RECT& low : lower) {
        for (const RECT& reach : reaches) {
            if (static_cast<int64_t>(reach.bottom) - low.top <= overlap) {
                break;
            }
            CRect common;
            const bool meet = common.IntersectRect(&low, &reach) != FALSE;
            const bool passed =
                low.left < reach.right && reach.left < low.right && low.bottom > floor && low.top < reach.bottom;
            if (meet || passed) {
                overlap = std::max<int32_t>(overlap, reach.bottom - low.top);
            }
        }
    }
    return overlap;
}

int32_t CLine::StaffBottomAbove(int staff) const
{
    const CStaffArray* staves = GetStaffArray();
    if (staves == nullptr) {
        return INT32_MAX;
    }
    for (int i = (staff < 0 ? staves->GetCount() : std::min<int>(staff, staves->GetCount())) - 1; i >= 0; --i) {
        if (staves->GetStaff(i)->IsVisible()) {
            RECT rect;
            staves->GetStaff(i)->GetStaffRect(rect);
            return rect.bottom;
        }
    }
    return INT32_MAX;
}

void CLine::CollectRectsBelow(std::vector<RECT>* below) const
{
    CStaffArray* staves = GetStaffArray();
    if (staves == nullptr || staves->GetCount() == 0) {
        return;
    }
    CollectRects(GetLastVisibleStaff(), below, nullptr);
}

void CLine::PlaceVerses()
{
    CScore* score = GetScore();
    CStaffArray* staves = GetStaffArray();
    if (score == nullptr || staves == nullptr) {
        return;
    }
    const CContextScope keep;
    const CVesDoc* doc = score->GetDocument();
    CMeasureScope measuring(doc != nullptr ? doc->GetZoom() : 100);
    const int first = std::max<int>(GetFirstBar(), 0);
    const int end = std::min<int>(first + std::max<int>(GetBarCount(), 0), score->GetBarCount());
    for (int s = 0; s < staves->GetCount(); ++s) {
        CStaff* staff = staves->GetStaff(s);
        const int track = staff->GetTrack();
        if (!staff->IsVisible() || track < 0 || track >= score->GetTrackCount()) {
            continue;
        }
        bool words = false;
        for (int b = first; b < end && !words; ++b) {
            CTrkBar* trkBar = score->GetTrackBar(track, b);
            if (trkBar == nullptr) {
                continue;
            }
            for (CBarItem* item : trkBar->LiveItems()) {
                words = words || item->IsLyric();
            }
        }
        if (!words) {
            continue;
        }
        RECT lines;
        staff->GetStaffRect(lines);
        // What stands under the staff, and each verse's syllables as they stand now.
        int32_t lowest = lines.bottom;
        std::array<int32_t, 8> tops;
        std::array<int32_t, 8> bottoms;
        tops.fill(INT32_MAX);
        bottoms.fill(INT32_MIN);
        for (int b = first; b < end; ++b) {
            ForEachItemRect(score->GetTrackBar(track, b), [&](CBarItem* item, const CRect& rect) {
                if (item->IsLyric()) {
                    const int16_t number = static_cast<CLyric*>(item)->GetVerse();
                    const auto verse = static_cast<size_t>(std::clamp<int>(number, 0, 7));
                    // A syllable moved by hand is left where it was put.
                    if (item->GetYOffset() == 0) {
                        tops[verse] = std::min<int32_t>(tops[verse], rect.top);
                        bottoms[verse] = std::max<int32_t>(bottoms[verse], rect.bottom);
                    }
                } else if (rect.top < lines.bottom + (lines.bottom - lines.top) && rect.bottom > lines.bottom) {
                    // Items reaching down from the staff; what floats further below (a dynamic, a pedal) is left to
                    // the person who put it there.
                    lowest = std::max<int32_t>(lowest, rect.bottom);
                }
            });
        }
        const int32_t gap = staff->HalfSpacesToPixels(1);
        int32_t floor = lowest + gap;
        for (int v = 0; v < 8; ++v) {
            if (tops[static_cast<size_t>(v)] == INT32_MAX) {
                continue;
            }
            const int32_t drop = std::max<int32_t>(floor - tops[static_cast<size_t>(v)], 0);
            if (drop > 0) {
                const int16_t offset = staff->GetVoiceOffset(v);
                auto lowered = static_cast<int16_t>(
                    std::clamp<int32_t>(staff->YToOffset(staff->OffsetToY(offset) + drop), INT16_MIN, INT16_MAX));
                // Whole units round: a pixel short is stepped past, a unit at a time.
                const int16_t step = staff->OffsetToY(offset + 120) > staff->OffsetToY(offset) ? 1 : -1;
                for (int i = 0; i < 2400 && staff->OffsetToY(lowered) - staff->OffsetToY(offset) < drop; ++i) {
                    lowered = static_cast<int16_t>(std::clamp<int32_t>(lowered + step, INT16_MIN, INT16_MAX));
                }
                staff->SetVoiceOffset(v, lowered);
            }
            floor = bottoms[static_cast<size_t>(v)] + drop + gap / 2;
        }
    }
}

void CLine::SpaceBelowPrevious()
{
    CScore* score = GetScore();
    CPage* page = GetPage();
    if (score == nullptr || page == nullptr) {
        return;
    }
    const int index = GetLink();
    // The first system of a page meets the page's top texts, which take room only once they are drawn.
    if (index <= page->GetFirstLine() || index - 1 >= score->GetLineCount()) {
        return;
    }
    std::vector<RECT> upper;
    score->GetLine(index - 1)->CollectRectsBelow(&upper);
    std::vector<RECT> lower;
    CollectRects(GetFirstVisibleStaff(), &lower, nullptr);
    // What stands below the system above keeps half a space clear of this one, as staves do inside a page.
    const CStaff* first = GetStaff(LineRecord::kFirstVisible);
    const int32_t clearance = first != nullptr ? first->HalfSpacesToPixels(1) : 0;
    const int32_t overlap = LargestOverlap(lower, upper, clearance, score->GetLine(index - 1)->StaffBottomAbove(-1));
    if (overlap <= 0) {
        return;
    }
    CStaff* staff = GetStaff(LineRecord::kFirstVisible);
    const int32_t twips = staff != nullptr ? staff->PixelsToUnits(overlap) : page->PixelsToUnits(overlap);
    const int end = page->GetFirstLine() + page->GetLineCount();
    for (int l = index; l < end && l < score->GetLineCount(); ++l) {
        CLine* line = score->GetLine(l);
        line->SetTop(static_cast<int16_t>(line->GetTop() + twips));
        line->CalcStaffPositions();
    }
}
