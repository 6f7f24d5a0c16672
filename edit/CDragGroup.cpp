/*
 * Drags the selected items of the selection's range together. BeginItemDrag backs up the track
 * measures involved and collects the items, with the beams, tuplets and spanners attached to the
 * collected notes, into m_links; DragItem then moves those entries in place, and DropItem puts the
 * track measures they belong to in order again and empties the list. The later steps depend on
 * what the press left in m_links, m_anchor and the first and last note positions. The current
 * context is shared state, so an entry's track measure is made current before the entry is worked
 * on.
 */
#include "edit/CDragGroup.h"

#include <algorithm>
#include <cstdlib>

#include "draw/CArtist.h"
#include "draw/CurrentContext.h"
#include "draw/DrawContext.h"
#include "draw/DrawSettings.h"
#include "items/CBeam.h"
#include "items/CRawNote.h"
#include "items/CTieType.h"
#include "items/ItemShared.h"
#include "items/NoteRecord.h"
#include "platform/app/CPaintDC.h"
#include "platform/app/CWnd.h"
#include "platform/core/LittleEndian.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CSelect.h"
#include "score/CStaff.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ItemRecord.h"

namespace {

// Bounds of a dragged note's position within its measure. A measure is 1024 units long, so a note
// may stand up to 64 units before its measure or exactly at its end.
constexpr int kMinPos = -64;
constexpr int kMaxPos = 1024;

// Decides which types join the group through their own selection. A type that fails here can still
// be dragged along, because AppendLinks adds whatever is attached to a collected note without
// asking this.
bool IsCollected(const CBarItem* item)
{
    switch (item->GetType()) {
    case kLyricItem:
    case kTextItem:
    case kPageTextItem:
    case kCrescItem:
    case kDynamicItem:
    case kChordItem:
    case kSymbolItem:
    case kGraphicItem:
    case kPictItem:
    case kSlurItem:
    case kTupletItem:
        return true;
    default:
        return item->IsNoteRestOrRaw();
    }
}

// The track measure of a track that holds a record: the given measure or one before it; null when none does.
CTrkBar* OwnerOf(CScore* score, int track, int bar, const CBarItem* record)
{
    // Items are compared by address, walking back from the given measure. A spanner kept two
    // measures earlier is found on the third round.
    for (int b = bar; b >= 0; --b) {
        CTrkBar* trkBar = score->GetTrackBar(track, b);
        for (CBarItem* item : trkBar->LiveItems()) {
            if (item == record) {
                return trkBar;
            }
        }
    }
    return nullptr;
}

} // namespace

// The result is null for an item of any other type as well, so callers use it as their test for a
// pressed note.
CRawNote* CDragGroup::PressedNote() const
{
    return m_item != nullptr && m_item->IsNoteOrRaw() ? static_cast<CRawNote*>(m_item) : nullptr;
}

// False means that the list is full, and that is tested before the search for duplicates. An item
// already listed counts as success and keeps its first entry, so a beam shared by four selected
// notes is moved once a step, not four times.
bool CDragGroup::Append(CBarItem* item, CTrkBar* trkBar, int32_t barOffset)
{
    if (static_cast<int>(m_links.size()) >= kCapacity) {
        return false;
    }
    for (const Entry& e : m_links) {
        if (e.item == item) {
            return true;
        }
    }
    m_links.push_back(Entry { item, trkBar, barOffset });
    return true;
}

void CDragGroup::AppendLinks(CRawNote* note, CTrkBar* trkBar, int32_t barOffset)
{
    const int bar = trkBar->GetMeasure();
    const int track = trkBar->GetTrackIndex();
    for (int16_t kind : { CTrkBar::kSpannersEnding, CTrkBar::kSpannersStarting, CTrkBar::kTuplets, CTrkBar::kBeams }) {
        for (CBarItem* link : trkBar->CollectAttached(note, kind)) {
            // A spanner ending here may lie in an earlier measure, outside the selection: its measure is saved
            // before anything moves it.
            CTrkBar* owner = OwnerOf(m_score, track, bar, link);
            if (owner == nullptr) {
                continue;
            }
            BackupTrackBar(track, owner->GetMeasure());
            // The offset is restated for the measure that holds the link. For a note in measure 5
            // with offset 2048, a slur kept in measure 4 gets 2048 - 1024 = 1024; a link from
            // before the selection can get a negative one.
            if (!Append(link, owner, barOffset - 1024 * (bar - owner->GetMeasure()))) {
                return;
            }
        }
    }
}

void CDragGroup::BeginItemDrag(CDragState* state)
{
    // Cleared ahead of the checks, so a press that returns early leaves an empty group, which
    // DragItem ignores.
    m_links.clear();
    m_anchor = -1;
    if (m_score == nullptr || m_doc == nullptr || state == nullptr) {
        return;
    }
    m_lastStep = state->line;
    if (CRawNote* pressed = PressedNote()) {
        const int16_t head = GetHitState().part;
        // Pressing a note that is not wholly selected marks the head under the pointer, because
        // StepNote and StopNote work only on selected heads. DropItem takes the mark off again.
        if (!pressed->IsSelected(kWholeItemPart) && head >= 0 && head < pressed->GetHeadCount()) {
            BYTE* shape = pressed->GetHead(head) + HeadRecord::kShape;
            StoreU8(shape, LoadU8(shape) | HeadRecord::kSelected);
        }
        for (int h = 0; h < pressed->GetHeadCount(); ++h) {
            if (pressed->IsHeadSelected(h)) {
                PlayNote(pressed->GetHeadKey(h), LoadU8(pressed->GetHead(h) + HeadRecord::kVelocity),
                         pressed->GetVoice());
            }
        }
    }
    const CSelect::Range& range = m_doc->GetSelection()->GetRange();
    // The range is cut down to the tracks and measures that exist. If nothing remains, the first
    // index exceeds the last and the loops do not run.
    const int firstTrack = std::max<int>(range.firstTrack, 0);
    const int lastTrack = std::min<int>(range.lastTrack, m_score->GetTrackCount() - 1);
    const int firstBar = std::max<int>(range.firstBar, 0);
    const int lastBar = std::min<int>(range.lastBar, m_score->GetBarCount() - 1);
    CTrkBar* before = Current().trkBar;
    bool first = true;
    for (int t = firstTrack; t <= lastTrack; ++t) {
        for (int b = firstBar; b <= lastBar; ++b) {
            // Each measure of the range is saved, even one without a selected item, before
            // DragItem can move anything in it.
            BackupTrackBar(t, b);
            CTrkBar* trkBar = m_score->GetTrackBar(t, b);
            trkBar->SetContext();
            const int32_t barOffset = 1024 * (b - firstBar);
            for (CBarItem* item : trkBar->LiveItems()) {
                // A full list ends only the walk through this measure. The outer loops go on, so
                // the remaining measures are still backed up.
                if (static_cast<int>(m_links.size()) >= kCapacity) {
                    break;
                }
                // The pressed item joins the group even when it is not wholly selected.
                if (!IsCollected(item) || (!item->IsSelected(kWholeItemPart) && item != m_item)) {
                    continue;
                }
                if (item == m_item) {
                    m_anchor = static_cast<int32_t>(m_links.size());
                }
                if (!item->IsNoteOrRaw()) {
                    Append(item, trkBar, barOffset);
                } else {
                    // The position is read as a signed 16-bit value, so a note just before its
                    // measure counts as -16, say, and not as 65520.
                    const int32_t at = barOffset + static_cast<int16_t>(item->GetPos());
                    if (first) {
                        m_firstNotePos = at;
                        first = false;
                    }
                    // The last note is the last one in the order of the walk, track by track and
                    // then measure by measure, which need not be the one with the highest
                    // position.
                    m_lastNotePos = at;
                    if (Append(item, trkBar, barOffset)) {
                        AppendLinks(static_cast<CRawNote*>(item), trkBar, barOffset);
                    }
                }
                item->Invalidate();
            }
        }
    }
    if (before != nullptr) {
        before->SetContext();
    }
}

// Works on positions counted from the selection's first measure and returns one relative to the
// entry's own measure. With the first note at 0, the last at 512 and a delta of 64, a note at 256
// goes to 288 whichever end is pressed: 256 * 576 / 512, or 512 - 256 * 448 / 512. The division
// needs a span other than 0, which is why DragItem drops Ctrl when the span is below 1.
int32_t CDragGroup::StretchedPos(int32_t cumulative, int32_t barOffset, int32_t delta) const
{
    const int32_t span = m_lastNotePos - m_firstNotePos;
    // Scaled about the first and last notes: the pressed end moves by delta, the other end stays.
    const bool pressedIsLast = m_anchor >= 0 && m_anchor == static_cast<int32_t>(m_links.size()) - 1;
    const int32_t p = cumulative - m_firstNotePos;
    const int32_t moved = pressedIsLast ? p * (span + delta) / span : span - (span - p) * (span - delta) / span;
    return m_firstNotePos + moved - barOffset;
}

// Looks up the notes at both ends by voice and position; one selected end is enough. DragItem
// leaves such a spanner or beam alone, since it follows its notes and a move of its own would be
// added on top.
bool CDragGroup::HasSelectedEnd(CBarItem* spanner, CTrkBar* trkBar)
{
    const BYTE voice = spanner->GetVoice();
    CBarItem* start = trkBar->FindNoteNearPos(voice, static_cast<int16_t>(spanner->GetPos()), 0);
    if (start != nullptr && start->IsSelected(kWholeItemPart)) {
        return true;
    }
    // The end measure is stored as a distance from the spanner's own measure, 0 meaning the same
    // one. When there is no such later measure, the start note alone decides.
    CTrkBar* endBar = spanner->GetEndBar() == 0 ? trkBar : trkBar->GetLaterTrkBar(spanner->GetEndBar());
    CBarItem* end =
        endBar != nullptr ? endBar->FindNoteNearPos(voice, static_cast<int16_t>(spanner->GetEndPos()), 0) : nullptr;
    return end != nullptr && end->IsSelected(kWholeItemPart);
}

void CDragGroup::StepNote(CDragState* state, CRawNote* note, CTrkBar* trkBar)
{
    // Clef and key are looked up for each note, as the notes of one group can stand under
    // different ones, and are handed to StepHead in the state.
    trkBar->GetClefAndKeyAt(note->GetPos(), &state->clef, &state->key);
    const CStaff* staff = Current().staff;
    // A missing staff or a space of 0 falls back to 1, which keeps the division below valid.
    const int space = staff != nullptr && staff->GetSpace() > 0 ? staff->GetSpace() : 1;
    int n = std::abs(state->dyPixels * 2 / space);
    // The count is halved after each pass, so the passes grow far more slowly than the distance.
    // With a space of 8, a move of 20 pixels gives n = 5 and three passes (5, 2, 1); a very small
    // move gives n = 0 and still one pass.
    do {
        for (int h = 0; h < note->GetHeadCount(); ++h) {
            if (note->IsHeadSelected(h)) {
                StepHead(state, note, static_cast<int16_t>(h), note == m_item ? TRUE : FALSE);
            }
        }
        n /= 2;
    } while (n > 0);
    note->SetStemDirection(3, FALSE);
}

void CDragGroup::DragItem(CDragState* state)
{
    if (state == nullptr || m_links.empty()) {
        return;
    }
    // state->line is an absolute staff step, so the step from the previous call is subtracted to
    // get the movement of this one.
    const int32_t stepDelta = state->line - m_lastStep;
    m_lastStep = state->line;
    if (CtrlHeld() && m_lastNotePos - m_firstNotePos < 1) {
        ClearCtrl();
    }
    const bool horizontal = (state->flags & kDragHorizontal) != 0;
    const bool stretch = CtrlHeld();
    const int count = static_cast<int>(m_links.size());
    // When moving right the list is walked from its end, so notes further on are tried first. One
    // that reaches the bound then stops those before it from closing up on it.
    const bool reverse = horizontal && state->dpos >= 1;
    bool limit = false;
    for (int k = 0; k < count; ++k) {
        const Entry& e = m_links[static_cast<size_t>(reverse ? count - 1 - k : k)];
        CBarItem* item = e.item;
        e.trkBar->SetContext();
        if (item->IsNoteOrRaw()) {
            auto* note = static_cast<CRawNote*>(item);
            if (!horizontal) {
                if (state->dyPixels != 0) {
                    StepNote(state, note, e.trkBar);
                }
            } else if (!limit) {
                const int32_t pos = static_cast<int16_t>(note->GetPos());
                int32_t moved = pos + state->dpos;
                if (stretch) {
                    moved = StretchedPos(e.barOffset + pos, e.barOffset, state->dpos);
                }
                // Landing exactly on a bound already counts as the limit. A note at 1000 moved by
                // 24 reaches 1024 and one moved by 40 is clamped to 1024; both are still placed,
                // and only the notes after them in this walk stay.
                if (moved < kMinPos + 1 || moved > kMaxPos - 1) {
                    // The rest of this move leaves the other notes where they are.
                    limit = true;
                }
                note->MoveToPos(static_cast<uint16_t>(static_cast<int16_t>(std::clamp(moved, kMinPos, kMaxPos))));
            }
        } else if (item->IsRest()) {
            // A rest moves along one axis at a time, sideways by position or up and down by the
            // staff steps since the last call.
            item->MoveBy(horizontal ? state->dpos : 0, horizontal ? 0 : static_cast<int16_t>(-stepDelta));
        } else if ((item->IsBeam() || CTieType::IsSpannerType(item->GetType())) && HasSelectedEnd(item, e.trkBar)) {
            continue;
        } else {
            // The remaining items follow the pointer on both axes, whether or not the drag is
            // horizontal.
            item->MoveBy(state->dx, static_cast<int16_t>(-state->dy));
        }
    }
    if (m_trkBarRec != nullptr) {
        m_trkBarRec->SetContext();
    }
}

void CDragGroup::DropItem(CDragState* state)
{
    if (state == nullptr) {
        return;
    }
    // Takes back the head mark set at the press. After a real move the head is then selected
    // properly, through the document's selection, with the track measure recorded for the pressed
    // entry.
    if (CRawNote* pressed = PressedNote(); pressed != nullptr && !pressed->IsSelected(kWholeItemPart)) {
        const int16_t head = GetHitState().part;
        pressed->DeselectPart(head);
        if (state->moved && m_anchor >= 0 && m_doc != nullptr) {
            m_doc->GetSelection()->AddItem(pressed, head, m_links[static_cast<size_t>(m_anchor)].trkBar);
        }
    }
    if (!state->moved) {
        return;
    }
    const bool horizontal = (state->flags & kDragHorizontal) != 0;
    // Many entries can share a track measure, so each is listed once and sorted and recalculated
    // once.
    std::vector<CTrkBar*> touched;
    for (const Entry& e : m_links) {
        e.trkBar->SetContext();
        if (e.item->IsBeam()) {
            e.item->SetKindByte(e.item->GetKindByte() | BeamRecord::kRegroup);
        } else if (e.item->IsNoteOrRaw() && !horizontal) {
            // Only a vertical drag steps the heads, so only then are the accidentals renewed, and
            // that comes before the note is laid out with them.
            e.trkBar->UpdateAccidentals();
            e.item->Layout();
        }
        e.item->Invalidate();
        if (std::find(touched.begin(), touched.end(), e.trkBar) == touched.end()) {
            touched.push_back(e.trkBar);
        }
    }
    // This has to come before m_links is cleared, because it walks that list, and before the
    // recalculation, so that the measures are put in order with their items finished.
    FinishItems();
    for (CTrkBar* trkBar : touched) {
        // The horizontal moves can leave items out of order, so they are sorted before the times
        // are worked out.
        trkBar->SortItems();
        trkBar->RecalcTimes();
        trkBar->UpdateMarkedItems();
        trkBar->InvalidateItems();
    }
    m_links.clear();
    if (m_trkBarRec != nullptr) {
        m_trkBarRec->SetContext();
    }
}

void CDragGroup::FinishItems()
{
    // The moved items not bound to a note end their drag where they stand; the others follow their notes. The
    // track measure's walk clears the part-selected bit as it goes, so the items to finish are listed here rather
    // than marked in their records.
    for (const Entry& e : m_links) {
        CBarItem* item = e.item;
        const BYTE flags = item->GetFlags();
        // A multi-measure rest's end of drag copies its offsets to the other tracks under Ctrl: standing still it
        // has nothing to copy.
        if (item->IsNoteLinked() || item->GetType() == kMultiRestItem || (flags & BarItemRecord::kSelected) == 0 ||
            (flags & BarItemRecord::kRemoved) != 0) {
            continue;
        }
        e.trkBar->SetContext();
        // Start and saved position both equal the present one, so EndDrag sees an item that has
        // not moved sideways and does not apply the drag a second time.
        CDragState still;
        still.startPos = item->GetPos();
        still.savedPos = item->GetPos();
        item->EndDrag(&still);
    }
}

void CDragGroup::ToggleFeedback(CDragState*)
{
    if (m_doc == nullptr || m_score == nullptr) {
        return;
    }
    // Both flags hold only while the feedback is drawn. The one early return stands above them, so
    // they are lowered again on the way out.
    GetDrawFlags().dragFeedback = true;
    GetItemDrawState().feedbackNoHighlight = true;
    const int mode = FeedbackMode();
    for (const Entry& e : m_links) {
        CBar* bar = e.trkBar->GetBar();
        CLine* line = bar != nullptr ? bar->GetLine() : nullptr;
        CWnd* pane = line != nullptr ? m_doc->GetPagePaneWindow(line->GetPageIndex()) : nullptr;
        // Entries can lie on different pages, so each finds its own pane; one whose page has no
        // window is not drawn.
        if (pane == nullptr || pane->m_hWnd == nullptr) {
            continue;
        }
        CClientDC dc(pane);
        // The device context lives for one round of the loop, so it is popped before the round
        // ends, and the artist is fetched only after the push.
        PushDrawDC(&dc);
        e.trkBar->SetContext();
        if (CArtist* artist = Current().artist) {
            artist->SetDrawMode(mode);
            e.item->PrepareDraw();
            e.item->Draw();
            artist->SetDrawMode(kDrawCopy);
        }
        PopDrawDC();
    }
    if (m_trkBarRec != nullptr) {
        m_trkBarRec->SetContext();
    }
    GetItemDrawState().feedbackNoHighlight = false;
    GetDrawFlags().dragFeedback = false;
}

// Sends velocity 0 for the heads that are selected now, at the keys they have now. For a note not
// wholly selected this depends on the mark made at the press, so it has to run before DropItem
// removes it.
void CDragGroup::StopNote()
{
    if (CRawNote* pressed = PressedNote()) {
        for (int h = 0; h < pressed->GetHeadCount(); ++h) {
            if (pressed->IsHeadSelected(h)) {
                PlayNote(pressed->GetHeadKey(h), 0, pressed->GetVoice());
            }
        }
    }
}
