// The percussion map made from a track's notes, and the notes placed and voiced by it.
#include <algorithm>
#include <array>
#include <vector>

#include "items/CRawNote.h"
#include "score/CBarItem.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTranscriber.h"
#include "score/CTrkBar.h"
#include "score/DrumPlacement.h"
#include "score/ItemTypes.h"

namespace {

constexpr int kMaxDrums = TrackRecord::kDrumEntries;

bool IsNoteItem(CBarItem* item)
{
    return item->GetType() == kRawNoteItem || item->GetType() == kNoteItem;
}

// Staff positions in the order a new drum takes them: the five lines (0 the middle line, steps of one), the four
// spaces, then alternately above and below the staff.
std::vector<int> PositionsInPreference()
{
    std::vector<int> order { -4, -2, 0, 2, 4, -3, -1, 1, 3 };
    for (int step = 5; static_cast<int>(order.size()) < 2 * kMaxDrums + 9; ++step) {
        order.push_back(step);
        order.push_back(-step);
    }
    return order;
}

} // namespace

int CTrack::BuildDrumMap(CScore& score, int index)
{
    if (index < 0 || index >= score.GetTrackCount()) {
        return 0;
    }
    std::vector<int> keys;
    for (int m = 0; m < score.GetBarCount() && static_cast<int>(keys.size()) < kMaxDrums; ++m) {
        for (CBarItem* item : score.GetTrackBar(index, m)->LiveItems()) {
            if (!IsNoteItem(item)) {
                continue;
            }
            auto* note = static_cast<CRawNote*>(item);
            for (int h = 0; h < note->GetHeadCount() && static_cast<int>(keys.size()) < kMaxDrums; ++h) {
                const int key = note->GetHeadKey(h);
                if (key != 0 && std::find(keys.begin(), keys.end(), key) == keys.end()) {
                    keys.push_back(key);
                }
            }
        }
    }
    std::sort(keys.begin(), keys.end());
    std::vector<int> added;
    for (int key : keys) {
        if (FindDrumEntry(key) < 0) {
            added.push_back(key);
        }
    }
    std::vector<int> freeEntries;
    for (int e = 0; e < kMaxDrums; ++e) {
        if (GetDrumPitch(e) == 0) {
            freeEntries.push_back(e);
        }
    }
    // Drums the library's map has in use stand where that map puts them.
    std::vector<int> unmapped;
    for (int key : added) {
        DrumPlacement drum;
        if (!LookupDrumPlacement(key, &drum) || freeEntries.empty()) {
            unmapped.push_back(key);
            continue;
        }
        SetDrumEntry(freeEntries.front(), drum.position, static_cast<BYTE>(drum.head), static_cast<BYTE>(key), 0);
        freeEntries.erase(freeEntries.begin());
    }
    added = unmapped;
    std::vector<int> usedPositions;
    for (int e = 0; e < kMaxDrums; ++e) {
        if (GetDrumPitch(e) != 0) {
            usedPositions.push_back(GetDrumStaffPos(e));
        }
    }
    const size_t count = std::min(added.size(), freeEntries.size());
    std::vector<int> positions;
    for (int pos : PositionsInPreference()) {
        if (positions.size() == count) {
            break;
        }
        if (std::find(usedPositions.begin(), usedPositions.end(), pos) == usedPositions.end()) {
            positions.push_back(pos);
        }
    }
    std::sort(positions.begin(), positions.end());
    for (size_t i = 0; i < count && i < positions.size(); ++i) {
        SetDrumEntry(freeEntries[i], positions[i], 0, static_cast<BYTE>(added[i]), 0);
    }
    int inUse = 0;
    for (int e = 0; e < kMaxDrums; ++e) {
        inUse += GetDrumPitch(e) != 0 ? 1 : 0;
    }
    return inUse;
}

void CTrack::AssignDrumVoices(CScore& score, int index)
{
    if (index < 0 || index >= score.GetTrackCount()) {
        return;
    }
    for (int m = 0; m < score.GetBarCount(); ++m) {
        for (CBarItem* item : score.GetTrackBar(index, m)->LiveItems()) {
            if (item->GetType() != kRawNoteItem) {
                continue;
            }
            auto* note = static_cast<CRawNote*>(item);
            if (const int entry = FindDrumEntry(note->GetHeadKey(0)); entry >= 0) {
                note->SetVoice(static_cast<BYTE>(GetDrumVoice(entry) & 7));
            }
        }
    }
}

void CTrack::ApplyDrumMap(CScore& score, int index, int firstBar, int lastBar)
{
    if (index < 0 || index >= score.GetTrackCount()) {
        return;
    }
    const int last = lastBar < 0 ? score.GetBarCount() - 1 : std::min(lastBar, score.GetBarCount() - 1);
    // A moved head takes the ends of slurs, bends and groups along, each looked for back through every earlier
    // measure; a track without one (any import) is not searched for every note.
    bool spanners = false;
    for (int m = 0; m <= last && !spanners; ++m) {
        for (CBarItem* item : score.GetTrackBar(index, m)->LiveItems()) {
            if (item->IsSlur() || item->IsBend() || item->IsGroup()) {
                spanners = true;
                break;
            }
        }
    }
    for (int m = std::max(firstBar, 0); m <= last; ++m) {
        CTrkBar* trkBar = score.GetTrackBar(index, m);
        trkBar->SetContext();
        for (CBarItem* item : trkBar->LiveItems()) {
            if (!IsNoteItem(item)) {
                continue;
            }
            auto* note = static_cast<CRawNote*>(item);
            bool moved = false;
            for (int h = 0; h < note->GetHeadCount(); ++h) {
                const int entry = FindDrumEntry(note->GetHeadKey(h));
                if (entry < 0) {
                    continue;
                }
                const int line = GetDrumStaffPos(entry);
                const int before = note->GetHeadLine(h);
                if (before != line) {
                    // What stands on the head's line (its tie, glissando, beam end, slurs) goes with it.
                    note->ShiftLine(static_cast<int16_t>(h), static_cast<int16_t>(line - before), spanners);
                    moved = true;
                }
                if (note->GetHeadShape(h) != GetDrumHead(entry)) {
                    note->SetHeadShape(static_cast<int16_t>(h), static_cast<int16_t>(GetDrumHead(entry)));
                }
            }
            if (moved) {
                note->SetStemDirection(3, FALSE);
            }
        }
    }
}

BOOL CTrack::TidyDrumVoices(CScore& score, int index)
{
    if (index < 0 || index >= score.GetTrackCount()) {
        return TRUE;
    }
    std::array<bool, 8> used {};
    for (int e = 0; e < kMaxDrums; ++e) {
        if (GetDrumPitch(e) != 0) {
            used[static_cast<size_t>(GetDrumVoice(e) & 7)] = true;
        }
    }
    CTranscriber& joiner = GetTranscriber();
    BOOL beamed = TRUE;
    for (int m = 0; m < score.GetBarCount(); ++m) {
        CTrkBar* trkBar = score.GetTrackBar(index, m);
        for (int voice = 0; voice < 8; ++voice) {
            if (!used[static_cast<size_t>(voice)]) {
                continue;
            }
            trkBar->SetContext();
            // The voice's notes and rests in time order; records are only marked removed, so they stay put.
            std::vector<CBarItem*> rhythm;
            for (CBarItem* item : trkBar->LiveItems()) {
                const BYTE type = item->GetType();
                if (item->GetVoice() == voice && (type == kNoteItem || type == kRestItem) &&
                    !static_cast<CRawHead*>(item)->IsGrace()) {
                    rhythm.push_back(item);
                }
            }
            std::stable_sort(rhythm.begin(), rhythm.end(),
                             [](CBarItem* a, CBarItem* b) { return a->GetSignedTime() < b->GetSignedTime(); });
            bool joined = false;
            for (size_t i = 0; i + 1 < rhythm.size();) {
                CBarItem* note = rhythm[i];
                CBarItem* rest = rhythm[i + 1];
                // A tuplet's member joins only its own tuplet's rest: the group keeps its time.
                const bool sameGroup =
                    static_cast<CRawHead*>(note)->GetTupletCount() == static_cast<CRawHead*>(rest)->GetTupletCount();
                if (note->GetType() == kNoteItem && rest->GetType() == kRestItem && sameGroup &&
                    joiner.JoinTiedPair(note, rest)) {
                    joined = true;
                    rhythm.erase(rhythm.begin() + static_cast<std::ptrdiff_t>(i) + 1);
                    if (note->IsRemoved()) {
                        // The note went into the earlier note tied to it, which may take the next rest in turn.
                        rhythm.erase(rhythm.begin() + static_cast<std::ptrdiff_t>(i));
                        i = i > 0 ? i - 1 : 0;
                    }
                    continue;
                }
                ++i;
            }
            if (joined) {
                trkBar->RebuildTuplets(static_cast<BYTE>(voice));
            }
            if (!trkBar->AutoBeamVoice(static_cast<BYTE>(voice), 0)) {
                beamed = FALSE;
            }
        }
        trkBar->PurgeDeleted();
        // The notes stand on their drum lines now, which may turn which voice is the upper one; every rest here
        // was placed by the import.
        trkBar->PlaceRests(true);
    }
    return beamed;
}
