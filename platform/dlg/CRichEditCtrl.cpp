/*
 * Turns calls on a CRichEditCtrl into window messages for the control behind it. The text,
 * selection, formats and undo history live in that control; the wrapper keeps no copy, so a query
 * asks the window anew. Structures are passed by address and filled or read during SendMessage,
 * which is why locals can serve as buffers. The window must have been created before the other
 * methods are of use.
 */
#include "platform/dlg/CRichEditCtrl.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/core/Ansi.h"
#include "platform/dlg/DialogWindow.h"
#include "platform/dlg/EditWindow.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/win/Window.h"

IMPLEMENT_DYNAMIC(CRichEditCtrl, CWnd)

BOOL CRichEditCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    // The window class has to be registered before a window of it can be created. ES_MULTILINE is
    // added whatever style the caller passes.
    RegisterDialogControlClasses();
    return CWnd::Create(kRichEditClassName, "", style | ES_MULTILINE, rect, parent, id);
}

void CRichEditCtrl::GetSel(CHARRANGE& range) const
{
    SendMessage(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&range));
}

void CRichEditCtrl::GetSel(long& start, long& end) const
{
    CHARRANGE range;
    GetSel(range);
    start = range.cpMin;
    end = range.cpMax;
}

int CRichEditCtrl::SetSel(CHARRANGE& range)
{
    return static_cast<int>(SendMessage(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range)));
}

int CRichEditCtrl::SetSel(long start, long end)
{
    CHARRANGE range;
    range.cpMin = start;
    range.cpMax = end;
    return SetSel(range);
}

CString CRichEditCtrl::GetSelText() const
{
    CHARRANGE range;
    GetSel(range);
    // EM_GETSELTEXT is given no buffer size, so the room is worked out from the selection first: 5
    // to 12 gives 7 characters and a NUL, 8 bytes. The max keeps a negative length from becoming a
    // huge size_t.
    std::vector<char> buffer(static_cast<size_t>(std::max<LONG>(0, range.cpMax - range.cpMin)) + 1, 0);
    SendMessage(EM_GETSELTEXT, 0, reinterpret_cast<LPARAM>(buffer.data()));
    return CString(buffer.data());
}

void CRichEditCtrl::ReplaceSel(LPCSTR text, BOOL canUndo)
{
    SendMessage(EM_REPLACESEL, static_cast<WPARAM>(canUndo), reinterpret_cast<LPARAM>(text));
}

long CRichEditCtrl::GetTextLength() const
{
    return static_cast<long>(SendMessage(WM_GETTEXTLENGTH));
}

int CRichEditCtrl::GetTextRange(int first, int last, CString& text) const
{
    // Room for the whole text is taken instead of last - first, which would be negative for a last
    // of -1. The message carries no size, so the buffer has to be large enough beforehand.
    std::vector<char> buffer(static_cast<size_t>(std::max(0L, GetTextLength())) + 1, 0);
    TEXTRANGE range;
    range.chrg.cpMin = first;
    range.chrg.cpMax = last;
    range.lpstrText = buffer.data();
    const int n = static_cast<int>(SendMessage(EM_GETTEXTRANGE, 0, reinterpret_cast<LPARAM>(&range)));
    text = CString(buffer.data());
    return n;
}

void CRichEditCtrl::LimitText(long maxChars)
{
    SendMessage(EM_EXLIMITTEXT, 0, maxChars);
}

BOOL CRichEditCtrl::SetReadOnly(BOOL readOnly)
{
    // OR adds the read-only bit, and AND with its complement clears that bit and leaves the other
    // options alone. The result is TRUE whatever the control answers.
    SendMessage(EM_SETOPTIONS, readOnly ? ECOOP_OR : ECOOP_AND, readOnly ? ECO_READONLY : ~ECO_READONLY);
    return TRUE;
}

void CRichEditCtrl::HideSelection(BOOL hide, BOOL permanent)
{
    SendMessage(EM_HIDESELECTION, static_cast<WPARAM>(hide), permanent);
}

DWORD CRichEditCtrl::GetSelectionCharFormat(CHARFORMAT& format) const
{
    return static_cast<DWORD>(SendMessage(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format)));
}

DWORD CRichEditCtrl::GetDefaultCharFormat(CHARFORMAT& format) const
{
    return static_cast<DWORD>(SendMessage(EM_GETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&format)));
}

BOOL CRichEditCtrl::SetSelectionCharFormat(CHARFORMAT& format)
{
    // The caller sets dwMask to name the attributes to change; cbSize is already filled in by
    // CHARFORMAT's initializer.
    return static_cast<BOOL>(SendMessage(EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format)));
}

BOOL CRichEditCtrl::SetDefaultCharFormat(CHARFORMAT& format)
{
    return static_cast<BOOL>(SendMessage(EM_SETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&format)));
}

BOOL CRichEditCtrl::SetWordCharFormat(CHARFORMAT& format)
{
    // SCF_WORD is a modifier of SCF_SELECTION, so both bits are sent.
    return static_cast<BOOL>(
        SendMessage(EM_SETCHARFORMAT, SCF_SELECTION | SCF_WORD, reinterpret_cast<LPARAM>(&format)));
}

DWORD CRichEditCtrl::GetParaFormat(PARAFORMAT& format) const
{
    return static_cast<DWORD>(SendMessage(EM_GETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&format)));
}

BOOL CRichEditCtrl::SetParaFormat(PARAFORMAT& format)
{
    return static_cast<BOOL>(SendMessage(EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&format)));
}

COLORREF CRichEditCtrl::SetBackgroundColor(BOOL system, COLORREF color)
{
    return static_cast<COLORREF>(SendMessage(EM_SETBKGNDCOLOR, static_cast<WPARAM>(system), color));
}

int CRichEditCtrl::GetLineCount() const
{
    return static_cast<int>(SendMessage(EM_GETLINECOUNT));
}

int CRichEditCtrl::LineIndex(int line) const
{
    // A line of -1, the default, stands for the line with the caret and reaches the control as an
    // all-ones WPARAM.
    return static_cast<int>(SendMessage(EM_LINEINDEX, static_cast<WPARAM>(static_cast<INT_PTR>(line))));
}

int CRichEditCtrl::LineLength(int charIndex) const
{
    return static_cast<int>(SendMessage(EM_LINELENGTH, static_cast<WPARAM>(static_cast<INT_PTR>(charIndex))));
}

long CRichEditCtrl::LineFromChar(long charIndex) const
{
    return static_cast<long>(SendMessage(EM_EXLINEFROMCHAR, 0, charIndex));
}

int CRichEditCtrl::GetLine(int line, LPSTR buffer, int maxChars) const
{
    // The buffer's first two bytes carry its size to the control, so anything smaller than a WORD
    // is turned away with 0.
    if (!buffer || maxChars < 2)
        return 0;
    // The size must fit a WORD, so a maxChars of 100000 is sent as 65535. Callers should go by the
    // returned length, not by a terminating NUL.
    const WORD room = static_cast<WORD>(std::min(maxChars, 0xFFFF));
    std::memcpy(buffer, &room, sizeof room);
    return static_cast<int>(SendMessage(EM_GETLINE, static_cast<WPARAM>(line), reinterpret_cast<LPARAM>(buffer)));
}

int CRichEditCtrl::GetFirstVisibleLine() const
{
    return static_cast<int>(SendMessage(EM_GETFIRSTVISIBLELINE));
}

CPoint CRichEditCtrl::GetCharPos(long charIndex) const
{
    // The control writes the point through wParam, unlike a plain edit control, which packs it
    // into the result. (0, 0) is returned if it writes nothing.
    POINT p { 0, 0 };
    SendMessage(EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&p), charIndex);
    return CPoint(p.x, p.y);
}

int CRichEditCtrl::CharFromPos(CPoint point) const
{
    POINT p { point.x, point.y };
    return static_cast<int>(SendMessage(EM_CHARFROMPOS, 0, reinterpret_cast<LPARAM>(&p)));
}

void CRichEditCtrl::GetRect(LPRECT rect) const
{
    SendMessage(EM_GETRECT, 0, reinterpret_cast<LPARAM>(rect));
}

void CRichEditCtrl::SetRect(LPCRECT rect)
{
    SendMessage(EM_SETRECT, 0, reinterpret_cast<LPARAM>(rect));
}

void CRichEditCtrl::RequestResize()
{
    SendMessage(EM_REQUESTRESIZE);
}

DWORD CRichEditCtrl::GetEventMask() const
{
    return static_cast<DWORD>(SendMessage(EM_GETEVENTMASK));
}

DWORD CRichEditCtrl::SetEventMask(DWORD mask)
{
    // The mask is replaced as a whole; to add one event, OR its bit into GetEventMask() first.
    return static_cast<DWORD>(SendMessage(EM_SETEVENTMASK, 0, static_cast<LPARAM>(mask)));
}

void CRichEditCtrl::SetOptions(WORD operation, DWORD flags)
{
    SendMessage(EM_SETOPTIONS, operation, static_cast<LPARAM>(flags));
}

UINT CRichEditCtrl::GetOptions() const
{
    return static_cast<UINT>(SendMessage(EM_GETOPTIONS));
}

BOOL CRichEditCtrl::CanUndo() const
{
    return static_cast<BOOL>(SendMessage(EM_CANUNDO));
}

BOOL CRichEditCtrl::Undo()
{
    return static_cast<BOOL>(SendMessage(EM_UNDO));
}

BOOL CRichEditCtrl::CanRedo() const
{
    return static_cast<BOOL>(SendMessage(EM_CANREDO));
}

BOOL CRichEditCtrl::Redo()
{
    return static_cast<BOOL>(SendMessage(EM_REDO));
}

void CRichEditCtrl::EmptyUndoBuffer()
{
    SendMessage(EM_EMPTYUNDOBUFFER);
}

BOOL CRichEditCtrl::CanPaste(UINT format) const
{
    // A format of 0, the default, asks about any format the control can take.
    return static_cast<BOOL>(SendMessage(EM_CANPASTE, format));
}

void CRichEditCtrl::Cut()
{
    SendMessage(WM_CUT);
}

void CRichEditCtrl::Copy()
{
    SendMessage(WM_COPY);
}

void CRichEditCtrl::Paste()
{
    SendMessage(WM_PASTE);
}

void CRichEditCtrl::Clear()
{
    // Deletes the selection without touching the clipboard, unlike Cut.
    SendMessage(WM_CLEAR);
}
