#pragma once
// The framework's menu object over a menu handle, and the command-update object that applies update handlers
// to the items of a menu (enable, check, text) by position.

#include "platform/app/CCmdUI.h"
#include "platform/app/CObject.h"
#include "platform/core/CString.h"
#include "platform/win/Menu.h"

class CWnd;

class CMenu : public CObject {
public:
    CMenu() = default;
    // Destroys the menu it holds (a detached or wrapped handle is left alone).
    ~CMenu() override;
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    HMENU m_hMenu { nullptr };
    operator HMENU() const { return m_hMenu; }
    HMENU GetSafeHmenu() const { return m_hMenu; }

    // A wrapper for a handle; it lives as long as the program and never destroys the menu.
    static CMenu* FromHandle(HMENU menu);
    BOOL Attach(HMENU menu);
    HMENU Detach();

    BOOL CreateMenu();
    BOOL CreatePopupMenu();
    BOOL LoadMenu(UINT resourceId);
    BOOL DestroyMenu();

    BOOL AppendMenu(UINT flags, UINT_PTR idOrPopup = 0, LPCSTR text = nullptr);
    BOOL InsertMenu(UINT position, UINT flags, UINT_PTR idOrPopup = 0, LPCSTR text = nullptr);
    BOOL ModifyMenu(UINT position, UINT flags, UINT_PTR idOrPopup = 0, LPCSTR text = nullptr);
    BOOL DeleteMenu(UINT position, UINT flags);
    BOOL RemoveMenu(UINT position, UINT flags);
    UINT GetMenuItemCount() const;
    UINT GetMenuItemID(int position) const;
    CMenu* GetSubMenu(int position) const;
    UINT CheckMenuItem(UINT item, UINT flags);
    UINT EnableMenuItem(UINT item, UINT flags);
    UINT GetMenuState(UINT item, UINT flags) const;
    int GetMenuString(UINT item, LPSTR buffer, int size, UINT flags) const;
    int GetMenuString(UINT item, CString& text, UINT flags) const;
    BOOL TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, LPCRECT rect = nullptr);

private:
    bool m_owned { true };
};

// Applies an update handler's answers to one menu item (m_pMenu, m_nIndex).
class CMenuCmdUI : public CCmdUI {
public:
    void Enable(BOOL on = TRUE) override;
    void SetCheck(int check = 1) override;
    void SetText(const char* text) override;
    void EnablePopupItem(BOOL on) override;
    BOOL GetMenuText(char* buffer, size_t size) const override;
};

// Runs the update handlers of target over every item of popup (sub-menus are left for when they open).
// Items without an update handler are greyed when disableIfNoHandler is set and nothing handles the command.
void UpdateMenuItems(CMenu* popup, CCmdTarget* target, BOOL disableIfNoHandler);
