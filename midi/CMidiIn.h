#pragma once
// The engine's object for one driver input device. While started it is polled by the scheduler thread every
// 100 ms; each event it reads gets its song time from this input's own time base and goes to the engine's record
// queue.

#include <atomic>
#include <cstdint>

#include "foundation/CScheduleThread.h"
#include "midi/CDrvMidiIn.h"

class CMidiIn : public CDrvMidiIn, public IScheduleClient {
public:
    static constexpr DWORD kPollPeriodMs = 100;

    CMidiIn() = default;
    ~CMidiIn() override;

    // Registers with the scheduler for a poll every 100 ms; FALSE when that fails. Polling already is TRUE.
    BOOL StartPolling(CScheduleThread* scheduler);
    // Removes the poll; once it returns, no poll of this input runs or starts.
    void StopPolling();
    BOOL IsPolling() const { return m_timerId != 0 ? TRUE : FALSE; }
    // Stops polling before the device closes, so no poll reads a closed device.
    void Close() override;

    // The song time, in ticks with the count-in taken off, that this input's next delta adds to.
    void SetTimeBase(int32_t ticks) { m_timeBase = ticks; }
    int32_t GetTimeBase() const { return m_timeBase; }

    // Reads every waiting event and hands each one with a status on.
    void OnSchedule(int32_t timerId) override;
    // Stamps the event with its song time (0 for one in the count-in) and records it, while the engine is open.
    BOOL OnMidiData(MIDIEVENT& event) override;

private:
    CScheduleThread* m_scheduler { nullptr };
    int32_t m_timerId { 0 };
    std::atomic<int32_t> m_timeBase { 0 };
};
