/*
 * Places a text box relative to a page instead of a measure, and draws, hit-tests, nudges and
 * removes it. GetRect derives the box from the page area, the anchor and the stored offsets, and
 * both DrawShape and HitTest build on it. The scaling overrides at the end send conversions
 * through the current page, falling back to the base class without one, so placement and nudging
 * share one scale.
 */
#include "items/CPageText.h"

#include "draw/CurrentContext.h"
#include "platform/core/CRect.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/ItemTypes.h"

namespace {

// A step of MoveBy never runs further than this many units looking for the next pixel.
constexpr int kMaxMoveSteps = 1 << 16;

} // namespace

CPageText::CPageText()
{
    SetType(kPageTextItem);
    SetSize(static_cast<int16_t>(TextRecord::kFixedSize + ItemRecord::kObjectWord));
}

BYTE CPageText::GetPageMode() const
{
    return (LoadU8(Rec() + TextRecord::kPagePlacement) >> TextRecord::kPageModeShift) & TextRecord::kPageModeMask;
}

// Mode 0 shows the text on its own page, 1 on each page, 2 on odd and 3 on even indexes, and 4
// from its own page onwards: with index 3 that is 3, 4, 5 and so on. An unknown mode shows it
// nowhere.
bool CPageText::IsOnPage(int16_t i) const
{
    switch (GetPageMode()) {
    case 0:
        return i == GetPageIndex();
    case 1:
        return true;
    case 2:
        return (i & 1) != 0;
    case 3:
        return (i & 1) == 0;
    case 4:
        return i >= GetPageIndex();
    default:
        return false;
    }
}

void CPageText::GetRect(CRect* rect)
{
    rect->SetRectEmpty();
    const CPage* page = Current().page;
    if (page == nullptr) {
        return;
    }
    RECT area;
    page->GetAreaRect(area);
    const int32_t w = UnitsToPixels(GetBoxWidth());
    int32_t left = area.left;
    // In an area from 100 to 900, a box 200 wide starts at 100 for anchor 0, at 700 for anchor 2
    // and at 400 when centred.
    switch (GetAnchor()) {
    case 0:
        break;
    case 2:
        left = area.right - w;
        break;
    default:
        left = area.left + (area.right - area.left - w) / 2;
        break;
    }
    left += UnitsToPixels(GetBoxXOffset());
    // A box of the rehearsal mark kind hangs from the bottom edge, so a negative offset lifts it
    // into the page.
    const int32_t edge = GetKind() == TextRecord::kRehearsalMark ? area.bottom : area.top;
    const int32_t top = edge + UnitsToPixels(GetBoxYOffset());
    rect->SetRect(left, top, left + w, top + UnitsToPixels(GetBoxHeight()));
}

void CPageText::DrawShape()
{
    if (Current().artist == nullptr || Current().page == nullptr) {
        return;
    }
    NormalizeBox();
    CRect box;
    GetRect(&box);
    DrawText(box);
}

BOOL CPageText::HitTest(int32_t x, int32_t y)
{
    const CurrentContext& c = Current();
    if (c.page == nullptr || !IsOnPage(static_cast<int16_t>(c.page->GetLink()))) {
        return FALSE;
    }
    CRect r;
    GetRect(&r);
    r.InflateRect(2, 2);
    if (x < r.left || x >= r.right || y < r.top || y >= r.bottom) {
        return FALSE;
    }
    // The corner is measured on the inflated box: with an original right of 200 and bottom of 50,
    // x from 199 and y from 49 give handle 2.
    Current().handleHit = static_cast<int16_t>(x >= r.right - 3 && y >= r.bottom - 3 ? 2 : 0);
    return TRUE;
}

// Repeats the step until the box moves by a visible pixel, so a nudge shows at any zoom. At ten
// units to a pixel, rounding down, an offset of 100 nudged by 1 runs on to 110.
void CPageText::MoveBy(int16_t dx, int16_t dy)
{
    auto step = [this](int offset, int16_t delta) {
        const int32_t start = LoadI32(Rec() + offset);
        if (delta == 0) {
            return;
        }
        const int32_t pixels = UnitsToPixels(start);
        int32_t value = start;
        for (int i = 0; i < kMaxMoveSteps; ++i) {
            value += delta;
            if (UnitsToPixels(value) != pixels) {
                break;
            }
        }
        StoreI32(Rec() + offset, value);
    };
    step(TextRecord::kXOffset, dx);
    step(TextRecord::kYOffset, dy);
}

void CPageText::Delete()
{
    CScore* score = Current().score;
    if (score == nullptr) {
        return;
    }
    for (int i = 0; i < score->GetPageTextCount(); ++i) {
        if (score->GetPageText(i) == this) {
            // Returns at once, since the list has changed and this object may be gone.
            score->RemovePageText(i);
            return;
        }
    }
}

int32_t CPageText::ScaleToView(int32_t value) const
{
    const CPage* page = Current().page;
    return page != nullptr ? page->ScaleToView(value) : CScoreItem::ScaleToView(value);
}

int32_t CPageText::ScaleFromView(int32_t value) const
{
    const CPage* page = Current().page;
    return page != nullptr ? page->ScaleFromView(value) : CScoreItem::ScaleFromView(value);
}

int32_t CPageText::UnitsToPixels(int32_t units) const
{
    const CPage* page = Current().page;
    return page != nullptr ? page->UnitsToPixels(units) : CScoreItem::UnitsToPixels(units);
}

int32_t CPageText::PixelsToUnits(int32_t pixels) const
{
    const CPage* page = Current().page;
    return page != nullptr ? page->PixelsToUnits(pixels) : CScoreItem::PixelsToUnits(pixels);
}
