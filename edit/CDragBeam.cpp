/*
 * Lets a beam be reshaped on a private copy and writes the result back at the drop. BeginItemDrag
 * saves the track measures, marks the beam removed and points m_item at the copy, so the drag
 * works on that. DropItem points m_item back at the beam, resizes its record if the segment count
 * changed, copies the new contents in and then refits the tuplets.
 */
#include "edit/CDragBeam.h"

#include <cstring>

#include "items/BeamRecord.h"
#include "items/CBeam.h"
#include "items/ItemShared.h"
#include "items/SpannerRecord.h"
#include "platform/core/LittleEndian.h"
#include "score/CScore.h"
#include "score/CSelect.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ItemRecord.h"

namespace {

// A tuplet whose style has this bit keeps its side when the beam over it turns.
constexpr BYTE kKeepsSide = 0x10;

BYTE SideOf(CBeam* beam)
{
    return LoadU8(beam->Segment(0) + BeamSegment::kFlags) & BeamSegment::kFirstUp;
}

} // namespace

int CDragBeam::Capacity()
{
    return CBeam::SizeFor(BeamRecord::kMaxSegments);
}

void CDragBeam::BeginItemDrag(CDragState*)
{
    m_beam = nullptr;
    m_work = nullptr;
    if (m_item == nullptr || !m_item->IsBeam() || m_score == nullptr) {
        return;
    }
    auto* beam = static_cast<CBeam*>(m_item);
    // The lower bound guarantees the first segment that SideOf reads. On refusal m_beam stays
    // null, which makes DropItem return at once.
    if (beam->GetSize() < CBeam::SizeFor(1) || beam->GetSize() > Capacity()) {
        // Nothing the working copy cannot hold is dragged.
        m_refused = true;
        m_item = nullptr;
        return;
    }
    m_beam = beam;
    beam->Invalidate();
    if (m_bar > 0) {
        BackupTrackBar(m_track, m_bar - 1);
    }
    // The end bar counts from the beam's own measure: with m_bar 5 and end bar 2, measures 5, 6
    // and 7 are saved.
    for (int k = 0; k <= beam->GetEndBar() && m_bar + k < m_score->GetBarCount(); ++k) {
        BackupTrackBar(m_track, m_bar + k);
    }
    m_side = SideOf(beam);
    beam->SetFlags(beam->GetFlags() | BarItemRecord::kRemoved);
    // Rounded up to whole 8-byte words, which also align the copied object: 100 bytes would take
    // 13 words.
    m_buffer.assign(static_cast<size_t>(Capacity() + 7) / 8, 0);
    std::memcpy(m_buffer.data(), static_cast<const void*>(beam), static_cast<size_t>(beam->GetSize()));
    m_work = reinterpret_cast<CBarItem*>(m_buffer.data());
    // The copy's size field claims its whole room, so that the beam's own operations reshape it in place.
    m_work->SetSize(static_cast<int16_t>(Capacity()));
    m_item = m_work;
}

void CDragBeam::DrawDragImage(CDragState*)
{
    if (m_work != nullptr) {
        m_work->PrepareDraw();
        m_work->DrawItem();
    }
}

void CDragBeam::DropItem(CDragState* state)
{
    if (m_beam == nullptr || m_work == nullptr || state == nullptr) {
        return;
    }
    // Done before the movement test, so a plain press also gets the beam back and m_item no longer
    // points into the buffer.
    m_beam->SetFlags(m_beam->GetFlags() & ~BarItemRecord::kRemoved);
    m_item = m_beam;
    if (!state->moved) {
        if (!m_beam->IsSelected(kWholeItemPart) && m_doc != nullptr) {
            m_doc->GetSelection()->AddItem(m_beam, GetHitState().part, m_trkBarRec);
            m_beam->Invalidate();
        }
        return;
    }
    if (m_trkBarRec == nullptr) {
        return;
    }
    m_trkBarRec->SetContext();
    auto* work = static_cast<CBeam*>(m_work);
    // The size field still claims the full capacity; it must shrink to the segments in use, or
    // delta would measure the spare room.
    work->SetSize(CBeam::SizeFor(work->SegmentsInRecord()));
    work->EndDrag(state);
    const int delta = work->GetSize() - m_beam->GetSize();
    if (delta != 0) {
        CBarItem* moved = m_trkBarRec->ResizeItem(m_beam, delta);
        if (moved == nullptr) {
            return;
        }
        // The track measure's records moved: the beam is fetched again.
        m_beam = moved;
        m_item = moved;
    }
    // The object's leading word is left out; just the record behind it is replaced.
    std::memcpy(m_beam->Rec(), work->Rec(), static_cast<size_t>(work->GetSize() - ItemRecord::kObjectWord));
    m_beam->Invalidate();
    RefitTuplets(SideOf(static_cast<CBeam*>(m_beam)) != m_side);
}

void CDragBeam::RefitTuplets(bool sideChanged)
{
    const BYTE voice = m_beam->GetVoice();
    const int start = m_beam->GetPos();
    // A beam that ends in a later measure covers the rest of this one, so the limit lies past the
    // last position, 1023.
    const int end = m_beam->GetEndBar() == 0 ? m_beam->GetEndPos() : 1024;
    for (CBarItem* item : m_trkBarRec->LiveItems()) {
        if (item->GetType() != kTupletItem || item->GetVoice() != voice || item->GetPos() < start ||
            item->GetEndPos() > end) {
            continue;
        }
        item->Invalidate();
        const bool keeps = (LoadU8(item->Rec() + TupletRecord::kStyle) & kKeepsSide) != 0;
        item->Flip(!sideChanged || keeps ? -1 : 0);
        item->Invalidate();
    }
}
