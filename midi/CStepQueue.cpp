#include "midi/CStepQueue.h"

#include <algorithm>
#include <cstring>

#include "midi/CMidi.h"
#include "score/TransportState.h"

namespace {

constexpr BYTE kStepQueueNoteOff = 0x80;
constexpr BYTE kStepQueueNoteOn = 0x90;
constexpr BYTE kStepQueueReleaseVelocity = 64;
constexpr int kKey = 1;
constexpr int kVelocity = 2;
constexpr int kRelease = 3;

} // namespace

CStepQueue::~CStepQueue()
{
    if (m_open)
        Close();
}

BOOL CStepQueue::OnMidiEvent(const MIDIEVENT& event)
{
    // While recording the take gets what is played; the steps wait for a score that stands still.
    if (GetTransportState() == kTransportRecording)
        return GetRecordQueue().OnMidiEvent(event);
    BYTE kind = event.status & 0xF0;
    BYTE velocity = event.data2;
    if (kind == kStepQueueNoteOn && velocity == 0)
        kind = kStepQueueNoteOff;
    if (kind == kStepQueueNoteOff && velocity == 0)
        velocity = kStepQueueReleaseVelocity; // a release velocity of 0 would read as a key still held
    if (kind != kStepQueueNoteOn && kind != kStepQueueNoteOff)
        return TRUE;
    ScopedLock locked(*this);
    Step& step = m_steps[static_cast<size_t>(m_write)];
    if (kind == kStepQueueNoteOn) {
        if (step.count >= kNotesPerStep)
            return TRUE;
        step.notes[static_cast<size_t>(step.count)] = { 0, event.data1, velocity, 0 };
        ++step.count;
        return TRUE;
    }
    // Only a held key of this step counts: the release of a key dropped as the 17th must not end the chord.
    auto* found = std::find_if(step.notes.begin(), step.notes.begin() + step.count,
                               [&](const auto& note) { return note[kKey] == event.data1 && note[kRelease] == 0; });
    if (found == step.notes.begin() + step.count)
        return TRUE;
    (*found)[kRelease] = velocity;
    ++step.released;
    if (step.released < step.count)
        return TRUE;
    const int next = (m_write + 1) % kSteps;
    if (next == m_read) {
        // The ring holds 15 waiting steps: moving on would make them read as none. The new step goes.
        step = Step {};
        return TRUE;
    }
    m_write = next;
    return TRUE;
}

void CStepQueue::Reset()
{
    Flush();
    ScopedLock locked(*this);
    m_write = 0;
    m_read = 0;
    m_steps.fill(Step {});
}

int CStepQueue::TakeStep(StepNote notes[kNotesPerStep])
{
    ScopedLock locked(*this);
    if (m_read == m_write)
        return 0;
    Step& step = m_steps[static_cast<size_t>(m_read)];
    const int count = step.count;
    for (int i = 0; i < count; ++i)
        std::memcpy(notes[i], step.notes[static_cast<size_t>(i)].data(), 4);
    step = Step {};
    m_read = (m_read + 1) % kSteps;
    return count;
}

int CStepQueue::GetWaitingSteps() const
{
    ScopedLock locked(*this);
    return (m_write - m_read + kSteps) % kSteps;
}

int CStepQueue::Drain(const std::function<void(const StepNote* notes, int count)>& enter)
{
    int drained = 0;
    StepNote notes[kNotesPerStep];
    while (GetTransportState() == kTransportStopped) {
        const int count = TakeStep(notes);
        if (count == 0)
            break;
        ++drained;
        if (enter)
            enter(notes, count);
    }
    return drained;
}

void CStepQueue::Open()
{
    if (m_open)
        return;
    Reset();
    m_previous = SetActiveRecordQueue(this);
    m_open = true;
}

void CStepQueue::Close()
{
    if (!m_open)
        return;
    // Swapping waits for an event being queued into this one, so nothing reaches it after this.
    SetActiveRecordQueue(m_previous);
    m_previous = nullptr;
    m_open = false;
    Reset();
}
