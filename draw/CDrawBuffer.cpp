/*
 * Redirects drawing into a memory context pushed on the drawing-context stack, then blits the
 * result to the context that was current before. A non-null m_target marks the buffer as open:
 * Begin refuses to nest while it is set, and End does nothing without it.
 */
#include "draw/CDrawBuffer.h"

#include "draw/DrawContext.h"
#include "platform/gdi/GdiObjects.h"

CDrawBuffer::~CDrawBuffer()
{
    // A buffer left open gives the context back rather than leaving the drawing in a dead bitmap.
    if (m_target)
        PopDrawDC();
    Release();
}

bool CDrawBuffer::Begin(const RECT& rect)
{
    CDC* target = GetDrawDC();
    if (!target || m_target)
        return false;
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    if (width <= 0 || height <= 0)
        return false;
    // Compatible with the target, because a fresh memory context holds a monochrome bitmap.
    m_bitmap = CreateCompatibleBitmap(target->GetSafeHdc(), width, height);
    if (!m_bitmap)
        return false;
    if (!m_memDC.CreateCompatibleDC(target)) {
        Release();
        return false;
    }
    m_rect = rect;
    m_target = target;
    m_oldBitmap = m_memDC.SelectObject(m_bitmap);
    m_oldFont = m_memDC.SelectObject(target->GetCurrentObject(OBJ_FONT));
    PushDrawDC(&m_memDC);
    // Maps the rectangle's corner to bitmap pixel 0,0: with rect.left 100, x 100 lands in column
    // 0.
    m_memDC.SetWindowOrg(rect.left, rect.top);
    m_memDC.SetROP2(R2_COPYPEN);
    m_memDC.FillSolidRect(&m_rect, m_memDC.GetBkColor());
    return true;
}

void CDrawBuffer::End(int mode)
{
    if (!m_target)
        return;
    const int width = m_rect.Width();
    const int height = m_rect.Height();
    DWORD rop = MERGECOPY;
    if (mode == kInvert) {
        // White background turns to 0, which SRCINVERT leaves unchanged on the target; black ink
        // turns white and inverts it.
        m_memDC.PatBlt(m_rect.left, m_rect.top, width, height, DSTINVERT);
        rop = SRCINVERT;
    } else if (mode == kMergePaint) {
        rop = MERGEPAINT;
    }
    m_target->BitBlt(m_rect.left, m_rect.top, width, height, &m_memDC, m_rect.left, m_rect.top, rop);
    PopDrawDC();
    m_target = nullptr;
    Release();
}

void CDrawBuffer::Release()
{
    if (m_memDC.GetSafeHdc()) {
        // The bitmap must be deselected before DeleteObject can free it.
        if (m_oldFont)
            m_memDC.SelectObject(m_oldFont);
        if (m_oldBitmap)
            m_memDC.SelectObject(m_oldBitmap);
        m_memDC.DeleteDC();
    }
    m_oldFont = nullptr;
    m_oldBitmap = nullptr;
    DeleteObject(m_bitmap);
    m_bitmap = nullptr;
}
