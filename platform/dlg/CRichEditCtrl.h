/*
 * Defines the vocabulary shared by a rich edit control and its users: styles, format and option
 * flags, message numbers, and the structures whose addresses those messages carry. CRichEditCtrl
 * wraps the messages in methods and has no data members of its own. A format call works on a
 * structure in which the mask says which fields count. The structures clear themselves and fill in
 * their own sizes, so a caller sets just the mask and the fields it means.
 */
#pragma once
// Rich edit controls: multi-line text whose characters carry their own face, height (in twips), bold, italic,
// underline and colour, and whose paragraphs carry an alignment; with the edit control's selection, line and
// position queries (a paragraph ends with one "\r"), undo, the clipboard, a formatting rectangle, and requests
// to be resized to the height the text needs (EN_REQUESTRESIZE). Notifications go out as the event mask asks.
// The framework's CRichEditCtrl over them.

#include "platform/app/CWnd.h"
#include "platform/dlg/CEdit.h"

// Window class of rich edit controls.
constexpr const char* kRichEditClassName = "RichEdit";

// Styles beyond the edit control's.
constexpr DWORD ES_SAVESEL = 0x00008000;
// Shows a scroll bar disabled, rather than hiding it, when the text needs no scrolling.
constexpr DWORD ES_DISABLENOSCROLL = 0x00002000;
constexpr DWORD ES_SELECTIONBAR = 0x01000000;

// Character formats.
constexpr DWORD CFM_BOLD = 0x00000001;
constexpr DWORD CFM_ITALIC = 0x00000002;
constexpr DWORD CFM_UNDERLINE = 0x00000004;
constexpr DWORD CFM_STRIKEOUT = 0x00000008;
constexpr DWORD CFM_PROTECTED = 0x00000010;
// From here to CFM_CHARSET the bits say that a field of CHARFORMAT holds a value, such as yHeight
// for CFM_SIZE, rather than that an on/off effect is given.
constexpr DWORD CFM_SIZE = 0x80000000;
constexpr DWORD CFM_COLOR = 0x40000000;
constexpr DWORD CFM_FACE = 0x20000000;
constexpr DWORD CFM_OFFSET = 0x10000000;
constexpr DWORD CFM_CHARSET = 0x08000000;
// The effect bits equal their mask bits, so the two words line up: a mask of CFM_BOLD | CFM_ITALIC
// with effects CFE_BOLD turns bold on and italic off, and leaves underline as it was.
constexpr DWORD CFE_BOLD = 0x00000001;
constexpr DWORD CFE_ITALIC = 0x00000002;
constexpr DWORD CFE_UNDERLINE = 0x00000004;
constexpr DWORD CFE_STRIKEOUT = 0x00000008;
// Shares its bit with CFM_COLOR: when the mask includes the colour, this effect picks the system
// text colour over crTextColor.
constexpr DWORD CFE_AUTOCOLOR = 0x40000000;
// Being zero, it can't be tested as a bit; it is simply the absence of the other scopes.
constexpr UINT SCF_DEFAULT = 0x0000;
constexpr UINT SCF_SELECTION = 0x0001;
constexpr UINT SCF_WORD = 0x0002;
constexpr UINT SCF_ALL = 0x0004;

// Fields whose bit is missing from dwMask are ignored when a format is set. Heights are in twips,
// 20 to the point, so 12-point text has a yHeight of 240.
struct CHARFORMAT {
    UINT cbSize { sizeof(CHARFORMAT) };
    DWORD dwMask { 0 };
    DWORD dwEffects { 0 };
    LONG yHeight { 0 };
    LONG yOffset { 0 };
    COLORREF crTextColor { 0 };
    BYTE bCharSet { 0 };
    BYTE bPitchAndFamily { 0 };
    // Holds at most 31 characters and the closing NUL.
    char szFaceName[32] {};
};

// Paragraph formats.
constexpr DWORD PFM_ALIGNMENT = 0x00000008;
// The alignments are plain numbers, not bits; one is stored in wAlignment and counts when
// PFM_ALIGNMENT is in the mask.
constexpr WORD PFA_LEFT = 1;
constexpr WORD PFA_RIGHT = 2;
constexpr WORD PFA_CENTER = 3;

struct PARAFORMAT {
    UINT cbSize { sizeof(PARAFORMAT) };
    DWORD dwMask { 0 };
    WORD wNumbering { 0 };
    WORD wReserved { 0 };
    LONG dxStartIndent { 0 };
    LONG dxRightIndent { 0 };
    LONG dxOffset { 0 };
    WORD wAlignment { 0 };
    SHORT cTabCount { 0 };
    // The first cTabCount entries are in use, up to 32.
    LONG rgxTabs[32] {};
};

// Counts positions between characters, with cpMax left out: 2 to 5 covers three characters, and
// equal ends are a bare caret.
struct CHARRANGE {
    LONG cpMin { 0 };
    LONG cpMax { 0 };
};

// lpstrText is the caller's buffer. No size travels with it, so it must hold the range and a NUL
// before EM_GETTEXTRANGE is sent.
struct TEXTRANGE {
    CHARRANGE chrg;
    LPSTR lpstrText { nullptr };
};

// Messages beyond the edit control's.
constexpr UINT EM_CANPASTE = WM_USER + 50;
// The EX messages carry full 32-bit positions, where the edit control's older ones pack them into
// 16-bit halves.
constexpr UINT EM_EXGETSEL = WM_USER + 52;
constexpr UINT EM_EXLIMITTEXT = WM_USER + 53;
constexpr UINT EM_EXLINEFROMCHAR = WM_USER + 54;
constexpr UINT EM_EXSETSEL = WM_USER + 55;
constexpr UINT EM_GETCHARFORMAT = WM_USER + 58;
constexpr UINT EM_GETEVENTMASK = WM_USER + 59;
constexpr UINT EM_GETPARAFORMAT = WM_USER + 61;
constexpr UINT EM_GETSELTEXT = WM_USER + 62;
constexpr UINT EM_HIDESELECTION = WM_USER + 63;
constexpr UINT EM_REQUESTRESIZE = WM_USER + 65;
constexpr UINT EM_SETBKGNDCOLOR = WM_USER + 67;
constexpr UINT EM_SETCHARFORMAT = WM_USER + 68;
constexpr UINT EM_SETEVENTMASK = WM_USER + 69;
constexpr UINT EM_SETPARAFORMAT = WM_USER + 71;
constexpr UINT EM_GETTEXTRANGE = WM_USER + 75;
constexpr UINT EM_SETOPTIONS = WM_USER + 77;
constexpr UINT EM_GETOPTIONS = WM_USER + 78;
constexpr UINT EM_REDO = WM_USER + 84;
constexpr UINT EM_CANREDO = WM_USER + 85;

// Event mask bits, options and the notifications they allow.
constexpr DWORD ENM_NONE = 0x00000000;
constexpr DWORD ENM_CHANGE = 0x00000001;
constexpr DWORD ENM_UPDATE = 0x00000002;
constexpr DWORD ENM_SCROLL = 0x00000004;
constexpr DWORD ENM_KEYEVENTS = 0x00010000;
constexpr DWORD ENM_MOUSEEVENTS = 0x00020000;
constexpr DWORD ENM_REQUESTRESIZE = 0x00040000;
constexpr DWORD ENM_SELCHANGE = 0x00080000;
constexpr UINT EN_REQUESTRESIZE = 0x0701;
constexpr DWORD ECO_AUTOVSCROLL = 0x00000040;
constexpr DWORD ECO_AUTOHSCROLL = 0x00000080;
constexpr DWORD ECO_NOHIDESEL = 0x00000100;
constexpr DWORD ECO_READONLY = 0x00000800;
constexpr DWORD ECO_WANTRETURN = 0x00001000;
constexpr DWORD ECO_SAVESEL = 0x00008000;
constexpr DWORD ECO_SELECTIONBAR = 0x01000000;
// The operation tells how the given flags meet the current options. With 0x40 set, OR with 0x800
// gives 0x840, and AND with ~0x800 gives 0x40 again, while SET would drop whatever is not passed.
constexpr UINT ECOOP_SET = 1;
constexpr UINT ECOOP_OR = 2;
constexpr UINT ECOOP_AND = 3;
constexpr UINT ECOOP_XOR = 4;

// nmhdr must stay first, so that the NMHDR pointer of a notification can be cast to this type. rc
// is the rectangle the control asks for.
struct REQRESIZE {
    NMHDR nmhdr;
    RECT rc;
};

class CRichEditCtrl : public CWnd {
    DECLARE_DYNAMIC(CRichEditCtrl)
public:
    CRichEditCtrl() = default;

    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    /// Selection and text
    void GetSel(CHARRANGE& range) const;
    void GetSel(long& start, long& end) const;
    int SetSel(CHARRANGE& range);
    int SetSel(long start, long end);
    CString GetSelText() const;
    // Unless canUndo is passed as TRUE, the replacement can't be undone.
    void ReplaceSel(LPCSTR text, BOOL canUndo = FALSE);
    long GetTextLength() const;
    int GetTextRange(int first, int last, CString& text) const;
    void LimitText(long maxChars = 0);
    BOOL SetReadOnly(BOOL readOnly = TRUE);
    void HideSelection(BOOL hide, BOOL permanent);

    /// Formats
    DWORD GetSelectionCharFormat(CHARFORMAT& format) const;
    DWORD GetDefaultCharFormat(CHARFORMAT& format) const;
    BOOL SetSelectionCharFormat(CHARFORMAT& format);
    BOOL SetDefaultCharFormat(CHARFORMAT& format);
    BOOL SetWordCharFormat(CHARFORMAT& format);
    DWORD GetParaFormat(PARAFORMAT& format) const;
    BOOL SetParaFormat(PARAFORMAT& format);
    COLORREF SetBackgroundColor(BOOL system, COLORREF color);

    /// Lines and positions (client coordinates)
    int GetLineCount() const;
    int LineIndex(int line = -1) const;
    int LineLength(int charIndex = -1) const;
    long LineFromChar(long charIndex) const;
    int GetLine(int line, LPSTR buffer, int maxChars) const;
    int GetFirstVisibleLine() const;
    CPoint GetCharPos(long charIndex) const;
    int CharFromPos(CPoint point) const;
    void GetRect(LPRECT rect) const;
    void SetRect(LPCRECT rect);
    void RequestResize();

    /// Notifications and options
    DWORD GetEventMask() const;
    DWORD SetEventMask(DWORD mask);
    void SetOptions(WORD operation, DWORD flags);
    UINT GetOptions() const;

    /// Editing
    BOOL CanUndo() const;
    BOOL Undo();
    BOOL CanRedo() const;
    BOOL Redo();
    void EmptyUndoBuffer();
    BOOL CanPaste(UINT format = 0) const;
    void Cut();
    void Copy();
    void Paste();
    void Clear();
};
