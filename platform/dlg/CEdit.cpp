/*
 * Turns the calls of CEdit into edit messages to its window and unpacks the answers; the text,
 * selection and undo state are not kept in this class. The messages are answered by an EditWindow,
 * which the class registration makes for each window handle. Registration therefore has to come
 * before a window is created, and Create sees to that itself.
 */
#include "platform/dlg/CEdit.h"

#include <algorithm>
#include <cstring>

#include "platform/commdlg/MessageBox.h"
#include "platform/core/Ansi.h"
#include "platform/dlg/ControlWindow.h"
#include "platform/dlg/DialogWindow.h"
#include "platform/dlg/EditWindow.h"
#include "platform/win/Window.h"

void RegisterEditClass()
{
    RegisterControlClass(kEditClassName, [](HWND hwnd) { return std::make_unique<EditWindow>(hwnd); });
}

IMPLEMENT_DYNAMIC(CEdit, CWnd)

BOOL CEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    // The "Edit" class has to be known before CWnd::Create names it.
    RegisterDialogControlClasses();
    return CWnd::Create(kEditClassName, "", style, rect, parent, id);
}

DWORD CEdit::GetSel() const
{
    // The answer packs the start into the low word and the end into the high word, so positions
    // above 65535 need the other overload.
    return static_cast<DWORD>(SendMessage(EM_GETSEL));
}

void CEdit::GetSel(int& start, int& end) const
{
    // The message writes through DWORD pointers, so the values land in DWORDs first and are
    // converted to int afterwards.
    DWORD s = 0, e = 0;
    SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
    start = static_cast<int>(s);
    end = static_cast<int>(e);
}

void CEdit::SetSel(int start, int end, BOOL)
{
    // Widening through INT_PTR keeps the sign: -1 arrives as all one bits, the value that stands
    // for "no selection".
    SendMessage(EM_SETSEL, static_cast<WPARAM>(static_cast<INT_PTR>(start)), end);
}

void CEdit::ReplaceSel(LPCSTR text, BOOL canUndo)
{
    SendMessage(EM_REPLACESEL, static_cast<WPARAM>(canUndo), reinterpret_cast<LPARAM>(text));
}

void CEdit::LimitText(int maxChars)
{
    SendMessage(EM_LIMITTEXT, static_cast<WPARAM>(maxChars));
}

UINT CEdit::GetLimitText() const
{
    return static_cast<UINT>(SendMessage(EM_GETLIMITTEXT));
}

BOOL CEdit::SetReadOnly(BOOL readOnly)
{
    return static_cast<BOOL>(SendMessage(EM_SETREADONLY, static_cast<WPARAM>(readOnly)));
}

BOOL CEdit::GetModify() const
{
    return static_cast<BOOL>(SendMessage(EM_GETMODIFY));
}

void CEdit::SetModify(BOOL modified)
{
    SendMessage(EM_SETMODIFY, static_cast<WPARAM>(modified));
}

int CEdit::GetLineCount() const
{
    return static_cast<int>(SendMessage(EM_GETLINECOUNT));
}

int CEdit::LineIndex(int line) const
{
    return static_cast<int>(SendMessage(EM_LINEINDEX, static_cast<WPARAM>(static_cast<INT_PTR>(line))));
}

int CEdit::LineLength(int charIndex) const
{
    return static_cast<int>(SendMessage(EM_LINELENGTH, static_cast<WPARAM>(static_cast<INT_PTR>(charIndex))));
}

int CEdit::LineFromChar(int charIndex) const
{
    return static_cast<int>(SendMessage(EM_LINEFROMCHAR, static_cast<WPARAM>(static_cast<INT_PTR>(charIndex))));
}

// The message takes the room from the first WORD of the buffer itself, hence the minimum of two
// bytes. The size is capped at what a WORD holds: 80 is passed as 80, 100000 as 65535.
int CEdit::GetLine(int line, LPSTR buffer, int maxChars) const
{
    if (!buffer || maxChars < 2)
        return 0;
    const WORD room = static_cast<WORD>(std::min(maxChars, 0xFFFF));
    std::memcpy(buffer, &room, sizeof room);
    return static_cast<int>(SendMessage(EM_GETLINE, static_cast<WPARAM>(line), reinterpret_cast<LPARAM>(buffer)));
}

int CEdit::GetFirstVisibleLine() const
{
    return static_cast<int>(SendMessage(EM_GETFIRSTVISIBLELINE));
}

CPoint CEdit::PosFromChar(UINT charIndex) const
{
    const LRESULT r = SendMessage(EM_POSFROMCHAR, charIndex);
    if (r == -1)
        return CPoint(-1, -1);
    // The words are signed, since a character scrolled out of view can lie at negative
    // coordinates: 0xFFFB becomes -5.
    return CPoint(static_cast<SHORT>(LOWORD(static_cast<DWORD>(r))), static_cast<SHORT>(HIWORD(static_cast<DWORD>(r))));
}

int CEdit::CharFromPos(CPoint point) const
{
    // The low word is the character index; the line number in the high word is dropped.
    return static_cast<int>(LOWORD(static_cast<DWORD>(SendMessage(EM_CHARFROMPOS, 0, MAKELPARAM(point.x, point.y)))));
}

void CEdit::GetRect(LPRECT rect) const
{
    SendMessage(EM_GETRECT, 0, reinterpret_cast<LPARAM>(rect));
}

void CEdit::SetRect(LPCRECT rect)
{
    SendMessage(EM_SETRECT, 0, reinterpret_cast<LPARAM>(rect));
}

BOOL CEdit::CanUndo() const
{
    return static_cast<BOOL>(SendMessage(EM_CANUNDO));
}

BOOL CEdit::Undo()
{
    return static_cast<BOOL>(SendMessage(EM_UNDO));
}

void CEdit::EmptyUndoBuffer()
{
    SendMessage(EM_EMPTYUNDOBUFFER);
}

void CEdit::Cut()
{
    SendMessage(WM_CUT);
}

void CEdit::Copy()
{
    SendMessage(WM_COPY);
}

void CEdit::Paste()
{
    SendMessage(WM_PASTE);
}

void CEdit::Clear()
{
    SendMessage(WM_CLEAR);
}
