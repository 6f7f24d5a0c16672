/*
 * Finds handlers by walking command maps from the object's own class to its bases, entries in
 * listed order. OnCmdMsg matches a code and an inclusive id range, DispatchMapMessage a window
 * message number. The wait cursor count is shared by all targets, so nested waits on different
 * objects work together.
 */
#include "platform/app/CCmdTarget.h"

#include "platform/win/Input.h"

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

namespace {
int g_waitCount = 0;
HCURSOR g_beforeWait = nullptr;
} // namespace

const CCommandMap* CCmdTarget::GetCommandMap() const
{
    // The null base ends both map walks.
    static const CCommandMap map(nullptr, {});
    return &map;
}

BOOL CCmdTarget::OnCmdMsg(UINT id, int code, void* extra, CCmdHandlerInfo* handlerInfo)
{
    for (const CCommandMap* map = GetCommandMap(); map; map = map->m_pBase) {
        for (const CCommandEntry& e : map->m_entries) {
            // Message entries hold a message number in code and span ids 0 to 0xFFFF, so without
            // the kind test they could answer a notification with an equal code.
            if (e.kind == CCommandEntry::Kind::Message || e.code != code || id < e.first || id > e.last)
                continue;
            // A lookup stops at the first match without running it, so a handler that might
            // decline still counts as found.
            if (handlerInfo) {
                handlerInfo->pTarget = this;
                return TRUE;
            }
            if (e.call(this, id, extra, 0, 0, nullptr))
                return TRUE;
            // A declining handler (CommandEx) lets the search go on.
        }
    }
    return FALSE;
}

BOOL CCmdTarget::DispatchMapMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    for (const CCommandMap* map = GetCommandMap(); map; map = map->m_pBase) {
        for (const CCommandEntry& e : map->m_entries) {
            if (e.kind != CCommandEntry::Kind::Message)
                continue;
            // A registered number is read at dispatch, after the map was built; while it is still
            // 0 the entry is skipped.
            UINT number = e.registeredMessage ? *e.registeredMessage : static_cast<UINT>(e.code);
            if (number != message || number == 0)
                continue;
            LRESULT r = 0;
            e.call(this, 0, nullptr, wParam, lParam, &r);
            if (result)
                *result = r;
            return TRUE;
        }
    }
    return FALSE;
}

void CCmdTarget::BeginWaitCursor()
{
    if (g_waitCount++ == 0)
        g_beforeWait = SetCursor(LoadCursor(nullptr, IDC_WAIT));
}

void CCmdTarget::EndWaitCursor()
{
    // Only the outermost end restores the saved cursor: begin, begin, end leaves the count at 1. A
    // surplus end is ignored.
    if (g_waitCount > 0 && --g_waitCount == 0)
        SetCursor(g_beforeWait);
}

void CCmdTarget::RestoreWaitCursor()
{
    if (g_waitCount > 0)
        SetCursor(LoadCursor(nullptr, IDC_WAIT));
}
