#pragma once
// Menus: menu bars and pop-up menus as trees of items (command, separator, sub-menu) with check, grey and
// column-break states; menus loaded from the program's menu resources (registered as text); pop-up menus
// tracked modally. Tests answer pop-up menus through a responder, as they answer message boxes.

#include <functional>
#include <string>

#include "platform/core/CRect.h"
#include "platform/core/WinTypes.h"
#include "platform/win/WinDefs.h"

constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_UNCHECKED = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_MENUBARBREAK = 0x0020;
constexpr UINT MF_MENUBREAK = 0x0040;
constexpr UINT MF_HILITE = 0x0080;
constexpr UINT MF_OWNERDRAW = 0x0100;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MF_SEPARATOR = 0x0800;
constexpr UINT MF_DEFAULT = 0x1000;

constexpr UINT TPM_LEFTBUTTON = 0x0000;
constexpr UINT TPM_RIGHTBUTTON = 0x0002;
constexpr UINT TPM_LEFTALIGN = 0x0000;
constexpr UINT TPM_CENTERALIGN = 0x0004;
constexpr UINT TPM_RIGHTALIGN = 0x0008;
constexpr UINT TPM_TOPALIGN = 0x0000;
constexpr UINT TPM_NONOTIFY = 0x0080;
constexpr UINT TPM_RETURNCMD = 0x0100;

HMENU CreateMenu();
HMENU CreatePopupMenu();
// Destroys the menu and its sub-menus.
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);
// idOrPopup is a command id, or the sub-menu's handle with MF_POPUP.
BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR idOrPopup, LPCSTR text);
BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCSTR text);
BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCSTR text);
// Removes an item; DeleteMenu also destroys its sub-menu.
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);
int GetMenuItemCount(HMENU menu);
// The item's command id; 0xFFFFFFFF for a sub-menu, 0 for a separator or a wrong position.
UINT GetMenuItemID(HMENU menu, int position);
HMENU GetSubMenu(HMENU menu, int position);
// Answer the previous state, 0xFFFFFFFF when there is no such item.
DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags);
UINT EnableMenuItem(HMENU menu, UINT item, UINT flags);
// MF_* state bits of the item (for a sub-menu the item count in the high byte), 0xFFFFFFFF when missing.
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
int GetMenuString(HMENU menu, UINT item, LPSTR buffer, int size, UINT flags);

BOOL SetMenu(HWND hwnd, HMENU menu);
HMENU GetMenu(HWND hwnd);
BOOL DrawMenuBar(HWND hwnd);

// Registers the program's menu resource id as text, one item per line, indented by four spaces per level:
//   "POPUP <text>", "<id> <text>" (text may hold "\t" before a shortcut), "SEPARATOR", and flags after a '|'
//   ("GRAYED", "CHECKED", "MENUBREAK"). Answers false (nothing registered) for malformed text.
bool RegisterMenuResource(UINT id, const char* text);
HMENU LoadMenu(LPVOID instance, LPCSTR name);

// Shows a pop-up menu at a screen point for owner, who first gets WM_INITMENUPOPUP. The chosen command is sent
// as WM_COMMAND, or answered with TPM_RETURNCMD (0 when nothing was chosen).
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* rect);
// Test support: answers every pop-up menu instead of the user (0 = dismissed); null restores the default.
using PopupMenuResponder = std::function<UINT(HMENU menu, POINT at)>;
void SetPopupMenuResponder(PopupMenuResponder responder);

// Test and drawing support: the item's text and its flags by position.
struct MenuItemInfo {
    UINT flags { 0 };
    UINT id { 0 };
    HMENU popup { nullptr };
    const char* text { "" };
};
BOOL GetMenuItemInfoAt(HMENU menu, int position, MenuItemInfo* info);

// A menu text's access letter: the character after a single '&' ("&&" is a literal '&'); 0 when it has none.
char MenuAccessLetter(const char* text);
// A menu text as it is shown: access marks left out and "&&" as one '&' (Windows-1252, like the text).
std::string MenuLabel(const char* text);
