#include <algorithm>
#include <cstdint>
#include <vector>

#include "draw/CMeasureScope.h"
#include "draw/CurrentContext.h"
#include "items/CPageText.h"
#include "platform/core/CRect.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/CScoreArray.h"
#include "score/CStaff.h"
#include "score/CStaffReads.h"
#include "score/CStaffRectCache.h"
#include "score/CVesDoc.h"
#include "score/ContextScope.h"
#include "score/LayoutSettings.h"

void CPage::SetDistances(int16_t staff, int16_t system, int16_t group)
{
    StoreI16(Rec() + PageRecord::kStaffDistance, staff);
    StoreI16(Rec() + PageRecord::kSystemDistance, system);
    StoreI16(Rec() + PageRecord::kGroupDistance, group);
}

void CPage::SetNeedsGaps(bool on)
{
    const BYTE flags = LoadU8(Rec() + ArrayItemRecord::kFlags);
    StoreU8(Rec() + ArrayItemRecord::kFlags, on ? (flags | PageRecord::kNeedsGaps) : (flags & ~PageRecord::kNeedsGaps));
}

int32_t CPage::GetContentHeight(bool pixels) const
{
    CLine* line = GetLastLine();
    if (line == nullptr) {
        return 0;
    }
    const int32_t twips = line->GetTop() + line->CalcHeight();
    return pixels ? UnitsToPixels(twips) : twips;
}

void CPage::CalcStaffGaps(bool keepGaps)
{
    CScore* score = GetScore();
    if (score == nullptr || GetLineCount() <= 0) {
        return;
    }
    int32_t group = GetGroupDistance();
    int32_t system = GetSystemDistance();
    int32_t staffDistance = GetStaffDistance();
    if (group == 0) {
        const LayoutSettings settings = GetLayoutSettings(score);
        group = settings.groupDistance;
        system = settings.systemDistance;
        staffDistance = settings.staffDistance;
    }
    // Gaps are measured at 100 %: they are twips on the page, whatever the view's zoom.
    constexpr int kMeasureZoom = 100;
    const int firstLine = GetFirstLine();
    const int end = std::min<int>(firstLine + GetLineCount(), score->GetLineCount());
    if (firstLine < 0 || firstLine >= end) {
        return;
    }
    int32_t running = score->GetLine(firstLine)->GetTop();
    for (int l = firstLine; l < end; ++l) {
        CLine* line = score->GetLine(l);
        line->SetTop(static_cast<int16_t>(running));
        CStaffArray* staves = line->GetStaffArray();
        const int count = staves != nullptr ? staves->GetCount() : 0;
        int16_t groupEnd = -1;
        bool followsGroup = false;
        CStaff* previousVisible = nullptr;
        CStaff* firstVisible = nullptr;
        for (int i = 0; i < count; ++i) {
            CStaff* staff = staves->GetStaff(i);
            if (!keepGaps) {
                staff->SetGap(0);
                if (staff->IsVisible()) {
                    int16_t end16 = -1;
                    const bool starts = staff->FindBracketEnd(&end16);
                    int32_t gap = (i != count - 1 && (starts || followsGroup)) ? group + 480 : staffDistance + 480;
                    followsGroup = false;
                    if (starts) {
                        groupEnd = end16;
                    }
                    if (i == groupEnd) {
                        followsGroup = true;
                    }
                    if (i > 0 && previousVisible != nullptr) {
                        gap = previousVisible->ScaleToView(gap, kMeasureZoom);
                    }
                    staff->SetGap(static_cast<int16_t>(gap));
                }
            }
            if (staff->IsVisible()) {
                if (firstVisible == nullptr) {
                    firstVisible = staff;
                    staff->SetGap(0);
                }
                running += staff->GetGap();
                previousVisible = staff;
            }
        }
        if (previousVisible != nullptr) {
            running += previousVisible->ScaleToView(system + 480, kMeasureZoom);
        }
        line->CalcStaffPositions();
    }
}

void CPage::Justify()
{
    CScore* score = GetScore();
    if (score == nullptr || GetLineCount() <= 0) {
        return;
    }
    const int firstLine = GetFirstLine();
    const int end = std::min<int>(firstLine + GetLineCount(), score->GetLineCount());
    if (firstLine < 0 || firstLine >= end) {
        return;
    }
    CLine* lastLine = score->GetLine(end - 1);
    std::vector<RECT> used;
    lastLine->CollectRects(lastLine->GetLastVisibleStaff(), &used, nullptr);
    int32_t lowestPixel = 0;
    for (const RECT& r : used) {
        lowestPixel = std::max<int32_t>(lowestPixel, r.bottom);
    }
    RECT area;
    GetAreaRect(area);
    const int32_t lowest = YToUnits(lowestPixel);
    int32_t free = PixelsToUnits(area.bottom - area.top) - 1440 - lowest;
    const int staves = CountVisibleStaves();
    // Systems apart first: what is left is spread.
    free -= SeparateSystems(free);
    if (staves <= 0 || !(free < 0 || (free > 120 && staves > 6))) {
        return;
    }
    const int systems = end - firstLine;
    if (free > 0) {
        free = std::max<int32_t>(free - (systems - 1) * 120, 0);
        // A room between systems takes half as much again as a room between staves, so systems stay as far apart
        // as they were set.
        free = std::min<int32_t>(free * 2 / std::max(2 * staves + systems - 3, 1), 720);
    } else {
        free = std::min<int32_t>(free / staves, 720);
    }
    int32_t shift = 0;
    for (int l = firstLine; l < end; ++l) {
        CLine* line = score->GetLine(l);
        line->SetTop(static_cast<int16_t>(line->GetTop() + shift));
        CStaffArray* stavesOfLine = line->GetStaffArray();
        bool seenVisible = false;
        for (int i = 0; stavesOfLine != nullptr && i < stavesOfLine->GetCount(); ++i) {
            CStaff* staff = stavesOfLine->GetStaff(i);
            if (!staff->IsVisible()) {
                continue;
            }
            if (seenVisible && staff->GetGap() != 0 && staff->GetGap() - 480 + free >= GetStaffDistance()) {
                staff->SetGap(static_cast<int16_t>(staff->GetGap() + free));
                shift += free;
            }
            seenVisible = true;
        }
        line->CalcStaffPositions();
        shift += free >= 0 ? free * 3 / 2 + 120 : free;
    }
    // A page that runs long draws its staves closer, but never so close that their items meet again: the staves
    // the collision pass had parted take back the room they need.
    if (free < 0) {
        SpaceForCollisions();
    }
}

int32_t CPage::SeparateSystems(int32_t spare)
{
    CScore* score = GetScore();
    if (score == nullptr || spare <= 0) {
        return 0;
    }
    const int32_t offered = spare;
    const int firstLine = std::max<int>(GetFirstLine(), 0);
    const int end = std::min<int>(GetFirstLine() + GetLineCount(), score->GetLineCount());
    // The widest clear room between two visible staves of a system, in pixels.
    auto widestInside = [](CLine* line) {
        int32_t widest = 0;
        CStaffArray* staves = line->GetStaffArray();
        RECT above {};
        bool seen = false;
        for (int i = 0; staves != nullptr && i < staves->GetCount(); ++i) {
            const CStaff* staff = staves->GetStaff(i);
            if (!staff->IsVisible()) {
                continue;
            }
            RECT r;
            staff->GetStaffRect(r);
            if (seen) {
                widest = std::max<int32_t>(widest, r.top - above.bottom);
            }
            above = r;
            seen = true;
        }
        return widest;
    };
    // Systems read as systems while the room between them is half as wide again as the widest room between the
    // staves of either: the page's spare room below the last system moves the later systems down until it is.
    for (int l = firstLine + 1; l < end && spare > 0; ++l) {
        CLine* upper = score->GetLine(l - 1);
        CLine* lower = score->GetLine(l);
        RECT a;
        RECT b;
        upper->GetLineRect(a);
        lower->GetLineRect(b);
        const int32_t inside = std::max(widestInside(upper), widestInside(lower));
        const int32_t need = PixelsToUnits(inside * 3 / 2 - (b.top - a.bottom));
        if (need <= 0) {
            continue;
        }
        const int32_t take = std::min(need, spare);
        spare -= take;
        for (int k = l; k < end; ++k) {
            CLine* moved = score->GetLine(k);
            moved->SetTop(static_cast<int16_t>(moved->GetTop() + take));
            moved->CalcStaffPositions();
        }
    }
    return offered - spare;
}

void CPage::Relayout()
{
    CScore* score = GetScore();
    if (score == nullptr) {
        return;
    }
    const int firstLine = std::max<int>(GetFirstLine(), 0);
    const int end = std::min<int>(GetFirstLine() + GetLineCount(), score->GetLineCount());
    for (int l = firstLine; l < end; ++l) {
        if (l != 0) {
            score->GetLine(l)->LayoutBars();
        }
    }
    CalcStaffGaps(false);
}

std::vector<RECT> CPage::GetPageTextRects()
{
    std::vector<RECT> rects;
    CScore* score = GetScore();
    if (score == nullptr) {
        return rects;
    }
    const CContextScope keep;
    const CVesDoc* doc = score->GetDocument();
    CMeasureScope measuring(doc != nullptr ? doc->GetZoom() : 100);
    SetContext();
    SetCurrentRect();
    Current().line = nullptr;
    Current().bar = nullptr;
    Current().staff = nullptr;
    const auto index = static_cast<int16_t>(GetLink());
    for (int i = 0; i < score->GetPageTextCount(); ++i) {
        CPageText* text = score->GetPageText(i);
        if (text == nullptr || text->IsRemoved() || !text->IsOnPage(index)) {
            continue;
        }
        CRect box;
        text->GetRect(&box);
        box.NormalizeRect();
        if (!box.IsRectEmpty()) {
            rects.push_back(box);
        }
    }
    return rects;
}

void CPage::SpaceForCollisions(int32_t stopBelow)
{
    CScore* score = GetScore();
    if (score == nullptr) {
        return;
    }
    const int firstLine = std::max<int>(GetFirstLine(), 0);
    const int end = std::min<int>(GetFirstLine() + GetLineCount(), score->GetLineCount());
    // The page's texts stand where they were put: a staff that meets one moves below it.
    const std::vector<RECT> pageTexts = GetPageTextRects();
    // What the system above holds on its last visible staff, as measured where it stands after its own parting;
    // empty when it was not measured there (its staff moved after), and then measured afresh.
    std::vector<RECT> previousBelow;
    for (int l = firstLine; l < end; ++l) {
        CLine* line = score->GetLine(l);
        line->CalcStaffPositions();
        line->PlaceVerses();
        CStaffArray* staves = line->GetStaffArray();
        const int firstVisible = line->GetFirstVisibleStaff();
        // Each staff's rectangles are measured once and serve the staves below as what stands above them, until
        // a staff moves and all are measured afresh.
        std::vector<std::vector<RECT>> measured(staves != nullptr ? staves->GetCount() : 0);
        std::vector<bool> known(measured.size(), false);
        // The staves each staff's items read, as they were measured: parting moves some staves, and a staff's
        // rectangles stay right, moved with it, when none of those moved by another distance.
        std::vector<bool> readAll(measured.size(), true);
        std::vector<std::vector<int>> readStaves(measured.size());
        CStaffRectCache* cache = CStaffRectCache::Active();
        auto ownRects = [&](int index) -> const std::vector<RECT>& {
            if (!known[index]) {
                known[index] = true;
                if (cache != nullptr && cache->Find(*line, index, &measured[index])) {
                    readAll[index] = false;
                    readStaves[index].assign(1, index);
                    return measured[index];
                }
                measured[index].clear();
                const CStaffReads reads(line);
                line->CollectRects(index, &measured[index], nullptr);
                readAll[index] = reads.ReadAll();
                readStaves[index] = reads.Staves();
                const bool alone = !readAll[index] && std::all_of(readStaves[index].begin(), readStaves[index].end(),
                                                                  [index](int read) { return read == index; });
                if (cache != nullptr && alone) {
                    cache->Keep(*line, index, measured[index]);
                }
            }
            return measured[index];
        };
        std::vector<int32_t> tops(measured.size(), 0);
        for (int i = 0; staves != nullptr && i < staves->GetCount(); ++i) {
            CStaff* staff = staves->GetStaff(i);
            if (!staff->IsVisible()) {
                continue;
            }
            const std::vector<RECT>& own = ownRects(i);
            std::vector<RECT> above;
            std::vector<RECT> titles = pageTexts;
            for (int j = 0; j < i; ++j) {
                if (staves->GetStaff(j)->IsVisible()) {
                    const std::vector<RECT>& upper = ownRects(j);
                    above.insert(above.end(), upper.begin(), upper.end());
                }
            }
            int32_t floor = line->StaffBottomAbove(i);
            if (i == firstVisible && l > firstLine) {
                if (!previousBelow.empty()) {
                    above.insert(above.end(), previousBelow.begin(), previousBelow.end());
                } else {
                    score->GetLine(l - 1)->CollectRectsBelow(&above);
                }
                floor = score->GetLine(l - 1)->StaffBottomAbove(-1);
            } else if (i == firstVisible) {
                // The page's first system keeps what stands above its staff below the titles.
                RECT area;
                GetAreaRect(area);
                if (const int32_t bottom = GetTopBlocksBottom(); bottom > area.top) {
                    titles.push_back(RECT { area.left, area.top, area.right, bottom });
                }
            }
            // A staff's items keep half a space clear of the items above them, so that notes far below one staff
            // and notes high over the next, or a tuplet number under a staff, never touch. The titles' bottom
            // already holds their gap.
            const int32_t overlap = std::max(CLine::LargestOverlap(own, above, staff->HalfSpacesToPixels(1), floor),
                                             CLine::LargestOverlap(own, titles, 0, INT32_MAX));
            if (overlap <= 0) {
                continue;
            }
            const int32_t twips = staff->PixelsToUnits(overlap);
            if (i == firstVisible) {
                line->SetTop(static_cast<int16_t>(line->GetTop() + twips));
            } else {
                staff->SetGap(static_cast<int16_t>(staff->GetGap() + twips));
            }
            for (int later = l + 1; later < end; ++later) {
                CLine* next = score->GetLine(later);
                next->SetTop(static_cast<int16_t>(next->GetTop() + twips));
            }
            for (size_t s = 0; s < tops.size(); ++s) {
                RECT rect;
                staves->GetStaff(static_cast<int>(s))->GetStaffRect(rect);
                tops[s] = rect.top;
            }
            line->CalcStaffPositions();
            // How far each staff moved; a staff whose items read only staves that moved as far as it did keeps its
            // rectangles, moved with it.
            std::vector<int32_t> moved(tops.size(), 0);
            for (size_t s = 0; s < tops.size(); ++s) {
                RECT rect;
                staves->GetStaff(static_cast<int>(s))->GetStaffRect(rect);
                moved[s] = rect.top - tops[s];
            }
            for (size_t k = 0; k < known.size(); ++k) {
                if (!known[k]) {
                    continue;
                }
                bool kept = !readAll[k];
                for (const int read : readStaves[k]) {
                    kept = kept && read >= 0 && static_cast<size_t>(read) < moved.size() && moved[read] == moved[k];
                }
                if (!kept) {
                    known[k] = false;
                } else if (moved[k] != 0) {
                    for (RECT& r : measured[k]) {
                        r.top += moved[k];
                        r.bottom += moved[k];
                    }
                }
            }
        }
        previousBelow.clear();
        if (const int last = line->GetLastVisibleStaff(); last >= 0 && last < static_cast<int>(known.size()) && known[last]) {
            previousBelow = measured[last];
        }
        if (l > firstLine && stopBelow != INT32_MAX) {
            RECT rect;
            line->GetLineRect(rect);
            if (rect.bottom > stopBelow) {
                return;
            }
        }
    }
}
