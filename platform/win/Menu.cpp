/*
 * Keeps menus as trees of MenuObject whose handles are plain pointers, valid only while they are
 * listed in g_menus. Operations on items go through a validity check and mostly through FindItem,
 * which resolves a position or a command to an item and the menu that holds it. Menu resources are
 * stored as text, tested by parsing when they are registered and parsed afresh at each load.
 * TrackPopupMenu lets the owner update the tree, shows it, checks the choice and then returns the
 * command or posts it.
 */
#include "platform/win/Menu.h"

#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/Ansi.h"
#include "platform/win/MenuObject.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/PopupMenuWidget.h"
#include "platform/win/Window.h"
#include "platform/win/WindowTable.h"

namespace {
// Every menu made by MenuMake is in here until DestroyTree removes it. Handles are looked up in it
// before they are followed.
std::set<HMENU> g_menus;
// The source text, not a built menu, so each load can produce a tree of its own.
std::map<UINT, std::string> g_menuResources;
// When set, it answers TrackPopupMenu in place of the pop-up widget.
PopupMenuResponder g_menuResponder;
// Menus set on windows, so a window's menu is found from its handle.
std::map<HWND, HMENU> g_windowMenus;

// The state flags an item may store. Flags that only say how to find an item, such as
// MF_BYPOSITION, are masked off by MakeItem.
constexpr UINT kStateBits =
    MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_MENUBARBREAK | MF_MENUBREAK | MF_HILITE | MF_DEFAULT;

// Compares the pointer without following it, so a handle that has been destroyed can still be
// asked about.
bool MenuValid(HMENU menu)
{
    return menu && g_menus.count(menu);
}

HMENU MenuMake(bool popup)
{
    auto* m = new MenuObject;
    m->isPopup = popup;
    g_menus.insert(m);
    return m;
}

// The item an operation means: by position, or by command anywhere in the tree.
MenuObject::Item* FindItem(HMENU menu, UINT item, UINT flags, HMENU* owner = nullptr, int* index = nullptr)
{
    // The result points into the owner's item vector, so inserting or erasing there makes it
    // invalid. The optional owner and index tell callers where to do that.
    if (!MenuValid(menu))
        return nullptr;
    // A position counts among this menu's own items only; sub-menus are not searched.
    if (flags & MF_BYPOSITION) {
        if (item >= menu->items.size())
            return nullptr;
        if (owner)
            *owner = menu;
        if (index)
            *index = static_cast<int>(item);
        return &menu->items[item];
    }
    // Depth first in item order, so if a command id occurs twice the first one met is used.
    // Separators and pop-up items are not matched by id.
    for (size_t i = 0; i < menu->items.size(); ++i) {
        MenuObject::Item& it = menu->items[i];
        if (!it.popup && !(it.flags & MF_SEPARATOR) && it.id == item) {
            if (owner)
                *owner = menu;
            if (index)
                *index = static_cast<int>(i);
            return &it;
        }
        // The recursion fills in owner and index with the sub-menu that really holds the item, not
        // the menu the search began in.
        if (it.popup)
            if (MenuObject::Item* found = FindItem(it.popup, item, flags, owner, index))
                return found;
    }
    return nullptr;
}

MenuObject::Item MakeItem(UINT flags, UINT_PTR idOrPopup, LPCSTR text)
{
    MenuObject::Item item;
    item.flags = flags & (kStateBits | MF_SEPARATOR | MF_POPUP);
    // For a pop-up the argument is a menu handle, not a number, and the item's id is left at its
    // default. The attached menu is marked as a pop-up even if CreateMenu made it.
    if (flags & MF_POPUP) {
        item.popup = reinterpret_cast<HMENU>(idOrPopup);
        if (item.popup)
            item.popup->isPopup = true;
    } else {
        item.id = static_cast<UINT>(idOrPopup);
    }
    if (text && !(flags & MF_SEPARATOR))
        item.text = text;
    return item;
}

// Sub-menus go first. The validity check makes a second visit harmless, for instance when a
// sub-menu was already destroyed by its own handle.
void DestroyTree(HMENU menu)
{
    if (!MenuValid(menu))
        return;
    for (auto& it : menu->items)
        if (it.popup)
            DestroyTree(it.popup);
    g_menus.erase(menu);
    delete menu;
}

// One meaningful line of a menu text: its depth, which is the indent divided by four, and its
// content without the indent.
struct ParsedLine {
    int level;
    std::string body;
};

// Reads the items of one level. The index i is shared with the recursive calls, so after a
// sub-menu the parent goes on at the first line the child did not take.
bool ParseInto(HMENU menu, const std::vector<ParsedLine>& lines, size_t& i, int level)
{
    while (i < lines.size()) {
        const ParsedLine& line = lines[i];
        // A shallower line belongs to a parent level: it is left unread and this level is
        // complete.
        if (line.level < level)
            return true;
        // Only a POPUP line opens a deeper level, and its children are read by the recursion, so a
        // deeper line met here is an indent error.
        if (line.level > level)
            return false;
        std::string body = line.body;
        UINT flags = 0;
        // Options follow the last bar. The line "100 &Open | GRAYED" gives the body "100 &Open",
        // with the blank before the bar trimmed, and the flag MF_GRAYED.
        if (size_t bar = body.rfind('|'); bar != std::string::npos) {
            std::string extra = body.substr(bar + 1);
            body = body.substr(0, bar);
            while (!body.empty() && body.back() == ' ')
                body.pop_back();
            if (extra.find("GRAYED") != std::string::npos)
                flags |= MF_GRAYED;
            if (extra.find("CHECKED") != std::string::npos)
                flags |= MF_CHECKED;
            if (extra.find("MENUBREAK") != std::string::npos)
                flags |= MF_MENUBREAK;
        }
        std::string text;
        for (size_t k = 0; k < body.size(); ++k) {
            // The two characters backslash and t become a real tab; a backslash before anything
            // else stays as written.
            if (body[k] == '\\' && k + 1 < body.size() && body[k + 1] == 't') {
                text += '\t';
                ++k;
            } else {
                text += body[k];
            }
        }
        // Advanced before the item is handled, so the recursion for a POPUP starts at the line
        // below it.
        ++i;
        if (text == "SEPARATOR") {
            AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
        } else if (text.rfind("POPUP ", 0) == 0) {
            HMENU sub = CreatePopupMenu();
            // Attached before its own lines are read, so if one of them fails, destroying the root
            // menu in Parse frees this sub-menu too.
            AppendMenu(menu, MF_POPUP | flags, reinterpret_cast<UINT_PTR>(sub), text.substr(6).c_str());
            if (!ParseInto(sub, lines, i, level + 1))
                return false;
        } else {
            size_t space = text.find(' ');
            // A command line needs a number, a space and a text; one without a space fails the
            // whole menu.
            if (space == std::string::npos || space == 0)
                return false;
            char* end = nullptr;
            const std::string number = text.substr(0, space);
            unsigned long id = std::strtoul(number.c_str(), &end, 10);
            // Anything left after the digits, as in "12a", or a number above 65535 is refused,
            // since command ids have 16 bits.
            if (!end || *end || id > 0xFFFF)
                return false;
            AppendMenu(menu, MF_STRING | flags, id, text.substr(space + 1).c_str());
        }
    }
    return true;
}

HMENU Parse(const std::string& text)
{
    std::vector<ParsedLine> lines;
    std::istringstream in(text);
    std::string raw;
    while (std::getline(in, raw)) {
        if (!raw.empty() && raw.back() == '\r')
            raw.pop_back();
        size_t spaces = raw.find_first_not_of(' ');
        // Blank lines and lines whose first visible character is '#' are skipped before the indent
        // is checked, so comments may be indented freely.
        if (spaces == std::string::npos || raw[spaces] == '#')
            continue;
        if (spaces % 4)
            return nullptr;
        lines.push_back(ParsedLine { static_cast<int>(spaces / 4), raw.substr(spaces) });
    }
    HMENU menu = CreateMenu();
    size_t i = 0;
    // The caller gets a complete menu or null; a partly built tree is destroyed here.
    if (!ParseInto(menu, lines, i, 0) || i != lines.size()) {
        DestroyMenu(menu);
        return nullptr;
    }
    return menu;
}
} // namespace

HMENU CreateMenu()
{
    return MenuMake(false);
}
HMENU CreatePopupMenu()
{
    return MenuMake(true);
}

BOOL DestroyMenu(HMENU menu)
{
    if (!MenuValid(menu))
        return FALSE;
    // Windows that used this menu are taken out of the map. Their records still hold the handle,
    // which is why GetMenu checks it again.
    for (auto it = g_windowMenus.begin(); it != g_windowMenus.end();)
        it = it->second == menu ? g_windowMenus.erase(it) : std::next(it);
    DestroyTree(menu);
    return TRUE;
}

BOOL IsMenu(HMENU menu)
{
    return MenuValid(menu) ? TRUE : FALSE;
}

BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR idOrPopup, LPCSTR text)
{
    // An attached sub-menu must exist already. From then on it belongs to the tree and is
    // destroyed with it.
    if (!MenuValid(menu) || ((flags & MF_POPUP) && !MenuValid(reinterpret_cast<HMENU>(idOrPopup))))
        return FALSE;
    menu->items.push_back(MakeItem(flags, idOrPopup, text));
    return TRUE;
}

BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCSTR text)
{
    if (!MenuValid(menu) || ((flags & MF_POPUP) && !MenuValid(reinterpret_cast<HMENU>(idOrPopup))))
        return FALSE;
    HMENU owner = menu;
    // The default place is the end of the given menu. A position past the last item, such as
    // 0xFFFFFFFF, therefore appends.
    int index = static_cast<int>(menu->items.size());
    if (flags & MF_BYPOSITION) {
        if (position < menu->items.size())
            index = static_cast<int>(position);
    } else if (!FindItem(menu, position, flags, &owner, &index)) {
        // A command that is not found also appends to the given menu instead of failing.
        index = static_cast<int>(menu->items.size());
        owner = menu;
    }
    // The new item goes in front of the one found, which by command may be in a sub-menu, hence
    // owner and not menu.
    owner->items.insert(owner->items.begin() + index, MakeItem(flags & ~MF_BYPOSITION, idOrPopup, text));
    return TRUE;
}

BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCSTR text)
{
    // The item is replaced as a whole: state flags that are not passed again, such as a check
    // mark, are lost.
    MenuObject::Item* item = FindItem(menu, position, flags);
    if (!item)
        return FALSE;
    *item = MakeItem(flags & ~MF_BYPOSITION, idOrPopup, text);
    return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags)
{
    HMENU owner = nullptr;
    int index = 0;
    MenuObject::Item* item = FindItem(menu, position, flags, &owner, &index);
    if (!item)
        return FALSE;
    // Taken before the erase, after which item no longer points to this entry.
    HMENU sub = item->popup;
    owner->items.erase(owner->items.begin() + index);
    if (sub)
        DestroyMenu(sub);
    return TRUE;
}

BOOL RemoveMenu(HMENU menu, UINT position, UINT flags)
{
    HMENU owner = nullptr;
    int index = 0;
    if (!FindItem(menu, position, flags, &owner, &index))
        return FALSE;
    // Unlike DeleteMenu, a sub-menu is only detached: its handle stays valid and the caller has to
    // destroy or attach it again.
    owner->items.erase(owner->items.begin() + index);
    return TRUE;
}

int GetMenuItemCount(HMENU menu)
{
    return MenuValid(menu) ? static_cast<int>(menu->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position)
{
    if (!MenuValid(menu) || position < 0 || static_cast<size_t>(position) >= menu->items.size())
        return 0xFFFFFFFFu;
    const auto& it = menu->items[static_cast<size_t>(position)];
    // A sub-menu has no command, so it answers like a bad position; a separator answers 0.
    if (it.popup)
        return 0xFFFFFFFFu;
    return (it.flags & MF_SEPARATOR) ? 0 : it.id;
}

HMENU GetSubMenu(HMENU menu, int position)
{
    if (!MenuValid(menu) || position < 0 || static_cast<size_t>(position) >= menu->items.size())
        return nullptr;
    return menu->items[static_cast<size_t>(position)].popup;
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags)
{
    MenuObject::Item* it = FindItem(menu, item, flags);
    if (!it)
        return 0xFFFFFFFFu;
    DWORD old = it->flags & MF_CHECKED;
    // Only the check bit is taken from flags, so the lookup bits passed along with it don't reach
    // the item. The earlier check state is returned.
    it->flags = (it->flags & ~MF_CHECKED) | (flags & MF_CHECKED);
    return old;
}

UINT EnableMenuItem(HMENU menu, UINT item, UINT flags)
{
    MenuObject::Item* it = FindItem(menu, item, flags);
    if (!it)
        return 0xFFFFFFFFu;
    UINT old = it->flags & (MF_GRAYED | MF_DISABLED);
    // Both bits are replaced together, so passing neither enables the item again.
    it->flags = (it->flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    return old;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags)
{
    MenuObject::Item* it = FindItem(menu, item, flags);
    if (!it)
        return 0xFFFFFFFFu;
    UINT state = it->flags & (kStateBits | MF_SEPARATOR | MF_POPUP);
    // For a sub-menu the number of its items is added above the low byte: three items add 0x0300.
    if (it->popup)
        state |= static_cast<UINT>(it->popup->items.size()) << 8;
    return state;
}

int GetMenuString(HMENU menu, UINT item, LPSTR buffer, int size, UINT flags)
{
    MenuObject::Item* it = FindItem(menu, item, flags);
    if (!it)
        return 0;
    int n = static_cast<int>(it->text.size());
    // Without a buffer the full length is returned, so a caller can ask for the size first and add
    // one for the terminator.
    if (!buffer || size <= 0)
        return n;
    // Leaves room for the terminator: a text of 9 characters and a size of 5 copy 4 characters and
    // return 4.
    n = std::min(n, size - 1);
    std::memcpy(buffer, it->text.data(), static_cast<size_t>(n));
    buffer[n] = 0;
    return n;
}

BOOL SetMenu(HWND hwnd, HMENU menu)
{
    if (!IsWindow(hwnd) || (menu && !MenuValid(menu)) || (GetWindowLong(hwnd, GWL_STYLE) & WS_CHILD))
        return FALSE;
    winimpl::WindowRecord* w = winimpl::Find(hwnd);
    bool had = w->menu != nullptr;
    // The menu set before is only let go, not destroyed; it remains the caller's.
    w->menu = menu;
    if (menu)
        g_windowMenus[hwnd] = menu;
    else
        g_windowMenus.erase(hwnd);
    // The frame changes only when a menu bar appears or disappears. Exchanging one menu for
    // another does not trigger the frame update.
    if (had != (menu != nullptr))
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    return TRUE;
}

HMENU GetMenu(HWND hwnd)
{
    winimpl::WindowRecord* w = winimpl::Find(hwnd);
    if (!w || (w->style & WS_CHILD))
        return nullptr;
    // The record may still hold a menu destroyed since it was set; such a handle is reported as no
    // menu.
    return MenuValid(w->menu) ? w->menu : nullptr;
}

BOOL DrawMenuBar(HWND hwnd)
{
    winimpl::WindowRecord* w = winimpl::Find(hwnd);
    if (!w)
        return FALSE;
    winimpl::ScreenSync(*w);
    return TRUE;
}

bool RegisterMenuResource(UINT id, const char* text)
{
    if (!text)
        return false;
    // Built only to prove that the text parses. A faulty text is refused here and leaves an
    // earlier registration under the id untouched.
    HMENU probe = Parse(text);
    if (!probe)
        return false;
    DestroyMenu(probe);
    g_menuResources[id] = text;
    return true;
}

HMENU LoadMenu(LPVOID, LPCSTR name)
{
    // Only numeric ids are supported; a pointer with bits above the low 16 is a text name and
    // finds nothing.
    if (!name || reinterpret_cast<uintptr_t>(name) >> 16)
        return nullptr;
    auto it = g_menuResources.find(static_cast<UINT>(reinterpret_cast<uintptr_t>(name)));
    // Each call builds a new tree, so checking or greying items in one copy does not show in
    // another, and each copy has to be destroyed.
    return it == g_menuResources.end() ? nullptr : Parse(it->second);
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*)
{
    if (!MenuValid(menu))
        return FALSE;
    if (owner && !(flags & TPM_NONOTIFY)) {
        // The whole tree is shown at once, so each sub-menu hears now what it would hear as it opened: its items'
        // states and check marks are brought up to date before anything shows.
        std::function<bool(HMENU)> init = [&](HMENU m) {
            // The handler may change or destroy menus, so the handle is checked again before its
            // items are read.
            SendMessage(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(m), 0);
            if (!MenuValid(m))
                return false;
            // Handles are collected first because the handlers run by the recursion may change m's
            // items, which would break a loop over them.
            std::vector<HMENU> popups;
            for (const auto& it : m->items)
                if (it.popup)
                    popups.push_back(it.popup);
            // A sub-menu destroyed by an earlier sibling's handler is skipped; one that vanishes
            // while it is being initialised ends the whole call with FALSE.
            for (HMENU popup : popups)
                if (MenuValid(popup) && !init(popup))
                    return false;
            return true;
        };
        if (!init(menu) || !MenuValid(menu))
            return FALSE;
    }
    POINT at { x, y };
    UINT chosen = g_menuResponder ? g_menuResponder(menu, at) : ShowPopupMenuWidget(menu, at);
    if (chosen) {
        // Only an enabled command of this menu can be chosen.
        MenuObject::Item* item = FindItem(menu, chosen, MF_BYCOMMAND);
        if (!item || (item->flags & (MF_GRAYED | MF_DISABLED)))
            chosen = 0;
    }
    // The command goes back to the caller and nothing is posted; 0 means that nothing valid was
    // chosen.
    if (flags & TPM_RETURNCMD)
        return static_cast<BOOL>(chosen);
    // Posted, not sent, so the owner handles the command from its message queue after this call
    // has returned. Without TPM_RETURNCMD the result is TRUE even if nothing was chosen.
    if (chosen && owner)
        PostMessage(owner, WM_COMMAND, chosen, 0);
    return TRUE;
}

void SetPopupMenuResponder(PopupMenuResponder responder)
{
    g_menuResponder = std::move(responder);
}

BOOL GetMenuItemInfoAt(HMENU menu, int position, MenuItemInfo* info)
{
    if (!MenuValid(menu) || !info || position < 0 || static_cast<size_t>(position) >= menu->items.size())
        return FALSE;
    const auto& it = menu->items[static_cast<size_t>(position)];
    info->flags = it.flags;
    info->id = it.id;
    info->popup = it.popup;
    // Points into the item's own string, so it must be copied if it is needed after the item is
    // changed or its menu destroyed.
    info->text = it.text.c_str();
    return TRUE;
}

char MenuAccessLetter(const char* text)
{
    // In "Save && E&xit" the doubled '&' is stepped over and 'x' is returned. A lone '&' at the
    // end gives 0, the same as no access letter.
    for (const char* p = text; p && *p; ++p) {
        if (*p != '&')
            continue;
        if (p[1] != '&')
            return p[1];
        ++p; // a literal '&'
    }
    return 0;
}

std::string MenuLabel(const char* text)
{
    std::string label;
    for (const char* p = text; p && *p; ++p) {
        // A single '&' is dropped and a doubled one kept once, so "Save && E&xit" becomes "Save &
        // Exit". A tab and the shortcut after it stay in the label.
        if (*p == '&') {
            if (p[1] != '&')
                continue;
            ++p;
        }
        label += *p;
    }
    return label;
}
