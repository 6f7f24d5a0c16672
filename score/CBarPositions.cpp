// Time, position and x of a measure: time maps to a position on the 0..1024 scale through the beat chart, a
// position to an x on the page through the note area, and positions counted past the measure's end run on into the
// following measures.
#include <algorithm>
#include <climits>
#include <limits>

#include "draw/CurrentContext.h"
#include "items/CBeatChart.h"
#include "platform/core/MulDiv.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/CStaff.h"

namespace {

constexpr int32_t kScale = BarRecord::kPositionScale;

// Units and pixels through the current staff; a staff-less context converts one unit to nothing.
int32_t StaffUnitsToPixels(int32_t units)
{
    const CStaff* staff = Current().staff;
    return staff != nullptr ? staff->UnitsToPixels(units) : 0;
}

} // namespace

int32_t CBar::GetSpanLength() const
{
    return std::max<int32_t>(GetPlayedLength(), GetBarLength());
}

int16_t CBar::TimeToPos(int16_t time) const
{
    const CBeatChart* chart = GetBeatChart();
    // A chart without entries maps like no chart at all.
    const int n = chart != nullptr ? chart->GetCount() : 0;
    const int32_t t = time;
    if (t >= 0 && n > 0) {
        int k = 1;
        while (k < n && chart->GetSlotTime(k) <= t) {
            ++k;
        }
        if (k < n) {
            const int32_t t0 = chart->GetSlotTime(k - 1);
            const int32_t p0 = chart->GetSlotPos(k - 1);
            const int32_t dt = chart->GetSlotTime(k) - t0;
            if (dt <= 0) {
                return static_cast<int16_t>(p0);
            }
            return static_cast<int16_t>(p0 + MulDiv(t - t0, chart->GetSlotPos(k) - p0, dt));
        }
        const int32_t lastPos = chart->GetSlotPos(n - 1);
        const int32_t dp = kScale - lastPos;
        const int16_t dt = static_cast<int16_t>(GetSpanLength() - chart->GetSlotTime(n - 1));
        if (dt == 0) {
            return static_cast<int16_t>(kScale - 1);
        }
        return static_cast<int16_t>(lastPos + MulDiv(t - chart->GetSlotTime(n - 1), dp, dt));
    }
    const int32_t length = GetSpanLength();
    int32_t pos = length > 0 ? MulDiv(t, kScale, length) : 0;
    if (n > 0) {
        pos += chart->GetSlotPos(0);
    }
    return static_cast<int16_t>(pos);
}

int16_t CBar::TimeToPosLinear(int16_t time) const
{
    const int32_t length = GetBarLength();
    return static_cast<int16_t>(length > 0 ? MulDiv(time, kScale, length) : 0);
}

int32_t CBar::PosToX(int32_t pos) const
{
    return MulDiv(pos, GetNoteAreaWidth(), kScale) + GetLeft() + GetLeadIn();
}

int32_t CBar::XToPos(int32_t x) const
{
    const int32_t width = GetNoteAreaWidth();
    // A note area of no width has one place only.
    return width > 0 ? MulDiv(x - (GetLeft() + GetLeadIn()), kScale, width) : 0;
}

int32_t CBar::WidthToPos(int32_t width) const
{
    const int32_t area = GetNoteAreaWidth();
    return area > 0 ? MulDiv(width, kScale, area) : 0;
}

int32_t CBar::PosToXScaled(int32_t pos, int32_t units) const
{
    return PosToX(pos) + (units != 0 ? StaffUnitsToPixels(units) : 0);
}

int32_t CBar::XToOffset(int32_t x, int32_t pos, const CBarItem* item) const
{
    const CLine* line = GetLine();
    const CPage* page = line != nullptr ? line->GetPage() : nullptr;
    const CStaff* staff = Current().staff;
    auto toPixels = [&](int32_t u) -> int32_t {
        if (item != nullptr) {
            return staff != nullptr ? staff->UnitsToPixels(u) : 0;
        }
        return page != nullptr ? page->UnitsToPixels(u) : 0;
    };
    auto toUnits = [&](int32_t p) -> int32_t {
        if (item != nullptr) {
            return staff != nullptr ? staff->PixelsToUnits(p) : 0;
        }
        return page != nullptr ? page->PixelsToUnits(p) : 0;
    };
    const int32_t base = PosToX(pos);
    int32_t u = toUnits(x - base);
    // Each step moves at most one pixel's worth of units, so the search is short; it is bounded all the same for a
    // conversion that never reaches x (no staff, a space of 0).
    constexpr int kMaxSteps = 1 << 16;
    for (int i = 0; i < kMaxSteps && base + toPixels(u) > x; ++i) {
        --u;
    }
    for (int i = 0; i < kMaxSteps && base + toPixels(u) < x; ++i) {
        ++u;
    }
    return u;
}

int32_t CBar::SpanPosToX(int index, int32_t pos, int32_t units) const
{
    CScore* score = GetScore();
    if (score == nullptr || index < 0 || index >= score->GetBarCount()) {
        return PosToX(pos) + (units != 0 ? StaffUnitsToPixels(units) : 0);
    }
    const CBar* start = score->GetBar(index);
    int reached = index;
    // Counting stops at a measure that ends a span and at the last measure of the score.
    while (pos >= kScale && !(score->GetBar(reached)->GetFlagsA() & BarRecord::kStopSpan) &&
           reached + 1 < score->GetBarCount()) {
        pos -= kScale;
        ++reached;
    }
    const CBar* bar = score->GetBar(reached);
    int32_t x = bar->PosToX(pos);
    // On a later system the row runs on from the right edge of the previous system's last measure.
    const int firstLine = start->GetLineIndex();
    const int lastLine = bar->GetLineIndex();
    for (int l = firstLine; l >= 0 && l < lastLine && l + 1 < score->GetLineCount(); ++l) {
        const CLine* line = score->GetLine(l);
        const CLine* next = score->GetLine(l + 1);
        const int lastBar = line->GetFirstBar() + line->GetBarCount() - 1;
        const int nextFirst = next->GetFirstBar();
        if (lastBar < 0 || lastBar >= score->GetBarCount() || nextFirst < 0 || nextFirst >= score->GetBarCount()) {
            break;
        }
        x += score->GetBar(lastBar)->GetRight() - score->GetBar(nextFirst)->GetLeft();
    }
    return x + (units != 0 ? StaffUnitsToPixels(units) : 0);
}

int16_t CBar::StepPosToNextX(int16_t pos, int direction) const
{
    if (direction == 0) {
        return pos;
    }
    const int step = direction > 0 ? 1 : -1;
    // With a note area of no width every position has the same x: the walk would end at the end of the 16-bit range.
    if (GetNoteAreaWidth() <= 0) {
        return static_cast<int16_t>(step > 0 ? SHRT_MAX : SHRT_MIN);
    }
    const int32_t x0 = PosToX(pos);
    int32_t p = pos;
    while (p + step >= SHRT_MIN && p + step <= SHRT_MAX) {
        p += step;
        if (PosToX(p) != x0) {
            break;
        }
    }
    return static_cast<int16_t>(p);
}

int16_t CBar::PosToTime(int32_t pos) const
{
    int32_t low = 0;
    int32_t high = std::max<int32_t>(GetPlayedLength(), GetBarLength());
    high = std::min<int32_t>(high, std::numeric_limits<int16_t>::max());
    const int32_t length = high;
    if (TimeToPos(static_cast<int16_t>(high)) < pos) {
        return static_cast<int16_t>(length);
    }
    while (low < high) {
        const int32_t mid = low + (high - low) / 2;
        if (TimeToPos(static_cast<int16_t>(mid)) >= pos) {
            high = mid;
        } else {
            low = mid + 1;
        }
    }
    return static_cast<int16_t>(low);
}
