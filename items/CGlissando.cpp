/*
 * Connects heads of two notes with a straight or wavy line, building on the tie type for its ends
 * and offsets. The marks saying that a line starts or ends there sit on the note heads, so
 * deleting the line must clear them as well. GetPoints supplies start, middle and end; DrawCurve
 * and DragMove rely on that order.
 */
#include "items/CGlissando.h"

#include "draw/CArtist.h"
#include "draw/CurrentContext.h"
#include "items/CRawNote.h"
#include "score/CDragState.h"
#include "score/CTrkBar.h"
#include "score/ItemTypes.h"

CGlissando::CGlissando()
{
    SetType(kGlissandoItem);
    SetSize(static_cast<int16_t>(GlissandoRecord::kStoredSize + ItemRecord::kObjectWord));
}

BOOL CGlissando::HasEndMark(CBarItem* note, int16_t)
{
    return HasHeadMark(note, 0, HeadRecord::kGlissEnds);
}

BOOL CGlissando::HasStartMark(CBarItem* note, int16_t)
{
    return HasHeadMark(note, 0, HeadRecord::kGlissStarts);
}

void CGlissando::SetEndMark(CBarItem* note, BOOL on, int16_t head)
{
    SetHeadMark(note, head, HeadRecord::kGlissEnds, on);
}

void CGlissando::SetStartMark(CBarItem* note, BOOL on, int16_t head)
{
    SetHeadMark(note, head, HeadRecord::kGlissStarts, on);
}

int CGlissando::GetPoints(POINT* points)
{
    CPoint start;
    CPoint end;
    GetEndPoints(&start, &end);
    points[0] = start;
    // From (100, 50) to (200, 80) the middle handle stands at (150, 65).
    points[1] = POINT { (start.x + end.x) / 2, (start.y + end.y) / 2 };
    points[2] = end;
    return 3;
}

void CGlissando::DrawCurve(const POINT* points, int count)
{
    CArtist* artist = Current().artist;
    if (artist == nullptr || count < 3) {
        return;
    }
    // The middle point is just a handle; the line runs from the first to the third.
    artist->DrawGlissando(points[0].x, points[0].y, points[2].x, points[2].y, HasStyle() ? kWavyGlyph : 0);
}

void CGlissando::DragMove(CDragState* state)
{
    if (state == nullptr) {
        return;
    }
    const int16_t handle = Current().handleHit;
    if (handle == 0 || handle == 1) {
        SetXOffset(static_cast<int16_t>(GetStartX() + state->dx));
        SetYOffset(static_cast<int16_t>(GetStartY() + state->dy));
    }
    // Handle 1 passes both tests, so the line shifts as a whole.
    if (handle == 2 || handle == 1) {
        SetEndXOffset(static_cast<int16_t>(GetEndX() + state->dx));
        SetEndYOffset(static_cast<int16_t>(GetEndY() + state->dy));
    }
}

void CGlissando::Delete()
{
    if (CTrkBar* trkBar = Current().trkBar) {
        // The marks go first, each on the head that FindOtherEnd reports; then the item is merely
        // flagged as removed.
        int16_t head = 0;
        if (CBarItem* start = trkBar->FindOtherEnd(this, &head, true)) {
            SetStartMark(start, FALSE, head);
        }
        if (CBarItem* end = trkBar->FindOtherEnd(this, &head, false)) {
            SetEndMark(end, FALSE, head);
        }
    }
    SetFlags(GetFlags() | BarItemRecord::kRemoved);
}
