/*
 * Draws, measures and moves a dynamic mark, which is a single music-font glyph placed by a measure
 * position plus x and y offsets. The mark number read from the record indexes one table that gives
 * both the glyph to draw and the extents used for its rectangle. Drawing and measuring read the
 * current context, so artist, measure and staff must be set beforehand. Relocate adjusts the drop
 * place first and leaves the actual move to the base class.
 */
#include "items/CDynamic.h"

#include <cstdlib>

#include "draw/CurrentContext.h"
#include "items/ItemDrawing.h"
#include "platform/core/CRect.h"
#include "score/CBar.h"
#include "score/CDragState.h"
#include "score/CScore.h"
#include "score/CScoreCursor.h"
#include "score/CStaff.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ItemTypes.h"

namespace {

struct MarkEntry {
    int glyph;
    int above; // staff half-spaces
    int below;
};

constexpr MarkEntry kMarks[DynamicRecord::kMarkCount] = {
    { 147, 4, 2 }, { 146, 4, 2 }, { 145, 4, 2 }, { 144, 4, 2 }, { 148, 4, 2 }, { 153, 6, 2 }, { 149, 6, 2 },
    { 150, 6, 2 }, { 151, 6, 2 }, { 152, 6, 2 }, { 154, 6, 2 }, { 155, 6, 2 }, { 156, 6, 2 }, { 157, 6, 2 },
};

// How far (on the 0..1024 scale) a dropped mark looks for a note or rest of its voice to stand at.
constexpr int kSnapDistance = 64;

// Guards each lookup in kMarks: the record's four bits can hold 14 and 15, but the table ends at
// 13.
bool HasEntry(int mark)
{
    return mark >= 0 && mark < DynamicRecord::kMarkCount;
}

} // namespace

CDynamic::CDynamic()
{
    SetType(kDynamicItem);
    SetSize(static_cast<int16_t>(DynamicRecord::kStoredSize + ItemRecord::kObjectWord));
}

void CDynamic::SetMark(int mark)
{
    // An unknown mark leaves the stored one as it was.
    if (!HasEntry(mark)) {
        return;
    }
    const BYTE low = LoadU8(Rec() + DynamicRecord::kMark) & 0x0F;
    // Only the upper four bits are replaced: mark 5 over a stored 0x23 gives 0x53.
    StoreU8(Rec() + DynamicRecord::kMark, static_cast<BYTE>((mark << DynamicRecord::kMarkShift) | low));
}

int CDynamic::GlyphOf(int mark)
{
    return HasEntry(mark) ? kMarks[mark].glyph : 0;
}

int CDynamic::ExtentAbove(int mark)
{
    return HasEntry(mark) ? kMarks[mark].above : 0;
}

int CDynamic::ExtentBelow(int mark)
{
    return HasEntry(mark) ? kMarks[mark].below : 0;
}

void CDynamic::DrawShape()
{
    const CurrentContext& c = Current();
    const int glyph = GlyphOf(GetMark());
    if (c.artist == nullptr || c.bar == nullptr || c.staff == nullptr || glyph == 0) {
        return;
    }
    c.artist->PushFont();
    SelectStaffMusicFont(this);
    {
        CSelectionColor color(c.artist, (GetFlags() & BarItemRecord::kSelected) != 0);
        c.artist->DrawSymbol(c.bar->PosToXScaled(GetPos(), GetXOffset()), c.staff->OffsetToY(GetYOffset()), glyph);
    }
    c.artist->PopFont();
}

void CDynamic::GetRect(CRect* rect)
{
    rect->SetRectEmpty();
    const CurrentContext& c = Current();
    const int mark = GetMark();
    if (c.artist == nullptr || c.bar == nullptr || c.staff == nullptr || !HasEntry(mark)) {
        return;
    }
    c.artist->PushFont();
    // The width depends on the selected font, so the same staff music font as in DrawShape must be
    // in place before measuring.
    SelectStaffMusicFont(this);
    const int width = c.artist->GetSymbolWidth(GlyphOf(mark));
    c.artist->PopFont();
    const int32_t x = c.bar->PosToXScaled(GetPos(), GetXOffset());
    const int32_t y = c.staff->OffsetToY(GetYOffset());
    *rect = CRect(x, y - c.staff->HalfSpacesToPixels(ExtentAbove(mark)), x + width,
                  y + c.staff->HalfSpacesToPixels(ExtentBelow(mark)));
}

void CDynamic::Edit()
{
    if (CVesDoc* doc = Current().doc) {
        doc->DoCommand(kEditCommand);
    }
}

void CDynamic::DragMove(CDragState* state)
{
    if (state == nullptr) {
        return;
    }
    SetXOffset(static_cast<int16_t>(GetXOffset() + state->dx));
    SetYOffset(static_cast<int16_t>(GetYOffset() + state->dy));
}

CBarItem* CDynamic::Relocate(const CScoreCursor& from, const CScoreCursor& to)
{
    // Works on a copy because the target cursor is const. The step into the next measure must come
    // before the search, so that the search runs in the measure where the mark will really stand.
    CScoreCursor at = to;
    CScore* score = Current().score;
    // Past the measure's end the mark goes to the start of the next measure of the same system.
    if (score != nullptr && at.position > 1023 && at.bar >= 0 && at.bar + 1 < score->GetBarCount() &&
        !score->GetBar(at.bar)->IsLastInLine()) {
        ++at.bar;
        at.position = 0;
        at.time = 0;
    }
    // It takes the place and time of the note or rest of its voice nearest the drop, before it goes in.
    CTrkBar* trkBar = score != nullptr ? score->GetTrackBar(at.track, at.bar) : nullptr;
    CBarItem* note = trkBar != nullptr
                         ? trkBar->FindNearestNote(static_cast<BYTE>(at.voice), static_cast<int16_t>(at.position))
                         : nullptr;
    // A note at 512 catches a drop at 570 (58 away) but not one at 580 (68 away). Position and
    // time are taken together so that they keep describing the same moment.
    if (note != nullptr && std::abs(static_cast<int>(note->GetPos()) - at.position) <= kSnapDistance) {
        at.position = note->GetPos();
        at.time = static_cast<int16_t>(note->GetTime());
    }
    return CBarItem::Relocate(from, at);
}
