/*
 * Carries out the selection changes and score edits that a page click finishes at once. The rubber
 * band turns a dragged rectangle into selected heads, items and page texts, while the Shift path
 * hands the hover and cursor to CPageDispatch::ExtendRange and selects what it answers; both flush
 * the selection's repaint last. The two flips share one order: check the hover, save an undo step,
 * then toggle a bit, so a step that cannot be saved leaves the score as it was. The gap search
 * only reads staff geometry and reports a staff index.
 */
#include "app/CPageEdit.h"

#include <algorithm>

#include "app/CPageHitTest.h"
#include "app/CPagePane.h"
#include "draw/CurrentContext.h"
#include "foundation/InputState.h"
#include "items/CPageText.h"
#include "items/CRawNote.h"
#include "items/NoteRecord.h"
#include "platform/dlg/CRectTracker.h"
#include "score/BarRecord.h"
#include "score/CBar.h"
#include "score/CBarItem.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/CScoreArray.h"
#include "score/CScoreTask.h"
#include "score/CUndoTaskScope.h"
#include "score/CSelect.h"
#include "score/CStaff.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ContextScope.h"
#include "score/ItemTypes.h"
#include "score/StaffRecord.h"

namespace {

// The item's rectangle may have its sides swapped, which IntersectRect would treat as empty, so a
// copy is normalized first: left 40 and right 20 become 20 to 40 and meet a band from 30 to 50.
// The band is used as given and must already have left below right and top below bottom.
// Rectangles that only touch along an edge do not meet.
bool Meets(const CRect& area, const RECT& band)
{
    CRect normal = area;
    normal.NormalizeRect();
    CRect common;
    return common.IntersectRect(&normal, &band) != FALSE;
}

} // namespace

bool CPageEdit::RubberBand(CPagePane& pane, POINT point)
{
    CVesDoc* doc = pane.GetDocument();
    CScore* score = doc != nullptr ? doc->GetScore() : nullptr;
    // A band needs the button held from the click on; a click that has already ended selects nothing.
    if (score == nullptr || !IsMouseButtonDown())
        return false;
    CRectTracker tracker;
    if (!tracker.TrackRubberBand(&pane, CPoint(point.x, point.y), FALSE))
        return false;
    // The count is dropped here, so true means that a band was drawn, even when it met no item.
    SelectInRect(*doc, *score, pane.GetPageNumber(), tracker.m_rect);
    return true;
}

int CPageEdit::SelectInRect(CVesDoc& doc, CScore& score, int page, const RECT& rect)
{
    CSelect* selection = doc.GetSelection();
    if (selection == nullptr || page < 0 || page >= score.GetPageCount())
        return 0;
    // Counts items, not heads: a chord with three heads in the band adds three heads to the
    // selection but one to this total. The inner block ends the context scope before the selection
    // is repainted.
    int selected = 0;
    {
        const CContextScope keep;
        const CPage* pageObject = score.GetPage(page);
        const int firstLine = std::max<int>(pageObject->GetFirstLine(), 0);
        const int endLine = std::min<int>(firstLine + pageObject->GetLineCount(), score.GetLineCount());
        for (int l = firstLine; l < endLine; ++l) {
            CLine* line = score.GetLine(l);
            // Items answer on active staves only: every staff of the system is active for the band.
            line->SetActiveStaff(-1);
            CStaffArray* staves = line->GetStaffArray();
            const int tracks = staves != nullptr ? std::min<int>(score.GetTrackCount(), staves->GetCount()) : 0;
            const int endBar = std::min<int>(line->GetFirstBar() + line->GetBarCount(), score.GetBarCount());
            for (int b = std::max<int>(line->GetFirstBar(), 0); b < endBar; ++b) {
                if (score.GetBar(b)->IsHidden())
                    continue;
                for (int t = 0; t < tracks; ++t) {
                    CTrkBar* trkBar = score.GetTrackBar(t, b);
                    if (trkBar == nullptr || !staves->GetStaff(t)->IsVisible())
                        continue;
                    for (CBarItem* item : trkBar->LiveItems()) {
                        trkBar->SetContext();
                        // Data items are passed over. An item that is not selectable is still
                        // taken when it is already selected as a whole.
                        if (item->IsData() || (!item->IsSelectable() && !item->IsSelected(CSelect::kWholeItem)))
                            continue;
                        bool any = false;
                        if (item->IsNoteOrRaw()) {
                            // Notes are taken head by head.
                            auto* note = static_cast<CRawNote*>(item);
                            for (int h = 0; h < note->GetHeadCount(); ++h) {
                                CRect area;
                                note->GetPartRect(&area, static_cast<int16_t>(h));
                                if (Meets(area, rect)) {
                                    selection->SelectItem(item, static_cast<int16_t>(h), trkBar);
                                    any = true;
                                }
                            }
                        } else {
                            CRect area;
                            item->GetRect(&area);
                            if (Meets(area, rect)) {
                                selection->SelectItem(item, CSelect::kWholeItem, trkBar);
                                any = true;
                            }
                        }
                        selected += any ? 1 : 0;
                    }
                }
            }
        }
        // Page texts belong to no system, measure or staff, so what the item loop left in the
        // context is cleared before their areas are asked for.
        Current().line = nullptr;
        Current().bar = nullptr;
        Current().staff = nullptr;
        for (int i = 0; i < score.GetPageTextCount(); ++i) {
            CPageText* text = score.GetPageText(i);
            if (text == nullptr || text->IsRemoved() || !text->IsOnPage(static_cast<int16_t>(page)))
                continue;
            CRect area;
            text->GetRect(&area);
            if (Meets(area, rect)) {
                selection->AddItem(text, CSelect::kWholeItem, nullptr);
                ++selected;
            }
        }
        if (selected > 0)
            selection->AddPageTextRects();
    }
    selection->FlushRedraw();
    return selected;
}

void CPageEdit::ExtendSelection(CVesDoc& doc, const PageHitResult& hover, const CPageDispatch::SelectionEnd& anchor,
                                const CScoreCursor& cursor)
{
    CSelect* selection = doc.GetSelection();
    if (selection == nullptr)
        return;
    // A bar item counts only together with its track measure, which SelectItem is given below. The
    // hit test reports bar numbers, endings and other measure parts without one, so for
    // ExtendRange these are no bar item hit.
    const bool barItemHit = hover.hit.hasItem && hover.hit.isBarItem && hover.trkBar != nullptr;
    const CPageDispatch::SelectionEnd at { cursor.staff, cursor.bar, cursor.position };
    const CPageDispatch::RangeEnds ends = CPageDispatch::ExtendRange(selection->IsEmpty(), barItemHit, anchor, at);
    if (ends.selectOnlyHit)
        selection->SelectItem(static_cast<CBarItem*>(hover.item), hover.part, hover.trkBar);
    else
        selection->ExtendRange(ends.firstStaff, ends.lastStaff, ends.from.bar, ends.from.position, ends.to.bar,
                               ends.to.position);
    selection->FlushRedraw();
}

bool CPageEdit::FlipBarMark(CPagePane& pane, CVesDoc& doc, const PageHitResult& hover, int track)
{
    CBar* bar = hover.barObject;
    if (bar == nullptr || hover.bar < 0)
        return false;
    // The step is made before the flag changes, so that it can keep the old state; when it cannot
    // be made, nothing has been touched yet.
    CUndoTaskScope current(&doc);
    if (current.Take(CreateUndoTask(&doc, kBarMarkUndo, track, hover.bar, hover.bar)) == nullptr)
        return false;
    bar->SetFlagsB(bar->GetFlagsB() ^ BarRecord::kUserMark);
    RECT rect;
    bar->GetBarRect(rect);
    CLine* line = bar->GetLine();
    // The square reaches one staff space each way from the corner: with the right edge at 400, the
    // top at 100 and a space of 8 it runs from 392 to 408 and from 92 to 108. Without a system, or
    // with a space of 0, the reach is 1, so the square is not empty.
    const int reach = line != nullptr ? std::max<int>(line->GetSpace(), 1) : 1;
    pane.DrawPageRect(RECT { rect.right - reach, rect.top - reach, rect.right + reach, rect.top + reach });
    return true;
}

bool CPageEdit::FlipParentheses(CVesDoc& doc, const PageHitResult& hover, const CScoreCursor& cursor)
{
    if (!hover.hit.hasItem || hover.hit.itemType != kNoteItem || hover.trkBar == nullptr)
        return false;
    auto* note = static_cast<CRawNote*>(hover.item);
    // The hover part serves as a head index from here on, so a negative part or one beyond the
    // last head has to be refused before GetHead uses it.
    if (hover.part < 0 || hover.part >= note->GetHeadCount())
        return false;
    hover.trkBar->SetContext();
    // The step keeps the hit note's own track measure: the nearest staff to the click (the cursor's) may be
    // another track's, whose copy would give nothing back.
    const int track = hover.trkBar->GetTrackIndex();
    // The hovered measure goes before the cursor's, because an item that reaches across barlines
    // can be hit in a measure other than its own.
    const int bar = hover.bar >= 0 ? hover.bar : cursor.bar;
    CUndoTaskScope current(&doc);
    CScoreTask* undo = current.Take(CreateUndoTask(&doc, PageCommand::kParentheses, track, bar, bar));
    if (undo == nullptr)
        return false;
    // Only the parentheses bit of the byte is toggled and its other bits stay as they are, so a
    // second click brings the old value back.
    BYTE* ties = note->GetHead(hover.part) + HeadRecord::kTies;
    StoreU8(ties, LoadU8(ties) ^ HeadRecord::kHeadParens);
    note->Invalidate();
    undo->UpdateViews();
    return true;
}

int CPageEdit::BarlineGapStaff(CScore& score, const CScoreCursor& cursor, int x, int y)
{
    if (cursor.bar < 0 || cursor.bar >= score.GetBarCount() || cursor.line < 0 || cursor.line >= score.GetLineCount())
        return -1;
    if (x != score.GetBar(cursor.bar)->GetLeft())
        return -1;
    CStaffArray* staves = score.GetLine(cursor.line)->GetStaffArray();
    const int count = staves != nullptr ? staves->GetCount() : 0;
    // Holds the last visible staff passed, so hidden staves do not break a pair: with staff 1
    // hidden, staves 0 and 2 are compared and 2 is the answer. It stays -1 until the first visible
    // staff, which has none above it.
    int above = -1;
    for (int s = 0; s < count; ++s) {
        const CStaff* staff = staves->GetStaff(s);
        if (!staff->IsVisible())
            continue;
        if (above >= 0) {
            const CStaff* upper = staves->GetStaff(above);
            RECT top;
            RECT bottom;
            upper->GetStaffRect(top);
            staff->GetStaffRect(bottom);
            // The join flag is read from the upper staff, and y must lie strictly between the two;
            // a point on the edge of either staff is not in the gap.
            if ((upper->GetStaffFlags() & StaffRecord::kJoinBarlines) != 0 && y > top.bottom && y < bottom.top)
                return s;
        }
        above = s;
    }
    return -1;
}
