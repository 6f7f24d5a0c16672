// Hit lookups of the score: a point on a system to the measure under it with the position and time there, and a
// point on a page to the nearest visible staff with its system, track and staff step.
#include <algorithm>
#include <cstdlib>
#include <limits>

#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/CScoreArray.h"
#include "score/CScoreCursor.h"
#include "score/CStaff.h"

namespace {

constexpr int32_t kLineHitScale = BarRecord::kPositionScale;

// How far x lies outside a measure's span left..right (0 inside it; the right edge belongs to the next measure).
int32_t DistanceOutside(int32_t x, int32_t left, int32_t right)
{
    if (x < left) {
        return left - x;
    }
    return x >= right ? x - right + 1 : 0;
}

// The staff step nearest to y, counted up from the reference line in half spaces: a line owns a fifth of a space
// above and below it, the space between two lines the rest.
int16_t YToStaffStep(const CStaff& staff, int32_t y)
{
    const int32_t space = staff.GetSpace();
    if (space <= 0) {
        return 0;
    }
    const int32_t up = staff.GetReferenceY() - y;
    // The nearest line, then whether the point is close enough to it.
    const int32_t twice = 2 * up + space;
    const int32_t line = twice >= 0 ? twice / (2 * space) : -((-twice + 2 * space - 1) / (2 * space));
    const int32_t rest = up - line * space;
    int32_t step = 2 * line;
    if (5 * std::abs(rest) > space) {
        step += rest > 0 ? 1 : -1;
    }
    return static_cast<int16_t>(std::clamp<int32_t>(step, -32768, 32767));
}

} // namespace

int CLine::FindBarAt(int32_t x, int32_t, CScoreCursor* cursor) const
{
    // The measures of a system run across all its staves: only x chooses among them.
    const CScore* score = GetScore();
    if (score == nullptr || cursor == nullptr) {
        return -1;
    }
    const int first = std::max<int>(GetFirstBar(), 0);
    const int end = std::min<int>(GetFirstBar() + GetBarCount(), score->GetBarCount());
    // The nearest visible measure; a point between two (over a hidden measure's pixel) takes the earlier one.
    int found = -1;
    int32_t nearest = std::numeric_limits<int32_t>::max();
    for (int b = first; b < end && nearest > 0; ++b) {
        const CBar* bar = score->GetBar(b);
        if (bar->IsHidden()) {
            continue;
        }
        const int32_t distance = DistanceOutside(x, bar->GetLeft(), bar->GetRight());
        if (distance < nearest) {
            nearest = distance;
            found = b;
        }
    }
    if (found < 0) {
        return -1;
    }
    const CBar* bar = score->GetBar(found);
    const int32_t pos = std::clamp<int32_t>(bar->XToPos(x), 0, kLineHitScale);
    cursor->page = GetPageIndex();
    cursor->line = static_cast<int16_t>(GetLink());
    cursor->bar = static_cast<int16_t>(found);
    cursor->position = static_cast<uint16_t>(pos);
    cursor->time = bar->PosToTime(pos);
    return found;
}

BOOL CScore::FindStaffAt(int32_t x, int32_t y, CScoreCursor* cursor) const
{
    if (cursor == nullptr || cursor->page < 0 || cursor->page >= GetPageCount()) {
        return FALSE;
    }
    const CPage* page = GetPage(cursor->page);
    const int first = std::max<int>(page->GetFirstLine(), 0);
    const int end = std::min<int>(page->GetFirstLine() + page->GetLineCount(), GetLineCount());
    // The nearest visible staff by vertical distance from its top line to its bottom line; the upper one of two
    // at the same distance.
    int foundLine = -1;
    int foundStaff = -1;
    int32_t nearest = std::numeric_limits<int32_t>::max();
    for (int l = first; l < end; ++l) {
        const CStaffArray* staves = GetLine(l)->GetStaffArray();
        const int count = staves != nullptr ? staves->GetCount() : 0;
        for (int s = 0; s < count; ++s) {
            const CStaff* staff = staves->GetStaff(s);
            if (!staff->IsVisible()) {
                continue;
            }
            RECT rect;
            staff->GetStaffRect(rect);
            const int32_t distance = y < rect.top ? rect.top - y : (y > rect.bottom ? y - rect.bottom : 0);
            if (distance < nearest) {
                nearest = distance;
                foundLine = l;
                foundStaff = s;
            }
        }
    }
    if (foundLine < 0) {
        return FALSE;
    }
    const CLine* line = GetLine(foundLine);
    const CStaff* staff = line->GetStaffArray()->GetStaff(foundStaff);
    cursor->line = static_cast<int16_t>(foundLine);
    cursor->staff = static_cast<int16_t>(foundStaff);
    cursor->track = staff->GetTrack();
    cursor->lineOnStaff = YToStaffStep(*staff, y);
    line->FindBarAt(x, y, cursor);
    return TRUE;
}
