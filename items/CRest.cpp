/*
 * Draws, hit-tests, creates, deletes and drags a rest, whose state lives in the bytes of its
 * record. The value code picks the glyph, the default line and the height of the dots from fixed
 * tables. Drawing and GetRect first make the staff at the rest's offset current, and HitTest
 * relies on a measuring pass over the drawn parts. In a drag, BeginDrag saves position and line,
 * DragMove changes only the rest, and EndDrag uses the saved values to bring attached tuplets,
 * beams and spanners along.
 */
#include "items/CRest.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "draw/CArtist.h"
#include "draw/CPartBoxes.h"
#include "draw/CurrentContext.h"
#include "draw/DrawSettings.h"
#include "items/ItemShared.h"
#include "items/SpannerRecord.h"
#include "platform/core/CRect.h"
#include "score/BarRecord.h"
#include "score/CBar.h"
#include "score/CClickLocation.h"
#include "score/CDragState.h"
#include "score/CPreferences.h"
#include "score/CStaff.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ContextScope.h"
#include "score/ItemEditing.h"

namespace {
constexpr int kStaffOffsetShift = 5;
constexpr BYTE kStaffOffsetMask = 0xE0;
} // namespace

CRest::CRest()
{
    SetType(kRestItem);
    SetSize(static_cast<int16_t>(NoteRecord::kNewRestStoredSize + ItemRecord::kObjectWord));
}

// The offset is a signed number in the top three bits of the link byte, from -4 to 3: 0xE0 shifts
// down to 7, which reads as -1.
int16_t CRest::GetStartStaffOffset()
{
    return SignExtend3(LoadU8(Rec() + NoteRecord::kRestLink) >> kStaffOffsetShift);
}

// Only the top three bits may change, because the same byte also holds the slur and span marks. An
// offset of 4 would read back as -4.
void CRest::SetStartStaffOffset(int16_t offset)
{
    BYTE* p = Rec() + NoteRecord::kRestLink;
    StoreU8(p, static_cast<BYTE>((LoadU8(p) & ~kStaffOffsetMask) | ((offset & 7) << kStaffOffsetShift)));
}

namespace {

constexpr int kFirstRestGlyph = 96;
constexpr int kRestDot = 199;
constexpr int kRestHighlight = 2;
// Highest index into the two tables below, so each needs nine entries.
constexpr int kMaxValueCode = 8;
// The location's note-value field counts rests from 11.
constexpr int kRestValueBase = 11;
constexpr BYTE kLocationLineChosen = 0x10;
constexpr int kRestUnitsPerLine = 60;
constexpr int kDefaultLines[] = { 0, 0, 0, 0, 1, -1, -1, -3, -4 };
constexpr int kDotOffsets[] = { 1, 1, 1, 1, 0, 2, 4, 6, 9 };

// Makes the staff at the rest's staff offset current for the life of the scope.
class RestStaffScope {
public:
    // When no staff lies at the offset, the current one stays, so a caller that has checked for a
    // staff still has one.
    explicit RestStaffScope(int offset) : m_saved(Current().staff)
    {
        if (CStaff* staff = CRawHead::StaffAtOffset(offset)) {
            Current().staff = staff;
        }
    }
    ~RestStaffScope() { Current().staff = m_saved; }
    RestStaffScope(const RestStaffScope&) = delete;
    RestStaffScope& operator=(const RestStaffScope&) = delete;

private:
    CStaff* m_saved;
};

int ClampCode(int code)
{
    return std::clamp(code, 0, kMaxValueCode);
}

} // namespace

// A code outside 0 to 8 gives the first glyph, while the two lookups below clamp: code 12 gives
// glyph 96 but the default line of code 8, which is -4.
int CRest::GetRestGlyph(int code)
{
    return kFirstRestGlyph + (code >= 0 && code <= kMaxValueCode ? code : 0);
}

int CRest::GetDefaultLine(int code)
{
    return kDefaultLines[ClampCode(code)];
}

int CRest::GetDotLineOffset(int code)
{
    return kDotOffsets[ClampCode(code)];
}

void CRest::DrawShape()
{
    CurrentContext& c = Current();
    CArtist* artist = c.artist;
    if (artist == nullptr || c.bar == nullptr || c.staff == nullptr) {
        return;
    }
    RestStaffScope scope(GetStartStaffOffset());
    // c refers to the shared context, so this read has to follow the scope to get the staff at the
    // rest's offset.
    CStaff* staff = c.staff;
    const int percent = LoadU8(Rec() + ItemRecord::kScale);
    // A scale of zero leaves the font size alone; otherwise it is a percentage, so 75 with a pen
    // width of 20 gives 15.
    if (percent != 0) {
        artist->SetFontSize(staff->GetPenWidth() * percent / 100);
    }
    const int32_t x = GetItemX();
    GetItemDrawState().x = x;
    const int line = GetLine();
    const int32_t y = staff->StaffPosToY(line);
    const bool highlight = (GetFlags() & BarItemRecord::kSelected) && !GetDrawFlags().printing &&
                           !GetItemDrawState().HighlightSuppressed();
    if (highlight) {
        artist->SetTextColorIndex(kRestHighlight);
    }
    const int code = GetValueCode();
    const int glyph = GetRestGlyph(code);
    {
        InkPart part(CPartBoxes::kHead);
        artist->DrawSymbol(x, y, glyph);
    }
    const int width = artist->GetSymbolWidth(glyph);
    if ((code == 1 || code == 2) && (line > 5 || line < -5) && staff->ShowsLedgerLines()) {
        InkPart part(CPartBoxes::kLedgers);
        const int thickness = LoadI16(GetCurrentEngraving() + EngravingRecord::kStemThickness);
        const int stemPen = artist->CalcNoteMetrics(nullptr, nullptr, thickness, IsGrace() ? 0 : staff->GetPenWidth());
        const int32_t margin = staff->ScaleToView(2);
        const int32_t ly = staff->StaffPosToY(code == 1 ? line + 2 : line);
        artist->SetPenWidth(stemPen);
        artist->DrawLine(x - margin, ly, x + width + margin, ly);
        artist->SetPenWidth(20);
    }
    if (GetDots() != 0) {
        InkPart part(CPartBoxes::kDots);
        const int32_t dy = staff->StaffPosToY(line + GetDotLineOffset(code));
        int32_t dx = x + width + staff->QuarterSpacesToPixels(1);
        for (int d = 0; d < GetDots(); ++d) {
            artist->DrawSymbol(dx, dy, kRestDot);
            dx += staff->HalfSpacesToPixels(1) + artist->GetSymbolWidth(kRestDot);
        }
    }
    if (GetMarkCount() > 0) {
        DrawMarks();
    }
    // The colour is set on the shared artist, so it goes back to index 1 or later symbols would
    // keep the highlight.
    if (highlight) {
        artist->SetTextColorIndex(1);
    }
}

// This is an estimate from the staff space, not the measured ink HitTest uses: one space above and
// below the line, and one space wide plus one per dot, so two dots give three. Without a bar or
// staff the rectangle stays empty.
void CRest::GetRect(CRect* rect)
{
    if (rect == nullptr) {
        return;
    }
    rect->SetRectEmpty();
    if (Current().bar == nullptr || Current().staff == nullptr) {
        return;
    }
    RestStaffScope scope(GetStartStaffOffset());
    const CStaff* staff = Current().staff;
    const int32_t u = staff->GetSpace();
    const int32_t left = GetItemX();
    const int32_t y = staff->StaffPosToY(GetLine());
    rect->SetRect(left, y - u, left + u + u * GetDots(), y + u);
}

BOOL CRest::HitTest(int32_t x, int32_t y)
{
    if (!IsSelectable() && !IsSelected(kWholeItemPart)) {
        return FALSE;
    }
    // The rest is hit where its drawing inks it: its glyph, its dots and its ledger line.
    CPartBoxes boxes;
    MeasureParts();
    const CPoint point(x, y);
    for (CPartBoxes::Kind kind : { CPartBoxes::kHead, CPartBoxes::kDots, CPartBoxes::kLedgers }) {
        if (boxes.Get(kind).PtInRect(point)) {
            RecordHit(0, PaletteTool::kNotes);
            return TRUE;
        }
    }
    return HitTestMarks(boxes, x, y);
}

void CRest::InitAtLocation(const CClickLocation* location)
{
    if (location == nullptr) {
        return;
    }
    CBarItem::InitAtLocation(location);
    // Must stay ahead of the setters below, since it would wipe whatever they store in this range.
    std::memset(Rec() + NoteRecord::kTupletCount, 0, NoteRecord::kRestFixedSize - NoteRecord::kTupletCount);
    SetType(kRestItem);
    SetSize(static_cast<int16_t>(NoteRecord::kNewRestStoredSize + ItemRecord::kObjectWord));
    // A value field below the rests' first code would give a code beyond the table: it reads as the first.
    const int code = ClampCode(static_cast<int>(location->noteValue) - kRestValueBase);
    SetValueCode(static_cast<BYTE>(code));
    SetDots(static_cast<BYTE>(location->dots));
    SetTuplet(static_cast<BYTE>(location->tupletCount), static_cast<BYTE>(location->tupletNormal));
    int line = location->line;
    if (!(location->flags & kLocationLineChosen)) {
        line = GetDefaultLine(code);
        if (location->line >= 3) {
            line += 8;
        } else if (location->line < -3) {
            line -= 8;
        }
    }
    SetLine(static_cast<int16_t>(line));
    SetFlags(GetFlags() | BarItemRecord::kPartSelected);
}

// Beams are looked up and marked before the base class deletes the rest, because the search starts
// from the rest itself.
void CRest::Delete()
{
    CTrkBar* earlier = nullptr;
    if (LoadU8(Rec() + NoteRecord::kShape) & NoteRecord::kBeamed) {
        if (CTrkBar* bar = Current().trkBar) {
            for (CBarItem* beam : bar->CollectAttached(this, CTrkBar::kBeams)) {
                beam->SetKindByte(beam->GetKindByte() | NoteRecord::kNeedsLayout);
                beam->Invalidate();
            }
            // A beam begun in an earlier measure changes that measure: it is saved first, and laid out again once
            // the rest is gone, since the edit's own pass covers only the rest's measure.
            int16_t back = 0;
            CBarItem* beam = bar->FindBeam(this, &back);
            if (beam != nullptr && back > 0 && Current().foundTrkBar != nullptr) {
                earlier = Current().foundTrkBar;
                if (CVesDoc* doc = Current().doc) {
                    doc->BackupTrackBar(earlier->GetMeasure(), earlier->GetTrackIndex());
                }
                beam->SetKindByte(beam->GetKindByte() | NoteRecord::kNeedsLayout);
                CContextScope scope;
                earlier->SetContext();
                beam->Invalidate();
            }
        }
    }
    CRawHead::Delete();
    if (earlier != nullptr) {
        earlier->UpdateMarkedItems();
    }
}

std::unique_ptr<CMouseTask> CRest::NewDragTask(int16_t part)
{
    if (part == PaletteTool::kOrnaments || GetHitState().tool == PaletteTool::kOrnaments) {
        return MakeDragTask(DragTaskKind::kMark);
    }
    return CBarItem::NewDragTask(part);
}

void CRest::BeginDrag(CDragState* state)
{
    if (state != nullptr) {
        state->savedPos = GetPos();
        state->savedLine = GetLine();
    }
}

void CRest::DragMove(CDragState* state)
{
    if (state == nullptr) {
        return;
    }
    if (state->flags & 1) {
        SetPos(static_cast<uint16_t>(std::clamp(GetPos() + state->dpos, 0, BarRecord::kPositionScale - 1)));
    } else {
        // Only the sign of dy counts, not its size; a negative one raises the line.
        SetLine(static_cast<int16_t>(GetLine() + (state->dy < 0 ? 1 : -1)));
    }
}

// The rest has already moved, so its old position is put back just for the lookups and the new one
// restored before anything attached is changed.
void CRest::EndDrag(CDragState* state)
{
    CTrkBar* bar = Current().trkBar;
    if (state == nullptr || bar == nullptr || bar->GetItemBuffer() == nullptr) {
        return;
    }
    const bool horizontal = (state->flags & 1) != 0;
    const uint16_t old = state->savedPos;
    const uint16_t pos = GetPos();
    const int lineChange = GetLine() - state->savedLine;
    // The attached items were found at the old position: look them up there.
    SetPos(old);
    const std::vector<CBarItem*> tuplets = bar->CollectAttached(this, CTrkBar::kTuplets);
    const std::vector<CBarItem*> beams = bar->CollectAttached(this, CTrkBar::kBeams);
    const std::vector<CBarItem*> ending = bar->CollectAttached(this, CTrkBar::kSpannersEnding);
    const std::vector<CBarItem*> starting = bar->CollectAttached(this, CTrkBar::kSpannersStarting);
    SetPos(pos);
    for (CBarItem* tuplet : tuplets) {
        const bool atStart = tuplet->GetPos() == old;
        // The end matches only if the tuplet ends in this bar (end bar 0), as the same position in
        // a later bar is another place. A rest inside the tuplet matches neither end and only
        // causes a new layout.
        const bool atEnd = !atStart && tuplet->GetEndBar() == 0 && tuplet->GetEndPos() == old;
        if (horizontal) {
            if (atStart) {
                tuplet->SetPos(pos);
            } else if (atEnd) {
                tuplet->SetEndPos(pos);
            }
        } else if (atStart) {
            tuplet->SetYOffset(
                static_cast<int16_t>(LoadI16(tuplet->Rec() + SpannerRecord::kStartY) + kRestUnitsPerLine * lineChange));
        } else if (atEnd) {
            tuplet->SetEndYOffset(
                static_cast<int16_t>(LoadI16(tuplet->Rec() + SpannerRecord::kEndY) + kRestUnitsPerLine * lineChange));
        }
        tuplet->SetKindByte(tuplet->GetKindByte() | NoteRecord::kNeedsLayout);
    }
    // Beams and spanners follow only a horizontal drag. A beam needs the test for which end the
    // rest holds, while the spanners were already collected by end.
    if (horizontal) {
        for (CBarItem* beam : beams) {
            if (beam->GetPos() == old) {
                beam->SetPos(pos);
            } else if (beam->GetEndBar() == 0 && beam->GetEndPos() == old) {
                beam->SetEndPos(pos);
            }
            beam->SetKindByte(beam->GetKindByte() | NoteRecord::kNeedsLayout);
        }
        for (CBarItem* span : ending) {
            span->SetEndPos(pos);
        }
        for (CBarItem* span : starting) {
            span->SetPos(pos);
        }
    }
    bar->ClearStaleLinks(this);
}

// dy is a number of lines, but only the sign of dx matters: the bar picks the next position in
// that direction.
void CRest::MoveBy(int16_t dx, int16_t dy)
{
    SetLine(static_cast<int16_t>(GetLine() + dy));
    const CBar* bar = Current().bar;
    if (dx != 0 && bar != nullptr) {
        MoveToPos(static_cast<uint16_t>(bar->StepPosToNextX(static_cast<int16_t>(GetPos()), dx > 0 ? 1 : -1)));
    }
    if (CTrkBar* bar = Current().trkBar; bar != nullptr && bar->GetItemBuffer() != nullptr) {
        bar->ClearStaleLinks(this);
    }
}
