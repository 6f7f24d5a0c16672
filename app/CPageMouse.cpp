#include "app/CPageMouse.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "app/CExprTools.h"
#include "app/CMainToolBar.h"
#include "app/CPageClick.h"
#include "app/CPageDispatch.h"
#include "app/CPageEdit.h"
#include "app/CPageHitTest.h"
#include "app/CPagePane.h"
#include "app/CToolFactory.h"
#include "app/CVesView.h"
#include "app/CVesWnd.h"
#include "draw/CArtist.h"
#include "draw/DrawDCScope.h"
#include "draw/DrawSettings.h"
#include "draw/FontSpec.h"
#include "edit/CClipboard.h"
#include "edit/CDragTask.h"
#include "edit/CExprDlg.h"
#include "edit/CSymbolDlg.h"
#include "edit/CTitleTextPage.h"
#include "foundation/AppCursor.h"
#include "foundation/ClickCount.h"
#include "foundation/CurrentTool.h"
#include "foundation/Messages.h"
#include "foundation/ModifierKeys.h"
#include "items/CRawNote.h"
#include "items/ExpressionDefRecord.h"
#include "items/ItemShared.h"
#include "platform/app/CPaintDC.h"
#include "platform/core/CException.h"
#include "platform/win/Input.h"
#include "score/CBar.h"
#include "score/CBarItem.h"
#include "score/CLine.h"
#include "score/CMouseTask.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/CScoreArray.h"
#include "score/CScoreTask.h"
#include "score/CSelect.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ContextScope.h"
#include "score/ItemTypes.h"
#include "score/StaffRecord.h"
#include "score/TransportState.h"

namespace {

// Shown when the Notes tool is used on a voice the track does not have.
constexpr UINT kNoSuchVoiceMessage = 10006;

// A new expression's text size, and the options bit that prints it.
constexpr int16_t kNewExpressionSize = 12;
constexpr BYTE kPrintedExpression = 0x02;

// Ledger room the Notes tool offers above and below a staff, in staff steps (half spaces).
constexpr int kLedgerSteps = 12;

// The staff of a located record, null when the record names none.
CStaff* PageMouseStaffOf(CScore& score, const CScoreCursor& record)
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

// A single note is selected with more than one of its heads.
bool ManyHeadsOfOneNote(CVesDoc& doc, const PageHitResult& hover)
{
    const CSelect* selection = doc.GetSelection();
    if (selection == nullptr || selection->GetItemCount() != 1 || !hover.hit.hasItem || hover.trkBar == nullptr ||
        !CPageDispatch::IsNoteOrRaw(hover.hit.itemType))
        return false;
    auto* note = static_cast<CRawNote*>(hover.item);
    int heads = 0;
    for (int h = 0; h < note->GetHeadCount(); ++h)
        heads += note->IsSelected(static_cast<int16_t>(h)) ? 1 : 0;
    return heads > 1;
}

// The scale tool over nothing selected: every visible staff of the page loses its active mark; the hovered staff in
// staff mode, else each staff whose rectangle holds the point, gets it (the last one found becomes the cursor's).
// False when none is marked.
bool MarkStavesAtPoint(CScore& score, int page, int x, int y, bool staffMode, CScoreCursor& cursor)
{
    if (page < 0 || page >= score.GetPageCount())
        return false;
    const CPage* pageObject = score.GetPage(page);
    bool found = false;
    const int end = std::min<int>(pageObject->GetFirstLine() + pageObject->GetLineCount(), score.GetLineCount());
    for (int l = std::max<int>(pageObject->GetFirstLine(), 0); l < end; ++l) {
        CStaffArray* staves = score.GetLine(l)->GetStaffArray();
        for (int s = 0; staves != nullptr && s < staves->GetCount(); ++s) {
            CStaff* staff = staves->GetStaff(s);
            if (!staff->IsVisible())
                continue;
            RECT rect;
            staff->GetStaffRect(rect);
            const bool hit = staffMode ? l == cursor.line && s == cursor.staff
                                       : x >= rect.left && x <= rect.right && y >= rect.top && y <= rect.bottom;
            const BYTE flags = staff->GetStaffFlags();
            staff->SetStaffFlags(hit ? (flags | StaffRecord::kDrawn) : (flags & ~StaffRecord::kDrawn));
            if (hit && !staffMode) {
                cursor.line = static_cast<int16_t>(l);
                cursor.staff = static_cast<int16_t>(s);
                cursor.track = staff->GetTrack();
            }
            found = found || hit;
        }
    }
    return found;
}

// A drag broken off leaves nothing of its drawing state behind.
void ClearDragDrawing()
{
    ItemDrawState& draw = GetItemDrawState();
    draw.dragInProgress = false;
    draw.dragOffset = POINT { 0, 0 };
    draw.feedbackNoHighlight = false;
    GetDrawFlags().dragFeedback = false;
    if (CArtist* artist = Current().artist)
        artist->SetDrawMode(CDragTask::kDrawCopy);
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

// The Graphics palette's font symbol: the "Font Symbol" dialog on the current one; false when cancelled.
bool ChooseFontSymbol()
{
    FontSymbolChoice& current = CurrentFontSymbol();
    FontSpec font = current.font;
    int character = current.character;
    if (!CSymbolDlg::Run(font, character, false))
        return false;
    current.font = font;
    current.character = character;
    return true;
}

// The record the expression tool places: the chosen library entry, or a new one edited in the "Expression"
// dialog with the cursor voice's output; printed either way. False when there is none or the dialog was cancelled.
bool ChooseExpression(CVesDoc& doc, bool fromLibrary, BYTE* record)
{
    if (fromLibrary) {
        if (!GetExpressionEntry(CurrentTool().paletteCell, record))
            return false;
    } else {
        std::memset(record, 0, ExpressionDefRecord::kSize);
        const FontSpec font { GetDefaultFonts().text.face, kNewExpressionSize, 0, 0 };
        font.Store(record + ExpressionDefRecord::kFont);
        int16_t device = 0;
        int16_t channel = 0;
        const CScoreCursor& cursor = doc.GetCursor();
        if (const CScore* score = doc.GetScore(); score != nullptr && cursor.track >= 0 &&
                                                  cursor.track < score->GetTrackCount()) {
            const CTrack* track = score->GetTrack(cursor.track);
            device = track->GetVoiceDevice(cursor.voice);
            channel = track->GetVoiceChannel(cursor.voice);
        }
        CExprDlg dialog(doc.GetFrame());
        if (!dialog.Edit(record, device, channel, 1))
            return false;
    }
    record[ExpressionDefRecord::kOptions] |= kPrintedExpression;
    return true;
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
    // The rulers mark where the mouse is over the page.
    if (CVesView* view = doc->GetView())
        view->SetRulerMarks(TRUE);

    CScoreCursor record = doc->GetCursor();
    record.page = static_cast<int16_t>(pane.m_pageNumber);
    PageHitResult found;
    bool located = false;
    {
        // The items are measured as they draw on this pane; the drawing context the pane had comes back.
        const CContextScope keep;
        CClientDC dc(&pane);
        CDrawDCScope drawing(&dc);
        if (CArtist* artist = Current().artist)
            artist->SetZoom(doc->GetZoom());
        CPage* page = score->GetPage(std::min<int>(pane.m_pageNumber, score->GetPageCount() - 1));
        page->SetContext();
        page->SetCurrentRect();
        CScoreCursor probe = record;
        located = score->FindStaffAt(x, y, &probe) != FALSE;
        found = CPageHitTest::Find(*score, x, y, record);
    }
    PageHit& hit = found.hit;
    if (located) {
        if (const CStaff* staff = PageMouseStaffOf(*score, record)) {
            const int step = record.lineOnStaff;
            const int top = 2 * staff->GetTopLine();
            const int bottom = 2 * staff->GetBottomLine();
            hit.aboveStaff = step > top;
            hit.belowStaff = step < bottom;
            hit.insideStaff = step <= top + kLedgerSteps && step >= bottom - kLedgerSteps;
        }
    }
    pane.m_hover = found;
    pane.m_hoverRecord = record;
    pane.m_hoverPoint = POINT { x, y };
    pane.m_hoverLooked = true;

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

void CPageMouse::LookBeforePress(CPagePane& pane, int x, int y)
{
    // On a busy machine the press can come before the move that led to it has been handled, and a press where the
    // last click was (what that click found then forgotten) comes with no move at all: what is under the press is
    // found first, or the click would act on what lay under the mouse before, or on nothing.
    if (!pane.m_hoverLooked || pane.m_hoverPoint.x != x || pane.m_hoverPoint.y != y)
        MouseOver(pane, x, y, 0);
}

void CPageMouse::Click(CPagePane& pane, int x, int y, UINT)
{
    CVesDoc* doc = pane.m_doc;
    CScore* score = pane.m_score;
    if (doc == nullptr || score == nullptr)
        return;
    LookBeforePress(pane, x, y);
    ClickState state = CurrentState(*doc);
    // The window system counts a press soon after another at the same place as a double click, whatever came
    // between them. One that follows a click of another tool (a note entered, the selection tool chosen by its key,
    // then a press on that note to drag it) is the new tool's first click: taken as a double click, it would open
    // the item's edit or a rubber band instead of the drag.
    if (state.clickCount == 2 && pane.m_lastPressTool != state.tool)
        state.clickCount = 1;
    pane.m_lastPressTool = state.tool;
    if (state.activationClick) {
        // The flag goes whatever the tool, so that it cannot swallow a later click.
        doc->GetFrame()->ClearActivationClick();
        if (state.tool != kToolSelect)
            return;
    }
    // A click while a text is being typed only ends that edit (below), wherever the edit is open.
    CPagePane* editing = doc->GetCurrentPane();
    state.textTaskOpen = pane.HasTextTask() || (editing != nullptr && editing->HasTextTask());
    if (editing != nullptr && editing != &pane)
        editing->EndTextEdit();
    pane.EndTextEdit();

    CScoreCursor& cursor = doc->GetCursor();
    if (!ScoreEditsAllowed()) {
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

    const PageHitResult hover = pane.m_hover;
    const PageHit& hit = hover.hit;
    const bool instead = pane.m_selectInstead != 0;
    ClickState decided = state;
    decided.pageDrawFlag = pane.m_pageDrawn;
    decided.expressionLibraryCount = GetExpressionCount();
    decided.manyHeadsOfOneNote = ManyHeadsOfOneNote(*doc, hover);
    const ClickPlan plan = CPageDispatch::PlanClick(hit, decided, instead);
    if (plan.handScroll) {
        if (auto* view = dynamic_cast<CVesView*>(pane.GetParent()))
            view->TrackHandScroll();
        return;
    }
    if (state.tool == kToolCapture)
        return;
    if (plan.switchToSelectTool) {
        // The tool bar shows the selection tool pressed as well.
        TheMainToolBar().SetCurrentTool(kToolSelect);
        return;
    }

    if (CPageDispatch::LocatesAfresh(hit, state.tool, instead))
        score->FindStaffAt(x, y, &cursor);
    else {
        cursor = pane.m_hoverRecord;
        cursor.page = static_cast<int16_t>(pane.m_pageNumber);
    }
    if (hover.trkBar != nullptr && hit.isBarItem) {
        auto* item = static_cast<CBarItem*>(hover.item);
        cursor.time = static_cast<int16_t>(item->GetTime());
        cursor.position = item->GetPos();
        hover.trkBar->SetContext();
    }
    pane.DrawEntryMarker(FALSE);
    // The Step Input window, when shown, enters at the cursor just placed.
    doc->NotifyToolWindow(CVesDoc::kStepInputWindow, CVesDoc::kHintCursorPlaced);

    const uint16_t remembered = CurrentTool().tool;
    if (plan.rememberTool)
        CurrentTool().tool = kToolSelect;
    if (plan.effectiveTool == kToolSelect && !plan.extendSelection) {
        // The anchor a later Shift-click extends from.
        pane.m_anchorStaff = cursor.staff;
        pane.m_anchorBar = cursor.bar;
        pane.m_anchorTime = cursor.time;
        pane.m_anchorPosition = static_cast<int16_t>(cursor.position);
    }
    if (plan.selectHoverContext)
        SelectHoverContext(pane);

    std::unique_ptr<CMouseTask> task;
    auto* scoreTask = static_cast<CScoreTask*>(nullptr);
    try {
        task = Carry(pane, plan, x, y);
        if (task && plan.task != TaskClass::kTextTask) {
            RECT clip;
            pane.GetLocalRect(&clip);
            pane.TrackMouseTask(*task, POINT { x, y }, clip);
            scoreTask = dynamic_cast<CScoreTask*>(task.get());
            if (scoreTask != nullptr) {
                {
                    const CBusyCursorScope busy;
                    scoreTask->UpdateViews();
                }
                // Room in the history first, so that the finished task cannot be lost on its way there.
                if (scoreTask->IsUndoable())
                    doc->GetHistory().Reserve();
            }
        }
    } catch (const CMemoryException&) {
        Abandon(task, remembered);
        throw;
    } catch (const std::bad_alloc&) {
        Abandon(task, remembered);
        throw;
    }
    if (task && plan.task == TaskClass::kTextTask) {
        pane.m_textTask = std::move(task);
    } else if (task) {
        if (scoreTask != nullptr && scoreTask->IsUndoable()) {
            task.release();
            doc->AddUndoTask(std::unique_ptr<CScoreTask>(scoreTask));
        }
        task.reset();
        if (plan.afterCommand != 0)
            doc->DoCommand(plan.afterCommand);
    }

    CurrentTool().tool = remembered;
    POINT now {};
    ::GetCursorPos(&now);
    pane.ScreenToClient(&now);
    if (plan.effectiveTool != kToolSelect || now.x != x || now.y != y) {
        pane.m_hover = PageHitResult {};
        pane.m_hoverLooked = false;
        doc->SetCursorBar(cursor.bar, TRUE);
    }
}

void CPageMouse::Abandon(std::unique_ptr<CMouseTask>& task, uint16_t tool)
{
    ClearDragDrawing();
    // What the task saved goes back: the score is as it was before the click.
    if (auto* scoreTask = dynamic_cast<CScoreTask*>(task.get()))
        scoreTask->Undo();
    task.reset();
    CurrentTool().tool = tool;
}

std::unique_ptr<CMouseTask> CPageMouse::Carry(CPagePane& pane, const ClickPlan& plan, int x, int y)
{
    CVesDoc* doc = pane.m_doc;
    CScore* score = pane.m_score;
    CScoreCursor& cursor = doc->GetCursor();
    const PageHitResult& hover = pane.m_hover;
    const PageHit& hit = hover.hit;
    CSelect* selection = doc->GetSelection();
    const uint16_t tool = plan.effectiveTool;

    if (plan.voiceMessage) {
        // The track has no such voice: nothing is entered.
        ShowMessageRes(kMessageExclamation, kNoSuchVoiceMessage);
        return nullptr;
    }
    if (plan.extendSelection) {
        const CPageDispatch::SelectionEnd anchor { pane.m_anchorStaff, pane.m_anchorBar, pane.m_anchorPosition };
        CPageEdit::ExtendSelection(*doc, hover, anchor, cursor);
        return nullptr;
    }
    if (plan.editAt) {
        // The item's own edit; when it does nothing, a rubber band (a title block's edit has none).
        if (!EditAt(pane, x, y) && hit.hoverKind != kHoverTitle)
            CPageEdit::RubberBand(pane, POINT { x, y });
        return nullptr;
    }
    if (plan.flipBarFlag) {
        CPageEdit::FlipBarMark(pane, *doc, hover, cursor.track);
        return nullptr;
    }
    if (plan.flipParentheses) {
        CPageEdit::FlipParentheses(*doc, hover, cursor);
        return nullptr;
    }

    CScoreItem* item = hover.item;
    if (tool == kToolEraser) {
        if (plan.moveToNextStaff) {
            const int next = CPageEdit::BarlineGapStaff(*score, cursor, x, y);
            if (next < 0)
                return nullptr;
            doc->SetCursorStaff(next);
        } else if (hit.hasItem) {
            if (hover.bar >= 0)
                cursor.bar = static_cast<int16_t>(hover.bar);
            if (hit.hoverKind == kHoverBarPart && hit.hitPart == kHitBarNumber && !hit.ownBarNumber &&
                hit.referredBar >= 0 && hit.referredBar < score->GetBarCount())
                cursor.bar = static_cast<int16_t>(hit.referredBar);
            if (plan.usePartner && hover.partner != nullptr) {
                cursor.bar = static_cast<int16_t>(hover.partnerBar);
                item = hover.partner;
            }
            // The eraser's tasks take what was hit from the shared hit state; a barline hit has no item.
            GetHitState().item =
                hit.isBarItem || hit.itemType == kPageTextItem ? static_cast<CBarItem*>(item) : nullptr;
        }
    }
    if (plan.rubberBand)
        CPageEdit::RubberBand(pane, POINT { x, y });
    if (plan.selectHitItem && selection != nullptr && hit.isBarItem && hover.trkBar != nullptr) {
        selection->SelectItem(static_cast<CBarItem*>(item), hover.part, hover.trkBar);
        selection->FlushRedraw();
    }

    if (tool == kToolScale) {
        if (selection != nullptr && !selection->IsEmpty()) {
            doc->DoCommand(PageCommand::kScaleItem);
        } else if (MarkStavesAtPoint(*score, pane.m_pageNumber, x, y, plan.staffMode, cursor)) {
            doc->DoCommand(PageCommand::kScaleStaff);
        }
        return nullptr;
    }
    if (plan.afterSelection) {
        const bool qualifies =
            selection != nullptr && (plan.needsNotes ? selection->GetNoteRestCount() + selection->GetRawNoteCount() > 0
                                                     : !selection->IsEmpty());
        if (qualifies) {
            doc->DoCommand(plan.docCommand);
            return nullptr;
        }
    } else if (plan.docCommand != 0) {
        doc->DoCommand(plan.docCommand);
    }

    if (plan.runSymbolDialog && !ChooseFontSymbol())
        return nullptr;
    BYTE expression[ExpressionDefRecord::kSize] {};
    if ((plan.copyLibraryExpression || plan.runExpressionDialog) &&
        !ChooseExpression(*doc, plan.copyLibraryExpression, expression))
        return nullptr;
    // A staff's indicator and bracket drags read what they move from the shared hit part, which other hit tests
    // may have changed since the mouse came over it.
    if (hit.hoverKind == kHoverIndicator || hit.hoverKind == kHoverBracket)
        GetHitState().part = hover.part;
    CPageClick::Sources sources;
    sources.expression = plan.task == TaskClass::kExprTool ? expression : nullptr;
    sources.item = item;
    sources.dragObject = hover.dragObject;
    sources.hitPart = hit.hitPart;
    sources.titleBlock = hit.titleBlock;
    sources.point = POINT { x, y };
    if (plan.task == TaskClass::kOwnDrag || plan.task == TaskClass::kDragGroup || plan.task == TaskClass::kDragTask) {
        // The drag works from the insertion cursor's places.
        if (hover.trkBar != nullptr)
            hover.trkBar->SetContext();
        else if (hover.barObject != nullptr)
            hover.barObject->SetContext();
    }
    return CPageClick::MakeTask(GetToolFactory(), plan, doc, sources);
}

void CPageMouse::SelectHoverContext(CPagePane& pane)
{
    CVesDoc* doc = pane.m_doc;
    CScore* score = pane.m_score;
    const CScoreCursor& cursor = doc->GetCursor();
    {
        const CContextScope keep;
        doc->RedrawSelection();
    }
    if (cursor.bar >= 0 && cursor.bar < score->GetBarCount()) {
        score->GetBar(cursor.bar)->SetContext();
        if (CTrkBar* trkBar = score->GetTrackBar(cursor.track, cursor.bar))
            trkBar->SetContext();
    }
    doc->SetCursorStaff(cursor.staff);
}

bool CPageMouse::EditAt(CPagePane& pane, int x, int y)
{
    CVesDoc* doc = pane.m_doc;
    CScore* score = pane.m_score;
    const PageHitResult& hover = pane.m_hover;
    pane.HideCursor();
    if (!hover.hit.hasItem) {
        if (hover.hit.hoverKind == kHoverTitle) {
            // The sheet opens at the block's page; its OK repaints the panes. Cancelled, it still was the edit.
            EditTitlePageText(doc, hover.hit.titleBlock);
            return true;
        }
        CScoreCursor record = pane.m_hoverRecord;
        record.page = static_cast<int16_t>(pane.m_pageNumber);
        if (!score->FindStaffAt(x, y, &record))
            return false;
        const uint32_t command = CPageDispatch::AreaCommand(CPageHitTest::StaffArea(*score, x, y, record));
        if (command == 0)
            return false;
        if (command == PageCommand::kSetupTrack) {
            // Setup Track opens on the cursor's track: the staff clicked.
            doc->GetCursor().track = record.track;
            doc->GetCursor().staff = record.staff;
        }
        doc->DoCommand(command);
        return true;
    }
    SelectHoverContext(pane);
    CScoreItem* item = hover.item;
    // A measure part without an item of its own (a barline) edits the measure.
    if (hover.hit.hoverKind == kHoverBarPart && !hover.hit.isBarItem && hover.barObject != nullptr)
        item = hover.barObject;
    {
        const CContextScope keep;
        if (hover.trkBar != nullptr)
            hover.trkBar->SetContext();
        else if (hover.barObject != nullptr)
            hover.barObject->SetContext();
        item->Deselect();
        item->Edit();
    }
    if (CSelect* selection = doc->GetSelection())
        selection->FlushRedraw();
    return true;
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
    // Everything a right click offers edits the score: nothing while it plays, as the menus grey it.
    if (!ScoreEditsAllowed())
        return;
    if (pane.m_score != nullptr)
        LookBeforePress(pane, x, y);
    if (pane.m_hover.hit.hasItem) {
        doc->GetCursor() = pane.m_hoverRecord;
        doc->GetCursor().page = static_cast<int16_t>(pane.m_pageNumber);
    }
    if (EditAt(pane, x, y))
        return;
    POINT screen { x, y };
    pane.ClientToScreen(&screen);
    const CSelect* selection = doc->GetSelection();
    const UINT chosen = CPageClick::RunEditMenu(&pane, screen, selection == nullptr || selection->IsEmpty(),
                                                doc->IsCaretEnabled(), !TheClipboard().IsEmpty());
    if (chosen != 0)
        doc->DoCommand(chosen);
}
