/*
 * Polls an input device from the scheduler thread, turning each event's delta into a running song
 * time before the engine records it.
 */
#include "midi/CMidiIn.h"

#include <algorithm>

#include "midi/CMidi.h"

CMidiIn::~CMidiIn()
{
    CMidiIn::Close();
}

BOOL CMidiIn::StartPolling(CScheduleThread* scheduler)
{
    if (m_timerId != 0)
        return TRUE;
    if (!scheduler)
        return FALSE;
    int32_t id = 0;
    if (!scheduler->AddTimer(this, kPollPeriodMs, &id))
        return FALSE;
    m_scheduler = scheduler;
    m_timerId = id;
    return TRUE;
}

void CMidiIn::StopPolling()
{
    if (m_timerId != 0 && m_scheduler)
        m_scheduler->RemoveTimer(m_timerId);
    m_scheduler = nullptr;
    m_timerId = 0;
}

void CMidiIn::Close()
{
    StopPolling();
    CDrvMidiIn::Close();
}

void CMidiIn::OnSchedule(int32_t)
{
    MIDIEVENT event {};
    while (GetMidiIn(&event)) {
        if (event.status != 0)
            OnMidiData(event);
    }
}

BOOL CMidiIn::OnMidiData(MIDIEVENT& event)
{
    CMidi* midi = GetMidi();
    if (!midi || !midi->IsOpen())
        return TRUE;
    // Only the stamp is clamped, so the base keeps counting through the count-in: base -50 and
    // delta 30 store -20 and stamp 0; a further delta 30 stamps 10.
    const int32_t songTime = m_timeBase.fetch_add(event.time) + event.time;
    event.time = std::max(songTime, 0);
    return midi->RecordEvent(event);
}
