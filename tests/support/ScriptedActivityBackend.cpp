/*
 * Plays back queued activity words under a lock, so one thread can script or count while another
 * reads.
 */
#include "tests/support/ScriptedActivityBackend.h"

namespace fixture {

void ScriptedActivityBackend::Script(std::initializer_list<DWORD> states)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_states.insert(m_states.end(), states);
}

int ScriptedActivityBackend::Reads() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_reads;
}

int ScriptedActivityBackend::Left() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return static_cast<int>(m_states.size());
}

// The read is counted even when the script is used up, so Reads can exceed the number of states
// scripted.
DWORD ScriptedActivityBackend::TakeActivity()
{
    std::lock_guard<std::mutex> guard(m_lock);
    ++m_reads;
    if (m_states.empty())
        return 0;
    const DWORD state = m_states.front();
    m_states.pop_front();
    return state;
}

} // namespace fixture
