#include "platform/app/CCmdUI.h"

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
