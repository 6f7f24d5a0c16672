#include "edit/CRespaceTask.h"

#include <algorithm>
#include <array>

#include "platform/core/CException.h"
#include "score/CEngraverSettings.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CPreferences.h"
#include "score/CScore.h"
#include "score/CVesDoc.h"

void CRespaceTask::Execute()
{
    if (m_doc == nullptr || m_score == nullptr || m_score->GetPageCount() <= 0 || m_score->GetLineCount() <= 0) {
        return;
    }
    const int first = std::clamp<int>(m_doc->GetCursor().page, 0, m_score->GetPageCount() - 1);
    const int line = std::clamp<int>(m_score->GetPage(first)->GetFirstLine(), 0, m_score->GetLineCount() - 1);
    const int bar = std::max<int>(m_score->GetLine(line)->GetFirstBar(), 0);
    m_doc->GetCursor().page = static_cast<int16_t>(first);
    m_doc->SetCursorBar(bar, TRUE);
    // Laying out the later pages again rewrites what their track measures keep of the systems: every track
    // measure is saved, so Undo gives each back.
    if (!BackupRegion(0, bar, m_score->GetTrackCount() - 1, bar) || !BackupTracks(0, m_score->GetTrackCount() - 1)) {
        AfxThrowMemoryException();
    }
    SetRedrawAll(true);
    BackupPageSetup();
    m_layoutChanged = true;

    // The default spacings the page passes read are the document's: they take the fixed values only while the
    // pages are spread, so neither the preferences nor the document's record keep them.
    std::array<BYTE, CPreferences::kBlockSize> preferences {};
    std::copy_n(GetPreferences().GetBlock(), preferences.size(), preferences.begin());
    CEngraverSettings& engraving = m_doc->GetEngraving();
    const int16_t staff = engraving.Get(EngravingRecord::kStaffSpacing);
    const int16_t system = engraving.Get(EngravingRecord::kSystemSpacing);
    const int16_t group = engraving.Get(EngravingRecord::kGroupSpacing);
    engraving.Set(EngravingRecord::kStaffSpacing, kStaffSpace);
    engraving.Set(EngravingRecord::kSystemSpacing, kSystemSpace);
    engraving.Set(EngravingRecord::kGroupSpacing, kGroupSpace);
    for (int p = first; p < m_score->GetPageCount(); ++p) {
        CPage* page = m_score->GetPage(p);
        page->SetDistances(kStaffSpace, kSystemSpace, kGroupSpace);
        page->CalcStaffGaps(false);
        page->SpaceForCollisions();
        page->Justify();
    }
    engraving.Set(EngravingRecord::kStaffSpacing, staff);
    engraving.Set(EngravingRecord::kSystemSpacing, system);
    engraving.Set(EngravingRecord::kGroupSpacing, group);
    std::copy(preferences.begin(), preferences.end(), GetPreferences().GetBlock());
    for (int p = first; p < m_score->GetPageCount(); ++p) {
        m_doc->LayoutPage(p);
    }
    SetChanged(true);
    m_doc->SetModified();
}
