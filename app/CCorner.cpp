/*
 * Paints the box as a flat fill with its top and left edge lines; a click flips the shared unit
 * flag first and then resets the rulers, so they restart in the new unit.
 */
#include "app/CCorner.h"

#include "app/CRuler.h"
#include "app/CVesView.h"
#include "draw/CArtist.h"
#include "draw/CurrentContext.h"
#include "score/CVesDoc.h"

namespace {
constexpr int kCornerColour = 6;
} // namespace

void CCorner::DrawPane(const RECT& update)
{
    CArtist* artist = Current().artist;
    if (artist == nullptr)
        return;
    artist->FillRectColor(update, kCornerColour);
    artist->DrawLine(0, 0, CRuler::kThickness, 0);
    artist->DrawLine(0, 0, 0, CRuler::kThickness);
}

void CCorner::OnClick(int, int, UINT)
{
    RulerUnitsMetric = RulerUnitsMetric ? 0 : 1;
    (void)m_doc;
    CVesView::ResetAllRulers();
}
