#include "items/CGlissando.h"

#include "draw/CArtist.h"
#include "edit/CDragState.h"
#include "items/CRawNote.h"
#include "score/CTrkBar.h"
#include "score/CurrentContext.h"
#include "score/ItemTypes.h"

namespace {

BYTE* HeadMarkByte(CBarItem* note, int16_t head)
{
    if (note == nullptr || !note->IsNote()) {
        return nullptr;
    }
    auto* n = static_cast<CRawNote*>(note);
    if (head < 0 || head >= n->GetHeadCount()) {
        return nullptr;
    }
    return n->GetHead(head) + HeadRecord::kTies;
}

void SetMark(CBarItem* note, int16_t head, BYTE bit, BOOL on)
{
    if (BYTE* p = HeadMarkByte(note, head)) {
        StoreU8(p, static_cast<BYTE>(on ? LoadU8(p) | bit : LoadU8(p) & ~bit));
    }
}

} // namespace

CGlissando::CGlissando()
{
    SetType(kGlissandoItem);
    SetSize(static_cast<int16_t>(GlissandoRecord::kStoredSize + ItemRecord::kObjectWord));
}

BOOL CGlissando::HasEndMark(CBarItem* note, int16_t)
{
    const BYTE* p = HeadMarkByte(note, 0);
    return p != nullptr && (LoadU8(p) & HeadRecord::kGlissEnds) != 0;
}

BOOL CGlissando::HasStartMark(CBarItem* note, int16_t)
{
    const BYTE* p = HeadMarkByte(note, 0);
    return p != nullptr && (LoadU8(p) & HeadRecord::kGlissStarts) != 0;
}

void CGlissando::SetEndMark(CBarItem* note, BOOL on, int16_t head)
{
    SetMark(note, head, HeadRecord::kGlissEnds, on);
}

void CGlissando::SetStartMark(CBarItem* note, BOOL on, int16_t head)
{
    SetMark(note, head, HeadRecord::kGlissStarts, on);
}

int CGlissando::GetPoints(POINT* points)
{
    CPoint start;
    CPoint end;
    GetEndPoints(&start, &end);
    points[0] = start;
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
    if (handle == 2 || handle == 1) {
        SetEndXOffset(static_cast<int16_t>(GetEndX() + state->dx));
        SetEndYOffset(static_cast<int16_t>(GetEndY() + state->dy));
    }
}

void CGlissando::Delete()
{
    if (CTrkBar* trkBar = Current().trkBar) {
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
