/*
 * Hands out device contexts over a window's backing bitmap and keeps the window's update region in
 * step with painting and scrolling. ClientImage creates or resizes the bitmap on demand, and
 * ClientDC wraps it for BeginPaint, GetDC, GetWindowDC and ScrollWindowEx. Drawing changes only
 * that bitmap; EndPaint, ReleaseDC and ScrollWindowEx then call ScreenSync, so each context
 * obtained here has to be given back through its matching call. BeginPaint takes the update region
 * out of the window record, while ScrollWindowEx moves it along with the pixels.
 */
#include "platform/win/Painting.h"

#include <algorithm>

#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Window.h"
#include "platform/win/WindowTable.h"

namespace winimpl {

HBITMAP ClientImage(WindowRecord& w)
{
    // At least 1 by 1, so a window with an empty client area still has a bitmap to draw into.
    int width = std::max<LONG>(1, w.client.right - w.client.left);
    int height = std::max<LONG>(1, w.client.bottom - w.client.top);
    if (!w.backing) {
        w.backing = CreateImageBitmap(width, height);
    } else {
        BitmapPixels px = GetBitmapPixels(w.backing);
        if (px.width != width || px.height != height)
            ResizeImageBitmap(w.backing, width, height);
    }
    return w.backing;
}

} // namespace winimpl

namespace {

// Starts from an empty region and ORs in one rectangle at a time. An empty list therefore gives an
// empty region rather than a null handle, which as a clip would mean no clipping at all.
HRGN RegionOf(const RectRegion& region)
{
    HRGN result = CreateRectRgn(0, 0, 0, 0);
    for (const RECT& r : region.Rects()) {
        HRGN piece = CreateRectRgnIndirect(&r);
        CombineRgn(result, result, piece, RGN_OR);
        DeleteObject(piece);
    }
    return result;
}

HDC ClientDC(winimpl::WindowRecord& w)
{
    HBITMAP image = ClientImage(w);
    return image ? CreateImageDC(image) : nullptr;
}

} // namespace

HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT paint)
{
    winimpl::WindowRecord* w = winimpl::FindOwn(hwnd);
    if (!w || !paint)
        return nullptr;
    *paint = PAINTSTRUCT {};
    // The update state is copied and cleared before WM_ERASEBKGND is sent below, so whatever the
    // handler invalidates stays recorded for the next paint.
    RectRegion region = w->update;
    bool erase = w->eraseUpdate;
    w->update.Clear();
    w->eraseUpdate = false;
    w->internalPaint = false;
    HDC dc = ClientDC(*w);
    if (!dc)
        return nullptr;
    HRGN clip = RegionOf(region);
    CDC helper;
    helper.Attach(dc);
    helper.SelectClipRgn(clip);
    // The helper only borrows the context. Without Detach its destructor would delete the handle
    // that is about to be returned.
    helper.Detach();
    DeleteObject(clip);
    paint->hdc = dc;
    paint->rcPaint = region.Bounds();
    if (erase) {
        // A nonzero answer means the handler erased the background, so fErase becomes FALSE; 0
        // leaves the erasing to the caller.
        paint->fErase = SendMessage(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
    }
    return dc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint)
{
    if (!paint || !paint->hdc)
        return FALSE;
    DeleteDC(paint->hdc);
    // The window may have been destroyed while it painted; the context is still deleted and only
    // the screen update is skipped.
    if (winimpl::WindowRecord* w = winimpl::Find(hwnd))
        winimpl::ScreenSync(*w);
    return TRUE;
}

HDC GetDC(HWND hwnd)
{
    winimpl::WindowRecord* w = winimpl::FindOwn(hwnd);
    return w ? ClientDC(*w) : nullptr;
}

HDC GetWindowDC(HWND hwnd)
{
    winimpl::WindowRecord* w = winimpl::FindOwn(hwnd);
    if (!w)
        return nullptr;
    HDC dc = ClientDC(*w);
    if (dc) {
        CDC helper;
        helper.Attach(dc);
        // Shifts the origin so that window coordinates land on the client image. With the client
        // area at (4, 23) in the window, the point (4, 23) maps to pixel (0, 0), and frame points
        // get negative positions outside the image.
        helper.SetViewportOrg(-w->client.left, -w->client.top);
        helper.Detach();
    }
    return dc;
}

HWND WindowFromDC(HDC dc)
{
    if (!dc)
        return nullptr;
    // Identifies the window by the bitmap selected into the context, comparing it with the backing
    // image of each window in turn.
    CDC helper;
    helper.Attach(dc);
    HGDIOBJ image = helper.GetCurrentObject(OBJ_BITMAP);
    helper.Detach();
    if (!image)
        return nullptr;
    for (HWND hwnd : winimpl::AllWindows())
        if (winimpl::WindowRecord* w = winimpl::Find(hwnd); w && w->backing == image)
            return hwnd;
    return nullptr;
}

int ReleaseDC(HWND hwnd, HDC dc)
{
    if (!dc)
        return 0;
    DeleteDC(dc);
    if (winimpl::WindowRecord* w = winimpl::Find(hwnd))
        winimpl::ScreenSync(*w);
    return 1;
}

int ScrollWindowEx(HWND hwnd, int dx, int dy, const RECT* scrollRect, const RECT* clipRect, HRGN updateRegion,
                   RECT* updateRect, UINT flags)
{
    winimpl::WindowRecord* w = winimpl::FindOwn(hwnd);
    if (!w)
        return ERROR;
    RECT all { 0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top };
    RECT scroll = scrollRect ? *scrollRect : all;
    RECT clip = clipRect ? *clipRect : all;
    CDC dc;
    dc.Attach(ClientDC(*w));
    RECT uncovered {};
    CRgn region;
    region.CreateRectRgn(0, 0, 0, 0);
    dc.ScrollDC(dx, dy, &scroll, &clip, &region, &uncovered);
    dc.DeleteDC();
    // What was invalid moves with the pixels.
    RectRegion moved;
    // A copy, because Subtract rewrites the list being walked. Moved parts are collected apart and
    // added after the loop: with dy = 10, the piece at rows 0 to 10 moves to 10 to 20 and would be
    // lost again when an old piece at 10 to 20 is subtracted.
    const std::vector<RECT> invalid = w->update.Rects();
    for (const RECT& r : invalid) {
        RECT in {};
        if (::IntersectRect(&in, &r, &scroll)) {
            moved.Add(RECT { in.left + dx, in.top + dy, in.right + dx, in.bottom + dy });
            w->update.Subtract(in);
        }
    }
    moved.IntersectWith(clip);
    w->update.Add(moved);
    if (flags & SW_SCROLLCHILDREN) {
        // Walks a copy and looks each child up again, since SetWindowPos can run window procedures
        // that create or destroy windows.
        for (HWND c : std::vector<HWND>(w->children)) {
            winimpl::WindowRecord* child = winimpl::Find(c);
            if (!child)
                continue;
            if (scrollRect) {
                RECT in {};
                if (!::IntersectRect(&in, &child->rect, scrollRect))
                    continue;
            }
            SetWindowPos(c, nullptr, child->rect.left + dx, child->rect.top + dy, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
        }
    }
    // Moving the children may have destroyed this window too, so the record is fetched anew before
    // use.
    if ((flags & (SW_INVALIDATE | SW_ERASE)) && (w = winimpl::Find(hwnd))) {
        winimpl::AddUpdate(*w, uncovered, (flags & SW_ERASE) != 0, false);
    }
    if (updateRect)
        *updateRect = uncovered;
    if (updateRegion)
        CombineRgn(updateRegion, region, nullptr, RGN_COPY);
    if ((w = winimpl::Find(hwnd)))
        winimpl::ScreenSync(*w);
    return (uncovered.right > uncovered.left) ? SIMPLEREGION : NULLREGION;
}

BOOL ScrollWindow(HWND hwnd, int dx, int dy, const RECT* scrollRect, const RECT* clipRect)
{
    UINT flags = SW_INVALIDATE | SW_ERASE | (scrollRect ? 0 : SW_SCROLLCHILDREN);
    // NULLREGION, meaning that nothing was uncovered, also counts as success; only an unknown
    // window fails.
    return ScrollWindowEx(hwnd, dx, dy, scrollRect, clipRect, nullptr, nullptr, flags) != ERROR;
}

COLORREF GetWindowImagePixel(HWND hwnd, int x, int y)
{
    winimpl::WindowRecord* w = winimpl::FindOwn(hwnd);
    if (!w)
        return CLR_INVALID;
    BitmapPixels px = GetBitmapPixels(winimpl::ClientImage(*w));
    if (!px.bits || x < 0 || y < 0 || x >= px.width || y >= px.height)
        return CLR_INVALID;
    // The stride counts pixels, not bytes. Red sits in bits 16 to 23 and blue in the lowest byte,
    // the reverse of COLORREF: 0x00FF8000 becomes RGB(255, 128, 0).
    uint32_t v = px.bits[static_cast<size_t>(y) * px.stride + x];
    return RGB(static_cast<BYTE>(v >> 16), static_cast<BYTE>(v >> 8), static_cast<BYTE>(v));
}
