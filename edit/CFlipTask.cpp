#include "edit/CFlipTask.h"

#include "items/BeamRecord.h"
#include "items/CBeam.h"
#include "items/CNote.h"
#include "items/CTieType.h"
#include "items/NoteRecord.h"
#include "score/CTrkBar.h"
#include "score/ItemTypes.h"

void CFlipTask::Execute()
{
    CCruise::Execute();
    KeepOnlyIfChanged();
}

void CFlipTask::ProcessItem()
{
    auto* item = static_cast<CBarItem*>(m_item);
    if (item == nullptr || m_trkBarRec == nullptr) {
        return;
    }
    if (item->IsNote()) {
        m_notes.push_back(item);
        return;
    }
    if (GetCommandID() != kFlipCommand) {
        return;
    }
    item->Invalidate();
    // A spanner whose start note is selected turns with that note's stem.
    if (CTieType::IsSpannerType(item->GetType())) {
        CBarItem* start = m_trkBarRec->FindStartNote(item);
        if (start != nullptr && start->IsNote() && (start->GetFlags() & BarItemRecord::kSelected) != 0) {
            return;
        }
    }
    const std::vector<BYTE> before = RecordBytes(item);
    item->Flip(static_cast<int16_t>(kFlipCommand));
    item->Invalidate();
    if (RecordBytes(item) != before) {
        SetChanged(true);
    }
}

void CFlipTask::EndVoice()
{
    if (m_notes.empty() || m_trkBarRec == nullptr) {
        return;
    }
    std::vector<CBarItem*> tuplets;
    for (CBarItem* item : m_notes) {
        auto* note = static_cast<CNote*>(item);
        const bool wasUp = note->IsStemUp();
        const uint32_t id = GetCommandID();
        const bool up = id == kStemUpCommand ? true : id == kStemDownCommand ? false : !wasUp;
        if (up == wasUp || note->IsFixedLine()) {
            continue;
        }
        SetChanged(true);
        note->Invalidate();
        // The slurs the turned stem carries are redrawn and laid out again; one begun in an earlier measure lies
        // outside the measures saved for Undo and keeps its mark.
        for (int16_t kind : { CTrkBar::kSpannersEnding, CTrkBar::kSpannersStarting }) {
            for (CBarItem* span : m_trkBarRec->CollectAttached(note, kind)) {
                if (span->GetType() == kSlurItem && m_trkBarRec->HoldsRecord(span)) {
                    span->Invalidate();
                    span->SetKindByte(static_cast<BYTE>(span->GetKindByte() | NoteRecord::kNeedsLayout));
                }
            }
        }
        if (CTieType* tuplet = m_trkBarRec->FindTuplet(note, false);
            tuplet != nullptr && tuplet->GetPos() == note->GetPos()) {
            tuplets.push_back(tuplet);
        }
        // Lays the note out, turns its ties and marks the beams and tuplets that start or end at it.
        note->SetStemDirection(up ? 1 : 2, FALSE);
        note->SetTieDirections();
        // A beam that starts or ends here is laid out again for its new side; it no longer counts as lying on
        // one staff until that layout says so.
        if (note->IsBeamed()) {
            for (CBarItem* linked : m_trkBarRec->CollectAttached(note, CTrkBar::kBeams)) {
                auto* beam = static_cast<CBeam*>(linked);
                if (beam->GetPos() != note->GetPos() && beam->GetEndPos() != note->GetPos()) {
                    continue;
                }
                beam->SetBeamFlags(static_cast<BYTE>(beam->GetBeamFlags() & ~BeamRecord::kOneStaff));
                beam->MarkRegroup();
                beam->Invalidate();
            }
        }
        note->Invalidate();
        note->InvalidateLinks();
    }
    for (auto it = tuplets.rbegin(); it != tuplets.rend(); ++it) {
        // The new stem may have turned the tuplet already: it goes to its start note's side once.
        CBarItem* start = m_trkBarRec->FindStartNote(*it);
        if (start != nullptr && start->IsNoteOrRaw() &&
            (static_cast<CTieType*>(*it)->IsUpward() != FALSE) != (static_cast<CRawNote*>(start)->IsStemUp() != FALSE)) {
            (*it)->Flip(0);
        }
        (*it)->SetKindByte(static_cast<BYTE>((*it)->GetKindByte() | BeamRecord::kRegroup));
    }
    m_trkBarRec->UpdateMarkedItems();
    m_notes.clear();
}
