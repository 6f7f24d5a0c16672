/*
 * Redistributes the music over the measures from the cursor on, so that their contents fit the
 * meter again. Execute finds a run of measures whose surplus and shortage cancel out, copies and
 * empties it in all tracks, appends measures if there is too much music, and puts the items back
 * by running time. The final pass fills gaps, splits what crosses a barline and renews accidentals
 * and beams. Running times are ticks from the start of the run, measured by the old contents for
 * the source and by the meter for the target.
 */
#include "edit/CRebarTask.h"

#include <algorithm>

#include "foundation/ErrorCode.h"
#include "items/CRawHead.h"
#include "items/CTieType.h"
#include "items/NoteRecord.h"
#include "platform/core/LittleEndian.h"
#include "score/BarRecord.h"
#include "score/CBar.h"
#include "score/CBarItem.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ItemRecord.h"
#include "score/ItemTypes.h"

namespace {

bool IsPickup(const CBar* bar)
{
    return (bar->GetFlagsB() & BarRecord::kPartial) != 0;
}

int32_t EndOf(CBarItem* item)
{
    return item->GetSignedTime() + static_cast<int32_t>(static_cast<CRawHead*>(item)->GetDuration());
}

} // namespace

void CRebarTask::Execute()
{
    if (m_doc == nullptr || m_score == nullptr || m_score->GetBarCount() == 0) {
        return;
    }
    SetRedrawAll(true);
    const int count = m_score->GetBarCount();
    int start = std::clamp<int>(m_doc->GetCursor().bar, 0, count - 1);
    // Partial measures at the start are passed over, but the score's last measure is taken even if
    // it is partial.
    while (start < count - 1 && IsPickup(m_score->GetBar(start))) {
        ++start;
    }
    // Every track is saved from the start on: the run is re-placed from copies of all of them, and measures may be
    // appended.
    if (!BackupRegion(0, start, m_score->GetTrackCount() - 1, count - 1)) {
        ThrowMemoryError();
    }
    BackupPageSetup();
    SetChanged(true);
    if (!FindRun(start)) {
        return;
    }
    m_layoutChanged = true;
    // Noted before any measure is appended, so that FinishRun can tell whether some were.
    m_barsBefore = static_cast<int16_t>(count);
    EmptyRun();
    AppendMeasures();
    m_lastFilled = m_lastBar;
    for (int t = 0; t < m_score->GetTrackCount(); ++t) {
        Replace(t);
    }
    FinishRun();
    m_score->UpdateSignatures(0, TRUE);
    m_doc->SetModified();
    m_doc->DoCommand(kBarCountChanged);
}

// Adds up contents minus meter length until the sum is back at 0. With a length of 1920, contents
// of 2400 and 1440 give 480, then 0: a run of two measures. If the sum does not come back, the run
// goes to the last measure and m_excess keeps the surplus, or a negative shortage. A first measure
// that fits means there is no run.
bool CRebarTask::FindRun(int start)
{
    CBar* first = m_score->GetBar(start);
    if (first->CalcActualLength() == first->GetBarLength()) {
        return false;
    }
    m_firstBar = static_cast<int16_t>(start);
    m_excess = 0;
    m_contents.clear();
    for (int b = start; b < m_score->GetBarCount(); ++b) {
        CBar* bar = m_score->GetBar(b);
        const int32_t contents = bar->CalcActualLength();
        m_contents.push_back(contents);
        m_excess += contents - bar->GetBarLength();
        m_lastBar = static_cast<int16_t>(b);
        if (m_excess == 0) {
            break;
        }
    }
    return true;
}

void CRebarTask::EmptyRun()
{
    const int tracks = m_score->GetTrackCount();
    m_copies.assign(static_cast<size_t>(tracks), {});
    m_needsBeaming.assign(static_cast<size_t>(tracks), {});
    for (int t = 0; t < tracks; ++t) {
        auto& measures = m_copies[static_cast<size_t>(t)];
        for (int b = m_firstBar; b <= m_lastBar; ++b) {
            CTrkBar* trkBar = m_score->GetTrackBar(t, b);
            trkBar->SetContext();
            // The copies carry their times along and Replace places by them, so they are brought
            // up to date first.
            trkBar->RecalcTimes();
            // The copies are taken here, of every track: the run's live measures are emptied next.
            std::vector<Record> items;
            for (CBarItem* rec : trkBar->LiveItems()) {
                const auto* bytes = reinterpret_cast<const BYTE*>(rec);
                items.emplace_back(bytes, bytes + rec->GetSize());
                // Only marked here and purged after the loop, so the walk over the items is not
                // disturbed.
                rec->SetFlags(rec->GetFlags() | BarItemRecord::kRemoved);
            }
            trkBar->PurgeDeleted();
            measures.push_back(std::move(items));
        }
    }
}

void CRebarTask::AppendMeasures()
{
    // A surplus of 2400 with measures of 1920 appends two and ends at -1440; a shortage appends
    // none.
    while (m_excess > 0) {
        CBar* added = m_score->AppendBar(FALSE);
        if (added == nullptr) {
            ThrowMemoryError();
        }
        m_excess -= added->GetBarLength();
    }
}

// Walks forward only, so a time before the start of the measure given still answers that measure.
// A time exactly on a barline belongs to the next measure: with lengths of 1920, time 1920 is in
// the second. Walking off the end appends measures.
int CRebarTask::MeasureAt(int32_t time, int from)
{
    int b = from;
    int32_t start = MeterStart(b);
    while (time >= start + m_score->GetBar(b)->GetBarLength()) {
        start += m_score->GetBar(b)->GetBarLength();
        ++b;
        if (b >= m_score->GetBarCount() && m_score->AppendBar(FALSE) == nullptr) {
            ThrowMemoryError();
        }
    }
    return b;
}

// The list grows on demand, as a measure may lie past the run; FinishRun takes a missing entry as
// false.
void CRebarTask::MarkNeedsBeaming(int track, int bar)
{
    auto& beaming = m_needsBeaming[static_cast<size_t>(track)];
    const auto index = static_cast<size_t>(bar - m_firstBar);
    if (beaming.size() <= index) {
        beaming.resize(index + 1, false);
    }
    beaming[index] = true;
}

// The run's first measure starts at 0; lengths of 1920 and 1440 give 0, 1920, 3360. The bar must
// not lie before m_firstBar.
int32_t CRebarTask::MeterStart(int bar)
{
    // The meters do not change while the run is filled (appended measures come with theirs): the starts are
    // summed once.
    if (m_meterStarts.empty()) {
        m_meterStarts.push_back(0);
    }
    while (static_cast<int>(m_meterStarts.size()) <= bar - m_firstBar) {
        const int b = m_firstBar + static_cast<int>(m_meterStarts.size()) - 1;
        m_meterStarts.push_back(m_meterStarts.back() + m_score->GetBar(b)->GetBarLength());
    }
    return m_meterStarts[static_cast<size_t>(bar - m_firstBar)];
}

// Lays the track's copies out again by running time. With contents of 2400 and 1440 the old starts
// are 0 and 2400, so an item at time 0 of the second measure has running time 2400; under a meter
// of 1920 it lands in the second measure at 480.
void CRebarTask::Replace(int track)
{
    const auto& measures = m_copies[static_cast<size_t>(track)];
    const int runCount = static_cast<int>(measures.size());
    // Where each measure of the run started, by its contents.
    std::vector<int32_t> sourceStart(static_cast<size_t>(runCount) + 1, 0);
    for (int k = 0; k < runCount; ++k) {
        sourceStart[static_cast<size_t>(k) + 1] =
            sourceStart[static_cast<size_t>(k)] + m_contents[static_cast<size_t>(k)];
    }
    int target = m_firstBar;
    for (int k = 0; k < runCount; ++k) {
        for (const Record& source : measures[static_cast<size_t>(k)]) {
            Record copy(source);
            auto* item = reinterpret_cast<CBarItem*>(copy.data());
            const BYTE type = item->GetType();
            const int32_t time = sourceStart[static_cast<size_t>(k)] + item->GetSignedTime();
            target = MeasureAt(time, target);
            const int32_t targetStart = MeterStart(target);
            if (type == kBeamItem) {
                // Beams are made again from the notes where they now stand.
                MarkNeedsBeaming(track, target);
                continue;
            }
            BYTE* stored = copy.data() + ItemRecord::kObjectWord;
            if (item->IsNoteRestOrRaw()) {
                BYTE* shape = stored + NoteRecord::kShape;
                if ((LoadU8(shape) & (NoteRecord::kBeamed | NoteRecord::kBeamContinues)) != 0) {
                    // The beam items are dropped, so a flag left set would speak of a beam that is
                    // no longer there.
                    StoreU8(shape,
                            static_cast<BYTE>(LoadU8(shape) & ~(NoteRecord::kBeamed | NoteRecord::kBeamContinues)));
                    MarkNeedsBeaming(track, target);
                }
            }
            // The flag marks the re-placed items until FinishRun has split at the barline and
            // clears it.
            StoreI16(stored + BarItemRecord::kTime, static_cast<int16_t>(time - targetStart));
            StoreU8(stored + BarItemRecord::kFlags,
                    static_cast<BYTE>(LoadU8(stored + BarItemRecord::kFlags) | BarItemRecord::kPartSelected));
            int endBar = -1;
            uint16_t endPos = 0;
            if (CTieType::IsSpannerType(type)) {
                // The end keeps its distance in time from the start: the same number of ticks on.
                const int sourceEnd = k + static_cast<CTieType*>(item)->GetEndBar();
                if (sourceEnd < runCount) {
                    const int32_t endTime = sourceStart[static_cast<size_t>(sourceEnd)] +
                                            m_score->GetBar(m_firstBar + sourceEnd)->PosToTime(item->GetEndPos());
                    const int endMeasure = MeasureAt(endTime, target);
                    endBar = endMeasure - target;
                    endPos = static_cast<uint16_t>(
                        m_score->GetBar(endMeasure)->TimeToPos(static_cast<int16_t>(endTime - MeterStart(endMeasure))));
                } else {
                    // An end beyond the run stays in its measure.
                    endBar = m_firstBar + sourceEnd - target;
                    endPos = item->GetEndPos();
                }
            }
            CTrkBar* trkBar = m_score->GetTrackBar(track, target);
            trkBar->SetContext();
            CBarItem* placed = trkBar->InsertItem(item);
            if (placed == nullptr) {
                ThrowMemoryError();
            }
            // The copy still holds the position from its old measure; the new one follows from the
            // time in the target.
            placed->SetPos(static_cast<uint16_t>(m_score->GetBar(target)->TimeToPos(placed->GetSignedTime())));
            if (endBar >= 0) {
                placed->SetEnd(static_cast<int16_t>(endBar), endPos);
            }
            m_lastFilled = static_cast<int16_t>(std::max<int>(m_lastFilled, target));
        }
    }
}

// Bit v of the mask stands for voice v, so 5 fills voices 0 and 2.
void CRebarTask::FillVoices(CTrkBar* trkBar, unsigned voices)
{
    for (BYTE v = 0; v < 8; ++v) {
        if ((voices & (1u << v)) != 0 && !trkBar->FillRests(v, false)) {
            ThrowMemoryError();
        }
    }
}

// Takes each track's measures from left to right, so that what a split pushes over a barline is
// there when the next measure's turn comes and can be split again. The steps build on one another:
// gaps are filled before splitting, and beams are made only after it, from the pieces that remain.
void CRebarTask::FinishRun()
{
    const int tracks = m_score->GetTrackCount();
    // Measures appended at the end take what runs over from the run's last measure.
    const int last =
        m_score->GetBarCount() > m_barsBefore ? m_score->GetBarCount() - 1 : std::max<int>(m_lastFilled, m_lastBar);
    for (int t = 0; t < tracks; ++t) {
        for (int b = m_firstBar; b <= std::min(last, m_score->GetBarCount() - 1); ++b) {
            CTrkBar* trkBar = m_score->GetTrackBar(t, b);
            trkBar->SetContext();
            trkBar->UpdateMarkedItems();
            unsigned voices = 0;
            for (CBarItem* rec : trkBar->LiveItems()) {
                if (rec->IsNoteRestOrRaw()) {
                    voices |= 1u << rec->GetVoice();
                }
            }
            // The stretches the re-placing left open become rests first, so that timing the voices again keeps
            // every item where it was put.
            FillVoices(trkBar, voices);
            const int32_t length = m_score->GetBar(b)->GetBarLength();
            unsigned restVoices = 0;
            // Each split changes the buffer: the search starts again after it.
            bool split = b + 1 < m_score->GetBarCount();
            // Every split leaves a shorter item behind; the bound only stops a piece that would not get shorter.
            for (int guard = 0; split && guard < 4096; ++guard) {
                split = false;
                for (CBarItem* rec : trkBar->LiveItems()) {
                    // Ending on the barline is no overrun: 1440 + 480 fits a length of 1920, 1440
                    // + 960 does not. Grace notes are left whole.
                    if (!rec->IsNoteRestOrRaw() || static_cast<CRawHead*>(rec)->IsGrace() || EndOf(rec) <= length) {
                        continue;
                    }
                    if (rec->IsRest()) {
                        restVoices |= 1u << rec->GetVoice();
                    }
                    if (!trkBar->SplitOverBarline(rec)) {
                        ThrowMemoryError();
                    }
                    split = true;
                    break;
                }
            }
            for (CBarItem* rec : trkBar->LiveItems()) {
                rec->SetFlags(rec->GetFlags() & ~BarItemRecord::kPartSelected);
            }
            trkBar->UpdateAccidentals();
            const auto& beaming = m_needsBeaming[static_cast<size_t>(t)];
            const auto index = static_cast<size_t>(b - m_firstBar);
            if (index < beaming.size() && beaming[index]) {
                for (BYTE v = 0; v < 8; ++v) {
                    trkBar->AutoBeamVoice(v, 0);
                }
            }
            // A rest cut at the barline leaves its voice short of the measure's end.
            FillVoices(trkBar, restVoices);
            trkBar->RecalcTimes();
            trkBar->Invalidate();
            // Waits for the last track, because the chart is built from all tracks of the measure.
            if (t == tracks - 1 && !m_score->GetBar(b)->RebuildBeatChart(0, tracks - 1)) {
                ThrowMemoryError();
            }
        }
    }
}
