#include "platform/dlg/CRichEditCtrl.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/core/Ansi.h"
#include "platform/dlg/DialogWindow.h"
#include "platform/dlg/EditWindow.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/win/Window.h"

namespace {

// The parts of a character format as the text core names them.
struct PartBit {
    DWORD mask;
    UINT part;
};
constexpr PartBit kParts[] = {
    { CFM_FACE, 1 },       { CFM_SIZE, 2 },       { CFM_BOLD, 4 },   { CFM_ITALIC, 8 },
    { CFM_UNDERLINE, 16 }, { CFM_STRIKEOUT, 32 }, { CFM_COLOR, 64 },
};

UINT PartsOf(DWORD mask)
{
    UINT parts = 0;
    for (const PartBit& p : kParts)
        if (mask & p.mask)
            parts |= p.part;
    return parts;
}

DWORD MaskOf(UINT parts)
{
    DWORD mask = 0;
    for (const PartBit& p : kParts)
        if (parts & p.part)
            mask |= p.mask;
    return mask;
}

// A rich edit control: the edit control's procedure over rich text, with formats, the event mask and resize
// requests.
class RichEditWindow : public EditWindow {
public:
    using EditWindow::EditWindow;

    LRESULT Proc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        TextBox& box = Box();
        switch (message) {
        case EM_SETCHARFORMAT: {
            const auto* cf = reinterpret_cast<const CHARFORMAT*>(lParam);
            if (!cf)
                return FALSE;
            TextBox::CharFormat f;
            f.face = cf->szFaceName;
            f.heightTwips = cf->yHeight;
            f.bold = (cf->dwEffects & CFE_BOLD) != 0;
            f.italic = (cf->dwEffects & CFE_ITALIC) != 0;
            f.underline = (cf->dwEffects & CFE_UNDERLINE) != 0;
            f.strikeOut = (cf->dwEffects & CFE_STRIKEOUT) != 0;
            f.color = (cf->dwEffects & CFE_AUTOCOLOR) ? 0 : cf->crTextColor;
            const UINT parts = PartsOf(cf->dwMask);
            if (wParam & SCF_ALL) {
                int s = 0, e = 0;
                box.GetSel(s, e);
                box.SetSel(0, -1);
                box.SetCharFormat(true, f, parts);
                box.SetSel(s, e);
            } else {
                box.SetCharFormat((wParam & (SCF_SELECTION | SCF_WORD)) != 0, f, parts);
            }
            return TRUE;
        }
        case EM_GETCHARFORMAT: {
            auto* cf = reinterpret_cast<CHARFORMAT*>(lParam);
            if (!cf)
                return 0;
            UINT consistent = 0x7F;
            const TextBox::CharFormat f = box.GetCharFormat(wParam == SCF_SELECTION, &consistent);
            cf->dwMask = MaskOf(consistent) | CFM_CHARSET | CFM_OFFSET;
            cf->dwEffects = (f.bold ? CFE_BOLD : 0) | (f.italic ? CFE_ITALIC : 0) | (f.underline ? CFE_UNDERLINE : 0) |
                            (f.strikeOut ? CFE_STRIKEOUT : 0);
            cf->yHeight = f.heightTwips;
            cf->yOffset = 0;
            cf->crTextColor = f.color;
            cf->bCharSet = ANSI_CHARSET;
            AnsiCopyN(cf->szFaceName, f.face.c_str(), sizeof cf->szFaceName);
            return static_cast<LRESULT>(cf->dwMask);
        }
        case EM_SETPARAFORMAT: {
            const auto* pf = reinterpret_cast<const PARAFORMAT*>(lParam);
            if (!pf)
                return FALSE;
            if (pf->dwMask & PFM_ALIGNMENT)
                box.SetAlignment(pf->wAlignment);
            return TRUE;
        }
        case EM_GETPARAFORMAT: {
            auto* pf = reinterpret_cast<PARAFORMAT*>(lParam);
            if (!pf)
                return 0;
            pf->dwMask = PFM_ALIGNMENT;
            pf->wAlignment = static_cast<WORD>(box.Alignment());
            return static_cast<LRESULT>(pf->dwMask);
        }
        case EM_EXGETSEL: {
            auto* range = reinterpret_cast<CHARRANGE*>(lParam);
            int s = 0, e = 0;
            box.GetSel(s, e);
            if (range) {
                range->cpMin = s;
                range->cpMax = e;
            }
            return 0;
        }
        case EM_EXSETSEL: {
            const auto* range = reinterpret_cast<const CHARRANGE*>(lParam);
            if (!range)
                return 0;
            box.SetSel(static_cast<int>(range->cpMin), static_cast<int>(range->cpMax));
            int s = 0, e = 0;
            box.GetSel(s, e);
            return e;
        }
        case EM_EXLIMITTEXT:
            box.SetLimit(static_cast<int>(lParam));
            return 0;
        case EM_EXLINEFROMCHAR:
            return box.LineFromChar(static_cast<int>(lParam));
        case EM_POSFROMCHAR: {
            // The rich form: the point comes back through wParam.
            auto* point = reinterpret_cast<POINT*>(wParam);
            POINT p;
            if (!point || !box.PosFromChar(static_cast<int>(lParam), p))
                return 0;
            const POINT o = ClientOffset();
            *point = POINT { p.x - o.x, p.y - o.y };
            return 0;
        }
        case EM_CHARFROMPOS: {
            const auto* point = reinterpret_cast<const POINT*>(lParam);
            if (!point)
                return 0;
            const POINT o = ClientOffset();
            return box.CharFromPos(POINT { point->x + o.x, point->y + o.y });
        }
        case EM_GETSELTEXT: {
            auto* buffer = reinterpret_cast<LPSTR>(lParam);
            const std::string text = box.SelectedText();
            if (buffer)
                std::memcpy(buffer, text.c_str(), text.size() + 1);
            return static_cast<LRESULT>(text.size());
        }
        case EM_GETTEXTRANGE: {
            auto* range = reinterpret_cast<TEXTRANGE*>(lParam);
            if (!range || !range->lpstrText)
                return 0;
            const std::string text = box.Text();
            const long length = static_cast<long>(text.size());
            const long first = std::clamp<long>(range->chrg.cpMin, 0, length);
            const long last = range->chrg.cpMax < 0 ? length : std::clamp<long>(range->chrg.cpMax, first, length);
            const std::string part = text.substr(static_cast<size_t>(first), static_cast<size_t>(last - first));
            std::memcpy(range->lpstrText, part.c_str(), part.size() + 1);
            return static_cast<LRESULT>(part.size());
        }
        case EM_SETEVENTMASK: {
            const DWORD old = m_eventMask;
            m_eventMask = static_cast<DWORD>(lParam);
            return static_cast<LRESULT>(old);
        }
        case EM_GETEVENTMASK:
            return static_cast<LRESULT>(m_eventMask);
        case EM_REQUESTRESIZE:
            RequestResize(true);
            return 0;
        case EM_SETOPTIONS: {
            const DWORD flags = static_cast<DWORD>(lParam);
            switch (wParam) {
            case ECOOP_SET:
                m_options = flags;
                break;
            case ECOOP_OR:
                m_options |= flags;
                break;
            case ECOOP_AND:
                m_options &= flags;
                break;
            case ECOOP_XOR:
                m_options ^= flags;
                break;
            default:
                break;
            }
            box.SetReadOnly((m_options & ECO_READONLY) != 0);
            return static_cast<LRESULT>(m_options);
        }
        case EM_GETOPTIONS:
            return static_cast<LRESULT>(m_options);
        case EM_HIDESELECTION:
            return 0;
        case EM_SETBKGNDCOLOR: {
            const COLORREF old = m_background;
            m_background = wParam ? GetSysColor(COLOR_WINDOW) : static_cast<COLORREF>(lParam);
            return static_cast<LRESULT>(old);
        }
        case EM_CANPASTE:
            return box.CanPaste() ? TRUE : FALSE;
        case EM_REDO:
            return box.Redo() ? TRUE : FALSE;
        case EM_CANREDO:
            return box.CanRedo() ? TRUE : FALSE;
        default:
            return EditWindow::Proc(message, wParam, lParam);
        }
    }

protected:
    void OnCreate(const CREATESTRUCT& cs) override
    {
        EditWindow::OnCreate(cs);
        // The editor's text fields draw their frame over the field.
        ShowDrawingOverWidget();
        m_options = static_cast<DWORD>(cs.style) & (ECO_AUTOVSCROLL | ECO_AUTOHSCROLL | ECO_NOHIDESEL | ECO_READONLY |
                                                    ECO_WANTRETURN | ECO_SAVESEL | ECO_SELECTIONBAR);
        Box().SetHeightHandler([this](int) { RequestResize(false); });
    }

    TextBox::Kind BoxKind(DWORD) const override { return TextBox::Kind::Rich; }
    bool ReportsChanges() const override { return (m_eventMask & ENM_CHANGE) != 0; }

private:
    // Asks the parent for the height the text needs: when asked to, or when that height changes.
    void RequestResize(bool asked)
    {
        if (!(m_eventMask & ENM_REQUESTRESIZE))
            return;
        const int height = Box().ContentHeight();
        if (!asked && height == m_lastHeight)
            return;
        m_lastHeight = height;
        Notify([this, height] {
            RECT window;
            GetWindowRect(m_hwnd, &window);
            if (HWND parent = Parent())
                MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&window), 2);
            const RECT format = Box().FormatRect();
            const int extra = (window.bottom - window.top) - (format.bottom - format.top);
            REQRESIZE request;
            request.rc = RECT { window.left, window.top, window.right, window.top + height + std::max(0, extra) };
            SendNotify(request.nmhdr, EN_REQUESTRESIZE);
        });
    }

    DWORD m_eventMask { ENM_NONE };
    DWORD m_options { 0 };
    COLORREF m_background { 0xFFFFFF };
    int m_lastHeight { -1 };
};

} // namespace

void RegisterRichEditClass()
{
    RegisterControlClass(kRichEditClassName, [](HWND hwnd) { return std::make_unique<RichEditWindow>(hwnd); });
}

IMPLEMENT_DYNAMIC(CRichEditCtrl, CWnd)

BOOL CRichEditCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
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
    return static_cast<BOOL>(SendMessage(EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format)));
}

BOOL CRichEditCtrl::SetDefaultCharFormat(CHARFORMAT& format)
{
    return static_cast<BOOL>(SendMessage(EM_SETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&format)));
}

BOOL CRichEditCtrl::SetWordCharFormat(CHARFORMAT& format)
{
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
    if (!buffer || maxChars < 2)
        return 0;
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
    SendMessage(WM_CLEAR);
}
