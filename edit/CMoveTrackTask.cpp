/*
 * Moves the selected notes and heads of a range to the neighbouring track, then repairs rests,
 * beams and ties. CruiseSelection records the tie marks, lets the base class walk the measures,
 * then clears marks without a tie and pairs those of the moved notes again. CruiseTrackBar hands
 * each selected note to ProcessItem, which copies it into a byte record, takes it out of the
 * source and has InsertMoved place it in the target. Flags by track and voice tell CruiseTrackBar
 * which rests and beams to redo once the measure's notes have moved.
 */
#include "edit/CMoveTrackTask.h"

#include <algorithm>

#include "foundation/ErrorCode.h"
#include "items/CBeam.h"
#include "items/CRawHead.h"
#include "items/CRawNote.h"
#include "items/NoteRecord.h"
#include "platform/core/LittleEndian.h"
#include "score/CBar.h"
#include "score/CBarItem.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ItemFactory.h"
#include "score/ItemRecord.h"
#include "score/ItemTypes.h"

namespace {

// Records built here use the in-memory layout: the object word, the stored fields, then heads of
// kHeadSize bytes each. This is the offset of the first head.
constexpr int kMemHeads = ItemRecord::kObjectWord + NoteRecord::kHeads;
constexpr BYTE kMoveTrackTaskTieBits = HeadRecord::kTieStarts | HeadRecord::kTieEnds;

// The pointer goes stale when the vector grows, so it has to be fetched again after heads are
// added.
BYTE* Stored(std::vector<BYTE>& record)
{
    return record.data() + ItemRecord::kObjectWord;
}

} // namespace

void CMoveTrackTask::CruiseSelection()
{
    // Only the sign counts; 0 moves to the next track like a positive value.
    m_direction = static_cast<int16_t>(m_parameter < 0 ? -1 : 1);
    // Unlike the voice flags, which are cleared for each measure, this map lasts for the whole
    // run, so a voice that had to change keeps its new voice in later measures when it fits.
    for (auto& voices : m_voiceMap) {
        voices.fill(0);
    }
    m_placed.clear();
    m_lastBarReached = m_range.lastBar;
    // Taking a tied head away deletes its tie, which clears the mark at the other end too (perhaps in the next
    // measure): the marks of the selection are read before anything moves.
    m_tieMarks.clear();
    for (int t = std::max<int>(m_range.firstTrack, 0); t <= m_range.lastTrack; ++t) {
        for (int b = std::max<int>(m_range.firstBar, 0); b <= m_range.lastBar; ++b) {
            for (CBarItem* rec : m_score->GetTrackBar(t, b)->LiveItems()) {
                if (!rec->IsNoteOrRaw() || (rec->GetFlags() & BarItemRecord::kSelected) == 0) {
                    continue;
                }
                auto* note = static_cast<CRawNote*>(rec);
                for (int h = 0; h < note->GetHeadCount(); ++h) {
                    const BYTE ties = note->GetHeadTies(h) & kMoveTrackTaskTieBits;
                    if (ties != 0) {
                        m_tieMarks.push_back({ static_cast<int16_t>(t),
                                               static_cast<int16_t>(b),
                                               rec->GetVoice(),
                                               rec->GetSignedTime(),
                                               { note->GetHeadLine(h), note->GetHeadKey(h), ties } });
                    }
                }
            }
        }
    }
    CCruise::CruiseSelection();
    // RebuildTies sets marks on the placed notes from the saved list, so the clearing has to come
    // first.
    DropLooseTieMarks();
    RebuildTies();
}

void CMoveTrackTask::CruiseTrackBar()
{
    for (auto& voices : m_voiceFlags) {
        voices.fill(0);
    }
    CTrkBar* trkBar = m_trkBarRec;
    if (trkBar == nullptr) {
        return;
    }
    const int target = m_track + m_direction;
    const bool inScore = target >= 0 && target < m_score->GetTrackCount();
    // The walk goes record by record because notes are removed under it; removed records stay in
    // the buffer until PurgeDeleted below.
    for (CBarItem* rec = trkBar->GetItemBuffer(); rec != nullptr && !rec->IsEndRecord();
         rec = trkBar->NextRecord(rec)) {
        if (rec->IsRemoved() || rec->IsData()) {
            continue;
        }
        rec->SetFlags(rec->GetFlags() & ~BarItemRecord::kPartSelected);
        if ((rec->GetFlags() & BarItemRecord::kSelected) == 0) {
            continue;
        }
        // Items other than notes, and notes with no track to go to, are only deselected and stay
        // where they are.
        if (!rec->IsNoteOrRaw() || !inScore) {
            rec->Invalidate();
            rec->Deselect();
            continue;
        }
        auto* note = static_cast<CRawNote*>(rec);
        // A head shown on a neighbouring staff moves as the head of its own track.
        for (int h = 0; h < note->GetHeadCount(); ++h) {
            const int16_t offset = note->GetHeadStaffOffset(h);
            if (note->IsHeadSelected(h) && offset != 0) {
                note->MoveHeadStaff(static_cast<int16_t>(h), static_cast<int16_t>(-offset));
            }
        }
        m_item = rec;
        ProcessItem();
    }
    // Both tracks are repaired only after the last note of the measure has moved, so rests and
    // beams are worked out once, on the final contents.
    for (int t : { static_cast<int>(m_track), target }) {
        if (t < 0 || t >= m_score->GetTrackCount()) {
            continue;
        }
        const auto& flags = m_voiceFlags[static_cast<size_t>(t)];
        if (std::all_of(flags.begin(), flags.end(), [](BYTE f) { return f == 0; })) {
            continue;
        }
        CTrkBar* bar = m_score->GetTrackBar(t, m_bar);
        bar->SetContext();
        bar->PurgeDeleted();
        for (BYTE v = 0; v < 8; ++v) {
            if ((flags[v] & kFillRests) != 0 && !bar->FillRests(v, false)) {
                ThrowMemoryError();
            }
            if ((flags[v] & kBeamAgain) != 0) {
                bar->AutoBeamVoice(v, 0);
            }
        }
        bar->UpdateMarkedItems();
        bar->RecalcTimes();
        bar->UpdateAccidentals();
        bar->Invalidate();
    }
    // The loop may have left the context on the target's measure, so the source's is set again
    // before the walk goes on.
    trkBar->SetContext();
}

void CMoveTrackTask::BackupTarget(int target, int lastReached)
{
    // The copy takes in one measure beyond the last one reached, within the score: a note in
    // measure 4 reaching 5 saves 4 to 6. m_lastBarReached leaves out that extra measure, as the
    // later passes add their own.
    const int last = std::min(lastReached + 1, m_score->GetBarCount() - 1);
    // Without the copies Undo would leave the moved notes in the target track as well.
    if (!BackupTrackBars(target, m_bar, target, last)) {
        ThrowMemoryError();
    }
    m_lastBarReached = static_cast<int16_t>(std::max<int>(m_lastBarReached, lastReached));
}

// Expects m_item to be a live note in m_trkBarRec and the target to be inside the score, as
// CruiseTrackBar checks. A chord gives up only its selected heads, while a single untied note
// moves whole.
void CMoveTrackTask::ProcessItem()
{
    auto* note = static_cast<CRawNote*>(m_item);
    CTrkBar* source = m_trkBarRec;
    const int target = m_track + m_direction;
    const BYTE voice = note->GetVoice();
    note->Invalidate();
    auto& sourceFlags = m_voiceFlags[static_cast<size_t>(m_track)];
    sourceFlags[voice] |= kFillRests;
    m_voiceUsed[voice] = 1;
    const bool beamed = note->IsBeamed();
    if (beamed) {
        if (CBarItem* beam = source->FindBeam(note)) {
            static_cast<CBeam*>(beam)->MarkRegroup();
            beam->Invalidate();
        }
        sourceFlags[voice] |= kBeamAgain;
    }
    const auto length = static_cast<int32_t>(note->GetDuration());
    const int lastReached = LastMeasureReached(note, m_bar);
    const int count = note->GetHeadCount();
    // The tie marks the heads had when the walk of the measure began.
    auto tieMarks = [&](int h) {
        // The saved list is searched by place, line and key because the head's own marks may
        // already have been cleared when the other end of its tie moved.
        for (const TieMark& mark : m_tieMarks) {
            if (mark.track == m_track && mark.bar == m_bar && mark.voice == voice &&
                mark.time == note->GetSignedTime() && mark.head.line == note->GetHeadLine(h) &&
                mark.head.key == note->GetHeadKey(h)) {
                return mark.head.ties;
            }
        }
        return BYTE { 0 };
    };
    bool tied = false;
    for (int h = 0; h < count; ++h) {
        tied = tied || tieMarks(h) != 0;
    }
    const auto* bytes = reinterpret_cast<const BYTE*>(note);
    std::vector<BYTE> record;
    if (count == 1 && !tied) {
        record.assign(bytes, bytes + note->GetSize());
        note->Delete();
    } else {
        // An empty chord takes the selected heads; the marks stay with the note in the source track. The record
        // is sized from the heads that move, however many the chord has.
        record.assign(bytes, bytes + kMemHeads);
        BYTE* stored = Stored(record);
        StoreU8(stored + NoteRecord::kValue,
                static_cast<BYTE>(LoadU8(stored + NoteRecord::kValue) & ~NoteRecord::kMarkCountMask));
        StoreU8(stored + NoteRecord::kNoteLink,
                static_cast<BYTE>(LoadU8(stored + NoteRecord::kNoteLink) & ~NoteRecord::kLinkMask));
        std::vector<BYTE> heads;
        // Going from last to first keeps the lower indexes valid as heads are removed, and
        // inserting at the front restores the order: with heads 0 and 2 selected, 2 is taken, then
        // 0, giving 0, 2.
        for (int h = count - 1; h >= 0; --h) {
            if (!note->IsHeadSelected(h)) {
                continue;
            }
            const BYTE marks = tieMarks(h);
            if ((marks & HeadRecord::kTieEnds) != 0 && m_bar > 0) {
                // The tie into the head began in the measure before, which loses it.
                BackupTrackBar(m_track, m_bar - 1);
            }
            const BYTE* entry = note->GetHead(h);
            heads.insert(heads.begin(), entry, entry + NoteRecord::kHeadSize);
            BYTE* trill = heads.data() + HeadRecord::kTrill;
            StoreU8(trill, static_cast<BYTE>(LoadU8(trill) & HeadRecord::kTrillIntervalMask));
            BYTE* ties = heads.data() + HeadRecord::kTies;
            StoreU8(ties, static_cast<BYTE>((LoadU8(ties) & ~kMoveTrackTaskTieBits) | marks));
            // The source note's ties at the head go; the copy keeps its tie marks until they are made again.
            note->RemoveHead(static_cast<int16_t>(h));
        }
        record.insert(record.end(), heads.begin(), heads.end());
        StoreU8(Stored(record) + NoteRecord::kHeadCount, static_cast<BYTE>(heads.size() / NoteRecord::kHeadSize));
    }
    // Nothing beyond the header means that no head was selected, so there is nothing to place.
    if (record.size() <= static_cast<size_t>(kMemHeads)) {
        return;
    }
    // The map holds the voice plus 1, with 0 for no change: voice 2 placed in voice 5 is stored as
    // 6 and read back as 5.
    const BYTE mapped = m_voiceMap[static_cast<size_t>(m_track)][voice];
    const BYTE wanted = mapped != 0 ? static_cast<BYTE>(mapped - 1) : voice;
    BackupTarget(target, lastReached);
    CRawNote* placed = InsertMoved(record, target, wanted, length);
    const BYTE placedVoice = placed->GetVoice();
    m_voiceFlags[static_cast<size_t>(target)][placedVoice] |= kFillRests | (beamed ? kBeamAgain : 0);
    m_voiceMap[static_cast<size_t>(m_track)][voice] = placedVoice != voice ? static_cast<BYTE>(placedVoice + 1) : 0;
    Placed entry { static_cast<int16_t>(target), m_bar, placedVoice, placed->GetSignedTime(), {} };
    const int heads = LoadU8(Stored(record) + NoteRecord::kHeadCount);
    for (int h = 0; h < heads; ++h) {
        // The heads are read from the record and not from the placed note, which may be a chord
        // with heads the target already had.
        const BYTE* head = record.data() + kMemHeads + h * NoteRecord::kHeadSize;
        const BYTE ties = LoadU8(head + HeadRecord::kTies) & kMoveTrackTaskTieBits;
        if (ties != 0) {
            entry.heads.push_back({ LoadI8(head + HeadRecord::kLine), LoadU8(head + HeadRecord::kKey), ties });
        }
    }
    if (!entry.heads.empty()) {
        m_placed.push_back(std::move(entry));
    }
    source->SetContext();
}

// Either adds the record's heads to a matching note or inserts the record as a new one, so the
// returned note can hold more heads than were moved. The record's size, voice and flags are
// rewritten only when it is inserted.
CRawNote* CMoveTrackTask::InsertMoved(std::vector<BYTE>& record, int target, BYTE voice, int32_t length)
{
    CTrkBar* dest = m_score->GetTrackBar(target, m_bar);
    dest->SetContext();
    BYTE* stored = Stored(record);
    const BYTE type = LoadU8(stored + ItemRecord::kType);
    const int16_t time = LoadI16(stored + BarItemRecord::kTime);
    const bool grace = (LoadU8(stored + NoteRecord::kShape) & NoteRecord::kGrace) != 0;
    // The voice asked for when the note fits there, else the first voice free over its span.
    if (!dest->CheckVoiceSpan(voice, time, length)) {
        // The lowest free voice is taken; when none of the eight is free, the voice asked for
        // stays.
        for (BYTE v = 0; v < 8; ++v) {
            if (dest->CheckVoiceSpan(v, time, length)) {
                voice = v;
                break;
            }
        }
    }
    CRawNote* placed = nullptr;
    for (CBarItem* rec : dest->LiveItems()) {
        if (rec->GetType() == type && rec->GetVoice() == voice && rec->GetSignedTime() == time &&
            static_cast<CRawNote*>(rec)->IsGrace() == grace &&
            static_cast<int32_t>(static_cast<CRawNote*>(rec)->GetDuration()) == length) {
            // A note of the same time and length there takes the heads as a chord.
            const int heads = LoadU8(stored + NoteRecord::kHeadCount);
            // AddHeads returns the note to use from here on, and the loop ends at once instead of
            // going on over a changed measure.
            placed = dest->AddHeads(static_cast<CRawNote*>(rec), heads, stored + NoteRecord::kHeads);
            if (placed == nullptr) {
                ThrowMemoryError();
            }
            break;
        }
    }
    if (placed == nullptr) {
        // Spans that only touch do not overlap: for a note from 480 to 960, a rest from 0 to 480
        // stays and one from 240 to 720 goes.
        for (CBarItem* rec : dest->LiveItems()) {
            // The rests the note now stands over give way; the voice is filled again afterwards.
            if (rec->IsRest() && rec->GetVoice() == voice && rec->GetSignedTime() < time + length &&
                static_cast<CRawHead*>(rec)->GetEndTime() > time) {
                rec->Invalidate();
                rec->Delete();
            }
        }
        // The number of heads may differ from the source note's, so the stored size is set to the
        // record's real length.
        StoreI16(stored + ItemRecord::kSize, static_cast<int16_t>(record.size()));
        BYTE flags = LoadU8(stored + BarItemRecord::kFlags);
        // The selection bits are cleared so that the walk does not move the note again if it comes
        // to the target track later.
        flags = static_cast<BYTE>((flags & ~(BarItemRecord::kVoiceMask | BarItemRecord::kSelected |
                                             BarItemRecord::kPartSelected | BarItemRecord::kRemoved)) |
                                  (voice << BarItemRecord::kVoiceShift));
        StoreU8(stored + BarItemRecord::kFlags, flags);
        // The note arrives unbeamed; AutoBeamVoice runs on its voice afterwards when the source
        // note was beamed.
        StoreU8(stored + NoteRecord::kShape, static_cast<BYTE>(LoadU8(stored + NoteRecord::kShape) &
                                                               ~(NoteRecord::kBeamed | NoteRecord::kBeamContinues)));
        CBarItem* inserted = dest->InsertItem(reinterpret_cast<CBarItem*>(record.data()));
        if (inserted == nullptr) {
            ThrowMemoryError();
        }
        placed = static_cast<CRawNote*>(CreateItem(type, inserted));
    }
    placed->Layout();
    placed->SetStemDirection(3, FALSE);
    placed->Deselect();
    dest->ClearStaleLinks(placed);
    placed->Invalidate();
    return placed;
}

// Clears start and end marks in the source tracks whose tie can no longer be found. It begins one
// measure before the range because a tie into the first measure starts there.
void CMoveTrackTask::DropLooseTieMarks()
{
    const int lastBar = std::min<int>(m_lastBarReached + 1, m_score->GetBarCount() - 1);
    const int firstBar = std::max<int>(m_range.firstBar - 1, 0);
    for (int t = std::max<int>(m_range.firstTrack, 0); t <= m_range.lastTrack; ++t) {
        for (int b = firstBar; b <= lastBar; ++b) {
            CTrkBar* trkBar = m_score->GetTrackBar(t, b);
            trkBar->SetContext();
            bool loose = false;
            for (CBarItem* rec : trkBar->LiveItems()) {
                if (!rec->IsNoteOrRaw()) {
                    continue;
                }
                auto* note = static_cast<CRawNote*>(rec);
                for (int h = 0; h < note->GetHeadCount(); ++h) {
                    const BYTE ties = note->GetHeadTies(h);
                    // The two bits are checked separately: a head tied on both sides that lost
                    // only the earlier tie keeps kTieStarts.
                    BYTE keep = ties;
                    if ((ties & HeadRecord::kTieStarts) != 0 && trkBar->FindTieFrom(note, h) == nullptr) {
                        keep = static_cast<BYTE>(keep & ~HeadRecord::kTieStarts);
                    }
                    if ((ties & HeadRecord::kTieEnds) != 0 && trkBar->FindTieTo(note, h) == nullptr) {
                        keep = static_cast<BYTE>(keep & ~HeadRecord::kTieEnds);
                    }
                    if (keep != ties) {
                        if (!loose) {
                            // Saved before the first change; a measure the walk changed was saved then.
                            BackupTrackBar(t, b);
                            loose = true;
                        }
                        StoreU8(note->GetHead(h) + HeadRecord::kTies, keep);
                        rec->Invalidate();
                    }
                }
            }
            if (loose) {
                trkBar->PurgeDeleted();
            }
        }
    }
}

// Puts the saved marks back on the placed notes and lets AddTiesForPaste pair them. The selection
// tells that pass which notes to treat, so it is cleared before the notes are marked and again
// afterwards.
void CMoveTrackTask::RebuildTies()
{
    const int lastBar = std::min<int>(m_lastBarReached + 1, m_score->GetBarCount() - 1);
    CSelect::Range region = m_range;
    // Moved notes can lie one track outside the range: tracks 2 to 3 widen to 1 to 4, within the
    // score.
    region.firstTrack = static_cast<int16_t>(std::max(m_range.firstTrack - 1, 0));
    region.lastTrack = static_cast<int16_t>(std::min(m_range.lastTrack + 1, m_score->GetTrackCount() - 1));
    region.lastBar = static_cast<int16_t>(lastBar);
    const CSelect::Range walked = m_range;
    // DeselectRange works on m_range, so the wider region is swapped in for the call and the
    // walked range put back.
    m_range = region;
    DeselectRange();
    m_range = walked;
    // Only the placed notes that came tied are walked by the tie pass, which pairs their tie marks again.
    bool tied = false;
    for (const Placed& p : m_placed) {
        CTrkBar* trkBar = m_score->GetTrackBar(p.track, p.bar);
        for (CBarItem* rec : trkBar->LiveItems()) {
            if (!rec->IsNoteOrRaw() || rec->GetVoice() != p.voice || rec->GetSignedTime() != p.time) {
                continue;
            }
            auto* note = static_cast<CRawNote*>(rec);
            for (int h = 0; h < note->GetHeadCount(); ++h) {
                for (const TiedHead& tiedHead : p.heads) {
                    if (note->GetHeadLine(h) == tiedHead.line && note->GetHeadKey(h) == tiedHead.key) {
                        // The marks are added to those the head already has, since a chord in the
                        // target may have ties of its own.
                        note->SetHeadTies(h, static_cast<BYTE>(note->GetHeadTies(h) | tiedHead.ties));
                        rec->SetFlags(rec->GetFlags() | BarItemRecord::kSelected);
                        tied = true;
                    }
                }
            }
        }
    }
    if (tied) {
        // The tie walk pairs the marks of every measure of the region again and purges what an earlier edit left
        // removed there, also in measures no note moved into: they are saved first.
        if (!BackupTrackBars(region.firstTrack, region.firstBar, region.lastTrack, region.lastBar)) {
            ThrowMemoryError();
        }
        m_doc->AddTiesForPaste(region);
        m_range = region;
        DeselectRange();
        m_range = walked;
    }
    m_doc->GetSelection()->Reset();
}
