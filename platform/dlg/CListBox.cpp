/*
 * Turns list box calls into LB_ messages to the control's window and casts the answers back to the
 * types callers expect. No list state is kept here: entries, selection and scroll position are
 * asked of the window, so the object needs a window before the other calls mean anything. Failures
 * travel in the same return values as results, as the negative codes LB_ERR and LB_ERRSPACE.
 */
#include "platform/dlg/CListBox.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/dlg/ControlWindow.h"
#include "platform/dlg/DialogWindow.h"
#include "platform/dlg/EntryList.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Window.h"

IMPLEMENT_DYNAMIC(CListBox, CWnd)

BOOL CListBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    // Registration comes first because CWnd::Create below refers to the window class by name.
    RegisterDialogControlClasses();
    return CWnd::Create(kListBoxClassName, "", style, rect, parent, id);
}

namespace {
// Widens a signed index with its sign kept, so -1 arrives as all bits set and reads back as -1
// when cast to int.
WPARAM W(int value)
{
    return static_cast<WPARAM>(static_cast<INT_PTR>(value));
}
} // namespace

int CListBox::GetCount() const
{
    return static_cast<int>(SendMessage(LB_GETCOUNT));
}
int CListBox::AddString(LPCSTR text)
{
    // With LBS_SORT the entry need not land at the end, so use the returned index for later calls
    // about it.
    return static_cast<int>(SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)));
}
int CListBox::InsertString(int index, LPCSTR text)
{
    return static_cast<int>(SendMessage(LB_INSERTSTRING, W(index), reinterpret_cast<LPARAM>(text)));
}
int CListBox::DeleteString(UINT index)
{
    return static_cast<int>(SendMessage(LB_DELETESTRING, index));
}
void CListBox::ResetContent()
{
    SendMessage(LB_RESETCONTENT);
}
int CListBox::GetText(int index, LPSTR buffer) const
{
    // The message carries no buffer size: the caller must provide GetTextLen(index) + 1 bytes.
    return static_cast<int>(SendMessage(LB_GETTEXT, W(index), reinterpret_cast<LPARAM>(buffer)));
}
void CListBox::GetText(int index, CString& text) const
{
    // The length sizes the buffer, so a negative answer must be caught before the cast to size_t
    // makes it huge.
    const int length = GetTextLen(index);
    if (length < 0) {
        text.Empty();
        return;
    }
    // The extra byte is for the terminating null: a text of 3 characters gets 4 bytes, zeroed
    // beforehand.
    std::vector<char> buffer(static_cast<size_t>(length) + 1, 0);
    GetText(index, buffer.data());
    text = CString(buffer.data());
}
int CListBox::GetTextLen(int index) const
{
    return static_cast<int>(SendMessage(LB_GETTEXTLEN, W(index)));
}
int CListBox::FindString(int startAfter, LPCSTR prefix) const
{
    return static_cast<int>(SendMessage(LB_FINDSTRING, W(startAfter), reinterpret_cast<LPARAM>(prefix)));
}
int CListBox::FindStringExact(int startAfter, LPCSTR text) const
{
    return static_cast<int>(SendMessage(LB_FINDSTRINGEXACT, W(startAfter), reinterpret_cast<LPARAM>(text)));
}
int CListBox::SelectString(int startAfter, LPCSTR prefix)
{
    return static_cast<int>(SendMessage(LB_SELECTSTRING, W(startAfter), reinterpret_cast<LPARAM>(prefix)));
}
DWORD_PTR CListBox::GetItemData(int index) const
{
    // Kept at pointer width, unlike the int answers. Stored data of -1 looks the same as LB_ERR.
    return static_cast<DWORD_PTR>(SendMessage(LB_GETITEMDATA, W(index)));
}
int CListBox::SetItemData(int index, DWORD_PTR data)
{
    return static_cast<int>(SendMessage(LB_SETITEMDATA, W(index), static_cast<LPARAM>(data)));
}
int CListBox::GetCurSel() const
{
    return static_cast<int>(SendMessage(LB_GETCURSEL));
}
int CListBox::SetCurSel(int index)
{
    return static_cast<int>(SendMessage(LB_SETCURSEL, W(index)));
}
int CListBox::GetSel(int index) const
{
    return static_cast<int>(SendMessage(LB_GETSEL, W(index)));
}
int CListBox::SetSel(int index, BOOL select)
{
    // The parameters are the other way round here: the state goes in wParam and the index in
    // lParam.
    return static_cast<int>(SendMessage(LB_SETSEL, static_cast<WPARAM>(select), index));
}
int CListBox::GetSelCount() const
{
    return static_cast<int>(SendMessage(LB_GETSELCOUNT));
}
int CListBox::GetSelItems(int maxItems, int* items) const
{
    return static_cast<int>(SendMessage(LB_GETSELITEMS, W(maxItems), reinterpret_cast<LPARAM>(items)));
}
int CListBox::SelItemRange(BOOL select, int first, int last)
{
    // Both indices share one lParam, 16 bits each, so they must not exceed 65535.
    return static_cast<int>(SendMessage(LB_SELITEMRANGE, static_cast<WPARAM>(select), MAKELPARAM(first, last)));
}
int CListBox::GetCaretIndex() const
{
    return static_cast<int>(SendMessage(LB_GETCARETINDEX));
}
int CListBox::SetCaretIndex(int index, BOOL scroll)
{
    return static_cast<int>(SendMessage(LB_SETCARETINDEX, W(index), scroll));
}
int CListBox::GetAnchorIndex() const
{
    return static_cast<int>(SendMessage(LB_GETANCHORINDEX));
}
void CListBox::SetAnchorIndex(int index)
{
    SendMessage(LB_SETANCHORINDEX, W(index));
}
int CListBox::GetTopIndex() const
{
    return static_cast<int>(SendMessage(LB_GETTOPINDEX));
}
int CListBox::SetTopIndex(int index)
{
    return static_cast<int>(SendMessage(LB_SETTOPINDEX, W(index)));
}
int CListBox::GetItemRect(int index, LPRECT rect) const
{
    return static_cast<int>(SendMessage(LB_GETITEMRECT, W(index), reinterpret_cast<LPARAM>(rect)));
}
int CListBox::GetItemHeight(int index) const
{
    return static_cast<int>(SendMessage(LB_GETITEMHEIGHT, W(index)));
}
int CListBox::SetItemHeight(int index, UINT height)
{
    return static_cast<int>(SendMessage(LB_SETITEMHEIGHT, W(index), MAKELPARAM(height, 0)));
}
UINT CListBox::ItemFromPoint(CPoint point, BOOL& outside) const
{
    const DWORD r = static_cast<DWORD>(SendMessage(LB_ITEMFROMPOINT, 0, MAKELPARAM(point.x, point.y)));
    // An answer of 0x00010003 means entry 3 with outside set to TRUE; 0x00000003 is the same entry
    // with the point inside.
    outside = HIWORD(r) ? TRUE : FALSE;
    return LOWORD(r);
}
