/*
 * Gives the selected heads of each visited note the shape carried in the command's parameter.
 * Begin first maps both palettes to one range of shape numbers, so ProcessItem needs no knowledge
 * of the command. EndVoice then brings the spanners up to date once for the voice.
 */
#include "edit/CHeadTask.h"

#include "items/CRawNote.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"

namespace {
constexpr int kDrumEntries = 16;
} // namespace

void CHeadTask::Begin(CVesDoc* doc, uint32_t commandId, int32_t parameter)
{
    // Cell 3 of the tablature palette becomes shape 35.
    CCruise::Begin(doc, commandId, commandId == kTablatureCommand ? parameter + kTablatureBase : parameter);
}

void CHeadTask::Execute()
{
    SetDeselectItems(true);
    Run();
}

void CHeadTask::ProcessItem()
{
    auto* item = static_cast<CBarItem*>(m_item);
    if (item == nullptr || !item->IsNote() || m_trkBarRec == nullptr) {
        return;
    }
    auto* note = static_cast<CRawNote*>(item);
    const auto shape = static_cast<int16_t>(GetParameter());
    CTrack* track = m_trkBarRec->GetTrack();
    const bool percussion = track != nullptr && track->IsPercussion();
    for (int h = 0; h < note->GetHeadCount(); ++h) {
        if (!note->IsHeadSelected(h)) {
            continue;
        }
        note->SetHeadShape(static_cast<int16_t>(h), shape);
        if (!percussion) {
            continue;
        }
        for (int e = 0; e < kDrumEntries; ++e) {
            // Shape and line must both match, and the first such entry decides. If none matches,
            // the head keeps its pitch and only its shape changes.
            if (track->GetDrumHead(e) == shape && track->GetDrumStaffPos(e) == note->GetHeadLine(h)) {
                const auto pitch = static_cast<BYTE>(track->GetDrumPitch(e));
                // The flag is raised only for a real change of pitch, so choosing the same drum
                // again does not raise it.
                if (note->GetHeadKey(h) != pitch) {
                    note->SetHeadKey(h, pitch);
                    g_drumPitchChanged = true;
                }
                break;
            }
        }
    }
    // The note is laid out after all its heads have their shapes, and before it is invalidated.
    note->Layout();
    note->Invalidate();
    SetChanged(true);
}

void CHeadTask::EndVoice()
{
    // A head of another shape may move the note's stem: its ties, slurs and tuplets follow.
    if (IsChanged() && m_trkBarRec != nullptr) {
        m_trkBarRec->SyncSpannerSides();
    }
}
