/*
 * Lists the 128 MIDI controllers of a port and channel as numbered menu rows and widens the box to
 * three columns where that fits.
 */
#include "InstrMgr/CCtrlMenu.h"

#include "midi/PatchNames.h"

BOOL CCtrlMenu::Fill(int16_t port, int16_t channel)
{
    if (!AllocItems(128))
        return FALSE;
    for (int controller = 0; controller < 128; ++controller) {
        char text[kTextSize];
        GetControllerName(port, channel, controller, text, sizeof text);
        PrefixItemNumber(text, sizeof text, controller, kTextSize);
        SetItemText(controller, text);
    }
    return TRUE;
}

void CCtrlMenu::CalcLayout()
{
    // The base runs first because the code below replaces its column count and box size.
    CMenuBox::CalcLayout();
    // Three columns when the taller box still fits the screen; otherwise the base layout stands.
    const int rows = (m_count + kColumns - 1) / kColumns;
    // The rows are rounded up: 128 items in 3 columns need 43.
    const int height = rows * m_itemHeight;
    if (m_columns == kColumns || m_upArrow || m_downArrow || height >= m_workArea.bottom - m_workArea.top)
        return;
    m_columns = kColumns;
    m_rows = static_cast<int16_t>(rows);
    m_boxWidth = static_cast<int16_t>(kColumns * m_columnWidth + (m_splitPosition > 0 ? 10 : 0));
    m_boxHeight = static_cast<int16_t>(height);
    m_visibleRows = static_cast<int16_t>(rows);
}
