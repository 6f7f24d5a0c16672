/*
 * Places, outlines and moves a box of fixed size. GetRect works the box out from the current bar
 * and staff, and both Draw and DrawDragImage frame what it answers, so the drawing context must be
 * set first. Dragging changes only the stored offset and position.
 */
#include "items/CPict.h"

#include <algorithm>

#include "draw/CArtist.h"
#include "draw/CurrentContext.h"
#include "draw/DrawSettings.h"
#include "items/ItemShared.h"
#include "platform/core/CRect.h"
#include "score/CBar.h"
#include "score/CDragState.h"
#include "score/CScoreCursor.h"
#include "score/CStaff.h"
#include "score/ItemTypes.h"

CPict::CPict()
{
    SetType(kPictItem);
    SetSize(static_cast<int16_t>(PictRecord::kStoredSize + ItemRecord::kObjectWord));
}

void CPict::GetRect(CRect* rect)
{
    rect->SetRectEmpty();
    const CurrentContext& c = Current();
    if (c.bar == nullptr || c.staff == nullptr) {
        return;
    }
    const int32_t x = c.bar->PosToX(GetPos());
    const int32_t y = c.staff->OffsetToY(GetYOffset());
    rect->SetRect(x, y, x + c.staff->UnitsToPixels(PictRecord::kWidth),
                  y + c.staff->UnitsToPixels(PictRecord::kHeight));
}

void CPict::Draw()
{
    CArtist* artist = Current().artist;
    // During a drag the frame comes from DrawDragImage, so the selection frame is held back.
    const bool dragging = GetDrawFlags().dragFeedback || GetItemDrawState().dragInProgress;
    if (artist == nullptr || (GetFlags() & BarItemRecord::kSelected) == 0 || dragging || GetDrawFlags().printing) {
        return;
    }
    CRect rect;
    GetRect(&rect);
    artist->FrameRectDotted(rect);
}

void CPict::DrawDragImage()
{
    PrepareDraw();
    Invalidate();
    if (CArtist* artist = Current().artist) {
        CRect rect;
        GetRect(&rect);
        artist->FrameRectDotted(rect);
    }
}

void CPict::DragMove(CDragState* state)
{
    if (state == nullptr) {
        return;
    }
    // Clamped before the cast: 32700 + 100 stores 32767, where a bare cast would wrap to a
    // negative offset. The position is likewise held between 0 and the position scale.
    SetYOffset(static_cast<int16_t>(std::clamp<int>(GetYOffset() + state->dy, INT16_MIN, INT16_MAX)));
    SetPos(static_cast<uint16_t>(std::clamp<int>(GetPos() + state->dpos, 0, BarRecord::kPositionScale)));
}

CBarItem* CPict::Relocate(const CScoreCursor& from, const CScoreCursor& to)
{
    CBarItem* moved = CBarItem::Relocate(from, to);
    // The offset goes to the item the base call answers, which need not be this one, and is
    // skipped when there is none.
    if (moved != nullptr) {
        moved->SetYOffset(to.yOffset);
    }
    return moved;
}
