/*
 * Turns the score into a time-ordered list of events and plays that list tick by tick. Start
 * resets the state and begins rendering; after that RenderAhead adds measures in playing order and
 * PlayTick consumes the events that are due. The nodes come from a fixed pool, so rendering stops
 * when it is full and resumes at the same item later. A marker at the end of a rendered measure
 * names the next one, which NextBar picks from repeats, endings and jumps. A ring of measures and
 * start times lets GetPlayPosition turn a time into a position.
 */
#include "midi/CScorePlayer.h"

#include <algorithm>
#include <memory>
#include <new>

#include "items/CDynamic.h"
#include "items/CExpression.h"
#include "items/CJumper.h"
#include "items/CKeySig.h"
#include "items/COttava.h"
#include "items/CRawNote.h"
#include "items/CTempo.h"
#include "items/JumperRecord.h"
#include "items/MidiDataRecord.h"
#include "items/NoteRecord.h"
#include "midi/CMetronome.h"
#include "midi/CMidi.h"
#include "platform/core/LittleEndian.h"
#include "score/CBar.h"
#include "score/CBarItem.h"
#include "score/CItemArray.h"
#include "score/CPreferences.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/ItemTypes.h"
#include "score/MeterRecord.h"
#include "score/ScoreHeader.h"
#include "score/TrackRecord.h"
#include "score/TransportState.h"

namespace {

constexpr int kScorePlayerVoices = 8;
constexpr BYTE kEighthValue = 4;
constexpr int kSwingOffset = 302;

// The jumpers of a measure that play: live jumper items of its own item array, in order.
template <class Visit> void ForEachJumper(CBar* bar, Visit visit)
{
    // A null measure or one without items is an empty walk. The visitor returns false to stop
    // early.
    CItemArray* items = bar != nullptr ? bar->GetItems() : nullptr;
    for (int i = 0; items != nullptr && i < items->GetCount(); ++i) {
        auto* item = static_cast<CBarItem*>(items->GetAt(i));
        if (!item->IsRemoved() && item->IsJumper()) {
            if (!visit(static_cast<CJumper*>(item))) {
                return;
            }
        }
    }
}

// The counter lives in the jumper's own record in the score, not in the player. That is why Detach
// has to clear the counters before it lets go of the score.
BYTE PassCounter(CJumper* j)
{
    return LoadU8(j->Rec() + JumperRecord::kPassCounter);
}

void SetPassCounter(CJumper* j, BYTE value)
{
    StoreU8(j->Rec() + JumperRecord::kPassCounter, value);
}

int EndBarline(CBar* bar)
{
    return bar->GetBarlines() >> 4;
}

// Tells whether an ending starts in this very measure; UnderEnding also looks at those that began
// earlier and reach into it.
bool HasOwnEnding(CBar* bar)
{
    bool found = false;
    ForEachJumper(bar, [&](CJumper* j) {
        found = j->IsEndingKind();
        return !found;
    });
    return found;
}

// Every record of a track measure with its ordinal (from 1), removed ones included, up to the end record.
template <class Visit> void ForEachRecord(CTrkBar* trkBar, Visit visit)
{
    if (trkBar == nullptr) {
        return;
    }
    // Removed records are counted too, so marking an item removed does not shift the ordinals
    // behind it. RenderTrack and FindItem depend on counting alike.
    int ordinal = 0;
    for (CBarItem* rec = trkBar->GetItemBuffer(); rec != nullptr && !rec->IsEndRecord();
         rec = trkBar->NextRecord(rec)) {
        if (!visit(rec, ++ordinal)) {
            return;
        }
    }
}

// The end, from this measure's start, of a head followed through its forward ties into later notes and measures;
// each head counts its own play length.
int32_t TiedEndTime(CScore* score, int track, int bar, CRawNote* note, int head)
{
    const BYTE* h = note->GetHead(head);
    // With measures of 1920 ticks, a head at 1440 tied to one at the start of the next measure
    // with length 960 gives 1920 + 0 + 960 = 2880. A play length of 0 counts as 1.
    int32_t end = note->GetTime() + std::max<int32_t>(LoadI32(h + HeadRecord::kPlayLength), 1);
    BYTE key = LoadU8(h + HeadRecord::kKey);
    bool tied = (LoadU8(h + HeadRecord::kTies) & HeadRecord::kTieStarts) != 0;
    const BYTE voice = note->GetVoice();
    int32_t barStart = 0;
    // Starting one tick later leaves out the note itself and other notes on its tick, so a tie
    // must lead forward.
    int32_t from = note->GetTime() + 1;
    int b = bar;
    // A chain longer than the score cannot be: the walk ends with the score.
    while (tied && b < score->GetBarCount()) {
        bool found = false;
        ForEachRecord(score->GetTrackBar(track, b), [&](CBarItem* rec, int) {
            if (rec->IsRemoved() || (!rec->IsNote() && !rec->IsRawNote()) || rec->GetVoice() != voice ||
                rec->GetTime() < from) {
                return true;
            }
            auto* next = static_cast<CRawNote*>(rec);
            for (int i = 0; i < next->GetHeadCount(); ++i) {
                const BYTE* nh = next->GetHead(i);
                if (LoadU8(nh + HeadRecord::kKey) == key && (LoadU8(nh + HeadRecord::kTies) & HeadRecord::kTieEnds)) {
                    end = barStart + next->GetTime() + std::max<int32_t>(LoadI32(nh + HeadRecord::kPlayLength), 1);
                    tied = (LoadU8(nh + HeadRecord::kTies) & HeadRecord::kTieStarts) != 0;
                    from = next->GetTime() + 1;
                    found = true;
                    return false;
                }
            }
            return true;
        });
        // No continuation is left in this measure, so the search goes on from the start of the
        // next. If none turns up by the end of the score, the end found so far stands.
        if (!found) {
            barStart += score->GetBar(b)->GetBarLength();
            ++b;
            from = 0;
        }
    }
    return end;
}

// Reads the low `bits` bits as a signed number. With 5 bits, 31 becomes (31 ^ 16) - 16 = -1, while
// 2 becomes 18 - 16 = 2.
int SignedBits(int value, int bits)
{
    const int sign = 1 << (bits - 1);
    value &= (1 << bits) - 1;
    return (value ^ sign) - sign;
}

} // namespace

CScorePlayer& GetThePlayer()
{
    static CScorePlayer player;
    return player;
}

CScorePlayer::CScorePlayer()
{
    InitEventList();
}

/// The event list

void CScorePlayer::InitEventList()
{
    m_busy = 0;
    m_head.next = nullptr;
    // The cursor points at the node before the current one, with m_head as a fixed first node, so
    // RemoveEvent can unlink without a search. Resetting the list sends no note-offs; sounding
    // notes must be stopped beforehand, as Rewind does.
    m_cursor = &m_head;
    m_free = nullptr;
    for (int i = kPoolSize - 1; i >= 0; --i) {
        m_pool[i].next = m_free;
        m_free = &m_pool[i];
    }
    m_count = 0;
}

// Takes a node from the free list and links it in by time. It returns null when the pool is used
// up, so a caller either tests the result or makes sure with HasRoom first. The new node is blank
// apart from its time and link.
CScorePlayer::Event* CScorePlayer::InsertEvent(int32_t time)
{
    m_busy = 1;
    Event* node = m_free;
    if (node == nullptr) {
        m_busy = 0;
        return nullptr;
    }
    m_free = node->next;
    Event* at = &m_head;
    // The test is <=, so events of the same tick keep the order in which they were queued. A
    // measure's end marker therefore comes before events of the next measure at that tick.
    while (at->next != nullptr && at->next->time <= time) {
        at = at->next;
    }
    *node = Event {};
    node->time = time;
    node->next = at->next;
    at->next = node;
    ++m_count;
    m_busy = 0;
    return node;
}

// Removes the node after the cursor. The cursor itself stays, so the following node becomes the
// current one and PlayTick must not step on after a removal.
void CScorePlayer::RemoveEvent()
{
    Event* node = m_cursor->next;
    if (node == nullptr) {
        return;
    }
    m_busy = 1;
    m_cursor->next = node->next;
    node->next = m_free;
    m_free = node;
    --m_count;
    m_busy = 0;
}

/// Start

void CScorePlayer::Start(CScore* score, int16_t startBar, int16_t startPos, int firstTrack, int lastTrack)
{
    // The track range travels in two punch fields and limits which tracks send their initial
    // patches. It does not decide which tracks are heard. A last track of -1 gives an empty range.
    PunchRecord punch;
    punch.field0 = static_cast<int16_t>(std::clamp(firstTrack, 0, kMaxTracks - 1));
    punch.field3 = static_cast<int16_t>(std::clamp(lastTrack, -1, kMaxTracks - 1));
    Start(score, punch, startBar, startPos);
}

// Sets up a whole run: time, track table, event list, ring and jump state first, then the first
// rendering, then the patches. RenderAhead reads nearly all of that state, so it has to come after
// the resets.
void CScorePlayer::Start(CScore* score, const PunchRecord& punch, int16_t startBar, int16_t startPos)
{
    // Without a measure to start in there is nothing to play.
    if (score == nullptr || startBar < 0 || startBar >= score->GetBarCount()) {
        m_score = nullptr;
        return;
    }
    m_score = score;
    m_done = false;
    m_codaJump = m_fineJump = m_endingPass = 0;
    m_visitCount = 0;
    // Time 0 is the start of the start measure, so a start 240 ticks into it begins at 240.
    // PlayTick then drops single events before that point and joins notes that still have time to
    // run.
    m_playTime = startPos;
    barTime = startPos;
    playBar = startBar;
    CBar* bar = score->GetBar(startBar);
    tempo = static_cast<int16_t>(bar->GetTempo());
    m_barLength = static_cast<int16_t>(bar->GetBarLength());
    m_beatUnit = static_cast<int16_t>(LoadU16(bar->Meter() + MeterRecord::kUnitTicks));

    m_punch = punch;
    m_trackCount = std::min<int>(score->GetTrackCount(), kMaxTracks);
    // Whether a track is heard follows from its mute and solo marks here: the stored plays flag is only brought up
    // to date when a mark changes.
    bool anySolo = false;
    for (int t = 0; t < m_trackCount; ++t) {
        anySolo = anySolo || score->GetTrack(t)->IsSoloed();
    }
    // Entries past the track count are reset too, so no track of an earlier run stays enabled.
    for (int t = 0; t < kMaxTracks; ++t) {
        TrackPlay& r = m_tracks[t];
        r.enabled = 0;
        r.playable = false;
        r.voiceMask = 0xFF;
        r.ottavaShift = 0;
        r.ottavaBar = -1;
        if (t >= m_trackCount) {
            continue;
        }
        CTrack* track = score->GetTrack(t);
        r.playable = !track->IsTablature();
        r.enabled = r.playable && !track->IsMuted() && (!anySolo || track->IsSoloed()) ? 1 : 0;
        // The recording mark is on the track being recorded (and the lower staff of a split) while the take runs.
        const bool recorded = (track->GetStaffFlags() & TrackRecord::kRecording) != 0;
        for (int v = 0; v < kScorePlayerVoices; ++v) {
            if (recorded && score->IsCurrentVoice(v)) {
                // Clearing the voice's bit makes RenderNote leave its notes out inside the punch
                // range; outside it the voice is still heard.
                r.voiceMask = static_cast<BYTE>(r.voiceMask & ~(1u << v));
            }
            r.port[v] = static_cast<uint16_t>(track->GetVoiceDevice(v));
            // The mask keeps the channel in 0-15, since it is later added to status bytes such as
            // 0x90.
            r.channel[v] = static_cast<BYTE>(track->GetVoiceChannel(v) & 0x0F);
            r.patch[v] = track->GetVoicePatch(v);
            r.transpose[v] = track->GetVoiceTranspose(v) + track->GetPlayTransposition();
        }
    }
    InitEventList();
    m_renderDone = false;
    m_renderBar = startBar;
    m_renderTime = 0;
    m_lookahead = m_barLength;
    m_renderTrack = 0;
    m_resume.fill(0);
    m_strokesDone.fill(0);
    m_ringIndex = 1;
    // These two entries give GetPlayPosition a start and an end for the first measure before that
    // measure has been rendered whole.
    m_ringBar[0] = startBar;
    m_ringTime[0] = 0;
    m_ringBar[1] = startBar + 1;
    m_ringTime[1] = m_barLength;
    m_startBar = startBar;
    m_startPos = startPos;
    // The jump state of the measures before the start must be known before the start measure's successor is.
    if (PlaysRepeats() && GetTransportState() == kTransportPlaying) {
        for (int b = 0; b <= startBar; ++b) {
            ChaseJumpState(b, startBar);
        }
    }
    m_refreshTracks = 0;
    // The start counts as a visit, so a jump that returns here with the same jump state is
    // recognised as a loop.
    RememberVisit(startBar);
    RenderAhead(0);
    SendInitialPatches(punch.field0, std::min<int>(punch.field3, m_trackCount - 1));
}

// The range includes the punch-in tick and excludes the punch-out tick: with a punch-out at 960 in
// measure 6, tick 959 is inside and tick 960 is not.
bool CScorePlayer::InPunchRange(int bar, int32_t time) const
{
    const bool beforeIn = bar < m_punch.inMeasure || (bar == m_punch.inMeasure && time < m_punch.inBeat);
    const bool atOrPastOut = bar > m_punch.outMeasure || (bar == m_punch.outMeasure && time >= m_punch.outBeat);
    return !beforeIn && !atOrPastOut;
}

// Several voices can share a port and channel, so the table notes what has gone to each pair and
// the first voice with a value wins. With patches 5 and 12 on one channel, 5 is sent. Patch and
// volume are tracked apart: a voice that had just a volume leaves the patch to a later one. A
// value of -1 means not set.
void CScorePlayer::SendInitialPatches(int first, int last)
{
    struct Sent {
        uint16_t port;
        BYTE channel;
        bool patch;
        bool volume;
    };
    // One entry per voice is the upper limit, so the table cannot overflow.
    std::array<Sent, kMaxTracks * kScorePlayerVoices> table {};
    int used = 0;
    CMidi* midi = GetMidi();
    for (int t = std::max(first, 0); t <= last && t < m_trackCount; ++t) {
        CTrack* track = m_score->GetTrack(t);
        for (int v = 0; v < kScorePlayerVoices; ++v) {
            const uint16_t port = static_cast<uint16_t>(track->GetVoiceDevice(v));
            const BYTE channel = static_cast<BYTE>(track->GetVoiceChannel(v) & 0x0F);
            int32_t patch = track->GetVoicePatch(v);
            int volume = track->GetVoiceVolume(v);
            // Each voice remembers its own patch, even when another voice on the channel got there
            // first.
            m_tracks[t].patch[v] = patch;
            Sent* entry = nullptr;
            for (int i = 0; i < used; ++i) {
                if (table[i].port == port && table[i].channel == channel) {
                    entry = &table[i];
                }
            }
            if (entry != nullptr) {
                patch = entry->patch ? -1 : patch;
                volume = entry->volume ? -1 : volume;
            } else if (patch != -1 || volume != -1) {
                entry = &table[used++];
                *entry = Sent { port, channel, false, false };
            }
            if (entry == nullptr || midi == nullptr) {
                continue;
            }
            if (patch != -1) {
                entry->patch = true;
                midi->SelectPatch(static_cast<int16_t>(port), channel, patch, FALSE);
            }
            if (volume >= 0) {
                entry->volume = true;
                midi->SendShort(static_cast<int16_t>(port), static_cast<BYTE>(0xB0 + channel), 7,
                                static_cast<BYTE>(std::min(volume, 127)));
            }
        }
    }
}

/// Rendering

void CScorePlayer::RenderAhead(int32_t time)
{
    // With a lookahead of 1920 and `time` 0, measures starting at 0 and 1920 are rendered and one
    // starting at 3840 waits. A call finishes one measure at most, so the work is spread over
    // repeated calls.
    if (m_score == nullptr || m_renderDone || m_renderTime > time + m_lookahead) {
        return;
    }
    // Goes through the tracks from where the last call stopped. A result other than -1 means the
    // pool ran out: the ordinal reached is kept and the next call resumes this track behind it. A
    // result of 0 means nothing was finished yet, so there is nothing to keep.
    while (m_renderTrack < m_trackCount) {
        const int result = RenderTrack();
        if (result == -1) {
            m_resume[m_renderTrack] = 0;
            m_strokesDone[m_renderTrack] = 0;
            ++m_renderTrack;
            continue;
        }
        if (result > 0) {
            m_resume[m_renderTrack] = result;
        }
        return;
    }
    // Room is wanted for the tempo events and the end marker. If it is lacking, m_renderTrack
    // already stands past the last track, so the next call comes straight back here without
    // queueing notes twice.
    if (!HasRoom(256)) {
        return;
    }
    CBar* bar = m_score->GetBar(m_renderBar);
    CItemArray* items = bar->GetItems();
    for (int i = 0; items != nullptr && i < items->GetCount(); ++i) {
        auto* item = static_cast<CBarItem*>(items->GetAt(i));
        if (item->IsRemoved() || !item->IsTempo()) {
            continue;
        }
        if (Event* e = InsertEvent(m_renderTime + item->GetTime())) {
            e->kind = kTempo;
            e->value = static_cast<CTempo*>(item)->GetPlaybackTempo();
        }
    }
    const int32_t length = bar->GetBarLength();
    // The measure is recorded, and the slot after it gets a provisional end so that
    // GetPlayPosition can bound it. That slot is overwritten below once NextBar has given the real
    // successor.
    Remember(m_renderBar, m_renderTime);
    int index = m_ringIndex;
    m_ringBar[index] = m_renderBar + 1;
    m_ringTime[index] = m_renderTime + length;
    m_renderTrack = 0;
    m_renderTime += length;
    // The marker lies at the end of the measure, which is also time 0 of the next one. When it
    // plays, EnterMarker moves the position on.
    Event* marker = InsertEvent(m_renderTime);
    const int16_t next = NextBar(m_renderBar);
    index = m_ringIndex;
    // The piece ends here: no further measure is rendered, and the marker carries the negative
    // value that makes EnterMarker finish.
    if (next < 0) {
        m_ringBar[index] = m_score->GetBarCount() - 1;
        m_ringTime[index] = m_renderTime;
        m_renderDone = true;
    } else {
        m_ringBar[index] = next;
        m_ringTime[index] = m_renderTime;
        m_renderBar = next;
    }
    if (marker != nullptr) {
        marker->kind = kMarker;
        marker->value = next;
    }
}

// Writes the current ring slot and moves to the next, overwriting the oldest entry once the ring
// is full. RenderAhead uses it for rendered measures, and playing uses it for the time after the
// end.
void CScorePlayer::Remember(int16_t bar, int32_t time)
{
    const int index = m_ringIndex;
    m_ringBar[index] = bar;
    m_ringTime[index] = time;
    m_ringIndex = (index + 1) % kRingSize;
}

// Returns -1 when the track's measure is done, else the ordinal of the last item handled before
// room ran out. Items up to the resume ordinal are passed over, so none is queued twice.
int CScorePlayer::RenderTrack()
{
    const int track = m_renderTrack;
    const int resume = m_resume[track];
    int handled = -1;
    int last = resume;
    ForEachRecord(m_score->GetTrackBar(track, m_renderBar), [&](CBarItem* item, int ordinal) {
        if (ordinal <= resume) {
            return true;
        }
        if (!item->IsRemoved() && m_tracks[track].playable && !RenderItem(item, ordinal)) {
            handled = last;
            return false;
        }
        last = ordinal;
        // The stroke count belongs to one unfinished note, so it returns to 0 once an item is
        // done; otherwise the next trill would lose its first strokes.
        m_strokesDone[track] = 0;
        return true;
    });
    return handled;
}

// FALSE means that the event list lacks room and the item must be tried again. An item that makes
// no sound gives TRUE, since a retry would hold up the track for good.
BOOL CScorePlayer::RenderItem(CBarItem* item, int ordinal)
{
    switch (item->GetType()) {
    case kNoteItem:
    case kRawNoteItem:
        return RenderNote(item);
    case kDynamicItem:
        return QueueDynamic(item);
    case kOttavaItem:
        SetOttava(item);
        return TRUE;
    case kKeySigItem:
        return QueueItem(item, ordinal, kKeySignature);
    case kExpressionItem:
        return static_cast<CExpression*>(item)->GetKind() != 0 ? QueueItem(item, ordinal, kItem) : TRUE;
    default:
        return item->IsData() ? QueueItem(item, ordinal, kItem) : TRUE;
    }
}

BOOL CScorePlayer::QueueItem(CBarItem* item, int ordinal, BYTE kind)
{
    Event* e = InsertEvent(m_renderTime + item->GetTime());
    if (e == nullptr) {
        return FALSE;
    }
    // Without the kNote flag PlayTick treats the event as a single act on its tick. The voice sits
    // in the upper flag bits, where PlayOneShot reads it to choose port and channel.
    e->kind = kind;
    e->track = static_cast<BYTE>(m_renderTrack);
    e->flags = static_cast<BYTE>(item->GetVoice() << kVoiceShift);
    // The item is found again by its place when it plays: its record may have moved by then.
    e->value = ordinal;
    e->bar = m_renderBar;
    e->itemType = item->GetType();
    return TRUE;
}

// A dynamic plays as channel volume, controller 7, sent 10 ticks early so that it is in place when
// the note starts. Mark 13 adds a second volume 130 ticks after the first: at tick 480 the two go
// out at 470 and 600. Near the start the time is held at 0.
BOOL CScorePlayer::QueueDynamic(CBarItem* item)
{
    const TrackPlay& r = m_tracks[m_renderTrack];
    if (!GetPreferences().GetFlag(PrefField::kPlayDynamics) || !r.playable ||
        static_cast<CDynamic*>(item)->IsSilent()) {
        return TRUE;
    }
    const int voice = item->GetVoice() & 7;
    const int32_t t = std::max<int32_t>(m_renderTime + item->GetTime() - 10, 0);
    const bool second = static_cast<CDynamic*>(item)->GetMark() == 13;
    // Both events are asked for together. Queueing one and failing on the other would repeat the
    // first on the retry, and the lambda below uses the node without a null test.
    if (!HasRoom(second ? 2 : 1)) {
        return FALSE;
    }
    auto queue = [&](int32_t at, BYTE volume) {
        Event* e = InsertEvent(at);
        e->kind = kRaw;
        e->track = static_cast<BYTE>(m_renderTrack);
        e->flags = static_cast<BYTE>(voice << kVoiceShift);
        e->port = r.port[voice];
        // In a raw event data1 is the status byte, so the two MIDI data bytes move to data2 and
        // data3.
        e->data1 = static_cast<BYTE>(0xB0 + r.channel[voice]);
        e->data2 = 7;
        e->data3 = static_cast<BYTE>(std::min<int>(volume, 127));
    };
    queue(t, static_cast<BYTE>(item->GetValue()));
    if (second) {
        queue(t + 130, static_cast<BYTE>(GetPreferences().GetDynamicVelocity(3) & 0xFF));
    }
    return TRUE;
}

// Remembers one ottava per track, the latest replacing the one before. Start and end are score
// positions, not ticks. One that does not end here gets 32767, beyond the positions it is compared
// with.
void CScorePlayer::SetOttava(CBarItem* item)
{
    auto* ottava = static_cast<COttava*>(item);
    TrackPlay& r = m_tracks[m_renderTrack];
    r.ottavaBar = m_renderBar;
    r.ottavaStart = static_cast<int16_t>(item->GetPos());
    r.ottavaShift = ottava->GetTransposition();
    r.ottavaEnd = ottava->Ends() ? static_cast<int16_t>(ottava->GetEndPos()) : int16_t { 32767 };
}

// Looks at the staff a head stands on, which may differ from the note's own track; a staff outside
// the score gives no shift. The ottava counts in its own measure, from its start up to but not
// including its end.
int CScorePlayer::OttavaShiftFor(int track, int16_t pos) const
{
    if (track < 0 || track >= m_trackCount) {
        return 0;
    }
    const TrackPlay& r = m_tracks[track];
    if (r.ottavaShift != 0 && r.ottavaBar == m_renderBar && r.ottavaStart <= pos && pos < r.ottavaEnd) {
        return r.ottavaShift;
    }
    return 0;
}

// Queues one event per head, holding the start in `time` and the end in `value`, so PlayTick can
// send both note-on and note-off from it. A tied head lengthens the event it continues. Silent
// notes, and a recorded voice inside the punch range, queue nothing and still count as handled.
BOOL CScorePlayer::RenderNote(CBarItem* item)
{
    if ((item->GetFlags() & NoteRecord::kSilent) != 0) {
        return TRUE;
    }
    auto* note = static_cast<CRawNote*>(item);
    TrackPlay& r = m_tracks[m_renderTrack];
    const int voice = note->GetVoice() & 7;
    // A voice being recorded is silent where the take goes.
    if ((r.voiceMask & (1u << voice)) == 0 && InPunchRange(m_renderBar, note->GetTime())) {
        return TRUE;
    }
    const int32_t t0 = m_renderTime + note->GetTime();
    const int16_t pos = static_cast<int16_t>(note->GetPos());
    // An ottava from an earlier measure, or one whose end this note has reached, is switched off
    // here.
    if (r.ottavaShift != 0 && (r.ottavaBar < m_renderBar || (r.ottavaBar == m_renderBar && r.ottavaEnd <= pos))) {
        r.ottavaShift = 0;
    }
    // The upper four bits hold a stroke rate; 1 to 4 hand the note over to RenderStrokes when
    // trills are to be played.
    const int rate = LoadU8(note->Rec() + NoteRecord::kNoteLink) >> 4;
    if (rate >= 1 && rate <= 4 && GetPreferences().GetFlag(PrefField::kPlayTrills)) {
        return RenderStrokes(item, t0);
    }
    const int heads = note->GetHeadCount();
    // All heads must fit or none is queued, since a retry starts the note over. It also means
    // InsertEvent cannot return null below.
    if (!HasRoom(heads)) {
        return FALSE;
    }
    const int style = m_score->Header()[ScoreHeader::kPlayStyle];
    int32_t start = t0;
    CBar* bar = m_score->GetBar(m_renderBar);
    const BYTE shape = LoadU8(note->Rec() + NoteRecord::kShape);
    const BYTE value = LoadU8(note->Rec() + NoteRecord::kValue);
    const int unit = LoadU16(bar->Meter() + MeterRecord::kUnitTicks);
    // Swing applies to plain eighths off the beat: no dot, tuplet or grace note, and a denominator
    // of 4. With a beat of 480, a note at 720 lies 240 into its beat, so it starts at 720 - 240 +
    // 302 = 782.
    if (style == 1 && (value >> NoteRecord::kValueShift) == kEighthValue && (shape >> NoteRecord::kDotsShift) == 0 &&
        LoadU8(note->Rec() + NoteRecord::kTupletCount) == 0 && (shape & NoteRecord::kGrace) == 0 &&
        LoadU8(bar->Meter() + MeterRecord::kDenominator) == 4 && unit > 0 && note->GetTime() % unit != 0) {
        start = t0 - note->GetTime() % unit + kSwingOffset;
    }
    for (int i = 0; i < heads; ++i) {
        const BYTE* h = note->GetHead(i);
        const BYTE ties = LoadU8(h + HeadRecord::kTies);
        const int32_t length = std::max<int32_t>(LoadI32(h + HeadRecord::kPlayLength), 1);
        // Style 0 uses each head's own start offset; the other styles ignore it and start the
        // heads together.
        const int32_t at = style == 0 ? t0 + LoadI16(h + HeadRecord::kStartOffset) : start;
        const BYTE key = LoadU8(h + HeadRecord::kKey);
        const int shift = OttavaShiftFor(m_renderTrack + note->GetHeadStaffOffset(i), pos);
        const int transpose = r.transpose[voice] + shift;
        const bool tiedFrom = (ties & HeadRecord::kTieEnds) != 0;
        // A head tied from an earlier note gets an event of its own just at the very start of
        // playing, where the note it continues was not rendered.
        if (!tiedFrom || (note->GetTime() == 0 && m_renderTime == 0)) {
            // A key that transposes outside the MIDI range would go out as a status byte: that head is not played.
            if (key + transpose < 0 || key + transpose > 127) {
                continue;
            }
            Event* e = InsertEvent(at);
            e->flags =
                static_cast<BYTE>(kNote | ((ties & HeadRecord::kTieStarts) ? kTiedOn : 0) | (voice << kVoiceShift));
            e->track = static_cast<BYTE>(m_renderTrack);
            e->kind = static_cast<BYTE>(0x90 + r.channel[voice]);
            e->port = r.port[voice];
            e->data1 = key;
            e->data2 = LoadU8(h + HeadRecord::kVelocity);
            e->data3 = LoadU8(h + HeadRecord::kVelocity2);
            e->transpose = static_cast<int8_t>(transpose);
            e->value = at + length;
            continue;
        }
        Event* found = nullptr;
        // The search keeps the last match, so the latest open note of this track, voice and key is
        // lengthened. A note from 0 to 1920 tied to one of 960 ticks ends at 2880. The key is
        // compared before transposition, as it is stored.
        for (Event* e = m_head.next; e != nullptr; e = e->next) {
            if ((e->flags & kNote) && (e->flags & kTiedOn) && e->track == m_renderTrack &&
                (e->flags >> kVoiceShift) == voice && e->data1 == key) {
                found = e;
            }
        }
        if (found != nullptr) {
            found->value = at + length;
            // The tie stays open only if this head is tied on as well, so a chain of several
            // measures grows link by link.
            found->flags =
                static_cast<BYTE>((found->flags & ~kTiedOn) | ((ties & HeadRecord::kTieStarts) ? kTiedOn : 0));
        }
    }
    return TRUE;
}

// Splits each head into alternating strokes, each with an event of its own. A note may need more
// strokes than the list can take, so the progress is kept in m_strokesDone and the next call goes
// on behind the last stroke queued.
BOOL CScorePlayer::RenderStrokes(CBarItem* item, int32_t t0)
{
    auto* note = static_cast<CRawNote*>(item);
    TrackPlay& r = m_tracks[m_renderTrack];
    const int voice = note->GetVoice() & 7;
    const int rate = LoadU8(note->Rec() + NoteRecord::kNoteLink) >> 4;
    // Rates 1 to 4 give steps of 240, 120, 60 and 30 ticks.
    const int32_t step = 480 >> rate;
    const bool auxFirst = (note->GetNoteFlags() & NoteRecord::kTrillFromUpper) != 0;
    const int16_t pos = static_cast<int16_t>(note->GetPos());
    // The strokes of every head, head by head; those queued before (the list was full) are skipped.
    int32_t& done = m_strokesDone[m_renderTrack];
    int32_t index = 0;
    for (int i = 0; i < note->GetHeadCount(); ++i) {
        const BYTE* h = note->GetHead(i);
        const BYTE ties = LoadU8(h + HeadRecord::kTies);
        // A head tied from before is covered by the strokes of the chain's first head, whose
        // length runs through the ties. The start of playing is the exception, as the first head
        // was not rendered there.
        if ((ties & HeadRecord::kTieEnds) && !(note->GetTime() == 0 && m_renderTime == 0)) {
            continue;
        }
        const int32_t length = (ties & HeadRecord::kTieStarts)
                                   ? TiedEndTime(m_score, m_renderTrack, m_renderBar, note, i) - note->GetTime()
                                   : std::max<int32_t>(LoadI32(h + HeadRecord::kPlayLength), 1);
        const int key = LoadU8(h + HeadRecord::kKey);
        // The distance to the second pitch is a signed 5-bit number, so it can lie above or below
        // the written key.
        const int second = key + SignedBits(LoadU8(h + HeadRecord::kTrill), 5);
        const int transpose = r.transpose[voice] + OttavaShiftFor(m_renderTrack + note->GetHeadStaffOffset(i), pos);
        const int16_t offset = LoadI16(h + HeadRecord::kStartOffset);
        int stroke = 0;
        for (int32_t t = 0; t < length; t += step, ++stroke, ++index) {
            // The index runs on across the heads and counts skipped strokes too. It has to give
            // the same number to the same stroke on each attempt, or strokes would be lost or
            // doubled.
            if (index < done) {
                continue;
            }
            // Even strokes take the written key and odd ones the second pitch; auxFirst swaps the
            // two.
            const int pitch = ((stroke & 1) == 0) != auxFirst ? key : second;
            if (pitch + transpose >= 0 && pitch + transpose <= 127) {
                if (!HasRoom(1)) {
                    return FALSE;
                }
                Event* e = InsertEvent(t0 + t + offset);
                e->flags = static_cast<BYTE>(kNote | (voice << kVoiceShift));
                e->track = static_cast<BYTE>(m_renderTrack);
                e->kind = static_cast<BYTE>(0x90 + r.channel[voice]);
                e->port = r.port[voice];
                e->data1 = static_cast<BYTE>(pitch);
                e->data2 = LoadU8(h + HeadRecord::kVelocity);
                e->data3 = LoadU8(h + HeadRecord::kVelocity2);
                e->transpose = static_cast<int8_t>(transpose);
                // A stroke ends one tick before the next begins: at a step of 120 a stroke from 0
                // ends at 119.
                e->value = e->time + step - 1;
            }
            done = index + 1;
        }
    }
    return TRUE;
}

/// Playing

BOOL CScorePlayer::PlayTick()
{
    // Plays one tick and advances the clock by one. A failed send returns before the clock moves
    // and before the event is marked or removed, so the next call tries the same tick again
    // without repeating notes already marked as sounding.
    if (m_score == nullptr) {
        return TRUE;
    }
    CMidi* midi = GetMidi();
    if (m_refreshTracks.load() != 0) {
        ApplyVoiceRefresh();
    }
    // The tick is held in a local, because a marker played in the loop can move m_playTime ahead
    // by a pickup gap.
    const int32_t now = m_playTime;
    if (!m_done) {
        // The scan begins at the head on each tick, since sounding notes stay in the list until
        // their end. It stops at the first event that lies in the future.
        RewindEvents();
        while (Event* e = CurrentEvent()) {
            if (e->time > now) {
                break;
            }
            if (!(e->flags & kNote)) {
                // A single event plays on its exact tick. One that is already past is removed
                // without being played, as happens to those before a mid-measure start.
                if (e->time == now && !PlayOneShot(e)) {
                    return FALSE;
                }
                RemoveEvent();
                if (m_done) {
                    break;
                }
                continue;
            }
            const bool enabled = m_tracks[e->track].enabled != 0;
            const bool sounding = (e->flags & kSounding) != 0;
            // The note still has time to run. It starts if its track is enabled, even late, so
            // enabling a track picks up notes in progress. A sounding note on a disabled track
            // falls through and is ended.
            if (now < e->value && (!sounding || enabled)) {
                if (enabled && !sounding) {
                    const int key = e->data1 + e->transpose;
                    if (midi != nullptr &&
                        !midi->SendEvent(static_cast<int16_t>(e->port),
                                         MIDIEVENT { now, e->kind, static_cast<BYTE>(key), e->data2, 0 })) {
                        return FALSE;
                    }
                    e->flags |= kSounding;
                }
                NextEvent();
                continue;
            }
            if (sounding) {
                const int key = e->data1 + e->transpose;
                // Masking with 0x8F turns a note-on such as 0x93 into the note-off 0x83 on the
                // same channel; data3 holds the release velocity.
                if (midi != nullptr && !midi->SendEvent(static_cast<int16_t>(e->port),
                                                        MIDIEVENT { now, static_cast<BYTE>(e->kind & 0x8F),
                                                                    static_cast<BYTE>(key), e->data3, 0 })) {
                    return FALSE;
                }
                e->flags &= ~kSounding;
            }
            // A note that has reached its end leaves the list. One silenced by its track being
            // disabled stays, so it can sound again if the track is enabled in time.
            if (e->value <= now) {
                RemoveEvent();
            } else {
                NextEvent();
            }
        }
    } else if (barTime >= m_barLength) {
        ++playBar;
        barTime = 0;
        Remember(playBar, now);
    }
    m_playTime = m_playTime + 1;
    ++barTime;
    return TRUE;
}

// FALSE is returned just for a failed send, which makes PlayTick try the event again. Mute applies
// to raw, item and key signature events but not to tempo and markers, which steer the whole score.
// An item that can no longer be found is passed over as done.
BOOL CScorePlayer::PlayOneShot(Event* e)
{
    CMidi* midi = GetMidi();
    const TrackPlay& r = m_tracks[e->track];
    const int voice = e->flags >> kVoiceShift;
    switch (e->kind) {
    case kRaw:
        if (r.enabled && midi != nullptr &&
            !midi->SendEvent(static_cast<int16_t>(e->port),
                             MIDIEVENT { m_playTime, e->data1, e->data2, e->data3, 0 })) {
            return FALSE;
        }
        return TRUE;
    case kTempo:
        tempo = static_cast<int16_t>(e->value);
        return midi == nullptr || midi->SetTempo(e->value);
    case kItem:
        if (r.enabled) {
            if (CBarItem* item = FindItem(*e)) {
                item->SendMidi(static_cast<int16_t>(r.port[voice]), r.channel[voice]);
            }
        }
        return TRUE;
    case kKeySignature:
        if (r.enabled && midi != nullptr) {
            if (CBarItem* item = FindItem(*e)) {
                midi->SendKeySignature(0, static_cast<CKeySig*>(item)->GetKey());
            }
        }
        return TRUE;
    case kMarker:
        EnterMarker(e->value);
        return TRUE;
    default:
        return TRUE;
    }
}

CBarItem* CScorePlayer::FindItem(const Event& e) const
{
    // The measure is checked again at playing time, as the score may have become shorter since the
    // event was queued.
    if (e.bar < 0 || e.bar >= m_score->GetBarCount() || e.track >= m_trackCount) {
        return nullptr;
    }
    CBarItem* found = nullptr;
    ForEachRecord(m_score->GetTrackBar(e.track, e.bar), [&](CBarItem* item, int ordinal) {
        if (ordinal == e.value) {
            // An edit while playing may have put another item there: only the same kind, still live, is sent.
            found = item->GetType() == e.itemType && !item->IsRemoved() ? item : nullptr;
            return false;
        }
        return true;
    });
    return found;
}

// Makes the measure named by a marker the current one and takes over its tempo, length and beat. A
// value outside the score ends the piece: the position then stands just past the last measure.
void CScorePlayer::EnterMarker(int32_t value)
{
    if (value < 0 || value >= m_score->GetBarCount()) {
        m_done = true;
        barTime = 0;
        playBar = m_score->GetBarCount();
        Remember(playBar, m_playTime);
        return;
    }
    CBar* bar = m_score->GetBar(value);
    playBar = static_cast<int16_t>(value);
    tempo = static_cast<int16_t>(bar->GetTempo());
    const int gap = bar->GetPickupGap();
    barTime = static_cast<int16_t>(gap);
    // A pickup measure starts part of the way in. Song time and measure time move by the same gap,
    // so they keep pointing at the same place.
    m_playTime = m_playTime + gap;
    m_barLength = static_cast<int16_t>(bar->GetBarLength());
    m_beatUnit = static_cast<int16_t>(LoadU16(bar->Meter() + MeterRecord::kUnitTicks));
    GetMetronome().SetMeter(m_barLength, bar->GetBeatLength(), gap);
}

/// Stopping

void CScorePlayer::StopSounding(bool keepChannels)
{
    // Sends a note-off for each note marked as sounding, with the port and channel its note-on
    // used. The events stay in the list with the mark cleared. With keepChannels set, the work
    // ends there and controllers and patches remain as they are.
    CMidi* midi = GetMidi();
    for (Event* e = m_head.next; e != nullptr; e = e->next) {
        if ((e->flags & kNote) && (e->flags & kSounding)) {
            e->flags &= ~kSounding;
            if (midi != nullptr) {
                midi->SendShort(static_cast<int16_t>(e->port), static_cast<BYTE>(e->kind & 0x8F),
                                static_cast<BYTE>(e->data1 + e->transpose), 0);
            }
        }
    }
    if (keepChannels || midi == nullptr || m_score == nullptr) {
        return;
    }
    struct Pair {
        uint16_t port;
        BYTE channel;
    };
    // Voices often share a channel, so the pairs already handled are noted and a channel is reset
    // once.
    std::array<Pair, kPoolSize> pairs {};
    int used = 0;
    for (int t = 0; t < m_trackCount; ++t) {
        for (int v = 0; v < kScorePlayerVoices; ++v) {
            const Pair p { m_tracks[t].port[v], m_tracks[t].channel[v] };
            const bool seen = std::any_of(pairs.begin(), pairs.begin() + used,
                                          [&](const Pair& q) { return q.port == p.port && q.channel == p.channel; });
            if (!seen && used < kPoolSize) {
                pairs[used++] = p;
                midi->ResetChannel(static_cast<int16_t>(p.port), p.channel);
            }
        }
    }
}

void CScorePlayer::Rewind()
{
    if (m_score == nullptr) {
        return;
    }
    // The order matters: notes are stopped while the list still holds them, and controllers are
    // set back while the score is still attached. Detach then drops both.
    StopSounding(false);
    ChaseControllers(true);
    Detach();
}

// Clears the pass counters while m_score is still set, then empties the list. It sends nothing, so
// notes that are still sounding have to be stopped before.
void CScorePlayer::Detach()
{
    ClearPassCounters(m_score);
    InitEventList();
    m_done = true;
    m_renderDone = true;
    // The score may close once the transport stands: nothing of it is kept.
    m_score = nullptr;
}

// Puts the repeats back to their first pass, so that the next run does not start with counts left
// from this one. A null score is accepted.
void CScorePlayer::ClearPassCounters(CScore* score)
{
    for (int b = 0; score != nullptr && b < score->GetBarCount(); ++b) {
        ForEachJumper(score->GetBar(b), [](CJumper* j) {
            SetPassCounter(j, 0);
            return true;
        });
    }
}

// Finds the last data item for each combination of track, type, voice and controller number or
// expression kind. Without `reset` it sends those before the start point, so playing from the
// middle has the right controller state. With `reset` it scans the whole score and sends neutral
// values for some types. If the table cannot be allocated, nothing is sent.
void CScorePlayer::ChaseControllers(bool reset)
{
    struct Entry {
        int track;
        int type;
        int voice;
        int sub;
        int16_t bar;
        int ordinal;
    };
    std::unique_ptr<Entry[]> table(new (std::nothrow) Entry[kChaseSize]);
    if (table == nullptr || m_score == nullptr) {
        return;
    }
    int used = 0;
    const int16_t startBar = m_startBar;
    const int last = reset ? m_score->GetBarCount() - 1 : startBar;
    const int32_t startPos = reset ? 0 : m_startPos;
    for (int b = 0; b <= last && b < m_score->GetBarCount(); ++b) {
        for (int t = 0; t < m_trackCount; ++t) {
            ForEachRecord(m_score->GetTrackBar(t, b), [&](CBarItem* item, int ordinal) {
                if (item->IsRemoved()) {
                    return true;
                }
                int32_t time = item->GetTime();
                int sub = 0;
                if (item->IsExpression()) {
                    auto* e = static_cast<CExpression*>(item);
                    if (e->GetKind() == 0) {
                        return true;
                    }
                    // An expression acts at its offset time, so that is the time compared with the
                    // start point.
                    time += e->GetTimeOffset();
                    sub = e->GetKind();
                } else if (item->IsController()) {
                    sub = LoadU8(item->Rec() + MidiDataRecord::kData1);
                } else if (!item->IsData() && !item->IsDynamic()) {
                    return true;
                }
                // Only this track's walk ends at the start point: later tracks' earlier items still count.
                if (!reset && b == startBar && time >= startPos) {
                    return false;
                }
                const Entry key { t, item->GetType(), item->GetVoice(), sub, static_cast<int16_t>(b), ordinal };
                auto* same = std::find_if(table.get(), table.get() + used, [&](const Entry& x) {
                    return x.track == key.track && x.type == key.type && x.voice == key.voice && x.sub == key.sub;
                });
                // Measures are walked in score order, so a later item replaces the earlier one
                // with the same key. When the table is full, new combinations are left out but
                // known ones are still updated.
                if (same != table.get() + used) {
                    *same = key;
                } else if (used < kChaseSize) {
                    table[used++] = key;
                }
                return true;
            });
        }
    }
    for (int i = 0; i < used; ++i) {
        const Entry& entry = table[i];
        const TrackPlay& r = m_tracks[entry.track];
        const int voice = entry.voice & 7;
        Event probe {};
        probe.track = static_cast<BYTE>(entry.track);
        probe.bar = entry.bar;
        probe.value = entry.ordinal;
        probe.itemType = static_cast<BYTE>(entry.type);
        CBarItem* item = FindItem(probe);
        if (item == nullptr) {
            continue;
        }
        if (!reset) {
            item->SendMidi(static_cast<int16_t>(r.port[voice]), r.channel[voice]);
            continue;
        }
        // The neutral value is written into the item's own bytes just for the send and taken back
        // afterwards. The restore below must run on each path, or the score itself would be
        // changed.
        BYTE* data = item->Rec() + MidiDataRecord::kData1;
        const BYTE saved1 = data[0];
        const BYTE saved2 = data[1];
        bool send = true;
        if (entry.type == kChannelPressureItem) {
            data[0] = 0;
        } else if (entry.type == kControllerItem && (saved1 == 1 || saved1 == 2 || saved1 == 64)) {
            data[1] = 0;
        } else if (entry.type == kControllerItem && saved1 == 10) {
            // Pan goes back to the centre: 0 would put the channel hard left.
            data[1] = 64;
        } else if (entry.type == kPitchBendItem) {
            // Pitch bend is a 14-bit value with the low seven bits first, so 0 and 64 make 8192,
            // the centre.
            data[0] = 0;
            data[1] = 64;
        } else {
            // Other types, such as patch changes and volume, are left as they stand.
            send = false;
        }
        if (send) {
            item->SendMidi(static_cast<int16_t>(r.port[voice]), r.channel[voice]);
        }
        data[0] = saved1;
        data[1] = saved2;
    }
}

/// Track switching and position

void CScorePlayer::EnableTrack(int16_t track)
{
    // A track that is not playable, such as a tablature, cannot be enabled.
    if (track >= 0 && track < kMaxTracks && m_tracks[track].playable) {
        m_tracks[track].enabled = 1;
    }
}

// Just the flag changes here: PlayTick ends a note of this track that is sounding at its next
// tick.
void CScorePlayer::DisableTrack(int16_t track)
{
    if (track >= 0 && track < kMaxTracks) {
        m_tracks[track].enabled = 0;
    }
}

void CScorePlayer::RefreshTrackVoices(int16_t track)
{
    if (track < 0 || track >= kMaxTracks || !IsMidiPlaying()) {
        return;
    }
    // The nodes are the playing thread's: it makes the change itself before its next tick.
    m_refreshTracks.fetch_or(uint64_t { 1 } << track);
}

void CScorePlayer::ApplyVoiceRefresh()
{
    // Reading and clearing in one step means that a request arriving just afterwards stays set for
    // the next tick.
    const uint64_t tracks = m_refreshTracks.exchange(0);
    if (m_score == nullptr) {
        return;
    }
    for (int t = 0; t < m_trackCount; ++t) {
        if ((tracks & (uint64_t { 1 } << t)) == 0) {
            continue;
        }
        TrackPlay& r = m_tracks[t];
        CTrack* track = m_score->GetTrack(t);
        for (int v = 0; v < kScorePlayerVoices; ++v) {
            r.port[v] = static_cast<uint16_t>(track->GetVoiceDevice(v));
            r.channel[v] = static_cast<BYTE>(track->GetVoiceChannel(v) & 0x0F);
            r.patch[v] = track->GetVoicePatch(v);
        }
        // A sounding note ends where it began; a stroke of a few ticks is left as it is.
        for (Event* e = m_head.next; e != nullptr; e = e->next) {
            if ((e->flags & kNote) && !(e->flags & kSounding) && e->track == t && e->value - e->time > 8) {
                const int voice = e->flags >> kVoiceShift;
                // The upper nibble stays a note-on and the channel is replaced, so 0x92 moved to
                // channel 5 becomes 0x95.
                e->kind = static_cast<BYTE>((e->kind & 0xF0) | r.channel[voice]);
                e->port = r.port[voice];
            }
        }
    }
}

// Gives the next tick at which something happens for a track, or -32767 when nothing is playing.
// The answer does not go past the end of the current measure, and markers count for every track
// because they move the position for all of them.
int32_t CScorePlayer::NextEventTime(int16_t track) const
{
    if (m_score == nullptr || m_done) {
        return -32767;
    }
    const int32_t now = m_playTime;
    // While the measure playing is not rendered whole, what it still holds is not known: nothing is skipped.
    if (!m_renderDone && m_renderTime <= now) {
        return now;
    }
    // This is the end of the current measure: at time 2000, with length 1920 and 80 ticks played,
    // it is 3840.
    int32_t limit = now + m_barLength - barTime;
    for (const Event* e = m_head.next; e != nullptr; e = e->next) {
        if (e->kind != kMarker && e->track != track) {
            continue;
        }
        // The list is in time order, so the first event at or after now is the nearest; a smaller
        // limit found before still wins.
        if (e->time >= now) {
            return std::min(limit, e->time);
        }
        // An earlier node acts at once, but for a sounding note, whose next act is its end.
        const bool sounding = (e->flags & kNote) && (e->flags & kSounding);
        limit = std::min(limit, sounding ? std::max(e->value, now) : now);
    }
    return limit;
}

// Moves both clocks without looking at the events. A single event inside the skipped stretch would
// then be past and be dropped by PlayTick, so the skip must not reach beyond the next event.
void CScorePlayer::SkipTicks(int32_t ticks)
{
    if (ticks > 0) {
        m_playTime = m_playTime + ticks;
        barTime = static_cast<int16_t>(barTime + ticks);
    }
}

// Takes a song time in `time` and gives back the measure and the ticks within it. The time is
// first moved ahead by 60 or 120 ticks depending on the tempo. At tempo 120, time 1850 becomes
// 1970, which in a measure starting at 1920 is tick 50. If no ring slot covers it, the current
// measure and the raw play time are returned.
void CScorePlayer::GetPlayPosition(int16_t* measure, int32_t* time)
{
    const int32_t at = *time + (tempo < 96 ? 60 : 120);
    for (int i = 0; i < kRingSize; ++i) {
        const int32_t start = m_ringTime[i];
        const int32_t end = m_ringTime[(i + 1) % kRingSize];
        if (start <= at && at < end) {
            *measure = static_cast<int16_t>(m_ringBar[i].load());
            *time = at - start;
            return;
        }
    }
    *measure = playBar;
    *time = m_playTime;
}

/// Navigation

bool CScorePlayer::PlaysRepeats() const
{
    // A recording runs straight through the measures, whatever the score says about repeats.
    return m_score->Header()[ScoreHeader::kPlayRepeats] != 0 && GetTransportState() != kTransportRecording;
}

bool CScorePlayer::UnderEnding(int bar) const
{
    for (int b = 0; b <= bar; ++b) {
        bool under = false;
        ForEachJumper(m_score->GetBar(b), [&](CJumper* j) {
            // For an ending the target is its length in measures, at least 1: an ending in measure
            // 4 with length 2 covers 4 and 5 but not 6.
            if (j->IsEndingKind() && b + std::max<int>(j->GetTarget(), 1) > bar) {
                under = true;
            }
            return !under;
        });
        if (under) {
            return true;
        }
    }
    return false;
}

// Decides which measure follows, or -1 for the end of the piece. It also advances the pass
// counters and jump flags, so it must be called once per measure rendered; a second call for the
// same measure could give another answer.
int16_t CScorePlayer::NextBar(int16_t barIndex)
{
    const int count = m_score->GetBarCount();
    if (barIndex < 0 || barIndex >= count) {
        return -1;
    }
    CBar* bar = m_score->GetBar(barIndex);
    if (!PlaysRepeats()) {
        return barIndex + 1 < count ? static_cast<int16_t>(barIndex + 1) : int16_t { -1 };
    }
    // Phase 1: the measure's jumpers; the first that decides ends the phase.
    bool jump = false;
    bool end = false;
    int target = 0;
    const bool ending = UnderEnding(barIndex);
    ForEachJumper(bar, [&](CJumper* j) {
        switch (j->GetKind()) {
        case kJumperRepeat:
            // Under an ending the repeat jumps without counting, since the ending pass decides how
            // often the section is played. Otherwise a repeat with a pass count of 1 jumps at
            // counter 0, then passes through at counter 1 and resets it for a later return.
            if (ending) {
                jump = true;
            } else if (PassCounter(j) < j->GetPasses()) {
                SetPassCounter(j, static_cast<BYTE>(PassCounter(j) + 1));
                jump = true;
            } else {
                SetPassCounter(j, 0);
            }
            break;
        case 3:
        case 5:
            // The jump is taken the first time; on meeting it again the flag is set, so it is
            // passed and the flag cleared. The flag also lets a jumper of kind 2 act in between.
            // Kinds 4 and 6 work the same way with their own flag, which kind 7 tests.
            jump = m_codaJump == 0;
            m_codaJump = jump ? 1 : 0;
            break;
        case 4:
        case 6:
            jump = m_fineJump == 0;
            m_fineJump = jump ? 1 : 0;
            break;
        case 7:
            if (m_fineJump > 0) {
                m_fineJump = 0;
                end = true;
            }
            break;
        case 2:
            if (m_codaJump > 0) {
                jump = true;
                m_codaJump = 0;
            }
            break;
        default:
            break;
        }
        if (jump) {
            target = j->GetTarget();
        }
        return !jump && !end;
    });
    if (end) {
        return -1;
    }
    int candidate;
    if (jump) {
        // A target outside the score ends the piece instead of being brought into range.
        if (target < 0 || target >= count) {
            return -1;
        }
        candidate = target;
    } else if (barIndex + 1 >= count) {
        return -1;
    } else {
        candidate = barIndex + 1;
    }
    // Phase 2: the endings that start in the candidate.
    for (bool again = true; again;) {
        again = false;
        ForEachJumper(m_score->GetBar(candidate), [&](CJumper* j) {
            if (!j->IsEndingKind()) {
                return true;
            }
            const int mask = j->GetPasses();
            const int length = std::max<int>(j->GetTarget(), 1);
            const int lastBar = candidate + length - 1;
            if (mask == 0) {
                m_endingPass = 0;
            } else if (m_endingPass < 8 && (mask & (1 << m_endingPass))) {
                ++m_endingPass;
                // If the ending does not close with barline type 3, its section is over and the
                // pass count starts again for the next one.
                if (lastBar < count && EndBarline(m_score->GetBar(lastBar)) != 3) {
                    m_endingPass = 0;
                }
            } else if (candidate + length >= count) {
                m_endingPass = 0;
            } else if (!HasOwnEnding(m_score->GetBar(candidate + length))) {
                m_endingPass = 0;
            } else if (lastBar < count && EndBarline(m_score->GetBar(lastBar)) != 3) {
                m_endingPass = 0;
            } else {
                // This ending is not for the current pass and another one follows it directly. The
                // walk stops because the candidate has changed, and the new measure's endings are
                // examined in their turn.
                candidate += length;
                again = true;
                return false;
            }
            return true;
        });
    }
    // A jump that comes back to a measure in a state seen there before would loop for ever: the piece ends.
    if (candidate != barIndex + 1 && !RememberVisit(candidate)) {
        return -1;
    }
    return static_cast<int16_t>(candidate);
}

// Records the measure together with the jump flags, the ending pass and a hash of the pass
// counters. The counters must be part of it: a repeat that returns to the same measure with
// another count is a normal pass, not a loop.
bool CScorePlayer::RememberVisit(int bar)
{
    uint32_t counters = 2166136261u;
    for (int b = 0; b < m_score->GetBarCount(); ++b) {
        ForEachJumper(m_score->GetBar(b), [&](CJumper* j) {
            counters = (counters ^ PassCounter(j)) * 16777619u;
            return true;
        });
    }
    const Visit visit { static_cast<int16_t>(bar), m_codaJump, m_fineJump, m_endingPass, counters };
    for (int i = 0; i < m_visitCount; ++i) {
        const Visit& v = m_visits[i];
        if (v.bar == visit.bar && v.coda == visit.coda && v.fine == visit.fine && v.pass == visit.pass &&
            v.counters == visit.counters) {
            return false;
        }
    }
    // So many different jumps cannot be a piece: it ends rather than risk running on for ever.
    if (m_visitCount == static_cast<int>(m_visits.size())) {
        return false;
    }
    m_visits[m_visitCount++] = visit;
    return true;
}

// Start calls this for the measures from the first up to the start, in order, to build the state
// NextBar expects. Jumps of kinds 3 to 6 on the way count as taken, so they are passed when they
// are met again.
void CScorePlayer::ChaseJumpState(int barIndex, int16_t startBar)
{
    const int count = m_score->GetBarCount();
    ForEachJumper(m_score->GetBar(barIndex), [&](CJumper* j) {
        const int kind = j->GetKind();
        if (kind == kJumperRepeat) {
            if (startBar < barIndex + j->GetTarget()) {
                SetPassCounter(j, 1);
            }
        } else if (j->IsEndingKind()) {
            const int mask = j->GetPasses();
            if (mask == 0) {
                m_endingPass = 0;
            } else if (m_endingPass < 8 && (mask & (1 << m_endingPass))) {
                ++m_endingPass;
                const int after = barIndex + std::max<int>(j->GetTarget(), 1);
                // No further ending follows this one, so the group is complete and the pass count
                // starts again.
                if (after < count && !HasOwnEnding(m_score->GetBar(after))) {
                    m_endingPass = 0;
                }
            }
        } else if (kind == 3 || kind == 5) {
            m_codaJump = 1;
        } else if (kind == 4 || kind == 6) {
            m_fineJump = 1;
        }
        return true;
    });
}
