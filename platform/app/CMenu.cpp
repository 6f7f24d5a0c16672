/*
 * Wraps menu handles in objects and writes the answers of command-update handlers back into menu
 * items. An object filled by CreateMenu, CreatePopupMenu, LoadMenu or Attach owns its handle,
 * while the wrappers made by FromHandle sit in one shared map and do not. To refresh a pop-up,
 * UpdateMenuItems walks it by position and hands the target a CMenuCmdUI, whose overrides change
 * the item at m_nIndex.
 */
#include "platform/app/CMenu.h"

#include <map>
#include <memory>
#include <vector>

#include "platform/app/CCmdTarget.h"
#include "platform/app/CWnd.h"
#include "platform/win/Input.h"

namespace {
std::map<HMENU, std::unique_ptr<CMenu>> g_wrappers;
} // namespace

CMenu::~CMenu()
{
    // Detach and DestroyMenu leave m_hMenu null, so the menu is not destroyed a second time here.
    if (m_hMenu && m_owned)
        ::DestroyMenu(m_hMenu);
}

CMenu* CMenu::FromHandle(HMENU menu)
{
    if (!menu || !IsMenu(menu))
        return nullptr;
    // The first request for a handle inserts an empty slot; later requests find it filled and
    // return the same pointer, which the map keeps owning.
    auto& slot = g_wrappers[menu];
    if (!slot) {
        slot = std::make_unique<CMenu>();
        slot->m_hMenu = menu;
        slot->m_owned = false;
    }
    return slot.get();
}

BOOL CMenu::Attach(HMENU menu)
{
    // An object that already holds a menu refuses another, since overwriting the handle would lose
    // the first menu.
    if (m_hMenu || !IsMenu(menu))
        return FALSE;
    m_hMenu = menu;
    m_owned = true;
    return TRUE;
}

HMENU CMenu::Detach()
{
    HMENU menu = m_hMenu;
    m_hMenu = nullptr;
    return menu;
}

BOOL CMenu::CreateMenu()
{
    // The test comes before the creation, as a new menu that Attach then refused would have no
    // owner. A failed creation gives FALSE through Attach.
    return m_hMenu ? FALSE : Attach(::CreateMenu());
}
BOOL CMenu::CreatePopupMenu()
{
    return m_hMenu ? FALSE : Attach(::CreatePopupMenu());
}

BOOL CMenu::LoadMenu(UINT resourceId)
{
    if (m_hMenu)
        return FALSE;
    HMENU menu = ::LoadMenu(nullptr, MAKEINTRESOURCE(resourceId));
    return menu ? Attach(menu) : FALSE;
}

BOOL CMenu::DestroyMenu()
{
    // Ownership is not consulted: called on a wrapper from FromHandle, this destroys the menu too.
    if (!m_hMenu)
        return FALSE;
    BOOL ok = ::DestroyMenu(m_hMenu);
    m_hMenu = nullptr;
    return ok;
}

BOOL CMenu::AppendMenu(UINT flags, UINT_PTR idOrPopup, LPCSTR text)
{
    return ::AppendMenu(m_hMenu, flags, idOrPopup, text);
}

BOOL CMenu::InsertMenu(UINT position, UINT flags, UINT_PTR idOrPopup, LPCSTR text)
{
    return ::InsertMenu(m_hMenu, position, flags, idOrPopup, text);
}

BOOL CMenu::ModifyMenu(UINT position, UINT flags, UINT_PTR idOrPopup, LPCSTR text)
{
    return ::ModifyMenu(m_hMenu, position, flags, idOrPopup, text);
}

BOOL CMenu::DeleteMenu(UINT position, UINT flags)
{
    return ::DeleteMenu(m_hMenu, position, flags);
}
BOOL CMenu::RemoveMenu(UINT position, UINT flags)
{
    return ::RemoveMenu(m_hMenu, position, flags);
}

UINT CMenu::GetMenuItemCount() const
{
    int n = ::GetMenuItemCount(m_hMenu);
    // Failure becomes 0xFFFFFFFF rather than 0, which keeps it apart from an empty menu.
    return n < 0 ? 0xFFFFFFFFu : static_cast<UINT>(n);
}

UINT CMenu::GetMenuItemID(int position) const
{
    return ::GetMenuItemID(m_hMenu, position);
}
CMenu* CMenu::GetSubMenu(int position) const
{
    // The result belongs to the wrapper map, so callers must not delete it; an item without a
    // sub-menu gives null.
    return FromHandle(::GetSubMenu(m_hMenu, position));
}
UINT CMenu::CheckMenuItem(UINT item, UINT flags)
{
    return ::CheckMenuItem(m_hMenu, item, flags);
}
UINT CMenu::EnableMenuItem(UINT item, UINT flags)
{
    return ::EnableMenuItem(m_hMenu, item, flags);
}
UINT CMenu::GetMenuState(UINT item, UINT flags) const
{
    return ::GetMenuState(m_hMenu, item, flags);
}

int CMenu::GetMenuString(UINT item, LPSTR buffer, int size, UINT flags) const
{
    return ::GetMenuString(m_hMenu, item, buffer, size, flags);
}

int CMenu::GetMenuString(UINT item, CString& text, UINT flags) const
{
    // The first call only measures. For "Open" n is 4, so the buffer gets 5 bytes, the last for
    // the terminating zero.
    int n = ::GetMenuString(m_hMenu, item, nullptr, 0, flags);
    std::vector<char> buffer(static_cast<size_t>(n) + 1, 0);
    ::GetMenuString(m_hMenu, item, buffer.data(), n + 1, flags);
    text = CString(buffer.data());
    return n;
}

BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, LPCRECT rect)
{
    return ::TrackPopupMenu(m_hMenu, flags, x, y, 0, owner ? owner->m_hWnd : nullptr, rect);
}

void CMenuCmdUI::Enable(BOOL on)
{
    CCmdUI::Enable(on);
    if (m_pMenu)
        m_pMenu->EnableMenuItem(m_nIndex, MF_BYPOSITION | (on ? MF_ENABLED : (MF_DISABLED | MF_GRAYED)));
}

void CMenuCmdUI::SetCheck(int check)
{
    if (m_pMenu)
        m_pMenu->CheckMenuItem(m_nIndex, MF_BYPOSITION | (check ? MF_CHECKED : MF_UNCHECKED));
}

void CMenuCmdUI::SetText(const char* text)
{
    if (!m_pMenu || !text)
        return;
    // The item keeps its id and states; only its text changes.
    UINT state = m_pMenu->GetMenuState(m_nIndex, MF_BYPOSITION) &
                 (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_MENUBREAK | MF_MENUBARBREAK);
    // ModifyMenu sets the item's flags anew, so without state a checked or greyed item would lose
    // its mark.
    m_pMenu->ModifyMenu(m_nIndex, MF_BYPOSITION | MF_STRING | state, m_nID, text);
}

void CMenuCmdUI::EnablePopupItem(BOOL on)
{
    if (m_pMenu)
        m_pMenu->EnableMenuItem(m_nIndex, MF_BYPOSITION | (on ? MF_ENABLED : (MF_DISABLED | MF_GRAYED)));
}

BOOL CMenuCmdUI::GetMenuText(char* buffer, size_t size) const
{
    // Without a menu or a usable buffer the base class answers instead.
    if (!m_pMenu || !buffer || size == 0)
        return CCmdUI::GetMenuText(buffer, size);
    m_pMenu->GetMenuString(m_nIndex, buffer, static_cast<int>(size), MF_BYPOSITION);
    return TRUE;
}

void UpdateMenuItems(CMenu* popup, CCmdTarget* target, BOOL disableIfNoHandler)
{
    if (!popup || !target)
        return;
    CMenuCmdUI ui;
    ui.m_pMenu = popup;
    ui.m_nIndexMax = popup->GetMenuItemCount();
    // One ui object serves the whole walk, so m_nIndex and m_nID must both be set for an item
    // before DoUpdate lets handlers act on it.
    for (ui.m_nIndex = 0; ui.m_nIndex < ui.m_nIndexMax; ++ui.m_nIndex) {
        ui.m_nID = popup->GetMenuItemID(static_cast<int>(ui.m_nIndex));
        if (ui.m_nID == 0)
            continue; // separator
        if (ui.m_nID == 0xFFFFFFFFu)
            continue; // sub-menu: updated when it opens
        ui.m_pSubMenu = nullptr;
        ui.DoUpdate(target, disableIfNoHandler);
        // A handler may have removed or added items.
        ui.m_nIndexMax = popup->GetMenuItemCount();
    }
}
