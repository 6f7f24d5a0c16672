/*
 * The common course of a mouse drag: Begin saves the affected measures and prepares the drawing
 * context, OnButtonDown records the starting point, OnMouseMove updates m_state and hands it to
 * DragItem, and OnButtonUp drops the item and tidies up. Subclasses replace the item steps and
 * inherit the rest. Feedback is drawn by inverting pixels, so each image must be drawn a second
 * time, unchanged, before the item moves again. Shared drawing flags, the mouse cursor and the
 * staves' drawn flags are changed for the drag and put back at the release.
 */
#include "edit/CDragTask.h"

#include <algorithm>
#include <cstdlib>

#include "draw/CArtist.h"
#include "draw/CurrentContext.h"
#include "draw/DrawContext.h"
#include "draw/DrawSettings.h"
#include "foundation/CStdArray.h"
#include "foundation/CurrentTool.h"
#include "foundation/ModifierKeys.h"
#include "items/CRawNote.h"
#include "items/CText.h"
#include "items/ItemShared.h"
#include "items/NoteRecord.h"
#include "items/TempoRecord.h"
#include "platform/app/CPaintDC.h"
#include "platform/app/CWnd.h"
#include "platform/core/LittleEndian.h"
#include "platform/win/Input.h"
#include "score/CBar.h"
#include "score/CBarItem.h"
#include "score/CItemArray.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CPageTextArray.h"
#include "score/CPreferences.h"
#include "score/CScore.h"
#include "score/CScoreItem.h"
#include "score/CSelect.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ItemRecord.h"
#include "score/ItemTypes.h"
#include "score/StaffRecord.h"

namespace {

// The state's fields hold 16 bits; a plain cast would wrap a far coordinate to the other side,
// 40000 to -25536, where this gives 32767.
int16_t DragTaskClamp16(int32_t v)
{
    return static_cast<int16_t>(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX));
}

// The index of a record in an item array, or -1.
int IndexOf(CStdArray* array, const void* record)
{
    if (array == nullptr) {
        return -1;
    }
    for (int i = 0; i < array->GetCount(); ++i) {
        if (array->GetAt(i) == record) {
            return i;
        }
    }
    return -1;
}

} // namespace

// Turns a y into a staff step, even on lines and odd in the spaces. The fifth of a space next to a
// line still counts as the line. With a reference y of 100 and a space of 10, y 88 is 12 up and
// gives line step 2, y 83 is 17 up and gives space step 3, and y 82 gives 4.
int16_t DragStaffStep(const CStaff* staff, int32_t y)
{
    if (staff == nullptr || staff->GetSpace() == 0) {
        return 0;
    }
    const int32_t space = staff->GetSpace();
    const int32_t up = staff->GetReferenceY() - y;
    int32_t k = up / space;
    int32_t rest = up - k * space;
    // Division rounds towards zero, so below the reference line the rest comes out negative. For y
    // 105 the values 0 and -5 become -1 and 5, and the step is -1.
    if (rest < 0) {
        --k;
        rest += space;
    }
    int32_t step = 2 * k + 1;
    if (rest * 5 <= space) {
        step = 2 * k;
    } else if ((space - rest) * 5 <= space) {
        step = 2 * k + 2;
    }
    return DragTaskClamp16(step);
}

CDragTask::CDragTask() = default;

// A drag that ends without a button release would otherwise leave the mouse cursor hidden.
CDragTask::~CDragTask()
{
    if (m_cursorHidden) {
        ShowMouseCursor();
    }
}

// ShowCursor only changes a counter, and the cursor is hidden while that is below 0. Looping to
// the first negative value hides it whatever the count was; ShowMouseCursor goes back to 0 in the
// same way.
void CDragTask::HideMouseCursor()
{
    while (ShowCursor(FALSE) >= 0) {
    }
}

void CDragTask::ShowMouseCursor()
{
    while (ShowCursor(TRUE) < 0) {
    }
}

// The key counts as held only until the task clears it, so a key whose effect has been used up
// does not act again in the same drag although it is still down.
bool CDragTask::CtrlHeld() const
{
    return GetModifierKeys().ctrl && !m_ctrlCleared;
}

bool CDragTask::AltHeld() const
{
    return GetModifierKeys().alt && !m_altCleared;
}

bool CDragTask::ShiftHeld() const
{
    return GetModifierKeys().shift;
}

// Order matters here: the item is set before BackupRegion, which chooses what to save by its type,
// the copy is made after the backup, and the staves' flags are kept before PrepareContext can
// change them.
void CDragTask::Begin(CVesDoc* doc, CScoreItem* item, uint32_t commandId)
{
    Init(doc, commandId);
    SetChanged(false);
    m_notYetMoved = 1;
    m_barItem = 0;
    m_axisLockAllowed = 1;
    m_itemPlaced = 0;
    m_ctrlCleared = false;
    m_altCleared = false;
    m_state = CDragState {};
    m_copyPartner = nullptr;
    m_item = item;
    // Ctrl makes a copy-drag only with the selection tool and without Alt.
    m_copyDrag =
        item != nullptr && GetModifierKeys().ctrl && !GetModifierKeys().alt && CurrentTool().tool == kToolSelect ? 1
                                                                                                                 : 0;
    // The copy is made after the region is saved, so that undo leaves no copy behind.
    BackupRegion(m_track, m_bar, m_track, m_bar);
    BackupItemsMeasure();
    if (m_copyDrag != 0 && item->IsCopyDraggable()) {
        DuplicateForCopy();
    }
    if (m_pageRec != nullptr) {
        RECT page {};
        m_pageRec->GetPageRect(page);
        m_limits = page;
    }
    // PrepareContext calls SetActiveStaff, so the drawn flags are noted first for
    // RestoreActiveStaves to put back at the release.
    KeepActiveStaves();
    PrepareContext();
    if (m_trkBarRec != nullptr) {
        m_trkBarRec->SetContext();
        if (m_staffRec != nullptr) {
            // The staff is set after the measure's SetContext so that the staff of this drag is
            // the one that remains.
            Current().staff = m_staffRec;
        }
        m_trkBarRec->GetClefAndKeyAt(static_cast<uint16_t>(GetSavedCursor().position), &m_state.clef, &m_state.key);
    }
    if (m_item != nullptr) {
        // Moving a clef affects the music after it, so everything is redrawn and the item's own
        // area needs no separate mark.
        if (m_item->IsClef()) {
            SetRedrawAll(true);
        }
        if (!IsRedrawAll()) {
            m_item->Invalidate();
        }
        // From here on this decides the units: measure items are moved in measure offsets and
        // staff units, others in page units.
        m_barItem = m_item->IsBarItem() ? 1 : 0;
        m_state.frame = GrabsTextFrame(m_item, Current().handleHit);
    }
}

void CDragTask::BackupItemsMeasure()
{
    // A mark drawn away from its own measure is pressed in another one, which the cursor names; the drag still
    // takes the mark out of its own measure.
    if (m_item == nullptr || !m_item->IsBarItem() || m_score == nullptr) {
        return;
    }
    auto* item = static_cast<CBarItem*>(m_item);
    if (!item->IsInTrack()) {
        return;
    }
    for (int t = 0; t < m_score->GetTrackCount(); ++t) {
        for (int b = 0; b < m_score->GetBarCount(); ++b) {
            if (m_score->GetTrackBar(t, b)->HoldsRecord(item)) {
                // The measure under the cursor has been saved by Begin already; only another one
                // needs saving now.
                if (t != m_track || b != m_bar) {
                    BackupBar(b);
                    BackupTrackBar(t, b);
                }
                return;
            }
        }
    }
}

bool CDragTask::GrabsTextFrame(CScoreItem* item, int16_t hitPart)
{
    // A page text draws no frame; any other framed text is resized by its edges and corners.
    if (item == nullptr || item->GetType() != kTextItem || hitPart == CText::kBodyPart) {
        return false;
    }
    return static_cast<CText*>(item)->IsFramed();
}

// The item and its copy end up side by side. The first of the two is dragged and the second,
// m_copyPartner, stands at the old place. When the copy cannot be made, both pointers stay as they
// were and the drag goes on with the item itself.
void CDragTask::DuplicateForCopy()
{
    if (m_score == nullptr) {
        return;
    }
    auto* barItem = m_item->IsBarItem() ? static_cast<CBarItem*>(m_item) : nullptr;
    if (m_item->IsPageText()) {
        CPageTextArray* texts = m_score->GetPageTextArray();
        const int index = IndexOf(texts, m_item);
        if (index < 0 || texts->InsertCopyAt(index + 1, m_item) == nullptr) {
            return;
        }
        texts->ReconstructElements();
        // Inserting may have moved the array's storage, so both pointers are fetched again by
        // index instead of being kept from before.
        m_item = static_cast<CScoreItem*>(texts->GetAt(index));
        m_copyPartner = static_cast<CScoreItem*>(texts->GetAt(index + 1));
    } else if (barItem != nullptr && !barItem->IsInTrack()) {
        CItemArray* items = m_barRec != nullptr ? m_barRec->GetItems() : nullptr;
        const int index = IndexOf(items, m_item);
        if (index < 0 || items->InsertCopyAt(index + 1, m_item) == nullptr) {
            return;
        }
        items->ReconstructElements();
        m_barRec->RelinkItems();
        m_item = static_cast<CScoreItem*>(items->GetAt(index));
        m_copyPartner = static_cast<CScoreItem*>(items->GetAt(index + 1));
    } else if (barItem != nullptr && m_trkBarRec != nullptr) {
        CBarItem* dragged = m_trkBarRec->DuplicateItem(barItem);
        if (dragged == nullptr) {
            return;
        }
        m_item = dragged;
        // Records lie one after another in the measure's buffer, so the duplicate's partner begins
        // where the dragged record ends.
        m_copyPartner = reinterpret_cast<CBarItem*>(reinterpret_cast<BYTE*>(dragged) + dragged->GetSize());
    }
}

void CDragTask::KeepActiveStaves()
{
    m_activeStaves.clear();
    for (int i = 0; m_lineRec != nullptr && i < m_lineRec->GetStaffCount(); ++i) {
        const CStaff* staff = m_lineRec->GetStaff(i);
        m_activeStaves.push_back(staff != nullptr && (staff->GetStaffFlags() & StaffRecord::kDrawn) != 0);
    }
}

void CDragTask::RestoreActiveStaves()
{
    // The count is checked against the kept list as well, so staves added since the press are left
    // alone.
    for (int i = 0;
         m_lineRec != nullptr && i < m_lineRec->GetStaffCount() && i < static_cast<int>(m_activeStaves.size()); ++i) {
        CStaff* staff = m_lineRec->GetStaff(i);
        if (staff != nullptr) {
            const BYTE flags = staff->GetStaffFlags();
            staff->SetStaffFlags(m_activeStaves[static_cast<size_t>(i)] ? (flags | StaffRecord::kDrawn)
                                                                        : (flags & ~StaffRecord::kDrawn));
        }
    }
    m_activeStaves.clear();
}

// Called again whenever the context may have gone stale: at the press, on the button down and
// after scrolling. Without a page, line or system to draw on, only score and document are set.
void CDragTask::PrepareContext()
{
    CurrentContext& c = Current();
    if (m_pageRec == nullptr || m_pageRec->GetLineCount() == 0 || m_lineRec == nullptr) {
        c.score = m_score;
        c.doc = m_doc;
        return;
    }
    m_lineRec->SetActiveStaff(-1);
    if (m_barRec != nullptr) {
        m_barRec->SetContext();
    }
    if (m_trkBarRec != nullptr) {
        m_trkBarRec->SetContext();
    }
    c.staff = m_staffRec;
    m_lineRec->SetDrawMetrics();
    if (c.artist != nullptr) {
        // Inverting lets a second identical drawing wipe out the first without repainting the page
        // below.
        c.artist->SetDrawMode(kDrawInvert);
    }
}

// Turns the pointer's place into the item's units and records the change since the last call. With
// the last x at 120 units and the new one at 150, dx is 30 and 150 is kept for next time.
void CDragTask::UpdateUnits(int32_t x, int32_t y)
{
    const CurrentContext& c = Current();
    int32_t xUnits = 0;
    int32_t yUnits = 0;
    if (m_barItem == 0) {
        if (m_pageRec != nullptr) {
            xUnits = m_pageRec->PixelsToUnits(x);
            yUnits = m_pageRec->PixelsToUnits(y);
        }
    } else {
        if (m_barRec != nullptr) {
            // The offset is measured from the position pressed at, which stays fixed during the
            // drag, so successive values can be subtracted.
            xUnits = m_barRec->XToOffset(x, m_state.downPos, static_cast<CBarItem*>(m_item));
        }
        if (c.staff != nullptr) {
            yUnits = c.staff->PixelsToUnits(y);
        }
    }
    m_state.dx = DragTaskClamp16(xUnits - m_state.xUnits);
    m_state.dy = DragTaskClamp16(yUnits - m_state.yUnits);
    // The item takes the move at every call, so what it has not taken yet is this move's change.
    m_state.xOffset = m_state.dx;
    m_state.yOffset = m_state.dy;
    m_state.xUnits = DragTaskClamp16(xUnits);
    m_state.yUnits = DragTaskClamp16(yUnits);
}

// Records the start that the later moves are measured from. xUnits and yUnits must be set here in
// the same units UpdateUnits uses, or the first move would make the item jump.
void CDragTask::OnButtonDown(CPoint point)
{
    PrepareContext();
    m_state.down = point;
    m_state.point = point;
    m_state.previous = point;
    HideMouseCursor();
    m_cursorHidden = true;
    const CurrentContext& c = Current();
    if (m_barItem == 0) {
        if (m_pageRec != nullptr) {
            m_state.xUnits = DragTaskClamp16(m_pageRec->PixelsToUnits(point.x));
            m_state.yUnits = DragTaskClamp16(m_pageRec->PixelsToUnits(point.y));
        }
    } else {
        if (m_barRec != nullptr) {
            m_state.downPos = DragTaskClamp16(m_barRec->XToPos(point.x));
            m_state.xUnits =
                DragTaskClamp16(m_barRec->XToOffset(point.x, m_state.downPos, static_cast<CBarItem*>(m_item)));
        }
        if (c.staff != nullptr) {
            m_state.yUnits = DragTaskClamp16(c.staff->PixelsToUnits(point.y));
        }
        m_state.line = DragStaffStep(c.staff, point.y);
    }
    m_state.word1 = 0;
    m_state.word2 = 0;
    m_state.anchor = point;
    // For a measure item the anchor is the item's own x and the staff step pressed on; for others
    // it is the pointer itself.
    if (m_barItem != 0 && m_item != nullptr && m_barRec != nullptr) {
        auto* item = static_cast<CBarItem*>(m_item);
        m_state.anchor.x = m_barRec->PosToXScaled(item->GetPos(), item->GetXOffset());
        if (c.staff != nullptr) {
            m_state.anchor.y = c.staff->StaffPosToY(m_state.line);
        }
    }
    m_state.ctrl = CtrlHeld();
    m_state.alt = AltHeld();
    BeginItemDrag(&m_state);
    // Taken after BeginItemDrag, which receives the state and can still change the anchor.
    GetItemDrawState().dragOffset = POINT { m_state.anchor.x - point.x, m_state.anchor.y - point.y };
}

// Until the pointer has left the threshold nothing is drawn or changed. After that each move wipes
// the old image, updates the state, moves the item and draws the new image, in that order.
void CDragTask::OnMouseMove(CPoint current, CPoint previous, CPoint down)
{
    if (current == previous) {
        return;
    }
    m_state.point = current;
    m_state.previous = previous;
    m_state.down = down;
    CVesView* view = m_doc != nullptr ? m_doc->GetView() : nullptr;
    if (view != nullptr) {
        m_doc->SetViewRulerMarks(TRUE);
    }
    if (m_notYetMoved != 0) {
        const int dxPixels = std::abs(current.x - down.x);
        const int dyPixels = std::abs(current.y - down.y);
        m_state.dxPixels = DragTaskClamp16(dxPixels);
        m_state.dyPixels = DragTaskClamp16(dyPixels);
        if (dxPixels < kThreshold && dyPixels < kThreshold) {
            return;
        }
        // The direction is settled once, as the drag first passes the threshold: 8 pixels across
        // and 3 down make it horizontal, while equal distances leave it vertical.
        if ((m_state.flags & kDragHorizontal) == 0 && dyPixels < dxPixels) {
            m_state.flags |= kDragHorizontal;
        }
        m_notYetMoved = 0;
    }
    // The first real move takes the item off the page and repairs the staves. Later moves only
    // invert the previous image away, which has to happen while the item still looks as it did
    // when that image was drawn.
    if (!IsChanged()) {
        ShowFeedback();
        RedrawLine();
        SetChanged(true);
        GetItemDrawState().dragInProgress = true;
    } else {
        ToggleFeedback(&m_state);
    }
    CWnd* pane = m_doc != nullptr ? m_doc->GetCurrentPaneWindow() : nullptr;
    if (view != nullptr && pane != nullptr && pane->m_hWnd != nullptr) {
        POINT p = current;
        pane->ClientToScreen(&p);
        if (m_doc->AutoScrollViewTo(p)) {
            // Scrolling shifts the page under the pointer, so the drawing context is set up again
            // before anything is converted or drawn.
            PrepareContext();
        }
    }
    // Shift holds the drag to its axis. The previous point is moved onto the axis too; otherwise
    // pressing Shift in mid-drag would report a jump back to it as a move.
    if (ShiftHeld() && m_axisLockAllowed != 0) {
        if ((m_state.flags & kDragHorizontal) != 0) {
            current.y = down.y;
            previous.y = down.y;
        } else {
            current.x = down.x;
            previous.x = down.x;
        }
        m_state.point = current;
        m_state.previous = previous;
    }
    // From here these are signed steps since the last mouse event; during the threshold test above
    // they held absolute distances from the press.
    m_state.dxPixels = DragTaskClamp16(current.x - previous.x);
    m_state.dyPixels = DragTaskClamp16(current.y - previous.y);
    const CurrentContext& c = Current();
    if (c.staff != nullptr) {
        m_state.line = DragStaffStep(c.staff, current.y);
    }
    if (m_barRec != nullptr) {
        // Both ends are converted and then subtracted, because the conversion takes a place on the
        // page, not a distance.
        m_state.dpos = DragTaskClamp16(m_barRec->XToPos(current.x) - m_barRec->XToPos(previous.x));
    }
    UpdateUnits(current.x, current.y);
    m_state.ctrl = CtrlHeld();
    m_state.alt = AltHeld();
    DragItem(&m_state);
    ToggleFeedback(&m_state);
}

// These flags are shared by all drawing, so leaving them set would make ordinary drawing after the
// drag behave like feedback.
void CDragTask::ClearSharedFlags()
{
    GetItemDrawState().dragInProgress = false;
    GetItemDrawState().dragOffset = POINT { 0, 0 };
    GetItemDrawState().feedbackNoHighlight = false;
    GetDrawFlags().dragFeedback = false;
}

void CDragTask::OnButtonUp(CPoint current, CPoint previous, CPoint down)
{
    // The sound is stopped before the drop, while the note still has the pitch that is sounding.
    StopNote();
    if (CArtist* artist = Current().artist) {
        artist->ResetPen();
        artist->SetDrawMode(kDrawCopy);
    }
    m_state.point = current;
    m_state.previous = previous;
    m_state.down = down;
    ClearSharedFlags();
    // A jiggle within the threshold is a click, not a move.
    const bool moved = m_notYetMoved == 0 && current != down;
    m_state.moved = moved;
    // A copy-drag that never moved leaves no copy behind: the duplicate is marked removed now and taken out of
    // its list once the item is dropped, so it is never drawn nor written to the file.
    bool dropPartner = false;
    bool partnerInTrack = false;
    if (m_copyPartner != nullptr && !moved && m_copyPartner->IsBarItem()) {
        auto* partner = static_cast<CBarItem*>(m_copyPartner);
        partner->SetFlags(partner->GetFlags() | BarItemRecord::kRemoved);
        dropPartner = true;
        partnerInTrack = partner->IsInTrack();
    } else if (m_copyPartner != nullptr && !moved && m_copyPartner->IsPageText() && m_score != nullptr) {
        CPageTextArray* texts = m_score->GetPageTextArray();
        const int index = IndexOf(texts, m_copyPartner);
        if (index >= 0) {
            texts->RemoveAt(index);
        }
        m_copyPartner = nullptr;
    }
    if (m_item != nullptr) {
        if (m_item->IsTempo()) {
            // A tempo item takes part in the signature update below, as its change can reach
            // beyond its own measure.
            m_signaturePass = true;
        }
        m_item->Invalidate();
        // For a measure item that did not move, the press and release count as a click.
        if (!moved && m_barItem != 0) {
            ClickItem();
        }
    }
    // A click that changes the item at its drop (Alt on an expression's end handle) is an edit, kept for Undo. The
    // flag byte (selection, drag marks) is no edit of its own.
    // Only an item of the track measure's buffer is looked at: a click of a tool may have replaced a measure's item.
    auto* clickedItem = !moved && m_barItem != 0 && m_trkBarRec != nullptr && m_item != nullptr &&
                                m_trkBarRec->HoldsRecord(static_cast<const CBarItem*>(m_item))
                            ? static_cast<CBarItem*>(m_item)
                            : nullptr;
    // The record's bytes are kept to be compared after the drop, which may change the item even
    // without a move.
    std::vector<BYTE> clicked;
    BYTE clickedFlags = 0;
    if (clickedItem != nullptr) {
        clickedFlags = clickedItem->GetFlags();
        clicked.assign(clickedItem->Rec(), clickedItem->Rec() + clickedItem->GetSize());
    }
    DropItem(&m_state);
    // The drop may have removed or replaced the record, so its address is checked once more before
    // anything is read from it. The flags from before are put in for the comparison only and the
    // new ones restored right after.
    if (clickedItem != nullptr && m_trkBarRec->HoldsRecord(clickedItem)) {
        const BYTE flags = clickedItem->GetFlags();
        clickedItem->SetFlags(clickedFlags);
        const bool changed = static_cast<size_t>(clickedItem->GetSize()) != clicked.size() ||
                             !std::equal(clicked.begin(), clicked.end(), clickedItem->Rec());
        clickedItem->SetFlags(flags);
        if (changed) {
            SetUndoable(true);
        }
    }
    // Clearing the flag keeps the destructor from showing the cursor a second time.
    if (m_cursorHidden) {
        ShowMouseCursor();
        m_cursorHidden = false;
    }
    if (m_doc != nullptr) {
        m_doc->GetSelection()->Recount();
    }
    if ((moved || m_copyDrag != 0) && m_trkBarRec != nullptr) {
        m_trkBarRec->RecalcTimes();
    }
    // A clef placed by a click changes the later systems' starts as one dragged there does.
    if (m_signaturePass && m_score != nullptr && (moved || m_copyDrag != 0 || IsChanged())) {
        m_score->UpdateSignatures(0, FALSE);
    }
    if (m_doc != nullptr) {
        m_doc->GetCursor().voice = m_voice;
    }
    // The duplicate goes only after the drop and the recalculations, since taking it out may move
    // the other records and m_item with them.
    if (dropPartner) {
        DropCopyPartner(partnerInTrack);
    }
    RestoreActiveStaves();
    m_item = nullptr;
}

// m_copyPartner is cleared first because the removal ends the record it points to; the local
// pointer serves only to find it.
void CDragTask::DropCopyPartner(bool inTrack)
{
    const CScoreItem* partner = m_copyPartner;
    m_copyPartner = nullptr;
    if (!inTrack) {
        CItemArray* items = m_barRec != nullptr ? m_barRec->GetItems() : nullptr;
        const int index = IndexOf(items, partner);
        if (index >= 0) {
            items->RemoveAt(index);
            items->ReconstructElements();
            m_barRec->RelinkItems();
        }
    } else if (m_trkBarRec != nullptr && m_trkBarRec->HoldsRecord(static_cast<const CBarItem*>(partner))) {
        // The drop has ended every drag mark: what is still marked removed here is the duplicate.
        m_trkBarRec->PurgeDeleted();
    }
}

// What has to be saved depends on what is dragged: the track array for a track item, the text
// array for a page text, the page setup besides the region for a staff, and for measure items the
// region itself.
BOOL CDragTask::BackupRegion(int firstTrack, int firstBar, int lastTrack, int lastBar)
{
    if (m_item == nullptr) {
        return CScoreTask::BackupRegion(firstTrack, firstBar, lastTrack, lastBar);
    }
    if (!m_item->IsBarItem()) {
        if (m_item->GetType() == kTrackItem) {
            return BackupTrackArray();
        }
        if (m_item->IsPageText()) {
            return BackupPageTextArray();
        }
        if (m_item->GetType() == kStaffItem) {
            BackupPageSetup();
        }
        return CScoreTask::BackupRegion(firstTrack, firstBar, lastTrack, lastBar);
    }
    // A clef or key signature holds for the measures after it too, so the region is stretched to
    // the last one. In a score of 40 measures a clef in measure 10 saves 10 to 39.
    if ((m_item->IsClef() || m_item->IsKeySig()) && m_score != nullptr) {
        lastBar = std::max(lastBar, m_score->GetBarCount() - 1);
    }
    return CScoreTask::BackupRegion(firstTrack, firstBar, lastTrack, lastBar);
}

// Only measure items are told of the start and the end of a drag; other items get nothing but the
// moves.
void CDragTask::BeginItemDrag(CDragState* state)
{
    if (m_item != nullptr && m_item->IsBarItem()) {
        static_cast<CBarItem*>(m_item)->BeginDrag(state);
    }
}

void CDragTask::DragItem(CDragState* state)
{
    if (m_item != nullptr) {
        m_item->DragMove(state);
    }
}

void CDragTask::DropItem(CDragState* state)
{
    if (m_item != nullptr && m_item->IsBarItem()) {
        static_cast<CBarItem*>(m_item)->EndDrag(state);
    }
}

void CDragTask::DrawDragImage(CDragState*)
{
    if (m_item != nullptr && m_item->IsBarItem()) {
        static_cast<CBarItem*>(m_item)->DrawDragImage();
    } else if (m_item != nullptr) {
        m_item->Draw();
    }
}

// Before the drag is under way the item is painted white, which takes it off the page; afterwards
// it is inverted, so that drawing it again removes it.
int CDragTask::FeedbackMode() const
{
    return GetItemDrawState().dragInProgress ? kDrawInvert : kDrawWhite;
}

// Called in pairs around each change of the item. The flags are set only while the image is drawn,
// so that its drawing can differ from normal drawing, and they are cleared even when there was
// nothing to draw on.
void CDragTask::ToggleFeedback(CDragState* state)
{
    GetDrawFlags().dragFeedback = true;
    GetItemDrawState().feedbackNoHighlight = true;
    CWnd* pane = m_doc != nullptr ? m_doc->GetCurrentPaneWindow() : nullptr;
    const bool ownDC = pane != nullptr && pane->m_hWnd != nullptr;
    // With a window the image goes to a device context of its own; without one it goes to whatever
    // context is current, or nowhere.
    CClientDC* dc = ownDC ? new CClientDC(pane) : nullptr;
    if (dc != nullptr) {
        PushDrawDC(dc);
    }
    CArtist* artist = Current().artist;
    if (GetDrawDC() != nullptr && artist != nullptr) {
        artist->PushColor();
        artist->SetFontSpec(GetDefaultFonts().music);
        const int mode = FeedbackMode();
        if (mode == kDrawWhite) {
            artist->SetTextColorIndex(CArtist::kWhite);
            artist->SetColor(CArtist::kWhite);
        }
        artist->SetDrawMode(mode);
        DrawDragImage(state);
        artist->SetDrawMode(kDrawCopy);
        artist->PopColor();
    }
    // The context is taken off the stack before it is deleted, so the stack never holds a dead
    // pointer.
    if (dc != nullptr) {
        PopDrawDC();
        delete dc;
    }
    GetItemDrawState().feedbackNoHighlight = false;
    GetDrawFlags().dragFeedback = false;
}

// A copied note or other copy-draggable item must stay visible at its old place, so it is not
// painted white. For the rest the flag is still off at this point, which is why ToggleFeedback
// erases instead of inverting.
void CDragTask::ShowFeedback()
{
    const bool keepsItem = m_copyDrag != 0 && m_item != nullptr && (m_item->IsNoteOrRaw() || m_item->IsCopyDraggable());
    if (!GetItemDrawState().dragInProgress && !keepsItem) {
        ToggleFeedback(&m_state);
    }
    GetItemDrawState().dragInProgress = true;
}

// Repairs the staves after the white drawing has cut holes in them. A page that is not on view is
// skipped, as there is nothing to repair.
void CDragTask::RedrawLine()
{
    if (m_pageRec == nullptr || m_pageRec->GetLineCount() == 0 || m_lineRec == nullptr || m_doc == nullptr) {
        return;
    }
    if (m_page != m_doc->GetCursor().page && !m_doc->IsMultiPage()) {
        return;
    }
    CWnd* pane = m_doc->GetPagePaneWindow(m_page);
    if (pane == nullptr || pane->m_hWnd == nullptr) {
        return;
    }
    CClientDC dc(pane);
    PushDrawDC(&dc);
    CurrentContext& c = Current();
    if (m_doc->IsMultiPage()) {
        m_pageRec->GetPageRect(c.pageRect);
    }
    if (c.artist != nullptr) {
        c.artist->SetDrawMode(kDrawCopy);
    }
    for (int i = 0; i < m_lineRec->GetStaffCount(); ++i) {
        CStaff* staff = m_lineRec->GetStaff(i);
        if (staff != nullptr && (staff->GetStaffFlags() & StaffRecord::kVisible) != 0) {
            staff->Draw();
        }
    }
    if (c.artist != nullptr) {
        // Feedback expects inverted drawing again once the staves have been drawn in the normal
        // mode.
        c.artist->SetDrawMode(kDrawInvert);
    }
    PopDrawDC();
}

// std::clamp needs its upper limit to be no lower than the first; taking the larger of the two
// keeps that true even for an empty page rectangle, which gives its left edge. ClampY does the
// same with the top.
int32_t CDragTask::ClampX(int32_t x)
{
    return std::clamp<int32_t>(x, m_limits.left, std::max<int32_t>(m_limits.left, m_limits.right));
}

int32_t CDragTask::ClampY(int32_t y)
{
    return std::clamp<int32_t>(y, m_limits.top, std::max<int32_t>(m_limits.top, m_limits.bottom));
}

// An unselected item is added, a note by the part that was hit. A selected item that is no note
// changes only with Shift or Ctrl, which removes it. For a selected note a plain click leaves just
// the clicked part selected, while Shift or Ctrl switches that one head on or off.
void CDragTask::ClickItem()
{
    if (m_item == nullptr || !m_item->IsBarItem() || m_doc == nullptr) {
        return;
    }
    auto* item = static_cast<CBarItem*>(m_item);
    if (item->IsTempo() && (LoadU8(item->Rec() + TempoRecord::kSecondFlags) & TempoRecord::kScoreWide) != 0) {
        return;
    }
    const HitState& hit = GetHitState();
    if (item->IsNoteOrRest() && hit.tool != PaletteTool::kNotes) {
        return;
    }
    // With the selection tool a click changes only the selection, which needs no Undo step;
    // OnButtonUp turns Undo on again if the drop alters the record.
    if (CurrentTool().tool == kToolSelect) {
        SetUndoable(false);
    }
    CSelect* selection = m_doc->GetSelection();
    CTrkBar* trkBar = item->IsInTrack() ? m_trkBarRec : nullptr;
    const bool shiftCtrl = GetModifierKeys().shift || GetModifierKeys().ctrl;
    const bool note = item->IsNoteOrRaw();
    const int16_t part = note ? hit.part : kWholeItemPart;
    bool add = item->IsSelected(kWholeItemPart) == FALSE;
    if (!add && !note) {
        if (shiftCtrl) {
            selection->DeselectItem(item, kWholeItemPart, trkBar);
        }
    } else if (!add && note) {
        auto* raw = static_cast<CRawNote*>(item);
        if (!shiftCtrl) {
            selection->DeselectItem(item, kWholeItemPart, trkBar);
            add = true;
        } else if (part >= 0 && part < raw->GetHeadCount()) {
            if (raw->IsHeadSelected(part)) {
                selection->DeselectItem(item, part, trkBar);
            } else {
                selection->AddItem(item, part, trkBar);
            }
        }
    }
    if (add && item->IsClickSelectable()) {
        selection->AddItem(item, part, trkBar);
    }
    item->Invalidate();
}

// Moves the head one step in the direction of the pointer's last move, a negative dyPixels being
// up. Returns FALSE without touching the note when the pointer stood still or the head does not
// exist.
BOOL CDragTask::StepHead(CDragState* state, CRawNote* note, int16_t head, BOOL play)
{
    if (state == nullptr || note == nullptr || state->dyPixels == 0 || head < 0 || head >= note->GetHeadCount()) {
        return FALSE;
    }
    const int before = note->GetHeadKey(head);
    const BOOL moved = note->MoveHeadTo(head, state->clef, state->key, state->dyPixels < 0 ? TRUE : FALSE,
                                        GetPreferences().GetDragChromatically() ? TRUE : FALSE);
    const int after = note->GetHeadKey(head);
    // The old pitch is silenced before the new one starts, so only one note sounds however far the
    // drag goes; StopNote ends the last one.
    if (moved && play && after != before) {
        const int voice = note->GetVoice();
        PlayNote(static_cast<int16_t>(before), 0, static_cast<int16_t>(voice));
        PlayNote(static_cast<int16_t>(after), LoadU8(note->GetHead(head) + HeadRecord::kVelocity),
                 static_cast<int16_t>(voice));
    }
    return moved;
}

// Every sound of a drag passes through here, so the preference and the exception for tablature
// tracks apply to the starting and the stopping of a note alike.
void CDragTask::PlayNote(int16_t pitch, int16_t velocity, int16_t voice)
{
    if (!GetPreferences().GetPlayNotes() || m_trackRec == nullptr || m_trackRec->IsTablature()) {
        return;
    }
    m_trackRec->PlayNote(pitch, velocity, voice, false);
}
