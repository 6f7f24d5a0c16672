/*
 * Routes an update request to a target and falls back to a default enable state. The base keeps no
 * check or text state; Enable only records that a decision was made, which DoUpdate tests before
 * its fallback.
 */
#include "platform/app/CCmdUI.h"

#include "platform/app/CCmdTarget.h"

void CCmdUI::Enable(BOOL)
{
    m_bEnableChanged = TRUE;
}

void CCmdUI::SetCheck(int) {}

void CCmdUI::SetText(const char*) {}

void CCmdUI::EnablePopupItem(BOOL) {}

BOOL CCmdUI::GetMenuText(char* buffer, size_t size) const
{
    if (buffer && size > 0)
        buffer[0] = '\0';
    return FALSE;
}

BOOL CCmdUI::DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler)
{
    if (!target || m_nID == 0)
        return FALSE;
    // Reset on each pass, so an earlier decision on a reused object does not suppress the
    // fallback.
    m_bEnableChanged = FALSE;
    m_bContinueRouting = FALSE;
    BOOL handled = target->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this, nullptr);
    if (!handled && disableIfNoHandler && !m_bEnableChanged) {
        // Passing info makes the second call a lookup, so the command itself is not run.
        CCmdHandlerInfo info;
        // Commands below 0xF000 that nobody handles are shown disabled.
        if (m_nID < 0xF000 && !target->OnCmdMsg(m_nID, CN_COMMAND, this, &info))
            Enable(FALSE);
        else
            Enable(TRUE);
    }
    return handled;
}
