/*
 * A button drawn entirely by its own code, with a text or picture face, an optional border,
 * blinking and auto-repeat. It keeps two states apart: m_checked is the settled value, m_pressed
 * is how the button looks, and the two differ while the mouse is held. A press remembers the
 * starting check, moves preview the outcome, and the release commits or undoes it. The parent
 * learns of presses and clicks through posted WM_COMMAND messages, while button messages and the
 * frame's command updates change the check through SetCheck without notifying.
 */
#include "app/CChkBit.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "foundation/SysColorBitmap.h"
#include "platform/app/CFrameWnd.h"
#include "platform/app/CPaintDC.h"
#include "platform/dlg/CButton.h"
#include "platform/dlg/DialogWindow.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/kernel/Kernel.h"
#include "platform/win/Input.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Window.h"

namespace {

// Style bits that make a button anything but a plain push button.
constexpr DWORD kNonPushStyles = 0xB;
constexpr LRESULT kDialogCode = DLGC_BUTTON | DLGC_RADIOBUTTON;

// Pixel words are 0xAARRGGBB; colours 0x00BBGGRR.
uint32_t WordOf(COLORREF color)
{
    // Red and blue change places and alpha becomes opaque: RGB(0x12, 0x34, 0x56), held as
    // 0x00563412, gives 0xFF123456.
    return 0xFF000000u | (static_cast<uint32_t>(GetRValue(color)) << 16) |
           (static_cast<uint32_t>(GetGValue(color)) << 8) | GetBValue(color);
}

SIZE BitmapSize(HBITMAP bitmap)
{
    const BitmapPixels px = GetBitmapPixels(bitmap);
    return SIZE { px.width, px.height };
}

// The bitmap scaled to width x height, pixel by pixel (the caller deletes it); null when it cannot be made.
HBITMAP StretchedCopy(HBITMAP bitmap, int width, int height)
{
    const BitmapPixels src = GetBitmapPixels(bitmap);
    if (!src.bits || width <= 0 || height <= 0)
        return nullptr;
    HBITMAP result = CreateImageBitmap(width, height);
    const BitmapPixels dst = GetBitmapPixels(result);
    if (!dst.bits) {
        DeleteObject(result);
        return nullptr;
    }
    // Each target pixel takes the nearest source pixel at or before its place: going from 32 to 16
    // wide, x = 5 reads column 5 * 32 / 16 = 10. As x stays below width, the source index stays
    // below the source width.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            dst.bits[y * dst.stride + x] = src.bits[(y * src.height / height) * src.stride + x * src.width / width];
    return result;
}

// Draws bitmap at (x, y) on dc with SRCCOPY or another raster operation.
void Blit(CDC& dc, int x, int y, HBITMAP bitmap, DWORD rop)
{
    const SIZE size = BitmapSize(bitmap);
    CDC memory;
    if (!memory.CreateCompatibleDC(&dc))
        return;
    // The previous bitmap is selected back afterwards, because a caller may delete this one next
    // and a bitmap must not be deleted while a DC holds it.
    HGDIOBJ old = memory.SelectObject(bitmap);
    dc.BitBlt(x, y, size.cx, size.cy, &memory, 0, 0, rop);
    memory.SelectObject(old);
}

} // namespace

CChkBit::CChkBit(int kind) : m_kind(kind), m_font(static_cast<HFONT>(GetStockObject(ANSI_VAR_FONT))) {}

BOOL CChkBit::CreateButton(LPCSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id, int bitmapId)
{
    m_bitmapId = bitmapId;
    m_bitmap = nullptr;
    // The border is remembered here and stripped from the window style, since OnPaint draws it
    // inside the client area, raised or sunken with the state.
    m_border = style & WS_BORDER;
    LPCSTR className = RegisterFrameworkClass(0, LoadCursor(nullptr, IDC_ARROW));
    return CreateEx(0, className, text ? text : "", style & ~WS_BORDER, rect, parent, id);
}

void CChkBit::SetCheck(BOOL state)
{
    // Reduced to TRUE or FALSE so that the comparison holds for any non-zero argument; an
    // unchanged state returns without a repaint, which keeps repeated idle updates from
    // flickering.
    const BOOL checked = state ? TRUE : FALSE;
    if (checked == m_checked)
        return;
    m_checked = checked;
    m_pressed = checked;
    if (m_blink) {
        // Starting in phase 1 shows the face at once; the empty phase 0 comes three ticks later.
        m_blinkPhase = 1;
        if (m_hWnd) {
            if (checked)
                SetTimer(kBlinkTimer, kBlinkPeriod);
            else
                KillTimer(kBlinkTimer);
        }
    }
    if (m_hWnd)
        Invalidate(TRUE);
}

void CChkBit::Notify(WORD code)
{
    // Posted, not sent, so the parent's handler runs after the current mouse handling has finished
    // and sees the settled state.
    if (CWnd* parent = GetParent())
        parent->PostMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), code), reinterpret_cast<LPARAM>(m_hWnd));
}

void CChkBit::RedrawNow()
{
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

bool CChkBit::IsInside(POINT client) const
{
    RECT rect {};
    GetClientRect(&rect);
    // PtInRect leaves out the right and bottom edges: in a client area 20 wide, x = 19 is inside
    // and x = 20 is not.
    return ::PtInRect(&rect, client) != FALSE;
}

/// Messages

BOOL CChkBit::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    LRESULT r = 0;
    switch (message) {
    // Both queries return the settled check, so BM_GETSTATE does not show a press in progress.
    case BM_GETCHECK:
    case BM_GETSTATE:
        r = m_checked;
        break;
    case BM_SETCHECK:
        SetCheck(static_cast<BOOL>(wParam));
        break;
    case BM_SETSTATE:
        // Only the plain states: other values (the indeterminate one) leave the button as it is.
        if ((wParam & 3) == 0)
            SetCheck(FALSE);
        else if ((wParam & 3) == 1)
            SetCheck(TRUE);
        break;
    case WM_SETTEXT:
        // The default handling stores the new text first; the redraw then reads it back in
        // DrawText.
        r = Default();
        RedrawNow();
        break;
    case WM_SETFONT:
        m_font = reinterpret_cast<HFONT>(wParam);
        if (lParam)
            Invalidate(TRUE);
        break;
    case WM_GETFONT:
        r = reinterpret_cast<LRESULT>(m_font);
        break;
    case WM_GETDLGCODE:
        r = kDialogCode;
        break;
    case WM_IDLEUPDATECMDUI:
        UpdateFromFrame();
        break;
    default:
        return CWnd::OnWndMsg(message, wParam, lParam, result);
    }
    if (result)
        *result = r;
    return TRUE;
}

void CChkBit::OnEnable(BOOL enable)
{
    CWnd::OnEnable(enable);
    Invalidate(TRUE);
}

void CChkBit::UpdateFromFrame()
{
    CWnd* owner = GetOwner();
    // The command goes to the owner when that is a frame window, otherwise to the nearest parent
    // frame; without either nothing is updated.
    CFrameWnd* target =
        owner && owner->IsKindOf(RUNTIME_CLASS(CFrameWnd)) ? static_cast<CFrameWnd*>(owner) : GetParentFrame();
    if (!target)
        return;
    CChkBitCmdUI update(this);
    update.m_nID = static_cast<UINT>(GetDlgCtrlID());
    update.m_pOther = this;
    // FALSE means that a command without a handler does not disable the button.
    update.DoUpdate(target, FALSE);
}

/// Mouse

void CChkBit::OnLButtonDown(UINT, CPoint)
{
    // RunAutoRepeat dispatches messages while it holds the capture, so a further press can arrive
    // here during the loop; the capture test keeps it from starting a second one.
    if (m_autoRepeat) {
        if (GetCapture() == nullptr)
            RunAutoRepeat();
        return;
    }
    SetCapture();
    // The state to return to when the mouse is released outside or the press is cancelled. A
    // button that already looks down stays as it is and posts no kPressed.
    m_checkedAtPress = m_checked;
    if (!m_pressed) {
        m_pressed = TRUE;
        RedrawNow();
        Notify(kPressed);
    }
}

void CChkBit::OnMouseMove(UINT flags, CPoint point)
{
    if (m_autoRepeat || GetCapture() != this || !(flags & MK_LBUTTON))
        return;
    // Inside, the button previews the opposite of its starting check; outside, it shows the start
    // again. Pressing a checked button and moving within it raises it, and dragging out lowers it.
    const BOOL pressed = IsInside(point) ? !m_checkedAtPress : m_checkedAtPress;
    if (pressed != m_pressed) {
        m_pressed = pressed;
        RedrawNow();
    }
}

void CChkBit::OnLButtonUp(UINT, CPoint point)
{
    if (m_autoRepeat || GetCapture() != this)
        return;
    ReleaseCapture();
    if (!IsInside(point)) {
        m_checked = m_checkedAtPress;
        m_pressed = m_checkedAtPress;
        RedrawNow();
        return;
    }
    // A push button (BS_PUSHBUTTON, 0) springs back and keeps its check; a style such as
    // BS_AUTOCHECKBOX (3 & 0xB = 3) toggles. This comes before kClicked is posted, so the parent
    // can query the new check.
    if ((GetStyle() & kNonPushStyles) == 0)
        m_pressed = FALSE;
    else
        SetCheck(!m_checkedAtPress);
    Notify(kClicked);
    RedrawNow();
}

void CChkBit::OnCancelMode()
{
    // Read before the base class runs, since the default handling of WM_CANCELMODE can release the
    // capture itself.
    const bool captured = GetCapture() == this;
    CWnd::OnCancelMode();
    if (!captured)
        return;
    if (GetCapture() == this)
        ReleaseCapture();
    m_checked = m_checkedAtPress;
    m_pressed = m_checkedAtPress;
    RedrawNow();
}

void CChkBit::OnRButtonDown(UINT, CPoint)
{
    // With the capture the release reaches this window wherever the cursor is, so kRightClicked is
    // posted even for a release outside.
    SetCapture();
}

void CChkBit::OnRButtonUp(UINT, CPoint)
{
    if (GetCapture() != this)
        return;
    ReleaseCapture();
    Notify(kRightClicked);
}

void CChkBit::RunAutoRepeat()
{
    SetCapture();
    m_pressed = TRUE;
    RedrawNow();
    // Due at once, so the first click goes out without delay; kFirstRepeatDelay follows it and
    // kRepeatPeriod separates the later ones.
    DWORD due = GetTickCount();
    bool first = true;
    for (;;) {
        const DWORD now = GetTickCount();
        // The signed difference survives the wrap of the tick count: with now = 0xFFFFFFFB and due
        // = 5 it is -10, so not yet due, where a plain comparison would fire.
        if (static_cast<int32_t>(now - due) >= 0) {
            Notify(kClicked);
            Notify(kPressed);
            due = now + (first ? kFirstRepeatDelay : kRepeatPeriod);
            first = false;
        }
        // Other windows go on working while the button is held (the posted clicks among them).
        MSG msg;
        bool quit = false;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                // WM_QUIT was taken from the queue by this inner loop, so it is posted again for
                // the outer message loop to end as well.
                PostQuitMessage(static_cast<int>(msg.wParam));
                quit = true;
                break;
            }
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        // Dispatched messages may have destroyed the window or taken the capture, so this is
        // tested before the window is used again. The button's release is read from the key state,
        // as OnLButtonUp ignores it in this mode.
        if (quit || !m_hWnd || GetCapture() != this || !(GetAsyncKeyState(VK_LBUTTON) & 0x8000))
            break;
        POINT cursor {};
        GetCursorPos(&cursor);
        ScreenToClient(&cursor);
        if (!IsInside(cursor))
            break;
    }
    // The window may have gone during the loop; neither capture nor painting is touched then.
    if (!m_hWnd)
        return;
    if (GetCapture() == this)
        ReleaseCapture();
    m_pressed = FALSE;
    RedrawNow();
}

void CChkBit::OnTimer(UINT_PTR id)
{
    if (id != kBlinkTimer) {
        CWnd::OnTimer(id);
        return;
    }
    // Runs 1, 2, 3, 0 and round again, so the face is hidden for one tick in four.
    m_blinkPhase = (m_blinkPhase + 1) % 4;
    RedrawNow();
}

/// Painting

void CChkBit::OnPaint()
{
    CPaintDC dc(this);
    RECT client {};
    GetClientRect(&client);
    const bool enabled = IsWindowEnabled() != FALSE;
    const COLORREF text = GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_BTNSHADOW);
    // The highlight shows just while checked and looking pressed; previewing an uncheck returns
    // the face to its normal colour.
    const COLORREF background = GetSysColor(enabled && m_checked && m_pressed ? COLOR_BTNHIGHLIGHT : COLOR_BTNFACE);
    dc.FillSolidRect(&client, background);
    // A blinking checked button shows an empty face in phase 0.
    if (!(m_blink && m_checked && m_blinkPhase == 0))
        DrawFace(dc, client, text, background);
    if (m_border) {
        RECT edge = client;
        if (!m_pressed) {
            dc.DrawEdge(&edge, EDGE_RAISED, BF_RECT);
        } else {
            dc.DrawEdge(&edge, EDGE_SUNKEN, BF_TOPLEFT);
            edge = client;
            dc.DrawEdge(&edge, BDR_RAISEDOUTER, BF_BOTTOMRIGHT);
        }
    }
}

void CChkBit::DrawFace(CDC& dc, const RECT& client, COLORREF text, COLORREF background)
{
    // The text kind goes first, whatever bitmap is set; otherwise m_bitmap takes precedence over
    // the resource picture.
    if (m_kind == kTextKind)
        DrawText(dc, client, text);
    else if (m_bitmap)
        DrawTransparentBitmap(dc, client);
    else
        DrawResourceBitmap(dc, client, text, background);
}

void CChkBit::DrawText(CDC& dc, const RECT& client, COLORREF text)
{
    CString caption;
    GetWindowText(caption);
    RECT area = client;
    ::InflateRect(&area, -4, 0);
    if (m_pressed)
        ::OffsetRect(&area, 1, 0);
    HGDIOBJ oldFont = dc.SelectObject(m_font);
    dc.SetTextColor(text);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextAlign(TA_LEFT | TA_TOP);
    const CSize extent = dc.GetTextExtent(caption);
    int x = area.left;
    // BS_CENTER is BS_LEFT and BS_RIGHT together, so it also serves as the mask; left or no
    // alignment keeps area.left. In a client area 80 wide, text 30 wide is centred at (4 + 76 -
    // 30) / 2 = 25, or 26 when pressed.
    const DWORD align = GetStyle() & BS_CENTER;
    if (align == BS_CENTER)
        x = (area.left + area.right - extent.cx) / 2;
    else if (align == BS_RIGHT)
        x = area.right - extent.cx;
    const int y = (area.top + area.bottom - extent.cy) / 2;
    dc.TextOut(x, y, caption);
    if (oldFont)
        dc.SelectObject(oldFont);
}

void CChkBit::DrawResourceBitmap(CDC& dc, const RECT& client, COLORREF text, COLORREF background)
{
    // The picture's black, dark grey, light grey and white become text, shadow, background and highlight.
    const SysColorPair pairs[4] = { { RGB(0, 0, 0), text },
                                    { RGB(128, 128, 128), GetSysColor(COLOR_BTNSHADOW) },
                                    { RGB(192, 192, 192), background },
                                    { RGB(255, 255, 255), GetSysColor(COLOR_BTNHIGHLIGHT) } };
    const int mode = IsWindowEnabled() ? 0 : 1;
    HBITMAP bitmap = LoadSysColorBitmap(nullptr, static_cast<UINT>(m_bitmapId), mode, pairs, 4);
    if (!bitmap)
        return;
    const SIZE size = BitmapSize(bitmap);
    const int width = client.right - client.left, height = client.bottom - client.top;
    const int shift = m_pressed ? 1 : 0;
    if (size.cx > width || size.cy > height) {
        // Too big: squeezed inside the one-pixel edge.
        if (HBITMAP fitted = StretchedCopy(bitmap, width - 2, height - 2)) {
            Blit(dc, client.left + 1 + shift, client.top + 1 + shift, fitted, SRCCOPY);
            DeleteObject(fitted);
        }
    } else {
        // Centred, and moved one pixel right and down when pressed: a picture 16 wide in 24 starts
        // at 4, then at 5.
        Blit(dc, client.left + (width - size.cx) / 2 + shift, client.top + (height - size.cy) / 2 + shift, bitmap,
             SRCCOPY);
    }
    DeleteObject(bitmap);
}

void CChkBit::DrawTransparentBitmap(CDC& dc, const RECT& client)
{
    const BitmapPixels src = GetBitmapPixels(m_bitmap);
    if (!src.bits || src.width <= 0 || src.height <= 0)
        return;
    // The mask is white where the top-left colour lies (the background stays), black elsewhere; the picture
    // itself is black there, so that ORed over the masked background it shows only its own pixels.
    HBITMAP mask = CreateImageBitmap(src.width, src.height);
    HBITMAP picture = CreateImageBitmap(src.width, src.height);
    const BitmapPixels maskPx = GetBitmapPixels(mask);
    const BitmapPixels picturePx = GetBitmapPixels(picture);
    if (maskPx.bits && picturePx.bits) {
        // The first pixel sets the transparent colour, with its alpha byte left out of the
        // comparison.
        const uint32_t transparent = src.bits[0] & 0x00FFFFFFu;
        for (int y = 0; y < src.height; ++y)
            for (int x = 0; x < src.width; ++x) {
                const uint32_t word = src.bits[y * src.stride + x];
                const bool clear = (word & 0x00FFFFFFu) == transparent;
                maskPx.bits[y * maskPx.stride + x] = WordOf(clear ? RGB(255, 255, 255) : RGB(0, 0, 0));
                picturePx.bits[y * picturePx.stride + x] = clear ? WordOf(RGB(0, 0, 0)) : (word | 0xFF000000u);
            }
        const int shift = m_pressed ? 1 : 0;
        const int x = client.left + (client.right - client.left - src.width) / 2 + shift;
        const int y = client.top + (client.bottom - client.top - src.height) / 2 + shift;
        // The order matters: AND clears the picture's place, then OR fills it. Over 0xC0C0C0, a
        // clear pixel stays 0xC0C0C0, while a picture pixel 0x336699 first becomes 0 and then
        // 0x336699. With the two swapped, the mask would wipe out the picture.
        Blit(dc, x, y, mask, SRCAND);
        Blit(dc, x, y, picture, SRCPAINT);
    }
    DeleteObject(mask);
    DeleteObject(picture);
}

/// Command update

void CChkBitCmdUI::Enable(BOOL on)
{
    CCmdUI::Enable(on);
    m_button->EnableWindow(on);
}

void CChkBitCmdUI::SetCheck(int check)
{
    // Any non-zero value, the indeterminate 2 included, counts as checked.
    m_button->SetCheck(check != 0);
}

void CChkBitCmdUI::SetText(const char* text)
{
    // A null text becomes an empty caption, and each call redraws the button through WM_SETTEXT.
    m_button->SetWindowText(text ? text : "");
}
