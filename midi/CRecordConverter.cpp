/*
 * Pairs queued note-ons with their note-offs and files the results in the score's track measures.
 * Init sets the state, Convert is then called as input arrives, and FinishRecording closes the
 * notes still held. Convert peeks at a message, moves m_bar and m_barStart together up to the
 * measure it falls in, then removes it and passes it to NoteOn, NoteOff or AddDataEvent. A held
 * note waits in m_pending until Release, which applies the punch points before StoreNote writes
 * it.
 */
#include "midi/CRecordConverter.h"

#include <algorithm>

#include "items/CData.h"
#include "items/CRawHead.h"
#include "midi/CQueue.h"
#include "midi/QueueRecord.h"
#include "platform/core/LittleEndian.h"
#include "score/CBar.h"
#include "score/CPreferences.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/ItemTypes.h"

namespace {

constexpr BYTE kRecordConverterNoteOff = 0x80;
constexpr BYTE kRecordConverterNoteOn = 0x90;
constexpr BYTE kController = 0xB0;
constexpr BYTE kRecordConverterReleaseVelocity = 64;
constexpr int kRecordConverterQuantizeValue = 188; // u16 note-value code in the preferences
constexpr int16_t kDefaultGrid = 120;
constexpr BYTE kFilterAll = 0;
constexpr BYTE kFilterOnlyFlagged = 1;
constexpr BYTE kFilterAllButFlagged = 2;

// The controllers with a flag of their own; any other controller counts as flagged.
constexpr BYTE kFlaggedControllers[] = { 1, 2, 4, 5, 7, 10, 64, 65 };

int32_t TimeOf(const BYTE* record)
{
    // The low byte is the status, so the shift leaves the 24-bit song time.
    return static_cast<int32_t>(LoadU32(record + QueueRecord::kKindTime) >> 8);
}

bool FilterFlag(int kind)
{
    return GetPreferences().GetByte(PrefField::kRecordFilterFlags + kind) != 0;
}

} // namespace

CRecordConverter::CRecordConverter(CQueue& queue) : m_queue(queue) {}

int16_t CRecordConverter::GridFromPreferences()
{
    const int code = LoadU16(GetPreferences().GetBlock() + kRecordConverterQuantizeValue);
    const int ticks = CRawHead::GetValueTicks(code);
    // A grid of at least 2 keeps the modulo in NoteOn legal and the half-grid value from going
    // negative.
    return ticks > 1 ? static_cast<int16_t>(ticks) : kDefaultGrid;
}

void CRecordConverter::Init(CScore* score, const PunchRecord& punch, uint16_t track, uint16_t voice, uint16_t startBar,
                            int16_t splitPoint)
{
    m_score = score;
    m_punch = punch;
    m_track = track;
    m_voice = voice;
    m_startBar = startBar;
    m_bar = startBar;
    m_stored = 0;
    m_splitPoint = splitPoint;
    m_barStart = 0;
    m_eventTime = 0;
    m_barTime = 0;
    m_queue.Flush();
    m_grid = GridFromPreferences();
    // For a grid of 120 this is 59, which makes NoteOn round tick 180 down to 120 and tick 181 up
    // to 240.
    m_halfGridLess1 = static_cast<int16_t>(m_grid / 2 - 1);
    m_pending.fill(Pending {});
}

bool CRecordConverter::NotesAccepted(BYTE mode)
{
    if (mode == kFilterAll)
        return true;
    const bool flagged = FilterFlag(PrefField::kFilterNotes);
    return mode == kFilterOnlyFlagged ? flagged : !flagged;
}

// A listed controller takes its flag from its place in the table: controller 7 stands at index 4,
// so it reads kFilterController1 + 4. A type without a case stays unflagged, so mode 1 drops it
// and mode 2 keeps it.
bool CRecordConverter::DataAccepted(BYTE mode, BYTE type, BYTE data1)
{
    if (mode == kFilterAll)
        return true;
    bool flagged = false;
    switch (type) {
    case kKeyPressureItem:
        flagged = FilterFlag(PrefField::kFilterKeyPressure);
        break;
    case kPatchChangeItem:
        flagged = FilterFlag(PrefField::kFilterProgramChanges);
        break;
    case kChannelPressureItem:
        flagged = FilterFlag(PrefField::kFilterChannelPressure);
        break;
    case kPitchBendItem:
        flagged = FilterFlag(PrefField::kFilterPitchBends);
        break;
    case kControllerItem: {
        const BYTE* end = std::end(kFlaggedControllers);
        const BYTE* found = std::find(std::begin(kFlaggedControllers), end, data1);
        flagged = found == end ||
                  FilterFlag(PrefField::kFilterController1 + static_cast<int>(found - std::begin(kFlaggedControllers)));
        break;
    }
    default:
        break;
    }
    return mode == kFilterOnlyFlagged ? flagged : !flagged;
}

int32_t CRecordConverter::BarLength(int bar) const
{
    const int count = m_score->GetBarCount();
    if (count <= 0)
        return 0;
    return m_score->GetBar(std::min(bar, count - 1))->GetPlayLength();
}

bool CRecordConverter::IsBeforePunchIn(int bar, int32_t time) const
{
    return bar < m_punch.inMeasure || (bar == m_punch.inMeasure && time < m_punch.inBeat);
}

bool CRecordConverter::IsInPunchRange(int bar, int32_t time) const
{
    const bool beforeOut = bar < m_punch.outMeasure || (bar == m_punch.outMeasure && time < m_punch.outBeat);
    return !IsBeforePunchIn(bar, time) && beforeOut;
}

// With measures of 1920 ticks, m_bar 4 starting at 3840 and a punch-out at 960 in measure 3, the
// walk goes back to 1920 and gives 2880. Going forward it stops once the start passes `limit`,
// since Release then knows the note is not cut; a measure without length stops it too.
int64_t CRecordConverter::PunchOutTime(int64_t limit) const
{
    // Walk from the measure being filled, whose start is known, to the punch-out measure.
    int bar = m_bar;
    int64_t start = m_barStart;
    while (bar > m_punch.outMeasure) {
        --bar;
        start -= BarLength(bar);
    }
    while (bar < m_punch.outMeasure) {
        const int32_t length = BarLength(bar);
        if (start > limit || length <= 0)
            return limit + 1;
        start += length;
        ++bar;
    }
    return start + m_punch.outBeat;
}

CRecordConverter::Pending* CRecordConverter::FindHeld(BYTE note, BYTE channel)
{
    for (Pending& p : m_pending) {
        if (p.inUse && p.note == note && p.channel == channel)
            return &p;
    }
    return nullptr;
}

BOOL CRecordConverter::Convert(int16_t lastBar)
{
    if (m_score == nullptr)
        return TRUE;
    const BYTE mode = GetPreferences().GetByte(PrefField::kRecordFilterMode);
    if (mode > kFilterAllButFlagged)
        return TRUE;
    const bool notes = NotesAccepted(mode);
    BYTE record[QueueRecord::kSize];
    for (;;) {
        if (!m_queue.Peek(record)) {
            // An empty queue leaves this measure open: m_bar does not move, so a later call may
            // add to it and work out its accidentals again.
            FinishBar(m_bar);
            return TRUE;
        }
        m_eventTime = TimeOf(record);
        // Steps measure by measure to the one holding the event: from a start of 0 with measures
        // of 1920 ticks, an event at 4000 moves m_barStart to 3840 and gets the measure time 160.
        for (;;) {
            if (m_bar >= m_score->GetBarCount()) {
                // Recording ran past the end of the score: more measures, but none past the punch range or the
                // measures asked for; the message stays queued for later.
                if (m_bar > m_punch.outMeasure || m_bar > lastBar)
                    return TRUE;
                if (m_score->AddBar(m_bar) == nullptr)
                    return FALSE;
            }
            const int32_t length = BarLength(m_bar);
            if (m_eventTime < m_barStart + length)
                break;
            // Accidentals are worked out before m_bar moves on. After that StoreNote sees this as
            // an earlier measure and updates it itself when a long note lands there.
            FinishBar(m_bar);
            m_barStart += length;
            ++m_bar;
        }
        // The message has only been peeked at, so it stays queued for a call that allows its
        // measure.
        if (m_bar > lastBar)
            return TRUE;
        // From here the message is gone from the queue, even if storing it fails.
        m_queue.Get(record);
        // A message stamped before the measure's start (inputs keep their own time bases) counts from its start.
        m_barTime = std::max(m_eventTime - m_barStart, 0);
        const BYTE kind = record[QueueRecord::kKind] & 0xF0;
        BOOL ok = TRUE;
        if (kind == kRecordConverterNoteOn || kind == kRecordConverterNoteOff) {
            if (!notes)
                continue;
            if (kind == kRecordConverterNoteOn && record[QueueRecord::kData2] != 0)
                ok = NoteOn(record);
            else
                ok = NoteOff(record);
        } else {
            ok = AddDataEvent(record);
        }
        if (!ok)
            return FALSE;
    }
}

// Nothing reaches the score yet: the note waits in a free slot for its note-off, and is dropped
// when the slots are used up. The rounded time serves the punch-in tests; the slot otherwise keeps
// the time as played.
BOOL CRecordConverter::NoteOn(const BYTE* record)
{
    // The nearest grid point, an exact half rounding down.
    const int32_t shifted = m_barTime + m_halfGridLess1;
    int32_t rounded = shifted - shifted % m_grid;
    auto free = std::find_if(m_pending.begin(), m_pending.end(), [](const Pending& p) { return !p.inUse; });
    if (free == m_pending.end())
        return TRUE;
    Pending& p = *free;
    p = Pending {};
    p.inUse = 1;
    p.bar = static_cast<int16_t>(m_bar);
    p.startTime = m_eventTime;
    p.track = m_track;
    p.splitPoint = static_cast<int8_t>(m_splitPoint);
    p.voice = static_cast<BYTE>(m_voice);
    p.channel = record[QueueRecord::kKind] & 0x0F;
    p.time = static_cast<int16_t>(m_barTime);
    p.note = record[QueueRecord::kData1];
    p.velocity = record[QueueRecord::kData2];
    // A note played a little early still counts from the punch-in point.
    if (p.bar == m_punch.inMeasure - 1 && rounded >= BarLength(p.bar)) {
        p.bar = m_punch.inMeasure;
        p.time = 0;
        rounded = 0; // where it rounds to in the punch-in measure
    }
    if (p.bar == m_punch.inMeasure && p.time < m_punch.inBeat && rounded >= m_punch.inBeat)
        p.time = m_punch.inBeat;
    return TRUE;
}

BOOL CRecordConverter::NoteOff(const BYTE* record)
{
    Pending* held = FindHeld(record[QueueRecord::kData1], record[QueueRecord::kKind] & 0x0F);
    if (held == nullptr)
        return TRUE;
    return Release(*held, m_eventTime, record[QueueRecord::kData2]);
}

BOOL CRecordConverter::Release(Pending& note, int32_t endTime, BYTE releaseVelocity)
{
    // The slot is freed first, so it is open again whichever way the note ends; its values are
    // still read below.
    note.inUse = 0;
    note.duration = std::max(endTime - note.startTime, 0);
    note.releaseVelocity = releaseVelocity != 0 ? releaseVelocity : kRecordConverterReleaseVelocity;
    if (IsBeforePunchIn(note.bar, note.time))
        return TRUE;
    const int64_t out = PunchOutTime(endTime);
    if (endTime > out) {
        // Start 2800, end 3100 and punch-out 2880 give 300 - 220 = 80 ticks, less than a grid of
        // 120, so the note is dropped. A short note that was not cut is kept.
        note.duration -= static_cast<int32_t>(endTime - out);
        if (note.duration < m_grid)
            return TRUE;
    }
    return StoreNote(note);
}

BOOL CRecordConverter::StoreNote(const Pending& note)
{
    int track = note.track;
    // No note number lies below a split point of -1, so nothing moves then. When the recorded
    // track is the last one, the low notes stay on it.
    if (note.note < note.splitPoint && track + 1 < m_score->GetTrackCount())
        ++track;
    // A note moved on to the punch-in measure may begin in a measure not made yet.
    while (note.bar >= m_score->GetBarCount()) {
        if (m_score->AddBar(m_score->GetBarCount()) == nullptr)
            return FALSE;
    }
    CTrkBar* trkBar = m_score->GetTrackBar(track, note.bar);
    if (trkBar == nullptr)
        return FALSE;
    PendingNote raw;
    raw.time = note.time;
    raw.length = note.duration;
    raw.voice = note.voice;
    raw.pitch = note.note;
    raw.velocity = note.velocity;
    raw.releaseVelocity = note.releaseVelocity;
    if (!trkBar->AddRawNote(raw))
        return FALSE;
    ++m_stored;
    // The measure being filled gets its accidentals when it is finished; an earlier one needs them now.
    if (note.bar != m_bar)
        trkBar->UpdateAccidentals();
    return TRUE;
}

BOOL CRecordConverter::AddDataEvent(const BYTE* record)
{
    const BYTE status = record[QueueRecord::kKind];
    // The item type follows from the status nibble: 0xB0 gives 160 + 11 = 171.
    const BYTE type = status >= 0xF0 ? static_cast<BYTE>(kMidiDataItem) : static_cast<BYTE>(160 + (status >> 4));
    const BYTE data1 = record[QueueRecord::kData1];
    const BYTE data2 = record[QueueRecord::kData2];
    if (!DataAccepted(GetPreferences().GetByte(PrefField::kRecordFilterMode), type, data1))
        return TRUE;
    if (!IsInPunchRange(m_bar, m_barTime))
        return TRUE;
    // Data goes to the recorded track even when the keyboard is split.
    CTrkBar* trkBar = m_score->GetTrackBar(m_track, m_bar);
    CBarItem* item = trkBar != nullptr ? trkBar->AddNewItem(type, static_cast<int16_t>(m_barTime)) : nullptr;
    if (item == nullptr)
        return FALSE;
    item->InitAt(m_voice, static_cast<uint16_t>(m_barTime), 0);
    item->SetType(type);
    static_cast<CData*>(item)->SetData(data1, data2);
    ++m_stored;
    return TRUE;
}

void CRecordConverter::FinishBar(int bar)
{
    if (m_score == nullptr || bar < 0 || bar >= m_score->GetBarCount())
        return;
    if (CTrkBar* trkBar = m_score->GetTrackBar(m_track, bar))
        trkBar->UpdateAccidentals();
    if (m_splitPoint != -1 && m_track + 1 < m_score->GetTrackCount()) {
        if (CTrkBar* split = m_score->GetTrackBar(m_track + 1, bar))
            split->UpdateAccidentals();
    }
}

BOOL CRecordConverter::FinishRecording(int32_t stopTime)
{
    if (m_score == nullptr)
        return TRUE;
    BOOL ok = TRUE;
    BYTE record[QueueRecord::kSize];
    // Note-offs left in the queue still give held notes their played end. A failed store is
    // remembered in `ok` without ending the loop, so the remaining notes are still tried.
    while (m_queue.Get(record)) {
        const BYTE kind = record[QueueRecord::kKind] & 0xF0;
        const bool off =
            kind == kRecordConverterNoteOff || (kind == kRecordConverterNoteOn && record[QueueRecord::kData2] == 0);
        if (!off)
            continue;
        if (Pending* held = FindHeld(record[QueueRecord::kData1], record[QueueRecord::kKind] & 0x0F)) {
            if (!Release(*held, TimeOf(record), record[QueueRecord::kData2]))
                ok = FALSE;
        }
    }
    for (Pending& held : m_pending) {
        // Release has cleared inUse for the notes ended above, so they are not stored twice.
        if (held.inUse && !Release(held, std::max(stopTime, held.startTime), kRecordConverterReleaseVelocity))
            ok = FALSE;
    }
    // StoreNote leaves out the accidentals of notes in m_bar, so they are worked out here.
    FinishBar(m_bar);
    return ok;
}
