/*
 * Derives page and printable rectangles from one stored size and four margins, all in twips,
 * converting to points only on the way out. The setters store values unchecked, so margins wider
 * than the page give an inverted printable rectangle.
 */
#include "draw/CPaper.h"

#include "foundation/Scaling.h"

void CPaper::SetSize(int32_t width, int32_t height)
{
    m_width = width;
    m_height = height;
}

void CPaper::SetMargins(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    m_margins = RECT { left, top, right, bottom };
}

void CPaper::GetPageRectTwips(RECT& rect) const
{
    rect = RECT { 0, 0, m_width, m_height };
}

void CPaper::GetPrintableRectTwips(RECT& rect) const
{
    rect = RECT { m_margins.left, m_margins.top, m_width - m_margins.right, m_height - m_margins.bottom };
}

void CPaper::GetPageRect(RECT& rect) const
{
    rect = RECT { 0, 0, m_width / 20, m_height / 20 };
}

void CPaper::GetPrintableRect(RECT& rect) const
{
    rect.left = m_margins.left / 20;
    rect.top = m_margins.top / 20;
    // Subtracts before dividing, so only one truncation happens: 12240 - 730 gives 575 points,
    // while truncating each part first would give 576.
    rect.right = (m_width - m_margins.right) / 20;
    rect.bottom = (m_height - m_margins.bottom) / 20;
}

void CPaper::GetMarginsPoints(RECT& rect) const
{
    rect = RECT { m_margins.left / 20, m_margins.top / 20, m_margins.right / 20, m_margins.bottom / 20 };
}

void CPaper::ScaleForPercent(int percent)
{
    // A percentage that is no size at all would divide by nothing or turn the page over.
    if (percent <= 0 || percent > 0x7FFF)
        return;
    // Both rectangles are taken before any member changes. At 50 percent a 12240 width becomes
    // 24480 and the printable right edge 11520 becomes 23040, leaving a right margin of 1440.
    RECT page;
    RECT printable;
    GetPageRectTwips(page);
    GetPrintableRectTwips(printable);
    UnzoomRect(page, static_cast<SHORT>(percent));
    UnzoomRect(printable, static_cast<SHORT>(percent));
    m_width = page.right - page.left;
    m_height = page.bottom - page.top;
    m_margins = RECT { printable.left - page.left, printable.top - page.top, page.right - printable.right,
                       page.bottom - printable.bottom };
}
