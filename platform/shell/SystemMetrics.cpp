/*
 * Answers system metric and parameter queries from two sources: fixed sizes for window parts, and
 * the primary display for the screen and work area. Each call asks the display afresh, so a
 * changed resolution shows in the next answer. Without a GUI application or a screen, both areas
 * are a fixed 1024 by 768.
 */
#include "platform/shell/SystemMetrics.h"

#include <QGuiApplication>
#include <QScreen>

namespace {
// Also taken off the work area for SM_CYFULLSCREEN, so the caption and full-screen heights change
// together.
constexpr int kCaption = 19;
constexpr int kFrame = 4;

// The display's size; a fixed desktop when no window system runs.
QRect ScreenRect()
{
    // The application object is tested first, so the screen is asked for only when there is one;
    // the screen itself can still be null.
    if (QGuiApplication::instance()) {
        if (QScreen* screen = QGuiApplication::primaryScreen())
            return screen->geometry();
    }
    return QRect(0, 0, 1024, 768);
}

QRect WorkArea()
{
    if (QGuiApplication::instance()) {
        if (QScreen* screen = QGuiApplication::primaryScreen())
            return screen->availableGeometry();
    }
    return ScreenRect();
}
} // namespace

int GetSystemMetrics(int index)
{
    // SM_CXFIXEDFRAME and SM_CXSIZEFRAME, with their SM_CY partners, have the same values as the
    // DLGFRAME and FRAME constants. They are answered by those cases, and labels of their own
    // would not compile.
    switch (index) {
    case SM_CXSCREEN:
        return ScreenRect().width();
    case SM_CYSCREEN:
        return ScreenRect().height();
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB:
        return 16;
    case SM_CYCAPTION:
        return kCaption;
    case SM_CXBORDER:
    case SM_CYBORDER:
        return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
        return 3;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
        return 32;
    case SM_CYMENU:
        return 19;
    case SM_CXFULLSCREEN:
        return WorkArea().width();
    case SM_CYFULLSCREEN:
        // On the fixed desktop this is 768 - 19 = 749.
        return WorkArea().height() - kCaption;
    case SM_SWAPBUTTON:
        return 0;
    case SM_CXMIN:
        return 112;
    case SM_CYMIN:
        return 27;
    case SM_CXSIZE:
    case SM_CYSIZE:
        return 18;
    case SM_CXFRAME:
    case SM_CYFRAME:
        return kFrame;
    case SM_CXMINTRACK:
        return 112;
    case SM_CYMINTRACK:
        return 27;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
        return 4;
    case SM_CMOUSEBUTTONS:
        return 3;
    case SM_CXEDGE:
    case SM_CYEDGE:
        return 2;
    case SM_CXSMICON:
    case SM_CYSMICON:
        return 16;
    case SM_CYSMCAPTION:
        return 15;
    case SM_CXMAXTRACK:
        // On the fixed desktop this is 1024 + 2 * 4 + 4 = 1036.
        return ScreenRect().width() + 2 * kFrame + 4;
    case SM_CYMAXTRACK:
        return ScreenRect().height() + 2 * kFrame + 4;
    case SM_CXMAXIMIZED:
        // Wider than the work area by one frame on each side: 1024 + 8 = 1032 on the fixed
        // desktop.
        return WorkArea().width() + 2 * kFrame;
    case SM_CYMAXIMIZED:
        return WorkArea().height() + 2 * kFrame;
    case SM_MOUSEWHEELPRESENT:
        return 1;
    default:
        return 0;
    }
}

BOOL SystemParametersInfo(UINT action, UINT, LPVOID data, UINT)
{
    if (!data)
        return FALSE;
    switch (action) {
    case SPI_GETWORKAREA: {
        // A RECT's right and bottom lie just past the area, while QRect::right() is left + width -
        // 1. Adding the width gives 1024 for the fixed desktop where right() would give 1023.
        QRect r = WorkArea();
        *static_cast<RECT*>(data) = RECT { r.left(), r.top(), r.left() + r.width(), r.top() + r.height() };
        return TRUE;
    }
    case SPI_GETWHEELSCROLLLINES:
        *static_cast<UINT*>(data) = 3;
        return TRUE;
    default:
        return FALSE;
    }
}

UINT GetCaretBlinkTime()
{
    return 530;
}
