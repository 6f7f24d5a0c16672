/*
 * Turns the messages of an edit control into calls on a TextBox, which does the text work, and
 * turns the box's changes back into notifications for the parent. OnCreate builds the box that
 * fits the window style, fills it, hosts its widget and only then attaches TextChanged. From then
 * on Proc serves text, selection, undo and line requests from the box, and hands on to Default
 * what it does not settle itself. Positions cross between client coordinates and the box's own by
 * way of ClientOffset. The count m_quiet holds back EN_CHANGE while a text is set by program, and
 * m_modified answers EM_GETMODIFY.
 */
#include "platform/dlg/EditWindow.h"

#include <algorithm>
#include <cstring>

#include "platform/commdlg/MessageBox.h"
#include "platform/core/Ansi.h"
#include "platform/dlg/CEdit.h"
#include "platform/dlg/DialogWindow.h"
#include "platform/win/Window.h"

// The style is not looked at yet, so a single-line box stands in until OnCreate. It keeps m_box
// non-null, which Proc relies on when it dereferences it for every message.
EditWindow::EditWindow(HWND hwnd) : ControlWindow(hwnd), m_box(std::make_unique<TextBox>(TextBox::Kind::SingleLine)) {}

EditWindow::~EditWindow() = default;

LRESULT EditWindow::Proc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Good for this one message only: OnCreate replaces the box, which would leave a kept
    // reference dangling.
    TextBox& box = *m_box;
    switch (message) {
    case WM_SETTEXT: {
        // Setting a multi-line field's text is no change the parent hears of; a single line's is.
        const bool quiet = (Style() & ES_MULTILINE) != 0;
        if (quiet)
            ++m_quiet;
        box.SetText(lParam ? reinterpret_cast<LPCSTR>(lParam) : "");
        if (quiet)
            --m_quiet;
        // Must follow SetText, since TextChanged sets the flag even while m_quiet is raised. A
        // text set by program thus counts as unmodified.
        m_modified = false;
        return TRUE;
    }
    case WM_GETTEXT: {
        auto* buffer = reinterpret_cast<LPSTR>(lParam);
        const int size = static_cast<int>(wParam);
        if (!buffer || size <= 0)
            return 0;
        const std::string text = box.Text();
        // The size includes the terminating zero: with size 5 and the text "Harbour", n is 4,
        // "Harb" is copied, the zero goes to buffer[4] and 4 is returned.
        const int n = std::min<int>(size - 1, static_cast<int>(text.size()));
        std::memcpy(buffer, text.data(), static_cast<size_t>(n));
        buffer[n] = 0;
        return n;
    }
    case WM_GETTEXTLENGTH:
        return box.Length();
    case EM_GETSEL: {
        int s = 0, e = 0;
        box.GetSel(s, e);
        if (wParam)
            *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(s);
        if (lParam)
            *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(e);
        // The pointers receive the full positions, but the return value has 16 bits for each. A
        // selection from 70000 to 70010 is therefore returned as 0xFFFF in both halves instead of
        // wrapping round to small numbers.
        return static_cast<LRESULT>(MAKELONG(std::min(s, 0xFFFF), std::min(e, 0xFFFF)));
    }
    case EM_SETSEL:
        // Going through INT_PTR keeps a negative start such as -1 negative when it reaches the
        // box.
        box.SetSel(static_cast<int>(static_cast<INT_PTR>(wParam)), static_cast<int>(lParam));
        return 0;
    case EM_REPLACESEL:
        box.ReplaceSel(lParam ? reinterpret_cast<LPCSTR>(lParam) : "", wParam != 0);
        return 0;
    case EM_LIMITTEXT:
        box.SetLimit(static_cast<int>(wParam));
        return 0;
    case EM_GETLIMITTEXT:
        return box.Limit();
    case EM_SETREADONLY: {
        box.SetReadOnly(wParam != 0);
        // The style bit is kept in step with the box, so that code reading the window style sees
        // the same state.
        LONG style = GetWindowLong(m_hwnd, GWL_STYLE);
        style = wParam ? (style | static_cast<LONG>(ES_READONLY)) : (style & ~static_cast<LONG>(ES_READONLY));
        SetWindowLong(m_hwnd, GWL_STYLE, style);
        return TRUE;
    }
    case EM_GETMODIFY:
        return m_modified ? TRUE : FALSE;
    case EM_SETMODIFY:
        m_modified = wParam != 0;
        return 0;
    case EM_CANUNDO:
        return box.CanUndo() ? TRUE : FALSE;
    case EM_UNDO:
    case WM_UNDO:
        return box.Undo() ? TRUE : FALSE;
    case EM_EMPTYUNDOBUFFER:
        box.EmptyUndo();
        return 0;
    case WM_CUT:
        box.Cut();
        return 0;
    case WM_COPY:
        box.Copy();
        return 0;
    case WM_PASTE:
        box.Paste();
        return 0;
    case WM_CLEAR:
        box.Clear();
        return 0;
    case EM_GETLINECOUNT:
        return box.LineCount();
    case EM_LINEINDEX:
        return box.LineIndex(static_cast<int>(static_cast<INT_PTR>(wParam)));
    case EM_LINELENGTH:
        return box.LineLength(static_cast<int>(static_cast<INT_PTR>(wParam)));
    case EM_LINEFROMCHAR:
        return box.LineFromChar(static_cast<int>(static_cast<INT_PTR>(wParam)));
    case EM_GETLINE: {
        auto* buffer = reinterpret_cast<char*>(lParam);
        if (!buffer)
            return 0;
        // The caller passes the buffer's capacity in its first WORD, so it has to be read before
        // the line overwrites it. No terminating zero is written; the caller must use the returned
        // count.
        WORD room = 0;
        std::memcpy(&room, buffer, sizeof room);
        const std::string line = box.Line(static_cast<int>(wParam));
        const int n = std::min<int>(room, static_cast<int>(line.size()));
        std::memcpy(buffer, line.data(), static_cast<size_t>(n));
        return n;
    }
    case EM_GETFIRSTVISIBLELINE:
        return box.FirstVisibleLine();
    case EM_POSFROMCHAR: {
        POINT p;
        // An index equal to the length is let through, as the place after the last character; a
        // greater one gives -1.
        if (static_cast<int>(wParam) > box.Length() || !box.PosFromChar(static_cast<int>(wParam), p))
            return -1;
        const POINT o = ClientOffset();
        // The WORD casts keep the low 16 bits of a negative coordinate, as for text scrolled out
        // to the left: -3 becomes 0xFFFD, which GET_X_LPARAM reads back as -3.
        return static_cast<LRESULT>(MAKELONG(static_cast<WORD>(p.x - o.x), static_cast<WORD>(p.y - o.y)));
    }
    case EM_CHARFROMPOS: {
        const POINT o = ClientOffset();
        POINT p { GET_X_LPARAM(lParam) + o.x, GET_Y_LPARAM(lParam) + o.y };
        const int index = box.CharFromPos(p);
        return static_cast<LRESULT>(MAKELONG(index, box.LineFromChar(index)));
    }
    case EM_SETRECT:
    case EM_SETRECTNP: {
        const auto* r = reinterpret_cast<const RECT*>(lParam);
        // A null rectangle is handed on as null, as there are no coordinates to shift.
        if (!r) {
            box.SetFormatRect(nullptr);
            return 0;
        }
        const POINT o = ClientOffset();
        RECT inWidget { r->left + o.x, r->top + o.y, r->right + o.x, r->bottom + o.y };
        box.SetFormatRect(&inWidget);
        return 0;
    }
    case EM_GETRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        if (r) {
            const POINT o = ClientOffset();
            RECT f = box.FormatRect();
            *r = RECT { f.left - o.x, f.top - o.y, f.right - o.x, f.bottom - o.y };
        }
        return 0;
    }
    case WM_CHAR: {
        const auto ch = static_cast<unsigned char>(wParam);
        // Codes below 0x20 pass even in a number field, so Backspace (8) and other control
        // characters still reach Default.
        if (ch >= 0x20 && (Style() & ES_NUMBER) && (ch < '0' || ch > '9')) {
            // A number field refuses anything but digits.
            MessageBeep(0);
            return 0;
        }
        char c = static_cast<char>(ch);
        if (Style() & ES_UPPERCASE)
            c = AnsiToUpper(c);
        else if (Style() & ES_LOWERCASE)
            c = AnsiToLower(c);
        // The cast back to unsigned char stops a character from 0x80 up from being sign-extended
        // where char is signed: 0xE4 has to arrive as 0xE4, not as a huge WPARAM.
        return Default(message, static_cast<unsigned char>(c), lParam);
    }
    case WM_SETFOCUS: {
        // Default runs first, so its focus handling is done by the time the parent hears
        // EN_SETFOCUS. WM_KILLFOCUS keeps the same order.
        LRESULT r = Default(message, wParam, lParam);
        SendCommand(EN_SETFOCUS);
        return r;
    }
    case WM_KILLFOCUS: {
        LRESULT r = Default(message, wParam, lParam);
        SendCommand(EN_KILLFOCUS);
        return r;
    }
    default:
        return Default(message, wParam, lParam);
    }
}

void EditWindow::OnCreate(const CREATESTRUCT& cs)
{
    const DWORD style = static_cast<DWORD>(cs.style);
    m_box = std::make_unique<TextBox>(BoxKind(style));
    m_box->SetReadOnly((style & ES_READONLY) != 0);
    ++m_quiet;
    m_box->SetText(cs.lpszName ? cs.lpszName : "");
    --m_quiet;
    HostWidget(m_box->MakeWidget(style, (style & WS_BORDER) || (cs.dwExStyle & WS_EX_CLIENTEDGE)));
    // Attached after the initial text is in, so that filling a new field does not mark it modified
    // through this handler.
    m_box->SetChangeHandler([this] { TextChanged(); });
}

void EditWindow::OnFontChanged()
{
    m_box->SetFont(m_font);
}

TextBox::Kind EditWindow::BoxKind(DWORD style) const
{
    return (style & ES_MULTILINE) ? TextBox::Kind::MultiLine : TextBox::Kind::SingleLine;
}

UINT EditWindow::DialogCode() const
{
    UINT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    // Both styles are needed: a multi-line field without ES_WANTRETURN leaves Return to the
    // dialog's default button, and ES_WANTRETURN on a single-line field has no effect here.
    if ((Style() & (ES_MULTILINE | ES_WANTRETURN)) == (ES_MULTILINE | ES_WANTRETURN))
        code |= DLGC_WANTALLKEYS;
    return code;
}

void EditWindow::TextChanged()
{
    // Set before the m_quiet test, so quiet changes mark the field too, and a caller that wants it
    // unmodified must clear the flag afterwards.
    m_modified = true;
    if (m_quiet == 0 && ReportsChanges())
        Notify([this] { SendCommand(EN_CHANGE); });
}

POINT EditWindow::ClientOffset() const
{
    // The client area's origin measured from the window's outer corner, which is the width of the
    // frame. With the window at (100, 50) and the client origin at screen (102, 52) the result is
    // (2, 2); callers add it on the way into the box and subtract it on the way out.
    POINT p { 0, 0 };
    ClientToScreen(m_hwnd, &p);
    RECT wr;
    GetWindowRect(m_hwnd, &wr);
    return POINT { p.x - wr.left, p.y - wr.top };
}
