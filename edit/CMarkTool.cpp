/*
 * Turns a press, drag and release into one mark on a note or rest. PrepareItem picks the target
 * and either fills the tool's own mark buffer or chooses a trill already on the note to extend.
 * DragItem and DrawDragImage then work on whichever of the two EditedMark returns, and InsertItem
 * finishes the job. A null m_target means there is nothing to edit, so the later steps return
 * early.
 */
#include "edit/CMarkTool.h"

#include <algorithm>

#include "draw/CurrentContext.h"
#include "foundation/CurrentTool.h"
#include "items/CNoteMark.h"
#include "items/CRawHead.h"
#include "items/CRawNote.h"
#include "score/CBar.h"
#include "score/CTrkBar.h"
#include "score/ItemTypes.h"

CMarkTool::~CMarkTool() = default;

// Callers check m_target first, because InsertItem clears it but leaves m_extending as it was.
BYTE* CMarkTool::EditedMark()
{
    return m_extending >= 0 ? m_target->GetMark(static_cast<int16_t>(m_extending)) : m_mark;
}

void CMarkTool::PrepareItem()
{
    m_extending = -1;
    m_target = nullptr;
    auto* pressed = static_cast<CBarItem*>(m_item);
    if (pressed == nullptr || !pressed->IsNoteOrRest()) {
        m_item = nullptr;
        return;
    }
    const CurrentToolRecord& tool = CurrentTool();
    // Cell 5 of the graphics tool stands for a text mark; otherwise the cell number itself is the
    // mark code.
    const bool textMark = tool.tool == kToolGraphics && tool.paletteCell == 5;
    const int code = textMark ? CNoteMark::kTextMark : tool.paletteCell;
    const int subChoice = textMark ? 0 : tool.entryMode;
    auto* head = static_cast<CRawHead*>(pressed);
    if (!head->InitMark(m_mark, code, subChoice)) {
        m_item = nullptr;
        return;
    }
    m_target = head;
    // The backup must come before the loop below, which can change the note already at the press.
    if (m_cursor != nullptr) {
        BackupTrackBar(m_cursor->track, m_cursor->bar);
    }
    // Takes the first trill without a line; if there is none, m_extending stays -1 and the
    // prepared mark is added as usual.
    if (code == CNoteMark::kTrillSection && head->IsNote()) {
        for (int i = 0; i < head->GetMarkCount(); ++i) {
            CNoteMark trill(head->GetMark(static_cast<int16_t>(i)));
            if (CNoteMark::IsTrillWithAuxiliary(trill.GetCode()) && (trill.GetFlags() & MarkRecord::kContinues) == 0) {
                trill.SetFlags(static_cast<BYTE>(trill.GetFlags() | MarkRecord::kContinues));
                trill.SetWord(MarkRecord::kTrillEndX, 240);
                trill.SetWord(MarkRecord::kTrillEndPos, static_cast<int16_t>(head->GetPos() + 128));
                m_extending = i;
                SetChanged(true);
                break;
            }
        }
    }
}

void CMarkTool::DragItem(CDragState* state)
{
    if (m_target == nullptr || state == nullptr) {
        return;
    }
    CNoteMark mark(EditedMark());
    const int code = mark.GetCode();
    if (CNoteMark::IsTrill(code)) {
        // The end position stops at 0: an end of 100 dragged by -150 becomes 0, not -50.
        if (state->dpos != 0) {
            mark.SetFlags(static_cast<BYTE>(mark.GetFlags() | MarkRecord::kContinues));
            mark.SetWord(MarkRecord::kTrillEndPos,
                         static_cast<int16_t>(std::max(mark.GetWord(MarkRecord::kTrillEndPos) + state->dpos, 0)));
        }
        return;
    }
    if (CNoteMark::IsJazzMark(code)) {
        MarkDesc desc;
        GetMarkDesc(code, &desc);
        const bool upward =
            desc.mode == 0 && desc.flags == 0 && m_target->IsNote() && static_cast<CRawNote*>(m_target)->IsStemUp();
        mark.SetXOffset(static_cast<int16_t>(mark.GetXOffset() + state->dx));
        mark.SetYOffset(static_cast<int16_t>(mark.GetYOffset() + (upward ? state->dy : -state->dy)));
        return;
    }
    if (!mark.IsPlacedAbove()) {
        if (state->line > m_target->GetStemSideLine() + 1) {
            mark.SetFlags(static_cast<BYTE>(mark.GetFlags() ^ MarkRecord::kFlipped));
            mark.SetYOffset(0);
        } else {
            mark.SetYOffset(static_cast<int16_t>(mark.GetYOffset() + state->dy));
        }
    } else if (state->line < m_target->GetHeadSideLine() - 1) {
        mark.SetFlags(static_cast<BYTE>(mark.GetFlags() ^ MarkRecord::kFlipped));
        mark.SetYOffset(0);
    } else {
        mark.SetYOffset(static_cast<int16_t>(mark.GetYOffset() - state->dy));
    }
}

void CMarkTool::DrawDragImage(CDragState*)
{
    if (m_target == nullptr || m_barRec == nullptr) {
        return;
    }
    m_target->DrawMark(m_barRec->PosToXScaled(m_target->GetPos(), m_target->GetXOffset()), EditedMark());
}

CBarItem* CMarkTool::InsertItem()
{
    CRawHead* target = m_target;
    m_target = nullptr;
    m_item = nullptr;
    if (target == nullptr) {
        return nullptr;
    }
    // The mark is added through the note's track measure.
    if (m_trkBarRec != nullptr && m_trkBarRec->HoldsRecord(target)) {
        m_trkBarRec->SetContext();
    }
    // The trill was changed in place and flagged at the press, so it only needs redrawing.
    if (m_extending >= 0) {
        target->Invalidate();
        SetItemPlaced(true);
        return nullptr;
    }
    // An unchanged count means no mark was added. From here on the code uses the record AddMark
    // returned, not target.
    const int before = target->GetMarkCount();
    CRawHead* note = target->AddMark(m_mark);
    if (note == nullptr || note->GetMarkCount() == before) {
        return nullptr;
    }
    SetItemPlaced(true);
    SetChanged(true);
    CRect rect;
    note->GetMarkRect(static_cast<int16_t>(note->GetMarkCount() - 1), &rect);
    if (CTrkBar* trkBar = Current().trkBar) {
        AddPageRect(rect, trkBar->GetPageIndex());
    }
    note->Invalidate();
    return nullptr;
}
