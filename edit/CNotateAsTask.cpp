/*
 * Rewrites the selected notes and rests of a voice in another notation, chosen by the command in
 * the task's parameter. ProcessItem saves the measures a change can reach and marks the accepted
 * items with kPartSelected. EndVoice gathers the marked records, passes them to the method for the
 * command, then clears the marks, purges deleted records and renews times and beams. Records are
 * passed as byte offsets into the item buffer, because an insertion can move them; after one,
 * pointers are fetched again with At and the offsets behind it are raised.
 */
#include "edit/CNotateAsTask.h"

#include <algorithm>
#include <vector>

#include "draw/CurrentContext.h"
#include "foundation/CommandIds.h"
#include "foundation/ErrorCode.h"
#include "items/BeamEngine.h"
#include "items/BeamRecord.h"
#include "items/CItemLinks.h"
#include "items/CNote.h"
#include "items/CTie.h"
#include "items/CTieType.h"
#include "items/CTuplet.h"
#include "items/NoteDurations.h"
#include "items/SpannerRecord.h"
#include "score/CBar.h"
#include "score/CPreferences.h"
#include "score/CScore.h"
#include "score/CSelect.h"
#include "score/CTranscriber.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ItemFactory.h"
#include "score/ItemTypes.h"

namespace {

// The cue mark: bit 1 of the byte after the size percent.
constexpr BYTE kCueMark = 0x02;
constexpr int kArpeggioMark = 30;
constexpr int kTurnMark = 6;
// A turn's mark placed after the note rather than over it.
constexpr BYTE kMarkAfterNote = 0x02;

// The pointer is good only until records are next inserted or purged; the offset itself also has
// to be corrected when something is inserted before it.
CBarItem* At(CTrkBar* trkBar, uint32_t offset)
{
    return reinterpret_cast<CBarItem*>(reinterpret_cast<BYTE*>(trkBar->GetItemBuffer()) + offset);
}

// Casts without a check, so the item has to be a note or a rest.
int32_t Ticks(CBarItem* item)
{
    return static_cast<int32_t>(static_cast<CRawHead*>(item)->GetDuration());
}

bool NotateAsTaskIsRhythm(const CBarItem* item)
{
    return item->GetType() == kNoteItem || item->GetType() == kRestItem;
}

} // namespace

void CNotateAsTask::Execute()
{
    // EndVoice does its own invalidating, deselecting and retiming, so the walk's versions are
    // switched off before it runs.
    SetRedrawItems(false);
    SetDeselectItems(false);
    SetFinishTrackBars(false);
    Run();
    m_doc->GetSelection()->Reset();
}

void CNotateAsTask::ProcessItem()
{
    auto* item = static_cast<CBarItem*>(m_item);
    // A mark left over from earlier work would make EndVoice gather an item that was not accepted
    // here, so it is cleared first.
    item->SetFlags(static_cast<BYTE>(item->GetFlags() & ~BarItemRecord::kPartSelected));
    // Grace notes are refused for every command, and rests for the combining ones. Combine relies
    // on this when it casts everything it gets to a note.
    if (NotateAsTaskIsRhythm(item) && !static_cast<CRawHead*>(item)->IsGrace() &&
        (item->GetType() == kNoteItem || !Combining())) {
        // The rewrite reaches what the item is linked to in other measures (a tie or beam from the measure
        // before, a beam laid out again, the cue size of a slur): those measures are saved before anything changes.
        int16_t first = m_bar;
        int16_t last = m_bar;
        item->GetBarRange(&first, &last, m_trkBarRec);
        int16_t back = 0;
        // back tells how many measures earlier the beam starts: with m_bar 8 and back 1 the saved
        // range begins at measure 7.
        if (m_trkBarRec->FindBeam(item, &back) != nullptr) {
            first = static_cast<int16_t>(std::min<int>(first, m_bar - back));
        }
        if (!BackupTrackBars(m_track, first, m_track, last)) {
            ThrowMemoryError();
        }
        // The mark is set only once the backup has succeeded.
        item->SetFlags(static_cast<BYTE>(item->GetFlags() | BarItemRecord::kPartSelected));
        item->Invalidate();
        // The beam over a rewritten note is laid out again over the notes it then covers; one from an earlier
        // measure is laid out from there.
        if (item->GetType() == kNoteItem) {
            if (CBarItem* beam = m_trkBarRec->FindBeam(item, &back)) {
                beam->SetKindByte(beam->GetKindByte() | BeamRecord::kRegroup);
                // Several notes may hang from the same beam, so its measure is listed once only.
                // EndVoice works through the list after the rewrite.
                if (back > 0 && std::find(m_beamBars.begin(), m_beamBars.end(), m_bar - back) == m_beamBars.end()) {
                    m_beamBars.push_back(static_cast<int16_t>(m_bar - back));
                }
            }
        }
        // Notes combined into one chord leave their beams and tuplets, which go.
        if (item->GetType() == kNoteItem && Combining() && m_trkBarRec != nullptr) {
            if (CBarItem* beam = m_trkBarRec->FindBeam(item)) {
                beam->Delete();
            }
            // Each pass deletes one tuplet over the note, so nested ones go as well. Finding a
            // tuplet that is already removed ends the loop, and eight passes are the limit.
            for (int guard = 0; guard < 8; ++guard) {
                CBarItem* tuplet = m_trkBarRec->FindTuplet(item, false);
                if (tuplet == nullptr || tuplet->IsRemoved()) {
                    break;
                }
                tuplet->Delete();
            }
        }
        SetChanged(true);
        return;
    }
    item->Deselect();
}

void CNotateAsTask::EndVoice()
{
    CTrkBar* trkBar = m_trkBarRec;
    if (trkBar == nullptr) {
        return;
    }
    std::vector<uint32_t> items;
    for (CBarItem* item : trkBar->LiveItems()) {
        // The measure holds the records of all its voices; only those of the voice just walked are
        // taken.
        if (item->GetVoice() == m_voice && NotateAsTaskIsRhythm(item) &&
            (item->GetFlags() & BarItemRecord::kPartSelected)) {
            items.push_back(static_cast<uint32_t>(reinterpret_cast<BYTE*>(item) -
                                                  reinterpret_cast<BYTE*>(trkBar->GetItemBuffer())));
        }
    }
    if (items.empty()) {
        return;
    }
    const uint32_t command = static_cast<uint32_t>(GetParameter());
    // The combining commands need two items at least; a failed record ends the variant for this voice.
    m_afterNote = false;
    // An offset of 0 could be a real record, so -1 stands for "no new chord".
    int64_t combined = -1;
    if (command == Cmd::kNotateTwoTiedNotes) {
        TwoTiedNotes(items);
    } else if (command == Cmd::kNotateCueNotes) {
        CueNotes(items);
    } else if (items.size() >= 2 && command == Cmd::kNotateReducedRests) {
        ReducedRests(items);
    } else if (items.size() >= 2 && command == Cmd::kNotateSwingEighths) {
        SwingEighths(items);
    } else if (items.size() >= 2 && command == Cmd::kNotateSingleNote) {
        SingleNote(items);
    } else if (items.size() >= 2 && command == Cmd::kNotateTriplets) {
        Triplets(items);
    } else if (items.size() >= 2 && Combining()) {
        combined = Combine(items);
    }
    // The arpeggio's or turn's mark on the new chord note.
    if (combined >= 0 && (command == Cmd::kNotateArpeggio || command == Cmd::kNotateTurn)) {
        // Combine measured the offset after its insertion, and nothing has been inserted since, so
        // it still leads to the chord.
        auto* note = static_cast<CRawHead*>(At(trkBar, static_cast<uint32_t>(combined)));
        BYTE mark[MarkRecord::kLargestSize] = {};
        if (note->InitMark(mark, command == Cmd::kNotateArpeggio ? kArpeggioMark : kTurnMark, 0)) {
            if (m_afterNote) {
                mark[MarkRecord::kFlags] = static_cast<BYTE>(mark[MarkRecord::kFlags] | kMarkAfterNote);
                StoreI16(mark + MarkRecord::kXOffset, 0);
            }
            trkBar->SetContext();
            note->AddMark(mark);
        }
    }
    // With automatic beaming the rewritten notes shorter than a quarter that no beam holds are beamed again, from
    // the first of them to the beat after the last.
    const bool autoBeam = GetPreferences().GetAutoBeam();
    int32_t beamFrom = -1;
    int32_t beamLast = -1;
    // This walk ends the use of kPartSelected: the state is read before Deselect, and only
    // rewritten items are redrawn and considered for beaming. A chord built by Combine carries the
    // mark too and is found here like the others.
    for (CBarItem* item : trkBar->LiveItems()) {
        const bool collected = (item->GetFlags() & BarItemRecord::kPartSelected) != 0;
        item->Deselect();
        if (collected) {
            item->Invalidate();
            if (autoBeam && item->GetType() == kNoteItem && Ticks(item) < 480 &&
                !static_cast<CRawNote*>(item)->IsBeamed()) {
                const int32_t time = item->GetSignedTime();
                beamFrom = beamFrom < 0 ? time : std::min(beamFrom, time);
                beamLast = std::max(beamLast, time);
            }
        }
    }
    // Records deleted by the rewrite stay in the buffer up to here, which is what kept the
    // gathered offsets valid. From this point on no offset or item pointer from above may be used.
    trkBar->PurgeDeleted();
    trkBar->UpdateMarkedItems();
    // A beam that began in an earlier measure is stored there, so its new layout has to be started
    // from that measure.
    for (int16_t bar : m_beamBars) {
        if (CTrkBar* earlier = m_score != nullptr ? m_score->GetTrackBar(m_track, bar) : nullptr) {
            earlier->UpdateMarkedItems();
        }
    }
    m_beamBars.clear();
    trkBar->SetContext();
    trkBar->RecalcTimes();
    // Beaming comes after RecalcTimes because it groups the notes by their times.
    if (beamFrom >= 0) {
        const int32_t beat = std::max<int32_t>(trkBar->GetBar()->GetBeatLength(), 1);
        BeamEngine& engine = GetBeamEngine();
        engine.Begin(trkBar, true, 0);
        // The end is rounded up to the beat after the last note: with beats of 480 and a last note
        // at 600 it is (600 / 480 + 1) * 480 = 960.
        engine.GroupRange(static_cast<BYTE>(m_voice), beamFrom, (beamLast / beat + 1) * beat);
        trkBar->SetContext();
    }
}

// Goes through neighbouring items and lets the transcriber join a note with the rest behind it
// into one longer note. Pairs in any other order are passed over.
bool CNotateAsTask::ReducedRests(const std::vector<uint32_t>& items)
{
    CTrkBar* trkBar = m_trkBarRec;
    const bool pairOnly = items.size() == 2;
    for (size_t i = 0; i + 1 < items.size(); ++i) {
        CBarItem* a = At(trkBar, items[i]);
        CBarItem* b = At(trkBar, items[i + 1]);
        if (a->GetType() != kNoteItem || b->GetType() != kRestItem || a->IsRemoved() || b->IsRemoved()) {
            continue;
        }
        // A rest longer than a quarter is joined only when the note and that rest are all there is
        // to rewrite, so long rests inside a larger selection stay.
        if ((Ticks(b) <= 480 || pairOnly) && GetTranscriber().JoinTiedPair(a, b)) {
            // The joined rest loses its mark so that EndVoice does not treat it as rewritten. The
            // extra step then moves past it: a join at index 0 goes on at index 2.
            b->SetFlags(static_cast<BYTE>(b->GetFlags() & ~BarItemRecord::kPartSelected));
            ++i;
        }
    }
    return true;
}

// Takes the items one quarter at a time and turns an uneven pair, or a triplet with a rest in its
// middle, into two plain eighths. The performed onsets are kept in the heads, so the written
// rhythm changes while the start of the sound does not.
bool CNotateAsTask::SwingEighths(const std::vector<uint32_t>& items)
{
    CTrkBar* trkBar = m_trkBarRec;
    size_t i = 0;
    while (i < items.size()) {
        CBarItem* first = At(trkBar, items[i]);
        const int32_t start = first->GetSignedTime();
        // A group can begin only on a quarter: an item at 960 opens one, an item at 1000 is passed
        // over.
        if (start % 480 != 0) {
            ++i;
            continue;
        }
        // The group: to the item that ends a quarter later, or before the first that starts a quarter later.
        size_t last = i;
        // A pair of 320 and 160 ticks starting at 960 has its second item at 1280; that ends at
        // 1440, exactly a quarter after the start, so the group closes with two items.
        for (size_t k = i; k < items.size(); ++k) {
            CBarItem* item = At(trkBar, items[k]);
            if (item->GetSignedTime() >= start + 480) {
                break;
            }
            last = k;
            if (item->GetSignedTime() + Ticks(item) == start + 480) {
                break;
            }
        }
        const size_t count = last - i + 1;
        CBarItem* f = At(trkBar, items[i]);
        CBarItem* l = At(trkBar, items[last]);
        const bool bothRests = f->GetType() == kRestItem && l->GetType() == kRestItem;
        bool rewrite = false;
        if (count == 2) {
            rewrite = !bothRests;
        } else if (count == 3) {
            CBarItem* middle = At(trkBar, items[i + 1]);
            rewrite = middle->GetType() == kRestItem && !bothRests;
            if (rewrite) {
                // Deleting leaves the record in the buffer until EndVoice purges it, so the
                // pointer to the last item and the later offsets still hold.
                middle->Delete();
            }
        }
        if (rewrite) {
            // Times are rounded down, the first to its quarter and the last to its eighth: 960 and
            // 1280 become 960 and 1200.
            const int32_t times[2] = { f->GetSignedTime() / 480 * 480, l->GetSignedTime() / 240 * 240 };
            CBarItem* pair[2] = { f, l };
            for (int k = 0; k < 2; ++k) {
                auto* item = static_cast<CRawHead*>(pair[k]);
                // The old time is read before SetTime replaces it, because the head offsets below
                // are the difference of the two.
                const int32_t old = item->GetSignedTime();
                if (item->GetType() == kNoteItem) {
                    // The heads keep their performed onsets.
                    auto* note = static_cast<CRawNote*>(item);
                    for (int h = 0; h < note->GetHeadCount(); ++h) {
                        BYTE* offset = note->GetHead(h) + HeadRecord::kStartOffset;
                        // A head with offset 0 in a note moved from 1280 to 1200 gets 0 + 1280 -
                        // 1200 = 80 and still sounds at 1280. The clamp keeps the sum within the
                        // field's 16 bits.
                        StoreI16(offset, static_cast<int16_t>(
                                             std::clamp<int32_t>(LoadI16(offset) + old - times[k], -32768, 32767)));
                    }
                }
                item->SetTime(static_cast<uint16_t>(times[k]));
                item->SetPos(static_cast<uint16_t>(trkBar->TimeToPos(static_cast<int16_t>(times[k]))));
                // Value code 4 is an eighth. Dots and tuplet are cleared with it, since either
                // would change the length from 240 ticks.
                item->SetValueCode(4);
                item->SetDots(0);
                item->SetTuplet(0, 0);
            }
        }
        // The whole group is passed, rewritten or not, so no item is looked at as part of two
        // groups.
        i = last + 1;
    }
    return true;
}

uint16_t CNotateAsTask::SecondPartPos(CTrkBar* trkBar, CRawNote* note, int32_t firstLength)
{
    // Between the first part and what follows in the voice (the measure's end when nothing does), at the share of
    // that gap its time takes: the place the time alone gives lies left of the first part or past the next note
    // where the notes are spaced otherwise than their times, outside the first part's beam.
    const int32_t time = note->GetSignedTime();
    const int32_t pos = static_cast<int16_t>(note->GetPos());
    const CBar* bar = trkBar->GetBar();
    // These defaults describe the measure's end and stay in force when no later note or rest
    // follows in the voice.
    int32_t nextTime = bar != nullptr ? bar->GetBarLength() : 0;
    int32_t nextPos = BarRecord::kPositionScale;
    for (CBarItem* item = note->GetNext(); item != nullptr && !item->IsEndRecord(); item = trkBar->NextRecord(item)) {
        if (!item->IsRemoved() && NotateAsTaskIsRhythm(item) && item->GetVoice() == note->GetVoice() &&
            !static_cast<CRawHead*>(item)->IsGrace() && item->GetSignedTime() > time) {
            nextTime = item->GetSignedTime();
            nextPos = static_cast<int16_t>(item->GetPos());
            break;
        }
    }
    // With no room to the right there is nothing to divide, so the second part gets the first
    // part's position. The test also keeps the division below from having a zero divisor.
    if (nextPos <= pos || nextTime <= time) {
        return static_cast<uint16_t>(pos);
    }
    const int32_t share = std::min(firstLength, nextTime - time);
    // From position 1000 at time 0 to position 3000 at time 960, a first part of 480 ticks gives
    // 1000 + 2000 * 480 / 960 = 2000. At least 1 is added so that the second part stays right of
    // the first. The product is taken in 64 bits to keep it from overflowing.
    return static_cast<uint16_t>(pos + std::max<int32_t>(1, static_cast<int32_t>(static_cast<int64_t>(nextPos - pos) *
                                                                                 share / (nextTime - time))));
}

// Each note is duplicated, and the record and its copy become the two parts. Splitting comes first
// for all notes and the new ties are inserted in a second pass. Notes in tuplets, and notes with
// more than one dot, stay as they are.
bool CNotateAsTask::TwoTiedNotes(const std::vector<uint32_t>& items)
{
    CTrkBar* trkBar = m_trkBarRec;
    std::vector<uint32_t> firsts;
    std::vector<uint32_t> offsets = items;
    for (size_t i = 0; i < offsets.size(); ++i) {
        // The selection may hold rests, clefs and marks too: only a note is cast to one.
        CBarItem* item = At(trkBar, offsets[i]);
        if (item->GetType() != kNoteItem) {
            continue;
        }
        auto* note = static_cast<CRawNote*>(item);
        if (note->GetTupletCount() != 0) {
            continue;
        }
        const int32_t value = CRawHead::GetValueTicks(note->GetValueCode());
        int32_t firstLength = 0;
        int32_t secondLength = 0;
        // A thirty-second and shorter stays whole: its halves would be sixty-fourths or less.
        if (note->GetDots() == 0 && note->GetValueCode() < 6) {
            // An undotted quarter of 480 becomes 240 and 240. A dotted one is divided at its dot,
            // 480 and 240, so each part can be written without a dot.
            firstLength = value / 2;
            secondLength = value / 2;
        } else if (note->GetDots() == 1) {
            firstLength = value;
            secondLength = value / 2;
        } else {
            continue;
        }
        // A tie leaving the note leaves from its second part: marked here, moved once the parts stand.
        for (int h = 0; h < note->GetHeadCount(); ++h) {
            if ((note->GetHeadTies(h) & HeadRecord::kTieStarts) != 0) {
                if (CTieType* tie = trkBar->FindTieFrom(note, static_cast<int16_t>(h))) {
                    // kPartSelected is borrowed to remember the ties, which is possible because
                    // the items of the voice have already been gathered.
                    tie->SetFlags(static_cast<BYTE>(tie->GetFlags() | BarItemRecord::kPartSelected));
                }
            }
        }
        CBarItem* copy = trkBar->DuplicateItem(note);
        if (copy == nullptr) {
            return false;
        }
        const int size = copy->GetSize();
        for (size_t k = i + 1; k < offsets.size(); ++k) {
            // The copy is inserted right behind the note, so every later record moves by its size:
            // with 64 bytes inserted, an offset of 200 becomes 264.
            offsets[k] += static_cast<uint32_t>(size);
        }
        // The two records are alike: the first stays where the note was, the second follows it.
        note = static_cast<CRawNote*>(At(trkBar, offsets[i]));
        auto* second = static_cast<CRawNote*>(note->GetNext());
        int code = 3;
        bool dotted = false;
        TicksToDuration(firstLength, &code, &dotted);
        note->SetValueCode(static_cast<BYTE>(code));
        note->SetDots(dotted ? 1 : 0);
        TicksToDuration(secondLength, &code, &dotted);
        second->SetValueCode(static_cast<BYTE>(code));
        second->SetDots(dotted ? 1 : 0);
        const int32_t secondTime = note->GetSignedTime() + firstLength;
        second->SetTimeAndPos(static_cast<uint16_t>(secondTime), SecondPartPos(trkBar, note, firstLength));
        // A note that ended its beam leaves both its parts under it.
        int16_t back = 0;
        if (CBarItem* beam = trkBar->FindBeam(note, &back)) {
            // The beam's end measure counts from the one it starts in, so being equal to back
            // means that it ends in this measure. The equal position then means that it ends on
            // this very note.
            if (beam->GetEndBar() == back && beam->GetEndPos() == note->GetPos()) {
                beam->SetEndPos(second->GetPos());
            }
        }
        for (int h = 0; h < note->GetHeadCount(); ++h) {
            const int32_t onset = LoadI16(note->GetHead(h) + HeadRecord::kStartOffset);
            const int32_t play = LoadI32(note->GetHead(h) + HeadRecord::kPlayLength);
            // A quarter with onset 10 and play length 450 gives a first part of 240 and a second
            // of 10 + 450 - 240 = 220. Starting at 240, the second ends at 460, where the
            // undivided head ended. A head played shorter than the first part leaves the second a
            // length of 1.
            StoreI32(note->GetHead(h) + HeadRecord::kPlayLength, firstLength);
            note->SetHeadTies(h, static_cast<BYTE>(note->GetHeadTies(h) | HeadRecord::kTieStarts));
            // The second part ends where the head's performance did.
            StoreI32(second->GetHead(h) + HeadRecord::kPlayLength, std::max<int32_t>(1, onset + play - firstLength));
            StoreI16(second->GetHead(h) + HeadRecord::kStartOffset, 0);
            // A head tied on before and after keeps both: the first part takes the tie in, the second the tie out.
            second->SetHeadTies(h, static_cast<BYTE>(second->GetHeadTies(h) | HeadRecord::kTieEnds));
        }
        // Later copies are inserted behind this note, so the offset stays right for the second
        // pass.
        firsts.push_back(offsets[i]);
        for (CBarItem* item : trkBar->LiveItems()) {
            // The type is tested as well as the mark, because the notes being rewritten carry the
            // same mark. Clearing it at once keeps the tie from being moved again for the next
            // note.
            if (item->GetType() == kTieItem && (item->GetFlags() & BarItemRecord::kPartSelected) != 0) {
                item->SetFlags(static_cast<BYTE>(item->GetFlags() & ~BarItemRecord::kPartSelected));
                item->SetTime(second->GetTime());
                item->SetPos(second->GetPos());
            }
        }
    }
    // The ties, after every note is split.
    std::vector<BYTE> block;
    // All ties are built into a separate block before the first is inserted, since an insertion
    // here could shift the offsets in firsts.
    for (uint32_t offset : firsts) {
        auto* note = static_cast<CNote*>(At(trkBar, offset));
        auto* second = static_cast<CRawNote*>(note->GetNext());
        const size_t tieSize = TieRecord::kStoredSize + ItemRecord::kObjectWord;
        // There is room for one tie per head; only the number really written is copied on into the
        // block.
        std::vector<BYTE> ties(tieSize * static_cast<size_t>(note->GetHeadCount()));
        const int written =
            BuildNoteTies(note, second->GetTime(), second->GetPos(), 0, ties.data(), ties.size(), false);
        block.insert(block.end(), ties.begin(), ties.begin() + static_cast<std::ptrdiff_t>(tieSize * written));
    }
    const size_t tieSize = TieRecord::kStoredSize + ItemRecord::kObjectWord;
    for (size_t k = 0; k + tieSize <= block.size(); k += tieSize) {
        if (trkBar->InsertItem(reinterpret_cast<CBarItem*>(block.data() + k)) == nullptr) {
            return false;
        }
    }
    // The ties moved to the second parts stand at those parts' times.
    trkBar->SortItems();
    return true;
}

// Sets the notes and what hangs on them, their linked items and outgoing ties, to half size with
// the cue mark. No record is added or removed, so the offsets need no correction.
void CNotateAsTask::CueNotes(const std::vector<uint32_t>& items)
{
    CTrkBar* trkBar = m_trkBarRec;
    auto cue = [](CBarItem* item) {
        item->Invalidate();
        StoreU8(item->Rec() + ItemRecord::kScale, 50);
        StoreU8(item->Rec() + ItemRecord::kHeaderSize, static_cast<BYTE>(item->GetKindByte() | kCueMark));
    };
    for (uint32_t offset : items) {
        CBarItem* item = At(trkBar, offset);
        if (item->GetType() == kNoteItem) {
            CItemLinks links;
            static_cast<CNote*>(item)->GetLinks(links, CNote::kAllHeads);
            for (const CItemLinks::Link& link : links.GetLinks()) {
                cue(link.item);
            }
            auto* note = static_cast<CRawNote*>(item);
            for (int h = 0; h < note->GetHeadCount(); ++h) {
                if (auto* tie = trkBar->FindTieFrom(note, static_cast<int16_t>(h))) {
                    // A tie at 50 percent already, for instance one reached through the links just
                    // before, is not handled again.
                    if (LoadU8(tie->Rec() + ItemRecord::kScale) != 50) {
                        cue(tie);
                    }
                }
            }
        }
        cue(item);
    }
}

// These are the commands that melt several notes into one chord. ProcessItem asks here whether to
// refuse rests and drop beams and tuplets, and EndVoice whether to call Combine.
bool CNotateAsTask::Combining() const
{
    const uint32_t command = static_cast<uint32_t>(GetParameter());
    return command == Cmd::kNotateArpeggio || command == Cmd::kNotateTrill || command == Cmd::kNotateTurn;
}

// Fits two or three items into one tuplet of three in the time of two, over the span from the
// first item's start to the last one's end.
bool CNotateAsTask::Triplets(const std::vector<uint32_t>& given)
{
    CTrkBar* trkBar = m_trkBarRec;
    // Only the first three items form the group; those behind them are not changed here.
    std::vector<uint32_t> items(given.begin(), given.begin() + std::min<size_t>(given.size(), 3));
    CBarItem* first = At(trkBar, items.front());
    CBarItem* last = At(trkBar, items.back());
    const int32_t start = first->GetSignedTime();
    const int32_t span = last->GetSignedTime() + Ticks(last) - start;
    if (span <= 0) {
        return true;
    }
    // Two items where a chord holds heads played between a quarter and a half of the span in: those heads are the
    // group's middle note, moved out of the chord into a note of their own.
    if (items.size() == 2) {
        // The size is tested again in the loop because a split makes the list three long, and then
        // the second item must not be split too.
        for (size_t i = 0; i < 2 && items.size() == 2; ++i) {
            CBarItem* item = At(trkBar, items[i]);
            if (item->GetType() != kNoteItem) {
                continue;
            }
            auto* chord = static_cast<CRawNote*>(item);
            if (chord->GetHeadCount() < 2) {
                continue;
            }
            std::vector<bool> moved(static_cast<size_t>(chord->GetHeadCount()), false);
            int count = 0;
            for (int h = 0; h < chord->GetHeadCount(); ++h) {
                const int32_t onset =
                    chord->GetSignedTime() + LoadI16(chord->GetHead(h) + HeadRecord::kStartOffset) - start;
                // In a span of 480 the limits are 120 and 240, so a head sounding 160 ticks after
                // the start belongs to the middle.
                if (onset >= span / 4 && onset <= span / 2) {
                    moved[static_cast<size_t>(h)] = true;
                    ++count;
                }
            }
            // The chord is split only if heads remain on both sides; otherwise one of the two
            // notes would be left without any.
            if (count == 0 || count == chord->GetHeadCount()) {
                continue;
            }
            const uint32_t size = static_cast<uint32_t>(chord->GetSize());
            if (trkBar->DuplicateItem(chord) == nullptr) {
                return false;
            }
            // The copy follows the chord: the chord keeps the heads that stay, the copy takes the moved ones.
            for (size_t k = i + 1; k < items.size(); ++k) {
                items[k] += size;
            }
            chord = static_cast<CRawNote*>(At(trkBar, items[i]));
            auto* split = static_cast<CRawNote*>(chord->GetNext());
            // Going from the last head down keeps the lower indices valid, as both records have so
            // far lost only heads above h.
            for (int h = chord->GetHeadCount() - 1; h >= 0; --h) {
                if (moved[static_cast<size_t>(h)]) {
                    chord->RemoveHead(static_cast<int16_t>(h));
                } else {
                    split->RemoveHead(static_cast<int16_t>(h));
                }
            }
            // The new note goes between the two items. If the chord was the second item, its copy
            // lies behind it in the buffer but before it in this list; SortItems below brings the
            // records into order by their new times.
            items.insert(items.begin() + 1, items[i] + size);
        }
        first = At(trkBar, items.front());
    }
    // Gives an item its slot in the group: the new time, the position belonging to it, an undotted
    // value and the 3 to 2 ratio. The heads' offsets are corrected first, because that needs the
    // old time.
    auto place = [&](CBarItem* item, int32_t time, int code) {
        auto* head = static_cast<CRawHead*>(item);
        if (item->GetType() == kNoteItem) {
            auto* note = static_cast<CRawNote*>(item);
            for (int h = 0; h < note->GetHeadCount(); ++h) {
                BYTE* offset = note->GetHead(h) + HeadRecord::kStartOffset;
                StoreI16(offset, static_cast<int16_t>(std::clamp<int32_t>(
                                     LoadI16(offset) + item->GetSignedTime() - time, -32768, 32767)));
            }
            // The old beam no longer suits the new rhythm. Once the note counts as unbeamed,
            // EndVoice can beam it again.
            if (note->IsBeamed()) {
                note->SetBeamed(FALSE);
            }
        }
        item->SetTime(static_cast<uint16_t>(time));
        item->SetPos(static_cast<uint16_t>(trkBar->TimeToPos(static_cast<int16_t>(time))));
        head->SetValueCode(static_cast<BYTE>(code));
        head->SetDots(0);
        head->SetTuplet(3, 2);
    };
    if (items.size() == 2 && span == 480) {
        CBarItem* second = At(trkBar, items[1]);
        // Two items over a quarter become a short and a long one. A second item 300 ticks in is
        // past the half, so the first is written as a quarter lasting 320 and the second as an
        // eighth lasting 160; one 200 ticks in gives the reverse.
        const bool eighthFirst = second->GetSignedTime() - start < 240;
        place(first, start, eighthFirst ? 4 : 3);
        place(second, start + (eighthFirst ? 160 : 320), eighthFirst ? 3 : 4);
    } else {
        // Each item one slot of T/3 (with two items the first takes two), placed one after the other by its
        // written value, as the measure's timing will place them, so that the heads keep their performed onsets.
        int32_t time = start;
        for (size_t k = 0; k < items.size(); ++k) {
            const bool doubleSlot = items.size() == 2 && k == 0;
            // Three notes share the time of two, so each is written as half the span: a span of
            // 960 gives written quarters of 320 ticks at 0, 320 and 640. With two items the first
            // is written as a half and lasts 640.
            const int code = TicksToDurationCode(doubleSlot ? span : span / 2);
            place(At(trkBar, items[k]), time, code);
            time += DurationToTicks(code, 0, 3, 2);
        }
    }
    std::vector<CBarItem*> members;
    for (uint32_t offset : items) {
        // The pointers are taken after the last insertion and used up before SortItems moves the
        // records.
        members.push_back(At(trkBar, offset));
    }
    TupletTemplate t;
    t.first = 3;
    t.second = 2;
    t.voice = static_cast<uint16_t>(m_voice);
    t.time = static_cast<uint16_t>(start);
    SetupTupletSpan(members.data(), static_cast<int>(members.size()), &t);
    SetChanged(true);
    // A note moved out of a chord stands after the item it was placed before.
    trkBar->SortItems();
    return trkBar->AddTuplet(t);
}

// Builds one chord record from all the notes outside the item buffer, marks the old notes removed
// and inserts the chord. Returns the chord's byte offset, or -1 when it cannot be inserted. The
// heads keep their own onsets and lengths, so the notes still sound one after the other though
// they are written as one.
int64_t CNotateAsTask::Combine(const std::vector<uint32_t>& items)
{
    CTrkBar* trkBar = m_trkBarRec;
    const uint32_t command = static_cast<uint32_t>(GetParameter());
    // Fetches the note anew at each use; the offsets hold until the insertion near the end.
    auto note = [&](size_t i) { return static_cast<CRawNote*>(At(trkBar, items[i])); };
    // Ties between collected notes go: the later head takes the earlier head's start, so each tied line enters the
    // chord once.
    std::vector<std::vector<bool>> skip(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        skip[i].assign(static_cast<size_t>(note(i)->GetHeadCount()), false);
    }
    for (size_t i = 0; i < items.size(); ++i) {
        for (int h = 0; h < note(i)->GetHeadCount(); ++h) {
            if (!(note(i)->GetHeadTies(h) & HeadRecord::kTieStarts)) {
                continue;
            }
            // The partner is the nearest later note with a tied head on the same line, and the
            // search ends there.
            for (size_t j = i + 1; j < items.size(); ++j) {
                CRawNote* later = note(j);
                bool joined = false;
                for (int k = 0; k < later->GetHeadCount(); ++k) {
                    if (later->GetHeadLine(k) == note(i)->GetHeadLine(h) &&
                        (later->GetHeadTies(k) & HeadRecord::kTieEnds)) {
                        if (auto* tie = trkBar->FindTieFrom(note(i), static_cast<int16_t>(h))) {
                            tie->Delete();
                        }
                        const int32_t start =
                            note(i)->GetSignedTime() + LoadI16(note(i)->GetHead(h) + HeadRecord::kStartOffset);
                        const int32_t end = later->GetSignedTime() +
                                            LoadI16(later->GetHead(k) + HeadRecord::kStartOffset) +
                                            LoadI32(later->GetHead(k) + HeadRecord::kPlayLength);
                        // A head at 0 tied to one at 240 that plays 240 ticks gives start 0 and
                        // end 480: the later head gets the offset -240 and the length 480.
                        StoreI16(later->GetHead(k) + HeadRecord::kStartOffset,
                                 static_cast<int16_t>(start - later->GetSignedTime()));
                        StoreI32(later->GetHead(k) + HeadRecord::kPlayLength, end - start);
                        const BYTE earlierEnd = note(i)->GetHeadTies(h) & HeadRecord::kTieEnds;
                        // The later head keeps its own tie onward and takes over whether a tie
                        // came in from before. As the notes are walked in order, a chain of three
                        // passes its first start on to the last head.
                        later->SetHeadTies(
                            k, static_cast<BYTE>((later->GetHeadTies(k) & ~HeadRecord::kTieEnds) | earlierEnd));
                        skip[i][static_cast<size_t>(h)] = true;
                        joined = true;
                        break;
                    }
                }
                if (joined) {
                    break;
                }
            }
        }
    }
    // The main note: the first, or for a turn of five the second, unless the fifth is shorter than the first.
    size_t main = 0;
    if (command == Cmd::kNotateTurn && items.size() == 5) {
        if (Ticks(note(4)) < Ticks(note(0))) {
            // EndVoice reads this when it adds the turn's mark.
            m_afterNote = true;
        } else {
            main = 1;
        }
    }
    const int32_t time = note(0)->GetSignedTime();
    int32_t latest = time;
    std::vector<BYTE> heads;
    for (size_t i = 0; i < items.size(); ++i) {
        CRawNote* n = note(i);
        latest = std::max<int32_t>(latest, static_cast<int32_t>(n->GetEndTime()));
        // The limit is counted in bytes and amounts to 255 heads in one chord.
        for (int h = 0; h < n->GetHeadCount() && heads.size() < 255u * NoteRecord::kHeadSize; ++h) {
            if (skip[i][static_cast<size_t>(h)]) {
                continue;
            }
            BYTE head[NoteRecord::kHeadSize];
            std::copy(n->GetHead(h), n->GetHead(h) + NoteRecord::kHeadSize, head);
            // The offset is made relative to the chord: a head with offset 5 in a note at 240 gets
            // 245 in a chord at 0.
            StoreI16(head + HeadRecord::kStartOffset,
                     static_cast<int16_t>(std::clamp<int32_t>(
                         n->GetSignedTime() + LoadI16(head + HeadRecord::kStartOffset) - time, -32768, 32767)));
            head[HeadRecord::kShape] = static_cast<BYTE>(head[HeadRecord::kShape] & ~HeadRecord::kSelected);
            // An arpeggio shows every head. For a trill or turn only the main note's heads are
            // shown; the others are hidden but keep their performance data.
            if (command != Cmd::kNotateArpeggio && i != main) {
                head[HeadRecord::kShape] = static_cast<BYTE>(head[HeadRecord::kShape] | HeadRecord::kHidden);
            }
            heads.insert(heads.end(), head, head + NoteRecord::kHeadSize);
        }
    }
    const int count = static_cast<int>(heads.size() / NoteRecord::kHeadSize);
    // The new note: the first note's fields, without marks, with every head; room for a trill's mark.
    CRawNote* firstNote = note(0);
    const int fixed = ItemRecord::kObjectWord + NoteRecord::kHeads;
    std::vector<BYTE> record(static_cast<size_t>(fixed + count * NoteRecord::kHeadSize + MarkRecord::kLargestSize));
    // Only the fields before the heads come from the first note, so the gathered heads can follow
    // directly. The size and counts copied with them are those of the old note and are set anew
    // below.
    std::copy(reinterpret_cast<BYTE*>(firstNote), reinterpret_cast<BYTE*>(firstNote) + fixed, record.begin());
    std::copy(heads.begin(), heads.end(), record.begin() + fixed);
    auto* chord = reinterpret_cast<CRawNote*>(record.data());
    CreateItem(kNoteItem, chord);
    chord->SetSize(static_cast<int16_t>(fixed + count * NoteRecord::kHeadSize));
    chord->SetHeadCount(count);
    chord->SetMarkCount(0);
    int code = 3;
    bool dotted = false;
    // Notes at 0 to 240, 240 to 480 and 480 to 960 give a chord of 960 ticks. The lower limit of 1
    // keeps a length of zero from being looked up.
    TicksToDuration(std::max<int32_t>(latest - time, 1), &code, &dotted);
    chord->SetValueCode(static_cast<BYTE>(code));
    chord->SetDots(dotted ? 1 : 0);
    chord->SetTuplet(0, 0);
    // The mark lets EndVoice treat the chord as a rewritten note, while its heads no longer count
    // as selected.
    chord->SetFlags(static_cast<BYTE>((chord->GetFlags() & ~BarItemRecord::kSelected) | BarItemRecord::kPartSelected));
    if (command == Cmd::kNotateTrill) {
        chord->NotateTrill(static_cast<int>(record.size()));
    }
    for (size_t i = 0; i < items.size(); ++i) {
        CRawNote* n = note(i);
        // The ties that come in or go out now attach at the chord's place.
        for (int h = 0; h < n->GetHeadCount(); ++h) {
            // The ties are looked up while their notes still stand; after that the notes are
            // flagged as removed.
            if (auto* in = trkBar->FindTieTo(n, static_cast<int16_t>(h))) {
                in->SetEndPos(chord->GetPos());
            }
            if (auto* out = trkBar->FindTieFrom(n, static_cast<int16_t>(h))) {
                out->SetPos(chord->GetPos());
            }
        }
        // Only the flag changes here. The record stays in place until the purge, so the offsets of
        // the remaining notes are still right.
        n->SetFlags(static_cast<BYTE>((n->GetFlags() | BarItemRecord::kRemoved) & ~BarItemRecord::kSelected));
    }
    CBarItem* inserted = trkBar->InsertItem(chord);
    if (inserted == nullptr) {
        return -1;
    }
    auto* placed = static_cast<CRawNote*>(inserted);
    placed->SetStemLength(0);
    placed->Layout();
    SetChanged(true);
    // Measured from the buffer's start after the insertion, so EndVoice can find the chord again.
    return reinterpret_cast<BYTE*>(placed) - reinterpret_cast<BYTE*>(trkBar->GetItemBuffer());
}

// Joins neighbouring notes tied in all their heads into one longer note, and carries over how long
// the second note sounded and whether it was tied onward.
bool CNotateAsTask::SingleNote(const std::vector<uint32_t>& items)
{
    CTrkBar* trkBar = m_trkBarRec;
    for (size_t i = 0; i + 1 < items.size(); ++i) {
        CBarItem* a = At(trkBar, items[i]);
        CBarItem* b = At(trkBar, items[i + 1]);
        if (a->GetType() != kNoteItem || b->GetType() != kNoteItem || a->IsRemoved() || b->IsRemoved()) {
            continue;
        }
        auto* first = static_cast<CRawNote*>(a);
        auto* second = static_cast<CRawNote*>(b);
        // Every head of the first note must start a tie; a note without heads never counts as
        // tied.
        bool tied = first->GetHeadCount() > 0;
        for (int h = 0; h < first->GetHeadCount(); ++h) {
            tied = tied && (first->GetHeadTies(h) & HeadRecord::kTieStarts) != 0;
        }
        const int32_t value = CRawHead::GetValueTicks(first->GetValueCode());
        const int32_t sum = Ticks(a) + Ticks(b);
        // The sum has to be twice the first value, or one and a half times it, to be written as
        // one note. Two quarters make a half (960 = 2 * 480), and a quarter with an eighth makes a
        // dotted quarter (2 * 720 = 3 * 480). A quarter with a half makes 1440 and is left alone.
        if (!tied || (sum != 2 * value && 2 * sum != 3 * value)) {
            continue;
        }
        // What the second note's heads played, before the join removes it.
        struct Played {
            int key;
            int line;
            int32_t end;
            BYTE ties;
        };
        std::vector<Played> played;
        for (int k = 0; k < second->GetHeadCount(); ++k) {
            played.push_back({ second->GetHeadKey(k), second->GetHeadLine(k),
                               second->GetSignedTime() + LoadI16(second->GetHead(k) + HeadRecord::kStartOffset) +
                                   LoadI32(second->GetHead(k) + HeadRecord::kPlayLength),
                               second->GetHeadTies(k) });
        }
        // The ties are gathered before the join but deleted only after it has succeeded, so a pair
        // that cannot be joined keeps them.
        std::vector<CBarItem*> ties;
        for (int h = 0; h < first->GetHeadCount(); ++h) {
            if (auto* tie = trkBar->FindTieFrom(first, static_cast<int16_t>(h))) {
                ties.push_back(tie);
            }
        }
        if (!GetTranscriber().JoinTiedPair(a, b)) {
            continue;
        }
        for (CBarItem* tie : ties) {
            tie->Delete();
        }
        b->SetFlags(static_cast<BYTE>(b->GetFlags() & ~BarItemRecord::kPartSelected));
        for (int h = 0; h < first->GetHeadCount(); ++h) {
            for (const Played& p : played) {
                // Key and line both have to agree; a head without a partner in the second note
                // keeps its own length.
                if (p.key == first->GetHeadKey(h) && p.line == first->GetHeadLine(h)) {
                    // The head plays on to where the second note's head ended, and takes its tie onward.
                    const int32_t start =
                        first->GetSignedTime() + LoadI16(first->GetHead(h) + HeadRecord::kStartOffset);
                    // A first head sounding from 10 and a second ending at 950 give a length of
                    // 940.
                    StoreI32(first->GetHead(h) + HeadRecord::kPlayLength, std::max<int32_t>(1, p.end - start));
                    // The first note's own tie start belonged to the tie just deleted. It stays
                    // set only if the second head was tied onward.
                    first->SetHeadTies(h, static_cast<BYTE>((first->GetHeadTies(h) & ~HeadRecord::kTieStarts) |
                                                            (p.ties & HeadRecord::kTieStarts)));
                    break;
                }
            }
        }
        SetChanged(true);
        // The joined second note is skipped, so a note takes part in one join only: three tied
        // quarters become a half and a quarter.
        ++i;
    }
    return true;
}
