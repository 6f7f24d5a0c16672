#include "edit/CDragEnding.h"

#include <algorithm>
#include <new>
#include <string>

#include "foundation/AppCursor.h"
#include "foundation/CurrentTool.h"
#include "items/CEnding.h"
#include "items/ItemShared.h"
#include "items/JumperRecord.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/ItemRecord.h"
#include "score/ItemTypes.h"

namespace {

int16_t Clamp16(int32_t v)
{
    return static_cast<int16_t>(std::clamp<int32_t>(v, -32767, 32767));
}

CEnding* AsEnding(CScoreItem* item)
{
    return dynamic_cast<CEnding*>(item);
}

// The palette cell of the ending tool that draws first endings; the other one draws second endings.
constexpr int16_t kFirstEndingCell = 8;

} // namespace

CDragEnding::EndChoice CDragEnding::ChooseEndBar(const EndProbe& probe, int startBar, int barCount)
{
    EndChoice choice;
    const int bar = std::max(probe.bar, startBar);
    if (probe.x > probe.systemRight + kEdgeSlack) {
        choice.bar = probe.systemFirstBar + probe.systemBarCount;
        choice.atBarEnd = true;
    } else if (probe.x < probe.systemLeft - kEdgeSlack) {
        choice.bar = probe.systemFirstBar - 1;
        choice.atBarEnd = true;
    } else {
        choice.bar = probe.position <= kFirstQuarter ? bar - 1 : bar;
    }
    if (choice.bar >= barCount) {
        choice.bar = barCount - 1;
        choice.atBarEnd = true;
    }
    const int first = std::max(startBar, 0);
    choice.bar = std::clamp(choice.bar, first, std::max(barCount - 1, first));
    return choice;
}

CEnding* CDragEnding::InsertNewEnding(CDragState* state)
{
    if (m_barRec == nullptr) {
        return nullptr;
    }
    GetHitState().item = nullptr;
    if (CBarItem* old = m_barRec->GetEnding()) {
        old->Invalidate();
    }
    // The record is built in zeroed storage of the largest jumper's size, then copied into the measure.
    alignas(void*) BYTE buffer[256] {};
    auto* ending = new (buffer) CEnding;
    ending->SetDefaults(kJumperFirstEnding);
    if (m_pageRec != nullptr && state != nullptr) {
        ending->SetField(EndingRecord::kRightEnd, Clamp16(m_pageRec->PixelsToUnits(state->down.x - m_barRec->GetRight())));
    }
    if (CurrentTool().paletteCell != kFirstEndingCell) {
        StoreU8(ending->Rec() + JumperRecord::kKind, kJumperSecondEnding);
        ending->SetPasses(2);
        std::string label = ending->GetLabel();
        label[0] = '2';
        ending->SetLabel(label);
    }
    for (BYTE kind : { kJumperFirstEnding, kJumperSecondEnding, kJumperRepeat }) {
        m_barRec->RemoveJumperOfKind(kind);
    }
    auto* inserted = AsEnding(m_barRec->AddItem(ending));
    ending->~CEnding();
    if (inserted == nullptr) {
        return nullptr;
    }
    SetAppCursor(kEndingCursor);
    GetHitState().part = CEnding::kRightCornerPart;
    GetHitState().level = CEnding::kHitLevel;
    return inserted;
}

void CDragEnding::BeginItemDrag(CDragState* state)
{
    m_startBar = m_bar;
    m_oldLastBar = -1;
    m_newEnding = false;
    if (m_barRec != nullptr) {
        m_barRec->SetContext();
    }
    if (GetItem() == nullptr && state != nullptr) {
        m_item = InsertNewEnding(state);
        m_newEnding = m_item != nullptr;
        // The new ending's end follows the pointer across the measures from the start.
        state->flags |= kDragHorizontal;
    }
    CEnding* ending = AsEnding(GetItem());
    if (ending != nullptr && state != nullptr) {
        if (CBar* first = ending->FindFirstBar(); first != nullptr) {
            m_startBar = first->GetLink();
        }
        m_oldLastBar = m_startBar - 1 + ending->GetSpan();
        m_pageX = m_pageRec != nullptr ? m_pageRec->PixelsToUnits(state->down.x) : 0;
    }
    CDragTask::BeginItemDrag(state);
}

void CDragEnding::DragItem(CDragState* state)
{
    if (state == nullptr || AsEnding(GetItem()) == nullptr || m_pageRec == nullptr) {
        CDragTask::DragItem(state);
        return;
    }
    // The whole way from the press is converted each time, so rounding never adds up over many small moves.
    const int32_t pageX = m_pageRec->PixelsToUnits(state->point.x);
    const int16_t measureDx = state->dx;
    state->dx = Clamp16(pageX - m_pageX);
    m_pageX = pageX;
    CDragTask::DragItem(state);
    state->dx = measureDx;
}

void CDragEnding::DropItem(CDragState* state)
{
    CDragTask::DropItem(state);
    CEnding* ending = AsEnding(GetItem());
    if (state == nullptr || ending == nullptr || m_score == nullptr) {
        return;
    }
    if (!state->moved && GetHitState().item != nullptr) {
        // A press on an ending that never moved changes nothing.
        SetUndoable(false);
        return;
    }
    if (GetHitState().part == CEnding::kRightCornerPart) {
        DropEndHandle(state, ending);
    }
    if (m_barRec != nullptr) {
        m_barRec->SetContext();
    }
    m_score->Relink();
}

void CDragEnding::DropEndHandle(CDragState* state, CEnding* ending)
{
    const int barCount = m_score->GetBarCount();
    if (m_startBar < 0 || m_startBar >= barCount) {
        return;
    }
    CBar* start = m_score->GetBar(m_startBar);
    const CLine* startLine = start->GetLine();
    const CStaff* topStaff = startLine != nullptr ? startLine->GetStaff(0) : nullptr;
    // The probe lies two spaces below the pointer, so a release on the bracket line still finds its staff.
    CScoreCursor probeCursor = GetSavedCursor();
    if (startLine != nullptr) {
        probeCursor.page = startLine->GetPageIndex();
    }
    const int32_t probeY = state->point.y + 2 * (topStaff != nullptr ? topStaff->GetSpace() : 0);
    EndProbe probe;
    probe.x = state->point.x;
    if (m_score->FindStaffAt(probe.x, probeY, &probeCursor)) {
        const CLine* line = m_score->GetLine(probeCursor.line);
        RECT system {};
        line->GetLineRect(system);
        probe.bar = probeCursor.bar;
        probe.position = probeCursor.position;
        probe.systemLeft = system.left;
        probe.systemRight = system.right;
        probe.systemFirstBar = line->GetFirstBar();
        probe.systemBarCount = line->GetBarCount();
    } else {
        // Nowhere to be found: the end stays where the drag left it.
        probe.bar = m_startBar - 1 + ending->GetSpan();
        probe.position = 1024;
        probe.systemLeft = probe.x;
        probe.systemRight = probe.x;
    }
    const EndChoice choice = ChooseEndBar(probe, m_startBar, barCount);
    for (int k = m_startBar; k <= choice.bar; ++k) {
        BackupBar(k);
    }
    CBar* end = m_score->GetBar(choice.bar);
    const int32_t probeX = choice.atBarEnd ? end->GetRight() : probe.x;
    end->SetContext();
    end->Invalidate();
    const bool firstEnding = ending->GetKind() == kJumperFirstEnding;
    if (m_newEnding || choice.bar != m_oldLastBar) {
        ending->SetField(EndingRecord::kRightEnd, firstEnding ? kFirstEndingRightEnd : 0);
    } else if (m_pageRec != nullptr) {
        ending->SetField(EndingRecord::kRightEnd, Clamp16(m_pageRec->PixelsToUnits(probeX - end->GetRight())));
    }
    ending->SetSpan(choice.bar - m_startBar + 1);
    if (firstEnding) {
        ending->SetPasses(1);
        // The repeat sign closes the first ending wherever its end now is.
        if (m_oldLastBar >= 0 && m_oldLastBar < barCount) {
            BackupBar(m_oldLastBar);
            m_score->GetBar(m_oldLastBar)->RemoveJumperOfKind(kJumperRepeat);
            // The end barline it loses takes less room, as a barline the barline tool sets does.
            m_score->GetBar(m_oldLastBar)->CalcMargins();
        }
        end->AddRepeat();
        end->CalcMargins();
    }
    end->Invalidate();
}
