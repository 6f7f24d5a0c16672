/*
 * Respells the selected items one by one and settles the accidentals after each voice.
 * CruiseSelection widens the selection to tied notes before the walk, ProcessItem drops the heads
 * the command does not cover and respells the rest, and EndVoice brings the track measure up to
 * date. m_respelled tells EndVoice whether a note was touched.
 */
#include "edit/CEnharmonicTask.h"

#include "items/CRawNote.h"
#include "items/NoteRecord.h"
#include "score/CTrkBar.h"

namespace {
constexpr int kSharp = 1;
constexpr int kFlat = 2;
} // namespace

void CEnharmonicTask::CruiseSelection()
{
    // Tied notes sound as one: they are spelt alike.
    SelectTiedNotes();
    CCruise::CruiseSelection();
}

void CEnharmonicTask::ProcessItem()
{
    auto* item = static_cast<CBarItem*>(m_item);
    if (item == nullptr) {
        return;
    }
    if (item->IsNoteOrRaw()) {
        auto* note = static_cast<CRawNote*>(item);
        // Tablature notes are spelt by their frets.
        if ((note->GetNoteFlags() & NoteRecord::kFretHeads) != 0) {
            return;
        }
        const uint32_t id = GetCommandID();
        if (id == kSharpsToFlatsCommand || id == kFlatsToSharpsCommand) {
            const int wanted = id == kSharpsToFlatsCommand ? kSharp : kFlat;
            for (int i = 0; i < note->GetHeadCount(); ++i) {
                // The narrower commands work by deselecting: with a C sharp and an E flat selected
                // in one chord, Sharps to Flats deselects the E flat before Respell runs.
                if (note->IsHeadSelected(i) && note->GetHeadAccidental(i) != wanted) {
                    note->DeselectPart(static_cast<int16_t>(i));
                }
            }
        }
    }
    item->Respell();
    item->Invalidate();
    item->InvalidateLinks();
    if (item->IsNote()) {
        auto* note = static_cast<CRawNote*>(item);
        m_respelled = true;
        note->Layout();
        note->SetStemDirection(3, FALSE);
        note->MarkAttachedForLayout();
    }
    SetChanged(true);
}

void CEnharmonicTask::EndVoice()
{
    // Done once per voice, as one note's accidental can decide whether a later one needs its own.
    if (m_respelled && m_trkBarRec != nullptr) {
        m_trkBarRec->UpdateMarkedItems();
        m_trkBarRec->UpdateAccidentals();
    }
    m_respelled = false;
}
