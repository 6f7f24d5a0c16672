/*
 * Measures, draws, hit-tests and drags a sign whose form depends on GetKind: 0 is a pair of
 * parentheses, 1 a brace, and 2 or more a bracket built from three lines. GetRect and DrawCurve
 * both set the font through SelectGroupFont, so the box follows the size of the drawn glyphs.
 * HitTestHandle leaves the handle it found in the current context and DragMove reads it there, so
 * a hit test has to come before a drag.
 */
#include "items/CGroup.h"

#include <algorithm>

#include "draw/CArtist.h"
#include "draw/CurrentContext.h"
#include "score/CDragState.h"
#include "score/CStaff.h"
#include "score/ItemTypes.h"

CGroup::CGroup()
{
    SetType(kGroupItem);
    SetSize(static_cast<int16_t>(GroupRecord::kStoredSize + ItemRecord::kObjectWord));
}

void CGroup::SetHeight(int height)
{
    // DragMove steps the height by one without a range check of its own and relies on this clamp
    // to stop at the limits.
    StoreU8(Rec() + GroupRecord::kHeight,
            static_cast<BYTE>(std::clamp(height, GroupRecord::kMinHeight, GroupRecord::kMaxHeight)));
}

void CGroup::InitAtLocation(const CClickLocation* location)
{
    SetType(kGroupItem);
    CBarItem::InitAtLocation(location);
}

void CGroup::SelectGroupFont()
{
    CArtist* artist = Current().artist;
    int size = GetHeight();
    if (GetKind() == 1) {
        size *= 2;
    }
    // A percent of 0 leaves the size alone. A brace of height 12 at 50 percent gives 12 * 2 = 24,
    // then 24 * 50 / 100 = 12.
    const BYTE percent = LoadU8(Rec() + ItemRecord::kScale);
    if (percent != 0) {
        size = size * percent / 100;
    }
    artist->SelectDorirFont(ScaleToView(size));
}

void CGroup::GetRect(CRect* rect)
{
    *rect = CRect(0, 0, 0, 0);
    CArtist* artist = Current().artist;
    if (artist == nullptr) {
        return;
    }
    CPoint start;
    CPoint end;
    GetEndPoints(&start, &end);
    artist->PushFont();
    SelectGroupFont();
    const int margin = 3 * artist->GetCharWidth(' ') / 2;
    int right;
    if (GetKind() == 0) {
        right = end.x + artist->GetCharWidth(kParenGlyphs[1]);
    } else {
        right = start.x + artist->GetCharWidth(GetKind() == 1 ? kBraceGlyph : kBracketGlyph);
    }
    artist->PopFont();
    *rect = CRect(start.x, start.y - margin, right, end.y + margin);
    // The end may lie above the start, and PtInRect needs ordered edges.
    rect->NormalizeRect();
}

BOOL CGroup::HitTestHandle(int32_t x, int32_t y)
{
    Current().handleHit = 0;
    CRect rect;
    GetRect(&rect);
    if (!rect.PtInRect(CPoint(x, y))) {
        return FALSE;
    }
    int16_t handle = y >= rect.bottom - rect.Height() / 3 ? 1 : 0;
    // With a space of 6 and a box from x 50 to 90, x up to 56 hits the left sign, x from 84 the
    // right one (handle 2 above, 3 in the lowest third), and 57 to 83 misses.
    if (GetKind() == 0) {
        const CStaff* staff = Current().staff;
        const int space = staff != nullptr ? staff->GetSpace() : 0;
        if (x >= rect.right - space) {
            handle = static_cast<int16_t>(handle + 2);
        } else if (x > rect.left + space) {
            return FALSE;
        }
    }
    Current().handleHit = handle;
    return TRUE;
}

void CGroup::DrawCurve(const POINT* points, int count)
{
    const CurrentContext& c = Current();
    CArtist* artist = c.artist;
    if (artist == nullptr || c.staff == nullptr || count < 2) {
        return;
    }
    const POINT& s = points[0];
    const POINT& e = points[count - 1];
    if (GetKind() >= 2) {
        const int space = c.staff->GetSpace();
        artist->SetPenWidth(ScaleToView(10));
        artist->DrawLine(s.x, s.y, s.x + space, s.y);
        artist->DrawLine(s.x, e.y, s.x + space, e.y);
        artist->SetPenWidth(ScaleToView(20));
        artist->DrawLine(s.x, s.y, s.x, e.y);
        artist->SetPenWidth(20);
        return;
    }
    artist->PushFont();
    SelectGroupFont();
    if (GetKind() == 0) {
        artist->DrawChar(s.x, s.y, kParenGlyphs[0]);
        artist->DrawChar(e.x, e.y, kParenGlyphs[1]);
    } else {
        artist->DrawChar(s.x, s.y, kBraceGlyph);
    }
    artist->PopFont();
}

void CGroup::DragMove(CDragState* state)
{
    if (state == nullptr) {
        return;
    }
    const int16_t handle = Current().handleHit;
    const int16_t dy = state->dy;
    const int16_t dpos = state->dpos;
    const bool parens = GetKind() == 0;
    // Ctrl moves the whole sign from any handle, Alt only from handle 0.
    if (state->ctrl || (handle == 0 && state->alt)) {
        SetPos(static_cast<uint16_t>(GetPos() + dpos));
        SetEndPos(static_cast<uint16_t>(GetEndPos() + dpos));
        SetYOffset(static_cast<int16_t>(GetStartY() + dy));
        SetEndYOffset(static_cast<int16_t>(GetEndY() + dy));
    } else if (handle == 0 || handle == 2) {
        if (handle == 0) {
            SetPos(static_cast<uint16_t>(GetPos() + dpos));
        } else {
            SetEndPos(static_cast<uint16_t>(GetEndPos() + dpos));
        }
        // Both upper handles move the start height; for parentheses the end height is then copied
        // from it.
        SetYOffset(static_cast<int16_t>(GetStartY() + dy));
        if (parens) {
            SetEndYOffset(GetStartY());
        }
    } else if (handle == 1 || handle == 3) {
        // Only the sign of dy counts: a dy of 7 adds one to the height, just as a dy of 1 does.
        if (dy > 0) {
            SetHeight(GetHeight() + 1);
        } else if (dy < 0) {
            SetHeight(GetHeight() - 1);
        }
        if (handle == 1) {
            SetPos(static_cast<uint16_t>(GetPos() + dpos));
        } else {
            SetEndPos(static_cast<uint16_t>(GetEndPos() + dpos));
        }
    }
}
