/*
 * Runs an owner-drawn button that shows one image cut from a bitmap strip. CreateButton stores the
 * strip's data and makes the window, SetImage picks the image, and DrawItem paints it through the
 * shared drawing context that DrawFrame and DrawFace read. Presses go straight to OnClick, so the
 * pushed look comes from PressButton and ReleaseButton.
 */
#include "app/CPaneBtn.h"

#include "draw/DrawContext.h"
#include "draw/DrawHelpers.h"
#include "edit/CNumeric.h"
#include "foundation/ClickCount.h"
#include "foundation/InputState.h"
#include "platform/app/CPaintDC.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiObjects.h"

namespace {

// Pixels of this colour in the bitmap are masked out, and the button face shows there.
constexpr COLORREF kPaneBtnSeeThrough = RGB(192, 192, 192);

} // namespace

BOOL CPaneBtn::CreateButton(CWnd* owner, const RECT& rect, UINT commandId, int bitmapId, int cellWidth, int cellHeight)
{
    m_commandId = commandId;
    m_bitmapId = static_cast<uint16_t>(bitmapId);
    m_cellWidth = static_cast<uint16_t>(cellWidth);
    m_cellHeight = static_cast<uint16_t>(cellHeight);
    m_imageIndex = 0;
    m_enabled = 1;
    if (!Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, rect, owner, commandId))
        return FALSE;
    // Needs the window, as SetImage measures and invalidates the client area.
    SetImage(0);
    return TRUE;
}

void CPaneBtn::SetImage(int index)
{
    m_imageIndex = static_cast<uint16_t>(index);
    RECT inner {};
    GetClientRect(&inner);
    ::InflateRect(&inner, -1, -1);
    ++inner.left;
    ++inner.top;
    InvalidateRect(&inner, TRUE);
    if (m_bitmapId == 0)
        return;
    // The strip is loaded afresh on each call, because the trimming below leaves only one image of
    // it.
    m_images.DeleteImageList();
    if (!m_images.Create(m_bitmapId, m_cellWidth, 0, kPaneBtnSeeThrough))
        return;
    // Cuts the images after the wanted one, then those before it. With four images and index 2,
    // the fourth goes first, then the front one twice, and the third is left as image 0.
    while (m_images.GetImageCount() > index + 1)
        m_images.Remove(index + 1);
    for (int i = 0; i < index && m_images.GetImageCount() > 1; ++i)
        m_images.Remove(0);
}

void CPaneBtn::Enable(BOOL flag)
{
    const uint16_t value = flag ? 1 : 0;
    if (value == m_enabled)
        return;
    m_enabled = value;
    EnableWindow(flag);
    CClientDC dc(this);
    PushDrawDC(&dc);
    DrawFace();
    DrawFrame();
    PopDrawDC();
}

BOOL CPaneBtn::IsPressed() const
{
    return (GetState() & BST_PUSHED) != 0 ? TRUE : FALSE;
}

void CPaneBtn::DrawItem(LPDRAWITEMSTRUCT drawItem)
{
    if (drawItem == nullptr || drawItem->hDC == nullptr)
        return;
    CDC dc;
    dc.Attach(drawItem->hDC);
    PushDrawDC(&dc);
    // The frame fills the whole client area, so the face is drawn after it.
    DrawFrame();
    DrawFace();
    PopDrawDC();
    // The context belongs to the caller, so it is detached before dc is destroyed.
    dc.Detach();
}

void CPaneBtn::DrawFrame()
{
    CDC* dc = GetDrawDC();
    if (dc == nullptr)
        return;
    RECT client {};
    GetClientRect(&client);
    dc->FillSolidRect(&client, GetSysColor(COLOR_BTNFACE));
    DrawEdgeRect(client, IsPressed() != FALSE);
}

void CPaneBtn::DrawFace()
{
    CDC* dc = GetDrawDC();
    if (dc == nullptr || !m_images.GetSafeHandle() || m_images.GetImageCount() == 0)
        return;
    RECT client {};
    GetClientRect(&client);
    // Centres the cell: 16 pixels in a client 24 wide start at 4.
    const POINT at { client.left + (client.right - client.left - m_cellWidth) / 2,
                     client.top + (client.bottom - client.top - m_cellHeight) / 2 };
    m_images.SetBkColor(GetSysColor(COLOR_BTNFACE));
    m_images.Draw(dc, 0, at, ILD_NORMAL);
}

void CPaneBtn::OnClick(int, int) {}

void CPaneBtn::ReleaseButton()
{
    SetState(FALSE);
}

// Changes only the button's state; no click is sent to the owner.
void CPaneBtn::PressButton()
{
    SetState(TRUE);
}

void CPaneBtn::OnLButtonDown(UINT flags, CPoint point)
{
    ReadModifierKeys(flags);
    EndActiveNumeric();
    g_clickCount = 1;
    // The button's own press is not run: it shows pushed only when told to.
    OnClick(point.x, point.y);
}

void CPaneBtn::OnLButtonDblClk(UINT, CPoint point)
{
    // A double click follows an ordinary press, so OnClick runs twice, first with a count of 1 and
    // then of 2.
    g_clickCount = 2;
    OnClick(point.x, point.y);
}

void CPaneBtn::OnRButtonDown(UINT, CPoint)
{
    g_clickCount = 1;
}
