/*
 * Cycles the dots of the selected notes and rests one by one and leaves the work that depends on
 * their lengths to the end of the voice, where it is done once and only if something changed.
 */
#include "edit/CAddDotTask.h"

#include "foundation/CValueScope.h"
#include "items/BeamEngine.h"
#include "items/CRawHead.h"
#include "score/CPreferences.h"
#include "score/CTrkBar.h"

void CAddDotTask::ProcessItem()
{
    auto* item = static_cast<CBarItem*>(m_item);
    if (item == nullptr || !item->IsNoteOrRest()) {
        return;
    }
    static_cast<CRawHead*>(item)->CycleDots();
    if (item->IsNote()) {
        item->Layout();
    }
    m_changed = true;
    SetChanged(true);
}

void CAddDotTask::EndVoice()
{
    // Re-beaming keeps the beams' stem directions while the voice is re-timed.
    CValueScope<bool> guard(g_fixedStemDirection, true);
    if (m_changed && m_trkBarRec != nullptr) {
        // New times come first, as the beaming depends on them.
        m_trkBarRec->RecalcTimes();
        if (GetPreferences().GetAutoBeam()) {
            m_trkBarRec->AutoBeamVoice(static_cast<BYTE>(m_voice));
        }
        m_trkBarRec->UpdateAccidentals();
    }
    m_changed = false;
}
