/*
 * Treats the vibrato button in two ways: a short click goes to the base class like any other
 * button's, while a press still held after the wait opens the pop-up of kinds.
 */
#include "app/CGuitarTools.h"

#include "foundation/ClickCount.h"
#include "foundation/CurrentTool.h"
#include "foundation/InputState.h"
#include "foundation/Ticks.h"
#include "platform/win/Input.h"

CGuitarTools::CGuitarTools() : CToolBox(1600, kToolGuitar, 4) {}

BOOL CGuitarTools::ChooseVibrato(POINT screen)
{
    CPopup menu;
    if (!menu.CreatePopup(1, 7, 32, 16, 121, 32))
        return FALSE;
    int16_t kind = GraphicsPen().vibrato;
    if (!menu.Track(screen.x, screen.y, kind))
        return FALSE;
    GraphicsPen().vibrato = kind;
    return TRUE;
}

void CGuitarTools::OnBoxClick(int x, int y, UINT flags)
{
    // Each press is counted as a single click before the base class sees it.
    g_clickCount = 1;
    if (HitTest(POINT { x, y }) == kVibrato) {
        WaitTicks(kHoldTicks);
        if (IsPressHeld()) {
            // The pop-up opens where the pointer is after the wait, not where the press began.
            POINT at {};
            GetCursorPos(&at);
            ChooseVibrato(at);
            // The press ended inside the pop-up: the vibrato button is chosen here, not by a release on it.
            SelectCommand(m_firstId + kVibrato);
            return;
        }
    }
    CToolBox::OnBoxClick(x, y, flags);
}
