/*
 * Turns method calls into CB_* messages to a combo box window and casts the answers back to the
 * types callers expect. Entries, selection, item data and dropped state all stay in the window, so
 * a call needs the window to exist first. Failure is not translated: CB_ERR (-1) comes through as
 * the return value, and callers have to test for it.
 */
#include "platform/dlg/CComboBox.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dlg/ControlWindow.h"
#include "platform/dlg/DialogWindow.h"
#include "platform/dlg/EntryList.h"
#include "platform/win/Input.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Window.h"
#include "platform/win/WindowTable.h"

IMPLEMENT_DYNAMIC(CComboBox, CWnd)

BOOL CComboBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    // The window class has to be registered before a window can be created by its name.
    RegisterDialogControlClasses();
    return CWnd::Create(kComboBoxClassName, "", style, rect, parent, id);
}

int CComboBox::GetCount() const
{
    return static_cast<int>(SendMessage(CB_GETCOUNT));
}

int CComboBox::GetCurSel() const
{
    return static_cast<int>(SendMessage(CB_GETCURSEL));
}

int CComboBox::SetCurSel(int index)
{
    // A negative index keeps its sign at pointer width, so -1 reaches the window as a WPARAM with
    // all bits set.
    return static_cast<int>(SendMessage(CB_SETCURSEL, static_cast<WPARAM>(static_cast<INT_PTR>(index))));
}

int CComboBox::AddString(LPCSTR text)
{
    return static_cast<int>(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)));
}

int CComboBox::InsertString(int index, LPCSTR text)
{
    return static_cast<int>(
        SendMessage(CB_INSERTSTRING, static_cast<WPARAM>(static_cast<INT_PTR>(index)), reinterpret_cast<LPARAM>(text)));
}

int CComboBox::DeleteString(UINT index)
{
    // The index is unsigned here, so a -1 from the caller is not sign-extended: in a 64-bit build
    // it arrives as 4294967295.
    return static_cast<int>(SendMessage(CB_DELETESTRING, index));
}

void CComboBox::ResetContent()
{
    SendMessage(CB_RESETCONTENT);
}

int CComboBox::GetLBText(int index, LPSTR buffer) const
{
    return static_cast<int>(
        SendMessage(CB_GETLBTEXT, static_cast<WPARAM>(static_cast<INT_PTR>(index)), reinterpret_cast<LPARAM>(buffer)));
}

void CComboBox::GetLBText(int index, CString& text) const
{
    const int length = GetLBTextLen(index);
    // A wrong index gives CB_ERR, and -1 + 1 would make a buffer of no bytes for the window to
    // write into. The caller gets an empty text instead.
    if (length < 0) {
        text.Empty();
        return;
    }
    // One byte more than the length, for the terminating zero: a text of 5 characters needs 6.
    std::vector<char> buffer(static_cast<size_t>(length) + 1, 0);
    GetLBText(index, buffer.data());
    text = CString(buffer.data());
}

int CComboBox::GetLBTextLen(int index) const
{
    return static_cast<int>(SendMessage(CB_GETLBTEXTLEN, static_cast<WPARAM>(static_cast<INT_PTR>(index))));
}

int CComboBox::FindString(int startAfter, LPCSTR prefix) const
{
    return static_cast<int>(SendMessage(CB_FINDSTRING, static_cast<WPARAM>(static_cast<INT_PTR>(startAfter)),
                                        reinterpret_cast<LPARAM>(prefix)));
}

int CComboBox::FindStringExact(int startAfter, LPCSTR text) const
{
    return static_cast<int>(SendMessage(CB_FINDSTRINGEXACT, static_cast<WPARAM>(static_cast<INT_PTR>(startAfter)),
                                        reinterpret_cast<LPARAM>(text)));
}

int CComboBox::SelectString(int startAfter, LPCSTR prefix)
{
    return static_cast<int>(SendMessage(CB_SELECTSTRING, static_cast<WPARAM>(static_cast<INT_PTR>(startAfter)),
                                        reinterpret_cast<LPARAM>(prefix)));
}

DWORD_PTR CComboBox::GetItemData(int index) const
{
    // A failure shows as a value with all bits set, which cannot be told from an entry whose
    // stored data is -1.
    return static_cast<DWORD_PTR>(SendMessage(CB_GETITEMDATA, static_cast<WPARAM>(static_cast<INT_PTR>(index))));
}

int CComboBox::SetItemData(int index, DWORD_PTR data)
{
    return static_cast<int>(
        SendMessage(CB_SETITEMDATA, static_cast<WPARAM>(static_cast<INT_PTR>(index)), static_cast<LPARAM>(data)));
}

int CComboBox::GetItemHeight(int index) const
{
    return static_cast<int>(SendMessage(CB_GETITEMHEIGHT, static_cast<WPARAM>(static_cast<INT_PTR>(index))));
}

int CComboBox::SetItemHeight(int index, UINT height)
{
    return static_cast<int>(
        SendMessage(CB_SETITEMHEIGHT, static_cast<WPARAM>(static_cast<INT_PTR>(index)), static_cast<LPARAM>(height)));
}

void CComboBox::ShowDropDown(BOOL show)
{
    SendMessage(CB_SHOWDROPDOWN, static_cast<WPARAM>(show));
}

BOOL CComboBox::GetDroppedState() const
{
    return static_cast<BOOL>(SendMessage(CB_GETDROPPEDSTATE));
}

void CComboBox::GetDroppedControlRect(LPRECT rect) const
{
    SendMessage(CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(rect));
}

BOOL CComboBox::LimitText(int maxChars)
{
    return static_cast<BOOL>(SendMessage(CB_LIMITTEXT, static_cast<WPARAM>(maxChars)));
}

DWORD CComboBox::GetEditSel() const
{
    // Start is in the low word and end in the high word: a selection from 2 to 5 reads as
    // 0x00050002.
    return static_cast<DWORD>(SendMessage(CB_GETEDITSEL));
}

BOOL CComboBox::SetEditSel(int start, int end)
{
    // Both positions are packed into 16 bits each, so 2 and 5 travel as 0x00050002 and -1 as
    // 0xFFFF; positions above 65535 lose their upper bits.
    return static_cast<BOOL>(SendMessage(CB_SETEDITSEL, 0, MAKELPARAM(start, end)));
}
