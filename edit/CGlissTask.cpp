/*
 * Makes one glissando between two selected notes of the same track. Execute walks the selection
 * with ProcessItem, which only remembers the two notes and their track bars; the score is changed
 * after the walk. It then finds the chosen heads, clears the selection, marks both heads as ends
 * of a glissando, builds the record in local storage and hands it to the first note's track bar.
 * Without two notes the selection is cleared and nothing is added.
 */
#include "edit/CGlissTask.h"

#include <algorithm>
#include <vector>

#include "draw/CurrentContext.h"
#include "items/CGlissando.h"
#include "items/CRawNote.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/ItemFactory.h"
#include "score/ItemTypes.h"

namespace {

constexpr int16_t kStartX = 180;
constexpr int16_t kEndX = -60;
constexpr int16_t kEndY = 60;

// The first selected head of a note; head 0 when none is selected.
int SelectedHead(const CRawNote* note)
{
    for (int h = 0; h < note->GetHeadCount(); ++h) {
        if (note->IsHeadSelected(h)) {
            return h;
        }
    }
    return 0;
}

} // namespace

void CGlissTask::ProcessItem()
{
    CBarItem* item = static_cast<CBarItem*>(m_item);
    if (item == nullptr || !item->IsNote()) {
        return;
    }
    auto* note = static_cast<CRawNote*>(item);
    if (m_first == nullptr) {
        m_first = note;
        m_firstTrkBar = m_trkBarRec;
    } else if (m_trkBarRec != nullptr && m_firstTrkBar != nullptr &&
               m_trkBarRec->GetTrackIndex() == m_firstTrkBar->GetTrackIndex()) {
        // A glissando stays on one track.
        m_second = note;
        // Each later note on the track replaces this one, so with A, B and C selected the pair is
        // A and C; a single note leaves it null.
        m_secondTrkBar = m_trkBarRec;
    }
}

void CGlissTask::Execute()
{
    m_first = nullptr;
    m_second = nullptr;
    m_firstTrkBar = nullptr;
    m_secondTrkBar = nullptr;
    SetRedrawItems(false);
    SetFinishTrackBars(false);
    // The selection must outlast Run, because SelectedHead reads it afterwards.
    SetDeselectItems(false);
    Run();
    // Which heads were chosen is read before the selection goes.
    const int firstHead = m_first != nullptr ? SelectedHead(m_first) : 0;
    const int secondHead = m_second != nullptr ? SelectedHead(m_second) : 0;
    DeselectRange();
    if (m_first == nullptr || m_second == nullptr || m_first == m_second) {
        return;
    }
    m_firstTrkBar->SetContext();
    for (CRawNote* note : { m_first, m_second }) {
        for (int h = 0; h < note->GetHeadCount(); ++h) {
            BYTE* shape = note->GetHead(h) + HeadRecord::kShape;
            StoreU8(shape, static_cast<BYTE>(LoadU8(shape) & ~HeadRecord::kSelected));
        }
    }
    BYTE* startMarks = m_first->GetHead(firstHead) + HeadRecord::kTies;
    StoreU8(startMarks, static_cast<BYTE>(LoadU8(startMarks) | HeadRecord::kGlissStarts));
    BYTE* endMarks = m_second->GetHead(secondHead) + HeadRecord::kTies;
    StoreU8(endMarks, static_cast<BYTE>(LoadU8(endMarks) | HeadRecord::kGlissEnds));

    // The size covers the stored record and its object word. The storage is zeroed and rounded up
    // to whole 8-byte words, which also aligns it: 41 bytes would take 6 words.
    const int memorySize = GlissandoRecord::kStoredSize + ItemRecord::kObjectWord;
    std::vector<uint64_t> storage(static_cast<size_t>(memorySize + 7) / 8, 0);
    BYTE* record = reinterpret_cast<BYTE*>(storage.data());
    StoreI16(StoredPart(record) + ItemRecord::kSize, static_cast<int16_t>(memorySize));
    auto* gliss = static_cast<CGlissando*>(CreateItem(kGlissandoItem, record));
    gliss->InitAt(m_first->GetVoice(), m_first->GetTime(), m_first->GetPos());
    gliss->SetStartLine(m_first->GetHeadLine(firstHead));
    gliss->SetXOffset(kStartX);
    gliss->SetPairId(static_cast<BYTE>(m_first->GetHeadKey(firstHead) & 0x7F));
    if (m_wavy) {
        gliss->SetSpanFlags(static_cast<BYTE>(gliss->GetSpanFlags() | SpannerRecord::kStyle));
    }
    gliss->SetStartStaffOffset(m_first->GetHeadStaffOffset(firstHead));
    gliss->SetEndStaffOffset(m_second->GetHeadStaffOffset(secondHead));
    // The real distance in measures: the second note may lie several measures on.
    const int bars = static_cast<int>(m_secondTrkBar->GetMeasure()) - static_cast<int>(m_firstTrkBar->GetMeasure());
    // Measure 5 less measure 3 gives 2; two notes in one measure give 0.
    gliss->SetEnd(static_cast<int16_t>(bars), m_second->GetPos());
    gliss->SetEndLine(m_second->GetHeadLine(secondHead));
    gliss->SetEndXOffset(kEndX);
    gliss->SetEndYOffset(kEndY);
    CBarItem* inserted = m_firstTrkBar->InsertItem(gliss);
    // Work goes on with the item InsertItem returns, since gliss lies in storage that ends with
    // this method.
    if (inserted != nullptr) {
        inserted->Invalidate();
        SetChanged(true);
    }
    // Negative first indexes of the range are raised to 0 before they index the score.
    for (int t = std::max<int>(m_range.firstTrack, 0); t <= m_range.lastTrack; ++t) {
        for (int b = std::max<int>(m_range.firstBar, 0); b <= m_range.lastBar; ++b) {
            if (CTrkBar* trkBar = m_score->GetTrackBar(t, b)) {
                trkBar->PurgeDeleted();
            }
        }
    }
}
