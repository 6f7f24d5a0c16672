#pragma once
// The framework's command-update object: handed to an update handler for one menu item, tool-bar button
// or control, it carries the command id and position and takes the enable, check and text states.
// This base knows no menus; the window layer derives the forms that act on real menus and controls.

#include <cstddef>

#include "platform/core/WinTypes.h"

class CCmdTarget;
class CMenu;
class CWnd;

class CCmdUI {
public:
    CCmdUI() = default;
    virtual ~CCmdUI() = default;

    // The command id being updated, and its position in its menu or bar.
    UINT m_nID { 0 };
    UINT m_nIndex { 0 };
    UINT m_nIndexMax { 0 };
    // The menu being updated (null for bars and controls); m_pSubMenu is set when the item at m_nIndex
    // opens a pop-up menu rather than carrying a command. m_pOther is the bar or control being updated.
    CMenu* m_pMenu { nullptr };
    CMenu* m_pSubMenu { nullptr };
    CWnd* m_pOther { nullptr };
    // Set once a handler has called Enable, so the caller knows the state was decided.
    BOOL m_bEnableChanged { FALSE };

    bool HasMenu() const { return m_pMenu != nullptr; }
    bool IsPopup() const { return m_pSubMenu != nullptr; }

    virtual void Enable(BOOL on = TRUE);
    // 0 unchecked, 1 checked, 2 indeterminate.
    virtual void SetCheck(int check = 1);
    virtual void SetText(const char* text);
    // Greys or enables a pop-up item by its position in m_pMenu.
    virtual void EnablePopupItem(BOOL on);
    // Copies the menu item's text into buffer (size bytes, terminated); FALSE when there is no menu text.
    virtual BOOL GetMenuText(char* buffer, size_t size) const;

    // Asks target (and the targets it routes to) for the update handler of m_nID and runs it. When no
    // handler decides and disableIfNoHandler is set, the item is disabled unless some target handles the
    // command itself. Answers whether an update handler ran.
    BOOL DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler);
    // Set by an update handler to let the search go on to the next target.
    BOOL m_bContinueRouting { FALSE };
};
