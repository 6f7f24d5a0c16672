#pragma once
// The queue of the Step Input window: while the window is open it is the engine's active record queue, and the
// keys played into it are gathered into steps. A step is a chord: every key pressed until all of them are released
// again. Completed steps wait in a ring of 16 until the GUI thread drains them while the transport stands still.
// The step table is filled on the thread that delivers MIDI input and drained on the GUI thread, both under the
// queue's critical section.

#include <array>
#include <functional>

#include "midi/CQueue.h"

class CStepQueue : public CQueue {
public:
    static constexpr int kSteps = 16;
    static constexpr int kNotesPerStep = 16;
    // One note of a step: 0, key, note-on velocity, release velocity.
    using StepNote = BYTE[4];

    CStepQueue() = default;
    // Gives the engine back the queue this one replaced, when it is still open.
    ~CStepQueue() override;

    // Adds a note-on to the step being played (dropped when it holds 16 already) or releases its key; a note-on of
    // velocity 0 is a release of velocity 64. The step is complete, and waits to be drained, when every key in it is
    // released. A release of a key the step does not hold changes nothing. When 15 steps are waiting already, a
    // newly completed step is dropped. Other messages are ignored. Always TRUE. While the transport records, every
    // message goes to the record queue instead, which the take reads.
    BOOL OnMidiEvent(const MIDIEVENT& event) override;
    // Empties the base ring and the step table.
    void Reset();
    // Copies the oldest waiting step's notes out and removes it; its number of notes, 0 when no step is waiting.
    int TakeStep(StepNote notes[kNotesPerStep]);
    int GetWaitingSteps() const;
    // While the transport is stopped: hands each waiting step, oldest first, to `enter` (outside the lock, so input
    // keeps arriving meanwhile); answers how many. While it runs, the steps keep waiting.
    int Drain(const std::function<void(const StepNote* notes, int count)>& enter);

    // Makes this queue, reset, the engine's active record queue, remembering the one it replaces; Close resets it
    // and puts that one back.
    void Open();
    void Close();
    bool IsOpen() const { return m_open; }

private:
    struct Step {
        int8_t count { 0 };
        BYTE released { 0 };
        std::array<std::array<BYTE, 4>, kNotesPerStep> notes {};
    };

    int m_write { 0 };
    int m_read { 0 };
    std::array<Step, kSteps> m_steps {};
    CQueue* m_previous { nullptr };
    bool m_open { false };
};
