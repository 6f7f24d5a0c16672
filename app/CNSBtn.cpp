/*
 * Lets a picture button stand in for a dialog control and open a grid cut from the same picture
 * strip. CreateOver hides the control and remembers its id, and OnClick sends that id to the
 * parent while the button is pressed. The dialog's handler can then call Choose to open the grid
 * and SetValue to show the result, which DrawFace paints with its signed difference.
 */
#include "app/CNSBtn.h"

#include <cstdio>

#include "draw/CArtist.h"
#include "draw/CurrentContext.h"
#include "draw/DrawContext.h"
#include "platform/gdi/CDC.h"
#include "platform/win/Window.h"

BOOL CNSPopup::Choose(int x, int y, int rows, int count, int enabled, int cellSize, UINT bitmapId, int imageWidth,
                      int16_t& cell)
{
    if (!CreatePopup(rows, count, cellSize, cellSize, bitmapId, imageWidth))
        return FALSE;
    // Across the rows: a row of the strip's cells in order, the next row after it.
    m_layout = 1;
    // Set before Track, because IsCellEnabled and GetCellImage compare against it: with 21, cells
    // 0 to 20 show images and those from 21 on stay blank.
    m_enabled = enabled;
    return Track(x, y, cell);
}

BOOL CNSBtn::CreateOver(CWnd* dialog, int replaced, UINT buttonId, int bitmapId, int cellWidth, int cellHeight)
{
    if (dialog == nullptr || dialog->m_hWnd == nullptr)
        return FALSE;
    HWND old = ::GetDlgItem(dialog->m_hWnd, replaced);
    if (old == nullptr)
        return FALSE;
    RECT rect {};
    ::GetWindowRect(old, &rect);
    // The rectangle comes in screen coordinates, but a child button is placed in the dialog's
    // client coordinates.
    POINT corners[2] { { rect.left, rect.top }, { rect.right, rect.bottom } };
    ::ScreenToClient(dialog->m_hWnd, &corners[0]);
    ::ScreenToClient(dialog->m_hWnd, &corners[1]);
    ::ShowWindow(old, SW_HIDE);
    m_replaced = replaced;
    m_difference = 0;
    return CreateButton(dialog, RECT { corners[0].x, corners[0].y, corners[1].x, corners[1].y }, buttonId, bitmapId,
                        cellWidth, cellHeight);
}

void CNSBtn::SetValue(int image, int32_t difference)
{
    // Compared before m_difference is overwritten, so a refresh with unchanged values causes no
    // redraw.
    const bool same = m_hWnd != nullptr && image == m_imageIndex && difference == m_difference;
    m_difference = difference;
    if (m_hWnd == nullptr) {
        m_imageIndex = static_cast<uint16_t>(image);
        return;
    }
    if (!same) {
        SetImage(image);
        Invalidate(TRUE);
    }
}

BOOL CNSBtn::Choose(int rows, int count, int enabled, int cellSize, int16_t& cell)
{
    if (m_hWnd == nullptr)
        return FALSE;
    RECT window {};
    GetWindowRect(&window);
    return m_popup.Choose(window.left, window.bottom, rows, count, enabled, cellSize, m_bitmapId, m_cellWidth, cell);
}

void CNSBtn::DrawFace()
{
    CDC* dc = GetDrawDC();
    if (dc == nullptr || !m_images.GetSafeHandle() || m_images.GetImageCount() == 0)
        return;
    RECT client {};
    GetClientRect(&client);
    const int top = client.top + (client.bottom - client.top - m_cellHeight) / 2;
    CArtist* artist = Current().artist;
    char difference[16] {};
    if (m_difference != 0)
        std::snprintf(difference, sizeof difference, "%+d", static_cast<int>(m_difference));
    // A 16-pixel picture and a 20-pixel text take 16 + 2 + 20 = 38, so in a client area 50 wide
    // the picture starts at 6 and the text at 24.
    int width = m_cellWidth;
    if (difference[0] != '\0' && artist != nullptr) {
        artist->PushFont();
        artist->SelectLabelFont();
        width += 2 + artist->GetTextWidth(difference);
        artist->PopFont();
    }
    // The picture and the difference together, centred; a pixel further when pressed.
    const int shift = IsPressed() ? 1 : 0;
    const int left = client.left + (client.right - client.left - width) / 2 + shift;
    m_images.SetBkColor(GetSysColor(COLOR_BTNFACE));
    m_images.Draw(dc, 0, POINT { left, top + shift }, ILD_NORMAL);
    if (difference[0] != '\0' && artist != nullptr) {
        artist->PushFont();
        artist->SelectLabelFont();
        artist->DrawTextLeft(left + m_cellWidth + 2, top + m_cellHeight - 3 + shift, difference);
        artist->PopFont();
    }
}

void CNSBtn::OnClick(int, int)
{
    CWnd* dialog = GetParent();
    if (dialog == nullptr || m_replaced == 0)
        return;
    PressButton();
    // Paints the pending update now, as SendMessage returns only when the dialog's handler is
    // done.
    UpdateWindow();
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(m_replaced, BN_CLICKED), reinterpret_cast<LPARAM>(m_hWnd));
    // The handler may have destroyed the window, so the handle is tested again before the button
    // is released.
    if (m_hWnd != nullptr) {
        ReleaseButton();
        Invalidate(TRUE);
    }
}
