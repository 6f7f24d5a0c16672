/*
 * Keeps accelerator tables and turns matching key messages into WM_COMMAND. Registered entries
 * wait in g_resources until LoadAccelerators copies them into a new table, whose address is the
 * handle. Live handles are listed in g_tables and looked up there before a table is read, so a
 * destroyed or unknown handle is refused. TranslateAccelerator takes the first entry that fits,
 * lets the window update its menu, and sends the command unless it is greyed or disabled.
 */
#include "platform/win/Accelerator.h"

#include <map>
#include <set>
#include <vector>

#include "platform/win/Input.h"
#include "platform/win/Menu.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Window.h"

struct AccelTable {
    std::vector<ACCEL> entries;
};

namespace {
std::set<HACCEL> g_tables;
std::map<UINT, std::vector<ACCEL>> g_resources;

// The sub-menu of menu that holds the command, or null.
HMENU PopupHolding(HMENU menu, UINT command)
{
    // Searches depth first and gives the innermost menu that holds the item directly, which may be
    // the starting menu itself. An item that opens a sub-menu is searched, not compared.
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        if (HMENU sub = GetSubMenu(menu, i)) {
            if (HMENU inner = PopupHolding(sub, command))
                return inner;
        } else if (GetMenuItemID(menu, i) == command) {
            return menu;
        }
    }
    return nullptr;
}
} // namespace

HACCEL CreateAcceleratorTable(const ACCEL* entries, int count)
{
    if (!entries || count <= 0)
        return nullptr;
    auto* table = new AccelTable;
    table->entries.assign(entries, entries + count);
    g_tables.insert(table);
    return table;
}

BOOL DestroyAcceleratorTable(HACCEL table)
{
    // The handle leaves the set before the table is freed, so destroying it twice answers FALSE
    // the second time.
    if (!g_tables.erase(table))
        return FALSE;
    delete table;
    return TRUE;
}

int CopyAcceleratorTable(HACCEL table, ACCEL* entries, int count)
{
    if (!g_tables.count(table))
        return 0;
    int n = static_cast<int>(table->entries.size());
    if (!entries)
        return n;
    n = std::min(n, count);
    for (int i = 0; i < n; ++i)
        entries[i] = table->entries[static_cast<size_t>(i)];
    return n;
}

bool RegisterAcceleratorResource(UINT id, const ACCEL* entries, int count)
{
    if (!entries || count <= 0)
        return false;
    g_resources[id].assign(entries, entries + count);
    return true;
}

HACCEL LoadAccelerators(LPVOID, LPCSTR name)
{
    // The name is a resource number carried in the pointer, so only values up to 0xFFFF are
    // accepted. A larger value is a real string address, and names given as text are not looked
    // up.
    if (!name || reinterpret_cast<uintptr_t>(name) >> 16)
        return nullptr;
    auto it = g_resources.find(static_cast<UINT>(reinterpret_cast<uintptr_t>(name)));
    if (it == g_resources.end())
        return nullptr;
    // The new table has its own copy of the entries, so destroying it leaves the resource ready to
    // be loaded again.
    return CreateAcceleratorTable(it->second.data(), static_cast<int>(it->second.size()));
}

int TranslateAccelerator(HWND hwnd, HACCEL table, LPMSG msg)
{
    if (!msg || !g_tables.count(table) || !IsWindow(hwnd))
        return 0;
    bool keyMessage = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
    bool charMessage = msg->message == WM_CHAR || msg->message == WM_SYSCHAR;
    if (!keyMessage && !charMessage)
        return 0;
    // GetKeyState is negative while a key is down, so held collects the modifiers in the same bits
    // that fVirt uses.
    BYTE held = 0;
    if (GetKeyState(VK_SHIFT) < 0)
        held |= FSHIFT;
    if (GetKeyState(VK_CONTROL) < 0)
        held |= FCONTROL;
    if (GetKeyState(VK_MENU) < 0)
        held |= FALT;
    for (const ACCEL& a : table->entries) {
        bool virtualKey = (a.fVirt & FVIRTKEY) != 0;
        // Virtual-key entries answer only to key-down messages and character entries only to
        // character messages.
        if (virtualKey != keyMessage || a.key != static_cast<WORD>(msg->wParam))
            continue;
        // The modifiers must match exactly: an entry for Ctrl+S has FCONTROL (0x08), so with Shift
        // also down held is 0x0C and the entry is passed over.
        if (virtualKey && (a.fVirt & (FSHIFT | FCONTROL | FALT)) != held)
            continue;
        // Shift and Ctrl have already shaped the character, so only Alt is compared.
        if (!virtualKey && ((a.fVirt & FALT) != 0) != ((held & FALT) != 0))
            continue;
        // A command greyed in the window's menu is not sent; the menu is brought up to date first.
        if (HMENU menu = GetMenu(hwnd)) {
            // SendMessage returns after the window has handled the message, so the state read
            // below is the updated one. A command found in no menu skips that test and is sent.
            SendMessage(hwnd, WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
            if (HMENU popup = PopupHolding(menu, a.cmd)) {
                SendMessage(hwnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), 0);
                // Answers 1 although nothing is sent: the key counts as used, so the caller does
                // not pass it on as ordinary input.
                if (GetMenuState(popup, a.cmd, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED))
                    return 1;
            }
        }
        SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
        return 1;
    }
    return 0;
}
