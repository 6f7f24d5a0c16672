#pragma once
// A context menu: the first sub-menu of a menu resource (or items inserted one by one, long lists breaking into
// columns of 30), shown at a screen point and answering the position of the chosen item.

#include <cstddef>

#include "platform/app/CMenu.h"

class CPopupMenu : public CMenu {
public:
    static constexpr int kColumnLength = 30;

    CPopupMenu() = default;
    ~CPopupMenu() override;

    // Detaches any menu, loads menu resource id and keeps its first sub-menu as the pop-up.
    BOOL LoadPopup(UINT id);
    void CheckItem(int position, BOOL flag);
    void EnableItem(int position);
    void DisableItem(int position);
    // At most 31 characters, terminated.
    void GetItemText(int position, char* buffer, size_t size) const;
    void SetItemText(int position, const char* text);
    UINT GetItemId(int position) const;
    void SetItemId(int position, UINT id);
    void DeleteItem(int position);
    // A text item with command position + 1; every multiple of 30 but 0 starts a new column.
    void InsertItem(int position, const char* text);
    // Shows the pop-up at a screen point; the chosen item's position, or -1 (then one pending mouse message is
    // taken from the queue, so the click that dismissed the menu does not act again).
    int Track(int x, int y);

    HMENU GetPopup() const { return m_popup; }

private:
    void Release();
    HMENU m_popup { nullptr };
    HMENU m_loaded { nullptr };
};
