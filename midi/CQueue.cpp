/*
 * Keeps 6-byte MIDI records in a byte ring that the input side fills and a reader empties.
 * OnMidiEvent packs a message and hands it to Put; Get, Peek and CaptureChord read from the oldest
 * record on, using Follow to step over a wrap marker. The offsets and the byte count describe one
 * state and are used under the critical section. The count settles whether equal read and write
 * offsets mean empty or full.
 */
#include "midi/CQueue.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>

#include "midi/QueueRecord.h"
#include "platform/core/LittleEndian.h"

namespace {

constexpr BYTE kNoteOff = 0x80;
constexpr BYTE kNoteOn = 0x90;
constexpr BYTE kReleaseVelocity = 64;
constexpr int kChordSize = 16;

} // namespace

// The ring starts on the inline array, so the queue works without a call to Allocate.
CQueue::CQueue() : m_buffer(m_inline)
{
    InitializeCriticalSection(&m_lock);
}

CQueue::~CQueue()
{
    DeleteCriticalSection(&m_lock);
}

BOOL CQueue::Allocate(int bytes)
{
    {
        ScopedLock locked(*this);
        // The ring returns to the inline buffer before the old heap block is freed, so m_buffer is
        // left on valid memory if the new allocation fails.
        m_buffer = m_inline;
        m_capacity = kInlineSize;
        m_heap.reset();
        if (bytes > 0) {
            m_heap.reset(new (std::nothrow) BYTE[static_cast<size_t>(bytes)] {});
            if (m_heap) {
                m_buffer = m_heap.get();
                m_capacity = bytes;
            }
        }
    }
    Flush();
    // A failed allocation is reported when the inline buffer is smaller than the request: 512
    // bytes would still give TRUE, 4096 would give FALSE.
    return m_buffer != m_inline || bytes <= kInlineSize ? TRUE : FALSE;
}

void CQueue::Flush()
{
    ScopedLock locked(*this);
    m_read = 0;
    m_write = 0;
    m_count = 0;
}

int CQueue::Follow(int offset) const
{
    // The bounds test comes first, so a marker byte is not looked for too close to the end.
    if (offset + QueueRecord::kMarkerSize > m_capacity || m_buffer[offset] == QueueRecord::kMarkerByte)
        return 0;
    return offset;
}

BOOL CQueue::Put(const BYTE* bytes, int length)
{
    ScopedLock locked(*this);
    if (!bytes || length <= 0 || length + QueueRecord::kMarkerSize > m_capacity)
        return FALSE;
    // With 1024 bytes, a 6-byte record at 1008 still fits (1018 < 1024) and moves the write offset
    // to 1014; the next would reach 1024, so it wraps. This margin leaves room for the marker at
    // the write offset.
    const bool wrap = m_write + length + QueueRecord::kMarkerSize >= m_capacity;
    // Unread bytes are never overwritten: [read, write) when the ring has not wrapped, else [read, marker) and
    // [0, write). A full ring that has wrapped has read == write with a count.
    if (m_count > 0) {
        // A wrap needs space in front of the reader: with the read offset at 6 a 6-byte record
        // just fits and leaves both offsets at 6; with it at 0 the record is refused.
        if (m_read < m_write) {
            if (wrap && length > m_read)
                return FALSE;
        } else if (wrap || m_write + length > m_read) {
            return FALSE;
        }
    }
    int at = m_write;
    if (wrap) {
        StoreU32(m_buffer + m_write, QueueRecord::kWrapMarker);
        at = 0;
    }
    std::memcpy(m_buffer + at, bytes, static_cast<size_t>(length));
    m_write = at + length;
    m_count += length;
    return TRUE;
}

BOOL CQueue::Get(BYTE* record)
{
    ScopedLock locked(*this);
    if (m_count <= 0 || !record)
        return FALSE;
    const int at = Follow(m_read);
    std::memcpy(record, m_buffer + at, QueueRecord::kSize);
    m_count -= QueueRecord::kSize;
    m_read = at + QueueRecord::kSize;
    if (m_read >= m_capacity)
        m_read = 0;
    return TRUE;
}

BOOL CQueue::Peek(BYTE* record) const
{
    ScopedLock locked(*this);
    if (m_count <= 0 || !record)
        return FALSE;
    std::memcpy(record, m_buffer + Follow(m_read), QueueRecord::kSize);
    return TRUE;
}

BOOL CQueue::OnMidiEvent(const MIDIEVENT& event)
{
    if (event.status < 0x80 || event.status >= 0xF0)
        return TRUE;
    // The channel nibble is dropped, so CaptureChord can compare the kind byte for equality.
    BYTE kind = event.status & 0xF0;
    BYTE data2 = event.data2;
    if (kind == kNoteOn && data2 == 0) {
        kind = kNoteOff;
        data2 = kReleaseVelocity;
    }
    // A time before the song start (input during a count-in) is stored as the start, not as a 24-bit wrap.
    const uint32_t time = static_cast<uint32_t>(std::max(event.time, 0)) & 0xFFFFFFu;
    BYTE record[QueueRecord::kSize];
    // The kind takes the low byte and the time the upper 24 bits: a note-on at tick 480 becomes
    // 0x0001E090.
    StoreU32(record + QueueRecord::kKindTime, (time << 8) | kind);
    record[QueueRecord::kData1] = event.data1;
    record[QueueRecord::kData2] = data2;
    return Put(record, QueueRecord::kSize);
}

int CQueue::CaptureChord(BYTE chord[16][4])
{
    ScopedLock locked(*this);
    std::array<std::array<BYTE, 4>, kChordSize> notes {};
    int held = 0;
    int released = 0;
    // The walk moves its own offset, so a chord with a key still down leaves the queue untouched.
    int at = m_read;
    for (int left = m_count; left >= QueueRecord::kSize; left -= QueueRecord::kSize) {
        at = Follow(at);
        const BYTE* record = m_buffer + at;
        const BYTE kind = record[QueueRecord::kKind];
        const BYTE note = record[QueueRecord::kData1];
        const BYTE velocity = record[QueueRecord::kData2];
        if (kind == kNoteOn && held < kChordSize) {
            notes[held][0] = kNoteOn;
            notes[held][1] = note;
            notes[held][2] = velocity;
            notes[held][3] = 0;
            ++held;
        } else if (kind == kNoteOff) {
            for (int i = 0; i < held; ++i) {
                // A release velocity of 0 marks a key still down, which is why a note-off with
                // velocity 0 is stored as 64.
                if (notes[i][1] == note && notes[i][3] == 0) {
                    notes[i][3] = velocity != 0 ? velocity : kReleaseVelocity;
                    ++released;
                    break;
                }
            }
        }
        at += QueueRecord::kSize;
    }
    if (held == 0 || released < held)
        return 0;
    std::stable_sort(notes.begin(), notes.begin() + held, [](const auto& a, const auto& b) { return a[1] < b[1]; });
    for (int i = 0; i < kChordSize; ++i)
        std::memcpy(chord[i], notes[static_cast<size_t>(i)].data(), 4);
    m_read = 0;
    m_write = 0;
    m_count = 0;
    return held;
}
