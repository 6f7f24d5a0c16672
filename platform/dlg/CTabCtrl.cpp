/*
 * Passes the calls made on a CTabCtrl to the control's window as TCM_ messages and casts the
 * answers back. No tab is remembered here, so each question goes to the window again.
 */
#include "platform/dlg/CTabCtrl.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/Ansi.h"
#include "platform/dlg/ControlWindow.h"
#include "platform/dlg/DialogWindow.h"
#include "platform/gdi/CDC.h"
#include "platform/win/Painting.h"
#include "platform/win/Window.h"

IMPLEMENT_DYNAMIC(CTabCtrl, CWnd)

BOOL CTabCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    RegisterDialogControlClasses();
    return CWnd::Create(kTabControlClassName, "", style, rect, parent, id);
}

LONG CTabCtrl::InsertItem(int index, LPCSTR text)
{
    // The mask names the text only, so the image (-1) and the value (0) stay at TCITEM's defaults
    // and are not marked as given.
    TCITEM item;
    item.mask = TCIF_TEXT;
    // The cast is needed because TCITEM uses one writable pointer both for giving and for fetching
    // a text.
    item.pszText = const_cast<LPSTR>(text);
    return InsertItem(index, &item);
}

LONG CTabCtrl::InsertItem(int index, const TCITEM* item)
{
    // The index goes through INT_PTR so that a negative one is widened with its sign: -1 fills the
    // whole WPARAM and reads as -1 again when cast back to int.
    return static_cast<LONG>(
        SendMessage(TCM_INSERTITEM, static_cast<WPARAM>(static_cast<INT_PTR>(index)), reinterpret_cast<LPARAM>(item)));
}

BOOL CTabCtrl::DeleteItem(int index)
{
    return static_cast<BOOL>(SendMessage(TCM_DELETEITEM, static_cast<WPARAM>(static_cast<INT_PTR>(index))));
}

BOOL CTabCtrl::DeleteAllItems()
{
    return static_cast<BOOL>(SendMessage(TCM_DELETEALLITEMS));
}

int CTabCtrl::GetItemCount() const
{
    return static_cast<int>(SendMessage(TCM_GETITEMCOUNT));
}

BOOL CTabCtrl::GetItem(int index, TCITEM* item) const
{
    return static_cast<BOOL>(
        SendMessage(TCM_GETITEM, static_cast<WPARAM>(static_cast<INT_PTR>(index)), reinterpret_cast<LPARAM>(item)));
}

BOOL CTabCtrl::SetItem(int index, const TCITEM* item)
{
    return static_cast<BOOL>(
        SendMessage(TCM_SETITEM, static_cast<WPARAM>(static_cast<INT_PTR>(index)), reinterpret_cast<LPARAM>(item)));
}

BOOL CTabCtrl::GetItemRect(int index, LPRECT rect) const
{
    return static_cast<BOOL>(
        SendMessage(TCM_GETITEMRECT, static_cast<WPARAM>(static_cast<INT_PTR>(index)), reinterpret_cast<LPARAM>(rect)));
}

int CTabCtrl::GetCurSel() const
{
    return static_cast<int>(SendMessage(TCM_GETCURSEL));
}

int CTabCtrl::SetCurSel(int index)
{
    return static_cast<int>(SendMessage(TCM_SETCURSEL, static_cast<WPARAM>(static_cast<INT_PTR>(index))));
}

int CTabCtrl::HitTest(TCHITTESTINFO* info) const
{
    return static_cast<int>(SendMessage(TCM_HITTEST, 0, reinterpret_cast<LPARAM>(info)));
}

void CTabCtrl::AdjustRect(BOOL larger, LPRECT rect)
{
    // The rectangle is passed by address and the message's answer is dropped, so the result can
    // only come back in the rectangle itself.
    SendMessage(TCM_ADJUSTRECT, static_cast<WPARAM>(larger), reinterpret_cast<LPARAM>(rect));
}

HIMAGELIST CTabCtrl::SetImageList(HIMAGELIST list)
{
    return reinterpret_cast<HIMAGELIST>(SendMessage(TCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(list)));
}

HIMAGELIST CTabCtrl::GetImageList() const
{
    return reinterpret_cast<HIMAGELIST>(SendMessage(TCM_GETIMAGELIST));
}
