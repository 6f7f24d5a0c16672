/*
 * Loads a menu resource, edits the items of its first sub-menu by zero-based position and shows it
 * as a pop-up. LoadPopup keeps two handles: the loaded menu, which owns the other and is the one
 * destroyed, and the sub-menu, on which the item calls and Track work. No item data is kept here;
 * texts, states and ids are read back from the menu itself.
 */
#include "foundation/CPopupMenu.h"

#include <algorithm>
#include <cstring>

#include "platform/app/CWinApp.h"
#include "platform/app/CWnd.h"
#include "platform/win/Menu.h"
#include "platform/win/MessageQueue.h"

CPopupMenu::~CPopupMenu()
{
    Release();
}

void CPopupMenu::Release()
{
    // Destroying the loaded menu destroys its sub-menus too, so m_popup is only cleared.
    if (m_loaded != nullptr)
        ::DestroyMenu(m_loaded);
    m_loaded = nullptr;
    m_popup = nullptr;
}

BOOL CPopupMenu::LoadPopup(UINT id)
{
    Release();
    m_loaded = ::LoadMenu(nullptr, MAKEINTRESOURCE(id));
    if (m_loaded == nullptr)
        return FALSE;
    m_popup = ::GetSubMenu(m_loaded, 0);
    if (m_popup == nullptr) {
        Release();
        return FALSE;
    }
    return TRUE;
}

void CPopupMenu::CheckItem(int position, BOOL flag)
{
    ::CheckMenuItem(m_popup, static_cast<UINT>(position), MF_BYPOSITION | (flag ? MF_CHECKED : MF_UNCHECKED));
}

void CPopupMenu::EnableItem(int position)
{
    ::EnableMenuItem(m_popup, static_cast<UINT>(position), MF_BYPOSITION | MF_ENABLED);
}

void CPopupMenu::DisableItem(int position)
{
    ::EnableMenuItem(m_popup, static_cast<UINT>(position), MF_BYPOSITION | MF_GRAYED);
}

void CPopupMenu::GetItemText(int position, char* buffer, size_t size) const
{
    if (buffer == nullptr || size == 0)
        return;
    buffer[0] = '\0';
    // A size of 100 gives a limit of 32, so 31 characters and the terminator; a size of 10 leaves
    // 9 characters.
    const int limit = static_cast<int>(std::min<size_t>(size, 32));
    ::GetMenuString(m_popup, static_cast<UINT>(position), buffer, limit, MF_BYPOSITION);
    buffer[limit - 1] = '\0';
}

void CPopupMenu::SetItemText(int position, const char* text)
{
    // ModifyMenu replaces the item's flags, so the check and gray marks are read first and passed
    // back with the new text.
    const UINT state = ::GetMenuState(m_popup, static_cast<UINT>(position), MF_BYPOSITION);
    if (state == 0xFFFFFFFFu)
        return;
    ::ModifyMenu(m_popup, static_cast<UINT>(position), MF_BYPOSITION | MF_STRING | (state & (MF_CHECKED | MF_GRAYED)),
                 GetItemId(position), text);
}

UINT CPopupMenu::GetItemId(int position) const
{
    return ::GetMenuItemID(m_popup, position);
}

void CPopupMenu::SetItemId(int position, UINT id)
{
    char text[256] {};
    ::GetMenuString(m_popup, static_cast<UINT>(position), text, sizeof text, MF_BYPOSITION);
    const UINT state = ::GetMenuState(m_popup, static_cast<UINT>(position), MF_BYPOSITION);
    if (state == 0xFFFFFFFFu)
        return;
    ::ModifyMenu(m_popup, static_cast<UINT>(position), MF_BYPOSITION | MF_STRING | (state & (MF_CHECKED | MF_GRAYED)),
                 id, text);
}

void CPopupMenu::DeleteItem(int position)
{
    ::DeleteMenu(m_popup, static_cast<UINT>(position), MF_BYPOSITION);
}

void CPopupMenu::InsertItem(int position, const char* text)
{
    UINT flags = MF_BYPOSITION | MF_STRING;
    // Positions 30 and 60 open new columns. The id is position + 1 because an id of 0 for the
    // first item would look to Track like no choice.
    if (position > 0 && position % kColumnLength == 0)
        flags |= MF_MENUBARBREAK;
    ::InsertMenu(m_popup, static_cast<UINT>(position), flags, static_cast<UINT_PTR>(position + 1), text);
}

int CPopupMenu::Track(int x, int y)
{
    if (m_popup == nullptr)
        return -1;
    CWnd* owner = AfxGetMainWnd();
    const UINT chosen = static_cast<UINT>(::TrackPopupMenu(m_popup, TPM_RETURNCMD | TPM_NONOTIFY, x, y, 0,
                                                           owner != nullptr ? owner->m_hWnd : nullptr, nullptr));
    if (chosen != 0) {
        const int count = ::GetMenuItemCount(m_popup);
        // The menu answers an id, not a position; when two items share an id, the first one's
        // position is returned.
        for (int i = 0; i < count; ++i)
            if (::GetMenuItemID(m_popup, i) == chosen)
                return i;
    }
    MSG msg;
    ::PeekMessage(&msg, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE);
    return -1;
}
