/*
 * Answers screen rectangles from system queries; a null rect is ignored.
 */
#include "foundation/ScreenAreas.h"

#include "platform/shell/SystemMetrics.h"
#include "platform/win/Window.h"

void GetWorkArea(RECT* rect)
{
    if (rect && !SystemParametersInfo(SPI_GETWORKAREA, 0, rect, 0))
        GetWindowRect(GetDesktopWindow(), rect);
}

void GetCaptionScreenMetrics(RECT* rect)
{
    if (!rect)
        return;
    // The caption height shifts both top and bottom: caption 20 and client height 700 give 20 to
    // 720.
    const int caption = GetSystemMetrics(SM_CYCAPTION);
    *rect = RECT { 0, caption, GetSystemMetrics(SM_CXFULLSCREEN), caption + GetSystemMetrics(SM_CYFULLSCREEN) };
}
