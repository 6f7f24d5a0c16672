#pragma once
// The ring of recorded MIDI events that the input side (the scheduler thread) fills and the GUI thread empties:
// 6-byte records (QueueRecord.h) in a byte ring under a critical section. A put that would reach unread records is
// refused, so a reader that falls behind loses the newest events, never the ones it has yet to read.

#include <cstdint>
#include <memory>

#include "platform/kernel/Kernel.h"
#include "platform/midi/MidiDriver.h"

class CQueue {
public:
    static constexpr int kInlineSize = 1024;

    CQueue();
    virtual ~CQueue();
    CQueue(const CQueue&) = delete;
    CQueue& operator=(const CQueue&) = delete;

    // Stores the bytes at the write offset (after a wrap marker and at offset 0 when they would come within 4 bytes
    // of the end); FALSE, changing nothing, when they would reach unread bytes or are longer than the ring allows.
    virtual BOOL Put(const BYTE* bytes, int length);
    // Queues a received channel message at its song time (a negative time as 0); a note-on with velocity 0 becomes a
    // note-off with velocity 64; system messages are ignored with TRUE. The result of Put.
    virtual BOOL OnMidiEvent(const MIDIEVENT& event);

    // Gives the ring `bytes` bytes of its own (the inline buffer stays when that fails), then empties it.
    BOOL Allocate(int bytes);
    void Flush();
    // Copies the oldest record out and removes it; FALSE when the queue is empty.
    BOOL Get(BYTE* record);
    // Copies the oldest record out and leaves it queued; FALSE when the queue is empty. Taken under the lock, so a
    // writer wrapping the ring at the same moment never shows a half-written record or a stale marker.
    BOOL Peek(BYTE* record) const;
    // When at least one note was played and every note played has been released: the notes (up to 16 entries of
    // {0x90, note, velocity, release velocity}, sorted by note), the queue emptied, and their number. Otherwise 0 and
    // the queue kept as it was.
    int CaptureChord(BYTE chord[16][4]);

    int GetCount() const { return m_count; }
    int GetCapacity() const { return m_capacity; }
    int GetReadOffset() const { return m_read; }
    int GetWriteOffset() const { return m_write; }

protected:
    // Holds the queue's critical section for one scope; a derived queue guards its own state with it too.
    class ScopedLock {
    public:
        explicit ScopedLock(const CQueue& queue) : m_lock(queue.m_lock) { EnterCriticalSection(&m_lock); }
        ~ScopedLock() { LeaveCriticalSection(&m_lock); }
        ScopedLock(const ScopedLock&) = delete;
        ScopedLock& operator=(const ScopedLock&) = delete;

    private:
        CRITICAL_SECTION& m_lock;
    };

private:
    // The offset of the next record from `offset`, following a wrap marker.
    int Follow(int offset) const;

    int m_read { 0 };
    int m_write { 0 };
    int m_count { 0 };
    int m_capacity { kInlineSize };
    BYTE* m_buffer { nullptr };
    std::unique_ptr<BYTE[]> m_heap;
    BYTE m_inline[kInlineSize] {};
    mutable CRITICAL_SECTION m_lock;
};
