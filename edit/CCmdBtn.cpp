/*
 * Draws push buttons and turns mouse presses into commands for the owner window. CreateButton
 * makes the window and loads the picture; after that DrawPane paints the edge through DrawFrame
 * and the content through DrawFace, which the dialog and menu buttons replace. A press goes to
 * OnClick, which flips m_pressed with TogglePressed when tracking and ends in SendCommand.
 * FaceScope lets the same drawing code run inside a paint or outside one, such as while the mouse
 * is held.
 */
#include "edit/CCmdBtn.h"

#include <cstdio>
#include <memory>

#include "draw/CArtist.h"
#include "draw/CurrentContext.h"
#include "draw/DrawContext.h"
#include "draw/DrawHelpers.h"
#include "foundation/InputState.h"
#include "platform/app/CPaintDC.h"
#include "platform/app/CWinApp.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/win/Input.h"
#include "platform/win/MessageQueue.h"

namespace {

constexpr COLORREF kCmdBtnSeeThrough = RGB(192, 192, 192);
constexpr int kMenuFill = 12;

// The client context made the drawing context when none of this window is current (a repaint outside painting).
class FaceScope {
public:
    // Scopes may nest: TogglePressed opens one, and those in DrawFrame and the base DrawFace then
    // find this window's context current and push nothing.
    explicit FaceScope(CWnd* wnd)
    {
        if (GetDrawDC() == nullptr || WindowFromDC(GetDrawDC()->GetSafeHdc()) != wnd->m_hWnd) {
            m_dc = std::make_unique<CClientDC>(wnd);
            PushDrawDC(m_dc.get());
        }
    }
    ~FaceScope()
    {
        if (m_dc)
            PopDrawDC();
    }
    FaceScope(const FaceScope&) = delete;
    FaceScope& operator=(const FaceScope&) = delete;

private:
    std::unique_ptr<CClientDC> m_dc;
};

} // namespace

BOOL CCmdBtn::CreateButton(CWnd* owner, const RECT& rect, UINT commandId, int bitmapId, int cellWidth, int cellHeight)
{
    m_buttonCommand = commandId;
    m_bitmapId = bitmapId;
    m_cellWidth = cellWidth;
    m_cellHeight = cellHeight;
    m_buttonEnabled = 1;
    if (!Create(owner, commandId, rect))
        return FALSE;
    // Comes after Create because SetImages asks for the client rectangle.
    SetImages(0);
    return TRUE;
}

void CCmdBtn::DrawPane(const RECT&)
{
    m_faceColor = GetSysColor(COLOR_BTNFACE);
    DrawFrame();
    DrawFace();
}

void CCmdBtn::DrawFrame()
{
    FaceScope scope(this);
    CDC* dc = GetDrawDC();
    RECT client {};
    GetClientRect(&client);
    dc->FillSolidRect(&client, m_faceColor);
    DrawEdgeRect(client, m_pressed != 0);
}

void CCmdBtn::DrawFace()
{
    if (!m_images.GetSafeHandle() || m_images.GetImageCount() == 0)
        return;
    FaceScope scope(this);
    RECT client {};
    GetClientRect(&client);
    const int shift = m_pressed ? 1 : 0;
    // A 16-pixel cell in a 24-pixel client starts at (24 - 16) / 2 = 4, or at 5 while pressed.
    const POINT at { client.left + (client.right - client.left - m_cellWidth) / 2 + shift,
                     client.top + (client.bottom - client.top - m_cellHeight) / 2 + shift };
    m_images.SetBkColor(m_faceColor);
    m_images.Draw(GetDrawDC(), 0, at, ILD_NORMAL);
}

void CCmdBtn::Enable(BOOL flag)
{
    const uint8_t value = flag ? 1 : 0;
    if (value == m_buttonEnabled)
        return;
    m_buttonEnabled = value;
    // The window state changes before the drawing, since CDlgBtn::DrawFace asks IsWindowEnabled
    // for its colours.
    EnableWindow(flag);
    DrawFrame();
    DrawFace();
}

// With a strip of five and index 2, cells 3 and 4 go first, then 0 and 1, and the old cell 2
// becomes image 0, the one DrawFace draws. An index past the strip leaves its last cell.
void CCmdBtn::SetImages(int index)
{
    m_imageIndex = index;
    RECT inner {};
    GetClientRect(&inner);
    ::InflateRect(&inner, -1, -1);
    InvalidateRect(&inner, TRUE);
    if (m_bitmapId == 0)
        return;
    m_images.DeleteImageList();
    if (!m_images.Create(static_cast<UINT>(m_bitmapId), m_cellWidth, 0, kCmdBtnSeeThrough))
        return;
    // Only the chosen cell stays: images after it, then those before it.
    while (m_images.GetImageCount() > index + 1)
        m_images.Remove(index + 1);
    for (int i = 0; i < index && m_images.GetImageCount() > 1; ++i)
        m_images.Remove(0);
}

void CCmdBtn::TogglePressed()
{
    m_pressed = m_pressed ? 0 : 1;
    FaceScope scope(this);
    RECT client {};
    GetClientRect(&client);
    DrawPane(client);
}

void CCmdBtn::SendCommand()
{
    if (m_owner != nullptr)
        m_owner->SendMessage(WM_COMMAND, m_buttonCommand, reinterpret_cast<LPARAM>(m_hWnd));
}

void CCmdBtn::OnClick(int, int, UINT)
{
    if (m_tracking == 0) {
        SendCommand();
        return;
    }
    RECT window {};
    GetWindowRect(&window);
    // The button follows the mouse messages in order up to the release (its point included): a quick click whose
    // release waited behind a busy moment still counts, and a next press already waiting holds nothing down.
    CHeldPress press(m_hWnd);
    bool inside = false;
    POINT now = press.Start();
    // The release point is tested too, because held turns false before the test and not after it.
    // Dragging out flips the button up again, and a release there sends nothing.
    for (bool held = true; held;) {
        held = press.Next(&now) != FALSE;
        const bool in = ::PtInRect(&window, now) != FALSE;
        if (in != inside) {
            TogglePressed();
            inside = in;
        }
    }
    if (inside) {
        // The button is drawn raised before the command goes out, as SendMessage returns only when
        // the owner has handled it.
        TogglePressed();
        SendCommand();
    }
}

void CCmdBtn::OnMouseOver(int, int, UINT)
{
    // The prompt goes to the main frame's status bar, also from a button on a floating bar.
    CWnd* main = AfxGetMainWnd();
    if (m_buttonCommand != 0 && main != nullptr && main->m_hWnd != nullptr)
        main->SendMessage(WM_SETMESSAGESTRING, m_buttonCommand, 0);
}

/// Dialog buttons

void CDlgBtn::SendCommand()
{
    // Posting lets the click finish before the dialog handles the command.
    if (m_owner != nullptr)
        m_owner->PostMessage(WM_COMMAND, static_cast<WPARAM>(GetDlgCtrlID()), reinterpret_cast<LPARAM>(m_hWnd));
}

void CDlgBtn::DrawFace()
{
    if (m_bitmapId == 0)
        return;
    FaceScope scope(this);
    const bool enabled = IsWindowEnabled() != FALSE;
    CImageList images;
    // The strip is loaded whole for each drawing, so m_imageIndex counts its original cells here.
    // When disabled, black is the mask colour and shows as the mid grey background.
    if (!images.Create(static_cast<UINT>(m_bitmapId), m_cellWidth, 0, enabled ? kCmdBtnSeeThrough : RGB(0, 0, 0)))
        return;
    if (!enabled)
        images.SetBkColor(RGB(128, 128, 128));
    if (m_imageIndex >= images.GetImageCount())
        return;
    RECT client {};
    GetClientRect(&client);
    const int shift = m_pressed ? 1 : 0;
    const POINT at { client.left + (client.right - client.left - m_cellWidth) / 2 + shift,
                     client.top + (client.bottom - client.top - m_cellHeight) / 2 + shift };
    images.Draw(GetDrawDC(), m_imageIndex, at, enabled ? ILD_TRANSPARENT : ILD_NORMAL);
}

/// Menu buttons

BOOL CMenuBtn::Create(CWnd* owner, const RECT& rect, UINT commandId)
{
    m_text[0] = 0;
    // Bitmap id 0 makes SetImages stop after its repaint request, so the image list stays empty.
    return CreateButton(owner, rect, commandId, 0, 16, 16);
}

void CMenuBtn::SetText(const char* text)
{
    std::snprintf(m_text, sizeof m_text, "%s", text != nullptr ? text : "");
    Invalidate(TRUE);
}

void CMenuBtn::DrawFace()
{
    CClientDC dc(this);
    PushDrawDC(&dc);
    RECT client {};
    GetClientRect(&client);
    ValidateRect(&client);
    RECT face = client;
    ::InflateRect(&face, -2, -2);
    if (CArtist* artist = Current().artist) {
        artist->FillRectColor(face, kMenuFill);
        // The fill is done by now, so only the text moves by one pixel.
        if (m_pressed)
            ::OffsetRect(&face, 1, 1);
        artist->SelectLabelFont();
        artist->DrawTextCentered((face.left + face.right) / 2, (face.top + face.bottom) / 2 + 4, m_text);
    }
    PopDrawDC();
}
