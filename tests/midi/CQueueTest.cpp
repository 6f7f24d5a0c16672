// The record queue: a full ring refuses rather than overwrites, the wrap marker, records copied out, one producer
// against one consumer, what a received event becomes, chord capture, and swapping the active queue.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "midi/CMidi.h"
#include "midi/CQueue.h"
#include "midi/QueueRecord.h"
#include "platform/core/LittleEndian.h"

namespace {

MIDIEVENT Note(int32_t time, BYTE note, BYTE velocity = 100)
{
    return MIDIEVENT { time, 0x90, note, velocity, 0 };
}

// The kind is in the low byte of this little-endian word and the time in the 24 bits above it.
uint32_t TimeOf(const BYTE* record)
{
    return LoadU32(record + QueueRecord::kKindTime) >> 8;
}

class RecordQueue : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(queue.Allocate(CMidi::kRecordQueueBytes)); }
    CQueue queue;
};

TEST_F(RecordQueue, AFullRingRefusesAndAfterAReadWrapsBehindAMarker)
{
    constexpr int kFit = 2665; // 2665 * 6 = 15990, and 15990 + 6 + 4 reaches the end
    for (int i = 0; i < kFit; ++i)
        ASSERT_TRUE(queue.OnMidiEvent(Note(i, 60))) << i;
    EXPECT_EQ(queue.GetWriteOffset(), 15990);
    EXPECT_FALSE(queue.OnMidiEvent(Note(99999, 61))) << "the next record would go over the first, unread one";
    // The count is in bytes, six to a record, not in records.
    EXPECT_EQ(queue.GetCount(), kFit * 6);

    BYTE record[QueueRecord::kSize];
    ASSERT_TRUE(queue.Get(record));
    EXPECT_EQ(TimeOf(record), 0u) << "nothing was overwritten";
    ASSERT_TRUE(queue.OnMidiEvent(Note(77777, 62)));
    // The Get above freed bytes 0 to 5, and the new record takes them. The write offset 6 is now
    // also where the next unread record begins, so equal offsets mean a full ring here and must
    // not be taken for an empty one.
    EXPECT_EQ(queue.GetWriteOffset(), 6) << "stored at 0";
    EXPECT_FALSE(queue.OnMidiEvent(Note(77778, 63))) << "the ring is full again";

    for (int i = 1; i < kFit; ++i) {
        ASSERT_TRUE(queue.Get(record));
        ASSERT_EQ(TimeOf(record), static_cast<uint32_t>(i));
    }
    ASSERT_TRUE(queue.Get(record)) << "the reader follows the marker at 15990";
    EXPECT_EQ(TimeOf(record), 77777u);
    EXPECT_EQ(record[QueueRecord::kData1], 62);
    EXPECT_FALSE(queue.Get(record));
}

TEST_F(RecordQueue, PeekShowsTheNextRecordAndLeavesItQueuedAcrossTheWrap)
{
    BYTE record[QueueRecord::kSize];
    EXPECT_FALSE(queue.Peek(record));
    constexpr int kFit = 2665;
    for (int i = 0; i < kFit; ++i)
        ASSERT_TRUE(queue.OnMidiEvent(Note(i, 60)));
    // Reading everything leaves the ring empty with both ends at 15990, too near the end for one
    // more record. The next one therefore goes to 0, and Peek has to follow the marker just as Get
    // does.
    for (int i = 0; i < kFit; ++i)
        ASSERT_TRUE(queue.Get(record));
    ASSERT_TRUE(queue.OnMidiEvent(Note(500, 61))); // behind the marker at 15990
    ASSERT_TRUE(queue.Peek(record));
    EXPECT_EQ(TimeOf(record), 500u);
    EXPECT_EQ(record[QueueRecord::kData1], 61);
    // The marker's bytes are not counted, and Peek has taken nothing away.
    EXPECT_EQ(queue.GetCount(), QueueRecord::kSize);
    BYTE taken[QueueRecord::kSize];
    ASSERT_TRUE(queue.Get(taken));
    EXPECT_EQ(std::vector<BYTE>(taken, taken + QueueRecord::kSize),
              std::vector<BYTE>(record, record + QueueRecord::kSize));
    EXPECT_FALSE(queue.Peek(record));
}

TEST_F(RecordQueue, AProducerThreadAndAConsumerSeeEachEventOnceInOrder)
{
    constexpr int kEvents = 100000;
    std::atomic<bool> done { false };
    std::thread producer([&] {
        for (int i = 0; i < kEvents; ++i) {
            // The velocity stays within 1 to 127, because a note-on with velocity 0 would be
            // stored as a note-off. The 100000 events go round a ring of 2665 records more than 30
            // times, so the wrap is met again and again while both threads run.
            const MIDIEVENT event = Note(i, static_cast<BYTE>(i & 0x7F), static_cast<BYTE>(1 + (i >> 7) % 127));
            // A full ring refuses; the producer offers the event again once the consumer has made room.
            while (!queue.OnMidiEvent(event))
                std::this_thread::yield();
        }
        done = true;
    });
    std::vector<int> read;
    BYTE record[QueueRecord::kSize];
    for (;;) {
        // done has to be read before the ring is emptied. If it was already set, no event can
        // follow and this last pass takes all that is left. Read afterwards, it could miss events
        // stored between the last Get and the check.
        const bool finished = done.load();
        while (queue.Get(record)) {
            read.push_back(static_cast<int>(TimeOf(record)));
            EXPECT_EQ(record[QueueRecord::kData1], read.back() & 0x7F);
        }
        if (finished)
            break;
    }
    producer.join();
    ASSERT_EQ(read.size(), static_cast<size_t>(kEvents));
    for (int i = 0; i < kEvents; ++i)
        ASSERT_EQ(read[static_cast<size_t>(i)], i);
}

TEST(RecordQueueRecords, AReceivedEventBecomesThisRecord)
{
    struct Case {
        const char* name;
        MIDIEVENT event;
        bool queued;
        BYTE kind;
        uint32_t time;
        BYTE data2;
    };
    // A negative time becomes 0, as its low 24 bits would otherwise read as a very late one.
    // 0x1234567 is over 24 bits and keeps 0x234567.
    const std::vector<Case> cases = {
        { "note-on keeps its velocity", { 480, 0x93, 60, 90, 0 }, true, 0x90, 480, 90 },
        { "note-on with velocity 0 is a note-off at 64", { 10, 0x95, 60, 0, 0 }, true, 0x80, 10, 64 },
        { "controller without its channel", { 5, 0xBF, 7, 100, 0 }, true, 0xB0, 5, 100 },
        { "a time in the count-in is the start", { -320, 0x90, 60, 90, 0 }, true, 0x90, 0, 90 },
        { "times keep their low 24 bits", { 0x1234567, 0x90, 60, 90, 0 }, true, 0x90, 0x234567, 90 },
        { "system messages are not queued", { 0, 0xF8, 0, 0, 0 }, false, 0, 0, 0 },
        { "a data byte is no status", { 0, 0x40, 1, 2, 0 }, false, 0, 0, 0 },
    };
    for (const Case& c : cases) {
        CQueue queue;
        // No Allocate is called on this queue, which must take events as it is. TRUE is also the
        // answer for events that are not queued: they are passed over, while FALSE is left for a
        // full ring.
        EXPECT_TRUE(queue.OnMidiEvent(c.event)) << c.name;
        BYTE record[QueueRecord::kSize];
        ASSERT_EQ(queue.Get(record) != FALSE, c.queued) << c.name;
        if (!c.queued)
            continue;
        EXPECT_EQ(record[QueueRecord::kKind], c.kind) << c.name;
        EXPECT_EQ(TimeOf(record), c.time) << c.name;
        EXPECT_EQ(record[QueueRecord::kData1], c.event.data1) << c.name;
        EXPECT_EQ(record[QueueRecord::kData2], c.data2) << c.name;
    }
}

TEST(RecordQueueChords, AChordIsTakenOnceEveryKeyIsReleased)
{
    struct Case {
        const char* name;
        std::vector<MIDIEVENT> played;
        int notes;
        std::vector<std::vector<BYTE>> chord;
    };
    auto off = [](BYTE note, BYTE velocity = 0x40) { return MIDIEVENT { 0, 0x80, note, velocity, 0 }; };
    std::vector<MIDIEVENT> seventeen;
    // Keys 40 to 56 are struck upwards and released downwards. Key 56 is the seventeenth, so it is
    // left out although its release comes first, and 40 to 55 remain.
    for (BYTE n = 40; n < 57; ++n)
        seventeen.push_back(Note(0, n));
    for (BYTE n = 56; n >= 40; --n)
        seventeen.push_back(off(n));
    std::vector<std::vector<BYTE>> sixteen;
    for (BYTE n = 40; n < 56; ++n)
        sixteen.push_back({ 0x90, n, 100, 0x40 });

    // A chord row holds 0x90, the key, the velocity and the release velocity. In the first case 60
    // keeps its release of 10, while 67, released with 0, and 64, released by a note-on of
    // velocity 0, both get 64.
    const std::vector<Case> cases = {
        { "three keys released in another order, sorted by pitch",
          { Note(0, 67, 70), Note(1, 60, 80), Note(2, 64, 90), off(60, 10), off(67, 0), Note(3, 64, 0) },
          3,
          { { 0x90, 60, 80, 10 }, { 0x90, 64, 90, 64 }, { 0x90, 67, 70, 64 } } },
        { "a key still held", { Note(0, 60), Note(0, 64), off(60) }, 0, {} },
        { "nothing played", { off(60) }, 0, {} },
        { "a seventeenth note is not captured", seventeen, 16, sixteen },
    };
    for (const Case& c : cases) {
        CQueue queue;
        for (const MIDIEVENT& e : c.played)
            ASSERT_TRUE(queue.OnMidiEvent(e)) << c.name;
        // A capture that gives no chord must not use up any records, or the keys already played
        // would be missing when the last one is released. A successful one empties the queue.
        const int count = queue.GetCount();
        BYTE chord[16][4] {};
        ASSERT_EQ(queue.CaptureChord(chord), c.notes) << c.name;
        if (c.notes == 0) {
            EXPECT_EQ(queue.GetCount(), count) << c.name << ": the queue keeps its records";
            continue;
        }
        EXPECT_EQ(queue.GetCount(), 0) << c.name;
        for (int i = 0; i < c.notes; ++i)
            EXPECT_EQ(std::vector<BYTE>(chord[i], chord[i] + 4), c.chord[static_cast<size_t>(i)]) << c.name << " " << i;
    }
}

TEST(ActiveRecordQueue, ASwapNeverLandsUnderARunningRecordEvent)
{
    CMidi midi;
    midi.Open();
    midi.SetInputCapture(TRUE);
    CQueue main;
    main.Allocate(CMidi::kRecordQueueBytes);
    // The call returns the queue it replaces. It is kept so that it can be put back at the end,
    // since main is local to this test.
    CQueue* before = SetActiveRecordQueue(&main);
    std::atomic<bool> stop { false };
    std::atomic<int> recorded { 0 };
    std::thread input([&] {
        while (!stop) {
            if (midi.RecordEvent(Note(0, 60)))
                ++recorded; // a full queue refuses; only what was taken is counted
        }
    });
    int stepped = 0;
    for (int i = 0; i < 200; ++i) {
        // A step window's own queue, put in and taken out again, then freed at once.
        auto step = std::make_unique<CQueue>();
        step->Allocate(CMidi::kRecordQueueBytes);
        EXPECT_EQ(SetActiveRecordQueue(step.get()), &main);
        std::this_thread::yield();
        // Once this call returns, no RecordEvent may still be writing to step: its count is read
        // next, and the queue is destroyed at the end of the pass. A swap that did not wait for a
        // running event would lose it or let it write to freed memory.
        EXPECT_EQ(SetActiveRecordQueue(&main), step.get());
        stepped += step->GetCount() / QueueRecord::kSize;
        BYTE record[QueueRecord::kSize];
        // Emptying main in each pass keeps room in it, so the input thread goes on recording
        // instead of being refused.
        while (main.Get(record))
            ++stepped;
    }
    // The input thread has to be finished before main is emptied for the last time, or recorded
    // could still grow after the records were counted.
    stop = true;
    input.join();
    BYTE record[QueueRecord::kSize];
    while (main.Get(record))
        ++stepped;
    EXPECT_EQ(stepped, recorded.load()) << "each event went into exactly one queue";
    SetActiveRecordQueue(before);
}

} // namespace
