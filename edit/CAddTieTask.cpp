/*
 * Gathers note heads during the walk, pairs them afterwards and writes a tie for each pair into
 * its track measure. ProcessItem turns heads into candidates that hold places and values instead
 * of pointers; PairTies runs once the base walk has finished, because a head's partner may come
 * much later in it. MakeTie inserts one tie at a time, so FindNote and FindHead look a note up
 * again before its bytes are changed. Execute works on the selection, while TiePastedRange sets
 * m_pasted, which changes both which heads are collected and which of them may pair.
 */
#include "edit/CAddTieTask.h"

#include <algorithm>
#include <cstring>

#include "items/CNote.h"
#include "items/CRawNote.h"
#include "items/CTie.h"
#include "items/SpannerRecord.h"
#include "score/CScore.h"
#include "score/CSelect.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ItemFactory.h"
#include "score/ItemTypes.h"

namespace {

// Covers the stored record and the object word an item carries in memory; MakeTie writes this sum
// into the new item's size field.
constexpr int kTieMemorySize = TieRecord::kStoredSize + ItemRecord::kObjectWord;

} // namespace

// The result has one entry per head, in head order. In a chord the stem decides the outer two:
// stem up puts head 0's tie below and the last head's above, stem down the reverse.
std::vector<bool> CAddTieTask::TieSides(CRawNote* note, int voiceStem)
{
    const int n = note->GetHeadCount();
    std::vector<bool> above(static_cast<size_t>(n), false);
    if (n == 1) {
        // The voice setting wins over the stem: with setting 2 the tie goes below even on a
        // down-stem note, which would otherwise get it above.
        above[0] = voiceStem == 1 ? true : voiceStem == 2 ? false : !note->IsStemUp();
        return above;
    }
    const bool up = note->IsStemUp();
    // Once an inner head is displaced, its side also binds the inner heads after it. In a
    // five-head chord with head 1 undisplaced on line -1, head 2 displaced to the right and head 3
    // on line -2, head 1 goes below by its line, head 2 above, and head 3 above too despite its
    // line.
    int forced = 0;
    for (int h = 0; h < n; ++h) {
        if (h == 0) {
            above[0] = !up;
        } else if (h == n - 1) {
            above[static_cast<size_t>(h)] = up;
        } else if (forced != 0) {
            above[static_cast<size_t>(h)] = forced > 0;
        } else if (note->GetHeadSide(h) < 0) {
            above[static_cast<size_t>(h)] = false;
            forced = -1;
        } else if (note->GetHeadSide(h) > 0) {
            above[static_cast<size_t>(h)] = true;
            forced = 1;
        } else {
            above[static_cast<size_t>(h)] = note->GetHeadLine(h) > 0;
        }
    }
    return above;
}

void CAddTieTask::Execute()
{
    m_candidates.clear();
    m_noteCount = 0;
    Run();
    DeselectRange();
    ClearSavedSelection();
}

void CAddTieTask::CruiseSelection()
{
    // The base walk has to be complete before pairing, since a candidate is matched against those
    // that follow it in the list. The list is dropped afterwards because its places describe the
    // measures as they were during this walk.
    CCruise::CruiseSelection();
    PairTies();
    m_candidates.clear();
}

void CAddTieTask::TiePastedRange(const CSelect::Range& range)
{
    if (m_doc == nullptr || m_score == nullptr) {
        return;
    }
    m_pasted = true;
    m_range = range;
    // The pasted range may reach past the score's end, so its last measure and track are cut back
    // to ones that exist: in a score of 10 measures a lastBar of 12 becomes 9.
    m_range.lastBar = static_cast<int16_t>(std::min<int>(m_range.lastBar, m_score->GetBarCount() - 1));
    m_range.lastTrack = static_cast<int16_t>(std::min<int>(m_range.lastTrack, m_score->GetTrackCount() - 1));
    m_candidates.clear();
    m_noteCount = 0;
    CruiseSelection();
}

void CAddTieTask::ProcessItem()
{
    auto* item = static_cast<CBarItem*>(m_item);
    if (item == nullptr || !item->IsNote() || m_candidates.size() >= kMaxCandidates) {
        return;
    }
    auto* note = static_cast<CRawNote*>(item);
    // Counts notes, not heads, so that PairTies can tell a single selected chord from several
    // notes.
    ++m_noteCount;
    const int voiceStem =
        m_trackRec != nullptr
            ? m_trackRec->GetVoiceStemDir(note->GetVoice())
            : (m_trkBarRec->GetTrack() != nullptr ? m_trkBarRec->GetTrack()->GetVoiceStemDir(note->GetVoice()) : 0);
    const std::vector<bool> sides = TieSides(note, voiceStem);
    int widest = 0;
    for (int h = 0; h < note->GetHeadCount(); ++h) {
        // Starts at 0, so a chord with heads displaced only to the left counts as having no extra
        // width.
        widest = std::max(widest, note->GetHeadSide(h) * 120);
    }
    const BYTE durationClass = note->GetValueCode();
    for (int h = 0; h < note->GetHeadCount(); ++h) {
        BYTE* ties = note->GetHead(h) + HeadRecord::kTies;
        const BYTE tieBits = LoadU8(ties);
        if (m_pasted) {
            // The marks are set again only where a pair is found.
            if ((tieBits & (HeadRecord::kTieStarts | HeadRecord::kTieEnds)) == 0) {
                continue;
            }
            // The bits are cleared in the head but live on in tieBits, from which startsTie and
            // endsTie are filled below. PairTies relies on those two, as the record no longer
            // tells how the head came.
            StoreU8(ties, static_cast<BYTE>(tieBits & ~(HeadRecord::kTieStarts | HeadRecord::kTieEnds)));
            m_trkBarRec->Invalidate();
        } else if (!note->IsHeadSelected(h)) {
            continue;
        }
        // The bound is checked at every head: a chord could take the list past it.
        if (m_candidates.size() >= kMaxCandidates) {
            break;
        }
        Candidate c;
        c.track = m_track;
        c.bar = m_bar;
        c.voice = note->GetVoice();
        c.staffOffset = note->GetHeadStaffOffset(h);
        c.time = note->GetTime();
        c.pos = note->GetPos();
        c.pitch = note->GetHeadKey(h);
        c.line = note->GetHeadLine(h);
        c.durationClass = durationClass;
        c.small = durationClass > 3;
        c.head = static_cast<int16_t>(h);
        const int side = note->GetHeadSide(h);
        // Horizontal offset of the tie's start. A lone undotted head on the normal side gets 0 +
        // 30 = 30. In a dotted three-head chord with one head displaced to the right, widest is
        // 120, so an undisplaced head gets 120 + 60 + 60 + 30 = 270, which carries the tie past
        // the dot.
        int startX = side * 120;
        if (note->GetDots() > 0 && note->GetHeadCount() >= 3) {
            startX = widest + 60 + note->GetDots() * 60;
        }
        if (side > 0 && durationClass < 2) {
            startX += 120;
        }
        c.startX = static_cast<int16_t>(startX + 30);
        // The end stops 30 units short of the head, and a head displaced to the left pulls it
        // further back: side -1 gives -120 - 30 = -150.
        c.endX = static_cast<int16_t>((side < 0 ? side * 120 : 0) - 30);
        c.above = sides[static_cast<size_t>(h)];
        c.startsTie = (tieBits & HeadRecord::kTieStarts) != 0;
        c.endsTie = (tieBits & HeadRecord::kTieEnds) != 0;
        m_candidates.push_back(c);
    }
}

// The pointer returned holds only until the next insertion into that track measure. Null means
// that no live note has the candidate's voice, time and position any more.
CRawNote* CAddTieTask::FindNote(const Candidate& c) const
{
    CTrkBar* trkBar = m_score->GetTrackBar(c.track, c.bar);
    for (CBarItem* rec : trkBar->LiveItems()) {
        if (rec->IsNote() && rec->GetVoice() == c.voice && rec->GetTime() == c.time && rec->GetPos() == c.pos) {
            return static_cast<CRawNote*>(rec);
        }
    }
    return nullptr;
}

int CAddTieTask::FindHead(CRawNote* note, const Candidate& c)
{
    // Laying a chord out may reorder its heads: the head is the one on the candidate's line and staff.
    for (int h = 0; h < note->GetHeadCount(); ++h) {
        if (note->GetHeadLine(h) == c.line && note->GetHeadStaffOffset(h) == c.staffOffset) {
            return h;
        }
    }
    return -1;
}

// With a partner the tie runs from the first note's position to endPos. Without one it leads into
// the note from 256 position units earlier, cut off at the measure's start: position 600 starts at
// 344, position 100 at 0.
bool CAddTieTask::MakeTie(const Candidate& from, const Candidate* to, uint16_t endPos)
{
    CTrkBar* trkBar = m_score->GetTrackBar(from.track, from.bar);
    trkBar->SetContext();
    alignas(8) BYTE buffer[kTieMemorySize + 8] {};
    StoreI16(StoredPart(buffer) + ItemRecord::kSize, static_cast<int16_t>(kTieMemorySize));
    auto* tie = static_cast<CTie*>(CreateItem(kTieItem, buffer));
    const bool crosses = to != nullptr && to->bar != from.bar;
    const uint16_t startPos = to != nullptr ? from.pos : static_cast<uint16_t>(std::max(from.pos - 256, 0));
    tie->InitTie(from.staffOffset, from.time, startPos, endPos, from.line, from.voice, crosses, from.above, from.small);
    tie->SetXOffset(to != nullptr ? from.startX : 0);
    tie->SetEndXOffset(to != nullptr ? to->endX : from.endX);
    tie->SetPairId(static_cast<BYTE>(from.pitch & 0x7F));
    if (GetParameter() != 0) {
        tie->SetSpanFlags(static_cast<BYTE>(tie->GetSpanFlags() | SpannerRecord::kStyle));
    }
    CBarItem* inserted = trkBar->InsertItem(tie);
    if (inserted == nullptr) {
        return false;
    }
    // The tie was built in a stack buffer, so work continues on the item InsertItem returned, not
    // on the local one.
    inserted->Invalidate();
    SetChanged(true);
    return true;
}

void CAddTieTask::PairTies()
{
    // The track measures that took ties or tied heads: their accidentals are worked out once at the end.
    std::vector<CTrkBar*> touched;
    // The notes that took a tie from them: a chord's ties take their sides from the set of its tied heads.
    std::vector<Candidate> tiedFrom;
    auto touch = [&touched](CTrkBar* trkBar) {
        if (std::find(touched.begin(), touched.end(), trkBar) == touched.end()) {
            touched.push_back(trkBar);
        }
    };
    // Only the plain command on one note makes a tie without a partner. With a nonzero parameter
    // one note falls through to the pairing below, where nothing is found, since its heads share
    // one time.
    if (m_noteCount == 1 && GetParameter() == 0 && !m_pasted) {
        for (const Candidate& c : m_candidates) {
            CRawNote* note = FindNote(c);
            const int head = note != nullptr ? FindHead(note, c) : -1;
            if (head < 0) {
                continue;
            }
            BYTE* ties = note->GetHead(head) + HeadRecord::kTies;
            StoreU8(ties, static_cast<BYTE>(LoadU8(ties) | HeadRecord::kTieEnds));
            MakeTie(c, nullptr, c.pos);
            touch(m_score->GetTrackBar(c.track, c.bar));
        }
    } else {
        for (size_t i = 0; i < m_candidates.size(); ++i) {
            Candidate& first = m_candidates[i];
            if (m_pasted && !first.startsTie) {
                continue;
            }
            Candidate* second = nullptr;
            for (size_t k = i + 1; k < m_candidates.size(); ++k) {
                const Candidate& c = m_candidates[k];
                // Heads of the same chord share bar and time, so this keeps a head from pairing
                // within its own chord.
                const bool later = c.bar > first.bar || (c.bar == first.bar && c.time > first.time);
                if (later && c.track == first.track && c.voice == first.voice && c.staffOffset == first.staffOffset &&
                    c.line == first.line) {
                    if (m_pasted && !c.endsTie) {
                        // The nearest marked head on this line was not tied into, so the search
                        // ends here instead of reaching over it to a later one.
                        break;
                    }
                    second = &m_candidates[k];
                    break;
                }
            }
            if (second == nullptr) {
                continue;
            }
            second->pitch = first.pitch;
            // A partner must stand in the same measure or open the next one: from measure 4, time
            // 0 of measure 5 is accepted, while time 480 of measure 5 or anything in measure 6 is
            // not.
            if (!(second->bar == first.bar || (second->bar == first.bar + 1 && second->time == 0))) {
                continue;
            }
            CRawNote* from = FindNote(first);
            CRawNote* to = FindNote(*second);
            const int fromHead = from != nullptr ? FindHead(from, first) : -1;
            const int toHead = to != nullptr ? FindHead(to, *second) : -1;
            if (fromHead < 0 || toHead < 0) {
                continue;
            }
            CTrkBar* firstTrkBar = m_score->GetTrackBar(first.track, first.bar);
            firstTrkBar->SetContext();
            // A tie already leaving this head is deleted first, so repeating the command replaces
            // it and does not stack a second one on top.
            if (CTieType* old = firstTrkBar->FindTieFrom(from, static_cast<int16_t>(fromHead))) {
                old->Delete();
            }
            // The writes through from and to come before MakeTie, whose insertion can move both
            // notes and leave these pointers stale.
            BYTE* startTies = from->GetHead(fromHead) + HeadRecord::kTies;
            StoreU8(startTies, static_cast<BYTE>(LoadU8(startTies) | HeadRecord::kTieStarts));
            BYTE* head = to->GetHead(toHead);
            StoreU8(head + HeadRecord::kTies,
                    static_cast<BYTE>(LoadU8(head + HeadRecord::kTies) | HeadRecord::kTieEnds));
            // The head tied into continues the first one, so it takes over its key and shows no
            // accidental of its own.
            StoreU8(head + HeadRecord::kKey, first.pitch);
            StoreU8(head + HeadRecord::kAccidental,
                    static_cast<BYTE>(LoadU8(head + HeadRecord::kAccidental) & ~HeadRecord::kAccShown));
            if (MakeTie(first, second, second->pos)) {
                tiedFrom.push_back(first);
                touch(firstTrkBar);
                // The partner's measure may be the next one, and its key and accidental have just
                // changed, so it needs the final passes as well.
                touch(m_score->GetTrackBar(second->track, second->bar));
            }
        }
    }
    for (CTrkBar* trkBar : touched) {
        trkBar->SetContext();
        // Deleted ties are purged before accidentals are worked out, so the replaced ones are gone
        // by then.
        trkBar->PurgeDeleted();
        trkBar->UpdateAccidentals();
    }
    // Only the chords that took a tie settle their tie sides again: a tie a person flipped elsewhere in the
    // measure stays flipped.
    for (const Candidate& c : tiedFrom) {
        m_score->GetTrackBar(c.track, c.bar)->SetContext();
        // SetTieDirections belongs to CNote, so the type is checked before the cast; other raw
        // notes keep the side their candidate was given.
        if (CRawNote* note = FindNote(c); note != nullptr && note->GetType() == kNoteItem) {
            static_cast<CNote*>(note)->SetTieDirections();
        }
    }
    // A separate pass, because spanner sides are synchronised only after the chords above have
    // settled their tie directions.
    for (CTrkBar* trkBar : touched) {
        trkBar->SetContext();
        trkBar->SyncSpannerSides();
        trkBar->InvalidateItems();
    }
}
