/*
 * Turns a rich edit control into an in-place editor whose formatting is exchanged as 6-byte font
 * specs: font number, size and style bits. Formats are read and written through the selection, so
 * the run scan has to move the selection and put it back. Sizes cross between twips and spec sizes
 * by the display's vertical resolution, and the two conversions are matched so that a size written
 * reads back the same. Sizing by mouse takes two steps: the cursor message stores the border part
 * under the pointer, and the button press that follows drags that part.
 */
#include "edit/CTextEdit.h"

#include <algorithm>
#include <cstring>

#include "draw/AppFontTable.h"
#include "draw/CArtist.h"
#include "draw/CurrentContext.h"
#include "foundation/CommandIds.h"
#include "foundation/ResString.h"
#include "items/TextRecord.h"
#include "platform/app/CMenu.h"
#include "platform/app/CPaintDC.h"
#include "platform/core/Ansi.h"
#include "platform/core/LittleEndian.h"
#include "platform/gdi/CDC.h"
#include "platform/win/Input.h"
#include "platform/win/Menu.h"
#include "score/CVesDoc.h"
#include "score/ViewScale.h"

namespace {

// Dots per inch of the display, vertically.
int LogPixelsY()
{
    // An information context answers device questions without drawing. If it cannot be created or
    // reports 0, 96 stands in, so the division by this value in SetSelectionFontSpec never meets
    // zero.
    CDC display;
    const int dpi = display.CreateIC("DISPLAY", nullptr, nullptr, nullptr) ? display.GetDeviceCaps(LOGPIXELSY) : 96;
    return dpi > 0 ? dpi : 96;
}

// The attributes a font spec can express. A format call changes just what its mask names, so
// others, such as colour, stay as they are in the text.
constexpr DWORD kFormatMask = CFM_FACE | CFM_SIZE | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE;

} // namespace

BOOL CTextEdit::Create(CWnd* parent, const RECT& rect, int margin)
{
    if (!CRichEditCtrl::Create(WS_CHILD | ES_MULTILINE, rect, parent, 0)) {
        return FALSE;
    }
    // The second argument changes the control's style, so the selection stays visible while the
    // focus is elsewhere, as when a style bar is in use.
    HideSelection(FALSE, TRUE);
    m_border = kInside;
    m_resizable = false;
    m_drawFrame = false;
    m_margin = margin;
    // The formatting rectangle is in the control's own coordinates.
    RECT format { margin, margin, rect.right - rect.left - margin, rect.bottom - rect.top - margin };
    SetRect(&format);
    return TRUE;
}

void CTextEdit::SetText(const char* text)
{
    SetSel(0, -1);
    ReplaceSel(text);
}

std::string CTextEdit::GetText() const
{
    CString text;
    GetTextRange(0, GetTextLength(), text);
    return text.GetString();
}

DWORD CTextEdit::SelectionCharFormat(CHARFORMAT& cf) const
{
    // An empty field has no character to read the format of: what will be typed takes the default format, which
    // the new text's font was given.
    return GetTextLength() == 0 ? GetDefaultCharFormat(cf) : GetSelectionCharFormat(cf);
}

void CTextEdit::GetSelectionFontSpec(BYTE* spec) const
{
    CHARFORMAT cf;
    SelectionCharFormat(cf);
    const int number = FindAppFont(cf.szFaceName, false);
    // Converts twips by the display resolution and then to the spec's size, truncating at each
    // division. At 96 dpi a height of 240 twips gives 96 * 240 / 72 = 320, and 320 / 20 = 16.
    const int size = (LogPixelsY() * static_cast<int>(cf.yHeight) / 72) / 20;
    BYTE style = 0;
    style |= (cf.dwEffects & CFE_BOLD) ? 1 : 0;
    style |= (cf.dwEffects & CFE_ITALIC) ? 2 : 0;
    style |= (cf.dwEffects & CFE_UNDERLINE) ? 4 : 0;
    StoreI16(spec + FontSpecRecord::kNumber, static_cast<int16_t>(number));
    StoreI16(spec + FontSpecRecord::kPoints, static_cast<int16_t>(size));
    spec[FontSpecRecord::kStyle] = style;
    // ReadRuns compares all six bytes with memcmp, so the byte after the style needs a fixed
    // value, or equal formats would look different.
    spec[FontSpecRecord::kStyle + 1] = 0;
}

void CTextEdit::SetSelectionFontSpec(const BYTE* spec)
{
    CHARFORMAT cf;
    cf.dwMask = kFormatMask;
    if (const TFontLog* font = GetAppFontLog(LoadI16(spec + FontSpecRecord::kNumber))) {
        lstrcpyn(cf.szFaceName, font->faceName, static_cast<int>(sizeof cf.szFaceName));
    } else {
        // An unknown font number takes the face out of the mask, so the text keeps its face while
        // size and style still change.
        cf.dwMask &= ~CFM_FACE;
    }
    const int dpi = LogPixelsY();
    const long target = 20L * LoadI16(spec + FontSpecRecord::kPoints);
    // The first guess truncates; the loops then settle on the smallest height that reaches the
    // target. At 100 dpi a size of 12 gives target 240 and k = 172, but 100 * 172 / 72 is 238, so
    // k rises to 173, which gives 240. With 172, GetSelectionFontSpec would read back 238 / 20 =
    // 11.
    long k = std::max(0L, target * 72 / dpi);
    while (k > 0 && dpi * (k - 1) / 72 >= target) {
        --k;
    }
    while (dpi * k / 72 < target) {
        ++k;
    }
    cf.yHeight = k;
    const BYTE style = spec[FontSpecRecord::kStyle];
    cf.dwEffects = ((style & 1) ? CFE_BOLD : 0) | ((style & 2) ? CFE_ITALIC : 0) | ((style & 4) ? CFE_UNDERLINE : 0);
    long start = 0;
    long end = 0;
    GetSel(start, end);
    SetSelectionCharFormat(cf);
    // SelectionCharFormat reports the default format for an empty field, so a format set from the
    // start of the text must be stored there too. A selection that starts later leaves the default
    // alone.
    if (start == 0) {
        SetDefaultCharFormat(cf);
    }
}

void CTextEdit::GetSelectionFontSpec(FontSpec& spec) const
{
    BYTE stored[FontSpecRecord::kSize];
    GetSelectionFontSpec(stored);
    spec = FontSpec::Load(stored);
}

void CTextEdit::SetSelectionFontSpec(const FontSpec& spec)
{
    BYTE stored[FontSpecRecord::kSize] {};
    spec.Store(stored);
    SetSelectionFontSpec(stored);
}

TextSelectionFormat CTextEdit::GetSelectionFormat() const
{
    CHARFORMAT cf;
    // The returned mask has a bit for each attribute that is the same across the selection. Face
    // and height are copied either way, so a reader must check the uniform flags first.
    const DWORD uniform = SelectionCharFormat(cf);
    TextSelectionFormat format;
    lstrcpyn(format.face, cf.szFaceName, static_cast<int>(sizeof format.face));
    format.uniformFace = (uniform & CFM_FACE) != 0;
    format.heightTwips = cf.yHeight;
    format.uniformSize = (uniform & CFM_SIZE) != 0;
    return format;
}

// Takes a size meant for 100 % and applies it as shown at the current zoom; CTextTask::BuildRecord
// reverses the scaling when it stores the text. SetSelectionFontSpec, the style bar's route, does
// not scale. With no current document the size passes unchanged.
void CTextEdit::SetSelectionFont(const BYTE* spec)
{
    BYTE scaled[FontSpecRecord::kSize];
    std::memcpy(scaled, spec, sizeof scaled);
    const CVesDoc* doc = Current().doc;
    if (doc != nullptr) {
        StoreI16(scaled + FontSpecRecord::kPoints,
                 static_cast<int16_t>(ScaleToViewAt(LoadI16(spec + FontSpecRecord::kPoints), doc->GetZoom())));
    }
    SetSelectionFontSpec(scaled);
}

void CTextEdit::SetAlignment(int alignment)
{
    // The value is kept even before the window exists. The clamp matters because BuildRecord
    // shifts it into a two-bit field of the record's flags.
    m_alignment = std::clamp(alignment, 0, 2);
    if (m_hWnd == nullptr) {
        return;
    }
    long start = 0;
    long end = 0;
    GetSel(start, end);
    PARAFORMAT pf;
    pf.dwMask = PFM_ALIGNMENT;
    pf.wAlignment = m_alignment == 1 ? PFA_CENTER : m_alignment == 2 ? PFA_RIGHT : PFA_LEFT;
    SetParaFormat(pf);
    SetSel(start, start);
}

// Puts the caret at each position from 0 to the text length and compares specs, so the cost grows
// with the text. Position p reports character p - 1, and positions 0 and 1 both map to character
// 0. For "ab" with only the a bold, position 1 reads bold and position 2 plain, giving runs at 0
// and 1. An empty field yields one run at 0 from the default format.
std::vector<CTextEdit::Run> CTextEdit::ReadRuns()
{
    std::vector<Run> runs;
    long selStart = 0;
    long selEnd = 0;
    GetSel(selStart, selEnd);
    const long n = GetTextLength();
    BYTE previous[FontSpecRecord::kSize] {};
    StoreI16(previous + FontSpecRecord::kNumber, -1);
    for (long p = 0; p <= n; ++p) {
        SetSel(p, p);
        Run run { static_cast<int>(std::max(p - 1, 0L)), {} };
        GetSelectionFontSpec(run.spec);
        if (std::memcmp(run.spec, previous, sizeof previous) != 0) {
            std::memcpy(previous, run.spec, sizeof previous);
            // Two changes read at the same character: the later reading stands.
            if (!runs.empty() && runs.back().start == run.start) {
                runs.back() = run;
            } else {
                runs.push_back(run);
            }
        }
    }
    SetSel(selStart, selEnd);
    return runs;
}

std::vector<BYTE> CTextEdit::GetRichText()
{
    const std::string text = GetText();
    if (text.empty()) {
        return std::vector<BYTE>(2, 0);
    }
    // Rounds to an even length that leaves at least one zero after the text: 3 characters take 4
    // bytes, 4 take 6.
    const int length = static_cast<int>((text.size() + 2) & ~size_t { 1 });
    std::vector<BYTE> out(2 + static_cast<size_t>(length), 0);
    StoreI16(out.data(), static_cast<int16_t>(length));
    std::memcpy(out.data() + 2, text.data(), text.size());
    const std::vector<Run> runs = ReadRuns();
    const size_t at = out.size();
    // A run takes 8 bytes, 2 for its start and 6 for its spec. A text of 3 characters in one run
    // makes 2 + 4 + 2 + 8 = 16 bytes.
    out.resize(at + 2 + runs.size() * 8, 0);
    StoreI16(out.data() + at, static_cast<int16_t>(runs.size()));
    for (size_t i = 0; i < runs.size(); ++i) {
        BYTE* run = out.data() + at + 2 + 8 * i;
        StoreI16(run, static_cast<int16_t>(runs[i].start));
        std::memcpy(run + 2, runs[i].spec, sizeof runs[i].spec);
    }
    return out;
}

void CTextEdit::ToggleStyle(BYTE bit)
{
    BYTE spec[FontSpecRecord::kSize];
    GetSelectionFontSpec(spec);
    spec[FontSpecRecord::kStyle] ^= bit;
    // The complete spec goes back, not just the flipped bit, so a selection of mixed fonts comes
    // out in the one face and size that was read.
    SetSelectionFontSpec(spec);
}

BOOL CTextEdit::OnTextCommand(UINT id)
{
    switch (id) {
    case Cmd::kCut:
        Cut();
        return TRUE;
    case Cmd::kCopy:
        Copy();
        return TRUE;
    case Cmd::kPaste:
        Paste();
        return TRUE;
    case Cmd::kClear:
        Clear();
        return TRUE;
    case Cmd::kUndo:
    case Cmd::kRedo:
        // The control keeps one level: undoing again undoes the undo.
        Undo();
        return TRUE;
    case Cmd::kAlignLeft:
    case Cmd::kAlignCenter:
    case Cmd::kAlignRight:
        // Relies on the three alignment ids being consecutive in the order left, centre, right, so
        // that the difference is the alignment value.
        SetAlignment(static_cast<int>(id - Cmd::kAlignLeft));
        return TRUE;
    case Cmd::kOpaque:
        m_opaque = !m_opaque;
        return TRUE;
    case Cmd::kBold:
        ToggleStyle(1);
        return TRUE;
    case Cmd::kItalic:
        ToggleStyle(2);
        return TRUE;
    case Cmd::kUnderline:
        ToggleStyle(4);
        return TRUE;
    default:
        return FALSE;
    }
}

void CTextEdit::UpdateEditCommands(CMenu* menu)
{
    if (menu == nullptr) {
        return;
    }
    const int count = static_cast<int>(menu->GetMenuItemCount());
    for (int i = 0; i < count; ++i) {
        const UINT id = menu->GetMenuItemID(i);
        // Separators report id 0 and submenus -1; neither is a command to enable.
        if (id == 0 || id == static_cast<UINT>(-1)) {
            continue;
        }
        bool enabled = id == Cmd::kCut || id == Cmd::kCopy || id == Cmd::kClear;
        if (id == Cmd::kPaste) {
            enabled = CanPaste() != FALSE;
        } else if (id == Cmd::kUndo) {
            enabled = CanUndo() != FALSE;
            char text[kResStringSize];
            // Must come before the enabling below: ModifyMenu replaces the item's state along with
            // its text and would cancel an earlier greying.
            menu->ModifyMenu(id, MF_BYCOMMAND | MF_STRING, id, LoadResString(kUndoText, text));
        }
        menu->EnableMenuItem(id, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
    }
}

int CTextEdit::BorderPart(const RECT& window, POINT point, int margin)
{
    // The outermost pixel counts as inside. For a window from 0,0 to 100,50 with margin 4, r runs
    // from 1,1 to 99,49: point 3,20 is the left edge, 97,47 the bottom right corner, and 0,20 is
    // inside.
    const RECT r { window.left + 1, window.top + 1, window.right - 1, window.bottom - 1 };
    if (point.x < r.left || point.x >= r.right || point.y < r.top || point.y >= r.bottom) {
        return kInside;
    }
    const bool left = point.x < r.left + margin;
    const bool right = point.x > r.right - margin;
    const bool top = point.y < r.top + margin;
    const bool bottom = point.y > r.bottom - margin;
    // Left is tested before right and top before bottom, so they win in a field too small for two
    // margins.
    if (left) {
        return top ? kTopLeft : bottom ? kBottomLeft : kLeft;
    }
    if (right) {
        return top ? kTopRight : bottom ? kBottomRight : kRight;
    }
    return top ? kTop : bottom ? kBottom : kInside;
}

BOOL CTextEdit::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message)
{
    // Worked out afresh at each cursor message, which Windows sends before a button press over the
    // control, so OnLButtonDown finds the current part here.
    m_border = kInside;
    if (m_resizable) {
        RECT window {};
        GetWindowRect(&window);
        POINT cursor {};
        ::GetCursorPos(&cursor);
        m_border = BorderPart(window, cursor, m_margin);
    }
    LPCSTR shape = nullptr;
    switch (m_border) {
    case kLeft:
    case kRight:
        shape = IDC_SIZEWE;
        break;
    case kTop:
    case kBottom:
        shape = IDC_SIZENS;
        break;
    case kTopLeft:
    case kBottomRight:
        shape = IDC_SIZENWSE;
        break;
    case kTopRight:
    case kBottomLeft:
        shape = IDC_SIZENESW;
        break;
    default:
        return CRichEditCtrl::OnSetCursor(wnd, hitTest, message);
    }
    ::SetCursor(::LoadCursor(nullptr, shape));
    return TRUE;
}

void CTextEdit::OnLButtonDown(UINT flags, CPoint point)
{
    CWnd* parent = GetParent();
    if (!m_resizable || m_border == kInside || parent == nullptr) {
        CRichEditCtrl::OnLButtonDown(flags, point);
        return;
    }
    const int part = m_border;
    CRect rect;
    GetWindowRect(&rect);
    // The outline's DC and MoveWindow both work in the parent's client coordinates, so the window
    // rectangle is converted here and the pointer in each pass of the loop.
    parent->ScreenToClient(&rect);
    CClientDC dc(parent);
    const int oldMode = dc.SetROP2(R2_NOT);
    HGDIOBJ oldBrush = dc.SelectStockObject(NULL_BRUSH);
    // Drawn twice in the inverting mode, the outline leaves the pane as it was.
    auto outline = [&] {
        // An edge dragged past its opposite turns rect inside out. It stays so during the drag,
        // and only the drawn copy is put in order.
        CRect shown = rect;
        shown.NormalizeRect();
        dc.Rectangle(&shown);
    };
    outline();
    // Polls the buttons and dispatches no messages until release. The right button counts too
    // because GetAsyncKeyState reports physical buttons, and with swapped buttons the primary one
    // is the right.
    while (::GetAsyncKeyState(VK_LBUTTON) < 0 || ::GetAsyncKeyState(VK_RBUTTON) < 0) {
        POINT at {};
        ::GetCursorPos(&at);
        parent->ScreenToClient(&at);
        CRect moved = rect;
        if (part == kLeft || part == kTopLeft || part == kBottomLeft) {
            moved.left = at.x;
        }
        if (part == kRight || part == kTopRight || part == kBottomRight) {
            moved.right = at.x;
        }
        if (part == kTop || part == kTopLeft || part == kTopRight) {
            moved.top = at.y;
        }
        if (part == kBottom || part == kBottomLeft || part == kBottomRight) {
            moved.bottom = at.y;
        }
        if (!::EqualRect(&moved, &rect)) {
            // Erases the old outline, so it must run before rect takes the new position.
            outline();
            rect = moved;
            outline();
        }
    }
    outline();
    dc.SelectObject(oldBrush);
    dc.SetROP2(oldMode);
    rect.NormalizeRect();
    MoveWindow(&rect);
    // The far edges are held at the margin or beyond, so a tiny field gets an empty formatting
    // rectangle, not an inverted one: width 5 with margin 4 gives max(1, 4) = 4.
    RECT format { m_margin, m_margin, std::max<int>(rect.Width() - m_margin, m_margin),
                  std::max<int>(rect.Height() - m_margin, m_margin) };
    SetRect(&format);
}

void CTextEdit::OnSize(UINT type, int cx, int cy)
{
    CRichEditCtrl::OnSize(type, cx, cy);
    if (m_drawFrame) {
        Invalidate();
    }
}

void CTextEdit::OnPaint()
{
    // The control paints first and the frame goes over it through a client DC, since the base
    // paint has already validated the update region.
    CRichEditCtrl::OnPaint();
    if (!m_drawFrame) {
        return;
    }
    // Colour 6 of the drawing colour table.
    const COLORREF colour =
        Current().artist != nullptr ? Current().artist->GetColorValue(CArtist::kLightGrey) : RGB(0xC0, 0xC0, 0xC0);
    CClientDC dc(this);
    CPen pen(PS_SOLID, 1, colour);
    const HPEN oldPen = dc.SelectObject(&pen);
    const HGDIOBJ oldBrush = dc.SelectStockObject(NULL_BRUSH);
    CRect client;
    GetClientRect(&client);
    dc.Rectangle(&client);
    // The pen is declared after dc and so destroyed before it; it must be out of the DC by then.
    dc.SelectObject(oldBrush);
    dc.SelectObject(oldPen);
}
