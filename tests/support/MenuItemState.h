#pragma once
// A menu item as a command-update handler leaves it: whether it is enabled and its check (-1 until set).

#include "platform/app/CCmdUI.h"

namespace fixture {

class MenuItemState : public CCmdUI {
public:
    explicit MenuItemState(UINT id) { m_nID = id; }
    void Enable(BOOL on) override
    {
        enabled = on != FALSE;
        m_bEnableChanged = TRUE;
    }
    void SetCheck(int on) override { checked = on; }
    bool enabled { false };
    int checked { -1 };
};

} // namespace fixture
