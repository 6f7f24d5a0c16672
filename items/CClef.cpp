/*
 * Keeps a clef change's kind, line and offset in its record and leaves the effect on the notes to
 * the track measure. Deleting or dragging the clef therefore ends in a call to the current
 * CTrkBar, which must be set for the notes to follow. A drag relies on BeginDrag having saved the
 * start position that EndDrag compares with.
 */
#include "items/CClef.h"

#include "draw/CurrentContext.h"
#include "foundation/CurrentTool.h"
#include "items/ItemDrawing.h"
#include "items/KeyClefTables.h"
#include "platform/core/CRect.h"
#include "score/CBar.h"
#include "score/CDragState.h"
#include "score/CStaff.h"
#include "score/CTrkBar.h"
#include "score/ItemTypes.h"

CClef::CClef()
{
    SetType(kClefItem);
    SetSize(static_cast<int16_t>(ClefRecord::kStoredSize + ItemRecord::kObjectWord));
}

void CClef::SetValue(int16_t kind)
{
    if (IsValidClefKind(kind))
        StoreU8(Rec() + ClefRecord::kKind, static_cast<BYTE>(kind));
}

void CClef::SetVoice(BYTE)
{
    SetFlags(GetFlags() & ~BarItemRecord::kVoiceMask);
}

void CClef::Delete()
{
    CBarItem::Delete();
    // Position and kind are read from this record after the base has removed the change, so the
    // record must still be readable then.
    if (CTrkBar* bar = Current().trkBar)
        bar->ApplyClefChange(GetPos(), GetKind());
}

void CClef::GetBarRange(int16_t* first, int16_t* last, CTrkBar* trkBar)
{
    // Without a track measure the change's reach cannot be looked up, so the base decides. Either
    // result pointer may be null.
    if (trkBar == nullptr) {
        CBarItem::GetBarRange(first, last, trkBar);
        return;
    }
    if (first != nullptr)
        *first = static_cast<int16_t>(trkBar->GetMeasure());
    if (last != nullptr)
        *last = trkBar->FindChangeEnd(GetType(), GetPos());
}

int32_t CClef::GetAnchorX()
{
    const CurrentContext& c = Current();
    return c.bar != nullptr ? c.bar->PosToXScaled(GetPos(), GetXOffset()) : 0;
}

void CClef::DrawShape()
{
    CurrentContext& c = Current();
    if (c.artist == nullptr || c.bar == nullptr || c.staff == nullptr) {
        return;
    }
    CSelectionColor color(c.artist, IsSelected(-32767) != FALSE);
    SelectStaffMusicFont(this);
    const int glyph = GetClefGlyph(GetKind());
    // The anchor is the glyph's right edge: anchor 200 and width 18 start it at 182. The font must
    // be selected before the width is asked for.
    const int32_t x = GetAnchorX() - c.artist->GetSymbolWidth(glyph);
    c.artist->DrawSymbol(x, c.staff->StaffPosToY(GetLine()), glyph);
}

void CClef::GetRect(CRect* rect)
{
    rect->SetRectEmpty();
    CurrentContext& c = Current();
    if (c.artist == nullptr || c.bar == nullptr || c.staff == nullptr) {
        return;
    }
    c.artist->PushFont();
    SelectStaffMusicFont(this);
    const int width = c.artist->GetSymbolWidth(GetClefGlyph(GetKind()));
    c.artist->PopFont();
    const int space = c.staff->GetSpace();
    rect->right = GetAnchorX();
    rect->left = rect->right - width;
    // With the line at y 100 and a space of 12, the box runs from 88 to 112, and the treble clef's
    // top rises to 84.
    rect->bottom = c.staff->StaffPosToY(GetLine()) + space;
    rect->top = rect->bottom - 2 * space;
    // The treble clef reaches a third of a space higher.
    if (GetKind() == 0) {
        rect->top -= space / 3;
    }
}

void CClef::BeginDrag(CDragState* state)
{
    CBarItem::BeginDrag(state);
    if (state != nullptr) {
        state->startPos = GetPos();
    }
}

void CClef::EndDrag(CDragState* state)
{
    // The flag is cleared before the early return, so a drag that ends where it began also leaves
    // the clef unmarked.
    SetFlags(GetFlags() & ~BarItemRecord::kRemoved);
    CurrentContext& c = Current();
    CTrkBar* trkBar = c.trkBar;
    if (state == nullptr || trkBar == nullptr || GetPos() == state->startPos) {
        return;
    }
    const uint16_t to = GetPos();
    CBar* bar = trkBar->GetBar();
    // The time belongs to the new position and is worked out before the position is set back.
    // Without a measure the clef's own time is used.
    const uint16_t time = bar != nullptr ? static_cast<uint16_t>(bar->PosToTime(to)) : GetTime();
    // The clef goes back to where it stood, so the move compares the clef in force before and after.
    SetPos(state->startPos);
    // From here on only the returned item is used, and it may be null.
    CBarItem* moved = trkBar->MoveClefChange(this, time, to);
    if (moved != nullptr) {
        moved->Invalidate();
    }
    if (CBar* measure = trkBar->GetBar()) {
        measure->Invalidate();
    }
}

BOOL CClef::CanDragElsewhere()
{
    return CurrentTool().tool == kToolScale ? TRUE : FALSE;
}
