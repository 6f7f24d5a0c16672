/*
 * Takes a new item from the press of an insertion tool to its place in a track measure. BeginTool
 * makes a plain prototype and copies the document's cursor into the drop place, BeginItemDrag has
 * the tool fill the prototype in and draws its outline, and DropItem moves the drop place under
 * the release point and calls InsertItem. The prototype stays in the task's own buffer; from the
 * insertion on, the work goes on with the item the track measure returned. BeginTool has to run
 * first, because every later step relies on the prototype and drop place it sets.
 */
#include "edit/CEditTool.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "draw/CurrentContext.h"
#include "items/ItemShared.h"
#include "score/CBarItem.h"
#include "score/CClickLocation.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CSelect.h"
#include "score/CStaff.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ItemFactory.h"
#include "score/ItemRecord.h"

CEditTool::CEditTool() = default;

CEditTool::~CEditTool() = default;

BOOL CEditTool::BackupRegion(int firstTrack, int firstBar, int lastTrack, int lastBar)
{
    // The page and system arrays go with them: a new item can change the spacing of its system's staves.
    return CScoreTask::BackupRegion(firstTrack, firstBar - 1, lastTrack, lastBar + 1);
}

CBarItem* CEditTool::BuildPrototype(BYTE type, int storedSize)
{
    // The size word is written before CreateItem builds over the buffer, and the zeroing ahead of
    // it keeps bytes of an earlier prototype out of the new item. The size counts the object word
    // besides the stored part, and the whole must fit in kPrototypeSize.
    std::memset(m_prototype, 0, sizeof m_prototype);
    StoreI16(StoredPart(m_prototype) + ItemRecord::kSize, static_cast<int16_t>(storedSize + ItemRecord::kObjectWord));
    m_prototypeItem = static_cast<CBarItem*>(CreateItem(type, m_prototype));
    return m_prototypeItem;
}

void CEditTool::BeginTool(CVesDoc* doc, CScoreItem* item, uint32_t commandId)
{
    Begin(doc, item, commandId);
    if (doc == nullptr) {
        return;
    }
    m_cursor = &doc->GetCursor();
    m_item = item;
    std::memset(m_prototype, 0, sizeof m_prototype);
    StoreI16(StoredPart(m_prototype) + ItemRecord::kSize,
             static_cast<int16_t>(BarItemRecord::kHeaderSize + ItemRecord::kObjectWord));
    m_prototypeItem = new (m_prototype) CBarItem;
    CClickLocation at;
    // The clamp comes before the unsigned cast: a voice of -1 becomes 0, where the cast alone
    // would give 65535.
    at.voice = static_cast<uint16_t>(std::clamp<int>(m_cursor->voice, 0, 7));
    at.position = m_cursor->position;
    at.time = m_cursor->time;
    at.line = m_cursor->lineOnStaff;
    m_prototypeItem->InitAtLocation(&at);
    if (m_lineRec != nullptr) {
        m_staffRec = m_lineRec->GetStaff(m_cursor->staff);
        Current().staff = m_staffRec;
    }
    // Starting from the cursor gives the drop a place even when the release later finds no staff.
    m_drop = *m_cursor;
    SetMoveInTime(true);
    m_barItem = 1;
    if (m_trkBarRec != nullptr) {
        Current().bar = m_barRec;
        m_trkBarRec->SetContext();
    }
}

void CEditTool::BeginItemDrag(CDragState* state)
{
    const CStaff* staff = Current().staff;
    // An offset of 40000 is held at 32767 rather than wrapping to -25536.
    m_yOffset = staff != nullptr
                    ? static_cast<int16_t>(std::clamp<int32_t>(staff->YToOffset(state->down.y), INT16_MIN, INT16_MAX))
                    : 0;
    // A tool may read GetPressOffset while it fills the prototype in, so the offset has to be set
    // by now.
    PrepareItem();
    // The first outline is drawn inverted, as every later one: the new item is not on the page yet.
    GetItemDrawState().dragInProgress = true;
    ToggleFeedback(state);
}

void CEditTool::DrawDragImage(CDragState*)
{
    if (m_item != nullptr && m_item->IsBarItem()) {
        static_cast<CBarItem*>(m_item)->Draw();
    }
}

void CEditTool::DropItem(CDragState* state)
{
    if (m_score != nullptr && m_doc != nullptr && m_doc->GetCurrentPane() != nullptr && m_score->GetLineCount() > 0) {
        // The search works on a copy, so a release away from the staves leaves m_drop as it was,
        // whatever the search wrote.
        CScoreCursor drop = m_drop;
        drop.page = m_doc->GetCursor().page;
        if (m_score->FindStaffAt(state->point.x, state->point.y, &drop)) {
            m_drop = drop;
        }
    }
    InsertItem();
    if (m_doc != nullptr) {
        m_doc->GetSelection()->Clear();
    }
}

CTrkBar* CEditTool::DropTrackBar()
{
    if (m_score == nullptr || m_score->GetTrackCount() == 0 || m_score->GetBarCount() == 0) {
        return nullptr;
    }
    // The clamped numbers go back into m_drop, so SaveDropPlace and the insertion use the same
    // measure: bar 12 in a score of 10 measures becomes 9.
    m_drop.track = static_cast<int16_t>(std::clamp<int>(m_drop.track, 0, m_score->GetTrackCount() - 1));
    m_drop.bar = static_cast<int16_t>(std::clamp<int>(m_drop.bar, 0, m_score->GetBarCount() - 1));
    CTrkBar* trkBar = m_score->GetTrackBar(m_drop.track, m_drop.bar);
    trkBar->SetContext();
    return trkBar;
}

BOOL CEditTool::SaveDropPlace()
{
    return BackupBar(m_drop.bar) && BackupTrackBar(m_drop.track, m_drop.bar);
}

CBarItem* CEditTool::InsertItem()
{
    if (!MovedPastThreshold() && !m_clickAtPoint) {
        m_drop.position = kClickPosition;
    }
    // FinishPlacing makes the inserted item the current one, so a second call ends here and
    // inserts nothing twice.
    if (m_prototypeItem == nullptr || m_item != m_prototypeItem) {
        return nullptr;
    }
    CTrkBar* trkBar = DropTrackBar();
    if (trkBar == nullptr || !SaveDropPlace()) {
        return nullptr;
    }
    // Looked up again after the save, so that the item goes into the track measure the score holds
    // now and that measure is the current one.
    trkBar = DropTrackBar();
    m_prototypeItem->SetPos(m_drop.position);
    m_prototypeItem->SetTime(static_cast<uint16_t>(std::max<int>(m_drop.time, 0)));
    CBarItem* inserted = trkBar->InsertItem(m_prototypeItem);
    return inserted != nullptr ? FinishPlacing(inserted) : nullptr;
}

CBarItem* CEditTool::FinishPlacing(CBarItem* inserted)
{
    SetItemPlaced(true);
    SetChanged(true);
    CDragState state = DragState();
    state.moved = false;
    inserted->EndDrag(&state);
    inserted->Invalidate();
    m_item = inserted;
    return inserted;
}
