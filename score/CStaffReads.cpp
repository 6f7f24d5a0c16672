/*
 * Collects, per thread, the staff indexes of one system that are read while a window is open. A
 * new listener or window remembers the state before it and puts it back when destroyed, so both
 * must end in the reverse order of their creation.
 */
#include "score/CStaffReads.h"

#include <algorithm>

namespace {
thread_local CStaffReads* g_listening = nullptr;
thread_local bool g_windowOpen = false;
} // namespace

CStaffReads::CStaffReads(const CLine* line) : m_line(line), m_outer(g_listening)
{
    g_listening = this;
}

CStaffReads::~CStaffReads()
{
    g_listening = m_outer;
}

void CStaffReads::NoteStaff(const CLine* line, int index)
{
    CStaffReads* reads = g_listening;
    if (reads == nullptr || !g_windowOpen) {
        return;
    }
    // An index means nothing outside its own system, so it cannot go into the list.
    if (line != reads->m_line) {
        reads->m_all = true;
    } else if (std::find(reads->m_staves.begin(), reads->m_staves.end(), index) == reads->m_staves.end()) {
        reads->m_staves.push_back(index);
    }
}

void CStaffReads::NoteWhole(const CLine* /*line*/)
{
    if (CStaffReads* reads = g_listening; reads != nullptr && g_windowOpen) {
        reads->m_all = true;
    }
}

CStaffReads::Window::Window() : m_wasOpen(g_windowOpen)
{
    g_windowOpen = true;
}

CStaffReads::Window::~Window()
{
    g_windowOpen = m_wasOpen;
}
