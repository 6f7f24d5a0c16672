// The transcription engine's rhythm passes: note values split at beats, beat groups and barlines, notes written
// with ties, tuplets found in performed onsets, and the join of a note with a following note or rest.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "draw/CurrentContext.h"
#include "items/CNote.h"
#include "items/CRest.h"
#include "items/CTie.h"
#include "items/CTuplet.h"
#include "items/NoteDurations.h"
#include "items/SpannerRecord.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTranscriber.h"
#include "score/CTrkBar.h"
#include "score/ItemFactory.h"
#include "score/ItemTypes.h"
#include "score/TranscriberHeads.h"

namespace {

// A copy of a record that lives outside every track measure, built as its item class.
struct TranscriberRhythmRecordCopy {
    // The size comes from the item's own `GetSize`, so a chord is copied with as many heads as its
    // record holds.
    std::vector<BYTE> bytes;
    explicit TranscriberRhythmRecordCopy(const CBarItem* item)
        : bytes(reinterpret_cast<const BYTE*>(item), reinterpret_cast<const BYTE*>(item) + item->GetSize())
    {
        // The raw bytes are in place before the item is built over them, the same order
        // NotateVoice uses for its copies.
        CreateItem(item->GetType(), bytes.data());
    }
    // The pointer leads into `bytes`, so it is good just as long as this copy lives and its vector
    // is not resized.
    CRawNote* Note() { return reinterpret_cast<CRawNote*>(bytes.data()); }
};

// Rounds to the nearest multiple of `step`, an exact half going down, the opposite of Quantize.
// With step 120, 60 becomes 60 + 59 = 119, which divides to 0, while 61 becomes 120 and gives 120.
// An odd step has no exact half, and the added remainder keeps the rounding to nearest.
int32_t RoundHalfDown(int32_t value, int32_t step)
{
    // Floor division, so that onsets before the measure round the same way.
    const int32_t shifted = value + step / 2 - 1 + (step % 2);
    // C++ division truncates toward zero, so negative values take a separate path that rounds away
    // from zero. With step 120, -60 shifts to -1 and gives -120; -59 shifts to 0 and gives 0.
    const int32_t q = shifted >= 0 ? shifted / step : -((-shifted + step - 1) / step);
    return q * step;
}

bool TranscriberRhythmIsNote(const CBarItem* item)
{
    return item->GetType() == kNoteItem;
}

// A rest in a tuplet's empty slot stands for an onset of the voice: notes before it end there.
bool IsTupletRest(CBarItem* item)
{
    return item->GetType() == kRestItem && static_cast<CRawHead*>(item)->GetTupletCount() != 0;
}

} // namespace

// Works in two stages. First the notated end is settled from the performed end, at least one grid
// step after s and not beyond the next onset unless that onset is nearer than s itself. Then the
// loop cuts pieces from the left: each turn picks one length that can be written from s, appends
// it and moves s on, until s meets the end. s, end and the piece starts are counted from the
// measure the loop is in, not from the first one.
void CTranscriber::SplitDuration(CTrkBar* trkBar, int32_t s, int32_t n, int32_t p, std::vector<Segment>& segments)
{
    segments.clear();
    // However short the performance, the note asks for one grid step. The next onset can still cut
    // it shorter in the following `min`.
    if (p - s <= m_grid) {
        p = s + m_grid;
    }
    const int32_t e = std::min(n, Quantize(p));
    int32_t end;
    if (e + m_halfGridLess1 < p && e + m_grid <= n) {
        // A note of three or more steps that ends on an odd grid step is lengthened by one step
        // when the next onset leaves room, which avoids a dotted value and a tiny rest. With grid
        // 120, s 0 and p 350, e is 360; 360 is no multiple of 240, so with n at 480 or later the
        // end becomes 480, a plain quarter.
        end = n; // held well past its rounded end: it lasts to the next note
    } else if (e + m_grid <= n && e % (2 * m_grid) != 0 && e - s >= 3 * m_grid) {
        end = e + m_grid;
    } else {
        end = e;
    }
    MeterInfo meter = ReadMeter(trkBar->GetBar(), false);
    CTrkBar* trk = trkBar;
    int guard = 0;
    // The counter bounds the loop whatever lengths the meter yields; s also grows by at least one
    // tick a turn.
    while (s < end && ++guard < 100000) {
        int32_t length = std::min(end, meter.barLength) - s;
        if (length <= 0) {
            break;
        }
        const int32_t g = std::max<int32_t>(meter.group, 1);
        const int32_t b = std::max<int32_t>(meter.beat, 1);
        // k is the index of the beat group s lies in, and `line` the first group line after s. An
        // end before that line means the piece stays inside the group, and just the finer cut
        // under `!settled` applies.
        const int32_t k = s / g;
        int32_t line = (k + 1) * g;
        bool settled = false;
        if (line <= end) {
            if (meter.compound) {
                // From a group line a compound meter may join whole groups: with a group of 720
                // and an end at 1600, the line becomes 1440. From inside a group the piece stops
                // at the next group line.
                if (s % g == 0) {
                    line = end / g * g;
                    settled = true;
                }
            } else if (s % b == 0) {
                settled = true;
                // From a beat, an end that is also on a beat needs no cut at a beat line, so the
                // piece may run to it whole.
                if (end % b == 0) {
                    // A note from an even group may reach half way into the next one. With group
                    // and beat 480, 0 to 720 stays one dotted quarter, but 480 to 1200 starts in
                    // group 1, so it is cut at 960 into a quarter and a tied eighth.
                    line = end;
                } else if (end < line + g && k % 2 == 0 && line + g / 2 <= end) {
                    // A longer note is cut at the last beat before its end: 0 to 1080 with a beat
                    // of 480 gives 960 now and 120 on the next turn.
                    line += g / 2;
                } else if (end >= line + g) {
                    // An offbeat start in an even group may cross one group line. With group 480,
                    // 240 to 720 moves the line from 480 to 960, and the note is written as one
                    // syncopated quarter. From 720, in group 1, the line stays at 960, so the
                    // division between pairs of groups remains visible.
                    line = end / b * b;
                }
            } else if (s % (b / 2 > 0 ? b / 2 : 1) == 0 && k % 2 == 0 && line + g / 2 <= end) {
                line += g;
            }
            length = std::min(length, line - s);
        }
        if (!settled) {
            // u becomes the coarsest doubling of the grid that both the start and the end lie on,
            // and sets how far one value may reach from s.
            int32_t u = m_grid;
            while (u < (1 << 20) && s % (2 * u) == 0 && (s + length) % (2 * u) == 0) {
                u *= 2;
            }
            // In a simple meter the piece may not cross a multiple of 4u; in a compound one it may
            // not exceed 2u. With grid 60 and a 480 group, 180 to 420 has u 60 and a limit of 240,
            // so it becomes 60 and then 180. In a 720 group with grid 120, 240 to 600 has u 120
            // and becomes 240 and then 120.
            const int32_t limit = meter.compound ? s + 2 * u : s / (4 * u) * (4 * u) + 4 * u;
            // Applies to pieces cut from a beat or group line: beyond one group, a length of
            // exactly two beats is the one that stays whole.
            length = std::min(length, limit - s);
        } else if (meter.oddEighths && meter.denominator == 8 && length > g && length != 2 * b) {
            length = g;
        }
        if (length > 2880) {
            length = 2880;
        } else if (length >= 1921) {
            length = 1920;
        }
        // A length of zero would leave s where it is, so the piece keeps at least one tick.
        length = std::max<int32_t>(length, 1);
        segments.push_back(Segment { s, length, trk, 0, 0 });
        s += length;
        // The note goes on over the barline. NextReadyTrkBar has passes A and B done there before
        // anything is written into that measure.
        if (s < end && s >= meter.barLength) {
            CTrkBar* next = NextReadyTrkBar(trk);
            if (next == nullptr) {
                break; // the score's last measure: the note ends at its barline
            }
            // Both positions are recounted from the new measure. With a 1920 bar, a note from 1440
            // to 2400 writes 480, then goes on with s 0 and end 480. The old bar length is needed
            // here, so the new meter is read after it.
            end -= meter.barLength;
            s -= meter.barLength;
            trk = next;
            meter = ReadMeter(trk->GetBar(), true);
        }
    }
    // Ties can be set once the number of pieces is known: the first piece has none behind it and
    // the last none after it. A caller that continues an earlier note sets the first piece's flag
    // itself, as ExtendLongNotes does.
    for (size_t i = 0; i + 1 < segments.size(); ++i) {
        segments[i].tiedToNext = 1;
        segments[i + 1].tiedFromPrevious = 1;
    }
}

int32_t CTranscriber::FindNextOnset(CTrkBar* trkBar, BYTE voice, int32_t after, int32_t reach, bool* found)
{
    // The first onset of the voice after `after` in this measure, else in the following measures while the
    // note reaches past them; counted from this measure's start.
    *found = false;
    // The smallest time is sought over the whole measure, so the result does not rest on the order
    // of the items.
    int32_t best = INT32_MAX;
    for (CBarItem* item : trkBar->LiveItems()) {
        if (item->GetVoice() != voice) {
            continue;
        }
        // An onset is a written note, a rest in a tuplet slot or a raw note still to transcribe.
        // Plain rests do not count: they are filler that NotateVoice deletes and has made anew.
        if ((TranscriberRhythmIsNote(item) || IsTupletRest(item) || (ToTranscribe(item) && !item->IsRemoved())) &&
            item->GetSignedTime() > after) {
            best = std::min<int32_t>(best, item->GetSignedTime());
        }
    }
    if (best != INT32_MAX) {
        *found = true;
        return best;
    }
    return FindOnsetAfterMeasure(trkBar, voice, reach, found);
}

int32_t CTranscriber::FindOnsetAfterMeasure(CTrkBar* trkBar, BYTE voice, int32_t reach, bool* found)
{
    *found = false;
    int32_t best = INT32_MAX;
    // `scanned` is the distance from the first measure's start to the end of the last measure
    // read, and turns a time found later into the first measure's count.
    int32_t scanned = trkBar->GetBarLength();
    CTrkBar* trk = trkBar;
    // An overhang that rounds away does not open the next measure. With grid 120 and a 1920 bar, a
    // note performed to 1979 stops here, while one performed to 1980 has the next measure read.
    while (reach - scanned > m_halfGridLess1) {
        CTrkBar* next = NextReadyTrkBar(trk);
        if (next == nullptr) {
            break;
        }
        trk = next;
        for (CBarItem* item : trk->LiveItems()) {
            if (item->GetVoice() == voice &&
                (TranscriberRhythmIsNote(item) || IsTupletRest(item) || ToTranscribe(item))) {
                best = std::min<int32_t>(best, item->GetSignedTime());
            }
        }
        if (best != INT32_MAX) {
            *found = true;
            return scanned + best;
        }
        scanned += trk->GetBarLength();
    }
    // With no onset found, the answer is the end of the last measure read and `found` stays false.
    // The caller can then use it as an outer limit, not as an onset.
    return scanned;
}

// Goes in fixed stages: clean the measure, take the raw notes out as copies, work out every note's
// next onset, and then write. The onsets have to be known before the first write, because written
// notes and their tied pieces are themselves onsets of the voice and may move the measure's
// records.
bool CTranscriber::NotateVoice(CTrkBar* trkBar, BYTE voice)
{
    for (CBarItem* item : trkBar->LiveItems()) {
        // A tied piece an earlier measure wrote here belongs to a voice that needs its rests after it too, though
        // no raw note of that voice starts here.
        if (m_multiVoice && item->GetType() == kNoteItem && (item->GetFlags() & BarItemRecord::kPartSelected)) {
            // An end of at least 1 records that the voice has something in this measure; a later
            // end it already has is kept.
            VoiceRecord& v = m_voices[item->GetVoice()];
            v.end = std::max<int32_t>(v.end, 1);
        }
        item->SetFlags(static_cast<BYTE>(item->GetFlags() & ~BarItemRecord::kPartSelected));
        // The voice's plain rests are filled anew afterwards; rests in tuplet slots keep their groups whole.
        if (item->GetVoice() == voice && item->GetType() == kRestItem && !IsTupletRest(item)) {
            item->Delete();
            continue;
        }
        if (ToTranscribe(item)) {
            VoiceRecord& v = m_voices[item->GetVoice()];
            v.end = std::max<int32_t>(v.end, 1);
        } else if (item->GetVoice() == voice && (item->GetFlags() & BarItemRecord::kSelected) &&
                   item->GetType() == kRawNoteItem) {
            item->Deselect();
        }
    }
    // Copies of the voice's raw notes, outside every track measure, back to back in one buffer the engine keeps
    // (no allocation a note); each is built as its item class once all are in place.
    m_collectedBytes.clear();
    m_collectedStarts.clear();
    for (CBarItem* item : trkBar->LiveItems()) {
        if (item->GetVoice() == voice && ToTranscribe(item)) {
            const auto* bytes = reinterpret_cast<const BYTE*>(item);
            // The start is kept as an offset since the byte buffer can move while it grows.
            // Pointers are taken in the next loop, when its size is final.
            m_collectedStarts.push_back({ m_collectedBytes.size(), item->GetType() });
            // The bytes are copied before the original is flagged as removed, so the copy does not
            // carry that flag.
            m_collectedBytes.insert(m_collectedBytes.end(), bytes, bytes + item->GetSize());
            item->SetFlags(static_cast<BYTE>(item->GetFlags() | BarItemRecord::kRemoved));
        }
    }
    std::vector<CRawNote*>& collected = m_collected;
    collected.clear();
    for (const auto& [start, type] : m_collectedStarts) {
        BYTE* bytes = m_collectedBytes.data() + start;
        CreateItem(type, bytes);
        collected.push_back(reinterpret_cast<CRawNote*>(bytes));
    }
    const int32_t pickup = trkBar->GetPickupGap();
    const MeterInfo meter = ReadMeter(trkBar->GetBar(), false);
    // The onsets of the voice that stay in this measure, sorted: nothing changes the measure while every note's
    // next onset is found, so each note looks its own up here rather than walking the measure (FindNextOnset
    // reads the same items, and after the last of them only the later measures).
    std::vector<int32_t>& onsets = m_onsets;
    onsets.clear();
    for (CBarItem* item : trkBar->LiveItems()) {
        if (item->GetVoice() == voice && (TranscriberRhythmIsNote(item) || IsTupletRest(item) || ToTranscribe(item))) {
            onsets.push_back(item->GetSignedTime());
        }
    }
    std::sort(onsets.begin(), onsets.end());
    std::vector<int32_t> slotEnds(collected.size());
    for (size_t i = 0; i < collected.size(); ++i) {
        CRawNote* note = collected[i];
        const int32_t time = note->GetSignedTime();
        // The next onset among the copies. Notes at the same time are passed over, so that two raw
        // notes starting together do not cut each other to nothing.
        int32_t next = INT32_MAX;
        for (size_t j = i + 1; j < collected.size(); ++j) {
            if (collected[j]->GetSignedTime() > time) {
                next = collected[j]->GetSignedTime();
                break;
            }
        }
        // The first onset after this note's in the measure, else in the measures its performance reaches into.
        bool found = false;
        int32_t other = 0;
        // `upper_bound` gives the first onset strictly later than the note's own, in keeping with
        // the search among the copies.
        if (const auto later = std::upper_bound(onsets.begin(), onsets.end(), time); later != onsets.end()) {
            found = true;
            other = *later;
        } else {
            other = FindOnsetAfterMeasure(trkBar, voice, time + transcriber::LatestEnd(note), &found);
        }
        // When nothing was found, `other` is just the end of the measures read, and it counts only
        // if no copy follows either. The last note of a 1920 bar, performed to 1920 at most, so
        // gets 1920 as its limit.
        if (found || next == INT32_MAX) {
            next = std::min(next, other);
        }
        slotEnds[i] = next;
    }
    // The times of the voice's notes in the measure, those written below included (WriteNote adds them).
    m_noteTimesBar = trkBar;
    m_noteTimesVoice = voice;
    m_noteTimes.clear();
    for (CBarItem* item : trkBar->LiveItems()) {
        if (item->GetType() == kNoteItem && item->GetVoice() == voice) {
            m_noteTimes.push_back(item->GetTime());
        }
    }
    std::vector<Segment> segments;
    for (size_t i = 0; i < collected.size(); ++i) {
        CRawNote* note = collected[i];
        int32_t time = note->GetSignedTime();
        // A pickup's first note played early belongs at the pickup's start.
        if (time == pickup + m_grid && transcriber::HeadOnset(note, 0) < -(m_grid / 2) &&
            transcriber::AveragePlay(note) >= 2 * m_grid && time % std::max<int32_t>(meter.beat, 1) != 0) {
            // Moving the time back and the onsets forward by the same amount keeps the performed
            // start. With grid 120 and the pickup at 1440, a note at 1560 with onset -70 becomes
            // 1440 with onset 50, and both mean 1490.
            transcriber::ShiftOnsets(note, time - pickup);
            time = pickup;
            note->SetTime(static_cast<uint16_t>(time));
        }
        // A note of the voice already written at this time takes the heads into its chord: they keep their
        // performed starts and whole play lengths, and the chord keeps its value. The measure is searched only at
        // a time where such a note stands.
        const bool written =
            std::find(m_noteTimes.begin(), m_noteTimes.end(), static_cast<uint16_t>(time)) != m_noteTimes.end();
        if (auto* existing =
                written ? static_cast<CRawNote*>(trkBar->FindItemAt(voice, static_cast<uint16_t>(time), kNoteItem))
                        : nullptr) {
            // The heads are passed as one run from head 0. From here on the chord is the record
            // AddHeads answers, not `existing`.
            const int count = note->GetHeadCount();
            CRawNote* chord = trkBar->AddHeads(existing, count, note->GetHead(0));
            if (chord == nullptr) {
                return false;
            }
            chord->Layout();
            continue;
        }
        // Taken after the pickup correction, so that it is built from the note's final time and
        // its shifted onsets.
        const int32_t performedEnd = time + transcriber::LatestEnd(note);
        // A next onset of at least time + 1 keeps the end after the start.
        SplitDuration(trkBar, time, std::max(slotEnds[i], time + 1), performedEnd, segments);
        if (!segments.empty() && !WriteNote(note, segments, voice)) {
            return false;
        }
    }
    // The continuation marks serve pieces written into this measure, from here or from earlier
    // measures. The voice is finished here, so none is left to be matched.
    ClearMarks(m_continuation, static_cast<int16_t>(trkBar->GetMeasure()), voice);
    // Writing may have made another measure current, so pass C's own is made current again before
    // the accidentals are worked out.
    m_trkBar->SetContext();
    trkBar->UpdateAccidentals();
    return true;
}

// Turns a record into a written note where it lies and clears what the raw note or the copied
// source may have carried over: tuplet ratio, beam and grace flags, selection. Callers that want a
// ratio, WriteTupletNotes and WriteNote, therefore set it after this call.
CRawNote* CTranscriber::MakeNote(CTrkBar* trkBar, CRawNote* record, int32_t time, int32_t length)
{
    record->SetType(kNoteItem);
    auto* note = static_cast<CRawNote*>(static_cast<CBarItem*>(CreateItem(kNoteItem, record)));
    int code = 3;
    bool dotted = false;
    // A quantized length can be 0, as for a piece shorter than half a grid step; the duration is
    // then looked up for one tick.
    TicksToDuration(std::max<int32_t>(length, 1), &code, &dotted);
    note->SetValueCode(static_cast<BYTE>(code));
    note->SetDots(dotted ? 1 : 0);
    note->SetTuplet(0, 0);
    BYTE* shape = note->Rec() + NoteRecord::kShape;
    StoreU8(shape, static_cast<BYTE>(LoadU8(shape) & ~(NoteRecord::kInTuplet | NoteRecord::kBeamed |
                                                       NoteRecord::kBeamContinues | NoteRecord::kGrace)));
    BYTE* value = note->Rec() + NoteRecord::kValue;
    StoreU8(value, static_cast<BYTE>(LoadU8(value) & ~NoteRecord::kHalfLength));
    note->SetTime(static_cast<uint16_t>(time));
    note->SetPos(static_cast<uint16_t>(trkBar->TimeToPos(static_cast<int16_t>(time))));
    // kPartSelected is left alone: WriteNote sets it before this call, and NotateVoice reads it
    // when it comes to the measure to learn that the voice has a note there.
    note->SetFlags(static_cast<BYTE>(note->GetFlags() & ~(BarItemRecord::kRemoved | BarItemRecord::kSelected)));
    for (int h = 0; h < note->GetHeadCount(); ++h) {
        BYTE* headShape = note->GetHead(h) + HeadRecord::kShape;
        StoreU8(headShape, static_cast<BYTE>(LoadU8(headShape) & ~HeadRecord::kSelected));
    }
    note->SetStemLength(0);
    const BYTE voice = note->GetVoice();
    if (transcriber::GetVoiceCount(trkBar) < 2) {
        note->SetStemDirection(3, FALSE);
    } else {
        // With two or more voices in the measure the stems keep the voices apart: up for voices 0
        // and 4, down for the others.
        note->SetStemUp(voice == 0 || voice == 4);
    }
    return note;
}

// Builds the ties from a note to its next piece in a block of its own and then inserts them one by
// one. Both callers have set kTieStarts on the heads before they come here. An insertion may move
// the measure's records, so neither uses `note` afterwards.
bool CTranscriber::AddTies(CTrkBar* trkBar, CRawNote* note, const Segment& next)
{
    const int heads = note->GetHeadCount();
    const size_t tieSize = TieRecord::kStoredSize + ItemRecord::kObjectWord;
    std::vector<BYTE> block(tieSize * static_cast<size_t>(heads));
    // A tie that leaves the measure gets an end time of 0, while its end position is read from the
    // measure in which the next piece stands.
    const uint16_t endTime = next.trkBar == trkBar ? static_cast<uint16_t>(next.start) : 0;
    const uint16_t endPos = static_cast<uint16_t>(next.trkBar->TimeToPos(static_cast<int16_t>(next.start)));
    const int sideMode = transcriber::GetVoiceCount(trkBar) > 1 ? 2 : 0;
    const int written =
        BuildNoteTies(static_cast<CNote*>(note), endTime, endPos, sideMode, block.data(), block.size(), false);
    for (int i = 0; i < written; ++i) {
        auto* tie = reinterpret_cast<CBarItem*>(block.data() + tieSize * static_cast<size_t>(i));
        tie->SetFlags(static_cast<BYTE>(tie->GetFlags() | BarItemRecord::kPartSelected));
        if (trkBar->InsertItem(tie) == nullptr) {
            return false;
        }
    }
    return true;
}

// Writes one note for each segment and shares the performance out among them. `raw` lies outside
// the measures, so it outlives the inserts, and its play lengths serve as the running remainder:
// they shrink with every piece and are used up when this returns. `segments` may come back
// shorter.
bool CTranscriber::WriteNote(CRawNote* raw, std::vector<Segment>& segments, BYTE voice)
{
    const int heads = raw->GetHeadCount();
    CTrack* track = m_trkBar->GetTrack();
    for (size_t j = 0; j < segments.size(); ++j) {
        Segment& seg = segments[j];
        CTrkBar* trk = seg.trkBar;
        trk->SetContext();
        CBarItem* rec = trk->NewItem(static_cast<int16_t>(seg.start), raw->GetSize());
        if (rec == nullptr) {
            // Every way out makes pass C's measure current again, since the loop switches to each
            // piece's own measure.
            m_trkBar->SetContext();
            return false;
        }
        // The copy overwrites the whole new record, so the flags, the voice and, through MakeNote,
        // the time are set after it.
        std::memcpy(static_cast<void*>(rec), raw, static_cast<size_t>(raw->GetSize()));
        rec->SetFlags(static_cast<BYTE>(rec->GetFlags() | BarItemRecord::kPartSelected));
        rec->SetVoice(voice);
        m_lastBar = std::max<int16_t>(m_lastBar, static_cast<int16_t>(trk->GetMeasure()));
        CRawNote* note = MakeNote(trk, static_cast<CRawNote*>(rec), seg.start, Quantize(seg.length));
        // A later note of the voice at the same time must find this one and join its chord. Pieces
        // in later measures are not listed: NotateVoice gathers the times afresh when it gets
        // there.
        if (trk == m_noteTimesBar && voice == m_noteTimesVoice) {
            m_noteTimes.push_back(note->GetTime());
        }

        // A piece continued into a tuplet that an earlier pass made takes the tuplet's value and ends the note.
        if (seg.tiedFromPrevious) {
            for (CBarItem* item : trk->LiveItems()) {
                if (item->GetVoice() != voice || item == note) {
                    continue;
                }
                // A tuplet that begins where the piece does gives it its ratio and a value one
                // code lower, which is the next longer one. The walk goes on, as a marked note of
                // the tuplet may still end the piece below.
                if (item->GetType() == kTupletItem &&
                    (item->GetTime() == seg.start || item->GetPos() == note->GetPos())) {
                    auto* tuplet = static_cast<CTuplet*>(item);
                    note->SetDots(0);
                    note->SetTuplet(tuplet->GetFirstNumber(), tuplet->GetSecondNumber());
                    note->SetValueCode(static_cast<BYTE>(std::max(0, note->GetValueCode() - 1)));
                    continue;
                }
                if (!TranscriberRhythmIsNote(item) ||
                    !HasMark(m_continuation, static_cast<int16_t>(trk->GetMeasure()), voice, item->GetSignedTime())) {
                    continue;
                }
                auto* marked = static_cast<CRawNote*>(item);
                // A mark that is not after the piece, or whose note is no longer in a tuplet,
                // cannot end it and is taken off.
                if (marked->GetSignedTime() <= seg.start || marked->GetTupletCount() == 0) {
                    ClearMarks(m_continuation, static_cast<int16_t>(trk->GetMeasure()), voice, marked->GetSignedTime());
                    continue;
                }
                const int count = marked->GetTupletCount();
                const int normal = marked->GetTupletNormal();
                bool taken = false;
                // The piece is already in the ratio, and even the next longer value would end
                // before the marked note: it takes the marked note's own value.
                if (note->GetTupletCount() != 0 &&
                    seg.start + DurationToTicks(note->GetValueCode() - 1, 0, count, normal) < marked->GetSignedTime()) {
                    note->SetValueCode(marked->GetValueCode());
                    // The piece reaches the marked note: it is given the value for the distance
                    // between them, one code longer because the ratio shortens it.
                    taken = true;
                } else if (seg.start + seg.length >= marked->GetSignedTime()) {
                    note->SetValueCode(
                        static_cast<BYTE>(std::max(0, TicksToDurationCode(marked->GetSignedTime() - seg.start) - 1)));
                    taken = true;
                }
                if (taken) {
                    note->SetTuplet(static_cast<BYTE>(count), static_cast<BYTE>(normal));
                    note->SetDots(0);
                    ClearMarks(m_continuation, static_cast<int16_t>(trk->GetMeasure()), voice, marked->GetSignedTime());
                    // The last piece: the rest of the performance goes to it below.
                    segments.resize(j + 1);
                    seg.tiedToNext = 0;
                    break;
                }
            }
        }

        // Worked out after the tuplet search, which may have made this piece the last.
        const bool last = j + 1 == segments.size();
        // Making the note may put its heads in stem order: each head finds its own raw head again.
        std::vector<int>& from = m_headFrom;
        std::vector<bool>& usedRaw = m_rawHeadUsed;
        from.assign(static_cast<size_t>(heads), 0);
        usedRaw.assign(static_cast<size_t>(heads), false);
        for (int h = 0; h < heads; ++h) {
            from[h] = h;
            // Heads are compared by their bytes from the key on, before anything below alters
            // them. `usedRaw` keeps two identical heads from claiming one raw head; a head without
            // a match falls back to its own index.
            for (int r = 0; r < heads; ++r) {
                if (!usedRaw[r] && std::memcmp(raw->GetHead(r) + HeadRecord::kKey, note->GetHead(h) + HeadRecord::kKey,
                                               NoteRecord::kHeadSize - HeadRecord::kKey) == 0) {
                    from[h] = r;
                    break;
                }
            }
            usedRaw[from[h]] = true;
        }
        const int32_t rounded = Quantize(seg.length);
        for (int h = 0; h < heads; ++h) {
            if (track != nullptr) {
                // A shape of 0 means that the track has none of its own for this pitch, and the
                // head keeps the one it was copied with.
                const int shape = track->GetHeadForPitch(note->GetHeadKey(h), 0);
                if (shape != 0) {
                    note->SetHeadShape(static_cast<int16_t>(h), static_cast<int16_t>(shape));
                }
            }
            BYTE ties = static_cast<BYTE>(note->GetHeadTies(h) & ~(HeadRecord::kTieStarts | HeadRecord::kTieEnds));
            if (seg.tiedToNext) {
                ties |= HeadRecord::kTieStarts;
            }
            // A raw head that was already tied from an earlier note keeps that tie end.
            if (seg.tiedFromPrevious || (raw->GetHeadTies(from[h]) & HeadRecord::kTieEnds)) {
                ties |= HeadRecord::kTieEnds;
            }
            StoreU8(note->GetHead(h) + HeadRecord::kTies, ties);
            if (!last) {
                // Each piece but the last plays its own length less a tick; the last plays the rest, so that the
                // chain ends where the performance did.
                transcriber::SetHeadPlay(note, h, std::max<int32_t>(rounded - 1, 1));
                // With a play length of 700 cut into 480 and 240, the first piece plays 479 and
                // leaves 220 in `raw`; the second starts at 480 and plays 220, so it ends at 700
                // as performed.
                transcriber::SetHeadPlay(raw, from[h],
                                         std::max<int32_t>(transcriber::HeadPlay(raw, from[h]) - rounded, 1));
            } else {
                transcriber::SetHeadPlay(note, h, transcriber::HeadPlay(raw, from[h]));
            }
        }
        note->Layout();
        if (seg.tiedToNext && !AddTies(trk, note, segments[j + 1])) {
            m_trkBar->SetContext();
            return false;
        }
    }
    m_trkBar->SetContext();
    return true;
}

// Gives the last note of a triplet a tied continuation when it was held past the tuplet's end. The
// tuplet note cannot take a longer value without breaking its group, so the rest of the
// performance goes into new notes that start at its notated end.
bool CTranscriber::ExtendLongNotes(CTrkBar* trkBar, BYTE voice)
{
    const int16_t measure = static_cast<int16_t>(trkBar->GetMeasure());
    // The times are taken out before the marks are cleared, so each mark is dealt with once even
    // if its note needs nothing or is gone.
    std::vector<int32_t> times;
    for (auto [m, last] = MarksOf(m_extend, measure); m != last; ++m) {
        if (!m->cleared && m->voice == voice) {
            times.push_back(m->time);
        }
    }
    ClearMarks(m_extend, measure, voice);
    for (int32_t time : times) {
        CBarItem* item = trkBar->FindItemAt(voice, static_cast<uint16_t>(time), kNoteItem);
        if (item == nullptr) {
            continue;
        }
        auto* note = static_cast<CRawNote*>(item);
        const int32_t notatedEnd = static_cast<int32_t>(note->GetEndTime());
        const int32_t performedEnd = time + transcriber::LatestEnd(note);
        // Up to one grid step past the notated end is left as it is. A member at 320 that ends at
        // 480, with grid 120, is continued from an average end of 601 on.
        if (transcriber::AverageEnd(note) - notatedEnd <= m_grid) {
            continue;
        }
        bool found = false;
        // The search starts one tick early so that an onset exactly at the notated end is found.
        const int32_t next = FindNextOnset(trkBar, voice, notatedEnd - 1, performedEnd, &found);
        std::vector<Segment> segments;
        SplitDuration(trkBar, notatedEnd, std::max(next, notatedEnd + 1), performedEnd, segments);
        if (segments.empty()) {
            continue;
        }
        // The continuation copies carry the performance beyond the tuplet note; the note plays its own span.
        TranscriberRhythmRecordCopy copy(note);
        // The performance is divided at the notated end. For a note at 320 with span 160 and play
        // 400, the copy gets 240 from 480 on, which ends at 720 as before, and the note itself
        // plays 159.
        const int32_t span = notatedEnd - time;
        for (int h = 0; h < note->GetHeadCount(); ++h) {
            transcriber::SetHeadPlay(copy.Note(), h, std::max<int32_t>(transcriber::HeadPlay(note, h) - span, 1));
            transcriber::SetHeadPlay(note, h, std::max<int32_t>(span - 1, 1));
            StoreU8(note->GetHead(h) + HeadRecord::kTies,
                    static_cast<BYTE>(note->GetHeadTies(h) | HeadRecord::kTieStarts));
        }
        copy.Note()->SetTuplet(0, 0);
        // SplitDuration ties the pieces to one another only; this one also continues the tuplet
        // note.
        segments.front().tiedFromPrevious = 1;
        // The tie comes first, while `note` still points at its record and the first segment is as
        // SplitDuration left it.
        if (!AddTies(trkBar, note, segments.front()) || !WriteNote(copy.Note(), segments, voice)) {
            return false;
        }
    }
    return true;
}

/// Tuplets

bool CTranscriber::MergeNearNotes(CTrkBar* trkBar)
{
    // Onsets are compared in half grid steps, as step numbers and not ticks. With grid 120 the
    // step is 60: onsets from 30 to 89 all give 1 and merge, while 29 gives 0, so two onsets a
    // tick apart can still fall on different steps.
    const int32_t half = std::max<int32_t>(m_grid / 2, 1);
    auto round = [&](int32_t v) {
        const int32_t t = v + half / 2;
        return t >= 0 ? t / half : -((-t + half - 1) / half);
    };
    // Notes pair only at one rounded onset.
    const auto onset = [&](CRawNote* note) { return round(note->GetSignedTime() + transcriber::AverageOnset(note)); };
    return MergePairs(trkBar, onset, [&](CRawNote* target, CRawNote* source) {
        const bool sameOnset = onset(target) == onset(source);
        // With several voices, notes that start together but last differently are kept apart, so
        // that they can go to different voices.
        const bool sameLength =
            !m_multiVoice || round(transcriber::AveragePlay(target)) == round(transcriber::AveragePlay(source));
        return sameOnset && sameLength;
    });
}

int32_t CTranscriber::FirstTupletWindow(const MeterInfo& meter)
{
    // In halves, quarters and the like the first window is 1920 halved until it fits the measure:
    // a bar of 1440 starts at 960.
    if (meter.denominator == 2 || meter.denominator == 4) {
        int32_t window = 1920;
        while (window > meter.barLength && window > 1) {
            window /= 2;
        }
        return window;
    }
    return meter.denominator == 8 ? 720 : 0;
}

// Searches from the largest window down. A tuplet once written makes the smaller windows it fills
// fail in GatherTupletNotes, so the widest reading that fits wins and is not divided again.
bool CTranscriber::DetectTuplets(CTrkBar* trkBar)
{
    const MeterInfo meter = ReadMeter(trkBar->GetBar(), false);
    int32_t window = FirstTupletWindow(meter);
    if (window == 0) {
        return true;
    }
    // Chord notes played slightly apart are joined first, since the ratio follows from the number
    // of notes in a window. It also comes before the listing because a merge may move records and
    // so spoil their offsets.
    if (!MergeNearNotes(trkBar)) {
        return false;
    }
    ListTupletCandidates(trkBar);
    // Below the dotted beat of a compound meter the windows are its thirds, the eighths, and their halves: three
    // notes in an eighth are a triplet of sixteenths (a jig's turn).
    TupletWindow t;
    // With grid 120 a quarter meter tries 1920, 960, 480 and 240, as far as the bar holds them,
    // and an eighth meter 720 and 240. A window of one grid step or less is not looked at.
    for (; window > m_grid; window = window == 720 ? 240 : window / 2) {
        for (int32_t w = 0; w + window <= meter.barLength; w += window) {
            t.start = w;
            t.length = window;
            t.taken.clear();
            t.count = 0;
            t.normal = 2;
            t.slot = 0;
            t.slotOf.clear();
            if (!GatherTupletNotes(t) || t.taken.empty()) {
                continue;
            }
            ChooseTupletRatio(meter, t);
            // The order matters: the slots are worked out from the count and slot length just
            // chosen, and the last test reads the slots.
            if (t.count == 0 || !AssignTupletSlots(trkBar, t) || !TupletSitsOnSlots(trkBar, t)) {
                continue;
            }
            if (!MakeTuplet(trkBar, t)) {
                return false;
            }
            // The tuplet's notes replaced raw notes and the records moved.
            ListTupletCandidates(trkBar);
        }
    }
    return true;
}

// Offsets are stored in place of pointers and hold until the measure's records move, so the list
// has to be read again after every change to them.
void CTranscriber::ListTupletCandidates(CTrkBar* trkBar)
{
    m_tupletCandidates.clear();
    for (CBarItem* item : trkBar->LiveItems()) {
        if (item->GetVoice() != m_voice) {
            continue;
        }
        if (TranscriberRhythmIsNote(item)) {
            auto* note = static_cast<CRawNote*>(item);
            m_tupletCandidates.push_back(
                { transcriber::OffsetOf(trkBar, note), false, note->GetSignedTime(), note->GetEndTime(), 0, 0 });
        } else if (ToTranscribe(item)) {
            auto* raw = static_cast<CRawNote*>(item);
            const int32_t time = raw->GetSignedTime();
            const int32_t performed = time + transcriber::AverageOnset(raw);
            const int32_t play = transcriber::AveragePlay(raw);
            const double end = performed + play;
            m_tupletCandidates.push_back({ transcriber::OffsetOf(trkBar, raw), true, time, end, performed, play });
        }
    }
}

CRawNote* CTranscriber::TupletNote(CTrkBar* trkBar, const TupletWindow& t, int i)
{
    return static_cast<CRawNote*>(transcriber::AtOffset(trkBar, t.taken[static_cast<size_t>(i)]));
}

int32_t CTranscriber::TupletOnset(CTrkBar* trkBar, const TupletWindow& t, int i)
{
    CRawNote* note = TupletNote(trkBar, t, i);
    return note->GetSignedTime() + transcriber::AverageOnset(note);
}

bool CTranscriber::GatherTupletNotes(TupletWindow& t) const
{
    const int32_t w = t.start;
    const int32_t window = t.length;
    for (const TupletCandidate& item : m_tupletCandidates) {
        if (!item.raw) {
            if (item.time >= w + window) {
                break;
            }
            // The window already holds notation, or a note runs into it.
            if (item.time >= w || (t.taken.empty() && item.end > w)) {
                return false;
            }
            continue;
        }
        // Rounding to quarters of the window lets a slightly early note belong to the window it
        // leads into. For window 480 at 0, performed onsets from -59 to 420 are taken; 421 rounds
        // to 480 and falls to the next window.
        const int32_t onset = RoundHalfDown(item.performed, window / 4);
        if (onset >= w + window) {
            break;
        }
        if (onset < w) {
            // An earlier raw note held more than a grid step into the window blocks it as well; a
            // shorter overlap is taken as legato.
            if (t.taken.empty() && item.end > w + m_grid) {
                return false;
            }
            continue;
        }
        // With several voices, a note longer than half the window is passed over as part of
        // another line and does not spoil the count.
        if (m_multiVoice && Quantize(item.play) > window / 2) {
            continue;
        }
        if (t.taken.size() == 9) {
            break;
        }
        t.taken.push_back(item.offset);
    }
    return true;
}

// The ratio follows from the number of notes, the window and the meter. Five notes in 480 give 5:4
// with a slot of 96; four in a 720 window of an eighth meter give 4:6 with a slot of 180, while
// three or six there are plain values and give none. One or two notes can still be a triplet with
// empty slots, which later steps test more strictly.
void CTranscriber::ChooseTupletRatio(const MeterInfo& meter, TupletWindow& t)
{
    const int n = static_cast<int>(t.taken.size());
    const int32_t window = t.length;
    const bool compoundBeat = meter.denominator == 8 && window == 720;
    t.count = 0;
    if (compoundBeat && n >= 4 && n != 6) {
        t.count = n;
    } else if (n == 3 && !compoundBeat) {
        // Three notes in a dotted-quarter window are plain eighths, not a tuplet.
        t.count = 3;
    } else if ((n == 5 || n == 7 || n == 9) && (window == 480 || window == 960)) {
        t.count = n;
    } else if (window >= 480 && (n == 1 || n == 2) && meter.denominator != 8) {
        t.count = 3;
    }
    if (t.count == 0) {
        return;
    }
    t.normal = t.count == 3 ? 2 : (meter.denominator == 8 ? 6 : 4);
    t.slot = window / t.count;
}

bool CTranscriber::AssignTupletSlots(CTrkBar* trkBar, TupletWindow& t) const
{
    const int n = static_cast<int>(t.taken.size());
    const int32_t w = t.start;
    const int32_t slot = t.slot;
    t.slotOf.assign(static_cast<size_t>(n), 0);
    if (n == 1 && t.count == 3) {
        // A lone note is weak evidence, so it must start less than about half a grid step after a
        // slot line and last about one slot. For window 480 and grid 120 the slot is 160: onset
        // 170 with play 150 passes and gets slot 1, while onset 150 is refused for being 150 past
        // slot 0.
        const int32_t onset = TupletOnset(trkBar, t, 0);
        const int32_t length = transcriber::AveragePlay(TupletNote(trkBar, t, 0));
        if (onset < w || (onset - w) % slot >= m_halfGridLess1 || length < slot - m_halfGridLess1 ||
            length >= slot + m_halfGridLess1) {
            return false;
        }
        int k = 0;
        while (k < 2 && w + k * slot + m_halfGridLess1 <= onset) {
            ++k;
        }
        t.slotOf[0] = k;
    } else if (n == 2 && t.count == 3) {
        // Two notes leave one slot empty. With slot 160 and grid 120, onsets 5 and 322 take slots
        // 0 and 2, and onsets 165 and 318 take 1 and 2.
        if (TupletOnset(trkBar, t, 0) - w < m_halfGridLess1) {
            t.slotOf[0] = 0;
            t.slotOf[1] = TupletOnset(trkBar, t, 1) < w + slot + m_halfGridLess1 ? 1 : 2;
        } else {
            t.slotOf[0] = 1;
            t.slotOf[1] = 2;
        }
    } else {
        for (int i = 0; i < n; ++i) {
            t.slotOf[static_cast<size_t>(i)] = i;
        }
    }
    return true;
}

bool CTranscriber::TupletSitsOnSlots(CTrkBar* trkBar, const TupletWindow& t) const
{
    const int n = static_cast<int>(t.taken.size());
    const int32_t w = t.start;
    const int32_t slot = t.slot;
    // Ratios other than triplets have all slots filled. For five notes in 480 each onset must be
    // within 24 ticks of its slot, and neighbours must be 96 to 120 apart.
    if (t.count != 3) {
        for (int i = 0; i < n; ++i) {
            if (std::abs(TupletOnset(trkBar, t, i) - (w + i * slot)) > slot / 4) {
                return false;
            }
            if (i > 0) {
                const int32_t gap = TupletOnset(trkBar, t, i) - TupletOnset(trkBar, t, i - 1);
                if (gap < slot || gap > t.length / 4) {
                    return false;
                }
            }
        }
        return true;
    }
    // A lone note at the window's start is an ordinary note on the beat.
    if (n == 1 && t.slotOf[0] == 0) {
        return false;
    }
    for (int i = 0; i < n; ++i) {
        CRawNote* note = TupletNote(trkBar, t, i);
        const int k = t.slotOf[static_cast<size_t>(i)];
        const int32_t slotTime = w + k * slot;
        for (int h = 0; h < note->GetHeadCount(); ++h) {
            const int32_t onset = note->GetSignedTime() + transcriber::HeadOnset(note, h);
            // Each head has to be close to the slot and no closer to the plain grid. In a 480
            // window the tolerance is 40: for the slot at 160, a head at 150 is 10 away and 30
            // from the grid's 120, so it passes; one at 130 is 30 away but 10 from 120, so it is
            // refused.
            if (std::abs(onset - slotTime) > t.length / 12 ||
                std::abs(onset - Quantize(onset)) < std::abs(onset - slotTime)) {
                return false;
            }
        }
        // Before an empty slot a note may last at most one and a half slots, 240 for a slot of
        // 160. A longer one would contradict the rest that is to stand there.
        const bool emptyAfter = k < 2 && (i + 1 == n || t.slotOf[static_cast<size_t>(i) + 1] != k + 1);
        if (emptyAfter && transcriber::AveragePlay(note) * 2 > 3 * slot) {
            return false;
        }
    }
    return true;
}

std::vector<CBarItem*> CTranscriber::WriteTupletNotes(CTrkBar* trkBar, const TupletWindow& t, int32_t value)
{
    const int16_t measure = static_cast<int16_t>(trkBar->GetMeasure());
    const int n = static_cast<int>(t.taken.size());
    std::vector<CBarItem*> members;
    for (int i = 0; i < n; ++i) {
        CRawNote* raw = TupletNote(trkBar, t, i);
        const int k = t.slotOf[static_cast<size_t>(i)];
        const int32_t slotTime = t.start + k * t.slot;
        // The onsets take up the change of time, so the performance stays put: a raw note at 120
        // with onset 35 moved to slot 160 gets onset -5, and both mean 155.
        transcriber::ShiftOnsets(raw, static_cast<int32_t>(raw->GetSignedTime()) - slotTime);
        CRawNote* note = MakeNote(trkBar, raw, slotTime, value);
        note->SetTuplet(static_cast<BYTE>(t.count), static_cast<BYTE>(t.normal));
        BYTE* shape = note->Rec() + NoteRecord::kShape;
        if (value >= 480) {
            StoreU8(shape, static_cast<BYTE>(LoadU8(shape) | NoteRecord::kInTuplet));
        }
        // The note follows an empty slot, so a note tied in from before may have to end at it.
        // WriteNote looks for this mark when it places such a piece.
        if (k > 0 && (i == 0 || t.slotOf[static_cast<size_t>(i) - 1] != k - 1)) {
            AddMark(m_continuation, NoteMark { measure, static_cast<BYTE>(m_voice), slotTime });
        }
        // Only a triplet's note in the last slot can run on past the group; ExtendLongNotes takes
        // the mark up in pass C.
        if (t.count == 3 && i + 1 == n && k == t.count - 1) {
            AddMark(m_extend, NoteMark { measure, static_cast<BYTE>(m_voice), slotTime });
        }
        members.push_back(note);
    }
    return members;
}

bool CTranscriber::FillEmptySlots(CTrkBar* trkBar, const TupletWindow& t, int32_t value, bool* added)
{
    CBar* bar = trkBar->GetBar();
    *added = false;
    for (int k = 0; k < t.count; ++k) {
        // Ratios other than triplets fill every slot, so rests are made just for triplets of one
        // or two notes.
        if (std::find(t.slotOf.begin(), t.slotOf.end(), k) != t.slotOf.end()) {
            continue;
        }
        const int32_t slotTime = t.start + k * t.slot;
        auto* rest = static_cast<CRawHead*>(trkBar->AddNewItem(kRestItem, static_cast<int16_t>(slotTime)));
        if (rest == nullptr) {
            return false;
        }
        *added = true;
        int code = 3;
        bool dotted = false;
        TicksToDuration(value, &code, &dotted);
        rest->SetValueCode(static_cast<BYTE>(code));
        rest->SetLine(static_cast<int16_t>(CRest::GetDefaultLine(code)));
        rest->SetTuplet(static_cast<BYTE>(t.count), static_cast<BYTE>(t.normal));
        rest->SetVoice(static_cast<BYTE>(m_voice));
        rest->SetPos(static_cast<uint16_t>(bar->TimeToPos(static_cast<int16_t>(slotTime))));
        rest->SetFlags(static_cast<BYTE>(rest->GetFlags() | BarItemRecord::kPartSelected));
    }
    return true;
}

// A triplet in a 480 window has value 240 at slots 160 apart: each member is written as an eighth
// and lasts two thirds of it.
bool CTranscriber::MakeTuplet(CTrkBar* trkBar, const TupletWindow& t)
{
    // Each note at its slot, worth window / normal under the ratio count:normal.
    const int32_t value = t.length / t.normal;
    std::vector<CBarItem*> members = WriteTupletNotes(trkBar, t, value);
    // An empty slot holds a rest of the slot's value in the tuplet, so that the group keeps its time when the
    // voice's gaps are filled with plain rests later.
    bool restsAdded = false;
    if (!FillEmptySlots(trkBar, t, value, &restsAdded)) {
        return false;
    }
    if (restsAdded) {
        // The buffer may have moved: the members are found again.
        members.clear();
        // Members are recognised by voice, by a time inside the window and by the tuplet's count,
        // which the new notes and rests both carry by now.
        for (CBarItem* item : trkBar->LiveItems()) {
            if (item->GetVoice() == m_voice && (TranscriberRhythmIsNote(item) || item->GetType() == kRestItem) &&
                item->GetSignedTime() >= t.start && item->GetSignedTime() < t.start + t.length &&
                static_cast<CRawHead*>(item)->GetTupletCount() == t.count) {
                members.push_back(item);
            }
        }
    }
    // A tuplet record is made for values of a quarter or longer and for a group with a single
    // note; shorter groups of two or more notes carry just the ratio on their members.
    if (value >= 480 || t.taken.size() < 2) {
        TupletTemplate tuplet;
        tuplet.first = static_cast<int16_t>(t.count);
        tuplet.second = static_cast<int16_t>(t.normal);
        tuplet.voice = static_cast<uint16_t>(m_voice);
        tuplet.time = static_cast<uint16_t>(t.start);
        SetupTupletSpan(members.data(), static_cast<int>(members.size()), &tuplet);
        tuplet.startPos = static_cast<uint16_t>(trkBar->TimeToPos(static_cast<int16_t>(t.start)));
        if (!trkBar->AddTuplet(tuplet)) {
            return false;
        }
    }
    // Notes were moved to their slots and rests added, so the list is put back in order last, once
    // no member pointer is needed any more.
    trkBar->SortItems();
    return true;
}

// Changes nothing unless the two durations add up to one writable value at a place where that
// value reads well. On success `b` is deleted and `a` takes the sum.
BOOL CTranscriber::JoinTiedPair(CBarItem* a, CBarItem* b)
{
    if (a == nullptr || b == nullptr || a->GetType() != kNoteItem ||
        (b->GetType() != kNoteItem && b->GetType() != kRestItem)) {
        return FALSE;
    }
    auto* first = static_cast<CRawNote*>(a);
    auto* second = static_cast<CRawHead*>(b);
    const int32_t v = CRawHead::GetValueTicks(first->GetValueCode());
    const int32_t sum = static_cast<int32_t>(first->GetDuration() + second->GetDuration());
    const int32_t time = first->GetSignedTime();
    bool joinable = false;
    // The sum is one and a half times the first note's plain value, a dotted note. A quarter and
    // an eighth, 720 in all, join at 0, and at 240 because the end falls on 960; at 480 neither
    // the start nor the end at 1200 fits, so they stay apart.
    if (sum * 2 == 3 * v) {
        const int32_t end = time + v * 3 / 2;
        joinable = (sum > 0 && time % sum == 0) || (end % 480 == 0 && sum <= 480) || end % 960 == 0;
    } else if (sum == 1920 || sum == 960 || sum == 480 || sum == 240 || sum == 120 || sum == 60) {
        joinable = time % (sum / 2) == 0;
    }
    if (!joinable) {
        return FALSE;
    }
    int code = 3;
    bool dotted = false;
    TicksToDuration(sum, &code, &dotted);
    if (first->GetTupletCount() != 0 && second->GetTupletCount() != 0) {
        // Triplet members: the value that plays S under the ratio is one longer.
        first->SetValueCode(static_cast<BYTE>(std::max(0, code - 1)));
        first->SetDots(0);
    } else {
        first->SetValueCode(static_cast<BYTE>(code));
        first->SetDots(dotted ? 1 : 0);
    }
    // Lower codes are longer values, and those from code 3 down do not keep a beam.
    if (first->GetValueCode() <= 3 && first->IsBeamed()) {
        first->SetBeamed(FALSE);
    }
    b->Delete();
    // Runs last, because the grown value may now fill out the note tied into it. `a` may itself be
    // deleted here, so a caller must not count on it still being live after TRUE.
    JoinTiedFromEarlier(first);
    return TRUE;
}

void CTranscriber::JoinTiedFromEarlier(CRawNote* note)
{
    // Every head tied from one earlier note of the same track measure, whose value doubled the two fill: the
    // earlier note takes that value and plays on to where this one ended.
    CTrkBar* trkBar = Current().trkBar;
    if (trkBar == nullptr || note->GetTupletCount() != 0 || note->GetHeadCount() == 0 || !trkBar->HoldsRecord(note)) {
        return;
    }
    CRawNote* earlier = nullptr;
    for (int h = 0; h < note->GetHeadCount(); ++h) {
        int16_t head = static_cast<int16_t>(h);
        // The lookup leaves the measure it found the note in as the context's `foundTrkBar`; a tie
        // from another measure, or from a second note, ends the attempt before anything has been
        // changed.
        CRawNote* from = trkBar->GetTiedFromNote(note, &head);
        if (from == nullptr || Current().foundTrkBar != trkBar || (earlier != nullptr && from != earlier)) {
            return;
        }
        earlier = from;
    }
    const int32_t total = static_cast<int32_t>(earlier->GetDuration() + note->GetDuration());
    // The comparison is with the earlier note's plain value, without its dot: a dotted quarter of
    // 720 and an eighth of 240 make 960, twice 480, and become a half note.
    if (earlier->GetType() != kNoteItem || 2 * CRawHead::GetValueTicks(earlier->GetValueCode()) != total) {
        return;
    }
    int code = 3;
    bool dotted = false;
    TicksToDuration(total, &code, &dotted);
    for (int h = 0; h < earlier->GetHeadCount(); ++h) {
        for (int k = 0; k < note->GetHeadCount(); ++k) {
            if (note->GetHeadKey(k) != earlier->GetHeadKey(h)) {
                continue;
            }
            // The tie between the two notes goes, since they become one.
            if (auto* tie = trkBar->FindTieFrom(earlier, static_cast<int16_t>(h))) {
                tie->Delete();
            }
            // The new play length spans from the earlier head's performed start to the later
            // head's performed end. With onset 10 at 0 and, at 480, onset 10 and play 400, it is
            // 890 - 10 = 880.
            const int32_t start = earlier->GetSignedTime() + transcriber::HeadOnset(earlier, h);
            const int32_t end =
                note->GetSignedTime() + transcriber::HeadOnset(note, k) + transcriber::HeadPlay(note, k);
            transcriber::SetHeadPlay(earlier, h, std::max<int32_t>(1, end - start));
            // The earlier head now starts a tie exactly when the absorbed head did.
            earlier->SetHeadTies(h, static_cast<BYTE>((earlier->GetHeadTies(h) & ~HeadRecord::kTieStarts) |
                                                      (note->GetHeadTies(k) & HeadRecord::kTieStarts)));
            break;
        }
    }
    for (int k = 0; k < note->GetHeadCount(); ++k) {
        // Ties that lead on from the absorbed note are moved to the earlier note's position before
        // that note is deleted, so that the chain is not broken.
        if (auto* onward = trkBar->FindTieFrom(note, static_cast<int16_t>(k))) {
            onward->SetPos(earlier->GetPos());
        }
    }
    earlier->SetValueCode(static_cast<BYTE>(code));
    earlier->SetDots(dotted ? 1 : 0);
    note->Delete();
}
