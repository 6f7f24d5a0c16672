/*
 * Walks the selected items in a range of tracks and measures and hands each to ProcessItem, which
 * a task can override. Begin takes the command and the range; Run reads the range again, calls
 * BackupRegion for it and starts the walk. CruiseSelection sets the current measure, line and page
 * fields, and CruiseTrackBar then goes through the measure voice by voice, calling EndVoice after
 * each pass and, if removed records were met, FinishTrackBar at the end. Overrides learn from the
 * shared fields where the walk stands.
 */
#include "edit/CCruise.h"

#include <algorithm>

#include "foundation/AppCursor.h"
#include "score/CBar.h"
#include "score/CBarItem.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/CurrentContext.h"

void CCruise::Begin(CVesDoc* doc, uint32_t commandId, int32_t parameter)
{
    Init(doc, commandId);
    m_parameter = parameter;
    if (doc != nullptr && doc->GetSelection() != nullptr) {
        m_range = doc->GetSelection()->GetRange();
    }
    m_redrawItems = 1;
    m_deselectItems = 1;
    m_finishTrackBars = 1;
}

void CCruise::Run()
{
    if (m_doc == nullptr || m_score == nullptr) {
        return;
    }
    // The selection may have changed since Begin; without a selection object Begin's range stands.
    if (m_doc->GetSelection() != nullptr) {
        m_range = m_doc->GetSelection()->GetRange();
    }
    // The upper ends are cut to the score before the backup: last measure 9 in a score of 8
    // becomes 7, and an empty score gives -1, so the loops do not start.
    m_range.lastBar = static_cast<int16_t>(std::min<int>(m_range.lastBar, m_score->GetBarCount() - 1));
    m_range.lastTrack = static_cast<int16_t>(std::min<int>(m_range.lastTrack, m_score->GetTrackCount() - 1));
    BackupRegion(m_range.firstTrack, m_range.firstBar, m_range.lastTrack, m_range.lastBar);
    BeginBusyCursor(TRUE);
    CruiseSelection();
    if (m_deselectItems != 0 && m_doc->GetSelection() != nullptr) {
        m_doc->GetSelection()->Reset();
    }
    BeginBusyCursor(FALSE);
    ClearSavedSelection();
}

void CCruise::CruiseSelection()
{
    for (int t = std::max<int>(m_range.firstTrack, 0); t <= m_range.lastTrack; ++t) {
        for (int b = std::max<int>(m_range.firstBar, 0); b <= m_range.lastBar; ++b) {
            UpdateBusyCursor();
            CTrkBar* trkBar = m_score->GetTrackBar(t, b);
            if (trkBar == nullptr) {
                continue;
            }
            trkBar->SetContext();
            m_track = static_cast<int16_t>(t);
            m_bar = static_cast<int16_t>(b);
            m_trkBarRec = trkBar;
            m_barRec = m_score->GetBar(b);
            m_lineRec = m_barRec->GetLine();
            m_line = m_barRec->GetLineIndex();
            m_pageRec = m_lineRec != nullptr ? m_lineRec->GetPage() : nullptr;
            m_page = m_lineRec != nullptr ? m_lineRec->GetPageIndex() : 0;
            CruiseTrackBar();
        }
    }
}

// Each pass handles one voice but also looks at records of the others, and so notes which voices
// the later passes must visit; a voice not met gets no pass and no EndVoice. The cursor's voice
// gets its pass even when it has no records. Unless the cursor covers all voices, that pass is the
// only one.
void CCruise::CruiseTrackBar()
{
    CTrkBar* trkBar = m_trkBarRec;
    if (trkBar == nullptr) {
        return;
    }
    bool present[8] = {};
    const CScoreCursor& cursor = m_doc->GetCursor();
    m_voice = static_cast<int16_t>(std::clamp<int>(cursor.voice, 0, 7));
    present[m_voice] = true;
    bool anyRemoved = false;
    for (; m_voice < 8; ++m_voice) {
        if (present[m_voice]) {
            for (CBarItem* rec = trkBar->GetItemBuffer(); rec != nullptr && !rec->IsEndRecord();
                 rec = trkBar->NextRecord(rec)) {
                if (!rec->IsRemoved()) {
                    rec->SetFlags(rec->GetFlags() & ~BarItemRecord::kPartSelected);
                    present[rec->GetVoice()] = true;
                    if ((rec->GetFlags() & BarItemRecord::kSelected) != 0 && rec->GetVoice() == m_voice) {
                        if (m_lineRec != nullptr) {
                            Current().staff = m_lineRec->GetStaff(m_track);
                        }
                        if ((m_redrawItems != 0 || m_deselectItems != 0) && !rec->IsData()) {
                            // Asked for before ProcessItem, while the item still has its old place
                            // and size.
                            rec->Invalidate();
                        }
                        m_item = rec;
                        ProcessItem();
                        // ProcessItem may have put another address in m_item, as when the buffer
                        // moved, so the walk goes on from there; null ends this voice's walk.
                        rec = static_cast<CBarItem*>(m_item);
                        if (m_deselectItems != 0 && rec != nullptr) {
                            rec->Deselect();
                        }
                        if (rec == nullptr) {
                            break;
                        }
                    }
                }
                anyRemoved = anyRemoved || rec->IsRemoved();
            }
            EndVoice();
        }
        if (!cursor.allVoices) {
            break;
        }
    }
    if (anyRemoved && m_finishTrackBars != 0) {
        // Purging waits until the voices are done, because the walk steps from record to record in
        // the buffer.
        FinishTrackBar();
    }
}

void CCruise::FinishTrackBar()
{
    if (m_trkBarRec != nullptr) {
        m_trkBarRec->PurgeDeleted();
    }
}

void CCruise::DeselectRange()
{
    if (m_score == nullptr) {
        return;
    }
    // The range is limited here again, so the method does not depend on Run having cut it.
    for (int t = std::max<int>(m_range.firstTrack, 0);
         t <= std::min<int>(m_range.lastTrack, m_score->GetTrackCount() - 1); ++t) {
        for (int b = std::max<int>(m_range.firstBar, 0);
             b <= std::min<int>(m_range.lastBar, m_score->GetBarCount() - 1); ++b) {
            CTrkBar* trkBar = m_score->GetTrackBar(t, b);
            for (CBarItem* rec = trkBar->GetItemBuffer(); rec != nullptr && !rec->IsEndRecord();
                 rec = trkBar->NextRecord(rec)) {
                if (!rec->IsRemoved() && rec->IsSelected(-32767)) {
                    rec->Deselect();
                }
            }
        }
    }
    if (m_doc != nullptr && m_doc->GetSelection() != nullptr) {
        m_doc->GetSelection()->Reset();
    }
}
