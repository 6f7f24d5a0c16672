/*
 * Keeps the CCmdUI named by BeginCmdUI and lets each helper act on it when its id matches. The
 * pointer is borrowed and stays set until the next BeginCmdUI, so that call comes first for each
 * item. Control ids come from a separate atomic counter.
 */
#include "foundation/CmdUpdate.h"

#include <atomic>

#include "platform/app/CCmdUI.h"

namespace {

// Update handlers run on the GUI thread only.
CCmdUI* g_cmdUI = nullptr;

std::atomic<UINT> g_nextControlId { kFirstControlId };

CCmdUI* UpdatingId(UINT id)
{
    return g_cmdUI && g_cmdUI->m_nID == id ? g_cmdUI : nullptr;
}

void EnableItem(CCmdUI* ui, BOOL on)
{
    if (ui->IsPopup())
        ui->EnablePopupItem(on);
    else
        ui->Enable(on);
}

} // namespace

void BeginCmdUI(CCmdUI* ui, int defaultState)
{
    g_cmdUI = ui;
    // Any value but -1 and 0 enables the item.
    if (ui && defaultState != -1)
        ui->Enable(defaultState != 0);
}

BOOL EnableCmdId(UINT id)
{
    CCmdUI* ui = UpdatingId(id);
    if (!ui)
        return FALSE;
    EnableItem(ui, TRUE);
    return TRUE;
}

BOOL DisableCmdId(UINT id)
{
    CCmdUI* ui = UpdatingId(id);
    if (!ui)
        return FALSE;
    EnableItem(ui, FALSE);
    return TRUE;
}

BOOL EnableCmdRange(UINT first, UINT last)
{
    // Both ends of the range count as inside.
    if (!g_cmdUI || g_cmdUI->m_nID < first || g_cmdUI->m_nID > last)
        return FALSE;
    EnableItem(g_cmdUI, TRUE);
    return TRUE;
}

BOOL SetCmdIdCheck(UINT id, int check)
{
    CCmdUI* ui = UpdatingId(id);
    if (!ui || ui->IsPopup())
        return FALSE;
    ui->SetCheck(check);
    return TRUE;
}

BOOL SetCmdIdText(UINT id, const char* text)
{
    CCmdUI* ui = UpdatingId(id);
    if (!ui || ui->IsPopup() || !text)
        return FALSE;
    ui->SetText(text);
    return TRUE;
}

BOOL GetCmdIdMenuText(UINT id, char* buffer, size_t size)
{
    CCmdUI* ui = UpdatingId(id);
    if (!ui || !ui->HasMenu() || !buffer || size == 0)
        return FALSE;
    return ui->GetMenuText(buffer, size);
}

UINT NextControlId()
{
    UINT id = g_nextControlId.load();
    UINT next;
    do {
        next = id >= 0x7FFF ? kFirstControlId : id + 1;
    } while (!g_nextControlId.compare_exchange_weak(id, next));
    return id;
}
