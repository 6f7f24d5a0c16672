// Runs of empty measures gathered into multi-measure rests, and dissolved again.

#include <algorithm>
#include <cstring>
#include <vector>

#include "items/CJumper.h"
#include "items/CMultiRest.h"
#include "items/CText.h"
#include "score/CBar.h"
#include "score/CBarItem.h"
#include "score/CItemArray.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ItemFactory.h"

namespace {

// The type test comes first because only a text item may be cast to CText to read its kind.
bool IsRehearsalMark(CBarItem* item)
{
    return item->GetType() == kTextItem && static_cast<CText*>(item)->GetKind() == TextRecord::kRehearsalMark;
}

// What a measure's contents say about a run of empty measures.
struct MeasureCheck {
    // Set when the measure cannot join the run before it. That run is closed, and the measure may
    // still begin the next one.
    bool blocks { false };
    // Set along with blocks when a track holds real contents: then the next run can start no
    // earlier than the measure after this one.
    bool music { false };
};

// Removes the multi-measure rests of a measure's track measures: the measure stands for itself again.
void RemoveRestItems(CScore& score, int bar)
{
    // Items are deleted while the list is walked, but the purge waits until the walk over that
    // track measure has ended.
    for (int t = 0; t < score.GetTrackCount(); ++t) {
        CTrkBar* trkBar = score.GetTrackBar(t, bar);
        bool any = false;
        for (CBarItem* rec : trkBar->LiveItems()) {
            if (rec->IsMultiRest()) {
                rec->Delete();
                any = true;
            }
        }
        if (any) {
            trkBar->PurgeDeleted();
        }
    }
}

} // namespace

void CScore::SaveForRunningEdit(int bar)
{
    // Saved as it stands, record and track measures, before the first change: a later save would keep the change.
    for (int t = 0; m_doc != nullptr && t < GetTrackCount(); ++t) {
        m_doc->BackupTrackBar(bar, t);
    }
}

// Turns measures first to end - 1 into one multi-measure rest, held by the first of them. A run
// that is too short counts as success, since nothing has to be done: with a minimum of 2 and first
// 4, an end of 5 is left alone and an end of 6 gathers measures 4 and 5.
bool CScore::MakeMultiRest(int first, int end, const void* item)
{
    const int minimum = m_doc != nullptr ? m_doc->GetMinRestRun() : 2;
    if (end < first + minimum || first < 0 || first >= GetBarCount()) {
        return true;
    }
    SaveForRunningEdit(first);
    CBar* bar = GetBar(first);
    const int span = end - first;
    bar->SetMultiSpan(static_cast<int16_t>(span));
    if (CLine* line = bar->GetLine()) {
        // BuildMultiRests takes the same span + 1 off again when it dissolves the run, so the two
        // sums must be changed together.
        line->SetBarCount(static_cast<int16_t>(line->GetBarCount() + span + 1));
    }
    // The item goes in through a copy of its own: the caller's record may lie in a buffer that moves.
    const int memorySize = GetMemoryItemSize(kMultiRestItem, 0);
    // Whole 64-bit words keep the record aligned for the item object built in it. The size is
    // rounded up, so 20 bytes take 3 words, and bytes that are not copied stay zero.
    std::vector<uint64_t> storage(static_cast<size_t>(memorySize + 7) / 8, 0);
    auto* record = reinterpret_cast<BYTE*>(storage.data());
    if (item != nullptr) {
        // The clamp keeps a longer source record from running past the buffer.
        const int size = std::clamp<int>(RecordSize(item), 0, memorySize);
        std::memcpy(record, item, static_cast<size_t>(size));
    } else {
        StoreI16(StoredPart(record) + ItemRecord::kSize, static_cast<int16_t>(memorySize));
        StoreU8(StoredPart(record) + ItemRecord::kType, kMultiRestItem);
        auto* rest = static_cast<CMultiRest*>(CreateItem(kMultiRestItem, record));
        rest->SetInset(MultiRestRecord::kDefaultInset);
    }
    CreateItem(kMultiRestItem, record);
    // Written after both branches, so the stored size matches the buffer even if the copied record
    // carried another.
    StoreI16(StoredPart(record) + ItemRecord::kSize, static_cast<int16_t>(memorySize));
    for (int t = 0; t < GetTrackCount(); ++t) {
        if (GetTrackBar(t, first)->InsertItem(reinterpret_cast<CBarItem*>(record)) == nullptr) {
            return false;
        }
    }
    // The first measure stays visible and carries the rest. The end is not checked on entry, so
    // the loop also stops at the last measure.
    for (int m = first + 1; m < end && m < GetBarCount(); ++m) {
        GetBar(m)->SetHidden(true);
    }
    const int line = GetBar(first)->GetLineIndex();
    const int page = line >= 0 && line < GetLineCount() ? GetLine(line)->GetPageIndex() : 0;
    // The inner maximum keeps the upper bound at 0 when there are no pages, as clamp needs bounds
    // in order.
    return RewrapFromPage(std::clamp(page, 0, std::max(GetPageCount() - 1, 0)));
}

// Walks from first, takes old rests apart and gathers the empty measures anew. s is the start of
// the current run and m the measure being judged; a run is closed when m cannot belong to it.
void CScore::BuildMultiRests(int first, int count, const void* item)
{
    const int barCount = GetBarCount();
    if (first < 0 || first >= barCount) {
        return;
    }
    const int minimum = m_doc != nullptr ? m_doc->GetMinRestRun() : 2;
    const int maximum = m_doc != nullptr ? m_doc->GetMaxRestRun() : 999;
    // One more than count, so that the measure after the named ones closes the last run. With
    // first 0 and count 4, remaining falls to 0 at measure 4 and the run 0 to 3 is made.
    int remaining = count + 1;
    int s = first;
    bool exhausted = false;
    for (int m = first; m < GetBarCount(); ++m) {
        // The walk goes on past the measures the edit named, and may take apart a run it meets there.
        SaveForRunningEdit(m);
        CBar* bar = GetBar(m);
        bar->SetHidden(false);
        const int span = bar->GetMultiSpan();
        if (span > 0) {
            if (CLine* line = bar->GetLine()) {
                line->SetBarCount(static_cast<int16_t>(std::max(line->GetBarCount() - (span + 1), 0)));
            }
            bar->SetMultiSpan(0);
            RemoveRestItems(*this, m);
            bar = GetBar(m);
            if (span < minimum) {
                remaining = 0;
            }
        }
        if (remaining < 1) {
            s = m;
            exhausted = true;
            break;
        }
        --remaining;
        MeasureCheck check;
        if (CItemArray* items = bar->GetItems()) {
            for (int i = 0; i < items->GetCount(); ++i) {
                auto* own = static_cast<CBarItem*>(items->GetAt(i));
                if (own->IsRemoved()) {
                    continue;
                }
                // A tempo mark may stand at the head of a run but not inside it, while a rehearsal
                // mark starts a new run wherever it stands.
                if (IsRehearsalMark(own) || (own->IsTempo() && m != s)) {
                    check.blocks = true;
                } else if (own->IsJumper()) {
                    const BYTE kind = static_cast<CJumper*>(own)->GetKind();
                    const bool ending = kind == kJumperFirstEnding || kind == kJumperSecondEnding;
                    // Repeats never block here and endings block everywhere. Other jumps are let
                    // through once remaining is below 2, which is from the last named measure on.
                    if (kind != kJumperRepeat && !(remaining < 2 && !ending)) {
                        check.blocks = true;
                    }
                }
            }
        }
        for (int t = 0; t < GetTrackCount(); ++t) {
            CTrkBar* trkBar = GetTrackBar(t, m);
            for (CBarItem* rec : trkBar->LiveItems()) {
                if (rec->IsHidden()) {
                    continue;
                }
                // As with the measure's own tempo marks, a change of tempo or key is accepted in
                // the first measure of a run, where it still shows.
                if (rec->IsTempo() || rec->IsKeySig()) {
                    check.blocks = check.blocks || m != s;
                } else if (IsRehearsalMark(rec)) {
                    check.blocks = true;
                } else if (!rec->IsRest() && !rec->IsData() && !rec->IsText()) {
                    check.blocks = true;
                    check.music = true;
                }
            }
        }
        if (m > 0) {
            const CBar* previous = GetBar(m - 1);
            // The meter bytes up to and including kBeats must match the measure before. The low
            // four bits of this measure's barlines and the high four of the previous one's must be
            // zero, or the line between them would vanish inside the rest.
            if (std::memcmp(previous->Meter(), bar->Meter(), MeterRecord::kBeats + 1) != 0 ||
                (bar->GetBarlines() & 0x0F) != 0 || (previous->GetBarlines() >> 4) != 0) {
                check.blocks = true;
            }
        }
        // Closes a run at its greatest length: with a maximum of 3 and s at 0, measure 3 ends the
        // run 0 to 2 and begins the next.
        if (remaining == 0 || m - s >= maximum) {
            check.blocks = true;
        }
        if (check.blocks) {
            // A single measure is never gathered; MakeMultiRest applies the document's minimum to
            // longer runs.
            if (s + 1 < m) {
                MakeMultiRest(s, m, item);
            }
            s = check.music ? m + 1 : m;
        }
    }
    if (exhausted) {
        const int page = m_doc != nullptr ? m_doc->GetCursor().page : 0;
        RewrapFromPage(std::clamp(page, 0, std::max(GetPageCount() - 1, 0)));
    } else {
        // The walk reached the end of the score with a run still open, so its tail is gathered
        // here.
        MakeMultiRest(s, GetBarCount(), item);
    }
}
