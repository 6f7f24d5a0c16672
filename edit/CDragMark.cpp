/*
 * Drags a mark that belongs to a note or rest, either whole or by one of its handles.
 * BeginItemDrag works out from the press point which handle is held; DragItem then picks the
 * values of the mark to change from its kind, the handle and the direction of the drag, and
 * DrawDragImage draws the mark from the result. m_mark is null when the press found nothing to
 * drag, and the later steps check it before they act.
 */
#include "edit/CDragMark.h"

#include <algorithm>
#include <cstdlib>

#include "draw/CArtist.h"
#include "draw/CurrentContext.h"
#include "items/CNoteMark.h"
#include "items/CRawHead.h"
#include "items/CRawNote.h"
#include "items/ItemShared.h"
#include "items/NoteRecord.h"
#include "platform/core/CRect.h"
#include "score/CBar.h"
#include "score/CStaff.h"

namespace {

// Offsets of four 16-bit values whose use depends on the kind of mark. The second, for example, is
// the end's horizontal distance for a jazz line but a height for a trill.
constexpr int kFirstValue = 8;
constexpr int kSecondValue = 10;
constexpr int kThirdValue = 12;
constexpr int kFourthValue = 14;

int16_t DragMarkClamp16(int v)
{
    return static_cast<int16_t>(std::clamp(v, -32767, 32767));
}

// The sum stops at the limits instead of wrapping: 32760 + 20 gives 32767.
void Add(CNoteMark& mark, int offset, int delta)
{
    mark.SetWord(offset, DragMarkClamp16(mark.GetWord(offset) + delta));
}

// Tests a square around q, edges included, not a circle.
bool Near(POINT p, POINT q, int half)
{
    return std::abs(p.x - q.x) <= half && std::abs(p.y - q.y) <= half;
}

} // namespace

CRawHead* CDragMark::Owner() const
{
    return m_item != nullptr && (m_item->IsNoteOrRaw() || m_item->IsRest()) ? static_cast<CRawHead*>(m_item) : nullptr;
}

void CDragMark::BeginItemDrag(CDragState* state)
{
    CRawHead* owner = Owner();
    const int16_t index = GetHitState().part;
    // Reset before the checks, so a failed press cannot leave the mark of an earlier drag behind.
    m_mark = nullptr;
    if (owner == nullptr || state == nullptr || index < 0 || index >= owner->GetMarkCount() || m_barRec == nullptr) {
        return;
    }
    m_mark = owner->GetMark(index);
    CNoteMark mark(m_mark);
    // Kept for the whole drag, since the mark moves while its note stays where it is.
    m_noteX = m_barRec->PosToX(static_cast<int16_t>(owner->GetPos()));
    CRect rect;
    owner->GetMarkRect(index, &rect);
    MarkDesc desc;
    GetMarkDesc(mark.GetCode(), &desc);
    // Only a mark drawn with the halves glyph tells its halves apart. With a rectangle from 100 to
    // 140, a press at 110 gives 1 and one at 130 gives 0.
    m_upperHalf = desc.above == kHalvesGlyph || desc.below == kHalvesGlyph
                      ? (state->down.y < (rect.top + rect.bottom) / 2 ? 1 : 0)
                      : 1;
    m_handle = 0;
    const int code = mark.GetCode();
    CArtist* artist = Current().artist;
    const CStaff* staff = Current().staff;
    const int half = staff != nullptr ? std::max(1, staff->GetSpace() / 2) : 3;
    if (CNoteMark::IsTrill(code)) {
        const int w = artist != nullptr ? artist->GetSymbolWidth(desc.above) : 0;
        // With the rectangle from 50 to 150 and a symbol 20 wide, a press at 65 holds the symbol
        // (0), one at 80 the near part (1) and one at 120 the end (2). A trill without auxiliary
        // has only 0 and 2, divided at the middle of the symbol.
        if (CNoteMark::IsTrillWithAuxiliary(code)) {
            if (state->down.x > rect.left + w) {
                m_handle = state->down.x < rect.left + rect.Width() / 2 ? 1 : 2;
                m_upperHalf = 0;
            }
        } else {
            if (state->down.x > rect.left + w / 2) {
                m_handle = 2;
            }
            m_upperHalf = 0;
        }
    } else if (!CNoteMark::IsArpeggio(code)) {
        // Arpeggios do not come here and keep handle 0. A jazz line can also be held by an end,
        // within half a staff space; the start is tested first, so it wins on a line so short that
        // both are in reach.
        m_handle = kWholeMark;
        if (CNoteMark::IsJazzLine(code) && staff != nullptr) {
            const CPoint start = owner->CalcMarkPos(m_noteX, m_mark);
            const POINT end { start.x + staff->UnitsToPixels(mark.GetWord(MarkRecord::kJazzEndX)),
                              start.y + staff->UnitsToPixels(mark.GetWord(MarkRecord::kJazzEndY)) };
            if (Near(state->down, start, half)) {
                m_handle = 0;
            } else if (Near(state->down, end, half)) {
                m_handle = 2;
            }
        }
    }
}

// Shifts the mark on its side of the note, or flips it once the pointer is well past the other
// side. With the stem-side line at 4, a mark not placed above still shifts at target 5 and flips
// at 6. A flip sets the offset to 0, as the old distance belonged to the side just left, and the
// two sides count dy with opposite signs.
void CDragMark::SideRule(int dy, int target)
{
    CRawHead* owner = Owner();
    CNoteMark mark(m_mark);
    const BYTE flags = mark.GetFlags();
    if ((flags & MarkRecord::kPlacedAbove) == 0) {
        if (target > owner->GetStemSideLine() + 1) {
            mark.SetFlags(flags ^ MarkRecord::kFlipped);
            mark.SetYOffset(0);
        } else {
            mark.SetYOffset(DragMarkClamp16(mark.GetYOffset() + dy));
        }
    } else if (target < owner->GetHeadSideLine() - 1) {
        mark.SetFlags(flags ^ MarkRecord::kFlipped);
        mark.SetYOffset(0);
    } else {
        mark.SetYOffset(DragMarkClamp16(mark.GetYOffset() - dy));
    }
}

void CDragMark::DragItem(CDragState* state)
{
    CRawHead* owner = Owner();
    if (m_mark == nullptr || owner == nullptr || state == nullptr) {
        return;
    }
    // Called before and after the change, so both the old and the new area are repainted.
    owner->Invalidate();
    CNoteMark mark(m_mark);
    const int code = mark.GetCode();
    const int dx = state->dx;
    const int dy = state->dy;
    const int dp = state->dpos;
    const bool horizontal = (state->flags & kDragHorizontal) != 0;
    if (CNoteMark::IsJazzMark(code)) {
        if (m_handle == kWholeMark) {
            mark.SetXOffset(DragMarkClamp16(mark.GetXOffset() + dx));
            // The vertical response of a whole jazz mark: a mark placed on the head side of an up-stemmed note
            // keeps its height; every other one moves against the pointer twice over.
            MarkDesc desc;
            GetMarkDesc(code, &desc);
            const bool stemUp = owner->IsNoteOrRaw() && static_cast<CRawNote*>(owner)->IsStemUp();
            mark.SetYOffset(DragMarkClamp16(mark.GetYOffset() - dy + (desc.mode == 0 && stemUp ? dy : -dy)));
        } else if (m_handle == 0) {
            mark.SetXOffset(DragMarkClamp16(mark.GetXOffset() + dx));
            mark.SetYOffset(DragMarkClamp16(mark.GetYOffset() - dy));
            // The end is stored relative to the start, so what the start gains is taken off the
            // end. Moving the start by 5 changes the end's distance by -5, and the end stays in
            // place.
            Add(mark, kSecondValue, -dx);
            Add(mark, kThirdValue, -dy);
        } else {
            Add(mark, kSecondValue, dx);
            Add(mark, kThirdValue, dy);
        }
    } else if (m_handle == kWholeMark) {
        mark.SetXOffset(DragMarkClamp16(mark.GetXOffset() + dx));
        SideRule(dy, state->line);
    } else if (!horizontal) {
        if (CNoteMark::IsTrill(code) && (m_handle == 1 || m_handle == 2)) {
            // Both trill handles change the same height value.
            Add(mark, kSecondValue, dy);
        } else if (CNoteMark::IsArpeggio(code)) {
            if (m_upperHalf == 0) {
                // The lower half of an arpeggio changes its own value, which stops at 0, while the
                // upper half moves the mark's offset.
                mark.SetWord(kSecondValue, DragMarkClamp16(std::max(0, mark.GetWord(kSecondValue) + dy)));
            } else {
                mark.SetYOffset(DragMarkClamp16(mark.GetYOffset() + dy));
            }
        } else {
            SideRule(dy, state->line);
        }
    } else if (m_handle == 0) {
        mark.SetXOffset(DragMarkClamp16(mark.GetXOffset() + dx));
    } else if (CNoteMark::IsTrill(code) && m_handle == 1) {
        Add(mark, kFirstValue, dx);
    } else if (CNoteMark::IsTrill(code) && m_handle == 2) {
        int end = mark.GetWord(kFourthValue) + dp;
        // A line that ends in the note's own measure does not end before the note.
        if (mark.GetWord(kThirdValue) == 0) {
            // For a note at 256 and an end at 300, a move of -100 gives 200, which is raised to
            // 256 here; in a later measure 200 would stand.
            end = std::max<int>(end, static_cast<int16_t>(owner->GetPos()));
        }
        mark.SetWord(kFourthValue, DragMarkClamp16(std::clamp(end, 0, 1024)));
    }
    owner->Invalidate();
}

void CDragMark::DrawDragImage(CDragState*)
{
    if (CRawHead* owner = Owner(); owner != nullptr && m_mark != nullptr) {
        owner->PrepareDraw();
        owner->DrawMark(m_noteX, m_mark);
    }
}

void CDragMark::DropItem(CDragState*)
{
    CRawHead* owner = Owner();
    if (owner != nullptr && m_mark != nullptr) {
        CRect rect;
        owner->GetMarkRect(GetHitState().part, &rect);
        AddPageRect(rect, m_page);
    }
    // From here Owner() returns null, so a further drag or draw call does nothing.
    m_item = nullptr;
}
