// The rich edit window class: its window procedure over the edit control's widget. Loaded with the windowed
// parts; the CRichEditCtrl class the editor derives from is on the program's side (CRichEditCtrl.cpp).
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
// Each part is a bit of its own, together 0x7F, the value EM_GETCHARFORMAT starts from. A new part
// needs its row here and its bit there.
constexpr PartBit kParts[] = {
    { CFM_FACE, 1 },       { CFM_SIZE, 2 },       { CFM_BOLD, 4 },   { CFM_ITALIC, 8 },
    { CFM_UNDERLINE, 16 }, { CFM_STRIKEOUT, 32 }, { CFM_COLOR, 64 },
};

// Translates bit by bit: CFM_BOLD with CFM_COLOR gives 4 + 64 = 68. Mask bits without a row in the
// table are dropped.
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
            // The fields are copied whether the caller filled them in or not; parts, taken from
            // dwMask, tells the box which of them count.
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
                // Formatting the whole text goes by way of the selection: it is saved, stretched
                // over everything, formatted and put back. Without the last step the user would
                // find all the text selected.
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
            // Goes in with all seven parts set; what the box leaves in it decides which mask bits
            // the caller gets back, so a part missing from dwMask must not be read as valid.
            UINT consistent = 0x7F;
            const TextBox::CharFormat f = box.GetCharFormat(wParam == SCF_SELECTION, &consistent);
            // Charset and offset are reported regardless of the text, as both are filled with
            // fixed values below.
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
            // Alignment is the one paragraph attribute taken over; other mask bits are ignored and
            // the answer is still TRUE.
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
            // Read back from the box, so the answer is the end it really holds, which can differ
            // from the one asked for, as with -1 for the end of the text.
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
            // When the box has no position for the character, the caller's point is left
            // untouched.
            if (!point || !box.PosFromChar(static_cast<int>(lParam), p))
                return 0;
            // The box works in the widget's coordinates and the caller in client ones. With an
            // offset of 2, 2 a box position of 12, 7 is answered as 10, 5; EM_CHARFROMPOS adds the
            // offset again.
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
            // Without a buffer the answer is still the length, so a caller can ask for it first.
            // The buffer must have room for one byte more, the closing zero.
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
            // The range is cut to the text, and a negative end means up to its end. In a text of
            // 10, the range 4 to 20 gives 6 characters, while 7 to 3 gives an empty string, since
            // the end cannot go below the start.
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
            // Asking outright skips the test for a changed height, but the parent still hears
            // nothing unless ENM_REQUESTRESIZE is in the event mask.
            RequestResize(true);
            return 0;
        case EM_SETOPTIONS: {
            const DWORD flags = static_cast<DWORD>(lParam);
            // An unknown operation changes nothing, so the answer is then simply the current
            // options.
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
            // The read-only bit is applied after every operation, so one that drops it, such as
            // ECOOP_AND without ECO_READONLY, makes the text editable again.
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
        // The base class goes first: Box() dereferences the text core it owns, which must exist
        // when the height handler is set below.
        EditWindow::OnCreate(cs);
        // The editor's text fields draw their frame over the field.
        ShowDrawingOverWidget();
        // The ES_ style bits have the same values as the ECO_ options, so the starting options can
        // be cut straight out of the window style.
        m_options = static_cast<DWORD>(cs.style) & (ECO_AUTOVSCROLL | ECO_AUTOHSCROLL | ECO_NOHIDESEL | ECO_READONLY |
                                                    ECO_WANTRETURN | ECO_SAVESEL | ECO_SELECTIONBAR);
        // The height passed in is not used; RequestResize measures the content itself and passes
        // on a changed height only.
        Box().SetHeightHandler([this](int) { RequestResize(false); });
    }

    TextBox::Kind BoxKind(DWORD) const override { return TextBox::Kind::Rich; }
    // Unlike a plain edit control, this one tells its parent of changes only after ENM_CHANGE was
    // set; the mask starts out as ENM_NONE.
    bool ReportsChanges() const override { return (m_eventMask & ENM_CHANGE) != 0; }

private:
    // Asks the parent for the height the text needs: when asked to, or when that height changes.
    void RequestResize(bool asked)
    {
        // Leaves before m_lastHeight is updated, so a height reached while the parent was not
        // listening still counts as new later.
        if (!(m_eventMask & ENM_REQUESTRESIZE))
            return;
        const int height = Box().ContentHeight();
        if (!asked && height == m_lastHeight)
            return;
        // Recorded before the parent is told, so a further call at the same height, even one
        // caused by the parent's answer, does not ask again.
        m_lastHeight = height;
        Notify([this, height] {
            RECT window;
            GetWindowRect(m_hwnd, &window);
            // The window rectangle is in screen coordinates; its two corners are converted
            // together, as the parent places its children in its own client coordinates.
            if (HWND parent = Parent())
                MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&window), 2);
            const RECT format = Box().FormatRect();
            // What the window needs beyond the text area, such as its frame, is added to the text
            // height: a window of 30 with a format area of 24 adds 6, so a content height of 40
            // asks for 46.
            const int extra = (window.bottom - window.top) - (format.bottom - format.top);
            REQRESIZE request;
            request.rc = RECT { window.left, window.top, window.right, window.top + height + std::max(0, extra) };
            // The header is the first member of REQRESIZE, so the parent can reach the requested
            // rectangle from the header's address.
            SendNotify(request.nmhdr, EN_REQUESTRESIZE);
        });
    }

    DWORD m_eventMask { ENM_NONE };
    DWORD m_options { 0 };
    COLORREF m_background { 0xFFFFFF };
    // Starts at -1, which no real height equals, so the first one measured counts as a change.
    int m_lastHeight { -1 };
};

} // namespace

void RegisterRichEditClass()
{
    RegisterControlClass(kRichEditClassName, [](HWND hwnd) { return std::make_unique<RichEditWindow>(hwnd); });
}
