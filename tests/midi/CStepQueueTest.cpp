// The step-input queue: chords gathered into steps until every key is released, the ring of waiting steps, the
// drain that waits for the transport to stop, taking the engine's active queue and giving it back, and a producer
// thread against the draining thread.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "midi/CMidi.h"
#include "midi/CStepQueue.h"
#include "score/TransportState.h"

namespace {

using Step = std::vector<std::vector<int>>; // each note as {key, velocity, release}

// For messages other than notes, key and velocity are simply the first and second data byte.
MIDIEVENT Event(BYTE status, BYTE key, BYTE velocity)
{
    return MIDIEVENT { 0, status, key, velocity, 0 };
}

// The queue is expected to report true even for a key it has no room for, so this check says
// nothing about whether the note was kept.
void Press(CStepQueue& queue, BYTE key, BYTE velocity = 100)
{
    EXPECT_TRUE(queue.OnMidiEvent(Event(0x90, key, velocity)));
}

// The default of 40 differs from the press velocity of 100 and from the 64 used when a release has
// no velocity, so a mix-up of the three shows in the step.
void Lift(CStepQueue& queue, BYTE key, BYTE velocity = 40)
{
    EXPECT_TRUE(queue.OnMidiEvent(Event(0x80, key, velocity)));
}

// The notes are copied inside the callback, so nothing depends on the queue's buffer once it
// returns. While the transport runs the callback is not called and the result is empty.
std::vector<Step> TakeAll(CStepQueue& queue)
{
    std::vector<Step> steps;
    queue.Drain([&](const CStepQueue::StepNote* notes, int count) {
        Step step;
        for (int i = 0; i < count; ++i)
            step.push_back({ notes[i][1], notes[i][2], notes[i][3] });
        steps.push_back(step);
    });
    return steps;
}

// The transport stands still for each test and is left as it was found.
class StepQueue : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The transport state is global and decides whether a drain hands anything over, so each
        // test starts from stopped and puts the old value back.
        m_state = GetTransportState();
        SetTransportState(kTransportStopped);
    }
    void TearDown() override { SetTransportState(m_state); }

    CStepQueue queue;

private:
    int16_t m_state { 0 };
};

TEST_F(StepQueue, AStepEndsWhenEveryKeyPressedInItIsReleased)
{
    // Notes stay in the order they were pressed, whatever the order of release: 60, 64, 67
    // released as 64, 60, 67 keeps its key order, and each note takes its own release velocity.
    const struct {
        const char* name;
        std::vector<MIDIEVENT> played;
        std::vector<Step> steps;
    } cases[] = {
        { "a three-key chord released in another order",
          { Event(0x90, 60, 90), Event(0x90, 64, 80), Event(0x90, 67, 70), Event(0x80, 64, 1), Event(0x80, 60, 2),
            Event(0x80, 67, 3) },
          { { { 60, 90, 2 }, { 64, 80, 1 }, { 67, 70, 3 } } } },
        { "a key still held keeps the step open",
          { Event(0x90, 60, 90), Event(0x90, 64, 80), Event(0x80, 60, 2) },
          {} },
        { "a note-on of velocity 0 and a note-off without one release with 64",
          { Event(0x90, 60, 90), Event(0x90, 62, 90), Event(0x90, 60, 0), Event(0x80, 62, 0) },
          { { { 60, 90, 64 }, { 62, 90, 64 } } } },
        { "releases of keys the step does not hold change nothing",
          { Event(0x80, 55, 9), Event(0x90, 60, 90), Event(0x80, 61, 9), Event(0x80, 60, 5) },
          { { { 60, 90, 5 } } } },
        { "a key pressed twice in one chord needs both releases",
          { Event(0x90, 60, 90), Event(0x90, 64, 80), Event(0x80, 60, 1), Event(0x90, 60, 70), Event(0x80, 64, 2),
            Event(0x80, 60, 3) },
          { { { 60, 90, 1 }, { 64, 80, 2 }, { 60, 70, 3 } } } },
        { "other messages are ignored",
          { Event(0xB0, 64, 127), Event(0x90, 60, 90), Event(0xE0, 0, 64), Event(0x80, 60, 5), Event(0xF8, 0, 0) },
          { { { 60, 90, 5 } } } },
        { "steps follow one another on any channel",
          { Event(0x93, 60, 90), Event(0x83, 60, 5), Event(0x9F, 62, 91), Event(0x8F, 62, 6) },
          { { { 60, 90, 5 } }, { { 62, 91, 6 } } } },
    };
    for (const auto& c : cases) {
        // The case with a held key leaves its step open; without a reset the next case's notes
        // would join that chord.
        queue.Reset();
        for (const MIDIEVENT& event : c.played)
            EXPECT_TRUE(queue.OnMidiEvent(event)) << c.name;
        EXPECT_EQ(TakeAll(queue), c.steps) << c.name;
    }
}

// Keys 60 to 76 are pressed and a step holds 16 notes, so 76 is the one dropped.
TEST_F(StepQueue, ASeventeenthKeyIsDroppedAndItsReleaseDoesNotEndTheChord)
{
    for (int key = 0; key < 17; ++key)
        Press(queue, static_cast<BYTE>(60 + key));
    // These are 16 releases, as many as the step has notes. A queue that merely counted releases
    // would close the chord here, although key 60 is still down.
    for (int key = 1; key < 17; ++key)
        Lift(queue, static_cast<BYTE>(60 + key)); // 15 held keys and the dropped one
    EXPECT_EQ(queue.GetWaitingSteps(), 0) << "key 60 is still held";
    Lift(queue, 60);
    const std::vector<Step> steps = TakeAll(queue);
    ASSERT_EQ(steps.size(), 1u);
    ASSERT_EQ(steps[0].size(), 16u);
    // The last note kept is the sixteenth, 60 + 15.
    EXPECT_EQ(steps[0].back()[0], 75);
}

TEST_F(StepQueue, FifteenStepsWaitAndLaterOnesAreDroppedUntilADrain)
{
    // Of the 20 steps with keys 40 to 59, the oldest 15 stay, so 40 to 54 come out and 55 to 59
    // are lost. A full ring refuses new steps rather than overwriting waiting ones.
    for (int i = 0; i < 20; ++i) {
        Press(queue, static_cast<BYTE>(40 + i));
        Lift(queue, static_cast<BYTE>(40 + i));
    }
    EXPECT_EQ(queue.GetWaitingSteps(), 15);
    std::vector<Step> steps = TakeAll(queue);
    ASSERT_EQ(steps.size(), 15u);
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(steps[static_cast<size_t>(i)], (Step { { 40 + i, 100, 40 } })) << i;

    Press(queue, 90);
    Lift(queue, 90);
    EXPECT_EQ(TakeAll(queue), (std::vector<Step> { { { 90, 100, 40 } } })) << "after the drain the ring has room again";
}

TEST_F(StepQueue, StepsWaitWhileTheTransportRuns)
{
    Press(queue, 60);
    Lift(queue, 60);
    for (int16_t state : { kTransportPlaying, kTransportRecording }) {
        SetTransportState(state);
        // A drain during playing or recording hands over nothing and also loses nothing: the step
        // is still counted afterwards.
        EXPECT_TRUE(TakeAll(queue).empty()) << state;
        EXPECT_EQ(queue.GetWaitingSteps(), 1) << state;
    }
    SetTransportState(kTransportStopped);
    EXPECT_EQ(TakeAll(queue).size(), 1u);

    // The buffer must have room for a full step, four bytes a note. The result is the number of
    // notes, so 0 means no step was there.
    BYTE notes[CStepQueue::kNotesPerStep][4];
    EXPECT_EQ(queue.TakeStep(notes), 0) << "nothing waits";
}

TEST_F(StepQueue, WhileOpenItIsTheEnginesActiveQueue)
{
    CMidi midi;
    midi.Open();
    midi.SetInputCapture(TRUE);
    CQueue main;
    // The call returns the queue that was active, which has to be put back at the end: main is a
    // local, and the engine must not keep a pointer to it.
    CQueue* before = SetActiveRecordQueue(&main);
    {
        CStepQueue window;
        // Key 30 is never released. If opening kept it, the chord of key 60 below could not close
        // and no step would arrive.
        Press(window, 30); // before it is open: reset away
        window.Open();
        EXPECT_EQ(GetActiveRecordQueue(), &window);
        EXPECT_EQ(window.GetWaitingSteps(), 0);
        // The events go in through the engine, not straight to the window, which shows that the
        // engine follows the active queue.
        EXPECT_TRUE(midi.RecordEvent(Event(0x91, 60, 90)));
        EXPECT_TRUE(midi.RecordEvent(Event(0x81, 60, 10)));
        EXPECT_EQ(TakeAll(window), (std::vector<Step> { { { 60, 90, 10 } } }));
        EXPECT_EQ(main.GetCount(), 0);

        window.Close();
        EXPECT_EQ(GetActiveRecordQueue(), &main);
        EXPECT_TRUE(midi.RecordEvent(Event(0x91, 62, 90)));
        // One note-on raises this count from 0 to 6, so it does not count events. The window, now
        // closed, gets nothing.
        EXPECT_EQ(main.GetCount(), 6);
        EXPECT_EQ(window.GetWaitingSteps(), 0);

        // It is opened again on purpose and left open, so that the end of this block destroys it
        // in that state.
        window.Open();
        EXPECT_EQ(GetActiveRecordQueue(), &window);
    }
    EXPECT_EQ(GetActiveRecordQueue(), &main) << "a queue destroyed while open gives the engine its queue back";
    SetActiveRecordQueue(before);
}

TEST_F(StepQueue, StepsFilledOnTheInputThreadArriveWholeAndInOrder)
{
    constexpr int kChords = 2000;
    std::thread input([&] {
        for (int i = 0; i < kChords; ++i) {
            // A full ring drops steps, and the loop below would then wait forever for the missing
            // ones. Checking before a chord is enough, because this thread alone adds steps and
            // the other only makes room.
            while (queue.GetWaitingSteps() >= 15)
                std::this_thread::yield();
            // The highest key is 99 + 2 = 101 and the velocity runs from 1 to 120. It must not be
            // 0, which would turn the press into a release.
            const BYTE root = static_cast<BYTE>(i % 100);
            for (BYTE k = 0; k < 3; ++k)
                queue.OnMidiEvent(Event(0x90, static_cast<BYTE>(root + k), static_cast<BYTE>(1 + i % 120)));
            for (BYTE k = 0; k < 3; ++k)
                queue.OnMidiEvent(Event(0x80, static_cast<BYTE>(root + k), 64));
        }
    });
    int taken = 0;
    bool whole = true;
    while (taken < kChords) {
        queue.Drain([&](const CStepQueue::StepNote* notes, int count) {
            // The expected chord follows from the number already taken: for 250 the root is 50 and
            // the velocity 1 + 10 = 11. A lost, doubled or swapped step shifts this and shows as a
            // mismatch.
            const int root = taken % 100;
            // Once false this stays false, but the counting goes on so that the loop still ends.
            // The note count is tested before any note is read.
            whole = whole && count == 3;
            for (int k = 0; k < count && whole; ++k)
                whole = notes[k][1] == root + k && notes[k][2] == 1 + taken % 120 && notes[k][3] == 64;
            ++taken;
        });
        std::this_thread::yield();
    }
    // The thread uses the queue and this function's locals, so it has to finish before they go out
    // of scope.
    input.join();
    EXPECT_TRUE(whole) << "step " << taken;
    EXPECT_EQ(taken, kChords);
}

} // namespace
