#include "draw/CPaper.h"

void CPaper::SetSize(int32_t width, int32_t height)
{
    m_width = width;
    m_height = height;
}

void CPaper::GetPrintableRect(RECT& rect) const
{
    rect.left = m_margins.left / 20;
    rect.top = m_margins.top / 20;
    rect.right = (m_width - m_margins.right) / 20;
    rect.bottom = (m_height - m_margins.bottom) / 20;
}
