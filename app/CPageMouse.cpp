#include "app/CPageMouse.h"

#include <memory>

#include "app/CPageClick.h"
#include "app/CPageDispatch.h"
#include "app/CPagePane.h"
#include "app/CToolFactory.h"
#include "app/CVesView.h"
#include "app/CVesWnd.h"
#include "app/ClickCount.h"
#include "app/CurrentTool.h"
#include "app/ModifierKeys.h"
#include "edit/CMouseTask.h"
#include "edit/CScoreTask.h"
#include "foundation/AppCursor.h"
#include "foundation/Messages.h"
#include "items/ItemShared.h"
#include "midi/TransportState.h"
#include "platform/win/Input.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CScoreArray.h"
#include "score/CSelect.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CVesDoc.h"

namespace {

// Shown when the Notes tool is used on a voice the track does not have.
constexpr UINT kNoSuchVoiceMessage = 10006;

// Ledger room the Notes tool offers above and below a staff, in staff steps (half spaces).
constexpr int kLedgerSteps = 12;

// The staff of a located record, null when the record names none.
CStaff* StaffOf(CScore& score, const CScoreCursor& record)
{
    if (record.line < 0 || record.line >= score.GetLineCount())
        return nullptr;
    CStaffArray* staves = score.GetLine(record.line)->GetStaffArray();
    if (staves == nullptr || record.staff < 0 || record.staff >= staves->GetCount())
        return nullptr;
    return staves->GetStaff(record.staff);
}

ClickState CurrentState(const CVesDoc& doc)
{
    const CurrentToolRecord& tool = CurrentTool();
    ClickState state;
    state.tool = tool.tool;
    state.cell = tool.paletteCell;
    state.entryMode = tool.entryMode;
    state.keys = GetModifierKeys();
    state.clickCount = g_clickCount;
    state.transport = GetTransportState();
    // Only this document's score plays from its windows.
    state.playingThisScore = true;
    if (const CSelect* selection = doc.GetSelection()) {
        state.selectionCount = selection->GetItemCount();
        state.selectionHasNotes = selection->GetNoteRestCount() + selection->GetRawNoteCount() > 0;
    }
    if (const CScore* score = doc.GetScore()) {
        state.barCount = score->GetBarCount();
        const CScoreCursor& cursor = doc.GetCursor();
        if (!cursor.allVoices && cursor.track >= 0 && cursor.track < score->GetTrackCount())
            state.voiceBeyondTrack = cursor.voice >= score->GetTrack(cursor.track)->GetVoiceCount();
    }
    if (CVesWnd* frame = doc.GetFrame())
        state.activationClick = frame->WasActivatedByClick();
    return state;
}

void ShowCursorChoice(int cursor)
{
    if (cursor == kCursorUnchanged)
        return;
    if (cursor == kCursorArrow)
        SetArrowCursor();
    else
        SetAppCursor(cursor);
}

} // namespace

void CPageMouse::MouseOver(CPagePane& pane, int x, int y, UINT)
{
    CVesDoc* doc = pane.m_doc;
    CScore* score = pane.m_score;
    if (doc == nullptr || score == nullptr)
        return;
    if (GetTransportState() != 0) {
        SetArrowCursor();
        return;
    }
    if (score->GetPageCount() == 0)
        return;

    CScoreCursor record = doc->GetCursor();
    record.page = static_cast<int16_t>(pane.m_pageNumber);
    PageHit hit;
    const bool located = score->FindStaffAt(x, y, &record) != FALSE;

    // The first bar-part test: the bar's number. What it finds goes into the hit results; finding nothing
    // leaves them as they were.
    const HitState saved = GetHitState();
    if (located && record.bar >= 0 && record.bar < score->GetBarCount()) {
        CBar* bar = score->GetBar(record.bar);
        if (bar->HitTestBarNumber(x, y)) {
            hit.hoverKind = kHoverBarPart;
            hit.hitPart = kHitBarNumber;
            hit.ownBarNumber = bar->GetBarNumber(true) != nullptr;
            hit.referredBar = record.bar;
            hit.hasItem = true;
            hit.itemType = kBarNumberItem;
        }
    }
    if (hit.hoverKind == kHoverNothing)
        GetHitState() = saved;

    if (located) {
        if (const CStaff* staff = StaffOf(*score, record)) {
            const int step = record.lineOnStaff;
            const int top = 2 * staff->GetTopLine();
            const int bottom = 2 * staff->GetBottomLine();
            hit.aboveStaff = step > top;
            hit.belowStaff = step < bottom;
            hit.insideStaff = step <= top + kLedgerSteps && step >= bottom - kLedgerSteps;
        }
    }
    pane.m_hoverHit = hit;
    pane.m_hoverRecord = record;

    const ClickState state = CurrentState(*doc);
    const bool instead = CPageDispatch::SelectInstead(hit, state);
    pane.m_selectInstead = instead ? 1 : 0;
    pane.SetCaretEnabled(TRUE);
    ShowCursorChoice(CPageDispatch::ChooseCursor(hit, state, instead));

    if (located && CPageDispatch::ShowsEntryMarker(hit, state, instead)) {
        const bool moved = pane.m_markerBar < 0 || pane.m_markerPoint.x != x || pane.m_markerPoint.y != y;
        if (moved) {
            pane.DrawEntryMarker(FALSE);
            pane.SetEntryMarker(POINT { x, y }, record.staff, record.bar, record.lineOnStaff);
            pane.DrawEntryMarker(TRUE);
        }
        return;
    }
    pane.DrawEntryMarker(FALSE);
}

void CPageMouse::Click(CPagePane& pane, int x, int y, UINT)
{
    CVesDoc* doc = pane.m_doc;
    CScore* score = pane.m_score;
    if (doc == nullptr || score == nullptr)
        return;
    const ClickState state = CurrentState(*doc);
    if (state.activationClick) {
        // The flag goes whatever the tool, so that it cannot swallow a later click.
        doc->GetFrame()->ClearActivationClick();
        if (state.tool != kToolSelect)
            return;
    }
    pane.EndTextEdit();

    CScoreCursor& cursor = doc->GetCursor();
    if (state.transport != 0) {
        if (state.playingThisScore && state.transport == 1) {
            CScoreCursor located = pane.m_hoverRecord;
            located.page = static_cast<int16_t>(pane.m_pageNumber);
            if (score->FindStaffAt(x, y, &located))
                doc->SetCursorStaff(located.staff);
        }
        return;
    }
    pane.SetCaretEnabled(FALSE);
    pane.DrawEntryMarker(FALSE);
    doc->SetCurrentPanePointer(&pane);
    cursor.page = static_cast<int16_t>(pane.m_pageNumber);
    doc->SetNextBlink(0);

    const PageHit hit = pane.m_hoverHit;
    const bool instead = pane.m_selectInstead != 0;
    const ClickPlan plan = CPageDispatch::PlanClick(hit, state, instead);
    if (plan.handScroll) {
        if (auto* view = dynamic_cast<CVesView*>(pane.GetParent()))
            view->TrackHandScroll();
        return;
    }
    if (state.tool == kToolCapture)
        return;
    if (plan.switchToSelectTool) {
        CurrentTool().tool = kToolSelect;
        return;
    }

    if (CPageDispatch::LocatesAfresh(hit, state.tool, instead))
        score->FindStaffAt(x, y, &cursor);
    else {
        cursor = pane.m_hoverRecord;
        cursor.page = static_cast<int16_t>(pane.m_pageNumber);
    }

    const uint16_t remembered = CurrentTool().tool;
    if (plan.rememberTool)
        CurrentTool().tool = kToolSelect;
    if (plan.selectHoverContext) {
        doc->RedrawSelection();
        doc->SetCursorStaff(cursor.staff);
    }

    if (plan.voiceMessage) {
        // The track has no such voice: nothing is entered.
        ShowMessageRes(kMessageExclamation, kNoSuchVoiceMessage);
    }
    CPageClick::Sources sources;
    sources.hitPart = hit.hitPart;
    sources.titleBlock = hit.titleBlock;
    sources.point = POINT { x, y };
    std::unique_ptr<CMouseTask> task = CPageClick::MakeTask(GetToolFactory(), plan, doc, sources);
    if (task && plan.task == TaskClass::kTextTask) {
        pane.m_textTask = std::move(task);
    } else if (task) {
        RECT clip;
        pane.GetLocalRect(&clip);
        pane.TrackMouseTask(*task, POINT { x, y }, clip);
        if (auto* scoreTask = dynamic_cast<CScoreTask*>(task.get())) {
            BeginBusyCursor(TRUE);
            scoreTask->UpdateViews();
            BeginBusyCursor(FALSE);
            if (scoreTask->IsUndoable()) {
                task.release();
                doc->AddUndoTask(std::unique_ptr<CScoreTask>(scoreTask));
            }
        }
        task.reset();
        if (plan.afterCommand != 0)
            doc->DoCommand(plan.afterCommand);
    }
    const CSelect* selection = doc->GetSelection();
    const bool qualifies =
        selection != nullptr &&
        (plan.needsNotes ? selection->GetNoteRestCount() + selection->GetRawNoteCount() > 0 : !selection->IsEmpty());
    if (const uint32_t command = CPageDispatch::FollowUpCommand(plan, qualifies))
        doc->DoCommand(command);

    CurrentTool().tool = remembered;
    POINT now {};
    ::GetCursorPos(&now);
    pane.ScreenToClient(&now);
    if (plan.effectiveTool != kToolSelect || now.x != x || now.y != y) {
        pane.m_hoverHit = PageHit {};
        doc->SetCursorBar(cursor.bar, TRUE);
    }
}

void CPageMouse::RightClick(CPagePane& pane, int x, int y, UINT)
{
    CVesDoc* doc = pane.m_doc;
    if (doc == nullptr)
        return;
    if (CVesWnd* frame = doc->GetFrame(); frame != nullptr && frame->WasActivatedByClick()) {
        frame->ClearActivationClick();
        return;
    }
    if (pane.m_hoverHit.hasItem) {
        doc->GetCursor() = pane.m_hoverRecord;
        doc->GetCursor().page = static_cast<int16_t>(pane.m_pageNumber);
    }
    pane.HideCursor();
    POINT screen { x, y };
    pane.ClientToScreen(&screen);
    const CSelect* selection = doc->GetSelection();
    // The program clipboard is not part of the program yet, so Paste stays disabled.
    const UINT chosen = CPageClick::RunEditMenu(&pane, screen, selection == nullptr || selection->IsEmpty(),
                                                doc->IsCaretEnabled(), false);
    if (chosen != 0)
        doc->DoCommand(chosen);
}
